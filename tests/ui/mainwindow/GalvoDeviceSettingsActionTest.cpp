// The window's Device Settings on a JCZ device whose board is emulated: the galvo dialog
// opens, and what it accepts reaches the work area, the frequency field, the protocol and
// the board, and the stored preferences; a cancelled dialog changes none of them.
#include "tests/ui/mainwindow/WindowRig.h"

#include "tests/laser/galvo/GalvoRig.h"
#include "tests/support/widgets/NextModalDialog.h"

#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/state/AppState.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "ui/devicesettings/GalvoDeviceSettingsDialog.h"
#include "ui/devicesettings/GalvoDeviceSettingsForm.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Enters a value as a user would: selecting all makes the keys replace the old text, and Tab takes
// the focus away, which ends the edit so that the box commits its value.
void Type(QAbstractSpinBox *box, const QString &text)
{
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
}

// The window on a JCZ device listed in the preferences, with the emulator as its connection. Tests
// check started first, because protocol and board may be null when the setup stopped early.
struct GalvoSettingsWindowRig
{
    GalvoSettingsWindowRig()
    {
        // The lookup by name below depends on this registration. If it finds nothing, a default
        // profile is used.
        RegisterJCZFiberProtocol();
        const ProtocolDescriptor *d = ProtocolDescriptor::FindByName(QStringLiteral("JCZFiber"));
        device = new DeviceProfile(d ? DeviceProfile::FromDescriptor(*d) : DeviceProfile());
        device->Name = QStringLiteral("JCZFiber");
        device->DisplayName = QStringLiteral("Galvo settings");
        device->GUID = QStringLiteral("galvosettings1");
        device->Width = device->Height = 110;
        device->HomeOnStartup = false;
        rig.prefs.DeviceList.append(device); // owned by the preferences
        App().CurrentDeviceProfile = device;
        // This makes the protocol and connection for the device, so both are read from the
        // application state only afterwards.
        rig.window->Host().Devices().UpdateDeviceUi(device, QString(), false);
        protocol = qobject_cast<Protocol_JCZFiber *>(App().CurrentProtocol);
        if (!protocol)
            return;
        // The connection made by the window is replaced in both places that refer to it, the
        // application state and the protocol, before Connect is called.
        delete App().CurrentConnection;
        board = new JczBoardEmulator;
        board->SetBoardKind(3);
        App().CurrentConnection = board;
        protocol->SetConnection(board);
        started = protocol->Connect() && WaitGalvoIdle(*protocol);
    }
    // The body runs before the members are destroyed, so the window lets go of the device while
    // the preferences still hold it.
    ~GalvoSettingsWindowRig()
    {
        rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
        App().CurrentDeviceProfile = nullptr;
    }

    // Declared first and so destroyed last, after the window is gone.
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    DeviceProfile *device = nullptr;
    Protocol_JCZFiber *protocol = nullptr;
    JczBoardEmulator *board = nullptr; // the window's connection
    bool started = false;
};

} // namespace

TEST(GalvoDeviceSettingsAction, OpensTheGalvoDialogAndAppliesWhatItAccepts)
{
    GalvoSettingsWindowRig g;
    ASSERT_TRUE(g.started);
    Ui_MainWindow &form = g.rig.window->Form();
    const QString prefsFile = SettingsFolder() + QStringLiteral("/prefs.ini");

    // Cancelled: nothing changes.
    const QJsonObject before = g.device->Settings;
    bool seen = false;
    // The handler is set before the action is triggered, because trigger does not return until the
    // modal dialog has closed.
    kxtest::OnNextModalDialog<DeviceSettingsDialog_Galvo>([&](DeviceSettingsDialog_Galvo *dlg) {
        seen = dlg->device == g.device && dlg->protocol == g.protocol;
        // A real edit is pending when Cancel is clicked: the width must stay 110 and not become
        // 170.
        Type(dlg->Form().sbPageWidth, QStringLiteral("170"));
        QTest::mouseClick(dlg->Form().buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    form.actionDevice_Settings->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(g.device->Width, 110.0f);
    // Comparing the whole settings object also catches a changed key that has no check of its own.
    EXPECT_EQ(g.device->Settings, before);
    EXPECT_EQ(g.protocol->FieldSize(), 110.0f);

    // Cleared so that the first dialog cannot vouch for the second.
    seen = false;
    kxtest::OnNextModalDialog<DeviceSettingsDialog_Galvo>([&](DeviceSettingsDialog_Galvo *dlg) {
        GalvoDeviceSettingsForm &f = dlg->Form();
        seen = true;
        Type(f.sbPageWidth, QStringLiteral("150"));
        Type(f.sbJumpSpeed, QStringLiteral("5500"));
        Type(f.sbMinFreq, QStringLiteral("30"));
        Type(f.sbMaxFreq, QStringLiteral("60"));
        // Home goes to the first entry whatever was selected before, and three steps down reach
        // index 3, whose text is "2".
        QTest::keyClick(f.cbRedLightPort, Qt::Key_Home);
        for (int i = 0; i < 3; ++i) // "2"
            QTest::keyClick(f.cbRedLightPort, Qt::Key_Down);
        // Space toggles the box, so the later check for true relies on it starting unchecked.
        QTest::keyClick(f.cbRedLightAlways, Qt::Key_Space);
        QTest::mouseClick(f.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    form.actionDevice_Settings->trigger();
    ASSERT_TRUE(seen);
    // Only the width was typed; the height follows it, as the field is square.
    EXPECT_EQ(g.device->Width, 150.0f);
    EXPECT_EQ(g.device->Height, 150.0f);
    EXPECT_EQ(ProgramWorkArea().SizeA(), Point2(150, 150));
    EXPECT_EQ(ProgramWorkArea().SizeB(), Point2(150, 150));
    EXPECT_DOUBLE_EQ(form.sbFrequency->minimum(), 30);
    EXPECT_DOUBLE_EQ(form.sbFrequency->maximum(), 60);
    // The protocol read the keys again and handed them to the board thread.
    EXPECT_EQ(g.protocol->FieldSize(), 150.0f);
    EXPECT_EQ(g.protocol->defaultJumpSpeed, 5500.0f);
    EXPECT_EQ(g.protocol->redLightBit, 2);
    // Port 2 is the mask 1 << 2, or 4. The output is polled because the board thread sets it some
    // time after the dialog has closed.
    EXPECT_TRUE(WaitUntil([&] { return (g.board->Output() & (1u << 2)) != 0; }, 3000))
        << "the red dot is kept on at its new port";
    // Stored with the preferences.
    const QByteArray saved = kxtest::ReadFileBytes(prefsFile);
    // The match is on the raw text of the file, including the space after the colon.
    EXPECT_TRUE(saved.contains("\"Default_JumpSpeed\": 5500")) << saved.left(400).toStdString();
    EXPECT_TRUE(saved.contains("\"RedLightAlways\": true"));
}
