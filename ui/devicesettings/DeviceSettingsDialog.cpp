#include "ui/devicesettings/DeviceSettingsDialog.h"
#include "core/device/DeviceValueLimits.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "core/base/DisplayUnits.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/WebLinks.h"
#include "jobs/MotionSimParams.h"
#include "ui/devicesettings/CornerWidget.h"
#include "ui/devicesettings/DeviceSettingsDialog_p.h"
#include "ui/devicesettings/GenericGCodeConfig.h"
#include "ui/devicesettings/ChecklistEditDialog.h"
#include "ui/devices/BridgeDiscoveryWizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QUrl>

using namespace DeviceSettingsKeys;

DeviceSettingsDialog::DeviceSettingsDialog(QWidget *parent)
    : QDialog(parent), form(std::make_unique<Ui_DeviceSettingsDialog>())
{
    form->setupUi(this);
    QTreeWidget *table = form->twScanOffset;
    table->setColumnCount(3);
    table->setHeaderLabels({tr("Speed"), tr("Line Shift"), tr("Initial Offset")});
    for (int c = 0; c < 3; ++c)
        table->setColumnWidth(c, 100);
    form->pbDeleteOffset->setEnabled(false);
    QMetaObject::connectSlotsByName(this);
    connect(form->buttonBox, &QDialogButtonBox::accepted, this, &DeviceSettingsDialog::accept);
    connect(form->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

DeviceSettingsDialog::~DeviceSettingsDialog()
{
    // Hidden pages go back to the tab widget, which frees them with the form.
    for (QWidget *page : qAsConst(HiddenPages))
        form->twTabs->addTab(page, QString());
    HiddenPages.clear();
}

void DeviceSettingsDialog::HideTab(QWidget *page)
{
    const int at = form->twTabs->indexOf(page);
    if (at < 0)
        return;
    HiddenPages.insert(page);
    form->twTabs->removeTab(at);
}

bool DeviceSettingsDialog::IsGeneric() const { return protocol && protocol->IsTemplateDriven(); }

int DeviceSettingsDialog::LaserCount() const { return protocol ? protocol->GetLaserCount() : 1; }

QString DeviceSettingsDialog::PendingChecklist() const
{
    return checklistPending ? checklistText : (profile ? profile->Checklist : QString());
}

int DeviceSettingsDialog::PendingPortraitOrigin() const
{
    int value = 0;
    if (portraitOriginPending)
        value = portraitOrigin;
    else if (profile)
        profile->GetInt("PortraitDeviceOrigin", value);
    return value;
}

void DeviceSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!loaded && profile && protocol) {
        loaded = true;
        Fill();
    }
}

void DeviceSettingsDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        QDesktopServices::openUrl(QUrl(QLatin1String(WebLinks::DocumentationSite) + QStringLiteral("/DeviceSettings.html")));
        return;
    }
    QDialog::keyPressEvent(event);
}

