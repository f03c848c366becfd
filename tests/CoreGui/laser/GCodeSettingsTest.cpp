// GRBL and Marlin controller settings: the tables, and reading and writing them against
// the controller emulator on a pseudo-terminal.
#include "CoreGui/laser/Connection_Serial_Async.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/device/DeviceProfile.h"
#include "jobs/MotionSimParams.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

namespace {

// Packs setting number n and bit b of its mask into one id, so a single flag can have a row of its
// own beside the plain setting. Bit(3, 1) is 3 * 65536 + 1 = 196609. Plain ids stay below 65536,
// so the two kinds do not collide.
constexpr qint32 Bit(qint32 n, qint32 b) { return n * 65536 + b; }

// A protocol of the family connected to the emulator of its dialect.
template <class P>
struct Rig
{
    // Starts the emulator, then connects the protocol to its port. The wait gives up silently
    // after five seconds, so a test has to assert IsConnected() before it relies on the rig.
    explicit Rig(const QString &dialect, const QStringList &args = {}) : emu(dialect, args)
    {
        profile.HomeOnStartup = false;
        profile.Settings[QStringLiteral("EnableDTR")] = true;
        serial.SetPortOrIds(emu.port());
        protocol.SetDeviceProfile(&profile);
        protocol.SetConnection(&serial);
        protocol.Connect();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000 && !protocol.IsConnected())
            QThread::msleep(5);
        // Leaves time for what follows the connection before a test starts an exchange of its own.
        QThread::msleep(300);
    }
    // Log lines that begin with the given text, in log order. It is a plain prefix match: "S"
    // finds both SET and STORE lines.
    QStringList Logged(const QString &start)
    {
        QStringList out;
        for (const QString &l : emu.LogLines())
            if (l.startsWith(start))
                out << l;
        return out;
    }
    // Members are destroyed from the last to the first. The protocol holds pointers to the profile
    // and the serial link, so it has to stay below them; the emulator comes first because its port
    // is needed for the link.
    kxtest::GcodeEmulatorProcess emu;
    DeviceProfile profile;
    Connection_Serial_Async serial;
    P protocol;
};

} // namespace

TEST(GCodeSettings, GrblTableHasItsRowsInOrder)
{
    MachineSettingTable t;
    GetGrblMachineSettingsTable(t);
    ASSERT_EQ(t.size(), 59);
    EXPECT_EQ(t[0].label, QStringLiteral("General config"));
    // A row for one flag of a mask carries the packed id, while a heading such as row 21 has the
    // id -2.
    EXPECT_EQ(t[1].id, Bit(10, 0));
    EXPECT_EQ(t[1].type, int(MachineSettingDef::Choice));
    ASSERT_EQ(t[1].choices.size(), 2);
    EXPECT_EQ(t[1].choices[1].text, QStringLiteral("Machine Position"));
    EXPECT_EQ(t[1].hasPreferred, 1);
    EXPECT_EQ(t[21].id, -2);
    EXPECT_EQ(t[21].label, QStringLiteral("Outputs setup"));
    EXPECT_EQ(t[27].id, Bit(2, 0));
    EXPECT_EQ(t[35].id, Bit(2, 1));
    EXPECT_EQ(t[38].label, QStringLiteral("Y Steps per mm ($101)"));
    EXPECT_EQ(t[58].label, QStringLiteral("A driver current (amps) ($143)"));
    EXPECT_EQ(t[58].maximum, 5.0);
    EXPECT_EQ(t[58].decimals, 3);
    EXPECT_EQ(t[3].decimals, 4);

    // The same table is passed again: its 59 GRBL rows are replaced, not added to.
    GetMarlinMachineSettingsTable(t);
    ASSERT_EQ(t.size(), 25);
    EXPECT_EQ(t[1].type, int(MachineSettingDef::ReadOnlyText));
    EXPECT_EQ(t[6].id, 368);
    EXPECT_EQ(t[6].minimum, -100000.0); // M206 home offsets are signed
    EXPECT_EQ(t[7].label, QStringLiteral("Y Steps per <unit>"));
    EXPECT_EQ(t[18].label, QStringLiteral("Minimum segment time (µs)"));
    EXPECT_EQ(t[24].id, 342);
}

TEST(GCodeSettings, GrblValuesSplitMasksIntoBits)
{
    MachineSettingValues v;
    // Setting 10 has two known flags, so bit 2 gets no entry even though the mask could hold one.
    // Setting 50 yields no value at all.
    GrblSettingsToValues({{10, 1}, {3, 5}, {26, 250.7f}, {22, 1}, {110, 6000}, {50, 1}}, v);
    EXPECT_EQ(v.value(10).toInt(), 1);
    EXPECT_TRUE(v.value(Bit(10, 0)).toBool());
    EXPECT_FALSE(v.value(Bit(10, 1)).toBool());
    EXPECT_FALSE(v.contains(Bit(10, 2)));
    EXPECT_EQ(v.value(3).toInt(), 5);
    // 5 is 1 + 4, so bits 0 and 2 are on.
    const bool bits[] = {true, false, true, false};
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(v.value(Bit(3, b)).toBool(), bits[b]) << b;
    // The stored type is checked as well as the value: 250.7 is cut to the integer 250, and the 1
    // of setting 22 becomes a bool.
    EXPECT_EQ(v.value(26).userType(), int(QMetaType::Int));
    EXPECT_EQ(v.value(26).toInt(), 250);
    EXPECT_EQ(v.value(22).userType(), int(QMetaType::Bool));
    EXPECT_EQ(v.value(110).toDouble(), 6000.0);
    EXPECT_FALSE(v.contains(50));
}

