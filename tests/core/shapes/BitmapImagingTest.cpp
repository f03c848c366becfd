/*
 * Follows a bitmap from encoded bytes through resolution reading, matrix conversion, tone curve,
 * enhancement and previews to the image cut out by a mask. The helpers write small JPEG and BMP
 * files byte by byte, so a test can set a single header field and predict the outcome.
 * ReferenceAdjusted repeats tone and enhancement in plain steps, and AdjustedImage is compared
 * with it byte for byte. Tests with a BitmapShape create a BitmapEnvironment first, so it outlives
 * the shape. Where they write fields directly, they must also mark or rebuild what depends on
 * them.
 */
#include "BitmapTestSupport.h"

#include "core/platform/ExifReader.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapImagingMask.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// One IFD 0 entry: a short (type 3) of value a, or a rational (type 5) a / b.
struct IfdEntry { quint16 tag, type; quint32 a, b; };

// A 16 x 8 JPEG at 3000 dots per metre (JFIF) with an EXIF block holding these entries.
QByteArray JpegWithIfd(const QVector<IfdEntry> &entries)
{
    QImage img = RampImage(16, 8);
    img.setDotsPerMeterX(3000);
    img.setDotsPerMeterY(3000);
    const QByteArray jpeg = Encode(img, "JPG");
    // II marks little-endian numbers. The length is passed because the text ends in a zero byte,
    // at which a plain C string would stop.
    QByteArray tiff("II*\0", 4);
    // Offset of the first IFD, which follows the 8-byte header directly.
    Put32(tiff, 8);
    Put16(tiff, quint16(entries.size()));
    // Where the rationals start, counted from the TIFF header: 8 bytes of header, 2 for the entry
    // count, 12 per entry and 4 for the link to the next IFD. Three entries give 8 + 2 + 36 + 4 =
    // 50.
    const quint32 dataAt = quint32(8 + 2 + entries.size() * 12 + 4);
    QByteArray values;
    for (const IfdEntry &e : entries) {
        Put16(tiff, e.tag);
        Put16(tiff, e.type);
        Put32(tiff, 1);
        if (e.type == 3) {
            // A short sits in the first two bytes of the four-byte value field, and the other two
            // are filled with zero.
            Put16(tiff, quint16(e.a));
            Put16(tiff, 0);
        } else {
            // A rational takes eight bytes and does not fit the field, which holds its offset
            // instead. The offset has to be taken before the two numbers are appended, while
            // values.size() still marks their start.
            Put32(tiff, dataAt + quint32(values.size()));
            Put32(values, e.a);
            Put32(values, e.b);
        }
    }
    Put32(tiff, 0); // no next IFD
    tiff += values;
    QByteArray app1("Exif\0\0", 6);
    app1 += tiff;
    QByteArray segment("\xFF\xE1", 2);
    // Segment lengths in a JPEG are big-endian, unlike the TIFF block inside, and count their own
    // two bytes but not the marker.
    segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 255));
    segment += app1;
    // The first two bytes are the start-of-image marker, which has to stay in front; the new
    // segment goes right behind it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A JPEG with an EXIF block giving the resolution unit and x/y resolution as num/den.
QByteArray JpegWithExif(int unit, quint32 num, quint32 den)
{
    return JpegWithIfd({{0x011A, 5, num, den}, {0x011B, 5, num, den}, {0x0128, 3, quint32(unit), 0}});
}

// A one-bit BMP of w x h whose pixel (x, y) in file row order is set where f says.
QByteArray MonoBmp(int w, int h, bool (*f)(int, int))
{
    // BMP rows are padded to whole 32-bit words: 33 pixels need two words, so (33 + 31) / 32 * 4 =
    // 8 bytes.
    const int stride = (w + 31) / 32 * 4;
    QByteArray b("BM", 2);
    Put32(b, quint32(62 + stride * h));
    Put32(b, 0);
    // The pixels start after 14 bytes of file header, 40 of info header and two palette entries of
    // 4 bytes: 62 in all.
    Put32(b, 62);
    Put32(b, 40);
    Put32(b, quint32(w));
    // A positive height means the rows are stored from the bottom up, so row 0 of the file is the
    // last row of the image.
    Put32(b, quint32(h));
    Put16(b, 1);
    Put16(b, 1);
    Put32(b, 0);
    Put32(b, quint32(stride * h));
    Put32(b, 3937);
    Put32(b, 3937);
    Put32(b, 2);
    Put32(b, 0);
    // Palette entry 0 is black and entry 1 white, so a set bit is a white pixel.
    Put32(b, 0);
    Put32(b, 0xffffff);
    for (int row = 0; row < h; ++row) {
        // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 = 0x20 in byte
        // 1.
        QByteArray line(stride, '\0');
        for (int x = 0; x < w; ++x)
            if (f(x, row))
                line[x / 8] = char(line[x / 8] | (0x80 >> (x % 8)));
        b += line;
    }
    return b;
}

