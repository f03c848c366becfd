#include "ui/mainwindow/MainWindow.h"

#include "core/shapes/ShapeList.h"
#include "geometry/vector/SlotResizer.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/SlotResizerTool.h"

// The window's side of the canvas tools: modes chosen without a tool action, the slot
// resizer the overlay draws, and the fillet radius.

bool MainWindow::ToolModeWithoutAction(int mode)
{
    // The selection tool, and tools other commands choose: two-point rotate and the slot
    // resizer overlay.
    return mode == 1 || mode == 14 || mode == 20;
}

void MainWindow::ToolChosen(EditWindow &canvas, int mode)
{
    if (mode != 20) {
        slotResizer.reset(); // no shapes kept for an overlay that is gone
        return;
    }
    auto *overlay = dynamic_cast<SlotResizerTool *>(canvas.Tool());
    if (!overlay)
        return;
    if (!slotResizer)
        slotResizer = std::make_shared<SlotResizer>();
    slotResizer->SetShapes(core.Selection().Shapes());
    slotResizer->Update();
    overlay->SetResizer(slotResizer.get());
}

SlotResizer *MainWindow::ToolSlotResizer()
{
    return slotResizer.get();
}

float MainWindow::FilletRadius()
{
    return filletRadius;
}

void MainWindow::SetFilletRadius(float millimetres)
{
    filletRadius = millimetres;
}

void MainWindow::SetToolPanelsValue(bool shown)
{
    filletRadiusShown = shown;
}
