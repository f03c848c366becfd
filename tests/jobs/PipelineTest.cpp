/*
 * Drives the job builder from its small helpers up to complete builds. The early tests call single
 * CutBuilder functions with hand-set options. One test then runs the steps of a batch itself, in
 * the order FlattenShape, SetLayerFlags, BuildBatch, and the remaining ones let Build do the whole
 * job. Design shapes and layers belong to the test, while the built shapes are read from
 * plan.output, where cutSetting tells which kind of pass made them.
 */
#include "core/document/CutSetting.h"
#include "core/document/ProjectSettings.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "JobFixtures.h"
#include "jobs/JobProtocolInfo.h"

#include <gtest/gtest.h>

// A rank is the place of a sort key, and the result lists group as 0, layer as 1 and priority as
// 2. For ranks 1, 0, -1 the layer comes first, then the group, and the negative priority is
// dropped, giving {1, 0}. A rank of 3 lies past the last place and is dropped too, so 2, 3, 0
// gives {2, 0}. Equal ranks all stay, in the order group, layer, priority.
TEST(Pipeline, FirstPassStagesFollowTheRanks)
{
    struct Case { int group, layer, priority; std::vector<int> stages; } cases[] = {
        {1, 0, -1, {1, 0}}, {0, 0, 1, {0, 1, 2}}, {-1, -1, -1, {}}, {2, 3, 0, {2, 0}},
        {0, 0, 0, {0, 1, 2}}};
    for (const Case &c : cases) {
        OptimizationSettings o;
        o.byGroup = c.group;
        o.byLayer = c.layer;
        o.byPriority = c.priority;
        EXPECT_EQ(CutBuilder::FirstPassStages(o), c.stages) << c.group << c.layer << c.priority;
    }
}

TEST(Pipeline, FlagsAndDirections)
{
    OptimizationSettings o;
    o.byDirection = o.innerToOuter = o.reduceTravel = o.hideBacklash = true;
    o.reduceDirChanges = o.optimalEntryPoint = o.chooseCorners = o.allowReverse = true;
    // 0x1C is bits 2, 3 and 4. The score pass value 0x1FD holds these same bits and adds bit 0 and
    // bits 5 to 8, while bit 1 stays clear even with all eight options above switched on.
    EXPECT_EQ(CutBuilder::FirstPassFlags(o), 0x1C);
    EXPECT_EQ(CutBuilder::ScorePassFlags(o), 0x1FD);
    OptimizationSettings none;
    // Cleared by hand so that the expected zero does not hang on the defaults of these three
    // options.
    none.innerToOuter = none.reduceTravel = none.allowReverse = false;
    EXPECT_EQ(CutBuilder::ScorePassFlags(none), 0);
    // Indexed by the order direction. Values 3 and 4 both give {1, 0}.
    const Point2 dirs[] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}, {1, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(CutBuilder::OrderDirection(i).x, dirs[i].x) << i;
        EXPECT_EQ(CutBuilder::OrderDirection(i).y, dirs[i].y) << i;
    }
}

TEST(Pipeline, LayerFlagsKeepRepeatsOnlyForGalvoByLayerAndFindNestingNeeds)
{
    JobProtocolInfo galvo;
    galvo.isGalvo = true;
    // The repeat of 3 survives only in the second row, which has both a galvo protocol and a layer
    // rank of 0 or more. A null protocol is accepted and brings the repeat down to 1, as does a
    // rank of -1.
    struct Case { const JobProtocolInfo *protocol; int byLayer; int repeat; } cases[] = {
        {nullptr, 0, 1}, {&galvo, 0, 3}, {&galvo, -1, 1}};
    for (const Case &c : cases) {
        CutPlan plan;
        // The plan takes over the layer and hands back a plain pointer, which is valid only as
        // long as the plan lives.
        CutSetting *cut = plan.AddCutSetting(jobtest::Layer(0, 0, {CutType_Cut}));
        CutSetting *fill = plan.AddCutSetting(jobtest::Layer(1, 1, {CutType_Scan}));
        cut->globalRepeat = fill->globalRepeat = 3;
        const bool any = CutBuilder::SetLayerFlags(plan, c.protocol, c.byLayer);
        EXPECT_EQ(cut->globalRepeat, c.repeat);
        EXPECT_FALSE(cut->needsNesting);  // no kerf, no inner-to-outer
        EXPECT_FALSE(fill->needsNesting); // merged, no flood fill
        EXPECT_FALSE(any);
        // Kerf on the cut layer is enough to require nesting. The second call on the same plan
        // must work the flag out again, and the return value turns true as soon as one layer needs
        // it.
        cut->Primary().kerf = 0.1f;
        EXPECT_TRUE(CutBuilder::SetLayerFlags(plan, c.protocol, c.byLayer));
        EXPECT_TRUE(cut->needsNesting);
    }
}

