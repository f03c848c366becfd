#include "laser/dsp/Protocol_Ruida.h"

#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/DspJobCommon.h"
#include "laser/dsp/DspNumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using DspJob::AppendBytes;

namespace {

void Zeros(QByteArray &out, int n)
{
    out.append(QByteArray(n, '\0'));
}

// round(mm x 100) x 10: a coordinate in 10 um steps.
qint32 Steps10(float mm)
{
    return DspRound(mm * 100.0f) * 10;
}

void PowerOf(QByteArray &out, float percent, bool controllerDefault)
{
    PutPower(out, percent, controllerDefault);
}

} // namespace

bool Protocol_Ruida::GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                                  bool forFile)
{
    if (!plan)
        return true;
    const int start = out.size();
    currentX = currentY = currentZ = currentU = 0;
    laser2OffsetX = laser2OffsetY = 0.0f;
    laser2Shift = Point2(0.0f, 0.0f);
    originX = options.originX;
    originY = options.originY;
    zStart = options.zStart;
    feederFeedFirst = options.feederEnable && options.feedFirst;
    if (profile && GetLaserCount() > 1) {
        profile->GetBool("Laser2Enabled", laser2Enabled);
        bool offsetOn = false;
        profile->GetBool("Laser2OffsetEnabled", offsetOn);
        if (offsetOn) {
            profile->GetFloat("Laser2OffsetX", laser2OffsetX);
            profile->GetFloat("Laser2OffsetY", laser2OffsetY);
        }
    }
    frequenciesWanted = false;
    for (const CutSetting *s : plan->cutSettings)
        if (s && !s->subLayers.empty() && s->Primary().overrideFrequency)
            frequenciesWanted = true;
    laserFrequency = 20000;
    if (frequenciesWanted && connection) {
        PortOpenGuard hold(connection, networkTimeout, 150);
        qint32 f = 0;
        if (DetectKey() && ReadRegisterValue(0x0011, f))
            laserFrequency = f;
    }
    switch (options.startFrom) {
    case 0: AppendBytes(out, {0xD8, 0x12}); break;
    case 1: AppendBytes(out, {0xD8, 0x11}); break;
    case 2: AppendBytes(out, {0xD8, 0x10}); break;
    default: break;
    }
    if (NewerModel()) {
        if (options.startFrom == 2)
            AppendBytes(out, {0xE6, 0x01});
        AppendBytes(out, {0xF0, 0xF1, 0x02, 0x00});
        if (options.feederEnable)
            AppendBytes(out, {0xF1, 0x04, 0x00});
    }
    if (modelIndex == 11)
        AppendBytes(out, {0xCA, 0x30, 0x67, 0x10});
    AppendBytes(out, {0xD8, 0x00});
    WriteJobBounds(plan, options, out);
    WriteLayerTable(plan, out);
    BuildJob(plan, options, out);
    if (jobEndDelay > 0.0f)
        WriteDelayChunks(jobEndDelay, out);
    if (NewerModel())
        AppendBytes(out, {0xEB});
    jobStartOffset = start;
    WriteJobEnd(plan, out);
    if (forFile) {
        QByteArray job = out.mid(start);
        RuidaScrambleAll(job, keyByte);
        out.replace(start, job.size(), job);
    }
    return true;
}

