// G-code job text from the job's output paths: header comments, scripts, the dialect's
// preamble and ending, and the body walked shape by shape, pass by pass.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"

#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "geometry/raster/JobThumbnail.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>

// The output drawn one pixel per millimetre of the machine's bed, as a PNG in Base64.
void Protocol_GCode::AppendSnapMakerThumbnail(const QVector<PathShape *> &shapes,
                                              QByteArray &out) const
{
    if (!profile)
        return;
    const int w = int(profile->Width), h = int(profile->Height);
    // The size is multiplied in 64 bits, so a huge bed cannot overflow the test. Beds without an
    // area or above 67108864 pixels get no thumbnail.
    if (w <= 0 || h <= 0 || qint64(w) * h > qint64(1) << 26)
        return;
    JobThumbnail thumbnail;
    thumbnail.SetSize(w, h);
    thumbnail.SetShapes(std::vector<Shape *>(shapes.begin(), shapes.end()));
    thumbnail.Render(true, false);
    QByteArray png;
    QBuffer buffer(&png);
    // Nothing has been appended yet, so a failed encoding leaves the header without a thumbnail
    // line but otherwise whole.
    if (!buffer.open(QIODevice::WriteOnly) || !thumbnail.Image().save(&buffer, "PNG")
        || png.isEmpty())
        return;
    out += ";thumbnail: data:image/png;base64,";
    out += png.toBase64();
    out += '\n';
}

bool Protocol_GCode::GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                                  bool)
{
    if (!plan)
        return false;
    BuildJobFromShapes(PlanPaths(plan), options, out);
    return true;
}

// Keeps the plan's order and drops null and non-path entries. The resume index in the job options
// counts in this filtered list, not in the plan's output. The pointers still refer to the plan's
// shapes, so the plan must outlive the list.
QVector<PathShape *> Protocol_GCode::PlanPaths(const CutPlan *plan)
{
    QVector<PathShape *> paths;
    paths.reserve(int(plan->output.size()));
    for (Shape *shape : plan->output)
        if (shape && shape->Type() == Shape::Type_Path)
            paths.append(static_cast<PathShape *>(shape));
    return paths;
}

Rect2 Protocol_GCode::PathBounds(const QVector<PathShape *> &shapes)
{
    Rect2 bounds;
    // The first shape seeds the box; uniting it with a default rectangle could stretch the bounds
    // to a place where nothing is drawn. An empty list returns the default rectangle.
    bool any = false;
    for (PathShape *s : shapes) {
        const Rect2 &b = s->Bounds();
        if (any)
            Rect2::Unite(bounds, b);
        else
            bounds = b;
        any = true;
    }
    return bounds;
}

void Protocol_GCode::SetRotaryFromOptions(const JobOptions &options)
{
    if (options.rotaryOn) {
        rotaryOn = true;
        // An axis index outside the known letters falls back to Y.
        rotaryLetter = options.rotaryAxis >= 0 && options.rotaryAxis < axisLetters.size()
            ? axisLetters.at(options.rotaryAxis) : 'Y';
        rotaryCircumference = options.rotaryDiameter * 3.1415927f;
        // Axis units per millimetre of surface: 360 per turn on a 50 mm diameter gives 360 /
        // 157.08, about 2.29, so 10 mm of Y becomes about 22.9 units. The diameter must be above
        // zero.
        rotaryScale = options.rotarySteps / rotaryCircumference;
    } else {
        rotaryOn = false;
        rotaryLetter = 'Y';
        rotaryScale = 1.0f;
    }
}

const char *OriginModeText(int mode)
{
    switch (mode) {
    case 0: return "current position";
    case 1: return "user origin";
    case 2: return "absolute coords";
    default: return "origin type unset (error)";
    }
}

