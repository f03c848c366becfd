/*
 * Checks how a cubic is turned into a polyline, how the nearest point on it is found, and when a
 * point counts as near it. The tolerance test recovers a curve parameter for each output point
 * with DyadicParams and hands those to MaxDeviation, so both order and tolerance are checked
 * against the curve itself. Debug messages are collected through a global pointer, so only one
 * MessageCapture may be alive at a time.
 */
#include <gtest/gtest.h>

#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "tests/support/ScopedDebugLogging.h"

#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QStringList *g_messages = nullptr;

// A Qt message handler is a plain function without user data, so it reaches the active capture
// through the global.
void Collect(QtMsgType, const QMessageLogContext &, const QString &msg)
{
    if (g_messages)
        g_messages->append(msg);
}

// Captures qDebug output for its lifetime.
struct MessageCapture
{
    QStringList messages;
    QtMessageHandler previous;
    MessageCapture() { g_messages = &messages; previous = qInstallMessageHandler(Collect); }
    // The old handler goes back first, so that no message reaches Collect while the list is going
    // away.
    ~MessageCapture() { qInstallMessageHandler(previous); g_messages = nullptr; }
    // Counts messages that contain the text, not just those equal to it.
    int Count(const QString &text) const { return messages.filter(text).size(); }
};

const QString kDepthText = QStringLiteral("subDiv depth >= 10 - this is probably bad");

// Every flattened point lies on the curve at a dyadic parameter k/1024; finds those
// parameters walking forward, which proves the points come in curve order.
bool DyadicParams(const CubicBezier &c, const QVector<Point2> &pts, QVector<float> &ts)
{
    // k is never moved back, so a point that matches only an earlier place on the curve than its
    // predecessor runs past 1024 and fails. 1024 is 2^10, the finest step ten halvings can reach.
    int k = 0;
    for (const Point2 &p : pts) {
        while (k <= 1024 && Point2::Length(CubicPoint(c, float(k) / 1024.0f) - p) > 2e-3f)
            ++k;
        if (k > 1024)
            return false;
        ts.append(float(k) / 1024.0f);
    }
    return true;
}

// Largest distance of the curve from the polyline, sampling each span between its params.
float MaxDeviation(const CubicBezier &c, const QVector<Point2> &pts, const QVector<float> &ts)
{
    float worst = 0.0f;
    // Both ends of each span are sampled too; ts must hold one entry for each point.
    for (int i = 0; i + 1 < pts.size(); ++i) {
        for (int s = 0; s <= 32; ++s) {
            const float t = ts[i] + (ts[i + 1] - ts[i]) * float(s) / 32.0f;
            worst = std::max(worst, PointSegmentDistance(CubicPoint(c, t), pts[i], pts[i + 1]));
        }
    }
    return worst;
}

} // namespace

TEST(FlattenCubic, StraightCubicGivesThreePoints)
{
    const CubicBezier c({0, 0}, {3, 3}, {6, 6}, {9, 9});
    QVector<Point2> pts;
    FlattenCubic(c.p0, c.c1, c.c2, c.p3, 0.05f, pts);
    // Even a straight curve is halved once, so the middle point (4.5, 4.5) appears between the
    // ends.
    ASSERT_EQ(pts.size(), 3);
    EXPECT_EQ(pts[0], c.p0);
    EXPECT_EQ(pts[1], CubicPoint(c, 0.5f));
    EXPECT_EQ(pts[2], c.p3);

    QVector<Point2D> dp;
    FlattenCubicD({0, 0}, {3, 3}, {6, 6}, {9, 9}, 0.05, dp);
    EXPECT_EQ(dp.size(), 3);
}

