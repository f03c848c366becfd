/*
 * Turns a cut plan into a UD5 job. GenerateCuts writes the header and feeder values, then the
 * bounds and the moves, and afterwards fills in the move count and sums the bytes. The thumbnail
 * and layer table come after the checksum and are not covered by it. As in other job writers of
 * this kind, DspJob walks the plan and calls back into lambdas that write codes; they share the
 * tracked position and lastRasterPower through the object.
 */
#include "laser/dsp/Protocol_Trocen.h"

#include "CoreGui/laser/JobOptions.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/JobThumbnail.h"
#include "jobs/CutPlan.h"
#include "laser/dsp/DspJobCommon.h"
#include "laser/dsp/DspNumbers.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <algorithm>

using DspJob::AppendBytes;

namespace {

void Pair(QByteArray &out, std::initializer_list<quint8> code, qint32 a, qint32 b)
{
    AppendBytes(out, code);
    PutNumber5(out, a);
    PutNumber5(out, b);
}

// Offset of the five zeros after E8 05 in the opening bytes; it must move if anything is inserted
// before them.
constexpr int kMoveCountAt = 8;
// Offset of D4 01, which leaves the two opening D8 codes out of the sum.
constexpr int kChecksumFrom = 4;

} // namespace

bool Protocol_Trocen::GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                                   bool forFile)
{
    if (!plan)
        return true;
    QByteArray job;
    moveCount = 0;
    AppendBytes(job, {0xD8, 0x12, 0xD8, 0x00, 0xD4, 0x01, 0xE8, 0x05, 0, 0, 0, 0, 0});
    qint32 f = 0, d = 0, r = 0;
    if (options.feederEnable) {
        // Adding 0.5 before the cast rounds values that are not negative: 12.3456 becomes 12346.
        // With the feeder off, all three values stay zero.
        f = qint32(options.feedDistance * 1000.0f + 0.5f);
        d = qint32(options.feedDelay * 1000.0f + 0.5f);
        r = options.feedRepeat;
    }
    Pair(job, {0xE8, 0x06}, r, f);
    AppendBytes(job, {0xE8, 0x10});
    PutNumber5(job, d);
    AppendBytes(job, {0xE8, 0x16, 0, 0, 0, 0, 0});
    WriteJobBounds(plan, options, job);
    BuildJob(plan, options, job);
    // The count is known only after BuildJob, and it must be in place before the sum is taken,
    // which includes it.
    QByteArray count;
    PutNumber5(count, moveCount);
    job.replace(kMoveCountAt, 5, count);
    // A plain sum of bytes in 32 bits, unlike the XOR used for TopWisdom jobs.
    quint32 sum = 0;
    for (int i = kChecksumFrom; i < job.size(); ++i)
        sum += quint8(job[i]);
    AppendBytes(job, {0xD8, 0x10});
    PutNumber5(job, qint32(sum));
    WriteThumbnail(plan, job);
    WriteLayerTable(plan, job);
    AppendBytes(job, {0xD0});
    if (forFile)
        XorAll(job, keyByte);
    out.append(job);
    return true;
}

void Protocol_Trocen::WriteJobBounds(CutPlan *plan, const JobOptions &options, QByteArray &out)
{
    frame = DspJob::XorFamilyFrame(plan, options.originX, options.originY, profile);
    const qint32 X = frame.X, Y = frame.Y, W = frame.W, H = frame.H;
    const bool mx = options.mirrorX, my = options.mirrorY;
    Pair(out, {0xE8, 0x09}, frame.originUmX, frame.originUmY);
    // E8 03 and E8 07 carry opposite corners, chosen by the mirroring. With X = 10000, W = 50000,
    // Y = 0, H = 20000 and no mirroring they are (10000, 20000) and (60000, 0). E8 11 and E8 12
    // below ignore mirroring.
    Pair(out, {0xE8, 0x03}, mx ? X + W : X, my ? Y : Y + H);
    Pair(out, {0xE8, 0x07}, mx ? X : X + W, my ? Y + H : Y);
    Pair(out, {0xE8, 0x11}, X, Y);
    Pair(out, {0xE8, 0x12}, X + W, Y + H);
    Pair(out, {0xE8, 0x04, 0x00, 0x01, 0x00, 0x01}, W, H);
    Pair(out, {0xE8, 0x18}, W, H);
    AppendBytes(out, {0xE8, 0x13});
    out.append(QByteArray(10, '\0'));
    AppendBytes(out, {0xE8, 0x14, 0x00, 0xE8, 0x19, 0x00});
    Pair(out, {0xE8, 0x15}, X, X + W);
    // Packs alignment and mirroring into one byte. Alignment moves in steps of 8 and mirroring
    // adds at most 3, so they do not collide: alignH 1 and alignV 1 without mirroring give 8 * 4 +
    // 9 + 2 = 43.
    const int mode = 8 * (3 * options.alignV + options.alignH) + 9 + (my ? 0 : 2) + (mx ? 1 : 0);
    AppendBytes(out, {0xE8, 0x17, quint8(mode), 0, 0, 0, 0, 0});
}

