// The galvo lens correction wizard: start values, the marked test pattern on the emulated
// board, the solve of measured points and what Finish writes into the device keys.
#include "tests/laser/galvo/GalvoRig.h"

#include "core/base/WorkArea.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/galvo/GalvoCorrectionWizard.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/mainwindow/JobGate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// Measured distances H1..H6 and V1..V6 into the wizard's two pages.
void Measure(GalvoCorrectionWizard &w, const float (&h)[6], const float (&v)[6])
{
    for (int i = 0; i < 6; ++i) {
        w.sbH[i]->setValue(double(h[i]));
        w.sbV[i]->setValue(double(v[i]));
    }
}

// Walks the wizard from the first page to the results (page 1 resets the measurements,
// so they are entered on the way).
void ToResults(GalvoCorrectionWizard &w, const float (&h)[6], const float (&v)[6])
{
    w.show();
    // Going through next() lets the pages run their entry code. The distances go in at page 3,
    // past the reset on page 1, and the results are ready on page 5.
    while (w.currentId() < 3)
        w.next();
    Measure(w, h, v);
    while (w.currentId() < 5)
        w.next();
}

float KeyFloat(const DeviceProfile &p, const char *key)
{
    // NaN fails any comparison, so a key that leaves v untouched cannot pass as a plausible
    // number.
    float v = NAN;
    p.GetFloat(key, v);
    return v;
}

struct Segment
{
    Point2 a, b;
};

// The marked segments of the board's list, in signed board units.
QVector<Segment> MarkedSegments(JczBoardEmulator &board)
{
    JczListDecoder d;
    // An EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. The decoder's message goes into the failure text.
    EXPECT_TRUE(d.AddPackets(board.Packets())) << d.error.toStdString();
    QVector<Segment> out;
    Point2 at;
    for (const ListMove &m : d.Moves()) {
        // Each move holds just its end point. The start of a marked segment is the end of the move
        // before it, so jumps have to update the position too.
        const Point2 p(float(m.x), float(m.y));
        if (m.mark)
            out.append({at, p});
        at = p;
    }
    return out;
}

bool HasSegment(const QVector<Segment> &segments, const Point2 &a, const Point2 &b)
{
    auto near = [](const Point2 &p, const Point2 &q) {
        // Two board units allow for rounding. Both directions count as a match, since the order in
        // which a line is drawn does not matter here.
        return std::fabs(p.x - q.x) <= 2 && std::fabs(p.y - q.y) <= 2;
    };
    for (const Segment &s : segments)
        if ((near(s.a, a) && near(s.b, b)) || (near(s.a, b) && near(s.b, a)))
            return true;
    return false;
}

// A started galvo board 300 mm wide, current for the wizard, and the job road to it.
struct MarkingRig
{
    // Members are built in the order they are declared, not in the order of this list. prefs
    // therefore exists before usePrefs points at it, and the board has been started before scope
    // makes its protocol the current one. Destruction runs the other way round.
    MarkingRig() : usePrefs(&prefs), scope(rig.protocol.get())
    {
        gate.protocol = rig.protocol.get();
        gate.device = &rig.profile;
        gate.prefs = &prefs;
        // Questions are answered with yes at once, so no modal box can hold up a job.
        gate.askConfirm = [](const QString &, const QString &, const QString &, bool) { return true; };
    }
    // The window's job road as the wizard calls it, on the work area of the moment.
    bool Generate(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode)
    {
        // The size is read at each call and not in the constructor, because the wizard changes the
        // program's work area for the length of a job.
        gate.workSize = Point2(ProgramWorkArea().width, ProgramWorkArea().height);
        return gate.GenerateJob(shapes, bounds, mode, JobGate::AbsoluteCoords, nullptr);
    }

    Prefs prefs;
    kxtest::ScopedPrefs usePrefs;
    kxtest::KeepWorkArea keepArea;
    GalvoRig rig{{}, 3, 300, 300};
    bool started = rig.Start();
    kxtest::ScopedProtocol scope;
    JobGate gate;
};

} // namespace

