#pragma once

#include <QtGlobal>

#include <cstddef>

// What one DXF import expands at most: hostile files must not grow without bound.

// Bytes of a file read at all: the drawing it makes grows with it (a 1 GB file would need
// several times that in shapes).
constexpr qint64 kDxfMaxFileBytes = qint64(512) << 20;
// Dashes one LINE may be cut into; a line type that would make more draws the line solid.
constexpr int kDxfMaxDashesPerLine = 100000;
// Shapes that block inserts may copy in all, nested blocks included.
constexpr qint64 kDxfMaxInsertCopies = 1000000;
// Highest spline degree read; a higher one is left out.
constexpr int kDxfMaxSplineDegree = 32;
// Halvings of one sample step while a spline is flattened.
constexpr int kDxfMaxSplineDepth = 16;
// Points one flattened spline may have; beyond it the chords are taken as they are.
constexpr int kDxfMaxSplinePoints = 1000000;
// Bytes of one line; the data ends at a longer one (DXF values are short texts).
constexpr qint64 kDxfMaxLineBytes = qint64(1) << 20;
// Kinds of entities left out that the warning names; the rest are counted together.
constexpr size_t kDxfMaxLeftOutKinds = 64;
// Brace groups and font codes interpreted in one text; the rest stays as written.
constexpr int kDxfMaxTextCodes = 1000;
