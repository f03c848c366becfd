/*
 * Estimates how long a job takes by replaying its paths as straight moves through a look-ahead
 * planner like those in motion firmware. CopyJobList reduces the job to entries, FeedNext turns
 * them into moves, AddMove puts each in the ring with its speed ceilings and Recalculate settles
 * the entry speeds. The ring is topped up before its head is timed, since the head's exit speed
 * depends on the moves behind it. Step follows a target time for playback; the estimates run the
 * whole job, long ones in parallel stretches.
 */
#include "jobs/MotionSim.h"

#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>

namespace {

// Masking wraps ring indices only while RingSize is a power of two. It also takes -1 to the last
// slot, which the backward walk in Recalculate relies on.
constexpr int kMask = MotionSim::RingSize - 1;
constexpr unsigned int kLaserOnBit = 0x80000000u;

PathShape *PathOf(Shape *shape)
{
    return shape ? shape->OutlinePath() : nullptr;
}

// Within 0.00001 degree of a multiple of 180 (horizontal) or of 90 but not 180 (vertical),
// after normalising to (-180, 180].
float NormalisedAngle(float degrees)
{
    // fmod keeps the sign, so -450 gives -90; 270 ends as -90 and -180 as 180.
    float a = std::fmod(degrees, 360.0f);
    if (a <= -180.0f)
        a += 360.0f;
    else if (a > 180.0f)
        a -= 360.0f;
    return a;
}

bool IsHorizontalScan(float degrees)
{
    const float a = NormalisedAngle(degrees);
    return std::fabs(a) < 0.00001f || std::fabs(std::fabs(a) - 180.0f) < 0.00001f;
}

bool IsAxisScan(float degrees)
{
    const float a = NormalisedAngle(degrees);
    return IsHorizontalScan(degrees) || std::fabs(std::fabs(a) - 90.0f) < 0.00001f;
}

// A speed that keeps every time finite: non-positive or NaN speeds crawl at the minimum
// corner speed (1 mm/s when that is 0 too).
float UsableSpeed(float speed, float fallback)
{
    if (std::isfinite(speed) && speed > 0.0f)
        return speed;
    return fallback > 0.0f ? fallback : 1.0f;
}

} // namespace

MotionSim::MotionSim() : ring(new MotionSegment[RingSize])
{
    effAccelX = limits.maxAccelX;
    effAccelY = limits.maxAccelY;
}

MotionSim::~MotionSim() = default;

int MotionSim::PlannerMovesFor(const QString &deviceType, int ownBlocks)
{
    // Moves each firmware plans over as built by default: GRBL 1.1 and Marlin keep 16
    // blocks of which 15 hold moves, Smoothieware's planner queue holds 32 (31 moves).
    static const struct { const char *type; int moves; } kDepths[] = {
        {"GRBL", 15}, {"GRBL-M3 (1.1e or earlier)", 15}, {"Marlin", 15}, {"Smoothieware", 31},
    };
    int moves = RingSize - 1;
    if (ownBlocks > 0) {
        moves = ownBlocks;
    } else {
        for (const auto &d : kDepths)
            if (deviceType == QLatin1String(d.type))
                moves = d.moves;
    }
    // One slot stays free: RingSize moves would bring tail round onto head, which is also how an
    // empty ring stands.
    return std::clamp(moves, 1, RingSize - 1);
}

void MotionSim::LoadDeviceSettings(const DeviceProfile *profile)
{
    // Cleared first, so that without a profile neither alternate passes nor whole raster lines are
    // used; the limits then stay as they were.
    alternateAllowed = alternateActive = false;
    rasterLineAllowed = false;
    galvo = profile && profile->IsGalvo;
    if (profile) {
        // A galvo's mirrors, not a gantry's axes, until its own limits are stored.
        if (galvo && !MotionSimParams::LimitsStoredIn(*profile))
            limits.SetGalvoDefaults();
        limits.LoadFromDevice(profile);
        alternateAllowed = profile->IsGCode;
        // A white-scan speed of 0 makes SetupShape cross blank stretches at the entry's jump
        // speed, or at rapid speed without one.
        if (profile->IsGalvo) {
            limits.fastWhiteScan = true;
            limits.fastWhiteScanSpeed = 0.0f;
        }
        rasterLineAllowed = !profile->IsGCode && !profile->IsGalvo;
        plannerMoves = PlannerMovesFor(profile->Name, limits.plannerBlocks);
        bool swap = false;
        // With X and Y exchanged on output, speed and both acceleration limits change places
        // together. This has to come before effAccelX and effAccelY are taken from the limits
        // below.
        if (profile->IsGCode && profile->GetBool("SwapXYOutput", swap) && swap) {
            std::swap(limits.maxSpeedX, limits.maxSpeedY);
            std::swap(limits.maxAccelX, limits.maxAccelY);
            std::swap(limits.scanAccelX, limits.scanAccelY);
        }
    }
    effAccelX = limits.maxAccelX;
    effAccelY = limits.maxAccelY;
}

