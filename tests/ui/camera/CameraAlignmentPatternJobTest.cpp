// The alignment pattern job on the real window: placed at the centre of the work area at its
// scale, cut on the G-code controller emulator with the forced options on the wire, and the
// user's options back afterwards whichever way the job ends.
#include "ui/camera/CameraAlignmentPatternJob.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/DeviceSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/DisplayUnits.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/geometry/XForm.h"
#include "core/shapes/GroupShape.h"
#include "core/state/AppState.h"
#include "tests/support/WaitFor.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "tests/support/widgets/DialogScript.h"
#include "tests/ui/camera/PatternJobRig.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>

namespace {




// What the controller was told, read from the G-code text itself: the laser-on feed moves
// with their power and feed (modal words carried over), and every position visited.
struct WireSummary
{
    // A set, so that one power burnt at two different feeds shows up as two entries instead of the
    // later one hiding the earlier.
    std::map<int, std::set<int>> feedsByPower; // S -> F of burning moves
    // The limits start inside out, so the first position visited sets all four. With no position
    // at all they stay at 1e9 and -1e9, which would pass a range check; the caller therefore
    // asserts burningMoves first.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;        // every position
    // Both ends of each burning move count here, not just the point it arrives at.
    double burnMinX = 1e9, burnMaxX = -1e9, burnMinY = 1e9, burnMaxY = -1e9;
    int burningMoves = 0;
};

// Walks the lines with the modal state of a controller: motion, laser, absolute or relative, feed
// and power stay in force until a later word changes them. After M3 and "G1 X10 S400 F7200", a
// bare "X20" is counted as another burning move at S400 and F7200.
WireSummary ReadWire(const QStringList &lines)
{
    WireSummary w;
    double x = 0, y = 0, f = 0, s = 0;
    int motion = 0;
    bool laser = false, relative = false;
    // Words may stand without blanks between them: "G1 X400.5S0F6000" gives G1, X400.5, S0 and
    // F6000.
    const QRegularExpression word(QStringLiteral("([A-Z])(-?[0-9]*\\.?[0-9]+)"));
    for (QString line : lines) {
        // Anything after a semicolon is a comment and must go first, or letters and digits in it
        // would be read as words.
        line = line.section(QLatin1Char(';'), 0, 0).toUpper();
        bool moved = false;
        double nx = x, ny = y;
        auto it = word.globalMatch(line);
        while (it.hasNext()) {
            const auto m = it.next();
            const QChar c = m.captured(1)[0];
            const double v = m.captured(2).toDouble();
            if (c == QLatin1Char('G') && (v == 0 || v == 1))
                motion = int(v);
            else if (c == QLatin1Char('G') && v == 90)
                relative = false;
            else if (c == QLatin1Char('G') && v == 91)
                relative = true;
            else if (c == QLatin1Char('M') && (v == 3 || v == 4))
                laser = true;
            else if (c == QLatin1Char('M') && (v == 5 || v == 2))
                laser = false;
            else if (c == QLatin1Char('X'))
                nx = relative ? x + v : v, moved = true;
            else if (c == QLatin1Char('Y'))
                ny = relative ? y + v : v, moved = true;
            else if (c == QLatin1Char('F'))
                f = v;
            else if (c == QLatin1Char('S'))
                s = v;
        }
        // A line with neither X nor Y has already updated the modal state above; it visits no new
        // position and so ends here.
        if (!moved)
            continue;
        // The start point is kept before x and y are overwritten, since the burn reaches from
        // there to the new point.
        const double fromX = x, fromY = y;
        x = nx;
        y = ny;
        w.minX = std::min(w.minX, x), w.maxX = std::max(w.maxX, x);
        w.minY = std::min(w.minY, y), w.maxY = std::max(w.maxY, y);
        // Travel at G0, moves with the laser off and G1 moves at S0 widen the limits of positions
        // visited but do not count as burning.
        if (motion == 1 && laser && s > 0) {
            ++w.burningMoves;
            // Rounding makes the keys whole numbers, so a power sent as 399.9996 is found under
            // 400.
            w.feedsByPower[int(std::lround(s))].insert(int(std::lround(f)));
            for (double px : {fromX, x})
                w.burnMinX = std::min(w.burnMinX, px), w.burnMaxX = std::max(w.burnMaxX, px);
            for (double py : {fromY, y})
                w.burnMinY = std::min(w.burnMinY, py), w.burnMaxY = std::max(w.burnMaxY, py);
        }
    }
    return w;
}



// At these values the wire should carry S400 with F7200 for the fill (40 % of 1000, 120 mm/s x 60)
// and S800 with F900 for the lines (80 %, 15 x 60). The scale is left to each test.
AlignmentPatternFields Fields(double scalePercent)
{
    AlignmentPatternFields f;
    f.scalePercent = scalePercent;
    f.supportHeight = 2;
    f.matThickness = 3;
    f.fillSpeed = 120;
    f.fillPower = 40;
    f.lineSpeed = 15;
    f.linePower = 80;
    f.airAssist = true;
    return f;
}

} // namespace

