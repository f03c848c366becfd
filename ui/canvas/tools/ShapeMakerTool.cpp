/*
 * Cuts the selected outlines where they cross and joins the enclosed regions the user clicks or
 * drags over. The constructor turns the selection into working paths, finds their crossings,
 * traces regions by walking from crossing to crossing, and swaps the sources for the region shapes
 * in the project. Mouse moves collect regions in picked, and the release joins them as lists of
 * steps, from which new shapes are built. The destructor undoes the swap and records the joined
 * shapes as one undo step, so a change to one end of the tool's life usually needs its counterpart
 * at the other.
 */
#include "ui/canvas/tools/ShapeMakerTool.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/geometry/CubicBezier.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/DebugFlag.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/BoxPairs.h"

#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// The trace logs span several lines; noquote keeps their line breaks from being escaped.
void DebugLine(const QString &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

// Serves lines too, but for a line the callers here read only p0 and p3.
CubicBezier Cubic(const PathShape &p, int prim)
{
    return PrimCubic(p.verts[p.prims[prim].start], p.verts[p.prims[prim].end]);
}

// A cubic stays inside the hull of its four control points, so a box around them covers the whole
// curve. It may be larger than the curve, which costs an extra exact test but loses no crossing.
Rect2 PrimBox(const PathShape &p, int prim)
{
    const CubicBezier c = Cubic(p, prim);
    Rect2 r;
    Rect2::SetFromCorners(r, c.p0, c.p3);
    if (p.prims[prim].kind == PRIM_CUBIC) {
        Rect2::Include(r, c.c1);
        Rect2::Include(r, c.c2);
    }
    return r;
}

// The part of a cubic between two parameters, reversed when from > to.
CubicBezier SubCubic(const CubicBezier &c, float from, float to)
{
    // For from 0.75 and to 0.25, the first split at 0.75 keeps the left part. The second must be
    // rescaled to that part, 0.25 / 0.75 = 0.333, and keeps the right part; the result is then
    // turned round so that it starts at 0.75.
    const float lo = std::min(from, to), hi = std::max(from, to);
    CubicBezier piece = c;
    if (hi < 1.0f) {
        CubicBezier right;
        CubicBezier::SplitAt(piece, hi, piece, right);
    }
    if (lo > 0.0f) {
        CubicBezier left;
        CubicBezier::SplitAt(piece, hi > 0.0f ? lo / hi : 0.0f, left, piece);
    }
    if (from > to)
        piece = CubicBezier(piece.p3, piece.c2, piece.c1, piece.p0);
    return piece;
}

// Unit direction of travel along prim at t.
Point2 Direction(const PathShape &p, int prim, float t, const Point2 &at, bool forward)
{
    const CubicBezier c = Cubic(p, prim);
    // A curve's direction is the chord from at to a point 0.05 further on in the parameter, so at
    // must be the curve's own point at t. A line has one direction throughout and ignores t.
    Point2 d = p.prims[prim].kind == PRIM_CUBIC ? CubicPoint(c, t + 0.05f) - at : c.p3 - c.p0;
    d = Point2::Normalized(d);
    return forward ? d : d * -1.0f;
}

// Positive or negative by the side of u on which v lies: (1, 0) with (0, 1) gives 1, with (0, -1)
// gives -1. Trace uses the sign to choose its turn, and parallel vectors give 0.
float Cross(const Point2 &u, const Point2 &v)
{
    return u.x * v.y - u.y * v.x;
}

// Both handles start at (1, 0). BuildShape overwrites out or in where a curve leaves or reaches
// the vertex, and a line leaves them as they are.
Vert Corner(const Point2 &p)
{
    Vert v;
    v.pos = p;
    v.out = Point2(1, 0);
    v.in = Point2(1, 0);
    return v;
}

} // namespace

