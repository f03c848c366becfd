// The window's timers: the status tick and the external input poll (StatusController), the
// local commands.
#include "ui/mainwindow/MainWindow.h"

#include "core/platform/DebugLog.h"
#include "ui/mainwindow/CommandController.h"
#include "ui/mainwindow/StatusController.h"

#include <QTimerEvent>

void MainWindow::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == externalInputTimer && id) {
        status->ExternalInputTick();
        return;
    }
    if (id == statusTimer && id) {
        status->StatusTick();
        // A crash keeps the log's last lines.
        FlushDebugLog();
        return;
    }
    commands->ReadCommandData();
    QMainWindow::timerEvent(event);
}

void MainWindow::AppendConsoleLine(const QString &text, bool error)
{
    consoleLines.append(text);
    if (consoleOutput)
        consoleOutput(text, error);
}
