#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/MotionSim.h"
#include "tests/core/shapes/PathFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace {

std::unique_ptr<PathShape> Polyline(const std::vector<Point2> &pts, bool closed = false)
{
    return pathtest::Polyline(pts, closed);
}

// Time of one move from entry speed ve to exit speed vx, cruising at vc, by the
// trapezoid or triangle rule written out independently of the simulator.
double MoveTime(double length, double ve, double vc, double vx, double a)
{
    const double da = (vc * vc - ve * ve) / (2 * a), dd = (vc * vc - vx * vx) / (2 * a);
    if (da + dd <= length)
        return (vc - ve) / a + (vc - vx) / a + (length - da - dd) / vc;
    const double peak = std::sqrt((2 * a * length + ve * ve + vx * vx) / 2);
    return (peak - ve) / a + (peak - vx) / a;
}

struct Job
{
    explicit Job(float speed = 10.0f, int passes = 1, int type = CutType_Cut)
    {
        layer.Primary().speed = speed;
        layer.Primary().numPasses = passes;
        layer.Primary().type = type;
    }
    void Add(std::unique_ptr<PathShape> p)
    {
        sim.jobList.push_back({p.get(), &layer});
        paths.push_back(std::move(p));
    }
    CutSetting layer;
    std::vector<std::unique_ptr<PathShape>> paths;
    MotionSim sim;
};

// A move of the reference planner: its end point and the speed asked for.
struct RefMove
{
    Point2 to;
    double speed;
};

// The firmware's planner written out plainly, independently of the simulator's incremental
// ring: a buffer of `depth` blocks, the running one included, planned again from scratch
// (backward from a stop after the last block, then forward from the running block's entry)
// each time a block starts; the running block's time follows from its entry and exit.
double ReferenceTime(const std::vector<RefMove> &moves, Point2 start, const MotionSimParams &m,
                     int depth)
{
    struct Block
    {
        double length, nominalSq, accel, maxEntrySq;
    };
    std::vector<Block> blocks;
    double x = start.x, y = start.y, prevX = 0, prevY = 0, prevNominalSq = 0;
    const double minCornerSq = double(m.minCornerSpeed) * m.minCornerSpeed;
    for (const RefMove &move : moves) {
        const double dx = move.to.x - x, dy = move.to.y - y, length = std::hypot(dx, dy);
        if (length == 0)
            continue;
        const double ux = dx / length, uy = dy / length;
        double accel = 1e23, speed = move.speed;
        if (ux != 0) {
            accel = std::min(accel, m.maxAccelX / std::fabs(ux));
            speed = std::min(speed, m.maxSpeedX / std::fabs(ux));
        }
        if (uy != 0) {
            accel = std::min(accel, m.maxAccelY / std::fabs(uy));
            speed = std::min(speed, m.maxSpeedY / std::fabs(uy));
        }
        double maxEntrySq = 0;
        if (!blocks.empty()) {
            const double cosTurn = -(ux * prevX + uy * prevY);
            if (cosTurn > 0.999999) {
                maxEntrySq = minCornerSq;
            } else {
                const double s = std::sqrt((1 - std::max(cosTurn, -0.999999)) * 0.5);
                maxEntrySq = std::max(accel * m.cornerTolerance * s / (1 - s), minCornerSq);
            }
            maxEntrySq = std::min({maxEntrySq, speed * speed, prevNominalSq});
        }
        blocks.push_back({length, speed * speed, accel, maxEntrySq});
        x = move.to.x;
        y = move.to.y;
        prevX = ux;
        prevY = uy;
        prevNominalSq = speed * speed;
    }
    double total = 0, entrySq = 0;
    size_t next = 0;
    std::deque<size_t> buffer;
    for (;;) {
        while (buffer.size() < size_t(depth) && next < blocks.size())
            buffer.push_back(next++);
        if (buffer.empty())
            return total;
        const size_t n = buffer.size();
        std::vector<double> e(n + 1, 0.0);
        for (size_t i = n - 1; i >= 1; --i) {
            const Block &b = blocks[buffer[i]];
            e[i] = std::min(b.maxEntrySq, e[i + 1] + 2 * b.accel * b.length);
        }
        e[0] = entrySq;
        for (size_t i = 0; i + 1 < n; ++i) {
            const Block &b = blocks[buffer[i]];
            e[i + 1] = std::min(e[i + 1], e[i] + 2 * b.accel * b.length);
        }
        const Block &run = blocks[buffer.front()];
        total += MoveTime(run.length, std::sqrt(e[0]), std::sqrt(run.nominalSq), std::sqrt(e[1]), run.accel);
        entrySq = e[1];
        buffer.pop_front();
    }
}

