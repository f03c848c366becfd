/*
 * Exercises the steps that turn design shapes into ordered cutting work: spreading shapes over the
 * passes of their layer, linking shapes and passes in the plan's graph, and adapting settings to
 * device, preferences and project. Most tests fill a Batch, which flattens design shapes into one
 * CutPlan, and then run CutBuilder steps on that plan. Expansion has to come before linking,
 * because it files the shapes in the per-pass records that linking turns into nodes and waits.
 * Settings are looked up in the plan by priority and pass, since the steps work on the plan's
 * copies and not on the layers a test made. Tests of linking or numbering alone fill a CutPlan by
 * hand.
 */
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"

#include "JobFixtures.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The graph's nodes of the shapes (null where one has none), as the order pass checks them.
std::vector<ShapeLinkGraph::Node *> NodesOf(const ShapeLinkGraph &g, const std::vector<Shape *> &shapes)
{
    std::vector<ShapeLinkGraph::Node *> found;
    // Keeps one entry per shape, nulls included, so that Verify fails on a shape without a node
    // instead of passing over it.
    for (Shape *s : shapes)
        found.push_back(g.FindNode(s));
    return found;
}

using namespace jobtest;
using Graph = ShapeLinkGraph;

constexpr float kTol = 0.05f;

// Design shapes flattened into a plan, as a batch ready for expansion.
struct Batch
{
    CutPlan plan;
    // Owns the added shapes while the steps run on the plan. A test that hands them to a Project
    // must release them from here first.
    std::vector<std::unique_ptr<Shape>> design;

    void Add(std::unique_ptr<Shape> s)
    {
        // Flattening comes before the move, since s is null afterwards. The result is appended to
        // plan.output, so the first shape added is found at output[0].
        CutBuilder::FlattenShape(plan, {s.get()}, XForm::Identity, kTol);
        design.push_back(std::move(s));
    }
    // Finds the plan's setting for one pass of the layer with this priority. Tests give their
    // layers distinct priorities because the first match wins; a priority that no layer has gives
    // null.
    CutSetting *Copy(int priority, int pass) const
    {
        for (const auto &layer : plan.settingsByLayer)
            if (layer.first.priority == priority)
                return layer.second.at(pass);
        return nullptr;
    }
};

// The closed square is needed by both passes, so the flattened shape itself takes the scan pass
// and a clone takes the cut pass. The open square has nothing to fill and goes to the cut pass
// alone, without a clone.
TEST(SubLayers, ClosedShapesTakeEveryPassOpenOnesSkipFills)
{
    auto layer = Layer(2, 4, {CutType_Scan, CutType_Cut});
    Batch b;
    b.Add(Square(layer.get(), 0, 0, 5));
    b.Add(Square(layer.get(), 20, 0, 5, false));
    PathTree tree;
    CutBuilder::ExpandSubLayers(b.plan, &tree);

    CutSetting *scan = b.Copy(4, 0), *cut = b.Copy(4, 1);
    // The copy made for pass 1 carries that pass alone, as its primary, so subLayerNumber is what
    // still tells its place in the layer.
    EXPECT_EQ(cut->subLayers.size(), 1u);
    EXPECT_EQ(cut->Primary().type, CutType_Cut);
    EXPECT_EQ(cut->subLayerNumber, 1);
    ASSERT_EQ(b.plan.layerShapesOrder.size(), 2u);
    LayerShapes *first = b.plan.layerShapesOrder[0], *second = b.plan.layerShapesOrder[1];
    EXPECT_EQ(first->setting, scan);
    EXPECT_FALSE(first->lastSubLayer);
    EXPECT_EQ(second->setting, cut);
    EXPECT_TRUE(second->lastSubLayer);

    auto *closed = static_cast<PathShape *>(b.plan.output[0]);
    auto *open = static_cast<PathShape *>(b.plan.output[1]);
    // Records list shapes in batch order: the clone stands where its closed source stood, ahead of
    // the open square.
    ASSERT_EQ(first->shapes, std::vector<Shape *>{closed});
    ASSERT_EQ(second->shapes.size(), 2u);
    auto *clone = static_cast<PathShape *>(second->shapes[0]);
    EXPECT_NE(clone, closed);
    EXPECT_EQ(second->shapes[1], open);
    // Each shape points at the copy of the pass it is made in, and its fill flag follows that
    // pass: the same outline is a fill shape in the scan and a line in the cut.
    EXPECT_EQ(closed->cutSetting, scan);
    EXPECT_TRUE(closed->isFillShape());
    EXPECT_EQ(clone->cutSetting, cut);
    EXPECT_FALSE(clone->isFillShape());
    EXPECT_EQ(open->cutSetting, cut);
    EXPECT_FALSE(open->isFillShape());
    // The record can be followed both ways, from the clone to its source and from the source to
    // its clone.
    EXPECT_EQ(second->sourceOf.at(clone), closed);
    EXPECT_EQ(second->copyOf.at(closed), clone);

    // The graph: each cut shape waits for the scan pass, the cut pass for its shapes.
    CutBuilder::LinkLayerShapes(b.plan);
    // Linking rewrites the output record by record: {closed} from the scan, then {clone, open}
    // from the cut. Before it, the clone stood in the cut record only.
    EXPECT_EQ(b.plan.output, (std::vector<Shape *>{closed, clone, open}));
    EXPECT_TRUE(b.plan.looseShapes.empty());
    Graph &g = b.plan.linkGraph;
    // A node keyed by a setting stands for that pass being finished. It waits for the pass's own
    // shapes, and the shapes of the next pass wait for it.
    Graph::Node *scanDone = g.FindNode(scan), *cutDone = g.FindNode(cut);
    ASSERT_TRUE(scanDone && cutDone);
    EXPECT_EQ(scanDone->kind, Graph::SettingNode);
    EXPECT_TRUE(cutDone->prerequisites.count(scanDone));
    EXPECT_TRUE(scanDone->prerequisites.count(g.FindNode(closed)));
    for (Shape *s : {static_cast<Shape *>(clone), static_cast<Shape *>(open)}) {
        EXPECT_TRUE(g.FindNode(s)->prerequisites.count(scanDone));
        EXPECT_TRUE(cutDone->prerequisites.count(g.FindNode(s)));
    }
    QString error;
    EXPECT_TRUE(g.Verify(NodesOf(g, b.plan.output), &error)) << qPrintable(error);
}

