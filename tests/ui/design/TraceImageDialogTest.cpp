// The trace image dialog on its own: traces of a small picture with known outlines, the
// paired level controls, the boundary dragged in the preview, the view's zoom, and what OK
// and Cancel leave behind.
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/DesktopServices.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/TraceImageDialog.h"
#include "ui/design/TracePreviewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// White 60 x 40 pixels with two black rectangles.
const QRect kLeft(5, 5, 20, 10);
// This one covers x 35 to 50 and y 20 to 35. The white gap between x 25 and 35 lets a boundary
// start between the two shapes.
const QRect kRight(35, 20, 15, 15);

QImage Picture(bool withShapes = true)
{
    QImage image(60, 40, QImage::Format_Grayscale8);
    image.fill(255);
    if (withShapes) {
        QPainter p(&image);
        // The rectangles lie on whole pixels and are filled without antialiasing, so their edges
        // are sharp and the traced bounds can be compared exactly.
        p.fillRect(kLeft, Qt::black);
        p.fillRect(kRight, Qt::black);
    }
    return image;
}

Rect2 RectOf(const QRect &r) { return Rect2(float(r.x()), float(r.y()), float(r.width()), float(r.height())); }

struct TraceRig
{
    explicit TraceRig(bool withShapes = true)
    {
        bitmap.SetImage(Picture(withShapes), false, false, false);
        // Half sizes of 30 and 20 for 60 x 40 pixels make one unit equal one pixel. The shift to
        // (100, 50) is there to show that the trace and the preview ignore where the image is
        // placed.
        bitmap.halfWidth = 30;
        bitmap.halfHeight = 20;
        bitmap.xform = XForm::FromTranslation(Point2(100, 50));
        bitmap.InvalidateAll();
        dialog = std::make_unique<TraceImageDialog>();
        dialog->source = &bitmap;
        dialog->resize(700, 500);
        // Setting the source does not trace at once: the work waits for the event loop. The same
        // holds for later changes to the controls, which is why the tests process events before
        // they read the tracer.
        QApplication::processEvents(); // the first trace
    }
    void Show()
    {
        dialog->show();
        // Screen() depends on the preview's size, so the window has to be laid out before any
        // position is mapped.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();
    }
    QVector<Rect2> Traced()
    {
        QVector<Rect2> out;
        for (PathShape *p : dialog->Tracer().Results())
            out << p->Bounds();
        // Sorting by the left edge makes the comparison independent of the order in which the
        // tracer finds the outlines: kLeft at 5 comes before kRight at 35.
        std::sort(out.begin(), out.end(), [](const Rect2 &a, const Rect2 &b) { return a.x < b.x; });
        return out;
    }
    QPoint Screen(float x, float y) const
    {
        // The result is rounded to a whole widget pixel, so positions that come back from a drag
        // are compared with a tolerance of 0.5.
        return dialog->pwPreview->WorldToScreen().map(QPointF(x, y)).toPoint();
    }
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // Qt reports the buttons still down after the event, so a release carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, QPointF(at), dialog->pwPreview->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(dialog->pwPreview, &e);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, to);
        Mouse(QEvent::MouseButtonRelease, to);
    }

    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    BitmapShape bitmap;
    // Declared last and so destroyed first, while the bitmap it uses as its source, the project
    // and the preferences still exist.
    std::unique_ptr<TraceImageDialog> dialog;
};

} // namespace

