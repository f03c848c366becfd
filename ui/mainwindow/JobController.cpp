// The laser dock's job buttons and the road from them to the machine: the Start checks, the
// job gate (the work is JobGate's), framing, print and cut and the rotary mirror, the laser
// actions and the function keys.
#include "ui/mainwindow/JobController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/MonitorPower.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/ProgressDialogSink.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QMainWindow>
#include <QPushButton>
#include <QShortcut>
#include <QThread>
#include <QtDebug>

namespace {

// A missing device and a key the profile does not hold both give the fallback, so a caller states
// its default here and needs no null check of its own.
bool DeviceKey(const DeviceProfile *device, const char *key, bool fallback)
{
    bool v = fallback;
    // Put back after a failed read, so that the result does not depend on what GetBool left in v.
    if (device && !device->GetBool(key, v))
        v = fallback;
    return v;
}

// The answer of AskYesNo is dropped: this is a notice, and the caller still has to return by
// itself.
void TellUser(const QString &title, const QString &text)
{
    AskYesNo(title, text, false, true);
}

void TellNoDevice()
{
    TellUser(QCoreApplication::translate("MainWindow", "No device selected"),
             QCoreApplication::translate(
                 "MainWindow", "In order to perform this operation, you need to set up and select a device."));
}

// Read at each key press, so the function keys follow a change of device without being connected
// again. No protocol counts as not galvo.
bool GalvoCurrent()
{
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->IsGalvo();
}

} // namespace

