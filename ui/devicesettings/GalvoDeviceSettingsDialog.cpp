// The galvo device settings dialog: construction, the load and store sequences, the field,
// red dot, jump, delay and other options, the simulation page and the checklist.
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"
#include "core/device/DeviceValueLimits.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/DesktopServices.h"
#include "jobs/MotionSimParams.h"
#include "ui/devicesettings/ChecklistEditDialog.h"
#include "ui/devicesettings/GalvoDeviceSettingsForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>
#include <cmath>

// Shared by all instances of the dialog: the destructor writes it and the next constructor reads
// it, so a newly opened dialog starts on the tab that was last in front.
int DeviceSettingsDialog_Galvo::lastPage = 0;

namespace {

const char kHelpPage[] = "https://kerfxpert.org/docs/galvo/DeviceSettings.html";

// Draws a round dot as an icon. The rim is the fill colour darkened by a factor of 1.5, so a
// channel of 192 becomes 128.
QIcon SignalIcon(const QColor &colour)
{
    QPixmap picture(16, 16);
    // A new pixmap has undefined pixels, so it must be cleared before the dot is drawn or the
    // corners would show garbage.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    // The circle spans 2.5 to 13.5 in both directions, which centres it in the 16 pixel square and
    // leaves room for the rim.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(picture);
}

} // namespace

// Builds the widgets but reads no setting: device and protocol are needed for that, and LoadForm
// runs from the first showEvent that finds both set.
DeviceSettingsDialog_Galvo::DeviceSettingsDialog_Galvo(QWidget *parent)
    : QDialog(parent), ui(new GalvoDeviceSettingsForm)
{
    ui->setupUi(this);
    // The level icons are drawn: green for active high, red for active low.
    highIcon = SignalIcon(QColor(0, 192, 0));
    lowIcon = SignalIcon(QColor(192, 0, 0));
    // toggled fires only when the checked state really changes, so each button needs a starting
    // icon here; ShowSignalLevel takes over from the first change on.
    for (QPushButton *button : ui->levelButton) {
        button->setIcon(highIcon);
        connect(button, &QAbstractButton::toggled, this,
                [this, button](bool checked) { ShowSignalLevel(button, checked); });
    }
    // Binds the on_<object>_<signal> slots by object name, so it must follow setupUi, which names
    // the widgets. Renaming a widget without its slot breaks the link with no compile error.
    QMetaObject::connectSlotsByName(this);
    // The remembered index is clamped to the tabs that exist: 5 with four tabs selects index 3.
    ui->twTabs->setCurrentIndex(std::clamp(lastPage, 0, ui->twTabs->count() - 1));
    ui->pbCalibrateField->hide();
}

DeviceSettingsDialog_Galvo::~DeviceSettingsDialog_Galvo()
{
    // Still non-zero when the dialog was loaded and then closed without being accepted; the
    // accepted slot resets it to 0.
    if (inputTimer)
        killTimer(inputTimer);
    // Remembered after a cancel as well as after an accept.
    lastPage = ui->twTabs->currentIndex();
}

void DeviceSettingsDialog_Galvo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once in a dialog's life. Without the loaded flag a later one
    // would overwrite the user's edits with the stored values. If device or protocol is still
    // null, nothing is loaded and the next show tries again.
    if (!loaded && device && protocol)
        LoadForm();
}

void DeviceSettingsDialog_Galvo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        OpenOnDesktop(QUrl(QLatin1String(kHelpPage)));
        return;
    }
    // The base class handles Enter and Escape, so every key other than F1 has to be passed on.
    QDialog::keyPressEvent(event);
}

// False when there is no protocol or its name has no descriptor, not just when the size is fixed.
// LoadWorkArea disables the size boxes by this test and StoreForm skips writing them by the same
// one, so the two must keep sharing it.
bool DeviceSettingsDialog_Galvo::WorkAreaEditable() const
{
    const ProtocolDescriptor *type = protocol ? ProtocolDescriptor::FindByName(protocol->GetName()) : nullptr;
    return type && !type->sizeFixed;
}

