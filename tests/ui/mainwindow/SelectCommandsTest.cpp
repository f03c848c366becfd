// The selection commands, auto group, weld and cut on the real window, checked on the
// document and the undo history.
#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/LayerController.h"
#include "ui/widgets/NumericFields.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

// Runs window actions by name on a CommandRig and compares what they leave behind: the selected
// shapes, the top-level list, parent and array links, and the undo history. A test draws shapes
// through the rig, sets the starting selection with Select, calls Run, and often calls Undo to see
// one entry take everything back. Select adds no undo step of its own, so an unchanged Steps after
// Run means the command recorded nothing. Shapes are compared by pointer, so an undo has to bring
// back the same objects and not copies.
TEST(SelectCommands, SelectAllSkipsHiddenShapesAndInvertTakesThem)
{
    CommandRig rig;
    Shape *a = rig.Square(10, 10, 10);
    Shape *hidden = rig.Square(40, 10, 10, 3);
    auto *array = rig.Add(new ArrayShape);
    // Select All is expected to take the source and leave out the array that uses it; inverting
    // then picks up the array together with the shape on layer 3.
    array->AddSources({a});
    CutSettingForLayer(3, false)->hide = true;

    rig.Run("actionSelect_All");
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{a});
    EXPECT_EQ(rig.Newest(), "Select object");
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);

    rig.Run("actionInvert_Selection");
    EXPECT_EQ(rig.Selected(), (QVector<Shape *>{hidden, array}));
    rig.Undo();
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{a});

    // Everything hidden: an empty selection is still a step.
    CutSettingForLayer(0, false)->hide = true;
    rig.Run("actionSelect_All");
    EXPECT_TRUE(rig.Selected().isEmpty());
    EXPECT_EQ(rig.Newest(), "Clear selection");
    // The flags are put back by hand, because the layer settings are reached through a free
    // function and not through the rig.
    CutSettingForLayer(0, false)->hide = false;
    CutSettingForLayer(3, false)->hide = false;
}

TEST(SelectCommands, SelectAllInANumericFieldSelectsItsText)
{
    CommandRig rig;
    Shape *a = rig.Square(10, 10, 10);
    rig.Select({a});
    // A field of the numeric edit bar (the layer dock's fields are disabled without a
    // selected layer), after the window has settled its own focus.
    QTest::qWait(30);
    QNumEntry *field = rig.window->Host().EditBar().PositionControl()->FirstEntry();
    // Qt gives a focus widget only for the active window, so the window is activated first and
    // pending events are processed before the focus is checked.
    rig.window->activateWindow();
    field->setFocus();
    QApplication::processEvents();
    // The rest means nothing unless the field has the focus, as the action would then address the
    // shapes; hence an ASSERT.
    ASSERT_EQ(QApplication::focusWidget(), field);
    const int steps = rig.Steps();
    rig.Run("actionSelect_All");
    EXPECT_EQ(field->findChild<QLineEdit *>()->selectedText(), field->text());
    // The only shape is selected already, so the selection alone could not tell the two meanings
    // of the action apart. The unchanged step count shows that the text took it.
    EXPECT_EQ(rig.Steps(), steps);
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{a});
}

TEST(SelectCommands, LayerShapesLeaveTheirGroupInOneEntry)
{
    CommandRig rig;
    Shape *a = rig.Poly({Point2(0, 0), Point2(5, 0), Point2(5, 5)}, true);
    Shape *b = rig.Poly({Point2(10, 0), Point2(15, 0), Point2(15, 5)}, true);
    Shape *other = rig.Poly({Point2(20, 0), Point2(25, 0), Point2(25, 5)}, true);
    a->cutSetting = b->cutSetting = CutSettingForLayer(2, false);
    other->cutSetting = CutSettingForLayer(0, false);
    auto *group = new GroupShape;
    group->AddChildren({a, b, other}, false);
    rig.Add(group);
    // Selected before the command so that the undo has an earlier selection to bring back.
    Shape *free = rig.Square(100, 100, 10);
    rig.Select({free});

    // Without a layer row nothing happens.
    rig.Run("actionSelect_layer_vectors");
    EXPECT_EQ(rig.Steps(), 0);

    // The layer is supplied through this callback, so the command sees layer 2 as the chosen one
    // without a click in the layer list.
    rig.window->Host().Layers().selectedCutSetting = [] { return CutSettingForLayer(2, false); };
    rig.Run("actionSelect_layer_vectors");
    EXPECT_EQ(rig.Newest(), "Select layer shapes");
    EXPECT_EQ(rig.Selected(), (QVector<Shape *>{a, b}));
    EXPECT_EQ(a->parent, nullptr);
    // The shape on layer 0 stays behind, and its group survives with that single child.
    EXPECT_EQ(other->parent, group);
    rig.Undo();
    // One undo restores both the group membership and the old selection, which shows that they
    // share an entry.
    EXPECT_EQ(a->parent, group);
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{free});
    rig.window->Host().Layers().selectedCutSetting = nullptr;
}

