#include "PathFixtures.h"

#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/TabGenerator.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pathtest;

namespace {

// A project made current for the test, holding its shapes on one cut layer with tabs on.
class TabLayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layer.manualTabs = false;
        layer.SetTabsEnabled(true);
    }

    PathShape *Add(std::unique_ptr<PathShape> p)
    {
        PathShape *raw = p.release();
        raw->cutSetting = &layer;
        project.AddShape(raw, false);
        return raw;
    }
    PathShape *Square(float x0, float y0, float side)
    {
        return Add(Polyline({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}},
                            true));
    }
    void Rules(bool useSpacing, float spacing, int count, bool limitMax = false, int maxCount = -1)
    {
        layer.tabsUseSpacing = useSpacing;
        layer.tabSpacing = spacing;
        layer.tabCount = count;
        layer.limitMaxTabs = limitMax;
        layer.tabCountMax = maxCount;
        layer.changed = true;
    }

    Project project;
    CutSetting layer;
    kxtest::ScopedProject scope{&project};
};

// Point at distance d along the counter-clockwise square of side 25 from (0, 0).
Point2 OnSquare25(float d)
{
    const int side = int(d / 25.0f);
    const float r = d - 25.0f * float(side);
    switch (side) {
    case 0: return {r, 0};
    case 1: return {25, r};
    case 2: return {25 - r, 25};
    default: return {0, 25 - r};
    }
}

void ExpectTabsAt(const QVector<Point2> &tabs, const std::vector<float> &along)
{
    ASSERT_EQ(tabs.size(), int(along.size()));
    for (int i = 0; i < tabs.size(); ++i) {
        const Point2 want = OnSquare25(along[size_t(i)]);
        EXPECT_NEAR(tabs[i].x, want.x, 1e-3f) << "tab " << i;
        EXPECT_NEAR(tabs[i].y, want.y, 1e-3f) << "tab " << i;
    }
}

} // namespace

TEST_F(TabLayer, RulesPlaceTabsAlongA100mmOutline)
{
    const struct {
        const char *name;
        bool useSpacing;
        float spacing;
        int count;
        bool limitMax;
        int maxCount;
        std::vector<float> along;
    } cases[] = {
        {"count 4", false, 50, 4, false, -1, {12.5f, 37.5f, 62.5f, 87.5f}},
        {"spacing 30", true, 30, -1, false, -1, {0, 30, 60, 90}},
        {"spacing 30 capped at 2", true, 30, 2, true, 2, {25, 75}},
        {"spacing 30 at least 5", true, 30, 5, false, -1, {10, 30, 50, 70, 90}},
        {"spacing 30 at least 2", true, 30, 2, false, -1, {0, 30, 60, 90}},
        {"cap without count", true, 30, -1, true, -1, {0, 30, 60, 90}},
        {"spacing 25 ends at the start", true, 25, -1, false, -1, {0, 25, 50, 75}},
        {"spacing above the length", true, 150, -1, false, -1, {0}},
        {"spacing 0", true, 0, 4, false, -1, {}},
        {"count 0", false, 30, 0, false, -1, {}},
        {"count -1", false, 30, -1, false, -1, {}},
    };
    PathShape *sq = Square(0, 0, 25);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sq->tabs = {Point2(1, 1)}; // stale points never survive a regeneration
        Rules(c.useSpacing, c.spacing, c.count, c.limitMax, c.maxCount);
        ExpectTabsAt(sq->EffectiveTabs(false, false), c.along);
        EXPECT_FALSE(sq->IsChanged());
        EXPECT_FALSE(layer.changed);
        EXPECT_FALSE(sq->ActiveTabsManual());
    }
}

TEST_F(TabLayer, TabsAreStoredInLocalCoordinates)
{
    // The same square placed by its own transform inside a moved group.
    auto *group = new GroupShape;
    project.AddShape(group, false);
    auto p = Polyline({{0, 0}, {25, 0}, {25, 25}, {0, 25}}, true);
    p->cutSetting = &layer;
    p->xform = XForm(0, 1, -1, 0, 40, 0); // quarter turn
    group->AddChild(p.release(), false);
    group->xform = XForm(1, 0, 0, 1, 5, 7);
    Rules(false, 0, 4);
    auto *child = static_cast<Shape *>(group->children.head);
    ExpectTabsAt(child->EffectiveTabs(false, false), {12.5f, 37.5f, 62.5f, 87.5f});
}

