// The laser dock's job buttons and the road from them to the machine: the Start checks, the
// job gate (the work is JobGate's), framing, print and cut and the rotary mirror.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/GalvoJobController.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/PreviewController.h"
#include "ui/mainwindow/PrintCutController.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QtDebug>

namespace {

// Framing on a machine that is not a galvo sets it too, so whichever of the three comes first does
// the refresh.
bool gRotaryRefreshed = false; // the first Start or Send of the run refreshes the rotary state

// Reads a yes/no key of the device. The fallback is returned when there is no device and when
// GetBool reports failure, whatever it may have left in v.
bool DeviceKey(const DeviceProfile *device, const char *key, bool fallback)
{
    bool v = fallback;
    if (device && !device->GetBool(key, v))
        v = fallback;
    return v;
}

// A notice with nothing to decide: the answer of AskYesNo is dropped.
void TellUser(const QString &title, const QString &text)
{
    AskYesNo(title, text, false, true);
}

// A free function has no tr() of the window, so the context is named by hand to share the window's
// translations.
void TellNoDevice()
{
    TellUser(QCoreApplication::translate("MainWindow", "No device selected"),
             QCoreApplication::translate(
                 "MainWindow", "In order to perform this operation, you need to set up and select a device."));
}

} // namespace

// Passing false makes the next Start, Send or non-galvo frame read the rotary state again.
void MainWindow::SetRotaryRefreshed(bool done)
{
    gRotaryRefreshed = done;
}

// --- state handed to the gate ---

::JobGate &MainWindow::Jobs()
{
    // The gate is made on first use and its hooks are set once. They capture this window, which
    // owns the gate. galvoJobs must exist by the first call, and previews by the time a preview is
    // asked for.
    if (!jobGate) {
        jobGate = std::make_unique<::JobGate>();
        jobGate->askConfirm = [this](const QString &title, const QString &text,
                                     const QString &other, bool defaultOk) {
            return AskConfirm(title, text, other, defaultOk);
        };
        jobGate->preview = [this](CutPlan &plan, const Point2 &anchor, qint32 position[3]) {
            return previews->RunPreview(plan, anchor, position);
        };
        // Returns the position of the clicked button in the list given: for three buttons 0, 1 or
        // 2, and -1 when the box closes with no button clicked.
        jobGate->askChoice = [this](const QString &title, const QString &text,
                                    const QStringList &buttons) {
            QMessageBox box(this);
            box.setWindowTitle(title);
            box.setText(text);
            // Kept in the order of the texts, because the index found here is the hook's whole
            // answer.
            QVector<QAbstractButton *> made;
            for (const QString &b : buttons)
                made.append(box.addButton(b, QMessageBox::ActionRole));
            box.exec();
            return int(made.indexOf(box.clickedButton()));
        };
        jobGate->statusText = [this](const QString &text) { SetStatusText(text, false); };
        galvoJobs->SetupGalvoJobHooks(*jobGate);
        jobGate->chooseSaveFile = [this](const QString &caption, const QString &filter,
                                         const QString &folder, const QString &name) {
            // ChooseFile needs an index variable for the filter. With a single filter there is
            // nothing to report back, so its value is dropped.
            int index = 0;
            // Folder "/jobs" and name "part.nc" start the dialog at "/jobs/part.nc". An empty name
            // starts it at the folder itself.
            const QString start = name.isEmpty() ? folder : folder + QLatin1Char('/') + name;
            return ChooseFile(caption, {filter}, index, start, name, true);
        };
    }
    return *jobGate;
}

Protocol *MainWindow::CurrentProtocol() const
{
    return App().CurrentProtocol;
}

DeviceProfile *MainWindow::CurrentDevice() const
{
    // The profile held by the protocol comes first. The application's current device is used when
    // there is no protocol or the protocol has no profile.
    Protocol *p = CurrentProtocol();
    return p && p->Profile() ? p->Profile() : App().CurrentDeviceProfile;
}

