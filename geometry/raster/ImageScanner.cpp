/*
 * Turns the bitmap shapes of a layer into one path of horizontal burn lines. Scan first has
 * GenerateTargetImage render each bitmap at the output pitch, apply the layer's image mode and
 * store pattern, opacity mask and bounds in targets. BuildLines then walks a common grid of lines
 * over the stored images from the topmost down, and AddImageRow collects the burning runs that no
 * higher image covers. EmitLines finally writes those runs into output, adding overscan, trimming
 * and alternate directions. The caller fetches the path with TakeOutput and finds the reason for a
 * failure, where one was recorded, in lastError.
 */
#include "geometry/raster/ImageScanner.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageTables.h"

#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>

namespace {

constexpr float kLineLift = 0.0009765625f; // lines run 1/1024 mm above the pixel boundary

void LogFailure(const char *what, const char *routine)
{
    qWarning().noquote() << QStringLiteral("%1 in %2").arg(QLatin1String(what),
                                                           QLatin1String(routine));
}

bool BitAt(const uchar *row, int x)
{
    return (row[x >> 3] >> (x & 7)) & 1;
}

// Whether the pixel's alpha is below the lower limit of the power range.
bool WhiteLevelIsFull(const CutSetting *layer)
{
    if (!layer)
        return false;
    // Only one laser is consulted, the first if it is on. True means that pure white may be left
    // unburnt. False, also the answer for no layer or no enabled laser, makes GenerateTargetImage
    // lower opaque white to 254 so that it still yields a segment.
    const SubLayer &primary = layer->Primary();
    if (primary.enableLaser1)
        return primary.minPower == 0.0f;
    if (primary.enableLaser2)
        return primary.minPower2 == 0.0f;
    return false;
}

} // namespace

// First index in [from, limit) whose bit equals set, or limit; whole bytes of the other value
// are passed in one step.
int NextBitOf(const uchar *row, int from, int limit, bool set)
{
    // For a clear row with from = 3, limit = 20 and set true, bits 3 to 7 are tested singly, then
    // two bytes are skipped and x ends at 24. That is why the end returns limit and not x. from
    // must not be negative; one at or past limit gives limit.
    const uchar skip = set ? 0x00 : 0xFF;
    int x = from;
    while (x < limit) {
        if ((x & 7) == 0 && row[x >> 3] == skip) {
            x += 8;
            continue;
        }
        if (BitAt(row, x) == set)
            return x;
        ++x;
    }
    return limit;
}

// Writes to parts what is left of [a, b] outside the spans of set, which must be sorted and
// disjoint as SpanSetAdd keeps them. g is the start of the stretch not yet settled. For [0, 10]
// and the spans [2, 4] and [6, 12], the first gives the part [0, 2] and moves g to 4; the second
// gives [4, 6] and ends the search, since it reaches past 10.
void SpanSetSubtract(float a, float b, const SpanSet &set, SpanSet &parts)
{
    parts.clear();
    if (set.empty() || a > set.back().second || set.front().first > b) {
        parts.emplace_back(a, b);
        return;
    }
    float g = a;
    for (const auto &span : set) {
        if (span.second <= g)
            continue;
        if (span.first >= b)
            break;
        if (span.first <= g) {
            if (b <= span.second)
                return;
            g = span.second;
        } else {
            parts.emplace_back(g, span.first);
            if (b <= span.second)
                return;
            g = span.second;
        }
    }
    if (g < b)
        parts.emplace_back(g, b);
}

// Keeps set sorted and disjoint, joining spans that overlap or merely touch. Adding [1, 6] to [0,
// 2], [5, 7], [9, 12] first widens [0, 2] to [0, 6], then swallows [5, 7], which leaves [0, 7] and
// [9, 12].
void SpanSetAdd(float a, float b, SpanSet &set)
{
    if (set.empty() || a > set.back().second) {
        set.emplace_back(a, b);
        return;
    }
    if (b < set.front().first) {
        set.insert(set.begin(), {a, b});
        return;
    }
    auto at = std::upper_bound(set.begin(), set.end(), a,
                               [](float v, const std::pair<float, float> &s) { return v < s.first; });
    at = set.insert(at, {a, b});
    if (at != set.begin() && a <= std::prev(at)->second) {
        auto previous = std::prev(at);
        previous->second = std::max(previous->second, b);
        at = set.erase(at);
        at = previous;
    }
    // The widened span may now reach several followers. They are absorbed first and erased in one
    // go, so the iterators stay valid during the walk.
    auto next = std::next(at);
    auto last = next;
    while (last != set.end() && last->first <= at->second) {
        at->second = std::max(at->second, last->second);
        ++last;
    }
    set.erase(next, last);
}

