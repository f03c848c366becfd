// The job preview: step counts and texts, the drawing against an independent rendering,
// saving, playback and "Start here".
#include "../../support/ScopedSingletons.h"
#include "../../support/TestSupport.h"
#include "../../support/WaitFor.h"

#include "core/document/CutSetting.h"
#include "core/platform/AskYesNo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "ui/machine/PreviewDialog.h"
#include "ui/machine/PreviewTimeline.h"
#include "ui/machine/SimulationWidget.h"

#include <QAction>
#include <QApplication>
#include <QWheelEvent>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Poly = std::vector<Point2>;

// A plan of closed polygons on one cut layer, output in the given order.
std::unique_ptr<CutPlan> MakePlan(const std::vector<Poly> &polys, bool negativeImage = false)
{
    // All polygons share the one layer, and the order of the list becomes the order of
    // plan->output, which the position checks further down depend on.
    auto plan = std::make_unique<CutPlan>();
    auto *layer = new CutSetting();
    layer->Primary().speed = 50.0f;
    if (negativeImage) {
        layer->Primary().type = CutType_Image;
        layer->negative = true;
    }
    plan->cutSettings.push_back(layer);
    for (const Poly &poly : polys) {
        auto *p = new PathShape();
        p->cutSetting = layer;
        for (const Point2 &pt : poly) {
            Vert v;
            v.pos = pt;
            v.out = v.in = {1.0f, 0.0f};
            p->verts.append(v);
        }
        const int n = int(poly.size());
        for (int i = 0; i < n; ++i)
            p->prims.append({PRIM_LINE, i, (i + 1) % n});
        plan->output.push_back(p);
    }
    return plan;
}

// The outlines measure 4 x 50 = 200 and 4 x 20 = 80, together the 280 that the statistics must
// show. Point order matters as well: cutting ends on the inner square's edge from (20, 40) to (20,
// 20).
const std::vector<Poly> kTwoSquares = {{{10, 10}, {60, 10}, {60, 60}, {10, 60}},
                                       {{20, 20}, {40, 20}, {40, 40}, {20, 40}}};

// The view the preview must show, worked out here from the job bounds and the widget size.
QTransform ExpectedView(const QSize &size, const Rect2 &bounds, bool mirrorX)
{
    // The tighter direction decides the scale, and 0.92 leaves a margin. For 300 x 240 pixels and
    // a 50 x 50 job this is min(6, 4.8) * 0.92 = 4.416 pixels per unit. The bounds must not have a
    // zero side.
    const double s = std::min(size.width() / double(bounds.width),
                              size.height() / double(bounds.height)) * 0.92;
    QTransform t;
    // QTransform applies the call made last to a point first: the job centre moves to the origin,
    // is scaled with y pointing up, then lands in the middle of the widget. At 300 x 240, (10, 10)
    // becomes (150 - 110.4, 120 + 110.4) = (39.6, 230.4).
    t.translate(size.width() / 2.0, size.height() / 2.0);
    t.scale(mirrorX ? -s : s, -s);
    t.translate(-double(bounds.Centre().x), -double(bounds.Centre().y));
    return t;
}

QImage IndependentRendering(const QSize &size, const std::vector<Poly> &polys,
                            const QTransform &view, const QColor &line, const QColor &background)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    QPainter p(&img);
    // The painter stays without antialiasing, matching the preference set in PreviewRig. Smoothed
    // lines on one side only would make most line pixels differ.
    p.setPen(QPen(line, 1));
    for (const Poly &poly : polys) {
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point2 &a = poly[i];
            const Point2 &b = poly[(i + 1) % poly.size()];
            p.drawLine(view.map(QLineF(a.x, a.y, b.x, b.y)));
        }
    }
    return img;
}