// A record's pairs give each key the value it was last given, and no value to a key never
// given one.
TEST(SubLayers, RecordPairsGiveTheNewestValueOfAKey)
{
    PathShape a, b, c, d;
    ShapePairs pairs;
    EXPECT_THROW(pairs.at(&a), std::out_of_range);
    pairs.Add(&a, &b);
    pairs.Add(&c, &d);
    pairs.Add(&a, &c);
    EXPECT_EQ(pairs.at(&a), &c);
    EXPECT_EQ(pairs.at(&c), &d);
    // b was added as a value only, which does not make it a key.
    EXPECT_THROW(pairs.at(&b), std::out_of_range);
    // A repeated key is appended, not overwritten: three Adds over two keys leave three pairs, and
    // at(&a) answers with the later &c instead of &b.
    EXPECT_EQ(pairs.size(), 3u);
}

// A layer whose one pass is a cleanup pass offers its shape no pass to go to, so the shape ends up
// in no record, while the other layer's square is filed as usual.
TEST(SubLayers, ShapesWithoutAPassLeaveTheBatchAndEveryMap)
{
    auto cleanup = Layer(0, 0, {CutType_Cut});
    cleanup->subLayers[0].isCleanup = true;
    auto keep = Layer(1, 1);
    Batch b;
    b.Add(Square(cleanup.get(), 0, 0, 5));
    b.Add(Square(keep.get(), 0, 0, 9));
    PathTree tree;
    ASSERT_TRUE(tree.Build({b.plan.output.begin(), b.plan.output.end()}, false, false, true));
    // Read before the expansion empties the slot; afterwards the pointer serves just as a key for
    // the lookups. The slot becomes null instead of being erased, so the other shapes keep their
    // index.
    Shape *gone = b.plan.output[0];
    CutBuilder::ExpandSubLayers(b.plan, &tree);
    EXPECT_EQ(b.plan.output[0], nullptr);
    EXPECT_EQ(tree.NodeOf(gone), nullptr);
    EXPECT_EQ(b.plan.sourceOf.count(gone), 0u);
    EXPECT_EQ(b.plan.layerShapesOrder.size(), 1u);
}

