// The job gate's framing, and the output transforms of print and cut and the rotary mirror.
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/JobGate_p.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "geometry/vector/HullBuilder.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>
#include <vector>

using namespace JobGateDetail;

// --- print and cut, rotary mirror ---

XForm JobGate::AlignmentTransform(const Point2 &d1, const Point2 &d2, const Point2 &m1,
                                  const Point2 &m2, const Point2 &offset, bool scale)
{
    // Lays the segment d1-d2 onto m1-m2: the turn is the difference of their directions, the scale
    // the ratio of their lengths. With d1 (0,0), d2 (10,0), m1 (5,5), m2 (5,25) and scaling on,
    // the turn is 90 degrees and the scale 2, so d2 goes to (0,20) + (5,5) = (5,25). Without
    // scaling d1 still lands on m1, but d2 reaches m2 only if the lengths agree.
    const Point2 d = d2 - d1, m = m2 - m1;
    auto length = [](const Point2 &v) {
        // Squared in double to keep float rounding out of the ratio. Lengths below about 3e-6
        // count as zero.
        const double sq = double(v.x) * v.x + double(v.y) * v.y;
        return sq < 1e-11 ? 0.0 : std::sqrt(sq);
    };
    double s = 1.0;
    if (scale) {
        const double ld = length(d);
        // When d1 and d2 coincide there is no ratio to form. The scale becomes 0 instead of
        // dividing by zero, and every point then maps to m1 plus the offset.
        s = ld > 0.0 ? length(m) / ld : 0.0;
    }
    // The difference can lie outside -pi to pi. That does no harm, because it is used only through
    // its cosine and sine.
    const double turn = std::atan2(double(m.y), double(m.x)) - std::atan2(double(d.y), double(d.x));
    const double c = std::cos(turn) * s, sn = std::sin(turn) * s;
    // p' = R S (p - d1) + m1 + offset, with x' = c x - s y, y' = s x + c y.
    XForm xf(float(c), float(sn), float(-sn), float(c), 0.0f, 0.0f);
    // The shift can't be given to the constructor, as it depends on the finished rotation and
    // scale: -d1 is turned and scaled first, with dx and dy still 0, and m1 and the offset are
    // added after that.
    const Point2 moved = xf.MapVector(Point2(-d1.x, -d1.y));
    xf.dx = moved.x + m1.x + offset.x;
    xf.dy = moved.y + m1.y + offset.y;
    return xf;
}

// Flips y within the work height and leaves x alone: with a height of 300, y 50 becomes 250.
// Applied twice it gives back the original point.
XForm JobGate::RotaryMirrorTransform(float workHeight)
{
    return XForm(1.0f, 0.0f, 0.0f, -1.0f, 0.0f, workHeight);
}

// --- framing ---

void JobGate::FramePower(float &power, bool &fire, const FrameControls &controls) const
{
    fire = false;
    // The fire settings apply only when the device allows them and the caller asked for no power.
    // A power other than 0 passes through unchanged, with fire left off.
    if (DeviceBool(device, "LaserFire_Enable", false) && power == 0.0f) {
        // Power and fire are decided separately: the option or the shift key raises the power,
        // while fire follows its own switch. So fire can be on with the power still 0.
        if (controls.frameWithFire || controls.shiftHeld)
            power = controls.firePower;
        fire = controls.fireOn;
    }
}

// Tries to hand the frame over to the continuous framing callback. True means it was taken over
// and the caller must not send a frame of its own. The protocol is used unchecked, so callers test
// it first.
bool JobGate::FramesContinuously(const JobOptions &options, float speed, float power, bool fire,
                                 const QVector<Point2> &path)
{
    // Without its dialog the device frames once.
    if (!continuousFrame || !protocol->SupportsContinuousFrame()
        || !DeviceBool(device, "ContinuousFrame", false))
        return false;
    // Set before the callback runs, so code called from there already finds the new outcome.
    lastFrame = FrameOutcome::Continuous;
    continuousFrame(options, speed, power, fire, path);
    return true;
}

