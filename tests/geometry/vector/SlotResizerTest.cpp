/*
 * Checks how slots, notches and tabs of one size are found in outlines and given another size,
 * with no project involved. Update searches the shapes for matches of the old size, and Apply then
 * writes changed copies, leaving the sources as they were. The output list holds a copy where a
 * shape changed and the source itself where it did not. The cases cover both drawing directions,
 * whole rectangles, several notches in one outline, and shapes or sizes that must give nothing.
 */
#include "VectorTestSupport.h"

#include "core/shapes/RectShape.h"
#include "geometry/vector/SlotResizer.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vectortest;

namespace {

// A 20 x 20 square with a 3 wide notch (depth > 0) or tab (depth < 0) in its top edge.
std::unique_ptr<PathShape> Notched(float depth, bool clockwise = false)
{
    // The walls stand at X 8.5 and 11.5, centred on 10. A depth of 10 puts the floor at Y 10, and
    // a depth of -3 puts the tab's end at Y 23.
    auto p = Poly({{0, 0}, {20, 0}, {20, 20}, {11.5f, 20}, {11.5f, 20 - depth},
                   {8.5f, 20 - depth}, {8.5f, 20}, {0, 20}}, true);
    if (clockwise)
        p->Reverse();
    return p;
}

bool Has(PathShape &p, Point2 q)
{
    // Vertices are compared after the shape's transform, so a copy may keep its points in local
    // coordinates and still match.
    const XForm t = p.FullTransform();
    return std::any_of(p.verts.begin(), p.verts.end(), [&](const Vert &v) {
        const Point2 m = t.Map(v.pos);
        return std::fabs(m.x - q.x) < 1e-4f && std::fabs(m.y - q.y) < 1e-4f;
    });
}

// Entries of out point either into copies or at the caller's source, so out must not be used after
// copies is gone. Returning the struct is fine because moving the vector leaves the shapes where
// they are.
struct Outcome
{
    bool changed = false;
    size_t matches = 0;
    std::vector<std::unique_ptr<Shape>> copies;
    QVector<Shape *> out;
};

Outcome Resize(Shape *s, int mode, float from, float to)
{
    SlotResizer r;
    r.SetShapes({s});
    r.mode = mode;
    r.oldSize = from;
    r.newSize = to;
    r.SetTolerance(0.1f);
    // Update must succeed here even when it finds no match; false is kept for sizes it refuses.
    EXPECT_TRUE(r.Update());
    Outcome run;
    run.matches = r.matches.size();
    run.changed = r.Apply(run.out, run.copies);
    return run;
}

} // namespace

TEST(SlotResizer, NotchesAndTabsTakeTheNewSize)
{
    struct Case
    {
        const char *name;
        float depth;
        bool clockwise;
        int mode;
        float from, to;
        std::vector<Point2> expect; // corners present afterwards
    };
    // Going from 3 to 4 moves each wall by 0.5, from 8.5 to 8 and from 11.5 to 12. Depth 10 to 8
    // lifts the floor from Y 10 to 12 while the mouth stays at 20. Tab height 3 to 5 moves the end
    // from 23 to 25.
    const Case cases[] = {
        {"width", 10, false, Slot_Width, 3, 4, {{12, 20}, {12, 10}, {8, 10}, {8, 20}}},
        {"width, drawn the other way", 10, true, Slot_Width, 3, 4,
         {{12, 20}, {12, 10}, {8, 10}, {8, 20}}},
        {"depth", 10, false, Slot_Depth, 10, 8, {{11.5f, 12}, {8.5f, 12}, {11.5f, 20}}},
        {"tab height", -3, false, Slot_TabHeight, 3, 5, {{11.5f, 25}, {8.5f, 25}}},
    };
    for (const Case &c : cases) {
        auto p = Notched(c.depth, c.clockwise);
        Outcome run = Resize(p.get(), c.mode, c.from, c.to);
        ASSERT_TRUE(run.changed) << c.name;
        ASSERT_EQ(run.copies.size(), 1u) << c.name;
        EXPECT_EQ(run.out[0], run.copies[0].get()) << c.name;
        auto *copy = static_cast<PathShape *>(run.copies[0].get());
        for (const Point2 &q : c.expect)
            EXPECT_TRUE(Has(*copy, q)) << c.name << " " << q.x << "," << q.y;
        EXPECT_TRUE(Has(*p, {11.5f, 20 - c.depth})) << c.name; // source untouched
    }
    // A notch of tab height is no tab, a tab is no notch.
    auto notch = Notched(3);
    EXPECT_FALSE(Resize(notch.get(), Slot_TabHeight, 3, 5).changed);
    auto tab = Notched(-3);
    EXPECT_FALSE(Resize(tab.get(), Slot_Depth, 3, 5).changed);
    EXPECT_EQ(SlotResizer::UndoName(), QStringLiteral("Resize Slots"));
}

