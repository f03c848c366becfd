// Job encoding read back from the board's packets, and job execution on the emulated board:
// streaming, the end of a job, pause, door, stop and a board lost mid-job.
#include "tests/laser/galvo/GalvoRig.h"

#include "CoreGui/laser/JobOptions.h"
#include "laser/galvo/GalvoRunnerActive.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>

namespace {

using Thread = Protocol_JCZFiber_Thread;

// Malformed JSON gives an empty object rather than an error, so a typo in one of the literals
// would run the test with no settings at all.
QJsonObject Keys(const char *json) { return QJsonDocument::fromJson(json).object(); }

// Runs the plan to its end and decodes what the board received.
JczListDecoder RunJob(GalvoRig &rig, PlanBuilder &b, const JobOptions &options = JobOptions())
{
    // Clearing first matters because one rig often runs several jobs in a row; the decoder must
    // see only the packets of this one.
    rig.board->ClearRecords();
    QByteArray out;
    // GenerateCuts itself queues the job for the worker and leaves the output buffer empty.
    // SendJob then only reports the outcome: 0 here, 2 when GenerateCuts refused the plan.
    EXPECT_TRUE(rig.protocol->GenerateCuts(&b.plan, options, out, false));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(rig.protocol->SendJob(out, false, false), 0);
    // The packets are read only once the worker is idle, since decoding earlier could see half a
    // list. EXPECT is used throughout because the ASSERT macros cannot return from a function with
    // a result.
    EXPECT_TRUE(rig.WaitIdle(10000));
    JczListDecoder d;
    EXPECT_TRUE(d.AddPackets(rig.board->Packets())) << d.error.toStdString();
    return d;
}

// The board moves of design points, origin at the field centre.
ListMove Expect(GalvoRig &rig, bool mark, const Point2 &p)
{
    // Design coordinates start at a corner of the field, the transform works from its centre. With
    // the default field, (55, 55) becomes (0, 0), which is where jobs park.
    const float half = rig.protocol->FieldSize() / 2;
    const Point2 b = rig.protocol->FieldTransform().Map(p - Point2(half, half));
    return {mark, int(std::lround(b.x)), int(std::lround(b.y))};
}

// A difference of one board step is accepted for rounding. The size check comes first because the
// loop indexes both lists; when it fails, it leaves only this helper and the calling test goes on.
void ExpectMoves(const QVector<ListMove> &got, const QVector<ListMove> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].mark, want[i].mark) << i;
        EXPECT_NEAR(got[i].x, want[i].x, 1) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1) << i;
    }
}

} // namespace

