/*
 * Builds the galvo rotary form, loads it from the protocol's galvo rotary settings, and saves it
 * back when the dialog is accepted. The first show with both a profile and a protocol sets loaded,
 * and later shows then keep the form as it stands. Members hold lengths in mm, and the diameter
 * fields hold them multiplied by Factor(). Edits to the lengths pass through UpdateDerived, while
 * the speeds, switches and split values are picked up from the form when saving. The test drives
 * the external axis directly, one turn out and back, without saving anything.
 */
#include "ui/machine/RotarySetupDialog_Galvo.h"

#include "core/prefs/ConstantTables.h"
#include "ui/machine/MachineResources.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "laser/galvo/GalvoAxisSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Compared with the result of GetRotaryAxisMode; on a match the value per rotation is fixed at
// 360.
constexpr int kDegreesPerRotation = 1;

// Makes a box that runs from 0 to max.
QDoubleSpinBox *NumberBox(QWidget *parent, const char *name, double max, double step, int decimals,
                          double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAlignment(Qt::AlignRight);
    // The order matters: the box rounds its range and value to the decimals in force, and clamps
    // the value to the range. Set before the range, 3000 would be cut to Qt's default maximum of
    // 99.99.
    box->setDecimals(decimals);
    box->setRange(0.0, max);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

} // namespace

RotarySetupDialog_Galvo::RotarySetupDialog_Galvo(QWidget *parent) : RotarySetupBase(parent)
{
    // Runs ahead of SetupUi, which already loads its icon and picture from the resource paths.
    InitMachineResources();
    SetupUi();
    // Comes after SetupUi, because it looks up the children by their object names. No slot is
    // connected while the form is being filled with its starting values.
    QMetaObject::connectSlotsByName(this);
}

RotarySetupDialog_Galvo::~RotarySetupDialog_Galvo() = default;

float RotarySetupDialog_Galvo::Factor() const
{
    // A scale of zero or less counts as 1, so lengths then show in mm. Multiplying by a zero scale
    // would turn every diameter field into 0.
    return DistanceUnitScale > 0.0f ? DistanceUnitScale : 1.0f;
}

