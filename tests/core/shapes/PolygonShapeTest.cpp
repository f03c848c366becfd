/*
 * Builds polygon shapes from two radii and a side count and checks the path they generate, along
 * with what is derived from it: bounds, snap points, output bounds and hit tests. OutlinePath
 * gives a path that the polygon keeps and rebuilds in place, so a pointer taken earlier still
 * shows the new outline after a property changes. Most expected numbers come from a hexagon of
 * radius 10, whose corners lie at 60 degree steps. Side counts too small to form a polygon are
 * covered as well, since the shape accepts them.
 */
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

std::unique_ptr<PolygonShape> MakePolygon(float rx, float ry, int sides)
{
    auto p = std::make_unique<PolygonShape>();
    p->radiusX = rx;
    p->radiusY = ry;
    p->sides = sides;
    return p;
}

} // namespace

TEST(PolygonShape, HexagonOutlineAndBounds)
{
    auto p = MakePolygon(10, 10, 6);
    EXPECT_EQ(PolygonShape().sides, 6);
    PathShape *path = p->OutlinePath();
    ASSERT_EQ(path->verts.size(), 6);
    ASSERT_EQ(path->prims.size(), 6);
    // The first corner is at 60 degrees, (10 cos 60, 10 sin 60) = (5, 8.66), and the next at 0
    // degrees. The outline therefore runs towards smaller angles and has a flat side on top.
    EXPECT_NEAR(path->verts[0].pos.x, 5.0f, 1e-4f);
    EXPECT_NEAR(path->verts[0].pos.y, 8.660254f, 1e-4f);
    EXPECT_NEAR(path->verts[1].pos.x, 10.0f, 1e-4f);
    EXPECT_NEAR(path->verts[1].pos.y, 0.0f, 1e-4f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(path->verts[i].out, Point2(1, 0));
        EXPECT_EQ(path->verts[i].flag, 0);
        EXPECT_EQ(path->prims[i].kind, PRIM_LINE);
        EXPECT_EQ(path->prims[i].start, i);
        // The last side returns to vertex 0 by index, so no closing vertex is added.
        EXPECT_EQ(path->prims[i].end, (i + 1) % 6);
    }
    // Two sides parallel to the x axis: it touches x = +-10 but not y = +-10.
    const Rect2 b = p->Bounds();
    EXPECT_NEAR(b.width, 20.0f, 1e-4f);
    EXPECT_NEAR(b.height, 17.320508f, 1e-4f);
    // All the sides are straight, so the control points add nothing to the bounds.
    EXPECT_EQ(p->ControlBounds(), b);
    EXPECT_EQ(path->bounds, b);
}

TEST(PolygonShape, SideCounts)
{
    struct Case
    {
        int sides;
        int verts;
        int prims;
        bool closed;
    };
    // The panel's range 3..40 is not enforced: two sides run back and forth, 0 is empty.
    const Case cases[] = {{2, 2, 2, true}, {1, 1, 1, false}, {0, 0, 0, false}, {-3, 0, 0, false}, {40, 40, 40, true}};
    // One side gives a lone prim that does not count as closed, while two sides go out and back
    // and do. A negative count is treated like 0.
    for (const Case &c : cases) {
        auto p = MakePolygon(5, 5, c.sides);
        PathShape *path = p->OutlinePath();
        EXPECT_EQ(path->verts.size(), c.verts) << c.sides;
        EXPECT_EQ(path->prims.size(), c.prims) << c.sides;
        EXPECT_EQ(path->IsClosed(), c.closed) << c.sides;
    }
    // With no corners the bounds are the centre point.
    auto empty = MakePolygon(5, 5, 0);
    empty->SetXForm(XForm::FromTranslation({3, 4}));
    EXPECT_EQ(empty->Bounds(), Rect2(3, 4, 0, 0));
}

