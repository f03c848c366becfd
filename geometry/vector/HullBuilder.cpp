/*
 * Computes a convex hull by sorting the points from right to left and building two chains, out to
 * the smallest x and back again. Points gather first, from raw vertices or from shapes converted
 * to paths, and Compute then turns them into a closed list mapped through output. CommitOutline
 * runs that sequence on a selection and puts the result into the document as an undoable path. Bad
 * coordinates are refused before anything is pushed.
 */
#include "geometry/vector/HullBuilder.h"

#include "core/platform/DebugLog.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Twice the signed area of the triangle a, b, c: positive when c lies left of the direction a to
// b, 0 when the three are in line. For (0,0), (1,0), (0,1) it is 1. Working in double limits
// cancellation between large float coordinates.
double IsLeft(const Point2 &a, const Point2 &b, const Point2 &c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

void AddConverted(HullBuilder &hull, Shape *s)
{
    if (s->IsGroup()) {
        for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = GroupShape::NextSibling(c))
            AddConverted(hull, c);
        return;
    }
    if (s->Type() != Shape::Type_Path) {
        AppendToDebugLog("Convex hull found a non-group / non-path shape\n");
        return;
    }
    // Only vertex positions are taken, so curve handles do not widen the hull.
    hull.AddPoints(static_cast<PathShape *>(s)->verts);
}

} // namespace

// output goes back to identity here, so a caller sets it after Init.
void HullBuilder::Init()
{
    hull.clear();
    points.clear();
    output = XForm::Identity;
}

void HullBuilder::AddPoints(const VertexArray &verts)
{
    for (const Vert &v : verts)
        points.append(v.pos);
}

bool HullBuilder::Compute()
{
    hull.clear();
    error.clear();
    // The sort's order is undefined with a NaN in it.
    const auto bad = std::remove_if(points.begin(), points.end(), [](const Point2 &p) {
        return !std::isfinite(p.x) || !std::isfinite(p.y);
    });
    // The bad points are gone from the input by now, so a second call would work on the remaining
    // ones.
    if (bad != points.end()) {
        points.erase(bad, points.end());
        error = QCoreApplication::translate("Hull", "Some points have invalid coordinates.");
        return false;
    }
    const int n = points.size();
    if (n == 0)
        return true;
    // Equal points are interchangeable, so the order is fully defined.
    std::sort(points.begin(), points.end(), [](const Point2 &a, const Point2 &b) {
        return a.x != b.x ? a.x > b.x : a.y > b.y;
    });
    const QVector<Point2> &p = points;
    // After both loops p[0..a] share the largest x and p[b..n-1] the smallest. For (4,3), (4,0),
    // (0,5), (0,1) that gives a = 1 and b = 2, and the hull becomes (4,3), (0,5), (0,1), (4,0),
    // (4,3).
    int a = 0;
    while (a + 1 < n && p[a + 1].x == p[0].x)
        ++a;
    int b = n - 1;
    while (b > 0 && p[b - 1].x == p[n - 1].x)
        --b;
    // All points share one x: the hull runs to the lowest point and back, or is the same point
    // twice when they coincide.
    if (a == n - 1) {
        hull.append(p[0]);
        if (p[a].y != p[0].y)
            hull.append(p[a]);
        hull.append(p[0]);
    } else {
        hull.append(p[0]);
        for (int i = a + 1; i <= b; ++i) {
            // Points on or below the line from p[0] to p[b] cannot belong to the upper chain. p[b]
            // itself has to pass, since it ends the chain.
            if (IsLeft(p[0], p[b], p[i]) >= 0 && i < b)
                continue;
            // Popping on 0 as well as on right turns drops points in the middle of a straight
            // edge.
            while (hull.size() >= 2 && IsLeft(hull[hull.size() - 2], hull.last(), p[i]) <= 0)
                hull.removeLast();
            hull.append(p[i]);
        }
        if (b != n - 1)
            hull.append(p[n - 1]);
        // The return chain may pop its own points only; without this floor it could eat into the
        // finished upper chain.
        const int floor = hull.size();
        for (int i = b - 1; i >= a; --i) {
            if (IsLeft(p[n - 1], p[a], p[i]) >= 0 && i > a)
                continue;
            while (hull.size() > floor && IsLeft(hull[hull.size() - 2], hull.last(), p[i]) <= 0)
                hull.removeLast();
            hull.append(p[i]);
        }
        // With a = 0 the loop has just appended p[0] itself; otherwise it stopped at p[a] and the
        // closing point is still due.
        if (a != 0)
            hull.append(p[0]);
    }
    // Mapping comes last, so a mirroring output reverses the direction in which the hull runs.
    for (Point2 &q : hull)
        q = output.Map(q);
    return true;
}

void HullBuilder::AddShape(Shape *shape, float tolerance)
{
    if (!shape)
        return;
    // The converted shape is temporary: its points are copied out and it is deleted on return.
    std::unique_ptr<Shape> paths(Shape::ToPaths(shape, tolerance));
    if (paths)
        AddConverted(*this, paths.get());
}

QString HullBuilder::UndoName()
{
    return QStringLiteral("Commputed Hull");
}

PathShape *HullBuilder::CommitOutline(const QVector<Shape *> &selection, const XForm &output,
                                      float tolerance, CutSetting *layer, UndoStack &stack,
                                      QString *error)
{
    if (selection.isEmpty())
        return nullptr;
    auto refuse = [error](const QString &text) -> PathShape * {
        if (error)
            *error = text;
        return nullptr;
    };
    if (!std::all_of(selection.begin(), selection.end(), HasFiniteCoordinates))
        return refuse(QCoreApplication::translate("Hull",
                                                  "A shape to outline has invalid coordinates."));
    HullBuilder hull;
    for (Shape *s : selection)
        hull.AddShape(s, tolerance);
    hull.output = output;
    if (!hull.Compute())
        return refuse(hull.error);
    // The hull repeats its first point at the end; the closing line stands for it.
    QVector<Point2> corners = hull.hull;
    if (corners.size() > 1 && corners.last() == corners.first())
        corners.removeLast();
    // One distinct point leaves a single corner here and yields no path. Two corners pass and give
    // a line there and back, prims 0 to 1 and 1 to 0.
    if (corners.size() < 2)
        return nullptr;
    auto *path = new PathShape;
    path->cutSetting = layer;
    const int n = corners.size();
    for (const Point2 &p : corners) {
        Vert v;
        v.pos = p;
        v.in = v.out = Point2(1.0f, 0.0f);
        path->verts.append(v);
    }
    for (int i = 0; i < n; ++i)
        path->prims.append({PRIM_LINE, i, (i + 1) % n});
    path->InvalidateAll();
    path->FitArcs(tolerance * 1.5f);
    // The scope joins both pushes into one undo step and closes on return. The path is added
    // before it is selected.
    UndoGroupScope group(stack, UndoName());
    stack.Push(new UndoImportShape(path, UndoName(), nullptr));
    stack.Push(new UndoChangeSelection(path));
    return path;
}