TEST_F(TabLayer, LazyRegenerationFollowsTheChangedFlags)
{
    PathShape *a = Square(0, 0, 25);
    PathShape *b = Square(100, 0, 25);
    Rules(false, 0, 4);
    EXPECT_EQ(a->EffectiveTabs(false, false).size(), 4);
    EXPECT_EQ(b->tabs.size(), 4); // the whole layer at once
    EXPECT_FALSE(b->IsChanged());

    // New rules without the layer's changed flag: nothing is recomputed yet.
    layer.tabCount = 2;
    layer.changed = false;
    EXPECT_EQ(a->EffectiveTabs(false, false).size(), 4);
    // Another shape's change raises the layer flag: every shape regenerates.
    b->MarkChanged();
    EXPECT_EQ(a->EffectiveTabs(false, false).size(), 2);
    EXPECT_EQ(b->tabs.size(), 2);
}

TEST_F(TabLayer, LayersWithoutCutsOrWithTabsOffGiveNothing)
{
    PathShape *sq = Square(0, 0, 25);
    Rules(false, 0, 4);
    ASSERT_EQ(sq->EffectiveTabs(false, false).size(), 4);

    layer.SetTabsEnabled(false);
    EXPECT_TRUE(sq->EffectiveTabs(false, false).isEmpty());
    EXPECT_EQ(sq->EffectiveTabs(false, true).size(), 4);
    layer.SetTabsEnabled(true);

    layer.Primary().type = CutType_Scan;
    EXPECT_TRUE(sq->EffectiveTabs(false, true).isEmpty());
    layer.CommitTabSettings(false); // saved rules in use: tabs again
    EXPECT_EQ(sq->EffectiveTabs(false, false).size(), 4);
}

TEST_F(TabLayer, InnerOutlinesAreSkippedWhenAsked)
{
    PathShape *outer = Square(0, 0, 25);
    PathShape *inner = Square(10, 10, 5);
    PathShape *apart = Square(100, 0, 5);
    // One path with an outer and an inner run.
    PathShape *both = Add(MakePath({V(200, 0), V(225, 0), V(225, 25), V(200, 25), V(210, 10),
                                    V(215, 10), V(215, 15), V(210, 15)},
                                   {L(0, 1), L(1, 2), L(2, 3), L(3, 0), L(4, 5), L(5, 6),
                                    L(6, 7), L(7, 4)}));
    Rules(false, 0, 4);
    layer.skipInnerTabs = true;
    EXPECT_EQ(outer->EffectiveTabs(false, false).size(), 4);
    EXPECT_TRUE(inner->tabs.isEmpty());
    EXPECT_FALSE(inner->IsChanged());
    EXPECT_EQ(apart->tabs.size(), 4);
    ASSERT_EQ(both->tabs.size(), 4);
    for (const Point2 &t : both->tabs)
        EXPECT_TRUE(t.x == 200 || t.x == 225 || t.y == 0 || t.y == 25) << t.x << "," << t.y;

    layer.skipInnerTabs = false;
    layer.changed = true;
    outer->EffectiveTabs(false, false);
    EXPECT_EQ(inner->tabs.size(), 4);
    EXPECT_EQ(both->tabs.size(), 8);
}

TEST_F(TabLayer, DegenerateOutlinesEndWithoutTabs)
{
    PathShape *empty = Add(std::make_unique<PathShape>());
    PathShape *point = Add(MakePath({V(3, 3), V(3, 3)}, {L(0, 1)}));
    PathShape *sq = Square(0, 0, 25);
    for (bool spacing : {false, true}) {
        Rules(spacing, 0.0001f, 4);
        EXPECT_TRUE(empty->EffectiveTabs(false, false).isEmpty());
        if (!spacing) {
            EXPECT_TRUE(point->tabs.isEmpty()); // fixed count on a zero length
        }
        EXPECT_LE(point->tabs.size(), 1);
    }
    // A spacing too small to move along the outline in float still ends.
    Rules(true, 1e-9f, -1);
    const QVector<Point2> many = sq->EffectiveTabs(false, false);
    EXPECT_LE(many.size(), TabGenerator::MaxTabsPerOutline);
    EXPECT_GT(many.size(), 0);
}