TEST(TraceImageDialog, FirstTraceGivesTheOutlinesOverAnUnplacedCopy)
{
    TraceRig rig;
    EXPECT_EQ(rig.Traced(), (QVector<Rect2>{RectOf(kLeft), RectOf(kRight)}));
    for (PathShape *p : rig.dialog->Tracer().Results()) {
        EXPECT_EQ(p->cutSetting, CurrentCutSetting(false));
        EXPECT_TRUE(p->IsClosed());
    }
    const QVector<Shape *> &preview = rig.dialog->PreviewList();
    // The image comes first, followed by the two traced paths.
    ASSERT_EQ(preview.size(), 3);
    EXPECT_NE(preview[0], &rig.bitmap);
    EXPECT_EQ(preview[0]->Type(), Shape::Type_Bitmap);
    EXPECT_TRUE(XForm::IsIdentity(preview[0]->xform));
    // Each closed run counts its start once and every prim's end.
    int points = 0;
    // A closed run of four prims adds 5 points.
    for (PathShape *p : rig.dialog->Tracer().Results())
        points += p->prims.size() + 1;
    EXPECT_EQ(rig.dialog->pwPreview->TotalPoints(), points);

    // A band above black traces nothing: the image stays alone in the preview.
    rig.dialog->sbCutoff->setValue(1);
    // Black is 0 and now lies below the cutoff of 1, while white at 255 stays above the threshold,
    // so no pixel falls in the band.
    QApplication::processEvents();
    EXPECT_TRUE(rig.Traced().isEmpty());
    EXPECT_EQ(rig.dialog->PreviewList().size(), 1);
}

TEST(TraceImageDialog, LevelControlsStayPairedAndCutoffNeverPassesThreshold)
{
    TraceRig rig;
    TraceImageDialog &d = *rig.dialog;
    struct Step
    {
        // Each step sets either the slider or the box and leaves the other null. The steps build
        // on each other: the last one moves only the threshold, because 220 is already above the
        // cutoff of 200 left by the step before.
        QAbstractSlider *slider;
        QSpinBox *box;
        int value;
        int cutoff, threshold;
    } steps[] = {
        {nullptr, d.sbCutoff, 100, 100, 128},
        {d.hsThreshold, nullptr, 50, 50, 50},    // threshold below cutoff pulls it down
        {d.hsCutoff, nullptr, 200, 200, 200},    // cutoff above threshold pushes it up
        {nullptr, d.sbThreshold, 220, 200, 220},
    };
    for (const Step &s : steps) {
        if (s.slider)
            s.slider->setValue(s.value);
        else
            s.box->setValue(s.value);
        EXPECT_EQ(d.sbCutoff->value(), s.cutoff) << s.value;
        EXPECT_EQ(d.hsCutoff->value(), s.cutoff) << s.value;
        EXPECT_EQ(d.sbThreshold->value(), s.threshold) << s.value;
        EXPECT_EQ(d.hsThreshold->value(), s.threshold) << s.value;
    }
    QApplication::processEvents();
    // No events were processed during the steps, so the tracer takes the final values in one go.
    EXPECT_EQ(d.Tracer().cutoff, 200);
    EXPECT_EQ(d.Tracer().threshold, 220);

    // Sketch tracing switches off the cutoff's label, box and slider together, and unchecking it
    // brings them back.
    d.cbSketchTrace->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(d.lblCutoff), static_cast<QWidget *>(d.sbCutoff),
                       static_cast<QWidget *>(d.hsCutoff)})
        EXPECT_FALSE(w->isEnabled());
    QApplication::processEvents();
    EXPECT_TRUE(d.Tracer().sketch);
    d.cbSketchTrace->setChecked(false);
    EXPECT_TRUE(d.sbCutoff->isEnabled());

    d.sbTurdSize->setValue(7);
    d.sbCornerSmooth->setValue(0.5);
    d.sbCurveOpt->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(d.Tracer().turdSize, 7);
    EXPECT_FLOAT_EQ(d.Tracer().smoothness, 0.5f);
    EXPECT_FLOAT_EQ(d.Tracer().optimise, 0.0f);
}

