// Lens correction files of both versions, the correction tables built from a file or
// from the distortion factors, and their upload to the emulated board. The .cor files
// are laid out in the test from the documented format (CorFileBuilder).
#include "laser/galvo/GalvoCorrectionFile.h"
#include "tests/laser/galvo/CorFileBuilder.h"
#include "tests/laser/galvo/GalvoRig.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <limits>

namespace {

struct CorDir
{
    QTemporaryDir dir;
    QString Put(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(CorFile::Write(path, bytes));
        return path;
    }
};

std::pair<double, double> Pair(double a, double b) { return {a, b}; }

int At(int r, int c) { return r * 65 + c; }

} // namespace

TEST(GalvoCorrectionFile, Version2HeaderAndScale)
{
    CorDir d;
    struct Case
    {
        double u;
        bool valid;
        double units, field;
    } cases[] = {
        {4.99, false, -1.0, -1.0},
        {5.0, true, 5.0, 13107.2},
        {595.78181818, true, 595.78181818, 110.0},
        {std::nan(""), false, -1.0, -1.0},
        {HUGE_VAL, false, -1.0, -1.0},
    };
    for (const Case &c : cases) {
        GalvoCorrectionFile f;
        f.SetPath(d.Put(QStringLiteral("v2.cor"), CorFile::Version2(c.u)));
        EXPECT_EQ(f.IsValid(), c.valid) << c.u;
        EXPECT_EQ(f.version, 2);
        EXPECT_EQ(f.HasTable(), c.valid);
        EXPECT_DOUBLE_EQ(f.unitsPerMm, c.units);
        EXPECT_NEAR(f.fieldSize, c.field, 1e-6);
    }
    GalvoCorrectionFile empty;
    empty.SetPath(QString());
    EXPECT_FALSE(empty.IsValid());
    EXPECT_EQ(empty.version, -1);
}

TEST(GalvoCorrectionFile, Version2Tables)
{
    CorDir d;
    GalvoCorrectionFile f;
    f.SetPath(d.Put(QStringLiteral("t.cor"), CorFile::Version2(595.78181818, [](int i) {
        return i == 7 ? Pair(300, -5) : Pair(i, -i);
    })));
    ASSERT_TRUE(f.IsValid());
    QVector<quint16> t1, t2;
    ASSERT_TRUE(f.GetTables(t1, t2));
    ASSERT_EQ(t1.size(), 4225);
    EXPECT_EQ(t1[7], 0x012C);
    EXPECT_EQ(t2[7], 0x8005);
    EXPECT_EQ(t1[4224], 4224);
    EXPECT_EQ(t2[4224], 0x8000 | 4224);
    EXPECT_EQ(t2[0], 0);
    // The copies are the caller's.
    t1[0] = 99;
    QVector<quint16> again1, again2;
    ASSERT_TRUE(f.GetTables(again1, again2));
    EXPECT_EQ(again1[0], 0);

    // A 40-byte file: valid, tables of zeros.
    GalvoCorrectionFile shortFile;
    shortFile.SetPath(d.Put(QStringLiteral("short.cor"), CorFile::Version2(10.0, {}, 40)));
    ASSERT_TRUE(shortFile.IsValid());
    ASSERT_TRUE(shortFile.GetTables(t1, t2));
    EXPECT_EQ(std::count(t1.begin(), t1.end(), 0), 4225);
    EXPECT_EQ(std::count(t2.begin(), t2.end(), 0), 4225);

    // Over 131072 bytes: valid header, tables never read, outputs untouched.
    GalvoCorrectionFile big;
    big.SetPath(d.Put(QStringLiteral("big.cor"), CorFile::Version2(10.0, {}, 200000)));
    ASSERT_TRUE(big.IsValid());
    QVector<quint16> keep1{1}, keep2{2};
    EXPECT_FALSE(big.GetTables(keep1, keep2));
    EXPECT_EQ(keep1, QVector<quint16>{1});
    EXPECT_EQ(keep2, QVector<quint16>{2});
}

