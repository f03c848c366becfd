// Choosing a device on the real window: its protocol and connection, the port it is
// pointed at, and the galvo input poll.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileChoiceController.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QXYControl.h"
#include "tests/support/widgets/NextModalDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QInputDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace {

DeviceProfile Device(const char *type)
{
    const ProtocolDescriptor *descriptor = ProtocolDescriptor::FindByName(QString::fromLatin1(type));
    DeviceProfile device = descriptor ? DeviceProfile::FromDescriptor(*descriptor) : DeviceProfile();
    device.Name = QString::fromLatin1(type);
    device.DisplayName = device.Name + QStringLiteral(" test");
    device.HomeOnStartup = false;
    device.Settings[QStringLiteral("EnableDTR")] = true; // ptys: no settle time
    return device;
}

// A device for the preferences' list: its kind, how it connects, its work area and its id.
DeviceProfile *Listed(const char *type, int connection, float width, float height, const char *guid)
{
    auto *device = new DeviceProfile(Device(type));
    device->ConnectionType = connection;
    device->Width = width;
    device->Height = height;
    device->GUID = QString::fromLatin1(guid);
    return device;
}

} // namespace

TEST(DeviceSelection, GrblOnTheEmulatorConnectsAndReleases)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    DeviceProfile device = Device("GRBL");
    device.ConnectionType = ConnKind_Serial;
    device.Width = 420;
    device.Height = 310;
    rig.window->Host().Devices().UpdateDeviceUi(&device, emu.port(), true);
    Protocol *protocol = App().CurrentProtocol;
    ASSERT_TRUE(protocol);
    ASSERT_TRUE(App().CurrentConnection);
    EXPECT_TRUE(device.AsyncSerial);
    EXPECT_FALSE(device.IsGalvo);
    EXPECT_FALSE(rig.window->Host().ExternalInputPolling());
    EXPECT_EQ(ProgramWorkArea().SizeA(), Point2(420, 310));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && !protocol->IsConnected())
        QTest::qWait(20);
    EXPECT_TRUE(protocol->IsConnected());
    EXPECT_EQ(qobject_cast<Connection_Serial *>(App().CurrentConnection)->WantedPortName(), emu.port());

    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
    EXPECT_EQ(App().CurrentProtocol, nullptr);
    EXPECT_EQ(App().CurrentConnection, nullptr);
}

TEST(DeviceSelection, APortTheProtocolCannotFindIsAskedForNotGuessed)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    kxtest::GcodeEmulatorProcess emu; // a port is there, but it is not the device's choice
    DeviceProfile device = Device("GRBL");
    device.ConnectionType = ConnKind_Serial;
    rig.window->Host().Devices().UpdateDeviceUi(&device, QString(), true);
    ASSERT_TRUE(App().CurrentProtocol);
    EXPECT_TRUE(DeviceController::PortMustBeChosen(device, App().CurrentProtocol, QString()));
    EXPECT_TRUE(rig.window->Host().Status().StatusHighlighted());
    EXPECT_TRUE(rig.window->Host().Status().StatusText().contains(device.DisplayName));
    QTest::qWait(300);
    EXPECT_FALSE(App().CurrentProtocol->IsConnected());
}

TEST(DeviceSelection, GalvoDevicesPollTheExternalInputsOthersDoNot)
{
    ASSERT_TRUE(RegisterJCZFiberProtocol());
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    DeviceProfile galvo = Device("JCZFiber");
    rig.window->Host().Devices().UpdateDeviceUi(&galvo, QString(), false);
    ASSERT_TRUE(App().CurrentProtocol);
    EXPECT_TRUE(galvo.IsGalvo);
    EXPECT_TRUE(rig.window->Host().ExternalInputPolling());

    DeviceProfile grbl = Device("GRBL");
    grbl.ConnectionType = ConnKind_Serial;
    rig.window->Host().Devices().UpdateDeviceUi(&grbl, QString(), false);
    EXPECT_FALSE(rig.window->Host().ExternalInputPolling());

    // An unknown device type leaves the program without a device.
    DeviceProfile unknown = Device("NoSuchLaser");
    unknown.ConnectionType = ConnKind_Serial;
    rig.window->Host().Devices().UpdateDeviceUi(&unknown, QString(), true);
    EXPECT_EQ(App().CurrentProtocol, nullptr);
    EXPECT_EQ(App().CurrentConnection, nullptr);
}

#include "ui/layers/LayerListPanel.h"
#include "ui/mainwindow/LayerController.h"
#include "ui/mainwindow/MainForm.h"

#include <QComboBox>
#include "ui/widgets/QDeviceComboBox.h"