// The end points of every move in order, by stepping to a time past the end.
std::vector<Point2> MoveEnds(MotionSim &sim)
{
    std::vector<Point2> ends;
    sim.Restart(false);
    sim.targetTime = 1e9f;
    Point2 s, e;
    float power = 0, fraction = 0;
    while (sim.Step(s, e, power, fraction))
        ends.push_back(e);
    return ends;
}

} // namespace

TEST(MotionSim, EmptyJobsTakeNoTime)
{
    Job job;
    EXPECT_EQ(job.sim.EstimateJob(), 0.0f);
    job.Add(std::make_unique<PathShape>());
    EXPECT_EQ(job.sim.EstimateJob(), 0.0f);
    EXPECT_EQ(job.sim.segmentCount, 0);
    // A move of length 0 adds nothing.
    job.Add(Polyline({{0, 0}, {0, 0}}));
    EXPECT_EQ(job.sim.EstimateJob(), 0.0f);
    EXPECT_EQ(job.sim.segmentCount, 0);
}

TEST(MotionSim, MatchesTheHandComputedPlanner)
{
    const double a = 3000, v = 10, minCorner = 1;
    // Junction speed of a right angle: a * tolerance * s / (1 - s), s = sin(45 degrees).
    const double s = std::sqrt(0.5);
    const double corner = std::sqrt(std::max(a * 0.01 * s / (1 - s), minCorner * minCorner));
    struct Case
    {
        const char *name;
        std::vector<Point2> points;
        bool closed;
        double expected;
    };
    const Case cases[] = {
        // Starts and ends at rest: slightly above 10 s.
        {"one move", {{0, 0}, {100, 0}}, false, MoveTime(100, 0, v, 0, a)},
        // Collinear moves keep the cruise speed through the joint.
        {"collinear", {{0, 0}, {50, 0}, {100, 0}}, false, MoveTime(100, 0, v, 0, a)},
        // A reversal slows to the minimum corner speed.
        {"reversal", {{0, 0}, {50, 0}, {0, 0}}, false,
         MoveTime(50, 0, v, minCorner, a) + MoveTime(50, minCorner, v, 0, a)},
        // Too short to reach the cruise speed: a triangle.
        {"triangle", {{0, 0}, {0.01f, 0}}, false, MoveTime(0.01, 0, v, 0, a)},
        // Four right angles (the closing corner is the end of the job: rest).
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true,
         MoveTime(10, 0, v, corner, a) + 2 * MoveTime(10, corner, v, corner, a)
             + MoveTime(10, corner, v, 0, a)},
    };
    for (const Case &c : cases) {
        Job job{float(v)};
        job.Add(Polyline(c.points, c.closed));
        EXPECT_NEAR(job.sim.EstimateJob(), c.expected, 1e-4) << c.name;
    }

    // Zig-zag: axis speed limits cap the diagonal speed at maxSpeed / cos 45.
    Job zig(1000.0f);
    zig.sim.limits.maxSpeedX = zig.sim.limits.maxSpeedY = 100.0f;
    zig.Add(Polyline({{0, 0}, {10, 10}, {20, 0}}));
    const double diag = std::sqrt(200.0), vdiag = 100 / s, adiag = a / s;
    // Turning by 90 degrees between the diagonals.
    const double j = std::sqrt(adiag * 0.01 * s / (1 - s));
    EXPECT_NEAR(zig.sim.EstimateJob(),
                MoveTime(diag, 0, vdiag, j, adiag) + MoveTime(diag, j, vdiag, 0, adiag), 1e-4);
}

