#include "core/shapes/BitmapShape.h"

#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapImagingMask.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

inline uchar ClampByte(float v)
{
    return uchar(std::min(255.0f, std::max(0.0f, std::round(v))));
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
            adjustedImage = sourceImage->copy();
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
            processedImage = RenderShapesToMaskImage(data, false);
        } else {
            processedImage = adjustedImage;
        }
        maskDirty = false;
    }
    return processedImage.copy();
}

void BitmapShape::BuildToneTable(uchar table[256]) const
{
    const short b = short(int(brightness * 4095.0f));
    const short c = short(int(contrast * 255.0f));
    const int F = int(float((c + 255) * 259) / float((259 - c) * 255) * 256.0f);
    for (int i = 0; i < 256; ++i) {
        const short p = short(int(powf(float(i) * 0.003921569f, 0.45454544f) * 4095.0f));
        const int t = int((p - 2048) * F) / 256;
        const int v = std::min(4095, std::max(0, b + 2048 + t));
        float e = powf(powf(float(v) / 4095.0f, 2.2f), gamma) * 255.0f;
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

    adjustedImage = sourceImage->copy();
    const bool grey = adjustedImage.format() == QImage::Format_Grayscale8;
    const int w = adjustedImage.width();
    for (int y = 0; y < adjustedImage.height(); ++y) {
        uchar *line = adjustedImage.scanLine(y);
        if (grey) {
            for (int x = 0; x < w; ++x)
                line[x] = table[line[x]];
        } else {
            for (int x = 0; x < w; ++x) {
                uchar *px = line + 4 * x;
                px[0] = px[1] = px[2] = table[px[0]]; // grey from the first byte
            }
        }
    }
}

void BitmapShape::UpdateBlurredImage()
{
    if (!blurDirty)
        return;
    if (enhanceRadius > 0 && !adjustedImage.isNull()) {
        cv::Mat grey;
        QSize size;
        QImageToMat(adjustedImage, grey, size, false, false);
        // Radii beyond the image gain nothing and would make a huge kernel.
        const int radius = std::min<qint64>(enhanceRadius, std::max(size.width(), size.height()) + 1);
        const int side = 2 * radius - 1;
        cv::Mat blurred;
        cv::GaussianBlur(grey, blurred, cv::Size(side, side), 0.0);
        MatToQImage(blurred, blurredImage, false);
    }
    blurDirty = false;
}

void BitmapShape::ApplyEnhancement()
{
    if (lastEnhanceRadius == enhanceRadius && lastEnhanceAmount == enhanceAmount
        && lastEnhanceDenoise == enhanceDenoise)
        return;
    UpdateBlurredImage();
    if (enhanceRadius > 0 && !adjustedImage.isNull() && blurredImage.size() == adjustedImage.size()) {
        const QImage g = adjustedImage.format() == QImage::Format_Grayscale8
                             ? adjustedImage.copy()
                             : adjustedImage.convertToFormat(QImage::Format_Grayscale8);
        const float a = enhanceAmount;
        const int T = enhanceDenoise;
        const QImage::Format f = adjustedImage.format();
        const int w = adjustedImage.width();
        for (int y = 0; y < adjustedImage.height(); ++y) {
            const uchar *gp = g.constScanLine(y);
            const uchar *bp = blurredImage.constScanLine(y);
            uchar *out = adjustedImage.scanLine(y);
            if (f == QImage::Format_Grayscale8) {
                for (int x = 0; x < w; ++x) {
                    const float p = gp[x], d = p - float(bp[x]);
                    if (T <= 0 || std::fabs(d) > T)
                        out[x] = ClampByte(d * a + p);
                }
            } else if (f == QImage::Format_ARGB32 || f == QImage::Format_RGB32) {
                for (int x = 0; x < w; ++x) {
                    const float p = gp[x], d = p - float(bp[x]);
                    if (std::fabs(d) > T) {
                        uchar *px = out + 4 * x;
                        px[0] = px[1] = px[2] = ClampByte(d * a + p);
                    }
                }
            }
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
