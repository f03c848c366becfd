#include "core/shapes/Shape.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

// Kinds that hand out a separate outline path answer through it; the outline takes the
// shape's full transform first so that it answers in document coordinates.

bool Shape::HitTestRect(const Rect2 &rect, bool includeHidden)
{
    PathShape *path = OutlinePath();
    if (!path)
        return false;
    if (static_cast<Shape *>(path) != this)
        path->SetXForm(FullTransform());
    return path->HitTestRect(rect, includeHidden);
}

bool Shape::HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit, bool includeHidden)
{
    PathShape *path = OutlinePath();
    if (!path)
        return false;
    if (static_cast<Shape *>(path) != this)
        path->SetXForm(FullTransform());
    return path->HitTestPoint(pt, tolerance, hit, includeHidden);
}

int Shape::CountPrimitivesDeep()
{
    if (Type() == Type_Group) {
        int count = 0;
        const GroupShape *group = static_cast<const GroupShape *>(this);
        for (MinNode *n = group->children.head; n; n = n->next)
            count += static_cast<Shape *>(n)->CountPrimitivesDeep();
        return count;
    }
    const PathShape *path = OutlinePath();
    return path ? path->prims.size() : 0;
}
