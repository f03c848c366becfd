/*
 * Finds where shapes cross a primitive of a path, and uses the crossings to cut a piece out of the
 * path or to lengthen one of its open ends. CollectCrossings does the geometry for both and files
 * hits under the primitive's index, with the parameter along it. TrimSegment picks the crossings
 * on either side of the click, and ApplyTrim removes the stretch between them from a clone that
 * then replaces the path through undo commands. ExtendPathEnd sends a ray out of the end, takes
 * the nearest crossing and hands its commands to the caller. Crossings are measured in document
 * space, but the path is edited in shape space.
 */
#include "ui/canvas/tools/PathTrim.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/geometry/CubicBezier.h"
#include "core/geometry/DebugFlag.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoVertexEdit.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/NodeHitTests.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace {

void DebugLine(const QString &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

float CurveTolerance()
{
    return OutputTolerance() * 0.25f;
}

bool Degenerate(const PathShape &p, int prim)
{
    return Point2::NearlyEqual(p.StartPoint(prim), p.EndPoint(prim));
}

// A primitive in document space: two points for a line, four for a cubic.
struct DocPrim
{
    bool cubic = false;
    CubicBezier c; // a line uses p0 and p3
    Rect2 box;
};

// Maps the control points rather than sampled points, so a parameter found on the mapped curve
// also holds on the stored one. ApplyTrim depends on this when it splits the unmapped cubic at
// that parameter.
DocPrim MapPrim(const PathShape &p, const XForm &xf, int i)
{
    DocPrim d;
    const Prim &pr = p.prims[i];
    const Vert &a = p.verts[pr.start];
    const Vert &b = p.verts[pr.end];
    d.cubic = pr.kind == PRIM_CUBIC;
    d.c.p0 = xf.Map(a.pos);
    d.c.p3 = xf.Map(b.pos);
    if (d.cubic) {
        d.c.c1 = xf.Map(a.out);
        d.c.c2 = xf.Map(b.in);
    }
    Rect2::SetFromCorners(d.box, d.c.p0, d.c.p3);
    // With the handles included the box encloses the whole curve, which the overlap test in
    // CollectFromPath needs in order not to drop a crossing.
    if (d.cubic) {
        Rect2::Include(d.box, d.c.c1);
        Rect2::Include(d.box, d.c.c2);
    }
    return d;
}

// Tests one mapped primitive against every primitive of the cutter and appends the crossings, each
// with its parameter on the trimmed primitive and not on the cutter. Returns how many were added.
// With literal set, the box test is left out and every pair is calculated.
int CollectFromPath(PathShape *cutter, bool cutterIsTrimmed, const DocPrim &a, int prim,
                    std::vector<Crossing> &list, bool literal)
{
    const float tol = CurveTolerance();
    // Wide enough for the open-end allowance and the routines' own slack.
    const float margin = TrimMargin + tol + 0.001f;
    const XForm xf = cutter->FullTransform();
    const int n = cutter->prims.size();
    const bool open = !cutter->IsClosed();
    int added = 0;
    QVector<Point2> points;
    QVector<float> params;
    for (int j = 0; j < n; ++j) {
        // A primitive is not tested against itself; where a cubic crosses itself is found
        // separately in TrimSegment.
        if ((cutterIsTrimmed && j == prim) || Degenerate(*cutter, j))
            continue;
        const DocPrim b = MapPrim(*cutter, xf, j);
        if (!literal && !Rect2::IntersectsExpanded(a.box, b.box, margin))
            continue;
        points.clear();
        params.clear();
        if (a.cubic && b.cubic) {
            CubicBezier::IntersectCubic(a.c, b.c, tol, points, params, 0.0f, 1.0f);
        } else if (!a.cubic && b.cubic) {
            IntersectLineCubic(a.c.p0, a.c.p3, b.c, points, params);
            // Here the cubic is the cutter, so the parameters returned belong to the wrong curve.
            // They are replaced by each point's projection on the trimmed line. In the next branch
            // the cubic is the one being trimmed and its parameters are kept.
            params.resize(points.size());
            for (int k = 0; k < points.size(); ++k)
                PointLineProjection(points[k], a.c.p0, a.c.p3, params[k]);
        } else if (a.cubic && !b.cubic) {
            IntersectLineCubic(b.c.p0, b.c.p3, a.c, points, params);
        } else {
            const Point2 &a0 = a.c.p0, &a1 = a.c.p3, &b0 = b.c.p0, &b1 = b.c.p3;
            // Lines that share an end point exactly, such as neighbours in one path, meet there
            // without crossing. Counting that corner would make every corner of the path a place
            // to cut.
            if (a0 == b0 || a0 == b1 || a1 == b0 || a1 == b1)
                continue;
            Point2 x;
            if (!LineIntersection(a0, a1, b0, b1, x))
                continue;
            float s = 0.0f;
            PointLineProjection(x, b0, b1, s);
            const float length = Point2::Length(b1 - b0);
            float lo = 0.0f, hi = 1.0f;
            // An open cutter that stops just short still cuts: the allowance reaches past its free
            // end. Dividing by the length turns the distance into a parameter, so an allowance of
            // 0.1 on a line of length 20 would give lo = -0.005.
            if (open && length > 0.0f) {
                if (j == 0)
                    lo = -TrimMargin / length;
                else if (j == n - 1)
                    hi = 1.0f + TrimMargin / length;
            }
            if (s < lo || s > hi)
                continue;
            float t = 0.0f;
            PointLineProjection(x, a0, a1, t);
            // The allowance applies to the cutter alone; on the trimmed line the crossing must lie
            // between the ends.
            if (t < 0.0f || t > 1.0f)
                continue;
            points.append(x);
            params.append(t);
        }
        for (int k = 0; k < points.size(); ++k) {
            list.push_back({prim, params[k], points[k]});
            ++added;
        }
    }
    return added;
}

} // namespace

