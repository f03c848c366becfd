#include "core/document/Project.h"
#include "core/document/VersionStamp.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"

#include <QCoreApplication>

Project::Project()
    : AppVersion(ApplicationVersion())
{
    optimization.FromPrefs();
}

Project::~Project()
{
    ++Shape::editSerial;
    // Bitmaps let go of their images through the current project's registry: this one's,
    // while its shapes go.
    Project *&current = CurrentProject();
    Project *const previous = current == this ? nullptr : current;
    current = this;
    shapes.DeleteAll();
    current = previous;
    primPool.Clear();
    vertPool.Clear();
}

bool Project::AddShape(Shape *shape, bool count)
{
    return InsertShape(shape, count, LastShape());
}

bool Project::InsertShape(Shape *shape, bool count, Shape *after)
{
    // Linking a node that some list still holds would corrupt both lists and hand the shape
    // to two owners.
    if (!shape || shape == after || shape->parent || shape->next || shape->prev
        || shapes.head == shape)
        return false;
    if (after && after->parent)
        return false;
    // The path operations trust their indices; whoever made the shape checked them.
    Q_ASSERT_X(PathIndicesValid(shape), "Project::InsertShape",
               "a path whose prims name vertices it does not have");
    shapes.InsertAfter(after, shape);
    ++Shape::editSerial;
    if (count)
        shape->UpdateRefCounts(+1);
    modified = true;
    if (shape->cutSetting)
        shape->cutSetting->changed = true;
    return true;
}

CutSetting *Project::RemoveShape(Shape *shape, bool count)
{
    // A shape inside a group, or in no list of ours, is not ours to unlink.
    if (!shape || shape->parent || (shape != shapes.head && !shape->prev))
        return nullptr;
    shapes.Remove(shape);
    ++Shape::editSerial;
    if (count)
        shape->UpdateRefCounts(-1);
    modified = true;
    if (!shape->cutSetting)
        return nullptr;
    shape->cutSetting->changed = true;
    return shape->cutSetting;
}

bool Project::ContainsShape(const Shape *shape) const
{
    return shape && shapes.Contains(shape);
}

Shape *Project::FirstShape() const
{
    return static_cast<Shape *>(shapes.head);
}

Shape *Project::LastShape() const
{
    return static_cast<Shape *>(shapes.tail);
}

int Project::ShapeCount() const
{
    int count = 0;
    for (MinNode *n = shapes.head; n; n = n->next) {
        ++count;
        auto *shape = static_cast<Shape *>(n);
        if (shape->Type() == Shape::Type_Group)
            count += static_cast<GroupShape *>(shape)->CountDeep();
    }
    return count;
}

bool Project::IsEmpty() const
{
    return shapes.IsEmpty() && !modified && filePath.isEmpty();
}