// A closed circle of four cubics about the origin.
PathShape *Circle(float r)
{
    auto *p = new PathShape;
    // The usual handle length with which a cubic follows a quarter circle closely.
    const float k = 0.5522847f * r;
    QVector<Vert> verts(4);
    QVector<Prim> prims;
    for (int i = 0; i < 4; ++i) {
        // c and s are the cosine and sine of i quarter turns, written out so that they are exact.
        const float c = i == 0 ? 1.0f : i == 2 ? -1.0f : 0.0f;
        const float s = i == 1 ? 1.0f : i == 3 ? -1.0f : 0.0f;
        verts[i].pos = {r * c, r * s};
        // The handles lie along the tangent (-s, c), out forwards and in backwards. For i = 0 the
        // vertex is (r, 0), with out at (r, k) and in at (r, -k).
        verts[i].out = {r * c - k * s, r * s + k * c};
        verts[i].in = {r * c + k * s, r * s - k * c};
        // The remainder joins vertex 3 back to vertex 0; without that last curve the path would be
        // open.
        prims.append(Prim{PRIM_CUBIC, i, (i + 1) % 4});
    }
    p->verts = verts;
    p->prims = prims;
    return p;
}

// The tone curve, blur and enhancement as first written (a copy of the source, then
// per-pixel work in place), kept to check the faster stages against.
QImage ReferenceAdjusted(const BitmapShape &bmp, const QImage &source)
{
    const QImage::Format f = source.format();
    QImage adjusted = source.copy();
    // RGB32 is missing here, so such an image skips the tone curve and goes straight on to the
    // enhancement.
    const bool toneable = f == QImage::Format_Grayscale8 || f == QImage::Format_ARGB32;
    if (toneable && (bmp.brightness != 0.0f || bmp.contrast != 0.0f || bmp.gamma != 1.0f)) {
        uchar table[256];
        bmp.BuildToneTable(table);
        for (int y = 0; y < adjusted.height(); ++y) {
            uchar *line = adjusted.scanLine(y);
            for (int x = 0; x < adjusted.width(); ++x) {
                // A colour pixel looks up its first byte, blue on little-endian machines, and
                // writes the result to all three colour bytes. Alpha, the fourth, is left as it
                // is.
                if (f == QImage::Format_Grayscale8)
                    line[x] = table[line[x]];
                else
                    line[4 * x] = line[4 * x + 1] = line[4 * x + 2] = table[line[4 * x]];
            }
        }
    }
    if (bmp.enhanceRadius <= 0)
        return adjusted;
    cv::Mat grey, blurredMat;
    QSize size;
    QImageToMat(adjusted, grey, size, false, false);
    // Capped just above the longer side, so a huge radius setting cannot ask for a huge kernel.
    const int radius = int(std::min<qint64>(bmp.enhanceRadius, std::max(size.width(), size.height()) + 1));
    // The width 2 * radius - 1 is odd, as GaussianBlur requires. Radius 1 gives a 1 x 1 kernel,
    // which changes nothing.
    cv::GaussianBlur(grey, blurredMat, cv::Size(2 * radius - 1, 2 * radius - 1), 0.0);
    QImage blurred;
    MatToQImage(blurredMat, blurred, false);
    const QImage g = adjusted.format() == QImage::Format_Grayscale8
                         ? adjusted.copy()
                         : adjusted.convertToFormat(QImage::Format_Grayscale8);
    const float a = bmp.enhanceAmount;
    const int T = bmp.enhanceDenoise;
    // Rounding is half away from zero, so 100.5 becomes 101. The limits are applied while the
    // value is still a float, because converting one outside the byte range, such as 1e30, is
    // undefined.
    auto clampByte = [](float v) { return uchar(std::min(255.0f, std::max(0.0f, std::round(v)))); };
    for (int y = 0; y < adjusted.height(); ++y) {
        const uchar *gp = g.constScanLine(y);
        const uchar *bp = blurred.constScanLine(y);
        uchar *out = adjusted.scanLine(y);
        for (int x = 0; x < adjusted.width(); ++x) {
            // The result is p plus the amplified distance from the blur: p = 130 over a blur of
            // 120 with a = 1.5 gives 10 * 1.5 + 130 = 145.
            const float p = gp[x], d = p - float(bp[x]);
            if (adjusted.format() == QImage::Format_Grayscale8) {
                // A grey image with T at 0 takes every pixel. The colour branch below has no such
                // exception: at T = 0 a pixel equal to its blur is skipped and keeps its own
                // colours instead of turning grey.
                if (T <= 0 || std::fabs(d) > T)
                    out[x] = clampByte(d * a + p);
            } else if (std::fabs(d) > T) {
                out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = clampByte(d * a + p);
            }
        }
    }
    return adjusted;
}