// Needs a form whose widgets exist already, and is to be called once. A second call would connect
// each button twice, so that one click runs its slot two times, and would make a second set of
// shortcuts for the same keys, which Qt then reports as ambiguous instead of activated.
void JobController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.pbStart, &QPushButton::clicked, this, &JobController::on_pbStart_clicked);
    connect(f.pbPause, &QPushButton::clicked, this, &JobController::on_pbPause_clicked);
    connect(f.pbStop, &QPushButton::clicked, this, &JobController::on_pbStop_clicked);
    connect(f.pbFrame, &QPushButton::clicked, this, &JobController::on_pbFrame_clicked);
    connect(f.pbOFrame, &QPushButton::clicked, this, &JobController::on_pbOFrame_clicked);
    connect(f.pbSendFile, &QPushButton::clicked, this, &JobController::on_pbSendFile_clicked);
    connect(f.pbSaveToUFile, &QPushButton::clicked, this, &JobController::on_pbSaveToUFile_clicked);
    connect(f.pbRunFile, &QPushButton::clicked, this, &JobController::on_pbRunFile_clicked);
    // Menu actions go to their own slots rather than to the button slots, because most of them
    // first check that the matching button is offered.
    const std::pair<QAction *, void (JobController::*)()> actions[] = {
        {f.actionStartLaser, &JobController::on_actionStartLaser_triggered},
        {f.actionSend_to_Laser, &JobController::on_actionSend_to_Laser_triggered},
        {f.actionFrame_Laser, &JobController::on_actionFrame_Laser_triggered},
        {f.actionRubber_Band_Frame_Laser, &JobController::on_actionRubber_Band_Frame_Laser_triggered},
        {f.actionGo_to_User_Origin, &JobController::on_actionGo_to_User_Origin_triggered},
        {f.actionPause_Laser, &JobController::on_actionPause_Laser_triggered},
        {f.actionStop_Laser, &JobController::on_actionStop_Laser_triggered},
        {f.actionHome_Laser, &JobController::on_actionHome_Laser_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
    SetupFunctionKeys();
}

// --- state handed to the gate ---

::JobGate &JobController::Jobs()
{
    // The gate is made at the first use and then kept, so its callbacks are set once while its job
    // state is filled again for each job. The callbacks capture this controller and must not be
    // called after it is gone.
    if (gate)
        return *gate;
    gate = std::make_unique<::JobGate>();
    gate->askConfirm = [](const QString &title, const QString &text, const QString &other,
                          bool defaultOk) { return ::AskConfirm(title, text, other, defaultOk); };
    // Answers with the position of the clicked button in the given list: for two buttons, a click
    // on the second gives 1. A box closed without a click on one of them can give -1, so the gate
    // has to expect that value too.
    gate->askChoice = [this](const QString &title, const QString &text, const QStringList &buttons) {
        QMessageBox box(&ctx.Window());
        box.setWindowTitle(title);
        box.setText(text);
        QVector<QAbstractButton *> made;
        for (const QString &b : buttons)
            made.append(box.addButton(b, QMessageBox::ActionRole));
        box.exec();
        return int(made.indexOf(box.clickedButton()));
    };
    gate->statusText = [this](const QString &text) { statusCtx.SetStatusText(text, false); };
    gate->makeBuildProgress = [this]() -> std::unique_ptr<ProgressSink> {
        auto sink = std::make_unique<ProgressDialogSink>(&ctx.Window(), tr("Generating the job..."), true);
        // Half a second: a job that is generated quickly shows no progress dialog at all.
        sink->dialog.setMinimumDuration(500);
        return sink;
    };
    gate->chooseSaveFile = [this](const QString &caption, const QString &filter,
                                  const QString &folder, const QString &name) {
        // ChooseFile wants a variable for the chosen filter. There is only one filter here, so its
        // value is not used afterwards.
        int index = 0;
        return choiceCtx.ChooseFile(caption, {filter}, index, folder, name, true);
    };
    return *gate;
}

// Copies the state of the window, device and preferences into the gate. The gate does not follow
// later changes of the fields, so this has to run before each job; otherwise it would work with
// the values of the one before.
void JobController::FillJobGate()
{
    Ui_MainWindow &form = ctx.Form();
    ::JobGate &g = Jobs();
    FillPlacement(g);
    g.protocol = deviceCtx.CurrentProtocol();
    g.device = deviceCtx.CurrentDevice();
    g.prefs = Prefs::Singleton();
    g.startFrom = CurrentStartFromMode();
    // The height fields show display units and the gate takes unscaled lengths, hence the
    // division. With a scale of 0.5 a field showing 10 gives 20. A scale of zero or less counts as
    // 1, which also keeps the division valid.
    const float scale = DistanceUnitScale > 0.0f ? DistanceUnitScale : 1.0f;
    g.supportHeight = form.sbSupportHeight ? float(form.sbSupportHeight->value()) / scale : 0.0f;
    g.materialHeight = form.sbMaterialHeight ? float(form.sbMaterialHeight->value()) / scale : 0.0f;
    // An exact comparison: Shift together with Ctrl does not count. FrameControlsNow tests only
    // the Shift bit and accepts both.
    g.shiftOnly = QApplication::queryKeyboardModifiers() == Qt::ShiftModifier;
}

// True while the gate is generating a job. The event loop can run meanwhile, so other commands can
// reach the window and need this to hold back.
bool JobController::LongOperationRunning()
{
    return Jobs().generating;
}

// Fills the whole gate and leaves it filled. OutputBounds is the variant for a moment when a run
// may be using the gate's state.
bool JobController::ProjectOutputBounds(Rect2 &bounds)
{
    FillJobGate();
    return Jobs().CollectOutputShapes(bounds, true, false);
}

bool JobController::OutputBounds(Rect2 &bounds)
{
    // The gate may be in the middle of a run (its questions and progress keep the event loop
    // going): what it holds is put back as it was.
    ::JobGate &g = Jobs();
    // These six are exactly the fields FillPlacement writes. A field added there has to be saved
    // here and put back below too, or asking for the bounds during a run would change the job
    // under way.
    Project *const project = g.project;
    const ShapeList *const selection = g.selection;
    const Point2 workSize = g.workSize;
    const bool cutSelected = g.cutSelected, selectionOrigin = g.selectionOrigin;
    const XForm transform = g.outputTransform;
    FillPlacement(g);
    const bool any = g.CollectOutputShapes(bounds, true, false);
    g.project = project;
    g.selection = selection;
    g.workSize = workSize;
    g.cutSelected = cutSelected;
    g.selectionOrigin = selectionOrigin;
    g.outputTransform = transform;
    return any;
}

// The part of the gate's state that decides which shapes are put out and where. It is separate
// from FillJobGate so that OutputBounds can replace and restore just this much.
void JobController::FillPlacement(::JobGate &g)
{
    Ui_MainWindow &form = ctx.Form();
    g.project = CurrentProject();
    // A pointer to the live selection, not a copy: a change of the selection during a run is seen
    // by the gate.
    g.selection = &docCtx.Core().Selection();
    g.workSize = Point2(ProgramWorkArea().width, ProgramWorkArea().height);
    g.cutSelected = form.cbCutSelected && form.cbCutSelected->isChecked();
    g.selectionOrigin = form.cbSelectionOrigin && form.cbSelectionOrigin->isChecked();
    g.outputTransform = outputTransform;
}

// The mode is the item data of the chosen entry, not its position, so entries can be reordered or
// translated freely. A missing box, no chosen entry or data that is not a number gives absolute
// coordinates.
int JobController::CurrentStartFromMode()
{
    QComboBox *origin = ctx.Form().cbCutOrigin;
    if (!origin)
        return ::JobGate::AbsoluteCoords;
    bool ok = false;
    const int mode = origin->currentData().toInt(&ok);
    return ok ? mode : ::JobGate::AbsoluteCoords;
}

// Returns the former state, so that a caller can switch the box for one operation and put it back
// afterwards. Without the box nothing changes and the answer is false.
bool JobController::SetCutSelected(bool on)
{
    QCheckBox *box = ctx.Form().cbCutSelected;
    const bool was = box && box->isChecked();
    if (box)
        box->setChecked(on);
    return was;
}

// Works like SetCutSelected: the returned state is what the caller passes back in to restore the
// box.
bool JobController::SetOptimizeCuts(bool on)
{
    QCheckBox *box = ctx.Form().cbOptimize;
    const bool was = box && box->isChecked();
    if (box)
        box->setChecked(on);
    return was;
}

// The reverse of the conversion in FillJobGate: stored lengths are multiplied by the scale for
// display. With a scale of 0.5 a stored 20 is shown as 10. The two must stay inverse, or a height
// would change each time it is shown and read back.
void JobController::RefreshHeightFields()
{
    Ui_MainWindow &form = ctx.Form();
    const float scale = DistanceUnitScale > 0.0f ? DistanceUnitScale : 1.0f;
    const Prefs *prefs = Prefs::Singleton();
    const double support = prefs ? double(prefs->SupportHeight) * scale : 0.0;
    const double material = CurrentProject() ? double(CurrentProject()->materialHeight) * scale : 0.0;
    // A difference up to 0.0001 is taken as rounding from the conversion and left alone, so a
    // refresh does not rewrite a field that already shows the value. A field at 3 stays for
    // 3.00005 and is set for 3.001.
    if (form.sbSupportHeight && std::abs(form.sbSupportHeight->value() - support) > 0.0001)
        form.sbSupportHeight->setValue(support);
    if (form.sbMaterialHeight && std::abs(form.sbMaterialHeight->value() - material) > 0.0001)
        form.sbMaterialHeight->setValue(material);
}

// --- start and gate ---

bool JobController::ConfirmChecklist()
{
    // True means go on. There is a question only when the device has its checklist switched on and
    // the text is not empty; in the other cases the job passes without one.
    const DeviceProfile *device = deviceCtx.CurrentDevice();
    if (!device || !DeviceKey(device, "Checklist", false) || device->Checklist.isEmpty())
        return true;
    return AskYesNo(tr("Confirm Start"), device->Checklist, true, false);
}

// True only for a serial device whose port box still stands on its placeholder. Both the data and
// the text of the entry are compared, as either one may carry the mark; a translated label would
// be recognised by its data alone.
bool JobController::PortStillToChoose(const DeviceProfile *device) const
{
    QComboBox *port = ctx.Form().cbSerialPort;
    return device && device->ConnectionType == ConnKind_Serial && port
           && (port->currentData().toString() == QLatin1String("(Choose)")
               || port->currentText() == QLatin1String("(Choose)"));
}

void JobController::StartJob()
{
    // Asked before anything touches the machine, so that a "no" leaves the laser and the rotary
    // state as they were.
    if (!ConfirmChecklist())
        return;
    Protocol *p = deviceCtx.CurrentProtocol();
    // Not being ready stops the start only if the connection is not ready either, or a port is
    // still to be chosen. Otherwise the job goes on to the gate. A missing protocol passes through
    // as well, since the gate reports that itself.
    if (p && !p->IsReady()) {
        if (!p->IsConnectionReady()) {
            TellUser(tr("No device found"),
                     tr("The laser does not appear to be connected to your computer.\nMake sure "
                        "it is plugged in, and any required drivers are installed."));
            return;
        }
        if (!p->FindsPortItself() && PortStillToChoose(deviceCtx.CurrentDevice())) {
            TellUser(tr("No communication port chosen"),
                     tr("Please choose a communication port to connect to\nin the drop down that "
                        "says '(Choose)' in the Laser window."));
            return;
        }
    }
    // An optional hook, run after the last check that can still end the start here and before the
    // gate sends anything.
    if (fireOffBeforeJob)
        fireOffBeforeJob();
    // The first job reads the rotary state from the device. This has to come before JobGate,
    // because FillJobGate copies outputTransform and a mirror set later would miss this job. The
    // flag is shared with sending and framing, so whichever comes first does the reading.
    if (!rotaryRefreshed) {
        rotaryRefreshed = true;
        RefreshRotaryState(true);
    }
    JobGate(::JobGate::StartJob);
}

bool JobController::JobGate(int mode, CutPlan *plan)
{
    // A numeric field being edited commits its value when it loses the focus.
    {
        EditWindow &canvas = canvasCtx.Canvas();
        // Drawn again only when the tool's marks change: a large design's canvas would
        // otherwise be drawn once more under the job's progress.
        canvas.CancelTool(false);
        // The focus goes to the canvas and straight back, which makes the edited field commit
        // while the user keeps the place. It must happen before FillJobGate, which reads the
        // height fields.
        QWidget *focused = QApplication::focusWidget();
        canvas.setFocus();
        if (focused)
            focused->setFocus();
    }
    FillJobGate();
    ::JobGate &g = Jobs();
    // Run without stopping the auto save, since no job can come of it.
    if (!g.protocol)
        return g.Run(mode, plan); // says "No device selected"
    // The gate's dialogs keep the event loop going, so a running auto save timer could fire in the
    // middle of the job. Both calls have to stay paired: a return added between them would leave
    // the auto save switched off.
    autoSaveCtx.StopAutoSaveTimer();
    const bool ok = g.Run(mode, plan);
    // The gate holds only a copy of the box's state, so its decision to drop "cut selected" is
    // carried back to the form here.
    if (g.turnedOffCutSelected && ctx.Form().cbCutSelected)
        ctx.Form().cbCutSelected->setChecked(false);
    autoSaveCtx.StartAutoSaveTimer();
    // Asked after the run has ended and the auto save is going again, because the question can
    // stay open for long.
    if (g.refusedRunning)
        OfferToStopRunningJob();
    return ok;
}

bool JobController::LaserRunsAJob(Protocol &protocol) const
{
    // A job of the G-code stream or of a galvo board is its own busy state; this is the
    // controller's report of a job this program may not know of.
    return !protocol.IsGCodeProtocol() && !protocol.IsGalvo() && !protocol.IsBusy()
        && protocol.GetMachineState() == Protocol::MachineState::Moving;
}

void JobController::OfferToStopRunningJob()
{
    // A "yes" takes the same road as the Stop button, including its checks and messages. The
    // refused job is not sent again afterwards; the user has to start it anew.
    if (AskYesNo(tr("The laser is running a job"),
                 tr("The laser is running a job and takes no other until it ends.\n"
                    "Stop the running job now?"),
                 true, false))
        on_pbStop_clicked();
    else
        statusCtx.SetMachineStatusText(tr("The laser is running a job: nothing was sent."), true);
}

bool JobController::GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                                 int mode, CutPlan *plan)
{
    // Goes to the gate directly, without the steps of JobGate: no field is made to commit and the
    // auto save is not paused. The shapes and bounds come from the caller, only the start mode
    // from the form.
    FillJobGate();
    return Jobs().GenerateJob(shapes, bounds, mode, CurrentStartFromMode(), plan);
}

