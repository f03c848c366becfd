/*
 * Moves points onto the nearest spot of a shape's outline and uses this to re-seat manual tabs
 * after the shape or its layer has changed. SnapManualTabs works on list A while that list is
 * active and manual, and hands each tab to SnapPointToOutline; a tab with no outline within reach
 * is dropped.
 */
#include "core/shapes/PathShape.h"

#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"

bool Shape::SnapPointToOutline(Point2 &point, float maxDistance)
{
    Shape *shape = this;
    PathShape *outline = shape->OutlinePath();
    if (!outline || outline->prims.isEmpty())
        return false;
    // Distances are measured after the full transform, so maxDistance is in transformed units. The
    // winning t is then applied to the stored vertices, which returns the point in the space it
    // came in.
    const XForm xf = shape->FullTransform();
    const Point2 p = xf.Map(point);
    const Vert *v = outline->verts.constData();

    float best = maxDistance;
    int winner = -1;
    float winnerT = 0.0f;
    for (int i = 0; i < outline->prims.size(); ++i) {
        const Prim &pr = outline->prims[i];
        const Point2 p0 = xf.Map(v[pr.start].pos);
        const Point2 p1 = xf.Map(v[pr.end].pos);
        float t = 0.0f;
        float d;
        if (pr.kind == PRIM_CUBIC) {
            d = DistanceToCubic(p, p0, xf.Map(v[pr.start].out), xf.Map(v[pr.end].in), p1, t);
        } else if (pr.kind == PRIM_LINE) {
            d = PointLineProjection(p, p0, p1, t);
            // A small overshoot past either end is tolerated: t = 1.05 stays a candidate, t = 1.1
            // doesn't.
            if (t < -0.075f || t > 1.075f)
                continue;
        } else {
            continue;
        }
        // Strictly less, so a point exactly maxDistance away is no hit and the earlier primitive
        // wins a tie.
        if (d < best) {
            best = d;
            winner = i;
            winnerT = t;
        }
    }
    if (winner < 0)
        return false;
    const Prim &pr = outline->prims[winner];
    const Vert &s = v[pr.start];
    const Vert &e = v[pr.end];
    point = pr.kind == PRIM_CUBIC ? CubicPoint(s.pos, s.out, e.in, e.pos, winnerT)
                                  : Point2::Lerp(s.pos, e.pos, winnerT);
    return true;
}

void Shape::SnapManualTabs(bool exact, float maxDistance)
{
    Shape *shape = this;
    if (!(shape->editFlags & Shape::Edit_TabsAManual) || shape->UsesTabListB())
        return;
    const CutSetting *layer = shape->cutSetting;
    if (!shape->IsChanged() && !(layer && layer->changed))
        return;
    float reach = exact ? 0.001f : maxDistance;
    if (reach == 0.0f) {
        // Only this case needs the layer: the reach comes from its tab size.
        if (!layer)
            return;
        // A tab size of 0.5 gives a reach of 2.
        reach = 4.0f * layer->tabSize;
    }
    QVector<Point2> kept;
    kept.reserve(shape->tabs.size());
    for (Point2 p : qAsConst(shape->tabs)) {
        if (SnapPointToOutline(p, reach))
            kept.append(p);
    }
    shape->tabs = kept;
    shape->ClearChanged();
}