// Returns the number of crossings added under table[prim]. A primitive that is neither line nor
// cubic adds nothing. The cutter's kind decides which outline is tested, and kinds not listed in
// the switch do not cut.
int CollectCrossings(Shape *cutter, PathShape *trimmed, int prim, CrossingTable &table,
                     bool literal)
{
    const Prim &p = trimmed->prims[prim];
    if (p.kind != PRIM_LINE && p.kind != PRIM_CUBIC)
        return 0;
    const DocPrim a = MapPrim(*trimmed, trimmed->FullTransform(), prim);
    std::vector<Crossing> &list = table[prim];
    switch (cutter->Type()) {
    case Shape::Type_Path:
        return CollectFromPath(static_cast<PathShape *>(cutter), cutter == trimmed, a, prim, list,
                               literal);
    case Shape::Type_Ellipse:
    case Shape::Type_Rect:
    case Shape::Type_Text:
    case Shape::Type_Polygon: {
        PathShape *outline = cutter->OutlinePath();
        // The outline is a different object from the trimmed path, so no primitive is left out as
        // being the trimmed one.
        return outline ? CollectFromPath(outline, false, a, prim, list, literal) : 0;
    }
    case Shape::Type_Group: {
        // The flat paths carry the group's transforms in their points.
        QVector<Shape *> paths;
        cutter->CollectPathsWith(paths, CurveTolerance(), XForm::Identity);
        int added = 0;
        for (Shape *s : paths) {
            // The collected paths belong to this loop and are freed one by one. That is possible
            // because a crossing holds an index, a parameter and a point, with no pointer to the
            // cutter.
            const std::unique_ptr<Shape> owned(s);
            added += CollectCrossings(s, trimmed, prim, table, literal);
        }
        return added;
    }
    default:
        return 0;
    }
}

