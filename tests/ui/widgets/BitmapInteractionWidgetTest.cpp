// The zoom-and-pan image view: wheel steps and their limits, dragging held inside the image,
// double-clicks, the centre as a fraction, and what is drawn.
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/widgets/BitmapInteractionWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives a shown view with synthetic wheel and mouse events, then reads its public fields and
// signals. ViewRig puts a 200 x 100 image in a 400 x 300 view; image coordinates run from 0 to 200
// in x and from -100 to 0 in y, so the middle is (100, -50). Events go through sendEvent, which
// returns once they are handled, so checks can follow at once. CentreLog counts pans apart from
// changes of centre and scale together, and keeps the last centre, which arrives as a fraction of
// the image.
struct ViewRig
{
    ViewRig()
    {
        view.resize(400, 300);
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        view.SetImage(image);
        view.show();
        // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function in a way a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.UpdateTransform();
    }
    void Wheel(int delta, QPointF at = QPointF(200, 150))
    {
        QWheelEvent e(at, view.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), view.mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }

    // Declaration order matters: scope takes the address of prefs, and view is built last and
    // destroyed first, inside the lifetime of both.
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    BitmapInteractionWidget view;
};

// The centre signals of a view, counted with their last value.
struct CentreLog
{
    explicit CentreLog(BitmapInteractionWidget &v)
    {
        // The lambdas capture this without a context object, so the connections last as long as
        // the view: the log must not move, and the view must not emit once the log is gone.
        QObject::connect(&v, &BitmapInteractionWidget::viewCenterChanged, [this](const Point2 &c) {
            ++moves;
            last = c;
        });
        QObject::connect(&v, &BitmapInteractionWidget::viewCenterAndScaleChanged, [this](const Point2 &c, float) {
            ++both;
            last = c;
        });
    }
    int moves = 0, both = 0;
    Point2 last;
};

} // namespace

TEST(BitmapInteractionWidget, WheelStepsZoomAboutTheCursorWithinTheLimits)
{
    ViewRig rig;
    BitmapInteractionWidget &v = rig.view;
    EXPECT_FLOAT_EQ(v.zoom, 0.92f);
    CentreLog log(v);

    // Two deltas of 20 make one step, of power 1/3, on the second event.
    rig.Wheel(20);
    EXPECT_EQ(log.both, 0);
    rig.Wheel(20);
    ASSERT_EQ(log.both, 1);
    // The step alone gives 0.92 * 1.0557 = 0.971, still under the minimum, so the limit of 1
    // decides.
    EXPECT_FLOAT_EQ(v.zoom, std::max(0.92f * std::pow(1.1764705f, 1.0f / 3.0f), 1.0f));
    EXPECT_EQ(v.wheelRemainder, 0);

    // A notch is three steps: power 1; the point under the cursor stays put.
    const QPointF cursor(300, 100);
    // Takes the image point under the cursor before zooming; the new transform must map it back to
    // (300, 100).
    const QPointF under = v.viewTransformInverse.map(cursor);
    const float zoom = v.zoom;
    rig.Wheel(120, cursor);
    EXPECT_NEAR(v.zoom, zoom * 1.1764705f, 1e-5);
    const QPointF still = v.viewTransform.map(under);
    EXPECT_NEAR(still.x(), cursor.x(), 1e-3);
    EXPECT_NEAR(still.y(), cursor.y(), 1e-3);

    // At the limits a step further changes nothing and says nothing.
    struct Case { int delta; float limit; } cases[] = {{120, 20.0f}, {-120, 1.0f}};
    for (const Case &c : cases) {
        // The range from 1 to 20 takes 19 notches, as 1.1764705^19 is about 21.9, so 40 reach
        // either limit.
        for (int i = 0; i < 40; ++i)
            rig.Wheel(c.delta);
        EXPECT_FLOAT_EQ(v.zoom, c.limit);
        const int said = log.both;
        const Point2 centre = v.viewCenter;
        rig.Wheel(c.delta);
        EXPECT_EQ(log.both, said);
        EXPECT_EQ(v.viewCenter.x, centre.x);
    }
}

TEST(BitmapInteractionWidget, ResetZoomSitsBelowTheMinimumUntilTheFirstStep)
{
    ViewRig rig;
    QSignalSpy scale(&rig.view, &BitmapInteractionWidget::viewScaleChanged);
    rig.view.ClampScale(1);
    EXPECT_FLOAT_EQ(rig.view.zoom, 1.0f);
    ASSERT_EQ(scale.count(), 1);
    // Back to the fitted zoom by hand. A notch out would give 0.92 / 1.1764705 = 0.78, which is
    // raised to 1.
    rig.view.zoom = 0.92f;
    rig.Wheel(-120);
    EXPECT_FLOAT_EQ(rig.view.zoom, 1.0f) << "a step out from the fitted view enlarges it to the minimum";
}

