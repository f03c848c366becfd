// Job encoding: a finished plan becomes list commands, queued packet by packet on the board
// thread, which starts marking once the first packet is there.
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include "CoreGui/laser/JobOptions.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathWalker.h"
#include "jobs/CutPlan.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

using Thread = Protocol_JCZFiber_Thread;

// The timing values of a layer: its own when it overrides them, else the device's.
struct Timings
{
    // Speeds are in mm/s. The delays are in microseconds until they are queued, when polygon is
    // cut to words of ten.
    float jumpSpeed;
    int laserOn, laserOff, end, polygon, minJump, maxJump;
    // Travel over which the jump delay climbs from minJump to maxJump; SetJumpDelayParams divides
    // by it to get the slope per millimetre.
    float jumpLimit;
};

// Keeps an interpolated power within 0 to 100 percent, even when a vertex value lies outside 0 to
// 1.
float Clamp100(float v) { return std::clamp(v, 0.0f, 100.0f); }

} // namespace

// Puts the origin at the centre of the field: with a field size of 110 it is (55, 55), so a plan
// point there reaches the field transform as (0, 0). The byte array stays untouched, because the
// job goes to the worker's queue.
bool Protocol_JCZFiber::GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &,
                                     bool)
{
    return GenerateCutsAt(plan, options, Point2(fieldSize / 2.0f, fieldSize / 2.0f));
}

bool Protocol_JCZFiber::GenerateCutsGalvo(CutPlan *plan, const JobOptions &options,
                                          QByteArray &out, bool forFile)
{
    return GenerateCuts(plan, options, out, forFile);
}

// The checks all run before the first entry is queued, so a refusal leaves the worker's queue as
// it was. jobQueued turns true only after EncodePlan has returned. A refused board is tested first
// because DetectBoard leaves it short of idle, and the plain not-connected text would hide the
// reason.
bool Protocol_JCZFiber::GenerateCutsAt(CutPlan *plan, const JobOptions &options,
                                       const Point2 &origin)
{
    jobQueued = false;
    // Takes the untranslated literal, posts its translation and returns false, so a check can
    // report and leave in one statement.
    auto refuse = [this](const char *text) {
        PostMessage(QCoreApplication::translate("jcz_fiber_thread", text), 2);
        return false;
    };
    if (!worker || !plan)
        return false;
    if (worker->boardRefused)
        return refuse("The galvo board was not started - check the laser type in the device settings");
    if (worker->state == Thread::State_List)
        return refuse("The galvo board is still running a list");
    if (worker->state != Thread::State_Idle) {
        PostMessage(NotConnectedText(), 2);
        return false;
    }
    for (Shape *shape : plan->output) {
        const CutSetting *cs = shape ? shape->cutSetting : nullptr;
        // The frequency is a divisor in the period calculations of EncodePlan, so zero must not
        // get that far. Settings without sub-layers pass here because the encoder skips their
        // shapes.
        if (cs && !cs->subLayers.empty() && cs->Primary().frequency <= 0)
            return refuse("A layer's laser frequency must be above 0");
    }
    // A parameter re-send from a settings load may still be pending: the list start must
    // not be lost behind it.
    QElapsedTimer wait;
    wait.start();
    // Blocks the calling thread for up to three seconds, looking again about once a millisecond.
    while (worker->request != Thread::Req_None && wait.elapsed() < 3000)
        QThread::msleep(1);
    // The state is tested a second time because the worker may have left idle during the wait.
    if (worker->request != Thread::Req_None || worker->state != Thread::State_Idle)
        return refuse("The galvo board is still running a list");
    EncodePlan(plan, options, origin);
    jobQueued = true;
    return true;
}