// Fills the form from the device, which showEvent has checked for null. The load steps only note
// the values they refuse; watching those fields and showing the message come after all of them.
void DeviceSettingsDialog_Galvo::LoadForm()
{
    setWindowTitle(tr("Device settings for %1").arg(device->DisplayName));
    LoadWorkArea();
    LoadBasicKeys();
    LoadAxes();
    LoadLaserSource();
    LoadPorts();
    LoadSimulation();
    bool checklist = false;
    device->GetBool("Checklist", checklist);
    ui->cbChecklist->setChecked(checklist);
    // A working copy: edits go to checklistText and reach the device in StoreForm, so a cancel
    // drops them.
    checklistText = device->Checklist;
    // Must follow the load steps. They call setValue on refused fields too, and with the watchers
    // already connected that would count as a user's change and release the refusal.
    WatchRefusedFields();
    ShowRefused();
    // Comes after ShowRefused because the message label, when visible, changes the size hint.
    resize(sizeHint() + QSize(20, 20));
    // Ticks about every 20 ms until the dialog is accepted or destroyed.
    inputTimer = startTimer(20, Qt::CoarseTimer);
    // Set last, since the accepted slot stores only when it is true; a form that was never filled
    // cannot write its initial widget values over the profile.
    loaded = true;
}

// Stops the timer before storing and zeroes its id, so that the destructor does not kill it a
// second time.
void DeviceSettingsDialog_Galvo::on_DeviceSettingsDialog_Galvo_accepted()
{
    if (inputTimer) {
        killTimer(inputTimer);
        inputTimer = 0;
    }
    if (loaded && device)
        StoreForm();
}

// Writes the form back to the device, the counterpart of LoadForm. Keys still marked as refused
// are skipped, here for the size and in the Put functions for the rest.
void DeviceSettingsDialog_Galvo::StoreForm()
{
    // The single key "Width" stands for both sizes, because LoadWorkArea refuses them as a pair.
    if (WorkAreaEditable() && !Refused("Width")) {
        device->Width = float(FromDisplayDistance(ui->sbPageWidth->value()));
        device->Height = float(FromDisplayDistance(ui->sbPageHeight->value()));
    }
    // The process offset is reset on every accept, whatever the device held before.
    device->EnableProcessOffset = false;
    device->ProcessOffsetX = 0.0f;
    device->ProcessOffsetY = 0.0f;
    // Axis, basic, laser source and port settings are written for a galvo protocol only; the
    // checklist and the simulation values below are written for any.
    if (protocol && protocol->IsGalvo()) {
        StoreAxes();
        StoreBasicKeys();
        StoreLaserSource();
        StorePorts();
    }
    PutBool("Checklist", ui->cbChecklist->isChecked());
    device->Checklist = checklistText;
    StoreSimulation();
}

// --- refused values ---

bool DeviceSettingsDialog_Galvo::ReadNumber(const char *key, const QString &name, double low,
                                            double high, bool integer, double &value, QWidget *field)
{
    // On entry value holds the caller's default, and it is changed only on success, so callers may
    // ignore the result. A missing key returns false without being refused: the default is shown,
    // and accepting the dialog stores it.
    const QJsonValue stored = device->Settings.value(QLatin1String(key));
    if (!stored.isDouble())
        return false;
    // Whole numbers are cut toward zero before the range test, so 100.9 becomes 100, and 5000.7
    // still passes a limit of 5000.
    double d = stored.toDouble();
    if (integer && std::isfinite(d))
        d = std::trunc(d);
    // Floats stored as doubles: a bound written from a float may lie a hair outside.
    const double slack = 1e-6 * std::max({1.0, std::fabs(low), std::fabs(high)});
    // The finite test is needed because NaN compares false with both bounds and would pass. The
    // slack grows with the limits: for 0 to 10000 it is 0.01, so 10000.005 is accepted and
    // 10000.02 is refused.
    if (!std::isfinite(d) || d < low - slack || d > high + slack) {
        Refuse(QLatin1String(key), name, field);
        return false;
    }
    // Pulls a value accepted through the slack back onto the bound: 10000.005 becomes 10000.
    value = std::clamp(d, low, high);
    return true;
}

// Marks a key so that the Put functions leave its stored value alone, and remembers the field
// whose change lifts the mark. The separate order list keeps the message in the order of refusal,
// and the contains test stops a key refused twice from being listed twice.
void DeviceSettingsDialog_Galvo::Refuse(const QString &key, const QString &name, QWidget *field)
{
    if (!refused.contains(key))
        refusedOrder << key;
    refused.insert(key, name);
    refusedFields.insert(key, field);
}