void MotionSim::CopyJobList()
{
    // Each pair of the job list gets an entry, with or without a path, so both lists share their
    // indices.
    entries.clear();
    keptVerts.clear();
    keptPrims.clear();
    entries.reserve(jobList.size());
    keptVerts.reserve(jobList.size());
    keptPrims.reserve(jobList.size());
    for (const auto &[shape, cut] : jobList) {
        Entry e;
        e.hasShape = shape != nullptr;
        e.hasLayer = cut != nullptr;
        if (cut) {
            e.cutOrOffset = cut->HasCut() || cut->HasOffsetFill();
            e.imageOrScan = cut->IsImage() || cut->HasScan();
            if (!cut->subLayers.empty()) {
                e.speed = cut->Primary().speed;
                e.numPasses = cut->Primary().numPasses;
                if (galvo)
                    e.jumpSpeed = cut->Primary().JumpSpeed;
            }
        }
        if (PathShape *path = PathOf(shape)) {
            // The copies keep the lists as they are now, whatever happens to the path.
            e.kept = int(keptVerts.size());
            keptVerts.push_back(path->verts);
            keptPrims.push_back(path->prims);
            e.verts = keptVerts.back().constData();
            e.prims = keptPrims.back().constData();
            e.primCount = keptPrims.back().size();
            e.scanAngle = path->scanAngle;
        }
        // Only a cut or offset pass asks (alternate passes on open paths).
        if (shape && cut && e.cutOrOffset)
            e.closed = shape->IsClosed();
        entries.push_back(e);
    }
    copiedFrom = jobList;
}

void MotionSim::CopySettingsTo(MotionSim &to) const
{
    to.limits = limits;
    to.galvo = galvo;
    to.alternateAllowed = alternateAllowed;
    to.rasterLineAllowed = rasterLineAllowed;
    to.plannerMoves = plannerMoves;
}

std::unique_ptr<MotionSim> MotionSim::DetachedCopy()
{
    CopyJobList();
    auto copy = std::make_unique<MotionSim>();
    CopySettingsTo(*copy);
    copy->effAccelX = effAccelX;
    copy->effAccelY = effAccelY;
    copy->startPoint = startPoint;
    copy->targetTime = targetTime;
    copy->entries = entries;
    copy->keptVerts = keptVerts;
    copy->keptPrims = keptPrims;
    // An unsharable list was copied, not shared: each entry points into the copy's lists.
    for (Entry &e : copy->entries) {
        if (e.kept < 0)
            continue;
        e.verts = copy->keptVerts[size_t(e.kept)].constData();
        e.prims = copy->keptPrims[size_t(e.kept)].constData();
    }
    // The copy's own job list was not filled, so Restart must not rebuild the entries from it.
    copy->detached = true;
    return copy;
}

float MotionSim::RapidSpeedOf(const Entry &e) const
{
    return e.jumpSpeed > 0.0f && std::isfinite(e.jumpSpeed) ? e.jumpSpeed : limits.rapidSpeed;
}

// Derives speeds, passes and accelerations from an entry. One without shape or layer moves at
// rapid speed throughout and keeps the passes and accelerations already set.
void MotionSim::SetupShape(int entry)
{
    const Entry *e = entry < int(jobs->size()) ? &(*jobs)[size_t(entry)] : nullptr;
    if (!e || !e->hasShape || !e->hasLayer) {
        travelSpeed = cutSpeed = limits.rapidSpeed;
        return;
    }
    alternateActive = false;
    // Cut wins over scan: a layer that has both is timed with the cut's accelerations.
    if (e->cutOrOffset) {
        cutSpeed = e->speed;
        travelSpeed = RapidSpeedOf(*e);
        passes = e->numPasses;
        effAccelX = limits.maxAccelX;
        effAccelY = limits.maxAccelY;
        // Alternating needs an open path, where the next pass can begin at the end just reached; a
        // closed one already ends at its start.
        alternateActive = alternateAllowed && passes >= 2 && !e->closed;
    } else if (e->imageOrScan) {
        cutSpeed = e->speed;
        if (!limits.fastWhiteScan)
            travelSpeed = e->speed;
        else if (limits.fastWhiteScanSpeed > cutSpeed)
            travelSpeed = limits.fastWhiteScanSpeed;
        else if (limits.fastWhiteScanSpeed == 0.0f)
            travelSpeed = RapidSpeedOf(*e);
        passes = e->numPasses;
        effAccelX = limits.scanAccelX;
        effAccelY = limits.scanAccelY;
    }
    // The global factor scales both speeds, the speed factor just the cutting: with 0.9 and 0.5,
    // travel at 300 becomes 270 and a cut at 100 becomes 45.
    travelSpeed *= limits.globalFactor;
    cutSpeed *= limits.globalFactor * limits.speedFactor;
}

// Moves the feed to the next entry with primitives, from the given one on, and drops any queued
// raster line. False means that none is left.
bool MotionSim::StartEntry(int entry)
{
    jobIndex = entry;
    passIndex = primIndex = vertexToggle = 0;
    inRasterLine = false;
    queue.clear();
    queueRead = 0;
    while (jobIndex < int(jobs->size())) {
        if ((*jobs)[size_t(jobIndex)].primCount > 0) {
            SetupShape(jobIndex);
            return true;
        }
        ++jobIndex;
    }
    return false;
}

