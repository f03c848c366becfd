#include "ui/mainwindow/MainWindow.h"

#include "core/base/DisplayUnits.h"
#include "core/shapes/ShapeList.h"
#include "geometry/vector/SlotResizer.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/SlotResizerTool.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ShapePropertiesController.h"

#include <QAction>
#include <QLabel>
#include <QToolBar>

// The window's side of the canvas tools: modes chosen without a tool action, the slot
// resizer the overlay draws, and the fillet radius.

bool MainWindow::ToolModeWithoutAction(int mode)
{
    // The selection tool, and tools other commands choose: the QR code tool, the node
    // highlight of the optimise dialog, two-point rotate, warp, deform, the shape maker, the
    // slot resizer overlay and the path tree view.
    switch (mode) {
    case CanvasTool::Select:
    case CanvasTool::QrCode:
    case CanvasTool::NodeHighlight:
    case CanvasTool::TwoPointRotate:
    case CanvasTool::Warp:
    case CanvasTool::Deform:
    case CanvasTool::ShapeMaker:
    case CanvasTool::SlotResizer:
    case CanvasTool::PathTree:
        return true;
    default: return false;
    }
}

void MainWindow::ToolChosen(EditWindow &canvas, int mode)
{
    if (mode != CanvasTool::SlotResizer) {
        slotResizer.reset(); // no shapes kept for an overlay that is gone
        return;
    }
    auto *overlay = dynamic_cast<SlotResizerTool *>(canvas.Tool());
    if (!overlay)
        return;
    if (SlotResizer *dialogSlotResizer = properties->DialogSlotResizer()) {
        overlay->SetResizer(dialogSlotResizer); // the open dialog's matches
        return;
    }
    if (!slotResizer)
        slotResizer = std::make_shared<SlotResizer>();
    slotResizer->SetShapes(core.Selection().Shapes());
    slotResizer->Update();
    overlay->SetResizer(slotResizer.get());
}

SlotResizer *MainWindow::ToolSlotResizer()
{
    SlotResizer *dialogSlotResizer = properties->DialogSlotResizer();
    return dialogSlotResizer ? dialogSlotResizer : slotResizer.get();
}

void MainWindow::SetupFilletRadius()
{
    QToolBar *bar = form->tbBoolTools;
    if (!bar)
        return;
    lblRadius = new QLabel(tr("Radius:"), bar);
    lblRadius->setObjectName(QStringLiteral("lblRadius"));
    sbRadius = new QNumEntry(bar);
    sbRadius->setObjectName(QStringLiteral("sbRadius"));
    sbRadius->setAlignment(Qt::AlignCenter);
    sbRadius->SetRange(-1000, 1000, 1, 1, 0);
    sbRadius->SetRange(-40, 40, 0.125f, 3, 1);
    radiusActions[0] = bar->addWidget(lblRadius);
    radiusActions[1] = bar->addWidget(sbRadius);
    UpdateFilletRadiusUnits();
    SetFilletRadius(10.0f);
    SetToolPanelsValue(false);
}

void MainWindow::UpdateFilletRadiusUnits()
{
    if (!sbRadius)
        return;
    SetSpinBoxUnits(sbRadius, DisplayUnitsMetricDistance() ? 0 : 1);
}

float MainWindow::FilletRadius()
{
    return sbRadius ? sbRadius->ValueInUnits() : 0.0f;
}

void MainWindow::SetFilletRadius(float millimetres)
{
    if (sbRadius)
        sbRadius->SetValueInUnits(millimetres, 0);
}

void MainWindow::SetToolPanelsValue(bool shown)
{
    filletRadiusShown = shown;
    for (QAction *a : radiusActions)
        if (a)
            a->setVisible(shown);
}
