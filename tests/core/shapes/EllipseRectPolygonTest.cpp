// What the three parametric kinds share: the outline's life and the output extents' start.

#include "core/document/CutSetting.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Each call of make returns a new heap object that the caller owns, so the tests wrap it in a
// unique_ptr at once and no state carries over from one test to the next.
struct Kind
{
    const char *name;
    std::function<Shape *()> make; // 20 wide, 10 high
};

// SnapCandidatesInOrder pairs these rows with its own table by position, so a new or moved row
// needs the same change there and in that test's loop count.
const Kind kKinds[] = {
    {"ellipse",
     [] {
         auto *e = new EllipseShape;
         e->radiusX = 10;
         e->radiusY = 5;
         return static_cast<Shape *>(e);
     }},
    {"rectangle",
     [] {
         auto *r = new RectShape;
         r->halfWidth = 10;
         r->halfHeight = 5;
         // The corner radius must alter neither the extents nor the snap corners: the tests still
         // expect the sharp corner (-10, -5) and its mirror images.
         r->cornerRadius = 2;
         return static_cast<Shape *>(r);
     }},
    {"polygon",
     [] {
         auto *p = new PolygonShape;
         // The four vertices lie on the diagonals, which scales each radius by 0.7071: 14.142136
         // gives 10 and 7.0710678 gives 5, the same box as the other kinds.
         p->radiusX = 14.142136f; // corners at (+-10, +-5)
         p->radiusY = 7.0710678f;
         p->sides = 4;
         return static_cast<Shape *>(p);
     }},
};

} // namespace

TEST(EllipseRectPolygon, OutlineLife)
{
    for (const Kind &k : kKinds) {
        std::unique_ptr<Shape> s(k.make());
        CutSetting layer;
        s->cutSetting = &layer;
        s->cutOrderPriority = 7;
        s->powerScale = 0.25f;
        const XForm at = XForm::FromTranslation({30, 40});
        s->SetXForm(at);

        // Made on first use with the shape's transform, layer, priority and power scale.
        PathShape *path = s->OutlinePath();
        ASSERT_NE(path, nullptr) << k.name;
        EXPECT_EQ(path->xform, at) << k.name;
        EXPECT_EQ(path->cutSetting, &layer) << k.name;
        EXPECT_EQ(path->cutOrderPriority, 7) << k.name;
        EXPECT_EQ(path->powerScale, 0.25f) << k.name;
        EXPECT_FALSE(s->stateFlags & Shape::State_OutlineDirty) << k.name;
        EXPECT_FALSE(path->stateFlags & Shape::State_OutlineDirty) << k.name;
        EXPECT_TRUE(path->IsClosed()) << k.name;

        // A placement change moves the outline but does not rebuild it.
        s->cutOrderPriority = 9;
        const XForm moved = XForm::FromTranslation({-5, 2});
        s->SetXForm(moved);
        EXPECT_EQ(s->OutlinePath(), path) << k.name;
        EXPECT_EQ(path->xform, moved) << k.name;
        EXPECT_EQ(path->cutOrderPriority, 7) << k.name;

        // A form change rebuilds it in place.
        ASSERT_TRUE(s->SetFloatProperty(3, 2.0f * 40.0f)) << k.name;
        EXPECT_EQ(s->OutlinePath(), path) << k.name;
        // The rebuild copies the shape's settings again, so the priority that was held back above
        // arrives now.
        EXPECT_EQ(path->cutOrderPriority, 9) << k.name;
        // The vertices are in local coordinates, so the translation in moved does not enter this
        // rectangle.
        Rect2 local = Rect2::FromPoint(path->verts[0].pos);
        for (const Vert &v : path->verts)
            Rect2::Include(local, v.pos);
        // The figure was 20 wide before the change, so a width above 40 can't come from stale
        // vertices.
        EXPECT_GT(local.width, 40.0f) << k.name;
        // Locals are destroyed in reverse order, the layer before the shape, so the pointer is
        // dropped while the layer still exists.
        s->cutSetting = nullptr;
    }
}