void JobController::SendMachineFile(bool upload)
{
    Protocol *p = deviceCtx.CurrentProtocol();
    // One of the two states is enough: a device that is reachable but not ready yet is let
    // through.
    if (!p || (!p->IsReady() && !p->IsConnectionReady())) {
        TellUser(tr("No device found"), tr("The laser does not appear to be connected to your computer"));
        return;
    }
    const QString type = p->GetJobFileType();
    int index = 0;
    QString folder;
    // Without a device or a stored path the folder stays empty and the choice of a starting folder
    // is left to the dialog.
    if (DeviceProfile *device = deviceCtx.CurrentDevice())
        device->GetString("LastMachineFilePath", folder);
    const QString path = choiceCtx.ChooseFile(tr("Open %1").arg(type),
                                        {::JobGate::JobFileFilter(type, p->GetJobFileExtensions())},
                                        index, folder, QString(), false);
    // An empty path means that the dialog was cancelled.
    if (path.isEmpty())
        return;
    // Filled after the dialog has closed, so the gate gets the state of the moment of sending.
    FillJobGate();
    Jobs().SendMachineFile(path, upload);
}

// --- rotary and print and cut ---

void JobController::RefreshRotaryState(bool updateMirror)
{
    Ui_MainWindow &form = ctx.Form();
    Protocol *p = deviceCtx.CurrentProtocol();
    // A device without rotary support leaves the form and the output transform untouched.
    if (!p || !p->SupportsRotary())
        return;
    bool rotary = false;
    p->GetRotaryEnabled(rotary);
    const bool mirror = DeviceKey(deviceCtx.CurrentDevice(), "mirrorRotaryOutput", false);
    if (rotary && (form.actionAlign_Output_to_Targets || form.actionAlign_Output_to_Targets_no_scaling)) {
        // The rotary is the only special output mode.
        if (form.actionAlign_Output_to_Targets)
            form.actionAlign_Output_to_Targets->setChecked(false);
        if (form.actionAlign_Output_to_Targets_no_scaling)
            form.actionAlign_Output_to_Targets_no_scaling->setChecked(false);
        // Called after both actions are unchecked, so it sees them off, resets the transform and
        // clears the status indicators.
        UpdatePrintAndCutState();
    }
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->ShowRotaryOnMain && !prefs->SimpleMode && form.cbRotaryEnabled) {
        // The box only shows the device's state here. Without the blocker its change would act
        // like a click of the user.
        const QSignalBlocker block(form.cbRotaryEnabled);
        form.cbRotaryEnabled->setChecked(rotary);
    }
    // Must come after the print and cut block above, which resets outputTransform and would wipe
    // out a mirror set earlier. The mirror needs both the device's setting and an active rotary.
    if (updateMirror)
        SetRotaryMirror(mirror && rotary);
}

