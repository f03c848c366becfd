// Red-light framing (the continuous loop and the timed trace) and the rotary and external
// axis operations.
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include "core/device/DeviceProfile.h"
#include "jobs/FramePath.h"

#include <QElapsedTimer>
#include <QThread>

using Thread = Protocol_JCZFiber_Thread;

// Prepares the loop without touching the board. The order is BeginFrameLoop, an outline through
// SetFrameOutline, RunFrameLoop again and again while the frame shows, then EndFrameLoop. The
// offsets move design coordinates so that the field centre is 0: with a 100 mm field and no red
// dot offset, 50 becomes 0.
void Protocol_JCZFiber::BeginFrameLoop()
{
    frameOffsetX = redDotOffsetX - fieldSize / 2.0f;
    frameOffsetY = redDotOffsetY - fieldSize / 2.0f;
    frameNext = 0;
    frameOutline.clear();
    frameStarts.clear();
    frameLoopRunning = false;
}

void Protocol_JCZFiber::StopRunningList(int maxMs)
{
    if (!worker)
        return;
    worker->PostAction(Thread::Req_Stop);
    QElapsedTimer t;
    t.start();
    // The board thread changes state, so this only watches it, blocking the caller. It also ends
    // when the board is detached or the time is up, so returning does not prove that the list has
    // stopped.
    while (worker->boardAttached && worker->state != Thread::State_Idle && t.elapsed() < maxMs)
        QThread::msleep(1);
}

float Protocol_JCZFiber::SetFrameOutline(const QVector<Point2> &outline, const Point2 &origin)
{
    QVector<Point2> points = outline;
    QVector<bool> starts(outline.size(), false);
    for (int i = 0; i < points.size(); ++i)
        if (points[i].x < 0) {
            // Both coordinates were negated by the caller, so (-10, -20) becomes (10, 20) with its
            // start flag set. Only an x above 0 can be marked this way, since 0 has no negative
            // form that tests below 0.
            points[i] = -points[i];
            starts[i] = true;
        }
    return SetFrameOutline(points, starts, origin);
}

void Protocol_JCZFiber::SetLiveFramePath(const FramePath &path, const Point2 &offset)
{
    // The path brings its own start flags, so coordinates are passed on as they are and a negative
    // x stays a position.
    SetFrameOutline(path.points, path.starts, offset);
}

float Protocol_JCZFiber::SetFrameOutline(const QVector<Point2> &outline,
                                         const QVector<bool> &starts, const Point2 &origin)
{
    // The queued list still holds the old outline, so it is stopped before the points are
    // replaced. With the flag down, the next RunFrameLoop clears the queue and begins a new list.
    // The caller may block here for about five seconds.
    if (frameLoopRunning) {
        frameLoopRunning = false;
        StopRunningList(4999);
    }
    frameOutline = outline;
    frameStarts = starts;
    frameNext = 0;
    frameOffsetX = redDotOffsetX - fieldSize / 2.0f + origin.x;
    frameOffsetY = redDotOffsetY - fieldSize / 2.0f + origin.y;
    return frameOffsetX;
}

float Protocol_JCZFiber::UpdateRedLightFrame(const QString &, const QVector<float> &values)
{
    QVector<Point2> outline;
    // Takes whole pairs only: five values give two points and the last value is ignored.
    for (int i = 0; i + 1 < values.size(); i += 2)
        outline.append(Point2(values[i], values[i + 1]));
    return SetFrameOutline(outline, Point2(0, 0));
}

// Opens an endless framing list; the caller must have checked worker and emptied the queue. Speeds
// and delays go in ahead of the outline because the jumps queued later run under them.
void Protocol_JCZFiber::QueueFramePrologue()
{
    Thread &w = *worker;
    w.QueueListCommand(Jcz::List_Begin);
    w.QueueJumpSpeed(frameSpeed);
    w.QueueMarkSpeed(frameSpeed);
    w.ZeroFrameDelays();
    // Both flags must be set before the start is posted, as StartJob reads them on the board
    // thread to choose its outputs. The points may follow later, since StreamJob waits on an empty
    // queue.
    w.redLightRequested = true;
    w.markJob = false;
    w.PostAction(Thread::Req_StartList);
}

