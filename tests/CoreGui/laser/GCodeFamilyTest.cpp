// The G-code device types: constants, settings loading and idle-time commands.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <memory>

// Checks the G-code device classes at rest: no test here calls Connect, so the command bytes,
// constants and fields come straight from objects built on the stack or by CreateProtocolByName.
// Tests that need settings attach a DeviceProfile by pointer and go on editing it. Such edits
// reach fields like skipWhite at the next LoadDeviceSettings, while the TCP port and the Z probe
// offset are read from the profile at the moment of the call.
TEST(GCodeFamily, RegistryMakesEachTypeWithItsConstants)
{
    struct Row { const char *name; float sScale; int buffer; int variable; bool grbl; };
    const Row rows[] = {
        {"GRBL", 1000, 127, 1, true},       {"GRBL-LPC", 1000, 512, 1, true},
        {"GRBL-M3 (1.1e or earlier)", 255, 127, 0, true}, {"Gerbil-STM", 1000, 250, 1, true},
        {"Marlin", 255, 127, 1, false},     {"LinuxCNC", 1, 127, 1, false},
        {"SnapMaker", 255, 127, 1, false},  {"Smoothieware", 1, 248, 1, false},
        {"CanCam", 1, 127, 0, false},
    };
    for (const Row &r : rows) {
        std::unique_ptr<Protocol> p(CreateProtocolByName(QString::fromLatin1(r.name)));
        auto *g = qobject_cast<Protocol_GCode *>(p.get());
        // A null cast must end the test here, because the lines below dereference g.
        ASSERT_TRUE(g) << r.name;
        EXPECT_EQ(g->GetName(), QString::fromLatin1(r.name));
        EXPECT_EQ(g->sScale, r.sScale) << r.name;
        EXPECT_EQ(g->targetBufferSize, r.buffer) << r.name;
        EXPECT_EQ(g->variablePowerMode, r.variable) << r.name;
        EXPECT_EQ(g->IsGrblDialect(), r.grbl) << r.name;
        EXPECT_TRUE(g->IsGCodeProtocol());
        EXPECT_TRUE(g->Pause() && g->Stop()) << "nothing to stop without a thread";
        EXPECT_FALSE(g->IsConnected());
        EXPECT_EQ(g->GetProgress(), -1.0f);
    }
}

TEST(GCodeFamily, SettingsAreKeptOrDefaultedAsTheirKeysSay)
{
    DeviceProfile profile;
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&profile);
    // Both flags start as true to tell two rules apart: without its key skipWhite falls back to
    // false, while grblJogCommand keeps the value it had.
    grbl.skipWhite = true;
    grbl.grblJogCommand = true;
    // The two clustering keys disagree on purpose: GRBL has to follow GCodeClustering and ignore
    // the Smoothie one.
    profile.Settings[QStringLiteral("SmoothieClustering")] = true;
    profile.Settings[QStringLiteral("GCodeClustering")] = false;
    grbl.LoadDeviceSettings();
    EXPECT_FALSE(grbl.skipWhite);
    EXPECT_TRUE(grbl.grblJogCommand);
    EXPECT_FALSE(grbl.clustering);
    profile.Settings[QStringLiteral("SkipWhiteFlag")] = true;
    // With white skipping on, a speed of 0 selects rapid moves; a real speed such as 5 clears that
    // flag again.
    profile.Settings[QStringLiteral("SkipWhiteSpeed")] = 0;
    grbl.LoadDeviceSettings();
    EXPECT_TRUE(grbl.skipWhiteAtRapid);
    profile.Settings[QStringLiteral("SkipWhiteSpeed")] = 5;
    grbl.LoadDeviceSettings();
    EXPECT_FALSE(grbl.skipWhiteAtRapid);
    quint16 port = 0;
    grbl.GetTCPPort(port);
    EXPECT_EQ(port, 23);
    // JSON numbers are doubles, so the port is cut to a whole number and not rounded: 8080.9 gives
    // 8080. Without the key it was 23.
    profile.Settings[QStringLiteral("NetworkPort")] = 8080.9;
    grbl.GetTCPPort(port);
    EXPECT_EQ(port, 8080);

    DeviceProfile marlinProfile;
    // Marlin leaves homeOnConnect off even when the profile asks for homing at startup.
    marlinProfile.HomeOnStartup = true;
    Protocol_Marlin marlin;
    marlin.SetDeviceProfile(&marlinProfile);
    marlin.LoadDeviceSettings();
    EXPECT_FALSE(marlin.homeOnConnect);

    DeviceProfile smoothieProfile;
    // Smoothie's scale is fixed at 1; the S_Scale key must not change it.
    smoothieProfile.Settings[QStringLiteral("S_Scale")] = 255;
    Protocol_Smoothie smoothie;
    smoothie.SetDeviceProfile(&smoothieProfile);
    smoothie.LoadDeviceSettings();
    EXPECT_EQ(smoothie.sScale, 1.0f);
}