TEST(GCodeSettings, GrblLinesPutHomingFirstAndMergeBits)
{
    MachineSettingValues changed{{22, true}, {110, 5000.5}, {1, 255}};
    // Homing ($22) leads and the rest follows by number, so $1 comes before $110 whatever order
    // the map was written in. Fractions go out with six decimals.
    EXPECT_EQ(GrblSettingLines(changed),
              (QList<QByteArray>{"$22=1\n", "$1=255\n", "$110=5000.500000\n"}));
    // The window passes a changed bit with the mask it last read.
    MachineSettingValues bit{{3, 5}, {Bit(3, 1), true}};
    // The mask and its changed bit merge into one line: 5 with bit 1 (value 2) set is 7.
    EXPECT_EQ(GrblSettingLines(bit), (QList<QByteArray>{"$3=7\n"}));
    MachineSettingValues cleared{{Bit(23, 0), false}, {Bit(23, 2), true}};
    // Without the mask itself the bits build on 0: bit 0 off and bit 2 on give 4.
    EXPECT_EQ(GrblSettingLines(cleared), (QList<QByteArray>{"$23=4\n"}));
    EXPECT_TRUE(GrblSettingLines({{5, QStringLiteral("text")}}).isEmpty());
}

TEST(GCodeSettings, WriteStepsKeepPartsWithTheirSettingAndHomingFirst)
{
    Protocol_GRBL grbl;
    // Five entries make four steps, because the changed bit of setting 3 travels with the mask it
    // needs. Split apart, the bit would be merged into 0 instead of 2.
    const QVector<MachineSettingValues> steps =
        grbl.MachineSettingWriteSteps({{20, true}, {22, true}, {Bit(3, 1), true}, {3, 2}, {110, 1.0}});
    ASSERT_EQ(steps.size(), 4);
    EXPECT_EQ(steps[0].keys(), QList<qint32>{22});
    EXPECT_EQ(steps[1].keys(), (QList<qint32>{3, Bit(3, 1)}));
    EXPECT_EQ(steps[2].keys(), QList<qint32>{20});
    EXPECT_EQ(steps[3].keys(), QList<qint32>{110});
    Protocol_Marlin marlin;
    // Ids 256 and 257 are different quantities of the same axis and belong to different commands,
    // so they take a step each.
    EXPECT_EQ(marlin.MachineSettingWriteSteps({{256, 80.0}, {257, 300.0}}).size(), 2);
    EXPECT_TRUE(marlin.MachineSettingWriteSteps({}).isEmpty());
}

TEST(GCodeSettings, MarlinReportAndLines)
{
    MachineSettingValues v;
    // The third line has its M92 behind a semicolon, so neither X5 nor X1 may touch the 80 read
    // from the line before.
    MarlinReportToValues("echo:  G21 ; (mm)\n"
                         "echo:  M92 X80.00 Y80.00 Z400.00 E93.00\n"
                         "X5 Y6 ; M92 X1\n"
                         "echo:  M205 B20000.00 S0.00 T0.00 J0.08\n",
                         v);
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("mm"));
    EXPECT_EQ(v.value(256).toDouble(), 80.0);
    EXPECT_EQ(v.value(272).toDouble(), 80.0);
    EXPECT_EQ(v.value(288).toDouble(), 400.0);
    EXPECT_EQ(v.value(336).toDouble(), 20000.0);
    EXPECT_DOUBLE_EQ(v.value(339).toDouble(), 0.08);
    EXPECT_EQ(v.size(), 8);
    // The last unit command in the report decides, in either order.
    MarlinReportToValues("G21\nG20\n", v);
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("inch"));
    MarlinReportToValues("G20\nG21\n", v);
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("mm"));
    // A report without a unit gives "unknown"; the "mm" left in the map by the previous call must
    // not survive.
    MarlinReportToValues("", v);
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("unknown"));

    Protocol_Marlin writer;
    EXPECT_EQ(MarlinSettingLines({{342, 10.0}}, 3, writer), (QList<QByteArray>{"M205 Z10\n"}));
    // Ids 256 and 288 are the X and Z of M92 and share one line in axis order, although they were
    // given the other way round. Numbers go out without trailing zeros.
    EXPECT_EQ(MarlinSettingLines({{288, 400.0}, {256, 80.25}, {370, -1.5}}, 3, writer),
              (QList<QByteArray>{"M92 X80.25 Z400\n", "M206 Z-1.5\n"}));
}

