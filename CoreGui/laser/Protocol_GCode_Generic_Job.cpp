// The template-driven G-code device: job text, its move writers and framing.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode_Generic.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"

#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// A coordinate closer than this to the tracked one counts as unchanged: EmitMove, EmitScanMove and
// the absolute branch of EmitZMove write nothing for it. EmitScanMove also compares feed speeds
// with it.
constexpr float kStep = 0.0025f;

} // namespace

// An axis not set since the last reset reads as 0, so the first increment after a reset is
// measured from the job origin.
float Protocol_GCode_Generic::Tracked(int id) const
{
    const TemplateVar &v = jobVars.vars[id];
    return v.set ? v.value : 0.0f;
}

void Protocol_GCode_Generic::WriteComment(const QByteArray &text, QByteArray &out)
{
    out += CommentLine(QString::fromUtf8(text));
}

void Protocol_GCode_Generic::WriteLayerStart(const CutSetting *layer, QByteArray &out)
{
    bool qPulse = false;
    if (profile)
        profile->GetBool("EnableQPulse", qPulse);
    // Both variables are set before op_start is rendered, so that a template using them gets this
    // layer's values.
    if (qPulse && layer) {
        const SubLayer sub = layer->PrimaryCopy();
        jobVars.Set(TemplateVarSet::QPulse, sub.QPulseWidth);
        jobVars.Set(TemplateVarSet::Freq, float(sub.frequency));
    }
    out += Render("op_start", jobVars);
}