TEST(GalvoJob, LayersSendOnlyWhatChangedAndPathsMatchThePlan)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    LaserEventCounter events;
    PlanBuilder b;
    // The layers share their power and differ in speed alone, so any other setting sent twice
    // shows up in the counts below.
    CutSetting *a = b.Layer([](SubLayer &s) { s.maxPower = 50; });
    CutSetting *c = b.Layer([](SubLayer &s) {
        s.maxPower = 50;
        s.speed = 250;
    });
    b.Square(a, {10, 10}, 5);
    b.Square(a, {30, 10}, 5);
    b.Path(c, {{40, 40}, {45, 40}}, false);
    const JczListDecoder d = RunJob(rig, b);
    const QVector<ListOp> ops = d.WithoutPadding();
    ASSERT_FALSE(ops.isEmpty());
    EXPECT_EQ(ops[0].kind, ListOp::Begin);
    // The first layer's block, then only the second layer's speed.
    EXPECT_EQ(d.Count(ListOp::FiberPeriod), 1);
    EXPECT_EQ(d.OfKind(ListOp::FiberPeriod)[0].args[0], 1000u); // 20 kHz
    EXPECT_EQ(d.Count(ListOp::Power), 1);
    // Full power is the word 4095, so 50 % is 50 × 40.95 = 2047.5, rounded to 2048.
    EXPECT_EQ(d.OfKind(ListOp::Power)[0].args[0], 2048u);        // 50 %
    EXPECT_EQ(d.Count(ListOp::JumpSpeed), 1);
    ASSERT_EQ(d.Count(ListOp::MarkSpeed), 2);
    const float sf = rig.Worker().listSettings.speedFactor;
    // Entry 0 belongs to the first layer and entry 1 to the second. The factor is read from the
    // worker because it turns the design speed into the board's units.
    EXPECT_EQ(d.OfKind(ListOp::MarkSpeed)[1].args[0], unsigned(std::lround(250 * sf)));
    EXPECT_EQ(d.Count(ListOp::LaserOnDelay), 1);
    EXPECT_EQ(d.Count(ListOp::CornerDelay), 1);
    EXPECT_EQ(d.OfKind(ListOp::CornerDelay)[0].args[0], 10u);

    // Thirteen moves: each closed square is a jump and four marks back to its start, the open path
    // a jump and one mark, and the last jump parks the galvos.
    ExpectMoves(d.Moves(), {
        Expect(rig, false, {10, 10}), Expect(rig, true, {15, 10}), Expect(rig, true, {15, 15}),
        Expect(rig, true, {10, 15}), Expect(rig, true, {10, 10}),
        Expect(rig, false, {30, 10}), Expect(rig, true, {35, 10}), Expect(rig, true, {35, 15}),
        Expect(rig, true, {30, 15}), Expect(rig, true, {30, 10}),
        Expect(rig, false, {40, 40}), Expect(rig, true, {45, 40}),
        Expect(rig, false, {55, 55}), // parked at the origin
    });
    // The open-oscillator wait, then End_TC after each shape.
    EXPECT_EQ(d.DelayMicroseconds(), 8000 + 3 * 100);
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Job completed in 0:0")));
    // The event can arrive after the board has gone idle, so it is waited for instead of being
    // checked at once.
    ASSERT_TRUE(WaitUntil([&] { return events.jobFinished == 1; }));
    // The board marked all of it.
    EXPECT_EQ(rig.board->Executed().size(), ops.size());
}

