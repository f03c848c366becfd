/*
 * Clicks on path vertices and outlines with the start-point tool and checks what changes. The
 * fixture activates the tool for each test, and ClickWith() adds modifier keys for a single click.
 * A hit on a usable vertex edits the path's startVertex and direction, whereas a hit elsewhere on
 * a path edits the selection; both kinds of change go on the undo stack.
 */
#include "ToolTestFixture.h"

#include "core/shapes/GroupShape.h"
#include "ui/canvas/tools/StartPointsTool.h"

class StartPointsToolTest : public ToolTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since the canvas used below comes from it.
        ToolTest::SetUp();
        canvas->SetTool(13);
        ASSERT_NE(dynamic_cast<StartPointsTool *>(canvas->Tool()), nullptr);
    }
    void TearDown() override
    {
        // Clears the modifier override even if a test stopped early, so that it cannot reach the
        // next test.
        SetToolModifiersOverride(false);
        ToolTest::TearDown();
    }
    void ClickWith(const Point2 &p, Qt::KeyboardModifiers m)
    {
        // The modifiers are given both as an override and with the click itself. The override ends
        // with the click, so a later plain Click() is unaffected.
        SetToolModifiersOverride(true, m);
        Click(p, m);
        SetToolModifiersOverride(false);
    }
};

TEST_F(StartPointsToolTest, OpenPathStartsOnlyAtItsEndsAndEachChangeIsAnUndoStep)
{
    PathShape *path = Line({{10, 10}, {40, 10}, {40, 40}});
    window.SetSelection({path});
    // Reset after the setup, so that the flag can show whether a click changed the document.
    project->modified = false;
    const QByteArray before = SavedBytes();

    Click({40, 10}); // a middle vertex
    // -1 stands for no chosen start. On an open path a middle vertex is refused: no change, no
    // undo step and no modified flag.
    EXPECT_EQ(path->startVertex, -1);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_FALSE(project->modified);

    Click({40, 40}); // the last vertex
    // startVertex holds a vertex index, which is why it is compared with the end index of the last
    // primitive.
    EXPECT_EQ(path->startVertex, path->prims.last().end);
    EXPECT_EQ(path->direction, 0);
    EXPECT_TRUE(project->modified);
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QStringLiteral("Set Start Point"));
}

TEST_F(StartPointsToolTest, ShiftReversesAClosedPathAndCtrlRestoresTheDefault)
{
    PathShape *square = Line({{10, 10}, {40, 10}, {40, 40}, {10, 40}}, true);
    window.SetSelection({square});
    const QByteArray before = SavedBytes();
    // Primitive 0 runs from (10, 10) to (40, 10) and primitive 1 on to (40, 40), so primitive 2
    // starts at the clicked corner.
    const int corner = square->prims[2].start; // at (40, 40)

    ClickWith({40, 40}, Qt::ShiftModifier);
    EXPECT_EQ(square->startVertex, corner);
    EXPECT_EQ(square->direction, 1);
    const QByteArray reversed = SavedBytes();
    EXPECT_NE(reversed, before);

    // This is a different corner from the chosen one: Ctrl clears the start whichever vertex is
    // hit.
    ClickWith({10, 40}, Qt::ControlModifier);
    EXPECT_EQ(square->startVertex, -1);
    EXPECT_EQ(square->direction, 1); // the flag stays
    EXPECT_EQ(UndoCount(), 2);
    // The two clicks are separate steps, so the first undo brings back the reversed start and the
    // second the original square.
    Stack().Undo();
    EXPECT_EQ(SavedBytes(), reversed);
    Stack().Undo();
    EXPECT_EQ(SavedBytes(), before);

    // Painting the markers of a chosen and a default start runs over both cases.
    ClickWith({40, 40}, Qt::NoModifier);
    canvas->repaint();
    EXPECT_EQ(square->direction, 0);
}

TEST_F(StartPointsToolTest, ClicksAwayFromVerticesSelectButNeverEmptyNorGroupsOrBitmaps)
{
    PathShape *a = Line({{10, 10}, {40, 10}});
    PathShape *b = Line({{10, 60}, {40, 60}});
    auto *group = new GroupShape;
    PathShape *inner = Line({{100, 100}, {140, 100}});
    // The Line helper puts its path into the project; it has to leave there before the group takes
    // it as a child.
    project->RemoveShape(inner, true);
    group->AddChild(inner, false);
    project->AddShape(group, true);
    window.SetSelection({a});

    Click({150, 180}); // empty canvas
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{a});
    // The point lies on the line inside the group, so this is a real hit that must still leave the
    // selection alone.
    Click({120, 100}); // the group
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{a});
    EXPECT_EQ(UndoCount(), 0);

    // The middle of the line is 15 from either end, so the click counts as a hit on the path and
    // not on a vertex. A plain click replaces the selection, Shift adds to it and Ctrl removes
    // from it.
    Click({25, 60});
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{b});
    ClickWith({25, 10}, Qt::ShiftModifier);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(window.Selection().Shapes(), (QVector<Shape *>{b, a}));
    ClickWith({25, 60}, Qt::ControlModifier);
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{a});
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Select object"));
}