void JobController::SetRotaryMirror(bool on)
{
    Ui_MainWindow &form = ctx.Form();
    // The mirror and the print and cut alignment share this one transform. Setting either replaces
    // the other; they are not combined.
    outputTransform = XForm::Identity;
    if (on) {
        if (form.actionAlign_Output_to_Targets && form.actionAlign_Output_to_Targets->isChecked())
            form.actionAlign_Output_to_Targets->setChecked(false);
        // Built from the height of the work area as it is now, so a changed work area needs
        // another call.
        outputTransform = ::JobGate::RotaryMirrorTransform(ProgramWorkArea().height);
    }
    if (form.lsLaserStatus)
        form.lsLaserStatus->SetMirrorOutput(on);
}

void JobController::UpdatePrintAndCutState()
{
    Ui_MainWindow &form = ctx.Form();
    // Reset first, so that each early return below leaves the output without an alignment.
    outputTransform = XForm::Identity;
    QAction *scaled = form.actionAlign_Output_to_Targets;
    QAction *unscaled = form.actionAlign_Output_to_Targets_no_scaling;
    const bool scaledOn = scaled && scaled->isChecked();
    const bool unscaledOn = unscaled && unscaled->isChecked();
    if (!scaledOn && !unscaledOn) {
        if (DebugLogging)
            qInfo() << "Align output unchecked";
        if (form.lsLaserStatus)
            form.lsLaserStatus->SetIndicators(false, false);
        return;
    }
    // printCutCtx does not come through the constructor; it has to be set before an align action
    // can be checked.
    const PrintCutRegistration &r = printCutCtx->PrintCutTargets();
    // The alignment is worked out from two pairs of points, designed and actual, so one valid
    // target is not enough. The actions are unchecked again to show that no alignment is in force.
    if (!r.firstValid || !r.secondValid) {
        if (DebugLogging)
            qInfo() << "Targets not valid";
        if (scaled)
            scaled->setChecked(false);
        if (unscaled)
            unscaled->setChecked(false);
        if (form.lsLaserStatus)
            form.lsLaserStatus->SetIndicators(false, false);
        return;
    }
    const DeviceProfile *device = deviceCtx.CurrentDevice();
    // A process offset that is switched off counts as zero, even if the profile still holds values
    // for it.
    const Point2 offset = device && device->EnableProcessOffset
        ? Point2(device->ProcessOffsetX, device->ProcessOffsetY) : Point2();
    // Not scaling wins if both actions are checked: scaled alone gives true, unscaled alone or
    // both give false.
    const bool scale = scaledOn && !unscaledOn;
    outputTransform = ::JobGate::AlignmentTransform(r.firstCenter, r.secondCenter, r.firstActual,
                                                    r.secondActual, offset, scale);
    if (!unscaledOn && scaled)
        scaled->setChecked(true);
    if (form.lsLaserStatus)
        form.lsLaserStatus->SetIndicators(true, scale);
    // The transform maps the design to fixed places on the bed, so a start from the current
    // position or a user origin would shift the aligned output.
    SetStartFromMode(::JobGate::AbsoluteCoords);
    qInfo() << "Print & Cut activated";
}

