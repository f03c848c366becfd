// The Ruida job stream, read back by the decoder of the documented command set.
#include "DspJobDecoder.h"
#include "DspTestPlans.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/device/DeviceProfile.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/Protocol_Ruida.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

using namespace dsptest;
using dspdecode::Decode;
using dspdecode::Family;
using dspdecode::Find;

using dspdecode::Hex;

namespace {

QByteArray Encode(Protocol_Ruida &ruida, CutPlan &plan, const JobOptions &options,
                  bool forFile = false)
{
    QByteArray out;
    EXPECT_TRUE(ruida.GenerateCuts(&plan, options, out, forFile));
    return out;
}

JobOptions Absolute()
{
    JobOptions o;
    o.startFrom = 2;
    return o;
}

void Square(CutPlan &plan, CutSetting *s, float x, float y, float side)
{
    AddPath(plan, s, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

} // namespace

TEST(RuidaJob, WorkedSquareGivesTheDocumentedMovesAndEndBlock)
{
    Protocol_Ruida ruida; // model index 5, a newer model
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 0);
    Square(plan, s, 0, 0, 5);
    const QByteArray job = Encode(ruida, plan, Absolute());
    EXPECT_TRUE(job.startsWith(Hex("D810 E601 F0 F10200 D800")));
    const QByteArray moves = Hex("88 0000000000 0000000000 AA2708 AB2708 AA5878 AB5878");
    EXPECT_GE(job.indexOf(moves), 0) << job.toHex(' ').toStdString();
    EXPECT_GE(job.indexOf(Hex("DA01 0620 0000000014 0000000014")), 0);
    EXPECT_EQ(quint8(job.back()), 0xD7);
    const dspdecode::Job decoded = Decode(Family::Ruida, job);
    EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
    EXPECT_TRUE(decoded.checksumFound);
    EXPECT_TRUE(decoded.checksumOk);
    EXPECT_EQ(decoded.cutLengthMm, 20);
    EXPECT_EQ(DecodedCuts(decoded), PlannedCuts(plan, {0, 0}));
    for (const dspdecode::Move &m : decoded.moves)
        EXPECT_NEAR(m.power, 50.0f, 0.01f);

    // The job file is the same stream scrambled with the link's key.
    QByteArray file = Encode(ruida, plan, Absolute(), true);
    ASSERT_EQ(file.size(), job.size());
    RuidaUnscrambleAll(file, ruida.KeyByte());
    EXPECT_EQ(file, job);

    // An overcut of 2 mm runs 2 mm along the first side again.
    s->Primary().overcut = 2.0f;
    const QByteArray over = Encode(ruida, plan, Absolute());
    EXPECT_GE(over.indexOf(moves + Hex("AA0F50")), 0);
}

TEST(RuidaJob, OvercutLongerThanThePerimeterGoesRoundAgain)
{
    Protocol_Ruida ruida;
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 0);
    s->Primary().overcut = 23.0f; // one round of 20 mm, then 3 mm of the first side
    Square(plan, s, 0, 0, 5);
    const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, Absolute()));
    const auto cuts = DecodedCuts(job);
    ASSERT_EQ(cuts.size(), 9u);
    EXPECT_EQ(cuts[4], (Segment{0, 0, 5000, 0}));
    EXPECT_EQ(cuts[8], (Segment{0, 0, 3000, 0}));

    // A closed path of no length ends its overcut instead of going round for ever.
    CutPlan dot;
    CutSetting *d = AddSetting(dot, 0);
    d->Primary().overcut = 1.0f;
    PathShape *p = AddPath(dot, d, {{1, 1}, {1, 1}, {1, 1}}, true);
    ASSERT_TRUE(p->IsClosed());
    QByteArray out;
    EXPECT_TRUE(ruida.GenerateCuts(&dot, Absolute(), out, false));
}

