// What the window shows, hides and relabels for the current device, its start-from modes
// and the unit labels of the laser dock.
#include "ui/mainwindow/DeviceUiController.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "laser/dsp/Protocol_Trocen.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMap>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolBar>

namespace {

using StartFrom = ::JobGate::StartFrom;

bool SimpleModeOn()
{
    const Prefs *prefs = Prefs::Singleton();
    return prefs && prefs->SimpleMode;
}

// value starts as the fallback and the result of GetBool is not looked at. This relies on GetBool
// leaving value alone when the device has no such key.
bool DeviceBool(const DeviceProfile &device, const char *key, bool fallback)
{
    bool value = fallback;
    device.GetBool(key, value);
    return value;
}

// There are two overloads because QWidget and QAction share no base class with setVisible. A null
// pointer is ignored in both.
void Show(QWidget *w, bool on)
{
    if (w)
        w->setVisible(on);
}

void Show(QAction *a, bool on)
{
    if (a)
        a->setVisible(on);
}

// Visibility and enabling move together, so a call with true also lifts an earlier
// setEnabled(false).
void ShowAndEnable(QWidget *w, bool on)
{
    if (w) {
        w->setVisible(on);
        w->setEnabled(on);
    }
}

void ShowAndEnable(QAction *a, bool on)
{
    if (a) {
        a->setVisible(on);
        a->setEnabled(on);
    }
}

// The type name shown for the start button rule and the vendor menus.
QString TypeName(Protocol *protocol)
{
    // An empty name matches none of the vendor tests, so callers need no separate test for a
    // missing protocol.
    return protocol ? protocol->GetName() : QString();
}

// Start may go only where job files can be sent to the controller. Given that, Vantorex 3 hides it
// whatever DisableStart says, and another type hides it only when its device stores DisableStart
// as true.
bool StartHidden(const DeviceProfile &device, Protocol &protocol)
{
    return protocol.SupportsControllerFiles()
           && (protocol.GetName() == QLatin1String("Vantorex 3") || DeviceBool(device, "DisableStart", false));
}

// Needs the preference, the full interface and a protocol with rotary support together. The
// protocol comes from App(), so it must be stored there before the controls are shown.
bool ShowRotaryOnMain()
{
    const Prefs *prefs = Prefs::Singleton();
    Protocol *protocol = App().CurrentProtocol;
    return prefs && prefs->ShowRotaryOnMain && !prefs->SimpleMode && protocol && protocol->SupportsRotary();
}

bool ShowCylinderCorrectionOnMain()
{
    const Prefs *prefs = Prefs::Singleton();
    Protocol *protocol = App().CurrentProtocol;
    return prefs && prefs->ShowCylinderCorrectionOnMain && !prefs->SimpleMode && protocol
           && protocol->SupportsCylinderCorrection();
}

} // namespace

void DeviceUiController::Connect()
{
    // Choices of the user and the setCurrentIndex calls of SetStartFromMode arrive through this
    // link. RefreshStartFromModes blocks the box's signals and calls the handler itself.
    QComboBox *box = ctx.Form().cbCutOrigin;
    connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &DeviceUiController::on_cbCutOrigin_currentIndexChanged);
}

// Runs at each set-up, with a device or without. The rescan button is hidden in both cases, and
// ShowDeviceUi brings it back for the one connection kind that uses it.
void DeviceUiController::ShowNoDeviceUi(bool noDevice)
{
    Ui_MainWindow &f = ctx.Form();
    f.pbRescan->hide();
    if (!noDevice)
        return;
    RefreshStartFromModes();
    // The casts give the braced list one element type; a list of different widget pointer types
    // would not compile in this loop.
    for (QWidget *w : {static_cast<QWidget *>(f.pbFocus), static_cast<QWidget *>(f.lblMaterialHeight),
                       static_cast<QWidget *>(f.sbMaterialHeight), static_cast<QWidget *>(f.lblSupportHeight),
                       static_cast<QWidget *>(f.sbSupportHeight), static_cast<QWidget *>(f.pbGotoUserOrigin),
                       static_cast<QWidget *>(f.lblQPulseWidth), static_cast<QWidget *>(f.sbQPulseWidth),
                       static_cast<QWidget *>(f.lblFrequency), static_cast<QWidget *>(f.sbFrequency),
                       static_cast<QWidget *>(f.rbLaser1), static_cast<QWidget *>(f.rbLaser2),
                       static_cast<QWidget *>(f.cbLaserEnabled)})
        w->hide();
    for (QAction *a : {f.actionMachine_Settings, f.actionRotary_Setup, f.menuVantorex2->menuAction(),
                       f.menuiVorta->menuAction(), f.actionVisit_the_Fenwold_Labs_Community,
                       f.actionVisit_the_Fenwold_Labs_Help_Center, f.actionGet_Controller_Info})
        a->setVisible(false);
    f.cbSerialPort->hide();
    // One Home, in the origin row as for most devices; the one beside Frame stands in only
    // where that row is hidden.
    f.pbHome->show();
    f.pbHomeAlternate->hide();
}

