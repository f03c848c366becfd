// Galvo rotary marking and repeat marking: where slices and runs land, and the sequences
// run on the emulated board (moves, jobs, stop, the one job-completed event).
#include "../../support/ScopedSingletons.h"
#include "tests/laser/galvo/GalvoRig.h"

#include "core/platform/AskYesNo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "ui/machine/RepeatMarking_Galvo.h"
#include "ui/machine/RotaryRunner_Frame.h"
#include "ui/machine/RotaryRunner_Galvo.h"
#include "ui/machine/RotarySetupDialog_Galvo.h"
#include "ui/machine/RotarySlices.h"

#include "CoreGui/laser/JobOptions.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks rotary and repeat marking on two levels: RotarySlicer's arithmetic on its own, then the
// dialogs against an emulated board. A dialog test puts settings into the device profile, gives
// the dialog its protocol and profile, shows it, clicks Start and waits until Running() is false.
// AxisMoves() and Marks() then read back what reached the board. GalvoRunnerActive is global and
// has to be false again after each run. LaserEventCounter shows whether many board jobs were
// reported as one.
constexpr float kPi = 3.1415927f;

// Text that does not parse gives an empty object, so a mistyped key list would act like one with
// no settings.
QJsonObject Keys(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// The relative axis moves the board was sent, in order.
QVector<int> AxisMoves(const JczBoardEmulator &board)
{
    QVector<int> moves;
    for (const auto &c : board.Commands())
        if (c.code == 0x0029) {
            // The distance is split over two 16-bit words, low word first, and the top bit of the
            // second word is the sign. It is not two's complement: -5000 arrives as 5000 in
            // args[0] and 0x8000 in args[1].
            const int m = int(c.args[0] | ((c.args[1] & 0x7FFF) << 16));
            moves << ((c.args[1] & 0x8000) ? -m : m);
        }
    return moves;
}

// Counts marks the board has executed, not those merely sent to it.
int Marks(const JczBoardEmulator &board)
{
    int n = 0;
    for (const ListOp &op : board.Executed())
        n += op.kind == ListOp::Mark;
    return n;
}

// An open path of one straight line. Lines share order group 0 unless told otherwise, so they are
// sliced together.
std::unique_ptr<PathShape> Line(float x0, float y0, float x1, float y1, int orderGroup = 0)
{
    auto p = std::make_unique<PathShape>();
    for (const Point2 &pt : {Point2(x0, y0), Point2(x1, y1)}) {
        Vert v;
        v.pos = pt;
        v.out = Point2(1, 0);
        p->verts.append(v);
    }
    p->prims.append(Prim{PRIM_LINE, 0, 1});
    p->orderGroup = orderGroup;
    return p;
}

// 50 mm diameter, 5000 steps a turn, 110 mm field.
RotarySlicer Slicer()
{
    RotarySlicer s;
    // With 5000 steps a turn, one step moves the surface by 157.08 / 5000 = 0.0314 mm.
    s.circumference = 50.0f * kPi;
    s.stepsPerRotation = 5000.0f;
    s.wrap = RotarySlicer::Wrap(5000.0f);
    s.halfField = 55.0f;
    return s;
}

} // namespace