TEST(RuidaJob, ModelsGetTheirOwnCommandSets)
{
    struct Row
    {
        int model;
        bool layerTable, boundsTail, laserByte, cutLength, checksum, name;
    };
    const Row rows[] = {
        {0, true, true, true, false, false, true},   {1, false, true, true, false, false, true},
        {2, false, false, false, false, false, true}, {4, true, true, true, true, false, true},
        {5, true, true, true, true, true, true},     {11, true, true, true, true, false, true},
        {17, true, true, true, true, true, false},
    };
    for (const Row &r : rows) {
        Protocol_Ruida ruida;
        ruida.SetModelIndex(r.model);
        CutPlan plan;
        Square(plan, AddSetting(plan, 1), 10, 10, 5);
        const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, Absolute()));
        SCOPED_TRACE(r.model);
        EXPECT_TRUE(job.error.isEmpty());
        EXPECT_EQ(!Find(job, Hex("C904")).isEmpty(), r.layerTable);
        EXPECT_EQ(Find(job, Hex("E70500")).size(), r.boundsTail ? 1 : 0);
        EXPECT_EQ(!Find(job, Hex("CA03")).isEmpty(), r.laserByte);
        EXPECT_EQ(job.cutLengthMm >= 0, r.cutLength);
        EXPECT_EQ(job.checksumFound, r.checksum);
        if (r.checksum) {
            EXPECT_TRUE(job.checksumOk);
        }
        const bool newer = r.model >= 3;
        EXPECT_EQ(Find(job, Hex("F202 052A391C41 046A150820")).size(), newer && r.name ? 1 : 0);
        EXPECT_EQ(DecodedCuts(job), PlannedCuts(plan, {0, 0}));
    }
    // The RDC658XG: its start code, six lasers' C1 powers.
    Protocol_Ruida six;
    six.SetModelIndex(11);
    CutPlan plan;
    Square(plan, AddSetting(plan, 1), 10, 10, 5);
    const dspdecode::Job job = Decode(Family::Ruida, Encode(six, plan, Absolute()));
    EXPECT_EQ(Find(job, Hex("CA306710")).size(), 1);
    EXPECT_EQ(Find(job, Hex("C115")).size(), 1);
    EXPECT_TRUE(Find(job, Hex("C601")).isEmpty());
}

TEST(RuidaJob, StartModesPowersAndDelays)
{
    Protocol_Ruida ruida;
    DeviceProfile profile;
    profile.Settings[QStringLiteral("JobStartDelay")] = 25.0;
    ruida.SetDeviceProfile(&profile);
    ruida.LoadDeviceSettings();
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 2);
    s->Primary().defaultPower1 = true;
    s->Primary().minPower2 = 0.0f;
    Square(plan, s, 0, 0, 5);
    JobOptions controller;
    controller.startFrom = 3;
    const QByteArray job = Encode(ruida, plan, controller);
    const dspdecode::Job d = Decode(Family::Ruida, job);
    EXPECT_TRUE(Find(d, Hex("D812")).isEmpty());
    EXPECT_TRUE(Find(d, Hex("D811")).isEmpty());
    EXPECT_TRUE(Find(d, Hex("D810")).isEmpty());
    EXPECT_TRUE(Find(d, Hex("E601")).isEmpty());
    // The default power is 00 00, a 0 % laser 2 is raised to 00 10.
    EXPECT_EQ(Find(d, Hex("C63102 0000")).size(), 1);
    EXPECT_EQ(Find(d, Hex("C64102 0010")).size(), 1);
    EXPECT_EQ(Find(d, Hex("C601 0000")).size(), 1);
    // 25 s of start delay in 10 s chunks.
    const auto delays = Find(d, Hex("C611"));
    ASSERT_EQ(delays.size(), 3);
    EXPECT_EQ(dspdecode::Number5(delays[0].constData() + 2), 10000000);
    EXPECT_EQ(dspdecode::Number5(delays[1].constData() + 2), 10000000);
    EXPECT_EQ(dspdecode::Number5(delays[2].constData() + 2), 5000000);

    // Without a controller to ask, a layer without its own frequency gets 20 kHz.
    CutPlan tuned;
    AddSetting(tuned, 0)->Primary().overrideFrequency = true;
    AddSetting(tuned, 1);
    const auto f = Find(Decode(Family::Ruida, Encode(ruida, tuned, Absolute())), Hex("C66000"));
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(dspdecode::Number5(f[1].constData() + 4), 20000);

    // The delay follows the first path even when a non-path shape comes first.
    CutPlan mixed;
    auto *rect = new RectShape;
    rect->halfWidth = rect->halfHeight = 1;
    mixed.output.push_back(rect);
    Square(mixed, AddSetting(mixed, 0), 20, 20, 5);
    const dspdecode::Job m = Decode(Family::Ruida, Encode(ruida, mixed, Absolute()));
    ASSERT_FALSE(m.moves.empty());
    EXPECT_FALSE(m.moves[0].cut);
    EXPECT_EQ(m.moves[0].x, 20000);
    EXPECT_EQ(Find(m, Hex("C611")).size(), 3);
}

