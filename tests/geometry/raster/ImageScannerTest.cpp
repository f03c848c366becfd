#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageScanner.h"
#include "tests/core/shapes/BitmapTestSupport.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <memory>

namespace {

constexpr float kLift = 0.0009765625f;

// Rows of '#' (burn, black) and '.' (white); ' ' is transparent. 1 pixel per mm.
QImage Pattern(const QStringList &rows)
{
    QImage img(rows.front().size(), rows.size(), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x) {
            const QChar c = rows[y][x];
            reinterpret_cast<QRgb *>(img.scanLine(y))[x] =
                c == '#' ? qRgba(0, 0, 0, 255) : c == '.' ? qRgba(255, 255, 255, 255) : 0u;
        }
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    return img;
}

struct Scene
{
    Scene() { layer.ditherMode = Dither_Threshold; layer.Primary().type = CutType_Image; }
    // A bitmap centred at (cx, cy).
    BitmapShape *Add(const QImage &image, float cx = 0.0f, float cy = 0.0f)
    {
        auto b = std::make_unique<BitmapShape>();
        EXPECT_TRUE(b->SetImage(image, false, false, false));
        b->cutSetting = &layer;
        b->Translate({cx, cy});
        shapes.append(b.get());
        owned.push_back(std::move(b));
        return owned.back().get();
    }
    PathShape *Scan(float pitch = 1.0f, float overscan = 0.0f, bool bidir = false,
                    float angle = 0.0f, bool mirror = false)
    {
        scanner.Scan(shapes, angle, mirror, pitch, overscan, bidir);
        out.reset(scanner.TakeOutput());
        return out.get();
    }
    // Each line as "y: x0-x1 x0-x1 ..." of its segment prims, with '*' for lone points.
    QStringList Lines() const
    {
        QStringList text;
        QString current;
        for (int i = 0; i < out->prims.size(); ++i) {
            const Prim &p = out->prims[i];
            const Vert &a = out->verts[p.start];
            const Vert &b = out->verts[p.end];
            if (a.flag == 1) {
                if (!current.isEmpty())
                    text << current;
                current = QString::number(double(a.pos.y + kLift), 'f', 2) + ':';
            }
            if (p.start == p.end)
                current += QStringLiteral(" *%1").arg(double(a.pos.x));
            else
                current += QStringLiteral(" %1-%2").arg(double(a.pos.x)).arg(double(b.pos.x));
        }
        if (!current.isEmpty())
            text << current;
        return text;
    }

    BitmapEnvironment env{false, false};
    CutSetting layer;
    QVector<Shape *> shapes;
    std::vector<std::unique_ptr<BitmapShape>> owned;
    ImageScanner scanner;
    std::unique_ptr<PathShape> out;
};

} // namespace

TEST(ImageScanner, OneImageGivesOneLinePerPixelRow)
{
    Scene s;
    s.Add(Pattern({"##..", ".##.", "....", "####"}));
    PathShape *out = s.Scan();
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->isFillShape());
    EXPECT_EQ(out->cutSetting, &s.layer);
    // The image spans -2 .. 2; row j is scanned just above y = j - 1; the white row is absent.
    EXPECT_EQ(s.Lines(), QStringList({"-1.00: -2-0", "0.00: -1-1", "2.00: -2-2"}));
    for (const Vert &v : out->verts) {
        EXPECT_FLOAT_EQ(v.out.x, 1.0f);
        EXPECT_FLOAT_EQ(v.in.x, 1.0f);
        EXPECT_EQ(v.out.y, 0.0f);
    }
    // Lines from one pitch above the top to one beyond the bottom.
    EXPECT_EQ(s.scanner.lines.size(), 6u);
    EXPECT_FLOAT_EQ(s.scanner.linePositions.front(), -2.0f - kLift);
}

TEST(ImageScanner, LaterImagesHideEarlierOnesExceptWhereTransparent)
{
    Scene s;
    s.Add(Pattern({"####", "####"}));
    s.Add(Pattern({"..", ". "}), 1.0f, 0.0f); // covers x 0 .. 2, one transparent pixel
    s.Add(Pattern({"#", "#"}), 0.5f, 0.0f);   // inside the middle image's span
    s.Scan();
    EXPECT_EQ(s.Lines(), QStringList({"0.00: -2-0 0-1", "1.00: -2-0 0-1 1-2"}));
}

