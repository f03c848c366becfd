#pragma once

#include "core/shapes/PathShape.h"

#include <QVector>

#include <algorithm>
#include <functional>
#include <memory>

// Runs every operation of the path once, the editing ones on copies, so that a sanitizer run
// sees any read beyond the lists. The results are not checked. Dashes and pieces are a
// fraction of the path's length, so that their count stays small.
inline void WorkEveryPathOperation(PathShape &path)
{
    path.Bounds();
    path.SignedArea();
    // Some operations measure with the transform, some without: the longer length bounds both.
    const double length = std::max(path.Length(), path.Length(&XForm::Identity));
    const float unit = length > 0.0 && length < 1e30 ? float(length / 8.0) : 0.0f;
    path.IsClosed();
    path.ContainsPoint({1, 1});
    path.HitTestPoint({1, 1}, 0.5f, nullptr, true);
    path.HitTestRect(Rect2(-1, -1, 3, 3), true);
    std::unique_ptr<PathShape> other(path.Clone());
    path.ContainsPath(other.get());
    if (unit > 0.0f)
        std::unique_ptr<PathShape> dashes(path.Perforate(unit, unit / 2, 0.0f));
    QVector<Shape *> parts;
    path.SplitSubpaths(parts);
    qDeleteAll(parts);
    using Edit = std::function<void(PathShape &)>;
    const Edit edits[] = {
        [](PathShape &p) { p.JoinGaps(0.5f, true); },
        [](PathShape &p) { p.AddLeads(true, true, 1.0f, 30.0f, 1); },
        [](PathShape &p) { p.Rebuild(); },
        [](PathShape &p) { p.ReduceNodes(0.1f); },
        [](PathShape &p) { p.FitArcs(0.1f); },
        [unit](PathShape &p) {
            if (unit > 0.0f)
                p.SubdivideLines(unit);
        },
        [](PathShape &p) { p.Reverse(); },
    };
    for (const Edit &edit : edits) {
        std::unique_ptr<PathShape> copy(path.Clone());
        edit(*copy);
    }
}
