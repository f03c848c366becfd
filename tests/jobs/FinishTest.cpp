/*
 * Checks what CutBuilder::FinishCutPaths makes of a plan whose shapes are already in plan.output.
 * Seven of the eight tests fill a Fixture, set layer or context options, run the finishing step
 * and then read plan.output again, because the step may reshape, cut up or repeat what was put
 * there. The remaining test calls the FindNearestPathPoint helper directly. Expected numbers come
 * from simple geometry, mostly a 10 mm square with a 40 mm outline.
 */
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "JobFixtures.h"
#include "jobs/JobProtocolInfo.h"
#include "jobs/LayerOutput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The plan creates the layer that cs points to, so cs is good only as long as this fixture's plan
// is. Options must be set on cs or ctx before FinishCutPaths runs.
struct Fixture
{
    CutPlan plan;
    FinishContext ctx;
    CutSetting *cs = nullptr;

    Fixture()
    {
        cs = plan.AddCutSetting(jobtest::Layer(0, 0, {CutType_Cut}));
    }
    // half is half the side, so Add(5) gives a square from -5 to 5. The hole mark is set by hand:
    // nothing encloses the shape here, so the mark alone has to tell the finishing step that it is
    // a hole. The pointer is released into the plan.
    PathShape *Add(float half, bool hole = false)
    {
        PathShape *p = jobtest::Square(cs, 0, 0, half).release();
        p->SetJobMark(PathShape::Mark_OddClosedDepth, hole);
        plan.output.push_back(p);
        return p;
    }
    // The cast is unchecked and holds because these tests put nothing but paths into the plan;
    // at() throws on an index past the end.
    PathShape *At(size_t i) { return static_cast<PathShape *>(plan.output.at(i)); }
};

} // namespace

TEST(Finish, KerfOffsetsOutlinesOutAndHolesInKeepingTheirDirection)
{
    // Kerf moves both sides, so the width changes by twice its value: 10 + 2 * 0.5 = 11 for an
    // outline, 10 - 2 * 0.5 = 9 for a hole. A negative kerf turns the direction round for an
    // outline.
    struct Case { float kerf; bool hole; float width; } cases[] = {
        {0.0f, false, 10.0f}, {0.5f, false, 11.0f}, {0.5f, true, 9.0f}, {-0.5f, false, 9.0f}};
    for (const Case &c : cases) {
        Fixture f;
        f.cs->Primary().kerf = c.kerf;
        PathShape *s = f.Add(5, c.hole);
        // Read before finishing, since the shape may be changed in place by the call.
        const float before = s->SignedArea();
        ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
        PathShape *out = f.At(0);
        EXPECT_NEAR(out->Bounds().width, c.width, 0.02f) << c.kerf << c.hole;
        // The sign of the area gives the winding, so the product is positive only if the direction
        // was kept.
        EXPECT_GT(out->SignedArea() * before, 0.0f) << c.kerf << c.hole;
        if (c.kerf == 0.0f) {
            EXPECT_EQ(out->verts.size(), 4);
        }
    }
}

TEST(Finish, KerfKeepsTheStartNearTheOldStartPoint)
{
    Fixture f;
    f.cs->Primary().kerf = 1.0f;
    PathShape *s = f.Add(5);
    s->startVertex = 2; // (5, 5)
    ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
    PathShape *out = f.At(0);
    // The chosen start is now expressed by prim order: the path begins at prims[0], and no start
    // vertex is left set.
    EXPECT_EQ(out->startVertex, -1);
    const Point2 start = out->verts[out->prims[0].start].pos;
    // Points on the outline offset by 1 mm are at least 1 mm from the old corner, for example (6,
    // 5). The sharp offset corner (6, 6) would be 1.41 mm away and fail the limit.
    EXPECT_LE(Point2::Length(start - Point2{5, 5}), 1.1f);
}

// Runs of prims joined by vertex index, as [first, end) ranges, each with whether it closes.
std::vector<std::pair<int, bool>> Runs(const PathShape &p)
{
    // The first value of a pair is the number of prims in the run. Joins are judged by vertex
    // index, so two vertices at the same position still separate runs.
    std::vector<std::pair<int, bool>> runs;
    for (int i = 0; i < p.prims.size();) {
        int e = i + 1;
        while (e < p.prims.size() && p.prims[e].start == p.prims[e - 1].end)
            ++e;
        runs.push_back({e - i, p.prims[e - 1].end == p.prims[i].start});
        i = e;
    }
    return runs;
}

TEST(Finish, KerfSplittingAShapeIntoIslandsCutsEachIslandWhole)
{
    // Two 10 mm squares joined by a 0.1 mm neck; an inward kerf of 0.1 parts them.
    const std::vector<Point2> outline = {{0, 0},     {10, 0},     {10, 4.95f}, {12, 4.95f},
                                         {12, 0},    {22, 0},     {22, 10},    {12, 10},
                                         {12, 5.05f}, {10, 5.05f}, {10, 10},    {0, 10}};
    // The old first point in either island, and past the neck.
    for (int first : {0, 6, 7}) {
        // Rotates the point list without changing the shape: first = 6 starts at (22, 10) and
        // comes back round to (22, 0).
        std::vector<Point2> run(outline.begin() + first, outline.end());
        run.insert(run.end(), outline.begin(), outline.begin() + first);
        Fixture f;
        f.cs->Primary().kerf = -0.1f;
        PathShape *s = jobtest::Path(f.cs, {run}, true).release();
        f.plan.output.push_back(s);
        ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
        PathShape *out = f.At(0);
        const auto runs = Runs(*out);
        // Both islands stay in one output shape, as two runs. The inset takes 0.1 mm from either
        // side of the 0.1 mm neck, so nothing of it remains.
        ASSERT_EQ(runs.size(), 2u) << first;
        for (const auto &r : runs)
            EXPECT_TRUE(r.second) << first;
        const Point2 start = out->verts[out->prims[0].start].pos;
        // An inset corner lies 0.1 * sqrt(2), about 0.14 mm, from the original, which fits the
        // limit; a start on the wrong island would not.
        EXPECT_LE(Point2::Length(start - outline[size_t(first)]), 0.2f)
            << first << ": " << start.x << ", " << start.y;
    }
}