// A batch is a run of neighbours with the same orderGroup. The groups 0, 0, 1, 1, 0 change twice
// and so make three batches: the last shape does not rejoin the first run. An empty list still
// counts as one batch.
TEST(Pipeline, BatchesSplitWhereOrderGroupsChange)
{
    std::vector<std::unique_ptr<PathShape>> owned;
    std::vector<Shape *> pending;
    EXPECT_EQ(CutBuilder::CountBatches(pending), 1);
    for (int g : {0, 0, 1, 1, 0}) {
        owned.push_back(std::make_unique<PathShape>());
        owned.back()->orderGroup = g;
        pending.push_back(owned.back().get());
    }
    EXPECT_EQ(CutBuilder::CountBatches(pending), 3);
}

#include "core/shapes/PathTree.h"
#include "jobs/LayerOutput.h"

// Four flattened squares go in and three shapes come out, because the two squares on the scan
// layer become a single fill shape.
TEST(Pipeline, ABatchOfLineFillOffsetAndNestedLayersBuildsItsLayerOutput)
{
    auto line = jobtest::Layer(0, 0, {CutType_Cut});
    auto fill = jobtest::Layer(1, 1, {CutType_Scan});
    auto offset = jobtest::Layer(2, 2, {CutType_Offset});
    // The squares are given by half their side, so the outer fill square is 10 high and an
    // interval of 0.5 puts 20 scan lines across it.
    fill->Primary().interval = 0.5f;
    fill->Primary().scanOpt = 0;
    offset->Primary().interval = 1.0f;
    line->Primary().kerf = 0.1f; // needs the tree
    CutPlan plan;
    std::vector<std::unique_ptr<Shape>> design;
    // Flattens the shape first and then stores it. Moving the unique_ptr leaves the shape at the
    // same address, so pointers to it stay good while design lives.
    auto add = [&](std::unique_ptr<PathShape> s) {
        CutBuilder::FlattenShape(plan, {s.get()}, XForm::Identity, 0.05f);
        design.push_back(std::move(s));
    };
    add(jobtest::Square(line.get(), 0, 0, 5));
    add(jobtest::Square(fill.get(), 20, 0, 5));
    add(jobtest::Square(fill.get(), 20, 0, 2)); // a hole of the fill
    add(jobtest::Square(offset.get(), 40, 0, 5));
    // Has to run before BuildBatch, which takes the result as its needsTree argument.
    const bool needsTree = CutBuilder::SetLayerFlags(plan, nullptr, 0);
    EXPECT_TRUE(needsTree);
    LayerOutputContext ctx;
    PathTree tree;
    QString error;
    ASSERT_TRUE(CutBuilder::BuildBatch(plan, ctx, nullptr, nullptr, true, needsTree, tree, &error))
        << error.toStdString();
    ASSERT_EQ(plan.output.size(), 3u);
    int cuts = 0, scans = 0, rings = 0;
    for (Shape *s : plan.output) {
        // The unchecked cast relies on the design holding paths only. With a bitmap in it, the
        // type would have to be tested first.
        auto *p = static_cast<PathShape *>(s);
        const int type = p->cutSetting->Primary().type;
        if (type == CutType_Cut) {
            ++cuts;
            EXPECT_EQ(p->verts.size(), 4);
        } else if (type == CutType_Scan) {
            ++scans;
            EXPECT_TRUE(p->isFillShape());
            // 20 lines over the outline, the ones through the hole split in two
            EXPECT_GT(p->prims.size(), 20);
        } else if (type == CutType_Offset) {
            ++rings;
            EXPECT_TRUE(p->jobMarks & PathShape::Mark_OffsetFill);
        }
        // Each shape put in the output must also have its node in the link graph.
        EXPECT_TRUE(plan.linkGraph.FindNode(p));
    }
    // With one scan and one ring checked below, a sum of 3 leaves exactly one cut, and no shape of
    // another type can hide in the output.
    EXPECT_EQ(cuts + scans + rings, 3);
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(rings, 1);
}