TEST(RuidaJob, AbsoluteAndRelativeMovesAndSegmentPower)
{
    Protocol_Ruida ruida;
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 0);
    // A short first travel is absolute; 7.999 mm is relative, 8 mm absolute.
    AddPath(plan, s, {{0.5f, 0}, {8.499f, 0}, {16.499f, 0}}, false);
    const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, Absolute()));
    EXPECT_EQ(Find(job, Hex("88 0000000374 0000000000")).size(), 1);
    EXPECT_EQ(Find(job, Hex("AA 3E3F")).size(), 1);
    EXPECT_EQ(job.absoluteCuts, 1);
    EXPECT_EQ(job.relativeCuts, 1);
    EXPECT_EQ(DecodedCuts(job), PlannedCuts(plan, {0, 0}));

    // A raster path with changing power: an immediate power before every segment; a vector
    // path at full power: none.
    CutPlan raster;
    CutSetting *fill = AddSetting(raster, 1, CutType_Scan);
    AddScanLines(raster, fill, {{0, 0}, {4, 0}, {4, 0.1f}, {0, 0.1f}, {0, 0.2f}, {4, 0.2f}},
                 {1, 0.5f, 1, 0.25f, 1, 1});
    CutSetting *line = AddSetting(raster, 2);
    Square(raster, line, 10, 10, 2);
    const dspdecode::Job r = Decode(Family::Ruida, Encode(ruida, raster, Absolute()));
    const auto immediate = Find(r, Hex("C7"));
    ASSERT_EQ(immediate.size(), 3);
    EXPECT_EQ(dspdecode::Unsigned14(immediate[0].constData() + 1), 8192);
    EXPECT_EQ(dspdecode::Unsigned14(immediate[1].constData() + 1), 4096);
    EXPECT_EQ(Find(r, Hex("C2")).size(), 3);
    EXPECT_EQ(Find(r, Hex("E700")).size(), 2); // after the fill shape and at the end
    EXPECT_EQ(DecodedCuts(r), PlannedCuts(raster, {0, 0}));
}

TEST(RuidaJob, ResumeSkipsShapesPassesAndPrimitives)
{
    Protocol_Ruida ruida;
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 0);
    s->Primary().numPasses = 2;
    for (int i = 0; i < 4; ++i)
        AddPath(plan, s, {{float(i * 20), 0}, {float(i * 20) + 1, 0}, {float(i * 20) + 2, 0},
                          {float(i * 20) + 3, 0}, {float(i * 20) + 4, 0}, {float(i * 20) + 5, 0},
                          {float(i * 20) + 6, 0}, {float(i * 20) + 7, 1}},
                false);
    JobOptions o = Absolute();
    o.resume = true;
    o.resumeShape = 3;
    o.resumePass = 1;
    o.resumePrimitives = 5;
    const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, o));
    const auto cuts = DecodedCuts(job);
    ASSERT_EQ(cuts.size(), 2u); // primitives 5 and 6 of the last pass of shape 3
    EXPECT_EQ(cuts[0], (Segment{65000, 0, 66000, 0}));
    EXPECT_EQ(cuts[1], (Segment{66000, 0, 67000, 1000}));
    // The first move of the job is absolute, to the first primitive of the shape.
    ASSERT_FALSE(job.moves.empty());
    EXPECT_EQ(job.moves[0].x, 60000);
}

TEST(RuidaJob, RandomPlansDecodeToTheirCuts)
{
    QRandomGenerator random(40);
    for (int model : {0, 5, 11}) {
        Protocol_Ruida ruida;
        ruida.SetModelIndex(model);
        CutPlan plan;
        CutSetting *a = AddSetting(plan, 0);
        CutSetting *b = AddSetting(plan, 5, CutType_Cut, QColor(Qt::blue));
        b->Primary().maxPower = 80.0f;
        for (int i = 0; i < 40; ++i) {
            QVector<Point2> points;
            const int n = 2 + int(random.bounded(6));
            for (int k = 0; k < n; ++k)
                points.append({float(random.bounded(4000)) / 10.0f - 50.0f,
                               float(random.bounded(3000)) / 10.0f});
            AddPath(plan, i % 3 ? a : b, points, random.bounded(2) == 1);
        }
        JobOptions o = Absolute();
        o.originX = 12.5f;
        o.originY = -3.25f;
        const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, o));
        SCOPED_TRACE(model);
        EXPECT_TRUE(job.error.isEmpty());
        EXPECT_EQ(DecodedCuts(job), PlannedCuts(plan, {12.5f, -3.25f}));
        for (const dspdecode::Move &m : job.moves)
            if (m.cut) {
                EXPECT_NEAR(m.power, m.layer == 5 ? 80.0f : 50.0f, 0.01f);
            }
    }
}

