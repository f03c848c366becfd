/*
 * Fits the grid's origin, cell size and counts to the united bounds of a shape list.
 */
#include "core/shapes/UniformGrid.h"

#include "core/shapes/ShapeList.h"

bool UniformGrid::Layout(const QVector<Shape *> &shapes, int side)
{
    columns = rows = 0;
    Rect2 span;
    if (!ShapesBounds(shapes, span))
        return false;
    originX = span.x;
    originY = span.y;
    // The extra 1 keeps flat spans from giving zero-sized cells and the far edge inside the last
    // cell: width 99 with side 10 gives cells of 10, and 99 / 10 lands in column 9.
    cellWidth = (span.width + 1.0f) / float(side);
    cellHeight = (span.height + 1.0f) / float(side);
    columns = rows = side;
    return true;
}