TEST(GalvoJob, StartPointPassesWobbleDotsAndVaryingPower)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    {
        PlanBuilder b;
        // The squares are shapes 0 to 2 and the line is shape 3. All of them inherit three passes,
        // which lets the resume point fall inside a middle pass.
        CutSetting *l = b.Layer([](SubLayer &s) { s.numPasses = 3; });
        for (int i = 0; i < 3; ++i)
            b.Square(l, {float(10 * i), 0}, 2);
        QVector<Point2> line;
        for (int i = 0; i <= 8; ++i)
            line.append({float(i), 50});
        b.Path(l, line, false);
        JobOptions o;
        // Shape and pass count from 0, and five primitives of the line are taken as done. Pass 1
        // therefore starts with a jump to x = 5 and marks 6, 7 and 8; pass 2 then runs the whole
        // line. The squares and pass 0 must leave no moves.
        o.resume = true;
        o.resumeShape = 3;
        o.resumePass = 1;
        o.resumePrimitives = 5;
        const JczListDecoder d = RunJob(rig, b, o);
        QVector<ListMove> want{Expect(rig, false, {5, 50}), Expect(rig, true, {6, 50}),
                               Expect(rig, true, {7, 50}), Expect(rig, true, {8, 50}),
                               Expect(rig, false, {0, 50})};
        for (int i = 1; i <= 8; ++i)
            want.append(Expect(rig, true, {float(i), 50}));
        want.append(Expect(rig, false, {55, 55}));
        ExpectMoves(d.Moves(), want);
    }
    {
        // A 2 mm wobble has 16 points a circle; circles every 0.5 mm of a 1 mm line.
        PlanBuilder b;
        CutSetting *l = b.Layer([](SubLayer &s) {
            s.wobbleEnable = true;
            s.wobbleSize = 2;
            s.wobbleStep = 0.5f;
        });
        b.Path(l, {{20, 20}, {21, 20}}, false);
        const JczListDecoder d = RunJob(rig, b);
        // The first circle's starting point is reached by a jump, so it adds 16 marks; the second
        // is entered with the laser still on and adds 17. The two jumps are that first one and the
        // park.
        EXPECT_EQ(d.Count(ListOp::Mark), 16 + 17);
        EXPECT_EQ(d.Count(ListOp::Jump), 2);
        const ListMove first = d.Moves().first();
        // The wobble size is a diameter: with 2 mm the circle around (20, 20) has radius 1 and
        // begins at (20, 21).
        const ListMove top = Expect(rig, false, {20, 21});
        EXPECT_NEAR(first.x, top.x, 1);
        EXPECT_NEAR(first.y, top.y, 1);
    }
    {
        // Dots of an image in dot mode: time between start and end delay by grey level.
        PlanBuilder b;
        CutSetting *l = b.Layer([](SubLayer &s) {
            s.type = CutType_Image;
            s.startDelay = 0.1f;
            s.endDelay = 0.5f;
            s.minPower = 0;
            s.maxPower = 80;
        });
        l->ditherMode = Dither_DotMode;
        PathShape *p = b.Path(l, {{1, 1}, {2, 1}, {3, 1}}, false, 0.5f);
        p->verts.At(0).flag = 1;
        const JczListDecoder d = RunJob(rig, b);
        const QVector<ListOp> dots = d.OfKind(ListOp::Dot);
        ASSERT_EQ(dots.size(), 3);
        // A level of 0.5 lies halfway between the delays: 0.1 + 0.5 × (0.5 - 0.1) = 0.3 ms, or 300
        // µs. The power scales the same way, 0 + 0.5 × 80 = 40 %.
        EXPECT_EQ(dots[0].value, 300);
        EXPECT_EQ(d.OfKind(ListOp::PointPower).first().args[0], 10u);
        EXPECT_EQ(d.OfKind(ListOp::PointPower).last().args[0], 0u);
        EXPECT_EQ(d.OfKind(ListOp::Power).last().args[0], unsigned(std::lround(40 * 40.95)));
    }
    {
        // Power that changes along the path: point-by-point power around the marks.
        PlanBuilder b;
        CutSetting *l = b.Layer([](SubLayer &s) {
            s.minPower = 10;
            s.maxPower = 90;
        });
        PathShape *p = b.Path(l, {{1, 5}, {2, 5}, {3, 5}}, false);
        // The value on a vertex places the power between the layer's limits: 10 + 0.25 × 80 = 30 %
        // and 10 + 0.75 × 80 = 70 %. The checks look for these words anywhere, as the list may
        // hold other power entries too.
        p->verts.At(0).out.x = 0.25f;
        p->verts.At(1).out.x = 0.75f;
        const JczListDecoder d = RunJob(rig, b);
        QVector<unsigned> powers;
        for (const ListOp &op : d.OfKind(ListOp::Power))
            powers.append(op.args[0]);
        EXPECT_TRUE(powers.contains(unsigned(std::lround(30 * 40.95))));
        EXPECT_TRUE(powers.contains(unsigned(std::lround(70 * 40.95))));
        EXPECT_EQ(d.Count(ListOp::PointPower), 2);
    }
}

TEST(GalvoJob, EmptyAndRotaryPlansAndRefusedLayers)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    PlanBuilder empty;
    const JczListDecoder d = RunJob(rig, empty);
    // A plan without shapes still makes a valid list in one packet: the jump settings at their
    // defaults, ending with the park jump.
    EXPECT_EQ(d.packets, 1);
    const QVector<ListOp> ops = d.WithoutPadding();
    ASSERT_GE(ops.size(), 4);
    EXPECT_EQ(ops[0].kind, ListOp::Begin);
    EXPECT_EQ(ops[1].kind, ListOp::JumpSpeed);
    EXPECT_EQ(ops[1].args[0], unsigned(std::lround(4000 * rig.Worker().listSettings.speedFactor)));
    EXPECT_EQ(ops[2].kind, ListOp::JumpDelay);
    EXPECT_EQ(ops[2].value, 400);
    EXPECT_EQ(ops.last().kind, ListOp::Jump);

    PlanBuilder rotary;
    rotary.Square(rotary.Layer(), {10, 10}, 5);
    JobOptions o;
    o.rotaryOn = true;
    rig.protocol->LoadDeviceSettings(); // its parameter re-send must not swallow the start
    const JczListDecoder r = RunJob(rig, rotary, o);
    // The one jump leads to the square's first corner. A park jump would make it two, as in a job
    // without the rotary.
    EXPECT_EQ(r.Count(ListOp::Jump), 1); // no park jump

    // A frequency of 0 is refused before anything is queued.
    PlanBuilder zero;
    zero.Square(zero.Layer([](SubLayer &s) { s.frequency = 0; }), {10, 10}, 5);
    rig.board->ClearRecords();
    QByteArray out;
    EXPECT_FALSE(rig.protocol->GenerateCuts(&zero.plan, JobOptions(), out, false));
    EXPECT_EQ(rig.protocol->SendJob(out, false, false), 2);
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("A layer's laser frequency must be above 0"), 2));
    // That nothing was sent can only be seen after giving the worker time to send it.
    QThread::msleep(20);
    EXPECT_TRUE(rig.board->Packets().isEmpty());
}

