/*
 * Slides the selected shapes along one axis until they meet the border of the work area or other
 * shapes, a padding apart. Run only plans: it gathers the facing edges of fixed shapes in a
 * Contour, turns the selection into movers and works in passes. In a pass, shapes within the
 * padding are fixed into the Contour, or else the movers advance together by the shortest free
 * distance. The steps collect in moves, which PushMoves turns into one undo group. The shapes keep
 * their old coordinates during Run, so each mover tracks its own offset.
 */
#include "geometry/vector/ShapeDocker.h"

#include "core/base/ProgressSink.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/DockEdge.h"
#include "core/shapes/GridArrayBuilder.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoTransform.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <set>

namespace {

// Stands for no limit on a side in IsDockable; bounds that reach past it fail the test there.
constexpr float kFar = 1000000.0f;

// Relies on the directions being numbered in pairs, 0 and 1 along x, 2 and 3 along y, so that
// flipping the lowest bit turns one round. The tests for d < 2 rest on the same numbering.
int Opposite(int d)
{
    return d ^ 1;
}

// The edge records count directions the other way round: 0 travels towards smaller x.
int EdgeCode(int direction)
{
    return direction ^ 1;
}

// Closed at both ends: a box that only touches the range meets it.
bool Meets(const Rect2 &b, float x0, float x1, float y0, float y1)
{
    return b.x <= x1 && b.Right() >= x0 && b.y <= y1 && b.Top() >= y0;
}

bool Within(const Rect2 &b, float x0, float x1, float y0, float y1)
{
    return b.x >= x0 && b.Right() <= x1 && b.y >= y0 && b.Top() <= y1;
}

// A group is replaced by its leaves and is not listed itself; null adds nothing.
void AddLeaves(Shape *shape, QVector<Shape *> &out)
{
    if (!shape)
        return;
    if (shape->IsGroup()) {
        for (Shape *c : static_cast<GroupShape *>(shape)->CollectLeaves())
            out.append(c);
        return;
    }
    out.append(shape);
}

// Coordinate along the direction of travel.
float Forward(const Point2 &p, int d)
{
    // Negated for the two minus directions, so a larger value lies farther ahead in each case and
    // gaps are plain differences.
    switch (d) {
    case Dock_PlusX: return p.x;
    case Dock_MinusX: return -p.x;
    case Dock_PlusY: return p.y;
    default: return -p.y;
    }
}

// Edges fixed in place, with an index over the cross axis. Moving shapes travel along the
// other axis only, so the extent across is known from the start.
class Contour
{
public:
    // Splits the cross range into kBuckets strips; a range of 409.6 gives a scale of 10, so strips
    // 0.1 wide. The least span keeps the division finite when lo equals hi.
    Contour(float lo, float hi, bool indexed) : low(lo), indexed(indexed)
    {
        const float span = std::max(hi - lo, 1e-3f);
        scale = float(kBuckets) / span;
        buckets.resize(kBuckets);
    }

    // Expects the start of e to have the smaller cross coordinate: with the ends swapped, the loop
    // from a to b could visit no bucket and the edge would not be found. The id is the position in
    // edges, so keys and stamps have to grow in step with it.
    void Add(const DockEdge &e, int direction)
    {
        const int id = int(edges.size());
        edges.push_back(e);
        edges.back().child = edges.back().sibling = edges.back().next = nullptr;
        stamps.push_back(0);
        // Nearest point forward: no gap to the edge is shorter than from there.
        const float key = std::min(Forward(e.start, direction), Forward(e.end, direction));
        keys.push_back(key);
        if (!indexed)
            return;
        const int a = Bucket(direction < 2 ? e.start.y : e.start.x);
        const int b = Bucket(direction < 2 ? e.end.y : e.end.x);
        auto later = [this](float k, int other) { return k < keys[size_t(other)]; };
        for (int k = a; k <= b; ++k) {
            std::vector<int> &list = buckets[size_t(k)];
            // Keeps the bucket sorted by key, which Travel needs to stop early; equal keys stay in
            // the order they were added.
            list.insert(std::upper_bound(list.begin(), list.end(), key, later), id);
        }
    }