// Runs on the caller's side while the worker streams: the start is posted before the shapes are
// encoded, so early packets can be marking while later ones are still being written. Of a
// setting's sub-layers, the primary one is encoded.
void Protocol_JCZFiber::EncodePlan(CutPlan *plan, const JobOptions &options, const Point2 &origin)
{
    Thread &w = *worker;
    w.ClearJobQueue();
    // Position words are offset by 0x8000, so a reading of 0x9000 becomes 4096 steps from the
    // centre. When the read fails, the last point stays at the centre that ClearJobQueue has set.
    quint16 gx = 0x8000, gy = 0x8000;
    if (w.ReadGalvoPosition(gx, gy))
        w.SetLastPoint(int(gx) - 0x8000, int(gy) - 0x8000);
    w.QueueListCommand(Jcz::List_Begin);
    // Both flags are set before the request is posted, so the worker finds them in place when it
    // picks the request up.
    w.redLightRequested = false;
    w.markJob = true;
    w.PostAction(Thread::Req_StartList);

    // Copies the emitters' calls cannot be taken to change.
    const XForm field = fieldTransform;
    const Point2 at = origin;
    // The origin is taken off before the field transform is applied; the other order would scale
    // or turn the origin along with the point.
    auto T = [&field, &at](const Point2 &p) { return field.Map(p - at); };
    auto jump = [&w, &T](const Point2 &p, bool delay) {
        const Point2 b = T(p);
        w.QueueJump(b.x, b.y, delay);
    };
    auto mark = [&w, &T](const Point2 &p) {
        const Point2 b = T(p);
        w.QueueMark(b.x, b.y);
    };

    // Compared by address: consecutive shapes that share a setting skip applyLayer. A setting that
    // comes back after another one is applied again, and the worker's cache then holds back the
    // parameters that did not change.
    const CutSetting *previous = nullptr;
    SubLayer sub;
    Timings tm{};
    bool dotFlag = false;
    // Without oscillatorOnDemand the oscillator counts as open from the start, so the type 1 case
    // sends no opening command. The opening delay is still queued once.
    bool oscillatorOpen = !oscillatorOnDemand;
    bool oscillatorOpenedHere = false;
    bool oscillatorDelayDone = false;
    int lastPulseWidth = 0;
    float c = 0.0f;

    // Queues a layer's parameters ahead of its first shape. It reads c for the power, so the
    // caller must have loaded the shape's first vertex value before the call.
    auto applyLayer = [&](const CutSetting *cs) {
        sub = cs->PrimaryCopy();
        dotFlag = (sub.dotMode && cs->HasCut())
                  || (sub.type == CutType_Image && cs->ditherMode == Dither_DotMode);
        if (sub.OverrideGalvoTimings)
            tm = {sub.JumpSpeed, sub.LaserOn_TC, sub.LaserOff_TC, sub.End_TC, sub.Polygon_TC,
                  sub.MinJumpDelay, sub.MaxJumpDelay, sub.JumpDistLimit};
        else
            tm = {defaultJumpSpeed, defaultLaserOn, defaultLaserOff, defaultEnd, defaultPolygon,
                  defaultMinJumpDelay, defaultMaxJumpDelay, defaultMaxJumpDistance};
        // The pulse width is changed with the oscillator off: off, new width, a long delay, on,
        // then the opening delay. Layers that round to the same width skip all of this, which
        // saves the waits.
        if ((fiberType == 1 || fiberType == 3) && qPulseWidthEnabled) {
            const int width = int(Jcz::Round(sub.QPulseWidth));
            if (width != lastPulseWidth) {
                w.QueueListCommand(Jcz::List_Oscillator, 0);
                w.QueueListCommand(Jcz::List_MopaPulse, 0, quint16(std::clamp(width, 0, 0xFFFF)));
                w.QueueDelay(100000);
                w.QueueListCommand(Jcz::List_Oscillator, 1);
                lastPulseWidth = width;
                w.QueueDelay(openMODelay);
                // Tells the type 1 case below that opening and waiting are already done.
                oscillatorOpen = oscillatorDelayDone = true;
            }
        }
        const double f = sub.frequency;
        switch (laserType) {
        case 1: {
            if (!oscillatorOpen) {
                w.QueueListCommand(Jcz::List_Oscillator, 1);
                oscillatorOpen = oscillatorOpenedHere = true;
            }
            if (!oscillatorDelayDone) {
                w.QueueDelay(openMODelay);
                oscillatorDelayDone = true;
            }
            // The frequency is in Hz and the word counts 50 ns steps: 20000 Hz gives 1000. Below
            // about 305 Hz the word would pass 16 bits and is held at 0xFFFF.
            const int word = int(std::min<qint64>(Jcz::Round(2.0e7 / f), 0xFFFF));
            // The period in nanoseconds is cached beside the word, because pulse widths are later
            // worked out as a share of it.
            if (w.CachePeriod(word, int(Jcz::Round(1.0e9 / f))))
                w.QueueListCommand(Jcz::List_FiberPeriod, quint16(word));
            break;
        }
        case 3: {
            // Here the word counts 100 ns steps, so 20000 Hz gives 500. The same word goes out as
            // period and as pulse width.
            const int word = int(std::min<qint64>(Jcz::Round(1.0e7 / f), 0xFFFF));
            if (w.CachePeriod(word, int(Jcz::Round(1.0e9 / f)))) {
                w.QueueListCommand(Jcz::List_Period, quint16(word));
                w.QueueListCommand(Jcz::List_PulseWidth, quint16(word));
            }
            break;
        }
        case 0:
        case 2: {
            const int word = int(std::min<qint64>(Jcz::Round(1.0e7 / f), 0xFFFF));
            if (w.CachePeriod(word, int(Jcz::Round(1.0e9 / f))))
                w.QueueListCommand(Jcz::List_Period, quint16(word));
            // Read back from the cache, so it is also valid when the period did not change and
            // nothing was queued.
            const double ns = w.CachedPeriodNs();
            // Turns a percentage of the period into 50 ns steps: 10 percent of 50000 ns is 5000
            // ns, or 100 steps.
            auto fpk = [ns](float percent) {
                return quint16(std::min<qint64>(Jcz::Round(ns * percent / 100.0 / 50.0), 0xFFFF));
            };
            w.QueueListCommand(Jcz::List_FirstPulseKiller, fpk(co2FpkStart), fpk(co2FpkIncrement),
                               0, co2FpkEnable ? 1 : 0, 0);
            break;
        }
        default:
            break;
        }
        // Type 2 is controlled by pulse width, so that value takes the place of the percentage.
        // Dot layers start at full maxPower, as their dots set their own power later.
        if (laserType == 2)
            w.QueuePower(sub.QPulseWidth);
        else
            w.QueuePower(dotFlag ? sub.maxPower : sub.maxPower * c);
        w.QueueJumpSpeed(tm.jumpSpeed);
        w.QueueMarkSpeed(sub.speed);
        w.QueueLaserOnDelay(tm.laserOn);
        w.QueueLaserOffDelay(tm.laserOff);
        // Corner delays travel in words of 10 microseconds: 100 becomes 10, and a remainder is
        // dropped.
        w.QueueCornerDelay(tm.polygon / 10);
        w.SetJumpDelayParams(tm.minJump, tm.maxJump, tm.jumpLimit);
    };

    const int shapeCount = int(plan->output.size());
    for (int n = 0; n < shapeCount; ++n) {
        // Skipped shapes leave previous at null, so the first shape that is encoded still gets its
        // whole layer setup.
        if (options.resume && n < options.resumeShape)
            continue;
        Shape *shape = plan->output[size_t(n)];
        // The cast below is valid only for path shapes, so other types are logged and passed over.
        if (!shape || shape->Type() != Shape::Type_Path) {
            qCDebug(lcKerfXpert) << "hit a non-path shape during output";
            continue;
        }
        PathShape *path = static_cast<PathShape *>(shape);
        const CutSetting *cs = path->cutSetting;
        // The code below reads verts[0] and the primary sub-layer without further checks, so empty
        // ones must be turned away here.
        if (!cs || cs->subLayers.empty() || path->prims.isEmpty() || path->verts.isEmpty())
            continue;
        // The path's records as plain arrays, which no emitter touches.
        const Vert *const verts = path->verts.begin();
        const Prim *const prims = path->prims.begin();
        const int vertCount = path->verts.size();
        // out.x is the power fraction of a vertex. A path whose vertices all share one value can
        // be marked at a single power; one differing vertex sends it to the varying pass.
        c = verts[0].out.x;
        bool varying = false;
        for (const Vert *v = verts; v != verts + vertCount; ++v)
            if (v->out.x != c) {
                varying = true;
                break;
            }
        if (cs != previous) {
            applyLayer(cs);
            previous = cs;
        }
        // The value -1 means that no vertex power is in force, so the first vertex of a varying
        // pass queues its own. A uniform path takes its power here, once for all passes: maxPower
        // 80 with a fraction of 0.5 gives 40.
        if (varying || c == -1.0f || laserType == 2)
            c = -1.0f;
        else
            w.QueuePower(sub.maxPower * c);
        // Lives outside the pass loop on purpose: when a closed path ends on the vertex where it
        // began, the next pass marks straight on without a jump.
        int lastVertex = -1;
        const int primCount = path->prims.size();
        // Maps a vertex value between the two powers: with minPower 20 and maxPower 80, 0 gives 20
        // and 0.5 gives 50.
        auto powerOf = [&sub](float v) {
            return Clamp100(sub.minPower + (sub.maxPower - sub.minPower) * v);
        };
        for (int k = 0; k < sub.numPasses; ++k) {
            int s = 0;
            // Only the resumed shape is cut short. With resumePass 1 and resumePrimitives 7, pass
            // 0 is skipped, pass 1 begins at primitive 7 and pass 2 begins at 0. The clamp lets an
            // oversized count yield an empty pass. Wobble and dot passes do not read s and run
            // whole.
            if (options.resume && n == options.resumeShape) {
                if (k < options.resumePass)
                    continue;
                if (k == options.resumePass)
                    s = std::clamp(options.resumePrimitives, 0, primCount);
            }
            if (sub.wobbleEnable) {
                // Wobble draws a circle of this radius around each point the walker stops at. The
                // loop runs to count inclusive, so the last point closes the circle on the first.
                const double r = sub.wobbleSize / 2.0;
                const int count = Jcz::WobblePointCount(r);
                PathWalker walker(path);
                // A step of zero or less would give the walker no distance to cover, so 0.05
                // replaces it.
                const float step = sub.wobbleStep > 0.0f ? sub.wobbleStep : 0.05f;
                do {
                    const Point2 P = walker.Position();
                    for (int i = 0; i <= count; ++i) {
                        const double a = 2.0 * M_PI * i / count;
                        const Point2 p(float(std::sin(a) * r + P.x), float(std::cos(a) * r + P.y));
                        // The laser jumps to a circle only where the walker itself has jumped.
                        // Otherwise a mark joins the end of one circle to the start of the next.
                        if (i == 0 && walker.jumped)
                            jump(p, true);
                        else
                            mark(p);
                    }
                    walker.jumped = false;
                } while (walker.Advance(step));
            } else if (dotFlag) {
                if (!(sub.type == CutType_Image && cs->ditherMode == Dither_DotMode))
                    continue;
                // Each vertex is one dot: move there, adjust the power if it changed, then fire
                // for a set time.
                for (int i = 0; i < vertCount; ++i) {
                    const Vert &v = verts[i];
                    if (v.flag) {
                        if (i != 0) {
                            w.QueueListCommand(Jcz::List_PointPower, 0);
                            w.QueueJumpSpeed(sub.JumpSpeed);
                        }
                        w.QueueListCommand(Jcz::List_PointPower, 10);
                        w.QueuePower(0);
                        // c follows the power of 0 just queued, so the next dot with another value
                        // queues its power again.
                        c = 0;
                        // Dots are reached by jumps, so the layer's speed has to go out as the
                        // jump speed.
                        w.QueueJumpSpeed(sub.speed);
                    }
                    jump(v.pos, true);
                    const float f = v.out.x;
                    if (f != c) {
                        if (laserType != 2)
                            w.QueuePower(powerOf(f));
                        c = f;
                    }
                    // The dwell runs from startDelay to endDelay, in milliseconds, with the vertex
                    // value: 1 and 3 at a value of 0.5 give 2000 microseconds, or 200 words of
                    // ten. The word is capped at 0x7FFF.
                    const double us = (sub.endDelay * 1000.0 - sub.startDelay * 1000.0) * f
                                      + sub.startDelay * 1000.0;
                    const qint64 word = std::clamp<qint64>(qint64(std::trunc(us)) / 10, 0, 0x7FFF);
                    w.QueueListCommand(Jcz::List_Dot, quint16(word));
                }
                w.QueueListCommand(Jcz::List_PointPower, 0);
                w.QueueJumpSpeed(sub.JumpSpeed);
            } else if (varying && laserType != 2) {
                // mo is the end of the last mark. It starts far outside any field, so the first
                // primitive is seen as apart and gets its jump.
                Point2 mo(-1000000.0f, -1000000.0f);
                for (int j = s; j < primCount; ++j) {
                    const Prim &pr = prims[j];
                    // Two tests decide on a jump: a primitive that starts at another vertex but at
                    // the same position still continues the line without one.
                    if (pr.start != lastVertex) {
                        const Point2 p = verts[pr.start].pos;
                        if (p != mo) {
                            // Leaving a run: let the laser go off, drop the point power, wait the
                            // end delay, and only then travel at jump speed with power 0. The
                            // first primitive of a pass has no run to close.
                            if (j != s) {
                                w.QueueDelay(tm.laserOff);
                                w.QueueListCommand(Jcz::List_PointPower, 0);
                                w.QueueDelay(tm.end);
                                w.QueueJumpSpeed(sub.JumpSpeed);
                                w.QueuePower(0);
                                c = 0;
                            }
                            jump(p, true);
                            // Within a run the jump speed equals the marking speed, which is why a
                            // gap has to bring back JumpSpeed before it travels.
                            w.QueueJumpSpeed(sub.speed);
                            w.QueueListCommand(Jcz::List_PointPower, 10);
                        }
                    }
                    // A primitive is marked at one power, that of its start vertex. Neighbours
                    // with equal values add no power entry.
                    const float v = verts[pr.start].out.x;
                    if (v != c) {
                        w.QueuePower(powerOf(v));
                        c = v;
                    }
                    mo = verts[pr.end].pos;
                    const Point2 b = field.Map(mo - at);
                    w.QueueMark(b.x, b.y);
                    lastVertex = pr.end;
                }
                // Closes the last run in the same order as a gap does, since no further primitive
                // will do it.
                w.QueueDelay(tm.laserOff);
                w.QueueListCommand(Jcz::List_PointPower, 0);
                w.QueueDelay(tm.end);
            } else {
                Point2 mo(-1000000.0f, -1000000.0f);
                for (int j = s; j < primCount; ++j) {
                    const Prim &pr = prims[j];
                    if (pr.start != lastVertex) {
                        const Point2 p = verts[pr.start].pos;
                        if (p != mo) {
                            // The end delay belongs to marks already made in this pass, so the
                            // first jump goes without it.
                            if (j != s)
                                w.QueueDelay(tm.end);
                            jump(p, true);
                        }
                    }
                    mo = verts[pr.end].pos;
                    // The mark written here, as in the varying pass: the hot loops of most jobs.
                    const Point2 b = field.Map(mo - at);
                    w.QueueMark(b.x, b.y);
                    lastVertex = pr.end;
                }
                w.QueueDelay(tm.end);
            }
        }
    }

    if (laserType != 1 && oscillatorOpenedHere && oscillatorOnDemand)
        w.QueueListCommand(Jcz::List_Oscillator, 0);
    // With a rotary the list ends where the last mark ended, with no parking move.
    if (!options.rotaryOn) {
        // An empty plan has applied no layer, so the parking jump needs its speed and delay from
        // the device defaults.
        if (shapeCount == 0) {
            w.QueueJumpSpeed(defaultJumpSpeed);
            const int word = defaultMaxJumpDelay / 10;
            // The cache holds words of 10 microseconds, so the default is divided before the
            // comparison: 200 is compared as 20.
            if (word != w.CachedJumpDelay()) {
                w.SetCachedJumpDelay(word);
                w.QueueListCommand(Jcz::List_JumpDelay, quint16(std::clamp(word, 0, 0xFFFF)));
            }
        }
        // The same place where a plan point equal to the origin would land.
        const Point2 park = fieldTransform.Map(Point2(0, 0));
        w.QueueJump(park.x, park.y, true);
    }
    // Must stay the last call, as it pads the open packet and flags it as the end of the list.
    w.FinishList();
}
