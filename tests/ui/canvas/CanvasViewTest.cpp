/*
 * Checks how work area millimetres map to widget pixels, first on a bare CanvasView and then
 * through a canvas widget. The bare tests set a centre and a zoom, call Update() with the widget
 * and work area sizes, and read the transform back. The widget tests send wheel and mouse events
 * and compare where a point lies before and after. MmPerPixel and PixelsPerMm belong to no single
 * view, so they are read after the update they are meant to reflect.
 */
#include "CanvasFixture.h"

#include "ui/canvas/CanvasView.h"

#include <gtest/gtest.h>

#include <QTest>

#include <cmath>

namespace {

CanvasView MakeView(float zoom = 0.98f)
{
    // Centre and zoom are set before Update(), which derives the transform from them. (150, 100)
    // is the middle of the 300 x 200 area.
    CanvasView v;
    v.centreX = 150;
    v.centreY = 100;
    v.zoom = zoom;
    v.Update(800, 600, 300, 200, false, false);
    return v;
}

} // namespace

// The default view fits the work area to 98 % of the tighter axis, y up, centred.
TEST(CanvasView, DefaultViewFitsTheWorkAreaWithYUp)
{
    const CanvasView v = MakeView();
    const QPointF lowLeft = v.WorldToScreen(Point2(0, 0));
    const QPointF topRight = v.WorldToScreen(Point2(300, 200));
    // 800 / 300 = 2.67 < 600 / 200 = 3: the width is the tighter axis.
    EXPECT_NEAR(topRight.x() - lowLeft.x(), 0.98 * 800, 0.01);
    // Widget y grows downwards, so the lower corner has the larger value.
    EXPECT_GT(lowLeft.y(), topRight.y());
    EXPECT_NEAR((lowLeft.x() + topRight.x()) / 2, 400, 1e-3);
    // 300 mm over 784 pixels is about 0.383 mm per pixel.
    EXPECT_NEAR(MmPerPixel, 300.0 / (0.98 * 800), 1e-6);
    EXPECT_NEAR(PixelsPerMm * MmPerPixel, 1.0, 1e-6);
    const Point2 back = v.ScreenToWorld(QPoint(400, 300));
    EXPECT_NEAR(back.x, 150, 1e-3);
    EXPECT_NEAR(back.y, 100, 1e-3);
}

