// The window's heartbeat: the status, external input and auto-save timers, the protocol
// message queue and the highlighted status message.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/DebugLog.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/CommandController.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/OutputModesController.h"

#include <QApplication>
#include <QDateTime>
#include <QDebug>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QTimerEvent>

namespace {

const QColor kPromptColour(160, 255, 255);
const QColor kNoticeColour(192, 255, 192);

} // namespace

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == externalInputTimer && id) {
        ExternalInputTick();
        return;
    }
    if (id == statusTimer && id) {
        StatusTick();
        // A crash keeps the log's last lines.
        FlushDebugLog();
        return;
    }
    commands->ReadCommandData();
    QMainWindow::timerEvent(event);
}

void MainWindow::StatusTick()
{
    if (positionLaserTimeout > 0 && positionLaserClock.isValid()
        && positionLaserClock.elapsed() > positionLaserTimeout)
        SetToolMode(1);
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol) {
        ShowStripState(0);
        // No device, no job time.
        form->lsLaserStatus->SetTimes(-1.0f, -1.0f);
        // The local commands are still served: a second copy hands its files over this way.
        commands->ReadCommandData();
        return;
    }
    const bool busy = protocol->IsBusy();
    const int online = protocol->GetConnectionState();
    const float progress = protocol->GetProgress();
    const float elapsed = protocol->GetElapsedSeconds();
    const float remaining = protocol->GetRemainingSeconds();
    if (((!busy && online == 1) || online == 0) && !pauseShowsPause)
        ShowPauseLabel(true);
    ShowStripState(LaserStatus::StateFor(online, busy, elapsed, protocol->IsGalvo(),
                                         protocol->IsPaused(), protocol->GetMachineState()));
    UpdateLaserPanelsFromTick(*protocol, online, busy, progress, elapsed, remaining);
    DrainMessages();
    commands->ReadCommandData();
}

void MainWindow::ExternalInputTick()
{
    Protocol *protocol = App().CurrentProtocol;
    if (!protocol)
        return;
    bool start = false;
    bool frame = false;
    if (!modalRunActive) {
        // Both are read on every tick: reading consumes the latched press.
        start = protocol->ExternalStartPressed();
        frame = protocol->ExternalFramePressed();
    }
    if ((start || frame) && !QApplication::activeModalWidget()) {
        if (DebugLogging) {
            if (start)
                qDebug() << "External start triggered (main)";
            if (frame)
                qDebug() << "External frame triggered (main)";
        }
        QString warning;
        if (!CutSelectedChecked()) {
            if (!HasOutputLayer())
                warning = tr("Start Marking triggered, but no layers set to output.");
        } else if (core.Selection().IsEmpty()) {
            warning = tr("Start Marking triggered, but nothing selected.");
        }
        if (!warning.isEmpty()) {
            SetStatusText(warning, true);
            QTimer::singleShot(2000, this, &MainWindow::ClearHighlitMessage_Slot);
            return;
        }
        if (frame)
            RunFrameButton();
        else
            RunStartButton();
        return;
    }
    if (protocol->IsPaused() && pauseShowsPause) {
        // The controller paused on its own.
        if (protocol->DoorOpen())
            statusLabels[1]->setText(tr("Door opened - automatically paused."));
        ShowPauseLabel(false);
    }
}

void MainWindow::QueueProtocolMessage(const QString &text, int level)
{
    messages.PostMessage(text, level);
}

void MainWindow::PostMessage(const QString &text, int kind)
{
    QueueProtocolMessage(text, kind);
}

void MainWindow::DrainMessages()
{
    Protocol *protocol = App().CurrentProtocol;
    // Without a protocol the lines still go to the console (a test, or a device just
    // released); with one, its console flag decides.
    const bool hasConsole = !protocol || protocol->HasConsole();
    // Only what is queued now: a thread that keeps posting cannot keep the window here.
    for (const ProtocolMessageQueue::Message &m : messages.TakeAll()) {
        if (!hasConsole) {
            statusLabels[1]->setText(m.text);
            continue;
        }
        if (m.kind > 0 && !(protocol && protocol->IsQuietError(m.text)))
            RaiseConsole();
        if (m.kind == ProtocolMsgCallback::StatusLine)
            statusLabels[1]->setText(m.text);
        AppendConsoleLine(m.text, m.kind > 0);
        const Prefs *prefs = Prefs::Singleton();
        if (prefs && prefs->ShowAlarm2Helper && m.text == QLatin1String("ALARM:2"))
            QTimer::singleShot(50, this, [this] { outputModes->ShowAlarm2Help(); });
        else if (prefs && prefs->ShowConnectionLostHelper && m.text == connectionLostText)
            QTimer::singleShot(50, this, [this] { outputModes->ShowConnectionLostHelp(); });
    }
}

void MainWindow::AppendConsoleLine(const QString &text, bool error)
{
    consoleLines.append(text);
    if (consoleOutput)
        consoleOutput(text, error);
}

QString MainWindow::StatusText() const
{
    return statusLabels[1]->text();
}

void MainWindow::SetStatusText(const QString &text, bool prompt)
{
    QLabel *label = statusLabels[1];
    label->setText(text);
    QPalette palette = label->palette();
    if (!statusHighlighted)
        normalStatusColour = palette.color(QPalette::Window);
    palette.setBrush(QPalette::All, QPalette::Window, prompt ? kPromptColour : kNoticeColour);
    label->setAutoFillBackground(true);
    label->setPalette(palette);
    statusBar()->repaint();
    statusHighlighted = true;
}

void MainWindow::ClearHighlitMessage_Slot()
{
    if (!statusHighlighted)
        return;
    QLabel *label = statusLabels[1];
    label->clear();
    QPalette palette = label->palette();
    palette.setBrush(QPalette::All, QPalette::Window, normalStatusColour);
    label->setPalette(palette);
    statusBar()->repaint();
    statusHighlighted = false;
}

bool MainWindow::StatusHighlighted() const
{
    return statusHighlighted;
}

QColor MainWindow::StatusBackground() const
{
    return statusLabels[1]->palette().color(QPalette::Window);
}
