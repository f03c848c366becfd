#include "FitGeometry.h"

#include "core/geometry/Distance.h"
#include "core/shapes/ChordRun.h"

#include <gtest/gtest.h>

#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// Largest distance of the interior points to the chord first -> last; 0 for fewer than 3.
float PolylineChordDeviation(const QVector<Point2> &points)
{
    const int n = points.size();
    if (n < 3)
        return 0.0f;
    const Point2 a = points.first(), b = points.last();
    float worst = 0.0f;
    for (int i = 1; i < n - 1; ++i)
        worst = std::max(worst, PointSegmentDistance(points[i], a, b));
    return worst;
}

// The plain rule: the whole list rescanned for every step.
bool ScanFits(const QVector<Point2> &pts, float tol)
{
    return PolylineChordDeviation(pts) <= tol;
}

struct Curve
{
    const char *name;
    float noise, bend, offset;
};

} // namespace

// Every answer equals the full rescan, for lists grown at both ends, on noisy lines and arcs,
// far from the origin, with tolerances set exactly on a deviation the scan measured.
TEST(ChordRun, AnswersAsTheFullScan)
{
    const Curve shapes[] = {
        {"noisy line", 0.02f, 0.0f, 0.0f},
        {"clean line", 0.0f, 0.0f, 0.0f},
        {"gentle arc", 0.002f, 0.0005f, 0.0f},
        {"far from the origin", 0.01f, 0.0f, 30000.0f},
        {"sharp arc", 0.0f, 0.05f, 0.0f},
    };
    std::mt19937 rng(7);
    int decided = 0, borderline = 0;
    for (const Curve &s : shapes) {
        SCOPED_TRACE(s.name);
        std::uniform_real_distribution<float> noise(-s.noise, s.noise);
        std::uniform_int_distribution<int> pick(0, 9);
        // Points along a curve from the middle out, taken at either end.
        int front = 0, back = 0;
        auto point = [&](int i) {
            const float t = 0.1f * float(i);
            return Point2(s.offset + t + noise(rng), s.offset + s.bend * t * t + noise(rng));
        };
        QVector<Point2> pts{point(0), point(1)};
        back = 1;
        ChordRun run;
        run.Reset(pts.constData(), pts.constData() + pts.size());
        for (int step = 0; step < 1500; ++step) {
            const bool atFront = pick(rng) < 3;
            const int count = pick(rng) < 2 ? 3 : 1; // three for a straightened cubic
            Point2 added[3];
            for (int k = 0; k < count; ++k)
                added[k] = atFront ? point(front - count + k) : point(back + 1 + k);
            QVector<Point2> grown = pts;
            for (int k = 0; k < count; ++k) {
                if (atFront)
                    grown.insert(k, added[k]);
                else
                    grown.append(added[k]);
            }
            float tol = pick(rng) < 5 ? 0.05f : 0.01f;
            if (pick(rng) == 0) {
                tol = PolylineChordDeviation(grown); // exactly on the boundary
                ++borderline;
            }
            const bool fits = atFront ? run.FitsPrepended(added, count, tol)
                                      : run.FitsAppended(added, count, tol);
            ASSERT_EQ(fits, ScanFits(grown, tol)) << "step " << step << " tol " << tol;
            if (pick(rng) == 0) {
                const float below = std::nextafter(tol, 0.0f);
                const bool tight = atFront ? run.FitsPrepended(added, count, below)
                                           : run.FitsAppended(added, count, below);
                ASSERT_EQ(tight, ScanFits(grown, below)) << "step " << step;
            }
            ++decided;
            // Grow on whatever the answer; a long list is what the hulls are for.
            if (atFront) {
                run.Prepend(added, count);
                front -= count;
            } else {
                run.Append(added, count);
                back += count;
            }
            pts = grown;
            ASSERT_EQ(run.Size(), pts.size());
        }
    }
    EXPECT_GT(decided, 5000);
    EXPECT_GT(borderline, 500);
}