void RotarySetupDialog_Galvo::SetupUi()
{
    setObjectName(QStringLiteral("RotarySetupDialog_Galvo"));
    setWindowTitle(tr("Rotary Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/rotate-rotary.png")));
    resize(550, 569);
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // The switches are created as children of the dialog; adding them to typeGrid moves them into
    // the group box that owns that layout.
    auto sw = [this, named](const char *name, const QString &text) {
        auto *c = named(new QCheckBox(text, this), name);
        c->setStyleSheet(SwitchStyleSheet());
        return c;
    };
    auto *layout = new QVBoxLayout(this);
    auto *gbType = named(new QGroupBox(tr("Rotary Type"), this), "gbRotaryType");
    auto *typeGrid = new QGridLayout(gbType);
    rbChuckRotary = named(new QRadioButton(tr("Chuck"), gbType), "rbChuckRotary");
    rbChuckRotary->setChecked(true);
    rbRollerRotary = named(new QRadioButton(tr("Roller"), gbType), "rbRollerRotary");
    cbEnableRotary = sw("cbEnableRotary", tr("Enable Rotary"));
    cbReverseDirection = sw("cbReverseDirection", tr("Reverse Rotary Direction"));
    cbReverseDirection->setToolTip(tr("When enabled, vertically flips all output to the rotary.\n"
                                      "Reverses the output without re-wiring, or turning the machine."));
    cbReturnToStart = sw("cbReturnToStart", tr("Return to starting point"));
    cbReturnToStart->setToolTip(tr("When rotary marking is complete, reset the rotary to the "
                                   "starting position"));
    cbReturnToStart->setChecked(true);
    lblRotaryImage = named(new QLabel(gbType), "lblRotaryImage");
    lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/ChuckRotary.png")));
    typeGrid->addWidget(rbChuckRotary, 0, 0);
    typeGrid->addWidget(rbRollerRotary, 1, 0);
    typeGrid->addWidget(cbEnableRotary, 2, 0);
    typeGrid->addWidget(cbReverseDirection, 3, 0);
    typeGrid->addWidget(cbReturnToStart, 4, 0);
    typeGrid->addWidget(lblRotaryImage, 0, 1, 5, 1);
    layout->addWidget(gbType);

    auto *gbSplit = named(new QGroupBox(tr("Split Setup"), this), "groupBox");
    auto *splitGrid = new QGridLayout(gbSplit);
    // These two values stay in mm whatever the display unit is, as their labels say. They are
    // therefore filled and read without Factor().
    sbSplitSize = NumberBox(gbSplit, "sbSplitSize", 100.0, 2.5, 3, 5.0);
    sbOverlap = NumberBox(gbSplit, "sbOverlap", 5.0, 0.1, 3, 0.1);
    splitGrid->addWidget(named(new QLabel(tr("Split size (mm)"), gbSplit), "lblSplitSize"), 0, 0);
    splitGrid->addWidget(sbSplitSize, 0, 1);
    splitGrid->addWidget(named(new QLabel(tr("Overlap (mm)"), gbSplit), "lblOverlap"), 1, 0);
    splitGrid->addWidget(sbOverlap, 1, 1);
    layout->addWidget(gbSplit);

    auto *gbAxis = named(new QGroupBox(tr("Rotary Axis"), this), "gbRotaryAxis");
    auto *axisGrid = new QGridLayout(gbAxis);
    rb_AxisX = named(new QRadioButton(tr("X Axis"), gbAxis), "rb_AxisX");
    rb_AxisX->setToolTip(tr("X Axis is wrapped around the object"));
    rb_AxisY = named(new QRadioButton(tr("Y Axis"), gbAxis), "rb_AxisY");
    rb_AxisY->setToolTip(tr("Y Axis is wrapped around the object"));
    rb_AxisY->setChecked(true);
    lblAxisIcon = named(new QLabel(gbAxis), "lblAxisIcon");
    pbTest = named(new QPushButton(tr("Test"), gbAxis), "pbTest");
    axisGrid->addWidget(rb_AxisX, 0, 0);
    axisGrid->addWidget(rb_AxisY, 1, 0);
    axisGrid->addWidget(lblAxisIcon, 0, 1, 2, 1);
    axisGrid->addWidget(pbTest, 2, 0);
    layout->addWidget(gbAxis);

    auto *grid = new QGridLayout;
    grid->addWidget(named(new QLabel(tr("Rotary settings:"), this), "label_2"), 0, 0, 1, 2);
    lblStepsPerRot = named(new QLabel(tr("Steps per Rotation"), this), "lblStepsPerRot");
    sbStepsPerRotation = NumberBox(this, "sbStepsPerRotation", 1000000.0, 20.0, 2, 100.0);
    grid->addWidget(lblStepsPerRot, 1, 0);
    grid->addWidget(sbStepsPerRotation, 1, 1);
    // The zero maximum and value are placeholders, replaced when ConfigureDistanceSpinBox sets the
    // real limits.
    auto distance = [this](const char *name, float max) {
        auto *box = NumberBox(this, name, 0.0, 5.0, 3, 0.0);
        ConfigureDistanceSpinBox(box, 0.0f, max, 5.0f, 3);
        box->setSuffix(DistanceUnitLabel);
        return box;
    };
    lblDiameter = named(new QLabel(tr("Roller or Object Diameter"), this), "lblDiameter");
    sbDiameter = distance("sbDiameter", 500.0f);
    // 50 mm in display units: a factor of 0.1 shows 5.
    sbDiameter->setValue(double(50.0f * Factor()));
    lblRollerDisclaimer = named(new QLabel(tr("With a roller rotary, the next two values are not "
                                              "used.\nThis is provided as a helpful calculator."),
                                           this),
                                "lblRollerDisclaimer");
    lblDiameter_2 = named(new QLabel(tr("Object Diameter"), this), "lblDiameter_2");
    sbDiameter_2 = distance("sbDiameter_2", 500.0f);
    sbDiameter_2->setValue(double(50.0f * Factor()));
    sbCircumference = distance("sbCircumference", 3142.0f);
    grid->addWidget(lblDiameter, 2, 0);
    grid->addWidget(sbDiameter, 2, 1);
    grid->addWidget(lblRollerDisclaimer, 3, 0, 1, 2);
    grid->addWidget(lblDiameter_2, 4, 0);
    grid->addWidget(sbDiameter_2, 4, 1);
    grid->addWidget(named(new QLabel(tr("Circumference"), this), "lblCircumference"), 5, 0);
    grid->addWidget(sbCircumference, 5, 1);
    grid->addWidget(named(new QLabel(tr("Motor speed settings:"), this), "label"), 6, 0, 1, 2);
    sbMinSpeed = NumberBox(this, "sbMinSpeed", 100000.0, 20.0, 0, 100.0);
    sbMaxSpeed = NumberBox(this, "sbMaxSpeed", 100000.0, 20.0, 0, 3000.0);
    sbAccelTime = NumberBox(this, "sbAccelTime", 100000.0, 20.0, 0, 100.0);
    sbReturnSpeed = NumberBox(this, "sbReturnSpeed", 100000.0, 20.0, 0, 100.0);
    const std::pair<const char *, QString> speedLabels[] = {
        {"lblStepsPerRot_2", tr("Min Speed (pulses/sec)")},
        {"lblStepsPerRot_3", tr("Max Speed (pulses/sec)")},
        {"lblStepsPerRot_4", tr("Acceleration time (ms)")},
        {"lblStepsPerRot_5", tr("Return speed (pulses/sec)")}};
    // Paired with speedLabels by index, so both lists must keep the same order. The four pairs
    // fill grid rows 7 to 10.
    QDoubleSpinBox *speeds[] = {sbMinSpeed, sbMaxSpeed, sbAccelTime, sbReturnSpeed};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(named(new QLabel(speedLabels[i].second, this), speedLabels[i].first), 7 + i, 0);
        grid->addWidget(speeds[i], 7 + i, 1);
    }
    layout->addLayout(grid);
    buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this),
                      "buttonBox");
    // Both buttons end in done(), which saves before it closes on an accepted result.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttonBox);
    // The form starts with Chuck checked, so the fields that serve a roller begin hidden.
    lblRollerDisclaimer->hide();
    lblDiameter_2->hide();
    sbDiameter_2->hide();
}

