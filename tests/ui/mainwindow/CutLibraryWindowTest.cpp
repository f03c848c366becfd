// The cut library side of the laser dock inside the real window.
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/library/OptimizationSettingsDialog2.h"
#include "ui/mainwindow/MainForm.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A click on the optimization settings button must open its dialog, which a timer poll finds as
// the active modal widget, notes by its title and rejects so that the click can return.
TEST(CutLibraryWindow, OptimizationSettingsButtonOpensItsDialog)
{
    WindowRig rig;
    // Shared with the poll, which stops once the test is over.
    auto opened = std::make_shared<QString>();
    auto done = std::make_shared<bool>(false);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [opened, done, weak = std::weak_ptr<std::function<void()>>(poll)] {
        if (*done)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // The function holds only a weak pointer to itself, since a shared one would be a
            // cycle that never frees it.
            if (auto next = weak.lock())
                QTimer::singleShot(10, *next);
            return;
        }
        if (qobject_cast<OptimizationSettingsDialog2 *>(modal))
            *opened = modal->windowTitle();
        static_cast<QDialog *>(modal)->reject();
    };
    // Queued before the click, because the modal dialog's own event loop has to run it.
    QTimer::singleShot(0, *poll);
    QPushButton *button = rig.window->Form().pbOptimizationSettings;
    ASSERT_NE(button, nullptr);
    // A disabled button would ignore the click.
    button->setEnabled(true);
    QTest::mouseClick(button, Qt::LeftButton);
    *done = true;
    EXPECT_FALSE(opened->isEmpty());
}