// Pass 1 is switched off and pass 2 is told apart by its kerf. Once preparation has dropped pass
// 1, the kerfed pass moves from position 2 to position 1 in the list, so a copy looked up by
// position would be the wrong one in the second batch.
TEST(SubLayers, LaterBatchesFindTheSameCopyAfterDisabledPassesGo)
{
    auto layer = Layer(0, 3, {CutType_Scan, CutType_Cut, CutType_Cut});
    layer->subLayers[1].suboutput = false;
    layer->subLayers[2].kerf = 0.2f;
    Batch b;
    b.Add(Square(layer.get(), 0, 0, 5));
    CutBuilder::ExpandSubLayers(b.plan, nullptr);
    // Kept from the first batch and compared by address later: the second batch must reuse this
    // copy, not make another.
    CutSetting *last = b.Copy(3, 2);
    CutBuilder::PrepareLayerSettings(b.plan, nullptr, nullptr, nullptr);
    // Three passes less the disabled one leave two in the copy of pass 0.
    EXPECT_EQ(b.Copy(3, 0)->subLayers.size(), 2u);
    // Without this the first batch's records would be counted among the second's, which are
    // expected to be exactly two.
    b.plan.ClearLayerShapes();

    // Second batch: the kerfed cut pass still comes out on the copy of pass 2.
    b.plan.orderedShapes = std::move(b.plan.output);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly before the next
    // shape is added.
    b.plan.output.clear();
    b.Add(Square(layer.get(), 30, 0, 5));
    Shape *next = b.plan.output.back();
    CutBuilder::ExpandSubLayers(b.plan, nullptr);
    ASSERT_EQ(b.plan.layerShapesOrder.size(), 2u);
    EXPECT_EQ(b.plan.layerShapesOrder[1]->setting, last);
    EXPECT_TRUE(b.plan.layerShapesOrder[1]->lastSubLayer);
    EXPECT_EQ(next->cutSetting, b.Copy(3, 0));
    EXPECT_FLOAT_EQ(last->Primary().kerf, 0.2f);
    CutBuilder::LinkLayerShapes(b.plan);
    // The cut pass follows the scan pass across the removed one.
    EXPECT_TRUE(b.plan.linkGraph.FindNode(last)->prerequisites.count(
        b.plan.linkGraph.FindNode(b.Copy(3, 0))));
}

// Three squares lie inside one another around the origin, added from the outside in, and a fourth
// lies apart. Output order alone would therefore cut the outer ones first.
TEST(SubLayers, InnerShapesComeBeforeTheShapesAroundThem)
{
    auto layer = Layer(0, 0);
    Batch b;
    b.Add(Square(layer.get(), 0, 0, 20));
    b.Add(Square(layer.get(), 0, 0, 10));
    b.Add(Square(layer.get(), 0, 0, 5));
    b.Add(Square(layer.get(), 100, 0, 5));
    CutBuilder::ExpandSubLayers(b.plan, nullptr);
    CutBuilder::LinkLayerShapes(b.plan);
    b.Copy(0, 0)->needsNesting = true; // an inner-to-outer cut layer
    PathTree tree;
    ASSERT_TRUE(CutBuilder::LinkNesting(b.plan, tree, true));
    Graph &g = b.plan.linkGraph;
    const std::vector<Shape *> &out = b.plan.output;
    // Looks at direct links only; a wait that runs through a third shape does not count.
    auto waitsFor = [&](int a, int c) {
        return g.FindNode(out[size_t(a)])->prerequisites.count(g.FindNode(out[size_t(c)])) > 0;
    };
    EXPECT_TRUE(waitsFor(0, 1));
    EXPECT_TRUE(waitsFor(1, 2));
    // Shape 0 already waits for 2 by way of 1, so nesting links a shape just to the ones directly
    // inside it.
    EXPECT_FALSE(waitsFor(0, 2));
    EXPECT_EQ(g.FindNode(out[3])->prerequisites.size(), 0u);
    QString error;
    EXPECT_TRUE(g.Verify(NodesOf(g, out), &error)) << qPrintable(error);
}

