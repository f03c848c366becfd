// The output orientation chooser: one exclusive choice, pictures mirrored then turned.
#include "ui/machine/PortraitToLandscapeChooser.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The red origin mark of the portrait picture: which quarter of the image holds it.
QPoint RedQuarter(const QImage &img)
{
    // The result is a pair (column, row) taken from the average position of all red pixels, so a
    // few stray pixels or soft edges do not change it. Column 0 is left, row 0 is top.
    qint64 sx = 0, sy = 0, n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 180 && qGreen(p) < 100 && qBlue(p) < 100) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // Without a red pixel there is no average to divide for. (-1, -1) equals no real quarter, so a
    // blank or wrongly coloured picture fails each comparison.
    if (n == 0)
        return QPoint(-1, -1);
    return QPoint(sx / n < img.width() / 2 ? 0 : 1, sy / n < img.height() / 2 ? 0 : 1);
}

// Renders the icon at the button's own icon size, so the test judges the picture as the button
// shows it.
QImage IconImage(QPushButton *b)
{
    return b->icon().pixmap(b->iconSize()).toImage();
}

} // namespace

TEST(PortraitToLandscapeChooser, ButtonsShowPicturesMirroredThenTurned)
{
    const QImage source(QStringLiteral(":/res/graphics/PortraitOrientation.png"));
    ASSERT_FALSE(source.isNull());
    ASSERT_EQ(RedQuarter(source), QPoint(0, 0)); // the mark stands top left

    // Each turn applies to the already mirrored picture. With mirrorY the mark goes from (0, 0) to
    // (0, 1); turning that clockwise brings bottom left to top left, (0, 0), and counter-clockwise
    // to bottom right, (1, 1).
    const struct { bool mx, my; QPoint orig, cw, ccw; } rows[] = {
        // clockwise takes top left to top right, counter-clockwise to bottom left
        {false, false, {0, 0}, {1, 0}, {0, 1}},
        {false, true, {0, 1}, {0, 0}, {1, 1}},
        {true, false, {1, 0}, {1, 1}, {0, 0}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(QStringLiteral("mirror %1 %2").arg(r.mx).arg(r.my).toStdString());
        PortraitToLandscapeChooser dlg;
        dlg.mirrorX = r.mx;
        dlg.mirrorY = r.my;
        dlg.show();
        EXPECT_EQ(RedQuarter(IconImage(dlg.pbOrig)), r.orig);
        EXPECT_EQ(RedQuarter(IconImage(dlg.pbCW)), r.cw);
        EXPECT_EQ(RedQuarter(IconImage(dlg.pbCCW)), r.ccw);
        EXPECT_EQ(dlg.pbOrig->iconSize(), source.size());
        // A quarter turn swaps width and height, so the icon size must be swapped too or the
        // picture would be squeezed.
        EXPECT_EQ(dlg.pbCW->iconSize(), source.size().transposed());
        EXPECT_TRUE(dlg.pbOrig->text().isEmpty());
        EXPECT_EQ(dlg.pbOrig->toolTip(), QStringLiteral("Original"));
        EXPECT_EQ(dlg.pbCW->toolTip(), QStringLiteral("Clockwise 90"));
        EXPECT_EQ(dlg.pbCCW->toolTip(), QStringLiteral("Counter-Clockwise 90"));
        dlg.hide();
        dlg.show(); // a second show keeps the tooltips
        EXPECT_EQ(dlg.pbCW->toolTip(), QStringLiteral("Clockwise 90"));
    }
}

TEST(PortraitToLandscapeChooser, OneButtonStaysCheckedAndGivesTheTurn)
{
    PortraitToLandscapeChooser dlg;
    // turn is 1 for clockwise, -1 for counter-clockwise and 0 for the original. Set before show(),
    // it selects the button checked at the start.
    dlg.turn = 1;
    dlg.show();
    EXPECT_TRUE(dlg.pbCW->isChecked());
    EXPECT_FALSE(dlg.pbOrig->isChecked());
    QTest::mouseClick(dlg.pbCW, Qt::LeftButton); // already checked: stays
    EXPECT_TRUE(dlg.pbCW->isChecked());
    EXPECT_EQ(dlg.turn, 1);
    QTest::mouseClick(dlg.pbCCW, Qt::LeftButton);
    EXPECT_EQ(dlg.turn, -1);
    EXPECT_TRUE(dlg.pbCCW->isChecked());
    EXPECT_FALSE(dlg.pbCW->isChecked());
    EXPECT_FALSE(dlg.pbOrig->isChecked());
    QTest::mouseClick(dlg.pbOrig, Qt::LeftButton);
    EXPECT_EQ(dlg.turn, 0);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Choose Orientation"));
}