TEST(GalvoJob, ExecutionStartsAfterTheSecondPacketOrTheOnlyOne)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    LaserEventCounter events;
    // This flag is global and outlives the rig. It has to be false again at the end, because other
    // tests in the same process count completion events.
    GalvoRunnerActive = true; // a galvo tool's own series: no completion event
    PlanBuilder one;
    one.Square(one.Layer(), {10, 10}, 5);
    RunJob(rig, one);
    QVector<int> t = rig.board->Traffic();
    // In the traffic record -1 stands for a packet and other values are command codes. A sole
    // packet must be followed directly by 0x0019, then 0x0005, which starts execution, then
    // 0x0016.
    int p = t.indexOf(-1);
    ASSERT_GE(p, 0);
    EXPECT_EQ(t.mid(p, 4), (QVector<int>{-1, 0x0019, 0x0005, 0x0016}));

    PlanBuilder three;
    QVector<Point2> zig;
    // Integer division makes 12 rows of 50 points, enough moves to fill three packets.
    for (int i = 0; i < 600; ++i)
        zig.append({float(i % 50), float(i / 50)});
    three.Path(three.Layer(), zig, false);
    const JczListDecoder d = RunJob(rig, three);
    EXPECT_EQ(d.packets, 3);
    t = rig.board->Traffic();
    // Other commands, such as status polls, may fall between the packets, so only packets, the
    // start and 0x0016 are kept. The start has to come after the second packet, without waiting
    // for the third.
    QVector<int> around;
    for (int i = 0; i < t.size(); ++i)
        if (t[i] == -1 || t[i] == 0x0005 || (t[i] == 0x0016))
            around.append(t[i]);
    EXPECT_EQ(around, (QVector<int>{-1, -1, 0x0005, -1, 0x0016}));
    EXPECT_EQ(rig.board->Overflows(), 0);
    // Delivers events still in the queue; without this the count could be 0 merely because nothing
    // had been dispatched.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.jobFinished, 0);
    GalvoRunnerActive = false;
}

