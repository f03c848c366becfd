// The window's heartbeat: the status and external input ticks and what they show on the
// laser dock.
#include "ui/mainwindow/StatusTickController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/DebugLog.h"
#include "core/state/AppState.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

namespace {

// Protocol::GetConnectionState's answers.
enum ConnectionState { Offline = 0, Online = 1 };
// The strip's states (LaserStatus::SetState): without a device, busy, framing.
const int kStripDisconnected = 0;
const int kStripBusy = 2;
const int kStripFraming = 3;

} // namespace

StatusTickController::StatusTickController(WindowFrame &frame, WindowDocument &document,
                                           WindowTools &tools, WindowStatus &status,
                                           WindowDevice &device, WindowMachine &machine,
                                           WindowLaserDock &laserDock, WindowPauseLabel &pause, WindowLocalCommands &commands)
    : WindowController(frame), docCtx(document), toolCtx(tools), statusCtx(status),
      deviceCtx(device), machineCtx(machine), laserDockCtx(laserDock), pauseCtx(pause), commandCtx(commands)
{
}

void StatusTickController::Start()
{
    timer.start(250, Qt::CoarseTimer, this);
}

void StatusTickController::Stop()
{
    timer.stop();
}

void StatusTickController::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId()) {
        WindowController::timerEvent(event);
        return;
    }
    StatusTick();
    // A crash keeps the log's last lines.
    FlushDebugLog();
}

void StatusTickController::StatusTick()
{
    if (toolCtx.PositionLaserExpired())
        toolCtx.SetToolMode(CanvasTool::Select);
    Ui_MainWindow &form = ctx.Form();
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol) {
        ShowStripState(kStripDisconnected);
        statusCtx.FollowMachineState(kStripDisconnected);
        // No device, no job time.
        form.lsLaserStatus->SetTimes(-1.0f, -1.0f);
        // The local commands are still served: a second copy hands its files over this way.
        commandCtx.ReadLocalCommands();
        return;
    }
    const bool busy = protocol->IsBusy();
    const int online = protocol->GetConnectionState();
    // A frame is no job: no share done and no job clock, only what the machine does. The
    // protocol takes it up a moment after it was handed over; one that never gets busy with
    // it has framed within a second.
    ::JobGate &gate = laserDockCtx.Jobs();
    if (!gate.FrameSent()) {
        framing = false;
    } else {
        if (!framing) {
            framing = true;
            frameSeenBusy = false;
            frameClock.start();
        }
        frameSeenBusy |= busy;
        if (!busy && (frameSeenBusy || frameClock.elapsed() > 1000)) {
            gate.ForgetFrame();
            framing = false;
        }
    }
    const float progress = framing ? -1.0f : protocol->GetProgress();
    const float elapsed = framing ? -1.0f : protocol->GetElapsedSeconds();
    const float remaining = framing ? -1.0f : protocol->GetRemainingSeconds();
    if (((!busy && online == Online) || online == Offline) && !pauseCtx.PauseShowsPause())
        pauseCtx.ShowPauseLabel(true);
    int state = LaserStatus::StateFor(online, busy, elapsed, protocol->IsGalvo(), protocol->IsPaused(),
                                      protocol->GetMachineState());
    if (framing && state == kStripBusy)
        state = kStripFraming;
    ShowStripState(state);
    statusCtx.FollowMachineState(state);
    UpdateLaserPanelsFromTick(*protocol, online, busy, progress, elapsed, remaining);
    statusCtx.DrainMessages();
    commandCtx.ReadLocalCommands();
}

void StatusTickController::ExternalInputTick()
{
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol)
        return;
    bool start = false;
    bool frame = false;
    if (!deviceCtx.ModalRunActive()) {
        // Both are read on every tick: reading consumes the latched press.
        start = protocol->ExternalStartPressed();
        frame = protocol->ExternalFramePressed();
    }
    if ((start || frame) && !QApplication::activeModalWidget()) {
        if (DebugLogging) {
            if (start)
                qCDebug(lcKerfXpert) << "External start triggered (main)";
            if (frame)
                qCDebug(lcKerfXpert) << "External frame triggered (main)";
        }
        QString warning;
        if (!CutSelectedChecked()) {
            if (!HasOutputLayer())
                warning = tr("Start Marking triggered, but no layers set to output.");
        } else if (docCtx.Core().Selection().IsEmpty()) {
            warning = tr("Start Marking triggered, but nothing selected.");
        }
        if (!warning.isEmpty()) {
            statusCtx.SetStatusText(warning, true);
            QTimer::singleShot(2000, this, [this] { statusCtx.ClearHighlitMessage(); });
            return;
        }
        if (frame)
            laserDockCtx.ClickFrame();
        else
            laserDockCtx.ClickStart();
        return;
    }
    if (protocol->IsPaused() && pauseCtx.PauseShowsPause()) {
        // The controller paused on its own.
        if (protocol->DoorOpen())
            statusCtx.StatusLabel().setText(tr("Door opened - automatically paused."));
        pauseCtx.ShowPauseLabel(false);
    }
}

// --- what the status tick and the external inputs do to the laser dock ---

void StatusTickController::ShowStripState(int state)
{
    ctx.Form().lsLaserStatus->SetState(state);
}

void StatusTickController::UpdateLaserPanelsFromTick(Protocol &protocol, int online, bool busy, float progress,
                                                 float elapsed, float remaining)
{
    Ui_MainWindow &form = ctx.Form();
    if (protocol.SupportsRotary())
        form.cbRotaryEnabled->setEnabled(online != Offline || !protocol.RotaryNeedsConnection());
    // The live speed and power overrides while a job of this program runs on a controller
    // that takes them.
    if (MoveLaserWidget *move = machineCtx.MovePanel()) {
        if (busy && progress >= 0.0f && protocol.HasOverrideControls())
            move->InitOverrides();
        else
            move->ShowMovePage();
    }
    form.lsLaserStatus->SetProgress(progress);
    form.lsLaserStatus->SetTimes(elapsed, remaining);
}

bool StatusTickController::CutSelectedChecked() const
{
    return ctx.Form().cbCutSelected->isChecked();
}

bool StatusTickController::HasOutputLayer()
{
    for (bool image : {false, true})
        for (const CutSetting *c : CutSettingTableCopy(image))
            if (c && c->priority >= 0 && c->doOutput && !c->IsTool())
                return true;
    return false;
}
