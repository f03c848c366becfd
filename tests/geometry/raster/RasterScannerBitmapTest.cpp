/*
 * Sends small grey images through the raster scanner and checks the runs it writes: where they
 * start and end in mm, their power and their flags. A test that scans sets up the layer, adds an
 * image and then scans, in that order, because the scan reads the bitmap held by the fixture and
 * the bitmap points at the fixture's layer. The distance and processed-picture tests call the
 * scanner's helpers directly instead of scanning.
 */
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/RasterScanner.h"
#include "tests/core/shapes/BitmapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The bitmap keeps a plain pointer to layer, so member order matters: layer is declared before
// bitmap and is therefore destroyed after it. Fields of layer changed after Add still count in the
// next Scan.
struct ImageLayer
{
    explicit ImageLayer(int mode, bool passThrough = false)
    {
        layer.Primary().type = CutType_Image;
        layer.ditherMode = mode;
        layer.passThrough = passThrough;
        layer.dpi = 254.0f;
    }
    // A bitmap of the image at 1 pixel per mm, centred on the origin.
    BitmapShape *Add(const QImage &image)
    {
        bitmap = std::make_unique<BitmapShape>();
        EXPECT_TRUE(bitmap->SetImage(image, false, false, false));
        bitmap->cutSetting = &layer;
        return bitmap.get();
    }
    // Needs an earlier Add. The path returned belongs to out and is freed by the next Scan, so a
    // test must not keep using an older pointer.
    PathShape *Scan(float angle, float interval, bool bidir = false)
    {
        scanner.Scan({bitmap.get()}, angle, interval, 0.0f, bidir, false, 0.0f);
        out.reset(scanner.TakeOutput());
        return out.get();
    }
    BitmapEnvironment env{false, false};
    CutSetting layer;
    std::unique_ptr<BitmapShape> bitmap;
    RasterScanner scanner;
    std::unique_ptr<PathShape> out;
};

// Row r burns pixels 0 .. r (black), the rest white.
QImage Staircase(int n)
{
    // No two rows are alike (for n = 4 they hold 1, 2, 3 and 4 black pixels), so a flipped or
    // shifted row shows in the result.
    QImage img = Grey(n, n, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x <= y; ++x)
            img.scanLine(y)[x] = 0;
    return img;
}

} // namespace

TEST(RasterScannerBitmap, PassThroughScansPixelRowsAtTheNearestQuarterTurn)
{
    ImageLayer f(Dither_Threshold, true);
    f.Add(Staircase(4));
    // The angle snaps to 0 and the 0.3 mm interval gives way to the image's 1 mm rows: four lines,
    // where 0.3 mm would give about 13 over the same height.
    PathShape *out = f.Scan(37.0f, 0.3f);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->scanAngle, 0.0f);
    ASSERT_EQ(out->prims.size(), 4);
    // One line per pixel row; runs centred by (width + 1) x pitch / 2 = 2.5.
    for (int r = 0; r < 4; ++r) {
        const Prim &p = out->prims[r];
        EXPECT_FLOAT_EQ(out->verts[p.start].pos.x, -2.5f) << r;
        // Row 0 ends at -1.5, one pixel long, and row 3 at 1.5, four pixels long.
        EXPECT_FLOAT_EQ(out->verts[p.end].pos.x, float(r) - 1.5f) << r;
        EXPECT_FLOAT_EQ(out->verts[p.start].pos.y, -1.5f + float(r)) << r;
        EXPECT_EQ(out->verts[p.start].flag, 1);
    }
}

TEST(RasterScannerBitmap, GrayscaleRunsCarryTheirPower)
{
    ImageLayer f(Dither_Grayscale);
    f.layer.Primary().minPower = 10.0f;
    QImage img = Grey(4, 4, 127);
    f.Add(img);
    PathShape *out = f.Scan(0.0f, 0.1f);
    ASSERT_TRUE(out);
    ASSERT_GT(out->prims.size(), 0);
    // 4 mm at 0.1 mm gives about 40 lines, so asking for more than 30 at exactly half power leaves
    // room for other values at the borders.
    int full = 0;
    for (int i = 0; i < out->prims.size(); ++i) {
        const Prim &p = out->prims[i];
        const float power = out->verts[p.start].out.x;
        EXPECT_GT(power, 0.0f);
        EXPECT_LE(power, 1.0f);
        if (std::fabs(power - 127.0f / 254.0f) < 1e-4f)
            ++full;
    }
    EXPECT_GT(full, 30); // the inner rows run at (254 - 127) / 254
}