TEST(SelectCommands, SmallerShapesAndContainedShapes)
{
    CommandRig rig;
    // Areas decide the first half: 10000 for this square, 100 for in1, about 78.5 for the circle
    // of radius 5, and 400 each for in3 and crossing. Against in1 only the circle and the line are
    // smaller.
    Shape *big = rig.Square(0, 0, 100);
    Shape *in1 = rig.Square(10, 10, 10);
    Shape *in2 = rig.Circle(50, 50, 5);
    Shape *in3 = rig.Square(70, 70, 20);
    // Spans x 90 to 110 and so leaves the big square at x = 100; partly inside does not count as
    // contained.
    Shape *crossing = rig.Square(90, 40, 20);
    Shape *line = rig.Line(Point2(200, 0), Point2(300, 0));

    // Two selected: nothing.
    rig.Select({in1, in2});
    rig.Run("actionSelect_shapes_smaller_than_selected");
    EXPECT_EQ(rig.Steps(), 0);

    // No qualifying shape in a group: a single selection step.
    rig.Select({in1});
    rig.Run("actionSelect_shapes_smaller_than_selected");
    EXPECT_EQ(rig.Newest(), "Select objects");
    EXPECT_EQ(rig.Selected(), (QVector<Shape *>{in1, in2, line})); // the line has no area

    rig.Select({big});
    rig.Run("actionSelect_Contained_Shapes");
    // The container stays selected along with what it holds.
    EXPECT_EQ(rig.Selected(), (QVector<Shape *>{big, in1, in2, in3}));
    Q_UNUSED(crossing);

    // The list is global and keeps growing, so it is emptied here and the sizes below count from
    // zero: 1 after the first refusal, 2 after the second.
    gNotices.clear();
    rig.Select({line, big});
    const int steps = rig.Steps();
    rig.Run("actionSelect_Contained_Shapes");
    EXPECT_EQ(rig.Steps(), steps);
    // ASSERT, as the next line indexes the list.
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith("Not a compatible shape: The selected object is either a compound shape or an open shape"));
    auto *bitmap = rig.Add(new BitmapShape);
    rig.Select({bitmap});
    rig.Run("actionSelect_Contained_Shapes");
    ASSERT_EQ(gNotices.size(), 2);
    EXPECT_TRUE(gNotices[1].contains("either a group or bitmap"));
}

TEST(SelectCommands, SmallerShapesInGroupsUngroupInOneEntry)
{
    CommandRig rig;
    // Area 100. The triangles have 5 * 5 / 2 = 12.5 and 50 * 50 / 2 = 1250, so only the first
    // qualifies.
    Shape *reference = rig.Square(0, 0, 10);
    Shape *small = rig.Poly({Point2(20, 0), Point2(25, 0), Point2(25, 5)}, true);
    Shape *large = rig.Poly({Point2(40, 0), Point2(90, 0), Point2(90, 50)}, true);
    auto *group = new GroupShape;
    group->AddChildren({small, large}, false);
    rig.Add(group);
    rig.Select({reference});
    rig.Run("actionSelect_shapes_smaller_than_selected");
    // Taking a shape out of its group makes this a different entry from the plain "Select objects"
    // that the command leaves when no group is touched.
    EXPECT_EQ(rig.Newest(), "Select smaller shapes");
    EXPECT_EQ(rig.Selected(), (QVector<Shape *>{reference, small}));
    EXPECT_EQ(small->parent, nullptr);
    rig.Undo();
    EXPECT_EQ(small->parent, group);
}