void JobController::SetStartFromMode(int mode)
{
    QComboBox *origin = ctx.Form().cbCutOrigin;
    if (!origin)
        return;
    // An unknown mode gives -1 and leaves the choice alone; setting that index would clear the
    // box.
    const int index = origin->findData(mode);
    if (index >= 0)
        origin->setCurrentIndex(index);
}

// --- the laser dock's buttons ---

bool JobController::FrameBounds(const Rect2 &bounds)
{
    // Frames the given rectangle with whatever the gate was last filled with: FillJobGate is not
    // called here.
    return Jobs().FrameJob(bounds, bounds, 0.0f, 0.0f, false, FrameControlsNow());
}

JobController::JobController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                             WindowStatus &status, WindowFileChoice &choice, WindowAutoSave &autoSave,
                             WindowDevice &device, WindowContextHelp &help)
    : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
      choiceCtx(choice), autoSaveCtx(autoSave), deviceCtx(device), helpCtx(help),
      monitor(new MonitorPower(this))
{
    // Only the last reported state is kept. IgnoresButtonsWhileAsleep reads it together with the
    // preference at the time of a click.
    connect(monitor, &MonitorPower::asleepChanged, this, [this](bool asleep) { monitorAsleep = asleep; });
}

// These parts are handed over after construction. Only their addresses are kept, so they must
// outlive this controller and be attached before the alarm box, galvo framing, homing, running a
// file or F3 can be used.
void JobController::AttachMachine(WindowMachine &machine, WindowGalvoJobs &galvoJobs,
                                  WindowMachineSetup &setup, WindowAlarmBox &alarms)
{
    machineCtx = &machine;
    galvoJobCtx = &galvoJobs;
    machineSetupCtx = &setup;
    alarmCtx = &alarms;
}