// Noise over a ramp, with flat patches; colour formats get random alpha too.
QImage NoiseImage(int w, int h, QImage::Format f, quint32 seed)
{
    QImage img(w, h, QImage::Format_ARGB32);
    quint32 r = seed;
    // Unsigned arithmetic wraps, so the overflow here is well defined. The top eight bits are used
    // because the low bits of such a generator repeat after a short while.
    auto next = [&r]() { r = r * 1664525u + 1013904223u; return r >> 24; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int flat = (x / 8 + y / 8) % 3 == 0;
            const int v = flat ? 128 : int((x * 5 + y * 3 + next() % 64) & 255);
            img.setPixel(x, y, qRgba(v, (v + int(next())) & 255, (v * 3) & 255, int(next())));
        }
    if (f == QImage::Format_Grayscale8)
        return img.convertToFormat(f);
    return f == QImage::Format_RGB32 ? img.convertToFormat(f) : img;
}

} // namespace

TEST(BitmapExif, ResolutionFromUnitAndValues)
{
    // Expected dots per metre: 300 per inch is 300 / 0.0254 = 11811, and 11811 / 100 = 118.11 per
    // centimetre comes to the same.
    struct Case { int unit; quint32 num, den; int expectDpm; };
    const Case cases[] = {
        {2, 300, 1, 11811},      // inches
        {3, 11811, 100, 11811},  // centimetres
        {1, 300, 1, 3000},       // no unit: the decoder's value stays
    };
    for (const Case &c : cases) {
        BitmapEnvironment env;
        const QByteArray bytes = JpegWithExif(c.unit, c.num, c.den);
        ExifInfo info;
        ASSERT_TRUE(ReadExifInfo(bytes, info));
        EXPECT_EQ(info.resolutionUnit, c.unit);
        BitmapShape bmp;
        ASSERT_TRUE(bmp.LoadImageData(bytes, false));
        EXPECT_EQ(bmp.sourceImage->dotsPerMeterX(), c.expectDpm) << c.unit;
        EXPECT_EQ(bmp.sourceImage->dotsPerMeterY(), c.expectDpm) << c.unit;
    }
}

TEST(BitmapExif, OnlyTagsTheFileHoldsCount)
{
    struct Case { const char *name; QVector<IfdEntry> entries; int orientation; };
    const Case cases[] = {
        {"empty block", {}, 0},
        {"orientation only", {{0x0112, 3, 6, 0}}, 6},
        {"resolution without unit", {{0x011A, 5, 300, 1}, {0x011B, 5, 300, 1}}, 0},
    };
    for (const Case &c : cases) {
        const QByteArray bytes = JpegWithIfd(c.entries);
        ExifInfo info;
        ASSERT_TRUE(ReadExifInfo(bytes, info)) << c.name;
        // A tag that the block lacks leaves its field at 0. Without a unit the x and y values
        // cannot be converted, so the bitmap keeps its 3000 even where they are present.
        EXPECT_EQ(info.resolutionUnit, 0) << c.name;
        EXPECT_EQ(info.orientation, c.orientation) << c.name;
        BitmapEnvironment env;
        BitmapShape bmp;
        ASSERT_TRUE(bmp.LoadImageData(bytes, false)) << c.name;
        EXPECT_EQ(bmp.sourceImage->dotsPerMeterX(), 3000) << c.name; // the JFIF density stays
        EXPECT_EQ(bmp.sourceImage->dotsPerMeterY(), 3000) << c.name;
    }
}