TEST(ImageScanner, BidirectionalLinesAlternateWithShiftOverscanAndTrim)
{
    Scene s;
    s.Add(Pattern({".##.", "....", ".#..", ".###"}));
    s.scanner.lineShift = 0.25f;
    s.scanner.endTrim = 0.125f;
    s.scanner.startAdjust = 1.0f;
    s.Scan(1.0f, 0.5f, true);
    // Forward +shift, then reverse -shift; the empty row changes nothing; the 1 mm segment
    // of the third line keeps 0.75 mm after trimming.
    EXPECT_EQ(s.Lines(), QStringList({"-1.00: *-0.25 0.375-2.125 *2.75",
                                      "1.00: *1.25 0.625--0.125 *-0.75",
                                      "2.00: *-0.25 0.375-3.125 *3.75"}));
    // A segment shorter than twice the trim leaves only the overscan points.
    s.scanner.endTrim = 0.6f;
    s.scanner.lineShift = 0.0f;
    s.scanner.startAdjust = 0.0f;
    s.Scan(1.0f, 0.5f, false);
    EXPECT_EQ(s.Lines().at(1), QStringLiteral("1.00: *-1.5 *0.5"));
}

TEST(ImageScanner, BottomUpWhenAngleAndMirrorDisagree)
{
    struct Case { float angle; bool mirror; bool bottomUp; };
    for (const Case c : {Case{0, false, false}, Case{180, false, true}, Case{0, true, true},
                         Case{180, true, false}}) {
        Scene s;
        s.Add(Pattern({"#.", ".#"}));
        PathShape *out = s.Scan(1.0f, 0.0f, false, c.angle, c.mirror);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->scanAngle, c.angle);
        ASSERT_EQ(out->verts.size(), 4);
        EXPECT_EQ(out->verts[0].pos.y > out->verts[2].pos.y, c.bottomUp) << c.angle;
    }
}

TEST(ImageScanner, GreyAndHalftoneModesAndMaskedPixels)
{
    // Grayscale: full white inside the image becomes 254 unless the laser's minimum is 0.
    for (const float minPower : {10.0f, 0.0f}) {
        Scene s;
        s.layer.ditherMode = Dither_Grayscale;
        s.layer.Primary().minPower = minPower;
        BitmapShape *b = s.Add(Pattern({"#. "}));
        ASSERT_TRUE(s.scanner.GenerateTargetImage(b, 1.0f));
        const TargetImage &t = s.scanner.targets[b];
        EXPECT_EQ(t.processed.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(t.processed.constScanLine(0)[0], 0);
        EXPECT_EQ(t.processed.constScanLine(0)[1], minPower == 0.0f ? 255 : 254);
        EXPECT_EQ(t.processed.constScanLine(0)[2], 255);
        EXPECT_EQ(t.mask.constScanLine(0)[0] & 7, 3);
    }
    Scene h;
    h.layer.ditherMode = Dither_Halftone;
    h.layer.cellsPerInch = 0.0f; // refused: nothing stored, no crash
    EXPECT_FALSE(h.scanner.GenerateTargetImage(h.Add(Pattern({"##", "##"})), 1.0f));
    EXPECT_FALSE(h.scanner.lastError.isEmpty());
    h.layer.cellsPerInch = 254.0f;
    EXPECT_TRUE(h.scanner.GenerateTargetImage(h.owned.back().get(), 0.5f));
}

TEST(ImageScanner, RefusesPitchesOfZeroAndImagesPastTheRasterLimits)
{
    Scene s;
    s.Add(Pattern({"#"}));
    for (const float pitch : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                              25.4f / 0.0f}) {
        EXPECT_EQ(s.Scan(pitch), nullptr);
        EXPECT_FALSE(s.scanner.lastError.isEmpty());
    }
    Scene big;
    big.Add(Pattern({"####", "####", "####", "####"}));
    ASSERT_GT(big.Scan(1.0f)->verts.size(), 0);
    // 40000 pixels a side: skipped without a message (the image of the scan before is not
    // used again); 30000 x 30000: refused with one.
    PathShape *out = big.Scan(4.0f / 40000.0f);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->verts.size(), 0);
    EXPECT_TRUE(big.scanner.lastError.isEmpty());
    out = big.Scan(4.0f / 30000.0f);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->verts.size(), 0);
    EXPECT_TRUE(big.scanner.lastError.contains("too large"));
    // Images a kilometre apart at 0.1 mm would need ten million lines.
    Scene far;
    far.Add(Pattern({"#"}));
    far.Add(Pattern({"#"}), 0.0f, 1e6f);
    EXPECT_EQ(far.Scan(0.1f)->verts.size(), 0);
    EXPECT_TRUE(far.scanner.lines.empty());
    EXPECT_FALSE(far.scanner.lastError.isEmpty());
}