namespace {


// The tolerance is absolute and serves for ratios as well as distances.
bool Agrees(double a, double b) { return std::fabs(a - b) <= 0.002; }

// Whether v is a whole multiple g (1 to 4) of unit: both axes give the same ratio.
int WholeRatio(const Point2 &v, const Point2 &unit)
{
    // The ratio is taken from an axis on which unit moves, so unit must not be zero on both;
    // AddToCluster ensures this by ignoring tiny steps before it stores or compares one.
    const double g = unit.x != 0.0f ? double(v.x) / unit.x : double(v.y) / unit.y;
    if (unit.x != 0.0f && unit.y != 0.0f && !Agrees(g, double(v.y) / unit.y))
        return 0;
    // Catches a move on an axis where unit stands still: against unit (0.1, 0), the step (0.3, 0)
    // gives 3 but (0.3, 0.1) gives 0. A step in the opposite direction has a negative ratio and is
    // refused below.
    if (!Agrees(unit.x * g, v.x) || !Agrees(unit.y * g, v.y))
        return 0;
    const double r = std::round(g);
    return Agrees(g, r) && r >= 1.0 && r <= 4.0 ? int(r) : 0;
}

} // namespace

// Packs consecutive steps along one direction into equal units with one power value each. False
// means the step does not fit and the cluster is unchanged: the caller must write it out, set
// count to 0 and add the step again. values needs room for clusterSize entries.
bool AddToCluster(int &count, float *values, Point2 &unit, const Point2 &newPoint,
                  const Point2 &previousPoint, float power, int clusterSize)
{
    const Point2 d = newPoint - previousPoint;
    // Steps shorter than about 0.0003 are accepted without a value of their own.
    if (double(d.x) * d.x + double(d.y) * d.y < 1e-7)
        return true;
    if (count == 0) {
        values[0] = power;
        count = 1;
        unit = d;
        return true;
    }
    if (count >= clusterSize)
        return false;
    // The new step is finer than the unit, so the unit must be a whole multiple of it. Each stored
    // value is then repeated to match the finer unit: powers 30, 60 at unit 0.2 followed by a step
    // of 0.1 become 30, 30, 60, 60 plus the new power, at unit 0.1.
    if (std::fabs(unit.x) > std::fabs(d.x) || std::fabs(unit.y) > std::fabs(d.y)) {
        const int g = WholeRatio(unit, d);
        if (g == 1) {
            values[count++] = power;
            return true;
        }
        if (g < 2 || count * g + 1 > clusterSize)
            return false;
        // Works from the last value down, because the spread-out copies would otherwise overwrite
        // values not yet read.
        for (int i = count - 1; i >= 0; --i)
            for (int k = 0; k < g; ++k)
                values[i * g + k] = values[i];
        count *= g;
        values[count++] = power;
        unit = d;
        return true;
    }
    // A longer step in the same direction is split into units of equal power: 0.3 at power 50 on a
    // unit of 0.1 adds three values of 50. More than four units, or a turn, starts a new cluster.
    const int g = WholeRatio(d, unit);
    if (g < 1 || count + g > clusterSize)
        return false;
    for (int k = 0; k < g; ++k)
        values[count++] = power;
    return true;
}

// Prepares what both the fixed and the template-driven writers need before any text: cluster size,
// rotary scaling, origin and bounds. It must run before the body, whose moves read the rotary
// fields.
Protocol_GCode::JobStart Protocol_GCode::BeginJobText(const QVector<PathShape *> &shapes,
                                                      const JobOptions &options, QByteArray &out)
{
    if (clustering && thread)
        clusterSize = thread->clusterSize;
    out.reserve(out.size() + (1 << 20));
    SetRotaryFromOptions(options);
    JobStart start;
    start.originX = options.originX;
    start.originY = options.originY;
    // Positions are written as point minus origin, so lowering the origin moves the output by plus
    // the offset: with origin 0 and offset 2, a point at 10 is written as 12.
    if (profile && profile->EnableProcessOffset) {
        start.originX -= profile->ProcessOffsetX;
        start.originY -= profile->ProcessOffsetY;
    }
    start.bounds = PathBounds(shapes);
    start.bx = start.bounds.x;
    start.by = start.bounds.y;
    // A job from the current position shows its bounds relative to the origin; the other modes
    // show them in document coordinates.
    if (options.startFrom == 0) {
        start.bx -= start.originX;
        start.by -= start.originY;
    }
    return start;
}

void Protocol_GCode::AppendBounds(const JobStart &start, QByteArray &out)
{
    out += 'X';
    AppendNumber(start.bx, 2, out);
    out += " Y";
    AppendNumber(start.by, 2, out);
    out += " to X";
    AppendNumber(start.bx + start.bounds.width, 2, out);
    out += " Y";
    AppendNumber(start.by + start.bounds.height, 2, out);
}

