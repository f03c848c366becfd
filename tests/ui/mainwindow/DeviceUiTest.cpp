// The laser dock after a device is chosen: what is shown, hidden, relabelled and offered.
#include "tests/ui/mainwindow/DeviceTypeRig.h"
#include "ui/widgets/NumericFields.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/PrintCutController.h"
#include "ui/widgets/QDynamicComboBox.h"
#include "ui/mainwindow/JobController.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Makes one device type after another current in the real main window and checks what the laser
// dock then shows, enables, renames and lists. Choose passes a type name and an optional
// connection kind to MakeCurrent, which builds the profile, lets the callback shape it and updates
// the device UI without connecting. The tests then read the widgets through form() and the
// controllers through Host(). The profile lives in the rig and the current device points at it, so
// a second Choose in a test is a device switch and overwrites that profile.
struct DeviceRig : DeviceTypeRig
{
    // Makes a device of the type current, without connecting.
    void Choose(const char *type, int kind = -1)
    {
        // An ASSERT leaves only the function it stands in: a failed choice is reported with its
        // type name, but the calling test runs on.
        ASSERT_TRUE(MakeCurrent(type, [kind](DeviceProfile &d) {
            // The default of -1 keeps the connection kind the descriptor gave the profile; zero is
            // a real kind and does replace it.
            if (kind >= 0)
                d.ConnectionType = kind;
        })) << type;
    }
    QStringList StartFromItems()
    {
        QStringList items;
        for (int i = 0; i < form().cbCutOrigin->count(); ++i)
            items << form().cbCutOrigin->itemText(i);
        return items;
    }
    Ui_MainWindow &form() { return window->Form(); }
};

} // namespace

TEST(DeviceUi, StartFromModesFollowTheProtocol)
{
    DeviceRig rig;
    rig.Choose("GRBL", ConnKind_Serial);
    EXPECT_EQ(rig.StartFromItems(), (QStringList{"Current Position", "User Origin", "Absolute Coords"}));
    EXPECT_TRUE(rig.form().cbCutOrigin->isEnabled());

    // Trocen uses the controller's own origin: offered first and chosen.
    rig.Choose("Trocen-AWC");
    // first() must not be called on an empty list, so the size is asserted before it is read.
    ASSERT_GE(rig.StartFromItems().size(), 1);
    EXPECT_EQ(rig.StartFromItems().first(), "Controller Setting");
    EXPECT_EQ(rig.form().cbCutOrigin->currentIndex(), 0);
    // The row in the list and the stored origin are different numbers: here row 0 stands for
    // origin 3, and for the single-entry list below row 0 stands for origin 2.
    EXPECT_EQ(CurrentProject()->optimization.CutOrigin(), 3);

    // No choice at all: absolute coordinates only, fixed.
    rig.Choose("Cubiio 2");
    EXPECT_EQ(rig.StartFromItems(), QStringList{"Absolute Coords"});
    EXPECT_FALSE(rig.form().cbCutOrigin->isEnabled());
    EXPECT_EQ(CurrentProject()->optimization.CutOrigin(), 2);
    EXPECT_FALSE(rig.form().owJobOrigin->isEnabled());
}

TEST(DeviceUi, GalvoForcesAbsoluteCoordinatesAndPollsItsInputs)
{
    DeviceRig rig;
    rig.Choose("JCZFiber");
    EXPECT_EQ(rig.window->Host().Job().CurrentStartFromMode(), 2);
    // Whatever the project asked for, the galvo pass picks absolute coordinates.
    rig.form().cbCutOrigin->setCurrentIndex(0);
    // Asserted because the check after the update would prove nothing if the mode had still been 2
    // here.
    ASSERT_EQ(rig.window->Host().Job().CurrentStartFromMode(), 0);
    rig.window->Host().DeviceUi().UpdateDeviceSpecificUi(false);
    EXPECT_EQ(rig.window->Host().Job().CurrentStartFromMode(), 2);
    EXPECT_TRUE(rig.window->Host().ExternalInputPolling());
    EXPECT_TRUE(rig.form().actionRepeat_Marking->isVisible());
    // isHidden() tells whether the widget itself was hidden; isVisible() would also be false
    // whenever a parent or the window is not on screen.
    EXPECT_TRUE(rig.form().cbCutOrigin->isHidden());
    // Switching away must undo the galvo's changes, so the same window goes on to a device without
    // input polling.
    rig.Choose("GRBL", ConnKind_Serial);
    EXPECT_FALSE(rig.window->Host().ExternalInputPolling());
    EXPECT_FALSE(rig.form().actionRepeat_Marking->isVisible());
}