TEST(RotarySlices, WrapSegmentsAndStepFolding)
{
    // Each result is a whole number of turns: 130000 is 26 x 5000 and 131000 is 655 x 200. Taking
    // it off a position therefore leaves the cylinder at the same angle. Less than one step a turn
    // gives 0.
    EXPECT_EQ(RotarySlicer::Wrap(5000), 130000);
    EXPECT_EQ(RotarySlicer::Wrap(200), 131000);
    EXPECT_EQ(RotarySlicer::Wrap(0.5f), 0);
    // Pairs of diameter and segment count. 50 mm gives 10 segments of 15.7 mm, while 3 mm and 2 mm
    // both get three.
    const std::pair<float, int> around[] = {{50, 10}, {3, 3}, {2, 3}, {200, 19}, {20, 6}};
    for (const auto &a : around)
        EXPECT_EQ(RotarySlicer::FrameSegmentsAround(a.first), a.second) << a.first;

    RotarySlicer s = Slicer();
    s.positionSteps = 130500;
    RotarySlice slice;
    const float step = s.circumference / s.stepsPerRotation;
    // Low and high are equal, so the slice's centre lies exactly 100.5 steps along.
    slice.low = slice.high = 100.5f * step;
    s.ComputeSliceStep(slice);
    EXPECT_EQ(slice.target, 600) << "130600 folds by 130000";
    // The motor can only make whole steps, so it turns 100 and the remaining half step goes into
    // the offset: 100 - 100.5 = -0.5.
    EXPECT_NEAR(slice.steppedCentre, 100.0f * step, 1e-4f);
    EXPECT_NEAR(slice.offset, -0.5f * step, 1e-4f);
    s.reverse = true;
    s.positionSteps = 1000;
    s.ComputeSliceStep(slice);
    // In reverse the steps are taken off: 1000 - 100 = 900.
    EXPECT_EQ(slice.target, 900);
}

TEST(RotarySlices, BandsWholeShapesAndOrderGroups)
{
    RotarySlicer s = Slicer();
    // 40 mm along x: extent 40.05 gives 9 bands, each reaching 0.1 into the next.
    auto long1 = Line(30, 50, 70, 50);
    std::vector<Shape *> output{long1.get()};
    QVector<RotarySlice> bands = s.RunSlices(output, false, false, 5.0f, 0.1f, 20.0f);
    // 40.05 / 5 is 8.01, which rounds up to nine.
    ASSERT_EQ(bands.size(), 9);
    for (int j = 0; j < bands.size(); ++j) {
        // Positions are measured from the middle of the field. The first band starts at 30 - 0.025
        // - 55 = -25.025, where 0.025 is the margin on each side of the line.
        EXPECT_NEAR(bands[j].low, 30 - 0.025f - 55 + 5.0f * j, 1e-3f) << j;
        EXPECT_NEAR(bands[j].high - bands[j].low, 5.1f, 1e-3f) << j;
        // Every shape in a band is a piece cut for it and owned by the slice, so each result has
        // to go through ReleaseSlices().
        EXPECT_EQ(bands[j].owned.size(), bands[j].shapes.size());
        EXPECT_FALSE(bands[j].shapes.isEmpty());
    }
    ReleaseSlices(bands);

    // Whole shapes: a short line nested in a long one's band runs with it; a 12 mm line
    // over the 5 mm maximum is split in ceil(12 / 5) = 3 parts.
    auto outer = Line(10, 10, 14, 10), inner = Line(11, 20, 13, 20), big = Line(60, 30, 72, 30);
    // The nested line is last in the list, so it has to be found by its place along x and not by
    // its position in the list.
    std::vector<Shape *> shapes{outer.get(), big.get(), inner.get()};
    for (bool wholeSlice : {true, false}) {
        QVector<RotarySlice> w = s.RunSlices(shapes, true, wholeSlice, 5.0f, 0.1f, 5.0f);
        // One slice for the pair of short lines and three for the split line, whether or not whole
        // slices are run.
        ASSERT_EQ(w.size(), 4) << wholeSlice;
        QVector<float> centres;
        for (const RotarySlice &x : w)
            centres << x.centre;
        if (wholeSlice) {
            EXPECT_EQ(w[0].shapes.size(), 2) << "outer holds inner";
            // the parts run from the high end down
            EXPECT_GT(centres[1], centres[2]);
            EXPECT_GT(centres[2], centres[3]);
        } else {
            // Without whole slices the order is simply ascending.
            EXPECT_TRUE(std::is_sorted(centres.begin(), centres.end()));
        }
        ReleaseSlices(w);
    }

    // Two order groups run one after the other: the rotary turns back between them.
    auto a = Line(10, 10, 20, 10, 0), b = Line(10, 20, 20, 20, 1);
    std::vector<Shape *> grouped{a.get(), b.get()};
    QVector<RotarySlice> g = s.RunSlices(grouped, false, false, 5.0f, 0.1f, 20.0f);
    // Each 10 mm line is 10.05 long with its margins and needs three bands. Bands 0 to 2 belong to
    // the first group and 3 to 5 to the second, so the centre drops back between 2 and 3.
    ASSERT_EQ(g.size(), 6);
    EXPECT_GT(g[2].centre, g[3].centre);
    ReleaseSlices(g);
    QVector<RotarySlice> one = s.RunSlices(grouped, false, true, 5.0f, 0.1f, 20.0f);
    // Both lines cover the same stretch of x, so in one group they share the same three bands.
    EXPECT_EQ(one.size(), 3) << "run whole slice: one group";
    ReleaseSlices(one);
}