TEST(ImageScanner, SpanSetsMatchCoverageCellByCell)
{
    // Spans on whole cells of 0 .. 40 against a plain coverage array.
    QRandomGenerator rng(7);
    for (int round = 0; round < 300; ++round) {
        SpanSet set;
        bool cell[40] = {};
        for (int k = 0; k < 6; ++k) {
            const int a = rng.bounded(40), b = a + 1 + rng.bounded(40 - a);
            SpanSet parts;
            SpanSetSubtract(float(a), float(b), set, parts);
            bool expected[40] = {};
            for (int c = a; c < b; ++c)
                expected[c] = !cell[c];
            bool got[40] = {};
            for (const auto &part : parts) {
                ASSERT_LT(part.first, part.second);
                for (int c = int(part.first); c < int(part.second); ++c)
                    got[c] = true;
            }
            for (int c = 0; c < 40; ++c)
                ASSERT_EQ(got[c], expected[c]) << round << ' ' << c;
            SpanSetAdd(float(a), float(b), set);
            for (int c = a; c < b; ++c)
                cell[c] = true;
            for (size_t i = 1; i < set.size(); ++i)
                ASSERT_LT(set[i - 1].second, set[i].first); // sorted, disjoint, not touching
            for (int c = 0; c < 40; ++c) {
                bool in = false;
                for (const auto &span : set)
                    in = in || (float(c) >= span.first && float(c) < span.second);
                ASSERT_EQ(in, cell[c]);
            }
        }
    }
}

TEST(ImageScanner, ByteSkippingBitSearchMatchesABitByBitWalk)
{
    QRandomGenerator rng(3);
    for (int round = 0; round < 500; ++round) {
        uchar row[16];
        for (uchar &b : row) {
            const int kind = rng.bounded(3);
            b = kind == 0 ? 0x00 : kind == 1 ? 0xFF : uchar(rng.bounded(256));
        }
        const int limit = rng.bounded(129);
        const int from = rng.bounded(limit + 1);
        for (const bool set : {false, true}) {
            int expected = from;
            while (expected < limit && bool((row[expected >> 3] >> (expected & 7)) & 1) != set)
                ++expected;
            ASSERT_EQ(NextBitOf(row, from, limit, set), expected);
        }
    }
}

TEST(ImageScanner, TurnedImagesAreRenderedInDesignSpace)
{
    // A 4 x 2 image, left half black, turned a quarter: 2 mm wide and 4 mm tall, with the
    // black half across two whole rows.
    for (const float turn : {1.5707963f, -1.5707963f}) {
        Scene s;
        BitmapShape *b = s.Add(Pattern({"##..", "##.."}));
        XForm t = b->xform;
        XForm::Rotate(t, turn);
        b->SetXForm(t);
        s.Scan();
        const QStringList lines = s.Lines();
        ASSERT_EQ(lines.size(), 2) << turn;
        for (const QString &line : lines)
            EXPECT_TRUE(line.endsWith(QLatin1String(": -1-1"))) << line.toStdString();
        // The black half lies where the turn takes the image's left side.
        const bool blackBelow = b->FullTransform().Map({-1.0f, 0.0f}).y < 0.0f;
        EXPECT_EQ(lines[0].startsWith(QLatin1String("-1.00")), blackBelow) << turn;
        EXPECT_EQ(lines[1].startsWith(QLatin1String("0.00")), blackBelow) << turn;
    }
}
