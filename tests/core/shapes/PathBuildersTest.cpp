/*
 * Drives PathShape's line and arc builders and inspects the vertex and prim lists they leave
 * behind. Prims refer to vertices by index, so the tests check both how many vertices exist and
 * which of them neighbouring prims share. Sharing hinges on handles: a plain last vertex can be
 * taken over by the next segment, while one that ends an arc cannot be taken over by a line.
 * Curves are checked by sampling their cubics against the expected circle.
 */
#include "PathFixtures.h"

#include "core/geometry/CubicCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pathtest;

namespace {

// Value held in the in or out slot of a vertex side without a curve handle. It is fixed, not
// relative to the position: the vertex at (10, 0) carries it too.
const Point2 kNoHandle(1, 0);

// Samples of every cubic prim.
QVector<Point2> Samples(const PathShape &p)
{
    QVector<Point2> pts;
    // The prim kind is not looked at, so a line would be evaluated with the no-handle value as
    // control points; use this on paths made of cubics.
    for (const Prim &q : p.prims) {
        const Vert &s = p.verts[q.start];
        const Vert &e = p.verts[q.end];
        for (int i = 0; i <= 16; ++i)
            pts.append(CubicPoint(s.pos, s.out, e.in, e.pos, float(i) / 16.0f));
    }
    return pts;
}

} // namespace

TEST(PathBuilders, LinesReuseAPlainLastVertex)
{
    PathShape p;
    p.AddLine(Point2(0, 0), Point2(10, 0));
    ASSERT_EQ(p.verts.size(), 2);
    ASSERT_EQ(p.prims.size(), 1);
    EXPECT_EQ(p.prims[0].kind, PRIM_LINE);
    for (const Vert &v : p.verts) {
        EXPECT_EQ(v.out, kNoHandle);
        EXPECT_EQ(v.in, kNoHandle);
        EXPECT_EQ(v.flag, 0);
    }
    p.AddLine(Point2(10, 0), Point2(10, 10));
    EXPECT_EQ(p.verts.size(), 3);
    EXPECT_EQ(p.prims[1].start, p.prims[0].end);

    // Elsewhere, or equal ends.
    p.AddLine(Point2(5, 5), Point2(6, 6));
    EXPECT_EQ(p.verts.size(), 5);
    p.AddLine(Point2(6, 6), Point2(6, 6));
    p.AddArc(Point2(1, 1), Point2(1, 1), Point2(0, 0), 1.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(p.prims.size(), 3);
}

TEST(PathBuilders, SagittaHalfCircles)
{
    struct Case
    {
        float sagitta;
        float extremeY; // the arc's lowest or highest point
    };
    // Chord 10 with sagitta 5 gives radius (25 + 25) / 10 = 5 around (5, 0). A positive sagitta
    // bulges towards negative y.
    const Case cases[] = {{5.0f, -5.0f}, {-5.0f, 5.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sagitta);
        PathShape p;
        p.AddSagittaArc(Point2(0, 0), Point2(10, 0), c.sagitta);
        ASSERT_EQ(p.prims.size(), 2);
        EXPECT_EQ(p.verts.size(), 4);
        EXPECT_EQ(p.verts[p.prims[0].start].pos, Point2(0, 0));
        EXPECT_EQ(p.verts[p.prims[1].end].pos, Point2(10, 0));
        const Point2 mid = p.verts[p.prims[0].end].pos;
        EXPECT_NEAR(mid.x, 5.0f, 1e-4f);
        EXPECT_NEAR(mid.y, c.extremeY, 1e-4f);
        for (const Point2 &q : Samples(p))
            EXPECT_NEAR(Point2::Length(q - Point2(5, 0)), 5.0f, 0.01f);
    }

    PathShape line;
    line.AddSagittaArc(Point2(0, 0), Point2(1, 0), 0.0f);
    ASSERT_EQ(line.prims.size(), 1);
    EXPECT_EQ(line.prims[0].kind, PRIM_LINE);

    // A sagitta above half the chord gives the major arc.
    PathShape major;
    // Half chord 1 and sagitta 3 give radius (1 + 9) / 6 = 5/3, so the centre lies at y = -4/3 and
    // the lowest point at -3.
    major.AddSagittaArc(Point2(0, 0), Point2(2, 0), 3.0f);
    float lowest = 0.0f;
    for (const Point2 &q : Samples(major))
        lowest = std::min(lowest, q.y);
    EXPECT_NEAR(lowest, -3.0f, 0.01f);
}

TEST(PathBuilders, ArcsInARowStartFreshVertices)
{
    const float half = 1.5707964f;
    PathShape p;
    p.AddArc(Point2(10, 0), Point2(0, 10), Point2(0, 0), 10.0f, 0.0f, half, false);
    p.AddArc(Point2(0, 10), Point2(-10, 0), Point2(0, 0), 10.0f, half, 2.0f * half, false);
    ASSERT_EQ(p.verts.size(), 4);
    ASSERT_EQ(p.prims.size(), 2);
    EXPECT_EQ(p.verts[1].pos, p.verts[2].pos);
    EXPECT_EQ(p.verts[0].in, kNoHandle);
    EXPECT_EQ(p.verts[1].out, kNoHandle);
    EXPECT_EQ(p.verts[2].in, kNoHandle);
    EXPECT_EQ(p.verts[3].pos, Point2(-10, 0));

    // A line after an arc cannot reuse the arc's end (it has a real incoming handle).
    p.AddLine(Point2(-10, 0), Point2(-10, -5));
    EXPECT_EQ(p.verts.size(), 6);

    // A line's end is reused by an arc, which takes its outgoing handle.
    PathShape q;
    q.AddLine(Point2(0, 0), Point2(10, 0));
    q.AddArc(Point2(10, 0), Point2(0, 10), Point2(0, 0), 10.0f, 0.0f, half, false);
    EXPECT_EQ(q.verts.size(), 3);
    EXPECT_NE(q.verts[1].out, kNoHandle);
    EXPECT_EQ(q.prims[1].start, 1);

    // Clockwise with a non-negative sweep goes the long way round.
    PathShape cw;
    // Clockwise from angle 0 to a quarter turn covers three quarters of the circle, one cubic for
    // each quarter.
    cw.AddArc(Point2(10, 0), Point2(0, 10), Point2(0, 0), 10.0f, 0.0f, half, true);
    EXPECT_EQ(cw.prims.size(), 3);
}