// Two rectangles are needed: placement gives the anchor and the job options, frameRect is the path
// the head follows. They can differ, since FrameCurrentJob collects them in separate passes.
bool JobGate::FrameJob(const Rect2 &placement, const Rect2 &frameRect, float speed, float power,
                       bool keepFire, const FrameControls &controls)
{
    if (!protocol)
        return false;
    const Point2 anchor = startFrom == AbsoluteCoords ? Point2() : JobAnchor(placement);
    JobOptions options;
    FillJobOptions(options, anchor, 0.0f, placement);
    // A speed of zero or less means none was asked for. The jog speed is tried next, and 50 is the
    // last resort, so the device is never given a speed of zero.
    if (speed <= 0.0f)
        speed = controls.jogSpeed;
    if (speed <= 0.0f)
        speed = 50.0f;
    bool fire = false;
    FramePower(power, fire, controls);
    const auto corners = Rect2::Corners(frameRect);
    // top-left, top-right, bottom-right, bottom-left
    if (FramesContinuously(options, speed, power, fire || keepFire,
                           {corners[3], corners[2], corners[1], corners[0]}))
        return true;
    const bool sent = protocol->Frame(frameRect, options, speed, power, fire || keepFire, false);
    lastFrame = sent ? FrameOutcome::Sent : FrameOutcome::Refused;
    // Once raised it stays raised: a later refused frame changes lastFrame but doesn't clear this.
    frameSent |= sent;
    return sent;
}

// The counterpart of FrameJob for a list of points instead of a rectangle. It takes no speed or
// power from the caller, so both come from the controls.
bool JobGate::FrameOutline(const QVector<Point2> &points, const Rect2 &placement,
                           const FrameControls &controls)
{
    if (!protocol)
        return false;
    const Point2 anchor = startFrom == AbsoluteCoords ? Point2() : JobAnchor(placement);
    JobOptions options;
    FillJobOptions(options, anchor, 0.0f, placement);
    const float speed = controls.jogSpeed > 0.0f ? controls.jogSpeed : 50.0f;
    // Starts at 0 because FramePower leaves any other value alone.
    float power = 0.0f;
    bool fire = false;
    FramePower(power, fire, controls);
    if (FramesContinuously(options, speed, power, fire, points))
        return true;
    const bool sent = protocol->ShowTightFrame(points, options, speed, power, fire, false);
    lastFrame = sent ? FrameOutcome::Sent : FrameOutcome::Refused;
    frameSent |= sent;
    return sent;
}

bool JobGate::FrameCurrentJob(const FrameControls &controls)
{
    // Cleared first, so that a return before anything is sent leaves None and not the outcome of
    // an earlier frame.
    lastFrame = FrameOutcome::None;
    // Stays on for both passes, so they measure the same text, and is switched off before the
    // first return. A return added in between would leave it on.
    SetVariableTextOutput(true);
    const bool discard = DiscardsOutOfBounds();
    Rect2 placement, frame;
    // Both passes always run; the flag selects what is measured, true for the placement and false
    // for the frame. Either can come back empty without the other.
    const bool anyPlacement = CollectOutputShapes(placement, true, discard);
    const bool anyFrame = CollectOutputShapes(frame, false, discard);
    SetVariableTextOutput(false);
    if (anyPlacement && anyFrame)
        return FrameJob(placement, frame, 0.0f, 0.0f, false, controls);
    // An empty or missing project ends without a message. The messages below are for a project
    // that has shapes of which none can be framed.
    if (!anyPlacement && (!project || project->ShapeCount() == 0))
        return false;
    if (cutSelected)
        Tell(QCoreApplication::translate("MainWindow", "Nothing Selected"),
             QCoreApplication::translate("MainWindow", "You have 'Cut Selected Graphics' enabled, but have not selected anything."));
    else
        Tell(QCoreApplication::translate("MainWindow", "No Layers set to Output"), QCoreApplication::translate("MainWindow", "You have no layers in your project set to output."));
    return false;
}

