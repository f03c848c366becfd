// The job preview behind the preview output of the job gate.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/state/AppState.h"
#include "ui/machine/PreviewDialog.h"

// Lets the user preview the planned job and start a job from it. A set runPreview callback
// replaces the dialog altogether. The result is an action from 1 to 3, or 0 for no start; the menu
// commands reach the preview and saving through JobGate.
int MainWindow::RunPreview(CutPlan &plan, const Point2 &anchor, qint32 position[3])
{
    if (runPreview)
        return runPreview(plan, anchor, position);
    PreviewDialog dialog(this);
    Protocol *protocol = App().CurrentProtocol;
    dialog.sendAllowed = protocol && protocol->SupportsControllerFiles();
    dialog.SetJob(&plan, anchor);
    dialog.exec();
    // The caller's position array is written only when a start is reported, so on 0 it must not be
    // read.
    if (!dialog.fromHere || dialog.action < 1 || dialog.action > 3)
        return 0;
    position[0] = dialog.planJob;
    position[1] = dialog.planPass;
    position[2] = dialog.planPrim;
    return dialog.action;
}

void MainWindow::on_actionPreview_triggered()
{
    JobGate(::JobGate::PreviewJob);
}

void MainWindow::on_actionSave_cut_file_triggered()
{
    JobGate(::JobGate::SaveJob);
}