void RotarySetupDialog_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // loaded stays false while the profile or the protocol is null, so the next show tries again.
    if (!loaded)
        on_pbReadSettings_clicked();
}

void RotarySetupDialog_Galvo::on_pbReadSettings_clicked()
{
    // These defaults are what the form shows when there is no profile or no protocol; otherwise
    // the values read below take their place.
    rotaryEnabled = false;
    diameterDriven = true;
    axis = 0;
    stepsPerRotation = 5000.0f;
    diameter = objectDiameter = 50.0f;
    minSpeed = 200;
    maxSpeed = 3000;
    accelTime = 100;
    returnSpeed = 3000;
    returnToStart = true;
    splitSize = 5.0f;
    overlap = 0.1f;
    outputCentre = 0.0f;
    // The hidden box is still filled below and read in Save, so the rotary's on or off state
    // passes through unchanged.
    if (openedFromRunner)
        cbEnableRotary->hide();
    const bool read = deviceProfile && protocol;
    if (read) {
        GalvoRotarySettings s;
        protocol->GetGalvoRotary(s);
        protocol->GetRotaryEnabled(rotaryEnabled);
        chuck = s.isChuck;
        axis = s.axis;
        minSpeed = s.minSpeed;
        maxSpeed = s.maxSpeed;
        returnSpeed = s.returnSpeed;
        accelTime = s.accelTime;
        reverse = s.reverse;
        returnToStart = s.returnToStart;
        diameter = s.diameter;
        stepsPerRotation = s.steps;
        objectDiameter = s.objectDiameter;
        splitSize = s.splitSize;
        overlap = s.splitOverlap;
        // This dialog has no field for the output centre; the member just carries the value from
        // here to Save.
        outputCentre = s.outputCenter;
    }
    const float f = Factor();
    // Keeps the diameter and circumference slots from deriving lengths while only part of the form
    // is filled.
    updating = true;
    rbChuckRotary->setChecked(chuck);
    rbRollerRotary->setChecked(!chuck);
    cbReverseDirection->setChecked(reverse);
    cbEnableRotary->setChecked(rotaryEnabled);
    // Axis 0 is X and 1 is Y.
    rb_AxisX->setChecked(axis == 0);
    rb_AxisY->setChecked(axis == 1);
    cbReturnToStart->setChecked(returnToStart);
    sbStepsPerRotation->setValue(double(stepsPerRotation));
    sbDiameter->setValue(double(diameter * f));
    if (!chuck)
        sbDiameter_2->setValue(double(objectDiameter * f));
    sbSplitSize->setValue(double(splitSize));
    sbOverlap->setValue(double(overlap));
    sbMinSpeed->setValue(minSpeed);
    sbMaxSpeed->setValue(maxSpeed);
    sbAccelTime->setValue(accelTime);
    sbReturnSpeed->setValue(returnSpeed);
    updating = false;
    SelectAxis(axis);
    loaded = read;
    // Must follow the clearing of updating, or it would return at once without deriving the
    // dependent length.
    UpdateDerived();
    ShowTypeLater();
}