// Turns a document point into a coordinate from the origin offsets, puts position, power and speed
// into jobVars and renders move_cut for kind 1, else move_rapid. In relative mode X, Y and Z hold
// increments while the block is rendered and the absolute position again afterwards.
void Protocol_GCode_Generic::EmitMove(int kind, const Point2 &p, QByteArray &out, bool hasZ,
                                      float z, bool force)
{
    using V = TemplateVarSet;
    TemplateVar &X = jobVars.vars[V::X], &Y = jobVars.vars[V::Y], &Z = jobVars.vars[V::Z];
    float dx = p.x - originOffsetX, dy = p.y - originOffsetY, dz = z - originOffsetZ;
    // An unforced move to the tracked point leaves before any state changes, so it neither
    // switches the tool nor alters motionKind.
    if (!force && X.set && Y.set && std::fabs(dx - X.value) < kStep
        && std::fabs(dy - Y.value) < kStep && (!hasZ || (Z.set && std::fabs(dz - Z.value) < kStep)))
        return;
    const float tx = Tracked(V::X), ty = Tracked(V::Y), tz = Tracked(V::Z);
    if (relativeMode) {
        dx -= tx;
        dy -= ty;
        dz -= tz;
        if (!force && std::fabs(dx) < kStep && std::fabs(dy) < kStep
            && (!hasZ || std::fabs(dz) < kStep))
            return;
    }
    // Power is set ahead of the tool block, so that a tool_on template carrying the power gets the
    // new value: 40 % with an sScale of 1000 gives 400.
    if (kind == 1)
        jobVars.Set(V::Power, currentPower / 100.0f * sScale);
    // A tool block is written when the motion changes between rapid and cut, or when the move is
    // forced. With toolStateAutomatic none is written here; WriteJobPreamble puts one tool_on
    // before the moves instead.
    if (!toolStateAutomatic) {
        if (kind == 1 && (motionKind != 1 || force))
            out += Render("tool_on", jobVars);
        else if (kind == 0 && (motionKind != 0 || force))
            out += Render("tool_off", jobVars);
    }
    const char *block = kind == 1 ? "move_cut" : "move_rapid";
    motionKind = kind;

    // An axis that moves is written rounded as it will be read back; one that does not
    // keeps its value.
    auto axis = [&](TemplateVar &v, int id, float &d, float scale) {
        const bool moves = relativeMode ? std::fabs(d) >= kStep
                                        : (!v.set || std::fabs(v.value - d) >= kStep);
        if (moves || force) {
            // The rounded value is what gets tracked, so rounding errors do not add up over
            // relative moves. With three decimals, targets 1.23456 and 2.46912 give increments
            // 1.235 and 1.234, ending at 2.469; rounding each step on its own would end at 2.470.
            d = engine.RoundValue(d * scale, false) / scale;
            relativeMode ? jobVars.Force(id, d) : jobVars.Set(id, d);
        } else {
            d = relativeMode ? 0.0f : v.value;
        }
    };
    const float xBefore = dx;
    axis(X, V::X, dx, 1.0f);
    const bool xMoved = dx != 0.0f || !relativeMode;
    // With an A rotary the Y distance is written through the Rotary variable, in axis units. dy is
    // then worked back from the rounded axis value, so that Y goes on being tracked as a distance
    // on the surface.
    if (rotaryLetter == 'A') {
        TemplateVar &R = jobVars.vars[V::Rotary];
        const bool moves = relativeMode ? std::fabs(dy) >= kStep
                                        : (!Y.set || std::fabs(Y.value - dy) >= kStep);
        if (moves || force) {
            const float r = engine.RoundValue(dy * rotaryScale, false);
            relativeMode ? jobVars.Force(V::Rotary, r) : jobVars.Set(V::Rotary, r);
            dy = r / rotaryScale;
        } else {
            dy = relativeMode ? 0.0f : (R.set ? R.value / rotaryScale : Y.value);
        }
        if (!relativeMode)
            jobVars.Set(V::Y, dy);
    } else {
        axis(Y, V::Y, dy, rotaryScale);
    }
    if (hasZ)
        axis(Z, V::Z, dz, 1.0f);

    if (kind == 1) {
        float speed = currentSpeed;
        if (rotaryOn && rotaryLetter == 'A') {
            double u = xMoved ? double(relativeMode ? dx : std::round(xBefore * 100.0f) / 100.0f - tx) : 0.0;
            const double v = double(relativeMode ? dy : dy - ty) * rotaryScale;
            // The feed is corrected so that the beam crosses the surface at currentSpeed. v is in
            // degrees, hence the division by 360. Turning 90 degrees on a 200 mm circumference
            // covers 50 mm; at speed 25 that takes 2 s, so the feed becomes 45 degrees per second.
            // If X moves as well, the feed is the X distance over the same time: 30 mm along X and
            // 40 mm around is also 50 mm, giving 15.
            const double length = std::sqrt(u * u + std::pow(v * rotaryCircumference / 360.0, 2));
            if (v != 0.0)
                speed = float((u != 0.0 ? std::fabs(u) : std::fabs(v))
                              / std::max(0.000001, length / double(currentSpeed)));
        }
        const TemplateVar &S = jobVars.vars[V::Speed];
        if (!S.set || std::fabs(S.value - speed) > 0.01f || force)
            jobVars.Set(V::Speed, speed);
    }
    out += Render(block, jobVars);

    // Replaces the increments left by a relative move with the position reached: an increment of 2
    // from 10 is stored as 12. Tracked and the next call's skip test depend on this.
    auto track = [&](int id, float value) {
        TemplateVar &v = jobVars.vars[id];
        v.value = value;
        v.set = true;
        if (relativeMode) {
            v.lastValue = value;
            v.lastValid = true;
        }
    };
    track(V::X, relativeMode ? dx + tx : dx);
    track(V::Y, relativeMode ? dy + ty : dy);
    if (hasZ)
        track(V::Z, relativeMode ? dz + tz : dz);
}