// A restart comes up with the stored device set up, connected when its port is known, and
// the layer list knows it; switching devices keeps the layer list on the current one.
TEST(DeviceSelection, TheStoredDeviceIsSetUpAtStartAndEveryPanelKnowsIt)
{
    kxtest::KeepWorkArea keep;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    auto *grbl = new DeviceProfile(Device("GRBL"));
    grbl->ConnectionType = ConnKind_Serial;
    grbl->Width = 420;
    grbl->Height = 310;
    grbl->SetString("CommPort", emu.port());
    prefs.DeviceList.append(grbl);
    prefs.DefaultDevice = 0;
    gNotices.clear();
    SetAskYesNoHandler(RecordNotice);
    {
        auto window = std::make_unique<MainWindow>();
        SetAskYesNoHandler(RecordNotice);
        window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        window->show();
        Protocol *protocol = App().CurrentProtocol;
        ASSERT_TRUE(protocol);
        EXPECT_EQ(App().CurrentDeviceProfile, grbl);
        EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("GRBL")))
            << window->windowTitle().toStdString();
        EXPECT_EQ(ProgramWorkArea().SizeA(), Point2(420, 310));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !protocol->IsConnected())
            QTest::qWait(20);
        EXPECT_TRUE(protocol->IsConnected());
        ASSERT_TRUE(window->Host().Layers().Panel());
        EXPECT_EQ(window->Host().Layers().Panel()->Device(), protocol);

        // A second device chosen and the first chosen again: the layer list follows.
        auto *other = new DeviceProfile(Device("GRBL"));
        other->DisplayName = QStringLiteral("Other GRBL");
        other->ConnectionType = ConnKind_None;
        prefs.DeviceList.append(other);
        auto *box = window->Form().cbDeviceList;
        box->addItem(other->DisplayName, 1);
        box->setCurrentIndex(1);
        EXPECT_EQ(App().CurrentDeviceProfile, other);
        ASSERT_TRUE(App().CurrentProtocol);
        EXPECT_EQ(window->Host().Layers().Panel()->Device(), App().CurrentProtocol);
        box->setCurrentIndex(0);
        EXPECT_EQ(window->Host().Layers().Panel()->Device(), App().CurrentProtocol);
        // The layer editor's road no longer stops at "no device".
        window->Host().Layers().Panel()->on_tvCutSettings_doubleClicked(nullptr);
        EXPECT_FALSE(gNotices.join('\n').contains(QStringLiteral("without a device selected")));
        window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
        EXPECT_EQ(window->Host().Layers().Panel()->Device(), nullptr);
    }
    SetAskYesNoHandler(nullptr);
}

// The port prompt is wide enough for the window manager to show its whole title, the
// program's name and version that Qt adds included.
TEST(DeviceSelection, ThePortPromptShowsItsWholeTitle)
{
    WindowRig rig;
    const QString kept = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KerfXpert 1.6.03"));
    int width = 0;
    QString title;
    kxtest::OnNextModalDialog<QInputDialog>([&](QInputDialog *d) {
        width = d->width();
        title = d->windowTitle();
        d->setTextValue(QStringLiteral("/dev/ttyS1"));
        d->accept();
    });
    const QString chosen = rig.window->Host().Devices().AskForPort(QString(), {"/dev/ttyS0", "/dev/ttyS1"});
    QGuiApplication::setApplicationDisplayName(kept);
    EXPECT_EQ(chosen, QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(title, QStringLiteral("Choose the laser's port"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int text = QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" \u2014 KerfXpert 1.6.03"));
    // Three title-bar buttons and the frame take about 100 pixels beside the text.
    EXPECT_GE(width, text + 100);
}

// Switching an open 600 x 400 design to a 110 x 110 galvo says that shapes now lie outside
// its field; a restart comes back on the device chosen last, not on the default one.
TEST(DeviceSelection, ARestartComesBackOnTheDeviceChosenLastAndASmallerFieldIsTold)
{
    ASSERT_TRUE(RegisterJCZFiberProtocol());
    kxtest::KeepWorkArea keep;
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    auto *grbl = Listed("GRBL", ConnKind_None, 600, 400, "{grbl}");
    auto *galvo = Listed("JCZFiber", ConnKind_LibUSB, 110, 110, "{galvo}");
    galvo->DisplayName = QStringLiteral("Fiber");
    prefs.DeviceList = {grbl, galvo};
    prefs.DefaultDevice = 0;
    SetAskYesNoHandler(RecordNotice);
    const QString folder = QDir::tempPath() + QStringLiteral("/kx-device-choice-") + QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    const QString square = folder + QStringLiteral("/sq.svg");
    {
        QFile f(square);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSquareSvg);
    }
    auto open = [] {
        auto window = std::make_unique<MainWindow>();
        window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        window->show();
        return window;
    };
    {
        auto window = open();
        EXPECT_EQ(App().CurrentDeviceProfile, grbl);
        ASSERT_TRUE(window->Host().Edits().ImportFile(square, Point2(300, 200), true, false));
        window->Host().Status().SetStatusText(QString(), false);
        window->Form().cbDeviceList->setCurrentIndex(1);
        ASSERT_EQ(App().CurrentDeviceProfile, galvo);
        EXPECT_EQ(window->Host().Status().StatusText(),
                  QStringLiteral("A shape of the design lies outside the work area of Fiber."));
        EXPECT_EQ(prefs.LastDevice, galvo->GUID);
        // Back on the large device nothing is outside: nothing is said.
        window->Host().Status().SetStatusText(QString(), false);
        window->Form().cbDeviceList->setCurrentIndex(0);
        EXPECT_TRUE(window->Host().Status().StatusText().isEmpty())
            << window->Host().Status().StatusText().toStdString();
        window->Form().cbDeviceList->setCurrentIndex(1);
    }
    // The choice is stored with the preferences and read back by the next start.
    Prefs reread;
    ASSERT_TRUE(reread.Read(prefs.Write()));
    EXPECT_EQ(reread.LastDevice, QStringLiteral("{galvo}"));
    App().CurrentDeviceProfile = nullptr;
    PrefsAppLink::SetCurrentDevice(nullptr);
    {
        auto window = open();
        EXPECT_EQ(App().CurrentDeviceProfile, galvo);
        EXPECT_EQ(window->Form().cbDeviceList->currentIndex(), 1);
    }
    App().CurrentDeviceProfile = nullptr;
    QDir(folder).removeRecursively();
    SetAskYesNoHandler(nullptr);
}