// A work area of 0 x 0 (no device yet) or a widget of no size give a finite view.
TEST(CanvasView, EmptyWorkAreaOrWidgetGivesAFiniteTransform)
{
    struct Case
    {
        int w, h;
        float a, b;
    };
    // No area, no widget, then a negative width with a NaN height. NaN fails every ordered
    // comparison, so a plain "<= 0" check would let it through.
    for (const Case &c : {Case{800, 600, 0, 0}, Case{0, 0, 300, 200}, Case{800, 600, -5, NAN}}) {
        CanvasView v;
        v.Update(c.w, c.h, c.a, c.b, false, false);
        EXPECT_TRUE(std::isfinite(MmPerPixel) && MmPerPixel > 0);
        EXPECT_TRUE(std::isfinite(PixelsPerMm));
        EXPECT_TRUE(v.view.isInvertible());
        const Point2 p = v.ScreenToWorld(QPoint(10, 10));
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

TEST(CanvasView, ZoomLimitsAndZoomAtKeepsThePointUnderTheCursor)
{
    CanvasView v = MakeView();
    // Well off the widget's centre (400, 300); at the centre itself a zoom that ignored the cursor
    // would pass too.
    const QPointF cursor(600, 150);
    const Point2 before = v.ScreenToWorldF(cursor);
    ASSERT_TRUE(v.ZoomAt(cursor, 1.1764705f));
    v.Update(800, 600, 300, 200, false, false);
    const Point2 after = v.ScreenToWorldF(cursor);
    EXPECT_NEAR(after.x, before.x, 1e-3);
    EXPECT_NEAR(after.y, before.y, 1e-3);
    EXPECT_FLOAT_EQ(v.zoom, 0.98f * 1.1764705f);

    // At the upper limit a zoom-in step does nothing at all, the centre included.
    v.zoom = CanvasView::MaxZoom;
    const float cx = v.centreX;
    EXPECT_FALSE(v.ZoomAt(cursor, 1.2f));
    EXPECT_EQ(v.centreX, cx);
    v.Zoom(1.25f);
    EXPECT_EQ(v.zoom, CanvasView::MaxZoom);

    // Below the lower limit the zoom is clamped, the centre moved as for the whole factor.
    v = MakeView(0.0015f);
    // Three steps make a factor of 0.85, so nine give 0.85 cubed, about 0.614. The zoom would
    // become 0.0015 * 0.614 = 0.00092, which is under MinZoom.
    const float f = CanvasView::WheelFactor(-9);
    EXPECT_NEAR(f, std::pow(0.85f, 3.0f), 1e-6);
    EXPECT_TRUE(v.ZoomAt(cursor, f));
    EXPECT_EQ(v.zoom, CanvasView::MinZoom);
    EXPECT_NE(v.centreX, 150.0f);
}

TEST(CanvasView, WheelKeepsItsRemainder)
{
    // A step takes 40 units: 30 gives none, 60 gives one and leaves 20, and 20 - 50 = -30 is not
    // yet a step back. The remainder keeps its sign.
    CanvasView v;
    EXPECT_EQ(v.AddWheelDelta(30, false), 0);
    EXPECT_EQ(v.AddWheelDelta(30, false), 1);
    EXPECT_EQ(v.wheelRemainder, 20);
    EXPECT_EQ(v.AddWheelDelta(-50, false), 0);
    EXPECT_EQ(v.wheelRemainder, -30);
    EXPECT_EQ(v.AddWheelDelta(120, true), -3); // inverted: -30 - 120 = -150
    EXPECT_EQ(v.wheelRemainder, -30);
    // A full notch of 120 units is three steps. 1.1764705 is 1 / 0.85, so a notch in and a notch
    // out cancel.
    EXPECT_FLOAT_EQ(CanvasView::WheelFactor(3), 1.1764705f);
    EXPECT_FLOAT_EQ(CanvasView::WheelFactor(-3), 0.85f);
}

TEST(CanvasView, ZoomToRectOfOnePointCountsExtentsAsOneMillimetre)
{
    CanvasView v = MakeView();
    v.ZoomToRect(Point2(40, 30), Point2(40, 30), 300, 200);
    EXPECT_EQ(v.centreX, 40.0f);
    EXPECT_EQ(v.centreY, 30.0f);
    // Both extents count as 1 mm, so the fits are 300 / 1 and 200 / 1; the smaller wins and is cut
    // to 96 %, giving 192.
    EXPECT_FLOAT_EQ(v.zoom, 200 * 0.96f);
    // The zero height counts as 1 mm again, so the fit would be 200000 * 0.96 = 192000, and the
    // zoom stops at MaxZoom.
    v.ZoomToRect(Point2(0, 0), Point2(1e-5f, 0), 300000, 200000);
    EXPECT_EQ(v.zoom, CanvasView::MaxZoom);
    v.ZoomToRect(Point2(0, 0), Point2(300, 200), 300, 200);
    EXPECT_FLOAT_EQ(v.zoom, 0.96f);
}

TEST(CanvasView, PositionTextInMillimetresAndInches)
{
    // Units 2 and 5 both read in inches with three decimals, unit 0 in millimetres with two. The
    // two trailing blanks are part of the text.
    EXPECT_EQ(CursorPositionText(Point2(25.4f, 50.8f), 2), QStringLiteral("x: 1.000, y: 2.000 in  "));
    EXPECT_EQ(CursorPositionText(Point2(25.4f, -3.14159f), 0), QStringLiteral("x: 25.40, y: -3.14 mm  "));
    EXPECT_EQ(CursorPositionText(Point2(12.7f, 0), 5), QStringLiteral("x: 0.500, y: 0.000 in  "));
}

// The canvas's own view operations, through the widget.
TEST(EditWindowView, WheelNotchZoomsAboutTheCursorAndInvertZoomsOut)
{
    for (bool invert : {false, true}) {
        // A new environment for each pass: the second one must start from the default zoom, not
        // from where the first wheel event left it.
        CanvasEnvironment env;
        env.prefs.InvertMouseZoom = invert;
        EditWindow &canvas = env.Canvas();
        const QPoint at(200, 450);
        const Point2 under = canvas.ScreenToWorld(at);
        QWheelEvent wheel(QPointF(at), QPointF(canvas.mapToGlobal(at)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&canvas, &wheel);
        EXPECT_FLOAT_EQ(canvas.View().zoom, 0.98f * (invert ? 0.85f : 1.1764705f));
        const Point2 still = canvas.ScreenToWorld(at);
        EXPECT_NEAR(still.x, under.x, 0.01);
        EXPECT_NEAR(still.y, under.y, 0.01);
    }
}

TEST(EditWindowView, DragMovesTheContentWithThePointerAlsoMirrored)
{
    for (bool mirror : {false, true}) {
        CanvasEnvironment env;
        env.prefs.MirrorX = mirror;
        EditWindow &canvas = env.Canvas();
        canvas.UpdateViewTransform();
        const QPointF before = canvas.WorldToScreen(Point2(100, 100));
        MousePress(&canvas, Qt::MiddleButton, QPoint(300, 300));
        // Two moves, so the steps have to add up: 40 + 10 = 50 to the right and -10 - 10 = -20
        // upwards.
        MouseMove(&canvas, QPoint(340, 290), Qt::MiddleButton);
        MouseMove(&canvas, QPoint(350, 280), Qt::MiddleButton);
        MouseRelease(&canvas, Qt::MiddleButton, QPoint(350, 280));
        const QPointF after = canvas.WorldToScreen(Point2(100, 100));
        // The shift is counted in widget pixels, so it is the same in both passes whichever way
        // the document's x axis runs.
        EXPECT_NEAR(after.x() - before.x(), 50, 0.01) << mirror;
        EXPECT_NEAR(after.y() - before.y(), -20, 0.01) << mirror;
        EXPECT_FALSE(canvas.IsDragging());
        // The next paint rebuilds the view from the moved centre: the same picture.
        canvas.UpdateViewTransform();
        const QPointF rebuilt = canvas.WorldToScreen(Point2(100, 100));
        EXPECT_NEAR(rebuilt.x(), after.x(), 0.01);
        EXPECT_NEAR(rebuilt.y(), after.y(), 0.01);
    }
}

TEST(EditWindowView, CursorLabelSnapsToTheGridUnlessCtrlIsHeld)
{
    CanvasEnvironment env;
    env.prefs.SetGridSnap(1.0f);
    env.prefs.SetGridSnapEnabled(true);
    EditWindow &canvas = env.Canvas();
    // At zoom 1 the 300 mm fill the 800 pixels, so 3.75 * 800 / 300 gives 10.
    canvas.View().zoom = 10.0f * 300.0f / 800.0f; // 10 pixels per millimetre
    canvas.View().centreX = 40;
    canvas.View().centreY = 30;
    // Fields written through View() reach the transform and PixelsPerMm only with this call.
    canvas.UpdateViewTransform();
    ASSERT_NEAR(PixelsPerMm, 10.0, 1e-3);
    // 3 pixels (0.3 mm) right of the grid point (40, 30) at the widget centre.
    MouseMove(&canvas, QPoint(403, 300));
    EXPECT_EQ(env.host.label, QStringLiteral("x: 40.00, y: 30.00 mm  "));
    // MouseMove sends no modifiers, so Ctrl is held through the override. It is not part of the
    // environment and has to be lifted here, or it would outlast the test.
    SetToolModifiersOverride(true, Qt::ControlModifier);
    MouseMove(&canvas, QPoint(403, 301));
    SetToolModifiersOverride(false);
    // Not snapped: 3 pixels right of the centre is 40 + 0.3, and 1 pixel below it is 30 - 0.1, as
    // y points up.
    EXPECT_EQ(env.host.label, QStringLiteral("x: 40.30, y: 29.90 mm  "));
    EXPECT_EQ(canvas.PositionText(), env.host.label);
}
