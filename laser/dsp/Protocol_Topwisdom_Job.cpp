/*
 * Turns a cut plan into the TopWisdom byte stream. GenerateCuts lays down a fixed preamble, stores
 * the job's frame, then lets WriteJobHeader and BuildJob append to one buffer. Only when both are
 * done can the checksum, the length and, for a file, the XOR with keyByte follow, in that order.
 * BuildJob hands callbacks to the shared DspJob walkers: the walkers choose the order of layers
 * and moves, the callbacks write the codes.
 */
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

using DspJob::AppendBytes;

namespace {

constexpr int kBodyStart = 17; // the C5 00 00 after the product tag
// Counts 8 code bytes, 8 tag bytes and 4 more. The stored length leaves them out, so both offsets
// must follow any change to the preamble.
constexpr int kPreamble = 20;

} // namespace

// A null plan counts as success and leaves out untouched. Otherwise the finished job is appended
// to whatever out already holds.
bool Protocol_Topwisdom::GenerateCuts(CutPlan *plan, const JobOptions &options,
                                      QByteArray &out, bool forFile)
{
    if (!plan)
        return true;
    QByteArray job;
    AppendBytes(job, {0xE2, 0, 0, 0, 0, 0, 0xE2, 0x01});
    job.append("KrfXpert", 8);
    AppendBytes(job, {0x00, 0xC5, 0x00, 0x00});
    // WriteJobHeader takes its box from this member, so it has to be set before that call.
    frame = DspJob::XorFamilyFrame(plan, options.originX, options.originY, profile);
    moveCount = 0;
    WriteJobHeader(plan, options, job);
    BuildJob(plan, options, job);
    // The sum starts at 0xEF and XORs the bytes from offset 17 up to here, so neither the length
    // field nor its own record is included. It is split to keep both bytes below 0x80: 0xEF goes
    // out as 01 6F.
    quint8 c = 0xEF;
    if (job.size() > kPreamble)
        for (int i = kBodyStart; i < job.size(); ++i)
            c ^= quint8(job[i]);
    AppendBytes(job, {0xE3, 0x02, quint8(c >> 7), quint8(c & 0x7F)});
    // Measured after the checksum record is added, so those four bytes count. The result
    // overwrites the five zeros left at offset 1.
    QByteArray length;
    PutNumber5Wide(length, job.size() - kPreamble);
    job.replace(1, 5, length);
    if (forFile)
        XorAll(job, keyByte);
    out.append(job);
    return true;
}

void Protocol_Topwisdom::WriteJobHeader(CutPlan *, const JobOptions &options, QByteArray &out)
{
    const qint32 X = frame.X, Y = frame.Y, W = frame.W, H = frame.H;
    const bool mx = options.mirrorX, my = options.mirrorY;
    auto axis = [&](quint8 which, qint32 v) {
        AppendBytes(out, {0xE3, 0x01, which, 0x02});
        PutNumber5Wide(out, v);
    };
    // Out and back along each axis: unmirrored with W = 100000, X gets -100000 and then 100000,
    // which cancel out. Mirroring swaps the signs.
    axis(0x00, mx ? W : -W);
    axis(0x01, my ? H : -H);
    axis(0x00, mx ? -W : W);
    axis(0x01, my ? -H : H);
    out.append(QByteArray(9, '\0'));
    AppendBytes(out, {0xE3, 0x03, 0x00, 0x00});
    AppendBytes(out, {0xE0, 0x12, 0x00, 0x22, 0x0E});
    out.append(QByteArray(19, '\0'));
    out.append(char(0x0E));
    out.append(QByteArray(38, '\0'));
    AppendBytes(out, {0xDD, 0x00, 0x00});
    // A startFrom outside 0 to 2 adds no code of its own; D1 00 follows in every case.
    switch (options.startFrom) {
    case 0: AppendBytes(out, {0xD1, 0x12}); break;
    case 1: AppendBytes(out, {0xD1, 0x11}); break;
    case 2: AppendBytes(out, {0xD1, 0x19}); break;
    default: break;
    }
    AppendBytes(out, {0xD1, 0x00});
    AppendBytes(out, {0xE0, 0x05});
    out.append(QByteArray(10, '\0'));
    AppendBytes(out, {0xE0, 0x0C});
    out.append(QByteArray(5, '\0'));
    AppendBytes(out, {0xE0, 0x0E, 0x00});
    AppendBytes(out, {0xE0, 0x04, 0x00, 0x01, 0x00, 0x01});
    PutNumber5Wide(out, W);
    PutNumber5Wide(out, H);
    // The order matters because the index picks the code: E0 06 carries X and E0 09 carries Y + H.
    const qint32 edges[4] = {X, X + W, Y, Y + H};
    for (int i = 0; i < 4; ++i) {
        AppendBytes(out, {0xE0, quint8(0x06 + i)});
        PutNumber5Wide(out, edges[i]);
    }
    // Mirroring clears a bit: neither axis gives 3, X alone 2, Y alone 1, both 0.
    AppendBytes(out, {0xE0, 0x0A, quint8((my ? 0 : 2) + (mx ? 0 : 1))});
    AppendBytes(out, {0xE0, 0x0B, quint8(options.alignH + 3 * options.alignV)});
}