void DeviceSettingsDialog::Fill()
{
    Ui_DeviceSettingsDialog &f = *form;
    DeviceProfile &p = *profile;
    Protocol &proto = *protocol;
    const bool gcode = proto.IsGCodeProtocol();
    const bool generic = IsGeneric();

    setWindowTitle(tr("Device settings for %1").arg(p.DisplayName));

    const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(proto.GetName());
    for (QDoubleSpinBox *box : {f.sbPageWidth, f.sbPageHeight}) {
        ConfigureDistanceSpinBox(box, kDeviceSizeMin, kDeviceSizeMax, 10, 1);
        box->setSuffix(DistanceUnitLabel);
    }
    f.sbPageWidth->setValue(ToDisplayDistance(p.Width));
    f.sbPageHeight->setValue(ToDisplayDistance(p.Height));
    const bool sizeEditable = type && !type->sizeFixed;
    f.sbPageWidth->setEnabled(sizeEditable);
    f.sbPageHeight->setEnabled(sizeEditable);

    QString port;
    p.GetString("CommPort", port);
    f.leCommPort->setText(port);
    f.grpCommPort->setVisible(p.ConnectionType == ConnKind_Serial);

    f.cwOrigin->SetTitle(tr("Origin"));
    f.cwOrigin->SetCorner(p.MirrorX ? 2 : 0, p.MirrorY ? 0 : 2);
    f.cwOrigin->setEnabled(CornerEditable(type));

    f.cbEnableProcessOffset->setChecked(p.EnableProcessOffset);
    f.sbProcessOffsetX->setValue(p.ProcessOffsetX);
    f.sbProcessOffsetY->setValue(p.ProcessOffsetY);
    f.sbProcessOffsetX->setEnabled(p.EnableProcessOffset);
    f.sbProcessOffsetY->setEnabled(p.EnableProcessOffset);
    if (proto.SupportsZFocusOffset()) {
        const float focus = Float(p, "ZFocusOffset", proto.GetDefaultZFocusOffset());
        ConfigureDistanceSpinBox(f.sbZFocusOffset, -50, 50, 0.1f, 2);
        f.sbZFocusOffset->setValue(ToDisplayDistance(focus));
    } else {
        f.lblZFocus->hide();
        f.sbZFocusOffset->hide();
    }
    f.sbTabPulseWidth->setValue(Float(p, "TabPulseWidth", 0.05f));

    const bool z = proto.SupportsZAxis();
    if (z) {
        f.cbEnableZ->setChecked(Bool(p, "EnableZ", false));
        f.cbRelativeZOnly->setChecked(Bool(p, "RelativeZOnly", proto.DefaultRelativeZOnly()));
        if (proto.SupportsNegativeZ())
            f.cbNegativeZ->setChecked(Bool(p, "NegativeZ", false));
        else
            f.cbNegativeZ->hide();
        f.cbOptimizeZMoves->setChecked(Bool(p, "OptimizeZ", false));
    } else {
        f.grpZControl->hide();
    }
    if (!(type && type->zOffered)) {
        f.cbEnableZ->setChecked(type && type->zDefault);
        for (QCheckBox *b : {f.cbEnableZ, f.cbRelativeZOnly, f.cbNegativeZ})
            b->setEnabled(false);
    }
    if (z && proto.GetName() == QLatin1String("Ruida"))
        f.cbRavlekPolar->setChecked(Bool(p, "RavlekPolar", false));
    else
        f.cbRavlekPolar->hide();

    if (proto.SupportsUAxis())
        f.cbEnableU->setChecked(Bool(p, "EnableU", false));
    else
        f.cbEnableU->hide();
    if (proto.SupportsContinuousFrame()) {
        f.cbContinuousFrame->setChecked(Bool(p, "ContinuousFrame", false));
    } else {
        f.cbContinuousFrame->hide();
        f.cbContinuousFrame->setEnabled(false);
    }

    const bool overwrite = Bool(p, "overwriteFileByDefault", false);
    f.cbOverwriteFileByDefault->hide();
    if (proto.SupportsControllerFiles()) {
        f.cbOverwriteFileByDefault->show();
        if (!p.Name.toLower().contains(QLatin1String("ruida"))) {
            f.cbOverwriteFileByDefault->setEnabled(false);
            f.cbOverwriteFileByDefault->setToolTip(
                tr("KerfXpert can't check for existing files in your machine's memory.\n"
                   "As a result KerfXpert can't tell if it's overwriting a file."));
        }
        f.cbOverwriteFileByDefault->setChecked(overwrite);
    }

    if (proto.UsesDTR())
        f.cbEnableDTR->setChecked(Bool(p, "EnableDTR", false));
    else
        f.cbEnableDTR->hide();
    f.cbEnableNewGrblJog->hide();
    if (gcode && GrblJog(proto)) {
        f.cbEnableNewGrblJog->show();
        f.cbEnableNewGrblJog->setChecked(Bool(p, "EnableGrblJCommand", false));
    }

    UserOrigin[0] = UserOrigin[1] = 0.0f;
    FillController(type);

    if (p.HomeOnStartup)
        f.cbAutoHome->setChecked(true);
    if (proto.SupportsG0Overscan())
        f.cbUseG0ForOverscan->setChecked(Bool(p, "UseG0ForOverscan", false));
    else
        f.cbUseG0ForOverscan->hide();
    f.cbForceSParamOutput->setChecked(Bool(p, "ForceSValueOutput", false));

    if (proto.SupportsGCodeClustering()) {
        bool clustering = false;
        p.GetBool("SmoothieClustering", clustering);
        p.GetBool("GCodeClustering", clustering);
        f.cbEnableGCodeClustering->setChecked(clustering);
    } else {
        f.cbEnableGCodeClustering->hide();
        f.cbEnableGCodeClustering->setChecked(false);
    }
    if (!proto.NoFastPause()) {
        f.cbFastPause->setChecked(Bool(p, "FastPausing", true));
    } else {
        f.cbFastPause->hide();
        f.cbFastPause->setChecked(false);
    }
    if (!proto.ControllerChecksBounds())
        f.cbEnableBoundsWarning->setChecked(Bool(p, "EnableBoundsCheck", true));
    else
        f.cbEnableBoundsWarning->hide();
    if (generic || proto.UsesSValue()) {
        f.sbSValueMax->setValue(qRound(proto.GetSMax()));
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{f.sbSValueMax, f.lblSRange, f.lnSeparator})
            w->hide();
    }
    if (proto.HasBaudRateSetting()) {
        const QString rate = QString::number(Int(p, "BaudRate", proto.GetBaudRate()));
        for (int i = 0; i < f.cbBaudRate->count(); ++i)
            if (DigitsOf(f.cbBaudRate->itemText(i)) == rate) {
                f.cbBaudRate->setCurrentIndex(i);
                break;
            }
    } else {
        f.lblBaudRate->hide();
        f.cbBaudRate->hide();
    }

    if (!proto.SupportsAirAssistCodes())
        f.grpAirAssist->hide();
    f.cbAirAssistM7->setChecked(Bool(p, "AirAssistM7", false));

    f.cbEnableReverseInterval->setChecked(p.ReverseIntervalCompensation);
    ScanOffsets = p.ReverseIntervals;
    FillScanOffsets();

    ConfigureDistanceSpinBox(f.sbFinishPosX, 0, p.Width, 1, 1);
    ConfigureDistanceSpinBox(f.sbFinishPosY, 0, p.Height, 1, 1);
    f.sbFinishPosX->setSuffix(DistanceUnitLabel);
    f.sbFinishPosY->setSuffix(DistanceUnitLabel);
    if (proto.SupportsFinishPosition()) {
        f.cbUseFinishPosition->setChecked(Bool(p, "EnableUserFinish", true));
        f.sbFinishPosX->setValue(ToDisplayDistance(Float(p, "UserFinishX", 0.0f)));
        f.sbFinishPosY->setValue(ToDisplayDistance(Float(p, "UserFinishY", 0.0f)));
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{f.cbUseFinishPosition, f.lblFinishPosX, f.sbFinishPosX,
                                                           f.lblFinishPosY, f.sbFinishPosY})
            w->hide();
    }

    f.lblSkipSpeed->setText(SpeedUnitLabel);
    ConfigureSpeedSpinBox(f.sbWhiteSkip, 0, 1500, 25, 1);
    if (proto.SupportsSkipWhite()) {
        f.cbWhiteSkip->setChecked(Bool(p, "SkipWhiteFlag", false));
        f.sbWhiteSkip->setValue(ToDisplaySpeed(Float(p, "SkipWhiteSpeed", 0.0f)));
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{f.cbWhiteSkip, f.sbWhiteSkip, f.lblSkipSpeed})
            w->hide();
    }

    if (proto.SupportsTestFire()) {
        f.cbEnableLaserFire->setChecked(Bool(p, "LaserFire_Enable", false));
        f.cbLaserOnWhenFraming->setChecked(Bool(p, "LaserFrame_Enable", false));
        f.sbFirePower->setValue(Float(p, "LaserFire_Power", 0.0f));
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{f.cbEnableLaserFire, f.cbLaserOnWhenFraming, f.sbFirePower})
            w->hide();
    }
    f.cbLaserOnWhenFraming->setEnabled(f.cbEnableLaserFire->isChecked());
    f.sbFirePower->setEnabled(f.cbEnableLaserFire->isChecked());

    if (proto.HasToolIndex()) {
        f.sbToolIndex->setValue(Int(p, "MarlinToolIndex", 0));
    } else {
        f.lblToolIndex->hide();
        f.sbToolIndex->hide();
    }
    if (proto.HasLaserControlChoice()) {
        const bool m3 = Bool(p, "MarlinUseM3", false);
        (m3 ? f.rbM3M5 : f.rbM106M107)->setChecked(true);
    } else {
        f.grpMarlinLaserControl->hide();
    }
    if (proto.HasInlinePower()) {
        if (Bool(p, "MarlinUseInlinePower", false))
            f.rbInlinePower->setChecked(true); // the group is exclusive: the other two go off
    } else {
        f.rbInlinePower->hide();
    }

    if (proto.SupportsControllerFiles()) {
        f.cbAutoIncrementUploads->setChecked(Bool(p, "AutoIncrementFilename", false));
        f.cbDisableStart->setChecked(Bool(p, "DisableStart", false));
    } else {
        for (QCheckBox *b : {f.cbAutoIncrementUploads, f.cbDisableStart}) {
            b->hide();
            b->setEnabled(false);
        }
    }

    if (gcode && !generic) {
        f.txtPreGcode->setPlainText(Str(p, "StartGCode", QString()));
        f.txtPostGCode->setPlainText(Str(p, "EndGCode", QString()));
        f.cbTransferMode->setCurrentIndex(Int(p, "TransferMode", 0) == 0 ? 0 : 1);
    } else {
        HideTab(f.tpGCode);
        f.lblTransferMode->hide();
        f.cbTransferMode->hide();
    }

    if (!proto.HasScanOffsets()) {
        f.pbReadOffsets->hide();
        f.pbWriteOffsets->hide();
    }

    FillSimulation();
    f.cbChecklist->setChecked(Bool(p, "Checklist", false));

    if (generic) {
        f.genericGenericConfig->protocol = dynamic_cast<Protocol_GCode_Generic *>(protocol);
        f.genericGenericConfig->device = profile;
        f.genericGenericConfig->LoadSettings();
    } else {
        HideTab(f.tpGenericGCode);
    }
    f.twTabs->setCurrentIndex(0);
}

