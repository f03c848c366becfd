// Galvo job encoding: a plan of many small vector paths, and a grayscale raster, turned
// into board list packets (no board attached: the packets stay queued).
#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The fraction is carried in out.x, where PlainEncode reads it back as the share of the layer's
// power; out.y stays 0.
Vert At(float x, float y, float fraction)
{
    Vert v;
    v.pos = Point2(x, y);
    v.out = Point2(fraction, 0);
    return v;
}

// The protocol is given the address of link, so link is declared first: members are destroyed in
// reverse order, and the connection outlives the protocol.
struct Rig
{
    Connection_None link;
    Protocol_JCZFiber protocol;
    Rig()
    {
        protocol.SetConnection(&link);
        protocol.Connect();
    }
};

// n closed squares of 1 mm on a grid over the field.
void VectorPlan(CutPlan &plan, int n)
{
    CutSetting *cs = plan.AddCutSetting(std::make_unique<CutSetting>());
    for (int i = 0; i < n; ++i) {
        // The grid step is 0.3 and the squares are 0.2 wide, so neighbours never touch. Square 301
        // lands at column 1, row 1, which is (0.3, 0.3). Rows wrap after 300, so square 90000 is
        // back at (0, 0) and the largest run lays its last 10000 squares over the first ones.
        const float x = float(i % 300) * 0.3f, y = float(i / 300 % 300) * 0.3f;
        auto *p = new PathShape;
        p->verts.append(At(x, y, 1));
        p->verts.append(At(x + 0.2f, y, 1));
        p->verts.append(At(x + 0.2f, y + 0.2f, 1));
        p->verts.append(At(x, y + 0.2f, 1));
        for (int k = 0; k < 4; ++k)
            p->prims.append(Prim{PRIM_LINE, k, (k + 1) % 4});
        p->cutSetting = cs;
        plan.output.push_back(p);
    }
}

// side × side pixels of 0.03 mm, one path per row; the power changes every 3 pixels.
void RasterPlan(CutPlan &plan, int side)
{
    CutSetting *cs = plan.AddCutSetting(std::make_unique<CutSetting>());
    cs->Primary().type = CutType_Image;
    cs->ditherMode = Dither_Grayscale;
    for (int r = 0; r < side; ++r) {
        auto *p = new PathShape;
        const int runs = side / 3;
        // One vertex more than there are runs, since run i goes from vertex i to i + 1. Row 0 gets
        // the fractions 0, 0.125 and so on to 0.875, then 0 again. Neighbouring vertices always
        // differ, so each run asks for another power than the one before it.
        for (int i = 0; i <= runs; ++i)
            p->verts.append(At(float(i) * 0.09f, float(r) * 0.03f, float((i + r) % 8) / 8.0f));
        for (int i = 0; i < runs; ++i)
            p->prims.append(Prim{PRIM_LINE, i, i + 1});
        p->cutSetting = cs;
        plan.output.push_back(p);
    }
}

