// The window's heartbeat: the status and external input ticks, the protocol message queue,
// the highlighted status message and what the tick shows on the laser dock.
#include "ui/mainwindow/StatusController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/document/CutSetting.h"
#include "core/document/MainWindowCore.h"
#include "core/document/LayerTables.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/DebugLog.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

const QColor kPromptColour(160, 255, 255);
const QColor kNoticeColour(192, 255, 192);

// Protocol::GetConnectionState's answers.
enum ConnectionState { Offline = 0, Online = 1 };
// The strip's states (LaserStatus::SetState): without a device, busy, framing.
const int kStripDisconnected = 0;
const int kStripBusy = 2;
const int kStripFraming = 3;

} // namespace

StatusController::StatusController(WindowFrame &frame, WindowDocument &document,
                                   WindowTools &tools, WindowStatus &status,
                                   WindowPanels &panels, WindowDevice &device,
                                   WindowMachine &machine, WindowLaserDock &laserDock)
    : WindowController(frame), docCtx(document), toolCtx(tools), statusCtx(status),
      panelCtx(panels), deviceCtx(device), machineCtx(machine), laserDockCtx(laserDock),
      connectionLostText(QCoreApplication::translate("gcode_thread", "Connection lost"))
{
}

void StatusController::StatusTick()
{
    if (toolCtx.PositionLaserExpired())
        toolCtx.SetToolMode(CanvasTool::Select);
    Ui_MainWindow &form = ctx.Form();
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol) {
        ShowStripState(kStripDisconnected);
        FollowMachineMessage(kStripDisconnected);
        // No device, no job time.
        form.lsLaserStatus->SetTimes(-1.0f, -1.0f);
        // The local commands are still served: a second copy hands its files over this way.
        statusCtx.ReadLocalCommands();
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
    if (((!busy && online == Online) || online == Offline) && !pauseShowsPause)
        ShowPauseLabel(true);
    int state = LaserStatus::StateFor(online, busy, elapsed, protocol->IsGalvo(), protocol->IsPaused(),
                                      protocol->GetMachineState());
    if (framing && state == kStripBusy)
        state = kStripFraming;
    ShowStripState(state);
    FollowMachineMessage(state);
    UpdateLaserPanelsFromTick(*protocol, online, busy, progress, elapsed, remaining);
    DrainMessages();
    statusCtx.ReadLocalCommands();
}

void StatusController::ExternalInputTick()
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
            SetStatusText(warning, true);
            QTimer::singleShot(2000, this, [this] { ClearHighlitMessage(); });
            return;
        }
        if (frame)
            laserDockCtx.ClickFrame();
        else
            laserDockCtx.ClickStart();
        return;
    }
    if (protocol->IsPaused() && pauseShowsPause) {
        // The controller paused on its own.
        if (protocol->DoorOpen())
            statusCtx.StatusLabel().setText(tr("Door opened - automatically paused."));
        ShowPauseLabel(false);
    }
}

void StatusController::QueueProtocolMessage(const QString &text, int level)
{
    messages.PostMessage(text, level);
}

void StatusController::DrainMessages()
{
    Protocol *protocol = App().CurrentProtocol;
    QLabel &statusLine = statusCtx.StatusLabel();
    // Without a protocol the lines still go to the console (a test, or a device just
    // released); with one, its console flag decides.
    const bool hasConsole = !protocol || protocol->HasConsole();
    // Only what is queued now: a thread that keeps posting cannot keep the window here.
    for (const ProtocolMessageQueue::Message &m : messages.TakeAll()) {
        if (!hasConsole) {
            statusLine.setText(m.text);
            continue;
        }
        // In alarm the Laser dock with Unlock stays in front; the console still gets the line.
        const QPushButton *unlock = ctx.Form().pbUnlockAlarm;
        const bool unlockOffered = unlock && !unlock->isHidden();
        if (m.kind > ProtocolMsgCallback::Line && !(protocol && protocol->IsQuietError(m.text))
            && !unlockOffered)
            RaiseConsole();
        if (m.kind == ProtocolMsgCallback::StatusLine)
            statusLine.setText(m.text);
        statusCtx.AppendConsoleLine(m.text, m.kind > ProtocolMsgCallback::Line);
        const Prefs *prefs = Prefs::Singleton();
        if (prefs && prefs->ShowAlarm2Helper && m.text == QLatin1String("ALARM:2"))
            QTimer::singleShot(50, this, [this] { statusCtx.ShowAlarm2Help(); });
        else if (prefs && prefs->ShowConnectionLostHelper && m.text == connectionLostText)
            QTimer::singleShot(50, this, [this] { statusCtx.ShowConnectionLostHelp(); });
    }
}