TEST(GalvoCorrectionFile, Version1)
{
    CorDir d;
    CorFile::V1Header h;
    h.bulge1 = 1.01;
    h.bulge2 = 0.99;
    h.skew1 = 1.02;
    h.skew2 = 0.98;
    h.trapezoid1 = 1.03;
    h.trapezoid2 = 0.97;
    // No tables: valid, factors and scale read.
    GalvoCorrectionFile plain;
    plain.SetPath(d.Put(QStringLiteral("v1.cor"), CorFile::Version1(h)));
    ASSERT_TRUE(plain.IsValid());
    EXPECT_EQ(plain.version, 1);
    EXPECT_FALSE(plain.HasTable());
    EXPECT_DOUBLE_EQ(plain.galvo1Bulge, 1.01);
    EXPECT_DOUBLE_EQ(plain.galvo2Bulge, 0.99);
    EXPECT_DOUBLE_EQ(plain.galvo1Skew, 1.02);
    EXPECT_DOUBLE_EQ(plain.galvo2Skew, 0.98);
    EXPECT_DOUBLE_EQ(plain.galvo1Trapezoid, 1.03);
    EXPECT_DOUBLE_EQ(plain.galvo2Trapezoid, 0.97);
    EXPECT_DOUBLE_EQ(plain.unitsPerMm, 595.78181818);
    EXPECT_DOUBLE_EQ(plain.fieldSize, 110.0);
    QVector<quint16> t1, t2;
    EXPECT_FALSE(plain.GetTables(t1, t2));

    // Tables: values truncated toward zero.
    h.flagA = 1;
    const auto values = [](int i) { return i == 3 ? Pair(-2.7, 2.7) : Pair(0, -1); };
    GalvoCorrectionFile full;
    full.SetPath(d.Put(QStringLiteral("full.cor"), CorFile::Version1(h, values)));
    ASSERT_TRUE(full.IsValid());
    ASSERT_TRUE(full.HasTable());
    ASSERT_TRUE(full.GetTables(t1, t2));
    EXPECT_EQ(t1[3], 0x8002);
    EXPECT_EQ(t2[3], 2);
    EXPECT_EQ(t2[0], 0x8001);

    // One byte short: valid with tables, which never read.
    GalvoCorrectionFile cut;
    cut.SetPath(d.Put(QStringLiteral("cut.cor"), CorFile::Version1(h, values, 68127)));
    ASSERT_TRUE(cut.IsValid());
    EXPECT_TRUE(cut.HasTable());
    EXPECT_FALSE(cut.GetTables(t1, t2));
    EXPECT_FALSE(cut.GetTables(t1, t2));
}

// A version 1 header whose field is no size, or whose factors are no numbers, is invalid.
TEST(GalvoCorrectionFile, Version1WithoutAUsableFieldIsInvalid)
{
    GalvoCorrectionFile fixture;
    fixture.SetPath(QStringLiteral(KX_TEST_DATA_DIR "/v1_nan_field.cor"));
    EXPECT_FALSE(fixture.IsValid());
    EXPECT_EQ(fixture.version, 1);

    CorDir d;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double fieldSize, bulge1;
        bool valid;
    } cases[] = {{110, 1, true}, {0, 1, false}, {-110, 1, false}, {inf, 1, false},
                 {110, std::nan(""), false}, {110, -inf, false}};
    for (const auto &c : cases) {
        CorFile::V1Header h;
        h.fieldSize = c.fieldSize;
        h.bulge1 = c.bulge1;
        GalvoCorrectionFile f;
        f.SetPath(d.Put(QStringLiteral("v1.cor"), CorFile::Version1(h)));
        EXPECT_EQ(f.IsValid(), c.valid) << c.fieldSize << " " << c.bulge1;
    }
}

TEST(GalvoCorrectionFile, UnreadableOrUnknownFilesAreTriedAgain)
{
    CorDir d;
    const QString path = d.dir.filePath(QStringLiteral("later.cor"));
    GalvoCorrectionFile f;
    f.SetPath(path);
    EXPECT_FALSE(f.IsValid()); // missing
    d.Put(QStringLiteral("later.cor"), QByteArray("not a correction file"));
    EXPECT_FALSE(f.IsValid()); // unknown tag
    EXPECT_EQ(f.version, -1);
    d.Put(QStringLiteral("later.cor"), CorFile::Version2(595.78181818));
    EXPECT_TRUE(f.IsValid());
    EXPECT_EQ(f.version, 2);
}

