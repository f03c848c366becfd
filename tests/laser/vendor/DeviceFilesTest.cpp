// Files and calibration data kept on the machine, FabKit and iVorta queries, against the
// G-code emulator on a pseudo-terminal.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"
#include "laser/fabkit/Protocol_FabKit.h"
#include "laser/vantorex/Protocol_Vantorex.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/emulator/ProtocolOnEmulator.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QThread>

#include <cmath>
#include <memory>

namespace {

// Collects what the protocol reports to the user. The mutex lets messages be posted from another
// thread while a test looks through them. Has compares the text alone and ignores the kind.
class Messages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override
    {
        QMutexLocker lock(&mutex);
        list.append({text, kind});
    }
    bool Has(const QString &text)
    {
        QMutexLocker lock(&mutex);
        for (const auto &m : list)
            if (m.first == text)
                return true;
        return false;
    }

private:
    QMutex mutex;
    QVector<QPair<QString, int>> list;
};

// A protocol of type P on the emulator, past its start-up exchange.
template <typename P>
struct Rig
{
    // The emulator is built first because its port is needed for connecting. Homing at start-up is
    // switched off, which keeps the homing commands out of the logs the tests compare.
    Rig(const QString &dialect, const QStringList &args) : emu(dialect, args)
    {
        profile.HomeOnStartup = false;
        ConnectOnEmulator(protocol, profile, serial, &messages, emu.port());
    }
    // The emulator's log lines with this prefix: "C " is a console command it received, "FILE" an
    // upload with its path and size in bytes.
    QStringList Log(const char *prefix)
    {
        return emu.LogLines(prefix);
    }
    // The order matters on destruction: the protocol goes first, while the serial link, the
    // profile, the message sink and the emulator it was given still exist.
    kxtest::GcodeEmulatorProcess emu;
    Messages messages;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    P protocol;
};

// Turns "path=content" entries into emulator arguments. One entry "/a=x" gives --console 1 --file
// /a=x, and an empty list gives the console switch alone.
QStringList Console(std::initializer_list<const char *> files)
{
    QStringList args{QStringLiteral("--console"), QStringLiteral("1")};
    for (const char *f : files)
        args << QStringLiteral("--file") << QString::fromLatin1(f);
    return args;
}

// What the user is taken to have clicked. The message box handler is a plain function pointer and
// can't capture anything, so the reply sits in a variable that a test sets before the call that
// asks.
bool answer = true;
bool Answer(const QString &, const QString &, bool, bool) { return answer; }

} // namespace

TEST(DeviceFiles, FocusCalibrationIsReadOnceAndRangeChecked)
{
    // The two places hold different values, 2.5 on the card and 900 in the system folder, so each
    // read shows which file it used and whether the value passed the range check.
    Rig<Protocol_Vantorex2> rig(QStringLiteral("smoothie"),
                                Console({"/sd/focusdata.txt={\n    \"CalibrationZOffset\": 2.5\n}",
                                         "/system/focusdata.txt={\n    \"CalibrationZOffset\": 900\n}"}));
    ASSERT_TRUE(rig.protocol.IsConnected());
    Protocol_Vantorex2 &v2 = rig.protocol;
    float offset = -1.0f;
    // Out of range on the device: refused, still pending.
    EXPECT_FALSE(v2.ReadFocusDataSystem(offset));
    EXPECT_EQ(offset, 0.0f);
    EXPECT_TRUE(v2.focusCalibrationPending);
    ASSERT_TRUE(v2.ReadFocusData(offset));
    EXPECT_FLOAT_EQ(offset, 2.5f);
    EXPECT_FALSE(v2.focusCalibrationPending);
    float stored = 0.0f;
    EXPECT_TRUE(rig.profile.GetFloat("CalibrationZOffset", stored));
    EXPECT_FLOAT_EQ(stored, 2.5f);
    // The profile now gets 3.0 while the card still has 2.5. The result tells the two sources
    // apart, and the unchanged number of cat commands shows that the device was not asked again.
    const int cats = rig.Log("C cat").size();
    rig.profile.SetFloat("CalibrationZOffset", 3.0f);
    ASSERT_TRUE(v2.ReadFocusData(offset));
    EXPECT_FLOAT_EQ(offset, 3.0f); // the profile's value, without asking the device
    EXPECT_EQ(rig.Log("C cat").size(), cats);

    // Written to the card and read back as the device keeps it.
    ASSERT_TRUE(v2.WriteFocusData(1.25f));
    QByteArray text;
    ASSERT_TRUE(v2.ReadCardFile("focusdata.txt", text));
    EXPECT_DOUBLE_EQ(QJsonDocument::fromJson(text).object().value(QLatin1String("CalibrationZOffset")).toDouble(),
                     1.25);
    EXPECT_FALSE(v2.ReadCardFile("missing.txt", text));
    // A name with a folder step would leave the card's folder, and a line feed would start a
    // second console command. Both contain "config", so the loop below finds them if either got
    // through to the console.
    EXPECT_FALSE(v2.ReadCardFile("../config", text));
    EXPECT_FALSE(v2.ReadCardFile("a\nrm /sd/config", text));
    for (const QString &l : rig.Log("C "))
        EXPECT_FALSE(l.contains(QLatin1String("config"))) << l.toStdString();
}

