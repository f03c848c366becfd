/*
 * Finds the node, handle or segment of the selected shapes that lies nearest to a point, and
 * gathers the nodes inside a rectangle. The two Find functions turn a pixel radius into
 * millimetres, ask the shape index for candidates and run a per-shape test on each. One best
 * distance is handed from shape to shape and only shrinks, so later shapes must be strictly closer
 * to replace the result. Outlines are stored in shape coordinates and mapped through FullTransform
 * before anything is measured.
 */
#include "ui/canvas/tools/NodeHitTests.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/ShapeIndex.h"

#include <cmath>
#include <vector>

namespace {

constexpr float DefaultRadiusPixels = 6.0f;
// Larger than any radius in use, so a miss also fails every "closer than best" test without a
// special case.
constexpr float NoHit = 1e26f;

bool Eligible(const Shape *shape)
{
    return shape && !shape->IsLocked() && !shape->IsLayerHidden();
}

bool NodeSearchable(const Shape *shape, bool withRectanglesAndPolygons)
{
    const int t = shape->Type();
    return t == Shape::Type_Path
           || (withRectanglesAndPolygons && (t == Shape::Type_Rect || t == Shape::Type_Polygon));
}

PathShape *UsableOutline(Shape *shape)
{
    PathShape *path = shape->OutlinePath();
    return path && !path->prims.isEmpty() ? path : nullptr;
}

float RadiusMm(float radiusPixels)
{
    return (radiusPixels > 0.0f ? radiusPixels : DefaultRadiusPixels) * MmPerPixel;
}

Rect2 Around(const Point2 &p, float r)
{
    return Rect2(p.x - r, p.y - r, 2 * r, 2 * r);
}

} // namespace

float DistanceToPrimitive(const PathShape &path, const XForm &xf, int prim, const Point2 &point,
                          float &t)
{
    const Prim &p = path.prims[prim];
    const Vert &a = path.verts[p.start];
    const Vert &b = path.verts[p.end];
    if (p.kind == PRIM_CUBIC)
        return DistanceToCubic(point, xf.Map(a.pos), xf.Map(a.out), xf.Map(b.in), xf.Map(b.pos), t);
    const float d = PointLineProjection(point, xf.Map(a.pos), xf.Map(b.pos), t);
    // The distance is to the endless line, so a foot beyond an end has to be refused here. On a
    // line from 0 to 10 with the foot at 12, t is 1.2 and the result is NoHit.
    return t < 0.0f || t > 1.0f ? NoHit : d;
}

void NearestNodeOnShape(const Point2 &point, Shape *shape, SelectedNode &result,
                        float &bestSquared)
{
    // bestSquared is a squared distance while the bounds test takes a plain one, hence the root.
    // As closer nodes turn up, more of the later shapes are dropped here without taking their
    // outline.
    if (!Rect2::ContainsWithin(shape->Bounds(), point, std::sqrt(bestSquared)))
        return;
    PathShape *path = shape->OutlinePath();
    if (!path)
        return;
    const XForm xf = shape->FullTransform();
    auto offer = [&](const Point2 &local, int vertex, int parts) {
        const float d2 = Point2::LengthSquared(xf.Map(local) - point);
        if (d2 < bestSquared) {
            bestSquared = d2;
            const Vert &v = path->verts[vertex];
            result.vertex = vertex;
            result.parts = parts;
            result.shape = shape;
            result.savedPos = v.pos;
            result.savedOut = v.out;
            result.savedIn = v.in;
        }
    };
    const int nv = path->verts.size();
    for (int i = 0; i < nv; ++i)
        offer(path->verts[i].pos, i, SelectedNode::WholeNode);
    for (const Prim &p : path->prims) {
        if (p.kind != PRIM_CUBIC)
            continue;
        // Handles are offered after all positions, and offer accepts only a strictly smaller
        // distance; that order is what lets a node win over a handle lying on it.
        offer(path->verts[p.start].out, p.start, SelectedNode::OutHandle);
        offer(path->verts[p.end].in, p.end, SelectedNode::InHandle);
    }
}

