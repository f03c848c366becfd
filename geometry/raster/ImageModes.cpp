#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageModes_p.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapImaging.h"

#include <QDebug>

#include <opencv2/imgproc.hpp>

#include <new>

namespace imagemodes {

PixelSource::PixelSource(const QImage &source)
{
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
    out.fill(0);
    return out;
}

void LogBadAlloc(const char *routine)
{
    qWarning().noquote() << QStringLiteral("Bad alloc in %1").arg(QLatin1String(routine));
}

} // namespace imagemodes

using namespace imagemodes;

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
    const int bpp = src.bytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const uchar *in = src.Row(y);
        uchar *row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar *px = in + x * bpp;
            const int p = px[0];
            if ((bpp == 4 && px[3] < 128) || (low <= p && p <= high))
                SetWhite(row, x);
        }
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
    const int limit = 8 * threshold;
    const int bpp = src.bytesPerPixel;
    for (int y = 0; y < h; ++y) {
        const uchar *in = src.Row(y);
        uchar *row = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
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
        int block = (std::min(grey.cols, grey.rows) / 32) | 1;
        if (block == 1)
            block = 3;
        cv::Mat result;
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
