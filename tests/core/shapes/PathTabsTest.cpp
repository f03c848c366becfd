/*
 * Checks that a path's tab points stay on its outline as it is edited, and that splitting a path
 * shares them out among the pieces. The snapping tests put tabs on a 10 by 10 square, change its
 * outline or the state that decides whether to snap, and call SnapManualTabs, where a reach of 0
 * takes the search distance from the layer. The search for a single point is tested by itself
 * through SnapPointToOutline.
 */
#include "PathFixtures.h"

#include "core/document/CutSetting.h"

#include <gtest/gtest.h>

using namespace pathtest;

namespace {

// Owns the shapes a split hands out and deletes them even when an ASSERT leaves the test early. At
// casts without a check, so the list may hold paths only.
struct Pieces
{
    QVector<Shape *> shapes;
    ~Pieces() { qDeleteAll(shapes); }
    PathShape *At(int i) const { return static_cast<PathShape *>(shapes.at(i)); }
};

// Tests edit corners by index: 0 and 1 are the ends of the bottom edge, 2 is the corner opposite
// 0.
std::unique_ptr<PathShape> Square(float x0, float y0, float side)
{
    return Polyline({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}, true);
}

} // namespace

TEST(PathTabs, ManualTabsFollowAnEditedOutline)
{
    CutSetting cs; // tabSize 0.5: search distance 2 mm
    auto p = Square(0, 0, 10);
    p->cutSetting = &cs;
    // Once the edge is at y = 1, the first tab is 1 away and moves to (5, 1), the second is 3 away
    // and is dropped, and the third still lies on the right edge.
    p->SetTabs({Point2(5, 0), Point2(5, -2), Point2(10, 5)}, true);

    // Raise the bottom edge by 1 mm.
    p->verts.At(0).pos.y = 1.0f;
    p->verts.At(1).pos.y = 1.0f;
    p->SetFormMarks();
    p->MarkChanged();
    p->SnapManualTabs(false, 0.0f);

    ASSERT_EQ(p->tabs.size(), 2);
    EXPECT_FLOAT_EQ(p->tabs[0].x, 5.0f);
    EXPECT_FLOAT_EQ(p->tabs[0].y, 1.0f);
    EXPECT_EQ(p->tabs[1], Point2(10, 5));
    EXPECT_FALSE(p->IsChanged());
    EXPECT_FALSE(cs.changed);
}

TEST(PathTabs, TabsFollowADeletedCorner)
{
    CutSetting cs; // search distance 2 mm
    auto p = Square(0, 0, 10);
    p->cutSetting = &cs;
    p->SetTabs({Point2(1, 10), Point2(5, 0), Point2(10, 5), Point2(10, 1)}, true);
    // With the flag cleared, the deletion itself has to mark the path changed, or the snap would
    // skip it.
    p->ClearChanged();

    // Without the corner at (10, 10) the outline runs along the diagonal x + y = 10.
    VertexDeletion rec;
    ASSERT_TRUE(p->DeleteVertex(2, rec));
    p->SnapManualTabs(false, 0.0f);
    // (1, 10) and (10, 1) are 0.71 from the diagonal and move onto it; (10, 5) is 3.54 away,
    // beyond the 2 mm, and is dropped.
    ASSERT_EQ(p->tabs.size(), 3);
    EXPECT_NEAR(p->tabs[0].x, 0.5f, 1e-5f);
    EXPECT_NEAR(p->tabs[0].y, 9.5f, 1e-5f);
    EXPECT_EQ(p->tabs[1], Point2(5, 0));
    EXPECT_NEAR(p->tabs[2].x, 9.5f, 1e-5f);
    EXPECT_NEAR(p->tabs[2].y, 0.5f, 1e-5f);
    EXPECT_FALSE(p->IsChanged());
}

