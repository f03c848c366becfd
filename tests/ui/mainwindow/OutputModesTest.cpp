// The special output modes, their indicators and the help prompts, on the real window.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/DesktopServices.h"
#include "core/state/AppState.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/OutputModesController.h"
#include "ui/mainwindow/StatusController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// A device that keeps its rotary switch in a plain field: tests read there what the window sent,
// or set it directly to change the device without the window. The cylinder correction state is
// left to the base class.
class RotaryProtocol : public Protocol_Dummy
{
public:
    bool HasConsole() override { return true; }
    bool SupportsRotary() override { return true; }
    bool SupportsCylinderCorrection() override { return true; }
    bool GetRotaryEnabled(bool &on) override { on = rotary; return true; }
    bool SetRotaryEnabled(bool on) override
    {
        // A refusal leaves the field as it was, like a device that did not take the setting.
        if (!accepts)
            return false;
        rotary = on;
        return true;
    }
    bool rotary = false;
    bool accepts = true;
};

// Members are destroyed in reverse order, so the scope ends while the protocol it points to still
// exists, and the protocol goes before the device profile it was given.
struct ModeRig : WindowRig
{
    ModeRig() { protocol.SetDeviceProfile(&device); }
    Ui_MainWindow &f() { return window->Form(); }
    bool Cylinder()
    {
        // Starts as false, so a read that sets nothing counts as off.
        bool on = false;
        protocol.GetCylinderCorrectionEnabled(on);
        return on;
    }
    DeviceProfile device;
    RotaryProtocol protocol;
    kxtest::ScopedProtocol scope{&protocol};
};

// These two outlive a single test, so a test that uses them has to set both before it installs
// RecordThreeWay.
QStringList gThreeWayTitles;
// Index of the button to press, in the order they are offered: 0 is "Yes", 1 "Don't ask again", 2
// "No".
int gThreeWayAnswer = 1;
int RecordThreeWay(const QString &title, const QString &, const QString &first, const QString &second,
                   const QString &third, int defaultIndex)
{
    // Only the title is recorded; the button texts and the default, "Yes", are checked on every
    // prompt instead.
    gThreeWayTitles << title;
    EXPECT_EQ(first, "Yes");
    EXPECT_EQ(second, "Don't ask again");
    EXPECT_EQ(third, "No");
    EXPECT_EQ(defaultIndex, 0);
    return gThreeWayAnswer;
}

} // namespace

TEST(OutputModes, KeepingOneModeSwitchesTheOthersOff)
{
    ModeRig rig;
    rig.window->Host().OutputModes().UpdateModeIndicators();
    EXPECT_EQ(rig.window->Host().OutputModes().ModeLabelText(), "");

    rig.protocol.SetCylinderCorrectionEnabled(true);
    rig.f().actionAlign_Output_to_Targets->setChecked(true);
    // The marks have to be showing first, or their absence after the rotary switch would prove
    // nothing.
    rig.window->Form().lsLaserStatus->SetIndicators(true, true);
    // Rotary on: cylinder correction off, both align actions unchecked, the marks gone.
    rig.f().cbRotaryEnabled->setChecked(true);
    EXPECT_TRUE(rig.protocol.rotary);
    EXPECT_FALSE(rig.Cylinder());
    EXPECT_FALSE(rig.f().actionAlign_Output_to_Targets->isChecked());
    EXPECT_FALSE(rig.f().lsLaserStatus->Text().contains("Print & Cut"));
    EXPECT_EQ(rig.window->Host().OutputModes().ModeLabelText(), "Enabled Mode(s): Rotary");
    EXPECT_TRUE(rig.window->Host().Status().ConsoleLines().contains("Rotary setting update successful"));

    // Keeping print and cut switches rotary and cylinder off but leaves the actions.
    rig.protocol.SetCylinderCorrectionEnabled(true);
    rig.f().actionAlign_Output_to_Targets_no_scaling->setChecked(true);
    // Rotary is still on from the first half and the cylinder correction was just set again, so
    // there are two modes to switch off here.
    rig.window->Host().OutputModes().MakeModeExclusive(1);
    EXPECT_FALSE(rig.protocol.rotary);
    EXPECT_FALSE(rig.Cylinder());
    EXPECT_TRUE(rig.f().actionAlign_Output_to_Targets_no_scaling->isChecked());
    rig.window->Host().OutputModes().UpdateModeIndicators();
    EXPECT_EQ(rig.window->Host().OutputModes().ModeLabelText(), "Enabled Mode(s): Print and Cut");

    // Set in the device itself, past the switching that keeps one mode only. That puts two modes
    // on at once, and the label has to name both.
    rig.protocol.rotary = true;
    rig.window->Host().OutputModes().UpdateModeIndicators();
    EXPECT_EQ(rig.window->Host().OutputModes().ModeLabelText(), "Enabled Mode(s): Rotary, Print and Cut");
}