void Protocol_Ruida::WriteJobBounds(CutPlan *plan, const JobOptions &options, QByteArray &out)
{
    jobBounds = DspJob::OutputBounds(plan);
    jobBounds.x -= originX;
    jobBounds.y -= originY;
    Point2 shift(0.0f, 0.0f);
    if (profile && profile->EnableProcessOffset)
        shift = Point2(profile->ProcessOffsetX, profile->ProcessOffsetY);
    const float x = jobBounds.x, y = jobBounds.y;
    const float w = jobBounds.width, h = jobBounds.height;
    if (NewerModel()) {
        AppendBytes(out, {0xE7, 0x06});
        if (options.feederEnable) {
            const qint32 d = qint32(options.feedDistance * 1000.0f);
            PutNumber5(out, options.feedRepeat);
            if (options.feedFirst) {
                Zeros(out, 5);
            } else {
                PutNumber5(out, d);
                AppendBytes(out, {0xE7, 0x09});
                PutNumber5(out, d);
            }
        } else {
            Zeros(out, 10);
        }
        AppendBytes(out, {0xE7, 0x38, quint8(options.feederEnable && options.feedPause ? 1 : 0)});
    }
    const qint32 x2 = 10 * (DspRound(100.0f * x) + DspRound(100.0f * w));
    const qint32 y2 = 10 * (DspRound(100.0f * y) + DspRound(100.0f * h));
    AppendBytes(out, {0xE7, 0x03});
    PutNumber5(out, Steps10(x - laser2OffsetX));
    PutNumber5(out, Steps10(y - laser2OffsetY));
    AppendBytes(out, {0xE7, 0x07});
    PutNumber5(out, x2);
    PutNumber5(out, y2);
    if (NewerModel()) {
        AppendBytes(out, {0xE7, 0x50});
        PutNumber5(out, Steps10(x - shift.x));
        PutNumber5(out, Steps10(y - shift.y));
        AppendBytes(out, {0xE7, 0x51});
        PutNumber5(out, x2);
        PutNumber5(out, y2);
    }
    AppendBytes(out, {0xE7, 0x04, 0x00, 0x01, 0x00, 0x01});
    Zeros(out, 10);
    if (modelIndex != 2)
        AppendBytes(out, {0xE7, 0x05, 0x00});
}

void Protocol_Ruida::WriteLayerRect(CutPlan *plan, const CutSetting *s, qint8 layer,
                                    QByteArray &out)
{
    Rect2 r = jobBounds;
    if (DspJob::SettingBounds(plan, s, r)) {
        r.x -= originX;
        r.y -= originY;
    }
    const SubLayer &m = s->Primary();
    if (!m.enableLaser1 && m.enableLaser2) {
        r.x -= laser2OffsetX;
        r.y -= laser2OffsetY;
    }
    const qint32 X = Steps10(r.x), Y = Steps10(r.y);
    const qint32 X2 = X + Steps10(r.width), Y2 = Y + Steps10(r.height);
    const quint8 L = quint8(layer);
    for (quint8 code : {0x52, 0x53, 0x61, 0x62}) {
        AppendBytes(out, {0xE7, code, L});
        const bool low = code == 0x52 || code == 0x61;
        PutNumber5(out, low ? X : X2);
        PutNumber5(out, low ? Y : Y2);
    }
}