TEST(AlignmentPatternJob, PlacesThePatternAtTheCentreAtItsScaleAndSetsItsLayers)
{
    PatternJobRig rig;
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    // SpeedUnitScale is global to the program, so its value is kept here and put back at the end
    // of the test for the tests that follow.
    const float speedScale = SpeedUnitScale;
    SpeedUnitScale = 60; // speeds shown in mm/min
    CameraAlignmentPatternJob job(rig.window->Host().Cameras().PatternJobWindow());
    // The job is made after the unit change; its fields are taken in display units, so 7200 below
    // has to arrive in the layer as 7200 / 60 = 120.
    job.fields = Fields(150);
    job.fields.fillPower = 45;
    job.fields.fillSpeed = 7200;
    ASSERT_TRUE(job.PrepareTargets()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.saveQuestions, 1) << "the user's imported drawing is asked about once";
    Shape *group = job.PatternGroup();
    ASSERT_TRUE(group);
    // A copy, not a reference: it is compared with the group's transform after the second placing.
    const XForm first = group->xform;
    EXPECT_FLOAT_EQ(first.m11, 1.5f);
    EXPECT_FLOAT_EQ(first.m22, 1.5f);
    // The pattern's origin is its middle, so the offset is half the work area: 600 / 2 and 400 /
    // 2.
    EXPECT_FLOAT_EQ(first.dx, 300);
    EXPECT_FLOAT_EQ(first.dy, 200);
    // Centre plus scaled offset: 300 - 1.5 x 90 = 165 and 200 + 1.5 x 90 = 335 for the first mark.
    const Point2 centres[4] = {{165, 335}, {435, 335}, {435, 65}, {165, 65}};
    const Point2 marks[4] = {{-90, 90}, {90, 90}, {90, -90}, {-90, -90}};
    for (int k = 0; k < 4; ++k) {
        const Point2 p = first.Map(marks[k]);
        EXPECT_NEAR(p.x, centres[k].x, 1e-3) << k;
        EXPECT_NEAR(p.y, centres[k].y, 1e-3) << k;
    }
    // Placing again does not compound.
    ASSERT_TRUE(job.PrepareTargets());
    // Scaling what is already there would give 1.5 x 1.5 = 2.25; the transform has to be set from
    // the fields afresh on each call.
    EXPECT_TRUE(group->xform == first);
    EXPECT_EQ(rig.window->Host().Job().CurrentStartFromMode(), 2);
    // Layer 0 carries the filled quarters of the marks and layer 1 their lines, each with its own
    // power and speed from the fields.
    const SubLayer &fill = CutSettingForLayer(0, false)->Primary();
    EXPECT_FLOAT_EQ(fill.minPower, 45);
    EXPECT_FLOAT_EQ(fill.maxPower, 45);
    EXPECT_FLOAT_EQ(fill.speed, 120);
    EXPECT_TRUE(fill.runBlower);
    EXPECT_EQ(fill.type, CutType_Scan);
    EXPECT_NEAR(fill.interval, 0.2, 1e-6);
    const SubLayer &line = CutSettingForLayer(1, false)->Primary();
    EXPECT_FLOAT_EQ(line.maxPower, 80);
    // The line speed was left at 15, now read as mm/min, so the layer holds 0.25 mm/s.
    EXPECT_FLOAT_EQ(line.speed, 15.0f / 60);
    SpeedUnitScale = speedScale;
}