// Pixels that differ, and pixels of the reference that are not background.
std::pair<int, int> Compare(const QImage &got, const QImage &want, QRgb background)
{
    // Both images go to the same non-premultiplied format first, so that equal colours have equal
    // pixel values whatever format they came in.
    const QImage a = got.convertToFormat(QImage::Format_ARGB32);
    const QImage b = want.convertToFormat(QImage::Format_ARGB32);
    int differ = 0, ink = 0;
    // The loops run over the reference, so the other image must be at least as large. Ink is
    // counted on the reference alone, which keeps the measure independent of the drawing under
    // test.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            if (b.pixel(x, y) != background)
                ++ink;
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differ;
        }
    return {differ, ink};
}

// The widget's estimate is worked out on a worker: its result arrives through the events.
bool EstimateIn(const SimulationWidget &w)
{
    // The pending flag is polled instead of waiting for the signal, so an estimate that finished
    // before this call also counts as arrived.
    return WaitFor([&] { return !w.EstimatePending(); }, 30000);
}

// Gives a test its own preferences with plain lines, hidden rapid moves and no stored export
// folder. It has to be created before the dialog or widget that is to use them.
struct PreviewRig
{
    PreviewRig()
    {
        prefs.Antialiasing = false;
        prefs.PreviewShowTraversals = false;
        prefs.LastExportPath = QString();
    }
    // prefs must stay declared before scope, which holds its address: members are built in this
    // order and destroyed in reverse, so the scope ends while the preferences still exist.
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
};

// The two squares simulated on a bare widget of 300 x 240 pixels.
struct SimulatedSquares
{
    explicit SimulatedSquares(bool showTraversals)
    {
        w.SetShowTraversals(showTraversals);
        w.resize(300, 240);
        w.Simulate(plan.get(), Point2(0, 0), true);
        // The fatal ASSERT macros return from the function and cannot be used in a constructor, so
        // a missing estimate is recorded as a failure here and the test runs on.
        EXPECT_TRUE(EstimateIn(w));
    }
    // The plan is declared before the widget so that it is destroyed after it; the widget is given
    // only a plain pointer to it.
    std::unique_ptr<CutPlan> plan = MakePlan(kTwoSquares);
    SimulationWidget w;
};

} // namespace

TEST(PreviewTimeline, StepCountsAndTimeTexts)
{
    // One step stands for 1/200 second: 10.004 * 200 = 2000.8 becomes 2001 steps. A page is a
    // hundredth of that, cut down to 20.
    EXPECT_EQ(PreviewTimeline::StepCount(10.004f), 2001);
    EXPECT_EQ(PreviewTimeline::PageStep(2001), 20);
    EXPECT_EQ(PreviewTimeline::StepCount(0.0f), 0);
    // Fractions of a second are dropped, not rounded, so 59.9 stays at 0:59. The hours field
    // appears only from 3600 seconds on.
    const struct { float s; const char *text; } times[] = {
        {59.9f, "0:59"}, {3600.0f, "1:00:00"}, {3661.5f, "1:01:01"}, {0.0f, "0:00"}, {61.0f, "1:01"}};
    for (const auto &t : times)
        EXPECT_EQ(PreviewTimeline::FormatPreviewTime(t.s), QLatin1String(t.text)) << t.s;
}