TEST(DeviceFiles, LensDataGoesToTheCardAndBack)
{
    Rig<Protocol_Vantorex2> rig(QStringLiteral("smoothie"), Console({}));
    ASSERT_TRUE(rig.protocol.IsConnected());
    rig.profile.SetDoubleList("cameraMatrix", {1, 0, 0, 0, 2, 0, 3, 4, 1});
    rig.profile.SetDoubleList("distortionMatrix", {0.1, 0.2, 0.3, 0.4});
    rig.profile.SetFloat("mapScale", 1.5f);
    EXPECT_FALSE(rig.protocol.ReadLensDataFromCard()); // nothing stored yet
    ASSERT_TRUE(rig.protocol.WriteLensDataToCard());
    // With the two keys gone, the values checked after the read can only have come from the card.
    rig.profile.RemoveKey("cameraMatrix");
    rig.profile.RemoveKey("mapScale");
    ASSERT_TRUE(rig.protocol.ReadLensDataFromCard());
    QVector<double> m;
    ASSERT_TRUE(rig.profile.GetDoubleList("cameraMatrix", m));
    EXPECT_EQ(m, (QVector<double>{1, 0, 0, 0, 2, 0, 3, 4, 1}));
    float scale = 0;
    EXPECT_TRUE(rig.profile.GetFloat("mapScale", scale));
    EXPECT_FLOAT_EQ(scale, 1.5f);

    // A copy on the card with one damaged value is refused whole: the profile keeps its lens.
    const QJsonObject before = rig.profile.Settings;
    rig.profile.Settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(rig.protocol.WriteLensDataToCard());
    rig.profile.Settings = before;
    EXPECT_FALSE(rig.protocol.ReadLensDataFromCard());
    // Comparing the whole settings object also catches a partial read that took over the
    // distortion or the scale before it met the bad matrix.
    EXPECT_EQ(rig.profile.Settings, before);
}

TEST(DeviceFiles, RefusedUploadIsAFailure)
{
    // The emulator is told to refuse upbin, the console command that starts an upload.
    // WriteFocusData stores its value as a card file and has to pass the same failure on.
    Rig<Protocol_Vantorex2> rig(QStringLiteral("smoothie"),
                                Console({}) + QStringList{"--refuse", "upbin"});
    ASSERT_TRUE(rig.protocol.IsConnected());
    EXPECT_FALSE(rig.protocol.UploadCardFile("notes.txt", "hello"));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("KX: Upload failed")));
    EXPECT_FALSE(rig.protocol.WriteFocusData(1.0f));
}

