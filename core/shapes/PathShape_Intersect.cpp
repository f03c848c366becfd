/*
 * Tells whether the outlines of two paths meet, by flattening both and testing line segments pair
 * by pair. Bounds are compared first, and then only segments whose boxes reach the other path's
 * bounds are kept. Since outlines alone are compared, a path lying wholly inside another without
 * touching it gives false.
 */
#include "core/geometry/LineIntersect.h"
#include "core/shapes/PathShape.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Fine enough that flattening never hides a crossing a user can see.
constexpr float kCrossTolerance = 0.01f;

struct Segment
{
    Point2 a, b;
    float minX, maxX, minY, maxY;
};

std::vector<Segment> Segments(PathShape &path, const Rect2 &within)
{
    std::unique_ptr<PathShape> flat(path.ToFlatPath(kCrossTolerance, XForm::Identity));
    std::vector<Segment> out;
    out.reserve(flat->prims.size());
    for (int i = 0; i < flat->prims.size(); ++i) {
        const Point2 a = flat->StartPoint(i), b = flat->EndPoint(i);
        Segment s{a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
        // Strict comparisons keep a segment that just touches the border of within.
        if (s.maxX < within.x || s.minX > within.x + within.width || s.maxY < within.y
            || s.minY > within.y + within.height)
            continue;
        out.push_back(s);
    }
    return out;
}

} // namespace

bool PathShape::IntersectsPath(PathShape *other)
{
    if (!other || prims.isEmpty() || other->prims.isEmpty())
        return false;
    const Rect2 mine = Bounds(), theirs = other->Bounds();
    if (!Rect2::Intersects(mine, theirs))
        return false;
    // Only the pieces inside the other's bounds can meet it.
    std::vector<Segment> a = Segments(*this, theirs);
    std::vector<Segment> b = Segments(*other, mine);
    std::sort(b.begin(), b.end(), [](const Segment &l, const Segment &r) { return l.minX < r.minX; });
    for (const Segment &s : a) {
        for (const Segment &t : b) {
            // b is sorted by minX, so the rest start even further right: with s ending at x 10, a
            // t starting at 12 ends the scan.
            if (t.minX > s.maxX)
                break;
            if (t.maxX < s.minX || t.maxY < s.minY || t.minY > s.maxY)
                continue;
            Point2 x;
            if (SegmentIntersection(s.a, s.b, t.a, t.b, x))
                return true;
        }
    }
    return false;
}