// Narrows the work in two stages, path bounds first and primitive boxes second, before any exact
// intersection. Only pairs of different paths are compared, so a and b of a crossing always differ
// and a < b; Trace relies on this when it changes to the other path.
std::vector<ShapeMakerTool::Crossing>
ShapeMakerTool::FindCrossings(const std::vector<PathShape *> &paths, bool literal)
{
    std::vector<Crossing> out;
    QVector<Point2> points;
    QVector<float> params;
    std::vector<std::vector<Rect2>> boxes(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        for (int k = 0; k < paths[i]->prims.size(); ++k)
            boxes[i].push_back(PrimBox(*paths[i], k));
    // Pairs of paths whose bounds meet, in the order of a loop over i < j.
    std::vector<std::pair<int, int>> pathPairs;
    std::vector<Rect2> bounds;
    for (PathShape *p : paths)
        bounds.push_back(p->Bounds());
    if (literal) {
        for (size_t i = 0; i < paths.size(); ++i)
            for (size_t j = i + 1; j < paths.size(); ++j)
                if (Rect2::Intersects(bounds[i], bounds[j]))
                    pathPairs.push_back({int(i), int(j)});
    } else {
        // The list is matched against itself, so the test drops a path paired with itself and the
        // mirrored copy of a pair: (1, 3) stays, (3, 1) and (2, 2) go.
        for (const auto &pair : OverlappingBoxPairs(bounds, bounds, 0.0f))
            if (pair.first < pair.second)
                pathPairs.push_back(pair);
    }
    for (const auto &[pi, pj] : pathPairs) {
        const size_t i = size_t(pi), j = size_t(pj);
        {
            PathShape &A = *paths[i], &B = *paths[j];
            std::vector<std::pair<int, int>> pairs;
            if (literal) {
                for (int a = 0; a < A.prims.size(); ++a)
                    for (int b = 0; b < B.prims.size(); ++b)
                        if (Rect2::IntersectsExpanded(boxes[i][size_t(a)], boxes[j][size_t(b)],
                                                      0.005f))
                            pairs.push_back({a, b});
            } else {
                // The 0.005 margin lets primitives that barely touch, or whose boxes have no width
                // or height, reach the exact test. The literal branch must use the same margin for
                // the two ways to agree.
                pairs = OverlappingBoxPairs(boxes[i], boxes[j], 0.005f);
            }
            const bool closedA = A.IsClosed(), closedB = B.IsClosed();
            for (const auto &[a, b] : pairs) {
                const CubicBezier ca = Cubic(A, a), cb = Cubic(B, b);
                const bool cubicA = A.prims[a].kind == PRIM_CUBIC;
                const bool cubicB = B.prims[b].kind == PRIM_CUBIC;
                // Three lists run in step for this pair: points, params on primitive a and other
                // on primitive b. Whichever case below fills them, entry k of all three must
                // describe the same crossing.
                points.clear();
                params.clear();
                QVector<float> other;
                if (!cubicA && !cubicB) {
                    Point2 x;
                    float u = 0, v = 0;
                    if (SegmentIntersectionParams(ca.p0, ca.p3, cb.p0, cb.p3, x, u, v)) {
                        points.append(x);
                        params.append(u);
                        other.append(v);
                    }
                } else if (!cubicA) {
                    // The intersection gives parameters on the curve only, so the line's own are
                    // recovered by projecting the points onto it. Here the curve is b, hence its
                    // parameters go into other; the next case is the mirror image.
                    IntersectLineCubic(ca.p0, ca.p3, cb, points, other);
                    for (const Point2 &x : points) {
                        float t = 0;
                        PointLineProjection(x, ca.p0, ca.p3, t);
                        params.append(t);
                    }
                } else if (!cubicB) {
                    IntersectLineCubic(cb.p0, cb.p3, ca, points, params);
                    for (const Point2 &x : points) {
                        float t = 0;
                        PointLineProjection(x, cb.p0, cb.p3, t);
                        other.append(t);
                    }
                } else {
                    // Parameters come back for the first curve only; those on the second are found
                    // as the nearest parameter to each point.
                    CubicBezier::IntersectCubic(ca, cb, 0.001f, points, params, 0.0f, 1.0f);
                    for (const Point2 &x : points)
                        other.append(CubicNearestParam(x, cb.p0, cb.c1, cb.c2, cb.p3));
                }
                for (int k = 0; k < points.size(); ++k) {
                    // The next primitive of a closed path reports it at 0.
                    if ((closedA && params[k] == 1.0f) || (closedB && other[k] == 1.0f))
                        continue;
                    // Dropping t = 1 on closed paths keeps a crossing at a corner from being
                    // listed twice: the end of primitive 2 and the start of primitive 3 are both
                    // position 3.0. At the last primitive it also keeps positions below the
                    // primitive count, where they wrap to 0.
                    out.push_back({int(i), int(j), a, b, params[k], other[k], points[k]});
                }
            }
        }
    }
    return out;
}

ShapeMakerTool::ShapeMakerTool(EditWindow *c) : UITool(c)
{
    MainWindowCore *window = MainWindowCore::Current();
    Project *project = CurrentProject();
    if (!window || !project)
        return;
    // The whole selection is kept for the destructor, including shapes the loop below passes over.
    // Only top-level shapes of this project that are not bitmaps, models, groups or arrays become
    // sources.
    savedSelection = window->Selection().Shapes();
    for (Shape *s : savedSelection) {
        const int t = s->Type();
        if (t == Shape::Type_Bitmap || t == Shape::Type_Model || t == Shape::Type_Group ||
            t == Shape::Type_Array || s->parent || !project->ContainsShape(s))
            continue;
        sources.push_back(s);
    }
    // Each subpath becomes a working path of its own, owned by paths. The index in paths
    // identifies it in crossings, steps and along, so the vector must not be reordered afterwards.
    for (Shape *s : sources) {
        PathShape *outline = s->OutlinePath();
        if (!outline)
            continue;
        const XForm xf = s->FullTransform();
        QVector<Shape *> pieces;
        outline->SplitSubpaths(pieces);
        for (Shape *piece : pieces) {
            auto path = std::unique_ptr<PathShape>(static_cast<PathShape *>(piece));
            // Working paths hold document coordinates.
            for (int v = 0; v < path->verts.size(); ++v) {
                Vert &vert = path->verts.At(v);
                vert.pos = xf.Map(vert.pos);
                vert.out = xf.Map(vert.out);
                vert.in = xf.Map(vert.in);
            }
            path->SetXForm(XForm::Identity);
            path->InvalidateAll();
            if (path->IsClosed() && path->SignedArea() > 0.0f)
                path->Reverse();
            paths.push_back(std::move(path));
        }
    }
    std::vector<PathShape *> raw;
    for (const auto &p : paths)
        raw.push_back(p.get());
    crossings = FindCrossings(raw);
    along.resize(paths.size());
    // Every crossing is entered under both of its paths, since a walk can arrive along either. The
    // sort by position, then by index, is what the binary searches in NextCrossing depend on.
    for (int k = 0; k < int(crossings.size()); ++k) {
        const Crossing &x = crossings[size_t(k)];
        along[size_t(x.a)].push_back({Position(x, x.a), k});
        along[size_t(x.b)].push_back({Position(x, x.b), k});
    }
    for (auto &list : along)
        std::sort(list.begin(), list.end());

    for (int cIndex = 0; cIndex < int(crossings.size()); ++cIndex) {
        // The four walks from a crossing: bit 0 chooses path a or b, bit 1 chooses backward or
        // forward. Start 2, for example, leaves along a going forward.
        for (int start = 0; start < 4; ++start) {
            std::vector<Step> steps;
            if (!Trace(cIndex, start & 1, (start & 2) != 0, steps) || steps.empty())
                continue;
            // Closed working paths were turned so that their area is not positive, and a region is
            // kept only with a negative area. A walk round the outside of the figure runs the
            // other way and is dropped here.
            std::unique_ptr<PathShape> shape(BuildShape(steps));
            if (shape && shape->SignedArea() < 0.0f)
                regions.push_back({steps, shape.release(), false});
        }
    }

    // The sources leave the document while the tool runs; the tool's undo step, or its end,
    // settles them.
    window->SetSelection({});
    // The predecessor is read just before each removal, so it is a shape still in the list. With
    // X, A, B and sources A, B, both record X; putting back B and then A after X restores X, A, B.
    for (Shape *s : sources) {
        predecessors.push_back(static_cast<Shape *>(s->prev));
        project->RemoveShape(s, false);
    }
    for (const Region &r : regions)
        project->AddShape(r.shape, false);
    Prefs &prefs = CanvasPrefs();
    savedFilledView = prefs.FilledView;
    prefs.FilledView = false;
}

// The project and the tool both refer to the region shapes, so each leaves the project before it
// is deleted. Joined shapes are not deleted but passed on to the undo commands.
ShapeMakerTool::~ShapeMakerTool()
{
    Project *project = CurrentProject();
    MainWindowCore *window = MainWindowCore::Current();
    CanvasPrefs().FilledView = savedFilledView;
    if (!project || !window)
        return;
    QVector<Shape *> results;
    for (Region &r : regions) {
        project->RemoveShape(r.shape, false);
        if (r.result)
            results.append(r.shape);
        else
            delete r.shape;
    }
    regions.clear();
    // Back where they were, last removed first, so that every predecessor is in place.
    for (size_t k = sources.size(); k-- > 0;)
        project->InsertShape(sources[k], false, predecessors[k]);
    window->SetSelection(savedSelection);
    if (!results.isEmpty()) {
        // By now the project holds the sources again and none of the regions, so the commands
        // start from a document without the tool's temporary shapes. The group makes adding,
        // deleting and selecting a single undo step.
        UndoStack &stack = ProgramUndoStack();
        UndoGroupScope group(stack, QStringLiteral("Shape Maker"));
        stack.Push(new UndoAddNewShapes(results, nullptr));
        stack.Push(new UndoDeleteShapes(QVector<Shape *>(sources.begin(), sources.end()), false));
        stack.Push(new UndoChangeSelection(results));
    }
    LayerTables::Current().RecountLayerUsage(project->FirstShape(), true);
    SendLaserEvent(LE_Redraw);
}

// Joins primitive and parameter into one number that grows along the path: primitive 2 at 0.25 is
// 2.25. The path given must be one of the crossing's two, as anything other than a is read as b.
double ShapeMakerTool::Position(const Crossing &c, int path) const
{
    return c.a == path ? double(c.primA) + double(c.tA) : double(c.primB) + double(c.tB);
}

bool ShapeMakerTool::literalTrace = false;

// Returns the index of the next crossing in the direction of travel, or -1 if there is none. The
// current crossing is left out by index rather than by position, so a different crossing at the
// very same point still counts as next.
int ShapeMakerTool::NextCrossing(int path, double here, int current, bool forward) const
{
    PathShape &p = *paths[size_t(path)];
    const bool closed = p.IsClosed();
    if (literalTrace) {
        double best = double(1 << 30);
        int found = -1;
        for (int k = 0; k < int(crossings.size()); ++k) {
            const Crossing &x = crossings[size_t(k)];
            if (k == current || (x.a != path && x.b != path))
                continue;
            double d = forward ? Position(x, path) - here : here - Position(x, path);
            if (d < 0) {
                if (!closed)
                    continue;
                // Wraps round a closed path: with 4 primitives, going forward from 3.5 to a
                // crossing at 0.25 gives -3.25, and adding 4 makes it 0.75 ahead.
                d += p.prims.size();
            }
            if (d < best) {
                best = d;
                found = k;
            }
        }
        return found;
    }
    // The nearest position ahead (ties to the lowest index), wrapping on a closed path.
    const auto &list = along[size_t(path)];
    if (forward) {
        // Index -1 sorts before every real one, so the search starts at the first crossing at
        // here, not after it. Exact comparison works because Trace computes here just as Position
        // does.
        auto it = std::lower_bound(list.begin(), list.end(), std::make_pair(here, -1));
        for (auto k = it; k != list.end(); ++k)
            if (k->second != current)
                return k->second;
        if (closed)
            for (auto k = list.begin(); k != it; ++k)
                if (k->second != current)
                    return k->second;
        return -1;
    }
    // INT_MAX puts the iterator behind all crossings at here, so walking down still meets those at
    // the same position.
    auto it = std::upper_bound(list.begin(), list.end(), std::make_pair(here, INT_MAX));
    auto lastOfGroup = [&](auto from, auto to) -> int {
        // Walking down from `from` to `to`: the highest position, its lowest index.
        int chosen = -1;
        double at = 0;
        // With (0.5, 2), (1.5, 0), (1.5, 3) below here, this takes 3, moves on to 0 at the same
        // position and stops at 0.5, returning 0. Taking the first entry met would break ties
        // differently from the literal scan.
        for (auto k = from; k != to;) {
            --k;
            if (k->second == current)
                continue;
            if (chosen >= 0 && k->first != at)
                break;
            chosen = k->second;
            at = k->first;
        }
        return chosen;
    };
    int found = lastOfGroup(it, list.begin());
    if (found < 0 && closed)
        found = lastOfGroup(list.end(), it);
    return found;
}

// Follows a path to its next crossing, changes to the other path there, and repeats until it is
// back at start. Returns false if it meets a step already used by an accepted walk, which keeps
// one region from being found again from another of its crossings.
bool ShapeMakerTool::Trace(int start, int side, bool forward, std::vector<Step> &steps)
{
    const Crossing &first = crossings[size_t(start)];
    int path = side == 0 ? first.a : first.b;
    int prim = side == 0 ? first.primA : first.primB;
    float t = side == 0 ? first.tA : first.tB;
    int current = start;
    std::set<StepKey> own;
    bool ok = true;
    for (;;) {
        PathShape &p = *paths[size_t(path)];
        const double here = double(prim) + double(t);
        const int found = NextCrossing(path, here, current, forward);
        if (found < 0)
            break;
        const StepKey key{path, current, found, forward};
        // A walk that comes back to a step of its own without reaching its start would
        // never end.
        if (visited.count(key) || !own.insert(key).second) {
            ok = false;
            break;
        }
        const Crossing &x = crossings[size_t(found)];
        const bool onA = x.a == path;
        const int endPrim = onA ? x.primA : x.primB;
        const float endT = onA ? x.tA : x.tB;
        steps.push_back({path, prim, t, current, endPrim, endT, found, forward});
        if (found == start)
            break;
        const int other = onA ? x.b : x.a;
        const int otherPrim = onA ? x.primB : x.primA;
        const float otherT = onA ? x.tB : x.tA;
        const Point2 a = Direction(p, endPrim, endT, x.point, forward);
        const PathShape &q = *paths[size_t(other)];
        const Point2 f = Direction(q, otherPrim, otherT, x.point, true);
        const Point2 b = f * -1.0f;
        // As b is the opposite of f, this picks the branch on the negative side of a. For a = (1,
        // 0), f = (0, -1) gives 1 > -1 and goes forward; f = (0, 1) gives -1 > 1 and goes
        // backward, again towards (0, -1). Turning to the same side each time is what keeps the
        // walk round a single region.
        forward = Cross(a, b) > Cross(a, f);
        path = other;
        prim = otherPrim;
        t = otherT;
        current = found;
    }
    if (!ok)
        return false;
    // Steps are recorded only once the walk is accepted, so a rejected one does not block later
    // starts.
    for (const Step &s : steps)
        visited.insert({s.path, s.startCrossing, s.endCrossing, s.forward});
    return true;
}

// Turns steps into geometry on the current layer; the caller owns the shape. The steps are taken
// by value because merging changes them, while Region must keep the unmerged ones for Join to
// match. A walk changes path at every crossing, so there is something to merge only after a join.
PathShape *ShapeMakerTool::BuildShape(std::vector<Step> steps) const
{
    // Steps that carry on along the same path merge, cyclically.
    auto continues = [](const Step &a, const Step &b) {
        return a.path == b.path && a.forward == b.forward && b.startCrossing == a.endCrossing;
    };
    for (size_t k = 0; k + 1 < steps.size();) {
        if (continues(steps[k], steps[k + 1])) {
            steps[k].endPrim = steps[k + 1].endPrim;
            steps[k].endT = steps[k + 1].endT;
            steps[k].endCrossing = steps[k + 1].endCrossing;
            steps.erase(steps.begin() + long(k) + 1);
        } else {
            ++k;
        }
    }
    while (steps.size() > 1 && continues(steps.back(), steps.front())) {
        Step &last = steps.back();
        last.endPrim = steps.front().endPrim;
        last.endT = steps.front().endT;
        last.endCrossing = steps.front().endCrossing;
        steps.erase(steps.begin());
    }

    auto *shape = new PathShape;
    const LayerTables &tables = LayerTables::Current();
    shape->cutSetting = CutSettingForLayer(std::max(0, tables.currentLayerIndex), false);

    // Merging has left one step that ends where it began, as when 1 to 4 and 4 to 1 on one path
    // become 1 to 1. That is the whole path, copied as it is instead of being cut at the crossing.
    if (steps.size() == 1 && steps[0].startCrossing == steps[0].endCrossing) {
        const PathShape &whole = *paths[size_t(steps[0].path)];
        shape->verts = whole.verts;
        shape->prims = whole.prims;
        shape->InvalidateAll();
        return shape;
    }

    // Appends one stretch of a primitive, reversed if from > to. Only the first call adds its
    // start point; later ones continue from the last vertex, so calls must follow the direction of
    // travel. An empty stretch, as when leaving backward from t = 0, adds nothing.
    auto piece = [&](const PathShape &p, int prim, float from, float to) {
        if (from == to)
            return;
        const CubicBezier c = Cubic(p, prim);
        const bool cubic = p.prims[prim].kind == PRIM_CUBIC;
        const CubicBezier s = cubic ? SubCubic(c, from, to)
                                    : CubicBezier(Point2::Lerp(c.p0, c.p3, from), {}, {},
                                                  Point2::Lerp(c.p0, c.p3, to));
        if (shape->verts.isEmpty())
            shape->verts.append(Corner(s.p0));
        const int last = shape->verts.size() - 1;
        if (cubic)
            shape->verts.At(last).out = s.c1;
        Vert end = Corner(s.p3);
        if (cubic)
            end.in = s.c2;
        shape->verts.append(end);
        shape->prims.append(Prim{cubic ? PRIM_CUBIC : PRIM_LINE, last, last + 1});
    };
    for (const Step &s : steps) {
        const PathShape &p = *paths[size_t(s.path)];
        const int n = p.prims.size();
        const bool closed = const_cast<PathShape &>(p).IsClosed();
        // Having the same primitive at both ends is not enough. Going forward from 0.8 to 0.3 on
        // primitive 2 of a closed path means the long way round: the rest of 2, then 3, 0 and 1,
        // then 2 up to 0.3.
        const bool within = s.startPrim == s.endPrim &&
                            (s.forward ? s.startT <= s.endT : s.startT >= s.endT);
        if (within) {
            piece(p, s.startPrim, s.startT, s.endT);
            continue;
        }
        piece(p, s.startPrim, s.startT, s.forward ? 1.0f : 0.0f);
        int k = s.startPrim;
        // Adds the whole primitives in between. The guard allows n moves, enough to come back to
        // the starting primitive when it is also the last one.
        for (int guard = 0; guard < n; ++guard) {
            k = s.forward ? k + 1 : k - 1;
            if (closed)
                k = (k + n) % n;
            if (k < 0 || k >= n || k == s.endPrim)
                break;
            piece(p, k, s.forward ? 0.0f : 1.0f, s.forward ? 1.0f : 0.0f);
        }
        if (k >= 0 && k < n)
            piece(p, s.endPrim, s.forward ? 0.0f : 1.0f, s.endT);
    }
    const int nv = shape->verts.size();
    // Closes the outline by reusing vertex 0. A square arrives as 5 vertices; the last one hands
    // its in handle to vertex 0 and is removed, and the final primitive 3 to 4 becomes 3 to 0.
    if (nv > 2 && Point2::Length(shape->verts[0].pos - shape->verts[nv - 1].pos) < 0.001f) {
        shape->verts.At(0).in = shape->verts[nv - 1].in;
        shape->prims.At(shape->prims.size() - 1).end = 0;
        shape->verts.remove(nv - 1);
    }
    shape->InvalidateAll();
    return shape;
}

void ShapeMakerTool::MousePress(const Point2 &)
{
    pressed = true;
}

void ShapeMakerTool::MouseMove(const Point2 &point)
{
    // During a drag regions are only added, so the stroke collects everything it passes. Without
    // the button the set is rebuilt at each move, and what lies under the pointer at the press is
    // already picked, which is how a plain click works.
    if (pressed) {
        for (Region &r : regions)
            if (std::find(picked.begin(), picked.end(), r.shape) == picked.end() &&
                r.shape->ContainsPoint(point))
                picked.push_back(r.shape);
        return;
    }
    picked.clear();
    for (Region &r : regions)
        if (r.shape->ContainsPoint(point))
            picked.push_back(r.shape);
    PostLaserEvent(LE_Redraw);
}

void ShapeMakerTool::MouseRelease(const Point2 &)
{
    pressed = false;
    if (!picked.empty())
        Join();
}

namespace {

QString StepLog(const std::vector<ShapeMakerTool::Step> &steps,
                const std::vector<ShapeMakerTool::Crossing> &crossings)
{
    QString text = QStringLiteral("Shape: %1 segs").arg(steps.size());
    for (const auto &s : steps) {
        const Point2 &p = crossings[size_t(s.startCrossing)].point;
        text += QStringLiteral("\n  from %1 to %2 on %3 %4 pt: %5, %6")
                    .arg(s.startCrossing)
                    .arg(s.endCrossing)
                    .arg(s.path)
                    .arg(s.forward ? QStringLiteral("CW") : QStringLiteral("CCW"))
                    .arg(double(p.x))
                    .arg(double(p.y));
    }
    return text;
}

} // namespace

// Merges picked regions by cancelling the borders they share, then replaces them with the outcome.
// Picked regions that share no border stay separate shapes. Earlier results can be picked again,
// since their steps are kept.
void ShapeMakerTool::Join()
{
    Project *project = CurrentProject();
    std::vector<std::vector<Step>> list;
    for (const Region &r : regions)
        if (std::find(picked.begin(), picked.end(), r.shape) != picked.end())
            list.push_back(r.steps);

    // Regions are all traced the same way round, so neighbours pass along a common border in
    // opposite directions. Steps run between neighbouring crossings, so the crossing indices match
    // exactly and no coordinates need comparing.
    auto shared = [](const Step &x, const Step &y) {
        return x.path == y.path && x.startCrossing == y.endCrossing &&
               x.endCrossing == y.startCrossing && x.forward != y.forward;
    };
    // Starts over after every merge, because the new outline may border regions already compared.
    // Each merge shortens the list by one, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < list.size() && !joined; ++i) {
            for (size_t j = i + 1; j < list.size() && !joined; ++j) {
                std::vector<Step> &A = list[i], &B = list[j];
                const int na = int(A.size()), nb = int(B.size());
                for (int si = 0; si < na && !joined; ++si) {
                    for (int sj = 0; sj < nb && !joined; ++sj) {
                        if (!shared(A[size_t(si)], B[size_t(sj)]))
                            continue;
                        // The shared run: i0..i1 in A against j1..j0 (backwards) in B.
                        int i0 = si, i1 = si, j0 = sj, j1 = sj, length = 1;
                        // Stretches the run forward in A and backward in B, and the next loop does
                        // the opposite. Indices wrap because the lists are cyclic, and the length
                        // limit stops a run from overlapping itself.
                        while (length < std::min(na, nb)) {
                            const int ni = (i1 + 1) % na, pj = (j0 - 1 + nb) % nb;
                            if (!shared(A[size_t(ni)], B[size_t(pj)]))
                                break;
                            i1 = ni;
                            j0 = pj;
                            ++length;
                        }
                        while (length < std::min(na, nb)) {
                            const int pi = (i0 - 1 + na) % na, nj = (j1 + 1) % nb;
                            if (!shared(A[size_t(pi)], B[size_t(nj)]))
                                break;
                            i0 = pi;
                            j1 = nj;
                            ++length;
                        }
                        // Keeps what follows the run in A, then what follows it in B. With 4 steps
                        // in A, 3 in B and A[1] shared with B[2], the result is A[2], A[3], A[0],
                        // B[0], B[1]. If the run covers both lists nothing is left, and the empty
                        // list is skipped below.
                        std::vector<Step> merged;
                        for (int k = 1; k <= na - length; ++k)
                            merged.push_back(A[size_t((i1 + k) % na)]);
                        for (int k = 1; k <= nb - length; ++k)
                            merged.push_back(B[size_t((j1 + k) % nb)]);
                        DebugLine(QStringLiteral("Merging:\n") + StepLog(A, crossings) +
                                  QStringLiteral("\n") + StepLog(B, crossings));
                        DebugLine(QStringLiteral("Result:\n") + StepLog(merged, crossings));
                        // Only the later list is erased, so A stays valid. B does not, and joined
                        // ends all four loops before either is used again.
                        A = merged;
                        list.erase(list.begin() + long(j));
                        joined = true;
                    }
                }
            }
        }
    }

    std::vector<Region> made;
    for (const std::vector<Step> &steps : list) {
        if (steps.empty())
            continue;
        PathShape *shape = BuildShape(steps);
        project->AddShape(shape, false);
        // The flag true marks a joined shape: the destructor keeps it and Paint tints it even when
        // it is not picked.
        made.push_back({steps, shape, true});
    }
    for (auto it = regions.begin(); it != regions.end();) {
        if (std::find(picked.begin(), picked.end(), it->shape) != picked.end()) {
            project->RemoveShape(it->shape, false);
            delete it->shape;
            it = regions.erase(it);
        } else {
            ++it;
        }
    }
    for (Region &r : made)
        regions.push_back(std::move(r));
    // The pointers in picked refer to shapes deleted just above, so they must go before the next
    // paint or mouse move.
    picked.clear();
    SendLaserEvent(LE_Redraw);
}

