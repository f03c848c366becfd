#include "core/shapes/BitmapImaging.h"

#include <QTransform>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

namespace {

quint32 ReadU32(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint16 ReadU16(const QByteArray &b, int at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData()) + at;
    return quint16(p[0] | p[1] << 8);
}

// Largest one-bit image accepted (bytes of pixel data).
constexpr qint64 kMaxMonoBytes = qint64(1) << 30;

} // namespace

int ReadMonochromeBmp(const QByteArray &bytes, QImage &image)
{
    if (bytes.size() < 50 || !bytes.startsWith("BM"))
        return 4;
    const quint32 offset = ReadU32(bytes, 10);
    const qint32 width = qint32(ReadU32(bytes, 18));
    const qint32 height = qint32(ReadU32(bytes, 22));
    const quint16 bits = ReadU16(bytes, 28);
    const quint32 compression = ReadU32(bytes, 30);
    const qint32 resX = qint32(ReadU32(bytes, 38));
    const qint32 resY = qint32(ReadU32(bytes, 42));
    if (bits != 1 || compression != 0)
        return 3;
    if (height <= 0) { // top-down files are not read
        image = QImage();
        return 0;
    }
    const qint64 stride = (qint64(width) + 31) / 32 * 4;
    if (width <= 0 || stride * height > kMaxMonoBytes)
        return 4;
    const qint64 rowBytes = (qint64(width) + 7) / 8;
    // A short file announcing a large image must not allocate it.
    if (bytes.size() < qint64(offset) + (height - 1) * stride + rowBytes)
        return 4;
    QImage out(width, height, QImage::Format_Mono);
    if (out.isNull())
        return 4;
    out.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    out.setDotsPerMeterX(resX);
    out.setDotsPerMeterY(resY);
    for (qint32 i = 0; i < height; ++i) {
        const qint64 start = qint64(offset) + i * stride;
        if (bytes.size() < start || bytes.size() < start + rowBytes) {
            image = out; // rows already copied stay
            return 4;
        }
        std::memcpy(out.scanLine(height - 1 - i), bytes.constData() + start, size_t(rowBytes));
    }
    image = out;
    return 0;
}

void MatToQImage(const cv::Mat &mat, QImage &image, bool colour)
{
    // Rows are copied as 1 or 4 bytes per pixel; a matrix of the other kind would be read
    // past its rows.
    const int want = colour ? CV_8UC4 : CV_8UC1;
    cv::Mat converted;
    const cv::Mat *src = &mat;
    if (!mat.empty() && mat.type() != want) {
        if (mat.type() == CV_8UC1 && colour)
            cv::cvtColor(mat, converted, cv::COLOR_GRAY2BGRA);
        else if (mat.type() == CV_8UC4 && !colour)
            cv::cvtColor(mat, converted, cv::COLOR_BGRA2GRAY);
        else if (mat.type() == CV_8UC3)
            cv::cvtColor(mat, converted, colour ? cv::COLOR_BGR2BGRA : cv::COLOR_BGR2GRAY);
        else {
            image = QImage();
            return;
        }
        src = &converted;
    }
    image = QImage(src->cols, src->rows, colour ? QImage::Format_ARGB32 : QImage::Format_Grayscale8);
    if (image.isNull() || src->empty())
        return;
    const size_t rowBytes = size_t(src->cols) * (colour ? 4 : 1);
    for (int i = 0; i < src->rows; ++i)
        std::memcpy(image.scanLine(i), src->data + size_t(i) * src->step[0], rowBytes);
}

QImage CameraImageWithResolution(const QImage &frame)
{
    QImage out = frame;
    const int dpm = int(double(frame.width()) / 2592.0 * 5800.0);
    out.setDotsPerMeterX(dpm);
    out.setDotsPerMeterY(dpm);
    return out;
}

void QImageToMat(const QImage &input, cv::Mat &mat, QSize &size, bool colour, bool rotate)
{
    const QImage turned = rotate ? input.transformed(QTransform().rotate(90.0)) : input;
    size = turned.size();
    QImage src;
    int type;
    if (colour) {
        src = turned.convertToFormat(QImage::Format_RGB32); // alpha byte 255
        type = CV_8UC4;
    } else {
        src = turned.format() == QImage::Format_Grayscale8
                  ? turned
                  : turned.convertToFormat(QImage::Format_Grayscale8);
        type = CV_8UC1;
    }
    if (mat.rows != src.height() || mat.cols != src.width() || mat.type() != type || mat.empty())
        mat.create(src.height(), src.width(), type);
    if (src.isNull())
        return;
    const size_t rowBytes = size_t(src.width()) * (colour ? 4 : 1);
    for (int y = 0; y < src.height(); ++y)
        std::memcpy(mat.ptr(y), src.constScanLine(y), rowBytes);
}