TEST(GalvoJob, PauseResumeDoorAndStop)
{
    GalvoRig rig(Keys(R"({"DoorProtectPortBit": 3, "StopMarkPortBit": 4, "RedDotRestX": 1})"));
    ASSERT_TRUE(rig.Start());
    // On a faster clock the list could end before the pause, door and stop steps reach it.
    rig.board->SetTimeScale(1.0); // real time: the job lasts seconds
    PlanBuilder b;
    CutSetting *slow = b.Layer([](SubLayer &s) { s.speed = 5; });
    for (int i = 0; i < 10; ++i)
        b.Square(slow, {float(10 + i), 10}, 5);
    QByteArray out;
    ASSERT_TRUE(rig.protocol->GenerateCuts(&b.plan, JobOptions(), out, false));
    ASSERT_TRUE(WaitUntil([&] { return rig.protocol->IsBusy() && rig.board->Busy(); }));
    EXPECT_TRUE(WaitUntil([&] { return rig.protocol->GetElapsedSeconds() >= 0.0f; }));
    EXPECT_GE(rig.protocol->GetProgress(), 0.0f);

    ASSERT_TRUE(rig.protocol->Pause());
    // Pause only places the request, and the worker carries it out later. A paused list still
    // counts as busy, hence both 0x04 and 0x08 in the status.
    ASSERT_TRUE(WaitUntil([&] { return rig.protocol->IsPaused(); }));
    EXPECT_TRUE(rig.board->Paused());
    // The status byte: busy 0x04, paused 0x08, ready 0x20.
    EXPECT_EQ(rig.protocol->GetBoardStatusBits() & 0x0C, 0x0C);
    EXPECT_FALSE(rig.protocol->Pause()); // already paused
    EXPECT_TRUE(rig.protocol->Resume());
    ASSERT_TRUE(WaitUntil([&] { return !rig.protocol->IsPaused(); }));

    // An open door pauses; resuming with the door still open pauses again.
    rig.board->SetInputs(1 << 3);
    ASSERT_TRUE(WaitUntil([&] { return rig.board->Paused(); }));
    EXPECT_TRUE(rig.protocol->DoorOpen());
    // Counting pause commands proves a second pause. Paused() alone could still be true from the
    // first one, before the resume took effect.
    const int pauses = rig.board->CountCommands(0x0020);
    EXPECT_TRUE(rig.protocol->Resume());
    ASSERT_TRUE(WaitUntil([&] { return rig.board->CountCommands(0x0020) > pauses; }));
    rig.board->SetInputs(0);

    // Stop while paused: the list ends, the galvos park at the centre and then rest.
    ASSERT_TRUE(WaitUntil([&] { return rig.protocol->IsPaused(); }));
    // Cleared after the door pauses, so that the single 0x001F and the single packet counted below
    // both come from this stop.
    rig.board->ClearRecords();
    EXPECT_TRUE(rig.protocol->Stop());
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.board->CountCommands(0x001F), 1);
    const QVector<QByteArray> park = rig.board->Packets();
    ASSERT_EQ(park.size(), 1);
    JczListDecoder pd;
    ASSERT_TRUE(pd.AddPacket(park[0]));
    EXPECT_EQ(pd.OfKind(ListOp::JumpDelay).value(0).args[0], 32u);
    EXPECT_EQ(pd.Moves().size(), 1);
    EXPECT_EQ(pd.Moves()[0].x, 0);
    quint16 x, y;
    // The park packet's only move goes to the centre, so the rest position has to be read from the
    // galvos. Positions are unsigned with the centre at 0x8000; RedDotRestX of 1 puts the rest at
    // (1, 0) from there.
    rig.board->GalvoPosition(x, y);
    const Point2 rest = rig.protocol->FieldTransform().Map({1, 0});
    EXPECT_EQ(int(x) - 0x8000, int(std::lround(rest.x)));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Job completed in")));
    EXPECT_FALSE(rig.protocol->Stop()); // idle: nothing to stop
    // The worker must have seen the door close, or it would pause the next job.
    ASSERT_TRUE(WaitUntil([&] { return !rig.protocol->DoorOpen(); }));

    // The external stop input ends a running job.
    rig.board->ClearRecords();
    ASSERT_TRUE(rig.protocol->GenerateCuts(&b.plan, JobOptions(), out, false));
    ASSERT_TRUE(WaitUntil([&] { return rig.board->Busy() && !rig.board->Paused(); }));
    rig.board->SetInputs(1 << 4);
    // The input is held until the message appears, because a short press is filtered out by the
    // debounce.
    ASSERT_TRUE(WaitUntil([&] { return rig.messages.Has(QStringLiteral("External stop triggered")); }));
    ASSERT_TRUE(rig.WaitIdle());
    rig.board->SetInputs(0);
    EXPECT_FALSE(rig.board->Busy());
}

