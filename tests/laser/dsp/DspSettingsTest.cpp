// Controller settings of the DSP protocols: their tables, the register reads and writes
// against the emulator, and the values derived from them.
#include "DspJobDecoder.h"
#include "DspTestLinks.h"
#include "../../support/emulator/DspEmulatorProcess.h"
#include "CoreGui/laser/Connection_Serial_Sync.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "jobs/MotionSimParams.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

using dspdecode::Hex;
using dsptest::Messages;
using dsptest::RuidaOnUdp;
using dsptest::RuidaRegisters;
using dsptest::Udp;
using kxtest::DspEmulatorProcess;
using kxtest::LastOf;

namespace {

QStringList Idle(quint32 hardware, QStringList more)
{
    QStringList args = RuidaRegisters(hardware);
    args.replaceInStrings(QStringLiteral("0400=6"), QStringLiteral("0400=0"));
    for (const QString &r : more)
        args << QStringLiteral("--reg") << r;
    return args;
}

QStringList Writes(const DspEmulatorProcess &emulator)
{
    QStringList out;
    for (const QString &line : emulator.LogLines())
        if (line.startsWith(QLatin1String("WRITE")))
            out.append(line);
    return out;
}

// Register reads from the first settings register (idle speed, 0x0005) on.
int SettingReads(const DspEmulatorProcess &emulator, int from)
{
    const QList<QByteArray> all = emulator.Commands();
    const int first = all.indexOf(Hex("DA000005"), from);
    return first < 0 ? 0 : all.size() - first;
}

} // namespace

TEST(DspSettings, TablesByControllerKind)
{
    MachineSettingTable table;
    Protocol_Ruida ruida;
    for (auto [model, rows] : {std::pair<int, int>{5, 118}, {13, 132}, {18, 133}}) {
        ruida.SetModelIndex(model);
        ruida.GetMachineSettingsTable(table);
        EXPECT_EQ(table.size(), rows) << model;
    }
    Protocol_Topwisdom tw;
    tw.GetMachineSettingsTable(table);
    EXPECT_EQ(table.size(), 80);
    EXPECT_EQ(table[15].label, QStringLiteral("X Pulse Edge"));
    EXPECT_EQ(table[15].id, 0x0020 * 65536 + 0x4000);
    Protocol_Trocen trocen;
    trocen.GetMachineSettingsTable(table);
    EXPECT_EQ(table.size(), 59);
    EXPECT_EQ(table.last().label, QStringLiteral("U Range (mm)"));
    EXPECT_EQ(trocen.GetAxisStepSettings({{0x0021, 1.0}, {0x0031, 1.0}}),
              (QMap<char, qint32>{{'X', 0x0021}, {'Y', 0x0031}}));
    EXPECT_EQ(tw.GetAxisStepSettings({{0x0061, 1.0}}), (QMap<char, qint32>{{'V', 0x0061}}));
}

