/*
 * Drives an undo stack, a project and a main window core together, then checks the window's
 * labels, counters and list of received events. A command changes the project and sends an event;
 * the fixture makes its window the event target, so the effect of each push, undo or redo can be
 * read from it. Selection changes and the comparison of shape lists are tested separately.
 */
#include "core/base/LaserEvent.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoShapeSet.h"
#include "core/undo/UndoStack.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts a shape into the project; owns it while undone.
class AddShapeCommand : public UndoNode
{
public:
    // Runs the first Redo itself, so the shape is in the project and the event is sent before the
    // command reaches a stack.
    AddShapeCommand(Project &p, Shape *s) : project(p), shape(s) { Redo(); }
    ~AddShapeCommand() override
    {
        // After a Redo the project holds the shape, so deleting it here would leave the project a
        // dangling pointer.
        if (owned)
            delete shape;
    }
    QString Name() const override { return QStringLiteral("Add Shape"); }
    void Undo() override
    {
        project.RemoveShape(shape, true);
        owned = true;
        SendLaserEvent(LE_ShapesChanged);
    }
    void Redo() override
    {
        project.AddShape(shape, true);
        owned = false;
        SendLaserEvent(LE_ShapesChanged);
    }

    Project &project;
    Shape *shape;
    bool owned = false;
};

class UndoWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.project = &project;
        window.undoStack = &stack;
        SetLaserEventTarget(&window);
        MainWindowCore::SetCurrent(&window);
    }
    void TearDown() override
    {
        // The window is a fixture member and dies after TearDown, so both global pointers to it
        // are cleared first.
        SetLaserEventTarget(nullptr);
        MainWindowCore::SetCurrent(nullptr);
    }

    // Declared before the stack, so destroyed after it: commands keep a reference to the project.
    Project project;
    UndoStack stack;
    MainWindowCore window;
};

TEST_F(UndoWindowTest, LabelsModifiedFlagAndToolFollowTheStack)
{
    window.UpdateUndoRedoLabels();
    EXPECT_EQ(window.undoText, "Undo");
    EXPECT_FALSE(window.undoEnabled);

    stack.Push(new AddShapeCommand(project, new PathShape));
    EXPECT_EQ(project.shapes.count, 1);
    EXPECT_EQ(window.undoText, "Undo Add Shape");
    EXPECT_TRUE(window.undoEnabled);
    EXPECT_EQ(window.redoText, "Redo");
    EXPECT_FALSE(window.redoEnabled);
    EXPECT_EQ(window.repaints, 1);

    // Adding the shape came earlier, so with the flag cleared a true value below must come from
    // the undo.
    project.modified = false;
    stack.Undo();
    EXPECT_TRUE(project.shapes.IsEmpty());
    EXPECT_TRUE(project.modified);
    EXPECT_EQ(window.toolCancels, 1);
    EXPECT_EQ(window.undoText, "Undo");
    EXPECT_EQ(window.redoText, "Redo Add Shape");
    EXPECT_TRUE(window.redoEnabled);
    // The first three codes belong to the add, starting with the one sent by the command's
    // constructor; the last three belong to the undo.
    EXPECT_EQ(window.received,
              (QVector<int>{LE_ShapesChanged, LE_Redraw, LE_UndoPushed, LE_ShapesChanged,
                            LE_Redraw, LE_UndoRedoDone}));

    stack.Redo();
    EXPECT_EQ(project.shapes.count, 1);
    EXPECT_EQ(window.undoText, "Undo Add Shape");
}

TEST_F(UndoWindowTest, SelectionReplacesFlagsAndTellsTheWindow)
{
    PathShape a, b, c;
    ASSERT_EQ(MainWindowCore::Current(), &window);
    // The repeated shape counts once and the null is skipped, leaving two selected.
    MainWindowCore::Current()->SetSelection({&a, &b, &a, nullptr});
    EXPECT_EQ(window.Selection().Count(), 2);
    EXPECT_TRUE(a.IsSelected());
    window.SetSelection({&c});
    EXPECT_FALSE(a.IsSelected());
    EXPECT_FALSE(b.IsSelected());
    EXPECT_TRUE(c.IsSelected());
    EXPECT_EQ(window.selectionRefreshes, 2);
    EXPECT_EQ(window.received, (QVector<int>{LE_SelectionChanged, LE_SelectionChanged}));
    // The shapes are locals that die before the window, so the selection lets go of them here.
    window.SetSelection({});

    // Codes the window leaves to its base class are not consumed.
    EXPECT_FALSE(SendLaserEvent(LE_CameraLibraryEvent));
    EXPECT_TRUE(SendLaserEvent(LE_LayersInUseChanged));
    EXPECT_EQ(window.layerListRebuilds, 1);
}

TEST(UndoShapeSet, SameShapesInAnyOrderOnly)
{
    std::vector<std::unique_ptr<PathShape>> owned;
    QVector<Shape *> mine, previous;
    for (int i = 0; i < 10000; ++i) {
        owned.push_back(std::make_unique<PathShape>());
        mine.append(owned.back().get());
    }
    for (int i = mine.size() - 1; i >= 0; --i)
        previous.append(mine[i]);
    EXPECT_TRUE(SameShapeSet(mine, previous));
    // The list is reversed, so index 17 held mine[9982]; now mine[18] is there twice, also at
    // 9981.
    previous[17] = mine[18]; // same size, one shape missing
    EXPECT_FALSE(SameShapeSet(mine, previous));
    previous.removeLast();
    EXPECT_FALSE(SameShapeSet(mine, previous));

    // Repeats: each list's distinct shapes decide, the same list always matches itself.
    Shape *a = mine[0], *b = mine[1], *c = mine[2];
    // Repeat counts don't matter: {a, a, b} and {a, b, b} both reduce to a and b, so they match.
    const struct
    {
        QVector<Shape *> mine, previous;
        bool same;
    } cases[] = {
        {{a, a}, {a, b}, false}, {{a, b}, {a, a}, false}, {{a, a, b}, {a, b, b}, true},
        {{a, b, c}, {c, a, b}, true}, {{a, a}, {a, a}, true}, {{}, {}, true},
        {{a, b}, {a, c}, false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(SameShapeSet(k.mine, k.previous), k.same) << k.mine.size();
    EXPECT_TRUE(SameShapeSet(mine, mine));
}

} // namespace
