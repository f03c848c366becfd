/*
 * Turns a cut plan into the sequence of layer blocks and moves that an encoder writes through its
 * callbacks. WalkJob goes through the output shapes, using OutputPath to skip unusable ones and
 * LayerChange to see when a new block is due. WalkPath then expands one path into passes, with
 * PassStart finding the resume point and Overcut adding the extra length at the end. The plan's
 * coordinates are millimetres; XorFamilyFrame and AppendXorFamilyMove deal in whole micrometres.
 */
#include "laser/dsp/DspJobCommon.h"

#include "CoreGui/laser/JobOptions.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/DspNumbers.h"
#include "core/geometry/DebugFlag.h"

#include <QByteArray>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace DspJob {

Rect2 OutputBounds(CutPlan *plan)
{
    Rect2 bounds;
    bool first = true;
    for (Shape *s : plan->output) {
        if (!s)
            continue;
        // The first shape replaces the default rectangle instead of being united with it, which
        // would pull the origin into the bounds.
        if (first)
            bounds = s->Bounds();
        else
            Rect2::Unite(bounds, s->Bounds());
        first = false;
    }
    return bounds;
}

// Settings are matched by pointer, not by content. When nothing matches, bounds is left untouched.
bool SettingBounds(CutPlan *plan, const CutSetting *setting, Rect2 &bounds)
{
    bool found = false;
    for (Shape *s : plan->output) {
        if (!s || s->cutSetting != setting)
            continue;
        if (!found)
            bounds = s->Bounds();
        else
            Rect2::Unite(bounds, s->Bounds());
        found = true;
    }
    return found;
}

bool IsClone(const CutSetting *setting)
{
    return setting && setting->subLayerNumber >= 1;
}

// Corrects by one turn at most, so the input has to lie within about a turn and a half of zero:
// 270 gives -90 and -180 gives 180, but 900 gives only 540.
float NormalizeAngle(float a)
{
    if (a > 180.0f)
        a -= 360.0f;
    else if (a <= -180.0f)
        a += 360.0f;
    return a;
}

int ScanMode(const CutSetting *s, float angle, bool bidirFirst)
{
    if (!s || s->HasCut() || s->Primary().type == CutType_Offset)
        return 0;
    const bool bidir = s->Primary().bidir;
    // Picks the place within the pair. A bidirectional setting at 0 degrees gives 1 with
    // bidirFirst and 2 without; at 90 or -90 degrees it gives 3 or 4.
    const int pick = bidirFirst ? (bidir ? 0 : 1) : (bidir ? 1 : 0);
    const float a = NormalizeAngle(angle);
    constexpr float eps = 1e-5f;
    if (std::fabs(a) < eps || std::fabs(a - 180.0f) < eps)
        return 1 + pick;
    if (std::fabs(a - 90.0f) < eps || std::fabs(a + 90.0f) < eps)
        return 3 + pick;
    return 0;
}

float PowerScale(const Vert &vertex)
{
    return vertex.out.x;
}

bool HasVariablePower(const PathShape *path)
{
    for (const Vert &v : path->verts)
        if (PowerScale(v) != 1.0f)
            return true;
    return false;
}

namespace {

PathShape *WithSetting(Shape *shape)
{
    if (!shape)
        return nullptr;
    if (shape->Type() != Shape::Type_Path) {
        qCDebug(lcKerfXpert) << "hit a non-path shape during output";
        return nullptr;
    }
    auto *path = static_cast<PathShape *>(shape);
    // A setting without sublayers also rules the shape out.
    if (!path->cutSetting || path->cutSetting->subLayers.empty())
        return nullptr;
    return path;
}

} // namespace

PathShape *OutputPath(CutPlan *plan, int i, bool resume, int resumeShape)
{
    if (resume && i < resumeShape)
        return nullptr;
    return WithSetting(plan->output[size_t(i)]);
}

void WalkJob(CutPlan *plan, const JobOptions &options,
             const std::function<void(PathShape *path, bool first)> &layerBlock,
             const std::function<void(PathShape *path, int shape)> &pathMoves)
{
    LayerChange change;
    const int count = int(plan->output.size());
    for (int i = 0; i < count; ++i) {
        PathShape *path = OutputPath(plan, i, options.resume, options.resumeShape);
        if (!path)
            continue;
        // Read before Next, which sets any. After a resume the first usable shape thus counts as
        // first, whatever its index.
        const bool first = !change.any;
        if (change.Next(path))
            layerBlock(path, first);
        // Tested after the layer block, so a path with nothing to cut can still open a block that
        // the following shapes share.
        if (path->prims.isEmpty() || path->verts.isEmpty())
            continue;
        pathMoves(path, i);
    }
}

// Red 255, green 128, blue 0 gives 128 x 256 + 255 = 33023.
qint32 ColourNumber(const QColor &c)
{
    return qint32(c.blue()) * 65536 + c.green() * 256 + c.red();
}

void AppendColour565(QByteArray &out, QRgb c)
{
    // Each shift drops a channel's low bits along with the channels below it: 0xFF8040 gives 0x1F,
    // 0x20 and 0x08.
    out.append(char((c >> 19) & 0x1F));
    out.append(char((c >> 10) & 0x3F));
    out.append(char((c >> 3) & 0x1F));
}

void AppendBytes(QByteArray &out, std::initializer_list<quint8> bytes)
{
    for (quint8 b : bytes)
        out.append(char(b));
}

