/*
 * Turns grey or 32-bit pixels into 1-bit patterns by error diffusion: the gamma value of a pixel
 * plus the error it has received is rounded to black or white, and what is left, or part of it,
 * goes to pixels not yet visited. The four Dither routines share one row loop, Diffuse, and differ
 * in the kernel, guard widths and seeded rows they hand it. HacktoneImage runs its own loop
 * because it writes several output bits per pixel, yet spreads its remainder with the same Stucki
 * shares. The error rows live for one call, so nothing carries over between images.
 */
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageModes_p.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace imagemodes;

namespace {

inline void Add(int16_t &e, int share)
{
    e = int16_t(e + share);
}

// Error rows with guard entries beyond both ends; Row(i) points at column 0 of row i.
class ErrorRows
{
public:
    // The Row pointers lead into data, so data must keep its size, and a copied ErrorRows would
    // still write into the original; kernels take it by reference. The guards let a kernel store
    // up to before columns left and after columns right of an edge pixel without testing x; no
    // pixel reads those shares.
    ErrorRows(int count, int width, int before, int after)
        : stride(width + before + after), lead(before), data(size_t(count) * size_t(stride), 0)
    {
        for (int i = 0; i < count; ++i)
            rows.push_back(data.data() + size_t(i) * size_t(stride) + lead);
    }
    int16_t *Row(int i) const { return rows[size_t(i)]; }
    // Fills row i, guards included, with the repeatable noise.
    void Seed(int i) { SeedErrorRow(rows[size_t(i)] - lead, stride); }
    void ClearLast() { std::fill_n(rows.back() - lead, stride, int16_t(0)); }
    // Row 1 becomes row 0 and so on; the old row 0 comes last.
    void MoveUp() { std::rotate(rows.begin(), rows.begin() + 1, rows.end()); }

private:
    // stride must stay declared ahead of data, whose initialiser reads it.
    int stride;
    int lead;
    std::vector<int16_t> data;
    std::vector<int16_t *> rows;
};

// v = gamma[p] + error on the gamma scale; sets the bit when it reaches T and returns what
// is left to distribute.
inline int16_t Quantise(const ImageTables &t, int p, int16_t error, int T, uchar *out, int x)
{
    // With T = 1028, a gamma value of 1500 and an error of 100 give 1600: the bit is set and 1600
    // - 2047 = -447 is returned, so later pixels are darkened. A sum of 900 leaves the bit clear
    // and returns 900 whole, since black counts as 0.
    int16_t v = int16_t(t.gamma[p] + error);
    if (v >= T) {
        SetWhite(out, x);
        v = int16_t(v - 2047);
    }
    return v;
}

// Runs kernel over every pixel with rowCount error rows (guards before and after each row),
// the first seedRows of them seeded.
template <typename Kernel>
QImage Diffuse(const QImage &source, const char *routine, int rowCount, int before, int after,
               int seedRows, Kernel kernel)
{
    const PixelSource src(source);
    if (src.Empty())
        return QImage();
    const int w = src.image.width(), h = src.image.height();
    QImage out = NewPattern(w, h);
    if (out.isNull()) {
        LogBadAlloc(routine);
        return QImage();
    }
    try {
        ErrorRows rows(rowCount, w, before, after);
        // seedRows must stay below rowCount, because ClearLast wipes the last row before the first
        // pixel is read.
        for (int i = 0; i < seedRows; ++i)
            rows.Seed(i);
        const int bpp = src.bytesPerPixel;
        for (int y = 0; y < h; ++y) {
            // After MoveUp the last row is the spent row 0 of the line above; its old errors must
            // go before the kernel adds new ones.
            rows.ClearLast();
            const uchar *in = src.Row(y);
            uchar *line = out.scanLine(y);
            for (int x = 0; x < w; ++x)
                kernel(rows, in[x * bpp], x, line);
            rows.MoveUp();
        }
    } catch (const std::bad_alloc &) {
        LogBadAlloc(routine);
        return QImage();
    }
    return out;
}

// The Stucki shares of v into the current row and the two below.
void DistributeStucki(int16_t *c, int16_t *n, int16_t *nn, int x, int v)
{
    // The weights are 8, 4, 2 and 1 out of 42. For v = 420 the shares are 80, 40, 20 and 10, and
    // the twelve of them add up to 420. The shifts round a negative f down, whereas the division
    // rounds towards zero. Callers need two guard columns on both sides.
    const int f = 8 * v / 42;
    const int h = f >> 1, q = f >> 2, e = f >> 3;
    Add(c[x + 1], f);
    Add(c[x + 2], h);
    Add(n[x - 2], q);
    Add(n[x - 1], h);
    Add(n[x], f);
    Add(n[x + 1], h);
    Add(n[x + 2], q);
    Add(nn[x - 2], e);
    Add(nn[x - 1], q);
    Add(nn[x], h);
    Add(nn[x + 1], q);
    Add(nn[x + 2], e);
}

} // namespace

