#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowPauseLabel.h"
#include "ui/mainwindow/context/WindowLocalCommands.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QElapsedTimer>

class Protocol;
class QTimerEvent;

// The window's heartbeat: the 250 ms status tick and the external input poll, and what
// they show on the laser dock (the strip's state, progress and times, the pause button).
class StatusTickController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowTools &toolCtx;
    WindowStatus &statusCtx;
    WindowDevice &deviceCtx;
    WindowMachine &machineCtx;
    WindowLaserDock &laserDockCtx;
    WindowPauseLabel &pauseCtx;
    WindowLocalCommands &commandCtx;

public:
    StatusTickController(WindowFrame &frame, WindowDocument &document, WindowTools &tools,
                         WindowStatus &status, WindowDevice &device, WindowMachine &machine,
                         WindowLaserDock &laserDock, WindowPauseLabel &pause, WindowLocalCommands &commands);

    // The status timer, from the first project to the window's close.
    void Start();
    void Stop();
    // One tick of the 250 ms status timer and of the 50 ms external input poll, now.
    void StatusTick();
    void ExternalInputTick();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void ShowStripState(int state);
    void UpdateLaserPanelsFromTick(Protocol &protocol, int online, bool busy, float progress,
                                   float elapsed, float remaining);
    bool CutSelectedChecked() const;
    static bool HasOutputLayer();

    QBasicTimer timer;
    // A frame was sent and the protocol is not done with it; whether it was seen busy with it.
    bool framing = false;
    bool frameSeenBusy = false;
    QElapsedTimer frameClock;
};
