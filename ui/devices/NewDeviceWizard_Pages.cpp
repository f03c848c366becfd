// The G-code flavour page and the EZCad import page of the new device wizard.
#include "ui/devices/NewDeviceWizard.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/GCodeProfileSet.h"
#include "CoreGui/laser/GCodeTemplateEngine.h"
#include "core/prefs/Prefs.h"
#include "laser/galvo/EZCadConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBrowser>

namespace {

const char *const kFlavorKeys[] = {"GCodeFlavor", "DwellIsMilliseconds", "S_Scale", "VariableLaserPower",
                                   "ToolStateIsAutomatic", "UseHardwareFlow", "EnableDTR", "IsTextBased",
                                   "BaudRate", "TransferMode", "TargetBufferSize", "NetworkPort", "AllowComms"};

bool BoolKey(const QJsonObject &o, const char *key, bool fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isBool() ? v.toBool() : fallback;
}

int IntKey(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? int(v.toDouble()) : fallback;
}

} // namespace

void NewDeviceWizard::ApplyGCodeFlavor()
{
    if (card.Name != QLatin1String("Custom GCode"))
        return;
    const bool network = FindConnectionKind(card.connectionKind) && networkKinds.contains(card.connectionKind);
    GCodeTemplateEngine engine;
    GCodeProfileSet set(engine);
    const QJsonValue flavor = card.Settings.value(QLatin1String("GCodeFlavor"));
    const QString key = flavor.isString() ? flavor.toString() : QStringLiteral("grbl");
    const int id = set.FlavorIndex(key);
    const GCodeFlavorSettings d = set.FlavorDefaults(id);
    {
        const QSignalBlocker block(cmbFlavor);
        if (cmbFlavor->count() == 0)
            for (int i = 1; i <= 6; ++i)
                cmbFlavor->addItem(set.FlavorLabel(i), i);
        cmbFlavor->setCurrentIndex(id - 1);
    }
    if (cmbDwellUnits->count() == 0)
        cmbDwellUnits->addItems({tr("seconds"), tr("milliseconds")});
    const QJsonObject &s = card.Settings;
    cmbDwellUnits->setCurrentIndex(BoolKey(s, "DwellIsMilliseconds", d.DwellIsMilliseconds) ? 1 : 0);
    sbSValueMax->setValue(IntKey(s, "S_Scale", d.S_Scale));
    cbVarLaserPower->setChecked(BoolKey(s, "VariableLaserPower", GCodeFlavorHasVariablePower(id)));
    cbToolStateAuto->setChecked(BoolKey(s, "ToolStateIsAutomatic", true));
    cbHardwareFlow->setChecked(BoolKey(s, "UseHardwareFlow", d.UseHardwareFlow));
    cbEnableDTR->setChecked(BoolKey(s, "EnableDTR", d.EnableDTR));
    cbEnableDTR->setEnabled(!network);
    cbTextBased->setChecked(BoolKey(s, "IsTextBased", d.IsTextBased));
    const int baud = IntKey(s, "BaudRate", d.BaudRate);
    for (int i = 0; i < cbBaudRate->count(); ++i) {
        if (DigitsToInt(cbBaudRate->itemText(i)) == baud) {
            cbBaudRate->setCurrentIndex(i);
            break;
        }
    }
    cbBaudRate->setEnabled(!network);
    cbTransferMode->setCurrentIndex(IntKey(s, "TransferMode", d.TransferMode) != 0 ? 1 : 0);
    sbTargetBuffer->setValue(IntKey(s, "TargetBufferSize", d.TargetBufferSize));
    sbNetworkPort->setValue(IntKey(s, "NetworkPort", 23));
    sbNetworkPort->setEnabled(network);
    grpComms->setChecked(BoolKey(s, "AllowComms", d.AllowComms));
    ShowFlavorPageProblem();
}

void NewDeviceWizard::ShowFlavorPageProblem()
{
    const bool network = FindConnectionKind(card.connectionKind) && networkKinds.contains(card.connectionKind);
    const bool ok = !network || sbNetworkPort->value() >= 1;
    lblFlavorError->setText(ok ? QString() : tr("Choose a network port from 1 to 65535."));
    if (currentId() == PageFlavor)
        SetNextEnabled(ok);
}

