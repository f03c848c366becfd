#pragma once

// Internal to the image modes.

#include <QImage>

#include <cstdint>

namespace imagemodes {

// The source in a format the modes read: Grayscale8 (one byte per pixel) or a 32-bit format
// (four bytes, value from the first, alpha the fourth); anything else is converted to ARGB32.
struct PixelSource
{
    explicit PixelSource(const QImage &source);

    bool Empty() const { return image.isNull() || image.width() <= 0 || image.height() <= 0; }
    const uchar *Row(int y) const { return image.constScanLine(y); }

    QImage image;
    int bytesPerPixel = 0;
};

// A cleared (all black) MonoLSB image with index 0 black and 1 white; null on failure.
QImage NewPattern(int width, int height);

inline void SetWhite(uchar *row, int x)
{
    row[x >> 3] |= uchar(1u << (x & 7));
}

// The gamma-scale threshold of the error-diffusion modes.
inline int DiffusionThreshold(int t)
{
    return 8 * t + (t >> 5);
}

// Logs a failed allocation of the named routine.
void LogBadAlloc(const char *routine);

} // namespace imagemodes
