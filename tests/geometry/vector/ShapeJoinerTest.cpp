/*
 * Joins small sets of lines without undo and checks which shapes survive, which are consumed and
 * what the joined path looks like. The fixture stands in for a caller that owns its list: it hands
 * the list to the joiner and, after a successful run, takes over the result as its new list. A
 * failed run must leave list and inputs alone, so the fixture goes on owning them. The last test
 * joins random lines with and without the end-point index and expects the same paths in the same
 * slots.
 */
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

// The caller's list, as an importer holds it: a run without undo deletes the consumed
// shapes and hands back the new list.
struct Fixture
{
    // Owns the shapes through raw pointers, so each pointer must be listed once. Tests cast
    // entries back to PathShape, which holds because Add accepts nothing else.
    QVector<Shape *> shapes;
    ~Fixture() { qDeleteAll(shapes); }
    PathShape *Add(std::unique_ptr<PathShape> p)
    {
        shapes.append(p.get());
        return p.release();
    }
    QVector<Shape *> List() const { return shapes; }
    // Runs j without undo on the list; on success the list becomes the result.
    bool Run(ShapeJoiner &j)
    {
        j.undoable = false;
        j.SetShapes(shapes);
        if (!j.Run())
            return false;
        // Cleared without deleting: the run has already deleted the consumed shapes, and the
        // others come back through the result. Deleting here would free them twice.
        shapes.clear();
        for (Shape *s : j.result)
            if (s)
                shapes.append(s);
        return true;
    }
    // The one shape of the list with more than one prim (the joined one).
    PathShape *Joined() const
    {
        PathShape *found = nullptr;
        for (Shape *s : shapes)
            if (static_cast<PathShape *>(s)->prims.size() > 1)
                found = found ? nullptr : static_cast<PathShape *>(s);
        return found;
    }
};

// Answers yes from the first question on, so the run stops at its first check for a cancel.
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
    // Declared outside the loop because the shapes keep pointers to the layers; each Fixture goes
    // away before they do.
    CutSetting layerA, layerB;
    for (const Case &c : cases) {
        Fixture f;
        PathShape *a = f.Add(Line({0, 0}, {10, 0}));
        PathShape *b = f.Add(Line({10 + c.gap, 0}, {20, 0}));
        a->cutSetting = &layerA;
        b->cutSetting = c.sameLayer ? &layerA : &layerB;
        ShapeJoiner j;
        j.tolerance = c.tolerance;
        ASSERT_TRUE(f.Run(j)) << c.name;
        // The result keeps one slot per input, null where consumed.
        EXPECT_EQ(j.result.size(), 2) << c.name;
        EXPECT_EQ(f.shapes.size(), c.expectLive) << c.name;
        // With one shape left, one path was created out of two inputs, so createdCount is 1 and
        // joinedCount 2. With two left, both counts are 0.
        EXPECT_EQ(j.createdCount, 2 - c.expectLive) << c.name;
        EXPECT_EQ(j.joinedCount, j.createdCount ? 2 : 0) << c.name;
        // Only this branch may use a and b. In the other one the run has deleted the consumed
        // inputs, and the pointers may dangle.
        if (c.expectLive == 2) { // untouched and still the caller's
            EXPECT_EQ(j.result[0], a) << c.name;
            EXPECT_EQ(j.result[1], b) << c.name;
            EXPECT_EQ(a->prims.size(), 1);
            EXPECT_EQ(b->prims.size(), 1);
        } else {
            EXPECT_EQ(j.result.count(nullptr), 1) << c.name;
            EXPECT_EQ(static_cast<PathShape *>(f.shapes[0])->prims.size(), 2) << c.name;
        }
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
    ASSERT_TRUE(f.Run(j));
    EXPECT_EQ(ShapeJoiner::UndoName(), QStringLiteral("Join shapes"));
    ASSERT_EQ(f.shapes.size(), 1);
    EXPECT_EQ(j.createdCount, 1); // intermediate joins are gone
    auto *square = static_cast<PathShape *>(f.shapes[0]);
    EXPECT_TRUE(square->IsClosed());
    EXPECT_EQ(square->prims.size(), 4);
    // The sign depends on which way round the joined path runs, which the test leaves open, so
    // only the size is checked.
    EXPECT_NEAR(std::fabs(square->SignedArea()), 100.0f, 1e-3f);
    // Counts the inputs used up, four lines, while createdCount counts the paths that remain from
    // them.
    EXPECT_EQ(j.joinedCount, 4);
}

