// The device and machine set-up commands' work, on a Vantorex 3 that is the G-code
// emulator's console on a pseudo-terminal.
#include "tests/ui/machine/MachineRig.h"
#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/TestSupport.h"
#include "ui/machine/MachineSetupActions.h"
#include "tests/support/widgets/DialogScript.h"
#include "ui/widgets/EditGenericNumberDialog.h"

#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

using namespace machinetest;

namespace {

// Answer is a free function with no state of its own, so the questions it saw and the reply it
// gives live at file scope. V3's constructor resets both, so a false left by one test does not
// reach the next.
QStringList gQuestions;
bool gAnswer = true;
// Stands in for the yes/no boxes: title and text are joined with a bar into one entry per
// question, so a test can count questions and search either part in one string.
bool Answer(const QString &title, const QString &text, bool, bool)
{
    gQuestions << title + QLatin1Char('|') + text;
    return gAnswer;
}

// The base connects before this constructor body runs, so questions asked while connecting are not
// in gQuestions. One handler serves both the program's questions and the protocol's, which puts
// them in one list in the order asked.
struct V3 : VantorexRig
{
    V3()
    {
        gQuestions.clear();
        gAnswer = true;
        SetAskYesNoHandler(Answer);
        SetProtocolMessageBoxHandler(Answer);
    }
    ~V3()
    {
        SetAskYesNoHandler(nullptr);
        SetProtocolMessageBoxHandler(nullptr);
    }
};

} // namespace

TEST(MachineSetup, FirmwareUploadShowsTheFilesAsksAndSendsThem)
{
    V3 rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("firmware"));
    // The two escaped bytes are the UTF-8 form of a u with umlaut; the r after them is no hex
    // digit, so the escape ends there. The question must show this name unharmed.
    const QString image = folder + QString::fromUtf8("/f\xc3\xbcrmware.bin");
    // The length is given because the content is binary; the 3 comes back in the question and in
    // the upload log.
    kxtest::WriteFileBytes(image, QByteArray("\x01\x02\xff", 3));
    kxtest::WriteFileBytes(folder + QStringLiteral("/config"), "a b\n");

    gAnswer = false; // the first question is ours: nothing goes out
    EXPECT_FALSE(MachineSetup::UploadFirmware(nullptr, &rig.v3, image));
    ASSERT_EQ(gQuestions.size(), 1);
    EXPECT_TRUE(gQuestions[0].contains(QString::fromUtf8("f\xc3\xbcrmware.bin (3 bytes)")))
        << gQuestions[0].toStdString();
    EXPECT_TRUE(gQuestions[0].contains(QStringLiteral("config (4 bytes)")));
    // The folder holds no on_boot file, so the question must not name one.
    EXPECT_FALSE(gQuestions[0].contains(QStringLiteral("on_boot")));
    EXPECT_TRUE(rig.Log("FILE").isEmpty());

    gAnswer = true;
    EXPECT_TRUE(MachineSetup::UploadFirmware(nullptr, &rig.v3, image));
    // The image goes first and the config second, under a temporary name; the sizes 3 and 4 are
    // those of the files written above.
    EXPECT_EQ(rig.Log("FILE"), (QStringList{"FILE /system/firmware.fwu 3", "FILE /system/config.temp 4"}));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Firmware update successful")));

    // An image that cannot be read sends nothing and says so.
    ModalCatcher boxes;
    // The error box is modal and would hold this call, so the catcher's timer closes it from
    // inside the box's own event loop.
    EXPECT_FALSE(MachineSetup::UploadFirmware(nullptr, &rig.v3, folder + QStringLiteral("/missing.bin")));
    EXPECT_EQ(boxes.titles, QStringList({QStringLiteral("Open failed")}));
    // Still the two files of the upload that was accepted.
    EXPECT_EQ(rig.Log("FILE").size(), 2);
}

TEST(MachineSetup, CameraClearanceMoveIsSentOnlyInsideTheBed)
{
    V3 rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    // The target X500 Y100 lies inside the rig's bed of 600 by 400.
    EXPECT_TRUE(MachineSetup::MoveHeadOutOfCameraView(&rig.v3, &rig.profile));
    Spin(400);
    // Counts over the whole log, not just new lines, so a count that stays at 1 after a later call
    // proves that call sent nothing.
    auto sent = [&rig] {
        int n = 0;
        for (const QString &l : rig.emu.LogLines())
            n += l.contains(QLatin1String("G0 X500 Y100 Z50 F3000"));
        return n;
    };
    EXPECT_EQ(sent(), 1) << rig.emu.LogLines().join('\n').toStdString();
    // X500 is now beyond the bed's width, so the move is refused rather than shortened to fit.
    rig.profile.Width = 450;
    EXPECT_FALSE(MachineSetup::MoveHeadOutOfCameraView(&rig.v3, &rig.profile));
    Spin(300);
    EXPECT_EQ(sent(), 1);
    Protocol_GRBL grbl; // not a Vantorex: nothing
    EXPECT_FALSE(MachineSetup::MoveHeadOutOfCameraView(&grbl, &rig.profile));
}

