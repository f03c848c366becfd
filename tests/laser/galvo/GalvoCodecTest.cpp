// Words, packets and unit conversions of the board protocol, read back by the decoder.
#include "tests/laser/galvo/JczListDecoder.h"

#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A board thread that is never started: its emitters fill the queue for the decoder.
struct Emitter
{
    Protocol_JCZFiber owner;
    Protocol_JCZFiber_Thread w{&owner};

    JczListDecoder Finish()
    {
        w.FinishList();
        JczListDecoder d;
        EXPECT_TRUE(d.AddPackets(w.QueuedPackets())) << d.error.toStdString();
        return d;
    }
};

} // namespace

TEST(GalvoCodec, SingleCommandsAreSixLittleEndianWords)
{
    const QByteArray b = Jcz::Words(0x0032, 0, 149, 1000, 24);
    ASSERT_EQ(b.size(), 12);
    EXPECT_EQ(b.toHex(), QByteArray("320000009500e80318000000"));
    EXPECT_EQ(Jcz::WordAt(b, 0, 3), 1000);
    // Numbers round half away from zero.
    EXPECT_EQ(Jcz::Round(2.5), 3);
    EXPECT_EQ(Jcz::Round(-2.5), -3);
    EXPECT_EQ(Jcz::Round(16384.0 / 110.0), 149);
}

TEST(GalvoCodec, PacketBeginsWith8051AndIsPaddedWith8002)
{
    Emitter e;
    e.w.QueueListCommand(Jcz::List_Begin);
    e.w.QueueJump(100, -200, false);
    const JczListDecoder d = e.Finish();
    ASSERT_EQ(d.packets, 1);
    ASSERT_EQ(d.ops.size(), 256);
    EXPECT_EQ(d.ops[0].kind, ListOp::Begin);
    EXPECT_EQ(d.ops[1].kind, ListOp::Jump);
    EXPECT_EQ(d.ops[1].x, 100);
    EXPECT_EQ(d.ops[1].y, -200);
    EXPECT_EQ(d.ops[1].value, 223); // trunc(hypot(100, 200)) from the centre
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(d.ops[i].kind, ListOp::Nop) << i;
    // The first byte of an entry is the low byte of the command word.
    const QByteArray raw = e.w.QueuedPackets().first();
    EXPECT_EQ(quint8(raw[0]), 0x51);
    EXPECT_EQ(quint8(raw[1]), 0x80);

    // A full packet is handed over at once; the rest goes in the padded last one.
    Emitter big;
    for (int i = 0; i < 300; ++i)
        big.w.QueueListCommand(Jcz::List_Delay, 1);
    EXPECT_EQ(big.w.QueuedPacketCount(), 1);
    const JczListDecoder d2 = big.Finish();
    EXPECT_EQ(d2.packets, 2);
    EXPECT_EQ(d2.Count(ListOp::Delay), 300);
    EXPECT_EQ(d2.Count(ListOp::Nop), 512 - 300);
}

TEST(GalvoCodec, CoordinatesClampToTheFieldAndRepeatedJumpsAreDropped)
{
    Emitter e;
    e.w.QueueJump(40000.4, -40000.6, false);
    e.w.QueueJump(40000.0, -39999.0, false); // the same words after clamping: not queued
    e.w.QueueMark(12.5, -12.5);
    e.w.QueueMark(12.5, -12.5); // zero length: corner 0
    const JczListDecoder d = e.Finish();
    const QVector<ListOp> jumps = d.OfKind(ListOp::Jump);
    ASSERT_EQ(jumps.size(), 1);
    EXPECT_EQ(jumps[0].args[0], 0xFFFFu);
    EXPECT_EQ(jumps[0].args[1], 0x0001u);
    const QVector<ListOp> marks = d.OfKind(ListOp::Mark);
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].x, 13);
    EXPECT_EQ(marks[0].y, -13);
    EXPECT_EQ(marks[1].args[2], 0u);
    EXPECT_EQ(marks[1].args[3], 0u);
}

