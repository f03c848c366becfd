// Bitmap rows as scan-line crossings: 1-bit patterns of the image modes, grey levels and
// dots, and the ramp that fades the power towards white pixels.
#include "geometry/raster/RasterScanner.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageTables.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// 536,870,912 pixels; at four bytes per ARGB32 pixel that is 2 GiB for the rendered image alone.
constexpr qint64 kMaxScanPixels = qint64(1) << 29;
constexpr float kRadToDeg = 57.29577951f;

// Reads bits with the lowest first: x = 10 is bit 2 of byte 1. A set bit means white, a pixel that
// does not burn. Neither coordinate is checked, so callers keep them inside the image.
bool BitSet(const QImage &mono, int x, int y)
{
    return (mono.constScanLine(y)[x >> 3] >> (x & 7)) & 1;
}

// The bitmap's pixel (0, 0) sits at (-a, -b) of its outline; this maps pixels to its
// local millimetres.
QTransform PixelsToLocal(BitmapShape *bitmap, const QImage &image)
{
    PathShape *outline = bitmap->OutlinePath();
    Rect2 r;
    for (int i = 0; outline && i < outline->verts.size(); ++i) {
        if (i == 0)
            r = Rect2::FromPoint(outline->verts[i].pos);
        else
            Rect2::Include(r, outline->verts[i].pos);
    }
    // QTransform applies the call made last to a point first, so a pixel is scaled and then moved.
    // With an outline from x = 10, 50 mm wide, and 100 pixels, column 20 lands at 10 + 20 * 0.5 =
    // 20.
    QTransform t;
    t.translate(r.x, r.y);
    // An empty image keeps a scale of 1 instead of dividing by zero.
    if (image.width() > 0 && image.height() > 0)
        t.scale(r.width / image.width(), r.height / image.height());
    return t;
}

// Bounds of the outline under t: the bitmap's extent in the scan frame.
Rect2 OutlineBounds(BitmapShape *bitmap, const XForm &t)
{
    Rect2 r;
    PathShape *outline = bitmap->OutlinePath();
    for (int i = 0; outline && i < outline->verts.size(); ++i) {
        const Point2 p = t.Map(outline->verts[i].pos);
        if (i == 0)
            r = Rect2::FromPoint(p);
        else
            Rect2::Include(r, p);
    }
    return r;
}

// Draws the source through the shape and scan rotation into a target of w x h pixels,
// scale pixels per millimetre of the extent.
QImage RenderRotated(BitmapShape *bitmap, const QImage &source, const XForm &t,
                     const Rect2 &extent, int w, int h, float scaleX, float scaleY,
                     bool negative, bool smooth, bool wholePixels)
{
    QImage target(w, h, QImage::Format_ARGB32);
    if (target.isNull())
        return target;
    // Pixels the source does not cover keep alpha 0, by which the callers later find them. Their
    // colour is black for a negative layer because the later inversion turns that to white.
    target.fill(negative ? 0x00000000u : 0x00FFFFFFu);
    // Points go from source pixels to local millimetres, to the scan frame, then to target pixels.
    // The frame step subtracts the extent's corner before scaling: with extent.x = -5 and 10
    // pixels per millimetre, x = -4 lands in column 10.
    QTransform toTarget = PixelsToLocal(bitmap, source) * XForm::ToQTransform(t);
    QTransform frame;
    frame.scale(scaleX, scaleY);
    frame.translate(-extent.x, -extent.y);
    toTarget *= frame;
    // Drops the fraction of the offset only; rotation and scale are kept.
    if (wholePixels)
        toTarget = QTransform(toTarget.m11(), toTarget.m12(), toTarget.m21(), toTarget.m22(),
                              std::trunc(toTarget.dx()), std::trunc(toTarget.dy()));
    QPainter painter(&target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.setTransform(toTarget);
    painter.drawImage(0, 0, source);
    painter.end();
    return target;
}

// A bitmap as the scan sees it: its transform followed by the scan rotation, its outline's
// extent in the scan frame and the adjusted image. False when it has no layer or image.
struct BitmapFrame
{
    XForm transform;
    Rect2 extent;
    QImage source;
};

// Unlike forward, this transform is not centred on the shapes. That does no harm because rendering
// subtracts the extent's corner, and the rows are placed about 0 afterwards.
bool FrameOf(BitmapShape *bitmap, float angle, BitmapFrame &frame)
{
    if (!bitmap->cutSetting)
        return false;
    frame.transform = bitmap->FullTransform();
    XForm::Rotate(frame.transform, angle);
    frame.extent = OutlineBounds(bitmap, frame.transform);
    frame.source = bitmap->AdjustedImage();
    return !frame.source.isNull();
}

// The laser whose minimum power decides whether white becomes the faintest grey.
bool LowestPowerIsZero(const SubLayer &primary)
{
    // Laser 1 decides when both are enabled; laser 2 counts only without it. With neither enabled
    // the answer is false, so white becomes the faintest grey.
    if (primary.enableLaser1)
        return primary.minPower == 0.0f;
    if (primary.enableLaser2)
        return primary.minPower2 == 0.0f;
    return false;
}

} // namespace