void MotionSim::Restart(bool resetTotals)
{
    // The comparison notices other pairs in the job list, not edits inside the same shapes; those
    // need a restart with resetTotals.
    if (!detached && (resetTotals || jobList != copiedFrom))
        CopyJobList();
    if (resetTotals) {
        segmentCount = 0;
        distance = travelDistance = cutDistance = 0.0f;
        time = cutTime = travelTime = 0.0f;
        averageSpeed = 0.0f;
    }
    Rewind(0, startPoint);
}

// Puts the simulator at rest before the given entry and fills the ring. The position has to be set
// before the feeding, as the first move is measured from it.
void MotionSim::Rewind(int entry, const Point2 &from)
{
    jobIndex = passIndex = primIndex = vertexToggle = 0;
    inRasterLine = false;
    queue.clear();
    queueRead = 0;
    planned = 0;
    completedMoves = 0;
    time = 0.0f;
    currentDuration = 0.0f;
    alternateActive = false;
    head = tail = 0;
    prevNominalSq = 0.0f;
    passes = 1;
    prevDirection = Point2();
    position = from;
    StartEntry(entry);
    while (!RingFull() && FeedNext()) {
    }
}

void MotionSim::EndOfShapeReached(int primCount)
{
    if (primIndex < primCount)
        return;
    primIndex = 0;
    inRasterLine = false;
    // The count is tested after the increment, so 0 or fewer passes still run once.
    if (++passIndex >= passes)
        StartEntry(jobIndex + 1);
}

// Turns one scan line into moves. Consecutive primitives that start at the same coordinate across
// the scan are joined, with a run-up and a run-out added, and primIndex is left at the first
// primitive of the next line.
void MotionSim::QueueScanLine(const Entry &path)
{
    queue.clear();
    queueRead = 0;
    const int n = path.primCount;
    const bool horizontal = IsHorizontalScan(path.scanAngle);
    const float accel = horizontal ? effAccelX : effAccelY;
    auto lineCoord = [&](int prim) {
        const Point2 &p = path.verts[path.prims[prim].start].pos;
        return horizontal ? p.y : p.x;
    };
    const int first = primIndex;
    const float coord = lineCoord(first);
    int last = first;
    while (last + 1 < n && lineCoord(last + 1) == coord)
        ++last;

    Point2 start = path.verts[path.prims[first].start].pos;
    Point2 end = path.verts[path.prims[last].end].pos;
    const float speed = path.hasLayer ? path.speed : cutSpeed;
    // The distance needed to reach the speed from rest. At speed 200 and acceleration 5000 it is
    // 4, so a line from x 10 to 30 runs from 6 to 34, and one from 30 to 10 runs from 34 to 6.
    const float reach = accel > 0.0f ? 0.5f * speed * speed / accel : 0.0f;
    // Outward along the line's axis, from the start away from the end.
    const float along = horizontal ? end.x - start.x : end.y - start.y;
    const float sign = along < 0.0f ? -1.0f : 1.0f;
    if (horizontal) {
        start.x -= sign * reach;
        end.x += sign * reach;
    } else {
        start.y -= sign * reach;
        end.y += sign * reach;
    }

    auto push = [&](const Point2 &p, float power, float spd, bool on, int prim) {
        queue.push_back({p.x, p.y, power, spd,
                         (unsigned(prim) & ~kLaserOnBit) | (on ? kLaserOnBit : 0u)});
    };
    // Just the first line is approached at travel speed; the step from one line's run-out to the
    // next run-up goes at cut speed.
    push(start, 0.0f, (first == 0 && passIndex == 0) ? travelSpeed : cutSpeed, false, first);
    Point2 previous = start;
    for (int p = first; p <= last; ++p) {
        const Vert &s = path.verts[path.prims[p].start];
        const Vert &e = path.verts[path.prims[p].end];
        // A gap inside the line becomes a move with the laser off but still at cut speed; touching
        // primitives add none.
        if (s.pos != previous) {
            push(s.pos, s.out.x, cutSpeed, false, p);
            previous = s.pos;
        }
        if (e.pos != previous) {
            push(e.pos, e.out.x, cutSpeed, true, p);
            previous = e.pos;
        }
    }
    push(end, 0.0f, cutSpeed, false, last);
    primIndex = last + 1;
}

