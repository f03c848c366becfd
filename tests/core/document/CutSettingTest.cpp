/*
 * The tests check CutSetting in memory, without any files: its defaults, how it copies, its frozen
 * tab rules, its rotation between runs and the comparison that yields field ids. A setting holds a
 * list of sub-layers, the first being the primary, and points to a LayerInfo record that is either
 * its own or shared. Much of the copying and resetting depends on that ownership, so several tests
 * set up a shared record by hand. The rest of the state is changed directly through public fields,
 * which leaves derived values such as tabsSummary stale until they are updated.
 */
#include "core/document/CutSetting.h"

#include <gtest/gtest.h>
#include <cmath>
#include <memory>

TEST(CutSetting, NewSettingHasDefaults)
{
    CutSetting cs;
    ASSERT_EQ(cs.subLayers.size(), 1u);
    EXPECT_EQ(cs.Primary().type, CutType_Cut);
    EXPECT_EQ(cs.priority, 0);
    EXPECT_EQ(cs.globalRepeat, 1);
    EXPECT_EQ(cs.ditherMode, Dither_Stucki);
    EXPECT_FLOAT_EQ(cs.dpi, 254.0f);
    EXPECT_EQ(cs.tabCount, -1);
    EXPECT_EQ(cs.tabCountMax, -1);
    EXPECT_TRUE(cs.manualTabs);
    EXPECT_FLOAT_EQ(cs.tabSize, 0.5f);
    EXPECT_FLOAT_EQ(cs.tabSpacing, 50.0f);
    // A new setting counts as changed but has no snapshot of its tab rules yet.
    EXPECT_TRUE(cs.changed);
    EXPECT_FALSE(cs.tabSnapshotValid);
    EXPECT_EQ(cs.useCount, 0);
    ASSERT_NE(cs.layer, nullptr);
    // Without SetLayer a setting has a private record, with index 0 and no valid colour.
    EXPECT_TRUE(cs.layer->owned);
    EXPECT_EQ(cs.layer->index, 0);
    EXPECT_FALSE(cs.layer->color.isValid());
    EXPECT_FLOAT_EQ(cs.Primary().speed, 100.0f);
    EXPECT_EQ(cs.Primary().frequency, 20000);
    EXPECT_EQ(cs.Primary().leadStyle, 1);
}

TEST(CutSetting, CopyKeepsSharedRecordAndDuplicatesOwnedOne)
{
    LayerInfo shared;
    // Marks the record as not belonging to a setting. It lives on the stack here, so a setting
    // that deleted it would crash. It is also declared before the settings that point to it, and
    // so outlives them.
    shared.owned = false;
    shared.index = 7;
    shared.useCount = 3;
    CutSetting a;
    a.SetLayer(&shared);
    a.name = "C07";
    a.priority = 4;
    a.useCount = 3;
    {
        CutSetting copy(a);
        EXPECT_EQ(copy.layer, &shared);
        EXPECT_EQ(copy.name, "C07");
        EXPECT_EQ(copy.priority, 4);
        // The use count belongs to the one setting and isn't copied.
        EXPECT_EQ(copy.useCount, 0);
    }
    EXPECT_EQ(shared.index, 7); // still alive after the copy is gone

    CutSetting b;
    b.layer->index = 12;
    b.layer->color = QColor(1, 2, 3);
    b.layer->name = "x";
    b.layer->useCount = 5;
    CutSetting c;
    // Assignment has to duplicate an owned record. Sharing the pointer would give it two owners
    // and delete it twice.
    c = b;
    EXPECT_NE(c.layer, b.layer);
    EXPECT_EQ(c.layer->index, 12);
    EXPECT_EQ(c.layer->color, QColor(1, 2, 3));
    EXPECT_EQ(c.layer->name, "x");
    EXPECT_EQ(c.layer->useCount, 0);
}

TEST(CutSetting, CopyFromAndCloneSelectSubLayers)
{
    CutSetting three;
    three.subLayers.resize(3);
    three.subLayers[1].type = CutType_Scan;
    three.subLayers[1].speed = 222.0f;
    three.subLayers[2].type = CutType_Offset;
    three.subLayers[2].tabsEnabled = true;
    three.globalRepeat = 3;

    CutSetting target;
    target.name = "keep";
    target.priority = 9;
    // Sub-layer 1 becomes the target's sole sub-layer, and so its primary. Setting-wide values
    // such as globalRepeat come along, while the target keeps its own name and priority.
    target.CopyFrom(three, 1);
    ASSERT_EQ(target.subLayers.size(), 1u);
    EXPECT_EQ(target.Primary().type, CutType_Scan);
    EXPECT_FLOAT_EQ(target.Primary().speed, 222.0f);
    EXPECT_EQ(target.globalRepeat, 3);
    EXPECT_EQ(target.name, "keep");
    EXPECT_EQ(target.priority, 9);

    // There is no sub-layer 5 among three, so the target gets a default primary instead of keeping
    // the scan from before.
    target.CopyFrom(three, 5);
    ASSERT_EQ(target.subLayers.size(), 1u);
    EXPECT_EQ(target.Primary().type, CutType_Cut);
    EXPECT_FLOAT_EQ(target.Primary().speed, 100.0f);

    // Clone hands over a new object that the caller must delete. It remembers the number of the
    // sub-layer it was made from, and its summary flag follows that sub-layer's tabs.
    std::unique_ptr<CutSetting> clone(three.Clone(2));
    ASSERT_EQ(clone->subLayers.size(), 1u);
    EXPECT_EQ(clone->Primary().type, CutType_Offset);
    EXPECT_EQ(clone->subLayerNumber, 2);
    EXPECT_TRUE(clone->tabsSummary);
}