void Protocol_Ruida::WriteLayerTable(CutPlan *plan, QByteArray &out)
{
    if (modelIndex == 1 || modelIndex == 2)
        return;
    const bool twoLasers = GetLaserCount() >= 2;
    for (const CutSetting *s : plan->cutSettings) {
        if (!s || s->subLayers.empty() || DspJob::IsClone(s))
            continue;
        const qint8 L = qint8(quint8(s->layer ? s->layer->index : 0));
        if (L >= 32)
            break;
        const quint8 Lb = quint8(L);
        const SubLayer &m = s->Primary();
        AppendBytes(out, {0xC9, 0x04, Lb});
        if (m.defaultSpeed)
            Zeros(out, 5);
        else
            PutNumber5(out, DspRound(m.speed * 1000.0f));
        auto frequency = [&] {
            if (!frequenciesWanted)
                return;
            AppendBytes(out, {0xC6, 0x60, 0x00, Lb});
            PutNumber5(out, m.overrideFrequency ? m.frequency : laserFrequency);
        };
        auto power = [&](quint8 a, quint8 b, float percent, bool def) {
            AppendBytes(out, {a, b, Lb});
            PowerOf(out, percent, def);
        };
        if (modelIndex == 0 || modelIndex == 3) {
            power(0xC6, 0x31, m.minPower, m.defaultPower1);
            power(0xC6, 0x41, m.minPower2, m.defaultPower2);
            power(0xC6, 0x32, m.maxPower, m.defaultPower1);
            power(0xC6, 0x42, m.maxPower2, m.defaultPower2);
        } else if (modelIndex == 11) {
            frequency();
            power(0xC1, 0x00, m.minPower, m.defaultPower1);
            power(0xC1, 0x10, m.maxPower, m.defaultPower1);
            if (twoLasers) {
                power(0xC1, 0x01, m.minPower2, m.defaultPower2);
                power(0xC1, 0x11, m.maxPower2, m.defaultPower2);
            }
        } else {
            frequency();
            power(0xC6, 0x31, m.minPower, m.defaultPower1);
            power(0xC6, 0x32, m.maxPower, m.defaultPower1);
            if (twoLasers) {
                power(0xC6, 0x41, m.minPower2, m.defaultPower2);
                power(0xC6, 0x42, m.maxPower2, m.defaultPower2);
            }
        }
        AppendBytes(out, {0xCA, 0x06, Lb});
        PutNumber5(out, DspJob::ColourNumber(s->layer ? s->layer->color : QColor()));
        if (NewerModel()) {
            AppendBytes(out, {0xCA, 0x41, Lb, quint8(DspJob::ScanMode(s, m.angle, false))});
            WriteLayerRect(plan, s, L, out);
        }
    }
}

void Protocol_Ruida::WriteDelayChunks(float seconds, QByteArray &out)
{
    qint64 t = qint64(std::llround(double(seconds * 1000000.0f)));
    while (t > 0) {
        const qint64 c = std::min<qint64>(t, 10000000);
        AppendBytes(out, {0xC6, 0x11});
        PutNumber5(out, qint32(c));
        t -= c;
    }
}

void Protocol_Ruida::WriteMove(bool cut, const Point2 &v, bool firstStep, QByteArray &out,
                               bool force)
{
    const qint32 X = DspRound((v.x + laser2Shift.x) * 1000.0f) - originUmX;
    const qint32 Y = DspRound((v.y + laser2Shift.y) * 1000.0f) - originUmY;
    const qint32 dx = X - currentX, dy = Y - currentY;
    if (dx == 0 && dy == 0 && !force)
        return;
    const bool far = std::abs(dx) >= 8000 || std::abs(dy) >= 8000;
    if (far || (!cut && firstStep)) {
        AppendBytes(out, {quint8(cut ? 0xA8 : 0x88)});
        PutNumber5(out, X);
        PutNumber5(out, Y);
    } else if (dx != 0 && dy != 0) {
        AppendBytes(out, {quint8(cut ? 0xA9 : 0x89)});
        PutNumber2Pair(out, dx, dy);
    } else if (dy == 0) {
        AppendBytes(out, {quint8(cut ? 0xAA : 0x8A)});
        PutNumber2(out, dx);
    } else {
        AppendBytes(out, {quint8(cut ? 0xAB : 0x8B)});
        PutNumber2(out, dy);
    }
    if (cut) {
        cutLengthX += std::abs(dx);
        cutLengthY += std::abs(dy);
    }
    currentX = X;
    currentY = Y;
}