TEST(GalvoCodec, DelaysPowersAndSpeeds)
{
    Emitter e;
    e.w.QueueDelay(9);        // below 10 µs: nothing
    e.w.QueueDelay(1300000);  // two entries of 65000
    e.w.QueuePower(100);      // fibre: 4095
    e.w.QueuePower(100);      // unchanged: nothing
    e.w.QueueLaserOnDelay(-50);
    e.w.QueueJumpSpeed(1000);
    const JczListDecoder d = e.Finish();
    const QVector<ListOp> delays = d.OfKind(ListOp::Delay);
    ASSERT_EQ(delays.size(), 2);
    EXPECT_EQ(delays[0].args[0], 65000u);
    EXPECT_EQ(delays[1].args[0], 65000u);
    ASSERT_EQ(d.Count(ListOp::Power), 1);
    EXPECT_EQ(d.OfKind(ListOp::Power)[0].args[0], 4095u);
    const ListOp on = d.OfKind(ListOp::LaserOnDelay).value(0);
    EXPECT_EQ(on.args[0], 50u);
    EXPECT_EQ(on.args[1], 0x8000u);
    EXPECT_EQ(on.value, -50);
    // 1000 mm/s at the default speed factor 0.8375373.
    EXPECT_EQ(d.OfKind(ListOp::JumpSpeed).value(0).args[0], 838u);

    Emitter co2;
    co2.w.listSettings.laserType = 0;
    co2.w.CachePeriod(500, 50000); // 20 kHz
    co2.w.QueuePower(100);
    EXPECT_EQ(co2.Finish().OfKind(ListOp::PulseWidth).value(0).args[0], 1000u);

    EXPECT_NEAR(Jcz::SpeedFactor(100, 1), 0.8375373f, 1e-6f);
}

TEST(GalvoCodec, JumpDelayLimitIsComparedInMillimetres)
{
    // Field 100 mm: 5 mm is 3276.75 units, half the 10 mm limit.
    Emitter e;
    e.w.SetJumpDelayParams(100, 300, 10.0f);
    e.w.QueueJump(3276.75, 0, true);
    e.w.QueueJump(3276.75 + 65535.0 * 0.2, 0, true); // 20 mm: the maximum
    const JczListDecoder d = e.Finish();
    const QVector<ListOp> delays = d.OfKind(ListOp::JumpDelay);
    ASSERT_EQ(delays.size(), 2);
    EXPECT_EQ(delays[0].args[0], 20u); // 200 µs
    EXPECT_EQ(delays[1].args[0], 30u);
}

TEST(GalvoCodec, PeriodsAxisStepsAndTexts)
{
    EXPECT_EQ(Jcz::PeriodFromKHz(5), 2000);
    EXPECT_EQ(Jcz::PeriodFromKHz(80), 125);
    EXPECT_EQ(Jcz::PeriodFromKHz(0.1), 32767);
    EXPECT_EQ(Jcz::PeriodFromKHz(0), 32767);
    quint16 lo, hi;
    Jcz::AxisStepArgs(-70000, lo, hi);
    EXPECT_EQ(lo, 70000 & 0xFFFF);
    EXPECT_EQ(hi, 0x8001);
    const QByteArray reply = QByteArray::fromHex("2a00701101800000");
    qint32 steps = 0;
    ASSERT_TRUE(Jcz::AxisStepsFromReply(reply, steps));
    EXPECT_EQ(steps, -70000);
    EXPECT_FALSE(Jcz::AxisStepsFromReply(reply.left(7), steps));
    EXPECT_EQ(Jcz::SimmerWord(0.5f), 2048);

    EXPECT_EQ(Jcz::WobblePointCount(0.025), 8);
    EXPECT_EQ(Jcz::WobblePointCount(1.0), 16);

    EXPECT_EQ(Jcz::JobTimeText(75000), QStringLiteral("Job completed in 1:15"));
    EXPECT_EQ(Jcz::JobTimeText(3725000), QStringLiteral("Job completed in 1:02:05"));
    EXPECT_EQ(Jcz::JobTimeText(59400), QStringLiteral("Job completed in 0:59"));
}

TEST(GalvoCodec, MarkDistanceIsTheTruncatedHypotenuse)
{
    // Every move up to 1500 units each way, then moves across the whole field, signs mixed.
    auto check = [](qint64 dx, qint64 dy) {
        const qint64 plain = qint64(std::hypot(double(dx), double(dy)));
        ASSERT_EQ(Jcz::UnitDistance(int(dx), int(dy)), plain) << dx << " " << dy;
    };
    for (qint64 dx = 0; dx <= 1500; ++dx) {
        for (qint64 dy = 0; dy <= 1500; ++dy)
            check(dx, dy);
    }
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> unit(-65535, 65535);
    for (int i = 0; i < 1000000; ++i)
        check(unit(rng), unit(rng));
    // Whole results far out: multiples of 3-4-5, 5-12-13 and 20-21-29, and the corners.
    for (qint64 k = 1; k < 3000; ++k) {
        for (const auto &t : {std::pair<qint64, qint64>{3, 4}, {5, 12}, {20, 21}}) {
            if (k * t.second <= 65535) {
                check(k * t.first, k * t.second);
                check(-k * t.second, k * t.first);
            }
        }
    }
    check(65535, 65535);
    check(-65535, 0);
}
