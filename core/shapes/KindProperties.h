#pragma once

#include "core/shapes/Shape.h"

#include <QCoreApplication>

#include <cfloat>

// One kind property of the parametric shapes (indices 3 and up), translated in its context.
struct KindPropertyRow
{
    const char *context;
    const char *name;
    const char *comment;     // translator comment, may be null
    const char *description; // may be null
    int kind;
    qint32 minInt, maxInt, stepInt;
    float minFloat, maxFloat, stepFloat;
};

inline void FillKindProperty(const KindPropertyRow &row, int index, ShapePropertyInfo &info)
{
    info.index = index;
    info.name = QCoreApplication::translate(row.context, row.name, row.comment);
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