TEST(ShapeJoiner, StraightestOfThreeMeetingLinesIsChosen)
{
    Fixture f;
    f.Add(Line({0, 0}, {10, 0}));
    // Turns by 90 degrees at (10, 0), while the next line turns by about 6 (1 up over 10 across).
    // The bent line must therefore be left over as the caller's own shape.
    PathShape *bent = f.Add(Line({10, 0}, {10, 10}));
    f.Add(Line({10, 0}, {20, 1})); // straight on
    ShapeJoiner j;
    j.tolerance = 0.05f;
    ASSERT_TRUE(f.Run(j));
    ASSERT_EQ(f.shapes.size(), 2);
    EXPECT_TRUE(f.shapes.contains(bent));
    EXPECT_EQ(j.createdCount, 1);
    PathShape *joined = f.Joined();
    ASSERT_TRUE(joined);
    const QVector<Point2> trace = Trace(*joined);
    // Two lines in a row give three points; ending at x 20 shows that the path starts at the first
    // line's far end and leaves through the flat one.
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
    ASSERT_TRUE(f.Run(j));
    ASSERT_EQ(f.shapes.size(), 1);
    EXPECT_EQ(j.createdCount, 1);
    const QVector<Point2> trace = Trace(*static_cast<PathShape *>(f.shapes[0]));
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
    // Starts exactly on the loop's corner (0, 0), but a closed path has no free end to join to.
    f.Add(Line({0, 0}, {-5, 0}));
    ShapeJoiner j;
    j.tolerance = 0.05f;
    ASSERT_TRUE(f.Run(j));
    EXPECT_EQ(f.shapes.size(), 2);
    EXPECT_TRUE(f.shapes.contains(loop));

    Fixture none;
    ShapeJoiner empty;
    EXPECT_TRUE(none.Run(empty));
    EXPECT_TRUE(empty.result.isEmpty());

    // NaN is listed because it fails every comparison: a check for tolerance <= 0 alone would let
    // it through.
    for (float bad : {0.0f, -1.0f, std::nanf("")}) {
        ShapeJoiner refused;
        refused.tolerance = bad;
        EXPECT_FALSE(f.Run(refused));
        EXPECT_FALSE(refused.error.isEmpty());
        EXPECT_EQ(f.shapes.size(), 2);
    }

    // A cancel deletes what the run made and neither the list nor the inputs change.
    Fixture g;
    PathShape *a = g.Add(Line({0, 0}, {1, 0}));
    PathShape *b = g.Add(Line({1, 0}, {2, 0}));
    CancelAtOnce cancel;
    ShapeJoiner c;
    c.progress = &cancel;
    EXPECT_FALSE(g.Run(c));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(g.shapes, (QVector<Shape *>{a, b}));
    EXPECT_EQ(a->prims.size(), 1);
    EXPECT_TRUE(c.result.isEmpty());
    EXPECT_EQ(c.joinedCount, 0);
}

// The end-point grid only narrows the candidates: joining with and without it agrees.
TEST(ShapeJoiner, IndexedAndExhaustiveJoinsAgree)
{
    // The fixed seed gives the same lines on each run. Coordinates are whole numbers from 0 to 39,
    // so with a tolerance of 0.25 only ends on the same grid point meet, and with so many lines
    // plenty of them do.
    QRandomGenerator rng(7);
    std::vector<std::pair<Point2, Point2>> lines;
    for (int i = 0; i < 600; ++i) {
        const Point2 a(float(rng.bounded(40)), float(rng.bounded(40)));
        const Point2 b(float(rng.bounded(40)), float(rng.bounded(40)));
        // Lines that start and end on the same grid point are dropped.
        if (!(a.x == b.x && a.y == b.y))
            lines.emplace_back(a, b);
    }
    auto run = [&](bool index) {
        Fixture f;
        for (const auto &l : lines)
            f.Add(Line(l.first, l.second));
        ShapeJoiner j;
        j.tolerance = 0.25f;
        j.useIndex = index;
        EXPECT_TRUE(f.Run(j));
        // Points are copied out because the fixture deletes the shapes when the lambda returns.
        // Consumed slots become empty traces, so the comparison also covers which slots were
        // consumed.
        QVector<QVector<Point2>> traces;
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
