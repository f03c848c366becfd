/*
 * Checks an ellipse's outline, bounds, properties, snapping, cloning, output extents and hit tests
 * against numbers that can be worked out by hand. Most cases use radii 10 and 5, so that swapped
 * axes would show. The radii are written directly while nothing has been built from them; later
 * size changes go through SetFloatProperty, which marks the outline and bounds stale. OutlinePath
 * then supplies the path in local coordinates, with the placement held in its transform.
 */
#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// Writes the fields without the property setter, so no stale marks are set here. That is enough
// only before an outline or bounds have been requested.
std::unique_ptr<EllipseShape> MakeEllipse(float rx, float ry)
{
    auto e = std::make_unique<EllipseShape>();
    e->radiusX = rx;
    e->radiusY = ry;
    return e;
}

// Tells whether a kind is present, not how often, so other candidates in the list don't matter; an
// empty list gives false.
bool HasKind(const QVector<SnapPoint> &snaps, int kind)
{
    for (const SnapPoint &s : snaps) {
        if (s.kind == kind)
            return true;
    }
    return false;
}

} // namespace

TEST(EllipseShape, OutlineIsFourCubicsOnTheEllipse)
{
    auto e = MakeEllipse(10.0f, 5.0f);
    PathShape *path = e->OutlinePath();
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->verts.size(), 4);
    ASSERT_EQ(path->prims.size(), 4);
    // The loop starts at (10, 0) and goes through negative y first. Other tests rely on vertex 0
    // being the one on the positive x axis.
    const Point2 expected[4] = {{10, 0}, {0, -5}, {-10, 0}, {0, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(path->verts[i].pos, expected[i]) << i;
        EXPECT_EQ(path->verts[i].flag, 1);
        EXPECT_EQ(path->prims[i].kind, PRIM_CUBIC);
        EXPECT_EQ(path->prims[i].start, i);
        // The last segment wraps to vertex 0, (3 + 1) % 4 = 0, which closes the loop without a
        // repeated vertex.
        EXPECT_EQ(path->prims[i].end, (i + 1) % 4);
    }
    // The out handle of the first vertex points towards (0, -5).
    EXPECT_FLOAT_EQ(path->verts[0].out.x, 10.0f);
    EXPECT_NEAR(path->verts[0].out.y, -5.0f * 0.5522847f, 1e-5f);
    EXPECT_TRUE(path->IsClosed());

    for (const Prim &p : path->prims) {
        const Vert &s = path->verts[p.start];
        const Vert &t = path->verts[p.end];
        for (int k = 0; k <= 16; ++k) {
            const Point2 q = CubicPoint(s.pos, s.out, t.in, t.pos, k / 16.0f);
            // Dividing by the squared radii, 100 and 25, maps the ellipse to the unit circle, so r
            // is 1 on the curve at every angle.
            const float r = std::sqrt(q.x * q.x / 100.0f + q.y * q.y / 25.0f);
            // A cubic can't follow an elliptic quarter exactly; with these handles it strays by
            // just under 3e-4 of the radius, so a tighter limit would fail.
            EXPECT_NEAR(r, 1.0f, 3e-4f);
        }
    }
}