TEST(RuidaSettings, ReadsConvertAndWritesKeepTheWord)
{
    for (auto [hardware, reads] : {std::pair<quint32, int>{0x6500, 78}, {0x7205, 90}}) {
        DspEmulatorProcess emulator(
            QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
            Idle(hardware, {QStringLiteral("002B=-500"), QStringLiteral("0010=%1").arg(0x2009),
                            QStringLiteral("0020=%1").arg(0x8100), QStringLiteral("0200=32768"),
                            QStringLiteral("001B=155"), QStringLiteral("0021=5000")}));
        ASSERT_TRUE(emulator.Ready());
        RuidaOnUdp r(emulator.Port());
        ASSERT_TRUE(r.ruida.Connect());
        const int at = emulator.Commands().size();
        MachineSettingValues v;
        ASSERT_TRUE(r.ruida.ReadMachineSettings(v));
        EXPECT_EQ(SettingReads(emulator, at), reads);
        EXPECT_DOUBLE_EQ(v.value(0x002B).toDouble(), -0.5);
        EXPECT_DOUBLE_EQ(v.value(0x0021).toDouble(), 0.005);
        EXPECT_DOUBLE_EQ(v.value(0x001B).toDouble(), 15.5);
        EXPECT_EQ(v.value(0x0010).toInt(), 0x2009);
        EXPECT_EQ(v.value(0x0010 * 65536 + 0x3).toInt(), 1);
        EXPECT_EQ(v.contains(0x0010 * 65536 + 0xC), hardware == 0x7205);
        if (hardware == 0x7205) {
            EXPECT_EQ(v.value(0x0010 * 65536 + 0xC).toInt(), 2);
        }
        EXPECT_TRUE(v.value(0x0010 * 65536 + 0x2000).toBool());
        EXPECT_EQ(v.value(0x0200).toInt(), 2);
        for (int index = 1; index <= 8; ++index)
            EXPECT_EQ(v.value(0x0020 * 65536 + index).toBool(), index == 1 || index == 8);

        MotionSimParams params;
        EXPECT_TRUE(r.ruida.GetMotionParams(params));
    }
    // The Tube Type example: one pair, then the two closing writes.
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                Idle(0x6500, {QStringLiteral("0401=3661"), QStringLiteral("0408=3723004"),
                                              QStringLiteral("0403=42")})
                                    + QStringList{QStringLiteral("--text"), QStringLiteral("057F=RD-FW 2.1")});
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    QString info = QStringLiteral("Before\n");
    ASSERT_TRUE(r.ruida.GetControllerInfo(info));
    const QStringList lines = info.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[1], QStringLiteral("Total 'on' time (HH:MM:SS): 1:01:01"));
    EXPECT_EQ(lines[3], QStringLiteral("Previous job processing time (HH:MM:SS.msec): 1:02:03.  4"));
    EXPECT_EQ(lines[5], QStringLiteral("Total job count: 42"));
    EXPECT_EQ(lines[8], QStringLiteral("Mainboard firmware version: RD-FW 2.1"));
    r.messages.lines.clear();
    ASSERT_TRUE(r.ruida.WriteMachineSettings({{0x0010, 0x2001}, {0x0010 * 65536 + 0x3, 2}}));
    EXPECT_EQ(Writes(emulator), (QStringList{QStringLiteral("WRITE 0010 8194"),
                                             QStringLiteral("WRITE 0207 0"),
                                             QStringLiteral("WRITE 020B 0")}));
    // 12.3456 mm/s at scale 1000 goes truncated; values beyond 32 bits and fields without
    // their word are refused before anything is written.
    ASSERT_TRUE(r.ruida.WriteMachineSettings({{0x0005, 12.3456}}));
    EXPECT_EQ(Writes(emulator).value(3), QStringLiteral("WRITE 0005 12345"));
    const int before = Writes(emulator).size();
    EXPECT_FALSE(r.ruida.WriteMachineSettings({{0x021F, 3000000.0}}));
    EXPECT_FALSE(r.ruida.WriteMachineSettings({{0x0010 * 65536 + 0x3, 2}}));
    EXPECT_EQ(Writes(emulator).size(), before);
    EXPECT_EQ(r.messages.lines.size(), 2);

    // The scanning-offset table: at most 16 entries, read back through the tag.
    QVector<ReverseInterval> rows(20);
    rows[0] = {100.0f, -0.001f, 1.0f};
    ASSERT_TRUE(r.ruida.WriteScanOffsets(rows));
    const QStringList w = Writes(emulator).mid(before);
    ASSERT_EQ(w.size(), 1 + 32 + 2);
    EXPECT_EQ(w[0], QStringLiteral("WRITE 0544 %1").arg(qint32((DspKeys::RuidaScanOffsetTag << 8) | 16)));
    EXPECT_EQ(w[2], QStringLiteral("WRITE 0555 %1").arg(qint32(0xFFFF03E8u)));
    QVector<ReverseInterval> back;
    ASSERT_TRUE(r.ruida.ReadScanOffsets(back));
    ASSERT_EQ(back.size(), 16);
    EXPECT_FLOAT_EQ(back[0].Speed, 100.0f);
    EXPECT_FLOAT_EQ(back[0].LineShift, -0.001f);
    EXPECT_FLOAT_EQ(back[0].StartAdjust, 1.0f);
    // An empty table reads back empty; more than 16 entries or no tag is no table.
    ASSERT_TRUE(r.ruida.WriteScanOffsets({}));
    ASSERT_TRUE(r.ruida.ReadScanOffsets(back));
    EXPECT_TRUE(back.isEmpty());
    back = QVector<ReverseInterval>(1);
    for (quint32 v : {(DspKeys::RuidaScanOffsetTag << 8) | 17u, 16u}) {
        {
            PortOpenGuard hold(r.udp.get(), 1000, 0);
            ASSERT_TRUE(r.ruida.WriteRegister(0x0544, qint32(v)));
        }
        EXPECT_FALSE(r.ruida.ReadScanOffsets(back));
        EXPECT_EQ(back.size(), 1);
    }
}