TEST(CutSetting, TabSnapshotCommitAndReset)
{
    CutSetting cs;
    cs.manualTabs = false;
    cs.tabSize = 1.25f;
    cs.tabsUseSpacing = false;
    cs.tabCount = 4;
    cs.tabCountMax = 8;
    cs.limitMaxTabs = true;
    cs.tabSpacing = 12.0f;
    cs.skipInnerTabs = true;
    cs.tabCutPower = 30.0f;
    // Cleared so that the check below shows the snapshot setting it again.
    cs.changed = false;

    cs.SnapshotTabRules(false);
    const CutSetting::TabSnapshot &s = cs.tabSnapshot;
    EXPECT_FALSE(s.tabsEnabled); // no sub-layer has tabs and not forced
    EXPECT_FALSE(s.manualTabs);
    EXPECT_FLOAT_EQ(s.tabSize, 1.25f);
    EXPECT_FALSE(s.tabsUseSpacing);
    EXPECT_EQ(s.tabCount, 4);
    EXPECT_EQ(s.tabCountMax, 8);
    EXPECT_TRUE(s.limitMaxTabs);
    EXPECT_FLOAT_EQ(s.tabSpacing, 12.0f);
    EXPECT_TRUE(s.skipInnerTabs);
    EXPECT_FLOAT_EQ(s.tabCutPower, 30.0f);
    EXPECT_TRUE(cs.tabSnapshotValid);
    EXPECT_TRUE(cs.changed);

    // The argument forces tabs on in the snapshot although no sub-layer has them.
    cs.SnapshotTabRules(true);
    EXPECT_TRUE(cs.tabSnapshot.tabsEnabled);
    cs.subLayers.resize(2);
    cs.subLayers[1].tabsEnabled = true;
    cs.SnapshotTabRules(false);
    EXPECT_TRUE(cs.tabSnapshot.tabsEnabled); // from the second sub-layer
    EXPECT_TRUE(cs.AnyTabsEnabled());
    EXPECT_FALSE(cs.tabsSummary); // only SetTabsEnabled / UpdateTabsEnabled change it

    // Puts the snapshot's own fields back to their defaults as well as marking it invalid.
    cs.ResetTabRulesSnapshot();
    EXPECT_FALSE(cs.tabSnapshotValid);
    EXPECT_TRUE(cs.tabSnapshot.manualTabs);
    EXPECT_FLOAT_EQ(cs.tabSnapshot.tabSize, 0.5f);
    EXPECT_EQ(cs.tabSnapshot.tabCount, -1);
    EXPECT_FALSE(cs.tabSnapshot.tabsEnabled);
    EXPECT_EQ(cs.tabCount, 4); // live rules untouched
}

TEST(CutSetting, ResetKeepsNameAndRecord)
{
    LayerInfo shared;
    shared.owned = false;
    CutSetting cs;
    cs.SetLayer(&shared);
    cs.name = "C07";
    cs.useCount = 2;
    cs.subLayers.resize(3);
    cs.priority = 5;
    cs.dpi = 100.0f;
    cs.CommitTabSettings(true);
    // What identifies the setting stays: name, record and use count. The rest goes back: three
    // sub-layers to one, priority 5 to 0 and dpi 100 to 254.
    cs.ResetToDefaults();
    EXPECT_EQ(cs.name, "C07");
    EXPECT_EQ(cs.layer, &shared);
    EXPECT_EQ(cs.useCount, 2);
    EXPECT_EQ(cs.subLayers.size(), 1u);
    EXPECT_EQ(cs.priority, 0);
    EXPECT_FLOAT_EQ(cs.dpi, 254.0f);
    EXPECT_FALSE(cs.tabSnapshotValid);
}

