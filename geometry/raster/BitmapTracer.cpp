/*
 * Turns an image into closed vector paths with the potrace library. SetImage reduces the source to
 * grey; Trace thresholds that into a packed bitmap, runs potrace and converts the curves it
 * returns into PathShape objects. The grey image and the bitmap buffer are kept between runs, so
 * tracing again with other settings needs no new source image. The paths belong to the tracer
 * until TakeResults hands them over; the next Trace or the destructor deletes those left behind.
 * When Trace returns false, lastError says why and no paths are held.
 */
#include "geometry/raster/BitmapTracer.h"

#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageModes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>

#include <potracelib.h>

#include <climits>
#include <cmath>
#include <memory>
#include <new>

static_assert(sizeof(potrace_word) == sizeof(unsigned long), "potrace word type");

namespace {

// Pixels per word: 64 where unsigned long has eight bytes, 32 where it has four, as on Windows.
constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);
const Point2 kNoHandle(1.0f, 0.0f);

Vert MakeVert(const potrace_dpoint_t &p)
{
    Vert v;
    v.pos = Point2(float(p.x), float(p.y));
    v.out = kNoHandle;
    v.in = kNoHandle;
    v.flag = 0;
    return v;
}

void AddPrim(QVector<Prim> &ps, int kind, int start, int end)
{
    Prim p;
    p.kind = kind;
    p.start = start;
    p.end = end;
    ps.append(p);
}

// One potrace curve as a closed path: vertex 0 is the end of the last segment.
PathShape *CurveToPath(const potrace_curve_t &curve, CutSetting *setting)
{
    auto *path = new PathShape;
    path->cutSetting = setting;
    const int n = curve.n;
    if (n <= 0)
        return path;
    QVector<Vert> vs;
    QVector<Prim> ps;
    vs.append(MakeVert(curve.c[n - 1][2]));
    for (int i = 0; i < n; ++i) {
        const potrace_dpoint_t *c = curve.c[i];
        const bool last = i == n - 1;
        if (curve.tag[i] == POTRACE_CURVETO) {
            // The first control point belongs to the segment's start, which is the last vertex
            // only until the end point is appended.
            vs.last().out = Point2(float(c[0].x), float(c[0].y));
            const int from = vs.size() - 1;
            if (!last) {
                Vert v = MakeVert(c[2]);
                v.in = Point2(float(c[1].x), float(c[1].y));
                vs.append(v);
                AddPrim(ps, PRIM_CUBIC, from, vs.size() - 1);
            } else {
                vs[0].in = Point2(float(c[1].x), float(c[1].y));
                AddPrim(ps, PRIM_CUBIC, from, 0);
            }
        } else if (curve.tag[i] == POTRACE_CORNER) {
            // For a corner, potrace puts the corner point in c[1] and the end in c[2]; c[0] is
            // unused.
            vs.append(MakeVert(c[1]));
            const int corner = vs.size() - 1;
            AddPrim(ps, PRIM_LINE, corner - 1, corner);
            if (!last) {
                vs.append(MakeVert(c[2]));
                AddPrim(ps, PRIM_LINE, corner, vs.size() - 1);
            } else {
                AddPrim(ps, PRIM_LINE, corner, 0);
            }
        }
    }
    path->verts = vs;
    path->prims = ps;
    return path;
}

} // namespace

BitmapTracer::BitmapTracer()
{
    params = potrace_param_default();
    qCDebug(lcKerfXpert).noquote() << QString::fromLatin1(potrace_version());
}

BitmapTracer::~BitmapTracer()
{
    ClearResults();
    if (params)
        potrace_param_free(params);
}

void BitmapTracer::SetImage(const QImage &image)
{
    source = image;
    PrepareGrey();
}

void BitmapTracer::PrepareGrey()
{
    // Remembers which mode working was made for, so that Trace can rebuild it when
    // traceTransparency has changed since.
    preparedTransparency = traceTransparency;
    if (source.isNull()) {
        working = QImage();
        return;
    }
    if (!source.hasAlphaChannel()) {
        working = source.convertToFormat(QImage::Format_Grayscale8);
    } else if (traceTransparency) {
        // Opaque pixels become dark (traced), transparent ones white.
        working = source.convertToFormat(QImage::Format_Alpha8);
        // Reads the alpha bytes as grey without converting them, then inverts: alpha 255 becomes 0
        // and alpha 0 becomes 255.
        working.reinterpretAsFormat(QImage::Format_Grayscale8);
        working.invertPixels();
    } else {
        QImage flat(source.size(), QImage::Format_ARGB32_Premultiplied);
        flat.fill(Qt::white);
        {
            QPainter p(&flat);
            p.drawImage(0, 0, source);
        }
        working = flat.convertToFormat(QImage::Format_Grayscale8);
    }
}