TEST(SelectCommands, FrameShowsTheSelectionOrTheWorkArea)
{
    CommandRig rig;
    EditWindow &canvas = rig.window->Host().Canvas();
    // Empty project: the whole work area.
    rig.Run("actionFrame_Selection");
    // Only the midpoint of the two corners is compared with the middle of the canvas, so it does
    // not matter which way the y axis runs on screen.
    QPointF a = canvas.WorldToScreen(Point2(0, 0)), b = canvas.WorldToScreen(Point2(400, 400));
    EXPECT_NEAR((a + b).x() / 2, canvas.width() / 2.0, 2);
    EXPECT_NEAR((a + b).y() / 2, canvas.height() / 2.0, 2);

    Shape *s = rig.Square(300, 300, 20);
    rig.Select({s});
    rig.Run("actionFrame_Selection");
    a = canvas.WorldToScreen(Point2(300, 300));
    b = canvas.WorldToScreen(Point2(320, 320));
    EXPECT_NEAR((a + b).x() / 2, canvas.width() / 2.0, 2);
    // Centring could be had by panning alone. The 20 units of the square must also fill over a
    // third of the width, which needs the view to zoom in.
    EXPECT_GT(std::abs(b.x() - a.x()), canvas.width() / 3.0);
}

TEST(AutoGroup, ContoursTakeTheirHoles)
{
    struct Case
    {
        const char *name;
        // An ASSERT that fails inside the function returns from that function only, so the
        // remaining rows still run.
        std::function<void(CommandRig &)> check;
    };
    const std::vector<Case> cases = {
        {"one contour, two holes", [](CommandRig &rig) {
             Shape *outer = rig.Square(0, 0, 100);
             Shape *h1 = rig.Square(10, 10, 10);
             Shape *h2 = rig.Circle(60, 60, 10);
             rig.Run("actionAuto_Group");
             EXPECT_EQ(rig.Newest(), "Group shapes");
             ASSERT_EQ(rig.Selected().size(), 1);
             auto *g = static_cast<GroupShape *>(rig.Selected()[0]);
             ASSERT_TRUE(g->IsGroup());
             // The contour comes first among the leaves, followed by its holes in the order they
             // were drawn.
             EXPECT_EQ(g->CollectLeaves(), (std::vector<Shape *>{outer, h1, h2}));
         }},
        {"two contours", [](CommandRig &rig) {
             Shape *a = rig.Square(0, 0, 50);
             Shape *ah = rig.Square(10, 10, 10);
             Shape *b = rig.Square(100, 0, 50);
             Shape *bh = rig.Square(110, 10, 10);
             rig.Run("actionAuto_Group");
             // The entry has no name of its own; it joins two groupings and one selection, and so
             // a single undo takes back both groups.
             EXPECT_EQ(rig.Newest(), "");
             EXPECT_EQ(rig.NewestSteps(), (QStringList{"Group shapes", "Group shapes", "Select objects"}));
             EXPECT_EQ(rig.Selected().size(), 2);
             EXPECT_EQ(rig.TopLevel().size(), 2);
             rig.Undo();
             EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{a, ah, b, bh}));
         }},
        {"nothing nested", [](CommandRig &rig) {
             rig.Square(0, 0, 10);
             rig.Square(50, 0, 10);
             rig.Run("actionAuto_Group");
             EXPECT_EQ(rig.Steps(), 0);
         }},
        {"a selected hole without its contour", [](CommandRig &rig) {
             rig.Square(0, 0, 100);
             Shape *h = rig.Square(10, 10, 10);
             rig.Select({h});
             rig.Run("actionAuto_Group");
             EXPECT_EQ(rig.Steps(), 0);
             EXPECT_EQ(h->parent, nullptr);
         }},
        {"contour and one of two holes selected", [](CommandRig &rig) {
             Shape *outer = rig.Square(0, 0, 100);
             Shape *h1 = rig.Square(10, 10, 10);
             Shape *h2 = rig.Square(60, 60, 10);
             rig.Select({outer, h1});
             rig.Run("actionAuto_Group");
             // Two shapes without a parent would be equal here as well, so the next line makes
             // sure that there is a group.
             EXPECT_EQ(h1->parent, outer->parent);
             ASSERT_NE(outer->parent, nullptr);
             // Lies inside the contour, but was not selected and so is left alone.
             EXPECT_EQ(h2->parent, nullptr);
         }},
        {"three levels", [](CommandRig &rig) {
             Shape *a = rig.Square(0, 0, 100);
             Shape *b = rig.Square(10, 10, 80);
             Shape *c = rig.Square(20, 20, 10);
             rig.Run("actionAuto_Group");
             ASSERT_NE(a->parent, nullptr);
             // Nesting does not produce groups within groups: all three levels end up side by side
             // in one.
             EXPECT_EQ(b->parent, a->parent);
             EXPECT_EQ(c->parent, a->parent);
         }},
        {"three levels, middle not selected", [](CommandRig &rig) {
             Shape *a = rig.Square(0, 0, 100);
             Shape *b = rig.Square(10, 10, 80);
             Shape *c = rig.Square(20, 20, 10);
             rig.Select({a, c});
             rig.Run("actionAuto_Group");
             ASSERT_NE(a->parent, nullptr);
             // The innermost square lies directly in b, which is not selected, so it is not
             // attached to a. The outer square ends up in a group of its own, with a count of 1.
             EXPECT_EQ(static_cast<GroupShape *>(a->parent)->CountDeep(), 1);
             EXPECT_EQ(b->parent, nullptr);
             EXPECT_EQ(c->parent, nullptr);
         }},
        {"array sources and groups stay out", [](CommandRig &rig) {
             Shape *outer = rig.Square(0, 0, 100);
             Shape *source = rig.Square(10, 10, 10);
             rig.Add(new ArrayShape)->AddSources({source});
             auto *group = new GroupShape;
             group->AddChild(rig.Poly({Point2(50, 50), Point2(60, 50), Point2(60, 60)}, true), false);
             rig.Add(group);
             // The one shape inside the contour that is neither an array source nor part of a
             // group, and therefore the only one taken in.
             Shape *hole = rig.Square(70, 70, 10);
             rig.Run("actionAuto_Group");
             ASSERT_NE(outer->parent, nullptr);
             EXPECT_EQ(hole->parent, outer->parent);
             EXPECT_EQ(source->parent, nullptr);
             EXPECT_EQ(group->parent, nullptr);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each row, so shapes, selection and step counts do not carry over.
        CommandRig rig;
        c.check(rig);
    }
}