TEST(BitmapInteractionWidget, DragPansInsideTheImageAndDoubleClicksReport)
{
    ViewRig rig;
    BitmapInteractionWidget &v = rig.view;
    CentreLog log(v);
    const float perPixel = v.unitsPerPixel;
    rig.Mouse(QEvent::MouseButtonPress, QPoint(200, 150), Qt::LeftButton);
    rig.Mouse(QEvent::MouseMove, QPoint(210, 150), Qt::LeftButton);
    EXPECT_NEAR(v.viewCenter.x, 100 - 10 * perPixel, 1e-3) << "the image follows the mouse";
    ASSERT_EQ(log.moves, 1);
    const Point2 fraction = log.last;
    EXPECT_NEAR(fraction.x, (100 - 10 * perPixel) / 200, 1e-5);
    EXPECT_NEAR(fraction.y, 0.5, 1e-5);
    // Far right and far up, so the centre runs to the left and lower edges of the image.
    rig.Mouse(QEvent::MouseMove, QPoint(2000, -3000), Qt::LeftButton);
    EXPECT_FLOAT_EQ(v.viewCenter.x, 0.0f);
    EXPECT_FLOAT_EQ(v.viewCenter.y, -100.0f) << "stops on the edge of the image";
    rig.Mouse(QEvent::MouseButtonRelease, QPoint(2000, -3000), Qt::LeftButton);
    rig.Mouse(QEvent::MouseMove, QPoint(100, 100), Qt::NoButton);
    EXPECT_FLOAT_EQ(v.viewCenter.x, 0.0f);

    QVector<QPointF> clicked;
    QObject::connect(&v, &BitmapInteractionWidget::imageDoubleClicked, [&](QPointF &p) { clicked << p; });
    rig.Mouse(QEvent::MouseButtonDblClick, QPoint(120, 80), Qt::RightButton);
    EXPECT_EQ(log.both + clicked.size(), 0);
    // The middle button returns to the fitted zoom and the image's middle, undoing the drag, with
    // one combined signal.
    rig.Mouse(QEvent::MouseButtonDblClick, QPoint(200, 150), Qt::MiddleButton);
    ASSERT_EQ(log.both, 1);
    EXPECT_FLOAT_EQ(log.last.x, 0.5f);
    EXPECT_FLOAT_EQ(v.zoom, 0.92f);
    EXPECT_FLOAT_EQ(v.viewCenter.x, 100.0f);
    EXPECT_FLOAT_EQ(v.viewCenter.y, -50.0f);
    // This stops the wheel, yet a left double-click still reports its image point.
    v.interactive = false;
    rig.Mouse(QEvent::MouseButtonDblClick, QPoint(200, 150), Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    const QPointF p = clicked.last();
    EXPECT_NEAR(p.x(), 100, 1e-3);
    EXPECT_NEAR(p.y(), -50, 1e-3);
    rig.Wheel(120);
    EXPECT_FLOAT_EQ(v.zoom, 0.92f) << "not interactive";
}

TEST(BitmapInteractionWidget, CentreFractionAndFixedExtent)
{
    ViewRig rig;
    BitmapInteractionWidget &v = rig.view;
    v.imageRect[2] = 0;
    v.viewCenter = Point2(30, -25);
    EXPECT_FLOAT_EQ(v.CenterFraction().x, 30.0f) << "a zero width counts as 1";
    EXPECT_FLOAT_EQ(v.CenterFraction().y, 0.75f);

    v.SetImageSize(200, 100, true);
    v.viewCenter = Point2(50, -25);
    // The centre keeps its fraction of the extent: 50 / 200 = 0.25 gives 0.25 * 400 = 100, and
    // 0.75 in y gives -300 + 0.75 * 300 = -75.
    v.SetImageSize(400, 300, false);
    EXPECT_FLOAT_EQ(v.viewCenter.x, 100.0f);
    EXPECT_FLOAT_EQ(v.viewCenter.y, -75.0f);
    QImage small(10, 10, QImage::Format_RGB32);
    v.SetImage(small);
    EXPECT_FLOAT_EQ(v.imageRect[2], 400.0f) << "a fixed extent is kept";
}

TEST(BitmapInteractionWidget, DrawsTheImageInvertedWhenAskedAndTheMarkers)
{
    ViewRig rig;
    rig.prefs.Antialiasing = false;
    BitmapInteractionWidget &v = rig.view;
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    // Set before SetImage, as the pixmaps are read right after it. Inverting takes each channel
    // from 255: 10, 200, 30 becomes 245, 55, 225.
    v.invertDisplay = true;
    v.multiResolution = true;
    v.SetImage(image);
    EXPECT_EQ(v.Pixmap().toImage().pixelColor(5, 5), QColor(245, 55, 225));
    EXPECT_EQ(v.HalfPixmap().size(), QSize(100, 50));
    v.markers = {QPointF(100, -50)};
    v.UpdateTransform();
    const QImage shot = v.grab().toImage();
    const QPointF m = v.viewTransform.map(QPointF(100, -50));
    EXPECT_EQ(shot.pixelColor(int(m.x()) + 6, int(m.y())), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(int(m.x()) + 20, int(m.y()) + 20), QColor(245, 55, 225));
}

TEST(BitmapInteractionWidget, HoldsAnImageOnlyOnceGivenOne)
{
    BitmapInteractionWidget view;
    EXPECT_FALSE(view.HasImage());
    QImage frame(8, 6, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    view.SetPixmapImage(frame);
    EXPECT_TRUE(view.HasImage());
    // A null QImage takes away the frame given through SetPixmapImage.
    view.SetImage(QImage());
    EXPECT_FALSE(view.HasImage()) << "an empty frame leaves nothing to show";
}
