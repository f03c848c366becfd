// The overhead camera's picture under the design: a frame of marks at known bed positions,
// photographed through a known alignment, lands on the canvas where the marks' positions say,
// compared against a plain rendering of the same marks at the canvas's view transform.
#include "tests/ui/canvas/CanvasFixture.h"

#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/shapes/BitmapShape.h"
#include "geometry/camera/CameraOverlay.h"
#include "ui/camera/CameraControlWidget.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const int kFrameW = 1296, kFrameH = 972;
const double kMarkRadiusPx = 8.0;
const float kMapScale = 1.0f;

// The alignment: frame pixels to overlay pixels.
cv::Mat Alignment()
{
    return (cv::Mat_<double>(3, 3) << 1.05, 0.04, -20.0, -0.03, 0.98, 15.0, 2e-5, -1e-5, 1.0);
}

const std::vector<Point2> kMarks = {{40, 30}, {150, 30}, {260, 30}, {40, 100}, {150, 100},
                                    {260, 100}, {40, 170}, {150, 170}, {260, 170}};

// Where the overlay puts a bed point, by the rules of the overhead overlay: the warped frame
// at w / 2592 x 5800 x map scale dots per metre, cropped to the 300 x 200 mm bed about its
// middle, rows running with the machine's Y.
cv::Point2d OverlayPixel(const Point2 &bed)
{
    const double dpm = int(kFrameW / 2592.0 * 5800.0 * kMapScale);
    const double physW = kFrameW / dpm * 1000.0, physH = kFrameH / dpm * 1000.0;
    const int cropX = std::max(0, kFrameW - int(300.0f / float(physW) * kFrameW));
    const int cropY = std::max(0, kFrameH - int(200.0f / float(physH) * kFrameH));
    const double widthMm = (kFrameW - cropX) / dpm * 1000.0, heightMm = (kFrameH - cropY) / dpm * 1000.0;
    return {(bed.x - (150.0 - widthMm / 2)) * dpm / 1000.0 + cropX / 2,
            (bed.y - (100.0 - heightMm / 2)) * dpm / 1000.0 + cropY / 2};
}

// The photograph: a light bed with a dark round mark at each position, seen through the
// inverse of the alignment.
QImage Photograph()
{
    cv::Mat frame(kFrameH, kFrameW, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    const cv::Mat inverse = Alignment().inv();
    std::vector<cv::Point2d> overlay, seen;
    for (const Point2 &m : kMarks)
        overlay.push_back(OverlayPixel(m));
    cv::perspectiveTransform(overlay, seen, inverse);
    for (const cv::Point2d &p : seen)
        cv::circle(frame, cv::Point(int(std::lround(p.x * 16)), int(std::lround(p.y * 16))),
                   int(kMarkRadiusPx * 16), cv::Scalar(20, 20, 20, 255), cv::FILLED, cv::LINE_AA, 4);
    QImage out(kFrameW, kFrameH, QImage::Format_RGB32);
    for (int y = 0; y < kFrameH; ++y)
        std::memcpy(out.scanLine(y), frame.ptr(y), size_t(kFrameW) * 4);
    return out;
}

bool Dark(QRgb c)
{
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}

QPointF DarkCentroid(const QImage &img, const QPointF &around, int half)
{
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = int(around.y()) - half; y <= int(around.y()) + half; ++y)
        for (int x = int(around.x()) - half; x <= int(around.x()) + half; ++x)
            if (img.rect().contains(x, y) && Dark(img.pixel(x, y))) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    return n ? QPointF(sx / n, sy / n) : QPointF(-100, -100);
}

struct OverlayRig
{
    OverlayRig()
    {
        WorkArea &area = ProgramWorkArea();
        savedW = area.width;
        savedH = area.height;
        area.width = 300;
        area.height = 200;
        QVector<double> columns;
        const cv::Mat h = Alignment();
        for (int i = 0; i < 9; ++i)
            columns << h.at<double>(i % 3, i / 3);
        device.SetDoubleList("inversePerspective", columns);
        device.SetFloat("mapScale", kMapScale);
        dock.currentDevice = [this] { return &device; };
        dock.currentProtocol = [] { return nullptr; };
        dock.canvas = [this] { return &env.Canvas(); };
        dock.setOverlayOpacity = [this](float o) { env.Canvas().SetCameraOpacity(o); };
        dock.LoadCameraSettings();
        dock.cbFade->setChecked(false);
        // The design: a red square around each mark.
        for (const Point2 &m : kMarks)
            env.Add(CanvasEnvironment::Square(m.x - 6, m.y - 6, 12), &env.cut);
    }
    ~OverlayRig()
    {
        ProgramWorkArea().width = savedW;
        ProgramWorkArea().height = savedH;
    }

    QImage Grab() { return env.Canvas().grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The marks drawn plainly: round dark spots of the mark's size at the view transform.
    QImage Reference(const std::function<Point2(const Point2 &)> &place)
    {
        QImage ref(env.Canvas().size(), QImage::Format_RGB32);
        ref.fill(Qt::white);
        QPainter p(&ref);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        const double dpm = int(kFrameW / 2592.0 * 5800.0 * kMapScale);
        const double radiusMm = kMarkRadiusPx / dpm * 1000.0;
        for (const Point2 &m : kMarks) {
            const Point2 at = place(m);
            const QPointF c = env.Canvas().WorldToScreen(at);
            const QPointF edge = env.Canvas().WorldToScreen(Point2(at.x + float(radiusMm), at.y));
            const double r = std::abs(edge.x() - c.x());
            p.drawEllipse(c, r, r);
        }
        return ref;
    }

    // Pixels dark in one picture and not the other, within 14 pixels of the marks (inside
    // the red squares of the design).
    int Mismatch(const QImage &got, const QImage &ref)
    {
        int n = 0;
        for (const Point2 &m : kMarks) {
            const QPoint c = env.Canvas().WorldToScreen(m).toPoint();
            for (int y = c.y() - 14; y <= c.y() + 14; ++y)
                for (int x = c.x() - 14; x <= c.x() + 14; ++x)
                    if (Dark(got.pixel(x, y)) != Dark(ref.pixel(x, y)))
                        ++n;
        }
        return n;
    }

    CanvasEnvironment env;
    DeviceProfile device;
    CameraControlWidget dock;
    float savedW = 0, savedH = 0;
};

} // namespace

