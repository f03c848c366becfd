#include "core/shapes/ShapeCompare.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/ShapeTreeIterator.h"

namespace {

// The three properties every shape has, read from their fields.
bool BaseMatches(const Shape *s, int index, const PropertyValue &value)
{
    switch (index) {
    case 0: return s->cutOrderPriority == value.intValue;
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

} // namespace

bool ShapesShareProperty(int propertyIndex, const PropertyValue &value,
                         const QVector<Shape *> &shapes)
{
    const bool base = propertyIndex >= 0 && propertyIndex <= 2;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (base ? !BaseMatches(s, propertyIndex, value) : !KindMatches(s, propertyIndex, value))
            return false;
        if (s->Type() != Shape::Type_Group)
            continue;
        if (!base)
            return false;
        ShapeTreeIterator it(static_cast<GroupShape *>(s)->children);
        for (bool more = it.Current() != nullptr; more; more = it.Next(true)) {
            if (!BaseMatches(it.Current(), propertyIndex, value))
                return false;
        }
    }
    return true;
}