namespace {

// Describes the stretch to remove, from the start cut through the click to the end cut.
// startIndex, endIndex and clicked are places in sorted, not primitive numbers. On a closed run
// the end may come before the start, which means that the stretch passes through the seam.
struct TrimInput
{
    PathShape *path = nullptr;
    std::vector<int> sorted; // the run, ascending
    int clicked = -1;        // index in sorted
    float startT = 0, endT = 0;
    Point2 startPoint, endPoint; // document
    int startIndex = -1, endIndex = -1;
    int startPrim = -1, endPrim = -1; // floor of the two cut positions
    bool closed = false;
};

// Works on a clone, so each return of false leaves the path as it was. It marks the primitives
// wholly inside the cut, shortens or splits the two that hold the cut points, rebuilds the
// primitive list and then pushes the replacement.
bool ApplyTrim(TrimInput &in)
{
    if (in.startIndex < 0 || in.endIndex < 0) {
        DebugLine(QStringLiteral("Invalid prim index: %1 | %2").arg(in.startIndex).arg(in.endIndex));
        return false;
    }
    // The same cut on both sides (a closed path crossed once). Equal parameters on different
    // primitives are two cuts, as on a rectangle crossed through its middle.
    if (in.startT == in.endT && in.startPrim == in.endPrim) {
        DebugLine(QStringLiteral("Two identical offsets invalid"));
        return false;
    }
    PathShape *path = in.path;
    const std::vector<int> &run = in.sorted;
    const int runLength = int(run.size());
    const XForm &inverse = path->InverseXForm();
    const Point2 H = inverse.Map(in.startPoint);
    const Point2 I = inverse.Map(in.endPoint);

    std::unique_ptr<PathShape> clone(path->Clone());
    PathShape &c = *clone;
    const int E = run[size_t(in.startIndex)];
    const int G = run[size_t(in.endIndex)];
    const int K = in.clicked >= 0 ? run[size_t(in.clicked)] : -1;
    int endIndex = in.endIndex;
    // Unrolls a cut through the seam so that the loop below can count upwards. In a run of four
    // with start 3 and end 1, the end becomes 5, and i = 4 gives 4 % 4 = 0, so primitive 0 is
    // deleted.
    if (in.closed && endIndex < in.startIndex)
        endIndex += runLength;

    std::set<int> deleted;
    // Both cuts lie on one primitive and the click on another, so the removed stretch goes round
    // the loop. With cuts at 2.25 and 2.75 and a click at 0.5, only a part of primitive 2 can
    // survive and all others of the run go.
    if (E == G && E != K) {
        for (int p : run)
            if (p != E)
                deleted.insert(p);
    } else {
        for (int i = in.startIndex + 1; i < endIndex; ++i)
            deleted.insert(run[size_t(i % runLength)]);
    }
    // This goes over the whole path, not only the run, and removes primitives without length. E
    // and G are spared because the code below still edits them.
    for (int p = 0; p < c.prims.size(); ++p)
        if (p != E && p != G && Degenerate(c, p))
            deleted.insert(p);

    auto newVert = [&](const Point2 &pos) {
        Vert v;
        v.pos = pos;
        v.out = Point2(1, 0);
        v.in = Point2(1, 0);
        v.flag = 0;
        c.verts.append(v);
        return c.verts.size() - 1;
    };
    // New prims go right after the prim they come from, so that the list stays in path order.
    std::vector<std::pair<int, Prim>> inserted;
    // Both curves are copied before any vertex is moved. E and G can share a vertex, so reading G
    // after E has been shortened would split a distorted curve.
    const CubicBezier cubicE = PrimCubic(c.verts[c.prims[E].start], c.verts[c.prims[E].end]);
    const CubicBezier cubicG = PrimCubic(c.verts[c.prims[G].start], c.verts[c.prims[G].end]);
    int firstKept = G; // the prim that starts the kept stretch of a closed run

    Prim &e = c.prims.At(E);
    if (E == G) {
        const bool atStart = Point2::NearlyEqual(c.verts.At(e.start).pos, H);
        const bool atEnd = Point2::NearlyEqual(c.verts.At(e.end).pos, I);
        if (e.kind == PRIM_CUBIC) {
            if (atStart && atEnd) {
            } else if (atStart) {
                // The split gives seven points: 0 to 3 are the first part, 3 to 6 the second, and
                // 3 is shared. Keeping the second part therefore takes 3, 4 and 5, and keeping the
                // first takes 1, 2 and 3.
                const auto s = CubicBezier::SplitAt(cubicE, in.endT);
                c.verts.At(e.start).pos = s[3];
                c.verts.At(e.start).out = s[4];
                c.verts.At(e.end).in = s[5];
            } else if (atEnd) {
                const auto s = CubicBezier::SplitAt(cubicE, in.startT);
                c.verts.At(e.start).out = s[1];
                c.verts.At(e.end).pos = s[3];
                c.verts.At(e.end).in = s[2];
            } else if (E != K) {
                // The middle piece is kept, from the end cut to the start cut. The second split
                // works on the left part, whose parameters run from 0 to 1 again: with cuts at
                // 0.75 and 0.25 it splits at 0.25 / 0.75, one third.
                CubicBezier left, right, mid, piece;
                CubicBezier::SplitAt(cubicE, in.startT, left, right);
                CubicBezier::SplitAt(left, in.startT > 0 ? in.endT / in.startT : 0.0f, mid, piece);
                c.verts.At(e.start).pos = I;
                c.verts.At(e.start).out = piece.c1;
                c.verts.At(e.end).pos = H;
                c.verts.At(e.end).in = piece.c2;
            } else {
                // The middle is removed, so one cubic becomes two. E keeps its start and now ends
                // at m1, while a new primitive runs from m2 to the old end.
                const auto s1 = CubicBezier::SplitAt(cubicE, in.startT);
                const auto s2 = CubicBezier::SplitAt(cubicE, in.endT);
                // Must be read before E is redirected to its new end, or the second piece would
                // lose the vertex it has to reach.
                const int oldEnd = e.end;
                c.verts.At(e.start).out = s1[1];
                const int m1 = newVert(Point2::NearlyEqual(H, I) ? H : s1[3]);
                c.verts.At(m1).in = s1[2];
                c.prims.At(E).end = m1;
                const int m2 = newVert(s2[3]);
                c.verts.At(m2).out = s2[4];
                c.verts.At(oldEnd).in = s2[5];
                inserted.push_back({E, Prim{PRIM_CUBIC, m2, oldEnd}});
                firstKept = -1;
            }
        } else {
            if (atStart && atEnd)
                return false;
            if (atStart) {
                c.verts.At(e.start).pos = I;
            } else if (atEnd) {
                c.verts.At(e.end).pos = H;
            } else {
                const int oldEnd = e.end;
                const int h = newVert(H);
                c.prims.At(E).end = h;
                const int i = newVert(I);
                inserted.push_back({E, Prim{PRIM_LINE, i, oldEnd}});
                firstKept = -1;
            }
        }
    } else {
        Prim &g = c.prims.At(G);
        const bool atStart = Point2::NearlyEqual(c.verts.At(e.start).pos, H);
        const bool atEnd = Point2::NearlyEqual(c.verts.At(g.end).pos, I);
        if (atStart && atEnd)
            return false;
        // When E and G meet in one vertex, E moves that vertex to H. G then needs a vertex of its
        // own at I, or the two would stay joined and the gap would not open. If they do not share
        // it, G's start vertex can simply be moved.
        const bool neighbours = g.start == e.end;
        if (atStart) {
            deleted.insert(E);
        } else if (e.kind == PRIM_CUBIC) {
            if (cubicE.p0 == H) {
                deleted.insert(E);
            } else {
                const auto s = CubicBezier::SplitAt(cubicE, in.startT);
                c.verts.At(e.start).out = s[1];
                c.verts.At(e.end).pos = H;
                c.verts.At(e.end).in = s[2];
            }
        } else {
            c.verts.At(e.end).pos = H;
        }
        if (atEnd) {
            deleted.insert(G);
        } else if (g.kind == PRIM_CUBIC) {
            const auto s = CubicBezier::SplitAt(cubicG, in.endT);
            if (neighbours) {
                const int v = newVert(I);
                c.verts.At(v).out = s[4];
                g.start = v;
                c.verts.At(g.end).in = s[5];
            } else if (s[3] == s[6]) {
                // The end cut falls on the end of G, so nothing of G would be left and it is
                // removed whole.
                deleted.insert(G);
            } else {
                c.verts.At(g.start).pos = s[3];
                c.verts.At(g.start).out = s[4];
                c.verts.At(g.end).in = s[5];
            }
        } else if (neighbours) {
            g.start = newVert(I);
        } else {
            c.verts.At(g.start).pos = I;
        }
    }

    // Rebuild the prim list without the deleted ones; new prims follow their origin.
    PrimitiveArray kept;
    // A closed run that has been cut should start where the cut ends. startAt is that primitive's
    // old index and newStart its index in the rebuilt list, which differs once primitives before
    // it are removed.
    int startAt = -1;
    const int oldCount = c.prims.size();
    if (firstKept >= 0) {
        // The first surviving prim at or after G, in path order.
        for (int k = 0; k < oldCount && startAt < 0; ++k) {
            const int p = (firstKept + k) % oldCount;
            if (!deleted.count(p))
                startAt = p;
        }
    }
    int newStart = -1;
    for (int p = 0; p < oldCount; ++p) {
        if (!deleted.count(p)) {
            if (p == startAt)
                newStart = kept.size();
            kept.append(c.prims[p]);
        }
        for (const auto &ins : inserted)
            if (ins.first == p) {
                // After a split the new piece is the one that starts at the end cut. If primitive
                // 1 of four was split, the list is 0, 1, new, 2, 3 and newStart is 2.
                if (firstKept < 0)
                    newStart = kept.size();
                kept.append(ins.second);
            }
    }
    c.prims = kept;
    // Only a closed run is given a new start; index 0 is already first and needs no call.
    if (in.closed && newStart > 0)
        c.SetStartPrim(newStart);
    c.Rebuild();
    c.InvalidateAll();

    QVector<Shape *> results;
    // Cutting the middle out of an open path leaves separate stretches, and each becomes a shape
    // of its own. Then the clone is only a source and the reset below frees it; otherwise release
    // has passed it on to results.
    if (c.prims.size() > 1 && c.HasBreaks()) {
        c.SplitSubpaths(results);
    } else {
        results.append(clone.release());
    }
    clone.reset();

    // The other selected top-level shapes stay selected and the pieces take the place of the
    // trimmed path, so the selection keeps no pointer to a shape that has been deleted.
    QVector<Shape *> selection;
    MainWindowCore *window = MainWindowCore::Current();
    if (window)
        for (Shape *s : window->Selection().Shapes())
            if (s != path && !s->parent)
                selection.append(s);
    selection += results;
    UndoStack &stack = ProgramUndoStack();
    // Groups the three commands, so that adding the pieces, deleting the path and changing the
    // selection are undone together.
    UndoGroupScope group(stack, QStringLiteral("Trim Path"));
    stack.Push(new UndoAddNewShapes(results, nullptr));
    stack.Push(new UndoDeleteShapes({path}, false));
    stack.Push(new UndoChangeSelection(selection));
    return true;
}

} // namespace