TEST(DeviceFiles, FirmwareUpdateAsksFirstThenUploadsRenamesAndResets)
{
    Rig<Protocol_Vantorex3> rig(QStringLiteral("smoothie"), Console({}));
    ASSERT_TRUE(rig.protocol.IsConnected());
    // The handler is global to the process, so it is taken out again after the last call that
    // asks, before later tests run.
    SetProtocolMessageBoxHandler(&Answer);
    answer = false;
    EXPECT_FALSE(rig.protocol.UpdateFirmwareVantorex3("\x01\x02", {}, {}));
    // No FILE line means that the user's no came before any data was sent.
    EXPECT_TRUE(rig.Log("FILE").isEmpty());
    answer = true;
    // The length is given explicitly and 0xff is not text, so the FILE line with 3 bytes shows
    // that the image is sent as raw binary.
    EXPECT_TRUE(rig.protocol.UpdateFirmwareVantorex3(QByteArray("\x01\x02\xff", 3), {}, {}));
    SetProtocolMessageBoxHandler(nullptr);
    EXPECT_EQ(rig.Log("FILE"), (QStringList{"FILE /system/firmware.fwu 3"}));
    const QStringList console = rig.Log("C ");
    // The image is uploaded under the .fwu name and gets its final .bin name by a rename. The
    // reset has to be the last command, since the board restarts on it.
    EXPECT_TRUE(console.contains(QStringLiteral("C upbin /system/firmware.fwu")));
    EXPECT_TRUE(console.contains(QStringLiteral("C mv /system/firmware.fwu /system/firmware.bin")));
    EXPECT_EQ(console.last(), QStringLiteral("C reset"));
    // The second and third arguments were empty, so no command may touch a config file.
    EXPECT_FALSE(console.join(QLatin1Char('\n')).contains(QLatin1String("config")));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Firmware update successful")));
}

TEST(DeviceFiles, FailedResetFailsTheUpdate)
{
    Rig<Protocol_Vantorex2> rig(QStringLiteral("smoothie"),
                                Console({}) + QStringList{"--refuse", "reset"});
    ASSERT_TRUE(rig.protocol.IsConnected());
    SetProtocolMessageBoxHandler(&Answer);
    answer = true;
    // Here both extra texts are given, and each is uploaded as a .temp file and renamed into
    // place. Those steps succeed; only the refused reset turns the result into false.
    EXPECT_FALSE(rig.protocol.UpdateFirmwareVantorex2("fw", "G28\n", "a b\n"));
    SetProtocolMessageBoxHandler(nullptr);
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Reset command failed")));
    const QStringList console = rig.Log("C ");
    EXPECT_TRUE(console.contains(QStringLiteral("C mv /sd/config.temp /sd/config")));
    EXPECT_TRUE(console.contains(QStringLiteral("C mv /sd/on_boot.temp /sd/on_boot.gcode")));
}

TEST(IVorta, InformationReadingsAndLensValues)
{
    // The info reply is a list of tagged fields. CM occurs twice, and its values are collected in
    // the order they came.
    QStringList args{"--ivorta-info", "INFO:NM:Alpha,HV:2.0,SV:1.4,CM:1.5,CM:2.5",
                     "--ivorta-adc", "T;ADC:4096,0,1000,2000"};
    Rig<Protocol_GRBL_iVorta> rig(QStringLiteral("grbl"), args);
    Protocol_GRBL_iVorta &iv = rig.protocol;
    ASSERT_TRUE(iv.IsConnected());
    ASSERT_TRUE(iv.ReadDeviceInfo());
    EXPECT_EQ(iv.deviceName, QByteArray("Alpha"));
    EXPECT_EQ(iv.hardwareVersion, QByteArray("2.0"));
    EXPECT_EQ(iv.softwareVersion, QByteArray("1.4"));
    EXPECT_EQ(iv.cameraValues, (QVector<float>{1.5f, 2.5f}));
    ASSERT_TRUE(iv.ReadAdcValues());
    EXPECT_EQ(iv.adcValues, (QVector<int>{4096, 0, 1000, 2000}));
    // 4096 reads 3300 mV: (3.3 * 42 + 306) / (3060 - 3.3 * 21) * 1000 = 148.67 ohm.
    const double r = (3.3 * 42 + 306) / (3060 - 3.3 * 21) * 1000;
    // The first reading gives about 148.66 ohm, and (148.66 - 100) / 0.3908 is about 124.5
    // degrees. This is the linear formula for a sensor with 100 ohm at zero.
    EXPECT_NEAR(iv.temperatures[0], (r - 100) / 0.3908, 0.01);

    // The profile's 7.5 shows up negated as Z-7.50 in the G92. The sideways move of 40.5 is
    // relative and is undone at the end, so the head finishes where it started in X.
    rig.profile.SetFloat("ZFocusOffset", 7.5f);
    iv.ApplyZFocusOffset();
    EXPECT_EQ(iv.GetFocusCommand(),
              QByteArray("G21G91G0X40.5\nG38.2Z-85F300\nG0Z1\nG38.2Z-2F20\nG90G92Z-7.50\nG0Z0\n"
                         "G91G0X-40.5\nG90\n"));
    // Without a known hardware version the command falls back to a move of 48 and Z-10.0, and the
    // offset from the profile no longer appears.
    iv.hardwareVersion.clear();
    EXPECT_TRUE(iv.GetFocusCommand().contains("G21G91G0X48\n"));
    EXPECT_TRUE(iv.GetFocusCommand().contains("G90G92Z-10.0\n"));

    rig.profile.SetDoubleList("cameraMatrix", {1, 0, 0, 0, 2, 0, 3, 4, 1});
    rig.profile.SetDoubleList("distortionMatrix", {1, 2, 3, 4, 5}); // not the device form
    ASSERT_TRUE(iv.WriteLensDataToDevice());
    const QStringList sent = rig.Log("C SetCameraValue:");
    ASSERT_EQ(sent.size(), 1);
    // The prefix "C SetCameraValue:" is 17 characters long. That it equals the number of values is
    // a coincidence.
    const QStringList values = sent[0].mid(17).split(QLatin1Char(','));
    ASSERT_EQ(values.size(), 17);
    EXPECT_EQ(values[0], QStringLiteral("1.0000000000"));
    // Values 0 to 3 are the matrix entries at 0, 4, 6 and 7, here 1, 2, 3 and 4. Values 4 to 7 are
    // the distortion, sent as zeros because the profile holds five numbers and the device form has
    // four. The last is the scale, 1 as this test sets none.
    EXPECT_EQ(values[3], QStringLiteral("4.0000000000"));
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(values[i], QStringLiteral("0.0000000000"));
    EXPECT_EQ(values[16], QStringLiteral("1.0000000000"));
}

