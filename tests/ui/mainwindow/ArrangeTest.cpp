// Docking, joining and outlining the selection of the real window, checked on the document.
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/NumericFields.h"

#include <gtest/gtest.h>

#include <QAction>

namespace {

struct ArrangeRig : WindowRig
{
    ArrangeRig() { ProgramWorkArea().SetSizeB(Point2(400, 400)); }

    // A polyline through the points, closed when asked, added to the project.
    PathShape *Add(std::initializer_list<Point2> points, bool closed = false)
    {
        auto *path = new PathShape;
        for (const Point2 &c : points) {
            Vert v;
            v.pos = c;
            path->verts.append(v);
        }
        const int n = int(points.size());
        for (int i = 0; i + 1 < n; ++i)
            path->prims.append(Prim{PRIM_LINE, i, i + 1});
        if (closed)
            path->prims.append(Prim{PRIM_LINE, n - 1, 0});
        path->cutSetting = CurrentCutSetting(false);
        ProgramUndoStack().Push(new UndoAddNewShapes(path, nullptr));
        return path;
    }
    PathShape *Square(float x, float y, float size)
    {
        return Add({Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)}, true);
    }
    QVector<Shape *> TopLevel() const
    {
        QVector<Shape *> all;
        for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
            all.push_back(static_cast<Shape *>(n));
        return all;
    }
    int UndoSteps() const { return ProgramUndoStack().undoList.count; }
};

} // namespace

TEST(Arrange, DockingSlidesTheSelectionToTheEdgeOrTheNextShape)
{
    ArrangeRig rig;
    Shape *wall = rig.Square(10, 100, 20);   // x 10..30
    Shape *block = rig.Square(200, 100, 20); // same band, further right
    Shape *free = rig.Square(200, 300, 20);  // nothing to its left
    rig.prefs.DockMoveAsGroup = false; // each shape on its own
    rig.window->Core().SetSelection({block, free});
    const int before = rig.UndoSteps();
    rig.window->Form().actionDock_Left->trigger();
    EXPECT_EQ(rig.UndoSteps(), before + 1);
    EXPECT_NEAR(block->Bounds().x, 30, 1e-3);
    EXPECT_NEAR(free->Bounds().x, 0, 1e-3);
    EXPECT_NEAR(wall->Bounds().x, 10, 1e-3);
    rig.window->Form().actionUndo->trigger();
    EXPECT_NEAR(block->Bounds().x, 200, 1e-3);

    // Mirrored output swaps left and right.
    rig.prefs.MirrorX = true;
    rig.window->Core().SetSelection({free});
    rig.window->Form().actionDock_Left->trigger();
    EXPECT_NEAR(free->Bounds().x + free->Bounds().width, 400, 1e-3);
}

TEST(Arrange, AutoJoinMakesOnePathOfTouchingOpenPathsAsOneStep)
{
    ArrangeRig rig;
    Shape *a = rig.Add({Point2(0, 0), Point2(50, 0)});
    Shape *b = rig.Add({Point2(50.02f, 0), Point2(50, 50)});
    Shape *closed = rig.Square(100, 100, 10);
    ASSERT_TRUE(closed->IsClosed());
    rig.window->Core().SetSelection({closed});
    const int before = rig.UndoSteps();
    rig.window->Form().actionAuto_Join_selected_shapes->trigger();
    EXPECT_EQ(rig.UndoSteps(), before); // only closed paths: nothing
    rig.window->Core().SetSelection({a, b, closed});
    rig.window->Form().actionAuto_Join_selected_shapes->trigger();
    EXPECT_EQ(rig.UndoSteps(), before + 1);
    const QVector<Shape *> shapes = rig.TopLevel();
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_TRUE(shapes.contains(closed));
    Shape *joined = shapes[0] == closed ? shapes[1] : shapes[0];
    EXPECT_FALSE(joined->IsClosed());
    EXPECT_NEAR(joined->Bounds().width, 50, 0.03);
    EXPECT_NEAR(joined->Bounds().height, 50, 1e-3);
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(rig.TopLevel().size(), 3);
}

TEST(Arrange, RubberBandOutlineIsOneClosedPathAroundTheSelection)
{
    ArrangeRig rig;
    Shape *a = rig.Square(0, 0, 10);
    Shape *b = rig.Square(100, 50, 10);
    rig.window->Form().actionRubber_band_outline_from_selection->trigger();
    EXPECT_EQ(rig.TopLevel().size(), 2); // nothing selected: nothing made
    rig.window->Core().SetSelection({a, b});
    rig.window->Form().actionRubber_band_outline_from_selection->trigger();
    const QVector<Shape *> shapes = rig.TopLevel();
    ASSERT_EQ(shapes.size(), 3);
    Shape *outline = rig.window->Core().Selection().Shapes().value(0);
    ASSERT_TRUE(outline && outline != a && outline != b);
    EXPECT_TRUE(outline->IsClosed());
    const Rect2 r = outline->Bounds();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.y, 0, 1e-3);
    EXPECT_NEAR(r.width, 110, 1e-3);
    EXPECT_NEAR(r.height, 60, 1e-3);
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(rig.TopLevel().size(), 2);
}

TEST(Arrange, ALockedShapeAloneIsCopiedAndUnlockedButNotMoved)
{
    ArrangeRig rig;
    Shape *square = rig.Square(10, 10, 20);
    square->SetLocked(true);
    rig.window->Core().SetSelection({square});
    const Ui_MainWindow &f = rig.window->Form();
    EXPECT_TRUE(f.actionCopy->isEnabled());
    EXPECT_TRUE(f.actionDelete->isEnabled());
    EXPECT_FALSE(f.actionDock_Left->isEnabled());
    EXPECT_FALSE(rig.window->PositionControl()->isEnabled());
    EXPECT_FALSE(rig.window->SizeControl()->isEnabled());
    square->SetLocked(false);
    rig.window->Core().SetSelection({square});
    EXPECT_TRUE(f.actionDock_Left->isEnabled());
    EXPECT_TRUE(rig.window->PositionControl()->isEnabled());
}