// Runs before the connection attempt, so it goes by what the protocol supports and the profile
// stores. FinishDeviceUi later leads to UpdateDeviceSpecificUi, which decides many of the same
// controls again and has the last word. A changed rule for such a control has to be carried into
// both methods.
void DeviceUiController::ShowDeviceUi(const DeviceProfile &device, Protocol &protocol)
{
    Ui_MainWindow &f = ctx.Form();
    const QString name = protocol.GetName();
    const bool simple = SimpleModeOn();

    // Vendor menus and machine actions.
    Show(f.menuVantorex2->menuAction(), name == QLatin1String("Vantorex 2 / Core") || name == QLatin1String("Vantorex 3"));
    // The prefix takes in each type whose name begins with Vantorex, while the menu above is for
    // two named types.
    const bool vantorex = name.startsWith(QLatin1String("Vantorex"));
    Show(f.actionVisit_the_Fenwold_Labs_Community, vantorex);
    Show(f.actionVisit_the_Fenwold_Labs_Help_Center, vantorex);
    Show(f.menuiVorta->menuAction(), name == QLatin1String("iVorta"));
    Show(f.actionMachine_Settings, protocol.HasMachineSettings());
    Show(f.actionRotary_Setup, protocol.SupportsRotary());
    Show(f.cbRotaryEnabled, ShowRotaryOnMain());
    Show(f.cbCylCorEnabled, ShowCylinderCorrectionOnMain());

    // Feeder.
    Show(f.actionFeeder_Setup, protocol.SupportsFeeder());
    // Support in the protocol is not enough, the device must also have the feeder switched on.
    // ShowAutoFeed applies the same rule.
    f.lsLaserStatus->SetAutoFeed(protocol.SupportsFeeder() && DeviceBool(device, "Feeder_Enable", false));

    const bool iVortaFocus = name == QLatin1String("iVorta") && protocol.SupportsAutoFocus();
    ShowAndEnable(f.pbFocus, iVortaFocus);

    // Power and heights.
    const bool minPower = protocol.UsesMinPower();
    // These two are only greyed out and stay in place, unlike the height fields below, which are
    // hidden.
    f.lblMinPower->setEnabled(minPower);
    f.sbMinPower->setEnabled(minPower);
    const bool enableZ = DeviceBool(device, "EnableZ", false);
    const bool relativeZOnly = DeviceBool(device, "RelativeZOnly", protocol.DefaultRelativeZOnly());
    // The relative-only setting counts only for protocols that have it as their default. If such a
    // protocol's device stores nothing, relativeZOnly is true and the field is hidden; storing
    // false brings it back. For other protocols the setting has no effect here, and EnableZ and
    // the protocol's support decide.
    const bool materialHeight = protocol.SupportsMaterialHeight() && enableZ && protocol.SupportsZAxis()
                                && !(protocol.DefaultRelativeZOnly() && relativeZOnly);
    Show(f.lblMaterialHeight, materialHeight);
    Show(f.sbMaterialHeight, materialHeight);
    Show(f.lblSupportHeight, protocol.SupportsSupportHeight());
    Show(f.sbSupportHeight, protocol.SupportsSupportHeight());
    if (name == QLatin1String("SnapMaker"))
        f.lblSupportHeight->setText(tr("Focus Height", "Height used for laser focusing"));

    // Galvo devices.
    const bool galvo = protocol.IsGalvo();
    f.menuPrint_and_Cut->setEnabled(!galvo);
    Show(f.actionCenter_Finder, !galvo);
    Show(f.actionInterval_Test, !galvo);
    ShowAndEnable(f.actionRepeat_Marking, galvo);
    if (galvo) {
        protocol.LoadDeviceSettings();
        // These limits stand for values the device does not store. A stored minimum of 30 without
        // a stored maximum gives a range of 30 to 80.
        float minFreq = 20.0f;
        float maxFreq = 80.0f;
        device.GetFloat("Laser_MinFreq", minFreq);
        device.GetFloat("Laser_MaxFreq", maxFreq);
        f.sbFrequency->setRange(minFreq, maxFreq);
        f.lblFrequency->show();
        f.sbFrequency->show();
        const bool pulse = protocol.SupportsPulseWidth();
        if (pulse) {
            const bool fine = protocol.HasFinePulseWidth();
            // The decimals come first because QDoubleSpinBox rounds its limits to them: with 0
            // decimals a minimum of 0.05 would become 0.
            f.sbQPulseWidth->setDecimals(fine ? 2 : 0);
            f.sbQPulseWidth->setMinimum(fine ? 0.05 : 1.0);
        }
        Show(f.lblQPulseWidth, pulse);
        Show(f.sbQPulseWidth, pulse);
        if (!protocol.PowerAdjustable()) {
            f.sbMaxPower->setEnabled(false);
            f.lblMaxPower->setEnabled(false);
        }
    } else {
        // Needed when the device before was a galvo one, which had these fields shown.
        for (QWidget *w : {static_cast<QWidget *>(f.lblFrequency), static_cast<QWidget *>(f.sbFrequency),
                           static_cast<QWidget *>(f.lblQPulseWidth), static_cast<QWidget *>(f.sbQPulseWidth)})
            w->hide();
    }
    // Rows shown or hidden above change the space the box needs, so its layout has to work out its
    // size anew.
    if (f.gbCutInfoBox->layout())
        f.gbCutInfoBox->layout()->invalidate();

    Show(f.pbGotoUserOrigin, protocol.SupportsGoToOrigin() && !simple);
    Show(f.actionGet_Controller_Info, protocol.HasControllerInfo());
    Show(f.actionFocus_Test, protocol.SupportsZAxis());
    Show(f.pbOFrame, protocol.SupportsOutlineFrame());

    // Job file buttons.
    const bool files = protocol.CanSaveJobFile();
    // The captions carry the protocol's file type, so they are set only where job files exist.
    // Elsewhere the buttons are hidden below and their text does not matter.
    if (files) {
        const QString type = protocol.GetJobFileType();
        f.pbSaveToUFile->setText(tr("Save %1", "Save <laser file format name>").arg(type));
        f.actionSave_cut_file->setText(tr("Save %1", "Save <laser file format name>").arg(type));
        f.pbRunFile->setText(tr("Run %1", "Run / execute <laser file format name>").arg(type));
    }
    Show(f.pbSaveToUFile, files);
    Show(f.pbRunFile, files);
    Show(f.actionSave_cut_file, files);
    const bool upload = protocol.SupportsControllerFiles();
    Show(f.pbSendFile, upload);
    f.pbSendFile->setEnabled(upload && files);
    f.pbStart->setVisible(!StartHidden(device, protocol));
    if (name == QLatin1String("Vantorex 3"))
        f.pbSendFile->setText(tr("Send && Queue", "Send the file and Queue it for execution"));

    // Continuous jog of G-code devices: the axis options of the jog commands.
    if (protocol.UsesAsyncSerial()) {
        // The stored axis options apply to a serial connection only. Any other kind passes false
        // for both, so the protocol is told plainly that no mapping is wanted.
        const bool async = device.ConnectionType == ConnKind_Serial;
        protocol.SetJogAxisMapping(async && DeviceBool(device, "SwapXYOutput", false),
                                   async && DeviceBool(device, "NegativeWorkspace", false));
    }
    f.pbRescan->setVisible(device.ConnectionType == ConnKind_TCP_R);
}