// Adds one move to the ring and returns true, or returns false when the job has run out. Points
// that bring no movement are stepped over inside the loop.
bool MotionSim::FeedNext()
{
    while (jobIndex < int(jobs->size())) {
        const Entry &path = (*jobs)[size_t(jobIndex)];
        const int n = path.primCount;
        if (n == 0) {
            if (!StartEntry(jobIndex + 1))
                return false;
            continue;
        }
        // The test on passIndex limits line-by-line feeding to the first pass; further passes go
        // vertex by vertex below.
        if (!inRasterLine && passIndex == 0 && primIndex == 0 && vertexToggle == 0
            && queue.empty() && rasterLineAllowed && path.hasLayer && path.imageOrScan
            && IsAxisScan(path.scanAngle)) {
            inRasterLine = true;
            SetupShape(jobIndex);
        }

        if (inRasterLine) {
            if (queueRead >= int(queue.size())) {
                // A used-up queue that isn't empty means a line has just been finished; an empty
                // one, that none was queued yet.
                if (!queue.empty()) {
                    queue.clear();
                    queueRead = 0;
                    const int entryBefore = jobIndex;
                    EndOfShapeReached(n);
                    if (jobIndex != entryBefore || primIndex == 0) {
                        inRasterLine = false;
                        continue;
                    }
                }
                QueueScanLine(path);
            }
            const QueuedMove &m = queue[size_t(queueRead++)];
            const bool on = (m.tags & kLaserOnBit) != 0;
            if (AddMove({m.x, m.y}, on ? m.power : -1.0f, m.speed, on, jobIndex, passIndex,
                        int(m.tags & ~kLaserOnBit)))
                return true;
            continue;
        }

        // A reversed pass takes the primitives last to first, each from end to start. With 4
        // primitives, p = 0 takes primitive 3 from its end, where the previous pass stopped, so no
        // travel lies between the passes.
        const bool reversed = alternateActive && (passIndex & 1);
        const int p = primIndex;
        const Prim &prim = path.prims[reversed ? n - 1 - p : p];
        const bool atEnd = vertexToggle == 1;
        const int vi = atEnd ? (reversed ? prim.start : prim.end)
                             : (reversed ? prim.end : prim.start);
        const Vert &v = path.verts[vi];
        const int job = jobIndex, pass = passIndex;
        bool added = false;
        if (v.pos != position) {
            if (atEnd) {
                added = AddMove(v.pos, v.out.x, cutSpeed, true, job, pass, p);
            } else if (p > 0) {
                added = AddMove(v.pos, -1.0f, travelSpeed, false, job, pass, p);
            } else {
                // The way to the first primitive of a pass goes at rapid speed. SetupShape then
                // puts the entry's own speeds back; without it the first cut would run at rapid
                // speed too.
                travelSpeed = cutSpeed = RapidSpeedOf(path);
                added = AddMove(v.pos, -1.0f, travelSpeed, false, job, pass, p);
                SetupShape(jobIndex);
            }
        }
        vertexToggle ^= 1;
        if (atEnd) {
            ++primIndex;
            EndOfShapeReached(n);
        }
        if (added)
            return true;
    }
    return false;
}

// Works out the move's ceilings and appends it; the caller must have seen to a free slot. A length
// of zero, NaN or infinity is refused, and the position stays at the last good point.
bool MotionSim::AddMove(const Point2 &target, float power, float speed, bool laserOn, int job,
                        int pass, int prim)
{
    const float dx = target.x - position.x, dy = target.y - position.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    MotionSegment &s = ring[tail & kMask];
    s.length = length;
    s.start = position;
    s.end = target;
    s.jobIndex = job;
    s.passIndex = pass;
    s.primIndex = prim;
    s.power = laserOn ? power : -1.0f;
    s.entrySpeedSq = 0.0f;

    const Point2 u{dx / length, dy / length};
    speed = UsableSpeed(speed, limits.minCornerSpeed);
    // Each axis limits the move by its share of the direction. For (0.6, 0.8) with accelerations
    // 1000 and 500, 1000/0.6 = 1667 and 500/0.8 = 625 give 625.
    float accel = 1e23f;
    if (u.x != 0.0f) {
        accel = std::min(accel, effAccelX / std::fabs(u.x));
        speed = std::min(speed, limits.maxSpeedX / std::fabs(u.x));
    }
    if (u.y != 0.0f) {
        accel = std::min(accel, effAccelY / std::fabs(u.y));
        speed = std::min(speed, limits.maxSpeedY / std::fabs(u.y));
    }
    s.acceleration = accel;

    const float minCornerSq = limits.minCornerSpeed * limits.minCornerSpeed;
    // Minus the dot product of the two directions: -1 is straight on, 0 a right angle, 1 a
    // reversal.
    const float cosine = -(u.x * prevDirection.x + u.y * prevDirection.y);
    float junctionSq;
    if (RingEmpty()) {
        junctionSq = 0.0f;
    } else if (cosine > 0.999999f) {
        junctionSq = minCornerSq;
    } else {
        // The junction deviation formula known from GRBL. At a right angle sinHalf is 0.7071 and
        // the quotient 2.414, so acceleration 1000 and tolerance 0.01 give 24.1, a corner speed of
        // about 4.9. Holding the cosine above -1 keeps the divisor from zero on a straight line.
        const float sinHalf = std::sqrt((1.0f - std::max(cosine, -0.999999f)) * 0.5f);
        junctionSq = std::max(accel * limits.cornerTolerance * sinHalf / (1.0f - sinHalf),
                              minCornerSq);
    }
    s.nominalSpeedSq = speed * speed;
    // A corner is taken no faster than either of the two moves that meet there.
    s.maxEntrySpeedSq = std::min({junctionSq, s.nominalSpeedSq, prevNominalSq});

    prevDirection = u;
    prevNominalSq = s.nominalSpeedSq;
    position = target;
    tail = (tail + 1) & kMask;
    Recalculate();
    return true;
}

