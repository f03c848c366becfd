#pragma once

#include <QString>

#include <cstdint>

// Lookup tables shared by the image modes: the gamma ramp (0 .. 2047) and the two 8 x 8
// threshold matrices scaled to -1023 .. 1023, row by row.
struct ImageTables
{
    int16_t gamma[256] = {};
    int16_t ordered[64] = {};   // Bayer matrix
    int16_t clustered[64] = {}; // clustered-dot ("Newsprint") matrix
};

// Fills the tables for the gamma exponent and computes the halftone coverage tables on the
// first call. False, with a message and the tables untouched, for a negative or non-finite
// exponent.
bool InitImageTables(ImageTables &tables, float exponent, QString *error = nullptr);

// The process-wide halftone coverage tables, 1024 entries each: the fraction of a square cell
// covered by a centred disc whose radius runs from 0 to the half diagonal, and that fraction
// quantised to 0 .. 127. Complete after the first InitImageTables; read-only afterwards.
const float *HalftoneCoverage();
const float *HalftoneLevel();

// The repeatable noise that the error-diffusion modes start from: every row seeded gets the
// same values, -255 .. 256, from a generator of its own, so results agree on every system and
// no other user of a random generator is disturbed.
void SeedErrorRow(int16_t *row, int length);

// The generator behind SeedErrorRow: the C standard's example rand, seeded with 1.
class DitherNoise
{
public:
    explicit DitherNoise(uint32_t seed = 1) : next(seed) {}
    // 0 .. 32767
    int Next()
    {
        next = next * 1103515245u + 12345u;
        return int((next / 65536u) % 32768u);
    }

private:
    uint32_t next;
};
