// The status bar's labels, the status line, the protocol message queue and its drain into
// the console lines.
#include "ui/mainwindow/StatusController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

namespace {

const QColor kPromptColour(160, 255, 255);
const QColor kNoticeColour(192, 255, 192);

// The strip's state without a device (LaserStatus::SetState).
const int kStripDisconnected = 0;

} // namespace

// connectionLostText is translated in the "gcode_thread" context rather than this class's own,
// because DrainMessages() compares it whole with the incoming text.
StatusController::StatusController(WindowFrame &frame, WindowPanels &panels)
    : WindowController(frame), panelCtx(panels),
      connectionLostText(QCoreApplication::translate("gcode_thread", "Connection lost"))
{
}

// Must run before any status call: StatusLabel(), StatusText() and ShowCursorPosition()
// dereference labels[], which holds null until this fills it.
void StatusController::SetupStatusBar()
{
    QMainWindow &window = ctx.Window();
    for (int i = 0; i < 3; ++i) {
        labels[i] = new QLabel(&window);
        window.statusBar()->addWidget(labels[i], i == 0 ? 5 : (i == 1 ? 6 : 2));
    }
    labels[0]->setMinimumWidth(300);
}

void StatusController::QueueProtocolMessage(const QString &text, int kind)
{
    messages.PostMessage(text, kind);
}

void StatusController::DrainMessages()
{
    Protocol *protocol = App().CurrentProtocol;
    QLabel &statusLine = StatusLabel();
    // Without a protocol the lines still go to the console (a test, or a device just
    // released); with one, its console flag decides.
    const bool hasConsole = !protocol || protocol->HasConsole();
    // Only what is queued now: a thread that keeps posting cannot keep the window here.
    for (const ProtocolMessageQueue::Message &m : messages.TakeAll()) {
        // A protocol without a console gets its text into the status line whatever the kind; the
        // line is not recorded, no dock is raised and no help is offered.
        if (!hasConsole) {
            statusLine.setText(m.text);
            continue;
        }
        // In alarm the Laser dock with Unlock stays in front; the console still gets the line.
        const QPushButton *unlock = ctx.Form().pbUnlockAlarm;
        // isHidden() reports the button's own hidden flag, so a button in a dock that is itself
        // off screen still counts as offered.
        const bool unlockOffered = unlock && !unlock->isHidden();
        if (m.kind > ProtocolMsgCallback::Line && !(protocol && protocol->IsQuietError(m.text))
            && !unlockOffered)
            RaiseConsole();
        if (m.kind == ProtocolMsgCallback::StatusLine)
            statusLine.setText(m.text);
        AppendConsoleLine(m.text, m.kind > ProtocolMsgCallback::Line);
        const Prefs *prefs = Prefs::Singleton();
        if (!prefs || !messageHelp)
            continue;
        // The help opens from a 50 ms timer, once control is back in the event loop, so the
        // remaining messages are routed first. With this as the context, the call is dropped if
        // the controller is destroyed before then.
        if (prefs->ShowAlarm2Helper && m.text == QLatin1String("ALARM:2"))
            QTimer::singleShot(50, this, [this] { messageHelp->ShowAlarm2Help(); });
        else if (prefs->ShowConnectionLostHelper && m.text == connectionLostText)
            QTimer::singleShot(50, this, [this] { messageHelp->ShowConnectionLostHelp(); });
    }
}

void StatusController::AppendConsoleLine(const QString &text, bool error)
{
    consoleLines.append(text);
    if (consoleOutput)
        consoleOutput(text, error);
}

QString StatusController::StatusText() const
{
    return labels[1]->text();
}

void StatusController::SetStatusText(const QString &text, bool prompt)
{
    QLabel &label = StatusLabel();
    label.setText(text);
    QPalette palette = label.palette();
    // Only an unhighlighted label shows the normal colour. Saving it every time would break on a
    // second message: after a prompt, a notice would store (160, 255, 255) as normal and
    // ClearHighlitMessage() would leave the line cyan.
    if (!statusHighlighted)
        normalStatusColour = palette.color(QPalette::Window);
    palette.setBrush(QPalette::All, QPalette::Window, prompt ? kPromptColour : kNoticeColour);
    label.setAutoFillBackground(true);
    label.setPalette(palette);
    // repaint() draws at once instead of waiting for the event loop, so the message is visible
    // even if the caller goes on to block the GUI thread.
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
    // Say() gets the same text the label now shows; FollowMachineState() relies on that match to
    // tell whether its message still stands.
    machineMessage.Say(text, protocol ? StripState(*protocol, false) : kStripDisconnected, whenDone);
}

void StatusController::FollowMachineState(int state)
{
    if (machineMessage.Text().isEmpty())
        return;
    // Another message took the line: this one is no longer shown.
    if (StatusText() != machineMessage.Text()) {
        // Forgetting it keeps later state changes from clearing or replacing the newer message.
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
    // Plain text is left standing, so a caller can end a highlight without first checking what the
    // line shows.
    if (!statusHighlighted)
        return;
    QLabel &label = StatusLabel();
    label.clear();
    QPalette palette = label.palette();
    palette.setBrush(QPalette::All, QPalette::Window, normalStatusColour);
    label.setPalette(palette);
    ctx.Window().statusBar()->repaint();
    statusHighlighted = false;
}

void StatusController::ShowToolMessage(const QString &text, bool highlighted)
{
    QLabel &label = StatusLabel();
    if (text.isEmpty()) {
        // The prompt is taken away only if the label still shows it. With "Pick a point"
        // remembered and "Connection lost" on the line, the memory is emptied and the line stays.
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
    // Clearing must come first, since it empties the label along with the highlight; after
    // setText() it would wipe a new prompt.
    ClearHighlitMessage();
    label.setText(text);
}

QColor StatusController::StatusBackground() const
{
    return labels[1]->palette().color(QPalette::Window);
}

void StatusController::ShowMessage(const QString &title, const QString &text)
{
    AskYesNo(title, text, false, true);
}

void StatusController::SetDeviceStatusText(const QString &text)
{
    labels[1]->setText(text);
}

void StatusController::ShowCursorPosition(const QString &text)
{
    labels[0]->setText(text);
}

void StatusController::ShowPauseLabel(bool pause)
{
    ctx.Form().pbPause->setText(pause ? tr("Pause") : tr("Resume"));
    // Callers read this flag instead of comparing the button's translated text.
    pauseShowsPause = pause;
}

void StatusController::RaiseConsole()
{
    // The console dock registers itself under "DockState_Console" when it is built.
    if (QDockWidget *console = panelCtx.RegisteredDock(QStringLiteral("DockState_Console"))) {
        console->show();
        console->raise();
    }
}
