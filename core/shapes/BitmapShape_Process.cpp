#include "core/shapes/BitmapShape.h"

#include "core/base/ThreadHandOff.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapImagingMask.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

inline uchar ClampByte(float v)
{
    return uchar(std::min(255.0f, std::max(0.0f, std::round(v))));
}

// An image of the same size, format and metadata as src, its pixels not yet written.
QImage BlankLike(const QImage &src)
{
    QImage out(src.size(), src.format());
    if (out.isNull())
        return out;
    out.setDotsPerMeterX(src.dotsPerMeterX());
    out.setDotsPerMeterY(src.dotsPerMeterY());
    out.setOffset(src.offset());
    out.setDevicePixelRatio(src.devicePixelRatio());
    for (const QString &key : src.textKeys())
        out.setText(key, src.text(key));
    // Row padding gets zeros so that the buffer never holds stale memory.
    const int used = (src.width() * src.depth() + 7) / 8;
    if (out.bytesPerLine() > used)
        for (int y = 0; y < out.height(); ++y)
            std::memset(out.scanLine(y) + used, 0, size_t(out.bytesPerLine() - used));
    return out;
}

// out[x] = clamp(round(d * a + p)) with d = p - q, where |d| > threshold (every pixel when
// all is set), else p. The vector path gives the scalar path's bytes exactly: the same
// float product and sum, then rounding half away from zero.
void EnhanceRow(const uchar *p, const uchar *q, uchar *out, int n, float a, int threshold, bool all)
{
    int x = 0;
#if defined(__SSE2__)
    if (all || threshold < 255) {
        const __m128 va = _mm_set1_ps(a);
        const __m128 lo = _mm_set1_ps(-1.0f), hi = _mm_set1_ps(256.0f), half = _mm_set1_ps(0.5f),
                     minusHalf = _mm_set1_ps(-0.5f);
        const __m128i zero = _mm_setzero_si128();
        const __m128i limit = _mm_set1_epi8(char(uchar(std::max(0, threshold))));
        auto blend4 = [&](__m128i pi, __m128i qi) {
            const __m128 pf = _mm_cvtepi32_ps(pi);
            const __m128 d = _mm_sub_ps(pf, _mm_cvtepi32_ps(qi));
            // Clamping first keeps NaN and large values where the byte clamp puts them.
            const __m128 v = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(d, va), pf), lo), hi);
            const __m128i t = _mm_cvttps_epi32(v);
            const __m128 frac = _mm_sub_ps(v, _mm_cvtepi32_ps(t));
            const __m128i up = _mm_castps_si128(_mm_cmpge_ps(frac, half));     // -1 where rounding up
            const __m128i down = _mm_castps_si128(_mm_cmple_ps(frac, minusHalf)); // -1 where down
            return _mm_add_epi32(_mm_sub_epi32(t, up), down);
        };
        for (; x + 16 <= n; x += 16) {
            const __m128i pv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + x));
            const __m128i qv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + x));
            const __m128i p16lo = _mm_unpacklo_epi8(pv, zero), p16hi = _mm_unpackhi_epi8(pv, zero);
            const __m128i q16lo = _mm_unpacklo_epi8(qv, zero), q16hi = _mm_unpackhi_epi8(qv, zero);
            const __m128i r0 = blend4(_mm_unpacklo_epi16(p16lo, zero), _mm_unpacklo_epi16(q16lo, zero));
            const __m128i r1 = blend4(_mm_unpackhi_epi16(p16lo, zero), _mm_unpackhi_epi16(q16lo, zero));
            const __m128i r2 = blend4(_mm_unpacklo_epi16(p16hi, zero), _mm_unpacklo_epi16(q16hi, zero));
            const __m128i r3 = blend4(_mm_unpackhi_epi16(p16hi, zero), _mm_unpackhi_epi16(q16hi, zero));
            __m128i r = _mm_packus_epi16(_mm_packs_epi32(r0, r1), _mm_packs_epi32(r2, r3));
            if (!all) {
                const __m128i diff = _mm_or_si128(_mm_subs_epu8(pv, qv), _mm_subs_epu8(qv, pv));
                const __m128i within = _mm_cmpeq_epi8(_mm_subs_epu8(diff, limit), zero); // |d| <= T
                r = _mm_or_si128(_mm_and_si128(within, pv), _mm_andnot_si128(within, r));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), r);
        }
    }
#endif
    for (; x < n; ++x) {
        const float pf = p[x], d = pf - float(q[x]);
        out[x] = all || std::fabs(d) > threshold ? ClampByte(d * a + pf) : p[x];
    }
}

// A share of rows on one of OpenCV's workers. TBB hands the shares over inside itself, out
// of the thread checker's sight: the hand-off marks say what it orders.
template<typename Body>
class RowShare : public cv::ParallelLoopBody
{
public:
    explicit RowShare(const Body &body) : body(body) {}
    void operator()(const cv::Range &range) const override
    {
        HandOffAcquire(this);
        body(range);
        HandOffRelease(this);
    }

private:
    const Body &body;
};

