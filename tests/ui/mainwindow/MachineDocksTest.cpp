// The main window's machine docks and commands on a GRBL that is the controller emulator.
#include "tests/ui/machine/MachineRig.h"
#include "core/platform/AskYesNo.h"
#include "ui/canvas/EditWindow.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTest>

using namespace machinetest;

TEST(MachineDocks, JogKeysMoveTheHeadAndClosingTurnsTheLaserOff)
{
    // LaserFire_Enable is set in the profile because the last part of the test presses pbFire and
    // needs the laser to come on.
    Rig rig({}, [](DeviceProfile &p) { p.SetBool("LaserFire_Enable", true); });
    ASSERT_TRUE(rig.Ready());
    // The window takes no device it did not make: the test's protocol comes after it.
    App().CurrentProtocol = nullptr;
    auto window = std::make_unique<MainWindow>();
    App().CurrentProtocol = &rig.grbl;
    // The window was built without a device, so the docks have to be brought up to date once the
    // protocol is set.
    window->Host().MachineDocks().UpdateMachineDocks();
    rig.grbl.SetMessageCallback(&window->Host().Status());
    window->show();
    // These stop the test on a null panel, since the lines below dereference all three.
    ASSERT_TRUE(window->Host().MachineDocks().MovePanel());
    ASSERT_TRUE(window->Host().MachineDocks().ConsolePanel());
    ASSERT_TRUE(window->Host().MachineDocks().FilesPanel());
    EXPECT_EQ(window->Host().MachineDocks().MovePanel()->windowTitle(), QStringLiteral("Move"));
    EXPECT_FALSE(window->Host().MachineDocks().ConsolePanel()->isHidden()); // GRBL has a console
    EXPECT_TRUE(window->Host().MachineDocks().FilesPanel()->isHidden());    // and keeps no files
    // Passes over what has been sent up to here, so the counts below see only the lines of the jog
    // itself.
    rig.Skip();

    window->Form().actionJog_Laser_Right->trigger();
    QStringList lines = rig.NewLines();
    // Exactly one matching line is wanted: an action connected twice would send the move twice.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^L G1\\s+X10 Y0"))).size() == 1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(window->Host().MachineDocks().MovePanel()->lblXPos->text(), QStringLiteral("X: 10.00"));
    window->Form().actionJog_Laser_Up->trigger();
    lines = rig.NewLines();
    // X stays at 10 while Y becomes 10, so each jog adds to the position the one before it
    // reached.
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^L G1\\s+X10 Y10"))).size() == 1)
        << lines.join('\n').toStdString();

    // Keypad 3 on the canvas: one step right and down, as an absolute move.
    QTest::keyClick(&window->Host().Canvas(), Qt::Key_3, Qt::KeypadModifier);
    // From X10 Y10, a step of 10 right and 10 down ends at X20 Y0.
    lines = rig.NewLines();
    EXPECT_TRUE(lines.filter(QRegularExpression(QStringLiteral("^L G1\\s+X20 Y0 .*"))).size() == 1)
        << lines.join('\n').toStdString();

    // The window's move dock buttons reach its machine control.
    QTest::mouseClick(window->Host().MachineDocks().MovePanel()->pbJogXNeg, Qt::LeftButton);
    // The head is at X20, so an absolute move would name X10; X-10 Y0 is the step itself, sent as
    // a relative move.
    EXPECT_TRUE(rig.NewLines().filter(QRegularExpression(QStringLiteral("^L G1\\s+X-10 Y0 .*"))).size() == 1);

    // Device messages reach the console through the window's queue.
    rig.grbl.PostMessage(QStringLiteral("error:22"), 1);
    window->Host().Status().DrainMessages();
    EXPECT_TRUE(window->Host().MachineDocks().ConsolePanel()->teConsole->toPlainText().contains(QStringLiteral("error:22")));

    QTest::mouseClick(window->Host().MachineDocks().MovePanel()->pbFire, Qt::LeftButton);
    ASSERT_TRUE(window->Host().MachineDocks().MovePanel()->IsFireOn());
    // Drops the lines sent by switching the laser on, so the S0 looked for below can only come
    // from closing the window.
    rig.Skip();
    // Answers the save question with discard, so closing does not wait for a dialog.
    window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
        return WindowFileChoice::AnswerDiscard;
    };
    window->close();
    EXPECT_TRUE(rig.NewLines().filter(QRegularExpression(QStringLiteral("^L S0.*"))).size() >= 1);
    // Takes the device away before the window is destroyed; rig was declared first and outlives
    // the window.
    App().CurrentProtocol = nullptr;
    window.reset();
}

TEST(MachineDocks, SetUpCommandsNeedADevice)
{
    Prefs prefs;
    // Comes before the window, so the preferences are in place while it is built and are still
    // there when it is destroyed.
    kxtest::ScopedPrefs scoped(&prefs);
    App().CurrentProtocol = nullptr;
    QStringList notices;
    MainWindow window;
    // A static local can be used in the lambda below without a capture, which lets it reach this
    // test's list.
    static QStringList *sink;
    sink = &notices;
    SetAskYesNoHandler([](const QString &title, const QString &, bool, bool) {
        *sink << title;
        return true;
    });
    window.Form().actionDevice_Settings->trigger();
    window.Form().actionRotary_Setup->trigger();
    window.Form().actionCylinderProject->trigger();
    window.Form().actionUpload_new_Firmware->trigger(); // no Vantorex: nothing
    // F3 opens the device settings as the menu does.
    for (QShortcut *key : window.findChildren<QShortcut *>())
        if (key->key() == QKeySequence(Qt::Key_F3))
            emit key->activated();
    // The whole list is compared, so an extra notice from the firmware command would fail too. The
    // last title comes from F3; if no shortcut had that key, it would be absent.
    EXPECT_EQ(notices, QStringList({QStringLiteral("No device selected"), QStringLiteral("No device configured"),
                                    QStringLiteral("No device configured"), QStringLiteral("No device selected")}));
    // The handler writes through sink into a local list, so it must be gone before the test
    // returns.
    SetAskYesNoHandler(nullptr);
}
