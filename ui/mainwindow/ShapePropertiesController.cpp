// The slot resizer dialog and the shape properties dock.
#include "ui/mainwindow/ShapePropertiesController.h"

#include "core/base/LaserEvent.h"
#include "core/document/MainWindowCore.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/SlotResizerDialog.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QMainWindow>
#include <QPointer>

void ShapePropertiesController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionResize_Slots, &QAction::triggered, this,
            &ShapePropertiesController::on_actionResize_Slots_triggered);
    connect(f.actionShow_Properties, &QAction::triggered, this,
            &ShapePropertiesController::on_actionShow_Properties_triggered);
}

void ShapePropertiesController::on_actionResize_Slots_triggered()
{
    QPointer<SlotResizerDialog> dialog = new SlotResizerDialog(Parent());
    dialog->SetSelection(docCtx.Core().Selection().Shapes());
    dialog->matchesChanged = [] { SendLaserEvent(LE_Redraw); };
    if (dialogCtx.ModelessDialog()) {
        delete dialog; // one modeless dialog at a time
        return;
    }
    // The slot resizer overlay draws the dialog's matches.
    dialogSlotResizer = &dialog->resizer;
    dialogCtx.OpenToolDialog(dialog, CanvasTool::SlotResizer, false, dialogCtx.ToolDialogKeeps(false),
                       [this, dialog](int result) { actionResize_Slots_closed(dialog, result); });
}

void ShapePropertiesController::actionResize_Slots_closed(SlotResizerDialog *dialog, int result)
{
    // The tool mode is back: no overlay reads the resizer any more.
    dialogSlotResizer = nullptr;
    if (dialog && result)
        dialog->ApplyResize();
}

void ShapePropertiesController::SetupShapeProperties()
{
    shapeProperties = new ShapePropertiesWidget(Parent());
    shapeProperties->selectionSource = [this] { return docCtx.Core().Selection().Shapes(); };
    // A dock that was hidden while the selection or its values changed catches up on showing.
    connect(shapeProperties, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (!visible || !propertiesStale)
            return;
        propertiesStale = false;
        LaserEvent forwarded(LE_SelectionChanged);
        shapeProperties->event(&forwarded);
    });
    ctx.Window().addDockWidget(Qt::RightDockWidgetArea, shapeProperties);
    shapeProperties->hide();
    panelCtx.RegisterDockState(QStringLiteral("DockState_ShapeProperties"), shapeProperties);
}

void ShapePropertiesController::ForwardToShapeProperties(int code)
{
    if (!shapeProperties)
        return;
    const bool forDock = code == LE_SelectionChanged || code == LE_ShapePropertiesChanged
                         || code == LE_DeviceOrUnitsChanged;
    // A hidden dock shows none of it: reading a large selection for it would only delay the
    // window.
    if (forDock && !shapeProperties->isVisible()) {
        propertiesStale = true;
        return;
    }
    if (code == LE_SelectionChanged || code == LE_ShapePropertiesChanged) {
        LaserEvent forwarded(code);
        shapeProperties->event(&forwarded);
    } else if (code == LE_DeviceOrUnitsChanged) {
        shapeProperties->RebuildProperties();
    }
}

void ShapePropertiesController::on_actionShow_Properties_triggered()
{
    if (!shapeProperties)
        return;
    shapeProperties->show();
    shapeProperties->raise();
}
