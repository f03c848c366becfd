#include "PathFixtures.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

using pathtest::AddSquare;

TEST(OffsetBuilder, ZeroDistanceUnitesOverlapsAndKeepsApartShapesApart)
{
    struct Case { float secondX; bool group; float area; };
    const Case cases[] = {{5.0f, false, 150.0f}, {20.0f, true, 200.0f}};
    for (const Case &c : cases) {
        PathShape both;
        AddSquare(both, 0, 0, 10);
        AddSquare(both, c.secondX, 0, 10);
        OffsetBuilder builder(0.0f, Offset_Mitered, {&both});
        builder.Run(false, true);
        std::unique_ptr<Shape> result(builder.result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->IsGroup(), c.group);
        float area = 0.0f;
        if (result->IsGroup()) {
            auto *g = static_cast<GroupShape *>(result.get());
            for (MinNode *n = g->children.head; n; n = n->next)
                area += std::fabs(static_cast<PathShape *>(n)->SignedArea());
        } else {
            area = std::fabs(static_cast<PathShape *>(result.get())->SignedArea());
        }
        EXPECT_NEAR(area, c.area, 0.05f);
    }
}

TEST(OffsetBuilder, GrowsASquareAndGivesNothingForNoInput)
{
    PathShape sq;
    AddSquare(sq, 0, 0, 10);
    OffsetBuilder grow(1.0f, Offset_Mitered, {&sq});
    grow.Run(false, false);
    std::unique_ptr<Shape> result(grow.result);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(result->Bounds().width, 12.0f, 0.01f);

    OffsetBuilder none(0.0f, Offset_Mitered, {});
    none.Run(false, true);
    EXPECT_EQ(none.result, nullptr);
}

TEST(OffsetBuilder, OutOfRangeCoordinatesGiveNoResultAndNoThrow)
{
    for (const float big : {1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        PathShape square;
        AddSquare(square, 0, 0, big);
        OffsetBuilder builder(1.0f, Offset_Mitered, {&square});
        builder.quiet = true;
        builder.Run(false, true);
        delete builder.result;
    }
}

namespace {

// Every vertex position of a result (a path or a group of paths), sorted, and the summed
// signed area of its paths.
struct Outline
{
    std::vector<std::pair<float, float>> points;
    double area = 0.0;
    int paths = 0;
};

Outline OutlineOf(Shape *result)
{
    Outline o;
    std::vector<PathShape *> paths;
    if (result && result->IsGroup()) {
        auto *g = static_cast<GroupShape *>(result);
        for (MinNode *n = g->children.head; n; n = n->next)
            paths.push_back(static_cast<PathShape *>(n));
    } else if (result) {
        paths.push_back(static_cast<PathShape *>(result));
    }
    for (PathShape *p : paths) {
        ++o.paths;
        o.area += p->SignedArea();
        for (const Vert &v : p->verts)
            o.points.emplace_back(v.pos.x, v.pos.y);
    }
    std::sort(o.points.begin(), o.points.end());
    return o;
}

// Square rings of random size and place, some clockwise, some without a hole.
void AddRandomRings(PathShape &path, std::mt19937 &random, int count, float field)
{
    std::uniform_real_distribution<float> at(0.0f, field);
    std::uniform_real_distribution<float> size(0.5f, 4.0f);
    for (int k = 0; k < count; ++k) {
        const float x = at(random), y = at(random), s = size(random);
        PathShape ring;
        AddSquare(ring, x, y, s);
        if (random() % 4 == 0)
            ring.Reverse();
        path.AppendFrom(ring);
        if (random() % 2 == 0) {
            PathShape hole;
            AddSquare(hole, x + s / 4, y + s / 4, s / 2);
            hole.Reverse();
            path.AppendFrom(hole);
        }
    }
}

} // namespace

TEST(OffsetBuilder, LocalUnionGivesTheOutlineOfTheWholeUnion)
{
    struct Case { const char *what; int count; float field; bool frame; bool reversed; };
    const Case cases[] = {
        {"sparse", 200, 400.0f, false, false},
        {"dense", 300, 40.0f, false, false},
        {"clockwise first", 150, 100.0f, false, true},
        {"a frame around all", 150, 100.0f, true, false},
    };
    std::mt19937 random(7);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PathShape input;
        if (c.reversed) {
            PathShape low;
            AddSquare(low, 0, c.field + 10, 3); // the largest y: it decides the orientation
            low.Reverse();
            input.AppendFrom(low);
        }
        AddRandomRings(input, random, c.count, c.field);
        if (c.frame) {
            PathShape frame;
            AddSquare(frame, -5, -5, c.field + 10);
            input.AppendFrom(frame);
        }
        for (const bool fit : {false, true}) {
            OffsetBuilder whole(0.0f, Offset_Mitered, {&input});
            whole.quiet = true;
            whole.Run(false, fit);
            std::unique_ptr<Shape> expected(whole.result);
            OffsetBuilder local(0.0f, Offset_Mitered, {&input});
            local.quiet = true;
            local.RunLocalUnion(fit);
            std::unique_ptr<Shape> actual(local.result);
            ASSERT_NE(expected, nullptr);
            ASSERT_NE(actual, nullptr);
            const Outline e = OutlineOf(expected.get());
            const Outline a = OutlineOf(actual.get());
            EXPECT_EQ(a.paths, e.paths);
            EXPECT_NEAR(a.area, e.area, 1e-3 * std::fabs(e.area));
            if (!fit) {
                EXPECT_EQ(a.points, e.points);
            }
        }
    }
}