TEST(FlattenCubic, AwkwardCurvesStayWithinTolerance)
{
    struct Case { const char *name; CubicBezier c; };
    const Case cases[] = {
        {"arch", {{0, 0}, {0, 40}, {60, 40}, {60, 0}}},
        {"s-midpoint-on-chord", {{0, 0}, {3, 10}, {7, -10}, {10, 0}}},
        {"cusp", {{0, 0}, {10, 10}, {0, 10}, {10, 0}}},
        {"loop", {{0, 0}, {30, 20}, {-20, 20}, {10, 0}}},
        {"controls-on-ends", {{0, 0}, {0, 0}, {50, 20}, {50, 20}}},
        {"coincident-controls", {{0, 0}, {20, 30}, {20, 30}, {40, 0}}},
        {"back-and-forth", {{0, 0}, {40, 0}, {-30, 0}, {10, 0}}},
        {"tiny", {{1, 1}, {1.01f, 1.02f}, {1.02f, 1.0f}, {1.03f, 1.01f}}},
        {"large", {{-500, -500}, {1500, 200}, {-800, 900}, {600, -300}}},
        {"closed", {{5, 5}, {25, 30}, {-15, 30}, {5, 5}}},
    };
    const float tol = 0.05f;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        QVector<Point2> pts{Point2(-1, -1)}; // appended to, not replaced
        FlattenCubic(k.c.p0, k.c.c1, k.c.c2, k.c.p3, tol, pts);
        // The marker point plus at least start, middle and end.
        ASSERT_GE(pts.size(), 4);
        EXPECT_EQ(pts[0], Point2(-1, -1));
        pts.removeFirst();
        EXPECT_EQ(pts.first(), k.c.p0);
        EXPECT_EQ(pts.last(), k.c.p3);
        QVector<float> ts;
        ASSERT_TRUE(DyadicParams(k.c, pts, ts)) << "points out of curve order";
        // A cubic piece can bulge up to ~1.2 times its midpoint deviation.
        EXPECT_LE(MaxDeviation(k.c, pts, ts), 1.25f * tol);

        QVector<Point2D> dp;
        FlattenCubicD(Point2D(k.c.p0), Point2D(k.c.c1), Point2D(k.c.c2), Point2D(k.c.p3), tol, dp);
        // Rounding can tip a single split either way in float and double; for 100 points the
        // counts may differ by 2 + 100 / 50 = 4.
        EXPECT_NEAR(dp.size(), pts.size(), 2 + pts.size() / 50);
    }
}

TEST(FlattenCubic, SCurveWithMidpointOnChordIsSplit)
{
    // B(0.5) is on the chord; only the control-distance test on the first call splits it.
    const CubicBezier c({0, 0}, {3, 10}, {7, -10}, {10, 0});
    QVector<Point2> pts;
    FlattenCubic(c.p0, c.c1, c.c2, c.p3, 0.05f, pts);
    EXPECT_GT(pts.size(), 10);
}

TEST(FlattenCubic, DepthLimitTerminatesOnBadInput)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char *name; CubicBezier c; float tol; bool expectMessage; };
    // Splitting down to the limit gives 2^10 = 1024 spans and 1025 points, and only the tiny and
    // the zero tolerance are expected to log the message. Bad numbers and the negative tolerance
    // only have to end within that bound, without the message.
    const Case cases[] = {
        {"tiny-tolerance", {{0, 0}, {0, 400}, {400, 400}, {400, 0}}, 1e-7f, true},
        {"zero-tolerance", {{0, 0}, {0, 40}, {40, 40}, {40, 0}}, 0.0f, true},
        {"nan-tolerance", {{0, 0}, {0, 40}, {40, 40}, {40, 0}}, nan, false},
        {"nan-control", {{0, 0}, {nan, 40}, {40, 40}, {40, 0}}, 0.05f, false},
        {"inf-end", {{0, 0}, {0, 40}, {40, 40}, {inf, 0}}, 0.05f, false},
        {"negative-tolerance", {{0, 0}, {0, 40}, {40, 40}, {40, 0}}, -0.05f, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        kxtest::ScopedDebugLogging debugLines;
        MessageCapture log;
        QVector<Point2> pts;
        FlattenCubic(k.c.p0, k.c.c1, k.c.c2, k.c.p3, k.tol, pts);
        EXPECT_GE(pts.size(), 3);
        EXPECT_LE(pts.size(), 1025);
        EXPECT_EQ(pts.first(), k.c.p0);
        // Compared as bytes: the end point has to be passed through unchanged, even when it is
        // infinite.
        EXPECT_EQ(std::memcmp(&pts.last(), &k.c.p3, sizeof(Point2)), 0);
        EXPECT_EQ(log.Count(kDepthText) > 0, k.expectMessage);
        if (k.expectMessage) {
            QVector<float> ts;
            EXPECT_TRUE(DyadicParams(k.c, pts, ts));
            EXPECT_EQ(pts.size(), 1025);
        }
    }
}

