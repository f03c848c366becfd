/*
 * Turns a mode number into a newly allocated tool bound to the canvas. Nothing is cached, so two
 * calls with the same mode give two separate objects.
 */
#include "ui/canvas/tools/ReshapeTools.h"

#include "ui/canvas/tools/FilletTool.h"
#include "ui/canvas/tools/QuadMapTools.h"
#include "ui/canvas/tools/ShapeMakerTool.h"
#include "ui/canvas/tools/SlotResizerTool.h"
#include "ui/canvas/tools/StartPointsTool.h"

UITool *CreateReshapeTool(int mode, EditWindow *canvas)
{
    switch (mode) {
    case 8: return new FilletTool(canvas);
    case 13: return new StartPointsTool(canvas);
    case 15: return new WarpTool(canvas);
    case 16: return new DeformTool(canvas);
    case 17: return new ShapeMakerTool(canvas);
    case 20: return new SlotResizerTool(canvas);
    default: return nullptr;
    }
}
