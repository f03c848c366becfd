// The controller state that allows no job.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"

bool MainWindow::MachineRefusesJob(Protocol &protocol)
{
    QString title, text;
    if (!Protocol::JobRefusal(protocol.GetMachineState(), &title, &text))
        return false;
    AskYesNo(title, text, false, true);
    return true;
}