// Settles the entry speeds after a move was appended. Those up to planned are final; the later
// ones are worked out backwards for braking, then forwards for accelerating.
void MotionSim::Recalculate()
{
    const int newest = (tail - 1) & kMask;
    if (newest == planned)
        return;
    MotionSegment &last = ring[newest];
    // The newest move must be able to stop by its end, as nothing is known to follow it yet.
    last.entrySpeedSq = std::min(last.maxEntrySpeedSq, 2.0f * last.acceleration * last.length);

    for (int i = (tail - 2) & kMask; i != planned; i = (i - 1) & kMask) {
        MotionSegment &e = ring[i];
        const MotionSegment &next = ring[(i + 1) & kMask];
        if (e.entrySpeedSq != e.maxEntrySpeedSq)
            e.entrySpeedSq = std::min(e.maxEntrySpeedSq,
                                      2.0f * e.acceleration * e.length + next.entrySpeedSq);
    }

    for (int i = planned; i != newest; i = (i + 1) & kMask) {
        const MotionSegment &e = ring[i];
        MotionSegment &next = ring[(i + 1) & kMask];
        const float reachable = e.entrySpeedSq + 2.0f * e.acceleration * e.length;
        if (e.entrySpeedSq < next.entrySpeedSq && next.entrySpeedSq > reachable) {
            next.entrySpeedSq = reachable;
            // An entry held down by acceleration can't gain from later moves, nor can one at its
            // ceiling, so planned moves up and later walks stop there.
            planned = (i + 1) & kMask;
        }
        if (next.entrySpeedSq == next.maxEntrySpeedSq)
            planned = (i + 1) & kMask;
    }
}

namespace {

// Entry, exit and cruise speeds of a move with its acceleration and length.
struct Profile
{
    float ve, vx, vc, a, length;
    bool cruiseOnly;
    bool triangle;
    float ta, td, da, dd; // trapezoid phases
    float peak;           // triangle top speed

    Profile(const MotionSegment &s, float exitSq)
    {
        ve = std::sqrt(s.entrySpeedSq);
        vx = std::sqrt(exitSq);
        vc = std::sqrt(s.nominalSpeedSq);
        a = s.acceleration;
        length = s.length;
        cruiseOnly = s.entrySpeedSq == s.nominalSpeedSq && exitSq == s.nominalSpeedSq;
        ta = (vc - ve) / a;
        td = (vc - vx) / a;
        da = ve * ta + a * ta * ta * 0.5f;
        dd = vc * td - a * td * td * 0.5f;
        // The ramps don't fit, so cruise speed is not reached. From rest to rest at cruise speed
        // 100 and acceleration 1000, each ramp covers 5: a length of 20 lasts 0.1 + 0.1 + 10/100 =
        // 0.3 seconds, while a length of 4 is a triangle.
        triangle = !cruiseOnly && length < da + dd;
        peak = 0.0f;
        if (triangle) {
            const float lo = std::min(ve, vx), hi = std::max(ve, vx);
            const float r = (hi - lo) / a;
            // What remains after going from the lower to the higher end speed is split evenly
            // between rising to the peak and falling back. A length of 4 from rest to rest at
            // acceleration 1000 peaks at the root of 4000, about 63.
            const float rest = std::max(0.0f, length - (lo + hi) * 0.5f * r);
            peak = std::sqrt(rest * a + hi * hi);
        }
    }

    float Duration() const
    {
        if (cruiseOnly)
            return length / vc;
        if (!triangle)
            return (length - da - dd) / vc + ta + td;
        const float lo = std::min(ve, vx), hi = std::max(ve, vx);
        const float r = (hi - lo) / a;
        const float rest = std::max(0.0f, length - (lo + hi) * 0.5f * r);
        return rest / ((peak + hi) * 0.5f) + r;
    }

    // Distance covered after t seconds.
    float DistanceAt(float t) const
    {
        if (!triangle) {
            const float cruise = (length - da - dd) / vc;
            if (t < ta)
                return ve * t + a * t * t * 0.5f;
            if (t < ta + cruise)
                return da + vc * (t - ta);
            // Capping the braking time keeps the distance from shrinking again past the end of the
            // move.
            const float t2 = std::min(t - ta - cruise, td);
            return da + vc * cruise + vc * t2 - a * t2 * t2 * 0.5f;
        }
        const float t1 = std::max(0.0f, (peak - ve) / a);
        if (t < t1)
            return ve * t + a * t * t * 0.5f;
        const float d1 = (ve + peak) * 0.5f * t1;
        const float t2 = std::min(t - t1, std::max(0.0f, (peak - vx) / a));
        return d1 + peak * t2 - a * t2 * t2 * 0.5f;
    }
};

} // namespace