TEST(TraceImageDialog, DraggedBoundaryLimitsTheTraceAndAClickRemovesIt)
{
    TraceRig rig;
    rig.Show();
    TraceImageDialog &d = *rig.dialog;
    // The drag starts in the gap and encloses kRight with about 3 units to spare on each side,
    // while kLeft ends at x 25 and stays outside.
    rig.Drag(rig.Screen(32, 17), rig.Screen(53, 38));
    ASSERT_TRUE(d.HasBoundary());
    EXPECT_NEAR(d.Boundary().x, 32, 0.5);
    EXPECT_NEAR(d.Boundary().Right(), 53, 0.5);
    QApplication::processEvents();
    EXPECT_EQ(rig.Traced(), QVector<Rect2>{RectOf(kRight)});

    // Pressing near a corner moves that corner; the opposite one stays.
    const Rect2 before = d.Boundary();
    // The press lands 2 and 1 pixels off the corner, which is close enough to take hold of it. The
    // rectangle then runs from about (2, 2) to (53, 38) and holds both shapes.
    rig.Drag(rig.Screen(before.x, before.y) + QPoint(2, 1), rig.Screen(2, 2));
    ASSERT_TRUE(d.HasBoundary());
    EXPECT_NEAR(d.Boundary().x, 2, 0.5);
    EXPECT_NEAR(d.Boundary().y, 2, 0.5);
    // The opposite corner is not mapped through the screen again, so it may differ far less than
    // the dragged one.
    EXPECT_NEAR(d.Boundary().Right(), before.Right(), 0.01);
    EXPECT_NEAR(d.Boundary().Top(), before.Top(), 0.01);
    QApplication::processEvents();
    EXPECT_EQ(rig.Traced().size(), 2);

    // A click without moving leaves no rectangle.
    rig.dialog->pbClearBoundary->click();
    rig.Drag(rig.Screen(32, 17), rig.Screen(53, 38));
    ASSERT_TRUE(d.HasBoundary());
    // This point lies well to the left of the rectangle, which starts at x 32, so the press does
    // not take hold of a corner.
    rig.Mouse(QEvent::MouseButtonPress, rig.Screen(10, 30));
    rig.Mouse(QEvent::MouseButtonRelease, rig.Screen(10, 30));
    EXPECT_FALSE(d.HasBoundary());
    EXPECT_FALSE(d.pwPreview->hasRect);
    QApplication::processEvents();
    // The dialog drops its rectangle at once, but the tracer learns of it only with the next trace
    // from the event loop.
    EXPECT_FALSE(d.Tracer().useBoundary);
    EXPECT_EQ(rig.Traced().size(), 2);
}

TEST(TraceImageDialog, PreviewDrawsPathsOverTheFadedImageAndZoomsByWheelSteps)
{
    TraceRig rig;
    // Without antialiasing the path pixels are pure magenta, which the exact colour comparison
    // below needs.
    rig.prefs.Antialiasing = false;
    rig.Show();
    PreviewWidget &pw = *rig.dialog->pwPreview;
    const auto pixel = [&](float x, float y) {
        const QImage shot = pw.grab().toImage();
        return shot.pixelColor(rig.Screen(x, y));
    };
    // The preview draws its paths bit by bit. This keeps the event loop running until all points
    // are drawn, so the grabs below see the complete picture.
    QTRY_COMPARE(pw.PointsDrawn(), pw.TotalPoints());
    // Paths in magenta on the image's edges; black inside, white outside the shapes.
    const auto magentaNear = [&](float x, float y) {
        // Rounding can put the line one pixel beside the mapped point, so the 3 x 3 pixels around
        // it are searched.
        const QImage shot = pw.grab().toImage();
        const QPoint c = rig.Screen(x, y);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (shot.pixelColor(c + QPoint(dx, dy)) == QColor(255, 0, 255))
                    return true;
        return false;
    };
    // This point is on an edge of kLeft and the next on an edge of kRight. The third lies in the
    // gap, where no path may be drawn.
    EXPECT_TRUE(magentaNear(15, 5));
    EXPECT_TRUE(magentaNear(35, 27));
    EXPECT_FALSE(magentaNear(30, 30));
    EXPECT_LT(pixel(15, 10).value(), 20);
    EXPECT_GT(pixel(30, 30).value(), 235);

    rig.dialog->pbFade->click();
    EXPECT_EQ(pw.bitmapOpacity, 96);
    QTRY_COMPARE(pw.PointsDrawn(), pw.TotalPoints());
    const QColor window = pw.palette().window().color();
    const int faded = pixel(15, 10).value();
    // Black at opacity 96 lets 159/255 of the window colour through: a window value of 240 would
    // give about 150.
    EXPECT_NEAR(faded, window.value() * (255 - 96) / 255, 6);
    rig.dialog->pbFade->click();
    EXPECT_EQ(pw.bitmapOpacity, 255);

    // One notch zooms by one step about the cursor; smaller deltas add up to a step of 40.
    const auto wheel = [&](int delta) {
        const QPointF at(pw.width() / 2.0, pw.height() / 2.0);
        QWheelEvent e(at, pw.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&pw, &e);
    };
    const float zoom = pw.Zoom();
    wheel(120);
    // 1.1764705 is 1 / 0.85, so one notch forward and one back return to the starting zoom.
    EXPECT_NEAR(pw.Zoom(), zoom * 1.1764705f, 1e-4);
    wheel(-120);
    EXPECT_NEAR(pw.Zoom(), zoom * 1.1764705f * 0.85f, 1e-4);
    const float before = pw.Zoom();
    wheel(-30);
    // 30 is less than a step of 40, so the zoom must stay exactly the same. The second 30 makes
    // 60, which is one step, a third of a notch: the zoom is multiplied by 0.85 to the power 1/3,
    // about 0.947.
    EXPECT_EQ(pw.Zoom(), before);
    wheel(-30);
    EXPECT_NEAR(pw.Zoom(), before * std::pow(0.85f, 1.0f / 3.0f), 1e-4);
}