// Writes increments whatever relativeMode says, so the controller must already be in G91 and the
// engine in incremental mode; WriteScanPass sees to both.
void Protocol_GCode_Generic::EmitScanMove(int kind, const Point2 &p, QByteArray &out,
                                          bool travelAsRapid, bool raster)
{
    using V = TemplateVarSet;
    const TemplateVar &X = jobVars.vars[V::X], &Y = jobVars.vars[V::Y];
    const float ax = p.x - originOffsetX, ay = p.y - originOffsetY;
    if (X.set && Y.set && std::fabs(ax - X.value) < kStep && std::fabs(ay - Y.value) < kStep)
        return;
    const float tx = Tracked(V::X), ty = Tracked(V::Y);
    float dx = ax - tx, dy = ay - ty;
    if (std::fabs(dx) < kStep && std::fabs(dy) < kStep)
        return;
    const bool cut = kind == 1 || !travelAsRapid;
    // Speed and power go in before the tool block, which may carry the power itself: a
    // "tool on" without its power could fire at full.
    if (cut) {
        // A blank longer than 1 mm on either axis may run at rapidSpeed while staying a feed move.
        // With currentSpeed 100 and rapidSpeed 300, a 5 mm blank is written at 300 and the next
        // burn sets 100 again; a 0.5 mm blank stays at 100.
        const bool fastWhite = kind == 0 && (std::fabs(dx) > 1.0f || std::fabs(dy) > 1.0f)
            && skipWhite && rapidSpeed > currentSpeed;
        const TemplateVar &S = jobVars.vars[V::Speed];
        if (!(S.set && std::fabs(S.value - currentSpeed) < kStep) && !fastWhite)
            jobVars.Set(V::Speed, currentSpeed);
        if (kind == 1) {
            jobVars.Set(V::Power, currentPower / 100.0f * sScale);
        } else {
            // A blank written as a feed move gets zero power, not the floor power the caller left
            // in currentPower. motionKind stays 1, so no tool block is needed between it and the
            // next burn.
            jobVars.Set(V::Power, 0.0f);
            if (fastWhite && rapidSpeed > jobVars.vars[V::Speed].value)
                jobVars.Set(V::Speed, rapidSpeed);
        }
    }
    const char *block;
    if (cut) {
        if (!variableLaserPower && motionKind != 1)
            out += Render("tool_on", jobVars);
        block = raster ? "raster" : "move_cut";
        motionKind = 1;
    } else {
        if (!variableLaserPower && motionKind != 0)
            out += Render("tool_off", jobVars);
        block = "move_rapid";
        motionKind = 0;
    }
    // An axis that moves less than kStep is left out and its tracked position does not advance, so
    // the remainder is carried over. If Y creeps by 0.001 per segment while X runs, nothing is
    // written for Y until the third segment, when the difference reaches 0.003.
    if (std::fabs(dx) >= kStep) {
        dx = engine.RoundValue(dx, false);
        jobVars.Force(V::X, dx);
    } else {
        dx = 0.0f;
    }
    if (std::fabs(dy) >= kStep) {
        const float r = engine.RoundValue(dy * rotaryScale, false);
        dy = r / rotaryScale;
        jobVars.Force(rotaryLetter == 'A' ? V::Rotary : V::Y, rotaryLetter == 'A' ? r : dy);
    } else {
        dy = 0.0f;
    }
    out += Render(block, jobVars);
    for (auto [id, value] : {std::pair<int, float>{V::X, tx + dx}, {V::Y, ty + dy}}) {
        TemplateVar &v = jobVars.vars[id];
        v.value = v.lastValue = value;
        v.set = v.lastValid = true;
    }
}

// Wraps the pass in G91 and G90 when the job itself is absolute; a relative job is in G91 already
// and gets neither. The Mode variable follows these hand-written words so that templates agree
// with the controller.
void Protocol_GCode_Generic::WriteScanPass(PathShape *path, int first, float floor, float span,
                                           Point2 &reached, QByteArray &out)
{
    if (!relativeMode) {
        out += "G91\n";
        jobVars.Set(TemplateVarSet::Mode, 0);
    }
    // Set before the segments are walked, because WriteScanMove reads it to choose between the
    // raster and move_cut blocks.
    scanIsRaster = path->cutSetting && path->cutSetting->IsImage();
    engine.incrementalPositions = true;
    WriteScanSegments(path, first, floor, span, reached, out);
    engine.incrementalPositions = false;
    if (!relativeMode) {
        out += "G90\n";
        jobVars.Set(TemplateVarSet::Mode, 1);
    }
}