TEST(DeviceUi, ButtonsNamedAndShownByWhatTheDeviceDoes)
{
    DeviceRig rig;
    rig.Choose("GRBL", ConnKind_Serial);
    // The file type comes from the live protocol, so the expected captions follow whatever it
    // reports.
    const QString type = App().CurrentProtocol->GetJobFileType();
    EXPECT_EQ(rig.form().pbSaveToUFile->text(), "Save " + type);
    EXPECT_EQ(rig.form().pbRunFile->text(), "Run " + type);
    EXPECT_FALSE(rig.form().pbStart->isHidden());
    EXPECT_TRUE(rig.form().pbRescan->isHidden());

    // The camera dock serves machines the program talks to; a file-only device has none.
    EXPECT_TRUE(rig.window->Host().Cameras().Dock()->isEnabled());
    rig.Choose("LinuxCNC");
    EXPECT_FALSE(rig.window->Host().Cameras().Dock()->isEnabled());
    EXPECT_FALSE(rig.form().actionCalibrate_Camera->isEnabled());

    rig.Choose("Vantorex 3");
    EXPECT_TRUE(rig.form().pbStart->isHidden());
    EXPECT_TRUE(rig.window->Host().Cameras().Dock()->isEnabled());
    // A doubled ampersand in a button text is drawn as one; a single one would mark the next
    // character as the shortcut key.
    EXPECT_EQ(rig.form().pbSendFile->text(), "Send && Queue");

    // A relay device talks through the bridge: the rescan button, no port list.
    rig.Choose("Ruida", ConnKind_TCP_R);
    EXPECT_FALSE(rig.form().pbRescan->isHidden());
    // Listing the ports must not bring the list back for this connection kind, so it is run once
    // more before the check.
    rig.window->Host().Devices().EnumeratePorts();
    EXPECT_TRUE(rig.form().cbSerialPort->isHidden());
}

TEST(DeviceUi, PortListOfASerialDevice)
{
    DeviceRig rig;
    rig.Choose("GRBL", ConnKind_Serial);
    rig.window->Host().Devices().EnumeratePorts();
    EXPECT_FALSE(rig.form().cbSerialPort->isHidden());
    // How many ports follow depends on the machine; only the leading placeholder can be counted
    // on, and it is recognised by its item data.
    ASSERT_GE(rig.form().cbSerialPort->count(), 1);
    EXPECT_EQ(rig.form().cbSerialPort->itemData(0).toString(), "(Choose)");

    // Opening the list without a protocol lists through a temporary one and keeps none.
    rig.window->Host().Devices().ReleaseDevice();
    // Emitted by hand in place of a user opening the list.
    emit rig.form().cbSerialPort->popupShown();
    EXPECT_EQ(App().CurrentProtocol, nullptr);
    EXPECT_EQ(rig.form().cbSerialPort->itemData(0).toString(), "(Choose)");
}

TEST(DeviceUi, UnitLabels)
{
    DeviceRig rig;
    // The display unit is global, so it is kept and put back for the tests that follow. The checks
    // between are EXPECTs, which let a failing run still reach the restore.
    const int before = DisplayUnitIndex;
    SetDisplayUnits(4);
    rig.window->Host().DeviceUi().UpdateUnitLabels();
    EXPECT_EQ(rig.form().lblInterval->text(), "Interval (mm)");
    SetDisplayUnits(2);
    rig.window->Host().DeviceUi().UpdateUnitLabels();
    EXPECT_EQ(rig.form().lblInterval->text(), "Interval (" + DistanceUnitLabel + ")");
    EXPECT_EQ(rig.form().lblSpeed->text(), "Speed (" + SpeedUnitLabel + ")");
    SetDisplayUnits(before);
    rig.window->Host().DeviceUi().UpdateUnitLabels();
}