TEST(RuidaSettings, RunningControllerIsNeitherReadNorWritten)
{
    QStringList args = RuidaRegisters(0x6500);
    args.replaceInStrings(QStringLiteral("0400=6"), QStringLiteral("0400=1"));
    args << QStringLiteral("--reg") << QStringLiteral("0544=%1").arg((DspKeys::RuidaScanOffsetTag << 8) | 17);
    DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0], args);
    ASSERT_TRUE(emulator.Ready());
    RuidaOnUdp r(emulator.Port());
    ASSERT_TRUE(r.ruida.Connect());
    MachineSettingValues v{{1, 1}};
    EXPECT_FALSE(r.ruida.ReadMachineSettings(v));
    EXPECT_EQ(v.size(), 1);
    EXPECT_FALSE(r.ruida.WriteMachineSettings({}));
    EXPECT_FALSE(r.ruida.WriteScanOffsets({}));
    QVector<ReverseInterval> rows;
    EXPECT_FALSE(r.ruida.ReadScanOffsets(rows));
    EXPECT_TRUE(Writes(emulator).isEmpty());
}

TEST(TopwisdomSettings, OneRequestOneReplyAndMaskedFields)
{
    DspEmulatorProcess emulator(QStringLiteral("topwisdom"), DspKeys::TopwisdomCandidates[0],
                                {QStringLiteral("--reg"), QStringLiteral("0001=%1").arg(0x45),
                                 QStringLiteral("--reg"), QStringLiteral("0010=9"),
                                 QStringLiteral("--reg"), QStringLiteral("0021=1500000000"),
                                 QStringLiteral("--reg"), QStringLiteral("0020=%1").arg(0x4200)});
    ASSERT_TRUE(emulator.Ready());
    Connection_Serial_Sync serial;
    serial.SetPortOrIds(emulator.Target());
    Protocol_Topwisdom tw;
    tw.SetConnection(&serial);
    ASSERT_TRUE(tw.Connect());
    MachineSettingValues v;
    ASSERT_TRUE(tw.ReadMachineSettings(v));
    // 59 requests of 4 bytes answered by 59 records of 9 (531 bytes).
    EXPECT_EQ(LastOf(emulator.Commands()).size(), 59 * 4);
    EXPECT_EQ(v.value(0x0001 * 65536 + 0x70).toInt(), 0x40);
    EXPECT_EQ(v.value(0x0010 * 65536 + 0x18).toInt(), 8);
    EXPECT_DOUBLE_EQ(v.value(0x0021).toDouble(), 15.0);
    EXPECT_EQ(v.value(0x0020 * 65536 + 0x4000).toInt(), 1);
    EXPECT_EQ(v.value(0x0020 * 65536 + 0x0200).toInt(), 1);
    EXPECT_FALSE(v.value(0x0020 * 65536 + 0x2000).toBool());

    const int before = emulator.Commands().size();
    ASSERT_TRUE(tw.WriteMachineSettings({}));
    ASSERT_TRUE(tw.WriteMachineSettings({{0x0010, 0x0009}, {0x0010 * 65536 + 0x18, 16},
                                         {0x0001, 0x45}, {0x0001 * 65536 + 0x70, 48}}));
    float x = 0, y = 0; // answered once the write before it was taken in
    ASSERT_TRUE(tw.GetPositionXY(x, y));
    EXPECT_EQ(emulator.Commands().size(), before + 2);
    EXPECT_EQ(Writes(emulator), (QStringList{QStringLiteral("WRITE 0010 17"),
                                             QStringLiteral("WRITE 0001 53")}));
}

