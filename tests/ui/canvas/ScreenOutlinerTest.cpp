#include "core/shapes/PathShape.h"
#include "ui/canvas/ScreenOutliner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// An open path of lines through the points (pixels, with the identity transform).
std::unique_ptr<PathShape> Through(const std::vector<Point2> &points)
{
    auto path = std::make_unique<PathShape>();
    for (size_t i = 1; i < points.size(); ++i)
        path->AddLine(points[i - 1], points[i]);
    return path;
}

OutlineRuns Outline(const PathShape &path, double straightTolerance)
{
    OutlineRuns runs;
    ScreenOutliner outliner(&runs);
    outliner.straightToleranceSquared = straightTolerance * straightTolerance;
    outliner.Outline(path, false, true);
    return runs;
}

// The distance of p from the polyline.
double Distance(const std::vector<QPointF> &line, const Point2 &p)
{
    double best = INFINITY;
    for (size_t i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1], d = line[i] - a;
        const double length2 = d.x() * d.x() + d.y() * d.y();
        double t = length2 > 0 ? ((p.x - a.x()) * d.x() + (p.y - a.y()) * d.y()) / length2 : 0;
        t = std::max(0.0, std::min(1.0, t));
        best = std::min(best, std::hypot(a.x() + t * d.x() - p.x, a.y() + t * d.y() - p.y));
    }
    return best;
}

} // namespace

// With a straightness tolerance, the inner points of nearly straight stretches give way to
// one line that passes within the tolerance of every point drawn without it; corners, a turn
// back along the same line and the ends stay where they are.
TEST(ScreenOutliner, StraightStretchesOfLinesBecomeOneLineWithinTheTolerance)
{
    std::vector<Point2> ring;
    for (int k = 0; k <= 100; ++k) {
        const double a = 2 * M_PI * k / 100;
        ring.push_back(Point2(float(50 + 6 * std::cos(a)), float(40 + 6 * std::sin(a))));
    }
    std::vector<Point2> zigzag;
    for (int k = 0; k <= 40; ++k)
        zigzag.push_back(Point2(10.0f + 0.7f * float(k), 10.0f + 0.04f * float(k % 2)));
    struct Case
    {
        const char *what;
        std::vector<Point2> points;
        size_t most;           // points kept at most with the tolerance
        std::vector<Point2> kept; // points that must stay
    };
    const Case cases[] = {
        {"ring", ring, 40, {ring.front()}},
        {"almost straight", zigzag, 6, {zigzag.front(), zigzag.back()}},
        {"corner", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}}, 3, {{10, 0}}},
        {"turn back", {{0, 0}, {5, 0}, {10, 0}, {4, 0}, {1, 0}}, 3, {{10, 0}, {1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<PathShape> path = Through(c.points);
        const OutlineRuns all = Outline(*path, 0.0);
        const OutlineRuns thinned = Outline(*path, 0.1);
        ASSERT_EQ(thinned.ends.size(), 1u);
        EXPECT_LE(thinned.points.size(), c.most);
        EXPECT_LT(thinned.points.size(), all.points.size());
        for (const QPointF &p : all.points)
            EXPECT_LE(Distance(thinned.points, Point2(float(p.x()), float(p.y()))), 0.1 + 1e-6);
        for (const Point2 &p : c.kept) {
            bool found = false;
            for (const QPointF &q : thinned.points)
                found = found || (std::fabs(q.x() - p.x) < 1e-6 && std::fabs(q.y() - p.y) < 1e-6);
            EXPECT_TRUE(found) << p.x << ", " << p.y;
        }
    }
}
