/*
 * Exercises the closing of open paths, the smoothing and fitting of paths, and the walker that
 * moves along a path by distance. Both operations are run the same way: set inputs, call Run, then
 * read results, with false returned for unusable amounts or no inputs. Results are new shapes, so
 * the tests also check that the input keeps its own primitives. A CloseShapes object can run
 * again, and each run starts by undoing the previous one.
 */
#include "OperationUndoFixture.h"
#include "VectorTestSupport.h"

#include "core/shapes/PathWalker.h"
#include "geometry/vector/CloseShapes.h"
#include "geometry/vector/SmoothOptimize.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vectortest;

namespace {

// A 10 x 10 outline whose last side stops gap short of the start.
std::unique_ptr<PathShape> OpenRect(float gap)
{
    return Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, gap}});
}

using CloseShapesRun = OperationUndoTest;
using SmoothOptimizeRun = OperationUndoTest;

} // namespace

TEST_F(CloseShapesRun, GapsWithinTheToleranceAreClosed)
{
    struct Case
    {
        const char *name;
        float gap, tolerance;
        bool average;
        bool closes;
        int prims; // of the result
    };
    // A bridge adds a line, so four sides become five, while a weld merges the two ends and keeps
    // four. The last case welds although averaging is off, because a bridge of 0.0001 would be a
    // needlessly short line.
    const Case cases[] = {
        {"bridged", 0.1f, 0.2f, false, true, 5},
        {"welded at the midpoint", 0.1f, 0.2f, true, true, 4},
        {"too wide", 0.1f, 0.05f, false, false, 0},
        {"tiny gap welded, not bridged", 0.0001f, 0.0001f, false, true, 4},
    };
    for (const Case &c : cases) {
        PathShape *p = Add(OpenRect(c.gap));
        CloseShapes close;
        close.inputs = {p};
        EXPECT_EQ(close.Run(c.tolerance, c.average), c.closes) << c.name;
        EXPECT_EQ(close.processed, 1);
        EXPECT_EQ(close.closed, c.closes ? 1 : 0) << c.name;
        // results has an entry for the input even when nothing was closed; it is null then, so it
        // has to be tested before use.
        ASSERT_EQ(close.results.size(), 1);
        EXPECT_EQ(close.results[0] != nullptr, c.closes) << c.name;
        EXPECT_EQ(p->prims.size(), 4) << c.name; // input untouched
        if (!close.results[0])
            continue;
        auto *r = static_cast<PathShape *>(close.results[0]);
        EXPECT_TRUE(project->ContainsShape(r)) << c.name;
        // The result takes the input's place in the project. p is still read here, so the input
        // must outlive its removal.
        EXPECT_FALSE(project->ContainsShape(p)) << c.name;
        EXPECT_EQ(r->prims.size(), c.prims) << c.name;
        EXPECT_TRUE(r->IsClosed()) << c.name;
        if (c.average) {
            // The ends lie at y = 0 and y = gap, so welding a gap of 0.1 at the midpoint puts the
            // start at y = 0.05.
            const Point2 s = r->verts[r->prims[0].start].pos;
            EXPECT_NEAR(s.y, c.gap / 2, 1e-5f) << c.name;
        }
    }
    EXPECT_EQ(CloseShapes::UndoName(), QStringLiteral("Close Shapes"));
}

TEST_F(CloseShapesRun, PartlyClosedCountsAndBadTolerances)
{
    // Two runs: one gap of 0.1, one of 3.
    auto open = Poly({{0, 0}, {10, 0}, {10, 10}});
    // The runs face each other at (10, 10) and (10, 10.1), and again at (0, 3) and (0, 0). A
    // tolerance of 0.2 joins only the first pair, so Run succeeds but the path stays open.
    open->AppendFrom(*Poly({{10, 10.1f}, {0, 10}, {0, 3}}));
    PathShape *p = Add(std::move(open));
    const QByteArray before = SavedBytes();
    CloseShapes close;
    close.inputs = {p};
    EXPECT_TRUE(close.Run(0.2f, false));
    EXPECT_EQ(close.closed, 1);
    EXPECT_FALSE(close.results[0]->IsClosed());

    // Each new run first takes the previous one back; a refused run leaves the document
    // as it was before the first.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        EXPECT_FALSE(close.Run(bad, false));
        EXPECT_FALSE(close.error.isEmpty());
        EXPECT_TRUE(close.results.empty());
        EXPECT_TRUE(SavedBytes() == before);
    }
    CloseShapes none;
    EXPECT_FALSE(none.Run(0.1f, false));
}