// True means refused and already explained to the user, so callers just return. An alarm gets its
// own box; the other refusing states get a plain notice.
bool JobController::MachineRefusesJob(Protocol &protocol)
{
    QString title, text;
    const Protocol::MachineState state = protocol.GetMachineState();
    if (!Protocol::JobRefusal(state, &title, &text))
        return false;
    if (state == Protocol::MachineState::Alarm)
        alarmCtx->ShowAlarmBox(title, text);
    else
        AskYesNo(title, text, false, true);
    return true;
}

bool JobController::IgnoresButtonsWhileAsleep() const
{
    const Prefs *prefs = Prefs::Singleton();
    // Both are needed: without the preference a sleeping monitor changes nothing. The Start, Pause
    // and Stop buttons all ask this before doing anything else.
    if (monitorAsleep && prefs && prefs->IgnoreStartIfMonitorOff) {
        qInfo() << "Ignoring start button - monitor is off";
        return true;
    }
    return false;
}

void JobController::on_pbStart_clicked()
{
    if (IgnoresButtonsWhileAsleep())
        return;
    Protocol *p = deviceCtx.CurrentProtocol();
    if (!p) {
        // A serial port not chosen yet can be the reason for the missing protocol, so that is told
        // in place of the general message.
        if (PortStillToChoose(deviceCtx.CurrentDevice()))
            TellUser(tr("No communication port chosen"),
                     tr("Please choose a communication port to connect to\nin the drop down that "
                        "says '(Choose)' in the Laser window."));
        else
            TellNoDevice();
        return;
    }
    if (p->IsBusy()) {
        statusCtx.SetMachineStatusText(tr("The laser is busy."), true);
        return;
    }
    // The order decides which message appears: busy first, then a state that refuses jobs, then a
    // job found running on the controller, which comes with the offer to stop it.
    if (MachineRefusesJob(*p))
        return;
    if (LaserRunsAJob(*p)) {
        OfferToStopRunningJob();
        return;
    }
    // The fallback is the kind of device: a galvo without this key frames first, another device
    // without it goes straight on to the start. A stored value overrides both.
    bool frameFirst = DeviceKey(deviceCtx.CurrentDevice(), "RequireFrameBeforeStart", p->IsGalvo());
    bool rotary = false;
    if (p->IsGalvo())
        p->GetRotaryEnabled(rotary);
    // The frame takes the place of the start: this click ends after it. A galvo with its rotary on
    // skips this and goes on to the door check.
    if (frameFirst && !rotary) {
        on_pbFrame_clicked();
        return;
    }
    if (p->DoorOpen()) {
        TellUser(tr("Cannot start with door open"),
                 tr("Please close door / check the door switch and try again"));
        return;
    }
    StartJob();
}

// A null result means that the click is dealt with: ignored, or answered with a message. The
// caller returns without adding one of its own.
Protocol *JobController::ReadyForPauseOrStop(const char *logText) const
{
    if (IgnoresButtonsWhileAsleep())
        return nullptr;
    if (DebugLogging)
        qInfo() << logText;
    Protocol *p = deviceCtx.CurrentProtocol();
    if (!p)
        TellNoDevice();
    else if (!p->IsReady())
        statusCtx.SetMachineStatusText(p->NotConnectedText(), true);
    return p && p->IsReady() ? p : nullptr;
}

void JobController::on_pbPause_clicked()
{
    Protocol *p = ReadyForPauseOrStop("Pause clicked");
    if (!p)
        return;
    // One button for both directions; the protocol's state decides which, not the button's label.
    if (!p->IsPaused()) {
        p->Pause();
        // Gives the controller a moment to act before its state is read again. The wait blocks the
        // window, so it has to stay short. The label then follows the state found, not the command
        // sent.
        QThread::msleep(100);
        if (p->IsPaused())
            pauseCtx->ShowPauseLabel(false);
        else
            statusCtx.SetMachineStatusText(tr("The laser did not pause: no job is running."), false);
        return;
    }
    if (p->IsGalvo() && p->DoorOpen()) {
        TellUser(tr("Cannot resume with door open"),
                 tr("Please close door / check the door switch and try again"));
        return;
    }
    statusCtx.SetStatusText(QString(), false); // it may still say the door paused the job
    p->Resume();
    QThread::msleep(100);
    // If the job is still paused the label stays, so the button goes on offering to resume.
    if (!p->IsPaused())
        pauseCtx->ShowPauseLabel(true);
}

void JobController::on_pbStop_clicked()
{
    Protocol *p = ReadyForPauseOrStop("Stop clicked");
    if (!p)
        return;
    // A stopped job cannot be resumed, so the button goes back to offering a pause. Without this,
    // stopping a paused job would leave the resume label standing.
    if (!pauseCtx->PauseShowsPause())
        pauseCtx->ShowPauseLabel(true);
    // Sent even to a controller that did not answer lately; then the user hears why
    // nothing stopped.
    if (p->Stop())
        statusCtx.SetMachineStatusText(tr("The job was stopped."), false);
    else if (p->ControllerUnreachable())
        statusCtx.SetMachineStatusText(p->NotConnectedText(), true);
    else
        statusCtx.SetMachineStatusText(tr("Nothing was running: there was no job to stop."), false);
}