// Two lasers need both a count above 1 and the two lowest bits of the mask. A count of 2 with mask
// 3 shows the choice; a count of 2 with mask 1 gives 1 & 3 = 1 and hides it.
void DeviceUiController::ShowLaserSelection(Protocol &protocol)
{
    Ui_MainWindow &f = ctx.Form();
    const bool two = protocol.GetLaserCount() > 1 && (protocol.GetLaserMask() & 3) == 3;
    if (two) {
        f.cbLaserEnabled->show();
        f.rbLaser1->show();
        f.rbLaser1->setChecked(true);
        f.rbLaser2->show();
        f.lblLaser12Spacer->show();
    } else {
        // The hidden controls are still set, to laser 1 and enabled, so that a choice made for an
        // earlier device does not linger where the user cannot see it.
        f.rbLaser1->setChecked(true);
        f.cbLaserEnabled->setChecked(true);
        for (QWidget *w : {static_cast<QWidget *>(f.cbLaserEnabled), static_cast<QWidget *>(f.rbLaser1),
                           static_cast<QWidget *>(f.rbLaser2), static_cast<QWidget *>(f.lblLaser12Spacer)})
            w->hide();
    }
}

// Second half of the set-up, after the connection attempt. The start-from list is filled before
// UpdateDeviceSpecificUi, because that method may select an entry of it through SetStartFromMode.
void DeviceUiController::FinishDeviceUi(const DeviceProfile &, Protocol &protocol)
{
    ShowLaserSelection(protocol);
    RefreshStartFromModes();
    Ui_MainWindow &f = ctx.Form();
    Show(f.actionCylinderProject, protocol.IsGalvo());
    const Prefs *prefs = Prefs::Singleton();
    UpdateDeviceSpecificUi(prefs && prefs->SimpleMode);
    if (Project *project = CurrentProject()) {
        // The direction depends on the design: a project with shapes keeps its own alignment and
        // hands it to the preferences, while an empty one takes its optimization settings from
        // them.
        if (project->ShapeCount() > 0) {
            if (Prefs *p = Prefs::Singleton()) {
                p->SetAlignH(project->optimization.alignH);
                p->SetAlignV(project->optimization.alignV);
            }
        } else {
            project->optimization.FromPrefs();
        }
    }
    // Run again because the project's settings may just have been replaced from the preferences.
    // It also settles cbSelectionOrigin, which UpdateDeviceSpecificUi enables by the cut-selected
    // flag alone, although absolute coordinates require it to be off.
    RefreshStartFromModes();
}