void Protocol_Ruida::BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out)
{
    cutLengthX = cutLengthY = 0;
    int maxL = 0;
    for (const CutSetting *s : plan->cutSettings)
        if (s && !DspJob::IsClone(s))
            maxL = std::max(maxL, int(quint8(s->layer ? s->layer->index : 0)));
    maxL = std::min(maxL, 31);
    if (modelIndex == 0 || NewerModel())
        AppendBytes(out, {0xCA, 0x22, quint8(maxL)});
    if (profile) {
        profile->GetBool("EnableZ", enableZ);
        profile->GetBool("OptimizeZ", optimizeZ);
        profile->GetBool("EnableU", enableU);
    }
    if (NewerModel()) {
        const qint32 X = Steps10(jobBounds.x), Y = Steps10(jobBounds.y);
        const qint32 W = Steps10(jobBounds.width), H = Steps10(jobBounds.height);
        const qint32 X2 = X + W, Y2 = Y + H;
        auto pair = [&](std::initializer_list<quint8> code, qint32 a, qint32 b) {
            AppendBytes(out, code);
            PutNumber5(out, a);
            PutNumber5(out, b);
        };
        AppendBytes(out, {0xE7, 0x54, 0x00});
        Zeros(out, 5);
        AppendBytes(out, {0xE7, 0x54, 0x01});
        Zeros(out, 5);
        AppendBytes(out, {0xE7, 0x55, 0x00});
        PutNumber5(out, Steps10(laser2OffsetX));
        AppendBytes(out, {0xE7, 0x55, 0x01});
        PutNumber5(out, Steps10(laser2OffsetY));
        AppendBytes(out, {0xF1, 0x03});
        Zeros(out, 10);
        AppendBytes(out, {0xF1, 0x00, 0x00, 0xF1, 0x01, 0x00});
        AppendBytes(out, {0xF2, 0x00, 0x00, 0xF2, 0x01, 0x00});
        if (modelIndex != 17)
            pair({0xF2, 0x02}, 0x554E4E41, 0x4D454420); // "UNNAMED "
        pair({0xF2, 0x03}, X, Y);
        pair({0xF2, 0x04}, X2, Y2);
        pair({0xF2, 0x05, 0x00, 0x01, 0x00, 0x01}, W, H);
        AppendBytes(out, {0xF2, 0x06});
        Zeros(out, 10);
        AppendBytes(out, {0xF2, 0x07, 0x00});
        if (feederFeedFirst) {
            AppendBytes(out, {0xC9, 0x06, 0x04});
            Zeros(out, 5);
            AppendBytes(out, {0x80, 0x04});
            PutNumber5(out, qint32(options.feedDistance * 1000.0f));
        }
        if (modelIndex == 7)
            WriteThumbnails(plan, out);
        AppendBytes(out, {0xEA, 0x00, 0xE7, 0x60, 0x00});
        pair({0xE7, 0x13}, X, Y);
        pair({0xE7, 0x17}, X2, Y2);
        pair({0xE7, 0x23}, X, Y);
        AppendBytes(out, {0xE7, 0x24, 0x00});
        pair({0xE7, 0x37}, X2, Y2);
        pair({0xE7, 0x08, 0x00, 0x01, 0x00, 0x01}, W, H);
    }
    if (profile && profile->EnableProcessOffset) {
        originX += profile->ProcessOffsetX;
        originY += profile->ProcessOffsetY;
    }
    originUmX = DspRound(originX * 1000.0f);
    originUmY = DspRound(originY * 1000.0f);
    currentX = currentY = 0;

    const CutSetting *previous = nullptr;
    bool previousClone = false;
    float previousAngle = 0.0f;
    bool previousRaster = false;
    laser2Shift = Point2(0.0f, 0.0f);
    bool first = true;
    int layer = 0;
    const int count = int(plan->output.size());
    const bool twoLasers = GetLaserCount() >= 2;
    for (int i = 0; i < count; ++i) {
        PathShape *path = DspJob::OutputPath(plan, i, options.resume, options.resumeShape);
        if (!path || path->prims.isEmpty() || path->verts.isEmpty())
            continue;
        const bool last = i == count - 1;
        const CutSetting *s = path->cutSetting;
        const SubLayer &m = s->Primary();
        const auto &verts = path->verts;
        const auto &prims = path->prims;
        if (enableZ && modelIndex != 14 && !ravlekPolar) {
            const float z = zStart - m.zOffset;
            if (DspRound(z * 1000.0f) != currentZ) {
                WriteAxisPrelude(options, out);
                WriteZMove(z, out);
                previous = nullptr;
            }
        }
        if (enableU && DspRound(m.uOffset * 1000.0f) != currentU) {
            WriteAxisPrelude(options, out);
            WriteUMove(m.uOffset, out);
            previous = nullptr;
        }
        const bool clone = DspJob::IsClone(s);
        const bool raster = path->isFillShape();
        if (s != previous || clone || clone != previousClone || path->scanAngle != previousAngle
            || raster != previousRaster) {
            layer = WriteLayerBlock(options, s, previous, path, out);
            previous = s;
            previousClone = clone;
            previousAngle = path->scanAngle;
            previousRaster = raster;
        }
        const int passes = m.numPasses;
        const bool dot = m.dotMode && s->HasCut();
        int bits = m.enableLaser1 ? 1 : 0;
        if (twoLasers && m.enableLaser2 && laser2Enabled)
            bits |= 2;
        const bool variable = !dot && DspJob::HasVariablePower(path);
        const qint32 dotTime = std::max<qint32>(1, DspRound(m.dotTime * 1000.0f));
        const Point2 startPoint = verts[prims[0].start].pos;
        if (first) {
            WriteMove(false, startPoint, true, out, true);
            if (jobStartDelay > 0.0f)
                WriteDelayChunks(jobStartDelay, out);
            first = false;
        }
        const qint32 d1 = m.enableCutThroughStart ? 0 : DspRound(m.startDelay * 1000.0f);
        const qint32 d2 = m.enableCutThroughEnd ? 0 : DspRound(m.endDelay * 1000.0f);
        if (d1 > 0) {
            WriteMove(false, startPoint, true, out);
            AppendBytes(out, {0xC6, 0x11});
            PutNumber5(out, d1);
        }
        int lastVertex = -1;
        float lastPower = 0.0f;
        const int primCount = prims.size();
        for (int k = 0; k < passes; ++k) {
            const int from = DspJob::PassStart(options.resume, options.resumeShape,
                                               options.resumePass, options.resumePrimitives, i, k);
            if (from < 0)
                continue;
            if (dot) {
                for (int j = from; j < primCount; ++j) {
                    if (prims[j].start != lastVertex)
                        WriteMove(false, verts[prims[j].start].pos, j == 0, out);
                    AppendBytes(out, {0xC6, 0x10});
                    PutNumber5(out, dotTime);
                    lastVertex = prims[j].start;
                }
                continue;
            }
            for (int j = from; j < primCount; ++j) {
                if (j == 0 && enableZ) {
                    const float z = zStart - (float(k) * m.zPerPass + m.zOffset);
                    if (DspRound(z * 1000.0f) != currentZ) {
                        WriteAxisPrelude(options, out);
                        WriteZMove(z, out);
                        layer = WriteLayerBlock(options, s, s, path, out);
                    }
                }
                if (prims[j].start != lastVertex)
                    WriteMove(false, verts[prims[j].start].pos, j == 0, out);
                if (variable)
                    WriteSegmentPower(path, j, layer, bits, lastPower, out);
                WriteMove(true, verts[prims[j].end].pos, false, out);
                lastVertex = prims[j].end;
            }
            if (k == passes - 1 && m.overcut > 0.0f && path->IsClosed()) {
                float remaining = m.overcut * 1000.0f;
                Point2 reached = verts[lastVertex >= 0 ? lastVertex : prims[0].start].pos;
                bool firstStep = true;
                float roundLength = 0.0f;
                for (int j = 0; remaining > 0.0f; j = (j + 1) % primCount) {
                    if (prims[j].start != lastVertex) {
                        WriteMove(false, verts[prims[j].start].pos, firstStep, out);
                        reached = verts[prims[j].start].pos;
                    }
                    firstStep = false;
                    if (variable)
                        WriteSegmentPower(path, j, layer, bits, lastPower, out);
                    const Point2 end = verts[prims[j].end].pos;
                    const float length = Point2::Length(end - reached) * 1000.0f;
                    Point2 to = end;
                    if (length > remaining) {
                        to = Point2::Lerp(reached, end, remaining / length);
                        remaining = 0.0f;
                    } else {
                        remaining -= length;
                    }
                    WriteMove(true, to, false, out);
                    reached = to;
                    lastVertex = prims[j].end;
                    // A path of no length would go round for ever.
                    roundLength += length;
                    if (j == primCount - 1) {
                        if (roundLength <= 0.0f)
                            break;
                        roundLength = 0.0f;
                    }
                }
            }
        }
        if (d2 > 0) {
            AppendBytes(out, {0xC6, 0x11});
            PutNumber5(out, d2);
        }
        if (m.type == CutType_Image || m.type == CutType_Scan)
            AppendBytes(out, {0xE7, 0x00});
        if (enableZ && (!optimizeZ || last)) {
            if (ravlekPolar && !relativeZOnly && last) {
                WriteAxisPrelude(options, out);
                WriteZMove(17.0f, out);
                previous = nullptr;
            } else if (DspRound(zStart * 1000.0f) != currentZ && modelIndex != 14) {
                WriteAxisPrelude(options, out);
                WriteZMove(zStart, out);
                previous = nullptr;
            }
        }
        if (enableU && last && currentU != 0) {
            WriteAxisPrelude(options, out);
            if (modelIndex != 17) {
                AppendBytes(out, {0x80, 0x04});
                PutNumber5(out, -currentU);
                currentU = 0;
            }
            previous = nullptr;
        }
    }
}

