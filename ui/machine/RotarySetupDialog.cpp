/*
 * Builds the rotary form in code, fills it through the protocol and from the device profile, and
 * writes it back on OK. Showing the dialog starts the read until one succeeds, and that success,
 * kept in readOk, is what lets done() store anything. Edits to the lengths go through
 * UpdateDerived, which copies the form into the members and has the calculator work out the
 * dependent length; the updating flag keeps fields set by code from starting that path again. The
 * test puts the form's values in force for one framing pass, then sends the kept ones back.
 */
#include "ui/machine/RotarySetupDialog.h"
#include "core/prefs/ConstantTables.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kDegreesPerRotation = 1; // unit kind of an axis turned in degrees

// The object name is what connectSlotsByName matches with on_name_signal, so a name that differs
// from its slot's leaves the widget unconnected. Returns the pointer with its own type, so that
// creating, naming and assigning fit in one expression.
template <class W>
W *Named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QDoubleSpinBox *DistanceBox(QWidget *parent, const char *name, float max)
{
    auto *box = Named(new QDoubleSpinBox(parent), name);
    box->setAlignment(Qt::AlignRight);
    ConfigureDistanceSpinBox(box, 0.0f, max, 5.0f, 3);
    box->setSuffix(QLatin1Char(' ') + DistanceUnitLabel);
    return box;
}

} // namespace