// Applies the feeder rule by itself, without a new device set-up. A missing protocol or device
// turns the display off.
void DeviceUiController::ShowAutoFeed()
{
    Protocol *protocol = deviceCtx.CurrentProtocol();
    const DeviceProfile *device = deviceCtx.CurrentDevice();
    ctx.Form().lsLaserStatus->SetAutoFeed(protocol && device && protocol->SupportsFeeder()
                                          && DeviceBool(*device, "Feeder_Enable", false));
}

// Counterpart of SavePanelVisibilityToDevice, using the same dock keys. The current device must
// already be the new one, or the old device's layout would be applied again.
void DeviceUiController::ApplyDockVisibility()
{
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    // The docks registered by key; the laser and cut docks are always there.
    const QMap<QString, QDockWidget *> &dockStates = deviceCtx.DockStates();
    for (auto it = dockStates.cbegin(); it != dockStates.cend(); ++it) {
        QDockWidget *dock = it.value();
        if (!dock)
            continue;
        // The dock's present state is the fallback, so a device that has stored nothing for this
        // key leaves the dock as it is. The Latin-1 bytes live until the end of this statement; a
        // pointer to them must not be kept longer.
        const bool shown = DeviceBool(*device, it.key().toLatin1().constData(), dock->isVisible());
        if (shown != dock->isVisible())
            dock->setVisible(shown);
    }
}