void DeviceSettingsDialog::FillController(const ProtocolDescriptor *)
{
    Ui_DeviceSettingsDialog &f = *form;
    DeviceProfile &p = *profile;
    Protocol &proto = *protocol;
    const bool network = p.IsNetworkType();
    if (proto.IsGCodeProtocol()) {
        f.cbNegativeWorkspace->setChecked(Bool(p, "NegativeWorkspace", false));
        {
            const QSignalBlocker quiet(f.cbSwapXYOutput);
            f.cbSwapXYOutput->setChecked(Bool(p, "SwapXYOutput", false));
        }
        f.swControllerStack->setCurrentWidget(f.pgGCode);
        UserOrigin[0] = Float(p, "UserOriginX", 0.0f);
        UserOrigin[1] = Float(p, "UserOriginY", 0.0f);
        if (network) {
            f.lblBaudRate->hide();
            f.cbBaudRate->hide();
            f.sbNetworkPort->setValue(Int(p, "NetworkPort", 23));
        } else {
            f.lblNetworkPort->hide();
            f.sbNetworkPort->hide();
        }
        return;
    }
    for (QCheckBox *b : {f.cbNegativeWorkspace, f.cbSwapXYOutput}) {
        b->hide();
        b->setChecked(false);
    }
    f.swControllerStack->setCurrentWidget(f.pgDSP);
    if (proto.SupportsJobStartDelay())
        f.sbStartDelay->setValue(Float(p, "JobStartDelay", 0.0f));
    else
        for (QWidget *w : std::initializer_list<QWidget *>{f.lblStartDelay, f.sbStartDelay, f.lblStartDelayUnits})
            w->hide();
    if (proto.SupportsJobEndDelay())
        f.sbEndDelay->setValue(Float(p, "JobEndDelay", 0.0f));
    else
        for (QWidget *w : std::initializer_list<QWidget *>{f.lblEndDelay, f.sbEndDelay, f.lblEndDelayUnits})
            w->hide();
    const bool two = LaserCount() > 1;
    f.cbEnableLaser2->setEnabled(two);
    f.cbEnableLaser2Offset->setEnabled(two);
    f.cbEnableLaser2->setChecked(Bool(p, "Laser2Enabled", false));
    f.cbEnableLaser2Offset->setChecked(Bool(p, "Laser2OffsetEnabled", false));
    f.sbLaser2OffsetX->setValue(Float(p, "Laser2OffsetX", 0.0f));
    f.sbLaser2OffsetY->setValue(Float(p, "Laser2OffsetY", 0.0f));
    const bool offsetOn = two && f.cbEnableLaser2Offset->isChecked();
    f.sbLaser2OffsetX->setEnabled(offsetOn);
    f.sbLaser2OffsetY->setEnabled(offsetOn);
    if (proto.SupportsFrameBoundsCheck())
        f.cbFrameBoundsCheck->setChecked(Bool(p, "FrameBoundsCheck", false));
    else
        f.cbFrameBoundsCheck->hide();
    if (proto.SupportsNetworkTimeout()) {
        f.sbNetTimeout->setValue(Int(p, "NetworkTimeout", 5000));
    } else {
        f.lblNetTimeout->hide();
        f.sbNetTimeout->hide();
    }
    if (network) {
        // The field holds the host; a port of the address is kept by StoreController.
        f.tbIPAddress->setText(SplitAddressPort(p.Info).host);
        f.pbBridgeScan->setVisible(p.ConnectionType == ConnKind_TCP_R);
    } else {
        for (QWidget *w : std::initializer_list<QWidget *>{f.lblIPAddress, f.tbIPAddress, f.pbBridgeScan})
            w->hide();
    }
}