TEST(SubLayers, PreparationAdaptsCopiesToTheDevice)
{
    // Three device switches go in and three expected values come out; an expected 0 means that
    // preparation cleared the value.
    struct Case
    {
        const char *name;
        int type;
        bool galvo;
        bool powerScale;
        bool floodFill;
        float minPower;
        float anglePerPass;
        // Compared for scan rows only. On cut rows the check expects the flag to stay true as set
        // below, whatever stands here.
        bool flood;
    } cases[] = {
        {"G-code cut: no minimum power, no angle step", CutType_Cut, false, false, true, 0, 0, false},
        {"power-scaling controller keeps minimum power", CutType_Cut, false, true, true, 20, 0, false},
        {"galvo keeps the angle step", CutType_Scan, true, false, true, 0, 30, true},
        {"no flood fill on the device", CutType_Scan, true, false, false, 0, 30, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = Layer(0, 0, {c.type});
        // Each case starts from the same pass values, so a difference in the result comes from the
        // device or the pass type.
        layer->subLayers[0].anglePerPass = 30;
        layer->subLayers[0].floodFill = true;
        layer->subLayers[0].leadIn = true;
        layer->subLayers[0].startDelay = 2;
        Batch b;
        b.Add(Square(layer.get(), 0, 0, 5));
        JobProtocolInfo device;
        device.isGalvo = c.galvo;
        device.supportsPowerScale = c.powerScale;
        device.supportsFloodFill = c.floodFill;
        CutBuilder::PrepareLayerSettings(b.plan, &device, nullptr, nullptr);
        const SubLayer &p = b.Copy(0, 0)->Primary();
        EXPECT_FLOAT_EQ(p.minPower, c.minPower);
        EXPECT_FLOAT_EQ(p.anglePerPass, c.anglePerPass);
        EXPECT_EQ(p.floodFill, c.type == CutType_Scan ? c.flood : true);
        EXPECT_TRUE(b.Copy(0, 0)->manualTabs);
        // Lead-ins and delays belong to line passes only.
        EXPECT_EQ(p.leadIn, c.type == CutType_Cut);
        EXPECT_FLOAT_EQ(p.startDelay, c.type == CutType_Cut ? 2.0f : 0.0f);
    }
}

TEST(SubLayers, PreparationForImagesSimpleModeAndAllPassesOff)
{
    auto grey = Layer(0, 0, {CutType_Image});
    grey->ditherMode = Dither_Grayscale;
    grey->subLayers[0].useDotCorrection = true;
    grey->subLayers[0].scanOpt = 2;
    auto off = Layer(1, 1, {CutType_Cut, CutType_Cut});
    off->subLayers[0].suboutput = false;
    off->subLayers[1].suboutput = false;
    off->subLayers[0].overcut = 1;
    Batch b;
    b.Add(Square(grey.get(), 0, 0, 5));
    b.Add(Square(off.get(), 0, 0, 5));
    JobProtocolInfo device;
    CutBuilder::PrepareLayerSettings(b.plan, &device, nullptr, nullptr);
    // This reference points into the copy's pass list and is read before the second preparation
    // below, because preparation can remove passes.
    const SubLayer &g = b.Copy(0, 0)->Primary();
    EXPECT_FALSE(g.useDotCorrection);
    EXPECT_EQ(g.scanOpt, 0);
    Prefs prefs;
    // The same plan is prepared a second time, now with preferences, so the overcut of 1 set above
    // is cleared by simple mode.
    prefs.SimpleMode = true;
    CutBuilder::PrepareLayerSettings(b.plan, &device, &prefs, nullptr);
    // A copy whose passes are all off keeps one, so it always has a primary.
    CutSetting *o = b.Copy(1, 0);
    ASSERT_EQ(o->subLayers.size(), 1u);
    // The pass that is kept stays switched off; keeping it does not turn it into output.
    EXPECT_FALSE(o->Primary().suboutput);
    EXPECT_FLOAT_EQ(o->Primary().overcut, 0.0f); // simple mode
}

TEST(SubLayers, PassReductionAndPriorityNumbering)
{
    struct Case
    {
        // The expected count is how often the full series of angles repeats, not how many turns it
        // makes: 3 x 240 makes two turns (720 degrees) but visits three distinct angles, so the
        // series runs once. With 8 x 90, four angles come round twice, which gives 2.
        int passes;
        float angle;
        int expected;
    } cases[] = {
        {8, 90, 2},     // 0, 90, 180, 270 twice
        {3, 100, 1},    // no whole turn
        {6, 60, 1},     // six distinct angles once
        {4, 180, 2},    // 0, 180 twice
        {3, 240, 1},    // 0, 240, 120: three distinct angles
        {11, 360, 11},  // the same angle every time
        {5, 0, 5},      // no angle step
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.passes << " x " << c.angle);
        CutPlan plan;
        CutSetting *s = plan.AddCutSetting(Layer(0, 0, {CutType_Scan}));
        s->Primary().numPasses = c.passes;
        s->Primary().anglePerPass = c.angle;
        CutBuilder::ReducePasses(plan);
        EXPECT_EQ(s->Primary().numPasses, c.expected);
    }
    CutPlan slices;
    CutSetting *img = slices.AddCutSetting(Layer(0, 0, {CutType_Image}));
    img->ditherMode = Dither_3DSlice;
    // Unlike the scan rows above, a 3D-slice image drops from 4 passes to 1 without the test
    // setting an angle step.
    img->Primary().numPasses = 4;
    CutBuilder::ReducePasses(slices);
    EXPECT_EQ(img->Primary().numPasses, 1);

    CutPlan plan;
    // Distinct priorities become 0, 1, 2 without gaps and equal ones share a number, so both fives
    // turn into 0. The settings themselves stay in the order they were added.
    for (int p : {5, 9, 5, 12})
        plan.AddCutSetting(Layer(0, p));
    CutBuilder::RenumberPriorities(plan);
    std::vector<int> got;
    for (CutSetting *s : plan.cutSettings)
        got.push_back(s->priority);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 0, 2}));
}