// Renders the bitmap in the scan frame, reduces it to one bit per pixel and turns each run of
// clear bits into a start and an end crossing. Image row r goes into table line r, and columns are
// placed about x = 0.
void RasterScanner::AddBitmapRows(BitmapShape *bitmap)
{
    BitmapFrame frame;
    if (!FrameOf(bitmap, angle, frame))
        return;
    const CutSetting *layer = bitmap->cutSetting;
    const XForm &t = frame.transform;
    const Rect2 &extent = frame.extent;
    const QImage &source = frame.source;
    const float width = extent.width, height = extent.height;

    float rotation = 0.0f, shear = 0.0f;
    Point2 translation, scale;
    XForm::Decompose(t, rotation, translation, scale, shear);
    const float degrees = std::fabs(rotation * kRadToDeg);
    const bool quarter = std::fabs(degrees) <= 0.0001f || std::fabs(degrees - 90.0f) <= 0.0001f
                         || std::fabs(degrees - 180.0f) <= 0.0001f;
    // With a quarter turn, equal scales and no shear, the source pixels can be used one for one,
    // so nothing is resampled.
    const bool pixelExact = layer->passThrough && quarter
                            && std::fabs(std::fabs(scale.x) - std::fabs(scale.y)) <= 0.0002f
                            && std::fabs(shear) <= 0.0001f;
    rowOffset = (height - scanBounds.height) * 0.5f;

    QImage rendered;
    if (pixelExact) {
        QTransform turn;
        // Rounding removes the small error of the decomposed angle, so the turn is an exact
        // multiple of 90 degrees. The ARGB32 conversion is needed because the alpha pass below
        // reads the rows as QRgb.
        turn.rotate(-std::round(rotation * kRadToDeg));
        rendered = source.transformed(turn, Qt::FastTransformation)
                       .mirrored(scale.x < 0.0f, scale.y < 0.0f)
                       .convertToFormat(QImage::Format_ARGB32);
    } else {
        // One pixel per interval in both directions: 25 mm at 0.5 mm gives 50 columns. Partial
        // pixels are cut off.
        const qint64 w = qint64(std::trunc(width / interval));
        const qint64 h = qint64(std::trunc(height / interval));
        // 30000 x 20000 is 600,000,000 pixels, over the limit, so such a bitmap adds no rows. This
        // is only logged; lastError stays as it was.
        if (w * h >= kMaxScanPixels || !(width / interval < 2e9f) || !(height / interval < 2e9f)) {
            qCDebug(lcKerfXpert) << "Rotated image exceeds allocation maximum:" << w * h << w << h;
            return;
        }
        // A bitmap smaller than one interval in either direction has no whole pixel to burn.
        if (w <= 0 || h <= 0)
            return;
        rendered = RenderRotated(bitmap, source, t, extent, int(w), int(h), 1.0f / interval,
                                 1.0f / interval, layer->negative, !layer->passThrough, true);
    }
    if (rendered.isNull())
        return;

    // Pass-through overrides the layer's own mode and uses the fixed level 128 in place of
    // threshold.
    const int mode = layer->passThrough ? int(Dither_Threshold) : layer->ditherMode;
    ImageTables tables;
    InitImageTables(tables, 1.0f);
    QImage mono;
    // Halftone needs its cell size in pixels: at 10 pixels per millimetre and 50 cells per inch,
    // 10 * 25.4 / 50 = 5.08.
    if (layer->passThrough)
        mono = ApplyImageMode(tables, rendered, Dither_Threshold, 128);
    else if (mode == Dither_Halftone)
        mono = HalftoneImage(rendered,
                             (float(rendered.width()) / width) * 25.4f / layer->cellsPerInch,
                             layer->halftoneAngle, &lastError);
    else
        mono = ApplyImageMode(tables, rendered, mode, threshold);
    if (mono.isNull())
        return;
    // Must come before the transparency pass; inverting afterwards would turn the transparent
    // pixels into burning ones.
    if (layer->negative)
        mono.invertPixels();
    // Hacktone is left out because its image holds eight columns for each scan pixel, as the pitch
    // below shows, so its columns do not match those of rendered.
    if (mode != Dither_Hacktone) {
        // Transparent pixels never burn.
        for (int y = 0; y < rendered.height() && y < mono.height(); ++y) {
            const QRgb *src = reinterpret_cast<const QRgb *>(rendered.constScanLine(y));
            uchar *dst = mono.scanLine(y);
            for (int x = 0; x < rendered.width() && x < mono.width(); ++x)
                if (qAlpha(src[x]) < 128)
                    dst[x >> 3] |= uchar(1u << (x & 7));
        }
    }

    // Previews stop here, after masking but before any crossing is added. The resolution is stored
    // per metre: 10 pixels per millimetre become 10000.
    if (bitmapOnly) {
        const float pixelsPerMm = float(mono.width()) / width;
        mono.setDotsPerMeterX(int(pixelsPerMm * 1000.0f));
        mono.setDotsPerMeterY(int(pixelsPerMm * 1000.0f));
        processedBitmap = mono;
        return;
    }

    // Columns are spaced by the layer's dpi although the image was rendered by interval, so the
    // two must describe the same spacing for the width to come out right. 254 dpi gives 0.1 mm.
    float pitch = layer->passThrough ? interval : 25.4f / layer->dpi;
    const float rampLength = layer->Primary().rampLength;
    // Ramps apply only to plain threshold images. The length becomes a radius in pixels: 3 mm at a
    // pitch of 0.25 gives 12.
    if (rampLength > 0.0f && mode == Dither_Threshold && !layer->passThrough) {
        if (progress)
            progress->SetLabelText(
                QCoreApplication::translate("CutBuilder", "Rasterizing 'ramp mode' output..."));
        AddRampImageRows(mono, pitch, bitmap->powerScale, int(std::trunc(rampLength / pitch)));
        return;
    }
    // Nine columns at a pitch of 0.5 give half = 2.5, so the row runs from -2.5 to 2.0.
    float half = float(mono.width() + 1) * pitch * 0.5f;
    // half has to be worked out with the full pitch before the division. For 80 columns at 0.5 it
    // is 11 * 0.5 * 0.5 = 2.75, and the columns are then 0.0625 apart.
    if (mode == Dither_Hacktone) {
        half = float(mono.width() / 8 + 1) * pitch * 0.5f;
        pitch /= 8.0f;
    }
    const float value = bitmap->powerScale;
    for (int r = 0; r < mono.height(); ++r) {
        int x = 0;
        const int w = mono.width();
        // For the bits 1 1 0 0 0 1 the run covers columns 2 to 4, with crossings at 2 and 5. A run
        // that reaches the right edge ends at w, so each start gets its end.
        while (x < w) {
            while (x < w && BitSet(mono, x, r))
                ++x;
            if (x >= w)
                break;
            const int a = x;
            while (x < w && !BitSet(mono, x, r))
                ++x;
            InsertCrossing(float(a) * pitch - half, 1, value, r);
            InsertCrossing(float(x) * pitch - half, -1, value, r);
        }
    }
}

