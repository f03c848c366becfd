#include "ui/canvas/tools/StandardTools.h"

#include "ui/canvas/tools/SelectionTool.h"

namespace {
template <class T> UITool *Make(EditWindow *canvas)
{
    return new T(canvas);
}
} // namespace

std::map<int, StandardToolFactory> StandardToolFactories()
{
    return {
        {1, &Make<SelectionTool>},
    };
}