TEST(ChordRun, NonFinitePointsAnswerAsTheScan)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Point2 odd[] = {{inf, 0}, {0, -inf}, {nan, 1}, {1, nan}};
    for (const Point2 &bad : odd) {
        for (int at = 0; at < 4; ++at) {
            QVector<Point2> pts{{0, 0}, {1, 0.001f}, {2, 0}, {3, 0.002f}, {4, 0}};
            pts.insert(at + 1, bad);
            ChordRun run;
            run.Reset(pts.constData(), pts.constData() + 2);
            QVector<Point2> have = pts.mid(0, 2);
            for (int i = 2; i < pts.size(); ++i) {
                have.append(pts[i]);
                for (float tol : {0.0f, 0.01f, -1.0f, nan}) {
                    ASSERT_EQ(run.FitsAppended(&pts[i], 1, tol), ScanFits(have, tol))
                        << at << " " << i << " " << tol;
                }
                run.Append(&pts[i], 1);
            }
        }
    }
}

namespace {

// The greedy run from start as the merge grows it: the last point whose chord, and every
// shorter one, stays within tol by the full rescan.
int ScanRunEnd(const QVector<Point2> &pts, int start, float tol)
{
    int end = start + 1;
    while (end + 1 < pts.size() && ScanFits(pts.mid(start, end + 2 - start), tol))
        ++end;
    return end;
}

// The same through AppendFitting in batches, FitsAppended taking the ends it leaves open.
int BatchRunEnd(const QVector<Point2> &pts, int start, float tol, int batch, int *rejections)
{
    ChordRun run;
    run.Reset(pts.constData() + start, pts.constData() + start + 2);
    int end = start + 1;
    while (end + 1 < pts.size()) {
        const int count = std::min(batch, pts.size() - end - 1);
        bool rejected = false;
        const int took = run.AppendFitting(pts.constData() + end + 1, count, tol, &rejected);
        end += took;
        if (rejected) {
            ++*rejections;
            break;
        }
        if (took == count)
            continue;
        if (!run.FitsAppended(pts.constData() + end + 1, 1, tol))
            break;
        run.Append(pts.constData() + end + 1, 1);
        ++end;
    }
    EXPECT_EQ(run.Size(), end + 1 - start);
    return end;
}

// The front at the origin, then count points along x from 1, 0.01 apart.
QVector<Point2> LeadAlongX(int count)
{
    QVector<Point2> pts = {Point2(0.0f, 0.0f)};
    for (int i = 0; i < count; ++i)
        pts.append(Point2(1.0f + 0.01f * float(i), 0.0f));
    return pts;
}

} // namespace

// Runs grown a batch of ends at a time stop where the full rescan stops them: dense points
// with noise far above their spacing (reaching back past the end), clean and noisy arcs, far
// from the origin, and tolerances set exactly on a deviation the scan measured.
TEST(ChordRun, BatchedRunsEndAsTheFullScan)
{
    struct Input
    {
        const char *name;
        float spacing, noise, bend, offset;
    } inputs[] = {
        {"dense noisy line", 0.001f, 0.01f, 0.0f, 0.0f},
        {"noisy line", 0.01f, 0.01f, 0.0005f, 0.0f},
        {"clean arc", 0.002f, 0.0f, 0.02f, 0.0f},
        {"noisy arc", 0.002f, 0.0005f, 0.02f, 0.0f},
        {"far from the origin", 0.005f, 0.004f, 0.002f, 20000.0f},
        {"noise near tol", 0.01f, 0.03f, 0.0f, 0.0f},
    };
    std::mt19937 rng(11);
    int runs = 0, rejections = 0, borderline = 0;
    for (const Input &in : inputs) {
        SCOPED_TRACE(in.name);
        std::uniform_real_distribution<float> noise(-in.noise, in.noise);
        QVector<Point2> pts;
        for (int i = 0; i < 3000; ++i) {
            const float t = in.spacing * float(i);
            const float nx = noise(rng);
            const float ny = noise(rng);
            pts.append(Point2(in.offset + t + nx, in.offset + in.bend * t * t + ny));
        }
        for (int start = 0; start + 2 < pts.size() && runs < 400; ++runs) {
            float tol = 0.05f;
            const int plain = ScanRunEnd(pts, start, tol);
            if (runs % 2 == 1 && plain > start + 2) {
                // Exactly on the deviation of a chord within the run, or just below it.
                const int k = start + 2 + int(rng() % unsigned(plain - start - 1));
                tol = PolylineChordDeviation(pts.mid(start, k + 1 - start));
                if (runs % 4 == 3)
                    tol = std::nextafter(tol, 0.0f);
                ++borderline;
            }
            const int want = ScanRunEnd(pts, start, tol);
            for (int batch : {1, 7, 256})
                ASSERT_EQ(BatchRunEnd(pts, start, tol, batch, &rejections), want)
                    << "start " << start << " tol " << tol << " batch " << batch;
            start = want;
        }
    }
    EXPECT_GT(rejections, 100);
    EXPECT_GT(borderline, 100);
}