TEST(OutputModes, AFailedRotarySwitchPutsTheBoxBack)
{
    ModeRig rig;
    // The device stays off, so a box left checked would show a rotary mode that is not there.
    rig.protocol.accepts = false;
    rig.f().cbRotaryEnabled->setChecked(true);
    EXPECT_FALSE(rig.f().cbRotaryEnabled->isChecked());
    EXPECT_TRUE(rig.window->Host().Status().ConsoleLines().contains("Rotary setting update failed"));
    EXPECT_EQ(rig.window->Host().OutputModes().ModeLabelText(), "");
}

TEST(OutputModes, HelpPromptsAskAndRememberDontAskAgain)
{
    ModeRig rig;
    QStringList &titles = gThreeWayTitles;
    int &answer = gThreeWayAnswer;
    titles.clear();
    answer = 1;
    SetAskThreeWayHandler(RecordThreeWay);
    // The start-from mode is not absolute coordinates.
    rig.f().cbCutOrigin->clear();
    // The item's data, not its text, carries the start-from mode: 0 here, and 2 for absolute
    // coordinates at the end of the test.
    rig.f().cbCutOrigin->addItem("Current Position", 0);
    // The line end and the trailing space have to be trimmed before the text is compared.
    // "ALARM:22" begins alike but is a different alarm.
    rig.window->Host().Status().PostMessage("ALARM:2\r\n", 1);
    rig.window->Host().Status().PostMessage("ALARM:2 ", 1); // trimmed as well
    rig.window->Host().Status().PostMessage("ALARM:22", 1);
    // Posted messages wait in a queue; draining it here handles them now rather than at some later
    // tick.
    rig.window->Host().Status().DrainMessages();
    // The prompts come a moment later; the second line's right after the first's.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !titles.isEmpty(); }, 10000));
    // Gives a second prompt the time to appear; without the wait the list would be compared too
    // early to catch one.
    QTest::qWait(120);
    // Both lines count, but after "Don't ask again" the second one asks nothing.
    EXPECT_EQ(titles, QStringList{"ALARM:2 - Common user error"});
    EXPECT_FALSE(rig.prefs.ShowAlarm2Helper);

    // "Yes" opens the troubleshooting page.
    QList<QUrl> opened;
    // The opener records the address instead of starting a browser. It refers to a local list, so
    // the previous one has to be put back before the test ends.
    const DesktopOpener previous = SetDesktopOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    titles.clear();
    answer = 0;
    rig.window->Host().Status().PostMessage("Connection lost", 2);
    rig.window->Host().Status().DrainMessages();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 10000));
    ASSERT_EQ(opened.size(), 1);
    // Only the page and its anchor are compared, which leaves the place the help is served from
    // open.
    EXPECT_TRUE(opened.first().toString().endsWith("Troubleshooting-Connection.html#losing-connection"));
    SetDesktopOpener(previous);

    titles.clear();
    answer = 2; // "No": asked again next time
    rig.window->Host().Status().PostMessage("Connection lost", 2);
    rig.window->Host().Status().DrainMessages();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !titles.isEmpty(); }, 10000));
    EXPECT_EQ(titles, QStringList{"Connection Lost - Common hardware issue"});
    EXPECT_TRUE(rig.prefs.ShowConnectionLostHelper);

    // With absolute coordinates ALARM:2 has another cause: no prompt.
    titles.clear();
    // "Don't ask again" switched this off earlier. Unless it is on again, the silence below would
    // come from the preference and not from the start-from mode.
    rig.prefs.ShowAlarm2Helper = true;
    rig.f().cbCutOrigin->clear();
    rig.f().cbCutOrigin->addItem("Absolute Coords", 2);
    rig.window->Host().Status().PostMessage("ALARM:2", 1);
    rig.window->Host().Status().DrainMessages();
    // There is no event to wait for when nothing should happen, so a fixed time has to do.
    QTest::qWait(120);
    EXPECT_TRUE(titles.isEmpty());
    SetAskThreeWayHandler(nullptr);
}