// Accepts a missing protocol: hardware, galvo and files are then false, and what depends on them
// is hidden or disabled. It reads its state afresh at each call, so it can run again when simple
// mode is switched as well as after a set-up.
void DeviceUiController::UpdateDeviceSpecificUi(bool simpleMode)
{
    Ui_MainWindow &f = ctx.Form();
    Protocol *protocol = App().CurrentProtocol;
    const bool vantorex = TypeName(protocol).startsWith(QLatin1String("Vantorex"));
    // Simple mode takes the origin controls away from Vantorex devices only. An iVorta in simple
    // mode keeps them, and a galvo device loses them below in either mode.
    bool originControls = !(simpleMode && vantorex);
    const bool hardware = protocol && protocol->AllowsComms();
    const bool galvo = protocol && protocol->IsGalvo();
    if (galvo) {
        // Without origin controls the user could not leave another mode, so absolute coordinates
        // are chosen here. The false keeps the controller notice from appearing during a set-up.
        SetStartFromMode(StartFrom::AbsoluteCoords, false);
        originControls = false;
    }
    if (simpleMode) {
        // These controls are hidden in simple mode, so they are put to fixed values first;
        // otherwise a setting the user can no longer see would go on working.
        f.cbOptimize->setChecked(true);
        f.cbCutSelected->setChecked(false);
        f.pbShowLaserPos->setChecked(false);
        if (!originControls)
            SetStartFromMode(StartFrom::AbsoluteCoords, false);
    }
    ArrangeSimpleModeTools(simpleMode);
    if (galvoSetupCtx)
        galvoSetupCtx->UpdateRedLightBox();
    Show(f.cbRotaryEnabled, ShowRotaryOnMain());
    Show(f.cbCylCorEnabled, ShowCylinderCorrectionOnMain());
    for (QWidget *w : {static_cast<QWidget *>(f.cbOptimize), static_cast<QWidget *>(f.cbCutSelected),
                       static_cast<QWidget *>(f.pbShowLaserPos), static_cast<QWidget *>(f.pbOptimizationSettings)})
        w->setVisible(!simpleMode);
    // In the full interface the boxes follow the project again, after simple mode may have
    // unchecked them. Selection origin depends on cut selected: if the first flag is off, the box
    // is disabled and unchecked even with the second flag on.
    if (!simpleMode) {
        if (const Project *project = CurrentProject()) {
            const bool cutSelected = project->optimization.OrderFlagA();
            f.cbCutSelected->setChecked(cutSelected);
            f.cbSelectionOrigin->setEnabled(cutSelected);
            f.cbSelectionOrigin->setChecked(cutSelected && project->optimization.OrderFlagB());
        }
    }
    for (QWidget *w : {static_cast<QWidget *>(f.lblStartPos), static_cast<QWidget *>(f.cbCutOrigin),
                       static_cast<QWidget *>(f.lblJobOrigin), static_cast<QWidget *>(f.owJobOrigin)})
        w->setVisible(originControls);
    Show(f.pbGotoUserOrigin, originControls && protocol && protocol->SupportsGoToOrigin());
    const bool files = protocol && protocol->CanSaveJobFile();
    // Running a file needs a link to the machine, saving one does not. A protocol that can save
    // files but allows no communication therefore shows Save and hides Run.
    Show(f.pbRunFile, !simpleMode && files && hardware);
    f.pbRunFile->setEnabled(files && hardware);
    Show(f.pbSaveToUFile, !simpleMode && files);
    f.pbSaveToUFile->setEnabled(files);
    ShowAndEnable(f.pbSendFile, protocol && protocol->SupportsControllerFiles());
    // Galvo devices are left out of the move commands even when communication is allowed.
    const bool moveCapable = protocol && !galvo && hardware;
    for (QWidget *w : {static_cast<QWidget *>(f.pbOFrame), static_cast<QWidget *>(f.pbShowLaserPos),
                       static_cast<QWidget *>(f.pbFrame), static_cast<QWidget *>(f.pbPause),
                       static_cast<QWidget *>(f.pbStop)})
        ShowAndEnable(w, hardware);
    if (f.pbShowLaserPos->isVisible() && simpleMode)
        f.pbShowLaserPos->hide();
    if (cameraDockCtx)
        cameraDockCtx->EnableCameraDock(hardware);
    f.actionCalibrate_Camera->setEnabled(hardware);
    f.actionCalibrate_Camera_Alignment->setEnabled(hardware);
    f.menuMove_Laser_to_Selection->setEnabled(moveCapable);
    for (QAction *a : {f.actionMove_Laser_to_Selection_Center, f.actionMove_Laser_to_Upper_Left_of_Selection,
                       f.actionMove_Laser_to_Upper_Right_of_Selection, f.actionMove_Laser_to_Lower_Left_of_Selection,
                       f.actionMove_Laser_to_Lower_Right_of_Selection, f.actionMove_Laser_to_Top_of_Selection,
                       f.actionMove_Laser_to_Bottom_of_Selection, f.actionMove_Laser_to_Left_of_Selection,
                       f.actionMove_Laser_to_Right_of_Selection, f.actionMove_to_Laser_Position,
                       f.actionPosition_Laser})
        ShowAndEnable(a, moveCapable);
    // moveCapable already includes hardware, so print and cut goes with the move commands: off for
    // galvo devices and without a protocol.
    const bool printAndCut = hardware && moveCapable;
    f.menuPrint_and_Cut->setEnabled(printAndCut);
    ShowAndEnable(f.actionPrint_and_Cut, printAndCut);
    ShowAndEnable(f.actionCenter_Finder, printAndCut);
    ShowAndEnable(f.actionRepeat_Marking, galvo);
    f.menuCalibrate_Galvo_Lens->setEnabled(galvo);
    Show(f.menuCalibrate_Galvo_Lens->menuAction(), galvo);
    Show(f.lsLaserStatus, hardware);
    // Device and protocol are tested before StartHidden takes references to them. Without a
    // protocol hardware is already false, and without a device it decides alone.
    Show(f.pbStart, hardware && !(protocol && PrefsAppLink::CurrentDevice()
                                  && StartHidden(*PrefsAppLink::CurrentDevice(), *protocol)));
    for (QAction *a : {f.actionStart_Points, f.actionMirror_Across_Line, f.actionDistribute_Horizontally,
                       f.actionDistribute_Horizontal_Centered, f.actionDistribute_Horizontal_Spaced,
                       f.actionDistribute_Vertically, f.actionDistribute_Vertical_Centered,
                       f.actionDistribute_Vertical_Spaced, f.actionAddTabs})
        a->setVisible(!simpleMode);
    // The two conditions exclude each other, so at most one Home shows. A Vantorex in simple mode
    // gets the alternate button, a galvo device gets neither, and a device with origin controls
    // gets the usual one if communication is allowed.
    Show(f.pbHome, originControls && hardware);
    Show(f.pbHomeAlternate, !originControls && !galvo);
    Show(f.cbSelectionOrigin, originControls);
    // Simple mode leaves fewer controls in the dock, so it may shrink further.
    f.dwLaser->setMinimumHeight(simpleMode ? 120 : 270);
}

