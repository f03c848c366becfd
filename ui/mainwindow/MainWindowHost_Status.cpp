// The window's timers: the status tick and the external input poll (StatusController), the
// local commands.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "core/platform/DebugLog.h"
#include "ui/mainwindow/CommandController.h"
#include "ui/mainwindow/StatusController.h"

#include <QTimerEvent>

bool MainWindowHost::TimerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == externalInputTimer && id) {
        status->ExternalInputTick();
        return true;
    }
    if (id == statusTimer && id) {
        status->StatusTick();
        // A crash keeps the log's last lines.
        FlushDebugLog();
        return true;
    }
    commands->ReadCommandData();
    return false;
}

void MainWindowHost::AppendConsoleLine(const QString &text, bool error)
{
    consoleLines.append(text);
    if (consoleOutput)
        consoleOutput(text, error);
}