RotarySetupDialog::RotarySetupDialog(QWidget *parent) : RotarySetupBase(parent)
{
    updating = true;
    setObjectName(QStringLiteral("RotarySetupDialog"));
    setWindowTitle(tr("Rotary Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/rotate-rotary.png")));
    resize(464, 413);
    auto *top = new QVBoxLayout(this);

    auto *type = Named(new QGroupBox(tr("Rotary Type"), this), "gbRotaryType");
    auto *typeGrid = new QGridLayout(type);
    rbChuckRotary = Named(new QRadioButton(tr("Chuck"), type), "rbChuckRotary");
    rbChuckRotary->setChecked(true);
    rbRollerRotary = Named(new QRadioButton(tr("Roller"), type), "rbRollerRotary");
    cbEnableRotary = Named(new QCheckBox(tr("Enable Rotary"), type), "cbEnableRotary");
    cbMirrorOutput = Named(new QCheckBox(tr("Mirror Output to Rotary"), type), "cbMirrorOutput");
    cbMirrorOutput->setToolTip(tr("When enabled, vertically flips all output to the rotary.\n"
                                  "Reverses the output without re-wiring, or turning the machine."));
    for (QCheckBox *c : {cbEnableRotary, cbMirrorOutput})
        c->setStyleSheet(SwitchStyleSheet());
    lblRotaryImage = Named(new QLabel(type), "lblRotaryImage");
    lblRotaryImage->setMaximumHeight(192);
    lblRotaryImage->setAlignment(Qt::AlignCenter);
    lblRotaryImage->setPixmap(QPixmap(QStringLiteral(":/res/graphics/ChuckRotary.png")));
    typeGrid->addWidget(rbChuckRotary, 0, 0);
    typeGrid->addWidget(rbRollerRotary, 1, 0);
    typeGrid->addWidget(cbEnableRotary, 0, 1);
    typeGrid->addWidget(cbMirrorOutput, 1, 1);
    typeGrid->addWidget(lblRotaryImage, 2, 0, 1, 2);
    top->addWidget(type);

    auto *axes = Named(new QGroupBox(tr("Rotary Axis"), this), "gbRotaryAxis");
    auto *axisRow = new QHBoxLayout(axes);
    rb_AxisY = Named(new QRadioButton(tr("Y Axis"), axes), "rb_AxisY");
    rb_AxisY->setChecked(true);
    rb_AxisZ = Named(new QRadioButton(tr("Z Axis"), axes), "rb_AxisZ");
    rb_AxisAU = Named(new QRadioButton(tr("A Axis"), axes), "rb_AxisAU");
    rb_AxisBV = Named(new QRadioButton(tr("B Axis"), axes), "rb_AxisBV");
    pbTest = Named(new QPushButton(tr("Test"), axes), "pbTest");
    for (QWidget *w : {static_cast<QWidget *>(rb_AxisY), static_cast<QWidget *>(rb_AxisZ),
                       static_cast<QWidget *>(rb_AxisAU), static_cast<QWidget *>(rb_AxisBV),
                       static_cast<QWidget *>(pbTest)})
        axisRow->addWidget(w);
    top->addWidget(axes);

    auto *grid = new QGridLayout;
    sbStepsPerRotation = Named(new QDoubleSpinBox(this), "sbStepsPerRotation");
    sbStepsPerRotation->setAlignment(Qt::AlignRight);
    sbStepsPerRotation->setDecimals(2);
    sbStepsPerRotation->setRange(0.0, 1000000.0);
    sbStepsPerRotation->setSingleStep(20.0);
    sbStepsPerRotation->setValue(100.0);
    lblStepsPerRot = Named(new QLabel(tr("Steps per Rotation"), this), "lblStepsPerRot");
    sbDiameter = DistanceBox(this, "sbDiameter", 1000.0f);
    lblDiameter = Named(new QLabel(tr("Roller or Object Diameter"), this), "lblDiameter");
    lblRollerDisclaimer = Named(new QLabel(tr("For a roller rotary the values below are not required.\n"
                                              "This is just a useful calculator."), this),
                                "lblRollerDisclaimer");
    sbDiameter_2 = DistanceBox(this, "sbDiameter_2", 1000.0f);
    lblDiameter_2 = Named(new QLabel(tr("Object Diameter"), this), "lblDiameter_2");
    // The largest diameter, 1000, gives a circumference of 3141.6, which still fits below 3150.
    sbCircumference = DistanceBox(this, "sbCircumference", 3150.0f);
    lblCircumference = Named(new QLabel(tr("Circumference"), this), "lblCircumference");
    sbDiameter->setValue(ToDisplayDistance(50.0));
    sbDiameter_2->setValue(ToDisplayDistance(50.0));
    grid->addWidget(sbStepsPerRotation, 0, 0);
    grid->addWidget(lblStepsPerRot, 0, 1);
    grid->addWidget(sbDiameter, 1, 0);
    grid->addWidget(lblDiameter, 1, 1);
    grid->addWidget(lblRollerDisclaimer, 2, 0, 1, 2);
    grid->addWidget(sbDiameter_2, 3, 0);
    grid->addWidget(lblDiameter_2, 3, 1);
    grid->addWidget(sbCircumference, 4, 0);
    grid->addWidget(lblCircumference, 4, 1);
    top->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    lblStatus = Named(new QLabel(tr("Status"), this), "lblStatus");
    lblStatus->setFrameShape(QFrame::Panel);
    lblStatus->setFrameShadow(QFrame::Sunken);
    pbReadSettings = Named(new QPushButton(tr("Read Settings"), this), "pbReadSettings");
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(pbReadSettings);
    top->addLayout(bottom);
    buttonBox = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this), "buttonBox");
    // The accepted signal is left out here because connectSlotsByName ties it to
    // on_buttonBox_accepted; a second connection would run that slot twice.
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox);
    QMetaObject::connectSlotsByName(this);
    updating = false;
}

// Gives the axis code the protocol calls take: 1 for Y, 2 for Z, 3 for A and 4 for B. Y is also
// the answer when none of the other three is checked.
int RotarySetupDialog::AxisFromButtons() const
{
    if (rb_AxisZ->isChecked())
        return 2;
    if (rb_AxisAU->isChecked())
        return 3;
    if (rb_AxisBV->isChecked())
        return 4;
    return 1;
}

void RotarySetupDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // After a successful read, hiding and showing the dialog again keeps the edits instead of
    // reading over them.
    if (readOk)
        return;
    if (protocol && !protocol->RotaryNeedsConnection()) {
        lblStatus->hide();
        pbReadSettings->hide();
    }
    on_pbReadSettings_clicked();
}

void RotarySetupDialog::on_pbReadSettings_clicked()
{
    // The defaults come first, so that a missing protocol or profile still leaves defined values
    // to show.
    enabled = false;
    diameterDriven = true;
    axis = 1;
    steps = 360.0f;
    diameter = objectDiameter = 50.0f;
    bool ok = false;
    if (deviceProfile && protocol) {
        if (protocol->RotaryNeedsConnection()) {
            ok = protocol->GetRotarySettings(enabled, axis, steps, diameter);
            lblStatus->setText(ok ? tr("Settings read from controller successfully")
                                  : tr("Error: Settings could not be read from controller"));
        } else {
            // Without a needed connection there is no controller read that could fail, so the
            // result is not looked at and the dialog may store.
            protocol->GetRotarySettings(enabled, axis, steps, diameter);
            ok = true;
        }
        deviceProfile->GetBool("mirrorRotaryOutput", mirror);
        deviceProfile->GetBool("rotaryIsChuck", chuck);
        deviceProfile->GetFloat("rotaryObjDiameter", objectDiameter);
    }
    // setValue emits valueChanged. Without the flag, the first diameter set below would run
    // UpdateDerived on a half-filled form and replace the values just read.
    updating = true;
    rbChuckRotary->setChecked(chuck);
    rbRollerRotary->setChecked(!chuck);
    cbMirrorOutput->setChecked(mirror);
    cbEnableRotary->setChecked(enabled);
    QRadioButton *buttons[] = {rb_AxisY, rb_AxisZ, rb_AxisAU, rb_AxisBV};
    // Codes start at 1 and the array at 0, so axis 3 checks buttons[2], rb_AxisAU. Qt does not let
    // the checked button of an exclusive group be unchecked directly, so it is the
    // setChecked(true) on the matching button that moves the choice; a code outside 1 to 4 leaves
    // the earlier one standing.
    for (int code = 1; code <= 4; ++code) {
        QRadioButton *b = buttons[code - 1];
        b->setChecked(code == axis);
        if (protocol)
            b->setEnabled(protocol->SupportsRotaryAxis(code));
    }
    if (protocol && !protocol->SupportsRotaryAxis(4))
        rb_AxisBV->hide();
    sbStepsPerRotation->setValue(steps);
    sbDiameter->setValue(ToDisplayDistance(diameter));
    if (!chuck)
        sbDiameter_2->setValue(ToDisplayDistance(objectDiameter));
    updating = false;
    SelectAxis(axis);
    // done() turns OK into Cancel while this is false, so defaults shown after a failed read do
    // not overwrite the controller's settings.
    readOk = ok;
    UpdateDerived();
    ShowTypeLater();
}

// Adapts the label and box for the value per rotation to the unit of the given axis. The axis
// member stays as it was: the chosen code is taken from the buttons when it is needed.
void RotarySetupDialog::SelectAxis(int code)
{
    if (!protocol)
        return;
    ShowRotationUnit(protocol->GetRotaryAxisMode(code), lblStepsPerRot, sbStepsPerRotation, false);
}

void RotarySetupDialog::UpdateDerived()
{
    if (updating)
        return;
    chuck = rbChuckRotary->isChecked();
    const int code = AxisFromButtons();
    // Set around Derive, so that a length field changed by the calculation does not call back into
    // this method.
    updating = true;
    steps = float(sbStepsPerRotation->value());
    // An axis turned in degrees has a fixed value per rotation: with 100 in the box, steps still
    // becomes 360.
    if (protocol && protocol->GetRotaryAxisMode(code) == kDegreesPerRotation)
        steps = 360.0f;
    Calculator().Derive(chuck, diameterDriven, Factor(), diameter, objectDiameter);
    updating = false;
}