TEST(GCodeFamily, GerbilGetsItsUsbIdOnlyWithoutAPortName)
{
    Protocol_Gerbil_STM gerbil;
    Connection_Serial_Async named, unnamed;
    named.SetPortOrIds(QStringLiteral("/dev/ttyACM7"));
    gerbil.SetConnection(&named);
    EXPECT_TRUE(named.AllowedIds().isEmpty());
    EXPECT_EQ(named.WantedPortName(), QStringLiteral("/dev/ttyACM7"));
    gerbil.SetConnection(&unnamed);
    EXPECT_EQ(unnamed.AllowedIds().size(), 1);
    named.Close();
    unnamed.Close();
}

TEST(GCodeFamily, CommandWordsPerDialect)
{
    Protocol_GRBL grbl;
    Protocol_Marlin marlin;
    Protocol_GRBL_M3 m3;
    EXPECT_EQ(grbl.GetAbortCommand(), QByteArray(1, '\x18'));
    EXPECT_TRUE(marlin.GetAbortCommand().isEmpty());
    EXPECT_EQ(grbl.GetLaserCommand(true, true), QByteArray("M4\n"));
    EXPECT_EQ(m3.GetLaserCommand(true, true), QByteArray("M3\n"));
    EXPECT_EQ(grbl.GetPauseCommand(), QByteArray("!"));
    EXPECT_TRUE(m3.GetPauseCommand().isEmpty());
    EXPECT_EQ(marlin.GetLaserCommand(false, true), QByteArray("M106 S0\n"));
    // A tool index adds a P word. The off command puts it after S, the fire command before it,
    // with 50 % of Marlin's 255 giving S127.5.
    marlin.toolIndex = 2;
    EXPECT_EQ(marlin.GetLaserCommand(false, true), QByteArray("M106 S0 P2\n"));
    EXPECT_EQ(marlin.GetFireOnCommand(50), QByteArray("M106 P2 S127.5\n"));
    EXPECT_FALSE(grbl.AdjustSpeedOverride(1)) << "no thread";
}

TEST(GCodeFamily, ZProbeOffsetIsTheProfilesNumberOrZero)
{
    Protocol_GRBL grbl;
    EXPECT_EQ(grbl.ZProbeOffset(), 0.0f); // no profile
    DeviceProfile profile;
    grbl.SetDeviceProfile(&profile);
    EXPECT_EQ(grbl.ZProbeOffset(), 0.0f); // no key
    profile.Settings[QStringLiteral("ZProbeOffset")] = 2.5;
    EXPECT_EQ(grbl.ZProbeOffset(), 2.5f);
    // A numeric string is not converted: "3" counts as no number and yields 0.
    profile.Settings[QStringLiteral("ZProbeOffset")] = QStringLiteral("3");
    EXPECT_EQ(grbl.ZProbeOffset(), 0.0f); // not a number
}