namespace {

// The keys become device settings before the runner is shown. The runner is declared last, so it
// is destroyed before the board and the plan it points to.
struct RunnerRig
{
    explicit RunnerRig(const char *keys = "{}") : rig(Keys(keys)) {}
    bool Open()
    {
        if (!rig.Start())
            return false;
        layer = plan.Layer();
        // The same 40 mm line as in the slicing test, so a 5 mm split again gives nine slices.
        plan.Path(layer, {{30, 50}, {70, 50}}, false);
        runner.protocol = rig.protocol.get();
        runner.deviceProfile = &rig.profile;
        runner.plan = &plan.plan;
        // Shown last, because the form is filled from the profile at that point.
        runner.show();
        return true;
    }
    GalvoRig rig;
    PlanBuilder plan;
    CutSetting *layer = nullptr;
    RotaryRunner_Galvo runner;
};

} // namespace

TEST(RotaryRunner, RunsEverySliceAtItsTurnReturnsAndReportsTheJobOnce)
{
    kxtest::KeepWorkArea keep;
    LaserEventCounter events;
    RunnerRig r(R"({"rotarySplitSize": 5, "rotarySplitOverlap": 0.1})");
    ASSERT_TRUE(r.Open());
    EXPECT_EQ(r.runner.sbOutputCenter->value(), 55.0) << "unset: the middle of the field";
    EXPECT_TRUE(r.runner.lblPosition->text().startsWith(QLatin1String("Pos: 0.000")));
    // One motor step on the 50 mm cylinder is 0.0314 mm: a finer split cannot be made.
    r.runner.sbSplitSize->setValue(0.01);
    EXPECT_EQ(r.runner.lblStatus->text(), QStringLiteral("Smallest possible split size is 0.031 mm"));
    r.runner.sbSplitSize->setValue(5.0);
    EXPECT_TRUE(r.runner.lblStatus->text().isEmpty());
    QTest::mouseClick(r.runner.pbStart, Qt::LeftButton);
    ASSERT_TRUE(r.runner.Running());
    EXPECT_FALSE(r.runner.pbStart->isEnabled());
    EXPECT_EQ(r.runner.Slices().size(), 9);
    // Copied while the run is on, because the slice list is empty once it ends.
    QVector<int> targets;
    for (const RotarySlice &s : r.runner.Slices())
        targets << s.target;
    EXPECT_TRUE(GalvoRunnerActive);
    ASSERT_TRUE(WaitUntil([&] { return !r.runner.Running(); }, 30000));
    // The return move may still be on its way to the board.
    WaitUntil([&] { return AxisMoves(*r.rig.board).size() >= 10 && !r.rig.board->Busy(); }, 5000);
    const QVector<int> moves = AxisMoves(*r.rig.board);
    ASSERT_EQ(moves.size(), 10) << "nine slices and the return";
    // The moves are relative and the targets absolute, so the running sum after each move has to
    // equal that slice's target.
    int at = 0;
    for (int i = 0; i < 9; ++i) {
        at += moves[i];
        EXPECT_EQ(at, targets[i]) << i;
    }
    EXPECT_EQ(at + moves[9], 0) << "back where it began";
    // Each slice marks its piece of the line at least once.
    EXPECT_GE(Marks(*r.rig.board), 9);
    // Nine slices ran on the board, but only one completed job may be reported.
    EXPECT_EQ(events.jobFinished, 1);
    EXPECT_FALSE(GalvoRunnerActive);
    EXPECT_TRUE(r.runner.pbStart->isEnabled());
    EXPECT_TRUE(r.runner.Slices().isEmpty());
    // Closing stores the form in the device keys.
    r.runner.sbSplitSize->setValue(2.5);
    // Leaving by reject() stores the form too, not only an OK.
    r.runner.reject();
    EXPECT_EQ(r.rig.profile.Settings.value(QStringLiteral("rotarySplitSize")).toDouble(), 2.5);
}