TEST(MotionSim, TotalsSplitCutAndTravel)
{
    Job job;
    job.sim.startPoint = {0, 0};
    job.Add(Polyline({{30, 40}, {60, 40}}));
    job.sim.EstimateJob();
    EXPECT_EQ(job.sim.segmentCount, 2);
    EXPECT_FLOAT_EQ(job.sim.travelDistance, 50.0f);
    EXPECT_FLOAT_EQ(job.sim.cutDistance, 30.0f);
    EXPECT_FLOAT_EQ(job.sim.distance, 80.0f);
    EXPECT_NEAR(job.sim.time, job.sim.cutTime + job.sim.travelTime, 1e-5);
    EXPECT_NEAR(job.sim.averageSpeed, 80.0f / job.sim.time, 1e-3);
}

TEST(MotionSim, StepReplaysTheMovesToTheTargetTime)
{
    Job job;
    job.Add(Polyline({{0, 0}, {100, 0}}));
    const float total = job.sim.EstimateJob();
    job.sim.Restart(false);
    job.sim.targetTime = total * 0.5f;
    Point2 s, e;
    float power = 0, fraction = 0;
    EXPECT_FALSE(job.sim.Step(s, e, power, fraction));
    EXPECT_EQ(e, Point2(100, 0));
    EXPECT_FLOAT_EQ(power, 1.0f);
    EXPECT_NEAR(fraction, 0.5, 1e-3); // symmetric profile: half the time, half the way
    int jobIndex = -1, pass = -1, prim = -1;
    ASSERT_TRUE(job.sim.CurrentTags(jobIndex, pass, prim));
    EXPECT_EQ(jobIndex, 0);
    EXPECT_EQ(prim, 0);
    job.sim.targetTime = total + 1.0f;
    EXPECT_TRUE(job.sim.Step(s, e, power, fraction));
    EXPECT_FALSE(job.sim.Step(s, e, power, fraction));
    EXPECT_EQ(power, -1.0f);
    EXPECT_FALSE(job.sim.CurrentTags(jobIndex, pass, prim));
}

TEST(MotionSim, AlternatePassesRunOpenPathsBackOnGCodeMachines)
{
    DeviceProfile gcode;
    gcode.IsGCode = true;
    Job open(10.0f, 2);
    open.sim.LoadDeviceSettings(&gcode);
    open.Add(Polyline({{0, 0}, {10, 0}, {10, 10}}));
    EXPECT_EQ(MoveEnds(open.sim), (std::vector<Point2>{{10, 0}, {10, 10}, {10, 0}, {0, 0}}));

    Job closed(10.0f, 2);
    closed.sim.LoadDeviceSettings(&gcode);
    closed.Add(Polyline({{0, 0}, {10, 0}, {10, 10}}, true));
    EXPECT_EQ(MoveEnds(closed.sim),
              (std::vector<Point2>{{10, 0}, {10, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 0}}));

    // Other devices repeat open paths forward, travelling back to the start.
    Job dsp(10.0f, 2);
    dsp.Add(Polyline({{0, 0}, {10, 0}}));
    EXPECT_EQ(MoveEnds(dsp.sim), (std::vector<Point2>{{10, 0}, {0, 0}, {10, 0}}));
}

TEST(MotionSim, DspScanLinesRunWithLeadsBeyondBothEnds)
{
    DeviceProfile dsp;
    Job job(100.0f, 1, CutType_Scan);
    job.sim.LoadDeviceSettings(&dsp);
    auto p = Polyline({{0, 0}, {10, 0}});
    p->scanAngle = 0.0f;
    job.Add(std::move(p));
    // Lead = 0.5 * 100² / 3000 mm beyond each end, laser off.
    const float lead = 0.5f * 100.0f * 100.0f / 3000.0f;
    const std::vector<Point2> ends = MoveEnds(job.sim);
    ASSERT_EQ(ends.size(), 4u);
    EXPECT_FLOAT_EQ(ends[0].x, -lead);
    EXPECT_EQ(ends[1], Point2(0, 0));
    EXPECT_EQ(ends[2], Point2(10, 0));
    EXPECT_FLOAT_EQ(ends[3].x, 10.0f + lead);
    // A G-code machine takes the same shape vertex by vertex.
    DeviceProfile gcode;
    gcode.IsGCode = true;
    job.sim.LoadDeviceSettings(&gcode);
    EXPECT_EQ(MoveEnds(job.sim), (std::vector<Point2>{{10, 0}}));
}