// Connects each refused field's change signal to a release of its key, after which the value in
// the field is stored like any other. Setting a field to the value it already shows emits no
// signal and so leaves the refusal in place.
void DeviceSettingsDialog_Galvo::WatchRefusedFields()
{
    for (auto it = refusedFields.cbegin(); it != refusedFields.cend(); ++it) {
        // Copied because the lambda outlives the iterator. The lambda edits refused and
        // refusedOrder but not refusedFields, the container being walked here.
        const QString key = it.key();
        auto release = [this, key] {
            // remove() reports a hit only the first time, so later changes of the same field do
            // nothing.
            if (refused.remove(key)) {
                refusedOrder.removeAll(key);
                ShowRefused();
            }
        };
        QWidget *field = it.value();
        // The change signal differs by widget class, hence the chain of casts. A null field or one
        // of another class gets no connection, and its key stays refused until the dialog closes.
        if (auto *box = qobject_cast<QDoubleSpinBox *>(field))
            connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, release);
        else if (auto *whole = qobject_cast<QSpinBox *>(field))
            connect(whole, QOverload<int>::of(&QSpinBox::valueChanged), this, release);
        else if (auto *combo = qobject_cast<QComboBox *>(field))
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, release);
        else if (auto *button = qobject_cast<QAbstractButton *>(field))
            connect(button, &QAbstractButton::toggled, this, release);
    }
}

QStringList DeviceSettingsDialog_Galvo::RefusedSettings() const
{
    QStringList names;
    for (const QString &key : refusedOrder)
        names << refused.value(key);
    return names;
}

// Rebuilds the whole message on each call, after loading and after each release, so it shrinks as
// fields are changed and disappears once no refusal and no correction note is left.
void DeviceSettingsDialog_Galvo::ShowRefused()
{
    QStringList lines;
    const QStringList names = RefusedSettings();
    if (!names.isEmpty())
        lines << tr("Stored values out of range or not numbers were not used: %1. They keep their "
                    "stored values unless you change them.")
                     .arg(names.join(QStringLiteral(", ")));
    if (!correctionNote.isEmpty())
        lines << correctionNote;
    ui->lblRefused->setVisible(!lines.isEmpty());
    ui->lblRefused->setText(lines.join(QLatin1Char('\n')));
}

// The narrowing to float is why ReadNumber allows slack: 0.1 comes back as about 0.1000000015,
// just above a limit of 0.1.
void DeviceSettingsDialog_Galvo::PutFloat(const char *key, double value)
{
    if (!Refused(key))
        device->SetFloat(key, float(value));
}

void DeviceSettingsDialog_Galvo::PutInt(const char *key, int value)
{
    if (!Refused(key))
        device->SetInt(key, value);
}

void DeviceSettingsDialog_Galvo::PutBool(const char *key, bool value)
{
    if (!Refused(key))
        device->SetBool(key, value);
}

// --- field, red dot, jump, delays, other options ---

void DeviceSettingsDialog_Galvo::LoadWorkArea()
{
    // Range and unit are set up before any value, because a spin box clamps what it is given to
    // the range it has at that moment.
    for (QDoubleSpinBox *box : {ui->sbPageWidth, ui->sbPageHeight}) {
        ConfigureDistanceSpinBox(box, kDeviceSizeMin, kDeviceSizeMax, 10, 2);
        box->setSuffix(DistanceUnitLabel);
    }
    if (!WorkAreaEditable()) {
        ui->sbPageWidth->setEnabled(false);
        ui->sbPageHeight->setEnabled(false);
    }
    const double width = double(device->Width), height = double(device->Height);
    const auto usable = [](double mm) { return std::isfinite(mm) && mm >= kDeviceSizeMin && mm <= kDeviceSizeMax; };
    // One unusable size rejects both: neither box is filled, and StoreForm leaves both stored
    // sizes as they are until the refusal is lifted.
    if (!usable(width) || !usable(height)) {
        Refuse(QStringLiteral("Width"), tr("Width"), ui->sbPageWidth);
        return;
    }
    // Width has to be set first. Its change signal copies the width into the height box, so 110 ×
    // 70 briefly shows 110 × 110 before the next line restores 70; in the other order the stored
    // height would be lost.
    ui->sbPageWidth->setValue(ToDisplayDistance(width));
    ui->sbPageHeight->setValue(ToDisplayDistance(height));
}

// The link runs one way: a new width makes the field square, while the height can then be changed
// without touching the width.
void DeviceSettingsDialog_Galvo::on_sbPageWidth_valueChanged(double value)
{
    ui->sbPageHeight->setValue(value);
}

