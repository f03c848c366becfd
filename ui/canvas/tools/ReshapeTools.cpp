#include "ui/canvas/tools/ReshapeTools.h"

#include "ui/canvas/tools/ShapeMakerTool.h"

UITool *CreateReshapeTool(int mode, EditWindow *canvas)
{
    switch (mode) {
    case 17: return new ShapeMakerTool(canvas);
    default: return nullptr;
    }
}