void Protocol_JCZFiber::RunFrameLoop()
{
    if (!worker || frameOutline.isEmpty())
        return;
    Thread &w = *worker;
    // Only the first call after BeginFrameLoop or a new outline starts a list. Later calls just
    // top it up, so they have to come often enough to keep the board supplied.
    if (!frameLoopRunning) {
        w.ClearJobQueue();
        w.SetJumpDelayParams(defaultMinJumpDelay, defaultMaxJumpDelay, defaultMaxJumpDistance);
        QueueFramePrologue();
        frameLoopRunning = true;
    }
    const bool blanking = redLightBlanking && redLightBit >= 0;
    // Without a red-light bit there is nothing to blank (and no bit to shift by).
    const quint16 lightBit = blanking ? quint16(1u << redLightBit) : 0;
    // With bit 3 and an active-high light, off is 0 and on is 8; active low swaps them. Without
    // blanking both are 0 and unused.
    const quint16 lightOff = redLightHigh ? 0 : lightBit;
    const quint16 lightOn = redLightHigh ? lightBit : 0;
    const int n = frameOutline.size();
    // Keep four packets ahead of the board; the loop extends the list until it is stopped.
    int guard = 0;
    // The guard limits one call to 100000 points, so it returns even if the jumps add up to no
    // full packets.
    while (w.QueuedPacketCount() < 4 && guard++ < 100000) {
        // Wrapping from the last point to the first also closes the outline, so callers need not
        // repeat the first point.
        if (frameNext >= n)
            frameNext = 0;
        // value() gives false past the end, so a start list shorter than the outline means joined
        // points rather than a bad index.
        const bool start = frameStarts.value(frameNext, false);
        const Point2 &q = frameOutline[frameNext++];
        // The offset is added before scaling, so the scale acts about the field centre: at 70 in a
        // 100 mm field with scale 1.1, (70 - 50) * 1.1 gives 22.
        const Point2 p = Board({(q.x + frameOffsetX) * redDotScaleX,
                                (q.y + frameOffsetY) * redDotScaleY});
        if (!start) {
            w.QueueJump(p.x, p.y, false);
        } else {
            if (blanking) {
                // The light is off only for the jump between polylines. The delay before switching
                // off lets the mirrors finish the previous line, and the one after the jump lets
                // them settle before the light returns.
                if (redLightJumpDelay > 0)
                    w.QueueDelay(redLightJumpDelay);
                w.QueueListCommand(Jcz::List_WritePort, lightOff);
                w.QueueJump(p.x, p.y, false);
                if (redLightJumpDelay > 0)
                    w.QueueDelay(redLightJumpDelay);
                w.QueueListCommand(Jcz::List_WritePort, lightOn);
            } else {
                w.QueueJump(p.x, p.y, false);
            }
        }
        if (w.QueuedPacketCount() > 3)
            break;
    }
    QThread::msleep(1);
}

void Protocol_JCZFiber::EndFrameLoop()
{
    // Posts the stop without waiting, unlike StopRunningList. Packets still queued are dropped by
    // TerminateJob on the board thread.
    if (worker)
        worker->PostRequest(Thread::Req_Stop);
    frameLoopRunning = false;
    frameOutline.clear();
    frameStarts.clear();
    frameNext = 0;
}

bool Protocol_JCZFiber::TraceOutline(const QVector<Point2> &outline, int durationMs)
{
    if (!worker)
        return false;
    Thread &w = *worker;
    float ox = 0.0f, oy = 0.0f;
    // The profile's process offset is applied only in this timed trace; the continuous loop takes
    // its shift from the origin passed to SetFrameOutline.
    if (profile && profile->EnableProcessOffset) {
        ox = profile->ProcessOffsetX;
        oy = profile->ProcessOffsetY;
    }
    w.ClearJobQueue();
    QueueFramePrologue();
    QElapsedTimer t;
    t.start();
    // Blocks the caller for the whole duration, counted from queuing and not from the board's
    // start. An empty outline skips the loop and goes straight to the stop.
    while (t.elapsed() < durationMs && !outline.isEmpty()) {
        if (w.QueuedPacketCount() < 4) {
            // Queues a whole pass at a time, so a long outline can go well past four packets
            // before the count is looked at again.
            for (const Point2 &q : outline) {
                const Point2 p = Board({(ox - fieldSize / 2.0f + q.x) * redDotScaleX,
                                        (oy - fieldSize / 2.0f + q.y) * redDotScaleY});
                w.QueueJump(p.x, p.y, false);
            }
        } else {
            QThread::msleep(1);
        }
    }
    if (!w.PostAction(Thread::Req_Stop)) {
        // The trace never started: drop it rather than leave an endless list to start later.
        int expected = Thread::Req_StartList;
        // Withdraws the start only if it is still pending. If the board thread took it in the
        // meantime, the exchange fails and the queue is left to the running list.
        if (w.request.compare_exchange_strong(expected, Thread::Req_None)) {
            w.ClearJobQueue();
            w.actionDone = true;
        }
    }
    return true;
}

