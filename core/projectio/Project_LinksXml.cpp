/*
 * Manages the numbers that stand for pointers between shapes in a saved project. Before a save,
 * shapes and arrays are numbered; during a read, numbers are registered and links wait in linkIds,
 * so a text may come before the path it follows. Once the shapes are in place, ResolveLinkIds and
 * ResolveArraySources turn the numbers into pointers, with CanLinkTo and CanRepeat as gatekeepers.
 * An older pairing scheme uses one static table that all projects share. None of these tables owns
 * the shapes it points to.
 */
#include "core/document/Project.h"

#include "core/projectio/ShapeLinksXml.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TextShape.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

std::vector<LegacyLinkRecord> &LinkTable()
{
    static std::vector<LegacyLinkRecord> table;
    return table;
}

// Connects both ends of a link. The caller has to check the pair with CanLinkTo first, as any
// owner that is not a text is treated as a bitmap. Edit_HasLinked on the owner is left to the
// caller.
void SetOwnerBits(Shape *owner, Shape *target)
{
    if (owner->Type() == Shape::Type_Text) {
        static_cast<TextShape *>(owner)->followedPath = target;
    } else {
        static_cast<BitmapShape *>(owner)->mask = target;
        owner->InvalidateAll();
    }
    target->owner = owner;
    target->editFlags |= Shape::Edit_Linked;
    owner->MarkOutlineDirty();
}

// Climbs the parent chain starting at the shape itself, so a shape counts as contained in itself.
bool Contains(Shape *ancestor, const Shape *shape)
{
    for (const Shape *s = shape; s; s = s->parent) {
        if (s == ancestor)
            return true;
    }
    return false;
}

} // namespace

// The result points into the vector: it holds until the next AppendLinkRecord or ResetLinkTable.
LegacyLinkRecord *FindLinkRecord(int number)
{
    for (LegacyLinkRecord &r : LinkTable()) {
        if (r.number == number)
            return &r;
    }
    return nullptr;
}

// Opens a record with the first shape that mentions the number; a later shape with the same number
// finds it and is paired with that one.
void AppendLinkRecord(Shape *first, int number)
{
    LinkTable().push_back({first, nullptr, number});
}

void ResetLinkTable()
{
    LinkTable().clear();
}

// Decides whether a text or bitmap may use the target. Null pointers and a shape paired with
// itself are refused.
bool CanLinkTo(const Shape *owner, const Shape *target)
{
    if (!owner || !target || owner == target)
        return false;
    if (owner->Type() != Shape::Type_Text && owner->Type() != Shape::Type_Bitmap)
        return false;
    // A path or mask is a plain outline: no text, image, code, model, array or group, and
    // nothing that follows or masks in turn, so no chain can close on itself.
    switch (target->Type()) {
    case Shape::Type_Path:
    case Shape::Type_Ellipse:
    case Shape::Type_Rect:
    case Shape::Type_Polygon:
        break;
    default:
        return false;
    }
    if (target->editFlags & Shape::Edit_HasLinked)
        return false;
    // A target serves one owner. The same owner is let through, so resolving a link that is
    // already in place succeeds again.
    if (target->owner && target->owner != owner)
        return false;
    return !Contains(const_cast<Shape *>(owner), target)
           && !Contains(const_cast<Shape *>(target), owner);
}

// Leaves arrayIds and the waiting array sources alone; those have their own life cycle.
void Project::ResetSaveIds()
{
    shapeIds.clear();
    shapesById.clear();
    linkIds.clear();
}

// Shapes at either end of a link are numbered from 0 in leaf order, and others use up no number:
// for plain Rect, linked Text, linked Path the Text gets 0 and the Path 1. The caller receives a
// copy of the table.
std::map<const Shape *, int> Project::AssignShapeIds()
{
    ResetSaveIds();
    int next = 0;
    for (Shape *shape : LeafShapes(true)) {
        if (shape->editFlags & (Shape::Edit_Linked | Shape::Edit_HasLinked))
            shapeIds[shape] = next++;
    }
    return shapeIds;
}

