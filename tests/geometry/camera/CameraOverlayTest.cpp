// The overlay pictures' plans: the overhead frame's density and crop, and the head camera's
// mosaic layout, positions and feathered frames.
#include "geometry/camera/CameraOverlay.h"

#include <QImage>

#include <gtest/gtest.h>

TEST(CameraOverlay, OverheadFrameTakesTheBedsDensityAndIsCroppedNotEnlarged)
{
    EXPECT_EQ(OverheadDotsPerMetre(2592, 1.0f), 5800);
    // 2592 pixels at 5800 per metre are 446.9 mm; a 400 mm bed crops 136 pixels off each side.
    cv::Mat frame(1944, 2592, CV_8UC1, cv::Scalar(128));
    frame.col(135).setTo(cv::Scalar(0));
    frame.col(136).setTo(cv::Scalar(255));
    const QImage cropped = OverheadOverlayImage(frame, nullptr, 1.0f, false, 400.0f, 1000.0f);
    ASSERT_EQ(cropped.width(), 2320);
    EXPECT_EQ(cropped.height(), 1944) << "a bed larger than the picture leaves it whole";
    EXPECT_EQ(cropped.dotsPerMeterX(), 5800);
    EXPECT_EQ(qGray(cropped.pixel(0, 10)), 255) << "the crop starts after 136 pixels";
    const QImage whole = OverheadOverlayImage(frame, nullptr, 1.0f, true, 500.0f, 400.0f);
    EXPECT_EQ(whole.size(), QSize(2592, 1944));
    EXPECT_EQ(whole.format(), QImage::Format_RGB32);
    // A perspective that moves everything 10 pixels right, zero outside the source.
    const cv::Mat shift = (cv::Mat_<double>(3, 3) << 1, 0, 10, 0, 1, 0, 0, 0, 1);
    const QImage warped = OverheadOverlayImage(frame, &shift, 1.0f, false, 500.0f, 400.0f);
    EXPECT_EQ(qGray(warped.pixel(5, 5)), 0);
    EXPECT_EQ(qGray(warped.pixel(145, 5)), 0);
    EXPECT_EQ(qGray(warped.pixel(146, 5)), 255);
    EXPECT_TRUE(OverheadOverlayImage(cv::Mat(), nullptr, 1.0f, false, 400, 300).isNull());
}

TEST(CameraOverlay, HeadMosaicLayoutPositionsAndFeathering)
{
    const struct
    {
        Rect2 region;
        float density;
        QSize canvas;
    } sizes[] = {
        {{0, 0, 750, 500}, 16.0f, {12000, 8000}},
        {{0, 0, 751, 500}, 8.0f, {6008, 4000}},
        {{0, 0, 100, 1001}, 4.0f, {400, 4004}},
    };
    for (const auto &s : sizes) {
        HeadCameraMosaic m;
        m.workWidth = 2000;
        m.workHeight = 2000;
        m.resolution = Point2(10, 10);
        m.Layout(s.region, 16.0f);
        EXPECT_EQ(m.density, s.density) << s.region.width;
        EXPECT_EQ(m.canvas.size(), s.canvas) << s.region.width;
    }

    // A field of 100 x 80 mm over 300 x 200 mm: steps of 75 x 60, 4 x 4 positions, serpentine.
    HeadCameraMosaic m;
    m.resolution = Point2(1000, 800);
    m.scale = Point2(10, 10);
    m.offset = Point2(0, 0);
    m.workWidth = 310;
    m.workHeight = 220;
    m.Layout(Rect2(0, 0, 300, 200), 16.0f);
    EXPECT_EQ(m.step, Point2(75, 60));
    EXPECT_EQ(m.columns, 4.0f);
    EXPECT_EQ(m.rows, 4.0f);
    const QVector<MosaicPosition> p = m.Positions();
    ASSERT_EQ(p.size(), 16);
    EXPECT_EQ(p[0].x, 37.5f);
    EXPECT_EQ(p[3].x, 262.5f);
    EXPECT_EQ(p[4].x, 262.5f) << "odd rows run back";
    EXPECT_EQ(p[4].row, 1);
    EXPECT_EQ(p[0].y, 170.0f) << "without the Y mirror the first row is the far one";
    EXPECT_EQ(p[12].y, 0.0f) << "clamped to the work area";
    EXPECT_EQ(p[7].x, 37.5f);

    // A frame's left edge and top fade in; the rest is painted as it is.
    QImage frame(80, 80, QImage::Format_ARGB32);
    frame.fill(qRgba(0, 0, 255, 255));
    m.AddFrame(frame, Point2(p[5].x, p[5].y), true, false);
    const QImage &c = m.canvas;
    // p[5] is column 2 of row 1: its field centre lies at (187.5, 110) mm.
    const QPoint middle(int(187.5 * 16), int((200 - 110) * 16));
    EXPECT_EQ(qAlpha(c.pixel(middle)), 255);
    EXPECT_EQ(qBlue(c.pixel(middle)), 255);
    const QPoint rightEdge(middle.x() + 50 * 16 - 3, middle.y());
    EXPECT_LT(qAlpha(c.pixel(rightEdge)), 40) << "feathered from the right when running right to left";
    const QPoint topEdge(middle.x(), middle.y() - 40 * 16 + 3);
    EXPECT_LT(qAlpha(c.pixel(topEdge)), 40);
    EXPECT_EQ(qAlpha(c.pixel(5, 5)), 0) << "untouched canvas stays clear";
}
