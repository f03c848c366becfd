// The "Ports and Laser Settings" page: the laser source and its enable rules, the I/O port
// rows with their level buttons, and the strip of the board's live input levels.
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"

#include "CoreGui/laser/Protocol.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/ConstantTables.h"
#include "ui/devicesettings/GalvoDeviceSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimerEvent>

#include <cmath>

namespace {

// The values are the indices of the laser type box and also what Laser_Type stores, so the box's
// entries must keep this order.
enum LaserType { Laser_CO2 = 0, Laser_Fiber = 1, Laser_UV = 2, Laser_SPI = 3 };

// Takes the item data of the fiber type box. With no current item the data is invalid, toInt()
// reports failure and the answer is no.
bool OffersQPulseWidth(const QVariant &fiberId)
{
    bool ok = false;
    const int id = fiberId.toInt(&ok);
    return ok && (id == 1 || id == 3);
}

// One row per number whose stored unit equals the shown one. Loading and storing walk the same
// table, so a new row takes part in both.
struct LaserRealKey
{
    const char *key;
    const char *name;
    // A pointer to a member of the form, so that the table can be constant and each dialog
    // resolves it against its own form.
    QDoubleSpinBox *GalvoDeviceSettingsForm::*box;
    double fallback;
};

using F = GalvoDeviceSettingsForm;

// The names are only marked for translation here; LoadLaserSource() translates them with tr() when
// it uses them.
const LaserRealKey kLaserReals[] = {
    {"Laser_MinFreq", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Min Freq"), &F::sbMinFreq, 20},
    {"Laser_MaxFreq", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Max Freq"), &F::sbMaxFreq, 80},
    {"Laser_TicklePulse", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Tickle Pulse"), &F::sbTicklePulse, 1},
    {"Laser_TickleFreq", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "Tickle Frequency"), &F::sbTickleFreq, 5},
    {"Laser_UV_MinPulse", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "UV Min Pulse"), &F::sbUVMinPulse, 1},
    {"Laser_UV_MaxPulse", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "UV Max Pulse"), &F::sbUVMaxPulse, 20},
    {"Laser_SPI_Simmer", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "SPI Simmer Current"), &F::sbSPISimmer, 0},
    {"Laser_CO2FPKStart", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "FPK Start Power"), &F::sbFPKStart, 10},
    {"Laser_CO2FPKIncrement", QT_TRANSLATE_NOOP("DeviceSettingsDialog_Galvo", "FPK Increment Power"), &F::sbFPKIncrement, 10},
};

// As above for the check boxes, without a name because a boolean is not checked against a range.
struct LaserBoolKey
{
    const char *key;
    QCheckBox *GalvoDeviceSettingsForm::*box;
    bool fallback;
};

const LaserBoolKey kLaserBools[] = {
    {"Laser_TickleEnable", &F::cbEnableTickle, true},
    {"Laser_PWMEnabled", &F::cbEnablePWM, true},
    {"Laser_OscillatorOnDemand", &F::cbEnableOnDemand, false},
    {"Laser_CO2FPKEnable", &F::cbEnableFPK, false},
};

} // namespace

// --- laser source ---

void DeviceSettingsDialog_Galvo::ApplyLaserTypeRule(int type)
{
    GalvoDeviceSettingsForm &f = *ui;
    const bool fiber = type == Laser_Fiber;
    for (QWidget *w : std::initializer_list<QWidget *>{f.cbFiberType, f.lblOpenMODelay, f.sbOpenMODelay,
                                                       f.cbEnableOnDemand})
        w->setEnabled(fiber);
    // Depends on two choices, the laser type and the fiber source, so it is worked out again when
    // either changes.
    f.cbEnableQPulseWidth->setEnabled(fiber && OffersQPulseWidth(f.cbFiberType->currentData()));
    const bool co2OrUv = type == Laser_CO2 || type == Laser_UV;
    // Disabling does not change a value. Switching from CO2 to fiber and back finds the tickle and
    // FPK settings as they were.
    for (QWidget *w : std::initializer_list<QWidget *>{
             f.cbEnablePWM, f.cbEnableTickle, f.lblTicklePulse, f.sbTicklePulse, f.lblTickleFreq,
             f.sbTickleFreq, f.cbEnableFPK, f.lblFPKStart, f.sbFPKStart, f.lblFPKIncrement, f.sbFPKIncrement})
        w->setEnabled(co2OrUv);
    for (QWidget *w : std::initializer_list<QWidget *>{f.lblUVMinPulse, f.sbUVMinPulse, f.lblUVMaxPulse, f.sbUVMaxPulse})
        w->setEnabled(type == Laser_UV);
    f.lblSPISimmer->setEnabled(type == Laser_SPI);
    f.sbSPISimmer->setEnabled(type == Laser_SPI);
}