TEST(Finish, NearestPathPointPrefersTheEarlierPrimOnTies)
{
    PathShape *s = jobtest::Square(nullptr, 0, 0, 5).release();
    struct Case { Point2 p; float limit; bool found; int prim; Point2 q; } cases[] = {
        {{0, -6}, 2.0f, true, 0, {0, -5}},
        {{6, 0}, 2.0f, true, 1, {5, 0}},
        {{6, 0}, 0.5f, false, -1, {0, 0}},
        {{-5, -5}, 1.0f, true, 0, {-5, -5}}, // corner: prim 0 before prim 3
    };
    for (const Case &c : cases) {
        float limit = c.limit;
        // Starts at the value expected on a miss, so a failed search must not leave a prim index
        // here.
        int prim = -1;
        float u = 0;
        Point2 q;
        EXPECT_EQ(CutBuilder::FindNearestPathPoint(c.p, *s, limit, prim, u, q), c.found);
        EXPECT_EQ(prim, c.prim);
        if (c.found) {
            EXPECT_NEAR(q.x, c.q.x, 1e-4);
            EXPECT_NEAR(q.y, c.q.y, 1e-4);
        }
    }
    delete s;
}

TEST(Finish, DotsAndPerforationDashTheCut)
{
    // One dash per spacing along the 40 mm outline: 40 / 0.3 is about 133, and 40 / 0.04 is 1000.
    struct Case { float spacing; int dashes; } cases[] = {{0.3f, 133}, {0.04f, 1000}};
    for (const Case &c : cases) {
        Fixture f;
        f.cs->Primary().dotMode = true;
        f.cs->Primary().dotSpacing = c.spacing;
        f.ctx.simpleMode = true;
        f.Add(5);
        ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
        EXPECT_NEAR(f.At(0)->prims.size(), c.dashes, 6) << c.spacing;
    }
}

TEST(Finish, LeadsGalvoRepeatsAndFastPauses)
{
    { // a lead-in adds a prim before the cut
        Fixture f;
        f.cs->Primary().leadIn = true;
        f.cs->Primary().leadLength = 1.0f;
        f.cs->Primary().leadStyle = 0;
        f.Add(5);
        ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
        EXPECT_GT(f.At(0)->prims.size(), 4);
    }
    { // galvo, repeat 3, a run of two: the pair, then two more rounds of it
        Fixture f;
        JobProtocolInfo galvo;
        galvo.isGalvo = true;
        // The context holds a plain pointer, so galvo has to outlive the call below.
        f.ctx.protocol = &galvo;
        f.cs->globalRepeat = 3;
        PathShape *a = f.Add(5);
        PathShape *b = f.Add(2);
        ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
        ASSERT_EQ(f.plan.output.size(), 6u);
        // The order is a b a b a b, so even indices match the 10 mm square and odd ones the 4 mm
        // square.
        for (int i = 2; i < 6; ++i)
            EXPECT_NEAR(f.At(i)->Bounds().width, (i % 2 == 0 ? a : b)->Bounds().width, 1e-4);
    }
    { // 100 mm/s for at most 0.01 s: 1 mm pieces
        Fixture f;
        f.cs->Primary().speed = 100.0f;
        f.plan.fastPauseInterval = 0.01f;
        f.Add(5);
        ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
        // Four sides of 10 mm in 1 mm pieces give 40 prims.
        EXPECT_EQ(f.At(0)->prims.size(), 40);
    }
}

TEST(Finish, CylinderCorrectionCutsAWideDesignToTheBandBeforeWarping)
{
    Fixture f;
    f.ctx.cylinderEnabled = true;
    f.ctx.cylinderDiameter = 20.0f; // about 31 mm reachable around the cylinder
    // An 80 mm line overhangs the reachable band on both sides, so it cannot come through whole.
    f.plan.output.push_back(jobtest::Path(f.cs, {{{-40, 0}, {40, 0}}}, false).release());
    ASSERT_TRUE(CutBuilder::FinishCutPaths(f.plan, f.ctx));
    ASSERT_FALSE(f.plan.output.empty());
    for (Shape *s : f.plan.output)
        EXPECT_LT(s->Bounds().width, 40.0f);
}

TEST(Finish, CylinderCorrectionThatCannotWarpEndsTheBuildWithAMessage)
{
    for (float diameter : {0.0f, -5.0f}) {
        Fixture f;
        f.ctx.cylinderEnabled = true;
        f.ctx.cylinderDiameter = diameter;
        f.Add(5);
        QString error;
        EXPECT_FALSE(CutBuilder::FinishCutPaths(f.plan, f.ctx, &error)) << diameter;
        // The failure shows in the plan as well as in the return value, so code that looks only at
        // the plan can tell too.
        EXPECT_TRUE(f.plan.cancelled) << diameter;
        EXPECT_TRUE(error.contains(QStringLiteral("diameter"))) << error.toStdString();
        EXPECT_EQ(f.plan.output.size(), 1u) << diameter; // nothing was cut away
    }
}