TEST(Pipeline, AWholeBuildOrdersLineFillAndOffsetLayersIntoTheOutput)
{
    auto line = jobtest::Layer(0, 0, {CutType_Cut});
    auto fill = jobtest::Layer(1, 1, {CutType_Scan});
    auto offset = jobtest::Layer(2, 2, {CutType_Offset});
    fill->Primary().interval = 0.5f;
    fill->Primary().scanOpt = 0;
    offset->Primary().interval = 1.0f;
    std::vector<std::unique_ptr<PathShape>> design;
    // The offset square enters first but must leave last, and the outer line square enters before
    // the inner one, so keeping the input order would fail the checks below.
    design.push_back(jobtest::Square(offset.get(), 40, 0, 5));
    design.push_back(jobtest::Square(line.get(), 0, 0, 5));
    design.push_back(jobtest::Square(fill.get(), 20, 0, 5));
    design.push_back(jobtest::Square(line.get(), 0, 0, 2)); // inside the other line
    QVector<Shape *> shapes;
    for (auto &s : design)
        shapes.append(s.get());

    CutPlan plan;
    plan.SetOption(CutPlan::OptimizeOrder, true);
    OptimizationSettings opt; // by layer, then priority; inner to outer
    JobBuildContext context;
    // The context holds only a pointer, so the settings must outlive each Build call that uses it.
    context.optimization = &opt;
    context.workSize = {100, 100};
    QString error;
    ASSERT_TRUE(CutBuilder::Build(plan, shapes, {0, 0}, context, XForm::Identity, &error))
        << error.toStdString();
    EXPECT_FALSE(plan.cancelled);
    ASSERT_EQ(plan.output.size(), 4u);
    // Ordered by layer: the two line paths (inner first), then the fill scan, then the rings.
    auto typeOf = [](Shape *s) { return s->cutSetting->Primary().type; };
    EXPECT_EQ(typeOf(plan.output[0]), CutType_Cut);
    EXPECT_EQ(typeOf(plan.output[1]), CutType_Cut);
    // The inner square is 4 wide and the outer one 10, so the width shows which of the two was put
    // first.
    EXPECT_LT(plan.output[0]->Bounds().width, plan.output[1]->Bounds().width);
    EXPECT_EQ(typeOf(plan.output[2]), CutType_Scan);
    EXPECT_TRUE(static_cast<PathShape *>(plan.output[2])->isFillShape());
    EXPECT_EQ(typeOf(plan.output[3]), CutType_Offset);
    // Every plan setting is down to one pass, priorities renumbered from 0.
    for (CutSetting *s : plan.cutSettings)
        EXPECT_EQ(s->subLayers.size(), 1u);

    // An empty list builds an empty output without a question or a cancel.
    CutPlan empty;
    ASSERT_TRUE(CutBuilder::Build(empty, {}, {0, 0}, context, XForm::Identity, &error));
    EXPECT_TRUE(empty.output.empty());
    EXPECT_FALSE(empty.cancelled);
}

#include "core/shapes/BitmapShape.h"
#include "jobs/Preflight.h"

#include <QImage>

