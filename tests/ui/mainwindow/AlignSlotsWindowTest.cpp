// The align tools helper, slot resizer and shape properties on the real window.
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/design/AlignToolsHelper.h"
#include "ui/widgets/HoverPushButton.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(AlignSlotsWindow, AlignmentToolsKeepOneStepOfTheLastTry)
{
    CommandRig rig;
    Shape *a = rig.Square(0, 0, 10);
    Shape *b = rig.Square(50, 40, 20);
    int runs = 0;
    rig.window->runAlignDialog = [&](QDialog &d) {
        ++runs;
        auto &dialog = static_cast<AlignToolsHelper &>(d);
        EXPECT_FALSE(rig.window->AutoSaveTimerRunning());
        QTest::mouseClick(dialog.pbAlignRight, Qt::LeftButton);
        EXPECT_NEAR(a->Bounds().Right(), 70, 1e-3);
        QTest::mouseClick(dialog.pbAlignCenter, Qt::LeftButton);
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        return dialog.result();
    };
    rig.Select({a});
    rig.Run("actionAlignment_Tools", &MainWindow::on_actionAlignment_Tools_triggered);
    EXPECT_EQ(runs, 0); // one shape: the action is off
    rig.Select({a, b});
    rig.Run("actionAlignment_Tools", &MainWindow::on_actionAlignment_Tools_triggered);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_NEAR(a->Bounds().Centre().x, 60, 1e-3);
    EXPECT_NEAR(a->Bounds().Centre().y, 50, 1e-3);
}