TEST(CubicNearest, ClosestParamAndDistance)
{
    // Evenly spaced controls: the parameter runs linearly along x.
    const CubicBezier line({0, 0}, {10.0f / 3, 0}, {20.0f / 3, 0}, {10, 0});
    float t = -1;
    // With x = 10 t the point (4, 3) is nearest at t = 0.4, and (-5, 0) is held at the start, t =
    // 0.
    EXPECT_NEAR(DistanceToCubic({4, 3}, line.p0, line.c1, line.c2, line.p3, t), 3.0f, 1e-4f);
    EXPECT_NEAR(t, 0.4f, 1e-4f);
    EXPECT_NEAR(DistanceToCubic({-5, 0}, line.p0, line.c1, line.c2, line.p3, t), 5.0f, 1e-4f);
    EXPECT_NEAR(t, 0.0f, 1e-3f);

    const CubicBezier arch({0, 0}, {0, 40}, {60, 40}, {60, 0});
    const Point2 on = CubicPoint(arch, 0.3f);
    EXPECT_LT(DistanceToCubic(on, arch.p0, arch.c1, arch.c2, arch.p3, t), 1e-3f);
    EXPECT_NEAR(t, 0.3f, 1e-4f);
    // Restricted search window.
    const float tw = CubicClosestParam(10, on, 0.5f, 1.0f, 8, arch.p0, arch.c1, arch.c2, arch.p3);
    EXPECT_GE(tw, 0.0f);
    EXPECT_LE(tw, 1.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, yet the result still has to be a usable parameter.
    const float tn = CubicNearestParam({nan, 0}, arch.p0, arch.c1, arch.c2, arch.p3);
    EXPECT_TRUE(tn >= 0.0f && tn <= 1.0f);
}

// The one-pass call at the end samples in steps of 1/8, keeps t = 0 and narrows to [0, 0.125],
// whose middle is 0.0625.
TEST(CubicNearest, TieKeepsTheFirstSample)
{
    // Far below the symmetric arch both ends are equally near; the first sample (t = 0) wins
    // and the search narrows around it.
    const CubicBezier arch({0, 0}, {0, 40}, {60, 40}, {60, 0});
    const float t = CubicNearestParam({30, -1000}, arch.p0, arch.c1, arch.c2, arch.p3);
    EXPECT_LT(t, 1e-3f);
    float td = -1;
    EXPECT_NEAR(DistanceToCubic({30, -1000}, arch.p0, arch.c1, arch.c2, arch.p3, td),
                std::sqrt(30.0f * 30.0f + 1000.0f * 1000.0f), 1e-2f);
    // Narrowing interval [lo, hi]: the midpoint of the last one is returned.
    EXPECT_FLOAT_EQ(CubicClosestParam(1, {-5, 0}, 0, 1, 8, arch.p0, arch.c1, arch.c2, arch.p3),
                    0.0625f);
}

TEST(CubicNearest, PointNearCubicHitTest)
{
    const CubicBezier arch({0, 0}, {0, 40}, {60, 40}, {60, 0});
    struct Case { Point2 p; float tol; bool hit; };
    // The arch peaks at (30, 30), so the first point is 0.2 off the curve and the third 20 below
    // it.
    const Case cases[] = {
        {CubicPoint(arch, 0.5f) + Point2(0, 0.2f), 0.5f, true},
        {{0.3f, 0.0f}, 0.5f, true},      // near an end
        {{30, 10}, 0.5f, false},          // inside the hull, far from the curve
        {{100, 100}, 0.5f, false},        // outside the box
    };
    for (const Case &c : cases) {
        int counter = 0;
        EXPECT_EQ(PointNearCubic(c.p, arch, c.tol, counter), c.hit) << c.p.x << "," << c.p.y;
        EXPECT_LE(counter, 10);
    }
    // A used-up or overrun budget counts as a hit and does not recurse.
    for (int start : {10, 50}) {
        // The same point misses with a fresh counter above, so the hit here comes from the budget
        // alone.
        int counter = start;
        EXPECT_TRUE(PointNearCubic({30, 10}, arch, 0.5f, counter));
        EXPECT_EQ(counter, start);
    }
    int counter = 0;
    // A NaN point has to count as a miss.
    EXPECT_FALSE(PointNearCubic({std::numeric_limits<float>::quiet_NaN(), 0}, arch, 0.5f, counter));
}