TEST(SlotResizer, WholeRectanglesAndSkewedOnes)
{
    auto rect = std::make_unique<RectShape>();
    // The rectangle stores half sizes: 1.5 is a width of 3, and the new width of 4 must be stored
    // as 2.
    rect->halfWidth = 1.5f;
    rect->halfHeight = 10.0f;
    Outcome r = Resize(rect.get(), Slot_Width, 3, 4);
    ASSERT_TRUE(r.changed);
    EXPECT_FLOAT_EQ(static_cast<RectShape *>(r.copies[0].get())->halfWidth, 2.0f);
    EXPECT_FLOAT_EQ(rect->halfWidth, 1.5f);

    auto narrow = std::make_unique<RectShape>();
    // This one is 1 wide, well outside the 0.1 tolerance around 3, so it is left alone.
    narrow->halfWidth = 0.5f;
    narrow->halfHeight = 10.0f;
    EXPECT_FALSE(Resize(narrow.get(), Slot_Width, 3, 4).changed);

    // The whole outline is the slot here. It grows about its centre, so its sides go from 0 and 3
    // to -0.5 and 3.5.
    auto box = Rect(0, 0, 3, 20);
    Outcome b = Resize(box.get(), Slot_Width, 3, 4);
    ASSERT_TRUE(b.changed);
    auto *p = static_cast<PathShape *>(b.copies[0].get());
    for (Point2 q : {Point2(-0.5f, 0), Point2(3.5f, 0), Point2(3.5f, 20), Point2(-0.5f, 20)})
        EXPECT_TRUE(Has(*p, q)) << q.x << "," << q.y;

    // The slanted sides lie 3 * 20 / sqrt(404), about 2.985, apart. That is within tolerance of 3,
    // so size alone would not rule the shape out; its slanted corners must.
    auto skew = Poly({{0, 0}, {3, 0}, {5, 20}, {2, 20}}, true);
    Outcome s = Resize(skew.get(), Slot_Width, 3, 4);
    EXPECT_EQ(s.matches, 0u);
    EXPECT_FALSE(s.changed);
    EXPECT_EQ(s.out[0], skew.get());
}

TEST(SlotResizer, SeveralNotchesShareOneCopyAndBadSizesAreRefused)
{
    // The notches span X 8.5 to 11.5 and 21 to 24. Both are matches, but they belong to one
    // outline, so a single copy carries both changes.
    auto p = Poly({{0, 0}, {30, 0}, {30, 20}, {24, 20}, {24, 10}, {21, 10}, {21, 20},
                   {11.5f, 20}, {11.5f, 10}, {8.5f, 10}, {8.5f, 20}, {0, 20}}, true);
    Outcome run = Resize(p.get(), Slot_Width, 3, 4);
    EXPECT_EQ(run.matches, 2u);
    EXPECT_EQ(run.copies.size(), 1u);

    // The same kind of notch in an outline that is not closed, which must not count as a match.
    auto open = Poly({{0, 20}, {8.5f, 20}, {8.5f, 10}, {11.5f, 10}, {11.5f, 20}, {20, 20}});
    EXPECT_EQ(Resize(open.get(), Slot_Width, 3, 4).matches, 0u);

    SlotResizer r;
    r.SetShapes({p.get()});
    for (float bad : {0.0f, -2.0f, std::nanf("")}) {
        r.oldSize = bad;
        EXPECT_FALSE(r.Update());
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_TRUE(r.matches.empty());
    }
    // No shapes is a valid input for Update, but Apply reports that nothing changed.
    SlotResizer empty;
    empty.SetShapes({});
    EXPECT_TRUE(empty.Update());
    QVector<Shape *> out;
    std::vector<std::unique_ptr<Shape>> copies;
    EXPECT_FALSE(empty.Apply(out, copies));
}
