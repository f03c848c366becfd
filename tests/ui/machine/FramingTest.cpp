// Live framing: the outline sent to the device, nudges kept on the bed, bounded waits,
// repeats and the continuous frame's lit traces.
#include "../../support/ScopedSingletons.h"

#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/document/CutSetting.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/VariableTextData.h"
#include "core/undo/UndoStack.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/GalvoRunnerActive.h"
#include "ui/machine/FrameAdvanced.h"
#include "ui/machine/FrameContinuous.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A galvo-like device whose inputs and busy state the test sets.
class FramingDevice : public Protocol_Dummy
{
public:
    // One flag serves both this and IsReady(), so clearing it makes the device disconnected and
    // not ready at once.
    bool IsConnected() override { return connected; }
    bool IsReady() override { return connected; }
    // Busy time is counted in polls, not milliseconds: busyPolls = 3 answers true three times,
    // then false. This lets tests step a job to its end with Tick(). busyForever wins over the
    // count and does not use it up.
    bool IsBusy() override
    {
        if (busyForever)
            return true;
        if (busyPolls > 0) {
            --busyPolls;
            return true;
        }
        return false;
    }
    void BeginLiveFrame() override { ++begins; }
    // Keeps each transfer, so sent.size() tells how often an outline was sent, apart from runs,
    // which counts how often it was traced.
    void SetLiveFramePath(const FramePath &p, const Point2 &offset) override
    {
        sent.append(p);
        offsets.append(offset);
    }
    void RunLiveFrame() override { ++runs; }
    void EndLiveFrame() override { ++ends; }
    // Reading clears the latch, so one press is reported once. The stop input below keeps its
    // value until the test changes it.
    bool ExternalStartPressed() override { return std::exchange(startLatch, false); }
    bool ExternalStopPressed(int &, int &, int &) override { return stopLatch; }
    bool DoorOpen() override { return door; }
    // Makes the device idle at once by dropping the remaining busy polls; busyForever is left
    // alone.
    bool Stop() override
    {
        ++stops;
        busyPolls = 0;
        return true;
    }
    // Reports what the test set, so the head seems to rest as long as headX and headY stay the
    // same between two polls.
    bool GetPositionXY(float &x, float &y) override
    {
        x = headX;
        y = headY;
        return true;
    }
    bool ShowTightFrame(const QVector<Point2> &, const JobOptions &, float, float power,
                        bool keepLaserOn, bool) override
    {
        // Every trace counts as a frame, but it counts as lit only when the laser is kept on with
        // a power above zero.
        ++frames;
        if (keepLaserOn && power > 0.0f)
            ++litFrames;
        return true;
    }

    bool connected = true, busyForever = false, startLatch = false, stopLatch = false, door = false;
    int busyPolls = 0, begins = 0, runs = 0, ends = 0, stops = 0, frames = 0, litFrames = 0;
    float headX = 10.0f, headY = 10.0f;
    QVector<FramePath> sent;
    QVector<Point2> offsets;
};