TEST(PreviewTimeline, SpeedWheelAndZoomLimits)
{
    PreviewRig rig;
    PreviewDialog dlg;
    // Negative slider values divide the speed and positive ones multiply it; the label and the
    // factor must agree, as "/ 5" does with 0.2.
    const struct { int value; const char *label; float factor; } speeds[] = {
        {-3, "/ 10", 0.1f}, {-2, "/ 5", 0.2f}, {-1, "/ 2", 0.5f}, {0, "x 1", 1.0f}, {5, "x 40", 40.0f}};
    for (const auto &s : speeds) {
        dlg.hsPlaySpeed->setValue(s.value == 0 ? 1 : 0); // make the next value a change
        dlg.hsPlaySpeed->setValue(s.value);
        EXPECT_EQ(dlg.lblPlaySpeed->text(), QLatin1String(s.label)) << s.value;
        EXPECT_FLOAT_EQ(dlg.SpeedFactor(), s.factor);
    }
    PreviewTimeline::WheelZoom wheel;
    // A zoom step takes 40 wheel units, a third of a full notch of 120. The first 30 units change
    // nothing, the next 30 make 60: one step is applied and 20 units are carried over.
    EXPECT_EQ(wheel.Feed(30, false), 1.0f);
    EXPECT_NEAR(wheel.Feed(30, false), std::pow(1.1764705, 1.0 / 3.0), 1e-6);
    EXPECT_EQ(wheel.remainder, 20);
    PreviewTimeline::WheelZoom down;
    // A full notch down gives 0.85, the reciprocal of 1.1764705, so one notch up and one down
    // cancel out. The inverted flag makes an upward notch act like a downward one.
    EXPECT_NEAR(down.Feed(-120, false), 0.85, 1e-6);
    PreviewTimeline::WheelZoom inverted;
    EXPECT_NEAR(inverted.Feed(120, true), 0.85, 1e-6);

    // 1.25 to the power of 80 is far beyond 5000, so the loop must end exactly on the upper limit.
    // The key presses then cross the whole range down to the lower one.
    for (int i = 0; i < 80; ++i)
        dlg.widget->ZoomBy(1.25f);
    EXPECT_FLOAT_EQ(dlg.widget->Zoom(), 5000.0f);
    for (int i = 0; i < 120; ++i)
        QTest::keyClick(&dlg, Qt::Key_Minus);
    EXPECT_FLOAT_EQ(dlg.widget->Zoom(), 0.001f);
}

TEST(PreviewTimeline, NegativeImageLayersInvertThePreview)
{
    CutSetting neg1, neg2, line, other;
    neg1.Primary().type = neg2.Primary().type = CutType_Image;
    neg1.negative = neg2.negative = true;
    other.Primary().type = CutType_Image; // an image without negative counts as another layer
    // Two negative images against one line layer invert the preview, and the null entry must be
    // tolerated. One negative image against a line and a plain image does not.
    EXPECT_TRUE(PreviewTimeline::ShouldInvert({&neg1, &neg2, &line, nullptr}));
    EXPECT_FALSE(PreviewTimeline::ShouldInvert({&neg1, &line, &other}));
    EXPECT_FALSE(PreviewTimeline::ShouldInvert({&line}));
}

TEST(PreviewDialog, SetJobFillsSliderStatisticsAndStartHere)
{
    PreviewRig rig;
    auto plan = MakePlan(kTwoSquares);
    PreviewDialog dlg;
    dlg.SetJob(plan.get(), Point2(0, 0));
    ASSERT_TRUE(EstimateIn(*dlg.widget));
    const int steps = PreviewTimeline::StepCount(dlg.widget->totalTime);
    ASSERT_GT(steps, 0);
    EXPECT_EQ(dlg.StepCount(), steps);
    // One slider position is one step. The slider starts at its maximum, so the finished job is
    // what shows first.
    EXPECT_EQ(dlg.hsProgress->maximum(), steps);
    EXPECT_EQ(dlg.hsProgress->value(), steps);
    EXPECT_EQ(dlg.hsProgress->pageStep(), steps / 100);
    // At the end nothing remains to be run, so starting from here is offered only once the cursor
    // is moved back.
    EXPECT_FALSE(dlg.pbRunFromHere->isEnabled());
    // 200 + 80 mm of cuts, about 14 + 2 mm of rapid moves
    EXPECT_NEAR(dlg.widget->cutDistance, 280.0f, 0.01f);
    EXPECT_TRUE(dlg.lblCutStats->text().startsWith(QStringLiteral("Cut distance: 280 mm (~")))
        << dlg.lblCutStats->text().toStdString();
    EXPECT_TRUE(dlg.lblCutStats->text().contains(QStringLiteral("Total time estimated: ")));

    dlg.hsProgress->setValue(steps / 2);
    EXPECT_TRUE(dlg.pbRunFromHere->isEnabled());
    EXPECT_EQ(dlg.lblTime->text(), PreviewTimeline::FormatPreviewTime(float(steps / 2) / 200.0f));

    // Sending is offered only while sendAllowed is set, and the list is worked out anew on each
    // call. The send entry goes between the other two.
    EXPECT_EQ(dlg.RunFromHereActions().size(), 2);
    dlg.sendAllowed = true;
    ASSERT_EQ(dlg.RunFromHereActions().size(), 3);
    EXPECT_EQ(dlg.RunFromHereActions()[1], dlg.actionSendFromHere);

    // chosen before any paint caught up with the cursor: still the segment at the cursor
    dlg.actionSendFromHere->trigger();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_TRUE(dlg.fromHere);
    EXPECT_EQ(dlg.action, 2);
    // A second widget gives the expected position in the ordinary way, by painting up to the same
    // step, so the dialog's early answer is checked against an independent one.
    SimulatedSquares reference(true);
    reference.w.SetCurrentStep(steps / 2);
    reference.w.grab(); // a small job: one paint reaches the cursor
    ASSERT_TRUE(reference.w.DrawingDone());
    int job = -1, pass = -1, prim = -1;
    ASSERT_TRUE(reference.w.CurrentPlanPosition(job, pass, prim));
    // By distance, half of the 280 is 140. That lies within the outer square's 200 and past its
    // first edge of 50, hence job 0 and a line index above 0.
    EXPECT_EQ(job, 0);
    EXPECT_GT(prim, 0);
    EXPECT_EQ(dlg.planJob, job);
    EXPECT_EQ(dlg.planPrim, prim);
}