// After a stop the run is asked about other ends, at either of two tolerances, without the
// stopped one taken: every answer still equals the full rescan.
TEST(ChordRun, AskedAgainAfterAStopAnswersAsTheFullScan)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
    const float tols[] = {0.05f, 0.03f};
    int stops = 0;
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        QVector<Point2> pts = {{0.0f, 0.0f}, {0.01f, noise(rng)}};
        ChordRun run;
        run.Reset(pts.constData(), pts.constData() + 2);
        const float bend = 0.002f * float(trial % 3);
        for (int step = 0; step < 300; ++step) {
            const float tol = tols[rng() % 2];
            const float x = pts.last().x + 0.01f;
            const Point2 q(x + noise(rng), bend * x * x + noise(rng));
            QVector<Point2> with = pts;
            with.append(q);
            bool rejected = false;
            bool fits = run.AppendFitting(&q, 1, tol, &rejected) == 1;
            if (!fits) {
                ++stops;
                fits = !rejected && run.FitsAppended(&q, 1, tol);
                if (fits)
                    run.Append(&q, 1);
            }
            ASSERT_EQ(fits, ScanFits(with, tol)) << "step " << step << " tol " << tol;
            if (fits)
                pts.append(q);
            ASSERT_EQ(run.Size(), pts.size());
        }
    }
    EXPECT_GT(stops, 1000);
}

