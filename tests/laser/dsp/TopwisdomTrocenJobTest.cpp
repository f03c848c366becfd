// The TopWisdom "out" and Trocen "ud5" job streams, read back by the decoder.
#include "DspJobDecoder.h"
#include "DspTestPlans.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/device/DeviceProfile.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/PathShape.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>

using namespace dsptest;
using dspdecode::Decode;
using dspdecode::Family;
using dspdecode::Find;

using dspdecode::Hex;

namespace {

// A failed GenerateCuts is recorded as a test failure but does not stop the caller, which still
// receives whatever bytes are in out.
template <typename P>
QByteArray Encode(P &protocol, CutPlan &plan, const JobOptions &options = JobOptions(),
                  bool forFile = false)
{
    QByteArray out;
    EXPECT_TRUE(protocol.GenerateCuts(&plan, options, out, forFile));
    return out;
}

// Only the four corners are listed; the closed flag adds the side back to the start. A call with
// 10, 20, 30 therefore spans X 10 to 40 and Y 20 to 50, the numbers behind the bounds expected in
// the tests.
void Square(CutPlan &plan, CutSetting *s, float x, float y, float side)
{
    AddPath(plan, s, {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
}

} // namespace

TEST(TopwisdomJob, PreambleLengthAndChecksum)
{
    Protocol_Topwisdom tw;
    CutPlan plan;
    AddPath(plan, AddSetting(plan, 0), {{1, 1}, {1.5f, 1}}, false);
    const QByteArray job = Encode(tw, plan);
    // Stops here if the job is short, since the next checks read fixed positions up to byte 19.
    ASSERT_GT(job.size(), 24);
    EXPECT_EQ(quint8(job[0]), 0xE2);
    // Two bytes, eight letters and four bytes make 14, so this block runs from byte 6 to byte 19
    // and ends the part left out of the length.
    EXPECT_EQ(job.mid(6, 14), Hex("E201") + QByteArray("KrfXpert") + Hex("00C50000"));
    const dspdecode::Job d = Decode(Family::Topwisdom, job);
    // The length field does not count the first 20 bytes: a job of 120 bytes would carry 100.
    EXPECT_EQ(d.lengthField, job.size() - 20);
    ASSERT_TRUE(d.checksumFound);
    EXPECT_TRUE(d.checksumOk);
    EXPECT_TRUE(d.error.isEmpty());
    EXPECT_EQ(DecodedCuts(d), PlannedCuts(plan, {0, 0}));
    // The file form is the same bytes XOR the key.
    QByteArray file = Encode(tw, plan, JobOptions(), true);
    // XOR with one byte undoes itself, so a second pass over the file form must give back the job
    // encoded without forFile.
    XorAll(file, tw.KeyByte());
    EXPECT_EQ(file, job);
    // Start from the controller's setting: only D1 00.
    JobOptions controller;
    controller.startFrom = 3;
    const dspdecode::Job c = Decode(Family::Topwisdom, Encode(tw, plan, controller));
    // Find matches on leading bytes. One hit for D1 and one for D1 00 together prove that the job
    // holds no other D1 command.
    EXPECT_EQ(Find(c, Hex("D1")).size(), 1);
    EXPECT_EQ(Find(c, Hex("D100")).size(), 1);
    JobOptions absolute;
    absolute.startFrom = 2;
    EXPECT_EQ(Find(Decode(Family::Topwisdom, Encode(tw, plan, absolute)), Hex("D119")).size(), 1);
}

TEST(TopwisdomJob, HeaderFollowsMirrorsAndAlignment)
{
    Protocol_Topwisdom tw;
    CutPlan plan;
    Square(plan, AddSetting(plan, 0), 10, 20, 30);
    JobOptions o;
    o.mirrorX = true;
    o.alignH = 2;
    o.alignV = 1;
    const dspdecode::Job d = Decode(Family::Topwisdom, Encode(tw, plan, o));
    const auto axes = Find(d, Hex("E301"));
    ASSERT_EQ(axes.size(), 4);
    // Positions are in thousandths of a millimetre, so the 30 mm width reads 30000. The number
    // starts at byte 4, after E3 01 and two more bytes.
    EXPECT_EQ(dspdecode::Number5(axes[0].constData() + 4), 30000);  // W, mirrored X
    EXPECT_EQ(dspdecode::Number5(axes[1].constData() + 4), -30000); // -H
    EXPECT_EQ(Find(d, Hex("E00A02")).size(), 1);                     // MirrorY off only
    EXPECT_EQ(Find(d, Hex("E00B05")).size(), 1);
    // 40000 matches the square's right edge, 10 + 30 mm.
    EXPECT_EQ(dspdecode::Number5(Find(d, Hex("E007")).value(0).constData() + 2), 40000);
}

TEST(TopwisdomJob, RasterAndVectorTravelMarkers)
{
    Protocol_Topwisdom tw;
    CutPlan plan;
    CutSetting *fill = AddSetting(plan, 0, CutType_Scan);
    // The single 0.5 among full powers makes the power step down once and up once, which is the
    // pair of C1 commands counted below. The starting power of 1 adds none.
    AddScanLines(plan, fill, {{0, 0}, {4, 0}, {4, 0.1f}, {0, 0.1f}}, {1, 0.5f, 1, 1});
    CutSetting *line = AddSetting(plan, 1);
    // The second primitive starts a hair off the first one's end: not there, but its
    // rounded travel is nothing.
    const float hair = std::nextafter(10.0f, 11.0f);
    PathShape *p = AddPath(plan, line, {{5, 5}, {10, 5}, {hair, 5}, {10, 9}}, false);
    // The second primitive is made to run from point 2 to point 3 and the list is cut to two, so
    // nothing joins point 1 to point 2. The gap between those is about a millionth of a
    // millimetre, yet a travel marker is still expected there.
    p->prims.Writable()[1] = {PRIM_LINE, 2, 3};
    p->prims.Writable().resize(2);
    const dspdecode::Job d = Decode(Family::Topwisdom, Encode(tw, plan));
    // Raster: once, at its first primitive; vector: at both primitives that start apart.
    EXPECT_EQ(Find(d, Hex("820000")).size(), 3);
    EXPECT_EQ(Find(d, Hex("C1")).size(), 2); // 0.5, then back to 1
    EXPECT_EQ(Find(d, Hex("E000")).size(), 2);
    EXPECT_TRUE(d.error.isEmpty());
}

TEST(TrocenJob, WorkedMovesCountAndChecksum)
{
    Protocol_Trocen trocen;
    CutPlan plan;
    AddPath(plan, AddSetting(plan, 0), {{0, 0}, {5, 0}, {14, 0}}, false);
    const QByteArray job = Encode(trocen, plan);
    EXPECT_TRUE(job.startsWith(Hex("D812 D800 D401 E805")));
    // Numbers are packed seven bits to a byte. The 5 mm step is the relative value 27 08, 39 * 128
    // + 8 = 5000. The 9 mm step after it is written as an absolute A0 move to X 14 mm, 6D 30 being
    // 109 * 128 + 48 = 14000, with Y 0 in the last five bytes.
    EXPECT_GE(job.indexOf(Hex("A2 2708 A0 0000006D30 0000000000")), 0);
    const dspdecode::Job d = Decode(Family::Trocen, job);
    EXPECT_EQ(d.moveCountField, 3);
    // A relative cut counts as two and an absolute one as one, so this path gives 2 * 1 + 1 = 3.
    EXPECT_EQ(d.moveCountField, 2 * d.relativeCuts + d.absoluteCuts);
    ASSERT_TRUE(d.checksumFound);
    EXPECT_TRUE(d.checksumOk);
    EXPECT_EQ(DecodedCuts(d), PlannedCuts(plan, {0, 0}));
    EXPECT_EQ(quint8(job.back()), 0xD0);
    QByteArray file = Encode(trocen, plan, JobOptions(), true);
    XorAll(file, trocen.KeyByte());
    EXPECT_EQ(file, job);
}

TEST(TrocenJob, BoundsMirrorsLayersAndPreview)
{
    Protocol_Trocen trocen;
    CutPlan plan;
    CutSetting *first = AddSetting(plan, 0, CutType_Cut, QColor(Qt::red));
    CutSetting *grey = AddSetting(plan, 1, CutType_Image, QColor(Qt::blue));
    grey->ditherMode = Dither_Grayscale;
    Square(plan, first, 10, 20, 30);
    CutSetting stray; // not in the plan's list
    // The same red as the listed layer, so the preview still needs just one colour.
    stray.layer->color = Qt::red;
    // The bounds take this shape in although its setting is not listed: X runs from 10 to 50 + 5
    // and Y from 20 to 20 + 30, hence the 55000 and 50000 below.
    Square(plan, &stray, 50, 20, 5);
    JobOptions o;
    o.mirrorX = true;
    const QByteArray job = Encode(trocen, plan, o);
    const dspdecode::Job d = Decode(Family::Trocen, job);
    const auto e803 = Find(d, Hex("E803")), e807 = Find(d, Hex("E807"));
    ASSERT_EQ(e803.size(), 1);
    EXPECT_EQ(dspdecode::Number5(e803[0].constData() + 2), 55000); // X + W
    EXPECT_EQ(dspdecode::Number5(e803[0].constData() + 7), 50000); // Y + H
    EXPECT_EQ(dspdecode::Number5(e807[0].constData() + 2), 10000);
    EXPECT_EQ(dspdecode::Number5(e807[0].constData() + 7), 20000);
    EXPECT_EQ(Find(d, Hex("E817")).value(0).left(3), Hex("E8170C")); // 9 + 2 + 1
    // Layers by list position from 1; one not listed is 0.
    EXPECT_EQ(Find(d, Hex("CB02")), (QList<QByteArray>{Hex("CB020001"), Hex("CB020000")}));
    // The second listed layer is written although no shape uses it, and the unlisted setting gets
    // no entry.
    EXPECT_EQ(Find(d, Hex("DD00")), (QList<QByteArray>{Hex("DD000001"), Hex("DD000002")}));
    EXPECT_EQ(Find(d, Hex("DD07")), (QList<QByteArray>{Hex("DD0700"), Hex("DD0700")}));
    EXPECT_EQ(Find(d, Hex("DD18")).size(), 1);
    EXPECT_EQ(Find(d, Hex("DD1700")).size(), 1);
    EXPECT_EQ(Find(d, Hex("DD01")).value(0), Hex("DD01 1F0000"));
    // The preview: one colour (red cut to 4 bits, then 5-6-5), white at 127 elsewhere.
    const int at = job.indexOf(Hex("D9D1"));
    ASSERT_GE(at, 0);
    // Red 255 cut to its top four bits is 240, and 240 / 8 = 30 is the 1E here; the layer colour
    // above keeps 255 / 8 = 31, or 1F. D2 follows at offset 5 and the pixels start at 6.
    EXPECT_EQ(job.mid(at + 2, 4), Hex("1E0000D2"));
    const QByteArray big = job.mid(at + 6, 208 * 208);
    EXPECT_TRUE(big.contains('\0'));
    EXPECT_TRUE(big.contains('\x7F'));
    // The two counts must add up to the whole picture, so a third pixel value would fail here.
    EXPECT_EQ(big.count('\0') + big.count('\x7F'), big.size());
    // Each picture takes one byte per pixel: 208 * 208 = 43264 bytes, the D3 mark, then 136 * 136
    // = 18496 bytes and DE.
    EXPECT_EQ(quint8(job[at + 6 + 208 * 208]), 0xD3);
    EXPECT_EQ(quint8(job[at + 7 + 208 * 208 + 136 * 136]), 0xDE);

    // White shapes leave no colours: D2 follows D9 D1 at once.
    CutPlan white;
    Square(white, AddSetting(white, 0, CutType_Cut, QColor(Qt::white)), 0, 0, 10);
    const QByteArray w = Encode(trocen, white);
    EXPECT_GE(w.indexOf(Hex("D9D1D2")), 0);
}

TEST(TrocenJob, SubLayerClonesRunInBrackets)
{
    Protocol_Trocen trocen;
    CutPlan plan;
    CutSetting *clone = AddSetting(plan, 0);
    clone->subLayerNumber = 1;
    AddPath(plan, clone, {{0, 0}, {1, 0}}, false);
    // Starts 2 mm past the end of the path before it, so it needs a travel of its own.
    AddPath(plan, clone, {{3, 0}, {4, 0}}, false);
    const dspdecode::Job d = Decode(Family::Trocen, Encode(trocen, plan));
    // Keeps just the first byte of travels, cuts and D6, so their order can be compared without
    // the other commands in between.
    QByteArray codes;
    for (const QByteArray &c : d.commands)
        if (quint8(c[0]) == 0xD6 || quint8(c[0]) == 0x80 || (quint8(c[0]) & 0xF0) == 0xA0)
            codes.append(c[0]);
    // travel, D6, cut, D6 per shape.
    EXPECT_EQ(codes, Hex("80D6A2D6 80D6A2D6"));
}

TEST(DspJobs, OvercutGoesRoundAgainAndRandomPlansDecode)
{
    for (Family family : {Family::Topwisdom, Family::Trocen}) {
        Protocol_Topwisdom tw;
        Protocol_Trocen trocen;
        auto encode = [&](CutPlan &plan, const JobOptions &o) {
            return family == Family::Trocen ? Encode(trocen, plan, o) : Encode(tw, plan, o);
        };
        CutPlan plan;
        CutSetting *s = AddSetting(plan, 0);
        // The outline is 20 mm long, so an overcut of 23 means a full second lap and 3 mm more: 4
        // + 4 + 1 = 9 cuts. Cut 4 repeats the first side and cut 8 is its first 3 mm.
        s->Primary().overcut = 23.0f;
        Square(plan, s, 0, 0, 5);
        const auto cuts = DecodedCuts(Decode(family, encode(plan, JobOptions())));
        ASSERT_EQ(cuts.size(), 9u);
        EXPECT_EQ(cuts[4], (Segment{0, 0, 5000, 0}));
        EXPECT_EQ(cuts[8], (Segment{0, 0, 3000, 0}));

        // The fixed seed, set anew in each pass, gives both families the same 30 paths on each
        // run.
        QRandomGenerator random(4);
        CutPlan many;
        CutSetting *a = AddSetting(many, 0);
        CutSetting *b = AddSetting(many, 3, CutType_Cut, QColor(Qt::green));
        b->Primary().maxPower = 75.0f;
        for (int i = 0; i < 30; ++i) {
            QVector<Point2> points;
            // The limit is drawn again at each test of the condition. It is at least 2 and at most
            // 6, so a path gets 2 to 6 points, with shorter ones more likely. Y can fall to -20,
            // which brings negative coordinates into the job.
            for (int k = 0; k < 2 + int(random.bounded(5)); ++k)
                points.append({float(random.bounded(3000)) / 10.0f,
                               float(random.bounded(2000)) / 10.0f - 20.0f});
            AddPath(many, i % 2 ? a : b, points, random.bounded(2) == 1);
        }
        JobOptions o;
        o.originX = 7.25f;
        o.originY = 1.5f;
        const dspdecode::Job d = Decode(family, encode(many, o));
        EXPECT_TRUE(d.error.isEmpty());
        EXPECT_TRUE(d.checksumOk);
        EXPECT_EQ(DecodedCuts(d), PlannedCuts(many, {7.25f, 1.5f}));
        for (const dspdecode::Move &m : d.moves)
            if (m.cut) {
                // Layers are numbered from 1 in one family and from 0 in the other, by place in
                // the list and not by the 3 given to AddSetting, so the 75 percent setting is 2 or
                // 1. The setting left alone reads back as 50, and the margin allows for rounding
                // in the stream.
                EXPECT_NEAR(m.power, m.layer == (family == Family::Trocen ? 2 : 1) ? 75.0f : 50.0f,
                            0.05f);
            }
    }
}