// A zero radius collapses vertices onto each other but drops none: with radii 0 and 5, vertices 0
// and 2 meet at the origin while 1 and 3 stay at -5 and 5. Code that indexes four vertices
// therefore keeps working.
TEST(EllipseShape, DegenerateRadii)
{
    struct Case
    {
        float rx, ry;
        Point2 points[4];
    };
    const Case cases[] = {
        {0, 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
        {0, 5, {{0, 0}, {0, -5}, {0, 0}, {0, 5}}},
        {4, 0, {{4, 0}, {0, 0}, {-4, 0}, {0, 0}}},
    };
    for (const Case &c : cases) {
        auto e = MakeEllipse(c.rx, c.ry);
        PathShape *path = e->OutlinePath();
        ASSERT_EQ(path->verts.size(), 4);
        ASSERT_EQ(path->prims.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(path->verts[i].pos, c.points[i]) << c.rx << " " << c.ry << " vertex " << i;
    }
}

TEST(EllipseShape, BoundsUnderTransform)
{
    auto e = MakeEllipse(10.0f, 5.0f);
    e->SetXForm(XForm::FromTranslation({3, 4}));
    Rect2 b = e->Bounds();
    // The translation moves the left edge to -10 + 3 = -7 and the top value to -5 + 4 = -1.
    EXPECT_NEAR(b.x, -7.0f, 1e-4f);
    EXPECT_NEAR(b.y, -1.0f, 1e-4f);
    EXPECT_NEAR(b.width, 20.0f, 1e-4f);
    EXPECT_NEAR(b.height, 10.0f, 1e-4f);
    const Rect2 cb = e->ControlBounds();
    EXPECT_TRUE(Rect2::ContainsRect(cb, b));

    XForm r;
    XForm::SetRotation(r, float(M_PI / 2));
    e->SetXForm(r);
    b = e->Bounds();
    // A quarter turn swaps the extents. The tolerance is wider because the rotation is rounded to
    // float.
    EXPECT_NEAR(b.width, 10.0f, 1e-3f);
    EXPECT_NEAR(b.height, 20.0f, 1e-3f);

    // A size change reaches both rectangles and the outline.
    ASSERT_TRUE(e->SetFloatProperty(3, 40.0f));
    // Property 3 is the full local width, so 40 means a radius of 20; under the quarter turn it
    // appears as the height.
    EXPECT_NEAR(e->Bounds().height, 40.0f, 1e-3f);
    // The handles at the axis points run along the sides of the box, so the control points reach
    // no further than the curve.
    EXPECT_NEAR(e->ControlBounds().height, 40.0f, 1e-3f);
    // Local coordinates again: the vertex lies on the x axis despite the rotation.
    EXPECT_EQ(e->OutlinePath()->verts[0].pos, Point2(20, 0));
}

TEST(EllipseShape, Properties)
{
    auto e = MakeEllipse(10.0f, 5.0f);
    EXPECT_EQ(e->PropertyCount(), 5);
    ShapePropertyInfo info;
    ASSERT_TRUE(e->PropertyInfo(4, info));
    EXPECT_EQ(info.index, 4);
    EXPECT_EQ(info.name, QString("Height"));
    EXPECT_EQ(info.kind, ShapePropertyInfo::Length);
    EXPECT_EQ(info.minFloat, 0.0f);
    EXPECT_EQ(info.maxFloat, FLT_MAX);
    EXPECT_EQ(info.stepFloat, 1.0f);
    EXPECT_TRUE(info.description.isEmpty());
    EXPECT_EQ(info.flag, 0);
    EXPECT_TRUE(e->PropertyInfo(2, info));
    // Valid indices run from 0 to 4, so the count itself is the first one refused.
    EXPECT_FALSE(e->PropertyInfo(5, info));

    float v = 0;
    ASSERT_TRUE(e->GetFloatProperty(3, v));
    EXPECT_EQ(v, 20.0f);
    ASSERT_TRUE(e->GetFloatProperty(1, v));
    EXPECT_EQ(v, 100.0f);
    int iv = 0;
    EXPECT_FALSE(e->GetIntProperty(3, iv));

    // Builds the outline and then clears the flags, so that the marks seen below can come only
    // from the setter.
    e->OutlinePath();
    e->stateFlags = 0;
    ASSERT_TRUE(e->SetFloatProperty(4, 7.0f));
    // The property is the full height and the field is half of it: 7 becomes 3.5.
    EXPECT_EQ(e->radiusY, 3.5f);
    EXPECT_TRUE(e->stateFlags & Shape::State_OutlineDirty);
    EXPECT_TRUE(e->stateFlags & Shape::State_BoundsDirty);

    e->stateFlags = 0;
    EXPECT_FALSE(e->SetFloatProperty(5, 1.0f));
    EXPECT_FALSE(e->SetIntProperty(4, 1));
    // A refused index or a wrong value type must not mark anything stale.
    EXPECT_EQ(e->stateFlags, 0);
}

TEST(EllipseShape, SnapPoints)
{
    auto e = MakeEllipse(10.0f, 5.0f);
    QVector<SnapPoint> snaps;
    e->FindSnapPoints({9.9f, 0.05f}, 0.5f, snaps, 0);
    // The vertex (10, 0) is about 0.11 away. Once a fixed point is found, no nearest point is
    // added, although the curve is within reach too.
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].kind, SnapPoint::Vertex);
    EXPECT_EQ(snaps[0].x, 10.0f);
    EXPECT_EQ(snaps[0].shape, nullptr);

    // On the curve between the quadrant point and the 45-degree point: nearest points only.
    const float a = 0.35f;
    // About (9.39, -1.71), some 1.8 from the vertex (10, 0) and further from the 45-degree point,
    // so no fixed point falls within the tolerance of 0.2.
    const Point2 onCurve(10.0f * std::cos(a), -5.0f * std::sin(a));
    snaps.clear();
    e->FindSnapPoints(onCurve, 0.2f, snaps, 0);
    ASSERT_FALSE(snaps.isEmpty());
    for (const SnapPoint &s : snaps) {
        EXPECT_EQ(s.kind, SnapPoint::Nearest);
        // Unlike fixed points, a nearest point names its shape. The expected index is 0, and the
        // point lies on the outline's first cubic, from (10, 0) to (0, -5).
        EXPECT_EQ(s.shape, e.get());
        EXPECT_EQ(s.index, 0);
        EXPECT_EQ(s.parameter, SnapPoint::NoParameter);
        EXPECT_LT(std::hypot(s.x - onCurve.x, s.y - onCurve.y), 0.01f);
    }

    // 45-degree point; the flag 0x0080 hides it and lets the nearest point through.
    const float c = std::cos(0.7853982f);
    snaps.clear();
    e->FindSnapPoints({10.0f * c, 5.0f * c}, 0.1f, snaps, 0);
    EXPECT_TRUE(HasKind(snaps, SnapPoint::Midpoint));
    EXPECT_FALSE(HasKind(snaps, SnapPoint::Nearest));

    // Centre, and the flags that hide it or skip a locked shape.
    snaps.clear();
    e->FindSnapPoints({0.1f, 0.0f}, 0.5f, snaps, 0);
    EXPECT_TRUE(HasKind(snaps, SnapPoint::Centre));
    snaps.clear();
    e->FindSnapPoints({0.1f, 0.0f}, 0.5f, snaps, Snap_NoCentre);
    // The curve is almost 5 away from here, so hiding the centre leaves no nearest point to take
    // its place.
    EXPECT_TRUE(snaps.isEmpty());

    e->SetLocked(true);
    snaps.clear();
    e->FindSnapPoints({9.9f, 0.05f}, 0.5f, snaps, Snap_SkipLocked);
    EXPECT_TRUE(snaps.isEmpty());
    // The lock matters only together with the flag: without it the same query finds the vertex
    // again.
    e->FindSnapPoints({9.9f, 0.05f}, 0.5f, snaps, 0);
    EXPECT_EQ(snaps.size(), 1);

    // Outside the bounds grown by the tolerance nothing is offered.
    snaps.clear();
    e->FindSnapPoints({20.0f, 20.0f}, 0.5f, snaps, 0);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST(EllipseShape, OutlineFollowsTransformAndCloneCopiesIt)
{
    auto e = MakeEllipse(3.0f, 2.0f);
    PathShape *path = e->OutlinePath();
    const XForm moved = XForm::FromTranslation({5, 6});
    e->SetXForm(moved);
    // OutlinePath is not called again in between, so SetXForm itself must pass the placement on to
    // an outline that already exists.
    EXPECT_EQ(path->xform, moved);

    std::unique_ptr<Shape> copy(e->Clone());
    auto *ce = static_cast<EllipseShape *>(copy.get());
    EXPECT_EQ(ce->radiusX, 3.0f);
    EXPECT_EQ(ce->radiusY, 2.0f);
    ASSERT_NE(ce->outline, nullptr);
    // The clone has a path of its own; a shared one would tie both shapes to the same outline.
    EXPECT_NE(ce->outline, path);
    EXPECT_EQ(ce->outline->verts.size(), 4);

    auto fresh = MakeEllipse(1.0f, 1.0f);
    std::unique_ptr<Shape> bare(fresh->Clone());
    // Cloning does not build an outline that was never requested. The field is read directly
    // because OutlinePath would create one.
    EXPECT_EQ(static_cast<EllipseShape *>(bare.get())->outline, nullptr);
}

TEST(EllipseShape, OutputBounds)
{
    auto e = MakeEllipse(10.0f, 5.0f);
    Rect2 rect;
    bool found = false;
    e->AddOutputBounds(XForm::Identity, rect, found, false, false);
    EXPECT_FALSE(found); // no layer

    CutSetting layer;
    e->cutSetting = &layer;
    // The call without a layer left found false, so the rectangle starts from this figure: -10 + 1
    // = -9.
    e->AddOutputBounds(XForm::FromTranslation({1, 0}), rect, found, false, false);
    ASSERT_TRUE(found);
    EXPECT_NEAR(rect.x, -9.0f, 1e-4f);
    EXPECT_NEAR(rect.width, 20.0f, 1e-4f);
    EXPECT_NEAR(rect.height, 10.0f, 1e-4f);

    layer.doOutput = false;
    Rect2 other;
    bool otherFound = false;
    e->AddOutputBounds(XForm::Identity, other, otherFound, false, false);
    EXPECT_FALSE(otherFound);
    // The fourth argument lets a layer with output switched off count all the same.
    e->AddOutputBounds(XForm::Identity, other, otherFound, true, false);
    EXPECT_TRUE(otherFound);
    // The layer is destroyed before the ellipse, so the pointer is cleared first.
    e->cutSetting = nullptr;
}

TEST(EllipseShape, HitTestsGoThroughTheOutline)
{
    auto e = MakeEllipse(10.0f, 5.0f);
    e->SetXForm(XForm::FromTranslation({100, 0}));
    struct Case
    {
        Point2 at;
        bool hit;
    };
    // The outline's extremes are (110, 0) and (100, 5), so the first two points are 0.05 off and
    // within the tolerance of 0.1. The centre misses because the interior does not count, and
    // (108, 4) lies outside: 0.64 + 0.64 = 1.28, above 1.
    const Case cases[] = {{{110.05f, 0}, true}, {{100, 5.05f}, true}, {{100, 0}, false}, {{108, 4}, false}};
    for (const Case &c : cases)
        EXPECT_EQ(e->HitTestPoint(c.at, 0.1f, nullptr, true), c.hit) << c.at.x << " " << c.at.y;
    // This rectangle spans x from 105 to 115 and crosses the curve near x = 110.
    EXPECT_TRUE(e->HitTestRect(Rect2(105, -1, 10, 2), true));
    EXPECT_FALSE(e->HitTestRect(Rect2(98, -1, 4, 2), true)); // inside, touching nothing
}