// Both layers have tabs enabled and the same overcut, so the one difference is that a shape of the
// first really carries a tab. Enabling tabs on a layer is not enough to lose the overcut.
TEST(SubLayers, LayersWithTabbedShapesLoseTheirOvercut)
{
    auto tabbed = Layer(0, 0);
    auto plain = Layer(1, 1);
    for (CutSetting *cs : {tabbed.get(), plain.get()}) {
        cs->Primary().overcut = 1.5f;
        cs->SetTabsEnabled(true);
        cs->CommitTabSettings(false);
    }
    Project project;
    auto withTab = Rect(tabbed.get(), 0, 0, 10, 10);
    withTab->SetTabs({{5, 0}}, true);
    Batch b;
    b.Add(Rect(plain.get(), 30, 0, 10, 10));
    // Flattened without Batch::Add, because this shape goes to the project and not into the
    // batch's design list.
    CutBuilder::FlattenShape(b.plan, {withTab.get()}, XForm::Identity, kTol);
    project.AddShape(withTab.release(), false);
    project.AddShape(b.design.back().release(), false);
    // The pointers were released above, so this drops empty entries and deletes no shape that the
    // project now holds.
    b.design.clear();

    Prefs prefs;
    CutBuilder::PrepareLayerSettings(b.plan, nullptr, &prefs, &project);
    // The answers are filed under the design layer, whereas the overcut is changed on the plan's
    // copy.
    EXPECT_TRUE(b.plan.layerHasTabs.at(tabbed.get()));
    EXPECT_FALSE(b.plan.layerHasTabs.at(plain.get()));
    EXPECT_FLOAT_EQ(b.Copy(0, 0)->Primary().overcut, 0.0f);
    EXPECT_FLOAT_EQ(b.Copy(1, 0)->Primary().overcut, 1.5f);
}

// A tabbed shape counts inside a group and among shapes of other layers; a layer whose
// shapes are not in the design gets no answer at all.
TEST(SubLayers, TabbedLayersAreFoundInGroupsAndAbsentLayersStayUnanswered)
{
    auto grouped = Layer(0, 0);
    auto plain = Layer(1, 1);
    auto absent = Layer(2, 2);
    for (CutSetting *cs : {grouped.get(), plain.get(), absent.get()}) {
        cs->SetTabsEnabled(true);
        cs->CommitTabSettings(false);
    }
    auto before = Rect(plain.get(), 30, 0, 10, 10);
    auto inGroup = Rect(grouped.get(), 0, 0, 10, 10);
    inGroup->SetTabs({{5, 0}}, true);
    auto after = Rect(plain.get(), 50, 0, 10, 10);
    // Flattened into the plan but not added to the project, so its layer has a setting to prepare
    // and no design shape to judge it by.
    auto missing = Rect(absent.get(), 70, 0, 10, 10);
    Batch b;
    CutBuilder::FlattenShape(b.plan, {before.get(), inGroup.get(), after.get(), missing.get()},
                             XForm::Identity, kTol);
    Project project;
    project.AddShape(before.release(), false);
    auto *group = new GroupShape;
    group->AddChild(inGroup.release(), false);
    project.AddShape(group, false);
    project.AddShape(after.release(), false);

    Prefs prefs;
    CutBuilder::PrepareLayerSettings(b.plan, nullptr, &prefs, &project);
    EXPECT_TRUE(b.plan.layerHasTabs.at(grouped.get()));
    EXPECT_FALSE(b.plan.layerHasTabs.at(plain.get()));
    // Tests for a missing entry, which is a different result from the false stored for the plain
    // layer.
    EXPECT_EQ(b.plan.layerHasTabs.count(absent.get()), 0u);
}