TEST_F(SmoothOptimizeRun, StraightLineStaysStraightWithItsEnds)
{
    PathShape *line = Add(Line({0, 0}, {10, 0}));
    SmoothOptimize smooth;
    smooth.inputs = {line};
    ASSERT_TRUE(smooth.Run(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(smooth.results.size(), 1);
    auto *r = static_cast<PathShape *>(smooth.results[0]);
    // The two vertices become ten, so the line is resampled before smoothing; the checks below
    // show that this moves neither the ends nor the line.
    EXPECT_EQ(r->verts.size(), 10);
    const QVector<Point2> t = Trace(*r);
    EXPECT_FLOAT_EQ(t.first().x, 0.0f);
    EXPECT_NEAR(t.last().x, 10.0f, 1e-5f);
    for (const Point2 &p : t)
        EXPECT_NEAR(p.y, 0.0f, 1e-6f);
    EXPECT_EQ(SmoothOptimize::UndoName(), QStringLiteral("Smooth / Optimize shapes"));
}

TEST_F(SmoothOptimizeRun, ClosedSquareRoundsAndStaysClosed)
{
    PathShape *square = Add(Rect(0, 0, 10, 10));
    SmoothOptimize smooth;
    smooth.inputs = {square};
    ASSERT_TRUE(smooth.Run(2.0f, 0.0f, 0.0f));
    ASSERT_EQ(smooth.results.size(), 1);
    auto *r = static_cast<PathShape *>(smooth.results[0]);
    EXPECT_TRUE(r->IsClosed());
    // The sign of the area depends on the drawing direction, so only its size is compared.
    // Rounding the corners must take a little off the 100 of the square, but less than 5.
    const float area = std::fabs(r->SignedArea());
    EXPECT_LT(area, 99.9f);
    EXPECT_GT(area, 95.0f);
    EXPECT_GT(r->verts.size(), 8);

    // A window wider than a third of the path is narrowed to it; tiny paths stay.
    auto shortLine = Line({0, 0}, {3, 3});
    PathShape copy;
    copy.AppendFrom(*shortLine);
    SmoothOptimize::Smooth(copy, 100.0f);
    EXPECT_EQ(copy.verts.size(), 10);
    auto tiny = Line({0, 0}, {0.005f, 0});
    SmoothOptimize::Smooth(*tiny, 1.0f);
    EXPECT_EQ(tiny->verts.size(), 2);
}

TEST_F(SmoothOptimizeRun, FittingWithoutSmoothingAndBadAmounts)
{
    // Many points on an arc, nothing smoothed: the clone gets arcs, the input keeps its lines.
    auto arcPath = std::make_unique<PathShape>();
    // Taken before the move into Add, which leaves arcPath empty; the pointer is needed later as
    // input and for the check on its lines.
    PathShape *arc = arcPath.get();
    for (int k = 0; k <= 32; ++k) {
        // 33 points on a half circle of radius 10 give 32 chords. Each strays about 0.012 from the
        // arc, well within the 0.05 passed to Run.
        const float a = float(M_PI) * float(k) / 32.0f;
        arc->verts.append(V({10 * std::cos(a), 10 * std::sin(a)}));
        if (k > 0)
            arc->prims.append({PRIM_LINE, k - 1, k});
    }
    Add(std::move(arcPath));
    SmoothOptimize fit;
    fit.inputs = {arc};
    ASSERT_TRUE(fit.Run(0.0f, 0.05f, 0.0f));
    auto *r = static_cast<PathShape *>(fit.results[0]);
    EXPECT_LT(r->prims.size(), 32);
    EXPECT_EQ(arc->prims.size(), 32);

    for (float bad : {-1.0f, std::nanf("")}) {
        EXPECT_FALSE(fit.Run(bad, 0, 0));
        EXPECT_FALSE(fit.Run(0, bad, 0));
        EXPECT_FALSE(fit.error.isEmpty());
    }
    SmoothOptimize none;
    EXPECT_FALSE(none.Run(1.0f, 0, 0));
}

TEST(PathWalker, AdvanceLinearMeasuresChordsAndWraps)
{
    auto p = Poly({{0, 0}, {3, 4}, {3, 10}}); // chords 5 and 6
    PathWalker w;
    w.Attach(p.get());
    // The distance carries over between calls: 2.5 is halfway along the first chord, at (1.5, 2).
    // A further 5.5 makes 8, which is 3 into the second chord, at y = 7. Another 4 passes the
    // total of 11, so the walker wraps to primitive 0 and returns false.
    EXPECT_TRUE(w.AdvanceLinear(2.5f));
    EXPECT_NEAR(w.Position().x, 1.5f, 1e-5f);
    EXPECT_TRUE(w.AdvanceLinear(5.5f));
    EXPECT_EQ(w.primIndex, 1);
    EXPECT_NEAR(w.Position().y, 7.0f, 1e-5f);
    EXPECT_FALSE(w.AdvanceLinear(4.0f)); // wraps past the end
    EXPECT_EQ(w.primIndex, 0);
    // A step backwards is refused unless the second argument allows it.
    EXPECT_FALSE(w.AdvanceLinear(-1.0f));
    EXPECT_TRUE(w.AdvanceLinear(-1.0f, true));
    EXPECT_FALSE(w.AdvanceLinear(std::nanf("")));
    auto dot = Poly({{1, 1}, {1, 1}});
    PathWalker d;
    d.Attach(dot.get());
    d.AdvanceLinear(5.0f); // an empty chord must not loop forever
}