TEST(MotionSim, ZeroSpeedsNeverGiveInfiniteTimes)
{
    Job job(0.0f);
    job.Add(Polyline({{0, 0}, {10, 0}}));
    EXPECT_TRUE(std::isfinite(job.sim.EstimateJob()));
    EXPECT_GT(job.sim.time, 0.0f);

    DeviceProfile p;
    p.SetFloat("Sim_MaxSpeedX", 0.0f);
    p.SetFloat("Sim_MaxAccelY", -5.0f);
    p.SetFloat("Sim_SpeedFactor", 0.0f);
    Job refused;
    refused.sim.LoadDeviceSettings(&p);
    EXPECT_EQ(refused.sim.limits.maxSpeedX, 500.0f);
    EXPECT_EQ(refused.sim.limits.maxAccelY, 3000.0f);
    EXPECT_EQ(refused.sim.limits.speedFactor, 1.0f);
}

TEST(MotionSim, TimeIsLoggedAsMinutesSecondsAndHundredths)
{
    EXPECT_EQ(MotionSim::FormatTime(125.678f), QStringLiteral("2:05.67"));
    EXPECT_EQ(MotionSim::FormatTime(0.0f), QStringLiteral("0:00.00"));
}

TEST(MotionSimParams, DeviceKeysRoundTripAndBadValuesKeepTheDefaults)
{
    MotionSimParams defaults;
    DeviceProfile empty;
    MotionSimParams fromEmpty;
    fromEmpty.LoadFromDevice(&empty);
    EXPECT_EQ(fromEmpty.maxSpeedX, defaults.maxSpeedX);
    EXPECT_EQ(fromEmpty.fastWhiteScan, defaults.fastWhiteScan);

    MotionSimParams custom;
    custom.maxSpeedX = 123.0f;
    custom.scanAccelY = 4567.0f;
    custom.fastWhiteScan = true;
    custom.fastWhiteScanSpeed = 0.0f;
    custom.cornerTolerance = 0.0f;
    DeviceProfile p;
    custom.SaveToDevice(&p);
    MotionSimParams back;
    back.LoadFromDevice(&p);
    EXPECT_EQ(back.maxSpeedX, 123.0f);
    EXPECT_EQ(back.scanAccelY, 4567.0f);
    EXPECT_TRUE(back.fastWhiteScan);
    EXPECT_EQ(back.fastWhiteScanSpeed, 0.0f);
    EXPECT_EQ(back.cornerTolerance, 0.0f);
    // The planner's blocks are written only when known.
    int blocks = -1;
    EXPECT_FALSE(p.GetInt("Sim_PlannerBlocks", blocks));
    EXPECT_EQ(back.plannerBlocks, 0);
    custom.plannerBlocks = 15;
    custom.SaveToDevice(&p);
    back.LoadFromDevice(&p);
    EXPECT_EQ(back.plannerBlocks, 15);

    // A number stored as text is ignored.
    DeviceProfile text;
    text.SetString("Sim_MaxSpeedY", QStringLiteral("900"));
    MotionSimParams t;
    t.LoadFromDevice(&text);
    EXPECT_EQ(t.maxSpeedY, defaults.maxSpeedY);

    MotionSimParams galvo;
    galvo.SetGalvoDefaults();
    EXPECT_EQ(galvo.maxSpeedY, 7000.0f);
    EXPECT_EQ(galvo.maxAccelX, 1500000.0f);
    EXPECT_TRUE(galvo.fastWhiteScan);
    EXPECT_EQ(galvo.cornerTolerance, defaults.cornerTolerance);
}

