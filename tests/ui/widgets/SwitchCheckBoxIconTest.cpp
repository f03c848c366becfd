/*
 * Draws the switch icon in both states at 16 by 16 pixels and samples single pixels for
 * transparency, pill colour and knob side.
 */
#include "ui/widgets/SwitchCheckBoxIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>

TEST(SwitchCheckBoxIcon, OnAndOffAreDifferentSixteenPixelSwitches)
{
    // ARGB32 gives both images one pixel format, so that they compare and their alpha reads alike.
    const QImage on = SwitchCheckBoxIcon(true).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage off = SwitchCheckBoxIcon(false).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(on.size(), QSize(16, 16));
    ASSERT_EQ(off.size(), QSize(16, 16));
    EXPECT_NE(on, off);
    for (const QImage *image : {&on, &off}) {
        EXPECT_EQ(qAlpha(image->pixel(0, 0)), 0) << "the corner of the switch is not transparent";
        EXPECT_GT(qAlpha(image->pixel(8, 8)), 0) << "nothing was drawn";
    }
    // A white knob on the right of a green pill for on, on the left of a red one for off.
    const QColor onBody = on.pixelColor(2, 8), onKnob = on.pixelColor(12, 8);
    // The samples mirror each other: the body is read on the side away from the knob, so a knob on
    // the wrong side fails the colour checks.
    const QColor offBody = off.pixelColor(13, 8), offKnob = off.pixelColor(3, 8);
    EXPECT_GT(onBody.green(), onBody.red() + 50);
    EXPECT_GT(offBody.red(), offBody.green() + 50);
    for (const QColor &knob : {onKnob, offKnob})
        EXPECT_GT(std::min({knob.red(), knob.green(), knob.blue()}), 200);
}