TEST(GalvoCorrectionTables, SynthesisFromTheFactors)
{
    struct Case
    {
        const char *name;
        GalvoDistortion f;
        // (table, r, c, value)
        std::vector<std::array<int, 4>> expect;
    };
    GalvoDistortion skew1, bulge1, trap1, skewMax, skew2;
    skew1.skew1 = 1.01f;
    bulge1.bulge1 = 1.01f;
    trap1.trapezoid1 = 1.01f;
    skewMax.skew1 = 2.0f;
    skew2.skew2 = 1.01f;
    std::vector<Case> cases = {
        {"skew1", skew1, {{1, 64, 0, 164}, {1, 64, 64, 164}, {1, 0, 17, 0x80A4}, {1, 32, 5, 0}}},
        {"bulge1", bulge1, {{1, 32, 64, 328}, {1, 48, 64, 246}, {1, 64, 64, 0}, {1, 0, 64, 0},
                            {1, 32, 0, 0x8000 | 328}}},
        {"trapezoid1", trap1, {{1, 64, 64, 328}, {1, 0, 64, 0x8148}}},
        {"skew clamp", skewMax, {{1, 64, 3, 4095}, {1, 0, 3, 0x8000 | 4095}}},
        {"skew2", skew2, {{2, 0, 64, 164}, {2, 40, 64, 164}, {2, 64, 64, 164}, {2, 10, 0, 0x80A4}}},
    };
    for (const Case &c : cases) {
        GalvoCorrectionTables t;
        SynthesizeCorrectionTables(c.f, t);
        for (const auto &e : c.expect) {
            const auto &table = e[0] == 1 ? t.galvo1 : t.galvo2;
            EXPECT_EQ(table[size_t(At(e[1], e[2]))], e[3]) << c.name << " " << e[1] << "," << e[2];
        }
    }
    // Skew of Galvo 1 leaves table 2 alone, and the other way round.
    GalvoCorrectionTables t;
    SynthesizeCorrectionTables(skew1, t);
    EXPECT_EQ(std::count(t.galvo2.begin(), t.galvo2.end(), 0), 4225);
    for (int c = 0; c < 65; ++c)
        EXPECT_EQ(t.galvo1[size_t(At(64, c))], 164);
    SynthesizeCorrectionTables(skew2, t);
    EXPECT_EQ(std::count(t.galvo1.begin(), t.galvo1.end(), 0), 4225);
    for (int r = 0; r < 65; ++r)
        EXPECT_EQ(t.galvo2[size_t(At(r, 64))], 164);
    // A factor that is not a number gives no correction term rather than garbage.
    GalvoDistortion nan;
    nan.bulge2 = std::nanf("");
    SynthesizeCorrectionTables(nan, t);
    EXPECT_EQ(std::count(t.galvo2.begin(), t.galvo2.end(), 0), 4225);
}

TEST(GalvoCorrectionTables, ProtocolPicksFileFactorsOrNone)
{
    CorDir d;
    Protocol_JCZFiber p;
    EXPECT_TRUE(p.correctionPending); // from construction
    p.correctionPending = false;
    p.LoadDeviceSettings(); // no profile: the tables from the fields as they stand
    EXPECT_FALSE(p.HasCorrectionTables());
    EXPECT_TRUE(p.correctionPending);

    p.galvo1Skew = 1.01f;
    p.LoadDeviceSettings();
    const auto first = p.CorrectionTables();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->galvo1[size_t(At(64, 0))], 164);
    p.correctionPending = false;
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.correctionPending);
    ASSERT_TRUE(p.CorrectionTables());
    EXPECT_EQ(p.CorrectionTables()->galvo1, first->galvo1);
    EXPECT_EQ(p.CorrectionTables()->galvo2, first->galvo2);

    // A valid file wins over the factors, which are not applied on top.
    p.correctionFile = d.Put(QStringLiteral("lens.cor"), CorFile::Version2(595.78181818, [](int i) {
        return Pair(i % 7, -(i % 5));
    }));
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.correctionFileValid);
    EXPECT_TRUE(p.correctionFileHasTables);
    ASSERT_TRUE(p.CorrectionTables());
    EXPECT_EQ(p.CorrectionTables()->galvo1[size_t(At(64, 0))], (At(64, 0)) % 7);
    EXPECT_EQ(p.CorrectionTables()->galvo2[2], 0x8002);
    // The tables handed out earlier are untouched by the replacement.
    EXPECT_EQ(first->galvo1[size_t(At(64, 0))], 164);

    // A valid file without tables sends the null table, not the last file's tables.
    CorFile::V1Header h;
    p.correctionFile = d.Put(QStringLiteral("v1.cor"), CorFile::Version1(h));
    p.LoadDeviceSettings();
    EXPECT_TRUE(p.correctionFileValid);
    EXPECT_FALSE(p.HasCorrectionTables());

    // No file and all factors 1: none; the calibration reset gets there too.
    p.correctionFile = d.Put(QStringLiteral("lens.cor"), CorFile::Version2(595.78181818));
    p.LoadDeviceSettings();
    ASSERT_TRUE(p.HasCorrectionTables());
    p.ResetFieldCalibration();
    EXPECT_FALSE(p.correctionFileValid);
    EXPECT_FALSE(p.HasCorrectionTables());
}