bool NearestSegmentOnShape(const Point2 &point, Shape *shape, SegmentHit &result, float &best)
{
    // This test is looser than the one that decides: with best at 2, a shape within 2.5 is looked
    // at, but a primitive must still come closer than 2.
    if (!Rect2::ContainsWithin(shape->Bounds(), point, 1.25f * best))
        return false;
    PathShape *path = UsableOutline(shape);
    if (!path)
        return false;
    const XForm xf = shape->FullTransform();
    bool found = false;
    for (int i = 0; i < path->prims.size(); ++i) {
        const Prim &p = path->prims[i];
        const Vert &a = path->verts[p.start];
        const Vert &b = path->verts[p.end];
        if (p.kind == PRIM_CUBIC) {
            // Only curves whose control box comes within best are measured.
            Rect2 box = Rect2::FromCorners(xf.Map(a.pos), xf.Map(b.pos));
            // A cubic stays inside the hull of its four control points, so this box is never
            // farther from the point than the curve itself and skipping by it loses no hit.
            Rect2::Include(box, xf.Map(a.out));
            Rect2::Include(box, xf.Map(b.in));
            if (!Rect2::ContainsWithin(box, point, best))
                continue;
        }
        float t = 0.0f;
        const float d = DistanceToPrimitive(*path, xf, i, point, t);
        if (d < best) {
            best = d;
            result.primitive = i;
            result.t = t;
            result.shape = shape;
            found = true;
        }
    }
    return found;
}

float FindNearestNode(const Point2 &point, SelectedNode &result, float radiusPixels,
                      bool withRectanglesAndPolygons)
{
    const float r = RadiusMm(radiusPixels);
    // best starts at the squared radius and doubles as the found flag: it drops below r * r only
    // when a node was accepted. A node exactly at the radius is therefore not a hit, and result is
    // left as it was.
    float best = r * r;
    std::vector<Shape *> near;
    SelectedShapesNear(Around(point, r), near);
    for (Shape *s : near) {
        if (Eligible(s) && NodeSearchable(s, withRectanglesAndPolygons))
            NearestNodeOnShape(point, s, result, best);
    }
    return best < r * r ? std::sqrt(best) : NoHit;
}

float FindNearestSegment(const Point2 &point, SegmentHit &result, float radiusPixels,
                         bool pathsOnly, bool intoGroups)
{
    const float r = RadiusMm(radiusPixels);
    float best = r;
    bool found = false;
    std::vector<Shape *> near;
    SelectedShapesNear(Around(point, 1.25f * r), near);
    for (Shape *s : near) {
        if (!Eligible(s) || s->Type() == Shape::Type_Bitmap)
            continue;
        if (pathsOnly && s->Type() != Shape::Type_Path)
            continue;
        found |= NearestSegmentOnShape(point, s, result, best);
    }
    // The second pass goes on with the best distance of the first, so a path inside a group wins
    // only when strictly closer. Members are chosen by IsVectorEditable and a non-empty outline;
    // pathsOnly has no say here.
    if (intoGroups) {
        for (Shape *g : near) {
            if (!g || g->Type() != Shape::Type_Group || !Eligible(g))
                continue;
            ShapeTreeIterator it(static_cast<GroupShape *>(g)->FirstChild());
            for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
                if (s->IsVectorEditable() && Eligible(s) && UsableOutline(s))
                    found |= NearestSegmentOnShape(point, s, result, best);
            }
        }
    }
    return found ? best : NoHit;
}

// The rectangle is in document coordinates, so each vertex is mapped before the test, while the
// saved points stay in shape coordinates. The list is neither cleared nor searched for duplicates;
// that is left to the caller.
void CollectNodesInRect(const Rect2 &rect, QVector<SelectedNode> &list)
{
    std::vector<Shape *> near;
    SelectedShapesNear(rect, near);
    for (Shape *s : near) {
        if (!Eligible(s) || s->Type() != Shape::Type_Path)
            continue;
        auto *path = static_cast<PathShape *>(s);
        const XForm xf = s->FullTransform();
        for (int i = 0; i < path->verts.size(); ++i) {
            const Vert &v = path->verts[i];
            if (!Rect2::ContainsPoint(rect, xf.Map(v.pos)))
                continue;
            SelectedNode node;
            node.vertex = i;
            node.parts = SelectedNode::WholeNode;
            node.shape = s;
            node.savedPos = v.pos;
            node.savedOut = v.out;
            node.savedIn = v.in;
            list.append(node);
        }
    }
}
