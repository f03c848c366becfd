#include "VectorTestSupport.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "geometry/vector/ShapeJoiner.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>
#include <vector>

using namespace vectortest;

namespace {

struct Fixture
{
    std::vector<std::unique_ptr<PathShape>> shapes;
    PathShape *Add(std::unique_ptr<PathShape> p)
    {
        shapes.push_back(std::move(p));
        return shapes.back().get();
    }
    QVector<Shape *> List() const
    {
        QVector<Shape *> out;
        for (const auto &s : shapes)
            out.append(s.get());
        return out;
    }
};

int Live(const QVector<Shape *> &list)
{
    int n = 0;
    for (Shape *s : list)
        n += s ? 1 : 0;
    return n;
}

struct CancelAtOnce : ProgressSink
{
    void SetValue(int) override {}
    bool WasCancelled() const override { return true; }
};

} // namespace

TEST(ShapeJoiner, TableOfCases)
{
    struct Case
    {
        const char *name;
        float gap;       // distance between the two pieces' meeting ends
        float tolerance;
        bool sameLayer;
        int expectLive;  // shapes left in the result
    };
    const Case cases[] = {
        {"touching", 0.0f, 0.05f, true, 1},
        {"gap inside the tolerance", 0.04f, 0.05f, true, 1},
        {"gap beyond the tolerance", 0.06f, 0.05f, true, 2},
        {"different layers touching", 0.0f, 0.05f, false, 2},
    };
    CutSetting layerA, layerB;
    for (const Case &c : cases) {
        Fixture f;
        PathShape *a = f.Add(Line({0, 0}, {10, 0}));
        PathShape *b = f.Add(Line({10 + c.gap, 0}, {20, 0}));
        a->cutSetting = &layerA;
        b->cutSetting = c.sameLayer ? &layerA : &layerB;
        ShapeJoiner j;
        j.tolerance = c.tolerance;
        j.SetShapes(f.List());
        ASSERT_TRUE(j.Run()) << c.name;
        EXPECT_EQ(Live(j.result), c.expectLive) << c.name;
        auto made = j.TakeCreated();
        EXPECT_EQ(int(made.size()), 2 - c.expectLive) << c.name;
        EXPECT_EQ(j.consumed.size(), made.empty() ? 0 : 2) << c.name;
        // The inputs are untouched either way.
        EXPECT_EQ(a->prims.size(), 1);
        EXPECT_EQ(b->prims.size(), 1);
    }
}

TEST(ShapeJoiner, FourLinesCloseIntoOneSquare)
{
    Fixture f;
    f.Add(Line({0, 0}, {10, 0}));
    f.Add(Line({10, 10}, {10, 0})); // reversed piece
    f.Add(Line({10, 10}, {0, 10}));
    f.Add(Line({0, 10}, {0, 0}));
    ShapeJoiner j;
    j.tolerance = 0.05f;
    j.SetShapes(f.List());
    ASSERT_TRUE(j.Run());
    EXPECT_EQ(ShapeJoiner::UndoName(), QStringLiteral("Join shapes"));
    ASSERT_EQ(Live(j.result), 1);
    auto made = j.TakeCreated();
    ASSERT_EQ(made.size(), 1u); // intermediate joins are gone
    auto *square = static_cast<PathShape *>(made[0].get());
    EXPECT_TRUE(square->IsClosed());
    EXPECT_EQ(square->prims.size(), 4);
    EXPECT_NEAR(std::fabs(square->SignedArea()), 100.0f, 1e-3f);
    EXPECT_EQ(j.consumed.size(), 4);
}

TEST(ShapeJoiner, StraightestOfThreeMeetingLinesIsChosen)
{
    Fixture f;
    PathShape *a = f.Add(Line({0, 0}, {10, 0}));
    PathShape *bent = f.Add(Line({10, 0}, {10, 10}));
    PathShape *straight = f.Add(Line({10, 0}, {20, 1}));
    ShapeJoiner j;
    j.tolerance = 0.05f;
    j.SetShapes(f.List());
    ASSERT_TRUE(j.Run());
    EXPECT_EQ(Live(j.result), 2);
    EXPECT_TRUE(j.result.contains(bent));
    EXPECT_FALSE(j.result.contains(straight));
    EXPECT_TRUE(j.consumed.contains(a));
    auto made = j.TakeCreated();
    ASSERT_EQ(made.size(), 1u);
    const QVector<Point2> trace = Trace(*static_cast<PathShape *>(made[0].get()));
    ASSERT_EQ(trace.size(), 3);
    EXPECT_FLOAT_EQ(trace.last().x, 20.0f);
}

