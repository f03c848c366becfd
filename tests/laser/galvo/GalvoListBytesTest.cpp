// The list of seeded jobs and emitter calls read back by the decoder, entry by entry, against
// what the plan and the calls ask for: positions, each move's distance and corner words, the
// jump delays, powers, speeds, timings and waits in force at every move.
#include "tests/laser/galvo/GalvoRig.h"
#include "tests/laser/galvo/JczListDecoder.h"

#include "CoreGui/laser/JobOptions.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <string>

namespace {

// Nearest integer, halves away from zero.
double RoundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// A coordinate in board units: rounded, clamped to ±32767, 0 for NaN.
int Unit(double v)
{
    if (std::isnan(v))
        return 0;
    return int(std::clamp(RoundHalfAway(v), -32767.0, 32767.0));
}

// The galvo path of a list and the words each move carries by its geometry alone: the
// distance of every move, the corner of every mark, the delay of every jump.
struct Motion
{
    int x = 0, y = 0, prevX = 0, prevY = 0;
    float heading = 0.0f; // of the last mark, in degrees
    double fieldSize = 100.0;
    int minDelay = 0, maxDelay = 0;
    float limit = 0.0f; // mm

    // The jump delay word of a jump to (nx, ny), and its distance word; moves there.
    void Jump(int nx, int ny, unsigned &distance, int &delayWord)
    {
        const double length = std::hypot(double(nx - x), double(ny - y));
        const double mm = length * fieldSize / 65535.0;
        const double delay = limit > 0.0f && mm < double(limit)
                                 ? RoundHalfAway(minDelay + double(maxDelay - minDelay) * mm / double(limit))
                                 : double(maxDelay);
        delayWord = std::clamp(int(delay) / 10, 0, 0xFFFF);
        distance = unsigned(std::min(std::trunc(length), 65535.0));
        heading = 0.0f;
        x = prevX = nx;
        y = prevY = ny;
    }
    // The distance and corner words of a mark to (nx, ny); moves there.
    void Mark(int nx, int ny, unsigned &distance, unsigned &corner)
    {
        const double dx = double(x - nx), dy = double(y - ny);
        const double d = std::trunc(std::hypot(dx, dy));
        double angle = 0.0, degrees = 0.0;
        if (d > 0.0) {
            angle = std::atan2(dy, dx) * 57.29578;
            if (!(prevX == x && prevY == y))
                degrees = std::min(std::fabs(angle - double(heading)), 90.0);
        }
        corner = unsigned(std::min(std::trunc(degrees * 32768.0 / 90.0), 32768.0));
        distance = unsigned(std::min(d, 65535.0));
        heading = float(angle);
        prevX = x;
        prevY = y;
        x = nx;
        y = ny;
    }
};

// Reads a decoded list in order: the parameters in force, the waiting since the last move,
// and every move's own words checked against Motion. The first fault is kept in problem.
class ListReader
{
public:
    explicit ListReader(const QVector<ListOp> &list) : ops(&list) {}

    // The next jump, mark or dot, after the parameters and waits before it; false at the end
    // of the list (only padding left) or after a fault.
    bool Next(ListOp &move)
    {
        wait = 0;
        for (; at < ops->size() && problem.empty(); ++at) {
            const ListOp &op = (*ops)[at];
            if (padded && op.kind != ListOp::Nop)
                return Fault("an entry after the padding");
            switch (op.kind) {
            case ListOp::Begin:
                if (at != 0)
                    return Fault("0x8051 inside the list");
                break;
            case ListOp::Nop:
                padded = true;
                break;
            case ListOp::Delay:
                wait += op.value;
                break;
            case ListOp::Jump:
            case ListOp::Mark:
            case ListOp::Dot:
                move = op;
                ++at;
                return Moved(op);
            default: {
                std::array<unsigned, 5> args;
                std::copy(op.args, op.args + 5, args.begin());
                // Parameters are sent when they change; the first-pulse killer with every layer.
                const auto it = params.find(op.kind);
                if (op.kind != ListOp::FirstPulseKiller && it != params.end() && it->second == args)
                    return Fault("parameter 0x" + Hex(op.code) + " sent again unchanged");
                params[op.kind] = args;
            }
            }
        }
        return false;
    }
    // Word 0 of a parameter in force, -1 when it was never sent.
    long Param(ListOp::Kind kind, int word = 0) const
    {
        const auto it = params.find(kind);
        return it == params.end() ? -1 : long(it->second[size_t(word)]);
    }
    long SignedDelay(ListOp::Kind kind) const
    {
        const long m = Param(kind, 0);
        return Param(kind, 1) & 0x8000 ? -m : m;
    }
    bool AtEnd() const { return at == ops->size() && problem.empty(); }