TEST(BitmapExif, NoBlockOrBrokenBlockReadsNothing)
{
    ExifInfo info;
    EXPECT_FALSE(ReadExifInfo(Encode(RampImage(4, 4), "PNG"), info));
    EXPECT_FALSE(ReadExifInfo(QByteArray(), info));
    QByteArray broken = JpegWithExif(2, 300, 1);
    // The IFD starts at byte 20, after the start marker (2), segment marker and length (4), Exif
    // tag (6) and TIFF header (8). With the entry count that makes 22, which leaves 8 bytes of the
    // first 12-byte entry.
    broken.truncate(30); // header cut inside the IFD
    ReadExifInfo(broken, info);
    // Starting at -1 makes the check below fail if an output is not written.
    int x = -1, y = -1;
    ExifDotsPerMetre(info, x, y);
    EXPECT_TRUE((x == 0 && y == 0) || x == 11811);
    ExifInfo zero;
    zero.resolutionUnit = 2;
    zero.xResolution = 1e30; // hostile value: no undefined conversion
    ExifDotsPerMetre(zero, x, y);
    EXPECT_EQ(x, 0);

    EXIFStream s(QByteArray("abc"));
    EXPECT_TRUE(s.HasData());
    // Asking for four of three bytes gives null and must not use them up, as the next Take still
    // finds two.
    EXPECT_EQ(s.Take(4), nullptr);
    EXPECT_NE(s.Take(2), nullptr);
    EXPECT_FALSE(s.Skip(1));
}

TEST(BitmapImagingConvert, MonochromeBmpRowsBottomUpAndErrors)
{
    // 33 x 2: 8-byte rows; file row 0 becomes the last image row.
    const QByteArray bmp = MonoBmp(33, 2, [](int x, int row) { return row == 0 && (x == 0 || x == 32); });
    QImage img;
    // 0 means the image was read. In the calls below, 4 answers data that is too short or too
    // large, and 3 a depth other than one bit.
    ASSERT_EQ(ReadMonochromeBmp(bmp, img), 0);
    ASSERT_EQ(img.size(), QSize(33, 2));
    EXPECT_EQ(img.pixelIndex(0, 1), 1);
    EXPECT_EQ(img.pixelIndex(32, 1), 1);
    EXPECT_EQ(img.pixelIndex(1, 1), 0);
    EXPECT_EQ(img.pixelIndex(0, 0), 0);
    EXPECT_EQ(img.dotsPerMeterX(), 3937);

    QImage out;
    EXPECT_EQ(ReadMonochromeBmp(QByteArray("BM"), out), 4);
    EXPECT_EQ(ReadMonochromeBmp(bmp.left(bmp.size() - 4), out), 4); // last row cut short
    QByteArray eightBit = bmp;
    // Byte 28 is the low byte of the bits-per-pixel field.
    eightBit[28] = 8;
    EXPECT_EQ(ReadMonochromeBmp(eightBit, out), 3);
    QByteArray huge = bmp;
    // Width and height are little-endian at bytes 18 and 22, so bytes 21 and 25 are their top
    // bytes. The product of two such sizes does not fit 32 bits.
    huge[21] = 0x7f; // width ~2e9
    huge[25] = 0x7f;
    EXPECT_EQ(ReadMonochromeBmp(huge, out), 4);
    QByteArray unbacked = bmp; // 8,000,000 x 1000 announced in a few bytes
    // 0x7a1200 is 8,000,000 and 0x3e8 is 1000. Rows of 1,000,000 bytes would make a billion in
    // all, so the announced size has to be held against the data at hand, and the output stays
    // null.
    unbacked[18] = char(0x00);
    unbacked[19] = char(0x12);
    unbacked[20] = char(0x7a);
    unbacked[21] = 0;
    unbacked[22] = char(0xe8);
    unbacked[23] = 3;
    QImage none;
    EXPECT_EQ(ReadMonochromeBmp(unbacked, none), 4);
    EXPECT_TRUE(none.isNull());
}