ImageScanner::ImageScanner() = default;

ImageScanner::~ImageScanner() = default;

// The sink is not owned and is used during Scan, so it must outlive the scan. BuildLines reports
// over the first half of span, EmitLines over the second.
void ImageScanner::SetProgress(ProgressSink *sink, int base, int span)
{
    progress = sink;
    progressBase = base;
    progressSpan = span;
}

// Ownership passes to the caller. A second call gives null until another Scan has built a path.
PathShape *ImageScanner::TakeOutput()
{
    return output.release();
}

// Renders one bitmap at p millimetres per pixel and stores it under its shape for BuildLines. On
// false no entry for the shape is left. lastError is set only for some causes; a null shape, an
// empty outline or an image below one pixel fails without a message.
bool ImageScanner::GenerateTargetImage(BitmapShape *shape, float p)
{
    if (!shape)
        return false;
    // An image of an earlier scan, at another pitch, must not stand in for one that fails now.
    targets.remove(shape);
    if (!(p > 0.0f) || !std::isfinite(p)) {
        lastError = QStringLiteral("The image resolution must give a pixel size above 0 mm");
        return false;
    }
    try {
        const XForm f = shape->FullTransform();
        PathShape *outline = shape->OutlinePath();
        if (!outline || outline->verts.isEmpty())
            return false;
        // The bounds come from the transformed outline points, so a rotated image gets its upright
        // bounding box. They stay in millimetres and later place the pixels.
        Rect2 b = Rect2::FromPoint(f.Map(outline->verts[0].pos));
        for (int i = 1; i < outline->verts.size(); ++i)
            Rect2::Include(b, f.Map(outline->verts[i].pos));
        const float w = b.width / p;
        const float h = b.height / p;
        // Written as a negated comparison so that NaN is refused as well, before the conversion to
        // integers.
        if (!(w <= float(kMaxSide)) || !(h <= float(kMaxSide)))
            return false;
        // A partial last pixel is dropped: 100.07 mm at 0.1 mm gives 1000 columns.
        const qint64 cw = qint64(std::trunc(w));
        const qint64 ch = qint64(std::trunc(h));
        if (cw <= 0 || ch <= 0)
            return false;
        // The product is taken in 64 bits, as two permitted sides could overflow an int.
        if (cw * ch > kMaxPixels) {
            lastError = QStringLiteral("Image of %1 x %2 pixels at this resolution is too large "
                                       "to engrave")
                            .arg(cw)
                            .arg(ch);
            return false;
        }
        const QImage source = shape->AdjustedImage();
        if (source.isNull())
            return false;

        const QTransform q = XForm::ToQTransform(f);
        const QRectF c = q.mapRect(QRectF(0, 0, source.width(), source.height()));
        if (!(c.width() > 0.0) || !(c.height() > 0.0))
            return false;
        // Scales the transformed source so that its bounding box measures w by h pixels.
        // trueMatrix then moves that box to the origin, so the image lands on the canvas wherever
        // the shape lies.
        QTransform m = q * QTransform::fromScale(double(w) / c.width(), double(h) / c.height());
        m = QImage::trueMatrix(m, source.width(), source.height());
        double whole = 0.0;
        const double fx = std::modf(m.dx(), &whole);
        const double fy = std::modf(m.dy(), &whole);
        m.translate(-fx, -fy);

        const CutSetting *layer = shape->cutSetting;
        const bool negative = layer && layer->negative;
        const bool passThrough = layer && layer->passThrough;
        const int mode = layer ? layer->ditherMode : int(Dither_Threshold);

        QImage canvas(int(cw), int(ch), QImage::Format_ARGB32);
        if (canvas.isNull())
            return false;
        // Both fills are fully transparent, which marks the area outside the image. The colour is
        // what becomes white in the end: white normally, black when the pattern is inverted later,
        // so that empty surroundings feed no darkness into the diffusion.
        canvas.fill(negative ? 0x00000000u : 0x00FFFFFFu);
        {
            // The inner scope ends the painter before the canvas is read. Pass-through switches
            // smoothing off, so source pixels are not blended.
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !passThrough);
            painter.setTransform(m);
            painter.drawImage(0, 0, source);
        }

        ImageTables tables;
        InitImageTables(tables, 1.0f);
        QImage processed;
        // layer cannot be null here, since without a layer the mode is Threshold. A canvas of 1000
        // pixels over 100 mm has 254 pixels per inch; at 50 cells per inch a cell is 5.08 pixels
        // wide.
        if (mode == Dither_Halftone) {
            // Cells of the output resolution (dots per inch) over the cells per inch.
            const float cell = (float(canvas.width()) / b.width) * 25.4f / layer->cellsPerInch;
            QString error;
            processed = HalftoneImage(canvas, cell, layer->halftoneAngle, &error);
            if (processed.isNull()) {
                lastError = error;
                return false;
            }
        } else if (mode == Dither_Grayscale || mode == Dither_3DSlice)
            processed = canvas.convertToFormat(QImage::Format_Grayscale8);
        else
            processed = ApplyImageMode(tables, canvas, mode, 128);
        if (processed.isNull())
            return false;
        // The inversion has to come before the mask passes. They set everything outside the mask
        // to white, and inverting afterwards would make it burn.
        if (negative)
            processed.invertPixels();

        QImage mask(processed.size(), QImage::Format_MonoLSB);
        if (mask.isNull())
            return false;
        mask.fill(0);
        // 3DSlice stays grey here, although ApplyImageMode would threshold it.
        const bool grey = mode == Dither_Grayscale || mode == Dither_3DSlice;
        // Hacktone's pattern is wider than the canvas and Dot Mode keeps the colour canvas:
        // neither has pixels of the canvas to mask, so both leave the mask clear.
        const int cwidth = canvas.width(), cheight = canvas.height();
        if (grey) {
            // AddImageRow takes 255 as not burning. Opaque white therefore becomes 254 when white
            // still calls for power, while pixels outside the mask are set to 255 and never burn.
            const uchar white = WhiteLevelIsFull(layer) ? 255 : 254;
            for (int y = 0; y < cheight; ++y) {
                const QRgb *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                uchar *g = processed.scanLine(y);
                uchar *mk = mask.scanLine(y);
                for (int x = 0; x < cwidth; ++x) {
                    if (src[x] > 0x7F000000u) {
                        mk[x >> 3] |= uchar(1u << (x & 7));
                        if (g[x] == 255)
                            g[x] = white;
                    } else {
                        g[x] = 255;
                    }
                }
            }
        } else if (mode != Dither_Hacktone && processed.format() == QImage::Format_MonoLSB) {
            for (int y = 0; y < cheight; ++y) {
                const QRgb *src = reinterpret_cast<const QRgb *>(canvas.constScanLine(y));
                uchar *bits = processed.scanLine(y);
                uchar *mk = mask.scanLine(y);
                for (int x = 0; x < cwidth; ++x) {
                    const uchar bit = uchar(1u << (x & 7));
                    // Alpha is the top byte, so comparing the whole pixel tests for an alpha below
                    // 128. Such pixels turn white and stay out of the mask; the others enter it,
                    // white ones included.
                    if (src[x] < 0x80000000u)
                        bits[x >> 3] |= bit;
                    else
                        mk[x >> 3] |= bit;
                }
            }
        }
        targets.insert(shape, TargetImage{shape, processed, mask, b});
        return true;
    } catch (const std::bad_alloc &) {
        LogFailure("Bad alloc", "ImageScanner::GenerateTargetImage");
        lastError = QStringLiteral("Bad alloc in ImageScanner::GenerateTargetImage");
    } catch (...) {
        LogFailure("Unhandled exception", "ImageScanner::GenerateTargetImage");
        lastError = QStringLiteral("Unhandled exception in ImageScanner::GenerateTargetImage");
    }
    return false;
}