void DeviceSettingsDialog::FillSimulation()
{
    Ui_DeviceSettingsDialog &f = *form;
    MotionSimParams sim;
    sim.LoadFromDevice(profile);
    f.pbReadSimParams->setVisible(protocol->CanReadMotionParams());
    ShowSimulation(f, sim);
    ReadSimulation(f, simulationShown);
    simulationKept = MotionSimParams::LimitsStoredIn(*profile);
}

void DeviceSettingsDialog::on_cbAirAssistM7_clicked()
{
    if (!form->cbAirAssistM7->isChecked())
        return;
    if (!AskYesNo(tr("Are you sure?"),
                  tr("Support for the M7 command is not enabled in GRBL by default.\n"
                     "This will result in errors unless your version of GRBL has\n"
                     "support for this enabled.  Are you sure you want to do this?"),
                  true, false)) {
        form->cbAirAssistM8->setChecked(true);
        form->cbAirAssistM7->setChecked(false);
    }
}

void DeviceSettingsDialog::on_cbEnableProcessOffset_clicked(bool checked)
{
    form->sbProcessOffsetX->setEnabled(checked);
    form->sbProcessOffsetY->setEnabled(checked);
}

void DeviceSettingsDialog::on_pbReadSimParams_clicked()
{
    if (!protocol)
        return;
    MotionSimParams sim;
    if (GetProtocolMotionDefaults(sim, protocol) && SimulationPlausible(sim)) {
        ShowSimulation(*form, sim);
        simulationKept = true;
    } else {
        AskYesNo(tr("Read From Controller"), tr("The motion limits could not be read from the controller."), false, true);
    }
}

