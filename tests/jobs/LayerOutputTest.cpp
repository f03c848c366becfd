/*
 * Runs the layer output stage on small hand-built plans and checks the shapes, link graph nodes
 * and repeat lists it leaves behind. A test adds layers and shapes to a fixture, adjusts the
 * settings, runs the stage, then reads the same layer lists again, which by then hold the results
 * instead of the inputs. Source shapes have to be in both the layer's list and the link graph
 * before the run. Expected counts follow from round sizes: mostly 10 mm squares scanned at 1 mm.
 */
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "JobFixtures.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/LayerOutput.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A plan with one layer record per setting; the records' shapes are handed over to the
// plan's output after the stage so that the plan frees them.
struct Fixture
{
    CutPlan plan;
    QSet<GroupShape *> groups;
    LayerOutputContext ctx;
    QString error;

    // The body runs before the members are destroyed, so the shapes reach the plan's output while
    // the plan still exists. This also covers a test that an ASSERT ends early.
    ~Fixture() { Collect(); }

    // The index doubles as the priority, so layers added in rising order also rank in that order.
    // Only the first sublayer gets the 1 mm interval and has overscan off; a test using a second
    // one sets it up itself.
    CutSetting *AddLayer(int index, std::initializer_list<int> types)
    {
        CutSetting *cs = plan.AddCutSetting(jobtest::Layer(index, index, types));
        cs->Primary().interval = 1.0f;
        cs->Primary().overscan = false;
        return cs;
    }
    PathShape *AddSquare(CutSetting *cs, float cx, float cy, float half)
    {
        // Ownership leaves the smart pointer here. The raw pointer sits in the layer's list until
        // Collect passes it on.
        PathShape *p = jobtest::Square(cs, cx, cy, half).release();
        plan.LayerShapesFor(cs, true).shapes.push_back(p);
        plan.linkGraph.AddNode(p, ShapeLinkGraph::ShapeNode);
        return p;
    }
    bool Run() { return CutBuilder::BuildLayerOutput(plan, ctx, groups, nullptr, &error); }
    std::vector<Shape *> &List(CutSetting *cs) { return plan.LayerShapesFor(cs, true).shapes; }
    void Collect()
    {
        for (LayerShapes *ls : plan.layerShapesOrder) {
            for (Shape *s : ls->shapes)
                if (s)
                    plan.output.push_back(s);
            // Emptying the list leaves each shape listed in one place and makes a second Collect
            // harmless.
            ls->shapes.clear();
        }
    }
};

PathShape *AsPath(Shape *s)
{
    // Gives null for a shape of another type, so tests assert on the result where the type itself
    // is in question.
    return dynamic_cast<PathShape *>(s);
}

// Prims of a single scan of a square at one angle, for comparing passes against.
int SinglePassPrims(float angle)
{
    Fixture f;
    CutSetting *cs = f.AddLayer(0, {CutType_Scan});
    cs->Primary().angle = angle;
    f.AddSquare(cs, 0, 0, 5);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function returning int.
    EXPECT_TRUE(f.Run()) << f.error.toStdString();
    return AsPath(f.List(cs).at(0))->prims.size();
}

} // namespace

TEST(LayerOutput, ReverseIntervalTableIsReadOnItsLines)
{
    DeviceProfile profile;
    profile.ReverseIntervalCompensation = true;
    profile.ReverseIntervals = {{100, 0.1f, 0.2f}, {200, 0.3f, 0.4f}};
    // Between rows the values are interpolated: 150 lies halfway, so the shift is (0.1 + 0.3) / 2
    // = 0.2. Outside the table the nearest line is extended: at 300 the shift is 0.3 + 0.2 = 0.5,
    // at 50 it is 0.1 - 0.1 = 0.
    struct Case { float speed, shift, adjust; } cases[] = {
        {150, 0.2f, 0.3f}, {300, 0.5f, 0.6f}, {50, 0.0f, 0.1f}, {100, 0.1f, 0.2f}};
    for (const Case &c : cases) {
        const ReverseIntervalValue r = ReverseIntervalAt(&profile, c.speed);
        EXPECT_NEAR(r.lineShift, c.shift, 1e-5) << c.speed;
        EXPECT_NEAR(r.startAdjust, c.adjust, 1e-5) << c.speed;
    }
    // The table stays filled, so the zero comes from the switch alone. A null profile gives zero
    // as well.
    profile.ReverseIntervalCompensation = false;
    EXPECT_EQ(ReverseIntervalAt(&profile, 150).lineShift, 0.0f);
    EXPECT_EQ(ReverseIntervalAt(nullptr, 150).startAdjust, 0.0f);
}