void MainWindow::FillJobGate()
{
    ::JobGate &g = Jobs();
    // Takes the state of the window as it is now. The gate works from these values until the next
    // fill, so each path into it calls this method first.
    g.project = CurrentProject();
    g.selection = &core.Selection();
    g.protocol = CurrentProtocol();
    g.device = CurrentDevice();
    g.prefs = Prefs::Singleton();
    g.workSize = Point2(ProgramWorkArea().width, ProgramWorkArea().height);
    // A form without the check box counts as unchecked. The other controls below are treated the
    // same way, with their own defaults.
    g.cutSelected = form->cbCutSelected && form->cbCutSelected->isChecked();
    g.selectionOrigin = form->cbSelectionOrigin && form->cbSelectionOrigin->isChecked();
    g.startFrom = CurrentStartFromMode();
    // Whatever SetRotaryMirror or UpdatePrintAndCutState set last. A change made after this line
    // reaches the gate only with the next fill.
    g.outputTransform = outputTransform;
    // Turns displayed heights back into stored units, the reverse of RefreshHeightFields. With a
    // scale of 0.5, a field showing 1.5 gives 3. A scale of zero or less is taken as 1, which also
    // keeps the division below defined.
    const float scale = DistanceUnitScale > 0.0f ? DistanceUnitScale : 1.0f;
    g.supportHeight = form->sbSupportHeight ? float(form->sbSupportHeight->value()) / scale : 0.0f;
    g.materialHeight = form->sbMaterialHeight ? float(form->sbMaterialHeight->value()) / scale : 0.0f;
    // An exact comparison: Shift together with Ctrl doesn't count. FrameControlsNow tests only the
    // Shift bit, so there the same keys do.
    g.shiftOnly = QApplication::queryKeyboardModifiers() == Qt::ShiftModifier;
}

int MainWindow::CurrentStartFromMode()
{
    // Mode 2 is the answer when the form has no combo box and when the current item's data isn't a
    // number.
    if (!form->cbCutOrigin)
        return 2;
    bool ok = false;
    const int mode = form->cbCutOrigin->currentData().toInt(&ok);
    return ok ? mode : 2;
}

// A two-button question with the second label chosen by the caller. defaultOk decides which of the
// two Enter takes.
bool AskConfirmBox(const QString &title, const QString &text, const QString &other, bool defaultOk)
{
    QMessageBox box(MainWindow::Instance());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    QPushButton *ok = box.addButton(QCoreApplication::translate("MainWindow", "&Ok"), QMessageBox::AcceptRole);
    QPushButton *second = box.addButton(other, QMessageBox::RejectRole);
    // Leaves 20 pixels beyond the size hint around a caller's label.
    second->setMinimumWidth(second->sizeHint().width() + 20);
    box.setDefaultButton(defaultOk ? ok : second);
    box.setEscapeButton(ok);
    box.setMinimumWidth(400);
    box.exec();
    return box.clickedButton() == ok;
}

bool MainWindow::AskConfirm(const QString &title, const QString &text, const QString &other,
                            bool defaultOk)
{
    // The leading :: matters. Without it the name would resolve to this member, which would call
    // itself without end.
    return ::AskConfirm(title, text, other, defaultOk);
}

bool MainWindow::SetCutSelected(bool on)
{
    // The old state is returned so that a caller can change the box for one operation and put it
    // back. Without the box the answer is false.
    const bool was = form->cbCutSelected && form->cbCutSelected->isChecked();
    if (form->cbCutSelected)
        form->cbCutSelected->setChecked(on);
    return was;
}

bool MainWindow::SetOptimizeCuts(bool on)
{
    // Works like SetCutSelected: sets the box and hands back what it was.
    const bool was = form->cbOptimize && form->cbOptimize->isChecked();
    if (form->cbOptimize)
        form->cbOptimize->setChecked(on);
    return was;
}

void MainWindow::RefreshHeightFields()
{
    // Stored heights are multiplied by the scale for display: 3 at a scale of 0.5 shows as 1.5.
    // Missing preferences or a missing project show as 0.
    const float scale = DistanceUnitScale > 0.0f ? DistanceUnitScale : 1.0f;
    const Prefs *prefs = Prefs::Singleton();
    const double support = prefs ? double(prefs->SupportHeight) * scale : 0.0;
    const double material = CurrentProject() ? double(CurrentProject()->materialHeight) * scale : 0.0;
    // Writes only a real difference. Setting a value that is merely rounded differently would emit
    // valueChanged and disturb a field for no change.
    if (form->sbSupportHeight && std::abs(form->sbSupportHeight->value() - support) > 0.0001)
        form->sbSupportHeight->setValue(support);
    if (form->sbMaterialHeight && std::abs(form->sbMaterialHeight->value() - material) > 0.0001)
        form->sbMaterialHeight->setValue(material);
}

// --- start and gate ---