::JobGate::FrameControls JobController::FrameControlsNow() const
{
    ::JobGate::FrameControls c = frameControls ? frameControls() : ::JobGate::FrameControls();
    // Written over whatever the frameControls hook supplied, so that Shift counts as it is at this
    // moment. Other modifiers held with it do not matter.
    c.shiftHeld = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const DeviceProfile *device = deviceCtx.CurrentDevice();
    Protocol *p = deviceCtx.CurrentProtocol();
    // The device must be able to test fire and have the setting switched on; without the key it
    // frames with the laser off.
    c.frameWithFire = p && p->SupportsTestFire() && DeviceKey(device, "LaserFrame_Enable", false);
    return c;
}

// True means that the caller is to send a frame now. False covers both a refusal, already
// explained, and a galvo, whose framing is opened here and leaves the caller nothing to do.
bool JobController::FrameReady(bool openGalvoFraming)
{
    Protocol *p = deviceCtx.CurrentProtocol();
    if (!p) {
        TellNoDevice();
        return false;
    }
    if (p->IsBusy()) {
        statusCtx.SetMachineStatusText(tr("The laser is busy."), true);
        return false;
    }
    if (MachineRefusesJob(*p))
        return false;
    if (!p->IsReady() && !p->IsConnectionReady()) {
        TellUser(tr("No device found"), tr("The laser does not appear to be connected to your computer"));
        return false;
    }
    // The variable text is loaded into a freshly filled gate, so it is that of the current
    // project. It can change the size of a design and so has to be there before any framing.
    FillJobGate();
    Jobs().LoadVariableText();
    if (p->IsGalvo()) {
        if (openGalvoFraming)
            galvoJobCtx->OpenGalvoFraming();
        return false;
    }
    if (!rotaryRefreshed) {
        rotaryRefreshed = true;
        RefreshRotaryState(true);
    }
    return true;
}

void JobController::on_pbFrame_clicked()
{
    if (FrameReady(true)) {
        // Each frame is followed at once by SayFrameOutcome, which reads the result the gate has
        // just left in lastFrame.
        Jobs().FrameCurrentJob(FrameControlsNow());
        SayFrameOutcome();
    }
}

void JobController::SayFrameOutcome()
{
    Protocol *p = deviceCtx.CurrentProtocol();
    if (!p)
        return;
    switch (Jobs().lastFrame) {
    case ::JobGate::FrameOutcome::Sent:
        statusCtx.SetMachineStatusText(tr("Framing: the laser goes round the design."), false,
                                       tr("The frame is finished."));
        break;
    case ::JobGate::FrameOutcome::Refused:
        // The causes go from the particular to the general, so the plain refusal is said only when
        // neither a running job nor a lost connection explains it.
        if (LaserRunsAJob(*p))
            statusCtx.SetMachineStatusText(tr("The laser is running a job: it did not frame."), true);
        else if (p->ControllerUnreachable())
            statusCtx.SetMachineStatusText(p->NotConnectedText(), true);
        else
            statusCtx.SetMachineStatusText(tr("The laser did not take the frame."), true);
        break;
    default:
        break;
    }
}

void JobController::on_pbOFrame_clicked()
{
    Project *project = CurrentProject();
    if (!deviceCtx.CurrentProtocol()) {
        TellNoDevice();
        return;
    }
    // Checked before FrameReady, so that an empty project does not open the galvo framing. A
    // missing device is still reported first.
    if (!project || project->ShapeCount() == 0) {
        statusCtx.SetStatusText(tr("There is nothing to frame."), false);
        return;
    }
    if (FrameReady(true)) {
        Jobs().FrameCurrentOutline(FrameControlsNow());
        SayFrameOutcome();
    }
}

void JobController::on_pbSendFile_clicked()
{
    // Comes before the device check; without a device ConfirmChecklist passes silently and the
    // message below appears.
    if (!ConfirmChecklist())
        return;
    Protocol *p = deviceCtx.CurrentProtocol();
    if (!p) {
        TellNoDevice();
        return;
    }
    if (!p->IsReady() && !p->IsConnectionReady()) {
        TellUser(tr("No device found"), tr("The laser does not appear to be connected to your computer"));
        return;
    }
    // As in StartJob, the mirror has to be in outputTransform before the gate copies it.
    if (!rotaryRefreshed) {
        rotaryRefreshed = true;
        RefreshRotaryState(true);
    }
    JobGate(::JobGate::SendJob);
}

void JobController::on_pbSaveToUFile_clicked()
{
    // No connection is checked, since the job goes to a file. The gate still needs a protocol and
    // reports a missing one.
    JobGate(::JobGate::SaveJob);
}

