// Board detection and start-up, correction table upload, shutdown, firmware upload and
// reconnection, against the emulated board.
#include "tests/laser/galvo/CorFileBuilder.h"
#include "tests/laser/galvo/GalvoRig.h"

#include "CoreGui/laser/JobOptions.h"
#include "laser/galvo/JczFirmware.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

QJsonObject Keys(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A firmware file of the board's shape: 298 records, 3605 bytes, first 10 bytes at 0x0E46,
// last one byte at 0x0DB9.
QVector<JczFirmwareRecord> FirmwareRecords()
{
    QVector<JczFirmwareRecord> r;
    auto add = [&r](int address, int length) {
        JczFirmwareRecord rec;
        rec.address = quint16(address);
        for (int i = 0; i < length; ++i)
            rec.bytes.append(char((address + i * 7) & 0xFF));
        r.append(rec);
    };
    add(0x0E46, 10);
    for (int i = 0; i < 206; ++i)
        add(0x0080 + 16 * i, 16);
    for (int i = 0; i < 62; ++i)
        add(0x0D60 + 3 * i, 3);
    for (int i = 0; i < 27; ++i)
        add(0x0033 + 4 * (i % 8), 4);
    add(0x0000, 4);
    add(0x0DB9, 1);
    return r;
}

QVector<unsigned> After(const QVector<unsigned> &codes, unsigned code, int from = 0)
{
    const int at = codes.indexOf(code, from);
    return at < 0 ? QVector<unsigned>() : codes.mid(at + 1);
}

// The file's bytes for records, in the layout LoadFirmware reads.
QByteArray FirmwareFileBytes(const QVector<JczFirmwareRecord> &records)
{
    QByteArray out;
    for (const JczFirmwareRecord &r : records) {
        out.append(char(r.address & 0xFF));
        out.append(char(r.address >> 8));
        out.append(char(r.bytes.size()));
        out.append(r.bytes);
    }
    return out;
}

} // namespace

TEST(GalvoBoard, EachSignatureStartsItsBoardKind)
{
    const struct { int kind; const char *found; unsigned familyCommand; } rows[] = {
        {1, "Found LMC2-Lite", 0x0031},   {2, "Found LMC2-Lite-Digital", 0x0066},
        {3, "Found USB-Lite", 0x0022},    {4, "Found LMC4", 0x0022},
        {5, "Found LMC4 Digital", 0x0022}, {6, "Found LMC-Dynamic", 0x0022},
    };
    for (const auto &row : rows) {
        GalvoRig rig(Keys(R"({"Laser_Type": 0})"), row.kind);
        ASSERT_TRUE(rig.Start()) << row.kind;
        EXPECT_EQ(rig.protocol->BoardKind(), row.kind);
        EXPECT_TRUE(rig.messages.Has(QString::fromLatin1(row.found))) << row.kind;
        const QVector<unsigned> codes = rig.board->CommandCodes();
        ASSERT_GE(codes.size(), 3);
        EXPECT_EQ(codes[0], 0x0009u);
        EXPECT_EQ(codes[1], 0x0007u);
        EXPECT_TRUE(codes.contains(row.familyCommand)) << row.kind;
        // The parameter block ends by resting the galvos; 0x002E only on kinds 2, 4, 5, 6.
        EXPECT_EQ(rig.board->CountCommands(0x002E) == 1, row.kind != 1 && row.kind != 3)
            << row.kind;
        EXPECT_EQ(rig.board->CountCommands(0x000D), 1) << row.kind;
        EXPECT_TRUE(rig.protocol->IsConnected());
    }
}

TEST(GalvoBoard, UnknownSignaturesAndTheWrongLaserType)
{
    GalvoRig odd;
    odd.board->SetSignature(0x77, 0x66, 0);
    ASSERT_TRUE(odd.Start());
    EXPECT_EQ(odd.protocol->BoardKind(), 3);
    EXPECT_TRUE(odd.messages.Has(QStringLiteral("Unrecognized board signature: 0700776600")));
    EXPECT_FALSE(odd.messages.Has(QStringLiteral("Found")));

    // An LMC4 Digital cannot drive a fibre source: it is not started, and no job goes out.
    GalvoRig digital(QJsonObject(), 5);
    ASSERT_TRUE(digital.protocol->Connect());
    ASSERT_TRUE(WaitUntil([&] { return digital.Worker().boardRefused.load(); }));
    EXPECT_TRUE(digital.messages.Has(QStringLiteral("Found LMC4 Digital - Wrong laser type chosen"), 2));
    EXPECT_EQ(digital.board->CountCommands(0x0032), 0);
    PlanBuilder b;
    b.Square(b.Layer(), {50, 50}, 5);
    QByteArray out;
    EXPECT_FALSE(digital.protocol->GenerateCuts(&b.plan, JobOptions(), out, false));
    EXPECT_EQ(digital.protocol->SendJob(out, false, false), 2);
    QThread::msleep(50);
    EXPECT_EQ(digital.messages.Count(QStringLiteral("Found LMC4 Digital")), 1);
    // The right laser type starts it.
    digital.profile.Settings.insert("Laser_Type", 0);
    digital.protocol->LoadDeviceSettings();
    ASSERT_TRUE(digital.WaitIdle());
    EXPECT_EQ(digital.board->CountCommands(0x0032), 1);
}