void Protocol_GCode_Generic::EmitZMove(float z, QByteArray &out)
{
    using V = TemplateVarSet;
    // The Z letter belongs to the rotary here, so a focus move would turn the workpiece.
    if (rotaryLetter == 'Z')
        return;
    const TemplateVar &Z = jobVars.vars[V::Z];
    const float tz = Tracked(V::Z);
    float inc = 0.0f;
    if (relativeZ) {
        // Increments are in steps of 0.01, and a smaller difference is kept for later: from 1.0 a
        // move to 1.004 writes nothing, and a following one to 1.008 writes 0.01. The tracked Z
        // advances by the rounded increment, not to the requested height.
        inc = std::round((z - tz) * 100.0f) / 100.0f;
        if (inc == 0.0f)
            return;
        if (!relativeMode) {
            out += "G91\n";
            jobVars.Set(V::Mode, 0);
        }
    } else if (Z.set && std::fabs(z - Z.value) < kStep) {
        return;
    }
    // In this power mode the beam is switched off before the head travels along Z, unless the last
    // motion was already a rapid.
    if (variablePowerMode == 0 && motionKind != 0)
        out += GetLaserCommand(false, true);
    motionKind = 0;
    relativeZ ? jobVars.Force(V::Z, inc) : jobVars.Set(V::Z, z);
    out += Render("move_rapid", jobVars);
    if (relativeZ) {
        TemplateVar &v = jobVars.vars[V::Z];
        v.value = tz + inc;
        v.set = true;
        if (!relativeMode) {
            out += "G90\n";
            jobVars.Set(V::Mode, 1);
        }
    }
}

void Protocol_GCode_Generic::EmitPierce(float power, float ms, QByteArray &out)
{
    ResetTemplateVars(commandVars);
    commandVars.Set(TemplateVarSet::Power, power / 100.0f * sScale);
    jobVars.Set(TemplateVarSet::Dwell, dwellMs ? ms : ms / 1000.0f);
    out += Render("fire_on", commandVars);
}

void Protocol_GCode_Generic::EmitDwell(float ms, QByteArray &out)
{
    // Ends a cut first, so that the head does not stand still with the beam burning. The wait is
    // then given in the controller's unit: 500 ms is 500 or 0.5.
    LeaveCutMotion(out);
    jobVars.Set(TemplateVarSet::Dwell, dwellMs ? ms : ms / 1000.0f);
    out += Render("dwell", jobVars);
}

// Leaves the controller and relativeMode in step for the body: modes 0 and 1 run in increments,
// mode 2 in absolute coordinates. Another mode writes no distance word and counts as absolute.
void Protocol_GCode_Generic::WriteJobPreamble(CutPlan *, int mode, QByteArray &out)
{
    out += "G00 G17 G40 ";
    AppendUnitsLine(out);
    motionKind = 0;
    relativeMode = false;
    if (mode == 0) {
        out += "G91";
        jobVars.Set(TemplateVarSet::Mode, 0);
        relativeMode = true;
    } else if (mode == 1) {
        out += "G90\n";
        // The reset makes X and Y count as unset, so that the travel to the user origin is written
        // in full. It has to happen under G90, before the switch to increments.
        ResetTemplateVars(jobVars);
        jobVars.Set(TemplateVarSet::X, userOriginX);
        jobVars.Set(TemplateVarSet::Y, userOriginY);
        out += Render("move_rapid", jobVars);
        out += "G91";
        jobVars.Set(TemplateVarSet::Mode, 0);
        relativeMode = true;
    } else if (mode == 2) {
        out += "G90";
        jobVars.Set(TemplateVarSet::Mode, 1);
    }
    if (mode >= 0 && mode <= 2)
        out += '\n';
    if (toolStateAutomatic)
        out += Render("tool_on", jobVars);
}

void Protocol_GCode_Generic::WriteJobEnding(CutPlan *, int mode, QByteArray &out)
{
    out += GetFinishCommands(mode);
}