bool MainWindow::ConfirmChecklist()
{
    // True means go on. With no device, the key off or an empty text there is nothing to confirm,
    // so the user is asked only when all three are present.
    const DeviceProfile *device = CurrentDevice();
    if (!device || !DeviceKey(device, "Checklist", false) || device->Checklist.isEmpty())
        return true;
    return AskYesNo(tr("Confirm Start"), device->Checklist, true, false);
}

bool MainWindow::PortStillToChoose(const DeviceProfile *device) const
{
    // Applies to serial devices only. The placeholder is looked for in the item's data as well as
    // its text, so either one marks the port as not chosen.
    return device && device->ConnectionType == ConnKind_Serial && form->cbSerialPort
           && (form->cbSerialPort->currentData().toString() == QLatin1String("(Choose)")
               || form->cbSerialPort->currentText() == QLatin1String("(Choose)"));
}

void MainWindow::StartJob()
{
    // Asked before the machine is looked at, so declining leaves everything untouched.
    if (!ConfirmChecklist())
        return;
    Protocol *p = CurrentProtocol();
    // Without a protocol these checks are skipped and the gate itself reports the missing device.
    // A protocol that isn't ready may still pass, provided its connection is ready and no port
    // remains to be chosen.
    if (p && !p->IsReady()) {
        if (!p->IsConnectionReady()) {
            TellUser(tr("No device found"),
                     tr("The laser does not appear to be connected to your computer.\nMake sure "
                        "it is plugged in, and any required drivers are installed."));
            return;
        }
        // A protocol that finds its port by itself isn't held up by the placeholder in the combo
        // box.
        if (!p->FindsPortItself() && PortStillToChoose(CurrentDevice())) {
            TellUser(tr("No communication port chosen"),
                     tr("Please choose a communication port to connect to\nin the drop down that "
                        "says '(Choose)' in the Laser window."));
            return;
        }
    }
    // An optional hook, run after the checks and before the job is built.
    if (fireOffBeforeJob)
        fireOffBeforeJob();
    // Has to come before the gate call: the refresh may change outputTransform, and the gate
    // copies it when it is filled.
    if (!gRotaryRefreshed) {
        gRotaryRefreshed = true;
        RefreshRotaryState(true);
    }
    JobGate(::JobGate::StartJob);
}

bool MainWindow::JobGate(int mode, CutPlan *plan)
{
    // A numeric field being edited commits its value when it loses the focus.
    if (form->ewEdit) {
        // Ends the canvas tool in progress, then moves the focus to the canvas and back. With the
        // focus already on the canvas the detour changes nothing.
        form->ewEdit->CancelTool();
        QWidget *focused = QApplication::focusWidget();
        form->ewEdit->setFocus();
        if (focused)
            focused->setFocus();
    }
    // Filled after the focus has moved, so a height just typed is already committed and goes into
    // the job.
    FillJobGate();
    ::JobGate &g = Jobs();
    if (!g.protocol)
        return g.Run(mode, plan); // says "No device selected"
    // Auto save stays off while the gate runs and is started again below whether the job succeeded
    // or not. An early return added in between would leave it off.
    StopAutoSaveTimer();
    const bool ok = g.Run(mode, plan);
    // The gate can drop cut-selected during the run. The check box follows, or the next fill would
    // switch it on again.
    if (g.turnedOffCutSelected && form->cbCutSelected)
        form->cbCutSelected->setChecked(false);
    StartAutoSaveTimer();
    return ok;
}

bool MainWindow::GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                              int mode, CutPlan *plan)
{
    // Builds a job from shapes and bounds the caller supplies, with fresh window state but without
    // the focus change and auto save pause of JobGate.
    FillJobGate();
    return Jobs().GenerateJob(shapes, bounds, mode, CurrentStartFromMode(), plan);
}

void MainWindow::SendMachineFile(bool upload)
{
    Protocol *p = CurrentProtocol();
    // Either kind of readiness is enough. The message appears only when the protocol is missing or
    // reports neither.
    if (!p || (!p->IsReady() && !p->IsConnectionReady())) {
        TellUser(tr("No device found"), tr("The laser does not appear to be connected to your computer"));
        return;
    }
    const QString type = p->GetJobFileType();
    int index = 0;
    QString folder;
    // The dialog starts in the folder kept with the device. With no device, folder stays empty.
    if (DeviceProfile *device = CurrentDevice())
        device->GetString("LastMachineFilePath", folder);
    const QString path = ChooseFile(tr("Open %1").arg(type),
                                    {::JobGate::JobFileFilter(type, p->GetJobFileExtensions())},
                                    index, folder, QString(), false);
    // No path means that no file was chosen, so nothing is sent.
    if (path.isEmpty())
        return;
    FillJobGate();
    Jobs().SendMachineFile(path, upload);
}

