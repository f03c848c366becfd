/*
 * Converts grey or 32-bit images into 1-bit patterns by plain threshold, ordered matrix or
 * adaptive threshold, and picks the routine for a layer's mode number. A conversion wraps its
 * input in PixelSource, which settles the bytes per pixel, then takes a cleared image from
 * NewPattern and sets the white bits in it. Threshold rows go through SSE2 sixteen pixels at a
 * time where it is available, and PackTail finishes the rest with the same test. A failed
 * allocation is logged and gives a null image, so callers test the result for null.
 */
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageModes_p.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapImaging.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace imagemodes {

PixelSource::PixelSource(const QImage &source)
{
    // An empty source leaves image null and bytesPerPixel 0, so callers must test Empty() before
    // reading rows.
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        return;
    switch (source.format()) {
    case QImage::Format_Grayscale8:
        image = source;
        bytesPerPixel = 1;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // QImage shares its pixels, so these formats are taken without a conversion. Premultiplied
        // values are read as stored.
        image = source;
        bytesPerPixel = 4;
        break;
    default:
        image = source.convertToFormat(QImage::Format_ARGB32);
        bytesPerPixel = 4;
        break;
    }
}

QImage NewPattern(int width, int height)
{
    QImage out(width, height, QImage::Format_MonoLSB);
    if (out.isNull())
        return out;
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A new QImage holds undefined pixels. The row writers set bits with OR and never clear one,
    // so a pattern has to start at 0.
    out.fill(0);
    return out;
}

void LogBadAlloc(const char *routine)
{
    qWarning().noquote() << QStringLiteral("Bad alloc in %1").arg(QLatin1String(routine));
}

} // namespace imagemodes

using namespace imagemodes;

// The threshold is not used by Sketch and Hacktone, which run with the fixed 64 and 8. Halftone
// ends in the default case because it needs a cell size and an angle that this signature does not
// carry; GenerateTargetImage calls HalftoneImage itself.
QImage ApplyImageMode(const ImageTables &tables, const QImage &source, int mode, int threshold)
{
    switch (mode) {
    case Dither_Threshold:
    case Dither_3DSlice:
        return ThresholdImage(source, threshold, 255);
    case Dither_Ordered:
        return OrderedDither(tables, source, false, threshold);
    case Dither_Newsprint:
        return OrderedDither(tables, source, true, threshold);
    case Dither_Atkinson:
        return DitherAtkinson(tables, source, threshold);
    case Dither_Dithered:
        return DitherFloydSteinberg(tables, source, threshold);
    case Dither_Stucki:
        return DitherStucki(tables, source, threshold);
    case Dither_Jarvis:
        return DitherJarvis(tables, source, threshold);
    case Dither_Sketch:
        return SketchImage(source, 64);
    case Dither_Hacktone:
        return HacktoneImage(tables, source, 8);
    case Dither_Grayscale:
    case Dither_DotMode:
        return source.isNull() || source.width() <= 0 || source.height() <= 0 ? QImage() : source;
    default:
        return QImage();
    }
}

namespace {

// Whether v lies in [low, high], for bytes.
inline bool InRange(int v, int low, int high)
{
    return low <= v && v <= high;
}

// The bits of pixels [x, w) of a row packed as MonoLSB (x a multiple of eight): a set bit
// where white(x) holds, a byte of eight pixels at a time. A partial last byte starts cleared.
template <class White>
void PackTail(uchar *row, int x, int w, White white)
{
    // Pixel x + k goes to bit k, the MonoLSB order. With w = 21 and x = 16 no whole byte is left,
    // so the five last pixels are ORed one by one into byte 2 and its padding bits stay clear.
    for (; x + 8 <= w; x += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k)
            byte |= unsigned(white(x + k)) << k;
        row[x >> 3] = uchar(byte);
    }
    for (; x < w; ++x) {
        if (white(x))
            SetWhite(row, x);
    }
}

