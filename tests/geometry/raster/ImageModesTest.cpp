#include "ImageTestSupport.h"

#include "core/document/CutSetting.h"
#include "core/geometry/XForm.h"
#include "core/shapes/BitmapImaging.h"
#include "geometry/raster/ImageModes.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace imagetest;

namespace {

ImageTables Tables()
{
    ImageTables t;
    InitImageTables(t, 1.0f);
    return t;
}

using Diffusion = QImage (*)(const ImageTables &, const QImage &, int);

} // namespace

TEST(ImageModes, DiffusionKernelsGiveTheExactPatterns)
{
    const ImageTables t = Tables();
    struct Case
    {
        const char *name;
        Diffusion mode;
        QImage image;
        QStringList rows;
    } const cases[] = {
        // A uniform mid grey shows each kernel's own weights and seeding.
        {"atkinson mid", DitherAtkinson, Uniform(4, 4, 128), {"0110", "1001", "1001", "0110"}},
        {"floyd mid", DitherFloydSteinberg, Uniform(4, 4, 128), {"0101", "1010", "0101", "1010"}},
        {"stucki mid", DitherStucki, Uniform(4, 4, 128), {"1011", "0010", "1101", "0100"}},
        {"jarvis mid", DitherJarvis, Uniform(4, 4, 128), {"1011", "1001", "0100", "1110"}},
        {"atkinson ramp", DitherAtkinson, Ramp(), {"0011", "0011", "0011", "0011"}},
        {"stucki checker", DitherStucki, Checker(), {"0101", "1010", "0101", "1010"}},
        {"atkinson gradient", DitherAtkinson, Gradient(),
         {"00001111", "00001011", "00110111", "00010111", "01011111", "00101111"}},
        {"floyd gradient", DitherFloydSteinberg, Gradient(),
         {"00001101", "00101011", "00010111", "01010111", "00101111", "01011011"}},
        {"stucki gradient", DitherStucki, Gradient(),
         {"00010111", "00011011", "00001111", "00110111", "01011011", "00101111"}},
        {"jarvis gradient", DitherJarvis, Gradient(),
         {"00011011", "00011011", "00001111", "00101111", "01010111", "00111111"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = c.mode(t, c.image, 128);
        EXPECT_EQ(out.format(), QImage::Format_MonoLSB);
        EXPECT_EQ(Bits(out), c.rows);
        // The same values as 32-bit pixels give the same pattern, on every run.
        EXPECT_EQ(Bits(c.mode(t, AsArgb(c.image), 128)), c.rows);
    }
    // Atkinson starts without noise: black stays black.
    EXPECT_EQ(CountWhite(DitherAtkinson(t, Uniform(16, 16, 0), 128)), 0);
}

TEST(ImageModes, ThresholdReadsPixelsByFormat)
{
    // Three pixels wide: grey rows are padded to four bytes and must not be read as colour.
    const QImage grey = Grey(3, 2, [](int x, int y) {
        const int v[2][3] = {{128, 0, 255}, {0, 200, 127}};
        return v[y][x];
    });
    const QStringList expected{"101", "010"};
    EXPECT_EQ(Bits(ThresholdImage(grey, 128, 255)), expected);
    EXPECT_EQ(Bits(ThresholdImage(AsArgb(grey), 128, 255)), expected);
    EXPECT_EQ(Bits(ThresholdImage(grey.convertToFormat(QImage::Format_Indexed8), 128, 255)),
              expected);
    EXPECT_EQ(Bits(ThresholdImage(grey, 1, 200)), (QStringList{"100", "011"}));
    // Transparent pixels are white whatever their value.
    EXPECT_EQ(CountWhite(ThresholdImage(AsArgb(Uniform(5, 3, 0), 0), 128, 255)), 15);
    EXPECT_EQ(CountWhite(ThresholdImage(AsArgb(Uniform(5, 3, 0), 127), 128, 255)), 15);
    EXPECT_EQ(CountWhite(ThresholdImage(AsArgb(Uniform(5, 3, 0), 128), 128, 255)), 0);
}

// Rows wide enough for the sixteen-pixel steps and their tails, every value and alpha,
// against the rule pixel by pixel; ranges reaching past the byte or empty.
TEST(ImageModes, ThresholdOfWideRowsFollowsTheRule)
{
    const int w = 16 * 5 + 8 + 3, h = 7;
    const QImage grey = Grey(w, h, [](int x, int y) { return (x * 37 + y * 101 + x * y) & 255; });
    QImage argb(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = grey.constScanLine(y)[x];
            reinterpret_cast<QRgb *>(argb.scanLine(y))[x] = qRgba(255 - v, v / 2, v, (x * 53 + y * 7) & 255);
        }
    const int ranges[][2] = {{128, 255}, {0, 0}, {255, 255}, {37, 200}, {-5, 90}, {100, 300},
                             {200, 100}, {256, 400}, {-9, -1}, {0, 255}};
    for (const auto &r : ranges) {
        SCOPED_TRACE(testing::Message() << r[0] << ".." << r[1]);
        const QImage g = ThresholdImage(grey, r[0], r[1]);
        const QImage a = ThresholdImage(argb, r[0], r[1]);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int v = grey.constScanLine(y)[x];
                const bool in = r[0] <= v && v <= r[1];
                const bool clear = qAlpha(reinterpret_cast<const QRgb *>(argb.constScanLine(y))[x]) < 128;
                wrong += Bit(g, x, y) != in;
                wrong += Bit(a, x, y) != (in || clear);
            }
        EXPECT_EQ(wrong, 0);
        // The padding bits past the last pixel stay clear.
        for (int y = 0; y < h; ++y)
            for (int x = w; x < g.bytesPerLine() * 8; ++x) {
                EXPECT_FALSE(Bit(g, x, y));
                EXPECT_FALSE(Bit(a, x, y));
            }
    }
}

TEST(ImageModes, OrderedMatricesAreIndexedColumnFirst)
{
    const ImageTables t = Tables();
    // Grey 128 (1027): white where the entry is at least -3, half of every 8 x 8 block.
    EXPECT_EQ(CountWhite(OrderedDither(t, Uniform(16, 8, 128), false, 128)), 64);
    // Grey 64 (513): white where the source entry is 48 or more, a quarter of each block.
    const QImage ord = OrderedDither(t, Uniform(8, 8, 64), false, 128);
    EXPECT_EQ(CountWhite(ord), 16);
    EXPECT_TRUE(Bit(ord, 0, 1));  // entry [0][1] = 48
    EXPECT_FALSE(Bit(ord, 1, 0)); // entry [1][0] = 32
    const QImage news = OrderedDither(t, Uniform(8, 8, 64), true, 128);
    EXPECT_EQ(CountWhite(news), 16);
    EXPECT_TRUE(Bit(news, 0, 6));  // clustered [0][6] = 49
    EXPECT_FALSE(Bit(news, 6, 0)); // clustered [6][0] = 42
    // Threshold 64 on grey 0: white where the entry reaches 512, as at grey 64 above.
    EXPECT_EQ(CountWhite(OrderedDither(t, Uniform(8, 8, 0), false, 64)), 16);
}

TEST(ImageModes, HacktoneRunsGrowWithTheValue)
{
    const ImageTables t = Tables();
    const QImage full = HacktoneImage(t, Uniform(3, 3, 255), 8);
    ASSERT_EQ(full.width(), 24);
    // Row 0: a run of 7 (2047 / 256) after the seeded error, then 8; rows shift by one bit.
    EXPECT_EQ(Bits(full), (QStringList{"111111111111111011111111", "011111111111111101111111",
                                      "001111111111111111111111"}));
    EXPECT_EQ(Bits(HacktoneImage(t, Ramp(), 8)),
              (QStringList{"00000000000000001111110011111111", "00000000000000000111111001111111",
                           "00000000000000000011111100111111", "00000000000000000001111110011111"}));
    EXPECT_EQ(Bits(HacktoneImage(t, Checker(), 8)),
              (QStringList{"00000000111111100000000011111111", "01111111100000000111111110000000",
                           "00000000001111111100000000111111", "00011111111000000001111111100000"}));
    // Grey images are read byte by byte, as their 32-bit twins.
    EXPECT_EQ(Bits(HacktoneImage(t, Gradient(), 4)), Bits(HacktoneImage(t, AsArgb(Gradient()), 4)));
    for (int n : {1, 17, 0, -8})
        EXPECT_TRUE(HacktoneImage(t, Ramp(), n).isNull()) << n;
}

// Hacktone written out plainly: k = v / unit bits from phase + N x on (none below N / 2), cut
// only at the row's end; the rest goes to the neighbours with the Stucki shares.
QImage LiteralHacktone(const ImageTables &t, const QImage &grey, int n)
{
    const int w = grey.width();
    QImage out(w * n, grey.height(), QImage::Format_MonoLSB);
    out.fill(0);
    const int unit = (n / 2 + 2047) / n;
    std::vector<std::vector<int16_t>> e(3, std::vector<int16_t>(size_t(w + 4), 0));
    SeedErrorRow(e[0].data(), w + 4);
    SeedErrorRow(e[1].data(), w + 4);
    auto add = [](int16_t &cell, int share) { cell = int16_t(cell + share); };
    for (int y = 0; y < grey.height(); ++y) {
        std::fill(e[2].begin(), e[2].end(), int16_t(0));
        for (int x = 0; x < w; ++x) {
            int16_t *c = e[0].data() + 2, *d = e[1].data() + 2, *f = e[2].data() + 2;
            int v = int16_t(t.gamma[grey.constScanLine(y)[x]] + c[x]);
            int k = v / unit;
            if (k < n / 2)
                k = 0;
            v = int16_t(v - unit * k);
            for (int b = y % n + n * x; b < y % n + n * x + k && b < w * n; ++b)
                out.scanLine(y)[b >> 3] |= uchar(1 << (b & 7));
            const int q = 8 * v / 42, h = q >> 1, r = q >> 2, s = q >> 3;
            add(c[x + 1], q), add(c[x + 2], h);
            add(d[x - 2], r), add(d[x - 1], h), add(d[x], q), add(d[x + 1], h), add(d[x + 2], r);
            add(f[x - 2], s), add(f[x - 1], r), add(f[x], h), add(f[x + 1], r), add(f[x + 2], s);
        }
        std::rotate(e.begin(), e.begin() + 1, e.end());
    }
    return out;
}

TEST(ImageModes, HacktoneRunsAreNotCutAtTheCellWidth)
{
    const ImageTables t = Tables();
    // Two white pixels at N = 16: the second carries the first one's rest and runs to the end.
    EXPECT_EQ(CountWhite(HacktoneImage(t, Uniform(2, 1, 255), 16)), 30);
    // Carried error pushes runs past N bits, into the next pixels' bits.
    const QImage stripes = Grey(12, 8, [](int x, int) { return x % 2 ? 0 : 255; });
    const QImage ramp = Grey(9, 5, [](int x, int y) { return (x * 31 + y * 57) % 256; });
    for (int n : {16, 8, 3, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Bits(HacktoneImage(t, stripes, n)), Bits(LiteralHacktone(t, stripes, n)));
        EXPECT_EQ(Bits(HacktoneImage(t, ramp, n)), Bits(LiteralHacktone(t, ramp, n)));
    }
}

TEST(ImageModes, HalftoneCellsAlternate)
{
    // Cells of 8 pixels at angle 0: the cell of the top-left pixel is even.
    QString error;
    const QImage mid = HalftoneImage(Uniform(32, 16, 128), 8.0f, 0.0f, &error);
    ASSERT_FALSE(mid.isNull());
    EXPECT_FALSE(Bit(mid, 4, 4)); // even cell centre: white only above 254
    EXPECT_TRUE(Bit(mid, 12, 4)); // odd cell: white above its coverage level (0 at the centre)
    EXPECT_TRUE(Bit(mid, 4, 12));
    EXPECT_FALSE(Bit(mid, 12, 12));
    const QImage light = HalftoneImage(Uniform(16, 16, 200), 8.0f, 0.0f);
    EXPECT_FALSE(Bit(light, 4, 4)); // the black centre of an even cell
    EXPECT_TRUE(Bit(light, 0, 0));  // its corner: 200 > 254 - 126
    // Every band of rows is written (7 rows: bands 0-1, 2-3, 4-6).
    EXPECT_EQ(CountWhite(HalftoneImage(Uniform(9, 7, 255), 3.5f, 30.0f)), 63);
    EXPECT_EQ(CountWhite(HalftoneImage(Uniform(9, 7, 0), 3.5f, 30.0f)), 0);
    EXPECT_EQ(Bits(HalftoneImage(Gradient(), 2.5f, 45.0f)),
              Bits(HalftoneImage(AsArgb(Gradient()), 2.5f, 45.0f)));

    for (float bad : {0.0f, std::nanf(""), -2.0f, INFINITY}) {
        error.clear();
        EXPECT_TRUE(HalftoneImage(Uniform(4, 4, 128), bad, 0.0f, &error).isNull()) << bad;
        EXPECT_EQ(error, "The halftone cell size must be above 0.");
    }
    // Cells so small that the image spans 2^24 of them are refused before any pixel.
    for (float tiny : {1e-8f, 1e-30f, 1e-6f}) {
        error.clear();
        EXPECT_TRUE(HalftoneImage(Uniform(16, 16, 128), tiny, 30.0f, &error).isNull()) << tiny;
        EXPECT_EQ(error, "The halftone cell size is too small for an image of this size.");
    }
    EXPECT_FALSE(HalftoneImage(Uniform(16, 16, 128), 1e-5f, 30.0f).isNull());
}

TEST(ImageModes, HalftoneCoverageEndsAtTheWholeCell)
{
    ImageTables t;
    InitImageTables(t, 1.0f);
    EXPECT_EQ(HalftoneCoverage()[0], 0.0f);
    EXPECT_EQ(HalftoneCoverage()[1023], 1.0f);
    EXPECT_EQ(HalftoneLevel()[1023], 127.0f);
    for (int i = 1; i < 1024; ++i)
        ASSERT_GE(HalftoneCoverage()[i], HalftoneCoverage()[i - 1]) << i;
    // The top-left pixel sits on the corner of an even cell: 128 > 254 - 127 is white.
    EXPECT_TRUE(Bit(HalftoneImage(Uniform(1, 1, 128), 4.0f, 0.0f), 0, 0));
    EXPECT_FALSE(Bit(HalftoneImage(Uniform(1, 1, 127), 4.0f, 0.0f), 0, 0));
}

TEST(ImageModes, HalftoneFollowsTheCellFormulaAtAnyAngle)
{
    // The per-pixel rule written out plainly, against the banded image of a rotated gradient.
    const QImage img = Grey(37, 23, [](int x, int y) { return (x * 7 + y * 11) % 256; });
    ImageTables t;
    InitImageTables(t, 1.0f);
    const float *level = HalftoneLevel();
    for (float angle : {0.0f, 22.5f, -60.0f, 135.0f}) {
        SCOPED_TRACE(angle);
        const float size = 3.7f;
        const QImage out = HalftoneImage(img, size, angle);
        XForm xf;
        XForm::Rotate(xf, angle * 0.017453292f);
        XForm::ScaleUniform(xf, 1.0f / size);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Point2 p = xf.Map(Point2(float(x), float(y)));
                auto offset = [](float u) { return 2.0f * fmodf(u, 1.0f) + (u < 0 ? 2.0f : 0.0f) - 1.0f; };
                auto floorOf = [](float u) { return u < 0 ? int(u) - 1 : int(u); };
                const float fu = offset(p.x), fv = offset(p.y);
                const int c = int(level[std::min(1023, int(sqrtf(fu * fu + fv * fv) * (1023.0f / sqrtf(2.0f))))]);
                const int threshold = (floorOf(p.x) + floorOf(p.y)) & 1 ? c : 254 - c;
                ASSERT_EQ(Bit(out, x, y), img.constScanLine(y)[x] > threshold) << x << "," << y;
            }
    }
}

