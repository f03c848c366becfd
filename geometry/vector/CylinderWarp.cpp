/*
 * Bends flat paths for engraving on a cylinder by treating distance along the wrap axis as arc
 * length and projecting the wrapped points from the pivot onto the focal plane. Setup measures the
 * design and stores its centre and reachable band, which the checks and the mapping read later, so
 * it has to run before them. Apply does the whole job: it sets up, cuts the paths into short lines
 * while they are still flat, then maps the vertices. The cross section is worked out with the
 * cylinder's axis at height 0 and the focal plane at height radius.
 */
#include "geometry/vector/CylinderWarp.h"

#include "core/geometry/LineIntersect.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <cmath>

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr float kDegToRad = 0.017453292f;

} // namespace

// circumference is computed from radius, which works because radius is declared earlier in the
// class; members are initialised in declaration order, not in the order written here.
CylinderWarp::CylinderWarp(bool isGalvo, int wrapAxis, float diameter, bool isConvex,
                           float mirror, float fieldSize)
    : galvo(isGalvo), axis(wrapAxis), radius(diameter * 0.5f), mirrorDistance(mirror),
      circumference(radius * 6.2831855f), convex(isConvex)
{
    pivot = {galvo ? fieldSize * 0.5f : 0.0f, mirrorDistance + radius};
}

// A positive mirror distance puts the pivot higher than radius, which keeps radius / e in Setup
// below 1 and asin defined. NaN and infinite inputs fail here too.
bool CylinderWarp::IsUsable() const
{
    return std::isfinite(radius) && radius > 0.0f && std::isfinite(mirrorDistance)
           && mirrorDistance > 0.0f && std::isfinite(pivot.x);
}

void CylinderWarp::Setup(const QVector<Shape *> &shapes)
{
    const Rect2 b = ShapesBounds(shapes);
    designCenter = {b.x + b.width * 0.5f, b.y + b.height * 0.5f};
    const float c = Wrap(designCenter);
    planePoint = {0.0f, radius};
    impossible = false;
    // The band collapses to the centre line, so ValidArea returns an area without extent along the
    // wrap axis.
    if (!IsUsable()) {
        lowReach = highReach = 0.0f;
        validLow = validHigh = c;
        impossible = true;
        return;
    }

    const float d = pivot.x - c;
    const float e = Point2::Length({d, -pivot.y});
    // alpha is half the angle the cylinder fills as seen from the pivot. With radius 50, mirror
    // distance 50 and the pivot straight above the centre, e is 100 and alpha 30 degrees; each
    // reach is then 60 degrees of arc, 60 / 360 * 314.16 = 52.36 mm.
    const double alpha = std::asin(double(radius) / double(e));
    const double beta = std::atan2(-double(pivot.y), double(d));
    const double g1 = beta - alpha;
    const double t1 = std::atan((std::sin(g1) * radius) / (-std::cos(g1) * radius));
    lowReach = float(std::fabs(t1 * kRadToDeg / 360.0 * circumference));
    const double g2 = beta + alpha;
    const double t2 = std::atan((-std::sin(g2) * radius) / (std::cos(g2) * radius));
    highReach = float(std::fabs(t2 * kRadToDeg / 360.0 * circumference));

    validLow = c - lowReach;
    validHigh = c + highReach;
    const float lowEdge = axis == 0 ? b.x : b.y;
    const float extent = axis == 0 ? b.width : b.height;
    // Touching a limit exactly still counts as reachable. The extent across the wrap axis plays no
    // part.
    impossible = validLow > lowEdge || lowEdge + extent > validHigh;
}

// low and high are written only on refusal. A non-empty list also replaces the stored centre and
// band, so the check affects later MapPoint calls.
bool CylinderWarp::CheckDesign(const QVector<Shape *> &shapes, float &low, float &high)
{
    if (shapes.isEmpty())
        return true;
    Setup(shapes);
    if (!impossible)
        return true;
    low = validLow;
    high = validHigh;
    return false;
}

Rect2 CylinderWarp::ValidArea(int width, int height) const
{
    if (axis == 0)
        return Rect2::FromCorners({validLow, 0.0f}, {validHigh, float(height)});
    return Rect2::FromCorners({0.0f, validLow}, {float(width), validHigh});
}