TEST(RotaryRunner, StopEndsTheRunBeforeTheNextSliceAndLeavesTheBoardIdle)
{
    LaserEventCounter events;
    RunnerRig r;
    ASSERT_TRUE(r.Open());
    // a slow board: each slice job takes a while
    r.rig.board->SetTimeScale(5.0);
    QTest::mouseClick(r.runner.pbStart, Qt::LeftButton);
    // Waits until a slice is being marked, so Stop lands in the middle of a run.
    ASSERT_TRUE(WaitUntil([&] { return r.runner.CurrentState() == RotaryRunner_Galvo::WaitMark; }, 5000));
    QTest::mouseClick(r.runner.pbStop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !r.runner.Running(); }, 10000));
    // At most the first slice's move and one more, against ten in a full run.
    EXPECT_LE(AxisMoves(*r.rig.board).size(), 2);
    EXPECT_TRUE(r.rig.WaitIdle());
    EXPECT_FALSE(r.rig.protocol->IsBusy());
    EXPECT_FALSE(GalvoRunnerActive);
    // The stopped run leaves the plan usable.
    EXPECT_TRUE(r.runner.PlanValid());
    EXPECT_EQ(events.jobFinished, 0) << "a stopped run is not a completed job";
}

TEST(RotaryRunner, FramingStepsSegmentsAroundTheCylinderAndStopsTheLight)
{
    RunnerRig r(R"({"rotarySplitSize": 5})");
    ASSERT_TRUE(r.Open());
    // The framing outlines come from the plan's source shapes.
    auto source = Line(30, 50, 70, 50);
    r.plan.plan.sourceOf[r.plan.plan.output.front()] = source.get();
    // Both start at -1, so the checks fail if the timer finds no framing dialog.
    int count = -1, wrapped = -1;
    bool light = false;
    // Scheduled before the click, because it has to run while the framing dialog is open, and the
    // checks follow directly after the click. It closes the dialog itself.
    QTimer::singleShot(50, [&] {
        auto *f = qobject_cast<RotaryRunner_Frame *>(r.runner.FramingDialog());
        if (!f)
            return;
        count = r.runner.FramingSegments().size();
        light = WaitUntil([&] { return r.rig.protocol->frameLoopRunning; }, 3000);
        f->ShowSegment(-1);
        wrapped = f->CurrentSegment();
        f->reject();
    });
    QTest::mouseClick(r.runner.pbFrame, Qt::LeftButton);
    // 50 mm diameter: 10 segments of 15.708 mm round it; 40.05 mm of design needs 3.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(wrapped, 2) << "back from the first is the last";
    EXPECT_TRUE(light);
    // Closing the framing dialog has to stop the light loop and leave the board idle.
    EXPECT_TRUE(r.rig.WaitIdle());
    EXPECT_FALSE(r.rig.protocol->frameLoopRunning);
    EXPECT_TRUE(r.runner.FramingSegments().isEmpty());
}

