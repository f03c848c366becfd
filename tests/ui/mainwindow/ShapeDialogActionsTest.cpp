// The boolean commands and the modal shape dialogs opened from the real window, checked on
// the document and the undo history.
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/design/BooleanHelper.h"
#include "ui/design/CloseShapesWidget.h"
#include "ui/design/OptimizeShapesDialog.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ShapeCommandController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/widgets/HoverPushButton.h"

#include <gtest/gtest.h>

#include <QSlider>

#include <cmath>

namespace {

// An absolute tolerance of 0.01, enough for coordinates that have been through a boolean
// operation.
bool Near(float a, float b) { return std::fabs(a - b) < 0.01f; }

} // namespace

// Runs each command on the same pair and undoes it, so every round starts from the same two
// squares.
TEST(ShapeDialogActions, BooleanActionsCombineTheFirstTwoSelected)
{
    // The squares span 10 to 20 and 15 to 25 on both axes. The union is therefore 15 wide and the
    // overlap 5. Subtracting cuts a corner out of the first square, whose bounds stay 10 wide.
    const struct
    {
        const char *action;
        float x, y, width;
    } cases[] = {{"actionUnion", 10, 10, 15},
                 {"actionIntersection", 15, 15, 5},
                 {"actionSubtract", 10, 10, 10}};
    CommandRig rig;
    PathShape *a = rig.Square(10, 10, 10);
    PathShape *b = rig.Square(15, 15, 10);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // Selected again each round, because the command leaves its result selected. The order
        // matters for subtracting: the first shape is the one that is kept.
        rig.Select({a, b});
        // Triggering a disabled action does nothing, so this check tells a disabled command from
        // one that ran wrongly.
        ASSERT_TRUE(rig.window->findChild<QAction *>(QLatin1String(c.action))->isEnabled());
        const int steps = rig.Steps();
        rig.Run(c.action);
        EXPECT_EQ(rig.Steps(), steps + 1);
        // The three commands share one name in the history.
        EXPECT_EQ(rig.Newest(), "Weld shapes");
        ASSERT_EQ(rig.Selected().size(), 1);
        const Rect2 r = rig.Selected()[0]->Bounds();
        EXPECT_TRUE(Near(r.x, c.x) && Near(r.y, c.y) && Near(r.width, c.width));
        EXPECT_EQ(rig.TopLevel().size(), 1);
        rig.Undo();
        // Compares pointers, so undo has to bring back the very same shapes in their old order.
        // The next round relies on that when it selects a and b again.
        EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{a, b}));
    }
}

TEST(ShapeDialogActions, BooleanAssistantRunsOnTwoSelectedShapes)
{
    CommandRig rig;
    PathShape *a = rig.Square(10, 10, 10);
    PathShape *b = rig.Square(15, 15, 10);
    int opened = 0;
    // Stands in for running the dialog modally, which would block the test. The callback does the
    // user's part and hands back the dialog's result.
    rig.window->Host().ShapeCommands().runShapeDialog = [&](QDialog &dialog) {
        ++opened;
        auto *helper = qobject_cast<BooleanHelper *>(&dialog);
        // Fatal assertions need a function that returns void, so the callback uses an expectation
        // and then returns early on null.
        EXPECT_NE(helper, nullptr);
        if (!helper)
            return 0;
        // B - A, then keep it.
        helper->pbDiff2->click();
        helper->accept();
        return helper->result();
    };
    rig.Select({a});
    // Called directly, since a trigger on the disabled action would never reach the handler. The
    // handler itself has to refuse a single shape.
    rig.window->Host().ShapeCommands().on_actionBoolean_Tools_triggered(); // disabled for one shape
    EXPECT_EQ(opened, 0);
    rig.Select({a, b});
    rig.Run("actionBoolean_Tools");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), "Weld shapes");
    ASSERT_EQ(rig.Selected().size(), 1);
    const Rect2 r = rig.Selected()[0]->Bounds();
    // B loses the corner it shares with A, but its bounds stay at 15, 15 with a width of 10. A - B
    // would have started at 10.
    EXPECT_TRUE(Near(r.x, 15) && Near(r.y, 15) && Near(r.width, 10));
}

// The optimise dialog runs in the node highlight tool, which gives way to the tool before;
// closing paths with a tolerance keeps what OK accepted.
TEST(ShapeDialogActions, OptimiseAndCloseRunTheirDialogs)
{
    CommandRig rig;
    PathShape *square = rig.Square(10, 10, 10);
    // An open path whose last point, (40, 10.5), stops 0.5 short of its start at (40, 10): the gap
    // that closing has to bridge.
    PathShape *open = rig.Add(CommandRig::Poly({{40, 10}, {50, 10}, {50, 20}, {40, 20}, {40, 10.5f}}, false));
    rig.Select({square, open});
    int modeInside = 0;
    rig.window->Host().ShapeCommands().runShapeDialog = [&](QDialog &dialog) {
        // The tool mode must be read while the dialog is up, because it changes back when the
        // dialog ends.
        modeInside = rig.window->Host().Tools().ToolMode();
        auto *optimise = qobject_cast<OptimizeShapesDialog *>(&dialog);
        EXPECT_NE(optimise, nullptr);
        EXPECT_EQ(optimise ? optimise->optimizer.inputs.size() : 0, 2);
        // One step exists while the dialog is open. Rejecting takes it off again, as the count of
        // 0 after the command shows.
        EXPECT_EQ(rig.Steps(), 1);
        dialog.reject();
        return dialog.result();
    };
    rig.Run("actionOptimize_selected_shapes");
    EXPECT_EQ(modeInside, 12);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
    EXPECT_EQ(rig.Steps(), 0);
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{square, open}));

    rig.window->Host().ShapeCommands().runShapeDialog = [&](QDialog &dialog) {
        auto *close = qobject_cast<CloseShapesWidget *>(&dialog);
        EXPECT_NE(close, nullptr);
        if (!close)
            return 0;
        // The square is left out: the open path is the single input.
        EXPECT_EQ(close->closer.inputs, QVector<Shape *>{open});
        // The tolerance has to be set before accepting, because accept keeps the result for the
        // value in force.
        close->hsTolerance->setValue(20);
        close->accept();
        return close->result();
    };
    rig.Run("actionClose_selected_shapes_with_tolerance");
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), "Close Shapes");
    // Closing replaces the path with a new shape instead of changing it in place. The old pointer
    // is compared here but not dereferenced.
    EXPECT_FALSE(rig.TopLevel().contains(open));
    // The closed shape takes the old path's place, index 1, after the square.
    EXPECT_TRUE(rig.TopLevel().value(1)->IsClosed());
}

// Shapes that do not overlap have no intersection: nothing changes, and the status line
// says why.
TEST(ShapeDialogActions, IntersectionOfShapesApartSaysTheyDoNotOverlap)
{
    // The squares span 10 to 20 and 40 to 50, so they do not even touch.
    CommandRig rig;
    PathShape *a = rig.Square(10, 10, 10);
    PathShape *b = rig.Square(40, 40, 10);
    rig.Select({a, b});
    const int steps = rig.Steps();
    rig.Run("actionIntersection");
    // Hands on the waiting messages, so that the status text is up to date when it is read below.
    rig.window->Host().Status().DrainMessages();
    EXPECT_EQ(rig.Steps(), steps);
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{a, b}));
    EXPECT_EQ(rig.window->Host().Status().StatusText(),
              QStringLiteral("The shapes have no area in common: nothing is left to keep."));
}