TEST(LayerOutput, LineShapesPassAndFillsBecomeScanPathsInTheirSlot)
{
    Fixture f;
    CutSetting *line = f.AddLayer(0, {CutType_Cut});
    CutSetting *scan = f.AddLayer(1, {CutType_Scan});
    PathShape *cut = f.AddSquare(line, 0, 0, 5);
    PathShape *fill = f.AddSquare(scan, 20, 0, 5);
    fill->cutOrderPriority = 7;
    fill->orderNumber = 3;
    ASSERT_TRUE(f.Run()) << f.error.toStdString();
    ASSERT_EQ(f.List(line).size(), 1u);
    // Compares pointers: a cut shape has to come through as the same object, not as a copy.
    EXPECT_EQ(f.List(line)[0], cut);
    ASSERT_EQ(f.List(scan).size(), 1u);
    PathShape *out = AsPath(f.List(scan)[0]);
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->isFillShape());
    EXPECT_EQ(out->cutSetting, scan);
    EXPECT_EQ(out->cutOrderPriority, 7);
    EXPECT_EQ(out->orderNumber, 3);
    EXPECT_GE(out->prims.size(), 9); // ten lines 1 mm apart over 10 mm
    EXPECT_TRUE(f.plan.linkGraph.FindNode(out));
    // One node for the cut shape and one for the scan path; the node of the filled source must be
    // gone.
    EXPECT_EQ(f.plan.linkGraph.NodeCount(), 2);
}

TEST(LayerOutput, AnglePassesAppendAndRepeatsAreFiledUnderTheFirstOutput)
{
    const int one = SinglePassPrims(0);
    Fixture f;
    CutSetting *cs = f.AddLayer(0, {CutType_Scan});
    // Eight passes in steps of 90 degrees take only four different headings, 0, 90, 180 and 270,
    // and the expected result is four scans' worth of prims. A square gives the same count at each
    // heading, so one reference count serves.
    cs->Primary().numPasses = 8;
    cs->Primary().anglePerPass = 90;
    cs->globalRepeat = 3;
    f.AddSquare(cs, 0, 0, 5);
    ASSERT_TRUE(f.Run()) << f.error.toStdString();
    ASSERT_EQ(f.List(cs).size(), 1u);
    Shape *first = f.List(cs)[0];
    EXPECT_EQ(AsPath(first)->prims.size(), 4 * one);
    ASSERT_EQ(f.plan.repeatOutputs.count(first), 1u);
    const RepeatOutputs &rep = *f.plan.repeatOutputs.find(first)->second;
    // Three repeats are the listed output plus two more filed under it.
    ASSERT_EQ(rep.shapes.size(), 2u);
    EXPECT_EQ(AsPath(rep.shapes[0])->prims.size(), 4 * one);
}

TEST(LayerOutput, SeparateCrossHatchShapesFollowTheMainScan)
{
    Fixture f;
    JobProtocolInfo dsp; // neither G-code nor galvo
    f.ctx.protocol = &dsp;
    CutSetting *cs = f.AddLayer(0, {CutType_Scan});
    cs->Primary().crossHatch = true;
    cs->globalRepeat = 2;
    f.AddSquare(cs, 0, 0, 5);
    ASSERT_TRUE(f.Run()) << f.error.toStdString();
    // repeat 0: main then its cross-hatch; repeat 1's outputs are filed under the latter
    ASSERT_EQ(f.List(cs).size(), 3u);
    Shape *main = f.List(cs)[0];
    Shape *hatch = f.List(cs)[1];
    ASSERT_TRUE(f.plan.linkGraph.FindNode(hatch));
    // The prerequisite is what keeps the cross-hatch behind its main scan when the order is chosen
    // later.
    EXPECT_EQ(f.plan.linkGraph.FindNode(hatch)->prerequisites.count(f.plan.linkGraph.FindNode(main)), 1u);
    EXPECT_EQ(f.plan.repeatOutputs.count(main), 0u);
    EXPECT_EQ(f.plan.repeatOutputs.count(hatch), 1u);

    Fixture g; // G-code: the cross-hatch is appended to the main scan
    JobProtocolInfo gcode;
    gcode.isGCode = true;
    g.ctx.protocol = &gcode;
    CutSetting *gs = g.AddLayer(0, {CutType_Scan});
    gs->Primary().crossHatch = true;
    g.AddSquare(gs, 0, 0, 5);
    ASSERT_TRUE(g.Run());
    EXPECT_EQ(g.List(gs).size(), 1u);
}

