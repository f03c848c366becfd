#include "geometry/raster/JobThumbnail.h"

#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/RectShape.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// The bounding box of the non-white pixels.
QRect InkBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                box |= QRect(x, y, 1, 1);
    return box;
}

// A wide rectangle fills the image's width, centred; the mirror preference flips the
// drawing; an empty list gives a white picture; the project stores it as a 256 x 256 PNG.
TEST(JobThumbnail, FitsCentresAndMirrors)
{
    LayerTables tables;
    tables.Build();
    LayerTables::SetCurrent(&tables);
    Prefs prefs;
    Prefs *old = Prefs::Singleton();
    Prefs::SetSingleton(&prefs);

    auto *wide = new RectShape;
    wide->cutSetting = CutSettingForLayer(0, false);
    wide->halfWidth = 50;
    wide->halfHeight = 10;
    wide->xform = XForm(1, 0, 0, 1, 200, 300);
    auto *dot = new RectShape; // marks the left end
    dot->cutSetting = CutSettingForLayer(1, false);
    dot->halfWidth = dot->halfHeight = 2;
    dot->xform = XForm(1, 0, 0, 1, 152, 300);
    Project project;
    project.AddShape(wide, true);
    project.AddShape(dot, true);

    JobThumbnail thumb;
    thumb.SetSize(100, 100);
    thumb.SetShapes({wide, dot});
    thumb.Render(false, true);
    const QRect box = InkBox(thumb.Image());
    EXPECT_EQ(thumb.Image().size(), QSize(100, 100));
    EXPECT_LE(box.left(), 1);
    EXPECT_GE(box.right(), 98);
    EXPECT_NEAR(box.center().y(), 50, 1);
    EXPECT_NEAR(box.height(), 20, 2);
    // Ink in columns [from, from + 6).
    auto ink = [&thumb](int from) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = from; x < from + 6; ++x)
                n += thumb.Image().pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    EXPECT_GT(ink(0), ink(94));

    prefs.MirrorX = true;
    thumb.Render(false, true);
    EXPECT_LT(ink(0), ink(94)); // the marked end is now on the right

    project.BuildThumbnail(RenderProjectThumbnail);
    const QImage stored = QImage::fromData(project.thumbnail, "PNG");
    EXPECT_EQ(stored.size(), QSize(256, 256));
    EXPECT_FALSE(InkBox(stored).isEmpty());

    Project empty;
    empty.BuildThumbnail(RenderProjectThumbnail);
    const QImage white = QImage::fromData(empty.thumbnail, "PNG");
    EXPECT_EQ(white.size(), QSize(256, 256));
    EXPECT_TRUE(InkBox(white).isEmpty());

    Prefs::SetSingleton(old);
    LayerTables::SetCurrent(nullptr);
}

// Palette reduction for controller previews: colours cut to 4 bits a channel, numbered in
// order of first appearance, white at its own index; a second image maps onto that palette.
TEST(JobThumbnail, ReducesColoursAndMapsOntoAPalette)
{
    JobThumbnail thumb;
    thumb.SetSize(4, 2);
    QImage &img = thumb.image;
    img.fill(Qt::white);
    img.setPixel(1, 0, qRgb(0x12, 0x34, 0x56));
    img.setPixel(2, 0, qRgb(0x1F, 0x3F, 0x5F)); // same colour after the cut
    img.setPixel(0, 1, qRgb(0xFF, 0x00, 0x00));
    EXPECT_EQ(thumb.ReduceColours(127), 2);
    const QVector<QRgb> palette = thumb.Image().colorTable();
    ASSERT_EQ(palette.size(), 128);
    EXPECT_EQ(palette[0], 0xFF103050u);
    EXPECT_EQ(palette[1], 0xFFF00000u);
    EXPECT_EQ(palette[5], 0xFFF0F0F0u);   // padding
    EXPECT_EQ(palette[127], 0xFFF0F0F0u); // white
    EXPECT_EQ(thumb.Image().pixelIndex(0, 0), 127);
    EXPECT_EQ(thumb.Image().pixelIndex(1, 0), 0);
    EXPECT_EQ(thumb.Image().pixelIndex(2, 0), 0);
    EXPECT_EQ(thumb.Image().pixelIndex(0, 1), 1);

    JobThumbnail other;
    other.SetSize(2, 1);
    other.image.setPixel(0, 0, qRgb(0xF5, 0x01, 0x02)); // red after the cut
    other.image.setPixel(1, 0, qRgb(0x00, 0xFF, 0x00)); // not in the palette
    other.MapToPalette(palette, 127);
    EXPECT_EQ(other.Image().pixelIndex(0, 0), 1);
    EXPECT_EQ(other.Image().pixelIndex(1, 0), 0);

    // Monochrome: set bits are light.
    JobThumbnail mono;
    mono.SetSize(8, 1);
    mono.image.fill(Qt::white);
    mono.image.setPixel(3, 0, qRgb(0, 0, 0));
    mono.ToMonochrome();
    ASSERT_EQ(mono.Image().format(), QImage::Format_MonoLSB);
    EXPECT_EQ(mono.Image().pixelIndex(0, 0), 1);
    EXPECT_EQ(mono.Image().pixelIndex(3, 0), 0);
}

} // namespace