void ShapeMakerTool::Paint(QPainter &painter)
{
    const QTransform &view = canvas->ViewTransform();
    const Rect2 visible = canvas->View().VisibleRect(canvas->width(), canvas->height());
    painter.save();
    painter.setPen(Qt::NoPen);
    for (const Region &r : regions) {
        const bool isPicked = std::find(picked.begin(), picked.end(), r.shape) != picked.end();
        if (!isPicked && !r.result)
            continue;
        if (!Rect2::Intersects(r.shape->Bounds(), visible))
            continue;
        painter.setBrush(isPicked ? QColor(255, 0, 0, 96) : QColor(128, 128, 255, 48));
        QPainterPath outline;
        const PathShape &p = *r.shape;
        int previousEnd = -1;
        for (int k = 0; k < p.prims.size(); ++k) {
            const Prim &prim = p.prims[k];
            const Vert &a = p.verts[prim.start], &b = p.verts[prim.end];
            auto map = [&](const Point2 &q) { return view.map(QPointF(q.x, q.y)); };
            // A new subpath starts only where a primitive does not continue from the vertex the
            // last one ended on. The initial -1 matches no vertex and forces the first moveTo.
            if (prim.start != previousEnd)
                outline.moveTo(map(a.pos));
            if (prim.kind == PRIM_CUBIC)
                outline.cubicTo(map(a.out), map(b.in), map(b.pos));
            else
                outline.lineTo(map(b.pos));
            previousEnd = prim.end;
        }
        painter.drawPath(outline);
    }
    painter.restore();
}

