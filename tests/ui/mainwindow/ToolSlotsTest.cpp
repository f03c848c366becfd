// Tool modes chosen by their menu actions, and selecting the open shapes.
#include "core/document/SubLayer.h"
#include "core/prefs/Prefs.h"
#include "core/undo/UndoText.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/mainwindow/TextController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/canvas/EditWindow.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include <string>

TEST(ToolSlots, MenuActionsChooseTheirToolModes)
{
    CommandRig rig;
    rig.Select({rig.Square(10, 10, 20)});
    const struct
    {
        const char *action;
        int mode;
    } cases[] = {
        {"actionTwo_Point_Rotate_Scale", 14},
        {"actionWarp_Selection", 15},
        {"actionDeform_Selection", 16},
        {"actionShape_Maker", 17},
    };
    for (const auto &c : cases) {
        // Back to mode 1 before each action, so a mode left by the row before cannot pass for the
        // result of this one.
        rig.window->Host().Tools().SetToolMode(1);
        rig.Run(c.action);
        EXPECT_EQ(rig.window->Host().Tools().ToolMode(), c.mode) << c.action;
        // The controller and the canvas each report a mode, and both have to follow the action.
        EXPECT_EQ(rig.window->Host().Canvas().ToolMode(), c.mode) << c.action;
    }
    rig.window->Host().Tools().SetToolMode(1);
}

// Three of the five shapes are open: a line on a cutting layer, one on a fill layer and one inside
// a group. Both commands run on the same drawing, with an undo between them that restores the
// group.
TEST(ToolSlots, SelectOpenShapesTakesGroupedOnesOutAndCanKeepToFillLayers)
{
    CommandRig rig;
    CutSetting *fill = CutSettingForLayer(5, false);
    // Layer 5 counts as a fill layer only through this type. The test changes it again further
    // down to empty the second command's result without touching a shape.
    fill->Primary().type = CutType_Scan;
    Shape *closed = rig.Square(10, 10, 20);
    Shape *cutLine = rig.Line(Point2(0, 50), Point2(40, 50));
    Shape *fillLine = rig.Line(Point2(0, 60), Point2(40, 60));
    fillLine->cutSetting = fill;
    Shape *inner = rig.Line(Point2(0, 70), Point2(40, 70));
    // A closed partner, so the group holds one shape that the command must take and one that it
    // must leave.
    Shape *partner = rig.Square(50, 70, 5);
    rig.Select({inner, partner});
    rig.Run("actionGroup");
    ASSERT_NE(inner->parent, nullptr);
    const int before = rig.Steps();

    rig.Run("actionSelect_open_vectors");
    // Lifting the line out of its group and selecting the three shapes are one step, so the single
    // undo below reverts both.
    EXPECT_EQ(rig.Steps(), before + 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Select open shapes"));
    QVector<Shape *> selected = rig.Selected();
    EXPECT_EQ(selected.size(), 3);
    EXPECT_TRUE(selected.contains(cutLine) && selected.contains(fillLine) && selected.contains(inner));
    // The partner needs no check of its own: the size is 3 and the three lines fill it.
    EXPECT_FALSE(selected.contains(closed));
    EXPECT_EQ(inner->parent, nullptr) << "a grouped open shape is lifted out of its group";
    rig.Undo();
    EXPECT_NE(inner->parent, nullptr);

    // Set-to-fill only: shapes on cutting layers are left out.
    rig.Run("actionSelect_open_shapes_set_to_scan");
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{fillLine});

    // Nothing open on a fill layer: no step.
    fill->Primary().type = CutType_Cut;
    const int steps = rig.Steps();
    rig.Run("actionSelect_open_shapes_set_to_scan");
    EXPECT_EQ(rig.Steps(), steps);
}

TEST(ToolSlots, PrintActionsOpenThePrintDialog)
{
    CommandRig rig;
    rig.Square(10, 10, 20);
    for (const char *action : {"actionPrint", "actionPrint_Color"}) {
        QString title;
        // Set up before the action, because the modal dialog holds rig.Run() until it is closed.
        // The timer then fires in the dialog's event loop, while title is still alive.
        QTimer::singleShot(100, [&title] {
            // If no dialog is up the title stays empty and the check after the run fails with the
            // action's name.
            if (QWidget *dialog = QApplication::activeModalWidget()) {
                title = dialog->windowTitle();
                static_cast<QDialog *>(dialog)->reject();
            }
        });
        rig.Run(action);
        EXPECT_EQ(title, QStringLiteral("Print your design")) << action;
    }
}

TEST(ToolSlots, OnlyTheLastFontChosenWithinThreeSecondsBecomesRecent)
{
    CommandRig rig;
    Prefs *prefs = Prefs::Singleton();
    ASSERT_NE(prefs, nullptr);
    // The preferences are shared by the program, so the list is emptied for the sizes below to
    // hold.
    prefs->FontRecents.clear();
    KXFont first, second;
    first.Family = first.Name = QStringLiteral("firstfont");
    second.Family = second.Name = QStringLiteral("secondfont");
    // Font changes of texts reach the window through their undo commands.
    delete new UndoChangeTextProperty(QVector<TextShape *>(), first);
    // Making and discarding the command is enough to report its font; it holds no texts and is
    // never pushed. This second report replaces the first as the candidate and leaves one timer
    // running.
    delete new UndoChangeTextProperty(QVector<TextShape *>(), second);
    ASSERT_TRUE(rig.window->Host().Texts().RecentFontTimer()->isActive());
    EXPECT_EQ(rig.window->Host().Texts().RecentFontTimer()->interval(), 3000);
    EXPECT_TRUE(prefs->FontRecents.isEmpty()) << "nothing before the timer fires";
    // Calls the timer's handler directly instead of waiting three seconds. It stores the
    // candidate, forgets it and stops the timer.
    rig.window->Host().Texts().recent_font_timer();
    ASSERT_EQ(prefs->FontRecents.size(), 1);
    EXPECT_EQ(prefs->FontRecents.first().Name, QStringLiteral("secondfont"));
    EXPECT_FALSE(rig.window->Host().Texts().RecentFontTimer()->isActive());
    rig.window->Host().Texts().recent_font_timer(); // no candidate left: nothing more
    EXPECT_EQ(prefs->FontRecents.size(), 1);
}
