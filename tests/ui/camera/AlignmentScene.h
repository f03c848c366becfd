#pragma once

// The bed with the cut alignment pattern, seen by an overhead camera from a known pose: a
// bed picture in millimetres warped by a known homography into the camera's frame.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace kxtest {

struct AlignmentScene
{
    double bedWidth = 600, bedHeight = 400; // mm
    double pixelsPerMm = 2;                 // of the bed picture
    double scale = 1;                       // the pattern's
    int frameWidth = 1280, frameHeight = 960;
    // Where the bed's corners (back left, back right, front right, front left) appear in
    // the frame: the camera's pose.
    QPointF corners[4] = {{250, 180}, {1040, 150}, {1090, 760}, {200, 800}};
    // Bed points marked with a red dot, to find again in the overlay.
    std::vector<QPointF> dots = {{120, 300}, {480, 90}, {300, 200}};
    double dotRadius = 4; // mm

    // Bed millimetres (y towards the back) to the bed picture's pixels (row 0 at the back).
    QPointF BedPixel(const QPointF &mm) const
    {
        return {mm.x() * pixelsPerMm, (bedHeight - mm.y()) * pixelsPerMm};
    }
    // The pattern's mark k (0 to 3) on the bed, in mm.
    QPointF Mark(int k) const
    {
        static const double offsets[4][2] = {{-90, 90}, {90, 90}, {90, -90}, {-90, -90}};
        return {bedWidth / 2 + scale * offsets[k][0], bedHeight / 2 + scale * offsets[k][1]};
    }
    // Bed picture pixels to frame pixels.
    cv::Mat BedToFrame() const
    {
        const cv::Point2f src[4] = {{0, 0},
                                    {float(bedWidth * pixelsPerMm), 0},
                                    {float(bedWidth * pixelsPerMm), float(bedHeight * pixelsPerMm)},
                                    {0, float(bedHeight * pixelsPerMm)}};
        cv::Point2f dst[4];
        for (int k = 0; k < 4; ++k)
            dst[k] = cv::Point2f(float(corners[k].x()), float(corners[k].y()));
        return cv::getPerspectiveTransform(src, dst);
    }
    // A bed point (mm) as the camera sees it, in frame pixels.
    QPointF InFrame(const QPointF &mm) const
    {
        const QPointF b = BedPixel(mm);
        const cv::Mat h = BedToFrame();
        const double x = h.at<double>(0, 0) * b.x() + h.at<double>(0, 1) * b.y() + h.at<double>(0, 2);
        const double y = h.at<double>(1, 0) * b.x() + h.at<double>(1, 1) * b.y() + h.at<double>(1, 2);
        const double w = h.at<double>(2, 0) * b.x() + h.at<double>(2, 1) * b.y() + h.at<double>(2, 2);
        return {x / w, y / w};
    }

    QImage Bed() const
    {
        const double k = pixelsPerMm;
        QImage bed(int(bedWidth * k), int(bedHeight * k), QImage::Format_RGB32);
        bed.fill(qRgb(225, 215, 190));
        QPainter p(&bed);
        p.setRenderHint(QPainter::Antialiasing);
        for (int m = 0; m < 4; ++m) {
            const QPointF c = BedPixel(Mark(m));
            const double r = 10.5 * scale * k;
            p.setPen(QPen(QColor(40, 30, 20), 0.8 * k));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, r, r);
            p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 30, 20));
            const double q = 7.5 * scale * k;
            const QRectF disc(c.x() - q, c.y() - q, 2 * q, 2 * q);
            p.drawPie(disc, 0, 90 * 16);       // upper right
            p.drawPie(disc, 180 * 16, 90 * 16); // lower left
        }
        p.setBrush(QColor(230, 20, 20));
        for (const QPointF &d : dots)
            p.drawEllipse(BedPixel(d), dotRadius * k, dotRadius * k);
        return bed;
    }

    // What the camera delivers: the bed warped into the frame over a dark surround.
    QImage Frame() const
    {
        const QImage bed = Bed().convertToFormat(QImage::Format_RGB32);
        const cv::Mat in(bed.height(), bed.width(), CV_8UC4, const_cast<uchar *>(bed.constBits()),
                         size_t(bed.bytesPerLine()));
        cv::Mat out;
        cv::warpPerspective(in, out, BedToFrame(), cv::Size(frameWidth, frameHeight), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar(40, 40, 40, 255));
        QImage frame(frameWidth, frameHeight, QImage::Format_RGB32);
        for (int y = 0; y < frameHeight; ++y)
            memcpy(frame.scanLine(y), out.ptr(y), size_t(frameWidth) * 4);
        return frame;
    }
};

} // namespace kxtest