TEST(MotionSim, SwapXYOutputOnlyForGCodeDevices)
{
    DeviceProfile p;
    p.SetBool("SwapXYOutput", true);
    MotionSim dsp;
    dsp.LoadDeviceSettings(&p);
    EXPECT_EQ(dsp.limits.maxSpeedX, 500.0f);
    p.IsGCode = true;
    MotionSim gcode;
    gcode.LoadDeviceSettings(&p);
    EXPECT_EQ(gcode.limits.maxSpeedX, 400.0f);
    EXPECT_EQ(gcode.limits.maxSpeedY, 500.0f);
}

TEST(MotionSim, DetachedCopyEstimatesTheSameTotalsAfterThePathsAreGone)
{
    DeviceProfile gcode;
    gcode.IsGCode = true;
    DeviceProfile dsp;
    struct Case
    {
        const char *name;
        const DeviceProfile *device;
        int passes;
        int type;
        bool closed;
    };
    const Case cases[] = {
        {"open, alternate passes", &gcode, 2, CutType_Cut, false},
        {"closed cut", &gcode, 3, CutType_Cut, true},
        {"scan lines with leads", &dsp, 1, CutType_Scan, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Job job(40.0f, c.passes, c.type);
        job.sim.LoadDeviceSettings(c.device);
        job.sim.startPoint = Point2(5, 5);
        for (int i = 0; i < 3; ++i) {
            auto p = Polyline({{0, float(i)}, {30, float(i)}, {30, float(i) + 7}, {3, 20}}, c.closed);
            p->scanAngle = 0.0f;
            job.Add(std::move(p));
        }
        std::unique_ptr<MotionSim> copy = job.sim.DetachedCopy();
        const float total = job.sim.EstimateJob();
        // The copy holds the point lists: the paths and the layer may go first.
        job.sim.jobList.clear();
        job.paths.clear();
        job.layer.Primary().speed = 1.0f;
        ASSERT_TRUE(copy->jobList.empty());
        std::atomic<bool> stop{false};
        ASSERT_TRUE(copy->EstimateJob(stop));
        EXPECT_EQ(copy->time, total);
        EXPECT_EQ(copy->cutTime, job.sim.cutTime);
        EXPECT_EQ(copy->travelDistance, job.sim.travelDistance);
        EXPECT_EQ(copy->segmentCount, job.sim.segmentCount);
        EXPECT_GT(copy->segmentCount, 3);
        // Stopped before it starts: nothing comes of it.
        stop = true;
        EXPECT_FALSE(copy->EstimateJob(stop));
    }
}

// A galvo steers mirrors: until its own limits are stored it is not held to a gantry's
// accelerations, and it jumps at each layer's jump speed. A material test grid (rows of
// speeds from 100 to 1000 mm/s) then takes the time its cuts and jumps ask for.
TEST(MotionSim, GalvoGridsRunAtTheirLayersSpeedsAndJumpSpeeds)
{
    DeviceProfile galvo;
    galvo.IsGalvo = true;
    MotionSim fresh;
    fresh.LoadDeviceSettings(&galvo);
    MotionSimParams expected;
    expected.SetGalvoDefaults();
    EXPECT_EQ(fresh.limits.maxAccelX, expected.maxAccelX);
    EXPECT_EQ(fresh.limits.maxSpeedY, expected.maxSpeedY);
    // Limits the user stored stay the device's.
    DeviceProfile tuned = galvo;
    tuned.SetFloat("Sim_MaxAccelX", 20000.0f);
    MotionSim kept;
    kept.LoadDeviceSettings(&tuned);
    EXPECT_EQ(kept.limits.maxAccelX, 20000.0f);

    // One long jump to a cut: at the layer's jump speed on a galvo (not its 7000 mm/s rapid
    // speed), at the rapid speed of 400 mm/s on a gantry.
    DeviceProfile gantry;
    float travel[2] = {};
    for (const DeviceProfile *device : {&galvo, &gantry}) {
        Job job{500.0f};
        job.layer.Primary().JumpSpeed = 2000.0f;
        job.sim.LoadDeviceSettings(device);
        job.sim.startPoint = {0, 0};
        job.Add(Polyline({{100, 0}, {100, 10}}));
        job.sim.EstimateJob();
        travel[device == &gantry] = job.sim.travelTime;
    }
    EXPECT_NEAR(travel[0], 100.0 / 2000.0, 0.005);
    EXPECT_GE(travel[1], 100.0 / 400.0);

    // Five rows of five 5 mm squares, 8 mm apart, each row a layer of its own speed.
    std::vector<std::unique_ptr<CutSetting>> rows;
    std::vector<std::unique_ptr<PathShape>> cells;
    MotionSim grid;
    grid.LoadDeviceSettings(&galvo);
    double cutSeconds = 0;
    for (int r = 0; r < 5; ++r) {
        rows.push_back(std::make_unique<CutSetting>());
        SubLayer &s = rows.back()->Primary();
        s.type = CutType_Cut;
        s.numPasses = 1;
        s.speed = 100.0f + 225.0f * float(r);
        s.JumpSpeed = 4000.0f;
        for (int c = 0; c < 5; ++c) {
            const float x = 8.0f * float(c), y = 8.0f * float(r);
            cells.push_back(Polyline({{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}}, true));
            grid.jobList.push_back({cells.back().get(), rows.back().get()});
            cutSeconds += 20.0 / double(s.speed);
        }
    }
    grid.EstimateJob();
    EXPECT_NEAR(grid.cutDistance, 25 * 20.0f, 0.01f);
    EXPECT_NEAR(grid.cutTime, cutSeconds, 0.05 * cutSeconds);
    // Short jumps never reach 4000 mm/s, but no gantry crawl either.
    EXPECT_GT(grid.travelDistance / grid.travelTime, 800.0f)
        << grid.travelDistance << " mm in " << grid.travelTime << " s";
}

// The estimate plans over as many moves as the controller does: GRBL 1.1 and Marlin 15,
// Smoothieware 31, the controller's own report or the user's value when the device holds
// one, else 63. Each job's time is that of the reference planner at the same depth.
TEST(MotionSim, PlansOverTheControllersOwnDepth)
{
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("GRBL"), 0), 15);
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("GRBL-M3 (1.1e or earlier)"), 0), 15);
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("Marlin"), 0), 15);
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("Smoothieware"), 0), 31);
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("Ruida"), 0), 63);
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("GRBL"), 35), 35);
    EXPECT_EQ(MotionSim::PlannerMovesFor(QStringLiteral("GRBL"), 500), 63);

    // Jobs as point lists: each list one shape, reached at the rapid speed.
    struct Shape
    {
        std::vector<Point2> points;
        bool closed;
    };
    struct JobCase
    {
        const char *name;
        float speed;
        std::vector<Shape> shapes;
    };
    std::vector<JobCase> jobs;
    jobs.push_back({"line", 20.0f,
                    {{{{10, 10}, {50, 10}, {50, 40}, {10, 40}}, true},
                     {{{60, 10}, {80, 10}, {70, 30}}, true}}});
    JobCase curve{"curve", 300.0f, {}};
    Shape circle{{}, true};
    for (int i = 0; i < 200; ++i)
        circle.points.push_back({float(30 + 10 * std::cos(i * M_PI / 100)), float(30 + 10 * std::sin(i * M_PI / 100))});
    curve.shapes.push_back(circle);
    jobs.push_back(curve);
    JobCase fill{"fill", 100.0f, {}};
    for (int i = 0; i < 60; ++i) {
        const float y = 5 + 0.1f * i;
        fill.shapes.push_back({i % 2 ? std::vector<Point2>{{35, y}, {5, y}} : std::vector<Point2>{{5, y}, {35, y}}, false});
    }
    jobs.push_back(fill);
    // Dither: every 0.1 mm a new move, as the image output gives them.
    JobCase dither{"dither", 150.0f, {}};
    for (int i = 0; i < 20; ++i) {
        Shape row{{}, false};
        for (int k = 0; k <= 300; ++k)
            row.points.push_back({float(i % 2 ? 35 - 0.1 * k : 5 + 0.1 * k), float(5 + 0.1 * i)});
        dither.shapes.push_back(row);
    }
    jobs.push_back(dither);
    // Text: a line of 3 mm stroke letters (K, X, E, R, F), short strokes with sharp corners.
    JobCase text{"text", 80.0f, {}};
    const std::vector<std::vector<std::vector<Point2>>> letters = {
        {{{0, 0}, {0, 3}}, {{2, 3}, {0, 1.5f}, {2, 0}}},
        {{{0, 0}, {2, 3}}, {{0, 3}, {2, 0}}},
        {{{2, 0}, {0, 0}, {0, 3}, {2, 3}}, {{0, 1.5f}, {1.5f, 1.5f}}},
        {{{0, 0}, {0, 3}, {1.5f, 3}, {2, 2.5f}, {2, 2}, {1.5f, 1.5f}, {0, 1.5f}}, {{1, 1.5f}, {2, 0}}},
        {{{0, 0}, {0, 3}, {2, 3}}, {{0, 1.5f}, {1.5f, 1.5f}}},
    };
    for (int i = 0; i < 20; ++i)
        for (const auto &stroke : letters[size_t(i % 5)]) {
            Shape s{{}, false};
            for (const Point2 &p : stroke)
                s.points.push_back({5 + 2.6f * float(i) + p.x, 50 + p.y});
            text.shapes.push_back(s);
        }
    jobs.push_back(text);

    DeviceProfile grbl;
    grbl.Name = QStringLiteral("GRBL");
    grbl.IsGCode = true;
    DeviceProfile ruida;
    ruida.Name = QStringLiteral("Ruida");
    DeviceProfile ownDepth = grbl; // GRBL built for 64 blocks reports 63
    ownDepth.SetInt("Sim_PlannerBlocks", 63);
    const struct
    {
        const DeviceProfile *device;
        int depth;
    } devices[] = {{&grbl, 15}, {&ruida, 63}, {&ownDepth, 63}};

    for (const JobCase &jc : jobs) {
        double shallow = 0, deep = 0;
        for (const auto &d : devices) {
            Job job{jc.speed};
            job.sim.LoadDeviceSettings(d.device);
            ASSERT_EQ(job.sim.plannerMoves, d.depth) << jc.name;
            std::vector<RefMove> moves;
            for (const Shape &shape : jc.shapes) {
                job.Add(Polyline(shape.points, shape.closed));
                moves.push_back({shape.points.front(), job.sim.limits.rapidSpeed});
                for (size_t k = 1; k < shape.points.size(); ++k)
                    moves.push_back({shape.points[k], jc.speed});
                if (shape.closed)
                    moves.push_back({shape.points.front(), jc.speed});
            }
            const double expected = ReferenceTime(moves, job.sim.startPoint, job.sim.limits, d.depth);
            EXPECT_NEAR(job.sim.EstimateJob(), expected, expected * 1e-3) << jc.name << " depth " << d.depth;
            (d.depth == 15 ? shallow : deep) = expected;
        }
        // Short moves are where the depth tells: GRBL never reaches full speed on them.
        if (std::string(jc.name) == "dither") {
            EXPECT_GT(shallow, deep * 1.1) << jc.name;
        }
    }
    // A detached copy plans over the same depth.
    Job copied{150.0f};
    copied.sim.LoadDeviceSettings(&grbl);
    copied.Add(Polyline(dither.shapes.front().points, false));
    const float total = copied.sim.EstimateJob();
    EXPECT_FLOAT_EQ(copied.sim.DetachedCopy()->EstimateJob(), total);
}

