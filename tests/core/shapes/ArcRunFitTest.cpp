#include "FitGeometry.h"

#include "core/geometry/Arcs.h"
#include "core/shapes/ArcRunFit.h"
#include "core/shapes/PathFitting.h"
#include "core/shapes/PathFitting_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace fittest;

namespace {

// An arc of the fit: the cubic pieces from one source point to another.
struct Piece
{
    Point2D p0, c1, c2, p3;
    Point2D At(double t) const
    {
        const double u = 1.0 - t;
        return p0 * (u * u * u) + c1 * (3.0 * u * u * t) + c2 * (3.0 * u * t * t) + p3 * (t * t * t);
    }
};

double Distance(const Point2D &a, const Point2D &b) { return std::hypot(a.x - b.x, a.y - b.y); }

double SegmentDistance(const Point2D &p, const Point2D &a, const Point2D &b)
{
    const Point2D d = b - a;
    const double l2 = Point2D::Dot(d, d);
    const double t = l2 > 0.0 ? std::clamp(Point2D::Dot(p - a, d) / l2, 0.0, 1.0) : 0.0;
    return Distance(p, a + d * t);
}

// The distance of p from the pieces: the nearest of 64 samples per piece, refined between its
// neighbours.
double CurveDistance(const std::vector<Piece> &arc, const Point2D &p)
{
    double best = 1e300;
    for (const Piece &c : arc) {
        const int steps = 64;
        int at = 0;
        double near = 1e300;
        for (int k = 0; k <= steps; ++k) {
            const double d = Distance(c.At(double(k) / steps), p);
            if (d < near) {
                near = d;
                at = k;
            }
        }
        double lo = std::max(0, at - 1) / double(steps), hi = std::min(steps, at + 1) / double(steps);
        for (int i = 0; i < 60; ++i) {
            const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
            if (Distance(c.At(m1), p) < Distance(c.At(m2), p))
                hi = m2;
            else
                lo = m1;
        }
        best = std::min({best, near, Distance(c.At(0.5 * (lo + hi)), p)});
    }
    return best;
}

// The circle through three points; false when they are in line.
bool CircleThrough(const Point2D &a, const Point2D &b, const Point2D &c, Point2D &centre, double &r)
{
    const Point2D ab = b - a, ac = c - a;
    const double d = 2.0 * Point2D::Cross(ab, ac);
    if (std::fabs(d) < 1e-300)
        return false;
    const double ab2 = Point2D::Dot(ab, ab), ac2 = Point2D::Dot(ac, ac);
    centre = a + Point2D(ac.y * ab2 - ab.y * ac2, ab.x * ac2 - ac.x * ab2) / d;
    r = Distance(centre, a);
    return std::isfinite(r);
}

// Signed angle from u to v around the origin.
double Turn(const Point2D &u, const Point2D &v) { return std::atan2(Point2D::Cross(u, v), Point2D::Dot(u, v)); }

struct FitReport
{
    int arcs = 0, copied = 0;
};

// Checks a fit of l against the source points alone: every output prim is a source prim copied
// or part of an arc that starts and ends on source points joined by straight source prims; the
// arc keeps within tol of one circle, turns one way by at most a quarter turn, runs
// through its points in their order, each point within tol of it and it within tol of their
// polyline; and every source prim is covered once.
FitReport ExpectSoundFit(const Lists &l, float tol, const std::string &what)
{
    FitReport report;
    QVector<Vert> ov;
    QVector<Prim> op;
    const bool changed = FitArcRuns(l.verts, l.prims, l.closed, tol, ov, op);
    if (!changed)
        return report;
    std::map<std::pair<float, float>, std::vector<int>> at; // source vertices by position
    for (int i = 0; i < l.verts.size(); ++i)
        at[{l.verts[i].pos.x, l.verts[i].pos.y}].push_back(i);
    auto sourceAt = [&](const Point2 &p) -> const std::vector<int> * {
        const auto it = at.find({p.x, p.y});
        return it == at.end() ? nullptr : &it->second;
    };
    std::vector<std::vector<int>> from(size_t(l.verts.size())); // prims by start vertex
    double scale = 1.0;
    for (int i = 0; i < l.prims.size(); ++i)
        from[size_t(l.prims[i].start)].push_back(i);
    for (const Vert &v : l.verts)
        scale = std::max({scale, double(std::fabs(v.pos.x)), double(std::fabs(v.pos.y))});
    // Float positions of the source carry this much of their own.
    const double slack = 1e-3 * double(tol) + 4e-7 * scale;
    std::vector<int> covered(size_t(l.prims.size()), 0);
    // The source prim of the given kind from a vertex at a to one at b.
    auto sourcePrim = [&](const Point2 &a, const Point2 &b, int kind) {
        const std::vector<int> *starts = sourceAt(a);
        for (int s : starts ? *starts : std::vector<int>())
            for (int k : from[size_t(s)])
                if (l.prims[k].kind == kind && l.verts[l.prims[k].end].pos == b)
                    return k;
        return -1;
    };
    for (int i = 0; i < op.size();) {
        const Point2 a = ov[op[i].start].pos, b = ov[op[i].end].pos;
        if (op[i].kind != PRIM_CUBIC) {
            const int k = sourcePrim(a, b, op[i].kind);
            EXPECT_GE(k, 0) << what << ": output line " << i << " is no source prim";
            if (k >= 0)
                ++covered[size_t(k)];
            ++report.copied;
            ++i;
            continue;
        }
        const int kept = sourcePrim(a, b, PRIM_CUBIC);
        if (kept >= 0 && ov[op[i].start].out == l.verts[l.prims[kept].start].out
            && ov[op[i].end].in == l.verts[l.prims[kept].end].in) {
            ++covered[size_t(kept)];
            ++report.copied;
            ++i;
            continue;
        }
        // An arc: pieces until one ends on a source point.
        EXPECT_TRUE(sourceAt(a)) << what << ": arc at prim " << i << " starts off the source";
        if (!sourceAt(a))
            return report;
        std::vector<Piece> arc;
        int j = i;
        for (;; ++j) {
            const Vert &s = ov[op[j].start], &e = ov[op[j].end];
            arc.push_back({Point2D(s.pos), Point2D(s.out), Point2D(e.in), Point2D(e.pos)});
            if (sourceAt(e.pos))
                break;
            const bool linked = j + 1 < op.size() && op[j + 1].kind == PRIM_CUBIC
                                && ov[op[j + 1].start].pos == e.pos;
            EXPECT_TRUE(linked) << what << ": arc piece " << j << " ends off the source";
            if (!linked)
                return report;
        }
        const Point2 end = ov[op[j].end].pos;
        i = j + 1;
        ++report.arcs;
        // The straight source prims from a to the arc's end.
        std::vector<int> chain;
        for (int s : *sourceAt(a)) {
            chain.clear();
            int v = s;
            while (chain.size() < size_t(l.prims.size())) {
                int next = -1;
                for (int k : from[size_t(v)])
                    if (l.prims[k].kind == PRIM_LINE)
                        next = k;
                if (next < 0)
                    break;
                chain.push_back(next);
                v = l.prims[next].end;
                if (l.verts[v].pos == end)
                    break;
            }
            if (!chain.empty() && l.verts[l.prims[chain.back()].end].pos == end)
                break;
            chain.clear();
        }
        const std::string arcName = what + ", arc " + std::to_string(report.arcs);
        EXPECT_GE(chain.size(), 2u) << arcName << ": no run of straight source prims";
        if (chain.size() < 2)
            continue;
        std::vector<Point2D> pts{Point2D(l.verts[l.prims[chain[0]].start].pos)};
        for (int k : chain) {
            ++covered[size_t(k)];
            pts.push_back(Point2D(l.verts[l.prims[k].end].pos));
        }
        // The circle through both ends and the arc's middle.
        const double half = 0.5 * double(arc.size());
        const Point2D mid = arc[std::min(size_t(half), arc.size() - 1)].At(half - std::floor(half));
        Point2D c;
        double r = 0.0;
        const bool round = CircleThrough(arc.front().p0, mid, arc.back().p3, c, r);
        EXPECT_TRUE(round) << arcName << ": its ends and middle are in line";
        if (!round)
            return report;
        // Circular, at most a quarter turn, running one way along its chord.
        const Point2D p0 = arc.front().p0;
        const double chord = Distance(p0, arc.back().p3);
        const Point2D along = (arc.back().p3 - p0) / chord;
        double sweep = 0.0, offCircle = 0.0, runBack = 0.0, reach = 0.0;
        Point2D prev = p0;
        for (const Piece &piece : arc)
            for (int k = 1; k <= 64; ++k) {
                const Point2D q = piece.At(k / 64.0);
                offCircle = std::max(offCircle, std::fabs(Distance(q, c) - r));
                sweep += Turn(prev - c, q - c);
                const double s = Point2D::Dot(q - p0, along);
                runBack = std::max(runBack, reach - s);
                reach = std::max(reach, s);
                prev = q;
            }
        EXPECT_LE(offCircle, double(tol)) << arcName << ": not circular";
        // The handles of a nearly straight arc may overshoot an end by a hair.
        EXPECT_LE(runBack, 0.01 * double(tol)) << arcName << ": the arc turns back";
        EXPECT_LE(std::fabs(sweep), M_PI / 2.0 + 0.002) << arcName;
        // Its points in order along it, each within tol.
        double worstPoint = 0.0, pointsBack = 0.0, outside = 0.0;
        reach = 0.0;
        for (size_t k = 0; k < pts.size(); ++k) {
            worstPoint = std::max(worstPoint, CurveDistance(arc, pts[k]));
            const double s = Point2D::Dot(pts[k] - p0, along);
            outside = std::max({outside, -s, s - chord});
            pointsBack = std::max(pointsBack, reach - s);
            reach = std::max(reach, s);
        }
        EXPECT_LE(worstPoint, double(tol) + slack) << arcName << ": a point off the arc";
        EXPECT_LE(outside, double(tol)) << arcName << ": a point beyond its ends";
        EXPECT_LE(pointsBack, 2.0 * double(tol)) << arcName << ": the points run the other way";
        // And the arc within tol of their polyline.
        double worstCurve = 0.0;
        for (const Piece &piece : arc)
            for (int s = 0; s <= 32; ++s) {
                const Point2D q = piece.At(s / 32.0);
                double near = 1e300;
                for (size_t k = 0; k + 1 < pts.size(); ++k)
                    near = std::min(near, SegmentDistance(q, pts[k], pts[k + 1]));
                worstCurve = std::max(worstCurve, near);
            }
        EXPECT_LE(worstCurve, double(tol) + slack) << arcName << ": the arc leaves its points";
        if (::testing::Test::HasFailure())
            return report;
    }
    int badCover = -1;
    for (size_t k = 0; k < covered.size() && badCover < 0; ++k)
        if (covered[k] != 1)
            badCover = int(k);
    EXPECT_EQ(badCover, -1) << what << ": a source prim not covered exactly once";
    EXPECT_GT(report.arcs, 0) << what << ": changed without an arc";
    return report;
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

// Runs of up to kLiteralArcRun points (the single-precision fit): every arc is sound against
// the points it replaced.
TEST(ArcRunFit, ShortRunsGiveArcsWithinTolerance)
{
    PathGenerator gen(81);
    std::mt19937 rng(82);
    int arcs = 0, withArcs = 0;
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
        const FitReport r = ExpectSoundFit(l, tol, what);
        arcs += r.arcs;
        withArcs += r.arcs > 0;
        ASSERT_FALSE(::testing::Test::HasFailure()) << what;
    }
    // Most rounds are arcs of some kind.
    EXPECT_GT(withArcs, 30);
    EXPECT_GT(arcs, 100);
}

// Points at least the tolerance apart, where every point is a key of the circle fits: sound
// arcs, and a clean circle becomes arcs of about a quarter turn.
TEST(ArcRunFit, SamplingsAtTheToleranceOrCoarserGiveArcsWithinTolerance)
{
    PathGenerator gen(91);
    std::mt19937 rng(92);
    int tried = 0, arcs = 0;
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
        const FitReport report = ExpectSoundFit(l, tol, what);
        arcs += report.arcs;
        ASSERT_FALSE(::testing::Test::HasFailure()) << what;
    }
    EXPECT_GT(tried, 40);
    EXPECT_GT(arcs, 2 * tried);
}