TEST(LayerOutput, MirroredDeviceTurnsTheScanAngle)
{
    Fixture f;
    DeviceProfile profile;
    profile.MirrorY = true;
    f.ctx.profile = &profile;
    CutSetting *cs = f.AddLayer(0, {CutType_Scan});
    cs->Primary().angle = 30;
    f.AddSquare(cs, 0, 0, 5);
    ASSERT_TRUE(f.Run());
    // The expected angle is half a turn from the one set: 30 - 180 = -150.
    EXPECT_NEAR(AsPath(f.List(cs).at(0))->scanAngle, -150.0f, 1e-3);
}

TEST(LayerOutput, OffsetFillMakesInwardRingsOrNothing)
{
    Fixture f;
    CutSetting *cs = f.AddLayer(0, {CutType_Offset});
    PathShape *src = f.AddSquare(cs, 0, 0, 5);
    // Three points on one line, closed, enclose nothing.
    PathShape *flat = jobtest::Path(cs, {{{20, 0}, {25, 0}, {30, 0}}}, true).release();
    f.List(cs).push_back(flat); // no area: no ring at all
    f.plan.linkGraph.AddNode(flat, ShapeLinkGraph::ShapeNode);
    (void)src;
    ASSERT_TRUE(f.Run()) << f.error.toStdString();
    ASSERT_EQ(f.List(cs).size(), 1u);
    PathShape *out = AsPath(f.List(cs)[0]);
    ASSERT_TRUE(out);
    EXPECT_FALSE(out->isFillShape());
    EXPECT_TRUE(out->jobMarks & PathShape::Mark_OffsetFill);
    const Rect2 b = out->Bounds();
    EXPECT_NEAR(b.width, 10.0f, 0.05f); // the outline, then rings one interval apart
    // Twelve vertices are three rings of four corners; at 1 mm spacing, half widths of 5, 4, 3, 2
    // and 1 fit.
    EXPECT_GE(out->verts.size(), 12);    // several rings
    EXPECT_EQ(f.plan.linkGraph.NodeCount(), 1);
}

TEST(LayerOutput, SettingsThatCannotBeScannedAreRefused)
{
    // Each case spoils one value. NAN is listed because every ordered comparison with it is false,
    // so a plain "below or equal to 0" test would let it through.
    struct Case { int type; float interval; float speed; } cases[] = {
        {CutType_Scan, 0.0f, 100}, {CutType_Scan, -1.0f, 100}, {CutType_Offset, 0.0f, 100},
        {CutType_Scan, 0.1f, 0.0f}, {CutType_Scan, NAN, 100}};
    for (const Case &c : cases) {
        Fixture f;
        CutSetting *cs = f.AddLayer(0, {c.type});
        cs->Primary().interval = c.interval;
        cs->Primary().speed = c.speed;
        f.AddSquare(cs, 0, 0, 5);
        EXPECT_FALSE(f.Run());
        EXPECT_TRUE(f.error.contains("must be above 0")) << f.error.toStdString();
    }
}

TEST(LayerOutput, ImageLayersAreScannedTogetherOrAlone)
{
    const QImage img = jobtest::BlackImage(10, 10);
    // Only option 2 at angle 0 joins both images into one output; turning the angle to 45 already
    // separates them.
    struct Case { int scanOpt; float angle; size_t outputs; } cases[] = {
        {2, 0.0f, 1}, {2, 45.0f, 2}, {1, 0.0f, 2}, {0, 0.0f, 2}};
    for (const Case &c : cases) {
        Fixture f;
        CutSetting *cs = f.AddLayer(0, {CutType_Image});
        cs->ditherMode = Dither_Threshold;
        // 25.4 dpi is one dot per millimetre, the same as the image's own resolution.
        cs->dpi = 25.4f;
        cs->Primary().scanOpt = c.scanOpt;
        cs->Primary().angle = c.angle;
        for (int i = 0; i < 2; ++i) {
            auto *b = new BitmapShape;
            ASSERT_TRUE(b->SetImage(img, false, false, false));
            b->cutSetting = cs;
            b->Translate({20.0f * i, 0.0f});
            f.List(cs).push_back(b);
            f.plan.linkGraph.AddNode(b, ShapeLinkGraph::ShapeNode);
        }
        ASSERT_TRUE(f.Run()) << f.error.toStdString();
        ASSERT_EQ(f.List(cs).size(), c.outputs) << c.scanOpt << " " << c.angle;
        for (Shape *s : f.List(cs)) {
            ASSERT_TRUE(AsPath(s));
            EXPECT_GT(AsPath(s)->prims.size(), 0);
        }
        EXPECT_EQ(f.plan.linkGraph.NodeCount(), int(c.outputs));
    }
}

