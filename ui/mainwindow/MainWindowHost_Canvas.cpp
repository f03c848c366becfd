// What the canvas asks of the window: the editors of a double-clicked shape, the tools'
// prompts in the status line, the job origin's bounds and the long operations.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "core/prefs/Prefs.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/TextController.h"
#include "ui/mainwindow/ToolController.h"

void MainWindowHost::EditSelectedText(EditWindow &)
{
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->AlwaysTextDlg)
        texts->ShowEditTextDialog();
    else
        tools->SetToolMode(CanvasTool::Text);
}

void MainWindowHost::EditSelectedQrCode(EditWindow &)
{
    designTools->on_actionEdit_QR_Code_triggered();
}

void MainWindowHost::ShowToolMessage(EditWindow &, const QString &text, bool highlighted)
{
    status->ShowToolMessage(text, highlighted);
}

bool MainWindowHost::OutputBounds(Rect2 &bounds)
{
    return job->OutputBounds(bounds);
}

bool MainWindowHost::LongOperationRunning()
{
    return jobGate && jobGate->generating;
}