bool Protocol_JCZFiber::ShowTightFrame(const QVector<Point2> &outline, const JobOptions &, float,
                                       float, bool, bool)
{
    return TraceOutline(outline, 2000);
}

bool Protocol_JCZFiber::Frame(const Rect2 &r, const JobOptions &options, float speed, float power,
                              bool keepLaserOn, bool wait)
{
    // The corners go round the rectangle in order, and the fourth side is drawn when the trace
    // repeats from the first corner.
    const QVector<Point2> corners{{r.x, r.y}, {r.x + r.width, r.y},
                                  {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
    return ShowTightFrame(corners, options, speed, power, keepLaserOn, wait);
}

void Protocol_JCZFiber::SetRedLight(bool on)
{
    // Kept in three places: here, in the profile, and in the worker. No output is written now; the
    // worker's flag counts at its next UpdateRedLight.
    redLightAlways = on;
    if (profile)
        profile->SetBool("RedLightAlways", on);
    if (worker)
        worker->redLightAlways = on;
}

// --- axes ---

namespace {

// One key list serves both loading and saving, so the two cannot drift apart. A field added here
// is handled in both directions.
template <class F>
void ForAxisFields(ExternalAxisSettings &s, F f)
{
    f("Axis", s.axis);
    f("Steps", s.steps);
    f("MinSpeed", s.minSpeed);
    f("MaxSpeed", s.maxSpeed);
    f("AccelTime", s.accelTime);
    f("ReturnSpeed", s.returnSpeed);
    f("HomeSpeed", s.homeSpeed);
    f("HomeTimeout", s.homeTimeout);
    f("IsRotary", s.isRotary);
    f("Reverse", s.reverse);
    f("ReturnToStart", s.returnToStart);
    f("DoHome", s.doHome);
}

// Lets the field list read from a profile: the overload, and so the profile call, follows from the
// field's type. The profile is borrowed for the duration of the call.
struct Getter
{
    const DeviceProfile *p;
    QByteArray prefix;
    void operator()(const char *k, int &v) const { p->GetInt((prefix + k).constData(), v); }
    void operator()(const char *k, float &v) const { p->GetFloat((prefix + k).constData(), v); }
    void operator()(const char *k, bool &v) const { p->GetBool((prefix + k).constData(), v); }
};

struct Setter
{
    DeviceProfile *p;
    QByteArray prefix;
    // The reference is non-const only to fit the shared field list; callers pass a copy because
    // their settings are const.
    void operator()(const char *k, int &v) const { p->SetInt((prefix + k).constData(), v); }
    void operator()(const char *k, float &v) const { p->SetFloat((prefix + k).constData(), v); }
    void operator()(const char *k, bool &v) const { p->SetBool((prefix + k).constData(), v); }
};

// The rotary's keys; the four without a key keep their defaults.
template <class F>
void ForRotaryFields(GalvoRotarySettings &s, F f)
{
    f("rotaryAxis", s.axis);
    f("rotarySteps", s.steps);
    f("rotaryMinSpeed", s.minSpeed);
    f("rotaryMaxSpeed", s.maxSpeed);
    f("rotaryAccelTime", s.accelTime);
    f("rotaryReturnSpeed", s.returnSpeed);
    f("rotaryReverse", s.reverse);
    f("rotaryReturnToStart", s.returnToStart);
    f("rotaryDiameter", s.diameter);
    f("rotaryObjDiameter", s.objectDiameter);
    f("rotaryIsChuck", s.isChuck);
    f("rotarySplitByShape", s.splitByShape);
    f("rotaryRunWholeSlice", s.runWholeSlice);
    f("rotarySplitSize", s.splitSize);
    f("rotarySplitOverlap", s.splitOverlap);
    f("rotaryMaxShapeSize", s.maxShapeSize);
    f("rotaryOutputCenter", s.outputCenter);
}

} // namespace

bool Protocol_JCZFiber::GetGalvoRotary(GalvoRotarySettings &settings)
{
    if (!profile)
        return false;
    // Starts from defaults, so the fields without a key do not keep whatever the caller had in
    // them.
    settings = GalvoRotarySettings();
    ForRotaryFields(settings, Getter{profile, QByteArray()});
    return true;
}

bool Protocol_JCZFiber::SetGalvoRotary(const GalvoRotarySettings &settings)
{
    if (!profile)
        return false;
    GalvoRotarySettings copy = settings;
    ForRotaryFields(copy, Setter{profile, QByteArray()});
    return true;
}

bool Protocol_JCZFiber::GetExternalAxis(ExternalAxisSettings &settings, int axis)
{
    if (!profile || (axis != 0 && axis != 1))
        return false;
    // Each axis has its own keys: axis 1 reads its steps from "external1_Steps". Unlike
    // GetGalvoRotary, the caller's settings are not reset first.
    ForAxisFields(settings, Getter{profile, "external" + QByteArray::number(axis) + "_"});
    return true;
}

bool Protocol_JCZFiber::SetExternalAxis(const ExternalAxisSettings &settings, int axis)
{
    if (!profile || (axis != 0 && axis != 1))
        return false;
    ExternalAxisSettings copy = settings;
    ForAxisFields(copy, Setter{profile, "external" + QByteArray::number(axis) + "_"});
    return true;
}

bool Protocol_JCZFiber::MoveAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int steps,
                                 bool reapply)
{
    // The axis fields are shared with the board thread without a lock, so they are written only
    // while no request is pending and nothing runs or moves.
    if (!worker || worker->busy || worker->axisMoving || worker->request != Thread::Req_None)
        return false;
    Thread &w = *worker;
    w.axisIndex = axis;
    // Limits the values to the 16 bits the command carries: 70000 becomes 65535 and -5 becomes 0,
    // where a plain cast would wrap.
    w.axisMinSpeed = quint16(qBound(0, minSpeed, 0xFFFF));
    w.axisMaxSpeed = quint16(qBound(0, maxSpeed, 0xFFFF));
    w.axisAccel = quint16(qBound(0, accelTime, 0xFFFF));
    w.axisSteps = steps;
    w.axisReapply = reapply;
    // Posted after the fields are filled, since the board thread may act on it at once. True means
    // the move was accepted, not that it has finished; ExternalAxisBusy follows the movement.
    return w.PostAction(Thread::Req_MoveAxis);
}

bool Protocol_JCZFiber::MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTimeMs,
                                         int steps, bool reapply)
{
    return MoveAxis(axis, minSpeed, maxSpeed, accelTimeMs, steps, reapply);
}

