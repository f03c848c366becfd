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
#include <cmath>
#include <functional>

namespace {

constexpr float kFar = 1000000.0f;

int Opposite(int d)
{
    return d ^ 1;
}

// The edge records count directions the other way round: 0 travels towards smaller x.
int EdgeCode(int direction)
{
    return direction ^ 1;
}

bool Meets(const Rect2 &b, float x0, float x1, float y0, float y1)
{
    return b.x <= x1 && b.Right() >= x0 && b.y <= y1 && b.Top() >= y0;
}

bool Within(const Rect2 &b, float x0, float x1, float y0, float y1)
{
    return b.x >= x0 && b.Right() <= x1 && b.y >= y0 && b.Top() <= y1;
}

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

// Edges fixed in place, with an index over the cross axis. Moving shapes travel along the
// other axis only, so the extent across is known from the start.
class Contour
{
public:
    Contour(float lo, float hi, bool indexed) : low(lo), indexed(indexed)
    {
        const float span = std::max(hi - lo, 1e-3f);
        scale = float(kBuckets) / span;
        buckets.resize(kBuckets);
    }

    void Add(const DockEdge &e, int direction)
    {
        const int id = int(edges.size());
        edges.push_back(e);
        edges.back().child = edges.back().sibling = edges.back().next = nullptr;
        stamps.push_back(0);
        if (!indexed)
            return;
        const int a = Bucket(direction < 2 ? e.start.y : e.start.x);
        const int b = Bucket(direction < 2 ? e.end.y : e.end.x);
        for (int k = a; k <= b; ++k)
            buckets[size_t(k)].push_back(id);
    }

    // Smallest non-negative gap from the moving edge to any fixed edge it overlaps.
    bool Travel(const DockEdge &moving, int direction, float &best)
    {
        bool any = false;
        auto test = [&](const DockEdge &fixed) {
            bool found = false;
            const float gap = DockEdge::TravelDistance(&fixed, moving, found);
            if (found && gap < best) {
                best = gap;
            }
            any = any || found;
        };
        if (!indexed) {
            for (const DockEdge &e : edges)
                test(e);
            return any;
        }
        ++stamp;
        const int a = Bucket(direction < 2 ? moving.start.y : moving.start.x);
        const int b = Bucket(direction < 2 ? moving.end.y : moving.end.x);
        for (int k = a; k <= b; ++k) {
            for (int id : buckets[size_t(k)]) {
                if (stamps[size_t(id)] == stamp)
                    continue;
                stamps[size_t(id)] = stamp;
                test(edges[size_t(id)]);
            }
        }
        return any;
    }

private:
    static constexpr int kBuckets = 4096;
    int Bucket(float v) const
    {
        const float f = (v - low) * scale;
        if (!(f > 0.0f))
            return 0;
        return std::min(int(f), kBuckets - 1);
    }
    float low;
    float scale = 1.0f;
    bool indexed;
    std::vector<DockEdge> edges;
    std::vector<std::vector<int>> buckets;
    std::vector<unsigned> stamps;
    unsigned stamp = 0;
};

bool MinTravel(Contour &contour, const std::vector<DockEdge> &segments, int direction,
               float &distance)
{
    distance = FLT_MAX;
    bool found = false;
    for (const DockEdge &s : segments)
        found = contour.Travel(s, direction, distance) || found;
    return found;
}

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

int ShapeDocker::DirectionOfAction(int action, bool mirrorX, bool mirrorY)
{
    switch (action) {
    case 0: return mirrorX ? Dock_PlusX : Dock_MinusX;
    case 1: return mirrorX ? Dock_MinusX : Dock_PlusX;
    case 2: return mirrorY ? Dock_MinusY : Dock_PlusY;
    default: return mirrorY ? Dock_PlusY : Dock_MinusY;
    }
}

bool ShapeDocker::IsDockable(const Rect2 &b, int d, float w, float h)
{
    switch (d) {
    case Dock_PlusX: return Meets(b, -kFar, w, 0, h) && Within(b, -kFar, w, -kFar, kFar);
    case Dock_MinusX: return Meets(b, 0, kFar, 0, h) && Within(b, 0, kFar, -kFar, kFar);
    case Dock_PlusY: return Meets(b, 0, w, -kFar, h) && Within(b, -kFar, kFar, -kFar, h);
    default: return Meets(b, 0, w, 0, kFar) && Within(b, -kFar, kFar, 0, kFar);
    }
}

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
    std::unique_ptr<PathShape> flat(shape->ToFlatPath(OutputTolerance(), XForm::Identity));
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
    const float padding = std::isfinite(options.padding) ? options.padding : 0.0f;
    const int travelCode = EdgeCode(d);