// Runs body over all rows, split among OpenCV's threads when the image is large.
template<typename Body>
void ForRows(int height, qint64 pixels, const Body &body)
{
    if (pixels < (qint64(1) << 16)) {
        body(cv::Range(0, height));
        return;
    }
    const RowShare<Body> share(body);
    HandOffRelease(&share);
    cv::parallel_for_(cv::Range(0, height), share, double(std::max<qint64>(1, pixels >> 14)));
    HandOffAcquire(&share);
}

} // namespace

QImage BitmapShape::AdjustedImage()
{
    if ((adjustDirty || maskDirty) && sourceImage && !sourceImage->isNull()) {
        const QImage::Format f = sourceImage->format();
        const bool toneable = f == QImage::Format_Grayscale8 || f == QImage::Format_ARGB32;
        if (toneable && (brightness != 0.0f || contrast != 0.0f || gamma != 1.0f)) {
            ApplyToneCurve();
        } else {
            adjustedImage = *sourceImage; // shared; the stages below write new images
            lastGamma = gamma;
            lastBrightness = brightness;
            lastContrast = contrast;
            lastEnhanceAmount = -1.0f;
        }
        ApplyEnhancement();
        adjustDirty = false;
        if (mask) {
            BitmapData data;
            data.texture = adjustedImage;
            data.shapes = mask;
            data.dpi = 254;
            data.bitmap = this;
            data.target = std::move(processedImage);
            processedImage = RenderShapesToMaskImage(data, false);
        } else {
            processedImage = adjustedImage;
        }
        maskDirty = false;
    }
    return processedImage; // implicitly shared: a copy for the caller
}

namespace {

// The parts of the tone curve that do not depend on the settings, computed once.
struct ToneTerms
{
    short perceptual[256]; // each byte on the 12-bit perceptual scale
    float linear[4096];    // each 12-bit value back to linear light, before the gamma
    ToneTerms()
    {
        for (int i = 0; i < 256; ++i)
            perceptual[i] = short(int(powf(float(i) * 0.003921569f, 0.45454544f) * 4095.0f));
        for (int v = 0; v < 4096; ++v)
            linear[v] = powf(float(v) / 4095.0f, 2.2f);
    }
};

const ToneTerms &Terms()
{
    static const ToneTerms terms;
    return terms;
}

} // namespace

void BitmapShape::BuildToneTable(uchar table[256]) const
{
    const ToneTerms &terms = Terms();
    // Values from a file may be anything: kept within -1..1 (NaN as 0) before they scale.
    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    const short b = short(int(unit(brightness) * 4095.0f));
    const short c = short(int(unit(contrast) * 255.0f));
    const int F = int(float((c + 255) * 259) / float((259 - c) * 255) * 256.0f);
    for (int i = 0; i < 256; ++i) {
        const short p = terms.perceptual[i];
        const int t = int((p - 2048) * F) / 256;
        const int v = std::min(4095, std::max(0, b + 2048 + t));
        float e = powf(terms.linear[v], gamma) * 255.0f;
        e = std::min(255.0f, std::max(0.0f, e));
        table[i] = uchar(int(e));
    }
}

void BitmapShape::ApplyToneCurve()
{
    if (lastBrightness == brightness && lastContrast == contrast && lastGamma == gamma
        && lastEnhanceAmount == enhanceAmount && lastEnhanceRadius == enhanceRadius
        && lastEnhanceDenoise == enhanceDenoise)
        return;
    uchar table[256];
    BuildToneTable(table);
    lastBrightness = brightness;
    lastContrast = contrast;
    lastGamma = gamma;
    lastEnhanceAmount = -1.0f;

    const QImage &src = *sourceImage;
    QImage out = BlankLike(src);
    if (out.isNull())
        return; // out of memory: the previous image stays
    const int w = src.width(), h = src.height();
    if (src.format() == QImage::Format_Grayscale8) {
        const cv::Mat in(h, w, CV_8UC1, const_cast<uchar *>(src.constBits()), size_t(src.bytesPerLine()));
        cv::Mat res(h, w, CV_8UC1, out.bits(), size_t(out.bytesPerLine()));
        cv::LUT(in, cv::Mat(1, 256, CV_8UC1, table), res);
    } else {
        // Blue, green and red become the table value of the first byte; alpha stays.
        quint32 grey[256], alphaMask;
        const uchar keepAlpha[4] = {0, 0, 0, 255};
        std::memcpy(&alphaMask, keepAlpha, 4);
        for (int i = 0; i < 256; ++i) {
            const uchar v[4] = {table[i], table[i], table[i], 0};
            std::memcpy(&grey[i], v, 4);
        }
        uchar *const base = out.bits(); // taken once: scanLine() detaches, so threads must not call it
        const qsizetype stride = out.bytesPerLine();
        ForRows(h, qint64(w) * h, [&](const cv::Range &range) {
            for (int y = range.start; y < range.end; ++y) {
                const uchar *in = src.constScanLine(y);
                auto *res = reinterpret_cast<quint32 *>(base + y * stride);
                for (int x = 0; x < w; ++x) {
                    quint32 px;
                    std::memcpy(&px, in + 4 * x, 4);
                    res[x] = (px & alphaMask) | grey[in[4 * x]];
                }
            }
        });
    }
    adjustedImage = out;
}