void MainWindow::SendGCodeText(const QByteArray &bytes, int flag, bool upload)
{
    Protocol *p = CurrentProtocol();
    if (!p || bytes.isEmpty())
        return;
    // Upload receives flag as a number, while sending reduces it to yes or no: a flag of 2 arrives
    // as 2 in the first case and as true in the second.
    if (upload)
        p->UploadJob(bytes, flag, 0);
    else
        p->SendJob(bytes, flag != 0, false);
}

// --- rotary and print and cut ---

void MainWindow::RefreshRotaryState(bool updateMirror)
{
    // Does nothing for a protocol without rotary support: neither the alignment actions nor the
    // mirror change.
    Protocol *p = CurrentProtocol();
    if (!p || !p->SupportsRotary())
        return;
    // Starts as false, which stands if the protocol leaves it unwritten.
    bool rotary = false;
    p->GetRotaryEnabled(rotary);
    const bool mirror = DeviceKey(CurrentDevice(), "mirrorRotaryOutput", false);
    if (rotary && (form->actionAlign_Output_to_Targets || form->actionAlign_Output_to_Targets_no_scaling)) {
        // The rotary is the only special output mode.
        if (form->actionAlign_Output_to_Targets)
            form->actionAlign_Output_to_Targets->setChecked(false);
        if (form->actionAlign_Output_to_Targets_no_scaling)
            form->actionAlign_Output_to_Targets_no_scaling->setChecked(false);
        // Runs after both actions are unchecked, so it finds no alignment wanted, resets the
        // transform and clears the indicators.
        UpdatePrintAndCutState();
    }
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->ShowRotaryOnMain && !prefs->SimpleMode && form->cbRotaryEnabled) {
        // The box only shows the machine's state here. Blocked signals keep this from being
        // handled as a click by the user.
        const QSignalBlocker block(form->cbRotaryEnabled);
        form->cbRotaryEnabled->setChecked(rotary);
    }
    // Comes last because UpdatePrintAndCutState above resets outputTransform and would wipe out a
    // mirror set earlier. The mirror needs both the rotary on and the device's mirror key.
    if (updateMirror)
        SetRotaryMirror(mirror && rotary);
}

void MainWindow::SetRotaryMirror(bool on)
{
    // Starts from identity, so turning the mirror off needs no further step and turning it on
    // twice doesn't mirror back.
    outputTransform = XForm::Identity;
    if (on) {
        if (form->actionAlign_Output_to_Targets && form->actionAlign_Output_to_Targets->isChecked())
            form->actionAlign_Output_to_Targets->setChecked(false);
        // Built from the work area's height at this moment. After a change of height the method
        // has to be called again for the mirror to match.
        outputTransform = ::JobGate::RotaryMirrorTransform(ProgramWorkArea().height);
    }
    if (form->lsLaserStatus)
        form->lsLaserStatus->SetMirrorOutput(on);
}

void MainWindow::UpdatePrintAndCutState()
{
    // Reset first, so both early returns below leave the output untransformed.
    outputTransform = XForm::Identity;
    QAction *scaled = form->actionAlign_Output_to_Targets;
    QAction *unscaled = form->actionAlign_Output_to_Targets_no_scaling;
    const bool scaledOn = scaled && scaled->isChecked();
    const bool unscaledOn = unscaled && unscaled->isChecked();
    if (!scaledOn && !unscaledOn) {
        if (DebugLogging)
            qInfo() << "Align output unchecked";
        if (form->lsLaserStatus)
            form->lsLaserStatus->SetIndicators(false, false);
        return;
    }
    const PrintCutRegistration &r = printCuts->Targets();
    // Alignment needs both targets. If one is missing the actions are unchecked again, so the menu
    // doesn't show an alignment that isn't applied.
    if (!r.firstValid || !r.secondValid) {
        if (DebugLogging)
            qInfo() << "Targets not valid";
        if (scaled)
            scaled->setChecked(false);
        if (unscaled)
            unscaled->setChecked(false);
        if (form->lsLaserStatus)
            form->lsLaserStatus->SetIndicators(false, false);
        return;
    }
    const DeviceProfile *device = CurrentDevice();
    // The process offset enters the alignment only when the device enables it; otherwise a default
    // point is passed.
    const Point2 offset = device && device->EnableProcessOffset
        ? Point2(device->ProcessOffsetX, device->ProcessOffsetY) : Point2();
    // The action without scaling wins if both are checked.
    const bool scale = scaledOn && !unscaledOn;
    outputTransform = ::JobGate::AlignmentTransform(r.firstCenter, r.secondCenter, r.firstActual,
                                                    r.secondActual, offset, scale);
    if (!unscaledOn && scaled)
        scaled->setChecked(true);
    if (form->lsLaserStatus)
        form->lsLaserStatus->SetIndicators(true, scale);
    // Alignment switches the start mode to 2, the same value CurrentStartFromMode falls back to.
    SetStartFromMode(2);
    qInfo() << "Print & Cut activated";
}

