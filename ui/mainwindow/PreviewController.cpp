// The job preview behind the preview output of the job gate.
#include "ui/mainwindow/PreviewController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/state/AppState.h"
#include "ui/machine/PreviewDialog.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>

void PreviewController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionPreview, &QAction::triggered, this, &PreviewController::on_actionPreview_triggered);
    connect(f.actionSave_cut_file, &QAction::triggered, this,
            &PreviewController::on_actionSave_cut_file_triggered);
    // The job gate reaches the preview through this hook. It captures this, so the controller has
    // to live for as long as the hook can be called.
    laserDockCtx.Jobs().preview = [this](CutPlan &plan, const Point2 &anchor, qint32 position[3]) {
        return RunPreview(plan, anchor, position);
    };
}

int PreviewController::RunPreview(CutPlan &plan, const Point2 &anchor, qint32 position[3])
{
    // A set runPreview takes over entirely: its result goes back as it is, without the range check
    // below.
    if (runPreview)
        return runPreview(plan, anchor, position);
    PreviewDialog dialog(Parent());
    Protocol *protocol = App().CurrentProtocol;
    // With no current protocol sending is off, but the preview still opens.
    dialog.sendAllowed = protocol && protocol->SupportsControllerFiles();
    dialog.SetJob(&plan, anchor);
    dialog.exec();
    // Any other way out of the dialog counts as no action. position is then left unwritten, so a
    // caller may read it only after a nonzero result.
    if (!dialog.fromHere || dialog.action < ::JobGate::StartJob || dialog.action > ::JobGate::SaveJob)
        return 0;
    position[0] = dialog.planJob;
    position[1] = dialog.planPass;
    position[2] = dialog.planPrim;
    return dialog.action;
}

void PreviewController::on_actionPreview_triggered()
{
    jobCtx.JobGate(::JobGate::PreviewJob);
}

void PreviewController::on_actionSave_cut_file_triggered()
{
    jobCtx.JobGate(::JobGate::SaveJob);
}