QImage DitherAtkinson(const ImageTables &tables, const QImage &source, int threshold)
{
    // A threshold of 128 becomes 8 * 128 + 4 = 1028, and 255 becomes 2047, the amount Quantise
    // takes off for white.
    const int T = DiffusionThreshold(threshold);
    return Diffuse(source, "DitherAtkinson", 3, 1, 2, 0,
                   [&](ErrorRows &r, int p, int x, uchar *line) {
                       int16_t *c = r.Row(0), *n = r.Row(1), *nn = r.Row(2);
                       // Six shares of an eighth are handed on, so about a quarter of the error is
                       // dropped. For -447 each share is -55, and -330 in all is spread.
                       const int s = Quantise(tables, p, c[x], T, line, x) / 8;
                       Add(c[x + 1], s);
                       Add(c[x + 2], s);
                       Add(n[x - 1], s);
                       Add(n[x], s);
                       Add(n[x + 1], s);
                       Add(nn[x], s);
                   });
}

QImage DitherFloydSteinberg(const ImageTables &tables, const QImage &source, int threshold)
{
    const int T = DiffusionThreshold(threshold);
    return Diffuse(source, "DitherFloydSteinberg", 2, 1, 1, 1,
                   [&](ErrorRows &r, int p, int x, uchar *line) {
                       int16_t *c = r.Row(0), *n = r.Row(1);
                       const int v = Quantise(tables, p, c[x], T, line, x);
                       // Multiplying before dividing keeps the precision: -447 * 7 / 16 is -195,
                       // while -447 / 16 * 7 would be -189.
                       Add(c[x + 1], v * 7 / 16);
                       Add(n[x + 1], v * 1 / 16);
                       Add(n[x - 1], v * 3 / 16);
                       Add(n[x], v * 5 / 16);
                   });
}


QImage DitherStucki(const ImageTables &tables, const QImage &source, int threshold)
{
    const int T = DiffusionThreshold(threshold);
    return Diffuse(source, "DitherStucki", 3, 2, 2, 2,
                   [&](ErrorRows &r, int p, int x, uchar *line) {
                       int16_t *c = r.Row(0);
                       const int v = Quantise(tables, p, c[x], T, line, x);
                       DistributeStucki(c, r.Row(1), r.Row(2), x, v);
                   });
}

QImage DitherJarvis(const ImageTables &tables, const QImage &source, int threshold)
{
    const int T = DiffusionThreshold(threshold);
    return Diffuse(source, "DitherJarvis", 3, 2, 2, 2,
                   [&](ErrorRows &r, int p, int x, uchar *line) {
                       int16_t *c = r.Row(0), *n = r.Row(1), *nn = r.Row(2);
                       const int v = Quantise(tables, p, c[x], T, line, x);
                       // The weights of the twelve shares add up to 48; for v = 480 they are 70,
                       // 50, 30 and 10, which spend it exactly.
                       const int s7 = 7 * v / 48, s5 = 5 * v / 48, s3 = 3 * v / 48, s1 = v / 48;
                       Add(c[x + 1], s7);
                       Add(c[x + 2], s5);
                       Add(n[x - 2], s3);
                       Add(n[x - 1], s5);
                       Add(n[x], s7);
                       Add(n[x + 1], s5);
                       Add(n[x + 2], s3);
                       Add(nn[x - 2], s1);
                       Add(nn[x - 1], s3);
                       Add(nn[x], s5);
                       Add(nn[x + 1], s3);
                       Add(nn[x + 2], s1);
                   });
}

QImage HacktoneImage(const ImageTables &tables, const QImage &source, int cellWidth)
{
    const int N = cellWidth;
    if (N < 2 || N > 16)
        return QImage();
    const PixelSource src(source);
    if (src.Empty())
        return QImage();
    const int w = src.image.width(), h = src.image.height();
    // Taken in 64 bits so that the test itself cannot overflow; past it, N * w fits an int.
    if (qint64(w) * N > 0x7fffffff / 8) {
        LogBadAlloc("HacktoneImage");
        return QImage();
    }
    QImage out = NewPattern(w * N, h);
    if (out.isNull()) {
        LogBadAlloc("HacktoneImage");
        return QImage();
    }
    // The value of one output bit, 2047 / N rounded to nearest: 2051 / 8 = 256 for a cell width of
    // 8.
    const int unit = (N / 2 + 2047) / N;
    const int bits = N * w;
    try {
        ErrorRows rows(3, w, 2, 2);
        rows.Seed(0);
        rows.Seed(1);
        const int bpp = src.bytesPerPixel;
        for (int y = 0; y < h; ++y) {
            rows.ClearLast();
            const uchar *in = src.Row(y);
            uchar *line = out.scanLine(y);
            const int phase = y % N;
            int16_t *c = rows.Row(0);
            for (int x = 0; x < w; ++x) {
                int v = int16_t(tables.gamma[in[x * bpp]] + c[x]);
                // For N = 8, a sum of 1100 gives k = 4 and leaves 1100 - 1024 = 76 to diffuse. A
                // sum of 1000 gives 3, below N / 2, so no bit is set and all 1000 moves on.
                // Negative sums end at 0 the same way.
                int k = v / unit;
                if (k < N / 2)
                    k = 0;
                v = int16_t(v - unit * k);
                const int first = phase + N * x;
                // The phase and runs longer than N can carry the last pixels past the row, so the
                // run is cut at its last bit.
                const int end = std::min(first + k, bits);
                for (int b = first; b < end; ++b)
                    SetWhite(line, b);
                DistributeStucki(c, rows.Row(1), rows.Row(2), x, v);
            }
            rows.MoveUp();
        }
    } catch (const std::bad_alloc &) {
        LogBadAlloc("HacktoneImage");
        return QImage();
    }
    return out;
}