void Protocol_GCode::BuildJobFromShapes(const QVector<PathShape *> &shapes,
                                        const JobOptions &options, QByteArray &out)
{
    const JobStart start = BeginJobText(shapes, options, out);
    const float originX = start.originX, originY = start.originY;
    const Rect2 &bounds = start.bounds;
    const float bx = start.bx, by = start.by;
    const int mode = options.startFrom;
    // The buffer may already hold text, and the line count must cover this job alone.
    const int textStart = out.size();
    int countMark = -1; // where the text's line count goes
    if (GetName() == QLatin1String("SnapMaker")) {
        out += ";Header Start\n;header_type: laser\n;file_total_lines:";
        // Kept as an index rather than a pointer, since the buffer can move while the job grows.
        // The number is inserted there once the whole text exists.
        countMark = out.size();
        const struct { const char *key; float value; } rows[] = {
            {"\n;max_x(mm): ", bx + bounds.width}, {"\n;max_y(mm): ", by + bounds.height},
            {"\n;max_z(mm): ", 0.0f}, {"\n;min_x(mm): ", bx}, {"\n;min_y(mm): ", by},
            {"\n;min_z(mm): ", 0.0f}};
        for (const auto &r : rows) {
            out += r.key;
            AppendNumber(r.value, 2, out);
        }
        out += '\n';
        AppendSnapMakerThumbnail(shapes, out);
        out += ";Header End\n";
    }
    out += "; ";
    out += (QCoreApplication::applicationName() + QLatin1Char(' ')
            + QCoreApplication::applicationVersion()).toUtf8();
    out += "\n; ";
    out += GetName().toUtf8();
    out += " device profile, ";
    out += OriginModeText(mode);
    out += "\n; Bounds: ";
    AppendBounds(start, out);
    out += '\n';
    QString script;
    // The script is copied as it is, ahead of the preamble, so the modes the body relies on are
    // set after it.
    if (profile && profile->GetString("StartGCode", script) && !script.isEmpty()) {
        out += "\n;USER START SCRIPT\n";
        out += script.toUtf8();
        out += "\n;USER START SCRIPT\n\n";
    }
    if (GetName() == QLatin1String("iVorta")) {
        out += "M101 P";
        countMark = out.size();
        out += '\n';
    }
    WriteJobPreamble(nullptr, mode, out);
    WriteJobBody(shapes, options, originX, originY, out);
    WriteJobEnding(nullptr, mode, out);
    script.clear();
    if (profile && profile->GetString("EndGCode", script) && !script.isEmpty()) {
        out += "\n;USER END SCRIPT\n";
        out += script.toUtf8();
        out += "\n;USER END SCRIPT\n";
    }
    // The end-of-program word comes after the user's end script, so that the script is still part
    // of the program.
    if (EndsCommandsWithM2())
        out += "M2\n";
    if (countMark >= 0) {
        const int lines = int(std::count(out.constBegin() + textStart, out.constEnd(), '\n'));
        QByteArray count = QByteArray::number(lines);
        // The inserted number must count its own line feeds too: it has none.
        out.insert(countMark, count);
    }
}

void Protocol_GCode::WriteComment(const QByteArray &text, QByteArray &out)
{
    out += "; ";
    out += text;
    out += '\n';
}

void Protocol_GCode::LeaveCutMotion(QByteArray &out)
{
    // Acts after a cut motion alone. The G0 also ends the modal cut, and motionKind is updated so
    // that the next cut announces itself again.
    if (motionKind == 1) {
        if (variablePowerMode == 0)
            out += GetLaserCommand(false, true);
        out += "G0\n";
        motionKind = 0;
    }
}

void Protocol_GCode::WriteDwell(float ms, QByteArray &out)
{
    // A dwell during a cut would burn a spot, so the cut motion ends first.
    LeaveCutMotion(out);
    out += "G4 P";
    // 250 ms is written as 250 or as 0.25, depending on the dialect's unit.
    if (DwellInMilliseconds())
        AppendNumber(ms, 0, out);
    else
        AppendNumber(ms / 1000.0f, 4, out);
    out += '\n';
}