float MotionSim::SegmentTime(int index) const
{
    const int next = (index + 1) & kMask;
    // A move leaves at the entry speed of the next one; the last in the ring is taken to end at
    // rest. Timed before the ring is topped up, a move can come out too long.
    const float exitSq = next == tail ? 0.0f : ring[next].entrySpeedSq;
    return Profile(ring[index], exitSq).Duration();
}

float MotionSim::SegmentProgress(int index, float elapsed) const
{
    const int next = (index + 1) & kMask;
    const float exitSq = next == tail ? 0.0f : ring[next].entrySpeedSq;
    const Profile profile(ring[index], exitSq);
    const float duration = profile.Duration();
    if (!(elapsed < duration))
        return 1.0f;
    if (elapsed <= 0.0f)
        return 0.0f;
    if (profile.cruiseOnly)
        return elapsed / duration;
    return std::clamp(profile.DistanceAt(elapsed) / profile.length, 0.0f, 1.0f);
}

void MotionSim::AdvanceHead()
{
    // planned must not fall behind head, or the walks in Recalculate, which stop at planned, would
    // run through slots already given up.
    if (planned == head)
        planned = (planned + 1) & kMask;
    head = (head + 1) & kMask;
    ++completedMoves;
}

void MotionSim::CurrentState(Point2 &start, Point2 &end, float &power, float &fraction) const
{
    if (RingEmpty()) {
        start = end = Point2();
        power = -1.0f;
        fraction = 0.0f;
        return;
    }
    const MotionSegment &s = ring[head];
    start = s.start;
    end = s.end;
    power = s.power;
    // time is the moment the head's move began, so the difference is what has elapsed within it.
    fraction = SegmentProgress(head, targetTime - time);
}

bool MotionSim::CurrentTags(int &job, int &pass, int &prim) const
{
    if (RingEmpty())
        return false;
    const MotionSegment &s = ring[head];
    job = s.jobIndex;
    pass = s.passIndex;
    prim = s.primIndex;
    return true;
}

// Passes at most one move per call, so reaching targetTime takes calls until it returns false. The
// outputs then describe the move under way; on true they describe the move just passed.
bool MotionSim::Step(Point2 &start, Point2 &end, float &power, float &fraction)
{
    if (RingEmpty()) {
        CurrentState(start, end, power, fraction);
        return false;
    }
    if (!RingFull())
        FeedNext();
    currentDuration = SegmentTime(head);
    CurrentState(start, end, power, fraction);
    if (!(targetTime > time + currentDuration))
        return false;
    time += currentDuration;
    AdvanceHead();
    return true;
}

QString MotionSim::FormatTime(float seconds)
{
    // Digits are cut off, not rounded, and minutes run on past an hour: 75.5 gives 1:15.50, 3600
    // gives 60:00.00.
    const int whole = int(seconds);
    return QString::asprintf("%d:%02d.%02d", whole / 60, whole % 60, int(seconds * 100.0f) % 100);
}

float MotionSim::EstimateJob()
{
    RunEstimate(nullptr);
    return time;
}

bool MotionSim::EstimateJob(const std::atomic<bool> &stop)
{
    return RunEstimate(&stop);
}

bool MotionSim::RunEstimate(const std::atomic<bool> *stop)
{
    // 0 leaves the number of runs to the size of the job and the machine.
    return EstimateJobInRuns(0, stop);
}

void MotionSim::LogTotals()
{
    averageSpeed = time > 0.0f ? distance / time : 0.0f;
    qInfo().noquote() << "total time:" << FormatTime(time) << "distance:" << distance
                      << "avg speed:" << averageSpeed << "segments:" << segmentCount;
}

// A stretch of the job worked out by its own simulator: its moves' outcomes and, when it
// starts from a guess, its courses at the first entries after its start.
struct MotionSim::Run
{
    std::unique_ptr<MotionSim> sim;
    std::vector<Outcome> out;
    std::vector<Course> marks;
    int begin = 0;
    int joinRun = -1; // the run its moves go on in once their courses met; -1: the end
    size_t joinMark = 0;
};