TEST(DeviceUi, SimpleModeSwapsInTheCombinedTools)
{
    DeviceRig rig;
    rig.Choose("GRBL", ConnKind_Serial);
    Ui_MainWindow &f = rig.form();
    rig.window->Host().DeviceUi().UpdateDeviceSpecificUi(true);
    // actions() returns a copy, so this list shows the bar as it is now; the later checks ask the
    // bar again.
    const QList<QAction *> bools = f.tbBoolTools->actions();
    // indexOf() gives -1 for a missing action, and -1 + 1 = 0 would match a Union button standing
    // first, so presence is asserted before the positions are compared.
    ASSERT_TRUE(bools.contains(f.actionBoolean_Tools));
    EXPECT_EQ(bools.indexOf(f.actionBoolean_Tools) + 1, bools.indexOf(f.actionUnion));
    EXPECT_FALSE(f.actionUnion->isVisible());
    EXPECT_TRUE(f.tbArrangement->actions().contains(f.actionAlignment_Tools));
    EXPECT_FALSE(f.menuAlign->menuAction()->isVisible());
    EXPECT_EQ(f.dwLaser->minimumHeight(), 120);
    EXPECT_TRUE(f.cbOptimize->isChecked());
    rig.window->Host().DeviceUi().UpdateDeviceSpecificUi(true); // once only
    EXPECT_EQ(f.tbBoolTools->actions().count(f.actionBoolean_Tools), 1);

    // Leaving simple mode has to take out the added button and bring back what was hidden, not
    // just stop adding.
    rig.window->Host().DeviceUi().UpdateDeviceSpecificUi(false);
    EXPECT_FALSE(f.tbBoolTools->actions().contains(f.actionBoolean_Tools));
    EXPECT_TRUE(f.actionUnion->isVisible());
    EXPECT_TRUE(f.menuAlign->menuAction()->isVisible());
    EXPECT_EQ(f.dwLaser->minimumHeight(), 270);
}

TEST(DeviceUi, ADeviceImportIsToldOnceWithItsRenameNote)
{
    DeviceRig rig;
    gNotices.clear();
    // The name the device was given comes first, then the one it asked for; the message quotes
    // both.
    rig.window->Host().Devices().SetDeviceImportResult("Laser (2)", "Laser");
    rig.window->Host().Devices().ShowDeviceProfileImported();
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_EQ(gNotices.first(),
              "Device Profile Imported: <p>The provided device profile has been imported as \"Laser (2)\" and is "
              "now activated.</p><p>Note: A counter has been appended to your device name because \"Laser\" "
              "already exists. </p>");
    // Showing the notice uses up the stored result, so a second call has nothing to tell.
    rig.window->Host().Devices().ShowDeviceProfileImported();
    EXPECT_EQ(gNotices.size(), 1);
}

TEST(DeviceUi, ADeviceSwitchDropsThePrintAndCutTargets)
{
    DeviceRig rig;
    rig.Choose("GRBL", ConnKind_Serial);
    Ui_MainWindow &f = rig.form();
    // A reference into the controller: the targets are written straight into its state, without
    // placing them on the canvas. The two actions are ticked separately because they hold their
    // own checked state, and the switch has to clear both.
    PrintCutRegistration &targets = rig.window->Host().PrintCuts().PrintCut();
    targets.firstValid = true;
    targets.secondValid = true;
    targets.firstCenter = Point2(10, 10);
    targets.secondCenter = Point2(90, 40);
    f.actionSet_First_Target_Position->setChecked(true);
    f.actionSet_Second_Target_Position->setChecked(true);

    // The targets were placed with the old machine: the new one starts without them.
    rig.Choose("Ruida");
    EXPECT_FALSE(rig.window->Host().PrintCuts().PrintCutTargets().firstValid);
    EXPECT_FALSE(rig.window->Host().PrintCuts().PrintCutTargets().secondValid);
    EXPECT_FALSE(f.actionSet_First_Target_Position->isChecked());
    EXPECT_FALSE(f.actionSet_Second_Target_Position->isChecked());
}