TEST(GalvoCorrectionTables, UploadedToTheBoard)
{
    QJsonObject keys;
    keys.insert(QStringLiteral("Galvo_1_Skew"), 1.01);
    GalvoRig rig(keys);
    ASSERT_TRUE(rig.Start());
    QVector<JczBoardEmulator::Command> entries;
    for (const auto &cmd : rig.board->Commands())
        if (cmd.code == 0x0010)
            entries.append(cmd);
    ASSERT_EQ(entries.size(), 4225);
    EXPECT_EQ(entries[At(64, 9)].args[0], 164u);
    EXPECT_EQ(entries[At(0, 9)].args[0], 0x80A4u);
    EXPECT_EQ(entries[At(0, 9)].args[1], 0u);
    EXPECT_EQ(rig.board->CountCommands(0x0015, 1), 1);
    EXPECT_TRUE(rig.messages.Texts().filter(QStringLiteral("null correction")).isEmpty());
}

// Settings changed while the worker uploads: every upload is one whole table (never freed
// or changed under it), and the board ends with the last one.
TEST(GalvoCorrectionTables, UpdatesDuringAnUploadAreNeverMixedOrLost)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    const int before = rig.board->Commands().size();
    const float skews[] = {1.01f, 1.02f, 1.03f};
    const auto entriesSent = [&rig] { return rig.board->CountCommands(0x0010); };
    // Each change lands in the middle of the upload the one before started; the last
    // one too, so the board must be sent it once more.
    for (int round = 0; round < 12; ++round) {
        if (round == 10) {
            ASSERT_TRUE(rig.WaitIdle()); // the last pair: one upload, one change inside it
        }
        rig.profile.Settings.insert(QStringLiteral("Galvo_1_Skew"), double(skews[round % 3]));
        const int sent = entriesSent();
        rig.protocol->LoadDeviceSettings();
        if (round < 11) {
            ASSERT_TRUE(WaitUntil([&] { return entriesSent() > sent + 1000; }, 3000)) << round;
        }
    }
    ASSERT_TRUE(rig.WaitIdle(10000));
    const QVector<JczBoardEmulator::Command> all = rig.board->Commands();
    QVector<QVector<unsigned>> uploads;
    for (int i = before; i < all.size(); ++i) {
        const auto &cmd = all[i];
        if (cmd.code != 0x0010)
            continue;
        if (cmd.args[2] == 0)
            uploads.append(QVector<unsigned>());
        ASSERT_FALSE(uploads.isEmpty());
        uploads.last().append(cmd.args[0]);
    }
    ASSERT_FALSE(uploads.isEmpty());
    for (const auto &u : uploads) {
        ASSERT_EQ(u.size(), 4225);
        // Skew only: each row is constant, row 64 names the table.
        const unsigned top = u[At(64, 0)];
        EXPECT_TRUE(top == 164 || top == 328 || top == 491) << top;
        for (int c = 0; c < 65; ++c)
            EXPECT_EQ(u[At(64, c)], top);
        EXPECT_EQ(u[At(0, 0)], 0x8000u | top);
    }
    GalvoCorrectionTables last;
    GalvoDistortion f;
    f.skew1 = skews[11 % 3];
    SynthesizeCorrectionTables(f, last);
    EXPECT_EQ(uploads.last()[At(64, 0)], last.galvo1[size_t(At(64, 0))]);
    EXPECT_FALSE(rig.protocol->correctionPending);
}