TEST(CutSetting, KindQueriesAndNames)
{
    CutSetting cs;
    cs.subLayers.resize(2);
    cs.subLayers[1].type = CutType_Scan;
    // Output is off for this sub-layer, yet the queries below still count it as a fill.
    cs.subLayers[1].suboutput = false;
    EXPECT_TRUE(cs.HasFill());
    EXPECT_TRUE(cs.HasScan());
    EXPECT_TRUE(cs.HasCutSubLayer());
    EXPECT_FALSE(cs.HasOffsetFill());
    EXPECT_FALSE(cs.IsToolLayer());
    // The type of the primary alone is enough to make it a tool layer; the scan sub-layer is still
    // there.
    cs.Primary().type = CutType_Tool;
    EXPECT_TRUE(cs.IsToolLayer());
    EXPECT_EQ(cs.TypeName(), "Tool");
    cs.Primary().type = CutType_ScanCut;
    EXPECT_EQ(cs.TypeName(), "");
    EXPECT_EQ(CutTypeName(3), "");
    EXPECT_EQ(CutTypeName(0), "Line");
    EXPECT_EQ(DitherModeName(13), "");
    EXPECT_EQ(DitherModeName(11), "Dot Mode");
    // Names are case sensitive. An unknown one gives 0, so the result alone doesn't reveal a
    // failed lookup.
    EXPECT_EQ(DitherModeFromName("stucki"), 0);
    EXPECT_EQ(DitherModeFromName("Stucki"), 4);
}

TEST(CutSetting, AutoRotationAdvancesOnlyQualifyingScans)
{
    CutSetting cs;
    SubLayer &scan = cs.Primary();
    scan.type = CutType_Scan;
    scan.autoRotate = true;
    scan.numPasses = 3;
    scan.anglePerPass = 15.0f;
    EXPECT_TRUE(cs.AdvanceAutoRotation());
    // One call turns by passes times angle, 3 * 15 = 45 degrees, so two calls add up to 90.
    EXPECT_TRUE(cs.AdvanceAutoRotation());
    EXPECT_FLOAT_EQ(cs.Primary().accumulatedRotation, 90.0f);

    // A setting without output must not turn, so the angle stays at 90.
    cs.doOutput = false;
    EXPECT_FALSE(cs.HasAutoRotatingFill());
    EXPECT_FALSE(cs.AdvanceAutoRotation());
    EXPECT_FLOAT_EQ(cs.Primary().accumulatedRotation, 90.0f);

    cs.doOutput = true;
    cs.Primary().anglePerPass = 0.0f;
    EXPECT_FALSE(cs.AdvanceAutoRotation());
}

TEST(CutSetting, DiffFieldIds)
{
    using Edit = void (*)(CutSetting &r, CutSetting &x);
    // The edit gets both settings: r is the one asked for the differences and x the one it is
    // compared with. The ids are in the order in which they must be returned.
    struct Case { const char *what; Edit edit; std::vector<int> ids; };
    const Case cases[] = {
        {"equal but bookkeeping", [](CutSetting &r, CutSetting &x) {
             // None of these four fields takes part in the comparison.
             r.priority = 3; x.useCount = 4; r.tabSnapshotValid = true; r.changed = false; }, {}},
        {"cellsPerInch", [](CutSetting &, CutSetting &x) { x.cellsPerInch = 10; }, {46}},
        {"speed", [](CutSetting &, CutSetting &x) { x.Primary().speed = 1; }, {8}},
        {"name and speed", [](CutSetting &, CutSetting &x) {
             x.name = "n"; x.Primary().speed = 1; }, {1, 8}},
        {"perfLen drops minPower", [](CutSetting &, CutSetting &x) {
             // A different perfLen gives 46, and the id 2 for minPower is then missing although
             // that differs too.
             x.Primary().perfLen = 3; x.Primary().minPower = 1; }, {46}},
        {"isCleanup in place", [](CutSetting &, CutSetting &x) {
             // Here the id 2 for minPower stays in the list and 46 follows it.
             x.Primary().minPower = 1; x.Primary().isCleanup = true; }, {2, 46}},
        {"sub-layer count", [](CutSetting &r, CutSetting &x) {
             // Different counts put 46 ahead of even the name's id 1, with 55 at the end.
             r.subLayers.resize(2); x.subLayers.resize(3); x.name = "n"; }, {46, 1, 55}},
        {"clear-all request", [](CutSetting &r, CutSetting &) { r.clearAllTabs = true; }, {49}},
        {"clear-all on the other", [](CutSetting &, CutSetting &x) { x.clearAllTabs = true; }, {}},
        {"tab geometry once", [](CutSetting &, CutSetting &x) {
             // Two fields share the id 48, which must be listed just once.
             x.tabSize = 2; x.tabSpacing = 3; }, {48}},
        {"NaN differs", [](CutSetting &r, CutSetting &x) {
             // NaN is unequal even to itself, so giving both sides the same value still counts as
             // a difference.
             r.Primary().minPower = x.Primary().minPower = std::nanf(""); }, {2}},
    };
    for (const Case &c : cases) {
        CutSetting r, x;
        c.edit(r, x);
        EXPECT_EQ(r.DiffFieldIds(x), c.ids) << c.what;
    }
}