QString StatusController::StatusText() const
{
    return statusCtx.StatusLabel().text();
}

void StatusController::SetStatusText(const QString &text, bool prompt)
{
    QLabel &label = statusCtx.StatusLabel();
    label.setText(text);
    QPalette palette = label.palette();
    if (!statusHighlighted)
        normalStatusColour = palette.color(QPalette::Window);
    palette.setBrush(QPalette::All, QPalette::Window, prompt ? kPromptColour : kNoticeColour);
    label.setAutoFillBackground(true);
    label.setPalette(palette);
    ctx.Window().statusBar()->repaint();
    statusHighlighted = true;
}

int StatusController::StripState(Protocol &protocol, bool paused)
{
    return LaserStatus::StateFor(protocol.GetConnectionState(), protocol.IsBusy(),
                                 protocol.GetElapsedSeconds(), protocol.IsGalvo(), paused,
                                 protocol.GetMachineState());
}

void StatusController::SetMachineStatusText(const QString &text, bool prompt, const QString &whenDone)
{
    Protocol *protocol = App().CurrentProtocol;
    SetStatusText(text, prompt);
    machineMessage.Say(text, protocol ? StripState(*protocol, false) : kStripDisconnected, whenDone);
}

void StatusController::FollowMachineMessage(int state)
{
    if (machineMessage.Text().isEmpty())
        return;
    // Another message took the line: this one is no longer shown.
    if (StatusText() != machineMessage.Text()) {
        machineMessage.Forget();
        return;
    }
    switch (machineMessage.Follow(state)) {
    case MachineMessage::Step::Keep:
        break;
    case MachineMessage::Step::Clear:
        ClearHighlitMessage();
        break;
    case MachineMessage::Step::Sequel:
        SetStatusText(machineMessage.Text(), false);
        break;
    }
}

void StatusController::ClearHighlitMessage()
{
    if (!statusHighlighted)
        return;
    QLabel &label = statusCtx.StatusLabel();
    label.clear();
    QPalette palette = label.palette();
    palette.setBrush(QPalette::All, QPalette::Window, normalStatusColour);
    label.setPalette(palette);
    ctx.Window().statusBar()->repaint();
    statusHighlighted = false;
}

void StatusController::ShowToolMessage(const QString &text, bool highlighted)
{
    QLabel &label = statusCtx.StatusLabel();
    if (text.isEmpty()) {
        const bool showing = !toolMessage.isEmpty() && label.text() == toolMessage;
        toolMessage.clear();
        if (!showing)
            return;
        if (statusHighlighted)
            ClearHighlitMessage();
        else
            label.clear();
        return;
    }
    toolMessage = text;
    if (highlighted) {
        SetStatusText(text, true);
        return;
    }
    ClearHighlitMessage();
    label.setText(text);
}

QColor StatusController::StatusBackground() const
{
    return statusCtx.StatusLabel().palette().color(QPalette::Window);
}

// --- what the status tick and the external inputs do to the laser dock ---

void StatusController::ShowStripState(int state)
{
    ctx.Form().lsLaserStatus->SetState(state);
}

void StatusController::ShowPauseLabel(bool pause)
{
    ctx.Form().pbPause->setText(pause ? tr("Pause") : tr("Resume"));
    pauseShowsPause = pause;
}

void StatusController::UpdateLaserPanelsFromTick(Protocol &protocol, int online, bool busy, float progress,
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

bool StatusController::CutSelectedChecked() const
{
    return ctx.Form().cbCutSelected->isChecked();
}

void StatusController::RaiseConsole()
{
    // The console dock registers itself under "DockState_Console" when it is built.
    if (QDockWidget *console = panelCtx.RegisteredDock(QStringLiteral("DockState_Console"))) {
        console->show();
        console->raise();
    }
}

bool StatusController::HasOutputLayer()
{
    for (bool image : {false, true})
        for (const CutSetting *c : CutSettingTableCopy(image))
            if (c && c->priority >= 0 && c->doOutput && !c->IsTool())
                return true;
    return false;
}