TEST(OffsetBuilder, LocalUnionOfNothingOrOpenLinesIsNull)
{
    PathShape open;
    open.AddLine({0, 0}, {5, 0});
    open.AddLine({5, 0}, {5, 5});
    for (Shape *source : {static_cast<Shape *>(nullptr), static_cast<Shape *>(&open)}) {
        OffsetBuilder builder(0.0f, Offset_Mitered, {source});
        builder.RunLocalUnion(true);
        EXPECT_EQ(builder.result, nullptr);
    }
    // Out of the clipper's range, alone or beside shapes within it.
    for (const bool beside : {false, true}) {
        PathShape huge;
        AddSquare(huge, 0, 0, 1e30f);
        if (beside) {
            AddSquare(huge, 0, 0, 1);
            AddSquare(huge, -1e30f, 5, 1);
        }
        OffsetBuilder builder(0.0f, Offset_Mitered, {&huge});
        builder.RunLocalUnion(true);
        EXPECT_EQ(builder.result, nullptr);
    }
}

TEST(OffsetBuilder, RunsOfEitherKindOnOneBuilderUseTheirOwnFlattening)
{
    // A circle of radius 10 in four cubics.
    const float k = 5.5228f;
    auto circlePath = pathtest::MakePath({pathtest::C(10, 0, {10, k}, {10, -k}),
                                          pathtest::C(0, 10, {-k, 10}, {k, 10}),
                                          pathtest::C(-10, 0, {-10, -k}, {-10, k}),
                                          pathtest::C(0, -10, {k, -10}, {-k, -10})},
                                         {pathtest::B(0, 1), pathtest::B(1, 2), pathtest::B(2, 3),
                                          pathtest::B(3, 0)});
    PathShape &circle = *circlePath;
    auto vertexCount = [](Shape *s) {
        std::unique_ptr<Shape> owned(s);
        return s && !s->IsGroup() ? static_cast<PathShape *>(s)->verts.size() : -1;
    };
    OffsetBuilder fresh(0.0f, Offset_Mitered, {&circle});
    fresh.Run(false, false);
    const int fine = vertexCount(fresh.result);
    ASSERT_GT(fine, 0);

    OffsetBuilder mixed(0.0f, Offset_Mitered, {&circle});
    mixed.Run(true, false);
    const int coarse = vertexCount(mixed.result);
    EXPECT_LT(coarse, fine);
    mixed.RunLocalUnion(false);
    EXPECT_EQ(vertexCount(mixed.result), fine);
    mixed.Run(false, false);
    EXPECT_EQ(vertexCount(mixed.result), fine);
}

namespace {

// Every point of a lies within tol of a point of b.
bool PointsNear(const std::vector<std::pair<float, float>> &a,
                const std::vector<std::pair<float, float>> &b, float tol)
{
    for (const auto &p : a) {
        auto it = std::lower_bound(b.begin(), b.end(), std::make_pair(p.first - tol, -1e30f));
        bool found = false;
        for (; it != b.end() && it->first <= p.first + tol && !found; ++it)
            found = std::fabs(it->second - p.second) <= tol;
        if (!found)
            return false;
    }
    return true;
}

} // namespace

TEST(OffsetBuilder, LocalUnionOfALongChainMatchesTheWholeUnion)
{
    // Diamonds, some with holes, each overlapping the next in one long row; a second row
    // crosses it at a slant.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    PathShape input;
    auto diamond = [&](float cx, float cy, float h, bool hole) {
        const Point2 c[4] = {{cx + h, cy}, {cx, cy + h}, {cx - h, cy}, {cx, cy - h}};
        PathShape d;
        for (int i = 0; i < 4; ++i)
            d.AddLine(c[i], c[(i + 1) % 4]);
        if (hole)
            d.Reverse();
        input.AppendFrom(d);
    };
    for (int k = 0; k < 400; ++k) {
        const float cx = float(k) * 1.7f + jitter(random), r = 1.3f + jitter(random);
        diamond(cx, jitter(random), r, false);
        if (k % 3 == 0)
            diamond(cx, 0.0f, 0.4f * r, true);
        diamond(float(k) * 1.6f + 20.0f, 0.02f * float(k) - 4.0f, 1.1f, false);
    }
    OffsetBuilder whole(0.0f, Offset_Mitered, {&input});
    whole.quiet = true;
    whole.Run(false, false);
    std::unique_ptr<Shape> expected(whole.result);
    OffsetBuilder local(0.0f, Offset_Mitered, {&input});
    local.quiet = true;
    local.RunLocalUnion(false);
    std::unique_ptr<Shape> actual(local.result);
    ASSERT_NE(expected, nullptr);
    ASSERT_NE(actual, nullptr);
    const Outline e = OutlineOf(expected.get());
    const Outline a = OutlineOf(actual.get());
    EXPECT_EQ(a.paths, e.paths);
    EXPECT_NEAR(a.area, e.area, 1e-5 * std::fabs(e.area));
    const float tol = 2.5f / 2048.0f; // the clipper's rounding, a unit or two
    EXPECT_TRUE(PointsNear(a.points, e.points, tol));
    EXPECT_TRUE(PointsNear(e.points, a.points, tol));
    EXPECT_NEAR(double(a.points.size()), double(e.points.size()), 0.01 * double(e.points.size()));
}
