/*
 * Copies a path, checks its indices and works out whether it is closed, its area, length and
 * corners. The walks go through prims in drawing order and look points up in verts by unchecked
 * index, so HasValidIndices has to hold first. Area and length are measured after mapping by the
 * given or full transform. IsClosed, which SignedArea relies on, keeps its answer in stateFlags,
 * so a change to the prims must set State_ClosedDirty.
 */
#include "core/shapes/PathShape.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"

#include <cmath>

PathShape::PathShape() = default;

PathShape::~PathShape() = default;

void PathShape::Clear()
{
    prims.clear();
    verts.clear();
}

bool PathShape::IsClosed()
{
    if (!(stateFlags & State_ClosedDirty))
        return stateFlags & State_Closed;

    const int n = prims.size();
    bool closed = false;
    if (n < 2) {
        if (n == 1) {
            const Prim &p = prims[0];
            closed = p.kind == PRIM_CUBIC && verts[p.start].pos.x == verts[p.end].pos.x
                     && verts[p.start].pos.y == verts[p.end].pos.y;
        }
        stateFlags &= quint8(~(State_Closed | State_SingleLoop | State_ClosedDirty
                               | State_SingleLoopDirty));
        if (closed)
            stateFlags |= State_Closed | State_SingleLoop;
        return closed;
    }

    // s is the start of the run being walked; an index jump passes only if the run just left ended
    // at s. With prims 0-1, 1-0, 2-3 the jump at i = 2 passes, s becomes 2, and the last prim ends
    // at 3: open.
    const Prim *p = prims.constData();
    int s = p[0].start;
    int last = n - 1;
    for (int i = 1; i < n; ++i) {
        if (p[i].start == p[i - 1].end)
            continue;
        if (p[i - 1].end != s) {
            last = i - 1;
            break;
        }
        s = p[i].start;
    }
    closed = p[last].end == s;
    // An open result leaves the single-loop bits alone, because UpdateClosed compares records and
    // positions and may still find every run closed.
    stateFlags &= quint8(~(State_Closed | State_ClosedDirty));
    if (closed) {
        stateFlags |= State_Closed | State_SingleLoop;
        stateFlags &= quint8(~State_SingleLoopDirty);
    }
    return closed;
}

PathShape *PathShape::Clone() const
{
    OwedHolders owed;
    return CloneOwingPrims(owed);
}

PathShape *PathShape::CloneOwingPrims(OwedHolders &owed) const
{
    PathShape *c = new PathShape;
    c->prims.ShareOwed(prims, owed);
    c->verts = verts;
    c->startVertex = startVertex;
    c->direction = direction;
    c->SetTabs(tabs, editFlags & Edit_TabsAManual);
    c->CopyBaseFrom(*this);
    c->originTag = originTag;
    c->SetSelected(false);
    // Keeps bits 0, 2 and 3 and drops Mark_OffsetFill: 0x0F becomes 0x0D.
    c->jobMarks = quint8(jobMarks & 0x0D);
    c->jobWordA = jobWordA;
    c->jobWordB = jobWordB;
    c->scanAngle = scanAngle;
    return c;
}

bool PathShape::HasBreaks() const
{
    const int n = prims.size();
    for (int i = 0; i + 1 < n; ++i) {
        const int e = prims[i].end, s = prims[i + 1].start;
        if (e != s && !SameRecord(verts[e], verts[s]))
            return true;
    }
    return false;
}

bool PathShape::HasValidIndices() const
{
    const int n = verts.size();
    for (const Prim &p : prims) {
        if ((p.kind != PRIM_LINE && p.kind != PRIM_CUBIC) || p.start < 0 || p.start >= n
            || p.end < 0 || p.end >= n)
            return false;
    }
    return true;
}

bool PathIndicesValid(const Shape *shape)
{
    // Null passes, as do kinds other than path and group; a group fails at its first bad
    // descendant.
    if (!shape)
        return true;
    if (shape->Type() == Shape::Type_Path)
        return static_cast<const PathShape *>(shape)->HasValidIndices();
    if (shape->IsGroup()) {
        for (const MinNode *n = static_cast<const GroupShape *>(shape)->children.head; n; n = n->next)
            if (!PathIndicesValid(static_cast<const Shape *>(n)))
                return false;
    }
    return true;
}