void DeviceSettingsDialog_Galvo::on_cbLaserType_currentIndexChanged(int index)
{
    ApplyLaserTypeRule(index);
}

// Looks at the item's data, not its index: the list leaves out unsupported sources, so position
// and id can differ.
void DeviceSettingsDialog_Galvo::on_cbFiberType_currentIndexChanged(int index)
{
    ui->cbEnableQPulseWidth->setEnabled(OffersQPulseWidth(ui->cbFiberType->itemData(index)));
}

void DeviceSettingsDialog_Galvo::ApplyPwmRule(bool checked)
{
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lblMaxFreq, ui->sbMaxFreq, ui->lblMinFreq, ui->sbMinFreq})
        w->setEnabled(checked);
}

// The frequency range stays in order, as the jump delays do: the box not edited follows.
void DeviceSettingsDialog_Galvo::on_sbMinFreq_editingFinished()
{
    // Runs when editing is finished, so digits typed on the way do not move the other box. With
    // the maximum at 50, entering a minimum of 60 raises the maximum to 60.
    if (ui->sbMaxFreq->value() < ui->sbMinFreq->value())
        ui->sbMaxFreq->setValue(ui->sbMinFreq->value());
}

void DeviceSettingsDialog_Galvo::on_sbMaxFreq_editingFinished()
{
    // The opposite case: with the minimum at 60, entering a maximum of 50 lowers the minimum to
    // 50.
    if (ui->sbMaxFreq->value() < ui->sbMinFreq->value())
        ui->sbMinFreq->setValue(ui->sbMaxFreq->value());
}

void DeviceSettingsDialog_Galvo::on_cbEnablePWM_stateChanged(int state)
{
    ApplyPwmRule(state != Qt::Unchecked);
}

void DeviceSettingsDialog_Galvo::LoadLaserSource()
{
    GalvoDeviceSettingsForm &f = *ui;
    {
        // Clearing and filling the box changes its current index, which would run the slot on a
        // half-built list.
        const QSignalBlocker block(f.cbFiberType);
        f.cbFiberType->clear();
        const QMap<int, bool> &shown = GalvoFiberTypeSupported();
        const QMap<int, QString> &names = GalvoFiberSourceNames();
        // The map is walked by ascending id. A source missing from the supported map counts as not
        // supported, and the id travels as item data for findData() and for storing.
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            if (shown.value(it.key()))
                f.cbFiberType->addItem(it.value(), it.key());
    }
    double type = Laser_Fiber;
    // The upper limit comes from the number of entries, so the index set below exists.
    ReadNumber("Laser_Type", tr("Laser Type"), 0, f.cbLaserType->count() - 1, true, type, f.cbLaserType);
    {
        // The rule runs once below, whether or not the index changed.
        const QSignalBlocker block(f.cbLaserType);
        f.cbLaserType->setCurrentIndex(int(type));
    }
    ApplyLaserTypeRule(int(type));
    double fiber = 0;
    const QList<int> fiberIds = GalvoFiberSourceNames().keys();
    // The range runs only from the smallest to the largest known id. An id inside it can still be
    // absent from the list; findData() then returns -1 and the first entry stays selected.
    if (ReadNumber("Laser_FiberType", tr("Fiber Source Type"), fiberIds.first(), fiberIds.last(), true, fiber,
                   f.cbFiberType)) {
        const int at = f.cbFiberType->findData(int(fiber));
        if (at >= 0) {
            const QSignalBlocker block(f.cbFiberType);
            f.cbFiberType->setCurrentIndex(at);
            on_cbFiberType_currentIndexChanged(at);
        }
    }
    bool qPulse = false;
    device->GetBool("Laser_QPulseWidthEnabled", qPulse);
    f.cbEnableQPulseWidth->setChecked(qPulse);
    for (const LaserBoolKey &k : kLaserBools) {
        bool v = k.fallback;
        device->GetBool(k.key, v);
        (ui.get()->*k.box)->setChecked(v);
    }
    // Stored a thousand times larger than shown: 8000 appears as 8, and the range of 0 to 20000 is
    // in stored units. StoreLaserSource() multiplies back.
    double openMO = 8000;
    ReadNumber("Laser_OpenMODelay", tr("Open MO Delay"), 0, 20000, false, openMO, f.sbOpenMODelay);
    f.sbOpenMODelay->setValue(openMO / 1000.0);
    for (const LaserRealKey &k : kLaserReals) {
        QDoubleSpinBox *box = ui.get()->*k.box;
        double v = k.fallback;
        // The box's own limits decide which stored values are accepted, so setValue() does not
        // clamp here. Changing the limits in the form also changes what is refused.
        ReadNumber(k.key, tr(k.name), box->minimum(), box->maximum(), false, v, box);
        box->setValue(v);
    }
    // For fiber and SPI the PWM check box is disabled, so its state must not lock the frequency
    // range. For the other types the check box decides.
    const int shownType = f.cbLaserType->currentIndex();
    ApplyPwmRule(shownType == Laser_Fiber || shownType == Laser_SPI || f.cbEnablePWM->isChecked());
}

