// The window's openers of the machine test and set-up dialogs.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "ui/machine/CenterFinderDialog.h"
#include "ui/machine/TaperWarpDialog.h"

QDialog *MainWindow::MakeCenterFinderDialog()
{
    auto *dialog = new CenterFinderDialog(this);
    dialog->pLaserComm = App().CurrentProtocol;
    dialog->moveLaserTo = [this](const Point2 &p) { MoveLaserTo(p); };
    return dialog;
}

void MainWindow::on_actionTaper_Warp_triggered()
{
    TaperWarpDialog dialog(this);
    if (!dialog.SetShapes(core.Selection().Shapes())) {
        AskYesNo(tr("Taper Warp"),
                 tr("Select the shapes to warp first: together they need a width and a height."),
                 false, true);
        return;
    }
    if (dialog.exec() == QDialog::Accepted) {
        if (std::unique_ptr<UndoNode> step = dialog.TakePreviewStep())
            ProgramUndoStack().Push(step.release());
    } else {
        dialog.DropPreview();
    }
}