// Walks the shapes in order. Each one gets its layer text, the travel to its first point, the Z
// move, the start delay, its passes, the end delay and the Z return. The actual words come from
// the virtual writers, so a dialect changes the text without changing this order. The preamble
// must already have set relativeMode.
void Protocol_GCode::WriteJobBody(const QVector<PathShape *> &shapes, const JobOptions &options,
                                  float originX, float originY, QByteArray &out)
{
    layerForcesConstantPower = false;
    currentX = currentY = 0.0;
    currentZ = startZ;
    bool enableZ = false, relativeZOnly = DefaultRelativeZOnly(), negZ = false;
    if (profile) {
        profile->GetBool("EnableZ", enableZ);
        profile->GetBool("RelativeZOnly", relativeZOnly);
        profile->GetBool("NegativeZ", negZ);
    }
    // A job written in increments cannot hold absolute Z heights, whatever the profile says.
    if (relativeMode)
        relativeZOnly = true;
    relativeZ = relativeZOnly;
    if (!relativeZOnly)
        currentZ = -10000.0;
    originOffsetX = originX;
    originOffsetY = originY;
    originOffsetZ = float(currentZ);
    // No speed, power or motion counts as written yet; a motionKind of -1 matches neither rapid
    // nor cut, so the first move states its own.
    lastFeed = lastPower = -1.0f;
    motionKind = -1;
    const float zSign = negZ ? -1.0f : 1.0f;
    const bool zMoves = SupportsZAxis() && enableZ;
    const CutSetting *previous = nullptr;
    bool previousConstant = false;
    const CutSetting *lastPassLayer = nullptr;
    int lastPass = -1;

    for (int si = 0; si < shapes.size(); ++si) {
        // Skipped shapes do not touch the layer state, so the shape being resumed still gets its
        // layer comment and air assist command.
        if (options.resume && si < options.resumeShape)
            continue;
        PathShape *path = shapes[si];
        const CutSetting *cs = path ? path->cutSetting : nullptr;
        if (!path || !cs || path->prims.isEmpty()) {
            qCDebug(lcKerfXpert) << "Hit a non-PathShape entry in the group??";
            continue;
        }
        const SubLayer sub = cs->PrimaryCopy();
        // Compared with the shape before, so a run of shapes on one layer gets this text once, and
        // returning to a layer later writes it again.
        if (cs != previous) {
            QByteArray line = cs->TypeName().toUtf8();
            line += " @ ";
            AppendNumber(sub.speed * SpeedUnitScale, coordDecimals, line);
            line += ' ';
            line += SpeedUnitLabel.toUtf8();
            line += ", ";
            AppendNumber(sub.maxPower, 1, line);
            line += "% power";
            WriteComment(line, out);
            out += GetLayerAirAssistCommand(sub);
            previous = cs;
        }
        out += ShapeLeadText(sub.forceConstantPower);
        currentSpeed = sub.speed;
        const bool image = cs->IsImage();
        // Only grayscale images burn from the minimum power upwards. The power of a vertex is
        // floor + span * out.x: with minimum 10, maximum 60 and a power scale of 1, a value of 0.5
        // gives 35; without a floor it gives 30.
        const float floor = image && cs->ditherMode == Dither_Grayscale ? sub.minPower : 0.0f;
        const float span = path->powerScale * (sub.maxPower - floor);
        const bool hasCut = cs->HasCut();
        const float startDelay = hasCut ? sub.startDelay : 0.0f;
        const float endDelay = hasCut ? sub.endDelay : 0.0f;
        const auto &prims = path->prims;
        const auto &verts = path->verts;
        const int count = prims.size();
        // Forced, so that the position is written even if the head is already there. The Z move
        // and the start delay below then happen at the shape's first point.
        WriteMove(0, verts[prims[0].start].pos, out, false, 0.0f, true);
        if (variablePowerMode == 1) {
            layerForcesConstantPower = sub.forceConstantPower;
            // The laser command is repeated only when this shape differs from the last one in its
            // constant-power setting.
            if (layerForcesConstantPower != previousConstant)
                out += GetLaserCommand(true, true);
            previousConstant = layerForcesConstantPower;
        }
        if (zMoves)
            WriteZMove((options.zStart - sub.zOffset) * zSign, out);
        if (startDelay > 0.0f) {
            if (sub.enableCutThroughStart && SupportsCutThrough())
                WritePierce(sub.throughPower, startDelay, out);
            else
                WriteDwell(startDelay, out);
        }
        const bool closed = path->UpdateClosed();
        // Open shapes are cut back and forth, which saves the travel back to the start between
        // passes. A closed shape ends where it begins and keeps its direction.
        const bool alternate = sub.numPasses >= 2 && !closed;
        const bool scan = image || cs->HasScan();
        Point2 reached = verts[prims[0].start].pos;
        // A cut between two vertices, with a rapid to the first when the head is elsewhere.
        auto CutSpan = [&](const Vert &from, const Vert &to) {
            if (!SamePoint(from.pos, reached)) {
                currentPower = floor;
                WriteMove(0, from.pos, out, false, 0.0f, false);
            }
            currentPower = floor + span * to.out.x;
            WriteMove(1, to.pos, out, false, 0.0f, false);
            reached = to.pos;
        };
        for (int t = 0; t < sub.numPasses; ++t) {
            if (options.resume && si == options.resumeShape && t < options.resumePass)
                continue;
            // Written when the layer or the pass number changes. Single-pass shapes on one layer
            // share one text, while two shapes of two passes each produce four, since all passes
            // of a shape are finished before the next shape.
            if (cs != lastPassLayer || t != lastPass) {
                QByteArray line = "Layer " + cs->name.toUtf8();
                if (sub.numPasses > 1) {
                    line += " Pass ";
                    line += QByteArray::number(t + 1);
                    line += " of ";
                    line += QByteArray::number(sub.numPasses);
                }
                WriteComment(line, out);
                WriteLayerStart(cs, out);
                lastPassLayer = cs;
                lastPass = t;
            }
            // Each pass goes zPerPass further: zStart 5, zOffset 1 and zPerPass 0.5 give 4 for the
            // first pass and 3.5 for the second, negated with NegativeZ.
            if (zMoves)
                WriteZMove((options.zStart - sub.zOffset - float(t) * sub.zPerPass) * zSign, out);
            // The primitives already done count for the resumed pass alone; later passes of the
            // same shape are complete.
            const int first = options.resume && si == options.resumeShape && t == options.resumePass
                ? options.resumePrimitives : 0;
            if (scan) {
                WriteScanPass(path, first, floor, span, reached, out);
                continue;
            }
            if (alternate && (t & 1)) {
                // A reversed pass runs from the last primitive, so the finished ones are at the
                // end of the list: with 10 primitives and 3 done it starts at index 6.
                for (int k = count - first - 1; k >= 0; --k) {
                    CutSpan(verts[prims[k].end], verts[prims[k].start]);
                }
            } else {
                for (int k = first; k < count; ++k) {
                    CutSpan(verts[prims[k].start], verts[prims[k].end]);
                }
            }
            // After the last pass a closed shape is cut on past its start. With an overcut of 3
            // and sides of 2, the first side is cut again in full and the second up to half. The
            // index wraps, so an overcut longer than the outline goes round again.
            if (t == sub.numPasses - 1 && sub.overcut > 0.0f && closed) {
                float left = sub.overcut;
                for (int k = 0; left > 0.0f; k = (k + 1) % count) {
                    const Vert &s = verts[prims[k].start];
                    const Vert &e = verts[prims[k].end];
                    if (!SamePoint(s.pos, reached)) {
                        currentPower = floor;
                        WriteMove(0, s.pos, out, false, 0.0f, false);
                        reached = s.pos;
                    }
                    const float len = Point2::Length(e.pos - reached);
                    currentPower = floor + span * e.out.x;
                    if (len >= left) {
                        const float f = len > 0.0f ? left / len : 0.0f;
                        const Point2 end = Point2::Lerp(reached, e.pos, f);
                        WriteMove(1, end, out, false, 0.0f, false);
                        reached = end;
                        break;
                    }
                    WriteMove(1, e.pos, out, false, 0.0f, false);
                    reached = e.pos;
                    left -= len;
                    // A shape whose primitives have no length would never use up the overcut; this
                    // ends the loop after the last primitive.
                    if (len <= 0.0f && k == count - 1)
                        break;
                }
            }
        }
        if (endDelay > 0.0f) {
            if (sub.enableCutThroughEnd && SupportsCutThrough())
                WritePierce(sub.throughPower, endDelay, out);
            else
                WriteDwell(endDelay, out);
        }
        // Without optimizeZ the head returns to the start height after each shape; with it, just
        // after the last one, and not even then for dialects that omit that return.
        if (zMoves && (!optimizeZ || (si == shapes.size() - 1 && !OmitsLastZReturn())))
            WriteZMove(options.zStart * zSign, out);
    }
    if (variablePowerMode == 0)
        out += GetLaserCommand(false, true);
    out += GetAirAssistCommand(false);
    layerForcesConstantPower = false;
}