    // Obstacles: every shape outside the selection; array copies stand in for arrays.
    QSet<Shape *> excluded;
    for (Shape *s : selectionIn) {
        excluded.insert(s);
        if (s && s->arrayUser)
            excluded.insert(s->arrayUser);
        QVector<Shape *> leaves;
        AddLeaves(s, leaves);
        for (Shape *l : leaves)
            excluded.insert(l);
    }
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
        for (Shape *outer : selectionIn) {
            if (!outer || outer->IsGroup() || !outer->OutlinePath() || !outer->IsClosed())
                continue;
            PathShape *op = outer->OutlinePath();
            for (Shape *s : selectionIn) {
                if (s == outer || !s || s->IsGroup() || !s->OutlinePath())
                    continue;
                if (Rect2::ContainsRect(outer->Bounds(), s->Bounds()) &&
                    op->ContainsPath(s->OutlinePath())) {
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
    QHash<Shape *, Point2> offsets; // how far each shape has been moved so far
    auto addToContour = [&](Shape *s) {
        for (DockEdge e : CollectDockEdges(s, Opposite(d), offsets.value(s))) {
            e.direction = travelCode;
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
            if (Rect2::ContainsRect(work, sb) && !obInside)
                continue;
            bool ahead = false, across = false;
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
        if (!options.moveAsGroup && !IsDockable(s->Bounds(), d, w, h)) {
            ++skipped;
            addToContour(s);
            continue;
        }
        std::vector<DockEdge> leading = CollectDockEdges(s, d, Point2(0, 0));
        if (leading.empty()) {
            addToContour(s);
            continue;
        }
        movers.push_back({s, std::move(leading)});
    }

    const int n = int(movers.size());
    movable = n;
    if (report)
        report(QCoreApplication::translate("Dock", "Docking %1 objects").arg(n));
    if (docking)
        docking->SetLabelText(QCoreApplication::translate("Dock", "Docking objects..."));
    bool userCancelled = false;
    while (!movers.empty()) {
        if (docking) {
            docking->SetValue(n - int(movers.size()));
            userCancelled = docking->WasCancelled();
        }
        std::vector<Mover> moveList;
        size_t best = SIZE_MAX;
        float bestDistance = FLT_MAX;
        bool placed = false;
        for (Mover &m : movers) {
            float t = 0.0f;
            if (MinTravel(contour, m.leading, d, t)) {
                if (t <= padding) {
                    addToContour(m.shape);
                    placed = true;
                    continue;
                }
                if (t - padding < bestDistance) {
                    bestDistance = t - padding;
                    best = moveList.size();
                }
            }
            moveList.push_back(std::move(m));
        }
        if (!placed) {
            if (best == SIZE_MAX) {
                movers = std::move(moveList);
                break;
            }
            Point2 v(0, 0);
            switch (d) {
            case Dock_PlusX: v = {bestDistance, 0}; break;
            case Dock_MinusX: v = {-bestDistance, 0}; break;
            case Dock_PlusY: v = {0, bestDistance}; break;
            default: v = {0, -bestDistance}; break;
            }
            DockMove move;
            move.offset = v;
            for (const Mover &m : moveList)
                move.shapes.append(m.shape);
            moves.push_back(move);
            for (const Mover &m : moveList) {
                offsets[m.shape] += v;
                if (options.lockInner && inner.contains(m.shape)) {
                    DockMove ride;
                    ride.offset = v;
                    ride.shapes = inner.value(m.shape);
                    moves.push_back(ride);
                }
            }
            addToContour(moveList[best].shape);
            moveList.erase(moveList.begin() + std::ptrdiff_t(best));
            for (Mover &m : moveList)
                for (DockEdge &e : m.leading) {
                    e.start += v;
                    e.end += v;
                }
        }
        movers = std::move(moveList);
        if (options.moveAsGroup || userCancelled)
            break;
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

bool ShapeDocker::PushMoves(UndoStack &stack) const
{
    if (moves.empty())
        return false;
    auto *group = new UndoGroup;
    group->text = UndoName();
    for (const DockMove &m : moves)
        group->commands.AddHead(new UndoMoveShapes(m.shapes, m.offset));
    stack.Push(group);
    return true;
}

bool ShapeDocker::DockShapes(const QVector<Shape *> &selection, const QVector<Shape *> &topLevel,
                             int direction, UndoStack &stack)
{
    if (!Run(selection, topLevel, direction))
        return false;
    PushMoves(stack);
    return true;
}