// Narrows the shapes in two steps, first through the index by area and then by the project's own
// test on those candidates. Without a project, out is left untouched.
void CollectTrimCutters(const Rect2 &area, std::vector<Shape *> &out)
{
    const Project *project = CurrentProject();
    if (!project)
        return;
    std::vector<Shape *> near;
    DocumentShapesNear(area, near);
    project->CollectShapesInOrCrossingRect(area, near, out, false);
}

// Needs a hit on a top-level path, with a primitive index that exists, and an open project.
// Returns true only when the path was really replaced; with no crossing at all nothing is cut.
bool TrimSegment(const SegmentHit &hit)
{
    QElapsedTimer timer;
    timer.start();
    Project *project = CurrentProject();
    if (!hit.shape || hit.shape->Type() != Shape::Type_Path || hit.shape->parent || !project)
        return false;
    auto *path = static_cast<PathShape *>(hit.shape);
    const int n = path->prims.size();
    if (hit.primitive < 0 || hit.primitive >= n)
        return false;
    const XForm xf = path->FullTransform();

    std::vector<Shape *> cutters;
    Rect2 area = path->Bounds();
    // A straight horizontal or vertical path needs the margin as much as any other.
    if (area.width >= 0 && area.height >= 0)
        Rect2::Inflate(area, TrimMargin);
    CollectTrimCutters(area, cutters);

    // The connected stretch of the path around the clicked primitive.
    std::vector<int> run{hit.primitive};
    // Neighbours belong to the run as long as the end points match exactly. A primitive without
    // length is left out of the run, but the walk goes on past it, so it does not break the
    // stretch.
    for (int p = hit.primitive; p + 1 < n && path->StartPoint(p + 1) == path->EndPoint(p); ++p)
        if (!Degenerate(*path, p + 1))
            run.push_back(p + 1);
    for (int p = hit.primitive; p - 1 >= 0 && path->EndPoint(p - 1) == path->StartPoint(p); --p)
        if (!Degenerate(*path, p - 1))
            run.push_back(p - 1);
    std::vector<int> sorted = run;
    std::sort(sorted.begin(), sorted.end());
    const bool closed = path->StartPoint(sorted.front()) == path->EndPoint(sorted.back());

    CrossingTable table;
    for (int p : run)
        table[p];
    const float tol = CurveTolerance();
    int count = 0;
    for (int p : run) {
        if (path->prims[p].kind != PRIM_CUBIC)
            continue;
        const DocPrim d = MapPrim(*path, xf, p);
        QVector<Point2> points;
        QVector<float> params;
        // Finds where a single cubic loops over itself, which the pairwise test skips. Such a
        // crossing appears at two parameters of the same primitive, and the loop between them can
        // be trimmed away.
        CubicBezier::SelfIntersections(d.c, tol, points, params);
        for (int k = 0; k < points.size(); ++k)
            table[p].push_back({p, params[k], points[k]});
        count += points.size();
    }
    for (Shape *cutter : cutters)
        for (int p : run)
            count += CollectCrossings(cutter, path, p, table);

    bool changed = false;
    if (count > 0) {
        const float u = float(hit.primitive) + hit.t;
        // Primitive index plus parameter gives one ordered scale along the path: 2.25 is a quarter
        // of the way along primitive 2. The map sorts the cuts, and of two at the same position
        // the first one stays.
        std::map<float, Point2> positions;
        for (int p : run) {
            const int kind = path->prims[p].kind;
            if (kind != PRIM_LINE && kind != PRIM_CUBIC)
                continue;
            for (const Crossing &x : table[p]) {
                // A crossing at the very end of primitive 3 would become 4.0 and be taken for the
                // start of primitive 4, which may not be in the run. As 3.99 it stays on 3.
                const float t = x.t == 1.0f ? 0.99f : x.t;
                positions.emplace(float(p) + t, x.point);
            }
        }
        auto runIndex = [&](float position) {
            const auto it = std::find(sorted.begin(), sorted.end(), int(std::floor(position)));
            return it == sorted.end() ? -1 : int(it - sorted.begin());
        };
        TrimInput in;
        in.path = path;
        in.sorted = sorted;
        in.closed = closed;
        const auto clickedIt = std::find(sorted.begin(), sorted.end(), hit.primitive);
        in.clicked = clickedIt == sorted.end() ? -1 : int(clickedIt - sorted.begin());
        float w = u, C = u;
        // Picks the cuts on either side of the click. With cuts at 0.5 and 2.25, a click at 1.3
        // lies between them. On a closed run a click at 3.1 has 2.25 below and wraps round to 0.5
        // above. On an open run a missing side becomes the end of the run.
        auto below = positions.lower_bound(u);
        auto above = positions.upper_bound(u);
        if (below != positions.begin()) {
            --below;
            w = below->first;
            in.startPoint = below->second;
            in.startIndex = runIndex(w);
        } else if (closed && !positions.empty()) {
            w = positions.rbegin()->first;
            in.startPoint = positions.rbegin()->second;
            in.startIndex = runIndex(w);
        } else {
            in.startPoint = xf.Map(path->StartPoint(sorted.front()));
            in.startIndex = 0;
        }
        if (above != positions.end()) {
            C = above->first;
            in.endPoint = above->second;
            in.endIndex = runIndex(C);
        } else if (closed && !positions.empty()) {
            C = positions.begin()->first;
            in.endPoint = positions.begin()->second;
            in.endIndex = runIndex(C);
        } else {
            in.endPoint = xf.Map(path->EndPoint(sorted.back()));
            in.endIndex = int(sorted.size()) - 1;
        }
        // Where an open run had no cut on a side, that position is still the click's. ApplyTrim
        // recognises such a side by comparing points, before it would split there.
        in.startPrim = int(std::floor(w));
        in.endPrim = int(std::floor(C));
        in.startT = w - std::floor(w);
        in.endT = C - std::floor(C);
        changed = ApplyTrim(in);
    }
    DebugLine(QStringLiteral("Trim: %1 ms").arg(timer.elapsed()));
    return changed;
}

