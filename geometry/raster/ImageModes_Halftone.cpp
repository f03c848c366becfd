#include "geometry/raster/ImageModes_Halftone.h"
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageModes_p.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

using namespace imagemodes;

HT_Worker::HT_Worker(const QImage *src, QImage *dst, float size, const XForm &xf, int index,
                     int count)
    : source(src), destination(dst), cellSize(size), cell(xf), band(index), bandCount(count),
      bits(dst->bits()), bytesPerLine(dst->bytesPerLine())
{
}

namespace {

// Cell-relative coordinate in [-1, 1]. u - truncf(u) is fmodf(u, 1) exactly (up to the sign
// of a zero, which the steps below do not see), and much cheaper.
inline float CellOffset(float u)
{
    float f = 2.0f * (u - truncf(u));
    if (u < 0.0f)
        f += 2.0f;
    return f - 1.0f;
}

// Index of the cell along one axis; an exact negative integer counts as the cell below it.
inline int CellFloor(float u)
{
    const int t = int(u);
    return u < 0.0f ? t - 1 : t;
}

} // namespace

void HT_Worker::run()
{
    const int h = source->height(), w = source->width();
    const int bpp = source->format() == QImage::Format_Grayscale8 ? 1 : 4;
    const float *level = HalftoneLevel();
    const float toIndex = 1023.0f / sqrtf(2.0f);
    const int y0 = band * h / bandCount, y1 = (band + 1) * h / bandCount;
    for (int y = y0; y < y1; ++y) {
        const uchar *in = source->constScanLine(y);
        uchar *row = bits + qsizetype(y) * bytesPerLine;
        for (int x = 0; x < w; ++x) {
            const Point2 uv = cell.Map(Point2(float(x), float(y)));
            if (!std::isfinite(uv.x) || !std::isfinite(uv.y))
                continue;
            const float fu = CellOffset(uv.x), fv = CellOffset(uv.y);
            const float d = sqrtf(fu * fu + fv * fv);
            const int index = std::min(int(d * toIndex), 1023);
            const int c = int(level[index]);
            const bool odd = (CellFloor(uv.x) + CellFloor(uv.y)) & 1;
            const int t = odd ? c : 254 - c;
            if (in[x * bpp] > t)
                SetWhite(row, x);
        }
    }
}

QImage HalftoneImage(const QImage &source, float cellSize, float angleDegrees, QString *error)
{
    auto refuse = [error](const char *text) {
        if (error)
            *error = QCoreApplication::translate("ImageModes", text);
        return QImage();
    };
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !std::isfinite(angleDegrees))
        return refuse("The halftone cell size must be above 0.");
    const PixelSource src(source);
    if (src.Empty())
        return QImage();
    // Past 2^24 a float cell coordinate has no fraction left, and soon no int holds it.
    const double reach = (double(src.image.width()) + src.image.height()) / cellSize;
    if (!(reach < double(1 << 24)))
        return refuse("The halftone cell size is too small for an image of this size.");
    QImage out = NewPattern(src.image.width(), src.image.height());
    if (out.isNull()) {
        LogBadAlloc("HalftoneImage");
        return out;
    }
    HalftoneLevel(); // tables complete before any worker reads them
    XForm xf;
    XForm::Rotate(xf, angleDegrees * 0.017453292f);
    XForm::ScaleUniform(xf, 1.0f / cellSize);
    HT_Worker a(&src.image, &out, cellSize, xf, 0, 3);
    HT_Worker b(&src.image, &out, cellSize, xf, 1, 3);
    HT_Worker c(&src.image, &out, cellSize, xf, 2, 3);
    a.start(QThread::InheritPriority);
    b.start(QThread::InheritPriority);
    c.run();
    a.wait();
    b.wait();
    return out;
}
