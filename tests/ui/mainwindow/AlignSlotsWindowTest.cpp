// The align tools helper, slot resizer and shape properties on the real window.
#include "ui/mainwindow/ArrangeController.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/design/AlignToolsHelper.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/SlotResizerDialog.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/SlotResizerTool.h"
#include "ui/widgets/HoverPushButton.h"
#include "ui/mainwindow/DialogHostController.h"

#include <QDialogButtonBox>
#include <QSpinBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

// Two alignments are tried in one dialog session, yet only one undo step may remain, holding the
// second result. The square b stays as the reference, with its right edge at 50 + 20 = 70 and its
// centre at (60, 50).
TEST(AlignSlotsWindow, AlignmentToolsKeepOneStepOfTheLastTry)
{
    CommandRig rig;
    Shape *a = rig.Square(0, 0, 10);
    Shape *b = rig.Square(50, 40, 20);
    int runs = 0;
    rig.window->Host().Arranging().runAlignDialog = [&](QDialog &d) {
        ++runs;
        // The callback receives a plain QDialog. The cast is unchecked and relies on this action
        // opening an AlignToolsHelper.
        auto &dialog = static_cast<AlignToolsHelper &>(d);
        EXPECT_FALSE(rig.window->Host().AutoSaves().AutoSaveTimerRunning());
        QTest::mouseClick(dialog.pbAlignRight, Qt::LeftButton);
        // Read while the dialog is still open: each button moves the shapes at once, before OK.
        EXPECT_NEAR(a->Bounds().Right(), 70, 1e-3);
        QTest::mouseClick(dialog.pbAlignCenter, Qt::LeftButton);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    };
    rig.Select({a});
    rig.Run("actionAlignment_Tools");
    // The counter tells an action that did nothing from a dialog that ran without leaving a step.
    EXPECT_EQ(runs, 0); // one shape: the action is off
    rig.Select({a, b});
    rig.Run("actionAlignment_Tools");
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_NEAR(a->Bounds().Centre().x, 60, 1e-3);
    EXPECT_NEAR(a->Bounds().Centre().y, 50, 1e-3);
}

TEST(AlignSlotsWindow, ResizeSlotsInTheOverlayToolOkCommitsOnce)
{
    CommandRig rig;
    // These values are static and outlast a dialog, so they are set here to keep earlier use from
    // deciding the outcome. The old size of 2 is the depth of the notch below; its width, 11.5 -
    // 8.5 = 3, is not within 0.1 of it.
    SlotResizerDialog::rememberedOldSize = 2.0f;
    SlotResizerDialog::rememberedNewSize = 3.0f;
    SlotResizerDialog::rememberedTolerance = 0.1f;
    // A 20 x 20 square with a notch 3 wide and 2 deep in its top edge.
    PathShape *part = rig.Add(CommandRig::Poly({Point2(0, 0), Point2(20, 0), Point2(20, 20), Point2(11.5f, 20),
                                                Point2(11.5f, 18), Point2(8.5f, 18), Point2(8.5f, 20),
                                                Point2(0, 20)},
                                               true));
    // Cancel comes first and must leave the part in place, as the second pass selects it again.
    // The expected step count equals accept: 0, then 1.
    for (int accept = 0; accept < 2; ++accept) {
        rig.Select({part});
        rig.Run("actionResize_Slots");
        // This dialog is modeless, so Run returns while it is open and the test works on it from
        // outside, with no callback.
        auto *dialog = qobject_cast<SlotResizerDialog *>(rig.window->Host().Dialogs().ModelessDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 20);
        EXPECT_EQ(dialog->resizer.matches.size(), 1u);
        auto *overlay = dynamic_cast<SlotResizerTool *>(rig.window->Host().Canvas().Tool());
        ASSERT_NE(overlay, nullptr);
        // The tool points into the dialog's own member, so it must not be used once the dialog is
        // gone. The tool mode is checked to be back at 1 after closing.
        EXPECT_EQ(overlay->Resizer(), &dialog->resizer); // what the overlay draws
        dialog->buttonBox->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QApplication::processEvents();
        EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
        EXPECT_EQ(rig.Steps(), accept);
    }
    EXPECT_EQ(rig.Newest(), QStringLiteral("Resize Slots"));
    ASSERT_EQ(rig.TopLevel().size(), 1);
    // OK replaces the shape instead of editing it in place, so part is no longer the one in the
    // document.
    EXPECT_NE(rig.TopLevel().first(), part);
}

TEST(AlignSlotsWindow, PropertiesDockFollowsSelectionAndEdits)
{
    CommandRig rig;
    Shape *a = rig.Square(0, 0, 10);
    Shape *b = rig.Square(20, 0, 10);
    ShapePropertiesWidget *panel = rig.window->Host().Properties().ShapeProperties();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    rig.Run("actionShow_Properties");
    EXPECT_TRUE(panel->isVisible());
    rig.Select({a, b});
    EXPECT_EQ(panel->shapes, (QVector<Shape *>{a, b}));
    ASSERT_FALSE(panel->rows.empty());
    // The test relies on the first row being the priority, edited by a spin box.
    auto *priority = qobject_cast<QSpinBox *>(panel->rows.front().editor);
    ASSERT_NE(priority, nullptr);
    priority->setValue(4);
    // One change of the spin box with two shapes selected makes a single step, not one for each
    // shape.
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Edit Shape Properties"));
    // Undo sends the property event: the dock shows the old value again.
    rig.Undo();
    QApplication::processEvents();
    // The editor is fetched again instead of using priority, because a refresh may have replaced
    // the widget.
    EXPECT_EQ(qobject_cast<QSpinBox *>(panel->rows.front().editor)->value(), 0);
    const QWidget *before = panel->rows.front().editor;
    rig.window->Host().EditBar().SwitchUnits();
    // Only the addresses are compared; before may point to a deleted widget and must not be
    // dereferenced.
    EXPECT_NE(panel->rows.front().editor, before); // rebuilt for the new unit
    // Switches the unit back, so the rest runs in the one the test began with.
    rig.window->Host().EditBar().SwitchUnits();
    rig.Select({});
    EXPECT_TRUE(panel->rows.empty());
    // A selection made while the dock is hidden is shown when the dock comes back.
    panel->hide();
    rig.Select({a});
    rig.Run("actionShow_Properties");
    EXPECT_EQ(panel->shapes, (QVector<Shape *>{a}));
    EXPECT_FALSE(panel->rows.empty());
}