TEST(RotarySetupGalvo, DerivedSizesSaveAndTheTestTurn)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    RotarySetupDialog_Galvo dlg;
    dlg.protocol = rig.protocol.get();
    dlg.deviceProfile = &rig.profile;
    dlg.show();
    ASSERT_TRUE(dlg.Loaded());
    // The circumference of a 50 mm cylinder: 50 x pi.
    EXPECT_EQ(dlg.sbCircumference->text(), QStringLiteral("157.080mm"));
    dlg.sbCircumference->setValue(100.0);
    // With a chuck the diameter follows the circumference: 100 / pi = 31.831.
    EXPECT_NEAR(dlg.Diameter(), 31.831f, 1e-3f);
    EXPECT_NEAR(dlg.sbDiameter->value(), 31.831, 1e-3);
    // A roller: the circumference is the object's; the roller diameter is never derived.
    dlg.rbRollerRotary->click();
    dlg.sbDiameter->setValue(20.0);
    dlg.sbDiameter_2->setValue(80.0);
    // Taken from the object's 80 mm, 80 x pi = 251.327, and not from the 20 mm roller.
    EXPECT_NEAR(dlg.sbCircumference->value(), 251.327, 1e-3);
    dlg.sbCircumference->setValue(100.0);
    EXPECT_NEAR(dlg.sbDiameter->value(), 20.0, 1e-6);
    EXPECT_NEAR(dlg.ObjectDiameter(), 31.831f, 1e-3f);

    dlg.sbStepsPerRotation->setValue(5000.0);
    dlg.sbMaxSpeed->setValue(3000.0);
    dlg.sbAccelTime->setValue(100.0);
    dlg.cbReverseDirection->setChecked(true);
    dlg.on_pbTest_clicked();
    ASSERT_TRUE(rig.WaitIdle()); // the return turn was queued last
    EXPECT_EQ(dlg.TestTimeLimit(), 2116);
    // Reversed, the test turn goes 5000 steps backwards and then returns by the same amount.
    EXPECT_EQ(AxisMoves(*rig.board), (QVector<int>{-5000, 5000}));

    dlg.cbEnableRotary->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The fallback is true, so a key that was never stored fails this check.
    EXPECT_FALSE(rig.profile.Settings.value(QStringLiteral("rotaryIsChuck")).toBool(true));
    EXPECT_TRUE(rig.profile.Settings.value(QStringLiteral("rotaryReverse")).toBool());
    EXPECT_TRUE(rig.profile.Settings.value(QStringLiteral("rotaryMode")).toBool());

    // Without a profile the protocol cannot store: OK leaves the dialog open.
    rig.protocol->SetDeviceProfile(nullptr);
    RotarySetupDialog_Galvo orphan;
    orphan.protocol = rig.protocol.get();
    orphan.openedFromRunner = true;
    orphan.show();
    EXPECT_TRUE(orphan.cbEnableRotary->isHidden());
    orphan.accept();
    // Nothing could be stored, so accept() must not close the dialog. reject() then does.
    EXPECT_TRUE(orphan.isVisible());
    orphan.reject();
    rig.protocol->SetDeviceProfile(&rig.profile);
}