void RotarySetupDialog::on_sbStepsPerRotation_valueChanged(double value)
{
    steps = float(value);
    if (protocol && protocol->GetRotaryAxisMode(AxisFromButtons()) == kDegreesPerRotation)
        steps = 360.0f;
}

void RotarySetupDialog::on_buttonBox_accepted()
{
    // Ignores a second accepted signal that arrives while accept() is still inside done(), so the
    // settings are not written twice in a nested call.
    if (accepting)
        return;
    accepting = true;
    accept();
    accepting = false;
}

void RotarySetupDialog::done(int result)
{
    // accept() and reject() both end here. OK without a successful read closes as Rejected, so the
    // caller does not take the values as stored.
    if (result != QDialog::Accepted || !readOk) {
        QDialog::done(result == QDialog::Accepted ? QDialog::Rejected : result);
        return;
    }
    enabled = cbEnableRotary->isChecked();
    mirror = cbMirrorOutput->isChecked();
    const int code = AxisFromButtons();
    UpdateDerived();
    if (deviceProfile) {
        deviceProfile->SetBool("mirrorRotaryOutput", mirror);
        deviceProfile->SetBool("rotaryIsChuck", chuck);
        if (!chuck)
            deviceProfile->SetFloat("rotaryObjDiameter", objectDiameter);
    }
    // A failed write returns without QDialog::done, which leaves the dialog open with its values
    // for another try. The label is shown explicitly because showEvent hides it for a protocol
    // that needs no connection.
    if (!protocol || !protocol->SetRotarySettings(enabled, code, steps, diameter)) {
        lblStatus->setText(tr("Error: Settings could not be written to controller"));
        lblStatus->show();
        return;
    }
    // With the rotary off the mirror switch gets false, even if the mirror box is checked.
    if (setRotaryMirror)
        setRotaryMirror(enabled && mirror);
    QDialog::done(QDialog::Accepted);
}

void RotarySetupDialog::on_pbTest_clicked()
{
    if (!deviceProfile)
        return;
    // Copied before UpdateDerived, which overwrites chuck, steps and diameter from the form.
    const bool keptChuck = chuck, keptEnabled = enabled;
    const int keptAxis = axis;
    const float keptSteps = steps, keptDiameter = diameter;
    const int code = AxisFromButtons();
    UpdateDerived();
    // Passes true whatever the enable box says, since the test needs the rotary on.
    if (!protocol || !protocol->SetRotarySettings(true, code, steps, diameter)) {
        lblStatus->setText(tr("Error: Settings could not be written to controller"));
        lblStatus->show();
        return;
    }
    // The job repeats the axis, steps and diameter just sent to the controller. The frame's height
    // is one circumference: a diameter of 50 gives 50 * 3.1415927 = 157.08, which is one full
    // turn.
    JobOptions options;
    options.startFrom = 0;
    options.alignH = 0;
    options.alignV = 2;
    options.rotaryOn = true;
    options.rotaryAxis = code;
    options.rotarySteps = steps;
    options.rotaryDiameter = diameter;
    // Waits for the frame to have run: the user's settings go back only afterwards.
    protocol->Frame(Rect2(0.0f, 0.0f, 20.0f, diameter * kPi), options, 30.0f, 0.0f, false, true);
    // Falls back in steps: all kept values, then the same values with the rotary off, then just
    // the off switch. The error is shown even if a fallback works, because the kept settings were
    // not restored as a whole.
    if (!protocol->SetRotarySettings(keptEnabled, keptAxis, keptSteps, keptDiameter)) {
        // The test values must not stay in force: the rotary at least goes off.
        if (!protocol->SetRotarySettings(false, keptAxis, keptSteps, keptDiameter))
            protocol->SetRotaryEnabled(false);
        lblStatus->setText(tr("Error: Settings could not be restored to controller after test run"));
        lblStatus->show();
    }
    chuck = keptChuck;
}