// One grey row: bytes of eight pixels each, sixteen pixels at a time where SSE2 is there.
void ThresholdGreyRow(const uchar *in, uchar *row, int w, int low, int high)
{
    int x = 0;
#ifdef __SSE2__
    // A limit such as 300 would wrap to 44 in the byte cast. A range that holds no byte value
    // therefore skips the vector loop, and PackTail finds no pixel in range and leaves the row
    // black.
    if (low <= high && high >= 0 && low <= 255) {
        const __m128i lo = _mm_set1_epi8(char(uchar(std::max(low, 0))));
        const __m128i hi = _mm_set1_epi8(char(uchar(std::min(high, 255))));
        for (; x + 16 <= w; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + x));
            // v within [lo, hi] when clamping it there leaves it as it was.
            const __m128i clamped = _mm_max_epu8(_mm_min_epu8(v, hi), lo);
            // The mask bit of byte i is bit i, so pixel order already matches MonoLSB: the low
            // eight bits are the first byte of the pattern. With limits 128 and 255, a value of
            // 100 is clamped to 128, differs and gives 0, while 200 is unchanged and gives 1.
            const int bits = _mm_movemask_epi8(_mm_cmpeq_epi8(clamped, v));
            row[x >> 3] = uchar(bits);
            row[(x >> 3) + 1] = uchar(bits >> 8);
        }
    }
#endif
    PackTail(row, x, w, [&](int i) { return InRange(in[i], low, high); });
}

// One 32-bit row: white where the alpha (fourth byte) is below 128 or the first byte lies
// in range.
void ThresholdArgbRow(const uchar *in, uchar *row, int w, int low, int high)
{
    auto white = [&](int i) {
        const uchar *px = in + 4 * i;
        return px[3] < 128 || InRange(px[0], low, high);
    };
    int x = 0;
#ifdef __SSE2__
    const bool anyInRange = low <= high && high >= 0 && low <= 255;
    const __m128i lo = _mm_set1_epi8(char(uchar(std::max(low, 0))));
    const __m128i hi = _mm_set1_epi8(char(uchar(std::min(high, 255))));
    // All ones when the range holds no byte value. It then blanks the range test below, whose
    // limits may have wrapped, while transparent pixels still come out white.
    const __m128i none = _mm_set1_epi8(anyInRange ? 0 : -1);
    const __m128i firstByte = _mm_set1_epi32(0xff);
    const __m128i half = _mm_set1_epi8(char(0x80));
    for (; x + 16 <= w; x += 16) {
        const __m128i *q = reinterpret_cast<const __m128i *>(in + 4 * x);
        const __m128i p0 = _mm_loadu_si128(q), p1 = _mm_loadu_si128(q + 1);
        const __m128i p2 = _mm_loadu_si128(q + 2), p3 = _mm_loadu_si128(q + 3);
        // The first bytes and the alphas of the sixteen pixels, in pixel order.
        const __m128i v = _mm_packus_epi16(
            _mm_packs_epi32(_mm_and_si128(p0, firstByte), _mm_and_si128(p1, firstByte)),
            _mm_packs_epi32(_mm_and_si128(p2, firstByte), _mm_and_si128(p3, firstByte)));
        // Masked or shifted down, the values lie in 0 to 255, so neither the signed pack to 16
        // bits nor the unsigned pack to 8 changes one.
        const __m128i a = _mm_packus_epi16(
            _mm_packs_epi32(_mm_srli_epi32(p0, 24), _mm_srli_epi32(p1, 24)),
            _mm_packs_epi32(_mm_srli_epi32(p2, 24), _mm_srli_epi32(p3, 24)));
        const __m128i clamped = _mm_max_epu8(_mm_min_epu8(v, hi), lo);
        const __m128i inRange = _mm_andnot_si128(none, _mm_cmpeq_epi8(clamped, v));
        // An alpha below 128 has its top bit clear.
        const __m128i clear = _mm_andnot_si128(a, half);
        const int bits = _mm_movemask_epi8(_mm_or_si128(inRange, clear));
        row[x >> 3] = uchar(bits);
        row[(x >> 3) + 1] = uchar(bits >> 8);
    }
#endif
    PackTail(row, x, w, white);
}

} // namespace