void Project::AssignArrayIds()
{
    arrayIds.clear();
    int next = 0;
    for (Shape *shape : LeafShapes(false)) {
        if (shape->Type() == Shape::Type_Array)
            arrayIds[static_cast<ArrayShape *>(shape)] = next++;
    }
}

// If two shapes bring the same number, lookups by number find the later one, while both keep their
// entry in shapeIds.
void Project::RegisterShapeId(Shape *shape, int number)
{
    shapeIds[shape] = number;
    shapesById[number] = shape;
}

// Has to run while the shape still exists, since it reads the type and a group's leaves.
// Afterwards the tables treated here hold no pointer to the shape or those leaves.
void Project::ForgetReadShape(Shape *shape)
{
    std::vector<Shape *> gone{shape};
    if (shape->Type() == Shape::Type_Group) {
        const std::vector<Shape *> inner = static_cast<GroupShape *>(shape)->CollectLeaves();
        gone.insert(gone.end(), inner.begin(), inner.end());
    }
    for (Shape *s : gone) {
        shapeIds.erase(s);
        // This map is keyed by number, so the shape has to be searched for by value; erase returns
        // the next valid position.
        for (auto it = shapesById.begin(); it != shapesById.end();)
            it = it->second == s ? shapesById.erase(it) : std::next(it);
        linkIds.erase(std::remove_if(linkIds.begin(), linkIds.end(),
                                     [s](const std::pair<Shape *, int> &e) { return e.first == s; }),
                      linkIds.end());
        for (auto &entry : arraySourcesById)
            entry.second.erase(std::remove(entry.second.begin(), entry.second.end(), s),
                               entry.second.end());
        arraysRead.erase(std::remove(arraysRead.begin(), arraysRead.end(), s), arraysRead.end());
        if (s->Type() == Shape::Type_Array)
            arrayIds.erase(static_cast<ArrayShape *>(s));
        RemoveShapeLink(s);
    }
}

void Project::ResolveLinkIds()
{
    for (const auto &entry : linkIds) {
        Shape *owner = entry.first;
        // Set before the lookup: an owner whose number is not found keeps the flag without getting
        // a target, whereas a refused target clears it.
        owner->editFlags |= Shape::Edit_HasLinked;
        const auto it = shapesById.find(entry.second);
        if (it == shapesById.end())
            continue;
        Shape *target = it->second;
        if (!CanLinkTo(owner, target)) {
            owner->editFlags &= quint8(~Shape::Edit_HasLinked);
            loadWarnings.append(
                QCoreApplication::translate("Project", "A %1 refers to a shape it cannot use "
                                                       "(number %2); the link was dropped.")
                    .arg(owner->TypeName())
                    .arg(entry.second));
            continue;
        }
        SetOwnerBits(owner, target);
    }
}

// Handles owners that carry the flag but have no save number, taking the target from LinkedShape
// instead of from linkIds.
void Project::RestoreShapeLinks(MinNode *first)
{
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if ((shape->editFlags & Shape::Edit_HasLinked) && !shapeIds.count(shape)) {
            Shape *partner = LinkedShape(shape);
            if (partner && CanLinkTo(shape, partner))
                SetOwnerBits(shape, partner);
        }
        if (shape->Type() == Shape::Type_Group)
            RestoreShapeLinks(static_cast<GroupShape *>(shape)->children.head);
    }
}

void Project::ResolveArraySources()
{
    for (ArrayShape *array : arraysRead) {
        const auto id = arrayIds.find(array);
        if (id == arrayIds.end())
            continue;
        // Two steps: the array gives its number, and the number gives the shapes that named it. An
        // array numbered 3 receives what was collected under 3.
        const auto it = arraySourcesById.find(id->second);
        if (it == arraySourcesById.end() || it->second.empty())
            continue;
        QVector<Shape *> sources;
        for (Shape *s : it->second) {
            if (array->CanRepeat(s))
                sources.append(s);
            else
                loadWarnings.append(QCoreApplication::translate(
                    "Project", "An array cannot repeat one of its sources; it was left out."));
        }
        if (!sources.isEmpty())
            array->AddSources(sources);
    }
    // Emptied so that a second call does not add the same sources again.
    arraysRead.clear();
}