int Protocol_Ruida::WriteLayerBlock(const JobOptions &options, const CutSetting *s,
                                    const CutSetting *previous, PathShape *shape,
                                    QByteArray &out)
{
    const SubLayer &m = s->Primary();
    int L = int(quint8(s->layer ? s->layer->index : 0));
    const int mode = DspJob::ScanMode(s, shape->scanAngle, true);
    if (L >= 32
        || (previous && previous->source == s->source
            && (DspJob::IsClone(s) || shape->scanAngle != m.angle))) {
        AppendBytes(out, {0xCA, 0x01, 0x05});
        L = 0;
    }
    if (enableZ && !(options.feederEnable && options.feedFirst)) {
        AppendBytes(out, {0xC9, 0x03});
        PutNumber5(out, 15000);
    }
    AppendBytes(out, {0xCA, 0x01, quint8(mode), 0xCA, 0x02, quint8(L)});
    laser2Shift = Point2(0.0f, 0.0f);
    if (NewerModel()) {
        if (!m.enableLaser1 && m.enableLaser2 && (laser2OffsetX != 0.0f || laser2OffsetY != 0.0f)) {
            AppendBytes(out, {0xCA, 0x01, 0x31});
            laser2Shift = Point2(laser2OffsetX, laser2OffsetY);
        } else {
            AppendBytes(out, {0xCA, 0x01, 0x30});
        }
    }
    AppendBytes(out, {0xCA, 0x01, 0x10, 0xCA, 0x01, quint8(m.runBlower ? 0x13 : 0x12)});
    AppendBytes(out, {0xC9, 0x02});
    PutNumber5(out, m.defaultSpeed ? 0 : DspRound(m.speed * 1000.0f));
    const bool lineLike = s->HasCut() || m.type == CutType_Offset;
    if (lineLike) {
        AppendBytes(out, {0xC6, 0x12});
        PutNumber5(out, m.enableCutThroughStart ? DspRound(m.startDelay * 1000.0f) : 0);
        AppendBytes(out, {0xC6, 0x13});
        PutNumber5(out, m.enableCutThroughEnd ? DspRound(m.endDelay * 1000.0f) : 0);
        if (NewerModel()) {
            qint32 tp = DspRound(m.throughPower * 163.83f);
            if (!(m.enableCutThroughStart || m.enableCutThroughEnd) || (tp & 0xFFFF) == 0)
                tp = 1;
            AppendBytes(out, {0xC6, 0x50});
            PutNumber2(out, tp);
            AppendBytes(out, {0xC6, 0x51});
            PutNumber2(out, tp);
        }
    }
    WritePowerBlock(m, 1.0f, out);
    if (!lineLike) {
        AppendBytes(out, {0xC6, 0x12});
        Zeros(out, 5);
        AppendBytes(out, {0xC6, 0x13});
        Zeros(out, 5);
    }
    if (modelIndex != 2) {
        const int count = GetLaserCount();
        const int mask = GetLaserMask();
        int laserByte = 0;
        if (count >= 2 && mask == 1) {
            laserByte = 1;
        } else {
            laserByte = m.enableLaser1 ? 1 : 0;
            if (count >= 2 && (mask & 2) && m.enableLaser2 && laser2Enabled)
                laserByte |= 2;
        }
        AppendBytes(out, {0xCA, 0x03, quint8(laserByte)});
    }
    return L;
}