namespace {

struct ContinueUi : PreflightUi
{
    int asked = 0;
    // Counts the question, then returns 0, the index of the "Continue" button.
    int Ask(const PreflightQuestion &) override { return ++asked, 0; }
    void SelectProblemShapes(const QString &, const std::vector<Shape *> &,
                             const std::vector<Shape *> &) override {}
};

// A whole build of the design with the default optimisation and the open-fill question
// answered "Continue".
bool BuildDesign(CutPlan &plan, const std::vector<Shape *> &design, QString &error,
                 int *questions = nullptr)
{
    // The context points at these locals, so it is good only for the Build call in this function.
    ContinueUi ui;
    OptimizationSettings opt;
    JobBuildContext context;
    context.optimization = &opt;
    context.ui = &ui;
    context.workSize = {100, 100};
    plan.SetOption(CutPlan::OptimizeOrder, true);
    const QVector<Shape *> shapes(design.begin(), design.end());
    // Build's result is kept until the end so that the question count is handed back for a failed
    // build too.
    const bool ok = CutBuilder::Build(plan, shapes, {0, 0}, context, XForm::Identity, &error);
    if (questions)
        *questions = ui.asked;
    return ok;
}

std::unique_ptr<BitmapShape> BlackBitmap(CutSetting *layer, float x)
{
    const QImage img = jobtest::BlackImage(10, 10);
    auto b = std::make_unique<BitmapShape>();
    // ASSERT_TRUE cannot be used here, since it returns without a value and this function returns
    // a pointer.
    EXPECT_TRUE(b->SetImage(img, false, false, false));
    b->cutSetting = layer;
    b->Translate({x, 0.0f});
    return b;
}

} // namespace

