// Machine commands on a device that is chosen but not connected: each says why it cannot
// act, and how to connect.
#include "tests/ui/mainwindow/DeviceTypeRig.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/dsp/DspProtocols.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "tests/ui/machine/MachineRig.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/EditController.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QUdpSocket>

#include <functional>

namespace {

// Makes a device of a given type the current one without anything at its other end, and reads what
// the window's status line says.
struct UnconnectedRig : DeviceTypeRig
{
    void Choose(const char *type, int kind, const QString &address = QString())
    {
        const auto prepare = [&](DeviceProfile &d) {
            d.Name = QString::fromLatin1(type);
            d.ConnectionType = kind;
            // Homing on startup is turned off so that choosing the device sends no command of its
            // own.
            d.HomeOnStartup = false;
            d.Info = address;
            d.SetInt("NetworkTimeout", 200);
        };
        // Only a serial device gets a port, a path that names no device; the other kinds pass an
        // empty one.
        const QString port = kind == ConnKind_Serial ? QStringLiteral("/dev/kx-no-such-port") : QString();
        // A failure returns from Choose() only, so the caller would go on with the device chosen
        // before.
        ASSERT_TRUE(MakeCurrent(type, prepare, port, true)) << type;
    }
    QString Status() { return window->Host().Status().StatusText(); }
};

} // namespace