void Protocol_Ruida::WritePowerBlock(const SubLayer &sub, float f, QByteArray &out)
{
    auto a = [&](int laser, QByteArray &to) {
        if (laser == 0)
            PutPower(to, sub.minPower, sub.defaultPower1);
        else if (laser == 1)
            PutPower(to, sub.minPower2, sub.defaultPower2);
        else
            PutPower(to, 0.0f);
    };
    auto b = [&](int laser, QByteArray &to) {
        if (laser == 0)
            PutPower(to, sub.minPower + (sub.maxPower - sub.minPower) * f, sub.defaultPower1);
        else if (laser == 1)
            PutPower(to, sub.minPower2 + (sub.maxPower2 - sub.minPower2) * f, sub.defaultPower2);
        else
            PutPower(to, 0.0f);
    };
    if (modelIndex == 0 || modelIndex == 3) {
        AppendBytes(out, {0xC6, 0x01});
        a(0, out);
        AppendBytes(out, {0xC6, 0x21});
        a(1, out);
        AppendBytes(out, {0xC6, 0x02});
        b(0, out);
        AppendBytes(out, {0xC6, 0x22});
        b(1, out);
    } else if (modelIndex == 11) {
        for (int i = 0; i < 6; ++i) {
            AppendBytes(out, {0xC1, quint8(i)});
            a(i, out);
            AppendBytes(out, {0xC1, quint8(0x10 + i)});
            b(i, out);
        }
    } else {
        const int count = std::min(GetLaserCount(), 2);
        for (int i = 0; i < count; ++i) {
            AppendBytes(out, {0xC6, quint8(i == 0 ? 0x01 : 0x21)});
            a(i, out);
            AppendBytes(out, {0xC6, quint8(i == 0 ? 0x02 : 0x22)});
            b(i, out);
        }
    }
}