TEST(PreviewDialog, ThePlanShowsAtOnceAndTheEstimateFillsInWhenWorkedOut)
{
    PreviewRig rig;
    auto plan = MakePlan(kTwoSquares);
    PreviewDialog dlg;
    dlg.resize(500, 400);
    dlg.show();
    // The spy is attached before SetJob so that it cannot miss the signal.
    QSignalSpy ready(dlg.widget, &SimulationWidget::EstimateReady);
    dlg.SetJob(plan.get(), Point2(0, 0));
    // Before any event: the whole job drawn, no time nor slider claimed.
    ASSERT_TRUE(dlg.widget->EstimatePending());
    EXPECT_TRUE(dlg.lblCutStats->text().startsWith(QStringLiteral("Working out")))
        << dlg.lblCutStats->text().toStdString();
    EXPECT_TRUE(dlg.lblTime->text().isEmpty());
    EXPECT_FALSE(dlg.hsProgress->isEnabled());
    EXPECT_FALSE(dlg.pbPlay->isEnabled());
    EXPECT_FALSE(dlg.pbRunFromHere->isEnabled());
    const QTransform view = ExpectedView(dlg.widget->size(), Rect2(10, 10, 50, 50), false);
    const QImage all = IndependentRendering(dlg.widget->size(), kTwoSquares, view, Qt::black, Qt::white);
    const auto [differ, ink] = Compare(dlg.widget->RenderImage(false), all, qRgb(255, 255, 255));
    EXPECT_GT(ink, 300);
    // Up to two percent of the line pixels may differ, which leaves room for rounding at line
    // ends. The ink check above rules out passing with an empty reference.
    EXPECT_LE(differ, ink / 50);

    ASSERT_TRUE(EstimateIn(*dlg.widget));
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(dlg.lblCutStats->text().startsWith(QStringLiteral("Cut distance: 280 mm (~")))
        << dlg.lblCutStats->text().toStdString();
    const int steps = PreviewTimeline::StepCount(dlg.widget->totalTime);
    ASSERT_GT(steps, 0);
    EXPECT_TRUE(dlg.hsProgress->isEnabled());
    EXPECT_TRUE(dlg.pbPlay->isEnabled());
    // With the time known the slider gets its range and the cursor jumps to the end, so the
    // picture compared below must be the same as before the estimate.
    EXPECT_EQ(dlg.hsProgress->maximum(), steps);
    EXPECT_EQ(dlg.hsProgress->value(), steps);
    EXPECT_EQ(dlg.widget->CurrentStep(), steps);
    EXPECT_EQ(dlg.lblTime->text(), PreviewTimeline::FormatPreviewTime(float(steps) / 200.0f));
    const auto [differAfter, inkAfter] = Compare(dlg.widget->RenderImage(false), all, qRgb(255, 255, 255));
    EXPECT_LE(differAfter, inkAfter / 50);
    dlg.reject();
}

