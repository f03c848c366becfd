#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/JobOptions.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/DspJobCommon.h"
#include "laser/dsp/DspNumbers.h"

#include <algorithm>
#include <cstdlib>

namespace {

void Bytes(QByteArray &out, std::initializer_list<quint8> bytes)
{
    for (quint8 b : bytes)
        out.append(char(b));
}

constexpr int kBodyStart = 17; // the C5 00 00 after the product tag
constexpr int kPreamble = 20;

} // namespace

bool Protocol_Topwisdom::GenerateCuts(CutPlan *plan, const JobOptions &options,
                                      QByteArray &out, bool forFile)
{
    if (!plan)
        return true;
    const int start = out.size();
    QByteArray job;
    Bytes(job, {0xE2, 0, 0, 0, 0, 0, 0xE2, 0x01});
    job.append("KrfXpert", 8);
    Bytes(job, {0x00, 0xC5, 0x00, 0x00});
    originX = options.originX;
    originY = options.originY;
    if (profile && profile->EnableProcessOffset) {
        originX -= profile->ProcessOffsetX;
        originY -= profile->ProcessOffsetY;
    }
    originUmX = DspRound(originX * 1000.0f);
    originUmY = DspRound(originY * 1000.0f);
    jobBounds = DspJob::OutputBounds(plan);
    jobBounds.x -= originX;
    jobBounds.y -= originY;
    WriteJobHeader(plan, options, job);
    BuildJob(plan, options, job);
    quint8 c = 0xEF;
    if (job.size() > kPreamble)
        for (int i = kBodyStart; i < job.size(); ++i)
            c ^= quint8(job[i]);
    Bytes(job, {0xE3, 0x02, quint8(c >> 7), quint8(c & 0x7F)});
    QByteArray length;
    PutNumber5Wide(length, job.size() - kPreamble);
    job.replace(1, 5, length);
    if (forFile)
        XorAll(job, keyByte);
    out.append(job);
    Q_UNUSED(start);
    return true;
}

void Protocol_Topwisdom::WriteJobHeader(CutPlan *, const JobOptions &options, QByteArray &out)
{
    const qint32 X = DspRound(1000.0f * jobBounds.x), Y = DspRound(1000.0f * jobBounds.y);
    const qint32 W = DspRound(1000.0f * jobBounds.width);
    const qint32 H = DspRound(1000.0f * jobBounds.height);
    const bool mx = options.mirrorX, my = options.mirrorY;
    auto axis = [&](quint8 which, qint32 v) {
        Bytes(out, {0xE3, 0x01, which, 0x02});
        PutNumber5Wide(out, v);
    };
    axis(0x00, mx ? W : -W);
    axis(0x01, my ? H : -H);
    axis(0x00, mx ? -W : W);
    axis(0x01, my ? -H : H);
    out.append(QByteArray(9, '\0'));
    Bytes(out, {0xE3, 0x03, 0x00, 0x00});
    Bytes(out, {0xE0, 0x12, 0x00, 0x22, 0x0E});
    out.append(QByteArray(19, '\0'));
    out.append(char(0x0E));
    out.append(QByteArray(38, '\0'));
    Bytes(out, {0xDD, 0x00, 0x00});
    switch (options.startFrom) {
    case 0: Bytes(out, {0xD1, 0x12}); break;
    case 1: Bytes(out, {0xD1, 0x11}); break;
    case 2: Bytes(out, {0xD1, 0x19}); break;
    default: break;
    }
    Bytes(out, {0xD1, 0x00});
    Bytes(out, {0xE0, 0x05});
    out.append(QByteArray(10, '\0'));
    Bytes(out, {0xE0, 0x0C});
    out.append(QByteArray(5, '\0'));
    Bytes(out, {0xE0, 0x0E, 0x00});
    Bytes(out, {0xE0, 0x04, 0x00, 0x01, 0x00, 0x01});
    PutNumber5Wide(out, W);
    PutNumber5Wide(out, H);
    const qint32 edges[4] = {X, X + W, Y, Y + H};
    for (int i = 0; i < 4; ++i) {
        Bytes(out, {0xE0, quint8(0x06 + i)});
        PutNumber5Wide(out, edges[i]);
    }
    Bytes(out, {0xE0, 0x0A, quint8((my ? 0 : 2) + (mx ? 0 : 1))});
    Bytes(out, {0xE0, 0x0B, quint8(options.alignH + 3 * options.alignV)});
}

void Protocol_Topwisdom::WriteMove(bool cut, const Point2 &p, QByteArray &out)
{
    const qint32 X = DspRound(p.x * 1000.0f) - originUmX;
    const qint32 Y = DspRound(p.y * 1000.0f) - originUmY;
    const qint32 dx = X - currentX, dy = Y - currentY;
    if (dx == 0 && dy == 0)
        return;
    if (cut && std::abs(dx) < 8000 && std::abs(dy) < 8000) {
        if (dx != 0 && dy != 0) {
            Bytes(out, {0xA1});
            PutNumber2Pair(out, dx, dy);
        } else if (dy == 0) {
            Bytes(out, {0xA2});
            PutNumber2(out, dx);
        } else {
            Bytes(out, {0xA3});
            PutNumber2(out, dy);
        }
    } else {
        Bytes(out, {quint8(cut ? 0xA0 : 0x80)});
        PutNumber5Wide(out, X);
        PutNumber5Wide(out, Y);
    }
    currentX = X;
    currentY = Y;
}