TEST(MachineSetup, CalibrationValueIsWrittenWithinItsRange)
{
    V3 rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    float shown = -99;
    // The callback takes the dialog's place: it gets the value read from the controller and its
    // result says whether to write. Starting shown at -99 makes the 0 below proof that it ran.
    EXPECT_TRUE(MachineSetup::EditCalibrationValue(nullptr, &rig.v3, [&](QWidget *, float &v) {
        shown = v;
        v = 40.0f;
        return true;
    }));
    EXPECT_EQ(shown, 0.0f);
    const QStringList files = rig.Log("FILE");
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("FILE /system/"))) << files[0].toStdString();
    float back = 0;
    EXPECT_TRUE(MachineSetup::ReadCalibrationValue(&rig.v3, back));
    // The 40 typed is above the upper limit of 15, so 15 is what was stored.
    EXPECT_EQ(back, 15.0f);
    // A callback that returns false acts as a cancel, and the file count stays at 1.
    EXPECT_FALSE(MachineSetup::EditCalibrationValue(nullptr, &rig.v3, [](QWidget *, float &) { return false; }));
    EXPECT_EQ(rig.Log("FILE").size(), 1);
}

// The program's own dialog: it shows the value read, and OK writes what was typed.
TEST(MachineSetup, CalibrationValueDialogShowsTheValueAndWritesTheAnswer)
{
    V3 rig;
    ASSERT_TRUE(rig.v3.IsConnected());
    ASSERT_TRUE(MachineSetup::WriteCalibrationValue(&rig.v3, 2.5f));
    double shown = -99;
    QString title, label;
    // The script has to exist before the edit call, which does not return until its dialog is
    // answered. The -3.5 lies between -10 and 15, so it is written unchanged.
    dialogscript::DialogScript script({dialogscript::On<EditGenericNumberDialog>([&](EditGenericNumberDialog *d) {
        title = d->windowTitle();
        label = d->lblNumberLabel->text();
        shown = d->sbValue->value();
        EXPECT_EQ(d->sbValue->minimum(), -10.0);
        EXPECT_EQ(d->sbValue->maximum(), 15.0);
        d->sbValue->setValue(-3.5);
        dialogscript::Press(d->buttonBox->button(QDialogButtonBox::Ok));
    })});
    // An empty callback selects the program's own dialog.
    EXPECT_TRUE(MachineSetup::EditCalibrationValue(nullptr, &rig.v3, {}));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(title, QStringLiteral("Vantorex2 Calibration value"));
    EXPECT_EQ(label, QStringLiteral("Calibration Z Offset"));
    EXPECT_EQ(shown, 2.5);
    float back = 0;
    EXPECT_TRUE(MachineSetup::ReadCalibrationValue(&rig.v3, back));
    EXPECT_EQ(back, -3.5f);

    // Cancel writes nothing.
    const int written = rig.Log("FILE").size();
    dialogscript::DialogScript cancel({dialogscript::On<EditGenericNumberDialog>([](EditGenericNumberDialog *d) {
        dialogscript::Press(d->buttonBox->button(QDialogButtonBox::Cancel));
    })});
    EXPECT_FALSE(MachineSetup::EditCalibrationValue(nullptr, &rig.v3, {}));
    EXPECT_TRUE(cancel.Done());
    EXPECT_EQ(rig.Log("FILE").size(), written);
}

// The second argument opens the device dialog and the third supplies the user's choice. Choice 0
// opens the dialog and gives 1 while there is still no usable device, choice 2 gives 2, and choice
// 1 adds a No Machine profile and gives 0.
TEST(MachineSetup, FirstDevicePromptEndsWithADeviceOrAsksAgain)
{
    Prefs prefs;
    kxtest::ScopedPrefs scoped(&prefs);
    auto *unknown = new DeviceProfile;
    unknown->Name = QStringLiteral("Not A Type");
    prefs.DeviceList.append(unknown); // counts as no device
    int dialogs = 0;
    EXPECT_EQ(MachineSetup::PromptForDeviceCreate(prefs, [&] { ++dialogs; }, [] { return 0; }), 1);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(prefs.DeviceList.size(), 1);
    EXPECT_EQ(MachineSetup::PromptForDeviceCreate(prefs, {}, [] { return 2; }), 2);
    EXPECT_EQ(MachineSetup::PromptForDeviceCreate(prefs, {}, [] { return 1; }), 0);
    // The profile of unknown type stays in the list, so the new one makes two and is the last.
    ASSERT_EQ(prefs.DeviceList.size(), 2);
    const DeviceProfile *none = prefs.DeviceList.last();
    EXPECT_EQ(none->Name, QStringLiteral("No Machine"));
    EXPECT_EQ(none->DisplayName, QStringLiteral("No Machine"));
    EXPECT_EQ(none->ConnectionType, int(ConnKind_None));
    EXPECT_TRUE(prefs.SimpleMode);
    // Now a usable device exists: the prompt ends without asking.
    EXPECT_EQ(MachineSetup::PromptForDeviceCreate(prefs, {}, [] { ADD_FAILURE(); return 0; }), 0);
}