namespace {

// With the count chosen automatically, fewer than 200000 primitives, passes counted, stay in one
// sequential run.
constexpr qint64 kMovesPerRun = 100000;
constexpr int kMaxRuns = 8;
constexpr int kMarks = 32;

template <typename T>
bool SameBits(const std::vector<T> &a, const std::vector<T> &b)
{
    // Values that are equal but differ in bits, such as 0 and -0, count as different; that can
    // delay a join, not falsify it.
    return a.size() == b.size()
        && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

} // namespace

// Feeds, times and drops the head in the order of the sequential loop in EstimateJobInRuns, so
// both get the same times. The sign of the recorded length tells cut from travel.
void MotionSim::RunHead(std::vector<Outcome> &out)
{
    if (!RingFull())
        FeedNext();
    const MotionSegment &s = ring[head];
    const float t = SegmentTime(head);
    out.push_back({t, s.power >= 0.0f ? s.length : -s.length});
    AdvanceHead();
}

// Captures what decides the moves still to come, apart from the settings and entries that the runs
// share. A new member that affects feeding or planning has to be added here and in CopyCourseFrom.
MotionSim::Course MotionSim::TakeCourse() const
{
    Course c;
    // Moves are stored from the head on and planned relative to it, so two simulators can match
    // although their rings stand at different slots.
    for (int i = head; i != tail; i = (i + 1) & kMask)
        c.moves.push_back(ring[i]);
    c.queue = queue;
    c.values = {position,   prevDirection, prevNominalSq, travelSpeed,
                cutSpeed,   effAccelX,     effAccelY,     (planned - head) & kMask,
                jobIndex,   passIndex,     primIndex,     vertexToggle,
                passes,     queueRead,     inRasterLine,  alternateActive};
    return c;
}

bool MotionSim::SameCourse(const Course &a, const Course &b)
{
    // Bit for bit: equal bits run on to equal outcomes.
    static_assert(sizeof(Course::Values) == 18 * 4, "the course's values have no padding");
    return std::memcmp(&a.values, &b.values, sizeof(Course::Values)) == 0
        && SameBits(a.moves, b.moves) && SameBits(a.queue, b.queue);
}

void MotionSim::CopyCourseFrom(const MotionSim &other)
{
    // The whole ring is copied, so head, tail and planned stay valid as slot numbers. Times,
    // distances and counts remain the receiver's own.
    std::copy(other.ring.get(), other.ring.get() + RingSize, ring.get());
    head = other.head;
    tail = other.tail;
    planned = other.planned;
    queue = other.queue;
    queueRead = other.queueRead;
    position = other.position;
    prevDirection = other.prevDirection;
    prevNominalSq = other.prevNominalSq;
    travelSpeed = other.travelSpeed;
    cutSpeed = other.cutSpeed;
    effAccelX = other.effAccelX;
    effAccelY = other.effAccelY;
    jobIndex = other.jobIndex;
    passIndex = other.passIndex;
    primIndex = other.primIndex;
    vertexToggle = other.vertexToggle;
    passes = other.passes;
    inRasterLine = other.inRasterLine;
    alternateActive = other.alternateActive;
}

std::unique_ptr<MotionSim> MotionSim::RunSim() const
{
    auto sim = std::make_unique<MotionSim>();
    CopySettingsTo(*sim);
    // The runs read this simulator's entries without copying them, so the list must stay as it is
    // while they work.
    sim->jobs = jobs;
    sim->detached = true;
    sim->CopyCourseFrom(*this);
    return sim;
}

void MotionSim::RunStretch(Run &run, int nextBegin, const std::atomic<bool> &stop)
{
    MotionSim &s = *run.sim;
    int nextMark = run.begin + 1;
    // Up to 32 entries after the start are marked: begin 10 with nextBegin 100 gives 11 to 42,
    // with nextBegin 15 it gives 11 to 15. The first run needs no marks, as no run before it could
    // join it.
    const int lastMark = run.begin > 0 ? std::min(run.begin + kMarks, nextBegin) : 0;
    for (size_t n = 0;; ++n) {
        if ((n & 4095) == 0 && stop.load(std::memory_order_relaxed))
            return;
        // jobIndex is the entry being fed, ahead of the head by what the ring holds. The feed
        // skips entries without primitives, so several keys can fall due at once.
        for (; nextMark <= lastMark && s.jobIndex >= nextMark; ++nextMark) {
            run.marks.push_back(s.TakeCourse());
            run.marks.back().key = nextMark;
            run.marks.back().at = run.out.size();
        }
        if (s.RingEmpty() || s.jobIndex >= nextBegin)
            return;
        s.RunHead(run.out);
    }
}

// Carries a run on past its stretch until its course equals one marked by a later run; from there
// both would yield the same moves. Each call writes to its own run and just reads the other runs'
// marks, so calls can go side by side once every RunStretch is done.
void MotionSim::RunToJoin(std::vector<Run> &runs, size_t index, const std::atomic<bool> &stop)
{
    Run &run = runs[index];
    MotionSim &s = *run.sim;
    size_t m = index + 1, c = 0;
    for (size_t n = 0;; ++n) {
        if ((n & 4095) == 0 && stop.load(std::memory_order_relaxed))
            return;
        while (m < runs.size()) {
            const std::vector<Course> &marks = runs[m].marks;
            // None of that run's marks matched, so the run after it is tried.
            if (c == marks.size()) {
                ++m;
                c = 0;
                continue;
            }
            if (s.jobIndex < marks[c].key)
                break;
            if (SameCourse(s.TakeCourse(), marks[c])) {
                run.joinRun = int(m);
                run.joinMark = c;
                return;
            }
            ++c;
        }
        // The job ended without a meeting; joinRun stays -1.
        if (s.RingEmpty())
            return;
        s.RunHead(run.out);
    }
}

void MotionSim::AddOutcomes(const std::vector<Outcome> &out, size_t from, size_t to)
{
    // Adding outcomes one by one in job order repeats the float sums of the sequential loop,
    // rounding included; subtotals per run could differ in the last digits.
    for (size_t i = from; i < to; ++i) {
        const Outcome &o = out[i];
        const float length = std::fabs(o.length);
        time += o.seconds;
        distance += length;
        if (!std::signbit(o.length)) { // +0 for a cut of no length, as the laser was on
            cutTime += o.seconds;
            cutDistance += length;
        } else {
            travelTime += o.seconds;
            travelDistance += length;
        }
    }
    segmentCount += int(to - from);
}

// False means the estimate was stopped: the sequential loop then leaves the totals of the moves
// done so far, the parallel way leaves them at zero.
bool MotionSim::EstimateJobInRuns(int runs, const std::atomic<bool> *stop)
{
    Restart(true);
    segmentCount = 0;
    const std::vector<Entry> &list = *jobs;
    const auto work = [](const Entry &e) { return qint64(e.primCount) * std::max(1, e.numPasses); };
    qint64 moves = 0;
    for (const Entry &e : list)
        moves += work(e);
    if (runs <= 0) {
        const qint64 threads = std::max(1, int(std::thread::hardware_concurrency()));
        runs = int(std::min({threads, qint64(kMaxRuns), moves / kMovesPerRun}));
    }
    if (runs <= 1 || list.size() < 2) {
        while (!RingEmpty()) {
            if (stop && (segmentCount & 4095) == 0 && stop->load(std::memory_order_relaxed))
                return false;
            if (!RingFull())
                FeedNext();
            const MotionSegment &s = ring[head];
            const float t = SegmentTime(head);
            time += t;
            distance += s.length;
            if (s.power >= 0.0f) {
                cutTime += t;
                cutDistance += s.length;
            } else {
                travelTime += t;
                travelDistance += s.length;
            }
            ++segmentCount;
            AdvanceHead();
        }
        LogTotals();
        return true;
    }

    // Stretches of about equal work, each started where its first entry starts.
    std::vector<Run> stretches(1);
    qint64 before = 0;
    for (int i = 0; i < int(list.size()); ++i) {
        // A stretch begins at the first entry with its share of the work behind it: with 4 runs
        // and 400000 moves, the second begins once 100000 have gone by. Entries aren't divided, so
        // there can be fewer stretches than runs.
        if (int(stretches.size()) < runs && before * runs >= moves * qint64(stretches.size())) {
            stretches.emplace_back();
            stretches.back().begin = i;
        }
        before += work(list[size_t(i)]);
    }
    // The first run goes on from this one's rewind; the others guess the head stands where
    // the last path before them ends.
    for (Run &run : stretches) {
        run.sim = RunSim();
        if (run.begin == 0)
            continue;
        // This point is a guess, since alternate passes or a raster's run-out can leave the head
        // elsewhere. That is why a run's outcomes count only from a mark where the courses proved
        // equal.
        Point2 from = startPoint;
        for (int i = run.begin - 1; i >= 0; --i) {
            const Entry &e = list[size_t(i)];
            if (e.primCount > 0) {
                from = e.verts[e.prims[e.primCount - 1].end].pos;
                break;
            }
        }
        run.sim->Rewind(run.begin, from);
    }
    std::atomic<bool> never{false};
    const std::atomic<bool> &halt = stop ? *stop : never;
    // Threads of their own, not the shared helper pool: a stretch runs for long, and the
    // canvas's work would find the pool taken meanwhile.
    const auto inThreads = [&](size_t count, const std::function<void(size_t)> &job) {
        std::vector<std::thread> threads;
        for (size_t i = 1; i < count; ++i) {
            try {
                threads.emplace_back(job, i);
            } catch (const std::system_error &) {
                job(i); // no thread to be had: the stretch runs here
            }
        }
        // The calling thread takes the first job itself, and the others are joined before
        // returning, so what the jobs capture by reference stays alive.
        job(0);
        for (std::thread &t : threads)
            t.join();
    };
    inThreads(stretches.size(), [&](size_t i) {
        const int next = i + 1 < stretches.size() ? stretches[i + 1].begin : std::numeric_limits<int>::max();
        stretches[i].out.reserve(size_t(before / qint64(stretches.size())) + 4096);
        RunStretch(stretches[i], next, halt);
    });
    // After a stop the outcomes break off early and must not be added up.
    if (halt.load())
        return false;
    // The last run has already gone to the end of the job and has no later run to join.
    inThreads(stretches.size() - 1, [&](size_t i) { RunToJoin(stretches, i, halt); });
    if (halt.load())
        return false;

    // The moves in job order: each run's until it met the next, from where they met.
    size_t k = 0, from = 0;
    for (;;) {
        // If run 0 met run 1 at a mark taken after 300 outcomes, run 1 counts from outcome 300 on.
        // A join can pass over a run, whose outcomes then go unused.
        const Run &run = stretches[k];
        AddOutcomes(run.out, from, run.out.size());
        if (run.joinRun < 0) {
            // Leaves this simulator where the sequential loop would, with the job fed and the ring
            // empty.
            CopyCourseFrom(*run.sim);
            break;
        }
        from = stretches[size_t(run.joinRun)].marks[run.joinMark].at;
        k = size_t(run.joinRun);
    }
    completedMoves = segmentCount;
    LogTotals();
    return true;
}
