/*
 * Runs OverlapFinder on small polylines: finding whole duplicates, finding shared segments, and
 * cutting those segments out. The finder works on plain pointers and changes the paths in place,
 * so each test keeps ownership and reads the results from its own shapes. Segments turns a path
 * into point pairs in primitive order, which lets the tests see where a path starts after a cut.
 */
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/OverlapFinder.h"
#include "tests/core/shapes/PathFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::unique_ptr<PathShape> Poly(const std::vector<Point2> &pts, bool closed = false)
{
    return pathtest::Polyline(pts, closed);
}

std::vector<std::pair<Point2, Point2>> Segments(const PathShape &p)
{
    std::vector<std::pair<Point2, Point2>> out;
    // Goes through the primitives' vertex indexes, so a reordering of primitives shows even if the
    // vertex array stays as it was.
    for (int i = 0; i < p.prims.size(); ++i)
        out.push_back({p.verts[p.prims[i].start].pos, p.verts[p.prims[i].end].pos});
    return out;
}

} // namespace

TEST(OverlapFinder, DuplicatesNameOneTwin)
{
    auto a = Poly({{0, 0}, {10, 0}, {10, 5}, {0, 5}}, true);
    auto b = Poly({{10, 0}, {10, 5}, {0, 5}, {0, 0}}, true); // another start vertex
    auto c = Poly({{0, 0}, {0, 5}, {10, 5}, {10, 0}}, true); // the other way round
    // One corner is off by 0.01, ten times the tolerance of 0.001 used below.
    auto differs = Poly({{0, 0}, {10, 0}, {10, 5}, {0, 4.99f}}, true);
    GroupShape g1, g2; // no outline: never duplicates
    OverlapFinder f;
    f.shapes = {a.get(), b.get(), c.get(), differs.get(), &g1, &g2};
    QVector<Shape *> twins;
    f.FindDuplicates(0.001f, &twins);
    // Three equal outlines give two duplicates and one survivor. twins runs parallel to
    // duplicates, and both entries name the survivor, which must not be listed as a duplicate
    // itself.
    ASSERT_EQ(f.duplicates.size(), 2);
    EXPECT_EQ(twins[0], twins[1]);
    EXPECT_FALSE(f.duplicates.contains(twins[0]));
    EXPECT_FALSE(f.duplicates.contains(differs.get()));

    OverlapFinder none;
    none.shapes = {a.get()};
    none.FindDuplicates(0.025f);
    EXPECT_TRUE(none.duplicates.isEmpty());
}

TEST(OverlapFinder, SharedSegmentReportedOnceAndRemovedFromTheLater)
{
    auto first = Poly({{0, 0}, {10, 0}, {10, 10}}); // shares 0,0-10,0
    auto second = Poly({{0, -10}, {0, 0}, {10, 0}, {20, 0}, {20, -10}});
    OverlapFinder f;
    f.shapes = {first.get(), second.get()};
    f.FindOverlaps(0.01f);
    ASSERT_EQ(f.overlaps.size(), 1);
    EXPECT_EQ(f.overlaps[0].shape, first.get());
    // The pair is reported on the earlier shape, though the removal below cuts the later one.
    EXPECT_EQ(f.overlaps[0].prims, QVector<qint32>{0});

    f.RemoveOverlaps(0.01f);
    EXPECT_EQ(first->prims.size(), 2);
    // Cutting the second of four segments leaves two runs in an open path. The run after the gap
    // comes first, from (10, 0) to (20, -10), and then the one from (0, -10) to (0, 0).
    ASSERT_EQ(second->prims.size(), 3);
    // Rotated to start after the gap.
    EXPECT_EQ(Segments(*second).front().first, Point2(10, 0));
    EXPECT_EQ(Segments(*second).back().second, Point2(0, 0));
}

TEST(OverlapFinder, ShortLinesAlongLongOnes)
{
    // Both list orders are tried because position must not decide here: a line lying wholly within
    // a longer one is the one reported and removed.
    for (bool shortFirst : {true, false}) {
        auto shortLine = Poly({{2, 0}, {5, 0}});
        auto longLine = Poly({{0, 0}, {10, 0}});
        OverlapFinder f;
        f.shapes = shortFirst ? QVector<Shape *>{shortLine.get(), longLine.get()}
                              : QVector<Shape *>{longLine.get(), shortLine.get()};
        f.FindOverlaps(0.01f);
        ASSERT_EQ(f.overlaps.size(), 1) << shortFirst;
        EXPECT_EQ(f.overlaps[0].shape, shortLine.get());
        f.RemoveOverlaps(0.01f);
        EXPECT_EQ(shortLine->prims.size(), 0) << shortFirst;
        EXPECT_EQ(longLine->prims.size(), 1) << shortFirst;
    }

    // Partly overlapping: the later segment keeps only its part beyond the earlier one.
    auto earlier = Poly({{0, 0}, {6, 0}});
    auto later = Poly({{4, 0}, {10, 0}});
    OverlapFinder f;
    f.shapes = {earlier.get(), later.get()};
    // Called without FindOverlaps before it. The shared stretch is x 4 to 6, so later shrinks from
    // 4..10 to 6..10.
    f.RemoveOverlaps(0.01f);
    EXPECT_EQ(Segments(*earlier).front(), std::make_pair(Point2(0, 0), Point2(6, 0)));
    ASSERT_EQ(later->prims.size(), 1);
    const auto seg = Segments(*later).front();
    EXPECT_FLOAT_EQ(seg.first.x, 6.0f);
    EXPECT_FLOAT_EQ(seg.second.x, 10.0f);
}

TEST(OverlapFinder, CubicsAlongLinesAreNotOverlaps)
{
    auto line = Poly({{0, 0}, {10, 0}});
    auto cubic = Poly({{0, 0}, {10, 0}});
    cubic->prims.At(0).kind = PRIM_CUBIC;
    Vert v0 = cubic->verts[0], v1 = cubic->verts[1];
    // Ends and handles all have y = 0, so the curve runs along the line and only its kind keeps it
    // from counting as an overlap.
    v0.out = {3, 0};
    v1.in = {7, 0};
    cubic->verts.At(0) = v0;
    cubic->verts.At(1) = v1;
    OverlapFinder f;
    f.shapes = {cubic.get(), line.get()};
    f.FindOverlaps(0.01f);
    EXPECT_TRUE(f.overlaps.isEmpty());
}

TEST(OverlapFinder, RemovePrimsMakesTheGapTheOpenEnd)
{
    auto path = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    OverlapFinder::RemovePrims({path.get(), {3}}); // the last: order unchanged
    ASSERT_EQ(path->prims.size(), 3);
    EXPECT_EQ(Segments(*path).front().first, Point2(0, 0));

    auto ring = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, true);
    // Of the five sides, 3, 4 and 0 remain, in that order: (3, 0) to (4, 0), back to (0, 0), then
    // on to (1, 0).
    OverlapFinder::RemovePrims({ring.get(), {1, 2}}); // a middle run
    ASSERT_EQ(ring->prims.size(), 3);
    EXPECT_EQ(Segments(*ring).front().first, Point2(3, 0));
    EXPECT_EQ(Segments(*ring).back().second, Point2(1, 0));
}