// Grey 255 leaves a gap; lower levels burn with more power the darker they are. Spans add two
// crossings per run of equal grey, dots one per pixel.
void RasterScanner::GrayRowsToCrossings(const QImage &gray, float pitch, float value, bool dots)
{
    const float half = float(gray.width()) * pitch * 0.5f;
    for (int r = 0; r < gray.height(); ++r) {
        const uchar *row = gray.constScanLine(r);
        const int w = gray.width();
        int x = 0;
        while (x < w) {
            const int g = row[x];
            if (g == 255) {
                ++x;
                continue;
            }
            // The factor is 1/254: grey 0 gives full power, 127 half and 254 none, each multiplied
            // by value. Grey 254 still makes a span, at zero power.
            const float v = float(254 - g) * 0.003937008f * value;
            if (dots) {
                InsertCrossing(float(x) * pitch - half, 1, v, r);
                ++x;
                continue;
            }
            // For the row 0 0 127 255 the crossings fall at columns 0, 2, 2 and 3. Neighbouring
            // runs share an x and both ends carry winding 1, so the pairs hold only because the
            // end is added before the next start and the later sort is stable.
            const int a = x;
            while (x < w && row[x] == g)
                ++x;
            InsertCrossing(float(a) * pitch - half, 1, v, r);
            InsertCrossing(float(x) * pitch - half, 1, v, r);
        }
    }
}

