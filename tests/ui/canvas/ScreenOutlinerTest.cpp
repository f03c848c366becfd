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

// Without a straightness tolerance the runs are the mapped vertices, an end left out where it
// lies within half a pixel (Manhattan) of the last point kept; a primitive that does not start
// where the last one ended starts a new run, and a curve drawn as its chord continues the run
// of the lines before it and leads on to those after it.
TEST(ScreenOutliner, RunsFollowTheirPrimitivesAndSkipEndsWithinHalfAPixel)
{
    struct Piece
    {
        Point2 from, to;
        bool curve;
    };
    struct Case
    {
        const char *what;
        std::vector<Piece> pieces;
        QTransform transform;
        std::vector<QPointF> points;
        std::vector<int> ends;
    };
    const Case cases[] = {
        {"a new run where a line leaves the last end",
         {{{0, 0}, {10, 0}, false}, {{10, 0}, {10, 10}, false}, {{20, 20}, {30, 20}, false}},
         QTransform(),
         {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}},
         {3, 5}},
        {"ends near the last point kept are left out",
         {{{0, 0}, {0.2f, 0.1f}, false}, {{0.2f, 0.1f}, {0.4f, 0.2f}, false}, {{0.4f, 0.2f}, {0.5f, 0.2f}, false},
          {{0.5f, 0.2f}, {5, 0}, false}},
         QTransform(),
         {{0, 0}, {0.4f, 0.2f}, {5, 0}},
         {3}},
        {"half a pixel away is kept", {{{0, 0}, {0.25f, 0.25f}, false}}, QTransform(), {{0, 0}, {0.25, 0.25}}, {2}},
        {"a run of ends all near its start is its start",
         {{{3, 3}, {3.1f, 3}, false}, {{3.1f, 3}, {3.2f, 3}, false}, {{7, 7}, {7, 7}, false}},
         QTransform(),
         {{3, 3}, {7, 7}},
         {1, 2}},
        {"a chord between lines",
         {{{0, 0}, {10, 0}, false}, {{10, 0}, {20, 0}, true}, {{20, 0}, {20, 10}, false}, {{20, 10}, {20, 20}, true}},
         QTransform(),
         {{0, 0}, {10, 0}, {20, 0}, {20, 10}, {20, 20}},
         {5}},
        {"mapped",
         {{{0, 0}, {10, 0}, false}, {{10, 0}, {10.1f, 0}, false}, {{4, 4}, {0, 4}, false}},
         QTransform(0, 2, -2, 0, 5, 1),
         {{5, 1}, {5, 21}, {-3, 9}, {-3, 1}},
         {2, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PathShape path;
        QVector<Vert> verts;
        QVector<Prim> prims;
        for (const Piece &piece : c.pieces) {
            for (const Point2 &at : {piece.from, piece.to}) {
                Vert v;
                v.pos = v.in = v.out = at;
                verts.append(v);
            }
            prims.append(Prim{piece.curve ? PRIM_CUBIC : PRIM_LINE, verts.size() - 2, verts.size() - 1});
        }
        // Pieces that meet share their vertex, as a path's lines do.
        for (int i = 1; i < prims.size(); ++i)
            if (verts[prims[i].start].pos.x == verts[prims[i - 1].end].pos.x
                && verts[prims[i].start].pos.y == verts[prims[i - 1].end].pos.y)
                prims[i].start = prims[i - 1].end;
        path.verts = verts;
        path.prims = prims;
        OutlineRuns runs;
        ScreenOutliner outliner(&runs);
        outliner.transform = c.transform;
        outliner.Outline(path, false, true);
        EXPECT_EQ(runs.points, c.points);
        EXPECT_EQ(runs.ends, c.ends);
    }
}