    // Calls f for every fixed edge that may overlap the moving edge across the travel axis.
    template <typename F>
    void ForEachNear(const DockEdge &moving, int direction, F f)
    {
        // f has to test the overlap itself: here it gets each edge there is, and with the index it
        // gets edges that merely share a bucket. It must not add edges, since it holds a reference
        // into the vector.
        if (!indexed) {
            for (const DockEdge &e : edges)
                f(e);
            return;
        }
        // A new stamp per call marks the edges already handed out, so an edge lying in several
        // buckets reaches f once and no array has to be cleared in between.
        ++stamp;
        const int a = Bucket(direction < 2 ? moving.start.y : moving.start.x);
        const int b = Bucket(direction < 2 ? moving.end.y : moving.end.x);
        for (int k = a; k <= b; ++k) {
            for (int id : buckets[size_t(k)]) {
                if (stamps[size_t(id)] == stamp)
                    continue;
                stamps[size_t(id)] = stamp;
                f(edges[size_t(id)]);
            }
        }
    }

    // Smallest non-negative gap from the moving edge to any fixed edge it overlaps, when
    // below best. The buckets hold their edges nearest first: once an edge's nearest point
    // is farther ahead than best (less what the gap's rounding and its snap to 0 may take
    // off), so are those after it, and none of them can lower best. A best already below
    // its start came from an edge found before, so the answer of the caller's walk over
    // all its edges is the same.
    bool Travel(const DockEdge &moving, int direction, float &best)
    {
        bool any = false;
        auto take = [&](const DockEdge &fixed) {
            bool found = false;
            const float gap = DockEdge::TravelDistance(&fixed, moving, found);
            if (found && gap < best)
                best = gap;
            any = any || found;
        };
        if (!indexed) {
            for (const DockEdge &e : edges)
                take(e);
            return any;
        }
        // The foremost point of the moving edge, so key - lead is the least gap a fixed edge can
        // leave. With key = 500, lead = 100 and best = 300 the bound is 400 and the slack about
        // 0.021, so the edge is passed over.
        const double lead = std::max(Forward(moving.start, direction), Forward(moving.end, direction));
        auto tooFar = [&](float key) {
            const double bound = double(key) - lead;
            const double slack = 0.02 + 2e-6 * (std::fabs(double(key)) + std::fabs(lead));
            return bound - slack > double(best);
        };
        ++stamp;
        const int a = Bucket(direction < 2 ? moving.start.y : moving.start.x);
        const int b = Bucket(direction < 2 ? moving.end.y : moving.end.x);
        for (int k = a; k <= b; ++k) {
            for (int id : buckets[size_t(k)]) {
                // Ends this bucket only; the next one has its own order and may hold nearer edges.
                if (tooFar(keys[size_t(id)]))
                    break;
                if (stamps[size_t(id)] == stamp)
                    continue;
                stamps[size_t(id)] = stamp;
                take(edges[size_t(id)]);
            }
        }
        return any;
    }

    const DockEdge &Edge(int id) const { return edges[size_t(id)]; }
    int Size() const { return int(edges.size()); }

private:
    static constexpr int kBuckets = 4096;
    int Bucket(float v) const
    {
        const float f = (v - low) * scale;
        // Values below the range and NaN go to the first bucket and values above it to the last,
        // so an edge outside the range is still filed and looked up in the same place.
        if (!(f > 0.0f))
            return 0;
        return std::min(int(f), kBuckets - 1);
    }
    float low;
    float scale = 1.0f;
    bool indexed;
    friend class MoverIndex;
    std::vector<DockEdge> edges;
    std::vector<float> keys; // per edge, its nearest point forward
    std::vector<std::vector<int>> buckets;
    std::vector<unsigned> stamps;
    unsigned stamp = 0;
};

// distance is carried from segment to segment, so the best gap so far cuts the later searches
// short. It starts at FLT_MAX, which lets the first search reject nothing.
bool MinTravel(Contour &contour, const std::vector<DockEdge> &segments, int direction,
               float &distance)
{
    distance = FLT_MAX;
    bool found = false;
    // Travel stands first in the || because it must run for each segment; the other way round, the
    // first hit would end the measuring.
    for (const DockEdge &s : segments)
        found = contour.Travel(s, direction, distance) || found;
    return found;
}

// How far a moving edge can travel at least before it meets a fixed edge: the forward gap
// between the nearest point of the fixed edge and the farthest point of the moving one. Edges
// that do not overlap across, or lie wholly behind, are never measured (Inf).
double GapBound(const DockEdge &fixed, const DockEdge &moving, int d)
{
    if (!DockEdgesOverlap(fixed, moving))
        return HUGE_VAL;
    const float f0 = std::min(Forward(fixed.start, d), Forward(fixed.end, d));
    const float f1 = std::max(Forward(fixed.start, d), Forward(fixed.end, d));
    const float m0 = std::min(Forward(moving.start, d), Forward(moving.end, d));
    const float m1 = std::max(Forward(moving.start, d), Forward(moving.end, d));
    if (f1 < m0)
        return HUGE_VAL;
    // With the fixed edge from 50 to 80 and the moving one from 10 to 30 this is 20. It is
    // negative where the two ranges interleave, and the low bound then makes sure the pair gets
    // measured.
    return double(f0) - double(m1);
}

// The moving shapes by the cross span of their leading edges, for the updates a newly fixed
// edge makes to the bounds of the shapes it may stop.
class MoverIndex
{
public:
    // Borrows the Contour's buckets so that both indexes file a coordinate alike; the Contour is
    // held by reference and must outlive this object.
    MoverIndex(const Contour &shape) : contour(shape), lists(Contour::kBuckets) {}

