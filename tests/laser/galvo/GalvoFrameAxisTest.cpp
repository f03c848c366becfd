// Red-light framing, the external axis and the debounced inputs.
#include "tests/laser/galvo/GalvoRig.h"

#include "CoreGui/laser/JobOptions.h"
#include "jobs/FramePath.h"
#include "laser/galvo/InputTrigger.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>

namespace {

using Thread = Protocol_JCZFiber_Thread;

QJsonObject Keys(const char *json) { return QJsonDocument::fromJson(json).object(); }

JczListDecoder Queued(Thread &w)
{
    JczListDecoder d;
    EXPECT_TRUE(d.AddPackets(w.QueuedPackets())) << d.error.toStdString();
    return d;
}

} // namespace

TEST(GalvoFrame, LoopKeepsFourPacketsAndBlanksNegativePoints)
{
    GalvoRig rig(Keys(R"({"RedLightPortBit": 2, "RedLightBlanking": true,
                          "RedLightJumpDelay": 100, "RedDotOffsetX": 1})"));
    ASSERT_TRUE(rig.Start());
    rig.board->SetCapacity(0); // takes nothing: the queue shows what the loop keeps ready
    Protocol_JCZFiber &p = *rig.protocol;
    p.BeginFrameLoop();
    EXPECT_EQ(p.SetFrameOutline({{10, 10}, {-20, -10}, {20, 20}}, Point2(55, 55)), 1.0f);
    p.RunFrameLoop();
    EXPECT_EQ(rig.Worker().QueuedPacketCount(), 4);
    const JczListDecoder d = Queued(rig.Worker());
    const QVector<ListOp> ops = d.WithoutPadding();
    ASSERT_GE(ops.size(), 12);
    EXPECT_EQ(ops[0].kind, ListOp::Begin);
    EXPECT_EQ(ops[1].kind, ListOp::JumpSpeed);
    EXPECT_EQ(ops[2].kind, ListOp::MarkSpeed);
    // Delays left by an earlier list are zeroed.
    EXPECT_EQ(d.Count(ListOp::LaserOnDelay), 1);
    const XForm &t = p.FieldTransform();
    auto near = [](const ListOp &op, const Point2 &b) {
        return std::abs(op.x - std::lround(b.x)) <= 1 && std::abs(op.y - std::lround(b.y)) <= 1;
    };
    int at = 0;
    while (ops[at].kind != ListOp::Jump)
        ++at;
    EXPECT_TRUE(near(ops[at], t.Map({10 + 1 + 55 - 55, 10 + 55 - 55})));
    // Delay, light off, jump to (20, 10) plus offsets, delay, light on.
    EXPECT_EQ(ops[at + 1].kind, ListOp::Delay);
    EXPECT_EQ(ops[at + 1].value, 100);
    EXPECT_EQ(ops[at + 2].kind, ListOp::WritePort);
    EXPECT_EQ(ops[at + 2].args[0], 0u);
    EXPECT_TRUE(near(ops[at + 3], t.Map({20 + 1, 10})));
    EXPECT_EQ(ops[at + 4].kind, ListOp::Delay);
    EXPECT_EQ(ops[at + 5].kind, ListOp::WritePort);
    EXPECT_EQ(ops[at + 5].args[0], 4u);
    EXPECT_EQ(d.Count(ListOp::Mark), 0);
    // Another tick adds nothing while four packets wait.
    p.RunFrameLoop();
    EXPECT_EQ(rig.Worker().QueuedPacketCount(), 4);

    // The board streams it as a list that is no mark job; the stop ends it quietly.
    rig.board->SetCapacity(3);
    LaserEventCounter events;
    ASSERT_TRUE(WaitUntil([&] {
        p.RunFrameLoop();
        return rig.board->Packets().size() > 6;
    }));
    EXPECT_TRUE(rig.protocol->IsBusy());
    EXPECT_EQ(rig.protocol->GetElapsedSeconds(), -1.0f);
    p.EndFrameLoop();
    ASSERT_TRUE(rig.WaitIdle());
    QCoreApplication::processEvents();
    EXPECT_EQ(events.jobFinished, 0);
    EXPECT_FALSE(rig.messages.Has(QStringLiteral("Job completed")));
    EXPECT_EQ(rig.board->CountCommands(0x001F), 1);
}

TEST(GalvoFrame, WithoutALightBitNegativePointsArePlainJumps)
{
    GalvoRig rig(Keys(R"({"RedLightBlanking": true})"));
    ASSERT_TRUE(rig.Start());
    rig.board->SetCapacity(0);
    rig.protocol->BeginFrameLoop();
    rig.protocol->SetFrameOutline({{10, 10}, {-20, -10}}, Point2(55, 55));
    rig.protocol->RunFrameLoop();
    const JczListDecoder d = Queued(rig.Worker());
    EXPECT_EQ(d.Count(ListOp::WritePort), 0);
    EXPECT_GT(d.Count(ListOp::Jump), 100);
    rig.protocol->EndFrameLoop();
    rig.board->SetCapacity(3);
    ASSERT_TRUE(rig.WaitIdle());
}