    Motion motion;
    bool firstJump = true;
    long wait = 0; // µs of 0x8004 since the last move
    std::string problem;

private:
    static std::string Hex(unsigned v) { return QString::number(v, 16).toStdString(); }
    bool Fault(const std::string &what)
    {
        problem = "entry " + std::to_string(at) + ": " + what;
        return false;
    }
    bool Moved(const ListOp &op)
    {
        const std::string where = " to " + std::to_string(op.x) + ", " + std::to_string(op.y);
        unsigned distance = 0, corner = 0;
        if (op.kind == ListOp::Jump) {
            if (!firstJump && op.x == motion.x && op.y == motion.y)
                return Fault("a jump to where the galvos are");
            firstJump = false;
            int delayWord = 0;
            motion.Jump(op.x, op.y, distance, delayWord);
            if (Param(ListOp::JumpDelay) != delayWord)
                return Fault("jump" + where + " under jump delay word " + std::to_string(Param(ListOp::JumpDelay))
                             + ", its length asks for " + std::to_string(delayWord));
            if (op.args[2] != 0 || op.args[3] != distance || op.args[4] != 0)
                return Fault("jump" + where + " carries distance " + std::to_string(op.args[3]) + ", not "
                             + std::to_string(distance));
        } else if (op.kind == ListOp::Mark) {
            motion.Mark(op.x, op.y, distance, corner);
            if (op.args[2] != corner || op.args[3] != distance || op.args[4] != 0)
                return Fault("mark" + where + " carries corner " + std::to_string(op.args[2]) + " and distance "
                             + std::to_string(op.args[3]) + ", not " + std::to_string(corner) + " and "
                             + std::to_string(distance));
        }
        return true;
    }

