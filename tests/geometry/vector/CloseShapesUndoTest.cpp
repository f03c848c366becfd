#include "OperationUndoFixture.h"
#include "VectorTestSupport.h"

#include "core/shapes/ArrayShape.h"
#include "core/undo/UndoTransform.h"
#include "geometry/vector/CloseShapes.h"

#include <gtest/gtest.h>

using namespace vectortest;

namespace {

using CloseShapesUndo = OperationUndoTest;

std::unique_ptr<PathShape> OpenRect(float x, float gap)
{
    return Poly({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, gap}});
}

} // namespace

// The closed copies replace their inputs in place as one step; a shape that stays open and
// a source of an array (whose copy keeps the array) are handled in the same step.
TEST_F(CloseShapesUndo, ClosedCopiesReplaceTheirInputs)
{
    PathShape *first = Add(OpenRect(0, 0.1f));
    PathShape *wide = Add(OpenRect(20, 3.0f));
    PathShape *sourced = Add(OpenRect(40, 0.1f));
    ArrayShape *array = AddArray({sourced});
    window.SetSelection({first, sourced});
    const QByteArray before = SavedBytes();

    CloseShapes close;
    close.inputs = {first, wide, sourced};
    ASSERT_TRUE(close.Run(0.2f, true));
    EXPECT_EQ(close.processed, 3);
    EXPECT_EQ(close.closed, 2);
    ASSERT_EQ(close.results.size(), 3);
    EXPECT_EQ(close.results[1], nullptr);
    EXPECT_EQ(UndoCount(), 1);
    // Same place in the drawing order, the selection follows.
    EXPECT_EQ(project->FirstShape(), close.results[0]);
    EXPECT_TRUE(project->ContainsShape(wide));
    EXPECT_EQ(close.results[2]->arrayUser, array);
    EXPECT_TRUE(array->sources.contains(close.results[2]));
    EXPECT_EQ(window.Selection().Shapes(), (QVector<Shape *>{close.results[0], close.results[2]}));
    ExpectStep(before, QStringLiteral("Close Shapes"));
}

// Live: each run takes the previous one back first, so the stack holds one step; an edit
// pushed after a run is never undone in its place.
TEST_F(CloseShapesUndo, EachRunReplacesThePreviousOne)
{
    PathShape *p = Add(OpenRect(0, 0.1f));
    const QByteArray before = SavedBytes();
    CloseShapes close;
    close.inputs = {p};
    EXPECT_FALSE(close.Run(0.05f, false)); // nothing within reach
    EXPECT_EQ(UndoCount(), 0);
    ASSERT_TRUE(close.Run(0.2f, false));
    ASSERT_TRUE(close.Run(0.3f, true));
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(static_cast<PathShape *>(close.results[0])->prims.size(), 4); // welded
    EXPECT_FALSE(close.Run(0.05f, false));                                  // back to open
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(SavedBytes() == before);

    ASSERT_TRUE(close.Run(0.2f, false));
    Stack().Push(new UndoMoveShapes(close.results[0], {5, 0}));
    const QByteArray moved = SavedBytes();
    EXPECT_FALSE(close.Run(0.05f, false)); // its input left the document
    EXPECT_EQ(UndoCount(), 2);
    EXPECT_TRUE(SavedBytes() == moved);
}

// Bad input: no shapes, a bad tolerance, a single point; a shape far outside the work area
// listed twice closes once.
TEST_F(CloseShapesUndo, BadInputPushesNothing)
{
    auto dotPath = Poly({{3, 3}});
    dotPath->prims.append({PRIM_LINE, 0, 0});
    PathShape *dot = Add(std::move(dotPath));
    PathShape *open = Add(OpenRect(0, 0.1f));
    const QByteArray before = SavedBytes();
    struct Case
    {
        const char *name;
        QVector<Shape *> inputs;
        float tolerance;
        bool error;
    };
    const Case cases[] = {
        {"no shapes", {}, 0.2f, false},
        {"a single point", {dot}, 0.2f, false},
        {"zero tolerance", {open}, 0.0f, true},
        {"not a number", {open}, std::nanf(""), true},
    };
    for (const Case &c : cases) {
        CloseShapes close;
        close.inputs = c.inputs;
        EXPECT_FALSE(close.Run(c.tolerance, false)) << c.name;
        EXPECT_EQ(!close.error.isEmpty(), c.error) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }

    PathShape *far = Add(Poly({{1e6f, 1e6f}, {1e6f + 10, 1e6f}, {1e6f + 10, 1e6f + 10},
                               {1e6f, 1e6f + 0.05f}}));
    const QByteArray withFar = SavedBytes();
    CloseShapes close;
    close.inputs = {far, far}; // listed twice: closed once
    ASSERT_TRUE(close.Run(0.2f, false));
    EXPECT_EQ(close.closed, 1);
    EXPECT_TRUE(close.results[0]->IsClosed());
    EXPECT_EQ(close.results[1], nullptr);
    ExpectStep(withFar, QStringLiteral("Close Shapes"));
}