TEST(IVorta, SeventeenCameraValuesBecomeTheLensData)
{
    QString info = QStringLiteral("INFO:NM:B");
    // The values are 1 to 17, so each number names its own place in the reply: 1 to 4 land in the
    // matrix at 0, 4, 6 and 7, 5 to 8 become the distortion and 17 the scale. The other matrix
    // entries are fixed zeros and a closing 1.
    for (int i = 0; i < 17; ++i)
        info += QStringLiteral(",CM:%1").arg(i + 1);
    Rig<Protocol_GRBL_iVorta> rig(QStringLiteral("grbl"), {"--ivorta-info", info});
    ASSERT_TRUE(rig.protocol.IsConnected());
    ASSERT_TRUE(rig.protocol.ReadLensDataFromDevice());
    QVector<double> m, d;
    ASSERT_TRUE(rig.profile.GetDoubleList("cameraMatrix", m));
    EXPECT_EQ(m, (QVector<double>{1, 0, 0, 0, 2, 0, 3, 4, 1}));
    ASSERT_TRUE(rig.profile.GetDoubleList("distortionMatrix", d));
    EXPECT_EQ(d, (QVector<double>{5, 6, 7, 8}));
    float scale = 0;
    EXPECT_TRUE(rig.profile.GetFloat("mapScale", scale));
    EXPECT_EQ(scale, 17.0f);
}

TEST(FabKit, TextsAndLink)
{
    // No emulator is needed, because these texts and limits can be read from an unconnected
    // protocol.
    Protocol_FabKit fab;
    EXPECT_EQ(fab.GetName(), QStringLiteral("FabKit"));
    EXPECT_EQ(fab.GetHomeCommand(), QByteArray("$X\nG28.2 XY\n"));
    EXPECT_EQ(fab.GetFocusCommand(), QByteArray("G28.2Z\nG92 Z0\n"));
    EXPECT_EQ(fab.GetAirAssistCommand(true), QByteArray("M106\n"));
    EXPECT_EQ(fab.GetAirAssistCommand(false), QByteArray("M107\n"));
    // A single control byte without a line end, unlike the other commands here.
    EXPECT_EQ(fab.GetAbortCommand(), QByteArray(1, '\x18'));
    EXPECT_EQ(fab.targetBufferSize, 248);
    EXPECT_FALSE(fab.compactNumbers);
    EXPECT_TRUE(fab.NoFastPause());
    Protocol_GRBL_iVorta iv;
    EXPECT_EQ(iv.sScale, 1000.0f);
    EXPECT_EQ(iv.targetBufferSize, 250);
    EXPECT_EQ(iv.GetBaudRate(), 0);
}