// Trades the single boolean and alignment actions for one collective action each, or back.
// Repeated calls in the same mode are harmless: contains() avoids a second insertion, and removing
// an action that is not there does nothing.
void DeviceUiController::ArrangeSimpleModeTools(bool simpleMode)
{
    Ui_MainWindow &f = ctx.Form();
    const QList<QAction *> booleans{f.actionUnion, f.actionSubtract, f.actionIntersection};
    const QList<QAction *> aligns{f.actionAlign_Left, f.actionAlign_Right, f.actionAlign_Top,
                                  f.actionAlign_Bottom, f.actionAlign_Vertical_Centers,
                                  f.actionAlign_Horizontal_Centers, f.actionAlign_Centers};
    if (simpleMode) {
        // The new action goes in front of actionUnion. That action is hidden below but not
        // removed, so it can still mark the place.
        if (!f.tbBoolTools->actions().contains(f.actionBoolean_Tools))
            f.tbBoolTools->insertAction(f.actionUnion, f.actionBoolean_Tools);
        for (QToolBar *bar : {f.tbArrangeLong, f.tbArrangement})
            if (!bar->actions().contains(f.actionAlignment_Tools))
                bar->insertAction(f.actionAlign_Centers, f.actionAlignment_Tools);
        if (!f.menuAlignArrange->actions().contains(f.actionAlignment_Tools))
            f.menuAlignArrange->insertAction(f.menuAlign->menuAction(), f.actionAlignment_Tools);
    } else {
        f.tbBoolTools->removeAction(f.actionBoolean_Tools);
        for (QToolBar *bar : {f.tbArrangeLong, f.tbArrangement})
            bar->removeAction(f.actionAlignment_Tools);
        f.menuAlignArrange->removeAction(f.actionAlignment_Tools);
    }
    for (QAction *a : booleans)
        a->setVisible(!simpleMode);
    for (QAction *a : aligns)
        a->setVisible(!simpleMode);
    f.menuAlign->menuAction()->setVisible(!simpleMode);
}