void Protocol_GCode::WriteScanPass(PathShape *path, int first, float floor, float span,
                                   Point2 &reached, QByteArray &out)
{
    if (!relativeMode)
        out += "G91\n";
    const CutSetting *cs = path->cutSetting;
    // Only images not drawn with the pen are clustered; other scans go segment by segment. Either
    // way the absolute mode has to be restored before leaving.
    if (clustering && cs && cs->IsImage() && !cs->usePen) {
        WriteClusteredScan(path, first, floor, span, reached, out);
        if (!relativeMode)
            out += "G90\n";
        return;
    }
    WriteScanSegments(path, first, floor, span, reached, out);
    if (!relativeMode)
        out += "G90\n";
}

// Burns each primitive and fills the gap before it with a blank move. reached is shared with the
// caller, so a gap is recognised across passes as well.
void Protocol_GCode::WriteScanSegments(PathShape *path, int first, float floor, float span,
                                       Point2 &reached, QByteArray &out)
{
    const auto &prims = path->prims;
    const auto &verts = path->verts;
    bool afterMarker = false;
    for (int k = first; k < prims.size(); ++k) {
        const Vert &s = verts[prims[k].start];
        const Vert &e = verts[prims[k].end];
        // A primitive without length burns nothing and serves as a travel point. The blank leading
        // to it, and the next blank after it, may be rapids through g0ForOverscan even when
        // ordinary gaps are not.
        const bool marker = SamePoint(s.pos, e.pos);
        if (!SamePoint(s.pos, reached)) {
            currentPower = floor;
            bool rapid = skipWhiteAtRapid;
            if (marker || afterMarker)
                rapid = g0ForOverscan || skipWhiteAtRapid;
            WriteScanMove(false, s.pos, out, rapid);
            afterMarker = marker;
        }
        currentPower = floor + span * e.out.x;
        WriteScanMove(true, e.pos, out, false);
        reached = e.pos;
    }
}

