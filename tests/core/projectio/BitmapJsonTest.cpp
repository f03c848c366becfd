/*
 * Writes a bitmap shape to a JSON object, reads it back through the same project and compares
 * image, layer, size, adjustments and placement. The same object is then given image data that
 * cannot be decoded and read once more.
 */
#include "ShapeJsonSupport.h"

#include "core/shapes/BitmapShape.h"
#include "tests/core/shapes/BitmapTestSupport.h"

#include <memory>

namespace {

using BitmapJsonTest = ShapeXmlTest;

TEST_F(BitmapJsonTest, ImageAndAdjustmentsReadBack)
{
    BitmapEnvironment env(false);
    // Grey columns of 0, 60, 120 and 180, so the pixel at x = 3 checked below has to be 180.
    QImage image(4, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, qRgb(x * 60, x * 60, x * 60));
    }
    BitmapShape b;
    b.cutSetting = CutSettingForLayer(3, true);
    ASSERT_TRUE(b.SetImage(image, false, false, false));
    b.halfWidth = 20.0f;
    b.halfHeight = 15.0f;
    b.gamma = 1.5f;
    b.contrast = -10.0f;
    b.enhanceRadius = 3;
    // No such file exists, so the image read back can come from the "Data" member alone.
    b.sourcePath = QStringLiteral("/nowhere/grey.png");
    b.xform = XForm(1, 0, 0, 1, 5, 6);

    Project &p = *env.project;
    QJsonObject obj;
    ASSERT_TRUE(p.WriteShapeJson(&b, 2, obj));
    EXPECT_FALSE(obj.value("Data").toString().isEmpty());
    std::unique_ptr<Shape> back(p.ReadShapeJson(obj, nullptr));
    ASSERT_TRUE(back);
    auto *r = static_cast<BitmapShape *>(back.get());
    EXPECT_TRUE(p.loadWarnings.isEmpty()) << p.loadWarnings.join('\n').toStdString();
    ASSERT_NE(r->sourceImage, nullptr);
    EXPECT_EQ(r->sourceImage->size(), QSize(4, 3));
    EXPECT_EQ(qGray(r->sourceImage->pixel(3, 1)), 180);
    EXPECT_EQ(r->LayerOf()->index, 3);
    EXPECT_EQ(r->cutSetting, CutSettingForLayer(3, true));
    EXPECT_EQ(r->halfWidth, 20.0f);
    EXPECT_EQ(r->halfHeight, 15.0f);
    EXPECT_EQ(r->gamma, 1.5f);
    EXPECT_EQ(r->contrast, -10.0f);
    EXPECT_EQ(r->enhanceRadius, 3);
    EXPECT_EQ(r->sourcePath, b.sourcePath);
    EXPECT_EQ(r->xform, b.xform);

    // Data that decode to no image leave a warning, not a crash.
    obj.insert("Data", QStringLiteral("bm90IGFuIGltYWdl"));
    std::unique_ptr<Shape> broken(p.ReadShapeJson(obj, nullptr));
    EXPECT_TRUE(broken);
    // The list was empty after the first read, so this one warning belongs to the broken data.
    EXPECT_EQ(p.loadWarnings.size(), 1);
}

} // namespace
