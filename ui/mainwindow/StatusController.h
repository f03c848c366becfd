#pragma once

#include "CoreGui/laser/ProtocolMessageQueue.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "ui/mainwindow/MachineMessage.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowMessageHelp.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowPauseLabel.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowToolPrompt.h"

#include <QCoreApplication>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class Protocol;
class QLabel;

// The status bar's labels, the status line and its highlight, the protocol message queue
// and its drain into the console lines, and the message boxes. The protocols post their
// messages here (any thread); the drain routes them on the GUI thread.
class StatusController : public WindowController,
                         public WindowStatus,
                         public ProtocolMsgCallback,
                         public WindowToolPrompt,
                         public WindowPauseLabel
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowPanels &panelCtx;

public:
    StatusController(WindowFrame &frame, WindowPanels &panels);

    // The help prompts the drain offers on "ALARM:2" and "Connection lost". Bound after
    // construction: their owner reports through this controller, which is made first.
    void Attach(WindowMessageHelp &help) { messageHelp = &help; }

    // The status bar's three labels: the cursor position, the status line and the mode.
    void SetupStatusBar();

    // Queues a protocol message (any thread); the status tick routes it.
    // The protocols' sink (any thread): the message joins the queue the drain routes.
    void QueueProtocolMessage(const QString &text, int kind);
    void PostMessage(const QString &text, int kind) override { QueueProtocolMessage(text, kind); }
    // Routes the messages queued up to now; later ones wait for the next drain.
    void DrainMessages() override;
    // Every console line as the drain and the controllers routed it, oldest first.
    QStringList ConsoleLines() const { return consoleLines; }
    // Every console line as it is routed, with its error flag (the console dock shows them).
    std::function<void(const QString &text, bool error)> consoleOutput;
    void AppendConsoleLine(const QString &text, bool error) override;
    ProtocolMsgCallback *MessageCallback() override { return this; }

    QString StatusText() const;
    // Shows text in the status label on the prompt (cyan) or notice (green) highlight.
    void SetStatusText(const QString &text, bool prompt) override;
    // A message about the machine: replaced when the laser strip's state changes, or by
    // whenDone once the run it announced is over (MachineMessage).
    void SetMachineStatusText(const QString &text, bool prompt, const QString &whenDone = QString()) override;
    void FollowMachineState(int state) override;
    // Ends a highlighted status message, restoring the normal background.
    void ClearHighlitMessage() override;
    // A canvas tool's prompt: highlighted on the prompt colour, or plain; an empty text takes
    // the tool's last prompt away and leaves any other message standing.
    void ShowToolMessage(const QString &text, bool highlighted) override;
    bool StatusHighlighted() const { return statusHighlighted; }
    QColor StatusBackground() const;
    void ShowMessage(const QString &title, const QString &text) override;

    QLabel &StatusLabel() override { return *labels[1]; }
    QLabel *ModeLabel() override { return labels[2]; }
    void SetDeviceStatusText(const QString &text) override;
    // The canvas cursor's position (the first label).
    void ShowCursorPosition(const QString &text);
    // pbPause reads "Pause" (true) or "Resume".
    void ShowPauseLabel(bool pause) override;
    bool PauseShowsPause() const override { return pauseShowsPause; }

private:
    // The strip's state for the protocol now; paused as the caller read it.
    static int StripState(Protocol &protocol, bool paused);
    void RaiseConsole();

    WindowMessageHelp *messageHelp = nullptr;
    QLabel *labels[3] = {nullptr, nullptr, nullptr};
    ProtocolMessageQueue messages;
    QStringList consoleLines;
    MachineMessage machineMessage;
    bool statusHighlighted = false;
    QColor normalStatusColour;
    bool pauseShowsPause = true;
    QString toolMessage; // the prompt a tool put up last, until it is taken away
    QString connectionLostText; // "Connection lost" of the G-code thread, translated once
};
