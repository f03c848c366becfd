// Slots with bodies of their own: view modes, debug switches, convert to path.
#include "tests/ui/mainwindow/WindowRig.h"

#include "core/document/LayerTables.h"
#include "core/geometry/XForm.h"
#include "core/shapes/EllipseShape.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>

#include <gtest/gtest.h>

// Triggers window actions and checks the state they leave behind: the drawing preferences, the
// debug switch and the shapes of the project. The view tests read the rig's preferences and the
// checked state of the actions, while the conversion test walks the project's shape list and the
// program's undo stack.
TEST(ViewSlots, ViewModesSetTheTwoPreferencesAndCheckTheirAction)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    const struct
    {
        QAction *action;
        bool antialiasing;
        bool filled;
    } cases[] = {
        {f.actionView_Wireframe_Coarse, false, false},
        {f.actionView_Wireframe_Smooth, true, false},
        {f.actionView_Filled_Coarse, false, true},
        {f.actionView_Filled_Smooth, true, true},
    };
    for (const auto &c : cases) {
        c.action->trigger();
        EXPECT_EQ(rig.prefs.Antialiasing, c.antialiasing) << c.action->objectName().toStdString();
        EXPECT_EQ(rig.prefs.FilledView, c.filled) << c.action->objectName().toStdString();
        // Compares the whole group each time, so the previous mode must lose its check mark when
        // the new one gains it.
        for (const auto &other : cases)
            EXPECT_EQ(other.action->isChecked(), other.action == c.action);
    }
    // The loop ended on filled and smooth. The toggle flips the fill alone, so antialiasing stays
    // on and the smooth wireframe action becomes the checked one.
    f.actionToggle_Wireframe_Filled->trigger();
    EXPECT_TRUE(rig.prefs.Antialiasing);
    EXPECT_FALSE(rig.prefs.FilledView);
    EXPECT_TRUE(f.actionView_Wireframe_Smooth->isChecked());

    // Gives the switch a known start. setChecked does not emit triggered, so the first trigger
    // below turns it on and the second turns it off.
    f.actionDebug_Drawing->setChecked(false);
    f.actionDebug_Drawing->trigger();
    EXPECT_TRUE(DebugDrawing);
    EXPECT_TRUE(f.actionDebug_BoundingBox->isVisible());
    f.actionDebug_Drawing->trigger();
    EXPECT_FALSE(DebugDrawing);
    EXPECT_FALSE(f.actionDebug_BoundingBox->isVisible());
}

TEST(ViewSlots, ConvertToPathLeavesLockedShapesAndIsOneUndoStep)
{
    WindowRig rig;
    Project *project = CurrentProject();
    QVector<Shape *> shapes;
    for (int i = 0; i < 3; ++i) {
        auto *e = new EllipseShape;
        e->radiusX = 10;
        e->radiusY = 6;
        // Centres at x = 40, 70 and 100 with a radius of 10 keep the ellipses apart.
        e->SetXForm(XForm::FromTranslation(Point2(40 + 30 * i, 50)));
        e->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(e, false);
        shapes << e;
    }
    shapes[2]->SetLocked(true);
    rig.window->Host().Core().SetSelection(shapes);
    const int before = project->ShapeCount();
    // Emptied so that whatever can be undone afterwards comes from the conversion.
    ProgramUndoStack().Clear();
    rig.window->Form().actionConvert_to_Path->trigger();
    int paths = 0, ellipses = 0;
    for (MinNode *n = project->shapes.head; n; n = n->next) {
        const int type = static_cast<Shape *>(n)->Type();
        // A bool adds 0 or 1, so each line counts the shapes of its type.
        paths += type == Shape::Type_Path;
        ellipses += type == Shape::Type_Ellipse;
    }
    EXPECT_EQ(paths, 2);
    EXPECT_EQ(ellipses, 1); // the locked one
    ASSERT_TRUE(ProgramUndoStack().CanUndo());
    ProgramUndoStack().Undo();
    // One undo must empty the stack; a step per converted shape would leave another one here.
    EXPECT_FALSE(ProgramUndoStack().CanUndo());
    EXPECT_EQ(project->ShapeCount(), before);
}
