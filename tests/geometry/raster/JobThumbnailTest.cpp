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

} // namespace