// A pass that ends up with no shapes (never given any, switched off, or whose fill came
// out empty) must not hold back the passes after it.
TEST(Pipeline, PassesWithoutOutputDoNotHoldBackTheLaterPasses)
{
    // One layer with two passes and one outline. In each row the first pass yields nothing and the
    // second is a cut that must still come out. Only the open path raises a question, because it
    // is set to fill but not closed.
    struct Case
    {
        const char *what;
        std::initializer_list<int> passes;
        bool firstOff;
        std::vector<std::vector<Point2>> outline;
        bool closed;
        int questions;
    };
    const std::vector<std::vector<Point2>> square = {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
    const Case cases[] = {
        {"open path on scan and cut", {CutType_Scan, CutType_Cut}, false,
         {{{0, 0}, {10, 0}, {10, 10}}}, false, 1},
        {"first of two passes off", {CutType_Cut, CutType_Cut}, true, square, true, 0},
        {"too thin for a scan line", {CutType_Scan, CutType_Cut}, false,
         {{{0, 0.1f}, {10, 0.1f}, {10, 0.3f}, {0, 0.3f}}}, true, 0},
        {"offset of no area", {CutType_Offset, CutType_Cut}, false, {{{0, 0}, {10, 0}}}, true,
         0},
    };
    for (const Case &c : cases) {
        auto layer = jobtest::Layer(0, 0, c.passes);
        for (SubLayer &sub : layer->subLayers) {
            // The thin outline runs from y 0.1 to 0.3. At an interval of 1 it fits between two
            // scan lines, which leaves the scan pass empty without any error.
            sub.interval = 1.0f;
            sub.scanOpt = 0;
            sub.overscan = false;
        }
        if (c.firstOff)
            layer->subLayers[0].suboutput = false;
        // Layer and path are declared before the plan and so are destroyed after it, which keeps
        // the plan's pointers to its sources good to the end.
        auto path = jobtest::Path(layer.get(), c.outline, c.closed);
        CutPlan plan;
        QString error;
        int questions = 0;
        ASSERT_TRUE(BuildDesign(plan, {path.get()}, error, &questions))
            << c.what << ": " << error.toStdString();
        EXPECT_EQ(questions, c.questions) << c.what;
        EXPECT_FALSE(plan.cancelled) << c.what;
        // A single shape is left: the empty pass adds nothing, and the cut is neither lost nor
        // doubled.
        ASSERT_EQ(plan.output.size(), 1u) << c.what;
        EXPECT_EQ(plan.output[0]->cutSetting->Primary().type, CutType_Cut) << c.what;
    }
}

// Layers of equal priority (every layer of a project that never set them) keep their own
// settings, whichever shape comes first.
TEST(Pipeline, ACutAndAnImageLayerOfEqualPriorityBuildInEitherOrder)
{
    for (bool imageFirst : {false, true}) {
        // Both layers have index 0 and priority 0, so neither number can tell them apart. The
        // checks on source below prove that each built shape kept the settings of its own layer.
        auto cut = jobtest::Layer(0, 0, {CutType_Cut});
        auto image = jobtest::Layer(0, 0, {CutType_Image});
        image->ditherMode = Dither_Threshold;
        // 25.4 dots per inch is one dot per millimetre.
        image->dpi = 25.4f;
        image->Primary().overscan = false;
        auto square = jobtest::Square(cut.get(), 50, 50, 5);
        auto bitmap = BlackBitmap(image.get(), 20.0f);
        std::vector<Shape *> design = {square.get(), bitmap.get()};
        if (imageFirst)
            std::swap(design[0], design[1]);
        CutPlan plan;
        QString error;
        ASSERT_TRUE(BuildDesign(plan, design, error)) << imageFirst << ": " << error.toStdString();
        ASSERT_EQ(plan.output.size(), 2u) << imageFirst;
        int cuts = 0, scans = 0;
        for (Shape *s : plan.output) {
            // The image layer must come out as a path too. This check is fatal because the casts
            // below depend on it.
            ASSERT_EQ(s->Type(), Shape::Type_Path) << imageFirst;
            const CutSetting *cs = s->cutSetting;
            if (cs->Primary().type == CutType_Cut) {
                ++cuts;
                EXPECT_EQ(cs->source, cut.get());
                EXPECT_EQ(static_cast<PathShape *>(s)->verts.size(), 4);
            } else if (cs->Primary().type == CutType_Image) {
                ++scans;
                EXPECT_EQ(cs->source, image.get());
                EXPECT_GT(static_cast<PathShape *>(s)->prims.size(), 0);
            }
        }
        EXPECT_EQ(cuts, 1) << imageFirst;
        EXPECT_EQ(scans, 1) << imageFirst;
        // One plan setting for each layer: equal priorities must not merge the two.
        EXPECT_EQ(plan.cutSettings.size(), 2u) << imageFirst;
    }
}

// A layer that cannot be engraved stops the build with its message; the shapes built so far
// stay with the plan, which frees them.
TEST(Pipeline, ARefusedLayerStopsTheBuildAndLeavesItsShapesToThePlan)
{
    auto cut = jobtest::Layer(0, 0, {CutType_Cut});
    auto fill = jobtest::Layer(1, 1, {CutType_Scan});
    // A zero interval makes the fill impossible to build, and this is what the error text must
    // name.
    fill->Primary().interval = 0.0f;
    fill->Primary().scanOpt = 0;
    auto a = jobtest::Square(cut.get(), 0, 0, 5);
    auto b = jobtest::Square(fill.get(), 20, 0, 5);
    OptimizationSettings opt;
    opt.byLayer = -1; // one batch for both layers
    JobBuildContext context;
    context.optimization = &opt;
    // No ui is set in the context, so questions in the builds below get their default answer.
    CutPlan plan;
    QString error;
    EXPECT_FALSE(CutBuilder::Build(plan, {a.get(), b.get()}, {0, 0}, context, XForm::Identity,
                                   &error));
    EXPECT_TRUE(plan.cancelled);
    EXPECT_TRUE(error.contains(QStringLiteral("line interval"))) << error.toStdString();
    EXPECT_EQ(plan.output.size(), 2u);

    // The same when the layer checks are answered "No" (the default without a user).
    fill->Primary().interval = 1.0f;
    // The interval is valid again, so the stop now has to come from the layer check: a lead-in of
    // zero length gives one warning, and the default answer to it is to stop.
    cut->Primary().leadIn = true;
    cut->Primary().leadLength = 0.0f;
    // A fresh plan, since the first one already has cancelled set and shapes in its output.
    CutPlan refused;
    EXPECT_FALSE(CutBuilder::Build(refused, {a.get(), b.get()}, {0, 0}, context,
                                   XForm::Identity, &error));
    EXPECT_TRUE(refused.cancelled);
    EXPECT_EQ(refused.warnings.size(), 1);
    EXPECT_EQ(refused.output.size(), 2u);
}