TEST(GalvoCorrectionWizard, StartsFromTheDeviceFieldInNeutralOutput)
{
    {
        // Without a current protocol the wizard falls back to a field of 300 and a box of 260.
        kxtest::ScopedProtocol none(nullptr);
        GalvoCorrectionWizard w;
        EXPECT_EQ(w.FieldSize(), 300.0f);
        EXPECT_EQ(w.sbBoxSize->value(), 260);
    }
    GalvoRig rig({}, 3, 300, 300);
    // The board is not started in this test, so the device's 300 mm field is loaded by hand.
    rig.protocol->LoadDeviceSettings();
    ASSERT_EQ(rig.protocol->FieldSize(), 300.0f);
    kxtest::ScopedProtocol scope(rig.protocol.get());
    {
        GalvoCorrectionWizard w;
        EXPECT_EQ(w.sbFieldSize->value(), 300);
        EXPECT_EQ(w.BoxSize(), 260.0f);
        EXPECT_EQ(w.lblBoxPercent->text(), QStringLiteral("86.7% of field.  (About 85% to 90% is ideal)"));
        // 100 design units span the whole field while the wizard is open
        EXPECT_EQ(rig.protocol->FieldSize(), 100.0f);
        w.sbFieldSize->setValue(175);
        // The box follows the field: 150 of 175 is 85.7 %, inside the range the label calls ideal.
        EXPECT_EQ(w.sbBoxSize->value(), 150);
        w.reject();
    }
    // Closing has to give the protocol its own field back, or later jobs would be scaled to 100
    // units. Cancel also leaves the device keys alone.
    EXPECT_EQ(rig.protocol->FieldSize(), 300.0f);
    EXPECT_FALSE(rig.profile.Settings.contains(QStringLiteral("Galvo_1_Scale")));
}

TEST(GalvoCorrectionWizard, MarksTheBoxAtTheChosenFractionOfTheField)
{
    MarkingRig m;
    ASSERT_TRUE(m.started);
    GalvoRig &rig = m.rig;
    Prefs &prefs = m.prefs;
    ProgramWorkArea().width = ProgramWorkArea().height = 300;
    // Both start as true, so the switch to false during the job and the way back afterwards can
    // each be seen.
    bool cutSelected = true, selectionOrigin = true;
    Point2 workDuringJob;
    bool optimizeDuringJob = true;

    GalvoCorrectionWizard w;
    // The hook looks at the global state at the moment of the job. After the click the wizard has
    // put everything back, and the temporary values can no longer be read.
    w.host.generateJob = [&](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
        workDuringJob = Point2(ProgramWorkArea().width, ProgramWorkArea().height);
        optimizeDuringJob = prefs.Optimize_OptimizeCuts;
        EXPECT_FALSE(cutSelected);
        EXPECT_FALSE(selectionOrigin);
        EXPECT_EQ(bounds.width, 100.0f);
        return m.Generate(shapes, bounds, mode);
    };
    // std::exchange sets the new state and returns the old one, which the wizard needs to restore
    // it.
    w.host.setCutSelected = [&](bool on) { return std::exchange(cutSelected, on); };
    w.host.setUseSelectionOrigin = [&](bool on) { return std::exchange(selectionOrigin, on); };
    w.sbSpeed->setValue(600);
    w.sbFreq->setValue(45.5);
    rig.board->ClearRecords();
    w.pbStart->click();
    ASSERT_TRUE(rig.WaitIdle(10000)) << m.gate.lastError.toStdString();

    // every forced setting back as it was
    EXPECT_EQ(workDuringJob.x, 100.0f);
    EXPECT_EQ(workDuringJob.y, 100.0f);
    EXPECT_FALSE(optimizeDuringJob);
    EXPECT_TRUE(prefs.Optimize_OptimizeCuts);
    EXPECT_EQ(ProgramWorkArea().width, 300.0f);
    EXPECT_TRUE(cutSelected);
    EXPECT_TRUE(selectionOrigin);

    ASSERT_NE(w.TestCutSetting(), nullptr);
    const SubLayer &layer = const_cast<CutSetting *>(w.TestCutSetting())->Primary();
    EXPECT_FLOAT_EQ(layer.speed, 200.0f); // 600 mm/s over a 300 mm field of 100 units
    EXPECT_EQ(layer.frequency, 45500);
    EXPECT_EQ(layer.type, 0);

    // Box 260 of 300: the edges run 43.33 units from the centre, across the whole field.
    const float k = 65535.0f / 100.0f, e = 32767.5f, b = (260.0f / 300.0f) * 50.0f * k;
    const QVector<Segment> marked = MarkedSegments(*rig.board);
    EXPECT_TRUE(HasSegment(marked, {0, -e}, {0, e}));
    EXPECT_TRUE(HasSegment(marked, {-e, 0}, {e, 0}));
    EXPECT_TRUE(HasSegment(marked, {-e, -b}, {e, -b}));
    EXPECT_TRUE(HasSegment(marked, {-e, b}, {e, b}));
    EXPECT_TRUE(HasSegment(marked, {-b, -e}, {-b, e}));
    EXPECT_TRUE(HasSegment(marked, {b, -e}, {b, e}));
    // the orientation mark, scaled with the box about the design origin, in its quadrant
    Rect2 mark = w.PatternShapes()[1]->Bounds();
    EXPECT_NEAR(mark.x, 80.0f * 260 / 300, 0.1f);
    EXPECT_NEAR(mark.x + mark.width, 95.0f * 260 / 300, 0.1f);
    EXPECT_EQ(marked.size(), 6 + 10 + 4);
}

