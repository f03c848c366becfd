// Simplified paths stay within the tolerance of the original, both ways, on generated paths.

#include "FitGeometry.h"

#include "core/shapes/PathFitting.h"

#include <gtest/gtest.h>

using namespace fittest;

namespace {

Lists LineFitLists(const Lists &in, float tol)
{
    PathShape path;
    FillPath(path, in);
    LineFit(&path, tol);
    return ListsOf(path);
}

Lists ArcFitLists(const Lists &in, float tol)
{
    PathShape path;
    FillPath(path, in);
    path.FitArcs(tol);
    return ListsOf(path);
}

// Slack for sampling the cubics as polylines.
float Allowed(float tol) { return tol * 1.02f + 2e-4f; }

struct Stats
{
    int simplified = 0;
};

} // namespace

TEST(FitProperty, NoisyPolylinesStayWithinTolerance)
{
    Stats lines, arcs;
    const float tols[] = {0.01f, 0.05f, 0.2f};
    for (unsigned seed = 1; seed <= 40; ++seed) {
        PathGenerator gen(seed);
        for (float tol : tols) {
            const bool closed = (seed % 3) == 0;
            const Lists original = Polyline(gen.NoisyPolyline(tol * 0.4f), closed);
            const Lists lf = LineFitLists(original, tol);
            EXPECT_LE(Deviation(original, lf), Allowed(tol)) << "line fit, seed " << seed << " tol " << tol;
            lines.simplified += lf.prims.size() < original.prims.size();

            const Lists af = ArcFitLists(original, tol);
            EXPECT_LE(Deviation(original, af), Allowed(tol)) << "arc fit, seed " << seed << " tol " << tol;
            arcs.simplified += af.prims.size() < original.prims.size();

            // Arcs first, then lines: each pass measures against its own input, so the
            // chain stays within the sum of the two tolerances (and may use it up).
            const Lists both = LineFitLists(af, tol);
            EXPECT_LE(Deviation(original, both), Allowed(2.0f * tol)) << "seed " << seed;
            const Lists finer = LineFitLists(af, 0.5f * tol);
            EXPECT_LE(Deviation(original, finer), Allowed(1.5f * tol)) << "seed " << seed;
        }
    }
    // The generator makes straight and circular stretches; most paths must get simpler.
    EXPECT_GT(lines.simplified, 60);
    EXPECT_GT(arcs.simplified, 30);
}

TEST(FitProperty, NoisyCirclesBecomeArcsWithinTolerance)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        PathGenerator gen(seed);
        const float r = gen.Uniform(1.0f, 60.0f);
        const int n = gen.Int(12, 90);
        const float tol = 0.05f;
        QVector<Point2> pts = RegularPolygon(n, r, Point2(gen.Uniform(-5, 5), gen.Uniform(-5, 5)));
        for (Point2 &p : pts)
            p = p + Point2(gen.Uniform(-0.01f, 0.01f), gen.Uniform(-0.01f, 0.01f));
        const Lists original = Polyline(pts, true);
        const Lists af = ArcFitLists(original, tol);
        EXPECT_LE(Deviation(original, af), Allowed(tol)) << "seed " << seed;
    }
}

TEST(FitProperty, CubicPathsStayWithinTolerance)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        PathGenerator gen(seed);
        const float tol = seed % 2 ? 0.02f : 0.1f;
        const Lists original = gen.CubicPath(tol * 0.8f);
        const Lists lf = LineFitLists(original, tol);
        EXPECT_LE(Deviation(original, lf), Allowed(tol)) << "seed " << seed;
        const Lists af = ArcFitLists(original, tol);
        EXPECT_LE(Deviation(original, af), Allowed(tol)) << "seed " << seed;
    }
}

TEST(FitProperty, SeparateSubpathsStaySeparate)
{
    // Pieces of one circle and of one line, with gaps between them: no fit may bridge a gap.
    for (unsigned seed = 1; seed <= 30; ++seed) {
        PathGenerator gen(seed);
        const float tol = 0.05f;
        const float r = gen.Uniform(30.0f, 60.0f);
        QVector<Lists> pieces;
        const int count = gen.Int(2, 4);
        for (int k = 0; k < count; ++k) {
            const int kind = gen.Int(0, 2);
            QVector<Point2> pts;
            if (kind == 0) {
                // an arc piece of the shared circle
                const float a = 0.2f * k; // gaps of 0.04 rad: a chord across one passes the fit
                for (int i = 0; i < 5; ++i)
                    pts.append(Point2(r * std::cos(a + 0.04f * i), r * std::sin(a + 0.04f * i)));
            } else if (kind == 1) {
                // a stretch of the shared line y = 1
                for (int i = 0; i < 6; ++i)
                    pts.append(Point2(10.0f * k + i, 1.0f));
            } else {
                pts = RegularPolygon(gen.Int(10, 40), gen.Uniform(2.0f, 10.0f), Point2(30.0f * k, 50.0f));
            }
            pieces.append(Polyline(pts, kind == 2));
        }
        const Lists original = Concatenate(pieces);
        EXPECT_LE(Deviation(original, LineFitLists(original, tol)), Allowed(tol)) << "seed " << seed;
        EXPECT_LE(Deviation(original, ArcFitLists(original, tol)), Allowed(tol)) << "seed " << seed;
    }
}

TEST(FitProperty, TangledPathsKeepTheirGeometry)
{
    const float tol = 0.05f;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        PathGenerator gen(seed);
        const Lists original = gen.TangledPath();
        EXPECT_LE(Deviation(original, LineFitLists(original, tol)), Allowed(tol)) << "line fit, seed " << seed;
        EXPECT_LE(Deviation(original, ArcFitLists(original, tol)), Allowed(tol)) << "arc fit, seed " << seed;
        PathShape path;
        FillPath(path, original);
        path.ReduceNodes(0.0025f);
        // A removed prim moves a joint by up to tol; a merged joint lies within 0.001.
        EXPECT_LE(Deviation(original, ListsOf(path)), 0.0036f) << "node reduction, seed " << seed;
    }
}