TEST(ImageModes, SketchMatchesGaussianAdaptiveThreshold)
{
    // A photo-like gradient with ripples, and its OpenCV result with block 80/32|1 = 3 and 5
    // for the larger one, constant 16.
    for (QSize size : {QSize(96, 80), QSize(200, 170)}) {
        const QImage img = Grey(size.width(), size.height(), [](int x, int y) {
            return int(std::lround(127.5 + 60.0 * std::sin(x * 0.21) * std::cos(y * 0.13)
                                   + 0.3 * (x - y)));
        });
        cv::Mat mat;
        QSize matSize;
        QImageToMat(img, mat, matSize, false, false);
        cv::Mat expected;
        const int block = (std::min(size.width(), size.height()) / 32) | 1;
        cv::adaptiveThreshold(mat, expected, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY,
                              block, 16.0);
        const QImage out = SketchImage(img, 64);
        ASSERT_EQ(out.size(), size);
        int mismatches = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                mismatches += Bit(out, x, y) != (expected.at<uchar>(y, x) >= 128);
        EXPECT_EQ(mismatches, 0) << size.width();
        EXPECT_EQ(Bits(SketchImage(AsArgb(img), 64)), Bits(out));
    }
    // Tiny images take block 3 and do not trip OpenCV.
    EXPECT_EQ(SketchImage(Uniform(1, 1, 40), 64).size(), QSize(1, 1));
}