// Lists where the float distances and the run's own arithmetic part ways most easily: points
// exactly at the tolerance, collinear and repeated points, distances below the float length's
// cut-off to zero, and coordinates so large or small that float squares overflow or vanish.
// Each list is grown one end at a time (every answer against the rescan) and as greedy runs
// from every start.
TEST(ChordRun, HardCasesAnswerAsTheFullScan)
{
    struct Case
    {
        const char *name;
        QVector<Point2> pts;
        QVector<float> tols; // besides the deviations the scan measures along the list
    };
    QVector<Case> cases;
    // A zigzag of the given amplitude along x, scaled and moved.
    auto zigzag = [](int n, float step, float amplitude, float scale, float offset) {
        QVector<Point2> pts;
        for (int i = 0; i < n; ++i)
            pts.append(Point2(offset + scale * step * float(i), offset + scale * (i % 2 ? amplitude : -amplitude)));
        return pts;
    };
    cases.append({"behind the front below the length cut-off", {{0, 0}, {-2e-6f, 0}, {0.01f, 0}, {0.02f, 1e-7f}},
                  {1e-6f, 2e-6f, 3e-6f, 4e-6f, 0.0f}});
    cases.append({"past the end below the length cut-off", {{0, 0}, {0.01f, 2.9e-6f}, {0.0099f, 0}, {0.02f, 0}},
                  {1e-6f, 2.5e-6f, 0.0f}});
    cases.append({"tiny coordinates", zigzag(40, 1.0f, 0.3f, 1e-30f, 0.0f), {0.0f, 1e-31f, 1e-30f, 1e-6f}});
    cases.append({"subnormal coordinates", zigzag(30, 1.0f, 0.5f, 1e-40f, 0.0f), {0.0f, 1e-45f, 1e-6f}});
    cases.append({"collinear", zigzag(60, 0.5f, 0.0f, 1.0f, 3.0f), {0.0f, 1e-7f, 0.05f}});
    {
        QVector<Point2> dup;
        for (int i = 0; i < 50; ++i)
            dup.append(i % 7 < 3 ? Point2(1.0f, 2.0f) : Point2(1.0f + 0.01f * float(i), 2.0f + 0.001f * float(i % 3)));
        cases.append({"repeated points", dup, {0.0f, 0.001f, 0.05f}});
    }
    cases.append({"closing on the front", {{5, 5}, {6, 5.5f}, {7, 5}, {6, 4.5f}, {5, 5}, {5.5f, 5.1f}}, {0.5f, 1.0f, 1.5f}});
    cases.append({"large coordinates", zigzag(60, 10.0f, 0.02f, 1.0f, 1e7f), {0.05f, 1.0f}});
    cases.append({"at the fast limit", zigzag(40, 1e13f, 1e11f, 1.0f, 9.9e14f), {1e11f, 1e12f}});
    cases.append({"float squares overflow", zigzag(40, 1e19f, 1e17f, 1.0f, 1e20f), {1e17f, 1e18f, 1e30f}});
    cases.append({"near the float maximum", {{-3e38f, 0}, {0, 1e37f}, {3e38f, 0}, {3.2e38f, 1e30f}}, {1e37f, 1e38f}});
    int checked = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QVector<float> tols = c.tols;
        for (int k = 2; k < c.pts.size(); ++k) {
            const float dev = PolylineChordDeviation(c.pts.mid(0, k + 1));
            tols << dev << std::nextafter(dev, 0.0f) << std::nextafter(dev, HUGE_VALF);
        }
        for (const float tol : tols) {
            SCOPED_TRACE(tol);
            ChordRun run;
            run.Reset(c.pts.constData(), c.pts.constData() + 2);
            QVector<Point2> have = c.pts.mid(0, 2);
            for (int i = 2; i < c.pts.size(); ++i) {
                have.append(c.pts[i]);
                ASSERT_EQ(run.FitsAppended(&c.pts[i], 1, tol), ScanFits(have, tol)) << "point " << i;
                run.Append(&c.pts[i], 1);
                ++checked;
            }
            int rejections = 0;
            for (int start = 0; start + 2 < c.pts.size(); ++start) {
                const int want = ScanRunEnd(c.pts, start, tol);
                for (int batch : {1, 7, 256})
                    ASSERT_EQ(BatchRunEnd(c.pts, start, tol, batch, &rejections), want)
                        << "start " << start << " batch " << batch;
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

// Long runs that end as a slow bend closes their chords' cones from one side, so that many
// ends fall just past a side of the cone and are decided against the points listed there:
// runs stop where the full rescan stops them, with tolerances exactly on deviations the scan
// measured (and just below), on repeated points, collinear stretches, and at scales and
// offsets where the margins differ most, with the points near a side listed four or eight
// at a time.
TEST(ChordRun, EndsPastAConeSideAnswerAsTheFullScan)
{
    struct Input
    {
        const char *name;
        float scale, offset, noise;
        bool repeated, straightFirst;
    } inputs[] = {
        {"noisy bend", 1.0f, 0.0f, 0.01f, false, false},
        {"clean bend", 1.0f, 0.0f, 0.0f, false, false},
        {"repeated points", 1.0f, 0.0f, 0.005f, true, false},
        {"collinear, then bending", 1.0f, 0.0f, 0.0f, false, true},
        {"far from the origin", 1.0f, 5000.0f, 0.01f, false, false},
        {"small scale", 1e-3f, 0.0f, 0.01f, false, false},
        {"tiny scale", 1e-12f, 0.0f, 0.01f, false, false},
        {"large scale", 1e4f, 0.0f, 0.01f, false, false},
        {"huge scale", 1e9f, 0.0f, 0.01f, false, false},
        {"far out, on coarse floats", 1.0f, 1e5f, 0.01f, false, false},
    };
    // Both lane widths of the listing, where the processor has AVX2.
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "four lanes" : "two lanes");
        const fittest::LaneWidth width(wide);
        if (wide && !width.Set())
            break;
        std::mt19937 rng(23);
        int rejections = 0;
        for (const Input &in : inputs) {
            SCOPED_TRACE(in.name);
            std::uniform_real_distribution<float> noise(-in.noise, in.noise);
            QVector<Point2> pts;
            for (int i = 0; pts.size() < 3000; ++i) {
                // Points 0.01 apart along a sine of amplitude 3 and period 314, after a straight
                // stretch where asked.
                const float x = 0.01f * float(i);
                const float from = in.straightFirst ? 6.0f : 0.0f;
                const float bend = x < from ? 0.0f : 3.0f * std::sin(0.02f * (x - from));
                const Point2 p(in.offset + in.scale * (x + noise(rng)), in.offset + in.scale * (bend + noise(rng)));
                pts.append(p);
                if (in.repeated && i % 5 == 2)
                    pts.append(p);
            }
            for (int start = 0; start < 1500; start += 500) {
                const float base = 0.05f * in.scale;
                const int plain = ScanRunEnd(pts, start, base);
                ASSERT_GT(plain, start + 100);
                // Exactly on the deviation of a chord near the run's end, and just below it.
                const int end = plain - 1 - int(rng() % 8u);
                const float dev = PolylineChordDeviation(pts.mid(start, end + 1 - start));
                for (const float tol : {base, dev, std::nextafter(dev, 0.0f)}) {
                    const int want = tol == base ? plain : ScanRunEnd(pts, start, tol);
                    for (int batch : {1, 256})
                        ASSERT_EQ(BatchRunEnd(pts, start, tol, batch, &rejections), want)
                            << "start " << start << " tol " << tol << " batch " << batch;
                }
            }
        }
        EXPECT_GT(rejections, 60);
    }
}

// Tolerances between a chord's deviation measured exactly (in double, from the float points)
// and the one the float distance measures, where the two disagree: the run's rounding margin
// must cover the float error there or it decides such a tolerance by the double distance
// alone. Thin runs (tolerance 1e-4 of the extent) along a slanted line make that error as
// large as it gets against the tolerance, at extents from 1e-12 to 1e12; the zigzag widens
// along the run, so that runs grow up to the chord each tolerance was taken from.
TEST(ChordRun, TolerancesAtTheRoundingMarginAnswerAsTheFullScan)
{
    const float dirX = 0.8f, dirY = 0.6f;
    const int n = 60;
    std::mt19937 rng(41);
    std::uniform_real_distribution<float> jitter(0.97f, 1.0f);
    int rejections = 0, disagreeing = 0;
    for (int e = -12; e <= 12; e += 3) {
        const double extent = std::pow(10.0, e);
        SCOPED_TRACE(extent);
        QVector<Point2> pts;
        for (int i = 0; i < n; ++i) {
            const float s = float(extent * i / n);
            const float off = float(1e-4 * extent * (1.0 + double(i) / n)) * (i % 2 ? 1.0f : -1.0f) * jitter(rng);
            pts.append(Point2(s * dirX - off * dirY, s * dirY + off * dirX));
        }
        QVector<float> tols;
        for (int k = 3; k < n; k += 2) {
            const Point2 a = pts[0], b = pts[k];
            double exact = 0.0;
            for (int i = 1; i < k; ++i) {
                const double ux = double(b.x) - a.x, uy = double(b.y) - a.y;
                const double px = double(pts[i].x) - a.x, py = double(pts[i].y) - a.y;
                const double t = std::clamp((px * ux + py * uy) / (ux * ux + uy * uy), 0.0, 1.0);
                exact = std::max(exact, std::hypot(px - t * ux, py - t * uy));
            }
            const float measured = PolylineChordDeviation(pts.mid(0, k + 1));
            const float lo = std::min(measured, float(exact)), hi = std::max(measured, float(exact));
            disagreeing += int(float(exact) != measured);
            // Both ends, their neighbours, and the floats in between at even steps.
            tols << std::nextafter(lo, 0.0f) << lo << hi << std::nextafter(hi, HUGE_VALF);
            for (int j = 1; j < 8; ++j)
                tols << lo + (hi - lo) * float(j) / 8.0f;
        }
        for (const float tol : tols) {
            SCOPED_TRACE(tol);
            // Every chord from the front asked, fitting or not.
            ChordRun run;
            run.Reset(pts.constData(), pts.constData() + 2);
            for (int k = 2; k < n; ++k) {
                ASSERT_EQ(run.FitsAppended(&pts[k], 1, tol), ScanFits(pts.mid(0, k + 1), tol)) << "point " << k;
                run.Append(&pts[k], 1);
            }
            const int want = ScanRunEnd(pts, 0, tol);
            for (int batch : {1, 7, 256})
                ASSERT_EQ(BatchRunEnd(pts, 0, tol, batch, &rejections), want) << "batch " << batch;
        }
    }
    // The float distance rounds away from the exact one on most chords.
    EXPECT_GT(disagreeing, 150);
    EXPECT_GT(rejections, 1000);
}

// Long runs, most of whose ends are taken in blocks (a box of ends tested at its corners
// against the cones), on lists where the corner tests are tightest: points exactly at the
// tolerance from the line, collinear runs along an axis and against it, every point repeated,
// and coordinates huge, far out or tiny. Each run stops where the full rescan stops it, at the
// plain tolerance, exactly on a deviation the scan measured near its end, and just below.
TEST(ChordRun, BlocksOfEndsAnswerAsTheFullScan)
{
    struct Input
    {
        const char *name;
        float dirX, dirY;  // along the run
        float amplitude;   // of a zigzag across it, in tol (each side)
        float bend;        // across, times the square of the distance along
        float scale, offset;
        bool repeated;
        float noise; // in both coordinates, against a spacing of 0.01
    } inputs[] = {
        {"zigzag exactly the tolerance wide", 1.0f, 0.0f, 0.5f, 0.0f, 1.0f, 0.0f, false, 0.0f},
        {"slanted zigzag the tolerance wide", 0.6f, 0.8f, 0.5f, 0.0f, 1.0f, 0.0f, false, 0.0f},
        {"bent zigzag", 1.0f, 0.0f, 0.3f, 2e-3f, 1.0f, 0.0f, false, 0.0f},
        {"collinear along y, then bending", 0.0f, 1.0f, 0.0f, 2e-3f, 1.0f, 0.0f, false, 0.0f},
        {"collinear against x, then bending", -1.0f, 0.0f, 0.0f, 2e-3f, 1.0f, 0.0f, false, 0.0f},
        {"every point repeated", 0.8f, -0.6f, 0.3f, 2e-3f, 1.0f, 0.0f, true, 0.0f},
        {"noise as large as the spacing", 1.0f, 0.0f, 0.0f, 2e-3f, 1.0f, 0.0f, false, 0.01f},
        {"noisy and repeated", 0.6f, 0.8f, 0.0f, 2e-3f, 1.0f, 0.0f, true, 0.01f},
        {"huge coordinates", 1.0f, 0.0f, 0.3f, 2e-3f, 1e9f, 0.0f, false, 0.005f},
        {"far from the origin", 0.6f, 0.8f, 0.3f, 2e-3f, 1.0f, 3e4f, false, 0.005f},
        {"tiny coordinates", 1.0f, 0.0f, 0.3f, 2e-3f, 1e-20f, 0.0f, false, 0.005f},
    };
    std::mt19937 rng(31);
    const float base = 0.05f;
    struct List
    {
        const char *name;
        QVector<Point2> pts;
        float scale;
    };
    QVector<List> lists;
    // Collinear, with one point ahead along the line by over tol past the next (or twice tol,
    // the line then walking back past it in small steps), after some hundreds of points.
    for (const bool walkBack : {false, true}) {
        for (const int at : {333, 350}) {
            const QVector<Point2> pts = fittest::LineWithAPointAhead(at, walkBack, 1500);
            lists.append({walkBack ? "collinear, walking back past a point ahead" : "collinear, a point ahead", pts, 1.0f});
        }
    }
    for (const Input &in : inputs) {
        // Points 0.01 apart along the run, alternating sides across it.
        std::uniform_real_distribution<float> noise(-in.noise, in.noise);
        QVector<Point2> pts;
        for (int i = 0; pts.size() < 2500; ++i) {
            const float t = 0.01f * float(i) + noise(rng);
            const float bend = t < 2.0f ? 0.0f : in.bend * (t - 2.0f) * (t - 2.0f);
            const float across = (i % 2 ? 1.0f : -1.0f) * in.amplitude * base + bend + noise(rng);
            const Point2 p(in.offset + in.scale * (t * in.dirX - across * in.dirY),
                           in.offset + in.scale * (t * in.dirY + across * in.dirX));
            pts.append(p);
            if (in.repeated)
                pts.append(p);
        }
        lists.append({in.name, pts, in.scale});
    }
    int runs = 0, rejections = 0;
    for (const List &in : lists) {
        SCOPED_TRACE(in.name);
        const QVector<Point2> &pts = in.pts;
        for (int start = 0; start < 1200; start += 600) {
            const float tol = base * in.scale;
            const int plain = ScanRunEnd(pts, start, tol);
            const int end = std::max(start + 2, plain - 1 - int(unsigned(start) % 5u));
            const float dev = PolylineChordDeviation(pts.mid(start, end + 1 - start));
            for (const float t : {tol, dev, std::nextafter(dev, 0.0f)}) {
                const int want = t == tol ? plain : ScanRunEnd(pts, start, t);
                for (int batch : {7, 32, 128, 256})
                    ASSERT_EQ(BatchRunEnd(pts, start, t, batch, &rejections), want)
                        << "start " << start << " tol " << t << " batch " << batch;
                runs += int(want > start + 200);
            }
        }
    }
    // Most runs are long enough for the blocks to take their ends.
    EXPECT_GT(runs, 30);
    EXPECT_GT(rejections, 20);
}


// The blocks' four-lane passes (where the processor has AVX2) and their two-lane ones end
// every run where the full rescan ends it, on the lists hardest for them: points exactly at
// the tolerance, collinear runs with a point ahead, repeated points, noise near the
// tolerance (many points narrowing the cones, in every lane), and huge, far and tiny
// coordinates; block sizes not a multiple of four leave tails for the two-lane code.
TEST(ChordRun, BothLaneWidthsAnswerAsTheFullScan)
{
    EXPECT_EQ(ChordRun::WideLanes(), fittest::ProcessorHasAvx2());
    {
        const fittest::LaneWidth narrow(false);
        EXPECT_FALSE(ChordRun::WideLanes());
    }
    const float base = 0.05f;
    struct List
    {
        const char *name;
        QVector<Point2> pts;
        float scale;
        int starts = 2; // 500 apart
    };
    QVector<List> lists;
    // From a front far behind, along x 0.01 apart, with a step back early (inner points may
    // then lie a little past an end); then a point ahead and aside, three ends a little behind
    // it and one that stops the run: within the cones and within the blocks' reach of every
    // inner point but the one ahead, which lies farther than tol from it. Lead-ins of eight
    // lengths put it in every lane of the blocks.
    for (int lead = 0; lead < 8; ++lead) {
        QVector<Point2> pts = {Point2(0.0f, 0.0f)};
        for (int i = 0; i < 200 + lead; ++i)
            pts.append(Point2(10.0f + 0.01f * float(i) - (i == 51 ? 0.022f : 0.0f), 0.0f));
        const float x = pts.last().x + 0.01f;
        pts << Point2(x + 0.028f, 0.042f) << Point2(x + 0.014f, 0.0f) << Point2(x + 0.014f, 0.0f)
            << Point2(x + 0.014f, 0.0f) << Point2(x, 0.0f);
        while (pts.size() < 600)
            pts.append(Point2(pts.last().x + 0.01f, 0.0f));
        lists.append({"a point ahead and aside, past the fourth end after it", pts, 1.0f, 1});
    }
    lists.append({"collinear, a point ahead", fittest::LineWithAPointAhead(341, false, 1500), 1.0f});
    lists.append({"collinear, walking back past a point ahead", fittest::LineWithAPointAhead(337, true, 1500), 1.0f});
    std::mt19937 rng(53);
    struct Input
    {
        const char *name;
        float amplitude, bend, noise, scale, offset;
        bool repeated;
    } inputs[] = {
        {"zigzag at the tolerance", 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, false},
        {"collinear, then bending", 0.0f, 2e-3f, 0.0f, 1.0f, 0.0f, false},
        {"repeated points", 0.3f, 2e-3f, 0.0f, 1.0f, 0.0f, true},
        {"noise near the tolerance", 0.0f, 1e-3f, 0.02f, 1.0f, 0.0f, false},
        {"huge coordinates", 0.3f, 2e-3f, 0.005f, 1e9f, 0.0f, false},
        {"far from the origin", 0.3f, 2e-3f, 0.005f, 1.0f, 3e4f, false},
        {"tiny coordinates", 0.3f, 2e-3f, 0.005f, 1e-20f, 0.0f, false},
    };
    for (const Input &in : inputs) {
        std::uniform_real_distribution<float> noise(-in.noise, in.noise);
        QVector<Point2> pts;
        for (int i = 0; pts.size() < 2000; ++i) {
            const float t = 0.01f * float(i) + noise(rng);
            const float bend = t < 2.0f ? 0.0f : in.bend * (t - 2.0f) * (t - 2.0f);
            const float across = (i % 2 ? 1.0f : -1.0f) * in.amplitude * base + bend + noise(rng);
            const Point2 p(in.offset + in.scale * 0.6f * t - in.scale * 0.8f * across,
                           in.offset + in.scale * 0.8f * t + in.scale * 0.6f * across);
            pts.append(p);
            if (in.repeated)
                pts.append(p);
        }
        lists.append({in.name, pts, in.scale, 2});
    }
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "four lanes" : "two lanes");
        const fittest::LaneWidth width(wide);
        if (wide && !width.Set())
            GTEST_SKIP() << "no AVX2 here: only the two-lane passes ran";
        ASSERT_EQ(ChordRun::WideLanes(), wide);
        int runs = 0, rejections = 0;
        for (const List &in : lists) {
            SCOPED_TRACE(in.name);
            for (int start = 0; start < 500 * in.starts; start += 500) {
                const float tol = base * in.scale;
                const int plain = ScanRunEnd(in.pts, start, tol);
                const int end = std::max(start + 2, plain - 1 - int(unsigned(start) % 3u));
                const float dev = PolylineChordDeviation(in.pts.mid(start, end + 1 - start));
                for (const float t : {tol, dev, std::nextafter(dev, 0.0f), std::nextafter(dev, HUGE_VALF)}) {
                    const int want = t == tol ? plain : ScanRunEnd(in.pts, start, t);
                    for (int batch : {19, 61, 128, 256})
                        ASSERT_EQ(BatchRunEnd(in.pts, start, t, batch, &rejections), want)
                            << "start " << start << " tol " << t << " batch " << batch;
                    runs += int(want > start + 200);
                }
            }
        }
        EXPECT_GT(runs, 25);
        EXPECT_GT(rejections, 20);
    }
}

