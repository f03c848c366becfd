/*
 * Adds a line or an arc of short lines before the first prim, after the last one, or both.
 * Directions and lead points are worked out in document coordinates and mapped back through the
 * inverse transform when stored. The lead-in is built first and put in front of the prims, then
 * the lead-out is appended, and the change is announced once at the end.
 */
#include "core/shapes/PathShape.h"

#include "core/geometry/Arcs.h"
#include "core/geometry/CubicCurve.h"
#include "core/prefs/Prefs.h"

#include <cmath>

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kHalfPi = 1.5707964f;
constexpr float kStraightBelowDegrees = 0.1f;

Vert LeadVert(const Point2 &pos)
{
    Vert v;
    v.pos = pos;
    v.out = Point2(1.0f, 0.0f);
    v.in = Point2(1.0f, 0.0f);
    return v;
}

// Unit direction of the first (fromEnd false) or last prim that has a length, walking
// inwards past zero-length prims; (0, 0) when every prim is a point.
Point2 EndDirection(const PathShape &path, const XForm &xf, bool fromEnd)
{
    const int n = path.prims.size();
    for (int k = 0; k < n; ++k) {
        const Prim &p = path.prims[fromEnd ? n - 1 - k : k];
        // The chord between the prim's two ends is used, whatever its kind. It is negated for the
        // far end, so that both directions point into the path.
        Point2 d = xf.Map(path.verts[p.end].pos) - xf.Map(path.verts[p.start].pos);
        if (fromEnd)
            d = -d;
        Point2::Normalize(d);
        if (d.x != 0.0f || d.y != 0.0f)
            return d;
    }
    return Point2();
}

// The whole arc from a0 to a1 about the origin, flattened, shifted so that its first
// (anchorFirst) or last point lies at anchor.
QVector<Point2> FlatLeadArc(float radius, float a0, float a1, const Point2 &anchor,
                            bool anchorFirst)
{
    QVector<Point2> cubics;
    ArcToCubics(Point2(), radius, a0, a1, cubics);
    QVector<Point2> flat;
    if (cubics.size() < 4)
        return flat;
    const Point2 shift = anchor - (anchorFirst ? cubics.first() : cubics.last());
    const float tol = OutputTolerance();
    QVector<Point2> piece;
    for (int i = 0; i + 3 < cubics.size(); i += 4) {
        piece.clear();
        FlattenCubic(cubics[i] + shift, cubics[i + 1] + shift, cubics[i + 2] + shift,
                     cubics[i + 3] + shift, tol, piece);
        // Pieces share their joint point.
        flat.append(flat.isEmpty() ? piece : piece.mid(1));
    }
    return flat;
}

} // namespace

void PathShape::AddLeads(bool leadIn, bool leadOut, float length, float angleDegrees, int style)
{
    if (prims.isEmpty())
        return;
    float angle = angleDegrees;
    // Flipping the angle by winding keeps the lead on the same side of the outline for either
    // direction: 30 becomes -30 when the area is zero or positive.
    if (SignedArea() >= 0.0f)
        angle = -angle;
    const float phi = angle * kDegToRad;
    // Small angles become lines, which also keeps phi away from zero in L / phi below. A style
    // other than 0 or 1 with a larger angle adds no lead.
    const bool straight = style == 0 || std::fabs(angle) < kStraightBelowDegrees;
    const bool arc = !straight && style == 1;
    const float L = length;

    const XForm xf = FullTransform();
    const bool identity = XForm::IsIdentity(xf);
    const XForm back = identity ? XForm::Identity : XForm::Inverse(xf);
    // New verts hold document positions mapped back into the path's own coordinates.
    auto addVert = [&](const Point2 &doc) {
        verts.append(LeadVert(identity ? doc : back.Map(doc)));
        return verts.size() - 1;
    };

    if (leadIn && (straight || arc)) {
        const Prim first = prims.first();
        const Point2 p0 = xf.Map(verts[first.start].pos);
        const Point2 d = EndDirection(*this, xf, false);
        // cos(theta) is -d.x and sin(theta) is d.y, so the lead starts behind p0. With d (1, 0),
        // p0 (0, 0), L 5 and phi 0, s is (-5, 0) and the lead runs straight on into the path.
        const float theta = std::atan2(d.y, -d.x);
        QVector<Prim> lead;
        if (straight) {
            const Point2 s(p0.x + L * std::cos(theta + phi), p0.y - L * std::sin(theta + phi));
            lead.append(Prim{PRIM_LINE, addVert(s), first.start});
        } else {
            // Radius L / phi makes the arc L long: 10 / 0.5 gives 20, and 20 * 0.5 gives 10.
            const QVector<Point2> f = FlatLeadArc(L / phi, kHalfPi - theta - phi,
                                                  kHalfPi - theta, p0, false);
            // f runs from the far end to p0; p0 itself is the first prim's start vert.
            const int n = f.size() - 1;
            // n is -1 when no arc came back; both loops are then skipped and lead stays empty.
            QVector<int> ids(qMax(n, 0));
            for (int k = n - 1; k >= 0; --k)
                ids[k] = addVert(f[k]);
            for (int k = 0; k < n; ++k)
                lead.append(Prim{PRIM_LINE, ids[k], k + 1 < n ? ids[k + 1] : first.start});
        }
        if (!lead.isEmpty()) {
            // Lead prims go in front, but their vertices were appended to verts, so indices
            // already in use stay valid.
            lead.append(prims.Data());
            prims = lead;
        }
    }

    if (leadOut && (straight || arc)) {
        // The lead-in changed only the front of prims, so the last one is still the path's own.
        const int endVert = prims.last().end;
        const Point2 q1 = xf.Map(verts[endVert].pos);
        const Point2 e = EndDirection(*this, xf, true);
        const float theta = std::atan2(e.y, -e.x);
        if (straight) {
            const Point2 s(q1.x + L * std::cos(theta - phi), q1.y - L * std::sin(theta - phi));
            prims.append(Prim{PRIM_LINE, endVert, addVert(s)});
        } else {
            const QVector<Point2> f = FlatLeadArc(L / phi, -theta - kHalfPi,
                                                  phi - theta - kHalfPi, q1, true);
            int prev = endVert;
            // f[0] is q1, which endVert already holds, so new vertices start from f[1].
            for (int k = 1; k < f.size(); ++k) {
                const int id = addVert(f[k]);
                prims.append(Prim{PRIM_LINE, prev, id});
                prev = id;
            }
        }
    }

    if (leadIn || leadOut) {
        SetPlacementMarks();
        MarkChanged();
        InvalidateChildren();
        NotifyOwner();
    }
}