// Shows the picture and the rotation unit for axis a. The axis member is not set here; Save takes
// it from the buttons.
void RotarySetupDialog_Galvo::SelectAxis(int a)
{
    if (!protocol)
        return;
    const int kind = protocol->GetRotaryAxisMode(a);
    const QString picture = a == 0   ? QStringLiteral(":/res/graphics/RotaryAxisX.png")
                            : a == 1 ? QStringLiteral(":/res/graphics/RotaryAxisY.png")
                                     : QString();
    const QPixmap pixmap = picture.isEmpty() ? QPixmap() : QPixmap(picture);
    // A null pixmap clears the icon and skips scaled(), which warns on one. The aspect ratio is
    // kept, so a 192 by 96 picture becomes 96 by 48.
    lblAxisIcon->setPixmap(pixmap.isNull() ? QPixmap()
                                           : pixmap.scaled(96, 96, Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
    ShowRotationUnit(kind, lblStepsPerRot, sbStepsPerRotation, true);
}

void RotarySetupDialog_Galvo::UpdateDerived()
{
    if (updating)
        return;
    chuck = rbChuckRotary->isChecked();
    // The unit follows the button checked now, which may differ from the axis member until Save.
    const int unitAxis = rb_AxisY->isChecked() ? 1 : 0;
    updating = true;
    stepsPerRotation = float(sbStepsPerRotation->value());
    if (protocol && protocol->GetRotaryAxisMode(unitAxis) == kDegreesPerRotation)
        stepsPerRotation = 360.0f;
    Calculator().Derive(chuck, diameterDriven, Factor(), diameter, objectDiameter);
    updating = false;
}

void RotarySetupDialog_Galvo::on_rb_AxisX_clicked() { SelectAxis(0); }

void RotarySetupDialog_Galvo::on_rb_AxisY_clicked() { SelectAxis(1); }

// Takes the box's value as it is; the fixed 360 of an axis in degrees is applied in UpdateDerived,
// which Save calls before storing.
void RotarySetupDialog_Galvo::on_sbStepsPerRotation_valueChanged(double value)
{
    stepsPerRotation = float(value);
}

// Keeps the minimum at or below the maximum by moving the other field: a minimum of 4000 against a
// maximum of 3000 raises the maximum to 4000.
void RotarySetupDialog_Galvo::on_sbMinSpeed_editingFinished()
{
    if (sbMinSpeed->value() > sbMaxSpeed->value())
        sbMaxSpeed->setValue(sbMinSpeed->value());
}

// Waits for the end of editing because a half-typed number would do damage: the 5 of 5000 would
// already pull the minimum down to 5. setValue does not emit editingFinished, so these two slots
// do not trigger each other.
void RotarySetupDialog_Galvo::on_sbMaxSpeed_editingFinished()
{
    if (sbMaxSpeed->value() < sbMinSpeed->value())
        sbMinSpeed->setValue(sbMaxSpeed->value());
}

// Longest wait for the test turn, in ms: the turn at full speed, two acceleration times and a
// margin of 250. With 5000 steps, 3000 pulses per second and 100 ms this is int(1666.7 + 200) +
// 250 = 2116. A maximum speed of 0 skips the division and leaves 450.
int RotarySetupDialog_Galvo::TestTimeLimit() const
{
    const float perTurn = maxSpeed > 0 ? stepsPerRotation / float(maxSpeed) * 1000.0f : 0.0f;
    return int(perTurn + 2.0f * float(accelTime)) + 250;
}

void RotarySetupDialog_Galvo::on_pbTest_clicked()
{
    if (!deviceProfile || !protocol)
        return;
    stepsPerRotation = float(sbStepsPerRotation->value());
    minSpeed = int(sbMinSpeed->value());
    maxSpeed = int(sbMaxSpeed->value());
    returnSpeed = int(sbReturnSpeed->value());
    accelTime = int(sbAccelTime->value());
    reverse = cbReverseDirection->isChecked();
    // The fraction is dropped, so 5000.5 moves 5000. The same n with its sign changed serves for
    // the way back, so both moves have equal length.
    int n = int(stepsPerRotation);
    if (reverse)
        n = -n;
    if (!protocol->MoveExternalAxis(0, minSpeed, maxSpeed, accelTime, n, true))
        return;
    QElapsedTimer t;
    t.start();
    const int limit = TestTimeLimit();
    // Polls every 10 ms until the axis and the device are both idle. The limit ends the wait even
    // if one of them keeps reporting busy. No events are handled meanwhile, so the dialog does not
    // react during the test.
    while ((protocol->ExternalAxisBusy() || protocol->IsBusy()) && t.elapsed() < limit)
        QThread::msleep(10);
    // A half-second pause separates the two directions.
    QThread::msleep(500);
    protocol->MoveExternalAxis(0, minSpeed, maxSpeed, accelTime, -n, true);
}

// Copies the form into the members and stores them. Returns false without a protocol or when a
// write fails, but the members have taken the form's values by then.
bool RotarySetupDialog_Galvo::Save()
{
    rotaryEnabled = cbEnableRotary->isChecked();
    chuck = rbChuckRotary->isChecked();
    reverse = cbReverseDirection->isChecked();
    axis = rb_AxisY->isChecked() ? 1 : 0;
    UpdateDerived();
    minSpeed = int(sbMinSpeed->value());
    maxSpeed = int(sbMaxSpeed->value());
    accelTime = int(sbAccelTime->value());
    returnSpeed = int(sbReturnSpeed->value());
    returnToStart = cbReturnToStart->isChecked();
    splitSize = float(sbSplitSize->value());
    overlap = float(sbOverlap->value());
    if (!protocol)
        return false;
    GalvoRotarySettings s;
    // Starts from the current settings, so that any field not assigned below keeps its value when
    // the whole structure is written back.
    protocol->GetGalvoRotary(s);
    s.axis = axis;
    s.steps = stepsPerRotation;
    s.diameter = diameter;
    s.isChuck = chuck;
    s.minSpeed = minSpeed;
    s.maxSpeed = maxSpeed;
    s.objectDiameter = objectDiameter;
    s.accelTime = accelTime;
    s.returnSpeed = returnSpeed;
    s.splitSize = splitSize;
    s.splitOverlap = overlap;
    s.reverse = reverse;
    s.returnToStart = returnToStart;
    s.outputCenter = outputCentre;
    // The rotary is switched on or off only once the settings have been stored; if that fails, the
    // second call is not made.
    return protocol->SetGalvoRotary(s) && protocol->SetRotaryEnabled(rotaryEnabled);
}

void RotarySetupDialog_Galvo::done(int result)
{
    // A failed save leaves the dialog open with the form as it is. Cancel skips the save and
    // closes.
    if (result == QDialog::Accepted && !Save())
        return;
    QDialog::done(result);
}