// The pattern reaches 90 + 10.5 = 100.5 mm from its centre on every side, 201 mm across at 100 %.
// At 200 % that is 402 mm, more than the 400 mm of depth though well within the width.
TEST(AlignmentPatternJob, APatternThatWouldLeaveTheWorkAreaIsNeitherFramedNorCut)
{
    PatternJobRig rig({}, 600, 400);
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    CameraAlignmentPatternJob job(rig.window->Host().Cameras().PatternJobWindow());
    job.fields = Fields(200); // 402 mm across on a bed 400 mm deep
    // Cleared so that the count below covers just the two calls: Start and Frame each have to
    // refuse and say so.
    gNotices.clear();
    job.Start();
    job.Frame();
    ASSERT_EQ(gNotices.size(), 2) << gNotices.join('\n').toStdString();
    EXPECT_TRUE(gNotices[0].startsWith(QLatin1String("Pattern too large: "))) << gNotices[0].toStdString();
    // The condition is never true, so this simply lets 300 ms pass with events running; a move
    // sent late would still reach the log before it is checked.
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(rig.JobLines().filter(QRegularExpression(QStringLiteral("^G1|X"))).isEmpty())
        << rig.JobLines().join('\n').toStdString();
    // 199 mm across fits.
    job.fields = Fields(198);
    // The earlier refusals are removed so that an empty list proves this placing raised no notice:
    // 201 x 1.98 = 397.98 mm fits into 400.
    gNotices.clear();
    EXPECT_TRUE(job.PrepareTargets());
    EXPECT_TRUE(gNotices.isEmpty());
}

