// The exact list bytes of seeded jobs: whatever the emitters do to be quick, every byte the
// board receives stays what it was. The digests were taken from the encoder as it stood
// before its per-entry work was trimmed.
#include "tests/laser/galvo/GalvoRig.h"
#include "tests/laser/galvo/JczListDecoder.h"

#include "CoreGui/laser/JobOptions.h"
#include "laser/galvo/JczCodec.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cmath>
#include <random>

namespace {

QByteArray Digest(const QVector<QByteArray> &packets)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const QByteArray &p : packets)
        h.addData(p);
    return h.result().toHex();
}

// A board thread that is never started: its emitters fill the queue.
struct Emitter
{
    Protocol_JCZFiber owner;
    Protocol_JCZFiber_Thread w{&owner};
};

// Random walks: steps of any direction, gentle and sharp turns, reversals, repeated
// points, axis-aligned runs, short and long jumps between them.
// Each draw is a statement of its own: the order in which a call's arguments are worked out
// is the compiler's, and the inputs must be the same under every compiler.
void AddWalks(PlanBuilder &b, CutSetting *layer, std::mt19937 &rng, int count, float fraction)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < count; ++k) {
        QVector<Point2> pts;
        const float startX = 5.0f + 100.0f * unit(rng);
        const float startY = 5.0f + 100.0f * unit(rng);
        Point2 p(startX, startY);
        float heading = 6.2831855f * unit(rng);
        const int n = 3 + int(40 * unit(rng));
        const int style = k % 4;
        for (int i = 0; i < n; ++i) {
            pts.append(p);
            const float r = unit(rng);
            if (style == 0)
                heading += 0.2f * (r - 0.5f); // gentle curve
            else if (style == 1)
                heading += r < 0.3f ? 3.1415927f : 2.0f * (r - 0.5f); // sharp turns, reversals
            else if (style == 2)
                heading = 1.5707964f * float(int(4 * r)); // axis-aligned
            else
                heading += 6.2831855f * r;
            const float step = unit(rng) < 0.05f ? 0.0f : 0.01f + 3.0f * unit(rng) * unit(rng);
            p = Point2(std::clamp(p.x + step * std::cos(heading), 0.0f, 110.0f),
                       std::clamp(p.y + step * std::sin(heading), 0.0f, 110.0f));
        }
        b.Path(layer, pts, k % 3 == 0, fraction);
    }
}

QByteArray JobDigest(const char *keys, JczListDecoder *decoded = nullptr)
{
    GalvoRig rig(QJsonDocument::fromJson(keys).object());
    EXPECT_TRUE(rig.Start());
    std::mt19937 rng(20261228);
    PlanBuilder b;
    CutSetting *plain = b.Layer([](SubLayer &s) { s.maxPower = 60; });
    CutSetting *timed = b.Layer([](SubLayer &s) {
        s.OverrideGalvoTimings = true;
        s.JumpDistLimit = 7.5f;
        s.MinJumpDelay = 130;
        s.MaxJumpDelay = 870;
        s.numPasses = 2;
        s.speed = 333;
    });
    CutSetting *graded = b.Layer([](SubLayer &s) {
        s.minPower = 10;
        s.maxPower = 90;
    });
    CutSetting *wobble = b.Layer([](SubLayer &s) {
        s.wobbleEnable = true;
        s.wobbleSize = 0.7f;
        s.wobbleStep = 0.3f;
    });
    CutSetting *dots = b.Layer([](SubLayer &s) {
        s.type = CutType_Image;
        s.startDelay = 0.1f;
        s.endDelay = 0.5f;
        s.maxPower = 80;
    });
    dots->ditherMode = Dither_DotMode;
    AddWalks(b, plain, rng, 40, 1.0f);
    AddWalks(b, timed, rng, 40, 0.5f);
    for (int i = 0; i < 12; ++i)
        b.Square(plain, {float(7 * i) + 0.37f, float(3 * i) + 0.11f}, 1.0f + 0.5f * float(i));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int k = 0; k < 8; ++k) {
        QVector<Point2> pts;
        for (int i = 0; i < 12; ++i)
            pts.append({20.0f + 2.5f * float(i), 60.0f + 0.7f * float(k) + 0.3f * unit(rng)});
        PathShape *p = b.Path(graded, pts, false);
        for (int i = 0; i < pts.size(); ++i)
            p->verts.At(i).out.x = unit(rng);
    }
    AddWalks(b, wobble, rng, 3, 1.0f);
    {
        QVector<Point2> pts;
        for (int i = 0; i < 30; ++i)
            pts.append({30.0f + 0.2f * float(i), 90.0f + 0.1f * float(i % 7)});
        PathShape *p = b.Path(dots, pts, false);
        for (int i = 0; i < pts.size(); ++i) {
            p->verts.At(i).out.x = unit(rng);
            p->verts.At(i).flag = i % 10 == 0 ? 1 : 0;
        }
    }
    rig.board->ClearRecords();
    QByteArray out;
    EXPECT_TRUE(rig.protocol->GenerateCuts(&b.plan, JobOptions(), out, false));
    EXPECT_EQ(rig.protocol->SendJob(out, false, false), 0);
    EXPECT_TRUE(rig.WaitIdle(20000));
    const QVector<QByteArray> packets = rig.board->Packets();
    if (decoded) {
        EXPECT_TRUE(decoded->AddPackets(packets)) << decoded->error.toStdString();
    }
    return Digest(packets);
}

} // namespace