void BM_GalvoVectorJob(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    VectorPlan(plan, int(state.range(0)));
    for (auto _ : state) {
        rig.protocol.EncodePlan(&plan, JobOptions(), Point2(50, 50));
        benchmark::DoNotOptimize(rig.protocol.Worker()->packetsQueued.load());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GalvoVectorJob)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The timings of the default device, which the rig's protocol uses.
struct DeviceTimings
{
    float jumpSpeed = 4000.0f;
    int laserOn = 100, laserOff = 100, end = 100, polygon = 100;
    int minJump = 200, maxJump = 400;
    double jumpLimit = 10.0;
    float openDelay = 8000.0f;
};

// The reference: the simplest loop that writes the bytes the encoder sends for these plans
// on the default device (checked before timing): the layer's words, then per path a jump
// with its delay word, the marks with their distances and corner words, the power where its
// word changes, the end delays, and last the parking jump and the padding to whole packets.
void PlainEncode(const CutPlan &plan, const Protocol_JCZFiber &protocol, const Point2 &origin,
                 std::vector<char> &out)
{
    const XForm xf = protocol.FieldTransform();
    const JczWorkerSettings &device = protocol.Worker()->listSettings;
    const DeviceTimings t;
    const SubLayer &sub = plan.output.front()->cutSetting->Primary();
    const bool raster = sub.type == CutType_Image;
    // An upper bound, because put writes without checking for room. The header takes 9 entries and
    // the parking jump at most 2, within the 12. A line takes at most 2, a power word and a mark.
    // A path adds at most 7, within the 8: delay word, jump, speed, raster start and three closing
    // entries.
    size_t entries = 12;
    for (const Shape *shape : plan.output)
        entries += 2 * size_t(static_cast<const PathShape *>(shape)->prims.size()) + 8;
    out.resize((entries / Jcz::EntriesPerPacket + 1) * Jcz::PacketSize);
    char *at = out.data();
    // Each entry is six little-endian 16-bit words, 12 bytes, and the last word is always 0. The
    // cursor is captured by reference, so each call moves it on for the next one.
    auto put = [&at](int code, int a = 0, int b = 0, int c = 0, int d = 0) {
        const quint16 w[6] = {quint16(code), quint16(a), quint16(b), quint16(c), quint16(d), 0};
        for (quint16 v : w) {
            qToLittleEndian(v, at);
            at += 2;
        }
    };
    // Halves away from zero.
    auto round = [](double v) { return int(v < 0 ? v - 0.5 : v + 0.5); };
    auto speed = [&](float mmPerSecond) {
        return round(double(mmPerSecond) * double(device.speedFactor));
    };
    auto power = [&](float percent) { return round(double(percent) * 40.95); };
    // Clamping to ±32767 keeps the coordinate within 1 to 65535 once 0x8000 is added, so it can't
    // wrap in its 16-bit word.
    auto unit = [&](float v) { return round(std::clamp(double(v), -32767.0, 32767.0)); };

    const float first = static_cast<const PathShape *>(plan.output.front())->verts[0].out.x;
    // powerWord and jumpSpeed remember what was last written, so the loops below write these words
    // only on a change. A raster plan's first vertex has fraction 0, so its job opens with power
    // word 0.
    int powerWord = power(sub.maxPower * first), jumpSpeed = speed(t.jumpSpeed);
    put(0x8051);
    put(0x8004, int(t.openDelay / 10));
    put(0x801B, round(2.0e7 / sub.frequency));
    put(0x8012, powerWord);
    put(0x8006, jumpSpeed);
    put(0x800C, speed(sub.speed));
    put(0x8007, t.laserOn);
    put(0x8008, t.laserOff);
    put(0x800F, t.polygon / 10);

    // Positions are relative to the field centre, where the first jump starts. The jump delay word
    // is never negative, so -1 makes the first jump write it.
    int x = 0, y = 0, jumpDelay = -1;
    auto jump = [&](int nx, int ny) {
        const double dx = nx - x, dy = ny - y, length = std::sqrt(dx * dx + dy * dy);
        const double mm = length * double(device.fieldSize) / 65535.0;
        // The delay grows linearly with the distance up to jumpLimit: 0 mm gives 200, 5 mm gives
        // 300, and 10 mm or more gives 400. The word is a tenth of that, and the tenths are
        // compared, so delays of 203 and 207 share word 20 and write nothing new.
        const int delay = mm < t.jumpLimit
                              ? round(t.minJump + (t.maxJump - t.minJump) * mm / t.jumpLimit)
                              : t.maxJump;
        if (delay / 10 != jumpDelay) {
            jumpDelay = delay / 10;
            put(0x800D, jumpDelay);
        }
        // Adding 0x8000 turns the signed position into an unsigned word. The length needs its cap
        // because a diagonal across the whole field is longer than 65535.
        put(0x8001, nx + 0x8000, ny + 0x8000, 0, int(std::min(length, 65535.0)));
        x = nx;
        y = ny;
    };
    for (const Shape *shape : plan.output) {
        const auto *path = static_cast<const PathShape *>(shape);
        const Vert *verts = path->verts.begin();
        const Point2 s = xf.Map(verts[path->prims[0].start].pos - origin);
        jump(unit(s.x), unit(s.y));
        if (raster) {
            // This comes after the path's jump, so the first jump still runs at the device's jump
            // speed. jumpSpeed then holds the layer's speed and is never set back, so the word is
            // written at most once in a job.
            if (speed(sub.speed) != jumpSpeed) {
                jumpSpeed = speed(sub.speed);
                put(0x8006, jumpSpeed);
            }
            put(0x801C, 10);
        }
        // Reset for each path: its first mark has no earlier direction to turn from, so its corner
        // word is 0.
        bool turning = false;
        float heading = 0.0f;
        for (const Prim &pr : path->prims.Data()) {
            if (raster) {
                const float f = verts[pr.start].out.x;
                // The power of a run comes from its start vertex alone; the row's last vertex only
                // ends a run. With a range of 20 to 60 percent, fraction 0.5 gives 40 percent, and
                // 40 * 40.95 = 1638 is the word.
                const int word = power(std::clamp(sub.minPower + (sub.maxPower - sub.minPower) * f,
                                                  0.0f, 100.0f));
                if (word != powerWord) {
                    powerWord = word;
                    put(0x8012, word);
                }
            }
            const Point2 b = xf.Map(verts[pr.end].pos - origin);
            const int nx = unit(b.x), ny = unit(b.y);
            const double dx = x - nx, dy = y - ny, length = std::sqrt(dx * dx + dy * dy);
            const double h = std::atan2(dy, dx) * 57.29578;
            // The heading change is capped at 90 degrees and scaled so that 45 gives 16384 and 90
            // gives 32768. A mark of no length has no direction: its corner is 0, and it clears
            // turning so that the next mark's corner is 0 too.
            const double corner = turning && length > 0 ? std::min(std::fabs(h - heading), 90.0) : 0.0;
            put(0x8005, nx + 0x8000, ny + 0x8000, int(corner * 32768.0 / 90.0), int(length));
            turning = length > 0;
            heading = turning ? float(h) : 0.0f;
            x = nx;
            y = ny;
        }
        if (raster) {
            put(0x8004, t.laserOff / 10);
            put(0x801C, 0);
        }
        put(0x8004, t.end / 10);
    }
    const Point2 park = xf.Map(Point2(0, 0));
    jump(unit(park.x), unit(park.y));
    // Taken before the resize, which may move the buffer and leave the cursor dangling; the loop
    // below sets the cursor anew.
    const size_t used = size_t(at - out.data());
    // There is always some padding: a job that exactly fills two packets gets a third made of
    // padding alone.
    out.resize((used / Jcz::PacketSize + 1) * Jcz::PacketSize);
    // put advances the cursor, so the loop header has no step. It stops only on exact equality,
    // which needs PacketSize to be a multiple of the 12 bytes of an entry.
    for (at = out.data() + used; at != out.data() + out.size();)
        put(0x8002);
}

// Whether the reference wrote the encoder's packets.
bool SameBytes(Rig &rig, CutPlan &plan)
{
    rig.protocol.EncodePlan(&plan, JobOptions(), Point2(50, 50));
    QByteArray sent;
    for (const QByteArray &p : rig.protocol.Worker()->QueuedPackets())
        sent += p;
    std::vector<char> out;
    PlainEncode(plan, rig.protocol, Point2(50, 50), out);
    // The sizes are compared first because std::equal reads as many bytes from sent as out holds.
    return size_t(sent.size()) == out.size() && std::equal(out.begin(), out.end(), sent.begin());
}

void BM_PlainVectorEncoder(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    VectorPlan(plan, int(state.range(0)));
    // The comparison runs once, before the timed loop, so it costs no measured time. After an
    // error the loop body is not entered.
    if (!SameBytes(rig, plan))
        state.SkipWithError("the reference writes other bytes than the encoder");
    // Kept across iterations, so later passes write into the storage the first one allocated.
    std::vector<char> out;
    for (auto _ : state) {
        PlainEncode(plan, rig.protocol, Point2(50, 50), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainVectorEncoder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_GalvoRasterJob(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    const int side = int(state.range(0));
    RasterPlan(plan, side);
    for (auto _ : state) {
        rig.protocol.EncodePlan(&plan, JobOptions(), Point2(50, 50));
        benchmark::DoNotOptimize(rig.protocol.Worker()->packetsQueued.load());
    }
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}
// 0.09, 0.9 and 9 million pixels.
BENCHMARK(BM_GalvoRasterJob)->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond);

void BM_PlainRasterEncoder(benchmark::State &state)
{
    Rig rig;
    CutPlan plan;
    const int side = int(state.range(0));
    RasterPlan(plan, side);
    if (!SameBytes(rig, plan))
        state.SkipWithError("the reference writes other bytes than the encoder");
    std::vector<char> out;
    for (auto _ : state) {
        PlainEncode(plan, rig.protocol, Point2(50, 50), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * qint64(side) * side);
}
BENCHMARK(BM_PlainRasterEncoder)->Arg(300)->Arg(949)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