TEST(BitmapImagingConvert, MatRoundTripAndRotation)
{
    const QImage img = RampImage(7, 3);
    cv::Mat m;
    QSize size;
    QImageToMat(img, m, size, false, false);
    EXPECT_EQ(size, QSize(7, 3));
    EXPECT_EQ(m.rows, 3);
    EXPECT_EQ(m.type(), CV_8UC1);
    QImage back;
    MatToQImage(m, back, false);
    EXPECT_EQ(back.format(), QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(back.constScanLine(y)[x], img.constScanLine(y)[x]);
    // With both flags set the sides swap, 7 x 3 becoming 3 x 7, and the grey values go into four
    // channels with an opaque alpha.
    QImageToMat(img, m, size, true, true);
    EXPECT_EQ(size, QSize(3, 7));
    EXPECT_EQ(m.type(), CV_8UC4);
    EXPECT_EQ(m.at<cv::Vec4b>(0, 0)[3], 255);
}

TEST(BitmapImagingTone, TableValuesFromTheFixedPointCurve)
{
    BitmapEnvironment env;
    BitmapShape bmp;
    uchar table[256];
    // Gamma acts as an exponent on the value scaled to 0..1: 128 becomes 255 * (128 / 255)^2,
    // about 64, and with 0.5 about 181. The ends 0 and 255 stay put.
    bmp.gamma = 2.0f;
    bmp.BuildToneTable(table);
    EXPECT_EQ(table[0], 0);
    EXPECT_NEAR(table[128], 64, 2);
    EXPECT_EQ(table[255], 255);
    bmp.gamma = 0.5f;
    bmp.BuildToneTable(table);
    EXPECT_GT(table[128], 160);
    bmp.gamma = 1.0f;
    bmp.brightness = 0.25f;
    bmp.BuildToneTable(table);
    EXPECT_GT(table[0], 0); // b = 1023 lifts black
    bmp.brightness = 0.0f;
    bmp.BuildToneTable(table);
    for (int i = 0; i < 256; i += 15)
        EXPECT_NEAR(table[i], i, 2) << i; // neutral curve is nearly the identity
    bmp.contrast = 0.5f;
    bmp.BuildToneTable(table);
    // Contrast makes the curve steeper around the middle, so dark values run into 0 while bright
    // ones rise.
    EXPECT_EQ(table[10], 0);
    EXPECT_GT(table[192], 192 + 10);
}

TEST(BitmapImagingTone, NeutralValuesCopyTheSourceAndColourBecomesGrey)
{
    BitmapEnvironment env;
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(RampImage(12, 6), false, false, false));
    QImage out = bmp.AdjustedImage();
    // This equality is exact, whereas the neutral table is held only to within 2 levels above, so
    // neutral settings must not change pixels by way of the table.
    EXPECT_EQ(out, *bmp.sourceImage);

    QImage colour(2, 1, QImage::Format_ARGB32);
    colour.setPixel(0, 0, qRgba(10, 20, 200, 90));
    colour.setPixel(1, 0, qRgba(10, 20, 30, 255));
    BitmapShape c;
    ASSERT_TRUE(c.SetImage(colour, false, true, false));
    c.gamma = 2.0f;
    // gamma was written directly to the field, so the adjusted image has to be marked stale by
    // hand.
    c.adjustDirty = true;
    out = c.AdjustedImage();
    const QRgb p = out.pixel(0, 0);
    EXPECT_EQ(qRed(p), qBlue(p)); // from the blue channel
    EXPECT_EQ(qAlpha(p), 90);
    // Blue 200 under gamma 2 comes out near 255 * (200 / 255)^2 = 157.
    EXPECT_LT(qBlue(p), 200);
}

TEST(BitmapImagingEnhance, RadiusOneIsACopyAndDenoiseSparesSmallDifferences)
{
    BitmapEnvironment env;
    // Flat 100 with one pixel 130 and one 110 (about 9 above its blur).
    QImage img(21, 21, QImage::Format_Grayscale8);
    img.fill(100);
    img.scanLine(5)[5] = 130;
    img.scanLine(15)[15] = 110;
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(img, false, false, false));
    // Property 6 sets the radius, 7 the amount and 8 the denoise threshold. Radius 1 blurs with a
    // 1 x 1 kernel, so the difference to amplify is zero and even a large amount leaves the source
    // as it was.
    bmp.SetIntProperty(6, 1);
    bmp.SetFloatProperty(7, 300.0f);
    EXPECT_EQ(bmp.AdjustedImage(), *bmp.sourceImage);

    bmp.SetIntProperty(6, 3); // 5 x 5 kernel
    // The threshold lies between the two spots: with this kernel 130 stands about 26 above its
    // blur and 110 about 9.
    bmp.SetIntProperty(8, 10);
    const QImage out = bmp.AdjustedImage();
    EXPECT_GT(out.constScanLine(5)[5], 150); // difference above 10: amplified
    EXPECT_EQ(out.constScanLine(0)[0], 100); // flat: unchanged
    // 110 differs from its blur by less than 10 -> kept.
    EXPECT_EQ(out.constScanLine(15)[15], 110);
    bmp.SetIntProperty(8, 0);
    EXPECT_GT(bmp.AdjustedImage().constScanLine(15)[15], 110);
}