void Protocol_Topwisdom::WriteTravel(const Point2 &p, QByteArray &out)
{
    WriteMove(false, p, out);
}

void Protocol_Topwisdom::BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out)
{
    currentX = currentY = -100000;
    // E0 00 ends the previous layer's block, so the first layer writes none and the last one is
    // ended after WalkJob returns.
    auto layerBlock = [&](PathShape *path, bool first) {
        const CutSetting *s = path->cutSetting;
        const SubLayer &m = s->Primary();
        if (!first)
            AppendBytes(out, {0xE0, 0x00});
        AppendBytes(out, {0xCD, 0x01, quint8(DspJob::ScanMode(s, path->scanAngle, true))});
        const auto &list = plan->cutSettings;
        const auto it = std::find(list.begin(), list.end(), s);
        // -1 marks a setting that is not in the plan's list.
        const qint8 index = it == list.end() ? qint8(-1) : qint8(it - list.begin());
        AppendBytes(out, {0xE0, 0x11});
        PutNumber2(out, index);
        // Blue goes first, and each channel shrinks from 0-255 to 0-63: red 255, green 128, blue 0
        // becomes 0, 32, 63.
        const QColor colour = s->layer ? s->layer->color : QColor(Qt::black);
        PutNumber2(out, colour.blue() / 4);
        PutNumber2(out, colour.green() / 4);
        PutNumber2(out, colour.red() / 4);
        AppendBytes(out, {0xC5, 0x02});
        PutNumber5Wide(out, DspRound(m.speed * 1000.0f));
        AppendBytes(out, {0xC5, 0x04, 0x00, 0x00, 0x18, 0x35, 0x00});
        AppendBytes(out, {0xC0, 0x01});
        PutPower(out, m.minPower);
        AppendBytes(out, {0xC0, 0x02});
        PutPower(out, m.maxPower);
        AppendBytes(out, {0xC0, 0x08, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00, 0xC0, 0x04,
                    quint8((m.runBlower ? 1 : 0) + (m.autoBlower ? 2 : 0)), 0x00,
                    0xC0, 0x05, 0x00, 0x00, 0xC0, 0x06, 0x00, 0x00, 0xC0, 0x09, 0x00, 0x00});
    };
    auto pathMoves = [&](PathShape *path, int i) {
        const CutSetting *s = path->cutSetting;
        const SubLayer &m = s->Primary();
        const bool raster = path->isFillShape();
        const bool variable = raster && DspJob::HasVariablePower(path);
        // As quint16 this is 65535, which a scale of 0 to 1 cannot reach (1.0 gives 16383), so a
        // path's first power is written even if it equals the last one of the path before.
        lastRasterPower = -1;
        DspJob::PathMoves moves;
        // The travel goes to the segment's start, not its end. Outlines write 82 00 00 after each
        // jump, fills only when k and j are both 0.
        moves.jump = [&](const Vert &from, const Vert &, int k, int j) {
            WriteTravel(from.pos, out);
            if (!raster || (j == 0 && k == 0))
                AppendBytes(out, {0x82, 0x00, 0x00});
        };
        moves.power = [&](const Vert &to) {
            const qint32 v = DspRound(DspJob::PowerScale(to) * 16383.0f);
            if (quint16(v) != quint16(lastRasterPower)) {
                AppendBytes(out, {0xC1});
                PutNumber2(out, v);
                AppendBytes(out, {0xC2});
                PutNumber2(out, v);
                lastRasterPower = v;
            }
        };
        moves.cut = [&](const Point2 &to) { WriteMove(true, to, out); };
        moves.overcutTravel = [&](const Point2 &to) { WriteTravel(to, out); };
        DspJob::WalkPath(path, m, options, i, variable, moves);
    };
    DspJob::WalkJob(plan, options, layerBlock, pathMoves);
    AppendBytes(out, {0xE0, 0x00, 0xD0});
}