TEST(GalvoListBytes, SeededJobsKeepTheirExactBytes)
{
    struct Row
    {
        const char *keys;
        const char *digest;
    } rows[] = {
        {"{}", "c0b7e29e97d87e34cd7686716806694409d8868f"},
        // A turned, shifted field: marks that land between whole units.
        {R"({"FieldAngle": 17.3, "FieldOffsetX": 1.7, "FieldOffsetY": -2.2})", "4e46016297c2e93fcd4705e33f95e4742509b822"},
        {R"({"Laser_Type": 0, "Laser_CO2FPKEnable": true})", "df583c078d5bb7816b5dfe3c6fa698c05c72ff12"},
    };
    for (const Row &row : rows) {
        JczListDecoder d;
        EXPECT_EQ(JobDigest(row.keys, &d).toStdString(), row.digest) << row.keys;
        // The job is what it claims: plenty of marks, corners and jump delays.
        EXPECT_GT(d.Count(ListOp::Mark), 3000) << row.keys;
        EXPECT_GT(d.Count(ListOp::JumpDelay), 20) << row.keys;
    }
}

TEST(GalvoListBytes, SeededEmitterCallsKeepTheirExactBytes)
{
    // Jumps and marks of every length and direction straight into the emitters, with the
    // jump delay switched on and off: clamping, repeated points, corners of any size.
    Emitter e;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    e.w.SetJumpDelayParams(150, 900, 8.0f);
    double x = 0, y = 0;
    for (int i = 0; i < 20000; ++i) {
        const double r = unit(rng);
        if (r < 0.02) {
            x = 80000.0 * (unit(rng) - 0.5);
            y = 80000.0 * (unit(rng) - 0.5);
        } else if (r < 0.05) {
            // A repeated point.
        } else if (r < 0.25) {
            x += std::round(200.0 * (unit(rng) - 0.5));
        } else if (r < 0.4) {
            y += std::round(200.0 * (unit(rng) - 0.5));
        } else {
            const double dx = unit(rng) - 0.5;
            x += 3000.0 * dx * unit(rng);
            const double dy = unit(rng) - 0.5;
            y += 3000.0 * dy * unit(rng);
        }
        if (i % 997 == 0) {
            const int shortDelay = int(1000 * unit(rng));
            const int longDelay = int(2000 * unit(rng));
            e.w.SetJumpDelayParams(shortDelay, longDelay, float(20 * unit(rng)));
        }
        if (unit(rng) < 0.08)
            e.w.QueueJump(x, y, unit(rng) < 0.7);
        else
            e.w.QueueMark(x, y);
    }
    e.w.QueueMark(std::nan(""), 5.0);
    e.w.QueueJump(1.0e300, -1.0e300, true);
    e.w.FinishList();
    const QVector<QByteArray> packets = e.w.QueuedPackets();
    JczListDecoder d;
    ASSERT_TRUE(d.AddPackets(packets)) << d.error.toStdString();
    EXPECT_GT(d.Count(ListOp::Mark), 15000);
    EXPECT_EQ(Digest(packets).toStdString(), "44ba30464bf2a6fed8feff417135fcb85e82659c");
}
