/*
 * Axis-aligned rectangle and 3D box helpers, each stored as a minimum corner plus extents. Bounds
 * are built by starting from FromPoint and passing further points through Include, or whole
 * rectangles through Unite. Far edges are recomputed as corner plus extent in each test, so the
 * queries rely on extents that are not negative. Helpers that change a rectangle do so in place
 * through their first argument; the tests, anchors and corner lists leave it alone.
 */
#pragma once

#include "core/geometry/Point2.h"

#include <QPointF>

#include <algorithm>
#include <array>

// Anchors on a rectangle. Design space is y-up: top is y + height, bottom is y.
enum ALIGN_H { ALIGN_H_LEFT = 0, ALIGN_H_CENTRE = 1, ALIGN_H_RIGHT = 2 };
// Numbered from the top down while y grows upwards, so code 0 is the larger y and code 2 the
// smaller.
enum ALIGN_V { ALIGN_V_TOP = 0, ALIGN_V_MIDDLE = 1, ALIGN_V_BOTTOM = 2 };

// Minimum corner and extents; the all-zero rectangle means "bounds not known yet", so
// bounds are started from the first item (FromPoint), never grown from the zero rectangle.
// Containment and overlap tests count the edges as inside.
struct Rect2
{
    // The corner must be the minimum one. With x = 5 and width = -2 ContainsPoint would ask for 5
    // <= p.x <= 3, which no point meets.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect2() = default;
    constexpr Rect2(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}