void Protocol_Topwisdom::WriteTravel(const Point2 &p, QByteArray &out)
{
    WriteMove(false, p, out);
}

void Protocol_Topwisdom::BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out)
{
    currentX = currentY = -100000;
    const CutSetting *previous = nullptr;
    bool previousClone = false, previousRaster = false, anyBlock = false;
    float previousAngle = 0.0f;
    const int count = int(plan->output.size());
    for (int i = 0; i < count; ++i) {
        if (options.resume && i < options.resumeShape)
            continue;
        Shape *shape = plan->output[size_t(i)];
        if (!shape)
            continue;
        if (shape->Type() != Shape::Type_Path) {
            DspJob::JobPath(shape); // logs the skip
            continue;
        }
        auto *path = static_cast<PathShape *>(shape);
        const CutSetting *s = path->cutSetting;
        if (!s || s->subLayers.empty())
            continue;
        const SubLayer &m = s->Primary();
        const bool clone = DspJob::IsClone(s);
        const bool raster = path->isFillShape();
        if (!anyBlock || s != previous || clone != previousClone
            || path->scanAngle != previousAngle || raster != previousRaster) {
            if (anyBlock)
                Bytes(out, {0xE0, 0x00});
            anyBlock = true;
            previous = s;
            previousClone = clone;
            previousAngle = path->scanAngle;
            previousRaster = raster;
            Bytes(out, {0xCD, 0x01, quint8(DspJob::ScanMode(s, path->scanAngle, true))});
            const auto &list = plan->cutSettings;
            const auto it = std::find(list.begin(), list.end(), s);
            const qint8 index = it == list.end() ? qint8(-1) : qint8(it - list.begin());
            Bytes(out, {0xE0, 0x11});
            PutNumber2(out, index);
            const QColor colour = s->layer ? s->layer->color : QColor(Qt::black);
            PutNumber2(out, colour.blue() / 4);
            PutNumber2(out, colour.green() / 4);
            PutNumber2(out, colour.red() / 4);
            Bytes(out, {0xC5, 0x02});
            PutNumber5Wide(out, DspRound(m.speed * 1000.0f));
            Bytes(out, {0xC5, 0x04, 0x00, 0x00, 0x18, 0x35, 0x00});
            Bytes(out, {0xC0, 0x01});
            PutPower(out, m.minPower);
            Bytes(out, {0xC0, 0x02});
            PutPower(out, m.maxPower);
            Bytes(out, {0xC0, 0x08, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00, 0xC0, 0x04,
                        quint8((m.runBlower ? 1 : 0) + (m.autoBlower ? 2 : 0)), 0x00,
                        0xC0, 0x05, 0x00, 0x00, 0xC0, 0x06, 0x00, 0x00, 0xC0, 0x09, 0x00, 0x00});
        }
        const auto &prims = path->prims;
        const auto &verts = path->verts;
        if (prims.isEmpty() || verts.isEmpty())
            continue;
        const bool variable = raster && DspJob::HasVariablePower(path);
        lastRasterPower = -1;
        bool haveLast = false;
        Point2 last;
        for (int k = 0; k < m.numPasses; ++k) {
            int from = 0;
            if (options.resume && i == options.resumeShape) {
                if (k < options.resumePass)
                    continue;
                if (k == options.resumePass)
                    from = std::max(0, options.resumePrimitives);
            }
            for (int j = from; j < prims.size(); ++j) {
                const Vert &a = verts[prims[j].start];
                const Vert &b = verts[prims[j].end];
                if (!haveLast || !(a.pos == last)) {
                    WriteTravel(a.pos, out);
                    if (!raster || (j == 0 && k == 0))
                        Bytes(out, {0x82, 0x00, 0x00});
                }
                if (variable && !(a.pos == b.pos)) {
                    const qint32 v = DspRound(DspJob::PowerScale(b) * 16383.0f);
                    if (quint16(v) != quint16(lastRasterPower)) {
                        Bytes(out, {0xC1});
                        PutNumber2(out, v);
                        Bytes(out, {0xC2});
                        PutNumber2(out, v);
                        lastRasterPower = v;
                    }
                }
                WriteMove(true, b.pos, out);
                last = b.pos;
                haveLast = true;
            }
        }
        if (m.overcut > 0.0f && path->IsClosed()) {
            Point2 at = haveLast ? last : verts[prims[0].start].pos;
            for (const DspJob::OvercutStep &step : DspJob::Overcut(path, m.overcut, at)) {
                if (step.travel)
                    WriteTravel(step.start, out);
                WriteMove(true, step.end, out);
            }
        }
    }
    Bytes(out, {0xE0, 0x00, 0xD0});
}