int AppendXorFamilyMove(QByteArray &out, bool cut, qint32 X, qint32 Y, qint32 &x, qint32 &y,
                        bool wide)
{
    const qint32 dx = X - x, dy = Y - y;
    if (dx == 0 && dy == 0)
        return 0;
    // The position moves on before anything is written, as the next relative cut is measured from
    // it. Callers must pass the same x and y for the whole stream.
    x = X;
    y = Y;
    // The limit is exclusive: a cut of exactly 8000 on an axis goes out as absolute. From (1000,
    // 2000) to (1500, 2000) the cut is A2 with 500.
    if (cut && std::abs(dx) < 8000 && std::abs(dy) < 8000) {
        if (dx != 0 && dy != 0) {
            out.append(char(0xA1));
            PutNumber2Pair(out, dx, dy);
        } else if (dy == 0) {
            out.append(char(0xA2));
            PutNumber2(out, dx);
        } else {
            out.append(char(0xA3));
            PutNumber2(out, dy);
        }
        return 2;
    }
    out.append(char(cut ? 0xA0 : 0x80));
    if (wide) {
        PutNumber5Wide(out, X);
        PutNumber5Wide(out, Y);
    } else {
        PutNumber5(out, X);
        PutNumber5(out, Y);
    }
    return cut ? 1 : 0;
}

// Remembers the shape only when something differs. The angle is compared exactly, and any makes
// the first call return true.
bool LayerChange::Next(const PathShape *path)
{
    const bool c = IsClone(path->cutSetting), r = path->isFillShape();
    if (any && path->cutSetting == setting && c == clone && r == raster && path->scanAngle == angle)
        return false;
    any = true;
    setting = path->cutSetting;
    clone = c;
    raster = r;
    angle = path->scanAngle;
    return true;
}

// Resuming at shape 4, pass 1, primitive 7: for shape 4, pass 0 gives -1, pass 1 gives 7 and pass
// 2 gives 0. Other shapes start at 0.
int PassStart(bool resume, int resumeShape, int resumePass, int resumePrimitives, int shape,
              int pass)
{
    if (!resume || shape != resumeShape)
        return 0;
    if (pass < resumePass)
        return -1;
    return pass == resumePass ? std::max(0, resumePrimitives) : 0;
}

JobFrame XorFamilyFrame(CutPlan *plan, float originX, float originY,
                        const DeviceProfile *profile)
{
    JobFrame f;
    f.originX = originX;
    f.originY = originY;
    // The offset must be taken off before the origin is rounded and the bounds are shifted, as
    // both build on it. Origin 10 with offset 2 gives 8, so bounds starting at 20 have X = 12000.
    if (profile && profile->EnableProcessOffset) {
        f.originX -= profile->ProcessOffsetX;
        f.originY -= profile->ProcessOffsetY;
    }
    f.originUmX = DspRound(f.originX * 1000.0f);
    f.originUmY = DspRound(f.originY * 1000.0f);
    f.bounds = OutputBounds(plan);
    f.bounds.x -= f.originX;
    f.bounds.y -= f.originY;
    f.X = DspRound(1000.0f * f.bounds.x);
    f.Y = DspRound(1000.0f * f.bounds.y);
    f.W = DspRound(1000.0f * f.bounds.width);
    f.H = DspRound(1000.0f * f.bounds.height);
    return f;
}

std::vector<OvercutStep> Overcut(const PathShape *path, float overcutMm, Point2 &at)
{
    std::vector<OvercutStep> steps;
    const int count = path->prims.size();
    // Counted in micrometres, like the lengths below. On a square with 10 mm sides, 12 mm of
    // overcut takes the whole first side, then ends 0.2 of the way along the second.
    float remaining = overcutMm * 1000.0f;
    float roundLength = 0.0f;
    for (int j = 0; count > 0 && remaining > 0.0f; j = (j + 1) % count) {
        const Prim &p = path->prims[j];
        OvercutStep step;
        step.start = path->verts[p.start].pos;
        step.travel = !(step.start == at);
        const Point2 end = path->verts[p.end].pos;
        const float length = Point2::Length(end - step.start) * 1000.0f;
        if (length > remaining) {
            step.end = Point2::Lerp(step.start, end, remaining / length);
            remaining = 0.0f;
        } else {
            step.end = end;
            remaining -= length;
        }
        steps.push_back(step);
        at = step.end;
        // A path of no length would go round for ever.
        roundLength += length;
        // Checked once a round, so single primitives of no length are passed over and only a round
        // without any length ends the loop.
        if (j == count - 1) {
            if (roundLength <= 0.0f)
                break;
            roundLength = 0.0f;
        }
    }
    return steps;
}

void WalkPath(PathShape *path, const SubLayer &m, const JobOptions &options, int shape,
              bool variable, const PathMoves &moves)
{
    const auto &prims = path->prims;
    const auto &verts = path->verts;
    // Kept across passes: when a closed path's next pass starts where the last one ended, no jump
    // is written.
    bool haveLast = false;
    Point2 last;
    for (int k = 0; k < m.numPasses; ++k) {
        const int from = PassStart(options.resume, options.resumeShape, options.resumePass,
                                   options.resumePrimitives, shape, k);
        if (from < 0)
            continue;
        for (int j = from; j < prims.size(); ++j) {
            const Vert &a = verts[prims[j].start];
            const Vert &b = verts[prims[j].end];
            if (!haveLast || !(a.pos == last))
                moves.jump(a, b, k, j);
            // The power is that of the end vertex. A primitive of no length gets no power change,
            // though its cut is still called.
            if (variable && !(a.pos == b.pos))
                moves.power(b);
            moves.cut(b.pos);
            last = b.pos;
            haveLast = true;
        }
    }
    if (m.overcut > 0.0f && path->IsClosed()) {
        Point2 at = haveLast ? last : verts[prims[0].start].pos;
        for (const OvercutStep &step : Overcut(path, m.overcut, at)) {
            if (step.travel)
                moves.overcutTravel(step.start);
            moves.cut(step.end);
        }
    }
}

} // namespace DspJob