TEST(BitmapImagingEnhance, FastStagesGiveTheReferenceBytes)
{
    BitmapEnvironment env;
    const QImage::Format formats[] = {QImage::Format_Grayscale8, QImage::Format_ARGB32,
                                      QImage::Format_RGB32};
    // Halves of 0.5 and 1.5 hit exact .5 sums; 1e30 and -3 push far past the byte range.
    const float amounts[] = {0.5f, 1.0f, 1.5f, 2.37f, 15.0f, 1e30f, -3.0f};
    // 300 is more than two bytes can differ by, so nothing is enhanced there. 0 and -2 reach the
    // rule by which grey images take every pixel.
    const int denoises[] = {0, 4, 300, -2};
    // A failed ASSERT inside the lambda ends only that call, so the remaining combinations still
    // run.
    auto check = [](const QImage &source, int radius, float a, int T, float gamma, float contrast) {
        BitmapShape bmp;
        ASSERT_TRUE(bmp.SetImage(source, false, true, false));
        bmp.enhanceRadius = radius;
        bmp.enhanceAmount = a;
        bmp.enhanceDenoise = T;
        bmp.gamma = gamma;
        bmp.contrast = contrast;
        // The fields above were set without the property setters, so the results are rebuilt here
        // before they are read.
        bmp.RebuildPreviews();
        const QImage got = bmp.AdjustedImage();
        const QImage want = ReferenceAdjusted(bmp, *bmp.sourceImage);
        ASSERT_EQ(got.format(), want.format());
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got.dotsPerMeterX(), want.dotsPerMeterX());
        // Only bytes that hold pixels are compared. Scan lines are padded to four bytes, 37 grey
        // pixels taking 40, and the padding has no defined content.
        const int rowBytes = want.width() * want.depth() / 8;
        for (int y = 0; y < want.height(); ++y)
            ASSERT_EQ(std::memcmp(got.constScanLine(y), want.constScanLine(y), size_t(rowBytes)), 0)
                << "format " << source.format() << " amount " << a << " denoise " << T << " row " << y;
    };
    // n seeds the noise and varies the width from 37 to 41, the radius from 1 to 6, and gamma and
    // contrast, so a failing combination comes back the same on the next run.
    int n = 0;
    for (QImage::Format f : formats) {
        for (float a : amounts)
            for (int T : denoises) {
                ++n;
                check(NoiseImage(37 + n % 5, 23, f, quint32(n)), 1 + n % 6, a, T,
                      n % 3 == 0 ? 1.0f : 0.7f, n % 4 == 1 ? 0.3f : 0.0f);
            }
        // Large enough for the rows to be shared out among threads.
        check(NoiseImage(301, 230, f, 7u), 4, 1.5f, 3, 0.7f, 0.2f);
    }
}

TEST(BitmapImagingPreviews, SmallImagesAndScaleChoice)
{
    BitmapEnvironment env;
    BitmapShape tiny;
    ASSERT_TRUE(tiny.SetImage(RampImage(3, 3), false, false, false));
    EXPECT_FALSE(tiny.preview.isNull());
    // A quarter of 3 is less than one pixel, so the smaller previews take the full preview's size
    // instead of being empty.
    EXPECT_EQ(tiny.previewQuarter.size(), tiny.preview.size());
    EXPECT_EQ(tiny.previewEighth.size(), tiny.preview.size());

    BitmapShape big;
    ASSERT_TRUE(big.SetImage(RampImage(80, 40), false, false, false));
    struct Case { float scale; QSize size; };
    // The quarter size is chosen strictly below 0.25: 0.2 gives 80 / 4 by 40 / 4, while 0.25
    // itself still gets the full preview. At 0.1 the eighth is used, 10 x 5.
    const Case cases[] = {{0.2f, {20, 10}}, {0.1f, {10, 5}}, {0.25f, {80, 40}}, {1.0f, {80, 40}}};
    for (const Case &c : cases)
        EXPECT_EQ(big.PreviewForScale(c.scale).size(), c.size) << c.scale;
    // Setting a property only marks the previews stale; the next PreviewForScale rebuilds them.
    big.SetFloatProperty(3, 2.0f);
    EXPECT_TRUE(big.previewDirty);
    big.PreviewForScale(1.0f);
    EXPECT_FALSE(big.previewDirty);
}