// An empty list leaves the previous output and message in place. Otherwise lastError is cleared,
// and an invalid pitch or an exception caught here leaves no output.
void ImageScanner::Scan(const QVector<Shape *> &shapes, float angleDegrees, bool mirrorY,
                        float p, float overscan, bool bidirectional)
{
    if (shapes.isEmpty())
        return;
    lastError.clear();
    if (!(p > 0.0f) || !std::isfinite(p)) {
        output.reset();
        lastError = QStringLiteral("The image resolution must give a pixel size above 0 mm");
        return;
    }
    try {
        // The result is not checked: a bitmap that fails has no entry in targets and BuildLines
        // passes over it. lastError can thus be set while the other images still give a path.
        for (Shape *s : shapes)
            if (s && s->Type() == Shape::Type_Bitmap)
                GenerateTargetImage(static_cast<BitmapShape *>(s), p);
        // Must exist before BuildLines, because EmitLines writes straight into it. It takes the
        // cut setting of the first shape for the whole path.
        output = std::make_unique<PathShape>();
        output->cutSetting = shapes.front() ? shapes.front()->cutSetting : nullptr;
        output->SetJobMark(PathShape::Mark_FillShape, true);
        output->scanAngle = angleDegrees;
        output->powerScale = 1.0f;
        BuildLines(shapes, angleDegrees, mirrorY, p, bidirectional, overscan);
    } catch (const std::bad_alloc &) {
        output.reset();
        LogFailure("Bad alloc", "ImageScanner::Scan");
        lastError = QStringLiteral("Bad alloc in ImageScanner::Scan");
    } catch (...) {
        output.reset();
        LogFailure("Unhandled exception", "ImageScanner::Scan");
        lastError = QStringLiteral("Unhandled exception in ImageScanner::Scan");
    }
}

