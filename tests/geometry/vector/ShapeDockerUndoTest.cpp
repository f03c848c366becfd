/*
 * Runs the docker on a whole project and checks what reaches the undo stack as well as where the
 * shapes end up. Each test saves the document's bytes once its setup edits are done, lets
 * DockShapes work on the top-level shapes, and then compares the outcome with that state. A run
 * that moves something has to add one step named Dock Shapes. One that moves nothing, is refused
 * or is cancelled has to leave the document and the stack as they were.
 */
#include "OperationUndoFixture.h"

#include "core/undo/UndoTransform.h"
#include "geometry/vector/ShapeDocker.h"

namespace {

std::unique_ptr<PathShape> Box(float x0, float y0, float x1, float y1)
{
    return pathtest::Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

class DockUndoTest : public OperationUndoTest
{
protected:
    // The report callback keeps a pointer to the fixture, so a docker made here must not be used
    // after the test ends.
    ShapeDocker Docker(bool asGroup)
    {
        ShapeDocker d;
        d.workWidth = d.workHeight = 100;
        d.options.moveAsGroup = asGroup;
        d.options.lockInner = true;
        d.report = [this](const QString &m) { reports.append(m); };
        return d;
    }
    QStringList reports;
};

} // namespace

TEST_F(DockUndoTest, OneByOneDockingIsOneStepWithInnerShapesRiding)
{
    PathShape *outer = Add(Box(40, 40, 60, 60));
    PathShape *inner = Add(Box(45, 45, 55, 55));
    PathShape *right = Add(Box(70, 45, 80, 55));
    Add(Box(10, 40, 20, 60)); // not selected: the others dock against it
    const QByteArray before = SavedBytes();

    ShapeDocker d = Docker(false);
    ASSERT_TRUE(d.DockShapes({outer, inner, right}, TopLevel(), Dock_MinusX));
    // Both move until the outer one meets the fixed shape, then the right one follows.
    EXPECT_FLOAT_EQ(outer->Bounds().x, 20);
    // Inner keeps its distance of 5 from outer's left side: 45 - 20 = 25.
    EXPECT_FLOAT_EQ(inner->Bounds().x, 25);
    // Right takes the same 20 and then 10 more, 70 to 50 to 40, where outer's right side now is.
    EXPECT_FLOAT_EQ(right->Bounds().x, 40);
    // Inner rides with outer and is not counted, hence 2 objects for three selected shapes.
    EXPECT_EQ(reports, QStringList({"Docking 2 objects", "2 shapes docked"}));
    ASSERT_EQ(d.moves.size(), 3u); // both, the inner list, then the right one alone
    ExpectStep(before, QStringLiteral("Dock Shapes"), 0);
}

TEST_F(DockUndoTest, ASingleMoveIsStillDockShapesAndKeepsAnEarlierNudgeApart)
{
    PathShape *s = Add(Box(30, 10, 40, 20));
    // Same shape, same clock: a plain push of the dock's move would merge with this one.
    Stack().Push(new UndoMoveShapes(s, Point2(1, 0)));
    const QByteArray nudged = SavedBytes();

    ShapeDocker d = Docker(true);
    ASSERT_TRUE(d.DockShapes({s}, TopLevel(), Dock_MinusX));
    EXPECT_FLOAT_EQ(s->Bounds().x, 0);
    ExpectStep(nudged, QStringLiteral("Dock Shapes"), 1);
    // This takes back the dock alone, x 0 to 31, and the next undo the nudge, 31 to 30. Had the
    // two merged, one undo would have reverted both.
    Stack().Undo();
    Stack().Undo();
    EXPECT_FLOAT_EQ(s->Bounds().x, 30);
}

TEST_F(DockUndoTest, CancelLeavesTheDesignAndEarlierEditsAlone)
{
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage);
        // The stack is emptied first because its steps point at shapes that are deleted below.
        Stack().Clear();
        reports.clear();
        while (Shape *old = project->FirstShape()) {
            project->RemoveShape(old, true);
            delete old;
        }
        PathShape *a = Add(Box(30, 10, 40, 20));
        PathShape *b = Add(Box(60, 10, 70, 20));
        PathShape *c = Add(Box(30, 50, 40, 60));
        Stack().Push(new UndoMoveShapes(c, Point2(0, 5)));
        // Moves the clock on so that the two nudges of c stay separate steps; merged, the single
        // undo below would revert both and leave a count of 0.
        clockNow += 1000;
        Stack().Push(new UndoMoveShapes(c, Point2(5, 0)));
        Stack().Undo(); // the second edit waits on the redo list
        const QByteArray before = SavedBytes();

        CancelledSink cancel;
        ShapeDocker d = Docker(false);
        (stage == 0 ? d.analyzing : d.docking) = &cancel;
        EXPECT_FALSE(d.DockShapes({a, b}, TopLevel(), Dock_MinusX));
        EXPECT_TRUE(d.cancelled);
        EXPECT_TRUE(SavedBytes() == before);
        EXPECT_EQ(UndoCount(), 1);
        // A push would have dropped the redo list, so this also rules out a step that was pushed
        // and then undone.
        EXPECT_TRUE(Stack().CanRedo());
        EXPECT_EQ(reports, stage == 0 ? QStringList()
                                      : QStringList({"Docking 2 objects",
                                                     "Docking operation cancelled"}));
    }
}

TEST_F(DockUndoTest, NothingToMovePushesNothing)
{
    PathShape *point = Add(pathtest::Polyline({{50, 50}}, false));
    PathShape *far = Add(Box(5000, 5000, 5010, 5010));
    PathShape *beyond = Add(Box(-50, 10, -40, 20));
    struct Case
    {
        const char *name;
        QVector<Shape *> selection;
        int direction;
        bool ok;
        const char *message; // or the error
    };
    // The point has no edge to dock with, yet it does not count as skipped. Far has nothing to its
    // left at its height, and beyond already lies left of x 0.
    const Case cases[] = {
        {"empty selection", {}, Dock_MinusX, true, ""},
        {"a single point", {point}, Dock_MinusX, true, "0 shapes docked"},
        {"outside the lane and past the edge", {far, beyond}, Dock_MinusX, true,
         "0 shapes docked, 2 skipped"},
        {"unknown direction", {far}, 7, false, "Unknown docking direction."},
    };
    const QByteArray before = SavedBytes();
    for (const Case &c : cases) {
        ShapeDocker d = Docker(false);
        EXPECT_EQ(d.DockShapes(c.selection, TopLevel(), c.direction), c.ok) << c.name;
        EXPECT_EQ(c.ok ? d.message : d.error, QString(c.message)) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }
}

TEST_F(DockUndoTest, ALockedShapeStaysAndTheOthersDockAgainstIt)
{
    PathShape *locked = Add(Box(30, 10, 40, 20));
    locked->SetLocked(true);
    PathShape *free = Add(Box(60, 10, 70, 20));
    const QByteArray before = SavedBytes();
    ShapeDocker d = Docker(false);
    // Unlocked, the two would end at 0 and 10. The lock turns a selected shape into an obstacle,
    // so free stops at its right side, 40.
    ASSERT_TRUE(d.DockShapes({locked, free}, TopLevel(), Dock_MinusX));
    EXPECT_FLOAT_EQ(locked->Bounds().x, 30);
    EXPECT_FLOAT_EQ(free->Bounds().x, 40);
    ExpectStep(before, QStringLiteral("Dock Shapes"), 0);
}