// Stores every setting of the group, including those disabled for the current laser type, so their
// values survive until that type is chosen again.
void DeviceSettingsDialog_Galvo::StoreLaserSource()
{
    const GalvoDeviceSettingsForm &f = *ui;
    PutInt("Laser_Type", f.cbLaserType->currentIndex());
    bool ok = false;
    // With an empty list there is no item data, the conversion fails and 0 is stored.
    const int fiber = f.cbFiberType->currentData().toInt(&ok);
    PutInt("Laser_FiberType", ok ? fiber : 0);
    for (const LaserRealKey &k : kLaserReals)
        PutFloat(k.key, (ui.get()->*k.box)->value());
    for (const LaserBoolKey &k : kLaserBools)
        PutBool(k.key, (ui.get()->*k.box)->isChecked());
    // The exception to storing disabled boxes: a tick that the current selection does not offer is
    // stored as false.
    PutBool("Laser_QPulseWidthEnabled", f.cbEnableQPulseWidth->isChecked() && f.cbEnableQPulseWidth->isEnabled());
    PutFloat("Laser_OpenMODelay", f.sbOpenMODelay->value() * 1000.0);
}

// --- I/O ports ---

void DeviceSettingsDialog_Galvo::ShowSignalLevel(QPushButton *button, bool high)
{
    // A null button is accepted and ignored.
    if (!button)
        return;
    // The button is checkable and its checked state is what StorePorts() reads. Blocked signals
    // keep a level set by the program from being taken for a click.
    const QSignalBlocker block(button);
    button->setText(high ? tr("High") : tr("Low"));
    button->setIcon(high ? highIcon : lowIcon);
    button->setChecked(high);
}

void DeviceSettingsDialog_Galvo::ApplyPortRules()
{
    // Index 0 means no port, so the dependent fields are enabled only from index 1 on.
    const bool redLight = ui->cbRedLightPort->currentIndex() > 0;
    ui->lblRedLightBlanking->setEnabled(redLight);
    ui->cbRedLightBlanking->setEnabled(redLight);
    ui->sbRedLightDelay->setEnabled(redLight);
    const bool doneMark = ui->cbDoneMarkPort->currentIndex() > 0;
    ui->lblDoneMarkDuration->setEnabled(doneMark);
    ui->sbDoneMarkDuration->setEnabled(doneMark);
}

void DeviceSettingsDialog_Galvo::on_cbRedLightPort_currentIndexChanged(int)
{
    ApplyPortRules();
}

void DeviceSettingsDialog_Galvo::on_cbDoneMarkPort_currentIndexChanged(int)
{
    ApplyPortRules();
}