TEST(OutputModes, HelpUnderTheCursorOnlyForTheWidgetThere)
{
    WindowRig rig;
    QList<QUrl> opened;
    const DesktopOpener previous = SetDesktopOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // Without a widget there is nothing to be under the cursor, and the address must not reach the
    // opener.
    EXPECT_FALSE(OpenHelpForWidgetUnderCursor(nullptr, QUrl("https://example.org/a")));
    QWidget *canvas = rig.window->Form().centralWidget;
    QCursor::setPos(canvas->mapToGlobal(canvas->rect().center()));
    // Some platforms do not let a program move the cursor. The checks inside run only if it really
    // arrived over the canvas.
    if (canvas->rect().contains(canvas->mapFromGlobal(QCursor::pos()))) {
        EXPECT_TRUE(OpenHelpForWidgetUnderCursor(canvas, QUrl("https://example.org/b")));
        // The cursor has not moved, so a widget elsewhere in the same window gets no help page.
        // The list below then holds the canvas address alone.
        EXPECT_FALSE(OpenHelpForWidgetUnderCursor(rig.window->Form().cbCutOrigin, QUrl("https://example.org/c")));
        EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org/b")});
    }
    SetDesktopOpener(previous);
}

TEST(OutputModes, LaserDockSwitchesReachTheProjectAndThePreferences)
{
    ModeRig rig;
    Ui_MainWindow &f = rig.f();
    Project *project = CurrentProject();
    ASSERT_NE(project, nullptr);
    // A start-from mode other than absolute coordinates offers the selection origin.
    f.cbCutOrigin->clear();
    f.cbCutOrigin->addItem("User Origin", 1);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
             f.cbCutSelected, f.cbSelectionOrigin, f.cbOptimize, f.pbShowLaserPos}) {
        // A disabled button ignores click(), and a click toggles. Enabled and unchecked, each
        // button is sure to be switched on by its first click.
        b->setEnabled(true);
        b->setChecked(false);
    }
    // Cleared after the boxes, since unchecking them can itself write to the project.
    project->optimization.SetOrderFlagA(false);
    project->optimization.SetOrderFlagB(false);

    f.cbCutSelected->click();
    EXPECT_TRUE(project->optimization.OrderFlagA());
    EXPECT_TRUE(f.cbSelectionOrigin->isEnabled());
    // This box can be clicked only because cutting the selection is on; the click before enabled
    // it.
    f.cbSelectionOrigin->click();
    EXPECT_TRUE(project->optimization.OrderFlagB());
    // Switching the selection cut off takes the selection origin with it: both flags fall and the
    // dependent box is disabled, so the project keeps no origin setting that the dock no longer
    // offers.
    f.cbCutSelected->click();
    EXPECT_FALSE(project->optimization.OrderFlagA());
    EXPECT_FALSE(project->optimization.OrderFlagB());
    EXPECT_FALSE(f.cbSelectionOrigin->isEnabled());

    // Set to the opposite of what is expected, so the check below can pass only through the click.
    rig.prefs.Optimize_OptimizeCuts = false;
    f.cbOptimize->click();
    EXPECT_TRUE(rig.prefs.Optimize_OptimizeCuts);
    EXPECT_TRUE(f.pbOptimizationSettings->isEnabled());

    // click() changes the checked state of a checkable button only.
    f.pbShowLaserPos->setCheckable(true);
    rig.prefs.ShowLaserPosition = false;
    f.pbShowLaserPos->click();
    EXPECT_TRUE(rig.prefs.ShowLaserPosition);
}