TEST(WeldAndCut, WeldReplacesTheSelectionByTheUnion)
{
    CommandRig rig;
    Shape *a = rig.Square(0, 0, 20);
    Shape *b = rig.Square(10, 10, 20);
    Shape *line = rig.Line(Point2(100, 0), Point2(150, 0));
    rig.Select({a, b, line});
    rig.Run("actionWeld_Shapes");
    EXPECT_EQ(rig.Newest(), "Weld shapes");
    EXPECT_EQ(rig.NewestSteps(), (QStringList{"Weld", "Delete selection", "Select object"}));
    // The open line adds nothing to the union, yet it is removed with the rest of the selection.
    ASSERT_EQ(rig.TopLevel().size(), 1);
    Shape *welded = rig.TopLevel()[0];
    EXPECT_EQ(welded->Type(), Shape::Type_Path);
    EXPECT_NEAR(welded->Bounds().width, 30, 0.05);
    // Two squares of 400 overlap in a 10 by 10 corner: 400 + 400 - 100 = 700. The sign of the area
    // depends on the direction of the outline, hence fabs.
    EXPECT_NEAR(std::fabs(static_cast<PathShape *>(welded)->SignedArea()), 700, 1);
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{welded});
    rig.Undo();
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{a, b, line}));

    // Only an open line: nothing to weld.
    const int steps = rig.Steps();
    rig.Select({line});
    rig.Run("actionWeld_Shapes");
    EXPECT_EQ(rig.Steps(), steps);

    // Two apart: a group of two outlines.
    Shape *c1 = rig.Circle(200, 200, 10);
    // The centres are 60 apart and the radii are 10, which leaves a gap of 40, so the union has
    // two separate outlines.
    Shape *c2 = rig.Circle(260, 200, 10);
    rig.Select({c1, c2});
    rig.Run("actionWeld_Shapes");
    ASSERT_EQ(rig.Selected().size(), 1);
    EXPECT_TRUE(rig.Selected()[0]->IsGroup());
    EXPECT_EQ(static_cast<GroupShape *>(rig.Selected()[0])->CountDeep(), 2);
}