// Each command on a device that is chosen but does not answer: what the window says. The
// Ruida's controller address is one nobody answers at; the Vantorex's port does not exist;
// the galvo board is not plugged in.
TEST(UnconnectedMachine, MachineCommandsSayTheLaserIsNotConnectedAndHowToConnect)
{
    UnconnectedRig rig;
    Ui_MainWindow &f = rig.window->Form();
    // The imported square gives the move-to-selection actions something to aim at.
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write(QStringLiteral("sq.svg"), kSquareSvg), Point2(100, 100),
                                              true, false));
    MoveLaserWidget *move = rig.window->Host().MachineDocks().MovePanel();
    ASSERT_TRUE(move);
    using Step = std::pair<const char *, std::function<void()>>;
    // Both helpers return a closure that holds the pointer by value, to be run later from the
    // tables. A disabled action or button ignores trigger() and click(), so each control has to
    // stay enabled on an unconnected device for its message to appear.
    auto action = [](QAction *a) { return [a] { a->trigger(); }; };
    auto button = [](QPushButton *b) { return [b] { b->click(); }; };
    const Step toSelection[] = {
        {"upper left", action(f.actionMove_Laser_to_Upper_Left_of_Selection)},
        {"upper right", action(f.actionMove_Laser_to_Upper_Right_of_Selection)},
        {"lower left", action(f.actionMove_Laser_to_Lower_Left_of_Selection)},
        {"lower right", action(f.actionMove_Laser_to_Lower_Right_of_Selection)},
        {"top", action(f.actionMove_Laser_to_Top_of_Selection)},
        {"bottom", action(f.actionMove_Laser_to_Bottom_of_Selection)},
        {"left", action(f.actionMove_Laser_to_Left_of_Selection)},
        {"right", action(f.actionMove_Laser_to_Right_of_Selection)},
        {"center", action(f.actionMove_Laser_to_Selection_Center)},
    };
    const Step dock[] = {
        {"Go", button(move->pbGoToPos)},       {"Go to Origin", button(f.pbGotoUserOrigin)},
        {"A-", button(move->pbJogANeg)},       {"A+", button(move->pbJogAPos)},
        {"Z-", button(move->pbJogZNeg)},       {"Z+", button(move->pbJogZPos)},
    };
    const Step ruidaOnly[] = {{"Focus Z", button(move->pbFocusZ)}};
    const Step galvo[] = {
        {"jog left", action(f.actionJog_Laser_Left)}, {"jog right", action(f.actionJog_Laser_Right)},
        {"jog up", action(f.actionJog_Laser_Up)},     {"jog down", action(f.actionJog_Laser_Down)},
        {"Stop", button(f.pbStop)},
    };
    // A controller's port on this machine where nothing answers.
    QUdpSocket silent;
    // Port 0 lets the system pick a free one. The bound socket takes in the packets and never
    // replies, so it must live until the last Ruida has been chosen.
    ASSERT_TRUE(silent.bind(QHostAddress::LocalHost, 0));
    const QString quiet = QStringLiteral("127.0.0.1:%1").arg(silent.localPort());
    struct Device
    {
        const char *type;
        int kind;
        // Used by the networked device only; the others leave it empty.
        QString address;
        const char *how; // a piece of the way to connect
        std::vector<Step> steps;
    };
    // The order matters: the lines below add steps to entries 0 and 1 by index. In the end the
    // Ruida has 2 + 6 + 1 = 9 steps, the Vantorex 9 + 6 = 15 and the galvo its 5.
    std::vector<Device> devices = {
        // A Ruida waits for each answer: one of each kind of move stands for the nine.
        {"Ruida", ConnKind_UDP, quiet, "network address", {toSelection[0], toSelection[4]}},
        {"Vantorex 2 / Core", ConnKind_Serial, QString(), "choose its port", {}},
        {"JCZFiber", ConnKind_LibUSB, QString(), "by USB", {std::begin(galvo), std::end(galvo)}},
    };
    devices[0].steps.insert(devices[0].steps.end(), std::begin(dock), std::end(dock));
    devices[0].steps.insert(devices[0].steps.end(), std::begin(ruidaOnly), std::end(ruidaOnly));
    devices[1].steps.assign(std::begin(toSelection), std::end(toSelection));
    devices[1].steps.insert(devices[1].steps.end(), std::begin(dock), std::end(dock));
    for (const Device &d : devices) {
        rig.Choose(d.type, d.kind, d.address);
        // Read after Choose(), because the text belongs to the protocol of the device just chosen.
        const QString told = App().CurrentProtocol->NotConnectedText();
        EXPECT_TRUE(told.contains(QLatin1String(d.how))) << d.type << ": " << told.toStdString();
        for (const Step &s : d.steps) {
            gNotices.clear();
            // Each step of a device expects the same text, so the line is emptied first; otherwise
            // the message of the step before would pass for this one.
            rig.window->Host().Status().SetStatusText(QString(), false);
            machinetest::ModalCatcher modals;
            s.second();
            EXPECT_EQ(rig.Status(), told) << d.type << ", " << s.first;
            // The message belongs in the status line alone: no notice and no dialog may come with
            // it.
            EXPECT_TRUE(gNotices.isEmpty() && modals.titles.isEmpty())
                << d.type << ", " << s.first << ": " << gNotices.join('\n').toStdString();
        }
    }

    // Start on a Ruida that does not answer, and the Vantorex focus calibration on its
    // own device unconnected, say so in a box.
    const struct
    {
        const char *type;
        int kind;
        QString address;
        QAction *action;
        // Empty when the expected text depends on the protocol and can only be put together once
        // the device is chosen.
        QString said;
    } boxes[] = {
        {"Ruida", ConnKind_UDP, quiet, f.actionStartLaser,
         QStringLiteral("No device found: The laser does not appear to be connected to your computer.\nMake sure "
                        "it is plugged in, and any required drivers are installed.")},
        {"Vantorex 2 / Core", ConnKind_Serial, QString(), f.actionCalibrate_Your_Vantorex2, QString()},
    };
    for (const auto &b : boxes) {
        // Chosen again for each row, since the loop above ended on the galvo.
        rig.Choose(b.type, b.kind, b.address);
        const QString said = b.said.isEmpty() ? QStringLiteral("Laser not ready: ") + App().CurrentProtocol->NotConnectedText()
                                              : b.said;
        gNotices.clear();
        machinetest::ModalCatcher modals;
        b.action->trigger();
        // Compared as a whole list, so a second notice would fail as well as a wrong one.
        EXPECT_EQ(gNotices, QStringList{said}) << b.type;
        EXPECT_TRUE(modals.titles.isEmpty()) << b.type << ": " << modals.titles.join('|').toStdString();
    }
}