TEST(BitmapImagingMask, OverlapStaysTransparentAndOpenPathsPaintNothing)
{
    BitmapEnvironment env;
    env.prefs.DisplayTolerance = 0.1f;
    const QImage img = Grey(100, 100, 50);
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(img, false, false, false)); // 100 x 100 mm, 1 px per mm

    GroupShape group;
    // This square and the next overlap from -20 to 0 on both axes, an area where the mask is
    // covered twice.
    group.AddChild(Square(-40, -40, 0, 0), false);
    group.AddChild(Square(-20, -20, 20, 20), false);
    auto *open = new PathShape; // three sides only
    open->AddLine({25, 25}, {45, 25});
    open->AddLine({45, 25}, {45, 45});
    open->AddLine({45, 45}, {25, 45});
    group.AddChild(open, false);

    BitmapData data;
    data.texture = *bmp.sourceImage;
    data.shapes = &group;
    data.bitmap = &bmp;
    const QImage out = RenderShapesToMaskImage(data, false);
    ASSERT_EQ(out.size(), QSize(100, 100));
    EXPECT_EQ(out.dotsPerMeterX(), 10000);
    // At one pixel per mm with the origin in the middle of the image, adding 50 turns a shape
    // coordinate into a pixel: -30 becomes 20.
    auto alphaAt = [&](float x, float y) { return qAlpha(out.pixel(int(x + 50), int(y + 50))); };
    EXPECT_EQ(alphaAt(-30, -30), 255); // first square only
    EXPECT_EQ(qGray(out.pixel(20, 20)), 50);
    EXPECT_EQ(alphaAt(-10, -10), 0);   // overlap
    EXPECT_EQ(alphaAt(10, 10), 255);   // second only
    EXPECT_EQ(alphaAt(40, 30), 0);     // open path
    EXPECT_EQ(alphaAt(-45, 45), 0);

    const QImage cropped = RenderShapesToMaskImage(data, true);
    // The squares and the open path together reach from -40 to 45 on both axes, which is 85
    // pixels.
    EXPECT_EQ(cropped.size(), QSize(85, 85)); // bounds of the group, open path included

    BitmapData empty;
    empty.bitmap = &bmp;
    EXPECT_TRUE(RenderShapesToMaskImage(empty, false).isNull());
}

TEST(BitmapImagingMask, MaskedBitmapShowsOnlyInsideTheMaskAndFollowsItsChanges)
{
    BitmapEnvironment env;
    const QImage img = Grey(40, 40, 0);
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(img, false, false, false));
    std::unique_ptr<PathShape> crop(Square(-10, -10, 10, 10));
    // The link is made by hand from three parts: the mask pointer, the owner pointing back and the
    // linked flag. Together they let a change of crop reach the bitmap.
    bmp.mask = crop.get();
    crop->owner = &bmp;
    crop->editFlags |= Shape::Edit_Linked;
    bmp.RebuildPreviews();
    EXPECT_EQ(qAlpha(bmp.processedImage.pixel(20, 20)), 255);
    EXPECT_EQ(qAlpha(bmp.processedImage.pixel(2, 2)), 0);
    bmp.OutlinePath(); // a linked owner is told only once its outline is current
    crop->SetXForm(XForm(1, 0, 0, 1, -8, -8));
    EXPECT_TRUE(bmp.maskDirty);
    bmp.RefreshIfMaskChanged();
    EXPECT_FALSE(bmp.maskDirty);
    // The square first covered pixels 10 to 30 and now, moved by -8, covers 2 to 22. Pixel 4 has
    // therefore come inside and pixel 25 has dropped out.
    EXPECT_EQ(qAlpha(bmp.processedImage.pixel(4, 4)), 255);
    EXPECT_EQ(qAlpha(bmp.processedImage.pixel(25, 25)), 0);
    // crop still belongs to its unique_ptr, so both directions of the link are cut before either
    // object is destroyed.
    bmp.mask = nullptr;
    crop->owner = nullptr;
}