TEST(PreviewDialog, AnEstimateGivenUpNeverArrives)
{
    PreviewRig rig;
    // Enough moves that the first estimate is still running when it is replaced or dropped.
    std::vector<Poly> many;
    // 3000 rings of 100 lines make 300000 moves. The rings have radius 1 and stand 4 apart in rows
    // of 60, so they never touch.
    for (int i = 0; i < 3000; ++i) {
        Poly ring;
        for (int k = 0; k < 100; ++k) {
            const float a = float(2 * M_PI) * float(k) / 100.0f;
            ring.push_back({float(i % 60) * 4.0f + std::cos(a), float(i / 60) * 4.0f + std::sin(a)});
        }
        many.push_back(ring);
    }
    auto big = MakePlan(many);
    auto small = MakePlan(kTwoSquares);
    {
        PreviewDialog dlg;
        QSignalSpy ready(dlg.widget, &SimulationWidget::EstimateReady);
        dlg.SetJob(big.get(), Point2(0, 0));
        // The second job replaces the first while that is still being worked out; only the second
        // may report.
        dlg.SetJob(small.get(), Point2(0, 0));
        ASSERT_TRUE(EstimateIn(*dlg.widget));
        // Gives a late result of the replaced job the chance to arrive. The count must still be 1
        // and the distance that of the small job.
        QCoreApplication::processEvents();
        EXPECT_EQ(ready.count(), 1);
        EXPECT_NEAR(dlg.widget->cutDistance, 280.0f, 0.01f);
        // Closed while its estimate runs: the worker stops with it.
        dlg.SetJob(big.get(), Point2(0, 0));
        // Makes sure the dialog really is destroyed in the middle of an estimate; had it finished
        // already, the end of this block would prove nothing.
        ASSERT_TRUE(dlg.widget->EstimatePending());
    }
    // The plan may go once the dialog has.
    big.reset();
    // Anything the closed dialog left in the event queue is delivered now, with both the dialog
    // and the plan gone.
    QCoreApplication::processEvents();
}

TEST(PreviewDialog, EmptyPlanStaysOpenOnStartHere)
{
    PreviewRig rig;
    CutPlan plan;
    PreviewDialog dlg;
    dlg.SetJob(&plan, Point2());
    // An empty plan has zero steps and bounds of zero width, so sizes derived from it must not be
    // used as divisors unchecked.
    EXPECT_EQ(dlg.StepCount(), 0);
    EXPECT_EQ(dlg.widget->JobBounds().width, 0.0f);
    dlg.show();
    // With no segment at the cursor there is no position to start from: the action must neither
    // close the dialog nor record a choice.
    dlg.actionStartFromHere->trigger();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(dlg.fromHere);
    EXPECT_EQ(dlg.action, 0);
    dlg.reject();
}

TEST(PreviewDialog, DrawingMatchesAnIndependentRendering)
{
    PreviewRig rig;
    for (bool mirrorX : {false, true}) {
        SCOPED_TRACE(mirrorX);
        // The preference is set before the widget is built, so each round gets a fresh view with
        // the right direction.
        rig.prefs.MirrorX = mirrorX;
        // Rapid moves are hidden because the reference contains only the cut lines; shown, they
        // would count as differences.
        SimulatedSquares scene(false);
        SimulationWidget &w = scene.w;
        const QTransform view = ExpectedView(w.size(), Rect2(10, 10, 50, 50), mirrorX);
        const QImage want = IndependentRendering(w.size(), kTwoSquares, view, Qt::black, Qt::white);
        // the paint is sliced: repaint until every segment is in
        QImage got;
        // The null check forces at least one paint, and the limit of 20 keeps a drawing that never
        // completes from hanging the test.
        for (int i = 0; i < 20 && (got.isNull() || !w.DrawingDone()); ++i)
            got = w.grab().toImage();
        const auto [differ, ink] = Compare(got, want, qRgb(255, 255, 255));
        EXPECT_GT(ink, 300);
        EXPECT_LE(differ, ink / 50) << differ << " of " << ink;
        // The saved image must be complete after a single call, without the repeated paints the
        // widget needs.
        const auto [differSaved, inkSaved] = Compare(w.RenderImage(false), want, qRgb(255, 255, 255));
        EXPECT_LE(differSaved, inkSaved / 50);
    }
}