// Appends the burning runs of one image row to line, leaving out what covered already holds. It
// works through the opaque runs of the mask, cuts each to its uncovered parts and looks for clear
// bits inside those. Images must arrive topmost first, because each one hides those added after
// it.
void ImageScanner::AddImageRow(const TargetImage &e, int row, float p, float power,
                               SpanSet &covered, std::vector<ScanSegment> &line)
{
    const int width = e.mask.width();
    const uchar *mask = e.mask.constScanLine(row);
    // Grey images burn wherever they are not full white.
    std::vector<uchar> greyBits;
    // In either format a set bit means no burning. Grey rows are packed into this form first, so
    // that one search serves both.
    const uchar *bits = nullptr;
    if (e.processed.format() == QImage::Format_MonoLSB) {
        bits = e.processed.constScanLine(row);
    } else {
        greyBits.assign(size_t((width + 7) / 8), 0);
        const uchar *g = e.processed.constScanLine(row);
        for (int x = 0; x < width; ++x)
            if (g[x] == 255)
                greyBits[size_t(x >> 3)] |= uchar(1u << (x & 7));
        bits = greyBits.data();
    }
    const int limit = std::min(width, e.processed.width());
    SpanSet parts;
    int i0 = NextBitOf(mask, 0, width, true);
    while (i0 < width) {
        const int i1 = NextBitOf(mask, i0, width, false);
        // Pixel i spans x + i * p to x + (i + 1) * p. With x = 20 and p = 0.1, mask pixels 5 to 14
        // give i0 = 5 and i1 = 15, or 20.5 to 21.5 mm.
        const float a0 = e.bounds.x + float(i0) * p;
        const float b0 = e.bounds.x + float(i1) * p;
        SpanSetSubtract(a0, b0, covered, parts);
        for (const auto &part : parts) {
            // Back to pixel indices, since a part can begin or end inside a pixel where a higher
            // image stops. The start is rounded down and end keeps its fraction.
            int k = int(std::trunc((part.first - e.bounds.x) / p));
            const float end = (part.second - e.bounds.x) / p;
            while (float(k) < end) {
                const int stop = std::min(limit, int(std::ceil(end)));
                k = NextBitOf(bits, std::max(k, 0), stop, false);
                if (float(k) >= end || k >= stop)
                    break;
                int j = NextBitOf(bits, k + 1, stop, true);
                // A pixel cut by the end of the part is left out. With end = 7.4 the search stops
                // at 8 and j falls back to 7; a run that began at pixel 7 is then empty and the
                // test below drops it.
                if (float(j) > end)
                    j = int(std::trunc(end));
                if (k < j)
                    line.push_back({e.bounds.x + float(k) * p, e.bounds.x + float(j) * p, power});
                // Pixel j is white or lies at the end of the part, so the search can resume behind
                // it.
                k = j + 1;
            }
        }
        // The whole opaque run is covered, its white pixels too, so opaque white hides the images
        // beneath. It is added after the cut, or the run would hide itself.
        SpanSetAdd(a0, b0, covered);
        i0 = NextBitOf(mask, i1, width, true);
    }
}