TEST(RepeatMarking, RunsCountJobsTurningBetweenThemThenCompletesTheTurn)
{
    LaserEventCounter events;
    GalvoRig rig(Keys(R"({"RepeatMark_Count": 4, "RepeatMark_Delay": 0})"));
    ASSERT_TRUE(rig.Start());
    RepeatMarking_Galvo dlg;
    dlg.protocol = rig.protocol.get();
    dlg.deviceProfile = &rig.profile;
    int jobs = 0;
    PlanBuilder plan;
    plan.Square(plan.Layer(), {40, 40}, 10);
    // The dialog leaves the marking itself to this callback, which counts each run and sends a
    // small square to the board.
    dlg.startJob = [&] {
        ++jobs;
        QByteArray out;
        rig.protocol->GenerateCuts(&plan.plan, JobOptions(), out, false);
    };
    dlg.show();
    EXPECT_EQ(dlg.sbRepCount->value(), 4);
    // The button divides a full turn by the count. 360 / 7 = 51.428... is held as 51.43, at the
    // two decimals of the field.
    for (const auto &c : {std::make_pair(3, 120.0), std::make_pair(7, 51.43)}) {
        dlg.sbRepCount->setValue(c.first);
        QTest::mouseClick(dlg.pbCalc, Qt::LeftButton);
        EXPECT_DOUBLE_EQ(dlg.sbIncrement->value(), c.second) << c.first;
    }
    dlg.sbRepCount->setValue(4);
    dlg.sbIncrement->setValue(90.0);
    EXPECT_EQ(dlg.lblPosition->text(), QStringLiteral("Pos: 0.0deg"));
    QTest::mouseClick(dlg.pbStart, Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return GalvoRunnerActive.load(); }, 2000));
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Running(); }, 30000));
    EXPECT_EQ(jobs, 4);
    // no move before the first run; three quarter turns; the return completes the turn
    EXPECT_EQ(AxisMoves(*rig.board), (QVector<int>{1250, 1250, 1250, 1250}));
    EXPECT_EQ(events.jobFinished, 1);
    EXPECT_FALSE(GalvoRunnerActive);

    // Reversed, the runs go the other way and so does the completing return.
    rig.profile.Settings[QStringLiteral("external0_Reverse")] = true;
    // The setting was changed behind the open dialog, which uses it only after loading it again.
    dlg.LoadAxisSettings();
    // Drops the moves of the earlier run, so the list below holds this run alone.
    rig.board->ClearRecords();
    QTest::mouseClick(dlg.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Running(); }, 30000));
    EXPECT_EQ(AxisMoves(*rig.board), (QVector<int>{-1250, -1250, -1250, -1250}));
    // Half a turn back ties and takes the second way round.
    rig.profile.Settings[QStringLiteral("RepeatMark_Count")] = 2;
    dlg.sbRepCount->setValue(2);
    dlg.sbIncrement->setValue(180.0);
    rig.profile.Settings[QStringLiteral("external0_Reverse")] = false;
    dlg.LoadAxisSettings();
    // Entered again after the reload, so the run has these values whatever loading did to the
    // form.
    dlg.sbRepCount->setValue(2);
    dlg.sbIncrement->setValue(180.0);
    rig.board->ClearRecords();
    QTest::mouseClick(dlg.pbStart, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Running(); }, 30000));
    // Two runs need one half turn of 2500 steps between them. The way back is 2500 in either
    // direction, and it goes on forwards.
    EXPECT_EQ(AxisMoves(*rig.board), (QVector<int>{2500, 2500}));
    dlg.sbRepCount->setValue(4);

    // Stop after the first job: nothing more is started and the board is left idle.
    rig.board->SetTimeScale(5.0);
    rig.board->ClearRecords();
    jobs = 0;
    QTest::mouseClick(dlg.pbStart, Qt::LeftButton);
    // The counter was set back to 0, so 1 means that the first job of this run has started.
    ASSERT_TRUE(WaitUntil([&] { return jobs == 1; }, 5000));
    QTest::mouseClick(dlg.pbStop, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !dlg.Running(); }, 10000));
    EXPECT_EQ(jobs, 1);
    EXPECT_TRUE(rig.WaitIdle());
    EXPECT_TRUE(dlg.pbStart->isEnabled());
    EXPECT_FALSE(GalvoRunnerActive);

    dlg.sbRepCount->setValue(7);
    dlg.reject();
    // Closing by reject() stores the count.
    EXPECT_EQ(rig.profile.Settings.value(QStringLiteral("RepeatMark_Count")).toInt(), 7);
}

TEST(RotaryRunner, ClosingMidRunStopsTheMachineAndReleasesTheJobReport)
{
    RunnerRig r;
    ASSERT_TRUE(r.Open());
    r.rig.board->SetTimeScale(2.0);
    QTest::mouseClick(r.runner.pbStart, Qt::LeftButton);
    // Waits for both the busy board and the marking state, so the dialog is closed in the middle
    // of a slice.
    ASSERT_TRUE(WaitUntil([&] { return r.rig.protocol->IsBusy() && r.runner.CurrentState() == RotaryRunner_Galvo::WaitMark; }, 5000));
    r.runner.reject();
    // The runner has to stop at once; the board itself is given up to three seconds to become idle
    // below.
    EXPECT_FALSE(r.runner.Running());
    EXPECT_FALSE(GalvoRunnerActive);
    EXPECT_TRUE(WaitUntil([&] { return !r.rig.protocol->IsBusy() && !r.rig.board->Busy(); }, 3000));
    // Counted once the board is idle. A timer still running after the close would send another
    // move during the wait and change the count.
    const int moves = AxisMoves(*r.rig.board).size();
    QTest::qWait(50);
    EXPECT_EQ(AxisMoves(*r.rig.board).size(), moves) << "no slice after the close";
}