TEST(PreviewDialog, ScrubbingBackRedrawsOnlyWhatWasReached)
{
    PreviewRig rig;
    SimulatedSquares scene(false);
    SimulationWidget &w = scene.w;
    const QTransform view = ExpectedView(w.size(), Rect2(10, 10, 50, 50), false);
    w.grab();
    // back to the start: nothing but the first rapid move's beginning is drawn
    w.SetCurrentStep(1);
    const QImage early = w.RenderImage(false);
    const QImage outerOnly = IndependentRendering(w.size(), {kTwoSquares[0]}, view, Qt::black, Qt::white);
    const auto [differ, ink] = Compare(early, outerOnly, qRgb(255, 255, 255));
    // Here a large difference is the success: with the outer square absent, nearly every line
    // pixel of the reference finds only background.
    EXPECT_GE(differ, ink * 9 / 10); // the outer square is not there yet
    // forward to the end again: everything is back
    w.SetCurrentStep(w.StepCount());
    const QImage all = IndependentRendering(w.size(), kTwoSquares, view, Qt::black, Qt::white);
    const auto [d2, ink2] = Compare(w.RenderImage(false), all, qRgb(255, 255, 255));
    EXPECT_LE(d2, ink2 / 50);
}

TEST(PreviewDialog, ShiftSaveGivesTransparentPngAndInvertedLinesAreWhite)
{
    PreviewRig rig;
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("preview"));
    auto plan = MakePlan(kTwoSquares);
    PreviewDialog dlg;
    dlg.resize(500, 400);
    dlg.show();
    dlg.SetJob(plan.get(), Point2(0, 0));
    ASSERT_TRUE(EstimateIn(*dlg.widget));
    QString asked;
    // The lambda reads asked by reference at each click, so assigning it beforehand sets the next
    // answer. An empty name stands for a cancelled file dialog.
    dlg.askImageFileName = [&](QWidget *, const QString &) { return asked; };

    // cancelled: nothing saved, the folder stays
    asked.clear();
    QTest::mouseClick(dlg.pbSaveImage, Qt::LeftButton);
    EXPECT_TRUE(rig.prefs.LastExportPath.isEmpty());

    asked = folder + QStringLiteral("/plain.png");
    QTest::mouseClick(dlg.pbSaveImage, Qt::LeftButton);
    asked = folder + QStringLiteral("/clear.png");
    QTest::mouseClick(dlg.pbSaveImage, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_EQ(rig.prefs.LastExportPath, folder);

    // a folder that does not exist: a notice, no file
    static QString notice;
    // The handler captures nothing and can still reach notice because that is static.
    SetAskYesNoHandler([](const QString &, const QString &text, bool, bool) {
        notice = text;
        return true;
    });
    asked = folder + QStringLiteral("/missing/none.png");
    QTest::mouseClick(dlg.pbSaveImage, Qt::LeftButton);
    // The handler is global, so it is taken out again before the checks; otherwise it would answer
    // questions in later tests.
    SetAskYesNoHandler(nullptr);
    EXPECT_TRUE(notice.contains(QStringLiteral("none.png")));
    EXPECT_FALSE(QFile::exists(asked));

    const QImage plain(folder + QStringLiteral("/plain.png"));
    const QImage clear(folder + QStringLiteral("/clear.png"));
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(clear.isNull());
    // The corner pixel lies in the margin outside the job, so it shows the background alone:
    // opaque in the plain save, transparent in the Shift save.
    EXPECT_EQ(qAlpha(plain.pixel(0, 0)), 255);
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 0);
    const QTransform view = ExpectedView(dlg.widget->size(), Rect2(10, 10, 50, 50), false);
    // (35, 10) is the middle of the outer square's bottom edge, well away from corners where line
    // ends could round differently.
    const QPoint onLine = view.map(QPointF(35, 10)).toPoint();
    EXPECT_EQ(qAlpha(clear.pixel(onLine)), 255);
    EXPECT_EQ(qRed(clear.pixel(onLine)), 0);

    // inverted, the partial last segment included: the line drawn so far is white
    QTest::mouseClick(dlg.cbInvert, Qt::LeftButton);
    ASSERT_TRUE(dlg.widget->Inverted());
    // Twenty steps are 0.1 seconds, which puts the cursor inside the last edge so that this edge
    // is only partly drawn.
    dlg.hsProgress->setValue(dlg.StepCount() - 20);
    asked = folder + QStringLiteral("/dark.png");
    QTest::mouseClick(dlg.pbSaveImage, Qt::LeftButton, Qt::ShiftModifier);
    const QImage dark(folder + QStringLiteral("/dark.png"));
    ASSERT_FALSE(dark.isNull());
    EXPECT_EQ(qAlpha(dark.pixel(0, 0)), 0);
    EXPECT_EQ(dark.pixel(onLine), qRgba(255, 255, 255, 255));
    // the inner square's last edge (20,40)->(20,20) is being drawn: white where the head
    // has been, untouched near its end
    EXPECT_EQ(dark.pixel(view.map(QPointF(20, 38)).toPoint()), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(dark.pixel(view.map(QPointF(20, 21)).toPoint())), 0);
    dlg.reject();
}