// Writes a record for both lasers in either case, with zeros for one that is off, so each layer
// states its powers in full.
void Protocol_Trocen::WritePowerBlock(const SubLayer &m, QByteArray &out)
{
    if (m.enableLaser1) {
        AppendBytes(out, {0xC9, 0x01});
        PutPower(out, m.minPower);
        AppendBytes(out, {0xC9, 0x02});
        PutPower(out, m.maxPower);
    } else {
        AppendBytes(out, {0xC9, 0x00, 0x00, 0x00});
    }
    if (m.enableLaser2 && laser2Enabled) {
        AppendBytes(out, {0xCD, 0x01});
        PutPower(out, m.minPower2);
        AppendBytes(out, {0xCD, 0x02});
        PutPower(out, m.maxPower2);
    } else {
        AppendBytes(out, {0xCD, 0x00, 0x00, 0x00});
    }
}

void Protocol_Trocen::WriteImmediatePower(float fraction, QByteArray &out)
{
    const qint32 v = DspRound(fraction * 16383.0f);
    // C6 is written only on a change, C7 every time: two calls with the same fraction give C6 C7
    // and then C7 alone.
    if (quint16(v) != quint16(lastRasterPower)) {
        AppendBytes(out, {0xC6});
        PutNumber2(out, v);
    }
    AppendBytes(out, {0xC7});
    PutNumber2(out, v);
    lastRasterPower = v;
}

void Protocol_Trocen::BuildJob(CutPlan *plan, const JobOptions &options, QByteArray &out)
{
    currentX = currentY = -100000;
    auto layerBlock = [&](PathShape *path, bool first) {
        const CutSetting *s = path->cutSetting;
        const SubLayer &m = s->Primary();
        if (!first)
            AppendBytes(out, {0xE8, 0x00});
        AppendBytes(out, {0xCB, 0x01, quint8(DspJob::ScanMode(s, path->scanAngle, true))});
        const auto &list = plan->cutSettings;
        const auto it = std::find(list.begin(), list.end(), s);
        AppendBytes(out, {0xCB, 0x02});
        // Counts from 1 to match WriteLayerTable; 0 means the setting is not in the list.
        PutNumber2(out, it == list.end() ? 0 : int(it - list.begin()) + 1);
        AppendBytes(out, {0xCB, 0x01, 0x10, 0xCB, 0x01, quint8(m.runBlower ? 0x13 : 0x12)});
        AppendBytes(out, {0xC8, 0x02});
        PutNumber5(out, DspRound(m.speed * 1000.0f));
        AppendBytes(out, {0xC8, 0x03});
        // PPI and both delays are written as zero when switched off, so no value of the previous
        // layer carries over.
        PutNumber5(out, m.enablePPI ? m.PPI : 0);
        WritePowerBlock(m, out);
        AppendBytes(out, {0xCC, 0x12});
        PutNumber5(out, m.enableCutThroughStart ? DspRound(m.startDelay * 1000.0f) : 0);
        AppendBytes(out, {0xCC, 0x13});
        PutNumber5(out, m.enableCutThroughEnd ? DspRound(m.endDelay * 1000.0f) : 0);
    };
    auto pathMoves = [&](PathShape *path, int i) {
        const CutSetting *s = path->cutSetting;
        const SubLayer &m = s->Primary();
        const bool clone = DspJob::IsClone(s);
        const bool raster = path->isFillShape();
        const bool variable = raster && DspJob::HasVariablePower(path);
        // Cannot equal a scaled fraction from 0 to 1, so the first power in a path writes C6 too.
        lastRasterPower = -1;
        bool moved = false;
        // For clone settings D6 goes out on arrival and again before leaving. Jump, cut, jump, cut
        // becomes move, D6, cut, D6, move, D6, cut, and the check after WalkPath adds the last D6.
        auto travel = [&](const Point2 &to) {
            if (clone && moved)
                AppendBytes(out, {0xD6});
            WriteMove(false, to, out);
            if (clone)
                AppendBytes(out, {0xD6});
            moved = true;
        };
        DspJob::PathMoves moves;
        // With variable power, the value for the segment's end point is written before the travel
        // to its start.
        moves.jump = [&](const Vert &from, const Vert &to, int, int) {
            if (variable)
                WriteImmediatePower(DspJob::PowerScale(to), out);
            travel(from.pos);
        };
        moves.power = [&](const Vert &to) { WriteImmediatePower(DspJob::PowerScale(to), out); };
        moves.cut = [&](const Point2 &to) {
            WriteMove(true, to, out);
            moved = true;
        };
        moves.overcutTravel = travel;
        DspJob::WalkPath(path, m, options, i, variable, moves);
        if (clone && moved)
            AppendBytes(out, {0xD6});
    };
    DspJob::WalkJob(plan, options, layerBlock, pathMoves);
    // Ends the last layer, since layerBlock only ends the one before it.
    AppendBytes(out, {0xE8, 0x00});
}