void Protocol_Ruida::WriteImmediatePower(int bits, float f, QByteArray &out)
{
    const qint32 v = DspRound(f * 16383.0f);
    if (modelIndex == 11) {
        const qint32 raised = std::max<qint32>(v, 16);
        for (int i = 0; i < 2; ++i) {
            if (!(bits & (1 << i)))
                continue;
            AppendBytes(out, {0xC0, quint8(i)});
            PutNumber2(out, raised);
            AppendBytes(out, {0xC0, quint8(0x10 + i)});
            PutNumber2(out, raised);
        }
        return;
    }
    const int count = std::min(GetLaserCount(), 2);
    for (int i = 0; i < count; ++i) {
        if (!(bits & (1 << i)))
            continue;
        AppendBytes(out, {quint8(i == 0 ? 0xC7 : 0xC0)});
        PutNumber2(out, v);
        AppendBytes(out, {quint8(i == 0 ? 0xC2 : 0xC3)});
        PutNumber2(out, v);
    }
}

void Protocol_Ruida::WriteSegmentPower(PathShape *shape, int primitive, int layer, int bits,
                                       float &lastPower, QByteArray &out)
{
    const Prim &p = shape->prims[primitive];
    const Vert &start = shape->verts[p.start];
    const Vert &end = shape->verts[p.end];
    if (start.pos == end.pos)
        return;
    const float f = DspJob::PowerScale(end);
    if (shape->isFillShape()) {
        WriteImmediatePower(bits, f, out);
        return;
    }
    if (f == lastPower)
        return;
    lastPower = f;
    AppendBytes(out, {0xCA, 0x01, 0x05, 0xCA, 0x02, quint8(layer)});
    WritePowerBlock(shape->cutSetting->Primary(), f, out);
    if (modelIndex == 0 || NewerModel())
        AppendBytes(out, {0xCA, 0x10, 0x00});
}