TEST(PolygonShape, SidesPropertyRebuildsOutline)
{
    auto p = MakePolygon(5, 5, 0);
    PathShape *path = p->OutlinePath();
    // Asking here makes the path store its answer for the empty outline, which the rebuild below
    // has to discard.
    EXPECT_FALSE(path->IsClosed());

    ShapePropertyInfo info;
    // Property 5 is the side count and 3 a length; 6 is past the last one. The 3 to 40 range is
    // only reported here.
    ASSERT_TRUE(p->PropertyInfo(5, info));
    EXPECT_EQ(info.name, QString("Sides"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Int);
    EXPECT_EQ(info.minInt, 3);
    EXPECT_EQ(info.maxInt, 40);
    EXPECT_EQ(info.stepInt, 1);
    EXPECT_EQ(info.flag, 0);
    ASSERT_TRUE(p->PropertyInfo(3, info));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Length);
    EXPECT_FALSE(p->PropertyInfo(6, info));

    ASSERT_TRUE(p->SetIntProperty(5, 8));
    EXPECT_EQ(p->sides, 8);
    int v = 0;
    ASSERT_TRUE(p->GetIntProperty(5, v));
    EXPECT_EQ(v, 8);
    EXPECT_EQ(p->OutlinePath(), path);
    EXPECT_EQ(path->verts.size(), 8);
    EXPECT_TRUE(path->IsClosed()); // the cached answer of the empty outline is gone

    float f = 0;
    // Access through the wrong type is refused in both directions: 5 is an integer, 3 is not.
    EXPECT_FALSE(p->GetFloatProperty(5, f));
    EXPECT_FALSE(p->SetFloatProperty(5, 3.0f));
    EXPECT_FALSE(p->SetIntProperty(3, 3));
    ASSERT_TRUE(p->SetFloatProperty(3, 30.0f));
    // Property 3 is the full width, so 30 is stored as a radius of 15. With 8 sides no corner lies
    // on the x axis, and the width is 30 cos(22.5 degrees), about 27.7.
    EXPECT_EQ(p->radiusX, 15.0f);
    EXPECT_NEAR(p->Bounds().width, 2 * 15.0f * std::cos(float(M_PI) / 8), 1e-3f);
}

TEST(PolygonShape, SnapPointsAndOutputBounds)
{
    auto p = MakePolygon(10, 10, 6);
    const Point2 corner(5.0f, 8.660254f);
    QVector<SnapPoint> snaps;
    // The point is about 0.07 from the corner, and the sides are in reach too, yet only the vertex
    // is reported.
    p->FindSnapPoints(corner + Point2(0.05f, 0.05f), 0.3f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].kind, SnapPoint::Vertex);

    // Midpoint of the top side, then a point on a side away from both.
    snaps.clear();
    p->FindSnapPoints({0.0f, 8.7f}, 0.3f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].kind, SnapPoint::Midpoint);
    snaps.clear();
    // x = 2.5 is halfway between the midpoint at 0 and the corner at 5, both out of reach, so only
    // the side itself is left.
    p->FindSnapPoints({2.5f, 8.8f}, 0.3f, snaps, 0);
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].kind, SnapPoint::Nearest);
    EXPECT_EQ(snaps[0].shape, p.get());
    EXPECT_NEAR(snaps[0].y, 8.660254f, 1e-4f);

    CutSetting layer;
    p->cutSetting = &layer;
    Rect2 out;
    bool found = false;
    p->AddOutputBounds(XForm::FromTranslation({0, 1}), out, found, false, false);
    ASSERT_TRUE(found);
    // The lower edge at -8.66 is moved up by the 1 in the passed transform.
    EXPECT_NEAR(out.y, 1.0f - 8.660254f, 1e-4f);
    EXPECT_NEAR(out.height, 17.320508f, 1e-4f);
    // The layer is declared after the polygon and so destroyed before it; the pointer must not
    // outlast the layer.
    p->cutSetting = nullptr;

    // Without corners: the centre starts an unset rectangle and leaves a set one alone.
    auto empty = MakePolygon(10, 10, 0);
    empty->cutSetting = &layer;
    empty->SetXForm(XForm::FromTranslation({3, 4}));
    Rect2 fresh;
    bool freshFound = false;
    empty->AddOutputBounds(XForm::Identity, fresh, freshFound, false, false);
    EXPECT_TRUE(freshFound);
    EXPECT_EQ(fresh, Rect2(3, 4, 0, 0));
    // The centre (3, 4) lies outside this rectangle, so merging it would show.
    Rect2 set(-1, -1, 1, 1);
    bool setFound = true;
    empty->AddOutputBounds(XForm::Identity, set, setFound, false, false);
    EXPECT_EQ(set, Rect2(-1, -1, 1, 1));
    empty->cutSetting = nullptr;

    p->SetLocked(true);
    snaps.clear();
    p->FindSnapPoints(corner, 0.3f, snaps, Snap_SkipLocked);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST(PolygonShape, HitTestOnSides)
{
    auto p = MakePolygon(10, 10, 6);
    XForm t;
    XForm::SetRotation(t, float(M_PI / 2));
    p->SetXForm(t);
    // The top side (y = 8.66) turned by a quarter lies on x = +-8.66.
    const float x = std::fabs(t.Map({0.0f, 8.660254f}).x);
    // Without the rotation this point would lie inside the hexagon, more than 1 from any side. The
    // centre misses below because only the outline is hit.
    EXPECT_TRUE(p->HitTestPoint({x, 0.0f}, 0.05f, nullptr, true));
    EXPECT_FALSE(p->HitTestPoint({0.0f, 0.0f}, 0.05f, nullptr, true));
    EXPECT_FALSE(p->HitTestPoint({0.0f, 9.5f}, 0.05f, nullptr, true));
}
