#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace imagetest {

// 8-bit grey image of w x h with value(x, y).
inline QImage Grey(int w, int h, const std::function<int(int, int)> &value)
{
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uchar(value(x, y));
    return img;
}

inline QImage Uniform(int w, int h, int v)
{
    return Grey(w, h, [v](int, int) { return v; });
}

// The same grey values as an ARGB32 image with equal channels and the given alpha.
inline QImage AsArgb(const QImage &grey, int alpha = 255)
{
    QImage out(grey.size(), QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y)
        for (int x = 0; x < grey.width(); ++x) {
            const int v = grey.constScanLine(y)[x];
            reinterpret_cast<QRgb *>(out.scanLine(y))[x] = qRgba(v, v, v, alpha);
        }
    return out;
}

inline bool Bit(const QImage &mono, int x, int y)
{
    return mono.constScanLine(y)[x >> 3] & (1 << (x & 7));
}

// Rows of a 1-bit image as strings of '1' (white) and '0'.
inline QStringList Bits(const QImage &mono)
{
    QStringList rows;
    for (int y = 0; y < mono.height(); ++y) {
        QString r;
        for (int x = 0; x < mono.width(); ++x)
            r += Bit(mono, x, y) ? QLatin1Char('1') : QLatin1Char('0');
        rows << r;
    }
    return rows;
}

inline int CountWhite(const QImage &mono)
{
    int n = 0;
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            n += Bit(mono, x, y);
    return n;
}

// A 4 x 4 ramp over the columns, a 4 x 4 checkerboard (white at odd x + y), a 8 x 6
// gradient across both axes, and a 4 x 4 mid grey.
inline QImage Ramp() { return Grey(4, 4, [](int x, int) { return x * 85; }); }
inline QImage Checker() { return Grey(4, 4, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }); }
inline QImage Gradient()
{
    return Grey(8, 6, [](int x, int y) { return std::min(255, x * 29 + y * 13); });
}

} // namespace imagetest