TEST(GCodeSettings, GrblReadsAndWritesTheController)
{
    Rig<Protocol_GRBL> rig(QStringLiteral("grbl"));
    ASSERT_TRUE(rig.protocol.IsConnected());
    MachineSettingValues v;
    ASSERT_TRUE(rig.protocol.ReadMachineSettings(v));
    EXPECT_EQ(v.value(110).toDouble(), 6000.0);
    EXPECT_EQ(v.value(26).toInt(), 250);
    EXPECT_TRUE(v.value(Bit(10, 0)).toBool());
    EXPECT_EQ(rig.protocol.GetAxisStepSettings(v),
              (QMap<char, qint32>{{'X', 100}, {'Y', 101}, {'Z', 102}}));

    // Only changed rows go out, the homing cycle first.
    ASSERT_TRUE(rig.protocol.WriteMachineSettings({{110, 4500.0}, {22, true}, {1, 200}}));
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")),
              (QStringList{"SET $22=1", "SET $1=200", "SET $110=4500.000000"}));
    ASSERT_TRUE(rig.protocol.ReadMachineSettings(v));
    EXPECT_EQ(v.value(110).toDouble(), 4500.0);
    EXPECT_TRUE(v.value(22).toBool());

    MotionSimParams params;
    ASSERT_TRUE(rig.protocol.GetMotionParams(params));
    // Limits are per second, settings per minute: the 4500 just written gives 4500 / 60 = 75 for
    // X, and Y stays at 100. The rapid speed is the mean, (75 + 100) / 2 = 87.5.
    EXPECT_FLOAT_EQ(params.maxSpeedX, 75.0f);
    EXPECT_FLOAT_EQ(params.maxSpeedY, 100.0f);
    EXPECT_FLOAT_EQ(params.rapidSpeed, 87.5f);
    EXPECT_FLOAT_EQ(params.scanAccelY, 1000.0f);

    // The controller refuses an unknown setting: the write fails and stops there.
    EXPECT_FALSE(rig.protocol.WriteMachineSettings({{99, 1}, {100, 90.0}}));
    // Still the three lines of the first write: $99 was refused, so $100 after it was not set.
    EXPECT_EQ(rig.Logged(QStringLiteral("SET ")).size(), 3);
}

TEST(GCodeSettings, GrblWithoutAnAccelerationGivesNoMotionLimits)
{
    Rig<Protocol_GRBL> rig(QStringLiteral("grbl"), {QStringLiteral("--no-setting"), QStringLiteral("120")});
    ASSERT_TRUE(rig.protocol.IsConnected());
    MachineSettingValues v;
    ASSERT_TRUE(rig.protocol.ReadMachineSettings(v));
    EXPECT_TRUE(v.contains(110) && v.contains(111) && !v.contains(120));
    MotionSimParams params;
    // A value that differs from the default, so the check below can tell that a failed call resets
    // the struct.
    params.maxSpeedX = 1.0f;
    EXPECT_FALSE(rig.protocol.GetMotionParams(params));
    EXPECT_EQ(params.maxSpeedX, MotionSimParams().maxSpeedX); // the defaults, untouched by the read
}

TEST(GCodeSettings, MarlinReadsWritesAndStores)
{
    Rig<Protocol_Marlin> rig(QStringLiteral("marlin"));
    ASSERT_TRUE(rig.protocol.IsConnected());
    MachineSettingValues v;
    ASSERT_TRUE(rig.protocol.ReadMachineSettings(v));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("mm"));
    EXPECT_EQ(v.value(288).toDouble(), 400.0);
    EXPECT_EQ(v.value(257).toDouble(), 300.0);
    EXPECT_EQ(v.value(305).toDouble(), 3000.0);

    ASSERT_TRUE(rig.protocol.WriteMachineSettings({{342, 0.4}, {256, 100.0}}));
    // The prefix "S" catches SET and STORE together, which lets one comparison prove that the
    // store comes after both writes.
    EXPECT_EQ(rig.Logged(QStringLiteral("S")),
              (QStringList{"SET M92X100", "SET M205Z0.4", "STORE"}));
    ASSERT_TRUE(rig.protocol.ReadMachineSettings(v));
    EXPECT_EQ(v.value(256).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(v.value(342).toDouble(), 0.4);
}

TEST(GCodeSettings, MarlinRefusedWriteIsReportedAndNotStored)
{
    // The third line the emulator runs (after the wake line and the first group) fails.
    Rig<Protocol_Marlin> rig(QStringLiteral("marlin"),
                             {QStringLiteral("--error-at"), QStringLiteral("3:22")});
    ASSERT_TRUE(rig.protocol.IsConnected());
    // The three ids belong to three commands. The second group is the one refused, and without a
    // STORE the controller is not told to keep the first.
    EXPECT_FALSE(rig.protocol.WriteMachineSettings({{256, 90.0}, {258, 500.0}, {340, 8.0}}));
    EXPECT_TRUE(rig.Logged(QStringLiteral("STORE")).isEmpty());
}