TEST(ImageModes, ApplyImageModeDispatchesAndEmptyImagesGiveNothing)
{
    const ImageTables t = Tables();
    const QImage src = Gradient();
    struct Case
    {
        int mode;
        QImage expected;
    } const cases[] = {
        {Dither_Threshold, ThresholdImage(src, 100, 255)},
        {Dither_3DSlice, ThresholdImage(src, 100, 255)},
        {Dither_Ordered, OrderedDither(t, src, false, 100)},
        {Dither_Newsprint, OrderedDither(t, src, true, 100)},
        {Dither_Atkinson, DitherAtkinson(t, src, 100)},
        {Dither_Dithered, DitherFloydSteinberg(t, src, 100)},
        {Dither_Stucki, DitherStucki(t, src, 100)},
        {Dither_Jarvis, DitherJarvis(t, src, 100)},
        {Dither_Sketch, SketchImage(src, 64)},
        {Dither_Hacktone, HacktoneImage(t, src, 8)},
        {Dither_Grayscale, src},
        {Dither_DotMode, src},
        {Dither_Halftone, QImage()},
        {13, QImage()},
        {-1, QImage()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const QImage got = ApplyImageMode(t, src, c.mode, 100);
        EXPECT_EQ(got.isNull(), c.expected.isNull());
        EXPECT_EQ(got, c.expected);
    }

    const QImage white = Uniform(8, 8, 255), black = Uniform(8, 8, 0);
    for (int mode = 0; mode < Dither_Count; ++mode) {
        SCOPED_TRACE(mode);
        if (mode != Dither_Sketch && mode != Dither_Halftone && mode != Dither_Grayscale
            && mode != Dither_DotMode && mode != Dither_Hacktone) {
            EXPECT_EQ(CountWhite(ApplyImageMode(t, white, mode, 128)), 64);
        }
        for (const QImage &empty : {QImage(), QImage(0, 5, QImage::Format_Grayscale8),
                                    QImage(4, 0, QImage::Format_ARGB32)})
            EXPECT_TRUE(ApplyImageMode(t, empty, mode, 128).isNull());
    }
    for (int mode : {Dither_Threshold, Dither_Ordered, Dither_Newsprint})
        EXPECT_EQ(CountWhite(ApplyImageMode(t, black, mode, 128)), 0) << mode;
    EXPECT_EQ(CountWhite(HalftoneImage(black, 4.0f, 15.0f)), 0);
    EXPECT_EQ(CountWhite(HalftoneImage(white, 4.0f, 15.0f)), 64);
    EXPECT_TRUE(HalftoneImage(QImage(), 4.0f, 0.0f).isNull());
    EXPECT_TRUE(SketchImage(QImage(0, 0, QImage::Format_Grayscale8), 64).isNull());
}