// Builds a closed rectangle from four corners with (x, y) as its lowest corner. The layer is only
// pointed to, so it has to outlive the shape.
std::unique_ptr<PathShape> Box(CutSetting *layer, float x, float y, float w, float h)
{
    auto p = std::make_unique<PathShape>();
    p->cutSetting = layer;
    const Point2 pts[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    for (const Point2 &pt : pts) {
        Vert v;
        v.pos = pt;
        v.out = v.in = {1.0f, 0.0f};
        p->verts.append(v);
    }
    // The modulo closes the outline: the last line runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        p->prims.append({PRIM_LINE, i, (i + 1) % 4});
    return p;
}

// Gives each test its own preferences, a 100 x 100 bed and a fake device, and resets the
// program-wide state that the dialog changes.
struct FramingRig
{
    FramingRig()
    {
        device.Width = device.Height = 100.0f;
        previousDevice = PrefsAppLink::CurrentDevice();
        PrefsAppLink::SetCurrentDevice(&device);
        // The undo stack and the run counter outlive a dialog, so what an earlier test left would
        // upset the checks on exactly one undo step and on the counter.
        ProgramUndoStack().Clear();
        FrameAdvanced::repeatCounter = 0;
    }
    // The device is a member of the rig, so the global pointer is put back before it is destroyed.
    ~FramingRig() { PrefsAppLink::SetCurrentDevice(previousDevice); }

    // Opens a dialog that is already framing: protocol, job and options are set before
    // StartFraming(). The dialog moves the caller's shapes themselves and keeps no copies for
    // that, so the tests declare the shapes first and the dialog is destroyed before them.
    std::unique_ptr<FrameAdvanced> Open(const QVector<Shape *> &shapes)
    {
        auto dlg = std::make_unique<FrameAdvanced>();
        dlg->SetProtocol(&protocol);
        dlg->SetJob(shapes, {});
        dlg->SetOptions(true, true, true, true, true);
        dlg->StartFraming();
        return dlg;
    }

    // Each run keeps the device busy for a number of polls and is counted.
    void CountRuns(FrameAdvanced &dlg, int &runs, int busyPollsPerRun)
    {
        dlg.buildJob = [] { return new CutPlan(); };
        dlg.runJob = [this, &runs, busyPollsPerRun](CutPlan *) {
            ++runs;
            protocol.busyPolls = busyPollsPerRun;
        };
    }

    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
    DeviceProfile device;
    DeviceProfile *previousDevice = nullptr;
    FramingDevice protocol;
    CutSetting layer;
};

} // namespace

TEST(FrameAdvanced, TracesTheChosenOutlineOnATimerThatDoesNotSpin)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 10, 40, 20, 10);
    rig.prefs.Frame_Individually = false;
    auto dlg = rig.Open({box.get()});
    EXPECT_EQ(rig.protocol.begins, 1);
    ASSERT_TRUE(dlg->TimerActive());
    // At most 60 traces in 300 ms means at least 5 ms between them on average.
    QTest::qWait(300);
    // a poll every few milliseconds, not one per idle pass of the event loop
    EXPECT_LE(rig.protocol.runs, 60);
    // a loaded machine runs the timer late, but it runs
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.protocol.runs >= 3; }, 10000)) << rig.protocol.runs;
    ASSERT_EQ(rig.protocol.sent.size(), 1); // sent once, traced over and over
    EXPECT_EQ(rig.protocol.sent[0], dlg->Outlines().Get(FrameOutlines::JobBounds));
    EXPECT_EQ(rig.protocol.sent[0].Bounds(), Rect2(10, 40, 20, 10));

    QTest::mouseClick(dlg->pbCFrame, Qt::LeftButton);
    EXPECT_EQ(dlg->CurrentList(), int(FrameOutlines::OuterContours));
    // Calls the poll directly instead of waiting for the timer. A second entry in sent shows that
    // a changed choice is sent again, while an unchanged one is not.
    dlg->Tick();
    EXPECT_EQ(rig.protocol.sent.size(), 2);
    EXPECT_EQ(rig.protocol.sent.last(), dlg->Outlines().Get(FrameOutlines::OuterContours));
}

TEST(FrameAdvanced, NudgesMoveTheDesignAndStayOnTheBed)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 0, 40, 20, 10);
    auto dlg = rig.Open({box.get()});

    QTest::keyClick(dlg.get(), Qt::Key_Left); // already at the left edge
    EXPECT_EQ(dlg->MoveOffset(), Point2());
    QTest::keyClick(dlg.get(), Qt::Key_Right);
    // A plain arrow key moves by 5, and with Ctrl and Shift by 0.1, so the two steps to the right
    // add up to 5.1.
    EXPECT_EQ(dlg->MoveOffset(), Point2(5, 0));
    // The shape itself has moved too, not only the outline on the device.
    EXPECT_FLOAT_EQ(box->Bounds().x, 5.0f);
    QTest::keyClick(dlg.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_NEAR(dlg->MoveOffset().x, 5.1f, 1e-5);
    dlg->Tick();
    // the outline stays where it was computed; the offset sent with it places it
    EXPECT_NEAR(rig.protocol.offsets.last().x, 5.1f, 1e-5);
    EXPECT_NEAR(rig.protocol.sent.last().Shifted(rig.protocol.offsets.last()).Bounds().x, 5.1f, 1e-4);

    // Mirroring turns the meaning of the key round: Left now adds 5, taking 5.1 to 10.1.
    rig.prefs.MirrorX = true;
    QTest::keyClick(dlg.get(), Qt::Key_Left); // mirrored: towards larger x
    EXPECT_NEAR(dlg->MoveOffset().x, 10.1f, 1e-5);
}

