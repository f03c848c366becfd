/*
 * Fills the lookup tables the image modes read: gamma and threshold tables in the caller's struct,
 * and process-wide halftone tables computed once. InitImageTables and both halftone accessors
 * share one once flag, so whichever runs first does the work and concurrent callers wait for it.
 * Seeding an error row uses none of this state.
 */
#include "geometry/raster/ImageTables.h"

#include <QCoreApplication>

#include <cmath>
#include <mutex>

namespace {

const int kBayer[8][8] = {
    {0, 48, 12, 60, 3, 51, 15, 63},  {32, 16, 44, 28, 35, 19, 47, 31},
    {8, 56, 4, 52, 11, 59, 7, 55},   {40, 24, 36, 20, 43, 27, 39, 23},
    {2, 50, 14, 62, 1, 49, 13, 61},  {34, 18, 46, 30, 33, 17, 45, 29},
    {10, 58, 6, 54, 9, 57, 5, 53},   {42, 26, 38, 22, 41, 25, 37, 21},
};

const int kClustered[8][8] = {
    {24, 10, 12, 26, 35, 47, 49, 37}, {8, 0, 2, 14, 45, 59, 61, 51},
    {22, 6, 4, 16, 43, 57, 63, 53},   {30, 20, 18, 28, 33, 41, 55, 39},
    {34, 46, 48, 36, 25, 11, 13, 27}, {44, 58, 60, 50, 9, 1, 3, 15},
    {42, 56, 62, 52, 23, 7, 5, 17},   {32, 40, 54, 38, 31, 21, 19, 29},
};

float g_coverage[1024];
float g_level[1024];
std::once_flag g_coverageOnce;

void ComputeCoverage()
{
    const float pi = 3.14159265358979f;
    for (int i = 0; i < 1024; ++i) {
        // The cell has side 2 and area 4, so r runs from 0 to its half diagonal, the square root
        // of 2.
        const float r = float(i) / 1023.0f * sqrtf(2.0f);
        float a = pi * (r * r);
        if (r > 1.0f) {
            const float t = acosf(1.0f / r);
            // Beyond r = 1 the disc sticks out over the four sides; subtract four circular
            // segments of half-angle t.
            a = a - (2.0f * t - sinf(2.0f * t)) * 0.5f * (r * r) * 4.0f;
        }
        g_coverage[i] = a * 0.25f;
        g_level[i] = std::trunc(g_coverage[i] * 127.0f);
    }
    // At the corner radius the disc covers the whole cell; single precision falls just short.
    g_coverage[1023] = 1.0f;
    g_level[1023] = 127.0f;
}

void ScaleMatrix(const int (&source)[8][8], int16_t *out)
{
    // Spreads ranks 0 .. 63 evenly around zero: 0 gives -1023, 31 gives -16, 32 gives 16 and 63
    // gives 1023.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            out[r * 8 + c] = int16_t(std::trunc(float(source[r][c]) * 2046.0f / 63.0f - 1023.0f));
}

} // namespace

bool InitImageTables(ImageTables &tables, float exponent, QString *error)
{
    // The negated comparison also rejects NaN.
    if (!(exponent >= 0.0f) || !std::isfinite(exponent)) {
        if (error)
            *error = QCoreApplication::translate("ImageModes",
                                                 "The gamma exponent must be a number of 0 or more.");
        return false;
    }
    // Entry 255 is 2047.1 truncated to 2047; exponent 0 makes every entry 2047, since powf(0, 0)
    // is 1.
    for (int v = 0; v < 256; ++v)
        tables.gamma[v] = int16_t(std::trunc(powf(float(v) / 255.0f, exponent) * 2047.1f));
    ScaleMatrix(kBayer, tables.ordered);
    ScaleMatrix(kClustered, tables.clustered);
    std::call_once(g_coverageOnce, ComputeCoverage);
    return true;
}

const float *HalftoneCoverage()
{
    std::call_once(g_coverageOnce, ComputeCoverage);
    return g_coverage;
}

const float *HalftoneLevel()
{
    std::call_once(g_coverageOnce, ComputeCoverage);
    return g_level;
}

void SeedErrorRow(int16_t *row, int length)
{
    DitherNoise noise(1);
    // The first draw is 16838; its low nine bits are 454, which gives 199.
    for (int i = 0; i < length; ++i)
        row[i] = int16_t((noise.Next() & 511) - 255);
}