    // Exact float comparison without a tolerance; a NaN in a field makes a rectangle unequal even
    // to itself.
    constexpr bool operator==(const Rect2 &o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    constexpr bool operator!=(const Rect2 &o) const { return !(*this == o); }

    constexpr float Right() const { return x + width; }
    constexpr float Top() const { return y + height; }
    constexpr Point2 Centre() const { return {x + width * 0.5f, y + height * 0.5f}; }

    // The two corners may come in any order: (5, 1) and (2, 7) give x 2, y 1, width 3, height 6.
    // This is what keeps the extents from going negative.
    static void SetFromCoords(Rect2 &r, float x1, float y1, float x2, float y2)
    {
        r.x = std::min(x1, x2);
        r.y = std::min(y1, y2);
        r.width = std::fabs(x2 - x1);
        r.height = std::fabs(y2 - y1);
    }
    static void SetFromCorners(Rect2 &r, const Point2 &a, const Point2 &b)
    {
        SetFromCoords(r, a.x, a.y, b.x, b.y);
    }
    static Rect2 FromCorners(const Point2 &a, const Point2 &b)
    {
        Rect2 r;
        SetFromCorners(r, a, b);
        return r;
    }
    static constexpr Rect2 FromPoint(const Point2 &p) { return {p.x, p.y, 0.0f, 0.0f}; }

    // Grows r just enough to hold p. For r = (0, 0, 2, 2) and p = (5, -1) the result is x 0, y -1,
    // width 5, height 3.
    static void Include(Rect2 &r, const Point2 &p)
    {
        // A point already inside leaves the fields bit for bit as they were, so repeated calls add
        // no rounding to the extents.
        if (ContainsPoint(r, p))
            return;
        // The new values are worked out before a field is written, because the far edges need the
        // old corner together with the old extents.
        const float nx = std::min(r.x, p.x);
        const float ny = std::min(r.y, p.y);
        const float nw = std::max(p.x, r.x + r.width) - nx;
        const float nh = std::max(p.y, r.y + r.height) - ny;
        r.x = nx;
        r.y = ny;
        r.width = nw;
        r.height = nh;
    }
    // Two opposite corners are enough for an axis-aligned rectangle. An all-zero o still counts as
    // a point at the origin and pulls r out to it.
    static void Unite(Rect2 &r, const Rect2 &o)
    {
        Include(r, {o.x, o.y});
        Include(r, {o.x + o.width, o.y + o.height});
    }
    // The corner moves by m, so the extents need 2m to move the far edges by m as well. A negative
    // m shrinks, and can turn an extent negative: width 3 with m = -2 ends at -1.
    static void Inflate(Rect2 &r, float m)
    {
        r.x -= m;
        r.y -= m;
        r.width += 2.0f * m;
        r.height += 2.0f * m;
    }

    static constexpr bool ContainsPoint(const Rect2 &r, const Point2 &p)
    {
        return r.x <= p.x && p.x <= r.x + r.width && r.y <= p.y && p.y <= r.y + r.height;
    }
    // The margin is applied per axis, not as a distance: for a unit rectangle at the origin and m
    // = 1 the point (2, 2) passes, though it is about 1.41 from the corner.
    static constexpr bool ContainsWithin(const Rect2 &r, const Point2 &p, float m)
    {
        return r.x - m <= p.x && p.x <= r.x + r.width + m && r.y - m <= p.y
               && p.y <= r.y + r.height + m;
    }
    // A rectangle contains itself, since shared edges count.
    static constexpr bool ContainsRect(const Rect2 &r, const Rect2 &o)
    {
        return o.x >= r.x && o.y >= r.y && o.x + o.width <= r.x + r.width
               && o.y + o.height <= r.y + r.height;
    }
    static constexpr bool ContainsRectExpanded(const Rect2 &r, const Rect2 &o, float m)
    {
        return o.x >= r.x - m && o.y >= r.y - m && o.x + o.width <= r.x + r.width + m
               && o.y + o.height <= r.y + r.height + m;
    }
    // Two rectangles are apart when one starts beyond the far edge of the other on either axis.
    // Spans 0 to 2 and 2 to 4 only touch and still count as overlapping.
    static constexpr bool Intersects(const Rect2 &r, const Rect2 &o)
    {
        return !(r.x > o.x + o.width || r.y > o.y + o.height || o.x > r.x + r.width
                 || o.y > r.y + r.height);
    }
    // m is the widest gap on an axis that still counts, added once and not once per rectangle:
    // spans 0 to 2 and 3 to 5 pass with m = 1.
    static constexpr bool IntersectsExpanded(const Rect2 &r, const Rect2 &o, float m)
    {
        return !(r.x > o.x + o.width + m || r.y > o.y + o.height + m || o.x > r.x + r.width + m
                 || o.y > r.y + r.height + m);
    }

    // Gives the nearest point of the rectangle; a point inside comes back with its own
    // coordinates.
    static Point2 ClampPoint(const Rect2 &r, const Point2 &p)
    {
        return {std::min(std::max(p.x, r.x), r.x + r.width),
                std::min(std::max(p.y, r.y), r.y + r.height)};
    }

    // Writes the anchor into out; a coordinate whose code is not 0, 1 or 2 is left as it was.
    static void AnchorPoint(const Rect2 &r, int h, int v, Point2 &out)
    {
        switch (h) {
        case ALIGN_H_LEFT: out.x = r.x; break;
        case ALIGN_H_CENTRE: out.x = r.x + r.width * 0.5f; break;
        case ALIGN_H_RIGHT: out.x = r.x + r.width; break;
        default: break;
        }
        switch (v) {
        case ALIGN_V_TOP: out.y = r.y + r.height; break;
        case ALIGN_V_MIDDLE: out.y = r.y + r.height * 0.5f; break;
        case ALIGN_V_BOTTOM: out.y = r.y; break;
        default: break;
        }
    }
    static Point2 AnchorPoint(const Rect2 &r, ALIGN_H h, ALIGN_V v)
    {
        Point2 p;
        AnchorPoint(r, int(h), int(v), p);
        return p;
    }

    // (x, y), (x + width, y), (x + width, y + height), (x, y + height).
    static std::array<Point2, 4> Corners(const Rect2 &r)
    {
        return {Point2(r.x, r.y), Point2(r.x + r.width, r.y),
                Point2(r.x + r.width, r.y + r.height), Point2(r.x, r.y + r.height)};
    }
    // Same corner order as Corners. The sums are made in float and only then widened for QPointF.
    static std::array<QPointF, 4> CornersF(const Rect2 &r)
    {
        return {QPointF(r.x, r.y), QPointF(r.x + r.width, r.y),
                QPointF(r.x + r.width, r.y + r.height), QPointF(r.x, r.y + r.height)};
    }
};

// Follows the conventions of Rect2 with a third axis: minimum corner, extents, edges inside, and
// growth that starts from FromPoint.
struct Box3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float width = 0.0f, height = 0.0f, depth = 0.0f;

    static constexpr Box3 FromPoint(const Point3 &p) { return {p.x, p.y, p.z, 0.0f, 0.0f, 0.0f}; }

    static constexpr bool ContainsPoint(const Box3 &b, const Point3 &p)
    {
        return b.x <= p.x && p.x <= b.x + b.width && b.y <= p.y && p.y <= b.y + b.height
               && b.z <= p.z && p.z <= b.z + b.depth;
    }

    // The axes are independent, so a point outside on one axis only moves the bounds of that axis.
    static void Include(Box3 &b, const Point3 &p)
    {
        if (ContainsPoint(b, p))
            return;
        IncludeAxis(b.x, b.width, p.x);
        IncludeAxis(b.y, b.height, p.y);
        IncludeAxis(b.z, b.depth, p.z);
    }

    constexpr bool operator==(const Box3 &o) const
    {
        return x == o.x && y == o.y && z == o.z && width == o.width && height == o.height
               && depth == o.depth;
    }

private:
    // Grows one span to hold v: lo 2 and extent 3 with v = 7 become lo 2, extent 5; with v = 0
    // they become lo 0, extent 5.
    static void IncludeAxis(float &lo, float &extent, float v)
    {
        const float n = std::min(lo, v);
        // The extent comes first because it needs the old lo to find the old far end.
        extent = std::max(v, lo + extent) - n;
        lo = n;
    }
};
