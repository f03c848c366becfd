#pragma once

#include "core/geometry/Point2.h"
#include "jobs/MotionSimParams.h"

#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"

#include <QString>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

class CutSetting;
class DeviceProfile;
class PathShape;
class Shape;

// One planned move of the look-ahead ring. Speeds are kept squared (mm²/s²).
struct MotionSegment
{
    float entrySpeedSq = 0.0f;
    float maxEntrySpeedSq = 0.0f;
    float nominalSpeedSq = 0.0f;
    float acceleration = 0.0f;
    float length = 0.0f;
    float power = -1.0f; // -1: laser off
    Point2 start;
    Point2 end;
    int jobIndex = 0;
    int passIndex = 0;
    int primIndex = 0;
};

// A move waiting to be planned while a scan line is fed; bit 31 of tags is laser on,
// bits 0..30 the primitive index.
struct QueuedMove
{
    float x = 0.0f;
    float y = 0.0f;
    float power = 0.0f;
    float speed = 0.0f;
    unsigned int tags = 0;
};

// Estimates a job's running time and replays it move by move: vertices become straight
// moves, planned through corners over a ring of up to 64 moves (as many as the controller
// plans over) with constant acceleration, a junction speed limit from the corner tolerance
// and trapezoid or triangle profiles.
class MotionSim
{
public:
    static constexpr int RingSize = 64;

    MotionSim();
    ~MotionSim();
    MotionSim(const MotionSim &) = delete;
    MotionSim &operator=(const MotionSim &) = delete;

    // The "Sim_" keys of the profile over the current limits, and the device family.
    void LoadDeviceSettings(const DeviceProfile *profile);
    // The moves a controller of this device type plans over: its own block count when
    // known (ownBlocks > 0), else its firmware's default, else RingSize - 1.
    static int PlannerMovesFor(const QString &deviceType, int ownBlocks);
    // Rewinds to the start of the job list and fills the ring. The simulation reads a copy
    // of the job list's paths and layers, taken again here when resetTotals is set or the
    // list changed since.
    void Restart(bool resetTotals);
    // The whole job's time in seconds; also fills the totals and logs them.
    float EstimateJob();
    // The same, given up once stop is set: false then, the totals incomplete and not logged.
    bool EstimateJob(const std::atomic<bool> &stop);
    // The estimate over up to `runs` stretches of the job list, each worked out in its own
    // thread from a guessed state and joined to the one before where the two states meet:
    // the totals are those of one run through the whole job, bit for bit. Runs 0: as many
    // as the job's length and the machine's threads call for (EstimateJob's road); 1: one
    // run on this thread.
    bool EstimateJobInRuns(int runs, const std::atomic<bool> *stop = nullptr);
    // A simulator with these limits and start point over its own copy of the job (this one
    // takes the same copy again): the point lists are shared with the paths, the layers'
    // values copied. It reads no shape or layer, so it may run on another thread and outlive
    // the plan. Made on the plan's thread.
    std::unique_ptr<MotionSim> DetachedCopy();
    // Advances to the target time: true when the head move completed before it (call
    // again), false when the target lies inside the head move or the ring is empty.
    bool Step(Point2 &start, Point2 &end, float &power, float &fraction);
    void CurrentState(Point2 &start, Point2 &end, float &power, float &fraction) const;
    bool CurrentTags(int &job, int &pass, int &prim) const;

    // The "total time:" text of a time in seconds, as "%d:%02d.%02d".
    static QString FormatTime(float seconds);

    // --- limits (the members of MotionSimParams, in order) ---
    MotionSimParams limits;
    // Moves held in the ring at once, the one running included (1 to RingSize - 1).
    int plannerMoves = RingSize - 1;

    // --- totals ---
    float distance = 0.0f;
    float travelDistance = 0.0f;
    float cutDistance = 0.0f;
    float time = 0.0f; // while stepping: start time of the head move
    float cutTime = 0.0f;
    float travelTime = 0.0f;
    float averageSpeed = 0.0f;
    int segmentCount = 0;

