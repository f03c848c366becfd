/*
 * Maps tool mode numbers to functions that create the matching canvas tool, so a caller can make
 * one by number without including its header.
 */
#include "ui/canvas/tools/StandardTools.h"

#include "ui/canvas/tools/AddTabsTool.h"
#include "ui/canvas/tools/DrawingTools.h"
#include "ui/canvas/tools/MeasureTools.h"
#include "ui/canvas/tools/NodeEditTool.h"
#include "ui/canvas/tools/NodeHighlightTool.h"
#include "ui/canvas/tools/SelectionTool.h"
#include "ui/canvas/tools/TextTool.h"

namespace {
// Gives each tool class a plain function whose address fits StandardToolFactory.
template <class T> UITool *Make(EditWindow *canvas)
{
    return new T(canvas);
}
} // namespace

std::map<int, StandardToolFactory> StandardToolFactories()
{
    // Modes 13 and 20 have no entry, so a lookup must allow for a miss.
    return {
        {1, &Make<SelectionTool>},
        {2, &Make<LineTool>},
        {3, &Make<RectTool>},
        {4, &Make<EllipseTool>},
        {5, &Make<PolygonTool>},
        {6, &Make<TextTool>},
        {9, &Make<QrCodeTool>},
        {11, &Make<NodeEditTool>},
        {12, &Make<NodeHighlightTool>},
        {14, &Make<TwoPointRotateTool>},
        {18, &Make<AddTabsTool>},
        {19, &Make<MeasureTool>},
    };
}