    void Add(int mover, const DockEdge &e, int direction)
    {
        const int a = contour.Bucket(direction < 2 ? e.start.y : e.start.x);
        const int b = contour.Bucket(direction < 2 ? e.end.y : e.end.x);
        for (int k = a; k <= b; ++k) {
            // Looking at the last entry is enough to avoid doubles, as long as the edges of one
            // mover are added before those of the next.
            if (lists[size_t(k)].empty() || lists[size_t(k)].back() != mover)
                lists[size_t(k)].push_back(mover);
        }
    }

    // The caller owns stamps, one slot per mover, and picks the stamp: calls that share a stamp
    // report a mover once between them. Movers are not taken out when they stop, so f has to check
    // for that.
    template <typename F>
    void ForEachNear(const DockEdge &e, int direction, std::vector<unsigned> &stamps,
                     unsigned stamp, F f) const
    {
        const int a = contour.Bucket(direction < 2 ? e.start.y : e.start.x);
        const int b = contour.Bucket(direction < 2 ? e.end.y : e.end.x);
        for (int k = a; k <= b; ++k) {
            for (int m : lists[size_t(k)]) {
                if (stamps[size_t(m)] == stamp)
                    continue;
                stamps[size_t(m)] = stamp;
                f(m);
            }
        }
    }

private:
    const Contour &contour;
    std::vector<std::vector<int>> lists;
};

} // namespace

DockOptions DockOptions::FromPrefs(const Prefs &prefs)
{
    DockOptions o;
    o.moveAsGroup = prefs.DockMoveAsGroup;
    o.lockInner = prefs.DockLockInner;
    o.padding = prefs.DockPadding;
    return o;
}

QString ShapeDocker::UndoName()
{
    return QStringLiteral("Dock Shapes");
}

// Actions 0 and 1 run along x, 2 and any other value along y, and a mirrored axis swaps its two
// directions. Action 2 is Dock_PlusY, for example, but Dock_MinusY with mirrorY.
int ShapeDocker::DirectionOfAction(int action, bool mirrorX, bool mirrorY)
{
    switch (action) {
    case 0: return mirrorX ? Dock_PlusX : Dock_MinusX;
    case 1: return mirrorX ? Dock_MinusX : Dock_PlusX;
    case 2: return mirrorY ? Dock_MinusY : Dock_PlusY;
    default: return mirrorY ? Dock_PlusY : Dock_MinusY;
    }
}

// A shape may start behind the work area but must not reach past the border it travels to, and it
// has to meet the area across. For Dock_PlusX and w = 400, a box from x = -50 to 100 passes and
// one that ends at 410 does not.
bool ShapeDocker::IsDockable(const Rect2 &b, int d, float w, float h)
{
    switch (d) {
    case Dock_PlusX: return Meets(b, -kFar, w, 0, h) && Within(b, -kFar, w, -kFar, kFar);
    case Dock_MinusX: return Meets(b, 0, kFar, 0, h) && Within(b, 0, kFar, -kFar, kFar);
    case Dock_PlusY: return Meets(b, 0, w, -kFar, h) && Within(b, -kFar, kFar, -kFar, h);
    default: return Meets(b, 0, w, 0, kFar) && Within(b, -kFar, kFar, 0, kFar);
    }
}

