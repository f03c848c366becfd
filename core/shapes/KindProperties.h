#pragma once

#include "core/shapes/Shape.h"

#include <QCoreApplication>

#include <cfloat>

// One kind property of the parametric shapes (indices 3 and up), translated in its context.
struct KindPropertyRow
{
    const char *context;
    struct
    {
        const char *source;
        const char *comment; // the translation's disambiguation, "" for none
    } name;                  // QT_TRANSLATE_NOOP3, so lupdate finds it with its comment
    const char *description; // QT_TRANSLATE_NOOP or null
    int kind;
    qint32 minInt, maxInt, stepInt;
    float minFloat, maxFloat, stepFloat;
};

// The first kind property; width and height come first in every kind.
enum { KindProp_Width = 3, KindProp_Height = 4 };

inline void FillKindProperty(const KindPropertyRow &row, int index, ShapePropertyInfo &info)
{
    info.index = index;
    info.name = QCoreApplication::translate(row.context, row.name.source, row.name.comment);
    info.description = row.description
                           ? QCoreApplication::translate(row.context, row.description)
                           : QString();
    info.kind = row.kind;
    info.minInt = row.minInt;
    info.maxInt = row.maxInt;
    info.stepInt = row.stepInt;
    info.minFloat = row.minFloat;
    info.maxFloat = row.maxFloat;
    info.stepFloat = row.stepFloat;
    info.flag = 0;
}

// Shape::PropertyInfo of a kind whose rows start at index 3: the base answers 0 to 2,
// indices past the rows answer false.
template <int N>
bool KindPropertyInfo(const Shape &shape, const KindPropertyRow (&rows)[N], int index,
                      ShapePropertyInfo &info)
{
    if (index >= KindProp_Width && index < KindProp_Width + N) {
        FillKindProperty(rows[index - KindProp_Width], index, info);
        return true;
    }
    return index < KindProp_Width && shape.Shape::PropertyInfo(index, info);
}

// Width and height read as twice the stored halves; false for other indices.
inline bool GetHalfSize(int index, float halfX, float halfY, float &value)
{
    if (index == KindProp_Width)
        value = 2.0f * halfX;
    else if (index == KindProp_Height)
        value = 2.0f * halfY;
    else
        return false;
    return true;
}

// Stores half the given width or height; false for other indices.
inline bool SetHalfSize(int index, float value, float &halfX, float &halfY)
{
    if (index == KindProp_Width)
        halfX = value * 0.5f;
    else if (index == KindProp_Height)
        halfY = value * 0.5f;
    else
        return false;
    return true;
}