// Follows the same path as the 1-bit rows but keeps grey levels, so the power can vary along a
// line.
void RasterScanner::AddGrayscaleRows(BitmapShape *bitmap)
{
    BitmapFrame frame;
    if (!FrameOf(bitmap, angle, frame))
        return;
    const CutSetting *layer = bitmap->cutSetting;
    const XForm &t = frame.transform;
    const Rect2 &extent = frame.extent;
    const QImage &source = frame.source;
    rowOffset = (extent.height - scanBounds.height) * 0.5f;

    qint64 w, h;
    if (layer->passThrough) {
        // Tests whether the scan angle is an odd quarter turn: 270 degrees is 4.712, which leaves
        // 1.571 after fmod and a difference near 0. Width and height then change places.
        const float quarter = std::fabs(std::fmod(std::fabs(angle), 3.14159265f) - 1.5707963f);
        const bool swap = quarter <= 0.001f;
        w = swap ? source.height() : source.width();
        h = swap ? source.width() : source.height();
    } else {
        w = qint64(extent.width / interval);
        h = qint64(extent.height / interval);
    }
    // Limits memory as the 1-bit path does, so a hostile size cannot exhaust it.
    if (w <= 0 || h <= 0 || w * h >= kMaxScanPixels) {
        if (DebugLogging && w * h >= kMaxScanPixels)
            qCDebug(lcKerfXpert) << "Rotated image exceeds allocation maximum:" << w * h << w << h;
        return;
    }
    // Pass-through gives one target pixel per source pixel along each axis, so the two scales may
    // differ.
    const float sx = layer->passThrough ? float(w) / extent.width : 1.0f / interval;
    const float sy = layer->passThrough ? float(h) / extent.height : 1.0f / interval;
    QImage rendered = RenderRotated(bitmap, source, t, extent, int(w), int(h), sx, sy,
                                    layer->negative, !layer->passThrough, false);
    if (rendered.isNull())
        return;
    QImage gray = rendered.convertToFormat(QImage::Format_Grayscale8);
    // Inverted before the loop below, so the 255 given to transparent pixels stays 255.
    if (layer->negative)
        gray.invertPixels();
    const bool keepWhite = LowestPowerIsZero(layer->Primary());
    for (int y = 0; y < gray.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(rendered.constScanLine(y));
        uchar *row = gray.scanLine(y);
        for (int x = 0; x < gray.width(); ++x) {
            // Compares the whole ARGB word. Alpha below 0x7F becomes a gap and 0x80 or more is
            // kept; at exactly 0x7F only pure black becomes a gap. Opaque white turns into 254
            // unless the lowest power is zero, so it is still part of a span.
            if (quint32(src[x]) <= 0x7F000000u)
                row[x] = 255;
            else if (row[x] == 255 && !keepWhite)
                row[x] = 254;
        }
    }
    if (bitmapOnly) {
        processedBitmap = gray;
        return;
    }
    const float pitch = layer->passThrough ? interval : 25.4f / layer->dpi;
    GrayRowsToCrossings(gray, pitch, bitmap->powerScale, layer->ditherMode == Dither_DotMode);
}

