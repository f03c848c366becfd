#include "ArcFitReference.h"
#include "FitGeometry.h"

#include "core/geometry/Arcs.h"
#include "core/shapes/ArcRunFit.h"
#include "core/shapes/PathFitting.h"

#include <gtest/gtest.h>

#include <climits>

using namespace fittest;

namespace {

// Exact comparison of two fit results: every vertex field and every prim.
void ExpectSameLists(const QVector<Vert> &av, const QVector<Prim> &ap, const QVector<Vert> &bv,
                     const QVector<Prim> &bp, const std::string &what)
{
    ASSERT_EQ(av.size(), bv.size()) << what;
    ASSERT_EQ(ap.size(), bp.size()) << what;
    for (int i = 0; i < av.size(); ++i) {
        ASSERT_TRUE(av[i].pos == bv[i].pos && av[i].in == bv[i].in && av[i].out == bv[i].out
                    && av[i].flag == bv[i].flag)
            << what << " vertex " << i;
    }
    for (int i = 0; i < ap.size(); ++i) {
        ASSERT_TRUE(ap[i].kind == bp[i].kind && ap[i].start == bp[i].start && ap[i].end == bp[i].end)
            << what << " prim " << i;
    }
}

// The fit against the reference with runs above literalRun points decided in double.
void ExpectMatchesReference(const Lists &l, float tol, int literalRun, const std::string &what)
{
    QVector<Vert> v1, v2;
    QVector<Prim> p1, p2;
    const bool c1 = FitArcRuns(l.verts, l.prims, l.closed, tol, v1, p1);
    const bool c2 = arcref::FitArcRuns(l.verts, l.prims, l.closed, tol, v2, p2, literalRun);
    ASSERT_EQ(c1, c2) << what;
    if (c1)
        ExpectSameLists(v1, p1, v2, p2, what);
}

QVector<Point2> Rotated(const QVector<Point2> &pts, int by)
{
    QVector<Point2> out;
    for (int i = 0; i < pts.size(); ++i)
        out.append(pts[(i + by) % pts.size()]);
    return out;
}

// n points around a circle, with radial wobble (amplitude, waves per turn) and noise.
QVector<Point2> Circle(int n, double r, Point2D c, double wobble, int waves, float noise,
                       std::mt19937 &rng, double sweep = 2.0 * M_PI)
{
    std::uniform_real_distribution<float> jitter(-noise, noise);
    QVector<Point2> pts;
    const bool closed = sweep >= 2.0 * M_PI;
    for (int i = 0; i < n; ++i) {
        const double a = sweep * i / (closed ? n : n - 1);
        const double rr = r + wobble * std::sin(waves * a);
        Point2 p(float(c.x + rr * std::cos(a)), float(c.y + rr * std::sin(a)));
        if (noise > 0.0f)
            p += Point2(jitter(rng), jitter(rng));
        pts.append(p);
    }
    return pts;
}

// A closed path of an arc of count points (sweep in radians) and a cubic chord back, its
// prims rotated so that the first run starts inside the arc and extends backward.
Lists ArcAndChordLoop(int count, float r, float sweep, int rotate, std::mt19937 &rng)
{
    Lists l = Polyline(Circle(count, r, {0, 0}, 0.0, 0, 0.0f, rng, sweep), true);
    Prim &chord = l.prims.last();
    chord.kind = PRIM_CUBIC;
    const Point2 a0 = l.verts[chord.start].pos, a1 = l.verts[chord.end].pos;
    l.verts[chord.start].out = Point2::Lerp(a0, a1, 0.33f);
    l.verts[chord.end].in = Point2::Lerp(a0, a1, 0.67f);
    QVector<Prim> rotated;
    for (int i = 0; i < l.prims.size(); ++i)
        rotated.append(l.prims[(i + rotate) % l.prims.size()]);
    l.prims = rotated;
    return l;
}

} // namespace

