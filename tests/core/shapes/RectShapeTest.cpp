/*
 * Checks the outline, properties, bounds, snapping and hit testing of a rectangle whose corner
 * radius may be positive for rounded corners, negative for concave ones or zero for square ones.
 * Shapes are mostly made by writing the fields directly, which skips the clamp in the property
 * setter, so the limits applied while building the outline are tested apart from those applied
 * when storing. The vertex order found in the outline tests also explains the prim index expected
 * from snapping.
 */
#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Takes full sizes and stores halves. The radius goes in unclamped, and negative sizes are passed
// on as they are.
std::unique_ptr<RectShape> MakeRect(float w, float h, float r)
{
    auto s = std::make_unique<RectShape>();
    s->halfWidth = w / 2;
    s->halfHeight = h / 2;
    s->cornerRadius = r;
    return s;
}

// Largest distance error of the corner arcs from a circle of radius f about their centres.
float CornerArcError(PathShape *path, float w, float h, float f, bool concave)
{
    // Stays 0 when the path has no cubics, so the result means something only if the caller has
    // checked the prim kinds as well.
    float worst = 0.0f;
    for (const Prim &p : path->prims) {
        if (p.kind != PRIM_CUBIC)
            continue;
        const Vert &s = path->verts[p.start];
        const Vert &e = path->verts[p.end];
        // The signs of the chord's midpoint tell which corner the arc belongs to. Even at the
        // largest radius the midpoint stays off both axes: an arc from (10, 0) to (5, 5) has (7.5,
        // 2.5).
        const Point2 mid = (s.pos + e.pos) * 0.5f;
        const Point2 corner(mid.x > 0 ? w : -w, mid.y > 0 ? h : -h);
        const Point2 inward(mid.x > 0 ? -f : f, mid.y > 0 ? -f : f);
        // A concave arc is centred on the corner itself, a rounded one on a point f inside on both
        // axes: for corner (10, 5) and f = 2 that is (8, 3).
        const Point2 centre = concave ? corner : corner + inward;
        // Seventeen samples, including both ends, so a misplaced end point counts as error too.
        for (int k = 0; k <= 16; ++k) {
            const Point2 q = CubicPoint(s.pos, s.out, e.in, e.pos, k / 16.0f);
            worst = std::max(worst, std::fabs(Point2::Length(q - centre) - f));
        }
    }
    return worst;
}

} // namespace