// Builds a grey image in which burning pixels fade towards white ones and passes it on as spans.
// White is 255 and ramp levels stop at 254, so the two cannot be confused.
void RasterScanner::AddRampImageRows(const QImage &mono, float pitch, float value, int radius)
{
    const int w = mono.width(), h = mono.height();
    QImage gray(w, h, QImage::Format_Grayscale8);
    if (gray.isNull())
        return;
    gray.fill(0);
    const int bw = (w + 7) / 8, bh = (h + 7) / 8;
    // Marks each 8 x 8 block that holds a white pixel, so large solid areas can skip the costly
    // distance search.
    std::vector<uchar> whiteBlock(size_t(bw) * size_t(bh), 0);
    for (int y = 0; y < h; ++y) {
        uchar *row = gray.scanLine(y);
        for (int x = 0; x < w; ++x)
            if (BitSet(mono, x, y)) {
                row[x] = 255;
                whiteBlock[size_t(y / 8) * size_t(bw) + size_t(x / 8)] = 1;
            }
    }
    for (int y = 0; y < h; ++y) {
        uchar *row = gray.scanLine(y);
        int x = 0;
        while (x < w) {
            if (row[x] == 255) {
                ++x;
                continue;
            }
            // The block window covers pixels x to x + 7 widened by the radius, because one miss
            // skips eight pixels at once. For x = 16 and radius 8 it takes blocks 1 to 3, that is
            // columns 8 to 31.
            const int c0 = std::max(0, x - radius) / 8;
            const int c1 = std::min(bw, std::min(w + 7, x + radius + 15) / 8);
            const int r0 = std::max(0, y - radius) / 8;
            const int r1 = std::min(bh, (std::min(h, y + radius) + 7) / 8);
            bool near = false;
            for (int by = r0; by < r1 && !near; ++by)
                for (int bx = c0; bx < c1 && !near; ++bx)
                    near = whiteBlock[size_t(by) * size_t(bw) + size_t(bx)] != 0;
            if (!near) {
                x += 8; // this pixel and the next seven stay at full power
                continue;
            }
            // A distance equal to the radius means no white was found and leaves the pixel at 0,
            // full power. With radius 10, distance 1 gives 0.9 * 254, rounded to 229, and distance
            // 5 gives 127.
            const int d = NearestWhiteDistance(mono, x, y, radius);
            if (d != radius && radius > 0)
                row[x] = uchar(std::clamp(
                    int(std::lround(float(radius - d) / float(radius) * 254.0f)), 0, 254));
            ++x;
        }
        // Reports once every 64 rows to keep the cost of the calls low.
        if ((y & 63) == 63 && progress)
            progress->SetValue(int(qint64(y) * progressSpan / h + progressBase));
    }
    GrayRowsToCrossings(gray, pitch, value, false);
}

int RasterScanner::NearestWhiteDistance(const QImage &image, int x, int y, int radius)
{
    // No other pixel is nearer than 1, so such a radius cannot find anything.
    if (radius <= 1)
        return radius;
    const int w = image.width(), h = image.height();
    // Works on squared distances. Starting at the radius squared means only pixels strictly nearer
    // than the radius count.
    qint64 best = qint64(radius) * radius;
    bool found = false;
    // Walks square rings outwards: first the rows y - i and y + i, then the columns x - i and x +
    // i. Ring i holds nothing nearer than i, so the search ends once i squared exceeds best. White
    // at offset (3, 4) is found in ring 4 with 25; ring 5 cannot improve it and ring 6 is not
    // visited.
    for (int i = 1; qint64(i) * i <= best && i < radius; ++i) {
        const qint64 ii = qint64(i) * i;
        for (int dx = -i; dx <= i; ++dx) {
            const int px = x + dx;
            if (px < 0 || px >= w)
                continue;
            const qint64 dist = ii + qint64(dx) * dx;
            if (dist >= best)
                continue;
            if ((y - i >= 0 && BitSet(image, px, y - i)) || (y + i < h && BitSet(image, px, y + i))) {
                best = dist;
                found = true;
            }
        }
        for (int dy = -i; dy <= i; ++dy) {
            const int py = y + dy;
            if (py < 0 || py >= h)
                continue;
            const qint64 dist = ii + qint64(dy) * dy;
            if (dist >= best)
                continue;
            if ((x - i >= 0 && BitSet(image, x - i, py)) || (x + i < w && BitSet(image, x + i, py))) {
                best = dist;
                found = true;
            }
        }
    }
    // Rounds up from a fraction of about 0.55: the root of 13, 3.61, gives 4, while the root of
    // 20, 4.47, gives 4 as well.
    return found ? int(std::sqrt(double(best)) + 0.45) : radius;
}

void RasterScanner::RenderProcessedBitmap(BitmapShape *bitmap, QImage &image)
{
    image = QImage();
    if (!bitmap || !bitmap->cutSetting)
        return;
    // A scanner of its own keeps this one's crossings, output and settings unchanged. If the scan
    // fails, processedBitmap is still null and so is the image handed back.
    RasterScanner scanner;
    scanner.bitmapOnly = true;
    scanner.Scan({bitmap}, 0.0f, bitmap->cutSetting->Primary().interval, 0.0f, true, false, 0.0f);
    image = scanner.processedBitmap;
    const Prefs *prefs = Prefs::Singleton();
    const bool mirrorX = prefs && prefs->MirrorX;
    const bool mirrorY = prefs && prefs->MirrorY;
    // The rows are flipped vertically by default, and MirrorY cancels that flip. Without
    // preferences only the vertical flip remains.
    if (!image.isNull())
        image = image.mirrored(mirrorX, !mirrorY);
}