    const QVector<ListOp> *ops;
    int at = 0;
    bool padded = false;
    std::map<int, std::array<unsigned, 5>> params;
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

// The device's timings in every row: distinct values, whole multiples of 10 µs.
const char *const kTimings = R"("Default_LaserOn_TC": 110, "Default_LaserOff_TC": 70,
    "Default_End_TC": 140, "Default_Polygon_TC": 230, "Default_JumpSpeed": 3500,
    "Default_MinJumpDelay": 180, "Default_MaxJumpDelay": 460, "Default_MaxJumpDistance": 12,
    "Laser_OpenMODelay": 2500, "Laser_CO2FPKStart": 12, "Laser_CO2FPKIncrement": 3)";

// The timings a layer runs with: its own when it overrides them, else the device's.
struct LayerTimings
{
    float jumpSpeed;
    int laserOn, laserOff, end, polygon, minJump, maxJump;
    float jumpLimit;
};

const LayerTimings kDevice{3500, 110, 70, 140, 230, 180, 460, 12};

LayerTimings TimingsOf(const SubLayer &s)
{
    if (!s.OverrideGalvoTimings)
        return kDevice;
    return {s.JumpSpeed,     s.LaserOn_TC,   s.LaserOff_TC,  s.End_TC,
            s.Polygon_TC,    s.MinJumpDelay, s.MaxJumpDelay, s.JumpDistLimit};
}

// Runs the seeded job on the emulated board and reads its list back against the plan.
void CheckSeededJob(const std::string &extraKeys, int laserType)
{
    const std::string json = "{" + std::string(kTimings) + extraKeys + "}";
    GalvoRig rig(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object());
    ASSERT_TRUE(rig.Start());
    std::mt19937 rng(20261228);
    PlanBuilder b;
    CutSetting *plain = b.Layer([](SubLayer &s) { s.maxPower = 60; });
    CutSetting *timed = b.Layer([](SubLayer &s) {
        s.OverrideGalvoTimings = true;
        s.JumpDistLimit = 7.5f;
        s.MinJumpDelay = 130;
        s.MaxJumpDelay = 870;
        s.LaserOn_TC = -50;
        s.LaserOff_TC = 90;
        s.End_TC = 60;
        s.Polygon_TC = 410;
        s.JumpSpeed = 2800;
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

    quint16 gx = 0, gy = 0;
    rig.board->GalvoPosition(gx, gy);
    rig.board->ClearRecords();
    QByteArray out;
    ASSERT_TRUE(rig.protocol->GenerateCuts(&b.plan, JobOptions(), out, false));
    EXPECT_EQ(rig.protocol->SendJob(out, false, false), 0);
    ASSERT_TRUE(rig.WaitIdle(20000));
    JczListDecoder d;
    ASSERT_TRUE(d.AddPackets(rig.board->Packets())) << d.error.toStdString();
    ASSERT_FALSE(d.ops.isEmpty());
    EXPECT_EQ(d.ops[0].kind, ListOp::Begin);

    const float field = rig.protocol->FieldSize();
    const XForm xf = rig.protocol->FieldTransform();
    const float sf = rig.Worker().listSettings.speedFactor;
    auto board = [&](const Point2 &p) { return xf.Map(p - Point2(field / 2, field / 2)); };
    auto speedWord = [sf](float mmPerSecond) { return long(RoundHalfAway(double(mmPerSecond) * double(sf))); };
    // The power word of a percentage: 0x8012 for a fibre source, the pulse width 0x800B of
    // the period for CO2.
    const ListOp::Kind powerKind = laserType == 0 ? ListOp::PulseWidth : ListOp::Power;
    auto powerWord = [laserType](const SubLayer &s, float percent) {
        if (laserType == 0) {
            const double ns = RoundHalfAway(1.0e9 / s.frequency);
            return long(std::min(RoundHalfAway(ns * double(percent) / 100.0 / 50.0), 65535.0));
        }
        return long(std::min(RoundHalfAway(double(percent) * 40.95), 65535.0));
    };

    ListReader list(d.ops);
    list.motion.x = list.motion.prevX = int(gx) - 0x8000;
    list.motion.y = list.motion.prevY = int(gy) - 0x8000;
    list.motion.fieldSize = double(field);
    // Waiting the rules ask for before the next move: the source's opening delay first.
    long pending = laserType == 1 ? 2500 : 0;
    const CutSetting *layer = nullptr;
    SubLayer sub;
    LayerTimings tm = kDevice;
    int marks = 0, jumps = 0;

    // The next move of the list is the given one, after the waiting the rules ask for.
    auto expectMove = [&](ListOp::Kind kind, const Point2 &p, const std::string &what) {
        ListOp m;
        ASSERT_TRUE(list.Next(m)) << what << ": the list ends early. " << list.problem;
        const Point2 u = board(p);
        EXPECT_EQ(m.kind, kind) << what;
        EXPECT_EQ(m.x, Unit(u.x)) << what;
        EXPECT_EQ(m.y, Unit(u.y)) << what;
        EXPECT_EQ(list.wait, pending) << what << ": waiting before it";
        pending = 0;
    };
    // What every move of a layer runs under.
    auto expectLayer = [&](const std::string &what) {
        EXPECT_EQ(list.Param(ListOp::MarkSpeed), speedWord(sub.speed)) << what;
        EXPECT_EQ(list.SignedDelay(ListOp::LaserOnDelay), tm.laserOn) << what;
        EXPECT_EQ(list.SignedDelay(ListOp::LaserOffDelay), tm.laserOff) << what;
        EXPECT_EQ(list.Param(ListOp::CornerDelay), tm.polygon / 10) << what;
        if (laserType == 1) {
            EXPECT_EQ(list.Param(ListOp::FiberPeriod), long(RoundHalfAway(2.0e7 / sub.frequency))) << what;
        } else {
            const double ns = RoundHalfAway(1.0e9 / sub.frequency);
            EXPECT_EQ(list.Param(ListOp::Period), long(RoundHalfAway(1.0e7 / sub.frequency))) << what;
            auto fpk = [ns](double percent) { return long(std::min(RoundHalfAway(ns * percent / 100.0 / 50.0), 65535.0)); };
            EXPECT_EQ(list.Param(ListOp::FirstPulseKiller, 0), fpk(12)) << what;
            EXPECT_EQ(list.Param(ListOp::FirstPulseKiller, 1), fpk(3)) << what;
            EXPECT_EQ(list.Param(ListOp::FirstPulseKiller, 3), 1) << what;
        }
    };
    // A jump to p unless the galvos are there already (the first of a list always goes).
    auto jumpTo = [&](const Point2 &p, const std::string &what) {
        const Point2 u = board(p);
        if (!list.firstJump && Unit(u.x) == list.motion.x && Unit(u.y) == list.motion.y)
            return false;
        expectMove(ListOp::Jump, p, what);
        ++jumps;
        return true;
    };

    for (size_t n = 0; n < b.plan.output.size(); ++n) {
        const auto *path = static_cast<const PathShape *>(b.plan.output[n]);
        const std::string what = "shape " + std::to_string(n);
        if (path->cutSetting != layer) {
            layer = path->cutSetting;
            sub = layer->PrimaryCopy();
            tm = TimingsOf(sub);
            list.motion.minDelay = tm.minJump;
            list.motion.maxDelay = tm.maxJump;
            list.motion.limit = tm.jumpLimit;
        }
        QVector<Point2> pts;
        for (const Vert &v : path->verts)
            pts.append(v.pos);
        const bool closed = path->prims.size() == pts.size();
        if (closed)
            pts.append(pts[0]);
        if (layer == plain || layer == timed) {
            const float fraction = path->verts[0].out.x;
            for (int pass = 0; pass < sub.numPasses; ++pass) {
                if (jumpTo(pts[0], what)) {
                    EXPECT_EQ(list.Param(ListOp::JumpSpeed), speedWord(tm.jumpSpeed)) << what;
                }
                for (int i = 1; i < pts.size(); ++i) {
                    expectMove(ListOp::Mark, pts[i], what + ", mark " + std::to_string(i));
                    ++marks;
                }
                expectLayer(what);
                EXPECT_EQ(list.Param(powerKind), powerWord(sub, sub.maxPower * fraction)) << what;
                EXPECT_LE(list.Param(ListOp::PointPower), 0) << what;
                pending += tm.end / 10 * 10;
            }
        } else if (layer == graded) {
            jumpTo(pts[0], what);
            for (int i = 1; i < pts.size(); ++i) {
                expectMove(ListOp::Mark, pts[i], what + ", mark " + std::to_string(i));
                ++marks;
                const float v = path->verts[i - 1].out.x;
                const float percent = std::clamp(sub.minPower + (sub.maxPower - sub.minPower) * v, 0.0f, 100.0f);
                EXPECT_EQ(list.Param(powerKind), powerWord(sub, percent)) << what << ", mark " << i;
                EXPECT_EQ(list.Param(ListOp::PointPower), 10) << what;
                EXPECT_EQ(list.Param(ListOp::JumpSpeed), speedWord(sub.speed)) << what;
            }
            expectLayer(what);
            pending += tm.laserOff / 10 * 10 + tm.end / 10 * 10;
        } else if (layer == wobble) {
            // Circles of count + 1 points (the last closing it) along the path, wobbleStep apart.
            const double r = sub.wobbleSize / 2.0;
            const int least = r <= 0.025 ? 4
                                         : std::max(4, int(std::ceil(2.0 * M_PI / (2.0 * std::acos((r - 0.025) / r)))));
            const int count = least / 4 * 4 + 4;
            const Point2 o = board(Point2(0, 0)), e = board(Point2(1, 0));
            const double perMm = std::hypot(double(e.x - o.x), double(e.y - o.y));
            QVector<Point2D> moves;
            ListOp m;
            ASSERT_TRUE(list.Next(m)) << what << " " << list.problem;
            ASSERT_EQ(m.kind, ListOp::Jump) << what;
            EXPECT_EQ(list.wait, pending) << what;
            pending = 0;
            moves.append(Point2D(m.x, m.y));
            // The marks up to the next jump or dot.
            for (;;) {
                ListReader peek = list;
                if (!peek.Next(m) || m.kind != ListOp::Mark)
                    break;
                list = peek;
                EXPECT_EQ(list.wait, 0) << what;
                moves.append(Point2D(m.x, m.y));
                ++marks;
            }
            ASSERT_EQ(moves.size() % (count + 1), 0) << what << ": " << moves.size() << " moves";
            std::vector<Point2D> line;
            for (const Point2 &p : pts)
                line.push_back(Point2D(board(p)));
            auto offPath = [&line](const Point2D &q) {
                double best = 1e300;
                for (size_t i = 0; i + 1 < line.size(); ++i) {
                    const Point2D a = line[i], dd = line[i + 1] - a;
                    const double l2 = Point2D::Dot(dd, dd);
                    const double t = l2 > 0 ? std::clamp(Point2D::Dot(q - a, dd) / l2, 0.0, 1.0) : 0.0;
                    const Point2D c = a + dd * t;
                    best = std::min(best, std::hypot(q.x - c.x, q.y - c.y));
                }
                return best;
            };
            Point2D lastCentre = line.front();
            for (int g = 0; g < moves.size() / (count + 1); ++g) {
                const Point2D *circle = moves.constData() + g * (count + 1);
                Point2D centre;
                for (int i = 0; i < count; ++i)
                    centre += circle[i] * (1.0 / count);
                EXPECT_LE(offPath(centre), 1.5) << what << ", circle " << g;
                EXPECT_LE(std::hypot(centre.x - lastCentre.x, centre.y - lastCentre.y), sub.wobbleStep * perMm + 2.0)
                    << what << ", circle " << g;
                for (int i = 0; i <= count; ++i)
                    EXPECT_NEAR(std::hypot(circle[i].x - centre.x, circle[i].y - centre.y), r * perMm, 1.5)
                        << what << ", circle " << g << ", point " << i;
                EXPECT_NEAR(circle[count].x, circle[0].x, 1.0) << what;
                EXPECT_NEAR(circle[count].y, circle[0].y, 1.0) << what;
                lastCentre = centre;
            }
            EXPECT_LE(std::hypot(lastCentre.x - line.back().x, lastCentre.y - line.back().y), sub.wobbleStep * perMm + 2.0)
                << what;
            expectLayer(what);
            EXPECT_EQ(list.Param(powerKind), powerWord(sub, sub.maxPower)) << what;
        } else if (layer == dots) {
            // A dot on every vertex, its time from the vertex's fraction; every run of dots
            // begins at power 0.
            float c = -1.0f, percent = 0.0f;
            for (int i = 0; i < path->verts.size(); ++i) {
                const Vert &v = path->verts[i];
                const std::string at = what + ", dot " + std::to_string(i);
                if (v.flag)
                    percent = c = 0.0f;
                if (v.out.x != c) {
                    percent = std::clamp(sub.minPower + (sub.maxPower - sub.minPower) * v.out.x, 0.0f, 100.0f);
                    c = v.out.x;
                }
                jumpTo(v.pos, at);
                EXPECT_EQ(list.Param(ListOp::JumpSpeed), speedWord(sub.speed)) << at;
                ListOp m;
                ASSERT_TRUE(list.Next(m)) << at << " " << list.problem;
                ASSERT_EQ(m.kind, ListOp::Dot) << at;
                EXPECT_EQ(list.wait, 0) << at;
                const double us = (sub.endDelay * 1000.0 - sub.startDelay * 1000.0) * v.out.x + sub.startDelay * 1000.0;
                EXPECT_EQ(long(m.args[0]), std::clamp(long(std::trunc(us)) / 10, 0L, 0x7FFFL)) << at;
                EXPECT_EQ(list.Param(powerKind), powerWord(sub, percent)) << at;
                EXPECT_EQ(list.Param(ListOp::PointPower), 10) << at;
                expectLayer(at);
            }
        }
        ASSERT_TRUE(list.problem.empty()) << what << ": " << list.problem;
        if (::testing::Test::HasFailure())
            return;
    }
    // The parking jump to the field's origin, then only padding.
    const Point2 park = xf.Map(Point2(0, 0));
    ListOp m;
    ASSERT_TRUE(list.Next(m)) << list.problem;
    EXPECT_EQ(m.kind, ListOp::Jump);
    EXPECT_EQ(m.x, Unit(park.x));
    EXPECT_EQ(m.y, Unit(park.y));
    EXPECT_EQ(list.Param(ListOp::PointPower), 0);
    EXPECT_FALSE(list.Next(m)) << "entry " << m.code << " after the parking jump";
    EXPECT_TRUE(list.AtEnd()) << list.problem;
    // The job is what it claims: plenty of marks, corners and jump delays.
    EXPECT_GT(marks, 3000);
    EXPECT_GT(d.Count(ListOp::JumpDelay), 20);
    EXPECT_GT(jumps, 150);
}

} // namespace

TEST(GalvoListBytes, SeededJobsGiveWhatThePlanAsks)
{
    struct Row
    {
        const char *keys;
        int laserType;
    } rows[] = {
        {"", 1},
        // A turned, shifted field: marks that land between whole units.
        {R"(, "FieldAngle": 17.3, "FieldOffsetX": 1.7, "FieldOffsetY": -2.2)", 1},
        {R"(, "Laser_Type": 0, "Laser_CO2FPKEnable": true)", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.keys);
        CheckSeededJob(row.keys, row.laserType);
    }
}

TEST(GalvoListBytes, SeededEmitterCallsGiveTheEntriesTheyAsk)
{
    // Jumps and marks of every length and direction straight into the emitters, with the
    // jump delay switched on and off: clamping, repeated points, corners of any size. The
    // entries each call asks for are worked out beside it.
    Protocol_JCZFiber owner;
    Protocol_JCZFiber_Thread w{&owner};
    QVector<std::array<unsigned, 6>> want;
    Motion m;
    m.fieldSize = double(w.listSettings.fieldSize);
    long cachedDelay = -1, cachedX = -1, cachedY = -1;
    auto params = [&](int lo, int hi, float limit) {
        w.SetJumpDelayParams(lo, hi, limit);
        m.minDelay = lo;
        m.maxDelay = hi;
        m.limit = limit;
    };
    auto jump = [&](double x, double y, bool delay) {
        w.QueueJump(x, y, delay);
        const int ux = Unit(x), uy = Unit(y);
        if (ux + 0x8000 == cachedX && uy + 0x8000 == cachedY)
            return;
        unsigned distance = 0;
        int word = 0;
        m.Jump(ux, uy, distance, word);
        if (delay && word != cachedDelay) {
            cachedDelay = word;
            want.append({0x800D, unsigned(word), 0, 0, 0, 0});
        }
        want.append({0x8001, unsigned(ux + 0x8000), unsigned(uy + 0x8000), 0, distance, 0});
        cachedX = ux + 0x8000;
        cachedY = uy + 0x8000;
    };
    auto mark = [&](double x, double y) {
        w.QueueMark(x, y);
        const int ux = Unit(x), uy = Unit(y);
        unsigned distance = 0, corner = 0;
        m.Mark(ux, uy, distance, corner);
        want.append({0x8005, unsigned(ux + 0x8000), unsigned(uy + 0x8000), corner, distance, 0});
        cachedX = ux + 0x8000;
        cachedY = uy + 0x8000;
    };

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    params(150, 900, 8.0f);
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
            params(shortDelay, longDelay, float(20 * unit(rng)));
        }
        if (unit(rng) < 0.08) {
            const bool delay = unit(rng) < 0.7;
            jump(x, y, delay);
        } else {
            mark(x, y);
        }
    }
    mark(std::nan(""), 5.0);
    jump(1.0e300, -1.0e300, true);
    w.FinishList();

    JczListDecoder d;
    ASSERT_TRUE(d.AddPackets(w.QueuedPackets())) << d.error.toStdString();
    const QVector<ListOp> got = d.WithoutPadding();
    EXPECT_GT(d.Count(ListOp::Mark), 15000);
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        const std::array<unsigned, 6> entry{got[i].code, got[i].args[0], got[i].args[1],
                                            got[i].args[2], got[i].args[3], got[i].args[4]};
        ASSERT_EQ(entry, want[i]) << "entry " << i;
    }
    // Padding fills the last packet and nothing but padding follows the entries.
    EXPECT_EQ(d.ops.size() % 256, 0);
    for (int i = got.size(); i < d.ops.size(); ++i)
        ASSERT_EQ(d.ops[i].kind, ListOp::Nop) << i;
}