TEST(GalvoCorrectionWizard, CancelStopsItsRunningTestMark)
{
    MarkingRig m;
    GalvoRig &rig = m.rig;
    ASSERT_TRUE(m.started);
    rig.board->SetTimeScale(1.0); // real time: the slow mark lasts seconds
    {
        GalvoCorrectionWizard w;
        w.host.generateJob = [&](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
            return m.Generate(shapes, bounds, mode);
        };
        w.sbSpeed->setValue(10);
        w.pbStart->click();
        // The mark must be running before the wizard is cancelled, otherwise there would be
        // nothing to stop and the count below would say little.
        ASSERT_TRUE(WaitUntil([&] { return rig.board->Busy(); }));
        w.reject();
        ASSERT_TRUE(rig.WaitIdle(5000));
        EXPECT_FALSE(rig.board->Busy());
        // Exactly one stop command is expected from the cancel, and the temporary field size has
        // to be undone on this path too.
        EXPECT_EQ(rig.board->CountCommands(0x001F), 1); // the stop
    }
    EXPECT_EQ(rig.protocol->FieldSize(), 300.0f);
}

TEST(GalvoCorrectionWizard, SolvesMeasuredPointsAndFinishWritesTheKeys)
{
    GalvoRig rig({}, 3, 175, 175);
    kxtest::ScopedProtocol scope(rig.protocol.get());
    // The solver's worked example: field 175, box 160 (0.9142857 of the field).
    const float h[6] = {87.5f, 88, 91.7f, 91.9f, 87.8f, 88};
    const float v[6] = {96, 93.5f, 95, 96, 93.5f, 95};
    {
        GalvoCorrectionWizard w;
        ASSERT_EQ(w.sbBoxSize->value(), 150);
        // The box starts at 150 for this field. The worked example needs 160, and the solver's
        // results depend on it.
        w.sbBoxSize->setValue(160);
        ToResults(w, h, v);
        const GalvoCorrectionSolver &s = w.Solver();
        EXPECT_NEAR(s.bulge1, 1.0541f, 1e-4f);
        EXPECT_NEAR(s.bulge2, 0.9749f, 1e-4f);
        EXPECT_NEAR(s.trapezoid1, 0.9993f, 1e-4f);
        EXPECT_NEAR(s.trapezoid2, 0.9948f, 1e-4f);
        EXPECT_NEAR(s.scale1, 0.9202f, 1e-4f);
        EXPECT_NEAR(s.scale2, 0.8344f, 1e-4f);
        EXPECT_EQ(w.lblG1Axis->text(), QStringLiteral("X axis"));
        EXPECT_EQ(w.lblG1Bulge->text(), QString::number(double(s.bulge1), 'f', 4));
        // Scales are shown in percent and bulges as plain factors, both with four decimals.
        EXPECT_EQ(w.lblG2Scale->text(), QString::number(double(s.scale2 * 100), 'f', 4));
        EXPECT_EQ(w.lblMaxField->text(), QStringLiteral("175"));
        w.accept();
    }
    const DeviceProfile &p = rig.profile;
    // The larger area was not chosen, so the width stays at 175. Skew is not among the keys that
    // Finish writes, as checked further down.
    EXPECT_EQ(p.Width, 175.0f);
    bool g1x = false;
    ASSERT_TRUE(p.GetBool("Galvo_1_is_X", g1x));
    EXPECT_TRUE(g1x);
    EXPECT_NEAR(KeyFloat(p, "Galvo_1_Scale"), 0.9202f, 1e-4f);
    EXPECT_NEAR(KeyFloat(p, "Galvo_2_Bulge"), 0.9749f, 1e-4f);
    EXPECT_NEAR(KeyFloat(p, "Galvo_2_Trapezoid"), 0.9948f, 1e-4f);
    EXPECT_EQ(KeyFloat(p, "Galvo_1_Sign"), 1.0f);
    EXPECT_FALSE(p.Settings.contains(QStringLiteral("Galvo_1_Skew")));
    // the protocol took the new factors into use
    EXPECT_NEAR(rig.protocol->galvo1Scale, 0.9202f, 1e-4f);
    EXPECT_NEAR(rig.protocol->galvo2Bulge, 0.9749f, 1e-4f);
    EXPECT_TRUE(rig.protocol->HasCorrectionTables());

    // Swapped and mirrored in Y: galvo 1 takes the Y results.
    {
        GalvoCorrectionWizard w;
        // Box and distances are the same as in the first run, so any difference in the keys comes
        // from the orientation alone.
        w.sbBoxSize->setValue(160);
        w.show();
        w.next();
        w.next();
        w.pbOrient[6]->click();
        ASSERT_EQ(w.OrientationCode(), 6);
        while (w.currentId() < 3)
            w.next();
        Measure(w, h, v);
        while (w.currentId() < 5)
            w.next();
        EXPECT_EQ(w.lblG1Axis->text(), QStringLiteral("Y axis (reversed)"));
        EXPECT_EQ(w.lblG2Axis->text(), QStringLiteral("X axis"));
        w.accept();
    }
    ASSERT_TRUE(p.GetBool("Galvo_1_is_X", g1x));
    EXPECT_FALSE(g1x);
    EXPECT_EQ(KeyFloat(p, "Galvo_1_Sign"), 1.0f);
    EXPECT_EQ(KeyFloat(p, "Galvo_2_Sign"), -1.0f);
    // 0.8344 was the second scale in the first run and is now stored for galvo 1. The two bulges
    // change places in the same way.
    EXPECT_NEAR(KeyFloat(p, "Galvo_1_Scale"), 0.8344f, 1e-4f);
    EXPECT_NEAR(KeyFloat(p, "Galvo_1_Bulge"), 0.9749f, 1e-4f);
    EXPECT_NEAR(KeyFloat(p, "Galvo_2_Bulge"), 1.0541f, 1e-4f);
}