void DeviceSettingsDialog::on_cbEnableLaser2Offset_toggled(bool checked)
{
    const bool on = checked && LaserCount() > 1;
    form->sbLaser2OffsetX->setEnabled(on);
    form->sbLaser2OffsetY->setEnabled(on);
}

void DeviceSettingsDialog::on_cbEnableGCodeClustering_clicked(bool checked)
{
    if (checked)
        AskYesNo(tr("Requires supported firmware"),
                 tr("Please note that the use of GCode clustering requires firmware that supports it."), false, true);
}

void DeviceSettingsDialog::on_pbBridgeScan_clicked()
{
    BridgeDiscoveryWizard wizard(this);
    wizard.SetAddressSelectionMode(true);
    if (wizard.exec() == QDialog::Accepted && !wizard.result.address.isEmpty())
        form->tbIPAddress->setText(wizard.result.address);
}

void DeviceSettingsDialog::on_pbChecklist_clicked()
{
    // The editor works on a stand-in: the text reaches the profile only with OK here.
    DeviceProfile shown;
    shown.Checklist = PendingChecklist();
    ChecklistEditDialog editor(this);
    editor.SetProfile(&shown);
    if (editor.exec() == QDialog::Accepted && editor.IsChanged()) {
        checklistPending = true;
        checklistText = editor.Result;
    }
}

void DeviceSettingsDialog::on_cbEnableLaserFire_stateChanged(int state)
{
    const bool on = state != Qt::Unchecked;
    form->cbLaserOnWhenFraming->setEnabled(on);
    form->sbFirePower->setEnabled(on);
}
