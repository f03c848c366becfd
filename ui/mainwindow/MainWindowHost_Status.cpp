// The window's timers: the external input poll (StatusTickController), the local commands.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "ui/mainwindow/CommandController.h"
#include "ui/mainwindow/StatusTickController.h"

#include <QTimerEvent>

bool MainWindowHost::TimerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == externalInputTimer && id) {
        statusTicks->ExternalInputTick();
        return true;
    }
    commands->ReadLocalCommands();
    return false;
}