TEST(GalvoBoard, CorrectionTableAndFieldParameters)
{
    GalvoRig plain;
    ASSERT_TRUE(plain.Start());
    const QVector<JczBoardEmulator::Command> c = plain.board->Commands();
    int at = -1;
    for (int i = 0; i < c.size(); ++i)
        if (c[i].code == 0x0015) {
            at = i;
            break;
        }
    ASSERT_GE(at, 0);
    EXPECT_EQ(c[at].args[0], 0u);
    EXPECT_EQ(c[at + 1].code, 0x0004u);
    // 110 mm field.
    ASSERT_EQ(plain.board->CountCommands(0x0032), 1);
    for (const auto &cmd : c)
        if (cmd.code == 0x0032) {
            EXPECT_EQ(cmd.args[1], 149u);
            EXPECT_EQ(cmd.args[2], 1000u);
            EXPECT_EQ(cmd.args[3], 24u);
        }
    EXPECT_FALSE(plain.protocol->correctionPending);

    // Tables from a correction file: node i holds i and -i.
    QTemporaryDir dir;
    const QString cor = dir.filePath(QStringLiteral("lens.cor"));
    ASSERT_TRUE(CorFile::Write(cor, CorFile::Version2(595.78181818, [](int i) {
        return std::pair<double, double>(i, -i);
    })));
    QJsonObject keys;
    keys.insert(QStringLiteral("CorrectionFile"), cor);
    GalvoRig tables(keys);
    ASSERT_TRUE(tables.Start());
    const QVector<JczBoardEmulator::Command> tc = tables.board->Commands();
    QVector<JczBoardEmulator::Command> entries;
    for (const auto &cmd : tc)
        if (cmd.code == 0x0010)
            entries.append(cmd);
    ASSERT_EQ(entries.size(), 4225);
    EXPECT_EQ(entries[0].args[2], 0u);
    EXPECT_EQ(entries[1].args[2], 1u);
    EXPECT_EQ(entries[4224].args[0], 4224u);
    EXPECT_EQ(entries[4224].args[1], 0x8000u | 4224u);
    EXPECT_EQ(tables.board->CountCommands(0x0015, 1), 1);

    // A settings load re-sends the parameter block.
    const int before = tables.board->CountCommands(0x0032);
    tables.protocol->LoadDeviceSettings();
    ASSERT_TRUE(tables.WaitIdle());
    EXPECT_EQ(tables.board->CountCommands(0x0032), before + 1);
}

TEST(GalvoBoard, ShutdownParksTheGalvosAndSwitchesTheSourceOff)
{
    for (int kind : {2, 3}) {
        GalvoRig rig(QJsonObject(), kind);
        ASSERT_TRUE(rig.Start());
        rig.board->ClearRecords();
        rig.protocol.reset();
        const QVector<QByteArray> packets = rig.board->Packets();
        ASSERT_EQ(packets.size(), 1);
        JczListDecoder d;
        ASSERT_TRUE(d.AddPacket(packets[0]));
        const QVector<ListOp> ops = d.WithoutPadding();
        ASSERT_EQ(ops.size(), 5);
        EXPECT_EQ(ops[0].kind, ListOp::Begin);
        EXPECT_EQ(ops[1].value, 8000); // 0x8004 800
        EXPECT_EQ(ops[2].args[0], 664u);
        EXPECT_EQ(ops[3].args[0], 15u);
        EXPECT_EQ(ops[4].kind, ListOp::Jump);
        EXPECT_EQ(ops[4].x, 0);
        const QVector<unsigned> codes = rig.board->CommandCodes();
        QVector<unsigned> tail = After(codes, 0x0005);
        tail.removeAll(0x0007);
        if (kind == 2) {
            EXPECT_EQ(tail, QVector<unsigned>{0x0016});
        } else {
            EXPECT_EQ(tail, (QVector<unsigned>{0x0016, 0x0021, 0x001D, 0x0033, 0x0022}));
            EXPECT_EQ(rig.board->CountCommands(0x0022, 409), 1);
        }
    }
}