#include "core/shapes/GroupShape.h"

TEST(LayerOutput, FloodFillGroupsBecomeOneScanPathPerRepeat)
{
    Fixture f;
    CutSetting *cs = f.AddLayer(0, {CutType_Scan});
    cs->Primary().floodFill = true;
    cs->globalRepeat = 2;
    auto *g = new GroupShape;
    g->cutSetting = cs;
    PathShape *a = jobtest::Square(cs, 0, 0, 5).release();
    PathShape *b = jobtest::Square(cs, 20, 0, 5).release();
    // Only the first child gets an order number, which the joined output must take over.
    a->orderNumber = 4;
    g->AddChildren({a, b}, false);
    f.List(cs).push_back(g);
    f.groups.insert(g);
    // The children are graph nodes, the group is not. After the run a single node for the output
    // replaces both.
    f.plan.linkGraph.AddNode(a, ShapeLinkGraph::ShapeNode);
    f.plan.linkGraph.AddNode(b, ShapeLinkGraph::ShapeNode);
    ASSERT_TRUE(f.Run()) << f.error.toStdString();
    ASSERT_EQ(f.List(cs).size(), 1u);
    PathShape *out = AsPath(f.List(cs)[0]);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->orderNumber, 4);
    // The squares lie 10 mm apart and don't overlap, so the joined path holds exactly two single
    // scans.
    EXPECT_EQ(out->prims.size(), 2 * SinglePassPrims(0));
    EXPECT_EQ(f.plan.linkGraph.NodeCount(), 1);
    EXPECT_TRUE(f.plan.linkGraph.FindNode(out));
    ASSERT_EQ(f.plan.repeatOutputs.count(out), 1u);
    EXPECT_EQ(f.plan.repeatOutputs.find(out)->second->shapes.size(), 1u);
}

TEST(LayerOutput, SlicedImagesAreCleanedUpAfterEveryFewSlices)
{
    const QImage img = jobtest::BlackImage(10, 10);
    Fixture f;
    CutSetting *cs = f.AddLayer(0, {CutType_Image, CutType_Scan});
    cs->ditherMode = Dither_3DSlice;
    cs->dpi = 25.4f;
    cs->Primary().numPasses = 10;
    cs->subLayers[1].numPasses = 4;
    cs->subLayers[1].interval = 0.5f;
    auto *b = new BitmapShape;
    ASSERT_TRUE(b->SetImage(img, false, false, false));
    b->cutSetting = cs;
    f.List(cs).push_back(b);
    f.plan.linkGraph.AddNode(b, ShapeLinkGraph::ShapeNode);
    // Counted before the run, because the stage adds a setting of its own for the cleanup passes.
    const size_t settings = f.plan.cutSettings.size();
    ASSERT_TRUE(f.Run()) << f.error.toStdString();
    // slices 0-3, cleanup, slices 4-7, cleanup, slices 8-9
    ASSERT_EQ(f.List(cs).size(), 5u);
    ASSERT_EQ(f.plan.cutSettings.size(), settings + 1);
    CutSetting *clone = f.plan.cutSettings.back();
    // The cleanup interval of 0.5 mm sets the clone's resolution: 25.4 / 0.5 = 50.8 dpi.
    EXPECT_NEAR(clone->dpi, 25.4f / 0.5f, 1e-3);
    // Cleanups sit at the odd positions 1 and 3. The last two slices don't fill a group of four,
    // so no cleanup follows them.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(f.List(cs)[size_t(i)]->cutSetting == clone, i % 2 == 1) << i;
    EXPECT_EQ(f.plan.linkGraph.NodeCount(), 5 + 2); // and the milestones of layer and clone
}