// Runs of up to kLiteralArcRun points keep the single-precision fit: the output equals the
// reference bit for bit.
TEST(ArcRunFit, ShortRunsMatchTheLiteralFit)
{
    PathGenerator gen(81);
    std::mt19937 rng(82);
    for (int round = 0; round < 60; ++round) {
        const std::string what = "round " + std::to_string(round);
        const float tol = gen.Uniform(0.005f, 0.2f);
        Lists l;
        switch (round % 6) {
        case 0: // random polygons, open or closed
            l = Polyline(gen.NoisyPolyline(gen.Uniform(0.0f, 0.05f)), round % 2 == 0);
            break;
        case 1: { // noisy arcs
            const int n = gen.Int(8, 200);
            l = Polyline(Circle(n, gen.Uniform(1, 60), {gen.Uniform(-50, 50), 3.0}, 0.0, 0,
                                gen.Uniform(0.0f, 0.02f), rng, gen.Uniform(0.5f, 4.0f)),
                         false);
            break;
        }
        case 2: { // closed circles starting anywhere: the first run extends backward
            const int n = gen.Int(12, 500);
            const QVector<Point2> ring = Circle(n, gen.Uniform(0.5f, 200), {1.5, -2.0}, 0.0, 0,
                                                gen.Uniform(0.0f, 0.002f), rng);
            l = Polyline(Rotated(ring, gen.Int(0, n - 1)), true);
            break;
        }
        case 3: { // lines and cubics mixed
            l = gen.CubicPath(gen.Uniform(0.0f, 1.0f));
            Lists arc = Polyline(Circle(gen.Int(5, 60), 15, {0, 0}, 0.0, 0, 0.0f, rng, 2.0), false);
            l = Concatenate({l, arc, gen.CubicPath(0.2f)});
            break;
        }
        case 5: { // closed: the first run extends backward over the arc
            const int n = gen.Int(6, 500);
            l = ArcAndChordLoop(n, gen.Uniform(1, 80), gen.Uniform(0.3f, 1.5f), gen.Int(0, n - 1), rng);
            break;
        }
        default: { // closed wobbly loops: runs end on the tolerance, not the quarter turn
            const int n = gen.Int(40, 510);
            l = Polyline(Rotated(Circle(n, 30, {0, 0}, gen.Uniform(0.0f, 3.0f), gen.Int(2, 7),
                                        gen.Uniform(0.0f, 0.01f), rng),
                                 gen.Int(0, n - 1)),
                         true);
        }
        }
        ASSERT_LE(l.verts.size(), kLiteralArcRun) << what;
        ExpectMatchesReference(l, tol, INT_MAX, what);
    }
}

// Points at least the tolerance apart are all keys: such samplings fit exactly as they did
// when every point took part in the circle fits (the reference with every point a key).
TEST(ArcRunFit, SamplingsAtTheToleranceOrCoarserFitAsWithEveryPoint)
{
    PathGenerator gen(91);
    std::mt19937 rng(92);
    int tried = 0;
    for (int round = 0; round < 80; ++round) {
        const std::string what = "round " + std::to_string(round);
        const float tol = gen.Uniform(0.01f, 0.1f);
        const float r = gen.Uniform(5.0f, 80.0f);
        const float noise = gen.Uniform(0.0f, 0.2f) * tol;
        // Spacing of at least twice the tolerance, so that noise cannot bring points closer.
        const int most = std::max(8, int(2.0 * M_PI * r / (2.2 * tol)));
        const int n = gen.Int(8, std::min(most, 3000));
        Lists l;
        if (round % 2 == 0) {
            l = Polyline(Rotated(Circle(n, r, {1, 2}, gen.Uniform(0.0f, 2.0f), gen.Int(2, 6), noise, rng),
                                 gen.Int(0, n - 1)),
                         true);
        } else {
            l = Polyline(Circle(n, r, {0, 0}, 0.0, 0, noise, rng, gen.Uniform(0.5f, 4.0f) * std::min(1.0f, float(n) / most)),
                         false);
        }
        // Only samplings whose every step is at least tol long.
        bool coarse = true;
        for (const Prim &p : l.prims)
            coarse = coarse && Point2::Length(l.verts[p.end].pos - l.verts[p.start].pos) >= tol;
        if (!coarse)
            continue;
        ++tried;
        QVector<Vert> v1, v2;
        QVector<Prim> p1, p2;
        const bool c1 = FitArcRuns(l.verts, l.prims, l.closed, tol, v1, p1);
        const bool c2 = arcref::FitArcRuns(l.verts, l.prims, l.closed, tol, v2, p2, kLiteralArcRun, 0.0f);
        ASSERT_EQ(c1, c2) << what;
        if (c1)
            ExpectSameLists(v1, p1, v2, p2, what);
    }
    EXPECT_GT(tried, 40);
}