TEST(SubLayers, GroupRecordsLinkTheirMembers)
{
    CutPlan plan;
    CutSetting *scan = plan.AddCutSetting(Layer(0, 0, {CutType_Scan}));
    CutSetting *cut = plan.AddCutSetting(Layer(0, 0, {CutType_Cut}));
    cut->subLayerNumber = 1;
    // Files both settings as passes 0 and 1 of one layer; this is what lets linking see that the
    // cut follows the scan.
    plan.settingsByLayer[{0, nullptr}] = {{0, scan}, {1, cut}};
    auto *group = new GroupShape;
    Shape *m1 = Square(scan, 0, 0, 1).release();
    Shape *m2 = Square(scan, 5, 0, 1).release();
    group->AddChild(m1, false);
    group->AddChild(m2, false);
    // The record holds the group alone. Linking has to reach its members, because they get the
    // nodes and the group gets none.
    plan.LayerShapesFor(scan, false).shapes.push_back(group);
    Shape *line = Square(cut, 0, 0, 3).release();
    plan.LayerShapesFor(cut, true).shapes.push_back(line);
    plan.output = {group, line};

    CutBuilder::LinkLayerShapes(plan);
    EXPECT_EQ(plan.output, (std::vector<Shape *>{group, line}));
    ShapeLinkGraph &g = plan.linkGraph;
    EXPECT_EQ(g.FindNode(group), nullptr);
    for (Shape *m : {m1, m2})
        EXPECT_TRUE(g.FindNode(scan)->prerequisites.count(g.FindNode(m)));
    // The line thus waits for both members indirectly, through the node of the scan pass.
    EXPECT_TRUE(g.FindNode(line)->prerequisites.count(g.FindNode(scan)));
    EXPECT_TRUE(plan.looseShapes.empty());
}

TEST(SubLayers, APassWaitsForTheNearestEarlierPassWithShapes)
{
    CutPlan plan;
    CutSetting *first = plan.AddCutSetting(Layer(0, 0, {CutType_Scan}));
    CutSetting *second = plan.AddCutSetting(Layer(0, 0, {CutType_Cut}));
    CutSetting *third = plan.AddCutSetting(Layer(0, 0, {CutType_Cut}));
    second->subLayerNumber = 1;
    third->subLayerNumber = 2;
    plan.settingsByLayer[{0, nullptr}] = {{0, first}, {1, second}, {2, third}};
    // Pass 0 got shapes in this batch, pass 1 none.
    Shape *fill = Square(first, 0, 0, 1).release();
    plan.LayerShapesFor(first, false).shapes.push_back(fill);
    Shape *line = Square(third, 0, 0, 3).release();
    plan.LayerShapesFor(third, true).shapes.push_back(line);
    plan.output = {fill, line};

    CutBuilder::LinkLayerShapes(plan);
    ShapeLinkGraph &g = plan.linkGraph;
    // A pass without a record gets no node, so the third pass must reach back over it to the
    // first; a link to the empty pass would lose the order.
    EXPECT_EQ(g.FindNode(second), nullptr);
    EXPECT_TRUE(g.FindNode(third)->prerequisites.count(g.FindNode(first)));
    EXPECT_TRUE(g.FindNode(line)->prerequisites.count(g.FindNode(first)));

    // Without any earlier pass in the batch, the pass waits for none.
    CutPlan alone;
    CutSetting *a0 = alone.AddCutSetting(Layer(0, 0, {CutType_Scan}));
    CutSetting *a1 = alone.AddCutSetting(Layer(0, 0, {CutType_Cut}));
    a1->subLayerNumber = 1;
    // Pass 0 is known to the layer but has no shapes here, so neither it nor a wait for it may
    // appear in the graph.
    alone.settingsByLayer[{0, nullptr}] = {{0, a0}, {1, a1}};
    Shape *open = Square(a1, 0, 0, 3, false).release();
    alone.LayerShapesFor(a1, true).shapes.push_back(open);
    alone.output = {open};
    CutBuilder::LinkLayerShapes(alone);
    EXPECT_EQ(alone.linkGraph.FindNode(a0), nullptr);
    EXPECT_TRUE(alone.linkGraph.FindNode(open)->prerequisites.empty());
}

} // namespace