bool BitmapTracer::ImageToPotrace()
{
    const QImage mask = sketch ? SketchImage(working, threshold)
                               : ThresholdImage(working, cutoff, threshold);
    const int w = mask.isNull() ? 0 : mask.width();
    const int h = mask.isNull() ? 0 : mask.height();
    if (w != bmWidth || h != bmHeight) {
        words.clear();
        words.shrink_to_fit();
        // Rows are rounded up to whole words: 100 pixels take (100 + 63) / 64 = 2 words of 64
        // bits.
        wordsPerLine = (w > 0 && h > 0) ? (w + kWordBits - 1) / kWordBits : 0;
        if (wordsPerLine > 0)
            words.resize(size_t(wordsPerLine) * size_t(h));
        bmWidth = w;
        bmHeight = h;
    }
    // The loop below only sets bits, so those left from the previous trace have to be cleared
    // first.
    std::fill(words.begin(), words.end(), 0ul);
    if (words.empty())
        return true;

    int x0 = 0, x1 = w, y0 = 0, y1 = h;
    if (useBoundary) {
        // Clamped in floating point first: a hostile rectangle must not overflow an int.
        auto clampRound = [](float v, int hi) {
            return std::isfinite(v) ? int(std::round(std::min(std::max(v, 0.0f), float(hi)))) : 0;
        };
        // Each edge is clamped on its own, so an x of -5 with a width of 20 gives columns 0 to 14;
        // x1 and y1 are exclusive.
        y0 = clampRound(boundary.y, h);
        y1 = clampRound(boundary.y + boundary.height, h);
        x0 = clampRound(boundary.x, w);
        x1 = clampRound(boundary.x + boundary.width, w);
    }
    // Mask rows are least significant bit first; potrace wants the leftmost pixel in the
    // most significant bit of its word. Row 0 stays line 0, so potrace's y is the image row.
    for (int y = y0; y < y1; ++y) {
        const uchar *row = mask.constScanLine(y);
        potrace_word *line = words.data() + size_t(y) * size_t(wordsPerLine);
        for (int x = x0; x < x1;) {
            const uchar byte = row[x >> 3];
            // Skips eight empty pixels at once, but only from a byte boundary and when all eight
            // lie before x1.
            if (byte == 0 && (x & 7) == 0 && x + 8 <= x1) {
                x += 8;
                continue;
            }
            // With 64-bit words, pixel 70 lands in word 1 at bit 63 - 6 = 57.
            if (byte & (1u << (x & 7)))
                line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
            ++x;
        }
    }
    return true;
}

void BitmapTracer::ClearResults()
{
    for (PathShape *p : results)
        delete p;
    results.clear();
}

// The swap empties results, so the caller now owns the paths and ClearResults can no longer delete
// them.
std::vector<PathShape *> BitmapTracer::TakeResults()
{
    std::vector<PathShape *> out;
    out.swap(results);
    return out;
}

bool BitmapTracer::Trace()
{
    ClearResults();
    lastError.clear();
    if (traceTransparency != preparedTransparency)
        PrepareGrey();
    try {
        ImageToPotrace();
    } catch (const std::exception &) {
        lastError = QCoreApplication::translate("BitmapTracer", "there is not enough memory to prepare the image");
        return false;
    }
    if (words.empty()) {
        lastError = QCoreApplication::translate("BitmapTracer", "the image has no pixels");
        return false;
    }
    if (!params) {
        lastError = QCoreApplication::translate("BitmapTracer", "the tracer could not start");
        return false;
    }

    // Working on a copy keeps the library's defaults for the fields not set here and leaves params
    // unchanged.
    potrace_param_t p = *params;
    p.turdsize = turdSize;
    p.alphamax = smoothness;
    p.opticurve = optimise > 0.0f ? 1 : 0;
    p.opttolerance = optimise;

    potrace_bitmap_t bm;
    bm.w = bmWidth;
    bm.h = bmHeight;
    bm.dy = wordsPerLine;
    bm.map = words.data();
    potrace_state_t *state = potrace_trace(&p, &bm);
    // An incomplete trace still returns a state, which has to be freed as well.
    if (!state || state->status != POTRACE_STATUS_OK) {
        lastError = QCoreApplication::translate("BitmapTracer", "the tracer could not trace it");
        if (state)
            potrace_state_free(state);
        return false;
    }
    int discarded = 0;
    try {
        for (potrace_path_t *path = state->plist; path; path = path->next) {
            // The curve's memory belongs to state, so the points are copied into the shape before
            // state is freed. A shape without primitives is deleted by the unique_ptr on continue.
            std::unique_ptr<PathShape> shape(CurveToPath(path->curve, cutSetting));
            if (shape->prims.isEmpty()) {
                ++discarded;
                continue;
            }
            results.push_back(shape.release());
        }
    } catch (const std::exception &) {
        lastError = QCoreApplication::translate("BitmapTracer", "there is not enough memory for the traced paths");
        ClearResults();
        potrace_state_free(state);
        return false;
    }
    if (discarded > 0 && DebugLogging)
        qCDebug(lcKerfXpert) << "Discarded" << discarded << "shapes";
    potrace_state_free(state);
    return true;
}