TEST(PreviewDialog, PlaybackRunsInSimulatedTimeAndStopsAtTheEnd)
{
    PreviewRig rig;
    auto plan = MakePlan(kTwoSquares);
    PreviewDialog dlg;
    dlg.SetJob(plan.get(), Point2(0, 0));
    ASSERT_TRUE(EstimateIn(*dlg.widget));
    // Playing from the end would stop at once, so the click rewinds first.
    QTest::mouseClick(dlg.pbPlay, Qt::LeftButton); // from the end: back to 0
    EXPECT_TRUE(dlg.Playing());
    EXPECT_EQ(dlg.hsProgress->value(), 0);
    EXPECT_EQ(dlg.pbPlay->text(), QStringLiteral("Pause"));
    // Ticks are fed by hand with the elapsed milliseconds, so the result does not depend on the
    // clock: 1000 ms at x 1 is one second, or 200 steps.
    dlg.PlaybackTick(1000);
    EXPECT_EQ(dlg.hsProgress->value(), 200);
    dlg.hsPlaySpeed->setValue(2); // x 5
    // 100 ms at x 5 is half a second of the job, 100 steps on top of the 200.
    dlg.PlaybackTick(100);
    EXPECT_EQ(dlg.hsProgress->value(), 300);
    // This tick goes far past the end. The slider must stop at the last step, and the button
    // returns to its unpressed state by itself.
    dlg.PlaybackTick(1000000);
    EXPECT_EQ(dlg.hsProgress->value(), dlg.StepCount());
    EXPECT_FALSE(dlg.Playing());
    EXPECT_FALSE(dlg.pbPlay->isChecked());
    EXPECT_EQ(dlg.pbPlay->text(), QStringLiteral("Play"));
}