TEST(PathTabs, OnlyStaleManualListsAreSnapped)
{
    CutSetting cs;
    const QVector<Point2> off{Point2(5, 0.5f)};
    struct Case
    {
        const char *name;
        void (*setup)(PathShape &);
        bool snapped;
    };
    const Case cases[] = {
        {"stale manual", [](PathShape &) {}, true},
        {"automatic", [](PathShape &s) { s.SetTabsAuto(true); }, false},
        {"list B active", [](PathShape &s) { s.SelectTabList(true, false); }, false},
        {"not changed",
         [](PathShape &s) {
             s.ClearChanged();
         },
         false},
        {"layer changed only",
         [](PathShape &s) {
             s.ClearChanged();
             s.cutSetting->changed = true;
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto p = Square(0, 0, 10);
        p->cutSetting = &cs;
        p->tabs = off;
        p->MarkChanged();
        // Runs after MarkChanged so that a case can take the mark back.
        c.setup(*p);
        p->SnapManualTabs(false, 0.0f);
        EXPECT_EQ(p->tabs[0].y == 0.0f, c.snapped);
    }

    // No layer: an explicit reach still works, the layer's tab size cannot be read.
    auto bare = Square(0, 0, 10);
    bare->tabs = off;
    bare->SnapManualTabs(false, 0.0f);
    EXPECT_EQ(bare->tabs, off);
    bare->SnapManualTabs(false, 1.0f);
    EXPECT_EQ(bare->tabs[0], Point2(5, 0));
}

TEST(PathTabs, SnapPointToLinesCubicsAndTransforms)
{
    auto line = Polyline({{0, 0}, {10, 0}}, false);
    struct Case
    {
        Point2 in;
        float reach;
        bool ok;
        Point2 out;
    };
    const Case cases[] = {
        {{4, 0.5f}, 1.0f, true, {4, 0}},
        {{4, 1.5f}, 1.0f, false, {4, 1.5f}},
        {{10.5f, 0.1f}, 1.0f, true, {10.5f, 0}}, // 5 % past the end stays on the extension
        {{11, 0.1f}, 1.0f, false, {11, 0.1f}},   // 10 % past is too far
        {{-0.7f, 0.1f}, 1.0f, true, {-0.7f, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y);
        Point2 pt = c.in;
        EXPECT_EQ(line->SnapPointToOutline(pt, c.reach), c.ok);
        EXPECT_NEAR(pt.x, c.out.x, 1e-5f);
        EXPECT_NEAR(pt.y, c.out.y, 1e-5f);
    }

    auto arch = MakePath({C(0, 0, Point2(0, 10), Point2(1, 0)), C(10, 0, Point2(1, 0), Point2(10, 10))},
                         {B(0, 1)});
    // A cubic from (0, 0) to (10, 0) with handles at height 10 reaches 3/4 of that height at its
    // middle, 7.5, so this point is 0.5 away.
    Point2 apex(5, 8);
    ASSERT_TRUE(arch->SnapPointToOutline(apex, 1.0f));
    EXPECT_NEAR(apex.x, 5.0f, 1e-3f);
    EXPECT_NEAR(apex.y, 7.5f, 1e-3f);

    // Distances are measured in document space, the answer is in the shape's coordinates.
    line->xform = XForm::FromScale(2.0f);
    // At scale 2 the 0.6 offset measures 1.2: outside a reach of 1, inside 1.5. The refused first
    // call must leave the point as it was for the second.
    Point2 pt(5, 0.6f);
    EXPECT_FALSE(line->SnapPointToOutline(pt, 1.0f));
    EXPECT_TRUE(line->SnapPointToOutline(pt, 1.5f));
    EXPECT_EQ(pt, Point2(5, 0));

    PathShape empty;
    EXPECT_FALSE(empty.SnapPointToOutline(pt, 100.0f));
}

TEST(PathTabs, SplitPiecesKeepOnlyTheirOwnTabs)
{
    CutSetting cs;
    auto p = Square(0, 0, 10);
    auto second = Square(20, 0, 10);
    p->AppendFrom(*second);
    p->cutSetting = &cs;
    // The last tab lies in the gap, 5 from either square, so neither piece gets it.
    p->SetTabs({Point2(5, 0), Point2(25, 10), Point2(0, 5), Point2(15, 0)}, true);

    Pieces out;
    p->SplitSubpaths(out.shapes);
    ASSERT_EQ(out.shapes.size(), 2);
    EXPECT_EQ(out.At(0)->tabs, (QVector<Point2>{{5, 0}, {0, 5}}));
    EXPECT_EQ(out.At(1)->tabs, (QVector<Point2>{{25, 10}}));
    EXPECT_TRUE(out.At(0)->editFlags & Shape::Edit_TabsAManual);
    EXPECT_EQ(p->tabs.size(), 4);

    // Automatic tabs are not copied; the pieces are marked for regeneration instead.
    p->SetTabsAuto(true);
    Pieces autoOut;
    p->SplitSubpaths(autoOut.shapes);
    ASSERT_EQ(autoOut.shapes.size(), 2);
    EXPECT_TRUE(autoOut.At(1)->tabs.isEmpty());
    EXPECT_TRUE(autoOut.At(1)->IsChanged());
}