// The two plane coordinates are solved separately, each as a line from the pivot through the
// wrapped point cut at height radius. Points at the design centre's wrap position already lie at
// that height and stay where they are. When an intersection fails, the point comes back unmapped.
Point2 CylinderWarp::MapPoint(const Point2 &p) const
{
    const float c = Wrap(designCenter), cc = Cross(designCenter);
    const float a = Wrap(p), b = Cross(p);
    // Arc length becomes an angle: a point a quarter of the circumference from the centre gets 90
    // degrees, so sx equals radius and cosR is 0.
    const double theta = double((a - c) / circumference * 360.0f * kDegToRad);
    const float sx = float(std::sin(theta) * radius);
    const float cosR = float(std::cos(theta) * radius);
    // Both forms give height radius at the centre; away from it a convex surface falls and a
    // concave one rises by the same amount.
    const float z = convex ? cosR : radius + (radius - cosR);
    const Point2 plane0{0.0f, radius}, plane1{100.0f, radius};

    Point2 hit;
    if (!LineIntersection(plane0, plane1, {sx, z}, {pivot.x - c, pivot.y}, hit)) {
        qCDebug(lcKerfXpert).nospace() << "No X int: " << p;
        return p;
    }
    const float u1 = hit.x;
    if (!LineIntersection(plane0, plane1, {b - cc, z}, {pivot.x - cc, pivot.y}, hit)) {
        qCDebug(lcKerfXpert).nospace() << "No y int: " << p;
        return p;
    }
    const float u2 = hit.x;
    return axis == 0 ? Point2{c + u1, cc + u2} : Point2{cc + u2, c + u1};
}

float CylinderWarp::StepAt(float a) const
{
    const float c = Wrap(designCenter);
    const double theta = double(std::fabs(c - a) / circumference * 360.0f * kDegToRad);
    // With stepFactor 2 the step is 1 at the centre and 0.5 at 60 degrees. The floor of 0.01 keeps
    // the loop in Subdivide advancing where the cosine nears 0.
    return std::max(0.01f, float(std::fabs(std::cos(theta) * 0.5 * stepFactor)));
}

void CylinderWarp::Subdivide(PathShape *path) const
{
    QVector<Vert> verts;
    QVector<Prim> prims;
    verts.reserve(path->verts.size());
    for (int i = 0; i < path->prims.size(); ++i) {
        const Vert &va = path->verts[path->prims[i].start];
        const Vert &vb = path->verts[path->prims[i].end];
        // Each prim gets its own copies of its end vertices, so neighbours that shared a vertex
        // now meet at two equal ones.
        verts.append(va);
        int current = verts.size() - 1;
        const float aA = Wrap(va.pos), aB = Wrap(vb.pos);
        // A prim running straight across the wrap axis has no finite slope here. It needs no steps
        // either: its points share one angle, and the mapping keeps such a line straight.
        if (std::fabs(aB - aA) >= 0.0001f && IsUsable()) {
            const float slope = (Cross(vb.pos) - Cross(va.pos)) / (aB - aA);
            const float intercept = Cross(va.pos) - slope * aA;
            const float s = aB < aA ? -1.0f : 1.0f;
            float a = aA;
            float step = StepAt(a);
            while (std::fabs(aB - a) > step) {
                a += s * step;
                Vert v = va;
                const float cross = slope * a + intercept;
                v.pos = axis == 0 ? Point2{a, cross} : Point2{cross, a};
                verts.append(v);
                prims.append({PRIM_LINE, current, verts.size() - 1});
                current = verts.size() - 1;
                step = StepAt(a);
            }
        }
        // The remainder, at most one step long, ends on the exact end vertex, so rounding in the
        // steps cannot open a gap.
        verts.append(vb);
        prims.append({PRIM_LINE, current, verts.size() - 1});
    }
    path->verts = verts;
    path->prims = prims;
    path->Rebuild();
}

void CylinderWarp::Apply(const QVector<Shape *> &shapes)
{
    if (shapes.isEmpty())
        return;
    Setup(shapes);
    // Only an unusable setup stops the warp. impossible is not consulted, so a caller that wants
    // to refuse a design outside the band asks CheckDesign first.
    if (!IsUsable())
        return;
    for (Shape *shape : shapes) {
        if (!shape || shape->Type() != Shape::Type_Path)
            continue;
        auto *path = static_cast<PathShape *>(shape);
        // Subdividing has to come before mapping: StepAt and the slope work in flat coordinates,
        // and a long line mapped by its ends alone would miss the bend between them.
        Subdivide(path);
        QVector<Vert> verts = path->verts.ToVector();
        for (Vert &v : verts)
            v.pos = MapPoint(v.pos);
        path->verts = verts;
        shape->InvalidateAll();
    }
}