void ImageScanner::BuildLines(const QVector<Shape *> &shapes, float angleDegrees, bool mirrorY,
                              float p, bool bidirectional, float overscan)
{
    lines.clear();
    linePositions.clear();
    // These point at values inside targets, which must not change while the stack is in use. The
    // list is read backwards, so a later shape lies on top.
    std::vector<const TargetImage *> stack; // top first
    for (int i = shapes.size() - 1; i >= 0; --i) {
        auto it = targets.constFind(static_cast<BitmapShape *>(shapes[i]));
        if (shapes[i] && shapes[i]->Type() == Shape::Type_Bitmap && it != targets.constEnd())
            stack.push_back(&it.value());
    }
    if (stack.empty())
        return;
    Rect2 u = stack.front()->bounds;
    for (const TargetImage *t : stack)
        Rect2::Unite(u, t->bounds);
    // The grid starts at a multiple of p and not at the image edge, so images at different heights
    // share the same lines. For y = 10, height 2 and p = 0.5, g is 20 and count is 25 - 20 + 1 =
    // 6.
    const float g = std::floor(u.y / p);
    const double count = double(std::trunc(std::ceil((u.y + u.height + p) / p)))
                         - double(std::trunc(g)) + 1.0;
    // Checked as a double, before the cast to int; a NaN fails the first test.
    if (!(count > 0.0) || count > double(kMaxLines)) {
        lastError = QStringLiteral("The images span too many lines at this resolution");
        return;
    }
    const int n = int(count);
    lines.resize(size_t(n));
    linePositions.resize(size_t(n));
    SpanSet covered;
    for (int i = 0; i < n; ++i) {
        const float y = float(i) * p + g * p - kLineLift;
        linePositions[size_t(i)] = y;
        covered.clear();
        for (const TargetImage *e : stack) {
            if (!(e->bounds.y <= y && y < e->bounds.y + e->bounds.height))
                continue;
            const int row = int(std::trunc((y - e->bounds.y) / p));
            if (row < 0 || row >= e->processed.height() || row >= e->mask.height())
                continue;
            AddImageRow(*e, row, p, e->shape->powerScale, covered, lines[size_t(i)]);
        }
        if (progress && i % 128 == 127)
            progress->SetValue(progressBase + int((qint64(i) * progressSpan / 2) / n));
    }
    // Runs were added image by image and not from left to right. EmitLines relies on the order: it
    // takes the first start and the last end as the limits of the line.
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const ScanSegment &a, const ScanSegment &b) { return a.start < b.start; });
    // A scan angle of 180 degrees and a mirrored Y each turn the order of lines round, and both
    // together cancel out. The positions must be reversed in step with the lines; their y values
    // stay the same.
    if ((std::fabs(angleDegrees - 180.0f) < 0.001f) != mirrorY) {
        std::reverse(lines.begin(), lines.end());
        std::reverse(linePositions.begin(), linePositions.end());
    }
    try {
        EmitLines(0.0f, bidirectional, overscan);
    } catch (const std::exception &ex) {
        const QString what = ex.what() && *ex.what() ? QString::fromLocal8Bit(ex.what())
                                                     : QStringLiteral("Unknown exception");
        qWarning().noquote() << what + QStringLiteral(": ran out of memory allocating output data");
        lastError = what + QStringLiteral(": ran out of memory allocating output data");
    }
}