// Long dense runs equal the reference that refits every run from scratch in double precision
// once it passes kLiteralArcRun points.
TEST(ArcRunFit, LongRunsMatchTheDoubleFit)
{
    std::mt19937 rng(83);
    struct Case
    {
        const char *name;
        Lists lists;
        float tol;
    };
    QVector<Point2> spiral;
    for (int i = 0; i < 12000; ++i) {
        const double a = 0.0006 * i, r = 20.0 + 0.4 * a;
        spiral.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    QVector<Point2> line, noisyLine;
    std::uniform_real_distribution<float> tiny(-1e-4f, 1e-4f);
    for (int i = 0; i < 6000; ++i) {
        line.append(Point2(0.01f * i, 3.0f + 0.004f * i));
        noisyLine.append(line.last() + Point2(tiny(rng), tiny(rng)));
    }
    // The first run starts inside a long arc, meets the cubic and extends backward.
    const Lists arcLoop = ArcAndChordLoop(3001, 20, 1.4f, 1500, rng);
    const Case cases[] = {
        {"closed arc and cubic: backward extension", arcLoop, 0.05f},
        {"clean circle", Polyline(Rotated(Circle(20000, 10, {2, 1}, 0.0, 0, 0.0f, rng), 2500), true),
         0.05f},
        {"noisy circle",
         Polyline(Rotated(Circle(20000, 50, {0, 0}, 0.0, 0, 0.003f, rng), 7000), true), 0.05f},
        {"tolerance-edge wobble",
         Polyline(Rotated(Circle(16000, 30, {-4, 9}, 0.045, 48, 0.001f, rng), 300), true), 0.05f},
        {"spiral", Polyline(spiral, false), 0.05f},
        {"large radius: cubics shorten the runs",
         Polyline(Circle(5000, 1500, {0, -1500}, 0.0, 0, 0.0f, rng, 1.2), false), 0.05f},
        {"straight: radius too large", Polyline(line, false), 0.05f},
        {"straight with noise", Polyline(noisyLine, false), 0.05f},
        {"gentle curve: radius too large",
         Polyline(Circle(6000, 8000, {0, -7980}, 0.0, 0, 0.0f, rng, 0.6), false), 0.05f},
    };
    for (const Case &c : cases)
        ExpectMatchesReference(c.lists, c.tol, kLiteralArcRun, c.name);

    // The backward extension took the whole arc: one arc cubic and the kept chord.
    QVector<Vert> v;
    QVector<Prim> p;
    ASSERT_TRUE(FitArcRuns(arcLoop.verts, arcLoop.prims, true, 0.05f, v, p));
    EXPECT_EQ(p.size(), 2);
}

// The tracker decides each step of a 200 000-point run as the exact double fit does, with few
// exact refits.
TEST(ArcRunFit, TrackerAgreesWithExactFitAtEveryStep)
{
    std::mt19937 rng(84);
    QVector<Point2> straight;
    for (int i = 0; i < 200000; ++i)
        straight.append(Point2(0.001f * i - 50.0f, 7.0f - 0.0003f * i));
    struct Case
    {
        const char *name;
        QVector<Point2> pts;
        int checkEvery;
        int maxRefits;
    };
    const Case cases[] = {
        {"dense circle", Circle(800000, 25, {3, 4}, 0.0, 0, 0.0f, rng), 997, 50},
        {"dense noisy arc", Circle(800000, 25, {3, 4}, 0.0, 0, 2e-5f, rng), 997, 200},
        {"tolerance edge", Circle(4000, 25, {3, 4}, 0.0495, 6, 0.0f, rng), 1, 4000},
        {"straight line", straight, 997, 50},
    };
    for (const Case &c : cases) {
        ArcRunTracker tracker(0.05f);
        const int limit = std::min(int(c.pts.size()), 200000);
        int n = kLiteralArcRun;
        for (; n < limit; ++n) {
            const RunStep step = tracker.Step(c.pts.constData(), n + 1, true, false, true);
            if (n % c.checkEvery == 0 || !step.accept) {
                const RunStep exact = DecideRunStep(FitRunCircle(c.pts.constData(), n + 1), 0.05, false);
                ASSERT_EQ(step.good, exact.good) << c.name << " at " << n;
                ASSERT_EQ(step.accept, exact.accept) << c.name << " at " << n;
            }
            if (!step.accept)
                break;
        }
        EXPECT_LE(tracker.Refits(), c.maxRefits) << c.name << " stopped at " << n;
    }
}

// The double fit measures what the single-precision fit measures.
TEST(ArcRunFit, DoubleFitOfKnownCircles)
{
    std::mt19937 rng(85);
    const QVector<Point2> arc = Circle(40, 10, {5, -3}, 0.0, 0, 0.0f, rng, 1.5);
    const RunCircle f = FitRunCircle(arc.constData(), arc.size());
    ASSERT_TRUE(f.ok);
    EXPECT_NEAR(f.centre.x, 5.0, 1e-4);
    EXPECT_NEAR(f.centre.y, -3.0, 1e-4);
    EXPECT_NEAR(f.radius, 10.0, 1e-4);
    Point2 c;
    float r = 0, dev = 0;
    const float e = FitCircleToPoints(arc, c, r, dev);
    EXPECT_NEAR(f.error, e, 1e-4); // the sagitta of the segments, seen at their midpoints
    EXPECT_GE(f.polyError, f.error);
    EXPECT_GT(f.dot, 0.0);

    const QVector<Point2> zigzag = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    EXPECT_FALSE(FitRunCircle(zigzag.constData(), zigzag.size()).ok);
    const QVector<Point2> straight = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    EXPECT_FALSE(FitRunCircle(straight.constData(), straight.size()).ok);
}
