// The window's small slot bodies on the real window: shape locks, the drag-handle boxes,
// the move dock's jog fields and button sizes, the file run refusal, the image refresh, the
// measure window of tool mode 19 and the relay rescan.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "laser/dsp/DspProtocols.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/mainwindow/CanvasAidsController.h"
#include "ui/canvas/EditWindow.h"
#include "ui/devices/BridgeDiscoveryWizard.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/FocusedNumberText.h"
#include "ui/mainwindow/PrefsController.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTimer>
#include <QtTest/QTest>

namespace {

// Scans nothing: no interface, no gateway, pings end at once, an empty neighbour table.
struct SilentNetwork : RelayScanSystem
{
    QList<QPair<QString, quint32>> InterfaceAddresses() override { return {{"test", 0x7F000001u}}; }
    QString GatewayListing() override { return QString(); }
    std::unique_ptr<PingRun> StartPing(const QString &) override { return nullptr; }
    QString NeighbourListing() override { return neighbours; }
    // Empty unless a test fills it before handing the object to the wizard, as the relay address
    // test does with one loopback entry.
    QString neighbours;
};

TEST(SlotBodies, LockPushesOneStepOnlyWhenSomethingChanges)
{
    CommandRig rig;
    PathShape *a = rig.Square(10, 10, 5);
    PathShape *b = rig.Square(30, 10, 5);
    // Set directly and not through the command, so it leaves no undo step. The lock command then
    // meets a mixed selection, one locked and one not, and must still push its step for b.
    a->SetLocked(true);
    rig.Select({a, b});
    rig.Run("actionLock_Selected_Shapes");
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_TRUE(a->IsLocked() && b->IsLocked());
    // All locked now: a second lock makes no step.
    rig.Run("actionLock_Selected_Shapes");
    EXPECT_EQ(rig.Steps(), 1);
    rig.Run("actionUnlock_Selected_Shapes");
    EXPECT_EQ(rig.Steps(), 2);
    EXPECT_FALSE(a->IsLocked() || b->IsLocked());
    rig.Run("actionUnlock_Selected_Shapes");
    EXPECT_EQ(rig.Steps(), 2);
    // Takes back the first unlock, the newest step. Had the second, idle unlock pushed a step of
    // its own, this undo would only remove that one and both squares would still be unlocked.
    rig.Undo();
    EXPECT_TRUE(a->IsLocked() && b->IsLocked());
}

TEST(SlotBodies, DragHandleBoxesStoreTheirPreferences)
{
    WindowRig rig;
    // The order is the index order of DragHandleBox: 0 move, 1 scale, 2 rotate, 3 shear.
    bool Prefs::*fields[4] = {&Prefs::ShowMoveHandles, &Prefs::ShowScaleHandles, &Prefs::ShowRotateHandles,
                              &Prefs::ShowShearHandles};
    for (int i = 0; i < 4; ++i) {
        QCheckBox *box = rig.window->Host().CanvasAids().DragHandleBox(i);
        // The click below toggles, so each box has to start checked for the stored preference to
        // end up false.
        ASSERT_TRUE(box && box->isChecked());
        // Four pixels from the left edge at mid height hits the check indicator. The default click
        // position, the centre, could miss the clickable part of a box that is wider than its
        // text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        EXPECT_FALSE(rig.prefs.*fields[i]) << i;
        // The next field must still be true, which shows that a box writes only its own
        // preference. For i = 3 the index wraps to field 0, already cleared in the first round,
        // hence the exception.
        EXPECT_TRUE(rig.prefs.*fields[(i + 1) % 4] || i == 3) << i;
    }
    EXPECT_EQ(rig.window->Host().CanvasAids().DragHandleBox(3)->text(), QStringLiteral("Shear     "));
    // Kept states come back with the preferences only when they are saved.
    rig.prefs.SaveDragHandleStates = true;
    // The loop left all four preferences false. Setting just this one makes box 0 and box 1 differ
    // after the load, so the result cannot come from treating all boxes alike.
    rig.prefs.ShowMoveHandles = true;
    rig.window->Host().Preferences().LoadPreferences(true);
    EXPECT_TRUE(rig.window->Host().CanvasAids().DragHandleBox(0)->isChecked());
    EXPECT_FALSE(rig.window->Host().CanvasAids().DragHandleBox(1)->isChecked());
}

TEST(SlotBodies, JogFieldsShowThePreferencesInDisplayUnitsWithoutWritingBack)
{
    WindowRig rig;
    // The display unit is a global that outlives the test; it is put back once the fields have
    // been checked.
    const int before = DisplayUnitIndex;
    MoveLaserWidget *panel = rig.window->Host().MachineDocks().MovePanel();
    rig.prefs.MoveJogDistance = 25.4f;
    rig.prefs.MoveJogSpeed = 10.0f;
    SetDisplayUnits(2); // inches, in/s
    panel->UpdateUnits();
    // The preference stays in millimetres: 25.4 mm shows as 1.0 in inches.
    EXPECT_DOUBLE_EQ(panel->sbJogDistance->value(), 1.0);
    SetDisplayUnits(0);
    panel->UpdateUnits();
    EXPECT_NEAR(panel->sbJogDistance->value(), 25.4, 1e-6);
    // Refilling a spin box emits its change signal. If that reached the preferences, rounding
    // would creep in: 10 mm/s is 0.3937 in/s, which a field of two decimals would hold as 0.39 and
    // give back as about 9.9.
    EXPECT_FLOAT_EQ(rig.prefs.MoveJogDistance, 25.4f);
    EXPECT_FLOAT_EQ(rig.prefs.MoveJogSpeed, 10.0f);
    // A user's edit is stored.
    panel->sbJogDistance->setValue(5.0);
    EXPECT_FLOAT_EQ(rig.prefs.MoveJogDistance, 5.0f);
    SetDisplayUnits(before);

    // Size step 3: 24-pixel icons on 32 x 30 buttons.
    rig.window->Host().DockLayout().SetToolbarIconSize(3);
    // Three buttons stand for the panel. Equal minimum and maximum sizes keep the layout from
    // stretching or squeezing them.
    for (QPushButton *b : {panel->pbJogXPos, panel->pbHomeXY, panel->pbJogANeg}) {
        EXPECT_EQ(b->iconSize(), QSize(24, 24));
        EXPECT_EQ(b->minimumSize(), QSize(32, 30));
        EXPECT_EQ(b->maximumSize(), QSize(32, 30));
    }
}

TEST(SlotBodies, RunFileRefusesWithoutAConnectedDevice)
{
    WindowRig rig;
    std::unique_ptr<Protocol> grbl(CreateProtocolByName(QStringLiteral("GRBL")));
    ASSERT_TRUE(grbl);
    {
        // The block limits how long GRBL is the current protocol: the second click, after it, must
        // find none and so give the other refusal.
        kxtest::ScopedProtocol current(grbl.get());
        rig.window->Host().Job().on_pbRunFile_clicked();
    }
    EXPECT_TRUE(gNotices.contains(
        QStringLiteral("No device found: The laser does not appear to be connected to your computer")));
    // The next check compares the whole list, so the first refusal must be gone.
    gNotices.clear();
    rig.window->Host().Job().on_pbRunFile_clicked(); // no protocol: says so
    EXPECT_EQ(gNotices, QStringList{QStringLiteral("No device selected: In order to perform this operation, you need to set up and select a device.")});
}

TEST(SlotBodies, RefreshAndReplaceImageAreOneUndoStepEach)
{
    CommandRig rig;
    QImage red(20, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = rig.folder + QStringLiteral("/picture.png");
    ASSERT_TRUE(red.save(path));
    BitmapShape *bitmap = rig.Picture(100, 100);
    // Refresh reads the picture again from this path, so the file has to be saved and the path set
    // before the command runs.
    bitmap->sourcePath = path;
    rig.Select({bitmap});
    rig.Run("actionRefresh_Image");
    EXPECT_EQ(rig.Steps(), 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Refresh Image"));

    QImage wide(80, 20, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    rig.chosen = rig.folder + QStringLiteral("/wide.png");
    ASSERT_TRUE(wide.save(rig.chosen));
    // Taken before the replacement, which swaps a picture of another proportion, 4:1, into the
    // same shape.
    const float oldWidth = bitmap->Bounds().width;
    rig.Run("actionReplace_Image_To_Fit");
    EXPECT_EQ(rig.Steps(), 2);
    EXPECT_EQ(bitmap->sourcePath, rig.chosen);
    EXPECT_NEAR(bitmap->Bounds().width, oldWidth, 0.01f); // fitted into the old size

    // A file that went away is reported and changes nothing.
    QFile::remove(rig.chosen);
    rig.Run("actionRefresh_Image");
    EXPECT_EQ(rig.Steps(), 2);
    EXPECT_EQ(gNotices.size(), 1);
}

TEST(SlotBodies, MeasureModeOpensItsWindowAndLeavingItClosesIt)
{
    WindowRig rig;
    rig.window->Host().Tools().SetToolMode(19);
    QDialog *dialog = rig.window->Host().CanvasAids().MeasureDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Measurement"));
    rig.window->Host().Tools().SetToolMode(3);
    // Lets queued events run first, so that a close that finishes through the event loop is done
    // before the window is looked up.
    QApplication::processEvents();
    EXPECT_EQ(rig.window->Host().CanvasAids().MeasureDialog(), nullptr);
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 3);

    // Closing the window ends the tool.
    rig.window->Host().Tools().SetToolMode(19);
    dialog = rig.window->Host().CanvasAids().MeasureDialog();
    ASSERT_TRUE(dialog);
    dialog->accept();
    QApplication::processEvents();
    // Ending the tool through its window goes to mode 1, not back to mode 3, which was active
    // before measuring.
    EXPECT_EQ(rig.window->Host().Tools().ToolMode(), 1);
    EXPECT_GE(rig.prefs.MeasurePosX, 0.0f);
}

TEST(SlotBodies, RescanOpensTheWizardOnTheDeviceScanPage)
{
    WindowRig rig;
    // The scan system is set on the class, not on one wizard, so it must be in place before the
    // wizard opens and be cleared afterwards for later tests.
    BridgeDiscoveryWizard::SetScanSystem(std::make_shared<SilentNetwork>());
    // Stays -1 if no wizard is found, so the page check fails in that case.
    int page = -1;
    bool selecting = false;
    // Armed before the click because the slot blocks in the modal wizard; the timer fires inside
    // the wizard's own event loop, reads its state and rejects it.
    QTimer::singleShot(50, [&] {
        if (auto *wizard = qobject_cast<BridgeDiscoveryWizard *>(QApplication::activeModalWidget())) {
            page = wizard->currentId();
            selecting = wizard->AddressSelectionMode();
            wizard->reject();
        }
    });
    rig.window->Host().Devices().on_pbRescan_clicked();
    BridgeDiscoveryWizard::SetScanSystem(nullptr);
    EXPECT_EQ(page, 2);
    EXPECT_TRUE(selecting);
}

TEST(SlotBodies, ConsoleVerboseSwitchReachesAProtocolWithAConsole)
{
    WindowRig rig;
    std::unique_ptr<Protocol> grbl(CreateProtocolByName(QStringLiteral("GRBL")));
    ASSERT_TRUE(grbl && grbl->HasConsole());
    // Declared after grbl and so destroyed before it: the protocol stops being current before it
    // is deleted.
    kxtest::ScopedProtocol current(grbl.get());
    QCheckBox *box = rig.window->Host().MachineDocks().ConsolePanel()->cbVerbose;
    box->setChecked(true);
    EXPECT_TRUE(grbl->verboseConsole);
    box->setChecked(false);
    EXPECT_FALSE(grbl->verboseConsole);
}

TEST(SlotBodies, PreferencesNotFoundStillShowTheDefaults)
{
    WindowRig rig;
    int reloads = 0;
    // Replaces the reload with one that counts its calls and reports failure, as when no
    // preferences are found.
    rig.window->Host().Preferences().reloadPreferences = [&] {
        ++reloads;
        return false;
    };
    rig.prefs.ShowLaserPosition = true;
    rig.window->Host().Preferences().LoadPreferences(true); // forced: no reload
    EXPECT_EQ(reloads, 0);
    EXPECT_FALSE(rig.window->Host().Preferences().PreferencesNotFound());
    // Changed between the loads so that the unchecked button at the end shows the failed reload
    // still went on to refresh the window.
    rig.prefs.ShowLaserPosition = false;
    rig.window->Host().Preferences().LoadPreferences(false);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(rig.window->Host().Preferences().PreferencesNotFound());
    EXPECT_FALSE(rig.window->Form().pbShowLaserPos->isChecked());
}

TEST(SlotBodies, RescanStoresTheChosenRelayAddressInTheDevice)
{
    RegisterDspProtocols();
    QTcpServer relay; // takes the link, no laser answers behind it
    // The system picks a free port here, which is why the wizard is told the port later.
    ASSERT_TRUE(relay.listen(QHostAddress::LocalHost));
    auto network = std::make_shared<SilentNetwork>();
    network->neighbours = QStringLiteral("127.0.0.1  24-0a-c4-11-22-33  dynamic\n");
    BridgeDiscoveryWizard::SetScanSystem(network);
    WindowRig rig;
    DeviceProfile device;
    device.Name = QStringLiteral("Ruida");
    device.ConnectionType = 4;
    // Differs from the relay's address, so the final comparison holds only if the rescan wrote the
    // new one.
    device.Info = QStringLiteral("10.1.2.3");
    // The rescan changes this very object, a local one, so the link is cleared before the test
    // ends and the device goes out of scope.
    PrefsAppLink::SetCurrentDevice(&device);
    QTimer driver;
    bool portSet = false;
    // Runs every 20 ms inside the modal wizard. The first tick that finds it sets the port, once;
    // later ticks wait until the scan has found a device, then accept.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto *wizard = qobject_cast<BridgeDiscoveryWizard *>(QApplication::activeModalWidget());
        if (!wizard)
            return;
        if (!portSet) {
            wizard->relayPort = relay.serverPort();
            portSet = true;
        }
        if (!wizard->FoundDevices().isEmpty())
            wizard->accept();
    });
    driver.start(20);
    rig.window->Host().Devices().on_pbRescan_clicked();
    driver.stop();
    BridgeDiscoveryWizard::SetScanSystem(nullptr);
    PrefsAppLink::SetCurrentDevice(nullptr);
    EXPECT_EQ(device.Info, QStringLiteral("127.0.0.1"));
}

TEST(SlotBodies, ClipboardCommandsInANumericFieldTakeItsText)
{
    CommandRig rig;
    // With the system clipboard off, copied shapes go to the internal one. That keeps the two
    // apart: text shows up in the system clipboard, a wrongly copied square in the internal one.
    rig.prefs.UseSystemClipboard = false;
    rig.Select({rig.Square(10, 10, 5)});
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QDoubleSpinBox *field = rig.window->Host().MachineDocks().MovePanel()->sbJogSpeed;
    // A hidden widget cannot take the keyboard focus, so the dock's panel is shown before
    // setFocus.
    rig.window->Host().MachineDocks().MovePanel()->show();
    rig.window->Host().MachineDocks().MovePanel()->raise();
    field->setValue(12.5);
    field->setFocus();
    QApplication::setActiveWindow(rig.window.get());
    // Fails only when the field has the focus and FocusedNumberText still does not find it; a
    // field without focus leads to the skip below.
    ASSERT_TRUE(FocusedNumberText() || !field->hasFocus());
    if (!field->hasFocus())
        GTEST_SKIP() << "the offscreen platform gave the field no focus";
    // Copy takes the selected text only, and setValue selects nothing. The selection also serves
    // the menu command further down.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), field->text());
    EXPECT_TRUE(rig.window->Host().Edits().InternalClipboard().isEmpty()); // the square was not copied
    // The menu command does the same while the field has the focus.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    rig.window->Form().actionCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), field->text());
    EXPECT_TRUE(rig.window->Host().Edits().InternalClipboard().isEmpty());
    // Elsewhere Copy copies the shapes.
    rig.window->Host().Canvas().setFocus();
    rig.window->Form().actionCopy->trigger();
    EXPECT_EQ(rig.window->Host().Edits().InternalClipboard().size(), 1);
}

TEST(SlotBodies, WindowSizeCheckStacksTheDocksOnAShortScreen)
{
    WindowRig rig;
    Ui_MainWindow &f = rig.window->Form();
    rig.window->setMinimumHeight(rig.window->screen()->geometry().height()); // more than fits
    ASSERT_TRUE(rig.window->Host().DockLayout().WindowSizeCheck());
    // Docks in one tab group of n each list the n - 1 others, so unequal counts prove that these
    // two start in different groups.
    ASSERT_NE(rig.window->tabifiedDockWidgets(f.dwCuts).size(), rig.window->tabifiedDockWidgets(f.dwLaser).size());
    rig.window->Host().DockLayout().on_doWindowSizeCheck();
    EXPECT_TRUE(rig.window->tabifiedDockWidgets(f.dwCuts).contains(f.dwLaser));
    rig.window->setMinimumHeight(0);
}

} // namespace