// A block of ends stops at an end that an inner point three ends back lies past by more than
// tol, though the two ends before the end's predecessor lie nearer the front than it and its
// predecessor lies within tol of it. From the front along x, then (X + 0.035, 0.04), then
// (X - 0.001, 0.03) and (X + 0.045, 0), each fitting, then (X, 0), 0.053 from the first,
// and on along x from X + 0.05, past all of them. Lead-ins of eight lengths put the four in every lane of the blocks, in both lane widths.
TEST(ChordRun, BlocksStopAtAnEndAPointThreeBackLiesPast)
{
    const float tol = 0.05f;
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "four lanes" : "two lanes");
        const fittest::LaneWidth width(wide);
        if (wide && !width.Set())
            continue;
        for (int lead = 0; lead < 8; ++lead) {
            SCOPED_TRACE(lead);
            QVector<Point2> pts = LeadAlongX(900 + lead);
            const float x = pts.last().x + 0.01f;
            const int last = pts.size() + 2; // the last end that fits
            pts << Point2(x + 0.035f, 0.04f) << Point2(x - 0.001f, 0.03f) << Point2(x + 0.045f, 0.0f)
                << Point2(x, 0.0f) << Point2(x + 0.05f, 0.0f);
            while (pts.size() < 1200)
                pts.append(Point2(pts.last().x + 0.01f, 0.0f));
            ASSERT_EQ(ScanRunEnd(pts, 0, tol), last);
            int rejections = 0;
            for (int batch : {19, 61, 128, 256})
                EXPECT_EQ(BatchRunEnd(pts, 0, tol, batch, &rejections), last) << "batch " << batch;
        }
    }
}