void JobController::on_pbRunFile_clicked()
{
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol) {
        AskYesNo(tr("No device selected"),
                 tr("In order to perform this operation, you need to set up and select a device."),
                 false, true);
        return;
    }
    if (protocol->IsBusy()) {
        statusCtx.SetMachineStatusText(tr("The laser is busy."), true);
        return;
    }
    if (!protocol->IsReady() && !protocol->IsConnectionReady()) {
        AskYesNo(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                 false, true);
        return;
    }
    // Done before the file dialog opens, so that the laser is not left firing while the user looks
    // for a file.
    machineCtx->FireOffNow();
    SendMachineFile(false);
}

void JobController::SetProtocolVerbose(bool on)
{
    // The flag follows only when the protocol accepts the change, so the two do not drift apart.
    if (Protocol *protocol = App().CurrentProtocol; protocol && protocol->SetVerbose(on))
        protocol->verboseConsole = on;
}

// --- laser actions: each reaches its button's operation while the button is offered ---

bool JobController::LaserButtonOffered(const QPushButton *button, bool needEnabled)
{
    // isHidden is true only for a button hidden on purpose, so one in a closed or covered dock
    // still counts as offered; isVisible would refuse it. Start alone passes needEnabled as false:
    // its own slot then tells why a start is not possible.
    if (button && !button->isHidden() && (!needEnabled || button->isEnabled()))
        return true;
    if (!App().CurrentProtocol)
        AskYesNo(tr("No device selected"),
                 tr("In order to perform this operation, you need to set up and select a device."),
                 false, true);
    else if (button)
        statusCtx.SetStatusText(tr("\"%1\" is not offered for this device now.").arg(button->text()), true);
    return false;
}

void JobController::on_actionStartLaser_triggered()
{
    if (LaserButtonOffered(ctx.Form().pbStart, false))
        on_pbStart_clicked();
}

void JobController::on_actionSend_to_Laser_triggered()
{
    if (LaserButtonOffered(ctx.Form().pbSendFile, true))
        on_pbSendFile_clicked();
}

void JobController::on_actionFrame_Laser_triggered()
{
    if (LaserButtonOffered(ctx.Form().pbFrame, true))
        on_pbFrame_clicked();
}

void JobController::on_actionRubber_Band_Frame_Laser_triggered()
{
    if (LaserButtonOffered(ctx.Form().pbOFrame, true))
        on_pbOFrame_clicked();
}

// The go-to-origin and home buttons belong to the machine controls.
void JobController::on_actionGo_to_User_Origin_triggered()
{
    if (LaserButtonOffered(ctx.Form().pbGotoUserOrigin, true))
        machineCtx->GoToUserOrigin();
}

void JobController::on_actionPause_Laser_triggered()
{
    // Pause and Stop do not ask whether their buttons are offered, so the menu works for them even
    // when the buttons are hidden or disabled.
    on_pbPause_clicked();
}

void JobController::on_actionStop_Laser_triggered()
{
    on_pbStop_clicked();
}

void JobController::on_actionHome_Laser_triggered()
{
    Protocol *protocol = App().CurrentProtocol;
    // Without a device or with a galvo this does nothing and gives no message.
    if (protocol && !protocol->IsGalvo())
        machineCtx->HomeLaser();
}

// --- the function keys and the canvas's Tab keys ---

void JobController::SetupFunctionKeys()
{
    QMainWindow &window = ctx.Window();
    const std::pair<int, void (JobController::*)()> keys[] = {
        {Qt::Key_F1, &JobController::f1_action_triggered},
        {Qt::Key_F2, &JobController::f2_action_triggered},
        {Qt::Key_F3, &JobController::f3_action_triggered},
        {Qt::Key_F4, &JobController::f4_action_triggered},
    };
    for (const auto &k : keys) {
        // The window is the parent, so it deletes the shortcuts, and they work while it is the
        // active window.
        auto *shortcut = new QShortcut(QKeySequence(k.first), &window);
        connect(shortcut, &QShortcut::activated, this, k.second);
    }
}

void JobController::f1_action_triggered()
{
    // On a galvo F1 frames, which is why F4 opens the help there. The result is not needed, as
    // FrameReady opens the framing itself.
    if (GalvoCurrent())
        FrameReady(true); // the live framing, with the frame button's checks
    else
        helpCtx.ShowContextHelp();
}

void JobController::f2_action_triggered()
{
    // The same road as the Start button with all its checks. On other devices the key does
    // nothing.
    if (GalvoCurrent())
        on_pbStart_clicked();
}

void JobController::f3_action_triggered()
{
    machineSetupCtx->OpenDeviceSettings();
}

void JobController::f4_action_triggered()
{
    // Only on a galvo, where F1 is taken by the framing; elsewhere F1 is the help key and F4 does
    // nothing.
    if (GalvoCurrent())
        helpCtx.ShowContextHelp();
}
