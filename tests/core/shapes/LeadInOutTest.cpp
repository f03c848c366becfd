/*
 * Drives PathShape::AddLeads over small fixture paths and checks the prims it adds before the
 * first prim and after the last. The straight tests compare the new end points with worked
 * positions, the arc tests turn the added prims back into points and measure length, side and
 * tangent, and the marks test looks at stateFlags. The point helpers find a lead by prim count
 * alone, so they rely on a lead-in sitting at the front of prims, a lead-out at the back, and a
 * count taken before the call.
 */
#include "PathFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pathtest;

namespace {

std::unique_ptr<PathShape> CcwSquare()
{
    return Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
}

std::unique_ptr<PathShape> CwSquare()
{
    return Polyline({{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true);
}

// Positions (document) of the lead-in's verts, far end first, up to the path's old start.
QVector<Point2> LeadInPoints(const PathShape &p, int oldPrimCount)
{
    QVector<Point2> pts;
    // Whatever was added counts as lead-in, so the path must not have been given a lead-out too:
    // with 4 old prims and 7 now, prims 0 to 2 are the lead.
    const int leadPrims = p.prims.size() - oldPrimCount;
    if (leadPrims <= 0)
        return pts;
    for (int i = 0; i < leadPrims; ++i)
        pts.append(p.verts[p.prims[i].start].pos);
    pts.append(p.verts[p.prims[leadPrims - 1].end].pos);
    return pts;
}

// Takes the prims from oldPrimCount on as the lead-out, beginning with the point where it leaves
// the path. At least one prim must have been added, and none at the front, or the index runs past
// the end or lands on an old prim.
QVector<Point2> LeadOutPoints(const PathShape &p, int oldPrimCount)
{
    QVector<Point2> pts;
    pts.append(p.verts[p.prims[oldPrimCount].start].pos);
    for (int i = oldPrimCount; i < p.prims.size(); ++i)
        pts.append(p.verts[p.prims[i].end].pos);
    return pts;
}

float PolylineLength(const QVector<Point2> &pts)
{
    float sum = 0.0f;
    for (int i = 1; i < pts.size(); ++i)
        sum += Point2::Length(pts[i] - pts[i - 1]);
    return sum;
}

Point2 Unit(const Point2 &v) { return Point2::Normalized(v); }

} // namespace

TEST(LeadsStraight, EndPointsOfTheNewLines)
{
    // Where a side is not asked for, its expected point stays {} and is not compared. First row: 2
    // * (cos 30, sin 30) = (1.732, 1), taken back from the start at (0, 0).
    struct Case {
        const char *name;
        std::unique_ptr<PathShape> path;
        bool in, out;
        float angle;
        int style;
        Point2 start, end;   // expected new start / new end
    };
    Case cases[] = {
        // Counter-clockwise: the angle is negated, the lead lies below the first edge.
        {"ccw square", CcwSquare(), true, false, 30, 0, {-1.7320508f, -1.0f}, {}},
        {"cw square", CwSquare(), true, false, 30, 0, {-1.0f, -1.7320508f}, {}},
        {"open line angle 0", Polyline({{0, 0}, {10, 0}}, false), true, true, 0, 0,
         {-2, 0}, {12, 0}},
        // Straight at -0.05 degrees.
        {"arc style below threshold", Polyline({{0, 0}, {10, 0}}, false), true, true, 0.05f, 1,
         {-2, -0.0017453f}, {12, -0.0017453f}},
        {"other style at angle 0", Polyline({{0, 0}, {10, 0}}, false), true, false, 0, 2,
         {-2, 0}, {}},
        // Direction taken from the first prim with a length.
        {"zero-length first prim", MakePath({V(0, 0), V(0, 0), V(0, 10)}, {L(0, 1), L(1, 2)}),
         true, true, 0, 0, {0, -2}, {0, 12}},
        {"zero-length last prim", MakePath({V(0, 0), V(10, 0), V(10, 0)}, {L(0, 1), L(1, 2)}),
         false, true, 0, 0, {}, {12, 0}},
        // Nothing has a direction: the line leaves along (-cos phi, sin phi), phi = -30.
        {"single point", MakePath({V(5, 5), V(5, 5)}, {L(0, 1)}), true, false, 30, 0,
         {5.0f - 1.7320508f, 4.0f}, {}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape &p = *c.path;
        // Taken before the call because the leads must join these vertices afterwards: old verts
        // keep their index and new ones go to the end of verts, even when the new prim goes to the
        // front of prims.
        const int oldVerts = p.verts.size(), oldPrims = p.prims.size();
        const int oldStart = p.prims.first().start, oldEnd = p.prims.last().end;
        p.AddLeads(c.in, c.out, 2.0f, c.angle, c.style);
        // A straight lead costs one prim and one vertex for each side asked for.
        ASSERT_EQ(p.prims.size(), oldPrims + int(c.in) + int(c.out));
        ASSERT_EQ(p.verts.size(), oldVerts + int(c.in) + int(c.out));
        for (int v = oldVerts; v < p.verts.size(); ++v) {
            EXPECT_EQ(p.verts[v].out, Point2(1, 0));
            EXPECT_EQ(p.verts[v].in, Point2(1, 0));
            EXPECT_EQ(p.verts[v].flag, 0);
        }
        if (c.in) {
            const Prim &lead = p.prims.first();
            EXPECT_EQ(lead.kind, PRIM_LINE);
            EXPECT_EQ(lead.end, oldStart);
            EXPECT_NEAR(p.verts[lead.start].pos.x, c.start.x, 1e-4f);
            EXPECT_NEAR(p.verts[lead.start].pos.y, c.start.y, 1e-4f);
        }
        if (c.out) {
            const Prim &lead = p.prims.last();
            EXPECT_EQ(lead.start, oldEnd);
            EXPECT_NEAR(p.verts[lead.end].pos.x, c.end.x, 1e-4f);
            EXPECT_NEAR(p.verts[lead.end].pos.y, c.end.y, 1e-4f);
        }
    }
}

// The new points are read without mapping them: -2 and 12 continue the line along its own x axis
// although the path is turned and moved. The transform does not scale, so a length of 2 is the
// same in both coordinate systems.
TEST(LeadsStraight, StoredInThePathsOwnCoordinates)
{
    auto p = Polyline({{0, 0}, {10, 0}}, false);
    p->SetXForm(XForm(0, 1, -1, 0, 100, 50)); // quarter turn, then moved
    p->AddLeads(true, true, 2.0f, 0.0f, 0);
    EXPECT_NEAR(p->verts[p->prims.first().start].pos.x, -2.0f, 1e-4f);
    EXPECT_NEAR(p->verts[p->prims.first().start].pos.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p->verts[p->prims.last().end].pos.x, 12.0f, 1e-4f);
    EXPECT_NEAR(p->verts[p->prims.last().end].pos.y, 0.0f, 1e-4f);
}

// Style 2 at 30 degrees leaves the geometry as it was, unlike at angle 0 in the test above, yet
// the marks are raised because a lead was asked for. With neither lead asked for, or no prims to
// attach one to, the flags stay 0.
TEST(LeadsMarks, RequestedLeadsMarkEvenWhenTheStyleAddsNothing)
{
    auto p = CcwSquare();
    const auto verts = p->verts;
    const auto prims = p->prims;
    p->stateFlags = 0;
    p->AddLeads(true, false, 2.0f, 30.0f, 2);
    EXPECT_TRUE(p->verts == verts && p->prims == prims);
    // Compared with the whole mask, so a result with just some of its bits set fails.
    EXPECT_EQ(p->stateFlags & Shape::PlacementMarks, Shape::PlacementMarks);

    p->stateFlags = 0;
    p->AddLeads(false, false, 2.0f, 30.0f, 0);
    EXPECT_EQ(p->stateFlags, 0);

    PathShape empty;
    empty.stateFlags = 0;
    empty.AddLeads(true, true, 2.0f, 30.0f, 0);
    EXPECT_TRUE(empty.prims.isEmpty() && empty.verts.isEmpty());
    EXPECT_EQ(empty.stateFlags, 0);
}

TEST(LeadsArc, QuarterCircleMeetsTheCutTangentiallyOutside)
{
    for (float angle : {90.0f, -90.0f, 30.0f, 150.0f}) {
        SCOPED_TRACE(angle);
        // Lead-in and lead-out go on separate squares because the point helpers can tell just one
        // kind of lead from the old prims.
        auto p = CcwSquare();
        p->AddLeads(true, false, 5.0f, angle, 1);
        auto q = CcwSquare();
        q->AddLeads(false, true, 5.0f, angle, 1);
        const QVector<Point2> in = LeadInPoints(*p, 4);
        const QVector<Point2> out = LeadOutPoints(*q, 4);
        ASSERT_GE(in.size(), 3);
        ASSERT_GE(out.size(), 3);
        EXPECT_EQ(in.last(), Point2(0, 0));
        EXPECT_EQ(out.first(), Point2(0, 0));
        // Length L; the flattened chords fall short by less than the tolerance.
        EXPECT_NEAR(PolylineLength(in), 5.0f, 0.05f);
        EXPECT_NEAR(PolylineLength(out), 5.0f, 0.05f);
        // Arrives along the first edge (+x) and leaves along the closing edge (-y).
        EXPECT_GT(Point2::Dot(Unit(in.last() - in[in.size() - 2]), Point2(1, 0)), 0.98f);
        EXPECT_GT(Point2::Dot(Unit(out[1] - out[0]), Point2(0, -1)), 0.98f);
        // Positive angles outside the square, negative inside.
        const float side = angle > 0 ? -1.0f : 1.0f;
        // The joint at (0, 0) is left out here and in the loop below: it lies on the edge line
        // itself and would fail the strict comparison.
        for (int i = 0; i + 1 < in.size(); ++i)
            EXPECT_GT(in[i].y * side, 0.0f) << i;
        for (int i = 1; i < out.size(); ++i)
            EXPECT_GT(out[i].x * side, 0.0f) << i;
    }
}

// With L = 5 and phi = 90 degrees the radius is 5 / 1.5708 = 3.183. The lead starts at the
// leftmost point of the circle, (-3.183, -3.183), and climbs to its top at (0, 0), where the
// tangent is the first edge.
TEST(LeadsArc, PointsLieOnOneCircleOfRadiusLOverPhi)
{
    auto p = CcwSquare();
    p->AddLeads(true, false, 5.0f, 90.0f, 1);
    const QVector<Point2> in = LeadInPoints(*p, 4);
    const float r = 5.0f / 1.5707964f;
    // phi = -90 on this square: the centre lies below the start.
    const Point2 centre(0, -r);
    for (const Point2 &q : in)
        EXPECT_NEAR(Point2::Length(q - centre), r, 0.01f);
    EXPECT_NEAR(in.first().x, -r, 1e-3f);
    EXPECT_NEAR(in.first().y, -r, 1e-3f);
}