bool NewDeviceWizard::ValidateGCodePage()
{
    if (card.Name != QLatin1String("Custom GCode"))
        return true;
    const bool network = FindConnectionKind(card.connectionKind) && networkKinds.contains(card.connectionKind);
    // Port 0 reaches no device; a network device needs a real one.
    if (network && (sbNetworkPort->value() < 1 || sbNetworkPort->value() > 65535))
        return false;
    const int baud = DigitsToInt(cbBaudRate->currentText());
    if (!network && baud <= 0)
        return false;
    GCodeTemplateEngine engine;
    GCodeProfileSet set(engine);
    QJsonObject &s = card.Settings;
    s.insert(QStringLiteral("GCodeFlavor"), set.FlavorKey(cmbFlavor->currentData(Qt::UserRole).toInt()));
    s.insert(QStringLiteral("DwellIsMilliseconds"), cmbDwellUnits->currentIndex() == 1);
    s.insert(QStringLiteral("S_Scale"), sbSValueMax->value());
    s.insert(QStringLiteral("VariableLaserPower"), cbVarLaserPower->isChecked());
    s.insert(QStringLiteral("ToolStateIsAutomatic"), cbToolStateAuto->isChecked());
    s.insert(QStringLiteral("UseHardwareFlow"), cbHardwareFlow->isChecked());
    s.insert(QStringLiteral("EnableDTR"), cbEnableDTR->isChecked());
    s.insert(QStringLiteral("IsTextBased"), cbTextBased->isChecked());
    s.insert(QStringLiteral("BaudRate"), baud);
    s.insert(QStringLiteral("TransferMode"), cbTransferMode->currentIndex());
    s.insert(QStringLiteral("TargetBufferSize"), sbTargetBuffer->value());
    s.insert(QStringLiteral("NetworkPort"), sbNetworkPort->value());
    s.insert(QStringLiteral("AllowComms"), grpComms->isChecked());
    return true;
}

void NewDeviceWizard::on_cmbFlavor_currentIndexChanged(int)
{
    GCodeTemplateEngine engine;
    GCodeProfileSet set(engine);
    card.Settings.insert(QStringLiteral("GCodeFlavor"), set.FlavorKey(cmbFlavor->currentData(Qt::UserRole).toInt()));
    ApplyGCodeFlavor();
}

void NewDeviceWizard::on_pbResetFlavorValues_clicked()
{
    for (const char *key : kFlavorKeys)
        card.Settings.remove(QLatin1String(key));
    on_cmbFlavor_currentIndexChanged(cmbFlavor->currentIndex());
}

void NewDeviceWizard::on_pbImportConfig_clicked()
{
    const Prefs *prefs = Prefs::Singleton();
    const QStringList paths = chooseFile(tr("Import EZCad Device Config"), {tr("EZCad markcfg (markcfg*)")},
                                         prefs ? prefs->LastImportPath : QString());
    if (paths.isEmpty())
        return;
    EZCadConfig config(paths.first());
    SetNextEnabled(true);
    if (!config.ImportEZCadConfig()) {
        // Refused: the page keeps its summary and the device stays as it was.
        QString why = tr("This file is not an EZCad configuration; nothing was imported.");
        if (!config.lastError.isEmpty())
            why += QLatin1Char(' ') + config.lastError;
        lblImportError->setText(why);
        return;
    }
    lblImportError->clear();
    config.LoadCorrectionFile();
    textEZCadSummary->setHtml(config.SummaryHtml());
    if (!config.errors.isEmpty()) {
        SetNextEnabled(false);
        return;
    }
    DeviceProfile target;
    config.ApplyTo(target);
    card.Settings = target.Settings;
    // The lens field is the galvo's work area.
    if (target.Width > 0.0f && target.Width <= 15000.0f) {
        card.Width = target.Width;
        card.Height = target.Height;
    }
}
