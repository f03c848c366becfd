#pragma once

#include "core/base/Prefetch.h"
#include "core/shapes/Shape.h"

#include <QVector>

// Walks over many shapes wait mostly for memory: each shape lies on its own cache lines,
// apart from its neighbours in the list. Asking for the lines of a shape some steps ahead
// lets those waits overlap.
constexpr int ShapePrefetchDistance = 16;

// The shape's first 128 bytes lie on these lines: the links, flags, bounds and transform
// that walks over many shapes read.
constexpr int ShapeFrontBytes = 128;

// The lines of the shape's first bytes; null is ignored.
template <int Bytes>
inline void PrefetchShapeBytes(const Shape *shape)
{
    const char *p = reinterpret_cast<const char *>(shape);
    if (!p)
        return;
    for (int at = 0; at + 1 < Bytes; at += 64)
        Prefetch(p + at);
    Prefetch(p + Bytes - 1);
}

// The lines of the shape's front fields (flags, links, bounds, transform); null is ignored.
inline void PrefetchShape(const Shape *shape) { PrefetchShapeBytes<ShapeFrontBytes>(shape); }

// The line or two of the shape's list links, flags, setting and parent; null is ignored.
inline void PrefetchShapeLinks(const Shape *shape) { PrefetchShapeBytes<64>(shape); }

// PrefetchShape for the entry distance steps after i, when there is one.
inline void PrefetchShapeAhead(const Shape *const *list, int count, int i)
{
    if (i + ShapePrefetchDistance < count)
        PrefetchShape(list[i + ShapePrefetchDistance]);
}