namespace {

// One row ties a settings key to its spin box. The box is a pointer to member, so a constant table
// can serve every dialog instance, and loading and storing walk the same rows. The fallback is
// shown when the key is missing or refused.
struct RealKey
{
    const char *key;
    const char *name;
    QDoubleSpinBox *GalvoDeviceSettingsForm::*box;
    double fallback;
};

struct WholeKey
{
    const char *key;
    const char *name;
    QSpinBox *GalvoDeviceSettingsForm::*box;
    // A double although the box is whole, because ReadNumber works on a double in place.
    double fallback;
    // Affects writing only; ReadNumber takes the stored number the same way in either case.
    bool storedAsFloat;
};

using F = GalvoDeviceSettingsForm;

// QT_TRANSLATE_NOOP only marks the names for extraction; tr() translates them when they are used,
// so the context must remain this class's name. Limits are not listed because LoadBasicKeys takes
// them from the boxes.
const RealKey kRealKeys[] = {
    {"RedDotOffsetX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Red Dot Offset X"), &F::sbPointerOffsetX, 0},
    {"RedDotOffsetY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Red Dot Offset Y"), &F::sbPointerOffsetY, 0},
    {"RedDotScaleX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Red Dot Scale X"), &F::sbPointerScaleX, 1},
    {"RedDotScaleY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Red Dot Scale Y"), &F::sbPointerScaleY, 1},
    {"RedDotRestX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Red Dot Rest Pos X"), &F::sbPointerRestX, 0},
    {"RedDotRestY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Red Dot Rest Pos Y"), &F::sbPointerRestY, 0},
    {"FieldOffsetX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Field Offset X"), &F::sbOffsetX, 0},
    {"FieldOffsetY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Field Offset Y"), &F::sbOffsetY, 0},
    {"FieldAngle", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Field Angle"), &F::sbRotAngle, 0},
    {"Default_MaxJumpDistance", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Max Jump Distance"), &F::sbJumpDistLimit, 10},
};

// Jump speed is the one row here that is written as a float.
const WholeKey kWholeKeys[] = {
    {"Default_LaserOn_TC", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Laser On Delay"), &F::sbLaserOnTC, 100, false},
    {"Default_LaserOff_TC", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Laser Off Delay"), &F::sbLaserOffTC, 100, false},
    {"Default_End_TC", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "End Delay"), &F::sbEndTC, 100, false},
    {"Default_Polygon_TC", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Polygon Delay"), &F::sbPolygonTC, 100, false},
    {"Default_JumpSpeed", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Jump Speed"), &F::sbJumpSpeed, 4000, true},
    {"Default_MinJumpDelay", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Min Jump Delay"), &F::sbMinJumpDelay, 200, false},
    {"Default_MaxJumpDelay", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Max Jump Delay"), &F::sbMaxJumpDelay, 400, false},
};

} // namespace

void DeviceSettingsDialog_Galvo::LoadBasicKeys()
{
    for (const RealKey &k : kRealKeys) {
        QDoubleSpinBox *box = ui.get()->*k.box;
        double v = k.fallback;
        // The result can be ignored: when the key is missing or refused, v still holds the
        // fallback.
        ReadNumber(k.key, tr(k.name), box->minimum(), box->maximum(), false, v, box);
        box->setValue(v);
    }
    for (const WholeKey &k : kWholeKeys) {
        QSpinBox *box = ui.get()->*k.box;
        double v = k.fallback;
        ReadNumber(k.key, tr(k.name), box->minimum(), box->maximum(), true, v, box);
        // The cast loses nothing, as ReadNumber has already cut the value to a whole number. A
        // stored jump speed of 2500.7 shows as 2500.
        box->setValue(int(v));
    }
    bool sound = false, framing = true;
    device->GetBool("PlayCompletionSound", sound);
    device->GetBool("RequireFrameBeforeStart", framing);
    ui->cbJobFinishedSound->setChecked(sound);
    ui->cbRequireFraming->setChecked(framing);
}

void DeviceSettingsDialog_Galvo::StoreBasicKeys()
{
    for (const WholeKey &k : kWholeKeys) {
        const int v = (ui.get()->*k.box)->value();
        if (k.storedAsFloat)
            PutFloat(k.key, v);
        else
            PutInt(k.key, v);
    }
    // The value comes from the box, already rounded to its decimals, so a stored number with more
    // digits is replaced by the rounded one on accept.
    for (const RealKey &k : kRealKeys)
        PutFloat(k.key, (ui.get()->*k.box)->value());
    PutBool("PlayCompletionSound", ui->cbJobFinishedSound->isChecked());
    PutBool("RequireFrameBeforeStart", ui->cbRequireFraming->isChecked());
}

// Keeps the minimum at or below the maximum, with the box just edited winning: a minimum of 500
// against a maximum of 400 raises the maximum to 500. setValue does not emit editingFinished, so
// this slot and the next do not trigger each other.
void DeviceSettingsDialog_Galvo::on_sbMinJumpDelay_editingFinished()
{
    if (ui->sbMaxJumpDelay->value() < ui->sbMinJumpDelay->value())
        ui->sbMaxJumpDelay->setValue(ui->sbMinJumpDelay->value());
}

// Waiting for the end of editing matters here: typing 600 passes through 6, which on every
// keystroke would drag the minimum down to 6.
void DeviceSettingsDialog_Galvo::on_sbMaxJumpDelay_editingFinished()
{
    if (ui->sbMaxJumpDelay->value() < ui->sbMinJumpDelay->value())
        ui->sbMinJumpDelay->setValue(ui->sbMaxJumpDelay->value());
}

void DeviceSettingsDialog_Galvo::on_pbEditChecklist_clicked()
{
    // The editor works on a stand-in holding the text edited so far: the device itself
    // changes only when this dialog is accepted.
    DeviceProfile pending;
    pending.Checklist = checklistText;
    ChecklistEditDialog editor(this);
    // The editor gets a pointer to pending, which is declared first and therefore outlives it.
    editor.SetProfile(&pending);
    if (editor.exec() == QDialog::Accepted && editor.IsChanged())
        checklistText = editor.Result;
}

// --- simulation ---

namespace {

// Like RealKey, but the default comes from a member of MotionSimParams instead of the table, so
// the values set by SetGalvoDefaults are not repeated here.
struct SimKey
{
    const char *key;
    const char *name;
    QDoubleSpinBox *GalvoDeviceSettingsForm::*box;
    float MotionSimParams::*field;
    double shownPerStored; // percent fields show the factor × 100
};

// In the order they are stored.
const SimKey kSimKeys[] = {
    {"Sim_MaxSpeedX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Maximum Speed X"), &F::sbMaxSpeedX, &MotionSimParams::maxSpeedX, 1},
    {"Sim_MaxSpeedY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Maximum Speed Y"), &F::sbMaxSpeedY, &MotionSimParams::maxSpeedY, 1},
    {"Sim_MaxAccelX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Cut Acceleration X"), &F::sbAccelX, &MotionSimParams::maxAccelX, 1},
    {"Sim_MaxAccelY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Cut Acceleration Y"), &F::sbAccelY, &MotionSimParams::maxAccelY, 1},
    {"Sim_ScanAccelX", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Engrave Acceleration X"), &F::sbScanAccelX, &MotionSimParams::scanAccelX, 1},
    {"Sim_ScanAccelY", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Engrave Acceleration Y"), &F::sbScanAccelY, &MotionSimParams::scanAccelY, 1},
    {"Sim_RapidSpeed", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Rapid Speed"), &F::sbRapidSpeed, &MotionSimParams::rapidSpeed, 1},
    {"Sim_CornerTolerance", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Corner Accuracy"), &F::sbCornerTolerance, &MotionSimParams::cornerTolerance, 1},
    {"Sim_GlobalFactor", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Global Speed Scale"), &F::sbGlobalSpeedScale, &MotionSimParams::globalFactor, 100},
    {"Sim_SpeedFactor", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Cut Speed Scale"), &F::sbCutSpeedScale, &MotionSimParams::speedFactor, 100},
    {"Sim_MinCornerSpeed", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Minimum Corner Speed"), &F::sbCornerSpeed, &MotionSimParams::minCornerSpeed, 1},
};

} // namespace

void DeviceSettingsDialog_Galvo::LoadSimulation()
{
    // Serves only as the source of defaults; what is read from the device goes to the boxes, not
    // into this object.
    MotionSimParams sim;
    sim.SetGalvoDefaults();
    for (const SimKey &k : kSimKeys) {
        QDoubleSpinBox *box = ui.get()->*k.box;
        double v = double(sim.*k.field);
        // ReadNumber checks the stored number, so the box limits are converted to stored units
        // first. For a percent field, a box limit of 200 allows a stored factor of up to 2, and a
        // stored 1.5 is shown as 150.
        ReadNumber(k.key, tr(k.name), box->minimum() / k.shownPerStored,
                   box->maximum() / k.shownPerStored, false, v, box);
        box->setValue(v * k.shownPerStored);
    }
}

// Reverses the scaling done on load, so 150 percent is stored as 1.5. Dropping the division in one
// place only would change the factor a hundredfold at each accept.
void DeviceSettingsDialog_Galvo::StoreSimulation()
{
    for (const SimKey &k : kSimKeys)
        PutFloat(k.key, (ui.get()->*k.box)->value() / k.shownPerStored);
}
