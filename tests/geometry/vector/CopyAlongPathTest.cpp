#include "VectorTestSupport.h"

#include "geometry/vector/CopyAlongPath.h"

#include <gtest/gtest.h>

using namespace vectortest;

TEST(CopyAlongPath, ByCountAndBySpacing)
{
    struct Case
    {
        bool byCount;
        int count;
        float spacing, offset;
        std::vector<float> xs; // copy centres
        float shown;           // spacing by count, count by spacing
    };
    // The source at the start stands for the first shape.
    const Case cases[] = {
        {true, 5, 0, 0, {25, 50, 75, 100}, 25}, // the last one exactly on the end
        {true, 1, 0, 0, {}, 0},                 // no interval on an open path
        {false, 0, 30, 0, {30, 60, 90}, 4},
        // Moved by the displacement from the start point; the walk wraps past the end.
        {false, 0, 30, 20, {30, 60, -10}, 4},
    };
    for (const Case &c : cases) {
        auto dot = Rect(-1, -1, 1, 1);
        auto line = Line({0, 0}, {100, 0});
        CopyAlongPath cp;
        cp.source = dot.get();
        cp.path = line.get();
        cp.byCount = c.byCount;
        cp.count = c.count;
        cp.spacing = c.spacing;
        cp.startOffset = c.offset;
        ASSERT_TRUE(cp.Build());
        ASSERT_EQ(cp.results.size(), c.xs.size()) << c.spacing;
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_NEAR(cp.results[i]->Bounds().Centre().x, c.xs[i], 1e-3f) << i;
        EXPECT_FLOAT_EQ(c.byCount ? cp.shownSpacing : float(cp.shownCount), c.shown);
        EXPECT_EQ(dot->xform.dx, 0.0f);
    }
}

TEST(CopyAlongPath, CopiesTurnWithTheOutlineAndBadInputIsRefused)
{
    auto bar = Rect(-4, -1, 4, 1); // wide along the first side
    auto square = Rect(0, 0, 40, 40);
    bar->Translate({0, 0});
    CopyAlongPath cp;
    cp.source = bar.get();
    cp.path = square.get();
    cp.count = 4;
    ASSERT_TRUE(cp.Build());
    ASSERT_EQ(cp.results.size(), 3u); // the source is the fourth
    // The first copy stands on the second side, turned a quarter: tall, not wide.
    const Rect2 b = cp.results[0]->Bounds();
    EXPECT_NEAR(b.width, 2.0f, 1e-3f);
    EXPECT_NEAR(b.height, 8.0f, 1e-3f);
    EXPECT_NEAR(b.Centre().x, 40.0f, 1e-3f);
    EXPECT_NEAR(b.Centre().y, 0.0f, 1e-3f);

    cp.count = 0;
    EXPECT_FALSE(cp.Build());
    EXPECT_FALSE(cp.error.isEmpty());
    cp.byCount = false;
    cp.spacing = 0;
    EXPECT_FALSE(cp.Build());
    cp.spacing = 1e-6f;
    EXPECT_FALSE(cp.Build()); // below the smallest spacing
    auto point = Poly({{5, 5}, {5, 5}});
    cp.spacing = 1;
    cp.path = point.get();
    EXPECT_FALSE(cp.Build());
    cp.path = nullptr;
    EXPECT_FALSE(cp.Build());
    EXPECT_TRUE(cp.results.empty());
}