// Rebuilds the list from what the protocol offers and selects the project's mode in it. Without a
// project nothing changes; without a protocol the list stays empty and the current index is -1.
void DeviceUiController::RefreshStartFromModes()
{
    Project *project = CurrentProject();
    if (!project || refreshingStartFrom)
        return;
    // Guards against a nested call and also tells on_cbCutOrigin_currentIndexChanged not to write
    // to the project. It must be cleared on each way out, so a new early return below would have
    // to reset it.
    refreshingStartFrom = true;
    Ui_MainWindow &f = ctx.Form();
    Protocol *protocol = App().CurrentProtocol;
    {
        // clear() and addItem() change the current index. Unblocked, those passing values would
        // reach the handler as if the user had chosen them.
        const QSignalBlocker block(f.cbCutOrigin);
        f.cbCutOrigin->setEnabled(true);
        f.cbCutOrigin->clear();
        OptimizationSettings &options = project->optimization;
        if (protocol) {
            const bool controllerOrigin = protocol->HasControllerOriginMode();
            if (controllerOrigin) {
                // Written to the project before the search further down. If the protocol offers
                // the other modes as well, findData then finds this entry at index 0 and it stays
                // selected.
                options.SetCutOrigin(StartFrom::ControllerSetting);
                f.cbCutOrigin->addItem(tr("Controller Setting"), StartFrom::ControllerSetting);
                f.cbCutOrigin->setCurrentIndex(0);
                f.cbCutOrigin->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
            }
            if (protocol->SupportsStartFromModes()) {
                f.cbCutOrigin->addItem(tr("Current Position"), StartFrom::CurrentPosition);
                f.cbCutOrigin->addItem(tr("User Origin"), StartFrom::UserOrigin);
                f.cbCutOrigin->addItem(tr("Absolute Coords"), StartFrom::AbsoluteCoords);
                // A mode the list does not offer gives -1, and the box keeps the entry Qt selected
                // when the first item was added.
                const int index = f.cbCutOrigin->findData(options.CutOrigin());
                if (index >= 0)
                    f.cbCutOrigin->setCurrentIndex(index);
            } else if (!controllerOrigin) {
                // With neither kind of mode there is a single entry, so the box is disabled and
                // the project is set to match what it shows.
                f.cbCutOrigin->addItem(tr("Absolute Coords"), StartFrom::AbsoluteCoords);
                f.cbCutOrigin->setCurrentIndex(0);
                f.cbCutOrigin->setEnabled(false);
                options.SetCutOrigin(StartFrom::AbsoluteCoords);
            }
        }
    }
    const OptimizationSettings &options = project->optimization;
    f.owJobOrigin->setEnabled(options.CutOrigin() != StartFrom::AbsoluteCoords);
    f.owJobOrigin->SetOrigin(options.alignH, options.alignV);
    // The signals were blocked above, so the handler is called by hand. With refreshingStartFrom
    // set it only colours the box and settles cbSelectionOrigin.
    on_cbCutOrigin_currentIndexChanged(f.cbCutOrigin->currentIndex());
    SendLaserEvent(LE_Redraw);
    refreshingStartFrom = false;
}

// An empty list has no current data, the conversion fails, and the answer is absolute coordinates,
// as in the handler of the box.
int DeviceUiController::CurrentStartFromMode() const
{
    bool ok = false;
    const int mode = ctx.Form().cbCutOrigin->currentData().toInt(&ok);
    return ok ? mode : StartFrom::AbsoluteCoords;
}

// Selecting the entry sends the box's signal, and its handler writes the mode to the project. A
// mode that is already current returns at once, so nothing is written or marked as modified.
void DeviceUiController::SetStartFromMode(int mode, bool askTrocen)
{
    Ui_MainWindow &f = ctx.Form();
    if (CurrentStartFromMode() == mode)
        return;
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol || protocol->SupportsStartFromModes()) {
        const int index = f.cbCutOrigin->findData(mode);
        if (index >= 0)
            f.cbCutOrigin->setCurrentIndex(index);
        // The origin picker has no use with absolute coordinates, as the job's position then comes
        // from the design itself.
        f.owJobOrigin->setEnabled(mode != StartFrom::AbsoluteCoords);
    } else if (mode == StartFrom::AbsoluteCoords && askTrocen && protocol->GetName() == QLatin1String("Trocen-AWC")) {
        // Absolute coordinates need the controller's soft origin.
        auto *trocen = qobject_cast<Protocol_Trocen *>(protocol);
        int origin = -1;
        // The notice is skipped only if the origin mode could be read and is 2. A failed cast or a
        // failed read still shows it, since the controller's state is then unknown.
        if (trocen && trocen->ReadOriginMode(origin) && origin == 2)
            return;
        statusCtx.ShowMessage(tr("Set Controller Origin Mode"),
                    tr("Using the menu on your controller, set the origin mode to 'Soft Origin' before continuing"));
    }
}

