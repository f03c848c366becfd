#pragma once

#include "geometry/raster/ImageTables.h"

#include <QImage>
#include <QString>

// Image modes: pure conversions of an 8-bit grey or 32-bit ARGB image (the value of a pixel
// is its grey level, or its blue byte) into a 1-bit MonoLSB pattern of the same size, where a
// set bit is white (laser off) and a clear bit burns. Images of other formats are read as
// ARGB32. An empty image gives a null result in every mode.

// Mode numbers are the layer's ditherMode (DitherMode in core/document/CutSetting.h).
// Threshold and 3DSlice, Ordered and Newsprint, the four diffusions, Sketch (parameter 64) and
// Hacktone (cell width 8) give patterns; Grayscale and Dot Mode give the source back; Halftone
// (see HalftoneImage) and unknown numbers give a null image.
QImage ApplyImageMode(const ImageTables &tables, const QImage &source, int mode, int threshold);

// White where low <= value <= high; a 32-bit pixel whose alpha is below 128 is white.
QImage ThresholdImage(const QImage &source, int low, int high);

// White where matrix entry + gamma[value] >= 8 x threshold; the matrix is indexed
// [column mod 8][row mod 8].
QImage OrderedDither(const ImageTables &tables, const QImage &source, bool clustered,
                     int threshold);

// Error diffusion, rows left to right, on the gamma scale.
QImage DitherAtkinson(const ImageTables &tables, const QImage &source, int threshold);
QImage DitherFloydSteinberg(const ImageTables &tables, const QImage &source, int threshold);
QImage DitherStucki(const ImageTables &tables, const QImage &source, int threshold);
QImage DitherJarvis(const ImageTables &tables, const QImage &source, int threshold);

// Gaussian adaptive threshold over blocks of a 32nd of the shorter side, constant c / 4.
QImage SketchImage(const QImage &source, int c);

// Each pixel becomes a white run of 0 or at least N/2 bits from its own first bit, in an image
// N times wider (a long run reaches into the next pixels' bits), runs shifted one bit right
// per row; what a run does not spend diffuses as in Stucki. Null for a cell width outside
// 2 .. 16.
QImage HacktoneImage(const ImageTables &tables, const QImage &source, int cellWidth);

// Rotated checkerboard of clustered dots, cells of cellSize pixels; computed in three bands,
// two on worker threads. Null, with a message, for a cell size that is not a finite number
// above 0, or so small that the image spans 2^24 cells or more.
QImage HalftoneImage(const QImage &source, float cellSize, float angleDegrees,
                     QString *error = nullptr);