TEST(GalvoCorrectionWizard, MaximizingEnlargesTheFieldToWhatTheGalvosReach)
{
    GalvoRig rig({}, 3, 300, 300);
    kxtest::ScopedProtocol scope(rig.protocol.get());
    GalvoCorrectionWizard w;
    // Half the box everywhere: nothing to correct.
    const float half[6] = {130, 130, 130, 130, 130, 130};
    ToResults(w, half, half);
    EXPECT_NEAR(w.Solver().scale1, 1.0f, 1e-5f);
    EXPECT_NEAR(w.Solver().bulge2, 1.0f, 1e-5f);
    EXPECT_NEAR(w.Solver().trapezoid1, 1.0f, 1e-5f);
    w.cbMaximizeArea->setChecked(true);
    EXPECT_EQ(w.lblMaxField->text(), QStringLiteral("300"));

    // Marked 1/0.95 wide and 1/0.97 high: scales 0.95 and 0.97, the field grows to 308.
    w.back();
    w.back();
    // Half the box is 130: 130 / 0.95 = 136.842 and 130 / 0.97 = 134.021.
    const float h[6] = {136.842f, 136.842f, 136.842f, 136.842f, 136.842f, 136.842f};
    const float v[6] = {134.021f, 134.021f, 134.021f, 134.021f, 134.021f, 134.021f};
    Measure(w, h, v);
    w.next();
    w.next();
    ASSERT_EQ(w.currentId(), 5);
    EXPECT_NEAR(w.Solver().scale1, 0.95f, 1e-5f);
    EXPECT_NEAR(w.Solver().scale2, 0.97f, 1e-5f);
    EXPECT_EQ(w.lblMaxField->text(), QStringLiteral("308"));
    EXPECT_EQ(w.lblRecommended->text(), QStringLiteral("300"));
    // The scales grow with the field: 0.95 * 308 / 300 = 0.97533 and 0.97 * 308 / 300 = 0.99587.
    // The larger one would reach 100 % at 300 / 0.97 = 309.3, so 308 keeps both below it.
    EXPECT_NEAR(w.lblG1Scale->text().toDouble(), 97.5333, 1e-3);
    EXPECT_NEAR(w.lblG2Scale->text().toDouble(), 99.5867, 1e-3);
    w.accept();
    EXPECT_EQ(rig.profile.Width, 308.0f);
    EXPECT_EQ(rig.profile.Height, 308.0f);
    EXPECT_NEAR(KeyFloat(rig.profile, "Galvo_1_Scale"), 0.97533f, 1e-4f);
}

