// The one modeless tool dialog of the window.
#include "ui/mainwindow/MainWindow.h"

#include "ui/design/GridArrayDialog.h"
#include "core/shapes/ShapeList.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionLinks.h"

#include <QDialog>
#include <QDockWidget>

// Runs a tool dialog beside a locked canvas and undoes the lock when it closes. Opening stops
// autosave, remembers the tool mode and switches to the dialog's own; the close handler restores
// these and then calls the optional callback. The array editor is a user of this path, with the
// central widget passed as the one to keep.
void MainWindow::OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                                const std::function<void(int)> &closed)
{
    if (!dialog)
        return;
    StopAutoSaveTimer();
    // Saved before SetToolMode overwrites toolMode, or closing would return to the dialog's own
    // mode.
    savedToolMode = toolMode;
    SetToolMode(mode);
    if (mode == 1)
        Canvas().CancelTool(); // no drag of the selection tool carries on
    if (moveDock) {
        if (auto *dock = findChild<QDockWidget *>(QStringLiteral("MoveLaserWidget"))) {
            dock->show();
            dock->raise();
        }
    }
    // While it is open the canvas keeps only its zoom keys in the pan tool.
    Canvas().SetViewOnlyLock(true);
    ShowModelessDialog(dialog, keep, [this, closed](int result) {
        SetToolMode(savedToolMode);
        Canvas().SetViewOnlyLock(false);
        StartAutoSaveTimer();
        if (closed)
            closed(result);
    });
}

void MainWindow::EditSelectedArray()
{
    bool inArray = false, mixed = false, arrayOnly = false;
    ArrayShape *array = nullptr;
    ClassifyArraySelection(core.Selection().Shapes(), inArray, mixed, arrayOnly, array);
    // A selection outside any array, or one without a single array to edit, opens nothing.
    if (!inArray || !array)
        return;
    if (makeGridArrayDialog) {
        OpenToolDialog(makeGridArrayDialog(this, array), 10, false, ToolDialogKeeps(false));
        return;
    }
    // The QPointer turns null if the dialog is deleted early, so the close handler never receives
    // a dangling pointer.
    QPointer<GridArrayDialog> dialog = new GridArrayDialog(this, true, array, core.Selection().Shapes());
    OpenToolDialog(dialog, 10, false, ToolDialogKeeps(false),
                   [this, dialog](int result) { actionGrid_Array_closed(dialog, result); });
}

QList<QWidget *> MainWindow::ToolDialogKeeps(bool moveDock) const
{
    QList<QWidget *> keep{form->centralWidget};
    if (moveDock)
        if (auto *dock = findChild<QDockWidget *>(QStringLiteral("MoveLaserWidget")))
            keep << dock;
    return keep;
}