TEST(GalvoFrame, TightFrameTracesTheOutlineThenStops)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.protocol->TraceOutline({{10, 10}, {30, 10}, {30, 30}}, 200));
    ASSERT_TRUE(rig.WaitIdle());
    const QVector<ListOp> done = rig.board->Executed();
    int jumps = 0;
    for (const ListOp &op : done)
        jumps += op.kind == ListOp::Jump;
    EXPECT_GT(jumps, 3);
    EXPECT_EQ(rig.board->CountCommands(0x001F), 1);
    // The rectangle frame passes its four corners, measured from the field's centre.
    rig.board->ClearRecords();
    ASSERT_TRUE(rig.protocol->Frame(Rect2{10, 20, 4, 3}, JobOptions(), 0, 0, false, false));
    ASSERT_TRUE(rig.WaitIdle());
    JczListDecoder d;
    ASSERT_TRUE(d.AddPackets(rig.board->Packets()));
    const XForm &t = rig.protocol->FieldTransform();
    for (const Point2 &corner : {Point2(10, 20), Point2(14, 20), Point2(14, 23), Point2(10, 23)}) {
        const Point2 b = t.Map(corner - Point2(55, 55));
        bool found = false;
        for (const ListMove &m : d.Moves())
            found |= !m.mark && std::abs(m.x - std::lround(b.x)) <= 1 && std::abs(m.y - std::lround(b.y)) <= 1;
        EXPECT_TRUE(found) << corner.x << " " << corner.y;
    }
}

TEST(GalvoAxis, MovesReadsAndRefusals)
{
    GalvoRig rig;
    ASSERT_TRUE(rig.Start());
    Protocol_JCZFiber &p = *rig.protocol;
    rig.board->SetAxisPosition(-1234);
    qint32 steps = 0;
    ASSERT_TRUE(p.ReadAxisPosition(0, 2000, steps));
    EXPECT_EQ(steps, -1234);
    float value = 0;
    EXPECT_EQ(p.GetExternalAxisPosition(0, 0, value), 1);
    EXPECT_EQ(value, -1234.0f);

    rig.board->ClearRecords();
    ASSERT_TRUE(p.MoveExternalAxis(0, 100, 2000, 50, -70000, false));
    ASSERT_TRUE(rig.WaitIdle());
    const QVector<JczBoardEmulator::Command> c = rig.board->Commands();
    QVector<unsigned> codes;
    for (const auto &cmd : c)
        if (cmd.code != 0x0007 && cmd.code != 0x0025)
            codes.append(cmd.code);
    EXPECT_EQ(codes, (QVector<unsigned>{0x0026, 0x0027, 0x0033, 0x0029}));
    for (const auto &cmd : c)
        if (cmd.code == 0x0029) {
            EXPECT_EQ(cmd.args[0], unsigned(70000 & 0xFFFF));
            EXPECT_EQ(cmd.args[1], 0x8001u);
        }
    // Refused while the axis moves (status bit 0x40) or a request waits.
    if (p.ExternalAxisBusy()) {
        EXPECT_EQ(p.GetBoardStatusBits() & 0x40, 0x40);
        EXPECT_FALSE(p.MoveAxis(0, 1, 2, 3, 4, false));
    }
    ASSERT_TRUE(WaitUntil([&] { return !p.ExternalAxisBusy(); }));
    rig.Worker().PostRequest(Thread::Req_Params);
    EXPECT_FALSE(p.MoveAxis(0, 1, 2, 3, 4, false));
    ASSERT_TRUE(rig.WaitIdle());

    // Re-applying with 0 steps re-sends the shared parameters and moves nothing.
    rig.board->ClearRecords();
    ASSERT_TRUE(p.MoveAxis(0, 100, 2000, 50, 0, true));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.board->CountCommands(0x0003), 1);
    EXPECT_EQ(rig.board->CountCommands(0x0032), 1);
    EXPECT_EQ(rig.board->CountCommands(0x0029), 0);
}