TEST(WeldAndCut, WeldOfArraySourcesStaysInTheArray)
{
    CommandRig rig;
    Shape *a = rig.Square(0, 0, 20);
    Shape *b = rig.Square(10, 10, 20);
    auto *array = rig.Add(new ArrayShape);
    array->AddSources({a, b});
    rig.Select({a, b});
    rig.Run("actionWeld_Shapes");
    ASSERT_EQ(rig.Selected().size(), 1);
    // The new outline must take over the link to the array, since the sources it replaces are gone
    // from the selection.
    EXPECT_EQ(rig.Selected()[0]->arrayUser, array);
}

TEST(WeldAndCut, CutRefusesWithAStatusMessage)
{
    CommandRig rig;
    Shape *a = rig.Square(0, 0, 20);
    Shape *line = rig.Line(Point2(0, 0), Point2(50, 50));
    struct Case
    {
        QVector<Shape *> selection;
        const char *message;
    };
    auto *group = new GroupShape;
    group->AddChild(rig.Poly({Point2(50, 50), Point2(60, 50), Point2(60, 60)}, true), false);
    rig.Add(group);
    // In the rows with two shapes the unsuitable one stands last, the place the cutter has in a
    // cut that succeeds.
    const std::vector<Case> cases = {
        {{a}, "You need to select at least one shape to be cut, and one shape as the cutter"},
        {{a, line}, "The cutting shape must be a single, closed path, not a group, bitmap, or text"},
        {{a, group}, "The cutting shape must be a single, closed path, not a group, bitmap, or text"},
    };
    for (const Case &c : cases) {
        rig.Select(c.selection);
        rig.Run("actionCut_Shapes");
        // Drained before the text is read, so that the text belongs to this run of the command.
        rig.window->Host().Status().DrainMessages();
        EXPECT_EQ(rig.window->Host().Status().StatusText(), c.message);
        EXPECT_EQ(rig.Steps(), 0);
    }
}

TEST(WeldAndCut, CutSplitsIntoInsideAndOutside)
{
    CommandRig rig;
    Shape *rect = rig.Square(0, 0, 40);
    // Centred on the right edge of the rectangle, the circle covers x 30 to 50 and y 10 to 30.
    Shape *cutter = rig.Circle(40, 20, 10);
    rig.Select({rect, cutter});
    rig.Run("actionCut_Shapes");
    EXPECT_EQ(rig.Newest(), "Cut Shapes");
    const QVector<Shape *> top = rig.TopLevel();
    ASSERT_EQ(top.size(), 2);
    EXPECT_FALSE(top.contains(rect));
    EXPECT_FALSE(top.contains(cutter));
    ASSERT_EQ(rig.Selected().size(), 1);
    Shape *outside = rig.Selected()[0];
    EXPECT_TRUE(outside->IsGroup());
    EXPECT_NEAR(outside->Bounds().width, 40, 0.05);
    // The order of the two results at the top level is not assumed; the selected one is the
    // outside, so the other is the inside.
    Shape *inside = top[0] == outside ? top[1] : top[0];
    // The rectangle's outline is cut: its edge within the circle is inside.
    EXPECT_NEAR(inside->Bounds().x, 40, 0.05);
    // The part of the edge x = 40 within the circle runs from y = 10 to 30, a height of 20.
    // Cutting areas instead would put the left bound at 30.
    EXPECT_NEAR(inside->Bounds().height, 20, 0.1);
    rig.Undo();
    EXPECT_EQ(rig.TopLevel(), (QVector<Shape *>{rect, cutter}));
}
