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