TEST(RasterScannerBitmap, DotModeWritesOneFlaggedPointPerLine)
{
    ImageLayer f(Dither_DotMode, true);
    f.layer.Primary().minPower = 0.0f; // white stays white (else it burns at 254)
    QImage img = Grey(3, 2, 255);
    img.scanLine(0)[0] = 0;
    img.scanLine(0)[2] = 100;
    img.scanLine(1)[1] = 200;
    f.Add(img);
    PathShape *out = f.Scan(0.0f, 1.0f);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->prims.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out->prims[i].start, out->prims[i].end);
    // The flag marks the first point of a line: row 0 gives the points of pixels 0 and 2, row 1
    // only that of pixel 1.
    EXPECT_EQ(out->verts[0].flag, 1);
    EXPECT_EQ(out->verts[1].flag, 0);
    EXPECT_EQ(out->verts[2].flag, 1);
    EXPECT_FLOAT_EQ(out->verts[0].out.x, 1.0f);
    EXPECT_NEAR(out->verts[1].out.x, (254.0f - 100.0f) / 254.0f, 1e-5);
}

TEST(RasterScannerBitmap, HugeResampledImagesAddNothing)
{
    ImageLayer f(Dither_Threshold);
    f.Add(Staircase(4));
    // 4 mm at 0.0001 mm is 40000 pixels a side, 1.6e9 in all against 2^29 = 5.4e8. The scan still
    // hands back a path, but one without runs.
    PathShape *out = f.Scan(10.0f, 0.0001f); // 2^29 pixels and more
    ASSERT_TRUE(out);
    EXPECT_EQ(out->prims.size(), 0);
}

TEST(RasterScannerBitmap, NearestWhiteDistance)
{
    QImage mono(20, 20, QImage::Format_MonoLSB);
    mono.fill(0);
    // MonoLSB keeps the leftmost pixel in the lowest bit: x = 13 is bit 5 of byte 1.
    auto set = [&](int x, int y) { mono.scanLine(y)[x >> 3] |= uchar(1u << (x & 7)); };
    set(13, 14);
    EXPECT_EQ(RasterScanner::NearestWhiteDistance(mono, 10, 10, 8), 5);
    // The search window runs past the image's corner here, and what lies outside does not count as
    // white.
    EXPECT_EQ(RasterScanner::NearestWhiteDistance(mono, 0, 0, 8), 8); // none within reach
    EXPECT_EQ(RasterScanner::NearestWhiteDistance(mono, 10, 10, 1), 1);
}

TEST(RasterScannerBitmap, ProcessedBitmapIsTheEngravedPattern)
{
    ImageLayer f(Dither_Threshold, true);
    f.layer.Primary().interval = 1.0f;
    f.Add(Staircase(4));
    QImage processed;
    f.scanner.RenderProcessedBitmap(f.bitmap.get(), processed);
    ASSERT_EQ(processed.size(), QSize(4, 4));
    // Mirrored vertically without the Y mirror: row 0 of the result is the image's last.
    const QImage mono = processed.convertToFormat(QImage::Format_Grayscale8);
    // Result row 0 is the fully black image row 3; result row 3 is image row 0, where only pixel 0
    // is black.
    EXPECT_EQ(mono.pixelColor(3, 0).value(), 0);
    EXPECT_EQ(mono.pixelColor(1, 3).value(), 255);
}

TEST(RasterScannerBitmap, HalftoneCellsTooSmallForTheImageAreRefusedWithTheirMessage)
{
    ImageLayer f(Dither_Halftone);
    f.layer.halftoneAngle = 0.0f;
    f.Add(Staircase(8));
    f.layer.cellsPerInch = 100.0f; // 0.254 mm cells over 1 mm rows
    PathShape *out = f.Scan(0.0f, 1.0f);
    ASSERT_TRUE(out);
    // Checked before the refusal below, so the message there must come from the second scan.
    EXPECT_TRUE(f.scanner.lastError.isEmpty());
    EXPECT_GT(out->prims.size(), 0);
    f.layer.cellsPerInch = 1e10f; // cells of 2.5e-9 pixels
    out = f.Scan(0.0f, 1.0f);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->prims.size(), 0);
    EXPECT_EQ(f.scanner.lastError, "The halftone cell size is too small for an image of this size.");
}