// Modes 1 and 2 end in G90, with an optional travel to the finish position. Mode 0 returns before
// that and stays in increments; mode 2 also skips the Z return.
QByteArray Protocol_GCode_Generic::GetFinishCommands(int mode)
{
    using V = TemplateVarSet;
    QByteArray out;
    if (variableLaserPower)
        out += GetLaserCommand(false, true);
    bool enableZ = false;
    if (profile && SupportsZAxis())
        profile->GetBool("EnableZ", enableZ);
    if (mode != 2) {
        if (enableZ)
            EmitZMove(0.0f, out);
        if (mode == 0) {
            out += CommentLine(QStringLiteral("return to starting pos"));
            // The tracked position is the net travel since the start, so its negative leads back
            // there: after ending at 30, 12 without a rotary the increments are -30, -12.
            const float x = -Tracked(V::X), y = -Tracked(V::Y) * rotaryScale;
            if (relativeMode) {
                jobVars.Force(V::X, x);
                jobVars.Force(V::Y, y);
            } else {
                jobVars.Set(V::X, x);
                jobVars.Set(V::Y, y);
            }
            out += Render("move_rapid", jobVars);
            return out;
        }
        if (mode != 1)
            return out;
    }
    out += "G90\n";
    jobVars.Set(V::Mode, 1);
    if (returnToFinish) {
        out += CommentLine(QStringLiteral("return to user-defined finish pos"));
        jobVars.Set(V::X, finishX);
        jobVars.Set(V::Y, finishY);
        out += Render("move_rapid", jobVars);
    }
    return out;
}

bool Protocol_GCode_Generic::GenerateCuts(CutPlan *plan, const JobOptions &options,
                                          QByteArray &out, bool)
{
    if (!plan)
        return false;
    ResetTemplateVars(jobVars);
    const QVector<PathShape *> paths = PlanPaths(plan);
    const JobStart start = BeginJobText(paths, options, out);
    const float originX = start.originX, originY = start.originY;
    const int mode = options.startFrom;
    out += CommentLine(QCoreApplication::applicationName() + QLatin1Char(' ')
                       + QCoreApplication::applicationVersion());
    out += CommentLine(GetName() + QStringLiteral(" device profile, ") + QLatin1String(OriginModeText(mode)));
    QByteArray b = "Bounds: ";
    AppendBounds(start, b);
    out += CommentLine(QString::fromUtf8(b));

    // Rendering goes to a separate buffer first, so a block that fails or is empty leaves no
    // markers in the job.
    auto script = [&](const char *block, const char *marker) {
        QByteArray text;
        if (engine.Render(QLatin1String(block), text, jobVars, false) && !text.isEmpty()) {
            out += '\n';
            out += CommentLine(QLatin1String(marker));
            out += text;
            out += '\n';
            out += CommentLine(QLatin1String(marker));
        }
    };
    // The user's script comes before the preamble, so the units and distance mode the job relies
    // on are written after anything the script changes.
    script("start_user", "USER START SCRIPT");
    WriteJobPreamble(plan, mode, out);
    // In mode 1 the preamble has left the user origin in X and Y. That must not count as the job's
    // position, which is tracked from the job origin, so the variables start afresh and Mode is
    // set again.
    ResetTemplateVars(jobVars);
    jobVars.Set(TemplateVarSet::Mode, relativeMode ? 0 : 1);
    // The head starts at the start Z: no Z word until a Z move, which could otherwise
    // drive an axis the job never meant to touch.
    TemplateVar &z = jobVars.vars[TemplateVarSet::Z];
    z.value = z.lastValue = startZ;
    z.set = z.lastValid = true;
    WriteJobBody(paths, options, originX, originY, out);
    WriteJobEnding(plan, mode, out);
    script("end_user", "USER END SCRIPT");
    out += Render("end_cmd", jobVars);
    return true;
}