TEST_F(TabLayer, ManualListsAreSnappedNotRegenerated)
{
    layer.manualTabs = true;
    PathShape *sq = Square(0, 0, 25);
    PathShape *none = Square(100, 0, 25);
    none->SetTabs({}, true);
    sq->SetTabs({Point2(10, 0.2f), Point2(60, 60)}, true);
    sq->MarkChanged();
    const QVector<Point2> got = sq->EffectiveTabs(false, false);
    ASSERT_EQ(got.size(), 1);
    EXPECT_NEAR(got[0].y, 0.0f, 1e-5f);
    EXPECT_TRUE(sq->ActiveTabsManual());

    none->MarkChanged();
    EXPECT_TRUE(none->EffectiveTabs(false, false).isEmpty());
    EXPECT_FALSE(none->IsChanged());

    // The layer switching to automatic turns the list automatic on the next read.
    layer.manualTabs = false;
    Rules(false, 0, 4);
    EXPECT_EQ(sq->EffectiveTabs(false, false).size(), 4);
    EXPECT_FALSE(sq->ActiveTabsManual());
}

TEST_F(TabLayer, ListBPairsWithTheSavedRules)
{
    PathShape *sq = Square(0, 0, 25);
    Rules(false, 0, 4);
    ASSERT_EQ(sq->EffectiveTabs(false, false).size(), 4);

    layer.CommitTabSettings(false); // saved: count 4
    sq->SelectTabList(true, true);
    Rules(false, 0, 2);             // live: count 2; generation reads the saved copy
    EXPECT_EQ(sq->EffectiveTabs(false, false).size(), 4);
    EXPECT_EQ(sq->altTabs.size(), 4);

    // The writer's read: list A for this call only.
    sq->tabs = {Point2(5, 0)};
    sq->SetTabsAuto(false); // makes list B manual
    EXPECT_EQ(sq->EffectiveTabs(true, true).size(), 4);
    EXPECT_TRUE(sq->UsesTabListB());

    DefaultCutSettingValues(&layer);
    sq->SelectTabList(false, false);
    layer.changed = true;
    EXPECT_EQ(sq->EffectiveTabs(false, false).size(), 2);
}

TEST(TabPlacement, ShapesWithoutLayerOrProjectAreLeftAlone)
{
    auto p = Polyline({{0, 0}, {10, 0}}, false);
    p->tabs = {Point2(5, 0)};
    p->SetActiveTabsManual(false);
    p->MarkChanged();
    EXPECT_EQ(p->EffectiveTabs(false, false).size(), 1);
    EXPECT_FALSE(p->IsChanged());
    p->RegenerateAutoTabs();
    EXPECT_EQ(p->tabs.size(), 1);
}

TEST_F(TabLayer, InnerMeansInsideTheOutlineNotJustItsBox)
{
    // An L-shaped outline; one square in its notch (inside its box only), one in its foot,
    // one at the far corner of a large frame around everything.
    Add(Polyline({{0, 0}, {100, 0}, {100, 20}, {20, 20}, {20, 100}, {0, 100}}, true));
    PathShape *notch = Square(60, 60, 10);
    PathShape *foot = Square(80, 5, 10);
    PathShape *frame = Add(Polyline({{-50, -50}, {1000, -50}, {1000, 1000}, {-50, 1000}}, true));
    PathShape *corner = Square(985, 985, 10);
    Rules(false, 0, 4);
    layer.skipInnerTabs = true;
    notch->EffectiveTabs(false, false);
    EXPECT_TRUE(notch->tabs.isEmpty()); // inside the frame
    EXPECT_TRUE(foot->tabs.isEmpty());
    EXPECT_TRUE(corner->tabs.isEmpty());

    // Without the frame, the notch square lies outside the L and keeps its tabs.
    project.RemoveShape(frame, false);
    delete frame;
    layer.changed = true;
    notch->EffectiveTabs(false, false);
    EXPECT_EQ(notch->tabs.size(), 4);
    EXPECT_TRUE(foot->tabs.isEmpty());
    EXPECT_EQ(corner->tabs.size(), 4);
}
