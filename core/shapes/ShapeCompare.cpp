/*
 * Answers several property queries over a list of shapes, striking out a query at the first shape
 * that fails it. Indices 0 to 2 are compared with the shape's fields; other indices go through the
 * shape's own property lookup, where the kind must match before the value is read. Only the first
 * sort is followed into groups.
 */
#include "core/shapes/ShapeCompare.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeTreeIterator.h"

namespace {

// The three properties every shape has, read from their fields.
bool BaseMatches(const Shape *s, int index, const PropertyValue &value)
{
    switch (index) {
    case 0: return s->cutOrderPriority == value.intValue;
    // The query holds a percentage and the field a fraction: 50 matches a stored 0.5. The
    // comparison is exact, without tolerance.
    case 1: return s->powerScale == value.floatValue / 100.0f;
    default: return s->IsLocked() == (value.intValue != 0);
    }
}

bool KindMatches(const Shape *s, int index, const PropertyValue &value)
{
    if (index >= s->PropertyCount())
        return false;
    ShapePropertyInfo info;
    if (!s->PropertyInfo(index, info) || info.kind != value.kind)
        return false;
    switch (info.kind) {
    case ShapePropertyInfo::Bool:
    case ShapePropertyInfo::Int: {
        int v = 0;
        return s->GetIntProperty(index, v) && v == value.intValue;
    }
    case ShapePropertyInfo::Float:
    case ShapePropertyInfo::Length: {
        float v = 0.0f;
        return s->GetFloatProperty(index, v) && v == value.floatValue;
    }
    default: return true;
    }
}

// The shape (and, for a base property, every shape inside a group) has the value.
bool ShapeHasProperty(Shape *s, int index, const PropertyValue &value)
{
    const bool base = index >= 0 && index <= 2;
    if (base ? !BaseMatches(s, index, value) : !KindMatches(s, index, value))
        return false;
    if (s->Type() != Shape::Type_Group)
        return true;
    if (!base)
        return false;
    // The group's own field has already matched here, so an empty group answers by that alone.
    ShapeTreeIterator it(static_cast<GroupShape *>(s)->children);
    for (bool more = it.Current() != nullptr; more; more = it.Next(true)) {
        if (!BaseMatches(it.Current(), index, value))
            return false;
    }
    return true;
}

} // namespace

std::vector<bool> ShapesShareProperties(const std::vector<PropertyQuery> &queries,
                                        const QVector<Shape *> &shapes)
{
    std::vector<bool> shared(queries.size(), true);
    size_t left = queries.size();
    for (Shape *s : shapes) {
        if (!left)
            break;
        if (!s)
            continue;
        for (size_t q = 0; q < queries.size(); ++q) {
            // Testing shared[q] first keeps left from dropping twice for one query. If the first
            // shape refutes both of two queries, left reaches 0 and the other shapes are not
            // visited.
            if (shared[q] && !ShapeHasProperty(s, queries[q].index, queries[q].value)) {
                shared[q] = false;
                --left;
            }
        }
    }
    return shared;
}