TEST(PreviewDialog, AutomaticInversionAndStoredPreferences)
{
    PreviewRig rig;
    auto plan = MakePlan(kTwoSquares, true);
    PreviewDialog dlg;
    dlg.SetJob(plan.get(), Point2(0, 0));
    // Checked without waiting for the estimate: the inversion follows from the layers alone and is
    // settled within SetJob.
    EXPECT_TRUE(dlg.cbInvert->isChecked());
    EXPECT_TRUE(dlg.widget->Inverted());
    QTest::mouseClick(dlg.cbShowTraversals, Qt::LeftButton);
    // The rapid moves setting is stored with the click itself; speed, inversion and window size
    // are looked at only after accept().
    EXPECT_TRUE(rig.prefs.PreviewShowTraversals);
    dlg.hsPlaySpeed->setValue(3);
    dlg.accept();
    EXPECT_EQ(rig.prefs.PreviewPlaySpeed, 3);
    EXPECT_TRUE(rig.prefs.PreviewInverted);
    EXPECT_GT(rig.prefs.PreviewSizeX, 0.0f);
}

TEST(PreviewDialog, WheelKeepsThePointUnderThePointerAndDragFollowsIt)
{
    PreviewRig rig;
    for (bool mirrorX : {false, true}) {
        SCOPED_TRACE(mirrorX);
        rig.prefs.MirrorX = mirrorX;
        SimulatedSquares scene(true);
        SimulationWidget &w = scene.w;
        // The pointer is away from the widget's middle at (150, 120). At the middle, a zoom that
        // ignored the pointer would pass as well.
        const QPointF at(90, 70);
        const QPointF design = w.ViewTransform().inverted().map(at);
        QWheelEvent wheel(at, w.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&w, &wheel);
        // Zoom is measured against an exact fit, so the view starts at 0.92, and one notch of 120
        // takes it to about 1.082.
        EXPECT_NEAR(w.Zoom(), 0.92f * 1.1764705f, 1e-4);
        const QPointF after = w.ViewTransform().map(design);
        EXPECT_NEAR(after.x(), at.x(), 0.05);
        EXPECT_NEAR(after.y(), at.y(), 0.05);

        // The design point under the press is taken after the zoom, with the view the drag starts
        // from. It must end up where the pointer is released.
        const QPointF grabbed = w.ViewTransform().inverted().map(QPointF(100, 100));
        QTest::mousePress(&w, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
        // The move event is built by hand so that it carries the held left button, which marks it
        // as part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(130, 80), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
        QTest::mouseRelease(&w, Qt::LeftButton, Qt::NoModifier, QPoint(130, 80));
        const QPointF moved = w.ViewTransform().map(grabbed);
        EXPECT_NEAR(moved.x(), 130.0, 0.05);
        EXPECT_NEAR(moved.y(), 80.0, 0.05);

        // A double click anywhere restores the fitted zoom and centres on the job: the middle of
        // 10 to 60 is 35 in both directions.
        QTest::mouseDClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_FLOAT_EQ(w.Zoom(), 0.92f);
        EXPECT_EQ(w.ViewCentre(), Point2(35, 35));
    }
}

TEST(PreviewDialog, RapidMovesArePaleRedAndCanBeHidden)
{
    PreviewRig rig;
    SimulatedSquares scene(true);
    SimulationWidget &w = scene.w;
    const QTransform view = ExpectedView(w.size(), Rect2(10, 10, 50, 50), false);
    // the move from the outer square's end (10, 10) to the inner one's start (20, 20)
    const QPoint onRapid = view.map(QPointF(15, 15)).toPoint();
    // The neighbouring pixels are searched too, as rounding can put the slanted line one pixel
    // aside. The expected green and blue are 255 - 64 = 191, give or take 2 for blending.
    auto paleRedNear = [&](const QImage &img) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c(img.pixel(onRapid + QPoint(dx, dy)));
                // red at alpha 64 over white
                if (c.red() == 255 && std::abs(c.green() - 191) <= 2 && std::abs(c.blue() - 191) <= 2)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE(paleRedNear(w.RenderImage(false)));
    // Hiding the moves must affect the next rendering directly, without simulating the plan again.
    w.SetShowTraversals(false);
    EXPECT_FALSE(paleRedNear(w.RenderImage(false)));
}