// Writes the collected lines as vertices and line prims into output, which must exist. The x part
// of a vertex's in and out values carries the power, and flag 1 marks the first vertex of each
// scan line.
void ImageScanner::EmitLines(float yOffset, bool bidirectional, float overscan)
{
    float c = bidirectional ? lineShift : 0.0f;
    bool reverse = false;
    const int n = int(lines.size());
    QVector<Vert> &verts = output->verts.Writable();
    QVector<Prim> &prims = output->prims.Writable();
    qint64 segments = 0, used = 0;
    for (const auto &line : lines) {
        segments += qint64(line.size());
        used += line.empty() ? 0 : 1;
    }
    // An upper limit: two vertices per segment and two overscan points per line in use. Four
    // segments on three lines reserve 14 vertices and 10 prims. Counts too near the int range skip
    // the reservation.
    const qint64 vertexCount = verts.size() + segments * 2 + used * 2;
    if (vertexCount < std::numeric_limits<int>::max() / 2) {
        verts.reserve(int(vertexCount));
        prims.reserve(int(prims.size() + segments + used * 2));
    }
    // A lone point: one vertex and a line from it to itself.
    auto addPoint = [&](float x, float y, float power, quint8 flag) {
        Vert v;
        v.pos = Point2(x, y);
        v.out = v.in = Point2(power, 0.0f);
        v.flag = flag;
        verts.append(v);
        const int i = verts.size() - 1;
        prims.append({PRIM_LINE, i, i});
    };
    auto addSegment = [&](float x0, float x1, float y, float power, bool &written) {
        Vert a;
        a.pos = Point2(x0, y);
        a.out = a.in = Point2(power, 0.0f);
        // Only the first vertex of a line carries the flag. After an overscan point written is
        // already true, so the segments do not start anew.
        a.flag = written ? 0 : 1;
        Vert b = a;
        b.pos = Point2(x1, y);
        b.flag = 0;
        verts.append(a);
        verts.append(b);
        const int i = verts.size() - 2;
        prims.append({PRIM_LINE, i, i + 1});
        written = true;
    };
    for (int i = 0; i < n; ++i) {
        const std::vector<ScanSegment> &line = lines[size_t(i)];
        if (line.empty())
            continue;
        // In bidirectional scans c is lineShift on forward lines and its negative on return lines,
        // which moves the two directions apart by twice that amount.
        const float g = startAdjust + c;
        const float y = linePositions[size_t(i)] + yOffset;
        bool written = false;
        if (!bidirectional || !reverse) {
            if (overscan > 0.0f) {
                addPoint(g + line.front().start - overscan, y, 1.0f, 1);
                written = true;
            }
            for (const ScanSegment &s : line) {
                // Both ends are drawn in by endTrim. With 0.05, a segment from 10 to 10.08 would
                // run from 10.05 to 10.03 and is skipped. Overscan is measured from the untrimmed
                // ends.
                const float a = g + s.start + endTrim;
                const float b = g + s.end - endTrim;
                if (a >= b)
                    continue;
                addSegment(a, b, y, s.powerScale, written);
            }
            if (overscan > 0.0f)
                addPoint(g + line.back().end + overscan, y, 1.0f, 0);
        } else {
            if (overscan > 0.0f) {
                addPoint(g + line.back().end + overscan, y, 1.0f, 1);
                written = true;
            }
            // The return pass takes the segments from right to left and swaps their ends below, so
            // travel never doubles back within the line.
            for (auto it = line.rbegin(); it != line.rend(); ++it) {
                const float a = g + it->start + endTrim;
                const float b = g + it->end - endTrim;
                if (a >= b)
                    continue;
                addSegment(b, a, y, it->powerScale, written);
            }
            if (overscan > 0.0f)
                addPoint(g + line.front().start - overscan, y, 1.0f, 0);
        }
        // The product is taken in 64 bits. With base 0, span 100 and 1000 lines, i = 127 reports
        // 50 + 6 = 56.
        if (progress && i % 128 == 127)
            progress->SetValue(progressBase + progressSpan / 2
                               + int((qint64(i) * progressSpan / 2) / n));
        // Reached only by lines that hold segments, so blank lines do not upset the alternation:
        // the next line in use still runs the other way.
        c = -c;
        reverse = !reverse;
    }
}