TEST(EllipseRectPolygon, OutputBoundsGrowAnAccumulatedRectangle)
{
    for (const Kind &k : kKinds) {
        std::unique_ptr<Shape> s(k.make());
        CutSetting layer;
        s->cutSetting = &layer;
        // Already set: the figure's points grow it, and it is not restarted.
        Rect2 rect(100, 100, 1, 1);
        bool found = true;
        s->AddOutputBounds(XForm::Identity, rect, found, false, false);
        EXPECT_NEAR(rect.x, -10.0f, 1e-4f) << k.name;
        EXPECT_NEAR(rect.y, -5.0f, 1e-4f) << k.name;
        // The old rectangle ends at 101 on both axes and the figure starts at (-10, -5), so the
        // union measures 101 + 10 = 111 by 101 + 5 = 106. A restarted rectangle would be 20 by 10.
        EXPECT_NEAR(rect.width, 111.0f, 1e-4f) << k.name;
        EXPECT_NEAR(rect.height, 106.0f, 1e-4f) << k.name;

        // The extra transform follows the shape's own.
        Rect2 fresh;
        bool freshFound = false;
        s->SetXForm(XForm::FromScale(2.0f));
        s->AddOutputBounds(XForm::FromTranslation({1, 1}), fresh, freshFound, false, false);
        ASSERT_TRUE(freshFound) << k.name;
        // Scaling first gives -10 * 2 + 1 = -19; the opposite order would give (-10 + 1) * 2 =
        // -18.
        EXPECT_NEAR(fresh.x, -19.0f, 1e-4f) << k.name;
        EXPECT_NEAR(fresh.width, 40.0f, 1e-4f) << k.name;

        // Frame off: nothing unless frames are ignored.
        layer.frame = false;
        Rect2 gated;
        bool gatedFound = false;
        s->AddOutputBounds(XForm::Identity, gated, gatedFound, false, false);
        EXPECT_FALSE(gatedFound) << k.name;
        // The refused call left the found flag false, so the same pair can be used again; only the
        // last argument differs.
        s->AddOutputBounds(XForm::Identity, gated, gatedFound, false, true);
        EXPECT_TRUE(gatedFound) << k.name;
        s->cutSetting = nullptr;
    }
}

TEST(EllipseRectPolygon, SnapCandidatesInOrder)
{
    struct Expected
    {
        int kind;
        Point2 at;
    };
    const float c = 0.70710677f;
    // Rows follow kKinds, and candidates are compared index by index, so the order in which a
    // shape offers them counts. The rectangle's corners run row by row, not around the outline, so
    // a midpoint need not touch the corner listed before it: (10, -5) is followed by (0, 5).
    const QVector<Expected> expected[] = {
        {{SnapPoint::Centre, {0, 0}},
         {SnapPoint::Vertex, {0, -5}}, {SnapPoint::Vertex, {0, 5}},
         {SnapPoint::Vertex, {-10, 0}}, {SnapPoint::Vertex, {10, 0}},
         {SnapPoint::Midpoint, {-10 * c, -5 * c}}, {SnapPoint::Midpoint, {-10 * c, 5 * c}},
         {SnapPoint::Midpoint, {10 * c, 5 * c}}, {SnapPoint::Midpoint, {10 * c, -5 * c}}},
        // Corner i, then the edge midpoint of the same step.
        {{SnapPoint::Centre, {0, 0}},
         {SnapPoint::Vertex, {-10, -5}}, {SnapPoint::Midpoint, {0, -5}},
         {SnapPoint::Vertex, {10, -5}}, {SnapPoint::Midpoint, {0, 5}},
         {SnapPoint::Vertex, {-10, 5}}, {SnapPoint::Midpoint, {-10, 0}},
         {SnapPoint::Vertex, {10, 5}}, {SnapPoint::Midpoint, {10, 0}}},
        // Vertex i, then the midpoint towards vertex i + 1.
        {{SnapPoint::Centre, {0, 0}},
         {SnapPoint::Vertex, {10, 5}}, {SnapPoint::Midpoint, {10, 0}},
         {SnapPoint::Vertex, {10, -5}}, {SnapPoint::Midpoint, {0, -5}},
         {SnapPoint::Vertex, {-10, -5}}, {SnapPoint::Midpoint, {-10, 0}},
         {SnapPoint::Vertex, {-10, 5}}, {SnapPoint::Midpoint, {0, 5}}},
    };
    for (int n = 0; n < 3; ++n) {
        std::unique_ptr<Shape> s(kKinds[n].make());
        QVector<SnapPoint> snaps;
        // Every candidate lies within the tolerance; nearest points are not searched then.
        s->FindSnapPoints({0, 0}, 30.0f, snaps, 0);
        // Stops the test on a mismatch, since the loop below indexes the expected list by the
        // actual size.
        ASSERT_EQ(snaps.size(), expected[n].size()) << kKinds[n].name;
        for (int i = 0; i < snaps.size(); ++i) {
            EXPECT_EQ(snaps[i].kind, expected[n][i].kind) << kKinds[n].name << " " << i;
            EXPECT_NEAR(snaps[i].x, expected[n][i].at.x, 1e-4f) << kKinds[n].name << " " << i;
            EXPECT_NEAR(snaps[i].y, expected[n][i].at.y, 1e-4f) << kKinds[n].name << " " << i;
            // Fixed points of the figure carry neither an index nor a shape.
            EXPECT_EQ(snaps[i].index, -1);
            EXPECT_EQ(snaps[i].shape, nullptr);
        }
    }
}