TEST(GalvoJob, ABoardLostMidJobIsAnErrorAndTheJobIsNotResumed)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    LaserEventCounter events;
    rig.board->SetTimeScale(1.0);
    PlanBuilder b;
    b.Square(b.Layer([](SubLayer &s) { s.speed = 5; }), {10, 10}, 20);
    QByteArray out;
    ASSERT_TRUE(rig.protocol->GenerateCuts(&b.plan, JobOptions(), out, false));
    ASSERT_TRUE(WaitUntil([&] { return rig.board->Busy(); }));
    rig.board->SetPlugged(false);
    ASSERT_TRUE(WaitUntil([&] { return rig.messages.Has(QStringLiteral("Job stopped - the board was disconnected"), 2); }));
    EXPECT_TRUE(rig.messages.Has(QStringLiteral("Error encountered - Disconnected")));
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("Job completed")));
    rig.board->PowerCycle();
    // Cleared while the board is still unplugged, so any packet sent on reconnecting would be
    // caught by the check below.
    rig.board->ClearRecords();
    rig.board->SetPlugged(true);
    ASSERT_TRUE(rig.WaitIdle());
    QThread::msleep(50);
    EXPECT_TRUE(rig.board->Packets().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(events.jobFinished, 0);

    // A board that never takes the next packet: unplugging it ends the wait.
    rig.board->SetCapacity(1);
    PlanBuilder big;
    QVector<Point2> zig;
    for (int i = 0; i < 600; ++i)
        zig.append({float(i % 50), float(i / 50)});
    big.Path(big.Layer(), zig, false);
    ASSERT_TRUE(rig.protocol->GenerateCuts(&big.plan, JobOptions(), out, false));
    ASSERT_TRUE(WaitUntil([&] { return rig.board->Packets().size() == 1; }));
    // Lets the worker reach the wait for room before the board is unplugged.
    QThread::msleep(20);
    // The first disconnection logged the same text, which would satisfy the next wait immediately.
    rig.messages.Clear();
    rig.board->SetPlugged(false);
    ASSERT_TRUE(WaitUntil([&] { return rig.messages.Has(QStringLiteral("Error encountered - Disconnected")); }));
    ASSERT_TRUE(WaitUntil([&] { return rig.Worker().state == Thread::State_Disconnected; }));
}

TEST(GalvoJob, EachLaserSourceGetsItsPeriodAndPowerWords)
{
    // Every layer runs at 20 kHz, a period of 50 µs. In steps of 50 ns that is 1000, and the 4 µs
    // pulse is 80.
    struct Row
    {
        const char *keys;
        QVector<ListOp::Kind> kinds; // in order, among the layer block's source entries
        QVector<unsigned> words;
    } rows[] = {
        // CO2 at 20 kHz: period 500 (10 ns), pulse 1000 (50 ns) at 100 %, first-pulse killer.
        {R"({"Laser_Type": 0, "Laser_CO2FPKEnable": true})",
         {ListOp::Period, ListOp::FirstPulseKiller, ListOp::PulseWidth}, {500, 100, 1000}},
        // UV: the pulse width, 4 µs → 80, within the 50 µs period.
        {R"({"Laser_Type": 2})", {ListOp::Period, ListOp::FirstPulseKiller, ListOp::PulseWidth},
         {500, 100, 80}},
        // SPI: the period twice, then the power word.
        {R"({"Laser_Type": 3})", {ListOp::Period, ListOp::PulseWidth, ListOp::Power},
         {500, 500, 4095}},
        // MOPA fibre with pulse widths: the oscillator is closed, set, waited for (100 ms)
        // and reopened, then the open-oscillator wait; values in 10 µs words.
        {R"({"Laser_Type": 1, "Laser_FiberType": 1, "Laser_QPulseWidthEnabled": true})",
         {ListOp::Oscillator, ListOp::MopaPulse, ListOp::Delay, ListOp::Oscillator,
          ListOp::Delay, ListOp::FiberPeriod, ListOp::Power},
         {0, 4, 10000, 1, 800, 1000, 4095}},
    };
    for (const Row &row : rows) {
        // A fresh rig for each row, since the laser type is given through the settings it is built
        // with.
        GalvoRig rig(Keys(row.keys));
        ASSERT_TRUE(rig.Start()) << row.keys;
        PlanBuilder b;
        b.Square(b.Layer([](SubLayer &s) {
            s.maxPower = 100;
            s.QPulseWidth = 4;
        }), {10, 10}, 5);
        const JczListDecoder d = RunJob(rig, b);
        QVector<ListOp::Kind> kinds;
        QVector<unsigned> words;
        for (const ListOp &op : d.WithoutPadding()) {
            // The source entries lie between the jump speed and the mark speed, so the loop skips
            // the former and stops at the latter. For the MOPA entry the pulse width is the second
            // argument; the others are compared by their first.
            if (op.kind == ListOp::Begin || op.kind == ListOp::JumpSpeed)
                continue;
            if (op.kind == ListOp::MarkSpeed)
                break;
            kinds.append(op.kind);
            words.append(op.kind == ListOp::MopaPulse ? op.args[1] : op.args[0]);
        }
        EXPECT_EQ(kinds, row.kinds) << row.keys;
        EXPECT_EQ(words, row.words) << row.keys;
    }
}
