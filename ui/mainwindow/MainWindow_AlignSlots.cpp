// The slot resizer dialog and the shape properties dock.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/LaserEvent.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/SlotResizerDialog.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QPointer>

// Opens the slot resizer on the current selection and applies it when the dialog closes with a
// nonzero result; while it is open, the canvas overlay reads the dialog's resizer through a shared
// pointer. The properties dock is made hidden, and laser codes are passed on to it.
void MainWindow::on_actionResize_Slots_triggered()
{
    QPointer<SlotResizerDialog> dialog = new SlotResizerDialog(this);
    dialog->SetSelection(core.Selection().Shapes());
    dialog->matchesChanged = [] { SendLaserEvent(LE_Redraw); };
    // Tested before the overlay's pointer is set, so that it isn't left aimed at the dialog
    // deleted here.
    if (ModelessDialog()) {
        delete dialog; // one modeless dialog at a time
        return;
    }
    // The slot resizer overlay draws the dialog's matches.
    dialogSlotResizer = &dialog->resizer;
    OpenToolDialog(dialog, CanvasTool::SlotResizer, false, ToolDialogKeeps(false),
                   [this, dialog](int result) { actionResize_Slots_closed(dialog, result); });
}

void MainWindow::actionResize_Slots_closed(SlotResizerDialog *dialog, int result)
{
    // The tool mode is back: no overlay reads the resizer any more.
    dialogSlotResizer = nullptr;
    // The dialog comes from a QPointer, which is null if the dialog was destroyed before this
    // call.
    if (dialog && result)
        dialog->ApplyResize();
}

void MainWindow::SetupShapeProperties()
{
    shapeProperties = new ShapePropertiesWidget(this);
    shapeProperties->selectionSource = [this] { return core.Selection().Shapes(); };
    addDockWidget(Qt::RightDockWidgetArea, shapeProperties);
    shapeProperties->hide();
    dockStates.insert(QStringLiteral("DockState_ShapeProperties"), shapeProperties);
}

void MainWindow::ForwardToShapeProperties(int code)
{
    if (!shapeProperties)
        return;
    // The panel gets only these two codes as events; a change of device or units rebuilds its rows
    // instead.
    if (code == LE_SelectionChanged || code == LE_ShapePropertiesChanged) {
        LaserEvent forwarded(code);
        shapeProperties->event(&forwarded);
    } else if (code == LE_DeviceOrUnitsChanged) {
        shapeProperties->RebuildProperties();
    }
}

void MainWindow::on_actionShow_Properties_triggered()
{
    if (!shapeProperties)
        return;
    shapeProperties->show();
    shapeProperties->raise();
}