TEST(TrocenSettings, ReadsOnlyAnIdleMachineAndDerivesMotionLimits)
{
    for (int status : {1, 0}) {
        DspEmulatorProcess emulator(
            QStringLiteral("trocen"), DspKeys::TrocenCandidates[0],
            {QStringLiteral("--reg"), QStringLiteral("0400=%1").arg(status), QStringLiteral("--reg"),
             QStringLiteral("0451=1"), QStringLiteral("--reg"), QStringLiteral("0023=500000"),
             QStringLiteral("--reg"), QStringLiteral("0033=400000"), QStringLiteral("--reg"),
             QStringLiteral("0005=300000"), QStringLiteral("--reg"), QStringLiteral("0202=3000000"),
             QStringLiteral("--reg"), QStringLiteral("0025=2000000"), QStringLiteral("--reg"),
             QStringLiteral("0035=2500000"), QStringLiteral("--reg"), QStringLiteral("0225=2200000"),
             QStringLiteral("--reg"), QStringLiteral("0030=%1").arg(0x2400)});
        ASSERT_TRUE(emulator.Ready());
        auto udp = Udp(emulator.Port());
        Protocol_Trocen trocen;
        trocen.SetConnection(udp.get());
        ASSERT_TRUE(trocen.Connect());
        MachineSettingValues v;
        MotionSimParams params;
        if (status == 1) {
            EXPECT_FALSE(trocen.ReadMachineSettings(v));
            EXPECT_FALSE(trocen.WriteMachineSettings({}));
            EXPECT_FALSE(trocen.GetMotionParams(params));
            continue;
        }
        ASSERT_TRUE(trocen.ReadMachineSettings(v));
        EXPECT_EQ(v.value(0x0030 * 65536 + 0x2000).toInt(), 1);
        EXPECT_EQ(v.value(0x0030 * 65536 + 0x0400).toInt(), 1);
        EXPECT_EQ(v.value(0x0030 * 65536 + 0x0200).toInt(), 0);
        ASSERT_TRUE(trocen.GetMotionParams(params));
        EXPECT_FLOAT_EQ(params.maxSpeedX, 500.0f);
        EXPECT_FLOAT_EQ(params.rapidSpeed, 300.0f);
        EXPECT_FLOAT_EQ(params.maxAccelY, 2500.0f);
        EXPECT_FLOAT_EQ(params.scanAccelX, 2000.0f);
        EXPECT_FLOAT_EQ(params.scanAccelY, 2200.0f);
        EXPECT_FLOAT_EQ(params.globalFactor, 0.8f);
        // An empty write still sends its header.
        ASSERT_TRUE(trocen.WriteMachineSettings({}));
        EXPECT_EQ(LastOf(emulator.Commands()), Hex("0001"));
        ASSERT_TRUE(trocen.WriteMachineSettings({{0x0030, 0x2400}, {0x0030 * 65536 + 0x0200, 1}}));
        QByteArray expected = Hex("0001 D7010030");
        for (int shift : {28, 21, 14, 7, 0})
            expected.append(char((0x2600 >> shift) & 0x7F));
        EXPECT_EQ(LastOf(emulator.Commands()), expected);
    }
}