    // Paths in cut order with their layers; filled by the caller, not owned.
    std::vector<std::pair<Shape *, CutSetting *>> jobList;
    Point2 startPoint; // where the head stands when the job starts
    float targetTime = 0.0f;

private:
    // What the simulation reads of a job entry, taken from jobList at each restart (a
    // detached copy keeps its own).
    struct Entry
    {
        const Vert *verts = nullptr;
        const Prim *prims = nullptr;
        int primCount = 0;   // 0: no path
        float scanAngle = 0.0f;
        bool hasShape = false;
        bool closed = false;
        bool hasLayer = false;
        bool cutOrOffset = false; // a cut or offset fill pass
        bool imageOrScan = false;
        float speed = 0.0f;  // the primary pass's
        float jumpSpeed = 0.0f; // galvo: the primary pass's jumps; 0: the rapid speed
        int numPasses = 1;
        int kept = -1;       // index of the lists in keptVerts and keptPrims
    };
    // What the rest of a run follows from, head move first; key and at tell where it was
    // taken: the first look once the feed reached entry key, after `at` moves had run.
    struct Course
    {
        std::vector<MotionSegment> moves;
        std::vector<QueuedMove> queue;
        struct Values
        {
            Point2 position, prevDirection;
            float prevNominalSq, travelSpeed, cutSpeed, effAccelX, effAccelY;
            int plannedOffset, jobIndex, passIndex, primIndex, vertexToggle, passes, queueRead;
            int inRasterLine, alternateActive;
        } values;
        int key = 0;
        size_t at = 0;
    };
    // One move's time and length, the length negative for a move with the laser off.
    struct Outcome
    {
        float seconds;
        float length;
    };
    struct Run;
    void CopyJobList();
    // The machine's settings, which a copy or a stretch's simulator runs with.
    void CopySettingsTo(MotionSim &to) const;
    bool RunEstimate(const std::atomic<bool> *stop);
    void Rewind(int entry, const Point2 &from);
    void RunHead(std::vector<Outcome> &out);
    Course TakeCourse() const;
    static bool SameCourse(const Course &a, const Course &b);
    std::unique_ptr<MotionSim> RunSim() const;
    void RunStretch(Run &run, int nextBegin, const std::atomic<bool> &stop);
    void RunToJoin(std::vector<Run> &runs, size_t index, const std::atomic<bool> &stop);
    void AddOutcomes(const std::vector<Outcome> &out, size_t from, size_t to);
    void LogTotals();
    void CopyCourseFrom(const MotionSim &other);
    void SetupShape(int entry);
    float RapidSpeedOf(const Entry &e) const;
    bool FeedNext();
    bool AddMove(const Point2 &target, float power, float speed, bool laserOn, int job,
                 int pass, int prim);
    void Recalculate();
    float SegmentTime(int index) const;
    float SegmentProgress(int index, float elapsed) const;
    bool RingEmpty() const { return head == tail; }
    bool RingFull() const { return ((tail - head) & (RingSize - 1)) >= plannerMoves; }
    void AdvanceHead();
    // The next job entry from entry on whose path has primitives, set up; false at the end.
    bool StartEntry(int entry);
    void QueueScanLine(const Entry &path);
    void EndOfShapeReached(int primCount);

    std::vector<Entry> entries;
    const std::vector<Entry> *jobs = &entries; // a run's simulator reads its owner's
    // The hold on the point lists the entries point into, and the list they came from.
    std::vector<VertexArray> keptVerts;
    std::vector<PrimitiveArray> keptPrims;
    std::vector<std::pair<Shape *, CutSetting *>> copiedFrom;
    bool detached = false;
    std::vector<QueuedMove> queue;
    int queueRead = 0;
    float effAccelX = 0.0f;
    float effAccelY = 0.0f;
    float travelSpeed = 0.0f;
    float cutSpeed = 0.0f;
    int passes = 1;
    bool galvo = false; // jumps at each layer's jump speed
    bool alternateAllowed = false;
    bool alternateActive = false;
    bool rasterLineAllowed = false;
    bool inRasterLine = false;
    float prevNominalSq = 0.0f;
    Point2 position;
    Point2 prevDirection;
    std::unique_ptr<MotionSegment[]> ring;
    int head = 0;
    int tail = 0;
    int planned = 0;
    int completedMoves = 0;
    int jobIndex = 0;
    int passIndex = 0;
    int primIndex = 0;
    int vertexToggle = 0;
    float currentDuration = 0.0f;
};