// Sets ranges and captions first and then tells the panels, so that they show their values under
// the new scale. The scales and unit names are globals and must be switched with SetDisplayUnits
// before this call.
void DeviceUiController::UpdateUnitLabels()
{
    if (updatingUnits)
        return;
    // The panels told below might lead back here; a nested call then returns at once.
    updatingUnits = true;
    Ui_MainWindow &f = ctx.Form();
    const int units = DisplayUnitIndex;
    {
        // A range change that clamps the shown value is no edit of the user's.
        const QSignalBlocker speed(f.sbSpeed), support(f.sbSupportHeight), material(f.sbMaterialHeight);
        f.sbSpeed->setRange(0.02 * double(SpeedUnitScale), 15000.0 * double(SpeedUnitScale));
        // Limits are base values times the scale, so a scale of 0.5 gives a top of 25 here. The
        // single step is not scaled and stays 0.1 in whatever unit is shown.
        f.sbSupportHeight->setRange(0.0, 50.0 * double(DistanceUnitScale));
        f.sbSupportHeight->setSingleStep(0.1);
        f.sbMaterialHeight->setRange(0.0, 300.0 * double(DistanceUnitScale));
        f.sbMaterialHeight->setSingleStep(0.1);
    }
    if (units == 4 || units == 5)
        f.lblInterval->setText(tr("Interval (mm)"));
    else
        f.lblInterval->setText(tr("Interval (%1)").arg(DistanceUnitLabel));
    f.lblSpeed->setText(tr("Speed (%1)").arg(SpeedUnitLabel));
    f.lblSupportHeight->setText(tr("Support (%1)").arg(DistanceUnitLabel));
    f.lblMaterialHeight->setText(tr("Material (%1)").arg(DistanceUnitLabel));
    // The unit indexes are folded into two cases for the XY fields: 0 and 1 give 0, and 2 or more
    // give 1.
    xyFieldsCtx.SetXYFieldUnits(units > 1 ? 1 : 0);
    numericUnitsCtx.RefreshNumericEditUnits();
    jobCtx.RefreshHeightFields();
    // The docks and panels show their stored values again in the new units.
    if (MoveLaserWidget *move = machineCtx.MovePanel())
        move->UpdateUnits();
    layerPanelCtx.LayerPanelFollowsDevice(App().CurrentProtocol, true);
    if (CutLibraryWidget *library = libraryCtx.LibraryDock())
        library->UpdateUnits();
    propertiesCtx.ForwardToShapeProperties(LE_DeviceOrUnitsChanged);
    updatingUnits = false;
}

// Serves real changes of the box and the direct call from RefreshStartFromModes. The colouring and
// the state of cbSelectionOrigin are done in both cases; the project is written only for a real
// change.
void DeviceUiController::on_cbCutOrigin_currentIndexChanged(int index)
{
    Ui_MainWindow &f = ctx.Form();
    QComboBox *box = f.cbCutOrigin;
    bool ok = false;
    int mode = box->itemData(index).toInt(&ok);
    // Covers an empty list and an index of -1, where the item has no data.
    if (!ok)
        mode = StartFrom::AbsoluteCoords;
    Project *project = CurrentProject();
    // During a refresh the value comes from the project, so writing it back would mark the project
    // as modified without any action of the user.
    if (project && index >= 0 && !refreshingStartFrom) {
        project->optimization.SetCutOrigin(mode);
        const Prefs *prefs = Prefs::Singleton();
        if (prefs && prefs->SaveJobOriginPrefsToProject)
            project->modified = true;
        SendLaserEvent(LE_Redraw);
        f.owJobOrigin->setEnabled(project->optimization.CutOrigin() != StartFrom::AbsoluteCoords);
    }
    // Starts from the window's text colour each time, so repeated changes do not add up. Absolute
    // coordinates raise green and other modes raise red by 64, capped at 255: 0 becomes 64 and 220
    // becomes 255.
    QColor colour = ctx.Window().palette().color(QPalette::Text);
    if (mode == StartFrom::AbsoluteCoords)
        colour.setGreen(qMin(255, colour.green() + 64));
    else
        colour.setRed(qMin(255, colour.red() + 64));
    QPalette tinted = box->palette();
    tinted.setColor(QPalette::Text, colour);
    tinted.setColor(QPalette::ButtonText, colour);
    box->setPalette(tinted);
    // Selection origin makes sense only with a movable origin and with cut selected checked. In
    // another mode without cut selected, neither branch runs and the box stays as it was.
    if (mode == StartFrom::AbsoluteCoords)
        f.cbSelectionOrigin->setEnabled(false);
    else if (f.cbCutSelected->isChecked())
        f.cbSelectionOrigin->setEnabled(true);
}

// Writes to whichever device is current, so a switch has to call it before the new device takes
// that place. ApplyDockVisibility reads the same keys when the device is set up again.
void DeviceUiController::SavePanelVisibilityToDevice()
{
    DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    const QMap<QString, QDockWidget *> &dockStates = deviceCtx.DockStates();
    for (auto it = dockStates.cbegin(); it != dockStates.cend(); ++it)
        if (it.value())
            device->SetBool(it.key().toLatin1().constData(), it.value()->isVisible());
}