// Needs a vertex that is an open end of a top-level path. Returns false, with nothing appended,
// when the end has no direction or the ray meets no shape. The commands are appended but not
// pushed here, so the caller decides how to group and run them.
bool ExtendPathEnd(const SelectedNode &node, QVector<UndoNode *> &commands)
{
    Project *project = CurrentProject();
    if (!node.shape || node.shape->Type() != Shape::Type_Path || node.shape->parent || !project)
        return false;
    auto *path = static_cast<PathShape *>(node.shape);
    const int v = node.vertex;
    if (v < 0 || v >= path->verts.size())
        return false;
    int primIndex = -1;
    if (!path->FindOpenEnd(v, primIndex))
        return false;
    if (primIndex < 0) {
        DebugLine(QStringLiteral("Invalid vert!"));
        return false;
    }
    const Prim prim = path->prims[primIndex];
    const Point2 vertex = path->verts[v].pos;
    Point2 handle;
    // The direction comes from the point before the end: a cubic leaves along its handle, a line
    // continues from its other end.
    if (prim.kind == PRIM_CUBIC) {
        handle = prim.start == v ? path->verts[v].out : path->verts[v].in;
    } else if (prim.start == v) {
        handle = path->verts[prim.end].pos;
    } else if (prim.end == v) {
        handle = path->verts[prim.start].pos;
    } else {
        DebugLine(QStringLiteral("vert != p0 || p1"));
        return false;
    }
    const float length = Point2::Length(vertex - handle);
    if (!(length > 0.0f))
        return false; // no direction to follow
    // The added 1 carries the ray from the handle to the vertex, and the rest goes 10000 shape
    // units beyond. With the handle at 0 and the vertex at 10 the factor is 1001 and the far point
    // 10010.
    const Point2 farLocal = handle + (vertex - handle) * (10000.0f / length + 1.0f);
    const XForm xf = path->FullTransform();
    const Point2 from = xf.Map(vertex), to = xf.Map(farLocal);

    // A straight path of one primitive holds the ray.
    PathShape ray;
    ray.AddLine(from, to);
    CrossingTable table;
    int count = 0;
    // The path being extended is in this list too, so its end can also be carried on to another
    // part of itself.
    for (MinNode *n = project->shapes.head; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        if (SegmentCrossesRect(from, to, s->Bounds()))
            count += CollectCrossings(s, &ray, 0, table);
    }
    if (count == 0)
        return false;
    const Crossing *nearest = nullptr;
    // The ray starts on the path's own end, so a crossing at the vertex itself must not count. On
    // a ray of 10000 shape units, 1e-5 ignores the first 0.1.
    for (const Crossing &x : table[0])
        if (x.t > 1e-5f && (!nearest || x.t < nearest->t))
            nearest = &x;
    if (!nearest) {
        DebugLine(QStringLiteral("t should always be > 0 !"));
        return false;
    }
    const Point2 target = path->InverseXForm().Map(nearest->point);

    // A straight end can grow by moving its vertex, as the direction stays the same. A curve would
    // change its form, so it keeps its vertex and gets a straight line from there to the target,
    // built in a clone.
    if (prim.kind != PRIM_CUBIC) {
        VertEdit edit;
        edit.shape = path;
        edit.index = v;
        edit.value = path->verts[v];
        edit.value.pos = target;
        commands.append(new UndoEditVerts({edit}));
    } else {
        PathShape *clone = path->Clone();
        Vert added;
        added.pos = target;
        added.out = Point2(1, 0);
        added.in = Point2(1, 0);
        added.flag = 0;
        // The new vertex goes in front and the old end becomes vertex 1, so the added line is 0 to
        // 1 and leads into the rest of the path.
        if (v == 0) {
            clone->InsertVertex(added, 0);
            clone->prims.insert(0, Prim{PRIM_LINE, 0, 1});
        } else if (prim.start == v) {
            clone->InsertVertex(added, v + 1);
            clone->prims.insert(primIndex + 1, Prim{PRIM_LINE, v, v + 1});
        } else {
            // Appending shifts no existing index. With five vertices and the end at 4, the new
            // vertex is 5 and the line runs from 4 to 5.
            clone->verts.append(added);
            clone->prims.append(Prim{PRIM_LINE, v, clone->verts.size() - 1});
        }
        clone->Rebuild();
        clone->ReduceNodes(0.001f);
        clone->InvalidateAll();
        // As after a trim, the clone takes the old path's place in the selection and the other
        // top-level shapes stay selected.
        QVector<Shape *> selection;
        if (MainWindowCore *window = MainWindowCore::Current())
            for (Shape *s : window->Selection().Shapes())
                if (s != path && !s->parent)
                    selection.append(s);
        selection.append(clone);
        commands.append(new UndoAddNewShapes({clone}, nullptr));
        commands.append(new UndoDeleteShapes({path}, false));
        commands.append(new UndoChangeSelection(selection));
    }
    SendLaserEvent(LE_Redraw);
    return true;
}