// Every point of a block joins the cones, wherever it lies in the block: along x with one
// point 0.045 aside, then bending away from it, the run stops where the chord passes more
// than tol from that point alone. Lead-ins of 130 lengths put it at every place of a block.
TEST(ChordRun, BlocksKeepEveryPointInTheCones)
{
    const float tol = 0.05f;
    for (int lead = 0; lead < 130; ++lead) {
        SCOPED_TRACE(lead);
        QVector<Point2> pts = LeadAlongX(900 + lead);
        const float x = pts.last().x + 0.01f;
        pts.append(Point2(x, 0.045f));
        for (int i = 1; pts.size() < 1400; ++i)
            pts.append(Point2(x + 0.01f * float(i), -0.002f * 0.01f * float(i)));
        const int want = ScanRunEnd(pts, 0, tol);
        ASSERT_LT(want, pts.size() - 1);
        for (const bool wide : {false, true}) {
            const fittest::LaneWidth width(wide);
            if (wide && !width.Set())
                continue;
            int rejections = 0;
            for (int batch : {19, 256})
                EXPECT_EQ(BatchRunEnd(pts, 0, tol, batch, &rejections), want)
                    << (wide ? "four lanes" : "two lanes") << ", batch " << batch;
        }
    }
}

TEST(ChordRun, ReferenceDeviation)
{
    EXPECT_EQ(PolylineChordDeviation({}), 0.0f);
    EXPECT_EQ(PolylineChordDeviation({{0, 0}, {5, 5}}), 0.0f);
    EXPECT_NEAR(PolylineChordDeviation({{0, 0}, {3, 1}, {5, -2}, {7, 0.5f}, {10, 0}}), 2.0f, 1e-5f);
    // Closed run: the chord has no length, the farthest point counts.
    EXPECT_NEAR(PolylineChordDeviation({{0, 0}, {3, 4}, {6, 0}, {0, 0}}), 6.0f, 1e-5f);
}
