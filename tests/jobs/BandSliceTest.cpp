#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "jobs/BandSlice.h"
#include "jobs/CutPlan.h"
#include "tests/core/shapes/PathFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<PathShape> Poly(const std::vector<Point2> &pts, bool closed)
{
    return pathtest::Polyline(pts, closed);
}

struct Owned
{
    ~Owned() { qDeleteAll(out); }
    QVector<Shape *> out;
};

} // namespace

TEST(BandSlice, KeepsWhatLiesInTheBand)
{
    auto inside = Poly({{2, 0}, {4, 1}}, false);
    auto atHi = Poly({{10, 0}, {12, 0}}, false);   // starts exactly at hi: skipped
    auto toLo = Poly({{-5, 0}, {0, 0}, {0, 5}}, false); // ends exactly at lo
    GroupShape group;
    Owned r;
    SliceShapesToBand({inside.get(), atHi.get(), toLo.get(), &group}, 0.0f, 10.0f, true, r.out);
    ASSERT_EQ(r.out.size(), 2);
    EXPECT_NE(r.out[0], inside.get()); // a clone
    EXPECT_EQ(static_cast<PathShape *>(r.out[0])->prims.size(), 1);
    auto *edge = static_cast<PathShape *>(r.out[1]);
    ASSERT_EQ(edge->prims.size(), 1); // only the edge on x = lo survives
    EXPECT_EQ(edge->verts[edge->prims[0].start].pos, Point2(0, 0));
    EXPECT_EQ(edge->verts[edge->prims[0].end].pos, Point2(0, 5));
}

TEST(BandSlice, CrossingShapesAreCutAtTheBandEdges)
{
    // A closed square crossing lo: an open path of its inside parts, cut exactly at lo.
    auto square = Poly({{-5, 0}, {5, 0}, {5, 10}, {-5, 10}}, true);
    Owned r;
    SliceShapesToBand({square.get()}, 0.0f, 100.0f, true, r.out);
    ASSERT_EQ(r.out.size(), 1);
    auto *p = static_cast<PathShape *>(r.out[0]);
    ASSERT_EQ(p->prims.size(), 3);
    EXPECT_EQ(p->verts[p->prims[0].start].pos, Point2(0, 0));
    EXPECT_EQ(p->verts[p->prims[2].end].pos, Point2(0, 10));
    EXPECT_EQ(p->prims[1].start, p->prims[0].end); // one run

    // Leaving and re-entering the band: two runs in one path.
    auto zig = Poly({{0, 1}, {0, 20}, {3, 20}, {3, 1}}, false);
    Owned z;
    SliceShapesToBand({zig.get()}, 0.0f, 10.0f, false, z.out);
    ASSERT_EQ(z.out.size(), 1);
    auto *q = static_cast<PathShape *>(z.out[0]);
    ASSERT_EQ(q->prims.size(), 2);
    EXPECT_NE(q->prims[1].start, q->prims[0].end);
    EXPECT_EQ(q->verts[q->prims[0].end].pos, Point2(0, 10));
    EXPECT_EQ(q->verts[q->prims[1].start].pos, Point2(3, 10));
}

TEST(BandSlice, PlanOutputSlicedWithoutChangingIt)
{
    CutPlan plan;
    plan.output.push_back(Poly({{-5, 0}, {5, 0}}, false).release());
    plan.output.push_back(nullptr); // a kept shape taken by the caller
    Owned r;
    plan.SliceOutputToBand(0.0f, 10.0f, true, r.out);
    ASSERT_EQ(r.out.size(), 1);
    EXPECT_EQ(static_cast<PathShape *>(r.out[0])->verts[0].pos, Point2(0, 0));
    EXPECT_EQ(static_cast<PathShape *>(plan.output[0])->verts[0].pos, Point2(-5, 0));
}