void Protocol_Ruida::WriteAxisPrelude(const JobOptions &options, QByteArray &out)
{
    AppendBytes(out, {0xCA, 0x01, 0x05});
    if (enableZ && !(options.feederEnable && options.feedFirst)) {
        AppendBytes(out, {0xC9, 0x03});
        PutNumber5(out, 15000);
    }
    AppendBytes(out, {0xCA, 0x01, 0x00, 0xCA, 0x02, 0x00});
    if (NewerModel())
        AppendBytes(out, {0xCA, 0x01, 0x30});
    AppendBytes(out, {0xCA, 0x01, 0x10});
    if (modelIndex != 2)
        AppendBytes(out, {0xCA, 0x03, 0x03});
}

void Protocol_Ruida::WriteZMove(float z, QByteArray &out)
{
    qint32 n = DspRound(z * 1000.0f);
    if (n == currentZ)
        return;
    const bool kt = modelIndex == 17;
    if (relativeZOnly) {
        AppendBytes(out, {0x80, quint8(kt ? 0x04 : 0x03)});
        PutNumber5(out, n - currentZ);
    } else if (modelIndex == 14 || ravlekPolar) {
        AppendBytes(out, {0x80, quint8(kt ? 0x0C : 0x0B)});
        PutNumber5(out, std::max<qint32>(0, 17000 - n));
    } else {
        n = std::max<qint32>(0, n);
        AppendBytes(out, {0x80, quint8(kt ? 0x0C : 0x0B)});
        PutNumber5(out, n);
    }
    currentZ = n;
}

void Protocol_Ruida::WriteUMove(float u, QByteArray &out)
{
    const qint32 n = DspRound(u * 1000.0f);
    if (n == currentU || modelIndex == 17)
        return;
    AppendBytes(out, {0x80, 0x04});
    PutNumber5(out, n - currentU);
    currentU = n;
}

void Protocol_Ruida::WriteJobEnd(CutPlan *, QByteArray &out)
{
    AppendBytes(out, {0xE7, 0x00});
    if (NewerModel()) {
        const qint32 c = qint32(cutLengthY / 1000 + cutLengthX / 1000);
        AppendBytes(out, {0xDA, 0x01, 0x06, 0x20});
        PutNumber5(out, c);
        PutNumber5(out, c);
    }
    const bool summed = modelIndex == 3 || (modelIndex >= 5 && modelIndex <= 10)
        || (modelIndex >= 12 && modelIndex <= 18);
    if (summed) {
        quint32 sum = 0xD7;
        const char *d = out.constData();
        for (int i = jobStartOffset; i < out.size(); ++i)
            sum += quint8(d[i]);
        AppendBytes(out, {0xE5, 0x05});
        PutNumber5(out, qint32(sum));
    }
    AppendBytes(out, {0xD7});
}
