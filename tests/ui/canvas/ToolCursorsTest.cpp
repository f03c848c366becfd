#include "CanvasFixture.h"

#include "ui/canvas/tools/ToolCursors.h"

#include <gtest/gtest.h>

// Every tool cursor comes from its compiled-in image, with its hot spot; the dark variant
// is the image inverted.
TEST(ToolCursors, ImagesLoadWithTheirHotSpotsAndDarkVariants)
{
    CanvasEnvironment env;
    for (int slot = 0; slot < 13; ++slot) {
        SCOPED_TRACE(slot);
        env.prefs.DarkBackground = false;
        const QCursor light = ToolCursor(slot);
        ASSERT_EQ(light.shape(), Qt::BitmapCursor);
        EXPECT_FALSE(light.pixmap().isNull());
        env.prefs.DarkBackground = true;
        const QCursor dark = ToolCursor(slot);
        const QImage a = light.pixmap().toImage(), b = dark.pixmap().toImage();
        ASSERT_EQ(a.size(), b.size());
        EXPECT_NE(a, b);
        EXPECT_EQ(light.hotSpot(), dark.hotSpot());
    }
    EXPECT_EQ(ToolCursor(8).hotSpot(), QPoint(16, 10));
    EXPECT_EQ(ToolCursor(9).hotSpot(), QPoint(2, 2));
    EXPECT_EQ(ToolCursor(13).shape(), Qt::IBeamCursor);
    EXPECT_EQ(ToolCursor(14).shape(), Qt::ArrowCursor);
}

// Each cursor image is black lines with a white outline, so it shows on light and dark
// canvases alike, and its hot spot lies inside it.
TEST(ToolCursors, ImagesCarryBlackLinesInAWhiteOutline)
{
    CanvasEnvironment env;
    env.prefs.DarkBackground = false;
    for (int slot = 0; slot < 13; ++slot) {
        SCOPED_TRACE(slot);
        const QCursor cursor = ToolCursor(slot);
        const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_TRUE(image.rect().contains(cursor.hotSpot()));
        EXPECT_EQ(image.size(), slot == 8 ? QSize(33, 21) : QSize(17, 17));
        int black = 0, white = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) < 250)
                    continue;
                if (qGray(p) < 40)
                    ++black;
                else if (qGray(p) > 215)
                    ++white;
            }
        EXPECT_GE(black, 10);
        EXPECT_GE(white, 10);
    }
}
