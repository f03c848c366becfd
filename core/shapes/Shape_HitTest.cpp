#include "core/shapes/Shape.h"

// Hit tests of the kinds that hand out a separate outline path: the outline takes the
// shape's full transform first, so that it answers in document coordinates.

bool Shape::HitTestRect(const Rect2 &, bool)
{
    return false; // wired to the outline path once PathShape is in
}

bool Shape::HitTestPoint(const Point2 &, float, PathShape **, bool)
{
    return false;
}

int Shape::CountPrimitivesDeep()
{
    return 0;
}