TEST(AlignmentPatternJob, StartCutsWithTheForcedOptionsAndPutsTheUsersBackOnEveryPath)
{
    // One value for each way a job can end; the cases share the set-up and the final checks and
    // differ in how the end is brought about.
    enum End { Finish, Stop, LinkDropped, ControllerError, NoDevice };
    struct Case {
        const char *name;
        End end;
        // Extra arguments for the emulator process, by which the controller itself is made to slow
        // down, vanish or report an error.
        QStringList emulator;
    } cases[] = {
        {"finished", Finish, {}},
        {"stopped", Stop, {QStringLiteral("--ms-per-line"), QStringLiteral("10")}},
        {"link dropped", LinkDropped, {QStringLiteral("--vanish-at"), QStringLiteral("60")}},
        {"controller error", ControllerError, {QStringLiteral("--error-at"), QStringLiteral("40:20")}},
        {"no device", NoDevice, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own window and emulator, so a dropped link or an error does not carry
        // over to the next.
        PatternJobRig rig(c.emulator);
        ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
        CameraAlignmentPatternJob job(rig.window->Host().Cameras().PatternJobWindow());
        job.fields = Fields(100);
        ASSERT_TRUE(job.PlaceTargets()); // the user's project gives way to the pattern
        SetUserJobOptions(*rig.window);
        // Read after the pattern is placed and the user's options are set, so that the comparisons
        // below show what Start changed and nothing that came from changing the project.
        const UserJobOptions before = UserJobOptions::Read(*rig.window);
        // The protocol goes just before Start, when placing has already succeeded; what is tested
        // is a start with nothing to send to.
        if (c.end == NoDevice)
            App().CurrentProtocol = nullptr;
        gNotices.clear();
        job.Start();
        // Back as soon as Start returns, before the job has ended.
        UserJobOptions::Read(*rig.window).ExpectEqual(before);
        // With no protocol there is no end to wait for and no burning move to read, so this case
        // is finished here.
        if (c.end == NoDevice) {
            EXPECT_FALSE(gNotices.isEmpty()) << "the window says why nothing runs";
            continue;
        }
        if (c.end == Finish) {
            // M2 is the last thing a complete job sends, and hearing it in the emulator's log
            // shows that the whole program arrived.
            ASSERT_TRUE(WaitFor([&] { return rig.JobLines().contains(QStringLiteral("M2")); }, 30000))
                << gNotices.join('\n').toStdString();
        } else if (c.end == Stop) {
            // Thirty lines in, the job is under way, so Stop interrupts it and does not come
            // before it has begun.
            ASSERT_TRUE(WaitFor([&] { return rig.JobLines().size() > 30; }, 20000))
                << gNotices.join('\n').toStdString();
            job.Stop();
            ASSERT_TRUE(WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 10000));
        } else if (c.end == LinkDropped) {
            // The window offers its connection-lost help; the user declines it.
            QStringList asked;
            // The script has to be in place before the link drops. The message box is modal and
            // runs its own event loop, in which the waits below would be stuck if nothing pressed
            // a button.
            dialogscript::DialogScript answer({dialogscript::On<QMessageBox>([&](QMessageBox *box) {
                asked << box->windowTitle();
                for (QAbstractButton *b : box->buttons())
                    if (b->text() == QLatin1String("No"))
                        dialogscript::Press(b);
            })});
            ASSERT_TRUE(WaitFor([&] { return rig.emu.LogLines().contains(QStringLiteral("VANISH")); }, 20000))
                << rig.emu.LogLines().mid(-5).join('\n').toStdString();
            // The outcome is not checked; the wait gives the protocol time to notice the loss, and
            // the dialog below is what has to appear.
            WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 5000);
            // Waiting for the box to be gone as well keeps an open modal window from reaching into
            // the next case.
            EXPECT_TRUE(WaitFor([&] { return answer.Done() && !QApplication::activeModalWidget(); }, 10000));
            EXPECT_EQ(asked, QStringList{QStringLiteral("Connection Lost - Common hardware issue")});
        } else {
            WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 20000);
        }
        // A short pause for anything still on its way. The second comparison then catches options
        // changed when the job ends, which the one straight after Start cannot see.
        WaitFor([] { return false; }, 200);
        UserJobOptions::Read(*rig.window).ExpectEqual(before);

        // The wire: the pattern's two layers at the wizard's powers and speeds, inside the
        // work area and about its centre.
        const WireSummary wire = ReadWire(rig.JobLines());
        // Asserted before the limits: without burning moves they would hold their starting values
        // and the checks below would say nothing.
        ASSERT_GT(wire.burningMoves, 0) << rig.JobLines().join(QLatin1Char(10)).toStdString();
        if (qEnvironmentVariableIsSet("KX_DUMP_WIRE"))
            qInfo().noquote() << rig.JobLines().join(QLatin1Char(10));
        EXPECT_GE(wire.minX, 0);
        EXPECT_LE(wire.maxX, 600);
        EXPECT_GE(wire.minY, 0);
        EXPECT_LE(wire.maxY, 400);
        // The reach of 100.5 mm about the centre, 199.5 to 400.5 in X and 99.5 to 300.5 in Y, with
        // 0.01 mm for rounding in the text.
        EXPECT_GE(wire.burnMinX, 300 - 100.5 - 0.01);
        EXPECT_LE(wire.burnMaxX, 300 + 100.5 + 0.01);
        EXPECT_GE(wire.burnMinY, 200 - 100.5 - 0.01);
        EXPECT_LE(wire.burnMaxY, 200 + 100.5 + 0.01);
        // Fill at 40 % and 120 mm/s, lines at 80 % and 15 mm/s: S of 1000, F in mm/min.
        const std::map<int, std::set<int>> forced{{400, {7200}}, {800, {900}}};
        // A job cut short may have burnt just one of the two layers, so each power found is looked
        // up in the table instead of comparing the tables whole.
        for (const auto &entry : wire.feedsByPower) {
            // This has to be an assertion, since at() throws for a power that is not in the table.
            ASSERT_TRUE(forced.count(entry.first)) << "S" << entry.first;
            EXPECT_EQ(entry.second, forced.at(entry.first)) << "S" << entry.first;
        }
        // A finished job must have burnt both layers, so here the tables have to be equal.
        if (c.end == Finish)
            EXPECT_EQ(wire.feedsByPower, forced);
        else
            EXPECT_FALSE(rig.JobLines().contains(QStringLiteral("M2"))) << "the job ended early";
    }
}