TEST(GalvoBoard, FirmwareGoesToTheOpenedBootloaderAndTheBoardComesBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    const QVector<JczFirmwareRecord> records = FirmwareRecords();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FirmwareFileBytes(records));
    }
    QVector<JczFirmwareRecord> read;
    QString why;
    ASSERT_TRUE(Jcz::LoadFirmware(path, read, why)) << why.toStdString();

    GalvoRig rig;
    rig.board->SetBootloader(true);
    rig.protocol->firmwarePath = path;
    ASSERT_TRUE(rig.protocol->Connect());
    ASSERT_TRUE(rig.WaitIdle(8000));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Flashing card driver...")));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Board firmware uploaded"), 2));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Found USB-Lite")));
    EXPECT_EQ(rig.board->Reenumerations(), 1);
    const auto writes = rig.board->ControlWrites();
    ASSERT_EQ(writes.size(), 300);
    EXPECT_EQ(writes.first().value, 0xE600);
    EXPECT_EQ(writes.first().data, QByteArray(1, '\x01'));
    EXPECT_EQ(writes.last().value, 0xE600);
    EXPECT_EQ(writes.last().data, QByteArray(1, '\0'));
    EXPECT_EQ(writes[1].value, 0x0E46);
    EXPECT_EQ(writes[1].data.size(), 10);
    EXPECT_EQ(writes[298].value, 0x0DB9);
    for (const auto &w : writes) {
        EXPECT_EQ(w.requestType, 0x40);
        EXPECT_EQ(w.request, 0xA0);
    }
    EXPECT_EQ(rig.board->FirmwareImage().mid(0x0080, 16), records[1].bytes);
}

TEST(GalvoBoard, AFailedFirmwareUploadIsReportedAndTheControllerStaysInReset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FirmwareFileBytes(FirmwareRecords()));
    }
    GalvoRig rig;
    rig.board->SetBootloader(true);
    rig.board->FailControlTransfer(5);
    rig.protocol->firmwarePath = path;
    ASSERT_TRUE(rig.protocol->Connect());
    ASSERT_TRUE(WaitUntil([&] { return rig.messages.Has(QStringLiteral("Board firmware upload failed"), 2); }));
    QThread::msleep(700); // past the next connection attempt
    const auto writes = rig.board->ControlWrites();
    EXPECT_EQ(writes.size(), 6); // stopped at the failure, never released, never retried
    EXPECT_FALSE(rig.board->FirmwareRunning());
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("Board firmware uploaded")));

    // A damaged or missing file writes nothing at all.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(FirmwareFileBytes(FirmwareRecords()).left(1000));
    f.close();
    QVector<JczFirmwareRecord> read;
    QString why;
    EXPECT_FALSE(Jcz::LoadFirmware(path, read, why));
    EXPECT_TRUE(why.startsWith(QStringLiteral("Board firmware file is damaged")));
    GalvoRig missing;
    missing.board->SetBootloader(true);
    missing.protocol->firmwarePath = dir.filePath(QStringLiteral("none.bin"));
    ASSERT_TRUE(missing.protocol->Connect());
    ASSERT_TRUE(WaitUntil([&] { return missing.messages.Has(QStringLiteral("Board firmware file not found"), 2); }));
    EXPECT_TRUE(missing.board->ControlWrites().isEmpty());
}

TEST(GalvoBoard, UnpluggedBoardIsReportedAndStartedAgainWhenItReturns)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    rig.board->SetPlugged(false);
    ASSERT_TRUE(WaitUntil([&] { return rig.messages.Has(QStringLiteral("Error encountered - Disconnected")); }));
    ASSERT_TRUE(WaitUntil([&] { return rig.Worker().state == Protocol_JCZFiber_Thread::State_Disconnected; }));
    EXPECT_FALSE(rig.protocol->IsConnected());
    rig.board->SetPlugged(true);
    ASSERT_TRUE(rig.WaitIdle(5000));
    EXPECT_EQ(rig.messages.Count(QStringLiteral("Found USB-Lite")), 2);
}