// Long dense runs, decided in double precision past kLiteralArcRun points: sound arcs, as many
// as the shape asks for. On the straight runs and the 8000 mm curve the float positions' own
// jitter can pass for circles below the radius limit; whatever arcs they give are sound.
TEST(ArcRunFit, LongRunsGiveArcsWithinTolerance)
{
    std::mt19937 rng(83);
    struct Case
    {
        const char *name;
        Lists lists;
        float tol;
        int minArcs, maxArcs;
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
        {"closed arc and cubic: backward extension", arcLoop, 0.05f, 1, 1},
        {"clean circle", Polyline(Rotated(Circle(20000, 10, {2, 1}, 0.0, 0, 0.0f, rng), 2500), true),
         0.05f, 4, 6},
        {"noisy circle",
         Polyline(Rotated(Circle(20000, 50, {0, 0}, 0.0, 0, 0.003f, rng), 7000), true), 0.05f, 4, 8},
        {"tolerance-edge wobble",
         Polyline(Rotated(Circle(16000, 30, {-4, 9}, 0.045, 48, 0.001f, rng), 300), true), 0.05f,
         4, 200},
        {"spiral", Polyline(spiral, false), 0.05f, 5, 40},
        {"large radius: cubics shorten the runs",
         Polyline(Circle(5000, 1500, {0, -1500}, 0.0, 0, 0.0f, rng, 1.2), false), 0.05f, 2, 40},
        {"straight: radius too large", Polyline(line, false), 0.05f, 0, INT_MAX},
        {"straight with noise", Polyline(noisyLine, false), 0.05f, 0, INT_MAX},
        {"gentle curve: radius too large",
         Polyline(Circle(6000, 8000, {0, -7980}, 0.0, 0, 0.0f, rng, 0.6), false), 0.05f, 0, INT_MAX},
    };
    for (const Case &c : cases) {
        const FitReport r = ExpectSoundFit(c.lists, c.tol, c.name);
        EXPECT_GE(r.arcs, c.minArcs) << c.name;
        EXPECT_LE(r.arcs, c.maxArcs) << c.name;
    }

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

// The extension's fused single-precision step answers what the fit and the polyline's
// deviation from its circle answer, for every prefix of each list and for tolerances on either
// side of the fit's own deviations; the deviation gives the plain loop's bits.
TEST(ArcRunFit, LiteralStepAgreesWithFitAndDeviation)
{
    std::mt19937 rng(91);
    struct Case
    {
        const char *name;
        QVector<Point2> pts;
    };
    QVector<Point2> doubled;
    for (const Point2 &p : Circle(40, 10, {1, 2}, 0.0, 0, 0.0f, rng, 1.4)) {
        doubled.append(p);
        doubled.append(p);
    }
    // Radii far apart from point to point: segments whose closest approach to the centre
    // lies past either end.
    QVector<Point2> spiky;
    std::uniform_real_distribution<double> spread(0.3, 1.7);
    for (int i = 0; i < 60; ++i) {
        const double a = 0.025 * i, r = i % 3 == 0 ? 5.0 : 5.0 * spread(rng);
        spiky.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    // Every fifth point a millimetre from the origin, the others within a few micrometres of
    // it, whose distances from a centre there count as none; all turning one way.
    QVector<Point2> nearCentre;
    for (int i = 0; i < 40; ++i) {
        const double a = 0.07 * i, r = i % 5 == 0 ? 1e-3 : 1e-6 * (1 + i % 3);
        nearCentre.append(Point2(float(r * std::cos(a)), float(r * std::sin(a))));
    }
    // A segment too short for a direction, across the circle's tangent.
    QVector<Point2> vanishing;
    for (int i = -12; i <= 12; ++i) {
        const double a = M_PI + 0.02 * i;
        vanishing.append(Point2(float(0.5 + 0.5 * std::cos(a)), float(0.5 * std::sin(a))));
        if (i == 0)
            vanishing.last() = Point2(0.0f, -5e-21f);
        if (i == 0)
            vanishing.append(Point2(0.0f, 5e-21f));
    }
    QVector<Point2> withNaN = Circle(30, 20, {0, 0}, 0.0, 0, 0.01f, rng, 1.0);
    withNaN[17].y = std::nanf("");
    const Case cases[] = {
        {"clean quarter", Circle(90, 10, {5, -3}, 0.0, 0, 0.0f, rng, 1.5)},
        {"noisy arc", Circle(200, 50, {-7, 4}, 0.0, 0, 0.02f, rng, 1.2)},
        {"wobbly arc", Circle(120, 30, {0, 0}, 0.04, 9, 0.005f, rng, 1.5)},
        {"small radius", Circle(40, 0.12, {0, 0}, 0.0, 0, 0.0f, rng, 1.5)},
        {"far from the origin", Circle(64, 40, {3e5, -2e5}, 0.0, 0, 0.01f, rng, 1.0)},
        {"long run", Circle(kLiteralArcRun, 400, {0, 0}, 0.02, 5, 0.01f, rng, 1.5)},
        {"doubled points", doubled},
        {"spiky", spiky},
        {"near the centre", nearCentre},
        {"vanishing segment", vanishing},
        {"NaN point", withNaN},
        {"zigzag", {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}, {6, 0}}},
        {"straight", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
    };
    // The polyline's deviation as the plain loop measures it, four points a step or not.
    auto deviation = [](const Point2 *pts, int n, const Point2 &c, float r) {
        float worst = 0.0f;
        for (int i = 0; i < n; ++i) {
            worst = std::max(worst, std::fabs(Point2::Length(pts[i] - c) - r));
            if (i > 0)
                worst = std::max(worst, r - PointSegmentDistance(c, pts[i - 1], pts[i]));
        }
        return worst;
    };
    std::vector<float> scratch;
    for (const Case &c : cases) {
        for (int n = 3; n <= c.pts.size(); ++n) {
            const Point2 *pts = c.pts.constData();
            const pathfit::CircleFit fit = pathfit::FitCircle(pts, n);
            // Also circles beside the fit's, whose closest approaches lie past the segments.
            for (const Point2 &shift : {Point2(0, 0), Point2(0.37f, -0.21f), Point2(-3.0f, 8.0f)}) {
                for (const float grow : {1.0f, 1.01f, 0.5f}) {
                    const Point2 centre = fit.centre + shift;
                    const float r = fit.radius * grow;
                    ASSERT_EQ(pathfit::PolylineCircleDeviation(pts, n, centre, r), deviation(pts, n, centre, r))
                        << c.name << " n " << n;
                }
            }
            std::vector<float> tols = {0.05f, 1e-4f};
            for (float v : {fit.error, pathfit::PolylineCircleDeviation(pts, n, fit.centre, fit.radius)}) {
                if (std::isfinite(v) && v < 1e20f)
                    tols.insert(tols.end(), {v, std::nextafter(v, 0.0f), std::nextafter(v, 1.0f)});
            }
            for (float tol : tols) {
                for (bool wantAccept : {true, false}) {
                    const RunStep step = pathfit::DecideLiteralStep(pts, n, tol, wantAccept, scratch);
                    ASSERT_EQ(step.good, fit.error <= tol && fit.dot >= 0.0f) << c.name << " n " << n << " tol " << tol;
                    const bool accept = fit.error <= tol && fit.radius > pathfit::kMinArcRadius && fit.dot >= 0.0f
                                        && pathfit::PolylineCircleDeviation(pts, n, fit.centre, fit.radius) <= tol;
                    ASSERT_EQ(step.accept, wantAccept && accept)
                        << c.name << " n " << n << " tol " << tol;
                }
            }
        }
    }
}