bool JobGate::FrameCurrentOutline(const FrameControls &controls)
{
    lastFrame = FrameOutcome::None;
    if (!protocol || !project)
        return false;
    SetVariableTextOutput(true);
    const bool discard = DiscardsOutOfBounds();
    HullBuilder hull;
    hull.output = outputTransform;
    // Line-based devices follow curves closely; the others get a coarser hull.
    const float selectedTolerance =
        (prefs ? prefs->OutputTolerance : 0.05f) * (protocol->IsGCodeProtocol() ? 1.0f : 4.0f);
    Rect2 placement;
    bool taken = false;
    // When no placement is found the method ends in false without a message; the ones below are
    // for a placement that exists but gives the hull nothing.
    if (CollectOutputShapes(placement, true, discard)) {
        if (cutSelected) {
            // This check also protects AddSelectionToHull, which uses the selection without
            // testing it.
            if (!selection || selection->IsEmpty())
                Tell(QCoreApplication::translate("MainWindow", "Nothing Selected"),
                     QCoreApplication::translate("MainWindow", "You have 'Cut Selected Graphics' enabled, but have not selected anything."));
            else
                taken = AddSelectionToHull(hull, selectedTolerance);
        } else {
            taken = AddOutputToHull(hull, discard);
            if (!taken)
                Tell(QCoreApplication::translate("MainWindow", "No Layers set to Output"),
                     discard ? QCoreApplication::translate("MainWindow", "You have no layers in your project set to output\nor all "
                                  "shapes are crossing or outside the workspace boundary.")
                             : QCoreApplication::translate("MainWindow", "You have no layers in your project set to output."));
        }
    }
    // Compute runs only if shapes were added, and while variable text is still switched on. A hull
    // of fewer than two points has no path to follow and is not sent.
    const bool computed = taken && hull.Compute() && hull.hull.size() >= 2;
    SetVariableTextOutput(false);
    return computed && FrameOutline(hull.hull, placement, controls); // mapped by hull.output
}

// Guide lines are left out, and the result tells whether anything else was found. Layer settings
// are not looked at here, unlike in AddOutputToHull. Without preferences the caller's tolerance is
// 0.05 for G-code devices and 0.05 * 4 = 0.2 for others.
bool JobGate::AddSelectionToHull(HullBuilder &hull, float tolerance) const
{
    bool taken = false;
    QVector<ArrayShape *> arrays;
    for (Shape *s : selection->Shapes()) {
        if (IsGuideLine(s))
            continue;
        hull.AddShape(s, tolerance);
        taken = true;
        // Several selected copies can share one array; it is noted once so that its outline is not
        // added again for each of them.
        if (s->arrayUser && !arrays.contains(s->arrayUser))
            arrays.append(s->arrayUser);
    }
    // A selected copy outlines its whole array.
    for (ArrayShape *a : arrays)
        hull.AddShape(a, tolerance);
    return taken;
}

bool JobGate::AddOutputToHull(HullBuilder &hull, bool discard) const
{
    const Rect2 work{0.0f, 0.0f, workSize.x, workSize.y};
    bool taken = false;
    // Owns the shapes that TakeGeneratedShapes gives up and frees them on return. The caller runs
    // Compute after that, so the hull must not depend on these shapes still existing.
    std::vector<std::unique_ptr<Shape>> copies;
    ShapeTreeIterator it(project->shapes);
    for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
        if (s->IsGroup())
            continue;
        // An ordinary shape is its own single part; an array is replaced by the copies it
        // generates, so each copy is tested on its own.
        std::vector<Shape *> parts{s};
        if (s->IsArray()) {
            parts = static_cast<ArrayShape *>(s)->TakeGeneratedShapes();
            for (Shape *c : parts)
                copies.emplace_back(c);
        }
        for (Shape *c : parts) {
            const CutSetting *layer = c->cutSetting;
            // A shape without a layer is taken. One with a layer needs its frame switch on and
            // must also be output or a tool layer, so an output layer with frame off adds nothing
            // to the outline.
            if (IsGuideLine(c) || (layer && !(layer->frame && (layer->doOutput || layer->IsTool()))))
                continue;
            const Rect2 &b = c->Bounds();
            if (discard && !Rect2::ContainsPoint(work, Point2(b.x, b.y)))
                continue;
            // The tolerance is fixed here; the one derived from the preferences is used for
            // selections only.
            hull.AddShape(c, 0.5f);
            taken = true;
        }
    }
    return taken;
}