// Gives the edges of the flattened outline that face side: Run asks for d to get a mover's leading
// edges and for the opposite to get edges that can stop one. offset is added because a shape keeps
// its old coordinates while the moves are planned. Null, no outline or a failed flattening gives
// an empty list.
std::vector<DockEdge> ShapeDocker::CollectDockEdges(Shape *shape, int side, const Point2 &offset)
{
    std::vector<DockEdge> out;
    if (!shape)
        return out;
    if (shape->IsGroup()) {
        for (Shape *leaf : static_cast<GroupShape *>(shape)->CollectLeaves()) {
            std::vector<DockEdge> part = CollectDockEdges(leaf, side, offset);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    if (!shape->OutlinePath())
        return out;
    // A QR code docks by its box, not by its modules.
    std::unique_ptr<PathShape> flat(shape->ToFlatPathBoxingQrCodes(OutputTolerance()));
    if (!flat)
        return out;
    for (int i = 0; i < flat->prims.size(); ++i) {
        bool faces = false;
        switch (side) {
        case Dock_PlusX: faces = flat->InsideLeftOfEdge(i); break;
        case Dock_MinusX: faces = flat->InsideRightOfEdge(i); break;
        case Dock_PlusY: faces = flat->InsideBelowEdge(i); break;
        default: faces = flat->InsideAboveEdge(i); break;
        }
        if (!faces)
            continue;
        Point2 a = flat->StartPoint(i) + offset, b = flat->EndPoint(i) + offset;
        const bool alongX = side < 2;
        // Puts the end with the smaller cross coordinate first, as the bucket loops run from start
        // to end.
        if (alongX ? a.y > b.y : a.x > b.x)
            std::swap(a, b);
        DockEdge e;
        e.start = a;
        e.end = b;
        e.direction = EdgeCode(side);
        out.push_back(e);
    }
    return out;
}

// False means bad input or a cancel; error is set for bad input only, and cancelled tells of the
// other. An empty selection is a success without moves.
bool ShapeDocker::Run(const QVector<Shape *> &selectionIn, const QVector<Shape *> &topLevel,
                      int d)
{
    moves.clear();
    message.clear();
    error.clear();
    movable = skipped = 0;
    cancelled = false;
    if (selectionIn.isEmpty())
        return true;
    if (d < 0 || d > 3) {
        error = QCoreApplication::translate("Dock", "Unknown docking direction.");
        return false;
    }
    const float w = workWidth, h = workHeight;
    if (!(w > 0.0f) || !(h > 0.0f) || !std::isfinite(w) || !std::isfinite(h)) {
        error = QCoreApplication::translate("Dock", "The work area has no size.");
        return false;
    }
    // A NaN padding would make each comparison with it false, and the passes would find nothing to
    // stop or to move.
    const float padding = std::isfinite(options.padding) ? options.padding : 0.0f;
    const int travelCode = EdgeCode(d);

    // Obstacles: every shape outside the selection; array copies stand in for arrays.
    QSet<Shape *> excluded;
    // walk enters groups that are not selected, so the unselected siblings of a selected shape
    // count as obstacles while the shape itself is passed over.
    for (Shape *s : selectionIn) {
        excluded.insert(s);
        if (s && s->arrayUser)
            excluded.insert(s->arrayUser);
        QVector<Shape *> leaves;
        AddLeaves(s, leaves);
        for (Shape *l : leaves)
            excluded.insert(l);
    }
    // Owns the array copies until Run returns, since obstacles holds bare pointers to them.
    std::vector<std::unique_ptr<Shape>> arrayCopies;
    QVector<Shape *> obstacles;
    std::function<void(Shape *)> walk = [&](Shape *s) {
        if (!s || excluded.contains(s))
            return;
        if (s->IsGroup()) {
            for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c;
                 c = GroupShape::NextSibling(c))
                walk(c);
            return;
        }
        if (s->IsArray()) {
            for (Shape *c : static_cast<ArrayShape *>(s)->TakeGeneratedShapes()) {
                arrayCopies.emplace_back(c);
                walk(c);
            }
            return;
        }
        obstacles.append(s);
    };
    for (Shape *s : topLevel)
        walk(s);

    // Inner shapes ride along with the shape that holds them.
    QVector<Shape *> selection = selectionIn;
    QHash<Shape *, QVector<Shape *>> inner;
    if (options.lockInner) {
        QSet<Shape *> isInner;
        // Inner candidates by the left side of their bounds, which must lie within the
        // outer's; bounds that cannot be sorted so are tried against every outer.
        std::vector<std::pair<float, int>> byLeft;
        std::vector<int> unsorted;
        for (int i = 0; i < selectionIn.size(); ++i) {
            Shape *s = selectionIn[i];
            if (!s || s->IsGroup() || !s->OutlinePath())
                continue;
            const Rect2 &b = s->Bounds();
            if (std::isfinite(b.x) && b.width >= 0.0f && std::isfinite(b.width))
                byLeft.emplace_back(b.x, i);
            else
                unsorted.push_back(i);
        }
        std::sort(byLeft.begin(), byLeft.end());
        std::vector<int> candidates;
        for (Shape *outer : selectionIn) {
            if (!outer || outer->IsGroup() || !outer->OutlinePath() || !outer->IsClosed())
                continue;
            PathShape *op = outer->OutlinePath();
            const Rect2 &ob = outer->Bounds();
            candidates = unsorted;
            // Sorted by left side, the candidates form one run: for an outer at x = 10 with width
            // 50, those whose left side lies from 10 to 60. INT_MIN starts the run at the first
            // entry with that left side, whatever its index.
            for (auto it = std::lower_bound(byLeft.begin(), byLeft.end(),
                                            std::make_pair(ob.x, INT_MIN));
                 it != byLeft.end() && it->first <= ob.x + ob.width; ++it)
                candidates.push_back(it->second);
            // Back to selection order, so the order of the inner lists does not depend on where
            // the shapes lie.
            std::sort(candidates.begin(), candidates.end());
            for (int i : candidates) {
                Shape *s = selectionIn[i];
                if (s == outer)
                    continue;
                if (Rect2::ContainsRect(ob, s->Bounds()) && op->ContainsPath(s->OutlinePath())) {
                    // With A around B around C, both B and C are listed under A. Both then leave
                    // the selection, so B's own list is not used and C does not ride along twice.
                    inner[outer].append(s);
                    isInner.insert(s);
                }
            }
        }
        selection.erase(std::remove_if(selection.begin(), selection.end(),
                                       [&](Shape *s) { return isInner.contains(s); }),
                        selection.end());
    }

    // The index spans every cross coordinate that can take part.
    float lo = 0.0f, hi = d < 2 ? h : w;
    auto widen = [&](Shape *s) {
        const Rect2 &b = s->Bounds();
        lo = std::min(lo, d < 2 ? b.y : b.x);
        hi = std::max(hi, d < 2 ? b.Top() : b.Right());
    };
    for (Shape *s : obstacles)
        widen(s);
    for (Shape *s : selection)
        if (s)
            widen(s);
    Contour contour(lo, hi, useIndex);
    {
        // The border the shapes travel to is the first fixed edge. Each case starts it at the
        // smaller cross coordinate, as Contour::Add expects.
        DockEdge edge;
        switch (d) {
        case Dock_PlusX: edge.start = {w, 0}; edge.end = {w, h}; break;
        case Dock_MinusX: edge.start = {0, 0}; edge.end = {0, h}; break;
        case Dock_PlusY: edge.start = {0, h}; edge.end = {w, h}; break;
        default: edge.start = {0, 0}; edge.end = {w, 0}; break;
        }
        edge.direction = travelCode;
        edge.touching = true;
        contour.Add(edge, d);
    }
    // Fixes a shape (moved by offset so far) in the contour; the new edges go to added.
    auto addToContour = [&](Shape *s, const Point2 &offset = Point2(0, 0),
                            std::vector<int> *added = nullptr) {
        // Opposite(d) picks the sides that look towards the arriving shapes. Those edges come with
        // the code of that side, which is replaced by the one the moving edges carry.
        for (DockEdge e : CollectDockEdges(s, Opposite(d), offset)) {
            e.direction = travelCode;
            // The size before Add is the id the edge is about to get.
            if (added)
                added->push_back(contour.Size());
            contour.Add(e, d);
        }
    };

    const Rect2 work(0, 0, w, h);
    int progress = 0;
    if (analyzing)
        analyzing->SetLabelText(QCoreApplication::translate("Dock", "Analyzing objects..."));
    for (Shape *o : obstacles) {
        if (analyzing) {
            analyzing->SetValue(++progress);
            // Leaves with moves still empty, so there is nothing to push.
            if (analyzing->WasCancelled()) {
                cancelled = true;
                return false;
            }
        }
        const Rect2 &ob = o->Bounds();
        const bool obInside = Rect2::ContainsRect(work, ob);
        bool inPath = false;
        for (Shape *s : selection) {
            if (!s)
                continue;
            const Rect2 &sb = s->Bounds();
            // A shape wholly inside the work area does not bring in an obstacle that sticks out of
            // it; another selected shape still may.
            if (Rect2::ContainsRect(work, sb) && !obInside)
                continue;
            bool ahead = false, across = false;
            // Ahead means that the far side of the obstacle lies beyond the rear of the shape, so
            // one that overlaps the shape counts too. The test across is strict: a shape spanning
            // 0 to 20 slides past an obstacle spanning 20 to 40.
            switch (d) {
            case Dock_PlusX: ahead = sb.x < ob.Right(); break;
            case Dock_MinusX: ahead = ob.x < sb.Right(); break;
            case Dock_PlusY: ahead = sb.y < ob.Top(); break;
            default: ahead = ob.y < sb.Top(); break;
            }
            across = d < 2 ? (sb.y < ob.Top() && ob.y < sb.Top())
                           : (sb.x < ob.Right() && ob.x < sb.Right());
            if (ahead && across) {
                inPath = true;
                break;
            }
        }
        if (inPath)
            addToContour(o);
    }

    struct Mover
    {
        Shape *shape;
        std::vector<DockEdge> leading;
        Point2 offset;          // moved so far
        double bound = HUGE_VAL; // see below
    };
    std::vector<Mover> movers;
    for (Shape *s : selection) {
        if (!s)
            continue;
        if (analyzing) {
            analyzing->SetValue(++progress);
            if (analyzing->WasCancelled()) {
                cancelled = true;
                return false;
            }
        }
        // A locked shape would not follow its move: it stays where it is, in the way.
        if (s->IsLocked()) {
            addToContour(s);
            continue;
        }
        // When all move as one this test is left out, so a shape that reaches beyond the work area
        // comes along with the rest.
        if (!options.moveAsGroup && !IsDockable(s->Bounds(), d, w, h)) {
            ++skipped;
            addToContour(s);
            continue;
        }
        std::vector<DockEdge> leading = CollectDockEdges(s, d, Point2(0, 0));
        // With no edge facing the way of travel there is nothing to measure, so the shape stays as
        // an obstacle. It is not counted as skipped.
        if (leading.empty()) {
            addToContour(s);
            continue;
        }
        movers.push_back({s, std::move(leading), Point2(0, 0)});
    }

    const int n = int(movers.size());
    movable = n;
    if (report)
        report(QCoreApplication::translate("Dock", "Docking %1 objects").arg(n));
    if (docking)
        docking->SetLabelText(QCoreApplication::translate("Dock", "Docking objects..."));
    bool userCancelled = false;

    // One pass's move: every shape still moving goes by v, inner shapes riding along.
    auto recordMove = [&](const std::vector<int> &moving, const Point2 &v) {
        DockMove move;
        move.offset = v;
        for (int i : moving)
            move.shapes.append(movers[size_t(i)].shape);
        moves.push_back(move);
        for (int i : moving) {
            Mover &m = movers[size_t(i)];
            // The offset adds up over the passes, because addToContour reads the edges from the
            // shape at its old place. Inner shapes are no movers, so they get a move of their own
            // with the same vector.
            m.offset += v;
            if (options.lockInner && inner.contains(m.shape)) {
                DockMove ride;
                ride.offset = v;
                ride.shapes = inner.value(m.shape);
                moves.push_back(ride);
            }
        }
    };
    auto moveVector = [d](float t) {
        switch (d) {
        case Dock_PlusX: return Point2(t, 0);
        case Dock_MinusX: return Point2(-t, 0);
        case Dock_PlusY: return Point2(0, t);
        default: return Point2(0, -t);
        }
    };
    auto measure = [&](const Mover &m, float &t) {
        return MinTravel(contour, m.leading, d, t);
    };

    std::vector<int> live(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        live[size_t(i)] = i;
    if (!useIndex || options.moveAsGroup) {
        // Every shape measured on every pass.
        while (!live.empty()) {
            if (docking) {
                docking->SetValue(n - int(live.size()));
                userCancelled = docking->WasCancelled();
            }
            std::vector<int> moveList;
            size_t best = SIZE_MAX;
            float bestDistance = FLT_MAX;
            bool placed = false;
            for (int i : live) {
                Mover &m = movers[size_t(i)];
                float t = 0.0f;
                if (measure(m, t)) {
                    // Close enough to stop. The shape is fixed at once, so the later shapes of
                    // this pass are measured against it too.
                    if (t <= padding) {
                        addToContour(m.shape, m.offset);
                        placed = true;
                        continue;
                    }
                    // The strict comparison keeps the first shape on a tie. best is the place this
                    // shape is about to get in moveList, as the append comes after.
                    if (t - padding < bestDistance) {
                        bestDistance = t - padding;
                        best = moveList.size();
                    }
                }
                moveList.push_back(i);
            }
            // Once a shape has been fixed, distances measured earlier in the pass may be too long,
            // so nothing moves and the next pass measures again.
            if (!placed) {
                // None of the shapes left has anything ahead of it, so there is no distance to go
                // and they stay where they are.
                if (best == SIZE_MAX) {
                    live = std::move(moveList);
                    break;
                }
                // With a padding of 2 and gaps of 10 and 25, both shapes move by 8. The first then
                // stands 2 from its obstacle and is fixed; the second has 17 left, or less if the
                // first is now in its way.
                const Point2 v = moveVector(bestDistance);
                // Goes before addToContour, which needs the offset with v already in it.
                recordMove(moveList, v);
                addToContour(movers[size_t(moveList[best])].shape,
                             movers[size_t(moveList[best])].offset);
                moveList.erase(moveList.begin() + std::ptrdiff_t(best));
                for (int i : moveList)
                    for (DockEdge &e : movers[size_t(i)].leading) {
                        e.start += v;
                        e.end += v;
                    }
            }
            live = std::move(moveList);
            // A group gets a single pass: one common move, or none when a shape already stood
            // within the padding.
            if (options.moveAsGroup || userCancelled)
                break;
        }
    } else {
        // A shape is measured only when it may stop or lead this pass. Its bound is the
        // least gap, forward from its edges to a fixed edge it may meet, plus the distance
        // moved when that gap was taken (travelled): all shapes still moving have moved by
        // the same amount since, so bound - travelled, less the rounding of the moves, is a
        // lower bound of its travel now.
        double travelled = 0.0;
        // Each move adds float rounding to the edges, so the slack in lowerBound grows with the
        // number of moves and with reach, the largest coordinate seen.
        int passes = 0;
        float reach = std::max(w, h);
        auto widenReach = [&](const DockEdge &e) {
            reach = std::max({reach, std::fabs(e.start.x), std::fabs(e.start.y),
                              std::fabs(e.end.x), std::fabs(e.end.y)});
        };
        for (int i = 0; i < contour.Size(); ++i)
            widenReach(contour.Edge(i));
        MoverIndex index(contour);
        std::vector<char> alive(static_cast<size_t>(n), 1);
        std::vector<unsigned> stamps(size_t(n), 0);
        unsigned stamp = 0;
        // Ordered by bound, then by list index. At a given moment lowerBound takes the same amount
        // off each bound, so a walk in this order can stop at the first one that is too large.
        // Shapes with nothing ahead have an infinite bound and come last.
        std::set<std::pair<double, int>> byBound;
        for (int i = 0; i < n; ++i) {
            Mover &m = movers[size_t(i)];
            for (const DockEdge &e : m.leading) {
                widenReach(e);
                index.Add(i, e, d);
                contour.ForEachNear(e, d, [&](const DockEdge &fixed) {
                    m.bound = std::min(m.bound, GapBound(fixed, e, d));
                });
            }
            byBound.emplace(m.bound, i);
        }
        // A gap of 40 taken before the first move gives a bound of 40. After one move of 15, at
        // least 25 less the slack remains, about 24.99 with a reach of 400.
        auto lowerBound = [&](const Mover &m) {
            const double slack =
                0.01 + (8.0 + passes) * 1.2e-7 * (double(reach) + std::fabs(travelled));
            return std::max(0.0, m.bound - travelled - slack);
        };
        // New fixed edges may stop the shapes across from them sooner.
        std::vector<int> lowered;
        // The gap is taken now while bounds count from the start, so travelled is added; it and
        // the leading edges must be up to date before the call. lowered keeps each live shape near
        // the new edges, even one whose bound did not drop, and the pass reads it afterwards.
        auto tighten = [&](const std::vector<int> &added) {
            lowered.clear();
            ++stamp;
            for (int id : added) {
                const DockEdge &fixed = contour.Edge(id);
                widenReach(fixed);
                index.ForEachNear(fixed, d, stamps, stamp, [&](int i) {
                    if (alive[size_t(i)])
                        lowered.push_back(i);
                });
            }
            for (int i : lowered) {
                Mover &m = movers[size_t(i)];
                double b = m.bound;
                for (int id : added)
                    for (const DockEdge &e : m.leading)
                        b = std::min(b, GapBound(contour.Edge(id), e, d) + travelled);
                if (b < m.bound) {
                    // The bound is part of the key, so the entry has to be erased under the old
                    // value before m.bound changes; later the erase would miss it.
                    byBound.erase({m.bound, i});
                    m.bound = b;
                    byBound.emplace(b, i);
                }
            }
        };
        auto retire = [&](int i) {
            alive[size_t(i)] = 0;
            byBound.erase({movers[size_t(i)].bound, i});
        };
        // Measurements kept for reuse when the leader is chosen. Passes count from 1, so 0 means
        // not measured yet.
        std::vector<unsigned> measuredIn(size_t(n), 0);
        std::vector<float> measuredT(size_t(n), 0.0f);
        std::vector<char> measuredFound(size_t(n), 0);
        unsigned pass = 0;
        while (!live.empty()) {
            if (docking) {
                docking->SetValue(n - int(live.size()));
                userCancelled = docking->WasCancelled();
            }
            ++pass;
            // The shapes that may stop now, in list order; one that stops fixes edges that
            // may stop later ones of this pass.
            std::set<int> todo;
            for (auto it = byBound.begin();
                 it != byBound.end() && lowerBound(movers[size_t(it->second)]) <= padding; ++it)
                todo.insert(it->second);
            bool placed = false;
            std::vector<int> added;
            while (!todo.empty()) {
                // Lowest index first, as in the plain loop, because a shape that stops affects
                // those after it.
                const int i = *todo.begin();
                todo.erase(todo.begin());
                Mover &m = movers[size_t(i)];
                float t = 0.0f;
                const bool found = measure(m, t);
                measuredIn[size_t(i)] = pass;
                measuredT[size_t(i)] = t;
                measuredFound[size_t(i)] = found;
                if (!found || t > padding)
                    continue;
                placed = true;
                // Retired before tighten, which would otherwise list the shape among those its own
                // edges may stop.
                retire(i);
                added.clear();
                addToContour(m.shape, m.offset, &added);
                tighten(added);
                for (int j : lowered) {
                    // Shapes before i have had their turn in this pass and wait for the next one,
                    // just as in the plain loop.
                    if (j > i && lowerBound(movers[size_t(j)]) <= padding)
                        todo.insert(j);
                }
            }
            if (placed) {
                live.erase(std::remove_if(live.begin(), live.end(),
                                          [&](int i) { return !alive[size_t(i)]; }),
                           live.end());
            } else {
                // The shape with the least free travel, first in list order on a tie.
                int best = -1;
                float bestDistance = FLT_MAX;
                for (auto it = byBound.begin(); it != byBound.end(); ++it) {
                    const int i = it->second;
                    // Ends once even the least possible free travel exceeds the best found. An
                    // equal value is let through, so that a tie with a smaller index is still
                    // seen.
                    if (lowerBound(movers[size_t(i)]) - double(padding) > double(bestDistance))
                        break;
                    // A distance from this pass still holds: reaching this branch means that no
                    // edge was fixed and nothing moved since it was taken.
                    float t = measuredT[size_t(i)];
                    bool found = measuredFound[size_t(i)];
                    if (measuredIn[size_t(i)] != pass)
                        found = measure(movers[size_t(i)], t);
                    if (!found)
                        continue;
                    const float free = t - padding;
                    if (free < bestDistance || (free == bestDistance && i < best)) {
                        bestDistance = free;
                        best = i;
                    }
                }
                if (best < 0)
                    break;
                const Point2 v = moveVector(bestDistance);
                // live still holds best here, so the leader makes this move before it is retired.
                recordMove(live, v);
                ++passes;
                // Comes before tighten, as does the shift of the leading edges below, since the
                // new bounds are the present gap plus travelled.
                travelled += double(bestDistance);
                retire(best);
                live.erase(std::find(live.begin(), live.end(), best));
                for (int i : live)
                    for (DockEdge &e : movers[size_t(i)].leading) {
                        e.start += v;
                        e.end += v;
                    }
                added.clear();
                addToContour(movers[size_t(best)].shape, movers[size_t(best)].offset, &added);
                tighten(added);
            }
            // The flag is read at the head of the pass, so a pass under way is finished before the
            // loop ends.
            if (userCancelled)
                break;
        }
    }
    if (userCancelled) {
        // Nothing has been applied yet, so dropping the plan is the whole undo.
        moves.clear();
        cancelled = true;
        message = QCoreApplication::translate("Dock", "Docking operation cancelled");
    } else {
        message = QCoreApplication::translate("Dock", "%1 shapes docked").arg(n);
        if (skipped > 0)
            message += QCoreApplication::translate("Dock", ", %1 skipped").arg(skipped);
    }
    if (report)
        report(message);
    return !userCancelled;
}

// Needs a Run before it. Without moves no group is made, so the stack gets no empty undo step.
bool ShapeDocker::PushMoves(UndoStack &stack) const
{
    if (moves.empty())
        return false;
    auto *group = new UndoGroup;
    group->text = UndoName();
    // AddHead puts each move before those already there, so the group lists the last pass first.
    for (const DockMove &m : moves)
        group->commands.AddHead(new UndoMoveShapes(m.shapes, m.offset));
    stack.Push(group);
    return true;
}

// True means that the plan was completed, not that something moved: the false that PushMoves gives
// for an empty plan is not passed on.
bool ShapeDocker::DockShapes(const QVector<Shape *> &selection, const QVector<Shape *> &topLevel,
                             int direction, UndoStack &stack)
{
    if (!Run(selection, topLevel, direction))
        return false;
    PushMoves(stack);
    return true;
}