bool PathShape::FindOpenStart(int &first, int &previous) const
{
    const int n = prims.size();
    for (int i = 0; i < n; ++i) {
        // Adding n keeps i = 0 from going negative. Two closed triangles, prims 0-2 and 3-5, still
        // report first 0 and previous 5.
        const int pred = (i + n - 1) % n;
        if (prims[i].start != prims[pred].end) {
            first = i;
            previous = pred;
            return true;
        }
    }
    return false;
}

float PathShape::SignedArea(const XForm *t)
{
    // One prim gives 0, even a cubic that IsClosed calls closed. Runs add with their signs, so an
    // inner loop drawn the opposite way subtracts.
    const int n = prims.size();
    if (n < 2)
        return 0.0f;
    const XForm xf = t ? *t : FullTransform();
    const float tol = OutputTolerance();
    double sum = 0.0;
    auto edge = [&sum](const Point2 &a, const Point2 &b) {
        sum += double(a.x) * double(b.y) - double(b.x) * double(a.y);
    };
    QVector<Point2> flat;
    for (const Prim &p : prims) {
        const Vert &s = verts[p.start];
        const Vert &e = verts[p.end];
        if (p.kind == PRIM_CUBIC) {
            flat.clear();
            FlattenCubic(xf.Map(s.pos), xf.Map(s.out), xf.Map(e.in), xf.Map(e.pos), tol, flat);
            for (int i = 1; i < flat.size(); ++i)
                edge(flat[i - 1], flat[i]);
        } else {
            edge(xf.Map(s.pos), xf.Map(e.pos));
        }
    }
    // Lines (0,0)-(1,0)-(1,1)-(0,1) sum to 2, the closing edge adds 0, and the area is 1.
    if (!IsClosed())
        edge(xf.Map(verts[prims.last().end].pos), xf.Map(verts[prims.first().start].pos));
    return float(sum * 0.5);
}

namespace {

double Dist(const Point2 &a, const Point2 &b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// Chord sum at the first step h (1/3, halved) for which the point at h lies within 0.001 of
// the line through the start and the point at 2h. Halving stops after 16 rounds so that huge
// or non-finite curves cannot stall the walk.
double CubicLength(const Point2 &p0, const Point2 &c1, const Point2 &c2, const Point2 &p3)
{
    float h = 1.0f / 3.0f;
    Point2 a = CubicPoint(p0, c1, c2, p3, h);
    Point2 m = CubicPoint(p0, c1, c2, p3, 2.0f * h);
    for (int round = 0; round < 16 && PointLineDistance(a, p0, m) >= 0.001f; ++round) {
        // The point at the old h lies at 2h once h is halved, so a round evaluates the curve only
        // once.
        m = a;
        h *= 0.5f;
        a = CubicPoint(p0, c1, c2, p3, h);
    }
    double len = 0.0;
    Point2 prev = p0;
    for (int i = 1;; ++i) {
        // The clamp ends the walk at t = 1. No halving gives 3 chords, one gives 6, all 16 give
        // 196608.
        const float t = std::min(1.0f, float(i) * h);
        const Point2 q = CubicPoint(p0, c1, c2, p3, t);
        len += Dist(prev, q);
        prev = q;
        if (t >= 1.0f)
            break;
    }
    return len;
}


// Unlike SignedArea, adds no closing edge for an open path.
double PathShape::Length(const XForm *t) const
{
    const XForm xf = t ? *t : FullTransform();
    double len = 0.0;
    for (const Prim &p : prims) {
        const Vert &s = verts[p.start];
        const Vert &e = verts[p.end];
        if (p.kind == PRIM_CUBIC)
            len += CubicLength(xf.Map(s.pos), xf.Map(s.out), xf.Map(e.in), xf.Map(e.pos));
        else
            len += Dist(xf.Map(s.pos), xf.Map(e.pos));
    }
    return len;
}

bool PathShape::AllCornersRightOrSharper() const
{
    const int n = prims.size();
    const XForm xf = FullTransform();
    auto dir = [&](int i) {
        const Prim &p = prims[i];
        return xf.MapVector(verts[p.end].pos - verts[p.start].pos);
    };
    for (int i = 0; i < n; ++i) {
        if (prims[i].kind != PRIM_LINE)
            return false;
    }
    // The last direction is also tested against the first, even on an open path. A square's
    // corners give 0 and pass; turning from (1,0) to (1,1) gives 1 and fails. A lone line is
    // compared with itself and fails unless its mapped length is zero.
    for (int i = 0; i < n; ++i) {
        if (Point2::Dot(dir(i), dir((i + 1) % n)) > 0.0f)
            return false;
    }
    return true;
}