// The estimate split into stretches worked out in threads, each from a guessed state, gives
// the single run's totals bit for bit wherever the stretches start: wobbly rings over
// layers of different speeds, alternate passes, scan lines, gaps in the job list (no path,
// no layer, no primitives), a long planner spanning many tiny paths, one path alone, and
// more runs than paths.
TEST(MotionSim, RunsInThreadsGiveTheSingleRunsTotals)
{
    DeviceProfile grbl;
    grbl.IsGCode = true;
    grbl.Name = QStringLiteral("GRBL");
    DeviceProfile gcode; // plans over 63 moves
    gcode.IsGCode = true;
    DeviceProfile dsp;
    struct Case
    {
        const char *name;
        const DeviceProfile *device;
        int passes;
        int type;
        int paths;
        int vertices;
        bool closed;
        bool gaps;
    };
    const Case cases[] = {
        {"rings", &grbl, 1, CutType_Cut, 2500, 100, true, false},
        {"open paths, alternate passes", &gcode, 3, CutType_Cut, 60, 12, false, false},
        {"scan lines with leads", &dsp, 2, CutType_Scan, 40, 6, false, false},
        {"gaps in the job list", &grbl, 2, CutType_Cut, 80, 20, true, true},
        {"dots a long planner spans", &gcode, 1, CutType_Cut, 400, 2, false, false},
        {"one path", &grbl, 1, CutType_Cut, 1, 300, true, false},
        {"two paths", &gcode, 1, CutType_Cut, 2, 5, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(unsigned(c.paths));
        std::uniform_real_distribution<float> at(5, 300), size(0.2f, 4.0f);
        CutSetting layers[3];
        for (int i = 0; i < 3; ++i) {
            layers[i].Primary().speed = 20.0f + 90.0f * float(i);
            layers[i].Primary().numPasses = c.passes;
            layers[i].Primary().type = c.type;
        }
        std::vector<std::unique_ptr<PathShape>> paths;
        MotionSim sim;
        sim.LoadDeviceSettings(c.device);
        sim.startPoint = Point2(1, 2);
        for (int i = 0; i < c.paths; ++i) {
            if (c.gaps && i % 7 == 3) {
                sim.jobList.push_back({nullptr, &layers[0]});
                paths.push_back(std::make_unique<PathShape>());
                sim.jobList.push_back({paths.back().get(), &layers[1]});
            }
            const float cx = at(rng), cy = at(rng), r = size(rng);
            std::vector<Point2> pts;
            for (int k = 0; k < c.vertices; ++k) {
                const float a = 6.2831853f * float(k) / float(c.vertices);
                const float rr = r * (1.0f + 0.3f * std::sin(5.0f * a + float(i)));
                pts.push_back(c.type == CutType_Scan
                                  ? Point2(cx + rr * float(k % 2), cy + 0.1f * float(k / 2))
                                  : Point2(cx + rr * std::cos(a), cy + rr * std::sin(a)));
            }
            paths.push_back(Polyline(pts, c.closed));
            paths.back()->scanAngle = 0.0f;
            CutSetting *layer = c.gaps && i % 11 == 5 ? nullptr : &layers[i % 3];
            sim.jobList.push_back({paths.back().get(), layer});
        }
        ASSERT_TRUE(sim.EstimateJobInRuns(1));
        const std::vector<float> single = {sim.time, sim.cutTime, sim.travelTime, sim.distance,
                                           sim.cutDistance, sim.travelDistance, sim.averageSpeed};
        const int segments = sim.segmentCount;
        ASSERT_GT(segments, c.paths);
        for (int runs : {2, 3, 7, 64, 0}) {
            SCOPED_TRACE(runs);
            ASSERT_TRUE(sim.EstimateJobInRuns(runs));
            const std::vector<float> split = {sim.time, sim.cutTime, sim.travelTime, sim.distance,
                                              sim.cutDistance, sim.travelDistance, sim.averageSpeed};
            EXPECT_EQ(std::memcmp(split.data(), single.data(), single.size() * sizeof(float)), 0)
                << split[0] << " s against " << single[0] << " s";
            EXPECT_EQ(sim.segmentCount, segments);
            // Replaying afterwards starts from the beginning as before.
            sim.Restart(false);
            sim.targetTime = 1e9f;
            Point2 s, e;
            float power = 0, fraction = 0;
            int steps = 0;
            while (sim.Step(s, e, power, fraction))
                ++steps;
            EXPECT_EQ(steps, segments);
        }
        std::atomic<bool> stop{true};
        EXPECT_FALSE(sim.EstimateJobInRuns(4, &stop));
    }
}