void BitmapShape::UpdateBlurredImage()
{
    if (!blurDirty)
        return;
    if (enhanceRadius > 0 && !adjustedImage.isNull()) {
        const QImage grey = adjustedImage.format() == QImage::Format_Grayscale8
                                ? adjustedImage
                                : adjustedImage.convertToFormat(QImage::Format_Grayscale8);
        const int w = grey.width(), h = grey.height();
        // Radii beyond the image gain nothing and would make a huge kernel.
        const int radius = int(std::min<qint64>(enhanceRadius, std::max(w, h) + 1));
        const int side = 2 * radius - 1;
        if (blurredImage.size() != grey.size() || blurredImage.format() != QImage::Format_Grayscale8)
            blurredImage = QImage(grey.size(), QImage::Format_Grayscale8);
        if (!grey.isNull() && !blurredImage.isNull()) {
            // Both matrices sit on the images' own pixels: no copies in or out.
            const cv::Mat in(h, w, CV_8UC1, const_cast<uchar *>(grey.constBits()),
                             size_t(grey.bytesPerLine()));
            cv::Mat res(h, w, CV_8UC1, blurredImage.bits(), size_t(blurredImage.bytesPerLine()));
            cv::GaussianBlur(in, res, cv::Size(side, side), 0.0);
        } else {
            blurredImage = QImage();
        }
    }
    blurDirty = false;
}

void BitmapShape::ApplyEnhancement()
{
    if (lastEnhanceRadius == enhanceRadius && lastEnhanceAmount == enhanceAmount
        && lastEnhanceDenoise == enhanceDenoise)
        return;
    UpdateBlurredImage();
    const QImage::Format f = adjustedImage.format();
    const bool grey = f == QImage::Format_Grayscale8;
    if (enhanceRadius > 0 && !adjustedImage.isNull() && blurredImage.size() == adjustedImage.size()
        && (grey || f == QImage::Format_ARGB32 || f == QImage::Format_RGB32)) {
        const QImage g = grey ? adjustedImage : adjustedImage.convertToFormat(QImage::Format_Grayscale8);
        QImage out = BlankLike(adjustedImage);
        if (!g.isNull() && !out.isNull()) {
            const float a = enhanceAmount;
            const int T = enhanceDenoise;
            const int w = adjustedImage.width();
            const QImage &in = adjustedImage;
            uchar *const base = out.bits(); // taken once: scanLine() detaches, so threads must not call it
            const qsizetype stride = out.bytesPerLine();
            // Rows are independent; large images share them out among threads.
            auto rows = [&](const cv::Range &range) {
                std::vector<uchar> row(grey ? 0 : size_t(w));
                for (int y = range.start; y < range.end; ++y) {
                    const uchar *gp = g.constScanLine(y);
                    const uchar *bp = blurredImage.constScanLine(y);
                    uchar *res = base + y * stride;
                    if (grey) {
                        EnhanceRow(gp, bp, res, w, a, T, T <= 0);
                        continue;
                    }
                    EnhanceRow(gp, bp, row.data(), w, a, T, T < 0);
                    std::memcpy(res, in.constScanLine(y), size_t(w) * 4);
                    for (int x = 0; x < w; ++x) {
                        if (std::abs(int(gp[x]) - int(bp[x])) > T) {
                            uchar *px = res + 4 * x;
                            px[0] = px[1] = px[2] = row[size_t(x)];
                        }
                    }
                }
            };
            ForRows(in.height(), qint64(w) * in.height(), rows);
            adjustedImage = out;
        }
    }
    lastEnhanceRadius = enhanceRadius;
    lastEnhanceAmount = enhanceAmount;
    lastEnhanceDenoise = enhanceDenoise;
}

void BitmapShape::RebuildPreviews()
{
    lastBrightness = lastContrast = lastGamma = 1e26f;
    lastEnhanceRadius = -1;
    adjustDirty = maskDirty = blurDirty = true;
    preview = QPixmap::fromImage(AdjustedImage());
    previewDirty = false;
    const int W = processedImage.width(), H = processedImage.height();
    const QImage half = processedImage.scaled(W / 2, H / 2, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
    previewQuarter = QPixmap::fromImage(
        half.scaled(W / 4, H / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    previewEighth = QPixmap::fromImage(
        processedImage.scaled(W / 8, H / 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (previewQuarter.isNull())
        previewQuarter = preview;
    if (previewEighth.isNull())
        previewEighth = previewQuarter;
}

void BitmapShape::UpdateFullPreview()
{
    preview = QPixmap::fromImage(AdjustedImage());
    previewDirty = false;
}

const QPixmap &BitmapShape::PreviewForScale(float scale)
{
    if (previewDirty)
        RebuildPreviews();
    if (scale < 0.125f)
        return previewEighth;
    if (scale < 0.25f)
        return previewQuarter;
    return preview;
}

void BitmapShape::RefreshIfMaskChanged()
{
    if (maskDirty)
        RebuildPreviews();
}