TEST(RuidaJob, KorvaneModelCarriesTwoMonochromePreviews)
{
    Protocol_Ruida ruida;
    ruida.SetModelIndex(7);
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 0, CutType_Cut, QColor(Qt::black));
    Square(plan, s, 0, 0, 50);
    AddPath(plan, s, {{0, 0}, {50, 50}}, false);
    const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, Absolute()));
    const auto small = Find(job, Hex("E711")), large = Find(job, Hex("E712"));
    ASSERT_EQ(small.size(), 3);
    ASSERT_EQ(large.size(), 15);
    int dark = 0;
    for (const QByteArray &band : small) {
        EXPECT_EQ(band.size(), 2 + 1008);
        for (int i = 2; i < band.size(); ++i)
            dark += __builtin_popcount(quint8(band[i]));
    }
    for (const QByteArray &band : large)
        EXPECT_EQ(band.size(), 2 + 860);
    // Thin lines shrunk four times and dithered: some dark pixels, far from all of them.
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 144 * 144 / 4);
    // Each row ends in three zero bits: the last bits of the first 147-bit row.
    const QByteArray &first = small[0];
    const int bit = 146; // 0-based, the last padding bit of row 0
    EXPECT_EQ((quint8(first[2 + bit / 7]) >> (6 - bit % 7)) & 1, 0);
    EXPECT_TRUE(job.checksumOk);
    EXPECT_EQ(DecodedCuts(job), PlannedCuts(plan, {0, 0}));
}

TEST(RuidaJob, ZAndUAxisMovesAndDots)
{
    struct Row
    {
        int model;
        bool relativeZ;
        QByteArray zDown, zUp, uOut, uBack;
    };
    const Row rows[] = {
        {5, true, Hex("8003 0F7F7F7030"), Hex("8003 0000000F50"), Hex("8004 0000001738"),
         Hex("8004 0F7F7F6848")},
        {17, true, Hex("8004 0F7F7F7030"), Hex("8004 0000000F50"), QByteArray(), QByteArray()},
        {5, false, Hex("800B 0000006D30"), Hex("800B 0000000000"), Hex("8004 0000001738"),
         Hex("8004 0F7F7F6848")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.model * 10 + r.relativeZ);
        Protocol_Ruida ruida;
        ruida.SetModelIndex(r.model);
        DeviceProfile profile;
        profile.Settings[QStringLiteral("EnableZ")] = true;
        profile.Settings[QStringLiteral("EnableU")] = true;
        profile.Settings[QStringLiteral("RelativeZOnly")] = r.relativeZ;
        ruida.SetDeviceProfile(&profile);
        ruida.LoadDeviceSettings();
        CutPlan plan;
        CutSetting *s = AddSetting(plan, 0);
        s->Primary().zOffset = r.relativeZ ? 2.0f : -14.0f;
        s->Primary().uOffset = 3.0f;
        Square(plan, s, 0, 0, 5);
        const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, Absolute()));
        QList<QByteArray> axis = Find(job, Hex("80"));
        QList<QByteArray> expected{r.zDown};
        if (!r.uOut.isEmpty())
            expected.append(r.uOut);
        expected.append(r.zUp);
        if (!r.uBack.isEmpty())
            expected.append(r.uBack);
        EXPECT_EQ(axis, expected);
        EXPECT_FALSE(Find(job, Hex("C903 0000007518")).isEmpty()); // the Z layer speed
        EXPECT_EQ(DecodedCuts(job), PlannedCuts(plan, {0, 0}));
    }

    // Dot mode: a dot of the dot time at each primitive start, no cuts.
    Protocol_Ruida ruida;
    CutPlan plan;
    CutSetting *s = AddSetting(plan, 0);
    s->Primary().dotMode = true;
    s->Primary().dotTime = 1.5f;
    Square(plan, s, 0, 0, 5);
    const dspdecode::Job job = Decode(Family::Ruida, Encode(ruida, plan, Absolute()));
    EXPECT_EQ(Find(job, Hex("C610 0000000B5C")).size(), 4);
    EXPECT_TRUE(DecodedCuts(job).empty());
}
