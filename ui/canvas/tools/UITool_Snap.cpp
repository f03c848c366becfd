/*
 * Moves a point to a nearby grid point, shape feature or crossing of two outlines. SnapPoint runs
 * in three stages that share the best position so far: the grid sets a score to beat, the snap
 * points of nearby shapes compete against it by distance, and the outlines those points lie on are
 * then intersected pairwise. A crossing that is near enough replaces whatever the first two stages
 * chose. Distances are in document millimetres, with pixel limits converted through MmPerPixel, so
 * the reach on screen stays the same at any zoom.
 */
#include "ui/canvas/tools/UITool.h"

#include "core/document/CurrentProject.h"
#include "core/geometry/CubicBezier.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/NodeHitTests.h"

#include <cmath>
#include <vector>

namespace {

// Bounds the pairwise stage: 29 entries make at most 29 * 28 / 2 = 406 pairs. With more
// candidates, crossings are not looked for at all.
constexpr int MaxCrossingCandidates = 29;

struct CrossingEntry
{
    Shape *target;
    // Three meanings in one number: 0 and up is a primitive, -1 stands for none known, and -2 - n
    // stands for node n. Node 5 is stored as -7 and read back as -2 - (-7) = 5.
    int primitive;
};

// The primitive of the target's outline that starts or ends at the vertex and lies
// nearest to p within limit; -1 when none does.
int PrimitiveAtVertex(Shape *target, int vertex, const Point2 &p, float limit)
{
    PathShape *path = target->OutlinePath();
    if (!path)
        return -1;
    const XForm xf = target->FullTransform();
    int best = -1;
    // Starting from the limit makes the strict comparison below reject anything at or beyond it.
    float bestDistance = limit;
    for (int i = 0; i < path->prims.size(); ++i) {
        const Prim &prim = path->prims[i];
        if (prim.start != vertex && prim.end != vertex)
            continue;
        float t = 0.0f;
        const float d = DistanceToPrimitive(*path, xf, i, p, t);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

struct DocPrim
{
    bool cubic;
    CubicBezier c; // a line uses p0 and p3
};

// Maps the primitive through its shape's full transform, because two shapes can only be
// intersected in common coordinates. False for a shape without an outline or an index out of
// range, which the caller skips.
bool PrimInDocument(const CrossingEntry &e, DocPrim &out)
{
    PathShape *path = e.target->OutlinePath();
    if (!path || e.primitive < 0 || e.primitive >= path->prims.size())
        return false;
    const XForm xf = e.target->FullTransform();
    const Prim &prim = path->prims[e.primitive];
    const Vert &a = path->verts[prim.start];
    const Vert &b = path->verts[prim.end];
    out.cubic = prim.kind == PRIM_CUBIC;
    out.c = CubicBezier(xf.Map(a.pos), xf.Map(a.out), xf.Map(b.in), xf.Map(b.pos));
    return true;
}

// The crossings of two primitives.
void Crossings(const DocPrim &a, const DocPrim &b, QVector<Point2> &points)
{
    points.clear();
    // The curve routines also deliver parameters, which are dropped here; only the points count.
    QVector<float> params;
    if (!a.cubic && !b.cubic) {
        Point2 x;
        if (SegmentIntersection(a.c.p0, a.c.p3, b.c.p0, b.c.p3, x))
            points.append(x);
    } else if (!a.cubic) {
        IntersectLineCubic(a.c.p0, a.c.p3, b.c, points, params);
    } else if (!b.cubic) {
        IntersectLineCubic(b.c.p0, b.c.p3, a.c, points, params);
    } else {
        CubicBezier::IntersectCubic(a.c, b.c, 1e-4f, points, params);
    }
}

} // namespace

void UITool::SnapPoint(Point2 &position, bool objectSnap, bool gridSnap, Shape *excluded,
                       int excludedNode, int excludedSegment, SnapResult *result, int options,
                       bool skipSelected)
{
    // position and result both stay as they were. Result is also not cleared when no candidate is
    // found, so the caller should pass in a fresh one.
    if (!CurrentProject() || (!objectSnap && !gridSnap))
        return;
    Prefs *prefs = Prefs::Singleton();
    const float gridStep = prefs ? prefs->GridSnap() : 0.0f;
    const float objSnapPixels = prefs ? prefs->ObjSnap() : 0.0f;
    const float u = MmPerPixel;
    const Point2 P = position;
    // Alt triples the object and crossing reach and raises the grid penalty from 4 to 16 pixels.
    const bool wide = (ToolModifiers() & Qt::AltModifier) && !(options & SnapOpt_AltDoesNotWiden);
    float d = 1e30f;
    Point2 B = P;

    if (!(options & SnapOpt_NoGrid) && gridStep != 0.0f && gridSnap) {
        // Rounds each coordinate to the nearest multiple of the step: with a step of 5, (12.2,
        // 7.6) goes to (10, 10).
        const Point2 G(gridStep * std::round(P.x / gridStep), gridStep * std::round(P.y / gridStep));
        const float g = Point2::Length(G - P);
        if (g < 12.0f * u) {
            // The penalty lets shape features win over a closer grid point: one 3 pixels away
            // scores 7, so a node 6 pixels away still beats it.
            d = g + (wide ? 16.0f : 4.0f) * u;
            B = G;
            if (result) {
                result->Reset();
                result->point = G;
                result->type = SnapResult::Grid;
                result->distance = d;
            }
        }
    }

    std::vector<CrossingEntry> crossings;
    if (objSnapPixels != 0.0f && objectSnap) {
        const float r = objSnapPixels * u * (wide ? 3.0f : 1.0f);
        const Shape *excludedOwner = excluded ? excluded->owner : nullptr;
        std::vector<Shape *> near;
        DocumentShapesNear(Rect2(P.x - r, P.y - r, 2 * r, 2 * r), near);
        // The global qualifier is needed because inside this class the plain name means the member
        // function.
        QVector<::SnapPoint> candidates;
        for (Shape *shape : near) {
            // The shape that owns the excluded one is left out as well.
            if (excludedOwner && shape == excludedOwner)
                continue;
            if (shape->IsLayerHidden() || (skipSelected && shape->IsSelected())
                || ((options & SnapOpt_SkipLocked) && shape->IsLocked()))
                continue;
            // Without a node or segment index the whole shape is excluded; with one, only the
            // matching candidates are dropped further down and the rest of the shape can still
            // attract the point.
            if (shape == excluded && excludedNode == -1 && excludedSegment == -1)
                continue;
            candidates.clear();
            shape->FindSnapPoints(P, r, candidates, options);
            for (const ::SnapPoint &c : qAsConst(candidates)) {
                if (shape == excluded) {
                    if ((c.kind == SnapResult::Node && excludedNode >= 0 && c.index == excludedNode)
                        || (c.kind == SnapResult::OnSegment && excludedSegment >= 0
                            && c.index == excludedSegment)
                        || (c.kind == SnapResult::OutHandle && (options & SnapOpt_SkipExcludedOutHandle)
                            && c.index == excludedNode)
                        || (c.kind == SnapResult::InHandle && (options & SnapOpt_SkipExcludedInHandle)
                            && c.index == excludedNode))
                        continue;
                }
                const Point2 cp(c.x, c.y);
                float e = Point2::Length(cp - P);
                // Makes nodes and midpoints easier to catch than the line they lie on: a segment
                // point 3 pixels away scores 5 and loses to a node at 4. The penalty is also part
                // of the reported distance.
                if (c.kind == SnapResult::OnSegment)
                    e += 2.0f * u;
                // Recorded whether or not the candidate wins, since two outlines that each lose
                // may still cross close by.
                if (c.shape && (c.kind == SnapResult::Node || c.kind == SnapResult::OnSegment
                                || c.kind == SnapResult::Midpoint))
                    crossings.push_back({c.shape, c.kind == SnapResult::Node ? -2 - c.index : c.index});
                if (e < d) {
                    d = e;
                    B = cp;
                    if (result) {
                        result->shape = shape;
                        result->index = c.index;
                        result->point = cp;
                        result->type = c.kind;
                        result->subIndex = c.index;
                        result->target = c.shape;
                        result->distance = e;
                    }
                }
            }
        }
    }

    const int count = int(crossings.size());
    // A crossing needs two entries. With object snap off the list is empty and this stage is
    // skipped.
    if (count >= 2 && count <= MaxCrossingCandidates) {
        // A limit of its own, 8 pixels or 24 with Alt, and not the score d: a crossing within it
        // wins even over a closer node.
        float q = 8.0f * u * (wide ? 3.0f : 1.0f);
        // Each entry names one primitive: a node the primitive through it nearest to P,
        // an entry without an index the primitive of its outline nearest to P.
        std::vector<CrossingEntry> entries;
        for (const CrossingEntry &c : crossings) {
            CrossingEntry e = c;
            if (c.primitive <= -2) {
                e.primitive = PrimitiveAtVertex(c.target, -2 - c.primitive, P, q);
            } else if (c.primitive < 0) {
                SegmentHit hit;
                // A fresh copy for each call, so that a search on one shape cannot narrow the
                // limit for the others.
                float best = q;
                e.primitive = NearestSegmentOnShape(P, c.target, hit, best) ? hit.primitive : -1;
            }
            // Entries that led to no primitive within reach are dropped before pairing.
            if (e.primitive >= 0)
                entries.push_back(e);
        }
        QVector<Point2> points;
        for (size_t i = 0; i < entries.size(); ++i) {
            DocPrim a;
            if (!PrimInDocument(entries[i], a))
                continue;
            // Starting at i + 1 tests each pair once and never an entry against itself.
            for (size_t j = i + 1; j < entries.size(); ++j) {
                DocPrim b;
                if (!PrimInDocument(entries[j], b))
                    continue;
                Crossings(a, b, points);
                float nearest = 1e30f;
                Point2 at;
                for (const Point2 &x : qAsConst(points)) {
                    const float t = Point2::Length(x - P);
                    if (t < nearest) {
                        nearest = t;
                        at = x;
                    }
                }
                if (nearest < q) {
                    // Tightens the limit, so a later pair must have a strictly nearer crossing to
                    // take over.
                    q = nearest;
                    B = at;
                    if (result) {
                        result->shape = entries[i].target;
                        result->index = result->subIndex = int(i);
                        result->point = at;
                        result->type = SnapResult::Crossing;
                        result->distance = nearest;
                    }
                }
            }
        }
    }
    // B began as the original point, so without a candidate position does not move.
    position = B;
}

void UITool::SnapPointByPrefs(Point2 &position, Shape *excluded, int excludedNode,
                              int excludedSegment, SnapResult *result, int options,
                              bool skipSelected)
{
    // Without preferences there are no switches to read, and position and result stay untouched.
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    SnapPoint(position, prefs->ObjSnapEnabled(), prefs->GridSnapEnabled(), excluded,
              excludedNode, excludedSegment, result, options, skipSelected);
}