TEST(RotaryRunner, StartRefusesARotaryWithoutAWholeStepOrADiameter)
{
    // Half a step a turn leaves no whole step to move by, and a diameter of 0 leaves no
    // circumference to split. Both have to be refused before the axis moves.
    for (const char *keys : {R"({"rotarySteps": 0.5})", R"({"rotaryDiameter": 0})"}) {
        RunnerRig r(keys);
        ASSERT_TRUE(r.Open());
        QTest::mouseClick(r.runner.pbStart, Qt::LeftButton);
        EXPECT_FALSE(r.runner.Running()) << keys;
        EXPECT_TRUE(r.runner.pbStart->isEnabled()) << keys;
        EXPECT_TRUE(AxisMoves(*r.rig.board).isEmpty()) << keys;
    }
}

namespace {

QStringList gTold;
// A plain function has no captures, so it collects the texts in a global list. It gives the
// default answer, as a user pressing Enter would.
bool Record(const QString &title, const QString &text, bool, bool defaultYes)
{
    gTold << title + QStringLiteral(": ") + text;
    return defaultYes;
}

} // namespace

TEST(RotaryRunner, SanityCheckNamesFillsThatSuitTheRotaryBadly)
{
    SetAskYesNoHandler(Record);
    // With rotary axis 0 a fill at 0 degrees is reported as horizontal, and with axis 1 a fill at
    // 90 degrees as vertical. A fill at 0 degrees with axis 1 gives no notice. An empty list means
    // that no box may appear.
    struct Case
    {
        const char *keys;
        int scanOpt;
        float angle;
        QStringList said; // the texts' first words
    } cases[] = {
        {R"({"rotaryAxis": 0, "rotarySplitByShape": true})", 1, 0.0f,
         {"Layer L sub 1 is not set to fill shapes individually", "Layer L sub 1 is scanning horizontally"}},
        {R"({"rotaryAxis": 1})", 0, 90.0f, {"Layer L sub 1 is scanning vertically"}},
        {R"({"rotaryAxis": 1})", 0, 0.0f, {}},
        // slices above 5 mm: no scan-angle notice
        {R"({"rotaryAxis": 0, "rotarySplitSize": 6})", 0, 180.0f, {}},
    };
    for (const Case &c : cases) {
        gTold.clear();
        RunnerRig r(c.keys);
        // Open() is not used here, because it would add a plain layer. The test needs a fill layer
        // in place before the runner is shown.
        ASSERT_TRUE(r.rig.Start());
        CutSetting *layer = r.plan.Layer([&](SubLayer &s) {
            s.type = CutType_Scan;
            s.scanOpt = c.scanOpt;
            s.angle = c.angle;
        });
        layer->name = QStringLiteral("L");
        layer->subLayerNumber = 1;
        r.plan.Path(layer, {{30, 50}, {70, 50}}, false);
        r.runner.protocol = r.rig.protocol.get();
        r.runner.deviceProfile = &r.rig.profile;
        r.runner.plan = &r.plan.plan;
        r.runner.show(); // the first show runs the check
        const QString told = gTold.join('\n');
        // Works both ways: the box has to appear when texts are expected and stay away when none
        // are.
        EXPECT_EQ(told.startsWith(QLatin1String("Possible issues found: ")), !c.said.isEmpty())
            << c.keys << "\n" << told.toStdString();
        for (const QString &s : c.said)
            EXPECT_TRUE(told.contains(s)) << c.keys << " " << s.toStdString();
    }
    SetAskYesNoHandler(nullptr);
}