void Protocol_GCode::WriteClusteredScan(PathShape *path, int first, float floor, float span,
                                        Point2 &reached, QByteArray &out)
{
    const auto &prims = path->prims;
    const auto &verts = path->verts;
    // The limit matches the fixed array below, whatever size the streaming thread asks for.
    const int size = qBound(1, clusterSize, 16);
    float values[16];
    int count = 0;
    Point2 unit(0.0f, 0.0f);
    // Steps are measured from the position last written, brought back to document coordinates,
    // because that is where the increments start.
    Point2 end(float(originOffsetX + currentX), float(originOffsetY + currentY));
    auto flush = [&] {
        if (count > 0)
            WriteClusteredScanMove(true, end, count, values, out, false);
        count = 0;
    };
    auto add = [&](const Point2 &to, float power) {
        // After the flush the cluster is empty, so the second attempt is accepted. end moves on
        // afterwards, since the flush must still write up to the old point.
        if (!AddToCluster(count, values, unit, to, end, power, size)) {
            flush();
            AddToCluster(count, values, unit, to, end, power, size);
        }
        end = to;
    };
    bool afterMarker = false;
    for (int k = first; k < prims.size(); ++k) {
        const Vert &s = verts[prims[k].start];
        const Vert &e = verts[prims[k].end];
        const bool marker = SamePoint(s.pos, e.pos);
        if (!SamePoint(s.pos, reached)) {
            currentPower = floor;
            if (marker) {
                // Burns still waiting in the cluster come before this travel and have to be
                // written first; end is then set to the point the travel reached.
                flush();
                WriteScanMove(false, s.pos, out, g0ForOverscan);
                end = s.pos;
            } else if (afterMarker && g0ForOverscan) {
                flush();
                WriteScanMove(false, s.pos, out, true);
                end = s.pos;
            } else {
                add(s.pos, 0.0f); // blank: not even the floor power
            }
            afterMarker = marker;
        }
        currentPower = floor + span * e.out.x;
        add(e.pos, currentPower);
        reached = e.pos;
    }
    // The last cluster has no following step to push it out.
    flush();
}