TEST(AlignmentPatternJob, ClosingLeavesANewEmptyProjectAndNotTheUsers)
{
    PatternJobRig rig;
    ASSERT_TRUE(rig.link.protocol && rig.link.protocol->IsReady());
    {
        // The inner block is the point of the test: its end destroys the job, and that is the
        // closing whose effect is checked afterwards.
        CameraAlignmentPatternJob job(rig.window->Host().Cameras().PatternJobWindow());
        job.fields = Fields(100);
        job.Frame();
        ASSERT_TRUE(job.PatternGroup());
        EXPECT_EQ(TopLevelShapes().size(), 1);
        // The frame's moves are given time to end before the job goes.
        WaitFor([&] { return !rig.link.protocol->IsBusy(); }, 10000);
    }
    ASSERT_TRUE(CurrentProject());
    EXPECT_EQ(rig.Shapes(), 0);
    // Unmodified, so the fresh project would not itself raise the question about saving.
    EXPECT_FALSE(CurrentProject()->modified);
    EXPECT_EQ(rig.saveQuestions, 1) << "only the user's project was asked about";
}

namespace {

// A GRBL with rotary on whose rotary setting the test decides can be written or not.
class RotaryGrbl : public Protocol_GRBL
{
public:
    // Reading succeeds in every case; the tests vary only whether the setting can be written.
    bool GetRotaryEnabled(bool &enabled) override
    {
        enabled = rotary;
        return true;
    }
    // A refused write leaves the setting as it was, so the rotary is still on afterwards.
    bool SetRotaryEnabled(bool enabled) override
    {
        if (!writable)
            return false;
        rotary = enabled;
        return true;
    }
    bool rotary = true;
    bool writable = false;
};

// The handler is a plain function with nothing captured, so the answer for the current case is
// handed to it through this variable.
bool gAnswer = true;
// Questions and plain notices go into the same list in the order they come, as "title: text". A
// notice gets true, since there is nothing to answer.
bool AnswerQuestions(const QString &title, const QString &text, bool question, bool defaultYes)
{
    gNotices << title + QStringLiteral(": ") + text;
    return question ? gAnswer : true;
}

} // namespace

TEST(AlignmentPatternJob, RotaryThatCannotBeSwitchedOffStopsTheStartWithNothingForced)
{
    struct Case {
        const char *name;
        // What the case sets: the user's reply to the question, and whether the machine accepts
        // the change.
        bool answer, writable;
        // What it expects: whether Start gives up at the rotary, and the state the machine's
        // setting is left in.
        bool refused, rotaryAfter;
    } cases[] = {
        {"yes, write fails", true, false, true, true},
        {"yes, write works", true, true, false, false},
        {"no, rotary stays", false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowRig rig;
        ScopedWorkArea area(600, 400);
        RotaryGrbl grbl;
        grbl.writable = c.writable;
        App().CurrentProtocol = &grbl;
        CameraAlignmentPatternJob job(rig.window->Host().Cameras().PatternJobWindow());
        job.fields = Fields(100);
        // Set before the pattern is placed, because placing puts the pattern in the stead of the
        // user's project.
        rig.answer = WindowFileChoice::AnswerDiscard;
        ASSERT_TRUE(job.PlaceTargets());
        SetUserJobOptions(*rig.window);
        const UserJobOptions before = UserJobOptions::Read(*rig.window);
        // Swapped in for Start alone, so that gAnswer is the reply to the rotary question and not
        // to anything asked while placing.
        SetAskYesNoHandler(AnswerQuestions);
        gAnswer = c.answer;
        gNotices.clear();
        job.Start();
        SetAskYesNoHandler(RecordNotice);
        ASSERT_GE(gNotices.size(), 1);
        EXPECT_EQ(gNotices[0], QStringLiteral("Rotary mode enabled: You have rotary mode enabled. Would you like me to disable it?"));
        const bool failed = gNotices.contains(QStringLiteral("Rotary mode enabled: Disabling of rotary mode did not work"));
        EXPECT_EQ(failed, c.refused) << gNotices.join('\n').toStdString();
        // Refused means exactly the question and the failure message. In the other two cases the
        // start goes on to the window, which adds a notice of its own; answering no does not stop
        // the job.
        if (c.refused)
            EXPECT_EQ(gNotices.size(), 2) << "nothing else was tried";
        else
            EXPECT_GE(gNotices.size(), 2) << "the window's Start ran and said why it could not";
        EXPECT_EQ(grbl.rotary, c.rotaryAfter);
        UserJobOptions::Read(*rig.window).ExpectEqual(before);
        // The machine is local to this pass of the loop, so the application must let go of it
        // before it is destroyed.
        App().CurrentProtocol = nullptr;
    }
}
