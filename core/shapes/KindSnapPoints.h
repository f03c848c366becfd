#pragma once

#include "core/shapes/Shape.h"

class PathShape;

// Snap search shared by the parametric kinds (ellipse, rectangle, polygon): local points are
// mapped by the shape's full transform and taken when strictly within the tolerance.
class KindSnapCollector
{
public:
    enum NearestMode {
        CubicPrimsOnly, // cubics by their nearest point, straight prims skipped
        AllPrims,       // straight prims by the perpendicular foot, cubics by their nearest point
        AllAsLines,     // every prim taken as the straight segment between its ends
    };

    // Runs the common steps: nothing for a locked shape under Snap_SkipLocked, bounds
    // refreshed, nothing unless pt lies within the bounds grown by tol, then the centre.
    // Active() tells whether the kind should go on.
    KindSnapCollector(Shape &shape, const Point2 &pt, float tol, QVector<SnapPoint> &out,
                      int flags);

    bool Active() const { return m_active; }
    // A vertex or corner (kind 2) and a midpoint or 45-degree point (kind 7), honouring the
    // flags; index -1 and no shape.
    void OfferVertex(const Point2 &local) { OfferUnless(Snap_NoVertices, local, SnapPoint::Vertex); }
    void OfferMidpoint(const Point2 &local) { OfferUnless(Snap_NoMidpoints, local, SnapPoint::Midpoint); }
    // Nearest points (kind 6) on the outline, only when no vertex or midpoint was taken and
    // Snap_NoNearest is not given.
    void OfferNearest(const PathShape *outline, NearestMode mode);

private:
    void OfferUnless(int flag, const Point2 &local, int kind);
    bool Near(const Point2 &p) const;

    Shape &m_shape;
    Point2 m_pt;
    float m_tol;
    QVector<SnapPoint> &m_out;
    int m_flags;
    XForm m_t;
    bool m_active = false;
    bool m_tookPoint = false;
};