TEST(ShapeJoiner, DuplicateLineJoinsInTheFinalPassAlongBothCopies)
{
    Fixture f;
    f.Add(Line({0, 0}, {10, 0}));    // L
    f.Add(Line({0, 0}, {10, 0}));    // L', its copy
    f.Add(Line({10, 0}, {20, 0}));   // M continues it
    ShapeJoiner j;
    j.tolerance = 0.05f;
    j.SetShapes(f.List());
    ASSERT_TRUE(j.Run());
    ASSERT_EQ(Live(j.result), 1);
    auto made = j.TakeCreated();
    ASSERT_EQ(made.size(), 1u);
    const QVector<Point2> trace = Trace(*static_cast<PathShape *>(made[0].get()));
    // One path along L, back along L' and on along M (in some direction).
    ASSERT_EQ(trace.size(), 4);
    float length = 0;
    for (int i = 1; i < trace.size(); ++i)
        length += Point2::Length(trace[i] - trace[i - 1]);
    EXPECT_NEAR(length, 30.0f, 1e-4f);
}

TEST(ShapeJoiner, ClosedPathsStayAndBadInputIsRefused)
{
    Fixture f;
    PathShape *loop = f.Add(Rect(0, 0, 5, 5));
    f.Add(Line({0, 0}, {-5, 0}));
    ShapeJoiner j;
    j.tolerance = 0.05f;
    j.SetShapes(f.List());
    ASSERT_TRUE(j.Run());
    EXPECT_EQ(Live(j.result), 2);
    EXPECT_TRUE(j.result.contains(loop));

    ShapeJoiner empty;
    EXPECT_TRUE(empty.Run());
    EXPECT_TRUE(empty.result.isEmpty());

    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        ShapeJoiner refused;
        refused.tolerance = bad;
        refused.SetShapes(f.List());
        EXPECT_FALSE(refused.Run());
        EXPECT_FALSE(refused.error.isEmpty());
    }

    Fixture g;
    g.Add(Line({0, 0}, {1, 0}));
    g.Add(Line({1, 0}, {2, 0}));
    CancelAtOnce cancel;
    ShapeJoiner c;
    c.progress = &cancel;
    c.SetShapes(g.List());
    EXPECT_FALSE(c.Run());
    EXPECT_TRUE(c.TakeCreated().empty());
    EXPECT_TRUE(c.consumed.isEmpty());
}

// The end-point grid only narrows the candidates: joining with and without it agrees.
TEST(ShapeJoiner, IndexedAndExhaustiveJoinsAgree)
{
    QRandomGenerator rng(7);
    Fixture f;
    for (int i = 0; i < 600; ++i) {
        const Point2 a(float(rng.bounded(40)), float(rng.bounded(40)));
        const Point2 b(float(rng.bounded(40)), float(rng.bounded(40)));
        if (!(a.x == b.x && a.y == b.y))
            f.Add(Line(a, b));
    }
    auto run = [&](bool index) {
        ShapeJoiner j;
        j.tolerance = 0.25f;
        j.useIndex = index;
        j.SetShapes(f.List());
        EXPECT_TRUE(j.Run());
        QVector<QVector<Point2>> traces;
        auto made = j.TakeCreated();
        for (Shape *s : j.result) {
            if (s)
                traces.append(Trace(*static_cast<PathShape *>(s)));
            else
                traces.append(QVector<Point2>());
        }
        return traces;
    };
    const auto indexed = run(true);
    const auto exhaustive = run(false);
    ASSERT_EQ(indexed.size(), exhaustive.size());
    for (int i = 0; i < indexed.size(); ++i) {
        ASSERT_EQ(indexed[i].size(), exhaustive[i].size()) << i;
        for (int k = 0; k < indexed[i].size(); ++k) {
            EXPECT_FLOAT_EQ(indexed[i][k].x, exhaustive[i][k].x);
            EXPECT_FLOAT_EQ(indexed[i][k].y, exhaustive[i][k].y);
        }
    }
}
