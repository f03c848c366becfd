#include "core/geometry/Distance.h"
#include "core/shapes/ChordRun.h"

#include <gtest/gtest.h>

#include <QVector>

#include <cmath>
#include <limits>
#include <random>

namespace {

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