TEST(FrameAdvanced, TurnsAndScalesThatLeaveTheBedAreRefused)
{
    FramingRig rig;
    auto wide = Box(&rig.layer, 5, 2, 90, 10); // 90 x 10 along the bottom edge
    auto dlg = rig.Open({wide.get()});
    QTest::keyClick(dlg.get(), Qt::Key_Period, Qt::ShiftModifier); // 45 degrees: off the bed
    // At 45 degrees the box would be about (90 + 10) x 0.707 = 70.7 high. With its middle at y =
    // 7, it would reach far below the bed. The whole step is refused, and angle and shape stay as
    // they were.
    EXPECT_EQ(dlg->Angle(), 0.0f);
    EXPECT_FLOAT_EQ(wide->Bounds().width, 90.0f);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(dlg.get(), Qt::Key_PageUp, Qt::ShiftModifier); // 1.2 x 90 > 100
    // The first key press gives 1.1 x 90 = 99, which fits the bed of 100. The second would give
    // 108 and is refused, and so is the third, which starts from 1.1 again.
    EXPECT_FLOAT_EQ(dlg->Scale(), 1.1f);
    EXPECT_NEAR(wide->Bounds().width, 99.0f, 1e-3);

    // a small turn that stays inside is taken
    auto small = Box(&rig.layer, 40, 40, 20, 10);
    auto dlg2 = rig.Open({small.get()});
    QTest::keyClick(dlg2.get(), Qt::Key_Period);
    // Without Shift the key turns by 15 degrees, which is pi / 12.
    EXPECT_NEAR(dlg2->Angle(), float(M_PI / 12), 1e-5);
    // Page Down from 0.1 gives 1.0, not 0.05
    dlg2->NudgeFrame(0, 0, 0.1f, dlg2->Angle());
    EXPECT_FLOAT_EQ(dlg2->Scale(), 0.1f);
    QTest::keyClick(dlg2.get(), Qt::Key_PageDown);
    EXPECT_FLOAT_EQ(dlg2->Scale(), 1.0f);
}

TEST(FrameAdvanced, ClosingLeavesOneUndoStepThatRestoresTheDesign)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 40, 40, 20, 10);
    const XForm before = box->xform;
    {
        auto dlg = rig.Open({box.get()});
        QTest::keyClick(dlg.get(), Qt::Key_Right);
        QTest::keyClick(dlg.get(), Qt::Key_Up);
        QTest::keyClick(dlg.get(), Qt::Key_Comma);
        EXPECT_FALSE(box->xform == before);
        EXPECT_FALSE(ProgramUndoStack().CanUndo()); // held, not pushed, while open
    }
    ASSERT_TRUE(ProgramUndoStack().CanUndo());
    ProgramUndoStack().Undo();
    // Nothing is left after a single undo, so the two moves and the turn were stored as one step.
    EXPECT_FALSE(ProgramUndoStack().CanUndo());
    EXPECT_NEAR(box->Bounds().x, 40.0f, 1e-4);
    EXPECT_NEAR(box->Bounds().y, 40.0f, 1e-4);
    EXPECT_NEAR(box->Bounds().width, 20.0f, 1e-4);
}