// A former result painted over again gives the bytes of a new one; one that is shared, of
// another size or format, or carries metadata is left alone.
TEST(BitmapImagingMask, RenderIntoAFormerResultGivesTheSameImage)
{
    BitmapEnvironment env;
    env.prefs.DisplayTolerance = 0.1f;
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(Grey(100, 80, 70), false, false, false));
    std::unique_ptr<PathShape> a(Square(-40, -30, 10, 20)), b(Square(-5, -35, 45, 5));
    // The target is handed on by moving it. A QImage copy shares its buffer, and a shared buffer
    // is not painted over.
    auto render = [&](PathShape *shape, QImage target) {
        BitmapData data;
        data.texture = *bmp.sourceImage;
        data.shapes = shape;
        data.bitmap = &bmp;
        data.target = std::move(target);
        QImage out = RenderShapesToMaskImage(data, false);
        // The call must take the target out of data, or data would remain a second holder of the
        // buffer it returns.
        EXPECT_TRUE(data.target.isNull());
        return out;
    };
    const QImage fresh = render(b.get(), QImage());
    auto bytes = [](const QImage &img) {
        return QByteArray(reinterpret_cast<const char *>(img.constBits()), int(img.sizeInBytes()));
    };

    QImage former = render(a.get(), QImage());
    // constBits does not detach, so this is the address of the former buffer itself, and equal
    // addresses below prove that it was used again.
    const uchar *buffer = former.constBits();
    const QImage again = render(b.get(), std::move(former));
    EXPECT_EQ(again.constBits(), buffer); // painted over
    EXPECT_EQ(bytes(again), bytes(fresh));
    EXPECT_EQ(again.dotsPerMeterX(), fresh.dotsPerMeterX());

    QImage shared = render(a.get(), QImage());
    // keep shares the buffer, so painting over it would change this image as well; its bytes are
    // compared at the end.
    const QImage keep = shared;
    const QByteArray kept = bytes(keep);
    // k picks the reason for leaving the target alone: 0 is shared, 1 has another size, 2 another
    // format, and 3 carries a text entry.
    for (int k = 0; k < 4; ++k) {
        QImage other = k == 0 ? std::move(shared)
                     : k == 1 ? QImage(50, 50, QImage::Format_ARGB32)
                     : k == 2 ? render(a.get(), QImage()).convertToFormat(QImage::Format_RGB32)
                              : render(a.get(), QImage());
        if (k == 3)
            other.setText(QStringLiteral("Note"), QStringLiteral("x"));
        const uchar *held = other.constBits();
        const QImage out = render(b.get(), std::move(other));
        EXPECT_NE(out.constBits(), held) << k;
        EXPECT_EQ(bytes(out), bytes(fresh)) << k;
    }
    EXPECT_EQ(bytes(keep), kept);
}

TEST(BitmapImagingMask, CurvedMaskWithZeroToleranceEnds)
{
    BitmapEnvironment env;
    // No finite number of chords meets a tolerance of 0 on a curve, so the flattening needs a
    // limit of its own to finish.
    env.prefs.DisplayTolerance = 0.0f;
    const QImage img = Grey(60, 60, 10);
    BitmapShape bmp;
    ASSERT_TRUE(bmp.SetImage(img, false, false, false));
    std::unique_ptr<PathShape> circle(Circle(20.0f));
    BitmapData data;
    data.texture = *bmp.sourceImage;
    data.shapes = circle.get();
    data.bitmap = &bmp;
    const QImage out = RenderShapesToMaskImage(data, false);
    EXPECT_EQ(qAlpha(out.pixel(30, 30)), 255);
    EXPECT_EQ(qAlpha(out.pixel(30 + 18, 30)), 255);
    // Distances from the centre at (30, 30) decide: 13 on both axes is about 18.4, inside the
    // radius of 20, and 16 on both is about 22.6, outside.
    EXPECT_EQ(qAlpha(out.pixel(30 + 13, 30 + 13)), 255);
    EXPECT_EQ(qAlpha(out.pixel(30 + 16, 30 + 16)), 0);
}

TEST(BitmapImaging, MatrixOfTheOtherKindIsConvertedNotOverread)
{
    // The matrix has one byte per pixel while the call asks for colour. Read as four channels, a
    // row would take 12 bytes where there are 3.
    cv::Mat grey(2, 3, CV_8UC1, cv::Scalar(90));
    QImage img;
    MatToQImage(grey, img, true);
    ASSERT_EQ(img.format(), QImage::Format_ARGB32);
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(2, 1), qRgba(90, 90, 90, 255));
    // The three colour channels are equal, so the grey value is 40 whatever weight each of them
    // gets.
    cv::Mat colour(2, 3, CV_8UC4, cv::Scalar(40, 40, 40, 255));
    MatToQImage(colour, img, false);
    ASSERT_EQ(img.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(img.constScanLine(1)[2], 40);
    // 16-bit data fits neither kind. img still holds the previous result, so the call has to clear
    // it.
    MatToQImage(cv::Mat(2, 2, CV_16UC1), img, false);
    EXPECT_TRUE(img.isNull());
}