QImage ThresholdImage(const QImage &source, int low, int high)
{
    const PixelSource src(source);
    if (src.Empty())
        return QImage();
    const int w = src.image.width(), h = src.image.height();
    QImage out = NewPattern(w, h);
    if (out.isNull()) {
        LogBadAlloc("ThresholdImage");
        return out;
    }
    // The format is the same for the whole image, so it is settled once. Only the 32-bit path
    // looks at alpha.
    const bool grey = src.bytesPerPixel == 1;
    for (int y = 0; y < h; ++y) {
        if (grey)
            ThresholdGreyRow(src.Row(y), out.scanLine(y), w, low, high);
        else
            ThresholdArgbRow(src.Row(y), out.scanLine(y), w, low, high);
    }
    return out;
}

QImage OrderedDither(const ImageTables &tables, const QImage &source, bool clustered,
                     int threshold)
{
    const PixelSource src(source);
    if (src.Empty())
        return QImage();
    const int w = src.image.width(), h = src.image.height();
    QImage out = NewPattern(w, h);
    if (out.isNull()) {
        LogBadAlloc("OrderedDither");
        return out;
    }
    const int16_t *m = clustered ? tables.clustered : tables.ordered;
    // Brings a 0 to 255 threshold to the gamma scale: 128 becomes 1024, so a gamma value of 900
    // turns white where the matrix entry is 124 or more.
    const int limit = 8 * threshold;
    const int bpp = src.bytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const uchar *in = src.Row(y);
        uchar *row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            // The matrix repeats every eight pixels both ways: x = 10, y = 3 reads entry 2 * 8 + 3
            // = 19. Alpha plays no part here.
            const int16_t sum = int16_t(m[(x & 7) * 8 + (y & 7)] + tables.gamma[in[x * bpp]]);
            if (sum >= limit)
                SetWhite(row, x);
        }
    }
    return out;
}

QImage SketchImage(const QImage &source, int c)
{
    const PixelSource src(source);
    if (src.Empty())
        return QImage();
    try {
        cv::Mat grey;
        QSize size;
        QImageToMat(src.image, grey, size, false, false);
        // adaptiveThreshold accepts only an odd block size above 1. A shorter side of 640 gives 20
        // | 1 = 21; one of 50 gives 1, which is raised to 3.
        int block = (std::min(grey.cols, grey.rows) / 32) | 1;
        if (block == 1)
            block = 3;
        cv::Mat result;
        // A pixel turns white when it is above the weighted mean of its block less c / 4. With c =
        // 64 that is 16 levels, so flat areas stay white and only pixels clearly darker than their
        // surroundings burn.
        cv::adaptiveThreshold(grey, result, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C,
                              cv::THRESH_BINARY, block, double(c) * 0.25);
        QImage bytes;
        MatToQImage(result, bytes, false);
        QImage out = NewPattern(bytes.width(), bytes.height());
        if (bytes.isNull() || out.isNull()) {
            LogBadAlloc("SketchImage");
            return QImage();
        }
        for (int y = 0; y < bytes.height(); ++y) {
            const uchar *in = bytes.constScanLine(y);
            uchar *row = out.scanLine(y);
            for (int x = 0; x < bytes.width(); ++x) {
                // The thresholded bytes are 0 or 255, so the middle value separates them.
                if (in[x] >= 128)
                    SetWhite(row, x);
            }
        }
        return out;
    } catch (const cv::Exception &) {
        LogBadAlloc("SketchImage");
    } catch (const std::bad_alloc &) {
        LogBadAlloc("SketchImage");
    }
    return QImage();
}
