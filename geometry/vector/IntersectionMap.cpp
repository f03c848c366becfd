/*
 * Tests the outlines of the listed shapes against each other, pair by pair, and collects the
 * crossing partners per shape.
 */
#include "geometry/vector/IntersectionMap.h"

#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"

IntersectionMap BuildIntersectionMap(const QVector<Shape *> &shapes)
{
    // Fetched once per shape and kept index for index with shapes; null marks an entry to skip.
    QVector<PathShape *> outlines;
    outlines.reserve(shapes.size());
    for (Shape *s : shapes)
        outlines << (s && !s->IsGroup() ? s->OutlinePath() : nullptr);
    IntersectionMap map;
    map.reserve(shapes.size());
    for (int i = 0; i < shapes.size(); ++i) {
        // Creating the entry before the skip gives shapes without an outline their empty list.
        QVector<Shape *> &crossing = map[shapes[i]];
        if (!outlines[i])
            continue;
        for (int j = 0; j < shapes.size(); ++j)
            if (j != i && outlines[j] && outlines[i]->IntersectsPath(outlines[j]))
                crossing << shapes[j];
    }
    return map;
}