TEST(FrameAdvanced, StartNeverWaitsWithoutLimitForABusyDevice)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 40, 40, 20, 10);
    auto dlg = rig.Open({box.get()});
    int built = 0;
    dlg->buildJob = [&] { ++built; return new CutPlan(); };
    rig.protocol.busyForever = true;
    // The limit is static and shared by all dialogs, so it is shortened just for the click and put
    // back before the checks.
    const int previousWait = FrameAdvanced::idleWaitMs;
    FrameAdvanced::idleWaitMs = 100;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
    FrameAdvanced::idleWaitMs = previousWait;
    // Far above the limit of 100 ms to allow for a loaded machine, but still a bound: an endless
    // wait would never get here.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(dlg->JobRunning());
    // The device never became free, so no plan was built.
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(dlg->TimerActive());    // framing again
    // One start of the trace comes from Open() and the other from going back to framing after the
    // failed start.
    EXPECT_EQ(rig.protocol.begins, 2);
    EXPECT_FALSE(dlg->lblModeStatus->text().isEmpty());
}

TEST(FrameAdvanced, ContinuousRunsUntilStopAndTheStoppedRunIsNotCounted)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 40, 40, 20, 10);
    auto dlg = rig.Open({box.get()});
    int runsOnDevice = 0;
    rig.CountRuns(*dlg, runsOnDevice, 3);
    dlg->cbContinuous->setChecked(true);
    QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
    // With three busy polls a run, 20 ticks leave room for at least four runs, even at five ticks
    // each.
    for (int i = 0; i < 20; ++i)
        dlg->Tick();
    EXPECT_GE(runsOnDevice, 4);
    EXPECT_TRUE(dlg->JobRunning());
    const int counted = FrameAdvanced::repeatCounter;
    dlg->Tick(); // mid-run
    QTest::mouseClick(dlg->pbStop, Qt::LeftButton);
    // Stop() cleared the busy polls, so this poll finds the device idle and can end the job.
    dlg->Tick();
    EXPECT_FALSE(dlg->JobRunning());
    EXPECT_EQ(rig.protocol.stops, 1);
    // The single tick before the stop can complete one run at most.
    EXPECT_LE(FrameAdvanced::repeatCounter, counted + 1);
    // Every run that was started is counted except the last, which was stopped.
    EXPECT_EQ(FrameAdvanced::repeatCounter, runsOnDevice - 1);
}

TEST(FrameAdvanced, RepeatRunsTheJobThreeTimesThenFramesAgain)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 40, 40, 20, 10);
    auto dlg = rig.Open({box.get()});
    int runsOnDevice = 0;
    rig.CountRuns(*dlg, runsOnDevice, 2);
    dlg->cbRepeat->setChecked(true);
    dlg->sbRepeatCount->setValue(3);
    QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
    EXPECT_TRUE(dlg->JobRunning());
    EXPECT_TRUE(dlg->pbStop->isEnabled());
    // The limit of 30 ends the loop even if the job never finishes; the JobRunning() check below
    // then fails.
    for (int i = 0; i < 30 && dlg->JobRunning(); ++i)
        dlg->Tick();
    EXPECT_EQ(runsOnDevice, 3);
    // The rig set the counter to 0, so it equals the runs of this one job.
    EXPECT_EQ(FrameAdvanced::repeatCounter, 3);
    EXPECT_EQ(dlg->lbCounter->text(), QStringLiteral("Count: 3"));
    EXPECT_FALSE(dlg->JobRunning());
    EXPECT_FALSE(dlg->pbStop->isEnabled());

    // the counter survives the dialog
    dlg.reset();
    auto again = rig.Open({box.get()});
    EXPECT_EQ(again->lbCounter->text(), QStringLiteral("Count: 3"));
}

TEST(FrameAdvanced, DoorAndExternalStop)
{
    FramingRig rig;
    auto box = Box(&rig.layer, 40, 40, 20, 10);
    auto dlg = rig.Open({box.get()});
    int built = 0;
    dlg->buildJob = [&] { ++built; return new CutPlan(); };
    rig.protocol.door = true;
    QString shown;
    SetAskYesNoHandler([](const QString &title, const QString &, bool, bool) {
        EXPECT_EQ(title, QStringLiteral("Cannot start with door open"));
        // Even a yes does not start the job: built stays 0.
        return true;
    });
    QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
    SetAskYesNoHandler(nullptr);
    EXPECT_EQ(built, 0);
    rig.protocol.door = false;

    dlg->show();
    // Stays set, so the next poll sees the external stop and closes the dialog.
    rig.protocol.stopLatch = true;
    dlg->Tick();
    EXPECT_FALSE(dlg->isVisible());
    // The refused start did not end the trace, so the only call comes from closing.
    EXPECT_EQ(rig.protocol.ends, 1); // the trace ends with the dialog
}