bool Protocol_JCZFiber::ReadAxisPosition(int axis, int timeoutMs, qint32 &out)
{
    if (!worker || worker->busy || worker->axisMoving || worker->request != Thread::Req_None)
        return false;
    Thread &w = *worker;
    w.axisIndex = axis;
    // The answer comes back in the same field that carries the steps of a move, so it is first set
    // to a marker that means nothing has been read.
    w.axisSteps = Thread::NoAxisAnswer;
    if (!w.PostAction(Thread::Req_ReadAxis))
        return false;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        // All three must hold: the action is finished, its request is cleared and the marker has
        // been replaced. On a timeout out stays untouched.
        if (w.actionDone && w.request == Thread::Req_None && w.axisSteps != Thread::NoAxisAnswer) {
            out = w.axisSteps;
            return true;
        }
        QThread::msleep(1);
    }
    return false;
}

int Protocol_JCZFiber::GetExternalAxisPosition(int axis, int, float &value)
{
    qint32 steps = 0;
    if (!ReadAxisPosition(axis, 1000, steps))
        return 0;
    // The unit argument is ignored and the value is a step count. A float holds whole numbers
    // exactly up to 16777216; larger counts are rounded.
    value = float(steps);
    return 1;
}

// False without a board thread. While it is true, MoveAxis and ReadAxisPosition refuse new work.
bool Protocol_JCZFiber::ExternalAxisBusy() { return worker && worker->axisMoving; }