void MainWindow::SetStartFromMode(int mode)
{
    if (!form->cbCutOrigin)
        return;
    // A mode the combo box doesn't list gives -1, and the current choice stays.
    const int index = form->cbCutOrigin->findData(mode);
    if (index >= 0)
        form->cbCutOrigin->setCurrentIndex(index);
}

// --- the laser dock's buttons ---

bool MainWindow::IgnoresButtonsWhileAsleep() const
{
    const Prefs *prefs = Prefs::Singleton();
    // Takes effect only when the monitor sleeps and the preference asks for it. Without
    // preferences the click is honoured.
    if (MonitorAsleep() && prefs && prefs->IgnoreStartIfMonitorOff) {
        qInfo() << "Ignoring start button - monitor is off";
        return true;
    }
    return false;
}

void MainWindow::on_pbStart_clicked()
{
    if (IgnoresButtonsWhileAsleep())
        return;
    Protocol *p = CurrentProtocol();
    if (!p) {
        // A serial port not yet chosen can be the reason there is no protocol, so that case gets
        // the more helpful message.
        if (PortStillToChoose(CurrentDevice()))
            TellUser(tr("No communication port chosen"),
                     tr("Please choose a communication port to connect to\nin the drop down that "
                        "says '(Choose)' in the Laser window."));
        else
            TellNoDevice();
        return;
    }
    // Only a status line, not a box: a click while a job runs needs no answer.
    if (p->IsBusy()) {
        SetStatusText(tr("The laser is busy."), true);
        return;
    }
    if (MachineRefusesJob(*p))
        return;
    // The device's key decides if it is there. Without it a galvo has to frame first and other
    // machines start at once.
    bool frameFirst = DeviceKey(CurrentDevice(), "RequireFrameBeforeStart", p->IsGalvo());
    // Read for a galvo only. One with its rotary on skips the framing step and goes on towards
    // StartJob.
    bool rotary = false;
    if (p->IsGalvo())
        p->GetRotaryEnabled(rotary);
    if (frameFirst && !rotary) {
        // This click goes no further than the frame button's own path; StartJob below isn't
        // reached.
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

Protocol *MainWindow::ReadyForPauseOrStop(const char *logText) const
{
    // Shared checks of Pause and Stop. Null means the click is finished, and the caller has
    // nothing more to tell the user.
    if (IgnoresButtonsWhileAsleep())
        return nullptr;
    if (DebugLogging)
        qInfo() << logText;
    Protocol *p = CurrentProtocol();
    if (!p)
        TellNoDevice();
    else if (!p->IsReady())
        Instance()->SetStatusText(tr("The laser does not appear to be connected to your computer"), true);
    // Tested again because the branches above only report and don't return.
    return p && p->IsReady() ? p : nullptr;
}

void MainWindow::on_pbPause_clicked()
{
    Protocol *p = ReadyForPauseOrStop("Pause clicked");
    if (!p)
        return;
    // One button does both: it pauses a running job and, further down, resumes a paused one.
    if (!p->IsPaused()) {
        p->Pause();
        // Gives the machine a moment before its state is read back, so the label follows what
        // happened rather than what was asked. The window's thread is blocked meanwhile, so the
        // wait must stay short.
        QThread::msleep(100);
        if (p->IsPaused())
            ShowPauseLabel(false);
        else
            SetStatusText(tr("The laser did not pause: no job is running."), false);
        return;
    }
    // Only a galvo is held back here by an open door, and only when resuming.
    if (p->IsGalvo() && p->DoorOpen()) {
        TellUser(tr("Cannot resume with door open"),
                 tr("Please close door / check the door switch and try again"));
        return;
    }
    SetStatusText(QString(), false); // it may still say the door paused the job
    p->Resume();
    QThread::msleep(100);
    // The label returns to pause only once the machine reports that it is running again; otherwise
    // it keeps offering resume.
    if (!p->IsPaused())
        ShowPauseLabel(true);
}

void MainWindow::on_pbStop_clicked()
{
    Protocol *p = ReadyForPauseOrStop("Stop clicked");
    if (!p)
        return;
    // Stopping a paused job leaves nothing to resume, so the label goes back to pause.
    if (!PauseShowsPause())
        ShowPauseLabel(true);
    p->Stop();
}

::JobGate::FrameControls MainWindow::FrameControlsNow() const
{
    ::JobGate::FrameControls c = frameControls ? frameControls() : ::JobGate::FrameControls();
    // Read from the keyboard at this moment, and it replaces whatever the frameControls hook
    // supplied.
    c.shiftHeld = QApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    const DeviceProfile *device = CurrentDevice();
    Protocol *p = CurrentProtocol();
    // Framing with the beam needs both a protocol that can test fire and the device's key, which
    // counts as off when absent.
    c.frameWithFire = p && p->SupportsTestFire() && DeviceKey(device, "LaserFrame_Enable", false);
    return c;
}

bool MainWindow::FrameReady(bool openGalvoFraming)
{
    // True means the caller should now frame through the gate. False means either that a check
    // failed or that a galvo was dealt with here, so callers simply stop.
    Protocol *p = CurrentProtocol();
    if (!p) {
        TellNoDevice();
        return false;
    }
    if (p->IsBusy()) {
        SetStatusText(tr("The laser is busy."), true);
        return false;
    }
    if (MachineRefusesJob(*p))
        return false;
    if (!p->IsReady() && !p->IsConnectionReady()) {
        TellUser(tr("No device found"), tr("The laser does not appear to be connected to your computer"));
        return false;
    }
    // The gate is filled before the variable text is loaded, since that step works on the project
    // and settings the gate holds.
    FillJobGate();
    Jobs().LoadVariableText();
    if (p->IsGalvo()) {
        // openGalvoFraming decides only whether the dialog opens. A galvo gets false either way,
        // because it never uses the gate's own framing.
        if (openGalvoFraming)
            galvoJobs->RunGalvoFrameDialog(true, true, true, true);
        return false;
    }
    if (!gRotaryRefreshed) {
        gRotaryRefreshed = true;
        RefreshRotaryState(true);
    }
    return true;
}

void MainWindow::on_pbFrame_clicked()
{
    // On a galvo the work is done inside FrameReady, and this condition is then false.
    if (FrameReady(true))
        Jobs().FrameCurrentJob(FrameControlsNow());
}

void MainWindow::on_pbOFrame_clicked()
{
    Project *project = CurrentProject();
    // Tested ahead of the project, so a missing device is reported first even when the drawing is
    // empty.
    if (!CurrentProtocol()) {
        TellNoDevice();
        return;
    }
    if (!project || project->ShapeCount() == 0) {
        SetStatusText(tr("There is nothing to frame."), false);
        return;
    }
    // A galvo opens the same framing dialog as the plain frame button; the outline is traced only
    // on other machines.
    if (FrameReady(true))
        Jobs().FrameCurrentOutline(FrameControlsNow());
}

void MainWindow::on_pbSendFile_clicked()
{
    // The checklist guards sending as it does starting, and it is asked before the device is
    // checked.
    if (!ConfirmChecklist())
        return;
    Protocol *p = CurrentProtocol();
    if (!p) {
        TellNoDevice();
        return;
    }
    // A connection that is ready is enough, even if the protocol doesn't report itself ready.
    if (!p->IsReady() && !p->IsConnectionReady()) {
        TellUser(tr("No device found"), tr("The laser does not appear to be connected to your computer"));
        return;
    }
    if (!gRotaryRefreshed) {
        gRotaryRefreshed = true;
        RefreshRotaryState(true);
    }
    // The rotary refresh above has to be done by now, because JobGate copies outputTransform as it
    // begins.
    JobGate(::JobGate::SendJob);
}

void MainWindow::on_pbSaveToUFile_clicked()
{
    // No connection, door or checklist test here, unlike Start and Send. A missing protocol is
    // left for the gate to report.
    JobGate(::JobGate::SaveJob);
}