TEST(RectShape, SquareCornersAreFourLines)
{
    auto r = MakeRect(20, 10, 0);
    PathShape *path = r->OutlinePath();
    ASSERT_EQ(path->verts.size(), 4);
    ASSERT_EQ(path->prims.size(), 4);
    // The walk starts at the corner with positive x and negative y and runs clockwise with y up.
    // Later index checks depend on this order.
    const Point2 expected[4] = {{10, -5}, {-10, -5}, {-10, 5}, {10, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(path->verts[i].pos, expected[i]);
        // The handles hold the same value at each corner whatever its position, so on straight
        // corners they are a filler and not real control points.
        EXPECT_EQ(path->verts[i].out, Point2(1, 0));
        EXPECT_EQ(path->verts[i].in, Point2(1, 0));
        EXPECT_EQ(path->verts[i].flag, 0);
        EXPECT_EQ(path->prims[i].kind, PRIM_LINE);
        EXPECT_EQ(path->prims[i].end, (i + 1) % 4);
    }
    EXPECT_TRUE(path->IsClosed());
}

TEST(RectShape, RoundedAndConcaveCorners)
{
    struct Case
    {
        float radius;
        float f; // radius of the arcs actually built
        bool concave;
        int flag;
    };
    // A stored radius beyond the half sizes still builds arcs of min(|r|, w, h).
    const Case cases[] = {{2, 2, false, 1}, {-2, 2, true, 0}, {100, 5, false, 1}, {-7, 5, true, 0}};
    // For radius 100 the arcs get min(100, 10, 5) = 5; for -7 they get 5 as well, and the sign
    // only selects the concave form. The vertex flag is 1 for rounded corners and 0 for concave
    // ones.
    for (const Case &c : cases) {
        auto r = MakeRect(20, 10, c.radius);
        PathShape *path = r->OutlinePath();
        ASSERT_EQ(path->verts.size(), 8);
        ASSERT_EQ(path->prims.size(), 8);
        EXPECT_EQ(path->verts[0].pos, Point2(10 - c.f, -5)) << c.radius;
        for (int i = 0; i < 8; ++i) {
            // Even prims are the sides and odd prims the corners, each starting at the vertex with
            // its own index; prim 7 closes the loop at vertex 0.
            EXPECT_EQ(path->prims[i].kind, i % 2 ? PRIM_CUBIC : PRIM_LINE);
            EXPECT_EQ(path->prims[i].start, i);
            EXPECT_EQ(path->prims[i].end, (i + 1) % 8);
            EXPECT_EQ(path->verts[i].flag, c.flag);
        }
        // A cubic cannot follow a circle exactly. The usual quarter-circle cubic is off by about
        // 0.03 % of the radius, or 0.0014 at radius 5, which fits under the limit.
        EXPECT_LT(CornerArcError(path, 10, 5, c.f, c.concave), 0.003f) << c.radius;
        EXPECT_TRUE(path->IsClosed());
    }
}

TEST(RectShape, CornerRadiusPropertyIsClamped)
{
    struct Case
    {
        float given, stored;
    };
    // The limit is the smaller half size, here 5, applied to the magnitude while the sign is kept.
    const Case cases[] = {{100, 5}, {-100, -5}, {3, 3}, {-3, -3}, {0, 0}};
    for (const Case &c : cases) {
        auto r = MakeRect(20, 10, 0);
        ASSERT_TRUE(r->SetFloatProperty(5, c.given));
        EXPECT_EQ(r->cornerRadius, c.stored) << c.given;
        float v = 0;
        ASSERT_TRUE(r->GetFloatProperty(5, v));
        EXPECT_EQ(v, c.stored);
    }

    // Later size changes do not re-clamp; the outline uses the smaller size.
    auto r = MakeRect(20, 10, 0);
    r->SetFloatProperty(5, 5);
    ASSERT_TRUE(r->SetFloatProperty(3, 4)); // width 4
    EXPECT_EQ(r->halfWidth, 2.0f);
    EXPECT_EQ(r->cornerRadius, 5.0f);
    PathShape *path = r->OutlinePath();
    // The stored 5 is cut to min(5, 2, 5) = 2 for building, so the first vertex sits at x = 2 - 2
    // = 0.
    EXPECT_EQ(path->verts[0].pos, Point2(0, -5));
}

// Negative sizes clamp by their magnitudes and give the positive figure mirrored.
TEST(RectShape, NegativeSizesActByMagnitude)
{
    // The half sizes are -10 and -5, so the limit is again 5. The sign of the radius survives on
    // its own and is not mixed with the signs of the sizes.
    const float given[] = {0, 100, -100, 3};
    const float stored[] = {0, 5, -5, 3};
    for (int i = 0; i < 4; ++i) {
        auto r = MakeRect(-20, -10, 0);
        ASSERT_TRUE(r->SetFloatProperty(5, given[i]));
        EXPECT_EQ(r->cornerRadius, stored[i]) << given[i];
    }
    auto square = MakeRect(-20, -10, 0);
    square->SetFloatProperty(5, 0);
    EXPECT_EQ(square->OutlinePath()->prims.size(), 4);

    struct Case
    {
        float sx, sy, radius;
    };
    const Case cases[] = {{-1, -1, 2}, {-1, -1, -2}, {-1, 1, 2}, {1, -1, -2}, {-1, 1, -100}};
    for (const Case &c : cases) {
        auto plain = MakeRect(20, 10, c.radius);
        auto flipped = MakeRect(20 * c.sx, 10 * c.sy, c.radius);
        PathShape *a = plain->OutlinePath();
        PathShape *b = flipped->OutlinePath();
        ASSERT_EQ(b->verts.size(), 8);
        auto flip = [&](const Point2 &p) { return Point2(p.x * c.sx, p.y * c.sy); };
        for (int i = 0; i < 8; ++i) {
            // Vertices are compared index by index, so flipping one axis keeps the order and
            // reverses the winding. Negating a float is exact, which allows EXPECT_EQ.
            EXPECT_EQ(b->verts[i].pos, flip(a->verts[i].pos)) << c.sx << c.sy << c.radius << i;
            // Cubic i uses the out handle of vertex i and the in handle of vertex i + 1, wrapping
            // from 7 to 0. Handles beside straight sides are not compared.
            if (b->prims[i].kind == PRIM_CUBIC) {
                EXPECT_EQ(b->verts[i].out, flip(a->verts[i].out)) << i;
                EXPECT_EQ(b->verts[(i + 1) % 8].in, flip(a->verts[(i + 1) % 8].in)) << i;
            }
        }
    }
}

TEST(RectShape, PropertyTable)
{
    auto r = MakeRect(20, 10, 0);
    // Three rows come from the base shape; 3, 4 and 5 are width, height and corner radius. Sizes
    // are read and written in full, not as halves.
    EXPECT_EQ(r->PropertyCount(), 6);
    ShapePropertyInfo info;
    ASSERT_TRUE(r->PropertyInfo(5, info));
    EXPECT_EQ(info.name, QString("Corner Radius"));
    EXPECT_EQ(info.description, QString("Sets the radius for curved corners on a rectangle"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Length);
    // The radius row admits both signs because negative means concave; the limit by size is
    // applied in the setter, not through this range.
    EXPECT_EQ(info.minFloat, -FLT_MAX);
    EXPECT_EQ(info.maxFloat, FLT_MAX);
    ASSERT_TRUE(r->PropertyInfo(3, info));
    EXPECT_EQ(info.name, QString("Width"));
    EXPECT_EQ(info.minFloat, 0.0f);
    EXPECT_FALSE(r->PropertyInfo(6, info));
    float v = 0;
    ASSERT_TRUE(r->GetFloatProperty(4, v));
    EXPECT_EQ(v, 10.0f);
}

TEST(RectShape, BoundsIgnoreCornersAndFollowTransform)
{
    auto r = MakeRect(20, 10, -3);
    XForm t;
    XForm::SetRotation(t, float(M_PI / 2));
    t.dx = 100;
    r->SetXForm(t);
    const Rect2 b = r->Bounds();
    // A quarter turn swaps 20 by 10 into 10 by 20 around x = 100, so the left edge is at 95. The
    // tolerance covers the rounding of the angle.
    EXPECT_NEAR(b.width, 10.0f, 1e-4f);
    EXPECT_NEAR(b.height, 20.0f, 1e-4f);
    EXPECT_NEAR(b.x, 95.0f, 1e-4f);
    EXPECT_EQ(r->ControlBounds(), b);

    // The outline carries the shape's bounds.
    PathShape *path = r->OutlinePath();
    EXPECT_EQ(path->bounds, b);
    EXPECT_FALSE(path->stateFlags & Shape::State_BoundsDirty);

    CutSetting layer;
    r->cutSetting = &layer;
    Rect2 out;
    bool found = false;
    r->AddOutputBounds(XForm::Identity, out, found, false, false);
    ASSERT_TRUE(found);
    EXPECT_NEAR(out.width, 10.0f, 1e-4f);
    // With frame off the layer no longer contributes bounds, although the shape and its cut
    // setting are unchanged.
    layer.frame = false;
    Rect2 none;
    bool noneFound = false;
    r->AddOutputBounds(XForm::Identity, none, noneFound, false, false);
    EXPECT_FALSE(noneFound);
    // The layer is destroyed before the shape, so the pointer is cleared first.
    r->cutSetting = nullptr;
}

TEST(RectShape, SnapPoints)
{
    auto r = MakeRect(20, 10, 0);
    struct Case
    {
        Point2 at;
        int kind;
        Point2 snapped;
    };
    // The first two points lie only 0.1 from an edge but 0.22 from the corner and 0.14 from the
    // midpoint. One snap is expected each time, so a vertex or midpoint in reach wins over a
    // closer edge point.
    const Case cases[] = {
        {{9.8f, 4.9f}, SnapPoint::Vertex, {10, 5}},
        {{0.1f, -4.9f}, SnapPoint::Midpoint, {0, -5}},
        {{5.0f, 5.2f}, SnapPoint::Nearest, {5, 5}},
        {{-10.2f, -2.0f}, SnapPoint::Nearest, {-10, -2}},
    };
    for (const Case &c : cases) {
        QVector<SnapPoint> snaps;
        r->FindSnapPoints(c.at, 0.5f, snaps, 0);
        ASSERT_EQ(snaps.size(), 1) << c.at.x << " " << c.at.y;
        EXPECT_EQ(snaps[0].kind, c.kind);
        EXPECT_NEAR(snaps[0].x, c.snapped.x, 1e-5f);
        EXPECT_NEAR(snaps[0].y, c.snapped.y, 1e-5f);
        EXPECT_EQ(snaps[0].shape, c.kind == SnapPoint::Nearest ? r.get() : nullptr);
    }

    // Rounded corners: the nearest point on the corner arc, with the arc's prim index.
    auto rounded = MakeRect(20, 10, 2);
    // Centre (8, 3) and radius 2 at 0.5 radians give about (9.755, 3.959), away from both arc
    // ends.
    const Point2 onArc(8.0f + 2.0f * std::cos(0.5f), 3.0f + 2.0f * std::sin(0.5f));
    QVector<SnapPoint> snaps;
    rounded->FindSnapPoints(onArc, 0.1f, snaps, Snap_NoCentre);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].kind, SnapPoint::Nearest);
    // Prims 1, 3, 5 and 7 are the corners in walking order, and 5 is the one with positive x and
    // y.
    EXPECT_EQ(snaps[0].index, 5);

    snaps.clear();
    // The same point snapped to the corner above. With vertices and nearest points switched off
    // nothing is left, as the closest midpoint is 4.9 away.
    r->FindSnapPoints({9.8f, 4.9f}, 0.5f, snaps, Snap_NoVertices | Snap_NoNearest);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST(RectShape, HitTestsFollowTheCorners)
{
    struct Case
    {
        float radius;
        Point2 at;
        bool hit;
    };
    // For radius 3 the 45 degree offset is 2.1213: (7, 2) plus it is on the rounded arc, (10, 5)
    // minus it on the concave one. The bare corner is 1.24 from the rounded arc, far beyond the
    // 0.05 reach.
    const Case cases[] = {
        {0, {10, 5}, true},          // square corner
        {3, {10, 5}, false},         // rounded away
        {3, {9.1213f, 4.1213f}, true}, // on the rounded arc (45 degrees)
        {-3, {7.8787f, 2.8787f}, true}, // on the concave arc
        {-3, {10, 0}, true},         // side
    };
    for (const Case &c : cases) {
        auto r = MakeRect(20, 10, c.radius);
        EXPECT_EQ(r->HitTestPoint(c.at, 0.05f, nullptr, true), c.hit) << c.radius << " " << c.at.x;
    }
}