void Protocol_Trocen::WriteThumbnail(CutPlan *plan, QByteArray &out)
{
    JobThumbnail big;
    big.SetSize(208, 208);
    big.SetShapes(plan->output);
    big.Render(false, false);
    const int n = big.ReduceColours(127);
    qCDebug(lcKerfXpert) << "NumColors:" << n;
    // Must be read after ReduceColours. The small picture is mapped to this same palette, so one
    // colour table serves both.
    const QVector<QRgb> palette = big.Image().colorTable();
    JobThumbnail small;
    small.SetSize(136, 136);
    small.SetShapes(plan->output);
    small.Render(false, false);
    small.MapToPalette(palette, 127);
    AppendBytes(out, {0xD9, 0xD1});
    for (int i = 0; i < n && i < palette.size(); ++i)
        DspJob::AppendColour565(out, palette[i]);
    auto pixels = [&out](const QImage &image) {
        // One byte per pixel is copied row by row, because Qt may pad scan lines to four bytes.
        // This gives 43264 bytes for the large picture and 18496 for the small one.
        for (int y = 0; y < image.height(); ++y)
            out.append(reinterpret_cast<const char *>(image.constScanLine(y)), image.width());
    };
    AppendBytes(out, {0xD2});
    pixels(big.Image());
    AppendBytes(out, {0xD3});
    pixels(small.Image());
    AppendBytes(out, {0xDE});
}

void Protocol_Trocen::WriteLayerTable(CutPlan *plan, QByteArray &out)
{
    const auto &list = plan->cutSettings;
    for (size_t i = 0; i < list.size(); ++i) {
        const CutSetting *s = list[i];
        // Skipped entries still use up their number, so later layers keep the numbers used in the
        // moves.
        if (!s || s->subLayers.empty())
            continue;
        const SubLayer &m = s->Primary();
        const bool grey = m.type == CutType_Image && s->ditherMode == Dither_Grayscale;
        // Scans and dithered images count as filled; grayscale images do not, and get the extra DD
        // 18 and DD 17 records instead.
        const bool filled = (m.type == CutType_Image || m.type == CutType_Scan) && !grey;
        AppendBytes(out, {0xDD, 0x00});
        PutNumber2(out, int(i) + 1);
        AppendBytes(out, {0xDD, 0x07, quint8(filled ? 1 : 0), 0xDD, 0x01});
        const QColor colour = s->layer ? s->layer->color : QColor(Qt::black);
        DspJob::AppendColour565(out, colour.rgba());
        AppendBytes(out, {0xDD, 0x02});
        // Tenths here, whereas BuildJob writes thousandths: a speed of 12.5 is 125 in this table
        // and 12500 in the moves.
        PutNumber2(out, DspRound(m.speed * 10.0f));
        if (grey)
            AppendBytes(out, {0xDD, 0x18, 0x00});
        const bool one = m.enableLaser1, two = m.enableLaser2 && laser2Enabled;
        AppendBytes(out, {0xDD, 0x03});
        // Powers are in tenths with any further fraction cut off, and the maximum comes before the
        // minimum, the reverse of WritePowerBlock.
        PutNumber2(out, one ? qint32(m.maxPower * 10.0f) : 0);
        AppendBytes(out, {0xDD, 0x04});
        PutNumber2(out, one ? qint32(m.minPower * 10.0f) : 0);
        AppendBytes(out, {0xDD, 0x05});
        PutNumber2(out, two ? qint32(m.maxPower2 * 10.0f) : 0);
        AppendBytes(out, {0xDD, 0x06});
        PutNumber2(out, two ? qint32(m.minPower2 * 10.0f) : 0);
        AppendBytes(out, {0xDD, 0x13, 0, 0, 0xDD, 0x14, 0, 0, 0xDD, 0x15, 0, 0, 0xDD, 0x16, 0, 0});
        if (grey)
            AppendBytes(out, {0xDD, 0x17, 0x00, 0x00});
        AppendBytes(out, {0xDD, 0x7F});
    }
}