TEST(GalvoCorrectionWizard, EnteringTheSettingsPageResetsTheMeasurements)
{
    kxtest::ScopedProtocol none(nullptr);
    GalvoCorrectionWizard w;
    w.show();
    w.next();
    w.next();
    w.next();
    // Any value other than the default of 130, half of the 260 box, so that the reset can be seen.
    // It happens on the way back through page 1.
    w.sbH[2]->setValue(140);
    w.back();
    w.back();
    w.next();
    EXPECT_EQ(w.sbH[2]->value(), 130.0);
    EXPECT_EQ(w.sbV[5]->value(), 130.0);
    // the guide pictures show the chosen orientation
    EXPECT_FALSE(w.MeasureGuide(true).isNull());
    EXPECT_EQ(w.MeasureGuide(false).size(), QSize(479, 479));
}

TEST(GalvoCorrectionWizard, FramingTracesTheHullAndItsStartMarks)
{
    MarkingRig m;
    GalvoRig &rig = m.rig;
    ASSERT_TRUE(m.started);
    int jobs = 0;
    GalvoCorrectionWizard w;
    w.host.generateJob = [&](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
        ++jobs;
        return m.Generate(shapes, bounds, mode);
    };
    bool seen = false;
    // The click on Frame blocks in a modal dialog, so the dialog is handled from a timer that runs
    // inside its event loop. Ticks that come before it is up do nothing.
    auto *timer = new QTimer(&w);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&] {
        auto *frame = qobject_cast<FrameAdvanced *>(QApplication::activeModalWidget());
        if (!frame)
            return;
        // Stopped first, so that a later tick cannot handle the dialog a second time.
        timer->stop();
        seen = true;
        EXPECT_EQ(frame->Mode(), 2);
        EXPECT_TRUE(frame->pbOFrame->isChecked());
        EXPECT_TRUE(frame->cbIndividually->isEnabled());
        EXPECT_FALSE(frame->cbOutsideOnly->isEnabled());
        EXPECT_TRUE(frame->cbRepeat->isHidden());
        EXPECT_TRUE(frame->TimerActive());
        frame->pbStart->click();
    });
    timer->start();
    w.pbFrame->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(jobs, 0); // the start comes a moment after the framing closed
    EXPECT_TRUE(QTest::qWaitFor([&] { return jobs > 0; }, 5000));
    EXPECT_EQ(jobs, 1);
    ASSERT_TRUE(rig.WaitIdle(10000));
    // The same 20 segments as in the marking test. The records were not cleared after framing, so
    // this also shows that framing itself added no marked segment.
    EXPECT_EQ(MarkedSegments(*rig.board).size(), 20);
}
