#pragma once

#include "CoreGui/laser/ProtocolMessageQueue.h"
#include "ui/mainwindow/MachineMessage.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowPauseLabel.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowToolPrompt.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QString>

class Protocol;

// The window's heartbeat: the status tick, the external input poll, the protocol message
// queue and its drain, the highlighted status message and what the tick shows on the laser dock.
class StatusController : public WindowController, public WindowToolPrompt, public WindowPauseLabel
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowTools &toolCtx;
    WindowStatus &statusCtx;
    WindowPanels &panelCtx;
    WindowDevice &deviceCtx;
    WindowMachine &machineCtx;
    WindowLaserDock &laserDockCtx;

public:
    StatusController(WindowFrame &frame, WindowDocument &document, WindowTools &tools,
                     WindowStatus &status, WindowPanels &panels, WindowDevice &device,
                     WindowMachine &machine, WindowLaserDock &laserDock);

    // One tick of the 250 ms status timer and of the 50 ms external input poll, now.
    void StatusTick();
    void ExternalInputTick();
    // Queues a protocol message (any thread); the status tick routes it.
    void QueueProtocolMessage(const QString &text, int level);
    // Routes the messages queued up to now; later ones wait for the next drain.
    void DrainMessages();
    QString StatusText() const;
    // Shows text in the status label on the prompt (cyan) or notice (green) highlight.
    void SetStatusText(const QString &text, bool prompt);
    // A message about the machine: replaced when the laser strip's state changes, or by
    // whenDone once the run it announced is over (MachineMessage).
    void SetMachineStatusText(const QString &text, bool prompt, const QString &whenDone = QString());
    // Ends a highlighted status message, restoring the normal background.
    void ClearHighlitMessage();
    // A canvas tool's prompt: highlighted on the prompt colour, or plain; an empty text takes
    // the tool's last prompt away and leaves any other message standing.
    void ShowToolMessage(const QString &text, bool highlighted) override;
    bool StatusHighlighted() const { return statusHighlighted; }
    QColor StatusBackground() const;
    // pbPause reads "Pause" (true) or "Resume".
    void ShowPauseLabel(bool pause) override;
    bool PauseShowsPause() const override { return pauseShowsPause; }

private:
    void ShowStripState(int state);
    // The strip's state for the protocol now; paused as the caller read it.
    static int StripState(Protocol &protocol, bool paused);
    void FollowMachineMessage(int state);
    void UpdateLaserPanelsFromTick(Protocol &protocol, int online, bool busy, float progress,
                                   float elapsed, float remaining);
    bool CutSelectedChecked() const;
    static bool HasOutputLayer();
    void RaiseConsole();

    ProtocolMessageQueue messages;
    MachineMessage machineMessage;
    bool pauseShowsPause = true;
    // A frame was sent and the protocol is not done with it; whether it was seen busy with it.
    bool framing = false;
    bool frameSeenBusy = false;
    QElapsedTimer frameClock;
    bool statusHighlighted = false;
    QColor normalStatusColour;
    QString toolMessage; // the prompt a tool put up last, until it is taken away
    QString connectionLostText; // "Connection lost" of the G-code thread, translated once
};