// Row i of the port table belongs to portCombo[i] and levelButton[i], so table and form must keep
// the same order.
void DeviceSettingsDialog_Galvo::LoadPorts()
{
    GalvoDeviceSettingsForm &f = *ui;
    for (int i = 0; i < GalvoPortRowCount; ++i) {
        const GalvoPortRowDef &row = GalvoPortRowTable(i);
        double bit = -1;
        ReadNumber(row.portKey, tr(row.label).trimmed(), -1, 15, true, bit, f.portCombo[i]);
        // The first entry stands for -1, no port, which shifts the bits by one: -1 selects entry
        // 0, bit 0 entry 1 and bit 15 entry 16. A refused value leaves -1 and so shows no port.
        f.portCombo[i]->setCurrentIndex(int(bit) + 1);
        // A row without a stored level counts as high.
        bool high = true;
        device->GetBool(row.levelKey, high);
        ShowSignalLevel(f.levelButton[i], high);
    }
    bool pulseMode = true, always = false, blanking = false;
    device->GetBool("StartMarkPulseMode", pulseMode);
    device->GetBool("RedLightAlways", always);
    device->GetBool("RedLightBlanking", blanking);
    f.cbStartMarkPulseMode->setChecked(pulseMode);
    f.cbRedLightAlways->setChecked(always);
    f.cbRedLightBlanking->setChecked(blanking);
    double duration = 50, delay = 100;
    ReadNumber("DoneMarkDuration", tr("Done Mark Duration"), 0, 10000, true, duration, f.sbDoneMarkDuration);
    ReadNumber("RedLightJumpDelay", tr("Blanking Delay"), 0, 10000, true, delay, f.sbRedLightDelay);
    f.sbDoneMarkDuration->setValue(int(duration));
    f.sbRedLightDelay->setValue(int(delay));
    // Called explicitly, because setCurrentIndex() emits nothing when the index stays the same and
    // the dependent fields would keep their old state.
    ApplyPortRules();
}

void DeviceSettingsDialog_Galvo::StorePorts()
{
    const GalvoDeviceSettingsForm &f = *ui;
    for (int i = 0; i < GalvoPortRowCount; ++i) {
        const GalvoPortRowDef &row = GalvoPortRowTable(i);
        // Reverses the shift made on loading: entry 0 becomes -1 and entry 16 becomes bit 15.
        PutInt(row.portKey, f.portCombo[i]->currentIndex() - 1);
        PutBool(row.levelKey, f.levelButton[i]->isChecked());
    }
    PutBool("StartMarkPulseMode", f.cbStartMarkPulseMode->isChecked());
    PutInt("DoneMarkDuration", f.sbDoneMarkDuration->value());
    PutBool("RedLightAlways", f.cbRedLightAlways->isChecked());
    PutBool("RedLightBlanking", f.cbRedLightBlanking->isChecked());
    PutInt("RedLightJumpDelay", f.sbRedLightDelay->value());
}

// --- live input levels ---

void DeviceSettingsDialog_Galvo::timerEvent(QTimerEvent *event)
{
    // Other timers of the dialog go to the base class.
    if (event->timerId() != inputTimer) {
        QDialog::timerEvent(event);
        return;
    }
    // Without a protocol or a connection the word stays 0, so all sixteen inputs are shown as low.
    quint16 word = 0;
    if (protocol && protocol->IsConnected())
        word = protocol->GetInputLevels();
    // Created on the first tick. Sixteen boxes at a pitch of 14 pixels give the width of 224.
    if (inputPicture.isNull()) {
        inputPicture = QPixmap(224, 12);
        inputPicture.fill(Qt::transparent);
        // The new picture is still empty, so all boxes are painted once. The call below then
        // compares the fresh word with this state and paints only the differences.
        DrawInputLevels(inputWord, true);
    }
    DrawInputLevels(word, false);
}

void DeviceSettingsDialog_Galvo::DrawInputLevels(quint16 word, bool force)
{
    // An unchanged word costs no painting, which matters because this runs on every tick of the
    // timer.
    if (!force && word == inputWord)
        return;
    // Returns before inputWord is updated, so that member keeps describing what has been drawn.
    if (inputPicture.isNull())
        return;
    {
        // The painter lives in its own block so that painting has ended before the label is given
        // the picture.
        QPainter painter(&inputPicture);
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        // XOR leaves the bits that differ: from 0x0005 to 0x0004 only bit 0 remains, and only box
        // 0 is repainted, in red.
        const unsigned changed = force ? 0xFFFFu : unsigned(word ^ inputWord);
        for (int i = 0; i < 16; ++i) {
            const unsigned bit = 1u << i;
            if (!(changed & bit))
                continue;
            const bool on = (word & bit) != 0;
            // Each box is 12 pixels wide with a gap of 2. Box 15 starts at 211 and ends within the
            // 224 pixels.
            const int x = 1 + 14 * i;
            painter.fillRect(QRect(x, 0, 12, 12), on ? QColor(0, 192, 0) : QColor(192, 0, 0));
            painter.setPen(Qt::black);
            painter.drawText(QPoint(x, 10), QString::number(i));
        }
    }
    // Remembered only after painting, since the comparison above needs the previous word.
    inputWord = word;
    ui->lblPortsDebug->setPixmap(inputPicture);
}