// The work-area notice follows the design while it is on the status line: counted again once
// a move is drawn, gone when every shape is inside or another device holds them all, and
// never said again by an edit alone.
TEST(DeviceSelection, TheWorkAreaNoticeFollowsTheDesignWhileItIsShown)
{
    kxtest::KeepWorkArea keep;
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    auto *large = Listed("GRBL", ConnKind_None, 600, 400, "{large}");
    auto *small = Listed("GRBL", ConnKind_None, 110, 110, "{small}");
    small->DisplayName = QStringLiteral("Small");
    prefs.DeviceList = {large, small};
    prefs.DefaultDevice = 0;
    const QString folder = kxtest::MakeTempFolder("work-area-notice");
    const QString square = folder + QStringLiteral("/sq.svg");
    {
        QFile f(square);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSquareSvg); // 50 x 50 mm
    }
    MainWindow window;
    window.Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
        return WindowFileChoice::AnswerDiscard;
    };
    window.show();
    const auto status = [&] { return window.Host().Status().StatusText(); };
    // The recount waits for the canvas's next frame.
    const auto settled = [&] {
        QElapsedTimer clock;
        clock.start();
        const QString before = status();
        while (clock.elapsed() < 1000 && status() == before)
            QTest::qWait(5);
        return status();
    };
    const auto moveSelectionTo = [&](const char *x, const char *y) {
        QXYControl &position = *window.Host().EditBar().PositionControl();
        for (const auto &[field, text] : {std::pair{position.FirstEntry(), x}, std::pair{position.SecondEntry(), y}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
        }
    };
    ASSERT_TRUE(window.Host().Edits().ImportFile(square, Point2(300, 200), true, false));
    ASSERT_TRUE(window.Host().Edits().ImportFile(square, Point2(400, 200), true, false));
    window.Form().cbDeviceList->setCurrentIndex(1);
    const QString two = QStringLiteral("2 shapes of the design lie outside the work area of Small.");
    EXPECT_EQ(status(), two);

    // One square moved in: the count follows after the frame.
    window.Host().Core().SetSelection(QVector<Shape *>{CurrentProject()->FirstShape()});
    moveSelectionTo("50", "50");
    EXPECT_EQ(status(), two);
    EXPECT_EQ(settled(), QStringLiteral("A shape of the design lies outside the work area of Small."));
    // The other one too: nothing is outside, nothing is said.
    window.Host().Core().SetSelection(QVector<Shape *>{static_cast<Shape *>(CurrentProject()->FirstShape()->next)});
    moveSelectionTo("50", "50");
    EXPECT_TRUE(settled().isEmpty()) << status().toStdString();
    // Taking the move back does not bring the notice back.
    window.Form().actionUndo->trigger();
    QTest::qWait(20);
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();

    // Shown again, then the large device, where the design fits: the notice goes.
    window.Form().cbDeviceList->setCurrentIndex(0);
    window.Form().cbDeviceList->setCurrentIndex(1);
    EXPECT_EQ(status(), QStringLiteral("A shape of the design lies outside the work area of Small."));
    window.Form().cbDeviceList->setCurrentIndex(0);
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
    // Another message on the line is left alone by an edit.
    window.Form().cbDeviceList->setCurrentIndex(1);
    window.Host().Status().SetStatusText(QStringLiteral("Something else"), true);
    moveSelectionTo("300", "200");
    EXPECT_EQ(settled(), QStringLiteral("Something else"));
    App().CurrentDeviceProfile = nullptr;
    PrefsAppLink::SetCurrentDevice(nullptr);
    QDir(folder).removeRecursively();
}