TEST(CameraOverlayPicture, OverheadCaptureLandsUnderTheDesignWhereTheMarksSay)
{
    OverlayRig rig;
    ASSERT_TRUE(rig.dock.State().perspectiveValid);
    ASSERT_TRUE(QMetaObject::invokeMethod(&rig.dock, "processCapturedImage", Q_ARG(int, 1), Q_ARG(QImage, Photograph())));
    BitmapShape *overlay = rig.env.Canvas().BackgroundCapture();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NEAR(2 * overlay->halfWidth, 300.0f, 0.5f) << "cropped to the bed";
    EXPECT_NEAR(2 * overlay->halfHeight, 200.0f, 0.5f);

    const QImage got = rig.Grab();
    int inked = 0;
    for (const Point2 &m : kMarks) {
        const QPointF want = rig.env.Canvas().WorldToScreen(m);
        const QPointF c = DarkCentroid(got, want, 14);
        EXPECT_NEAR(c.x(), want.x(), 1.0) << m.x << "," << m.y;
        EXPECT_NEAR(c.y(), want.y(), 1.0) << m.x << "," << m.y;
        inked += Dark(got.pixel(want.toPoint())) ? 1 : 0;
    }
    EXPECT_EQ(inked, int(kMarks.size()));
    const QImage ref = rig.Reference([](const Point2 &m) { return m; });
    int refDark = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x)
            refDark += Dark(ref.pixel(x, y)) ? 1 : 0;
    ASSERT_GT(refDark, 200);
    // Only the marks' rims may differ, by about a pixel.
    EXPECT_LT(rig.Mismatch(got, ref), refDark / 4);

    // The dock's adjustment: half width about the overlay's middle, then 10 mm to the right.
    rig.dock.sbWidth->setValue(-50);
    rig.dock.sbXShift->setValue(10);
    const QImage moved = rig.Grab();
    for (const Point2 &m : kMarks) {
        const Point2 at(150.0f + (m.x - 150.0f) * 0.5f + 10.0f, m.y);
        const QPointF want = rig.env.Canvas().WorldToScreen(at);
        const QPointF c = DarkCentroid(moved, want, 10);
        EXPECT_NEAR(c.x(), want.x(), 1.0) << m.x << "," << m.y;
        EXPECT_NEAR(c.y(), want.y(), 1.0) << m.x << "," << m.y;
    }

    // Hidden with Show; a frame with the id of the last one changes nothing.
    const QPoint middle = rig.env.Canvas().WorldToScreen(Point2(160, 100)).toPoint();
    rig.dock.cbShowBackground->setChecked(false);
    EXPECT_FALSE(Dark(rig.Grab().pixel(middle)));
    rig.dock.cbShowBackground->setChecked(true);
    QImage blank(kFrameW, kFrameH, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ASSERT_TRUE(QMetaObject::invokeMethod(&rig.dock, "processCapturedImage", Q_ARG(int, 1), Q_ARG(QImage, blank)));
    EXPECT_TRUE(Dark(rig.Grab().pixel(middle)));
}

TEST(CameraOverlayPicture, WithoutAnAlignmentUpdateOverlaySaysWhatIsMissingAndTraceStillCaptures)
{
    CanvasEnvironment env;
    DeviceProfile device;
    CameraControlWidget dock;
    dock.currentDevice = [&] { return &device; };
    dock.currentProtocol = [] { return nullptr; };
    dock.canvas = [&] { return &env.Canvas(); };
    QVector<int> startFrom;
    dock.setStartFromMode = [&](int mode) { startFrom << mode; };
    QVector<BitmapShape *> traced;
    dock.traceBitmap = [&](BitmapShape *shape) { traced << shape; };
    dock.LoadCameraSettings();
    dock.UpdateOverlay();
    EXPECT_EQ(dock.lblStatus->text(), QStringLiteral("Use the 'Camera Alignment Wizard' to compute the projection first"));
    EXPECT_FALSE(dock.CapturePending());
    EXPECT_TRUE(startFrom.isEmpty());
    EXPECT_EQ(env.Canvas().BackgroundCapture(), nullptr);

    // Trace needs no alignment: the next frame becomes the overlay and is traced.
    WorkArea &area = ProgramWorkArea();
    const WorkArea saved = area;
    area.width = 300;
    area.height = 200;
    dock.show();
    dock.pbTrace->setEnabled(true);
    QTest::mouseClick(dock.pbTrace, Qt::LeftButton);
    EXPECT_TRUE(dock.TracePending());
    EXPECT_EQ(startFrom, QVector<int>{2}) << "absolute coordinates";
    ASSERT_TRUE(QMetaObject::invokeMethod(&dock, "processCapturedImage", Q_ARG(int, 7), Q_ARG(QImage, Photograph())));
    ASSERT_NE(env.Canvas().BackgroundCapture(), nullptr);
    EXPECT_EQ(traced, QVector<BitmapShape *>{env.Canvas().BackgroundCapture()});
    EXPECT_FALSE(dock.TracePending());
    area = saved;
}