TEST(TraceImageDialog, OkHandsOverThePathsAndRemembersTheDeleteChoice)
{
    {
        TraceRig rig;
        EXPECT_FALSE(rig.dialog->cbDeleteImageAfterTrace->isChecked());
        rig.dialog->reject();
        EXPECT_TRUE(rig.dialog->results.isEmpty());
        EXPECT_FALSE(rig.prefs.DeleteAfterTrace);
    }
    TraceRig rig;
    rig.dialog->cbDeleteImageAfterTrace->setChecked(true);
    rig.dialog->accept();
    ASSERT_EQ(rig.dialog->results.size(), 2);
    // The paths move out of the tracer and the preview into results, so no path is left with two
    // owners.
    EXPECT_TRUE(rig.dialog->Tracer().Results().empty());
    EXPECT_TRUE(rig.dialog->PreviewList().isEmpty());
    EXPECT_TRUE(rig.dialog->deleteImage);
    EXPECT_TRUE(rig.prefs.DeleteAfterTrace);
    const QVector<Shape *> taken = rig.dialog->results;
    // The dialog goes first, so a path it still owned would be gone before the loop reads its
    // type.
    rig.dialog.reset();
    for (Shape *s : taken)
        EXPECT_EQ(s->Type(), Shape::Type_Path); // still alive: the caller owns them
    qDeleteAll(taken);
    // The rig's preferences are still in place here, so a new dialog picks up the choice that
    // accept stored.
    TraceImageDialog next;
    EXPECT_TRUE(next.cbDeleteImageAfterTrace->isChecked());
}

TEST(TraceImageDialog, F1OpensTheTracingHelpPage)
{
    TraceRig rig;
    QList<QUrl> opened;
    // The replacement records the address instead of opening a browser. The call returns the
    // opener it replaced, which is put back right after the key press.
    const DesktopOpener before = SetDesktopOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QTest::keyClick(rig.dialog.get(), Qt::Key_F1);
    SetDesktopOpener(before);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromLatin1(TraceImageDialog::kHelpPage))});
    EXPECT_EQ(rig.dialog->result(), 0);
}

TEST(TraceImageDialog, AFailedTraceSaysWhyBesideThePreview)
{
    TraceRig rig;
    // The dialog is not shown here, so isVisible would be false in either case. isHidden tells
    // whether the note itself is hidden.
    EXPECT_TRUE(rig.dialog->lblTraceNote->isHidden());

    // An image with no pixels cannot be traced: the dialog says so instead of staying blank.
    BitmapShape empty;
    TraceImageDialog dialog;
    dialog.source = &empty;
    QApplication::processEvents();
    EXPECT_FALSE(dialog.lblTraceNote->isHidden());
    EXPECT_EQ(dialog.lblTraceNote->text(), QStringLiteral("The image could not be traced: the image has no pixels."));
    EXPECT_TRUE(dialog.Tracer().Results().empty());
}
