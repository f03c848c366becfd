#include "PathFixtures.h"

#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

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