TEST(FrameContinuous, LitTracesAreBoundedAndANotReadyDeviceCloses)
{
    FramingRig rig;
    FrameContinuous dlg;
    dlg.protocol = &rig.protocol;
    dlg.path = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    dlg.fire = true;
    dlg.power = 1.0f;
    for (int i = 0; i < 10; ++i)
        dlg.Tick(); // the head rests: every poll after the first re-traces
    // The first poll has no earlier position to compare with, so ten polls give nine traces.
    EXPECT_EQ(dlg.TraceCount(), 9);
    // Only the light is capped. The traces after the limit still run, which is why frames reaches
    // 9.
    EXPECT_EQ(rig.protocol.litFrames, FrameContinuous::maxLitTraces);
    EXPECT_EQ(rig.protocol.frames, 9);

    rig.protocol.headX += 5.0f; // moving: no new trace
    dlg.Tick();
    EXPECT_EQ(dlg.TraceCount(), 9);

    // Shown first, because isVisible() would be false anyway for a dialog that was never opened.
    dlg.show();
    rig.protocol.connected = false;
    dlg.Tick();
    EXPECT_FALSE(dlg.isVisible());
}

TEST(FrameAdvanced, TheBoardLeavesTheJobFinishedReportToTheOpenDialog)
{
    FramingRig rig;
    // The flag is global. If it were already set, the check inside the scope would prove nothing.
    ASSERT_FALSE(GalvoRunnerActive);
    {
        // Creating the dialog is enough to set the flag, and destroying it clears it; it need not
        // be shown.
        FrameAdvanced dlg;
        EXPECT_TRUE(GalvoRunnerActive);
    }
    EXPECT_FALSE(GalvoRunnerActive);
}

TEST(FrameAdvanced, AutoAdvancingVariableTextBuildsTheNextPlanAfresh)
{
    for (const bool autoAdvance : {false, true}) {
        FramingRig rig;
        Project project;
        kxtest::ScopedProject projectScope(&project);
        rig.layer.doOutput = true;
        auto *code = new QrCodeShape;
        code->cutSetting = &rig.layer;
        code->SetVariable(true);
        // Puts a variable code on an output layer of the current project. The framed job itself is
        // only the plain box.
        project.AddShape(code, false);
        VariableTextData &data = VariableTextData::Global();
        // The text data is global, so the old value is kept and put back at the end of each pass.
        const bool before = data.autoAdvance;
        data.autoAdvance = autoAdvance;

        auto box = Box(&rig.layer, 40, 40, 20, 10);
        auto dlg = rig.Open({box.get()});
        int built = 0, runs = 0;
        dlg->buildJob = [&] { ++built; return new CutPlan(); };
        dlg->runJob = [&](CutPlan *) {
            ++runs;
            rig.protocol.busyPolls = 1;
        };
        for (int job = 0; job < 2; ++job) {
            QTest::mouseClick(dlg->pbStart, Qt::LeftButton);
            for (int i = 0; i < 10 && dlg->JobRunning(); ++i)
                dlg->Tick();
        }
        EXPECT_EQ(runs, 2);
        // Without advancing, the second job reuses the first plan: one build for two runs.
        // Advancing changes the text between jobs, so each run needs its own plan.
        EXPECT_EQ(built, autoAdvance ? 2 : 1) << autoAdvance;
        data.autoAdvance = before;
        // The dialog goes before the shape is taken out of the project and deleted.
        dlg.reset();
        project.RemoveShape(code, false);
        delete code;
    }
}