bool Protocol_GCode_Generic::Frame(const Rect2 &b, const JobOptions &options, float speed,
                                   float power, bool keepLaserOn, bool wait)
{
    // The first corner is not repeated: ShowTightFrame closes the loop itself.
    const QVector<Point2> corners = {{b.x, b.y}, {b.x + b.width, b.y},
                                     {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
    return ShowTightFrame(corners, options, speed, power, keepLaserOn, wait);
}

// Traces the outline once, starting at the point nearest the head, and sends the text as a
// command. It uses the same jobVars, offsets, speed, power and rotary fields as job writing, so
// the two must not overlap.
bool Protocol_GCode_Generic::ShowTightFrame(const QVector<Point2> &outline,
                                            const JobOptions &options, float speed, float power,
                                            bool keepLaserOn, bool)
{
    if (!CanSend() || outline.size() < 2)
        return false;
    ResetTemplateVars(jobVars);
    ResetTemplateVars(commandVars);
    QVector<Point2> points = outline;
    // The loop below returns to its start by itself, so a repeated closing point would add a move
    // of no length.
    if (points.size() > 2 && SamePoint(points.first(), points.last()))
        points.removeLast();
    float hx = 0.0f, hy = 0.0f, hz = 0.0f, hu = 0.0f;
    if (!GetPosition(hx, hy, hz, hu))
        hx = hy = 0.0f;
    SetRotaryFromOptions(options);
    QByteArray out = "G00 G17 G40 ";
    AppendUnitsLine(out);
    motionKind = 0;
    relativeMode = false;
    const int mode = options.startFrom;
    if (mode == 2) {
        out += "G90\n";
        commandVars.Set(TemplateVarSet::Mode, 1);
        jobVars.Set(TemplateVarSet::Mode, 1);
    } else {
        out += "G91\n";
        commandVars.Set(TemplateVarSet::Mode, 0);
        jobVars.Set(TemplateVarSet::Mode, 0);
        relativeMode = true;
    }
    currentSpeed = speed;
    currentPower = power;
    Point2 reference(0.0f, 0.0f), search(hx, hy);
    if (mode == 0) {
        reference = search = Point2(options.originX, options.originY);
    } else if (mode == 1) {
        // The document point that lies under the head. With the head at 50, the user origin at 20
        // and the job origin at 100 it is 130, so increments from the head draw the frame around
        // the user origin.
        reference = search = Point2(hx + options.originX - userOriginX, hy + options.originY - userOriginY);
    }
    originOffsetX = reference.x;
    originOffsetY = reference.y;
    originOffsetZ = 0.0f;
    int start = 0;
    float best = -1.0f;
    for (int i = 0; i < points.size(); ++i) {
        const float d = Point2::Length(points[i] - search);
        if (best < 0.0f || d < best) {
            best = d;
            start = i;
        }
    }
    // One move must be forced so that its words are written in full: the approach or, if the head
    // already stands on the start point, the first side.
    bool forceFirst = true;
    if (Point2::Length(points[start] - (mode == 2 ? Point2(hx, hy) : reference)) > 0.001f) {
        EmitMove(0, points[start], out, false, 0.0f, true);
        forceFirst = false;
    }
    if (power > 0.0f) {
        jobVars.Set(TemplateVarSet::Power, power / 100.0f * sScale);
        out += Render("tool_on", jobVars);
    }
    // Runs from the point after the start round to the start itself: four points starting at index
    // 2 give 3, 0, 1, 2.
    for (int n = 1; n <= points.size(); ++n) {
        EmitMove(1, points[(start + n) % points.size()], out, false, 0.0f, forceFirst);
        forceFirst = false;
    }
    if (power > 0.0f && !keepLaserOn) {
        out += GetFireOffCommand();
        // Some flavours' fire-off (Marlin's "M67") leaves a beam switched by the tool block
        // burning: the tool goes off too.
        out += GetLaserCommand(false, true);
    }
    // A relative frame puts the head back where it stood, so that repeating it or starting the job
    // uses the same reference.
    if (mode != 2)
        EmitMove(0, reference, out, false, 0.0f, false);
    if (power > 0.0f && !keepLaserOn)
        out += "G0";
    out += '\n';
    motionKind = 0;
    out += "G90\n";
    commandVars.Set(TemplateVarSet::Mode, 1);
    out += Render("end_cmd", commandVars);
    // The rotary and relative settings belong to this frame alone; later moves from the same
    // object must not inherit them.
    relativeMode = false;
    rotaryOn = false;
    rotaryLetter = 'Y';
    rotaryScale = 1.0f;
    return SendJob(out, false, true) == 0;
}