TEST(GalvoInputs, DebouncedStartStopAndDoor)
{
    // A press shorter than the minimum never fires; a long one fires once, on release.
    InputTrigger mark(QStringLiteral("Mark"), true, true);
        mark.Update(true);
    mark.Update(false);
    EXPECT_FALSE(mark.Take());
    mark.Update(true);
    QThread::msleep(60);
    mark.Update(true);
    EXPECT_FALSE(mark.Peek());
    mark.Update(false);
    mark.Update(false);
    EXPECT_TRUE(mark.Take());
    EXPECT_FALSE(mark.Take());

    // The stop trigger follows the held input and clears after the release debounce.
    InputTrigger stop(QStringLiteral("Stop"), false, false);
        stop.Update(true);
    QThread::msleep(60);
    stop.Update(true);
    EXPECT_TRUE(stop.Take());
    EXPECT_TRUE(stop.Take());
    stop.Update(false);
    EXPECT_TRUE(stop.Take());
    QThread::msleep(60);
    stop.Update(false);
    EXPECT_FALSE(stop.Take());

    // Through the board: the external start and frame inputs reach the main window's poll.
    GalvoRig rig(Keys(R"({"StartMarkPortBit": 1, "StartFramePortBit": 2,
                          "StartMarkPulseMode": false, "StartFrameBitHigh": false})"));
    ASSERT_TRUE(rig.Start());
    EXPECT_FALSE(rig.protocol->ExternalFramePressed()); // active low, not yet debounced
    rig.board->SetInputs(1 << 2 | 1 << 1);
    ASSERT_TRUE(WaitUntil([&] { return rig.protocol->ExternalStartPressed(); }));
    EXPECT_EQ(rig.protocol->ReadInputPort(), 0x0006);
    EXPECT_FALSE(rig.protocol->ExternalStartPressed()); // consumed
}

TEST(GalvoInputs, SettingsReloadedWhilePollingTakeEffectWhole)
{
    // Start on bit 1 active high, or on bit 4 active low: with bit 4 active neither set sees
    // a press; only a mix of the two (bit 4 active high) would.
    GalvoRig rig(Keys(R"({"StartMarkPortBit": 1, "StartMarkPulseMode": false})"));
    ASSERT_TRUE(rig.Start());
    rig.board->SetInputs(1 << 4);
    for (int i = 0; i < 200; ++i) {
        const bool second = i & 1;
        rig.profile.Settings.insert("StartMarkPortBit", second ? 4 : 1);
        rig.profile.Settings.insert("StartMarkBitHigh", !second);
        rig.protocol->LoadDeviceSettings();
    }
    ASSERT_TRUE(rig.WaitIdle());
    QThread::msleep(100); // longer than a press must last
    EXPECT_FALSE(rig.protocol->ExternalStartPressed());
    // The last set (bit 4, active low) is the one in force.
    rig.board->SetInputs(0);
    ASSERT_TRUE(WaitUntil([&] { return rig.protocol->ExternalStartPressed(); }));
}

TEST(GalvoFrame, LivePathStartsSurviveNegativeCoordinates)
{
    // Outlines shifted back by the move offset reach negative coordinates; only the flagged
    // point starts a polyline with the light off, the negative ones stay lit.
    GalvoRig rig(Keys(R"({"RedLightPortBit": 2, "RedLightBlanking": true,
                          "RedLightJumpDelay": 100, "RedDotOffsetX": 1})"));
    ASSERT_TRUE(rig.Start());
    rig.board->SetCapacity(0);
    Protocol_JCZFiber &p = *rig.protocol;
    FramePath path;
    path.Append({5, 5}, true);
    path.Append({-3, 2});
    path.Append({-3, -3});
    path.Append({5, -3});
    p.BeginLiveFrame();
    p.SetLiveFramePath(path, Point2(55, 55));
    p.RunLiveFrame();
    const QVector<ListOp> ops = Queued(rig.Worker()).WithoutPadding();
    const XForm &t = p.FieldTransform();
    auto near = [](const ListOp &op, const Point2 &b) {
        return std::abs(op.x - std::lround(b.x)) <= 1 && std::abs(op.y - std::lround(b.y)) <= 1;
    };
    int at = 0;
    while (at < ops.size() && ops[at].kind != ListOp::Delay)
        ++at;
    ASSERT_LT(at + 8, ops.size());
    // delay, light off, jump to the start, delay, light on, then three lit jumps
    EXPECT_EQ(ops[at + 1].kind, ListOp::WritePort);
    EXPECT_EQ(ops[at + 1].args[0], 0u);
    EXPECT_TRUE(near(ops[at + 2], t.Map({5 + 1, 5})));
    EXPECT_EQ(ops[at + 4].kind, ListOp::WritePort);
    EXPECT_EQ(ops[at + 4].args[0], 4u);
    ASSERT_EQ(ops[at + 5].kind, ListOp::Jump);
    EXPECT_TRUE(near(ops[at + 5], t.Map({-3 + 1, 2})));
    ASSERT_EQ(ops[at + 6].kind, ListOp::Jump);
    EXPECT_TRUE(near(ops[at + 6], t.Map({-3 + 1, -3})));
    ASSERT_EQ(ops[at + 7].kind, ListOp::Jump);
    EXPECT_TRUE(near(ops[at + 7], t.Map({5 + 1, -3})));
    p.EndLiveFrame();
    rig.board->SetCapacity(3);
    ASSERT_TRUE(rig.WaitIdle());
}
