#pragma once

// Internal: the bitmap resampling shared by the deform and the warp.

#include "core/geometry/Point2.h"

#include <QImage>

#include <functional>

class BitmapShape;
class Shape;

namespace quadresample {

// (s, t) with q00 + s (q10 - q00) + t (q01 - q00) + s t (q00 - q10 - q01 + q11) = p; false
// when no root has t in [0, 1] or the quadratic has none.
bool InvertBilinear(const Point2 &q00, const Point2 &q10, const Point2 &q01, const Point2 &q11,
                    const Point2 &p, float &s, float &t);

// Runs band(k) for k = 1..3 on threads and k = 0 on the caller, and waits for all.
void RunBands(const std::function<void(int band)> &band);

// The corners of a bitmap's image in design space (pixel (0, 0) first): top-left,
// top-right, bottom-left, bottom-right. False unless the outline has four vertices.
bool ImageCorners(BitmapShape *bitmap, Point2 (&corners)[4]);

// The bitmap's source image as 32-bit ARGB; null without one.
QImage SourceArgb(BitmapShape *bitmap);

// A new bitmap shape showing image over the rectangle (minX, minY)-(maxX, maxY), with the
// source's cut setting. Null when the image could not be set.
BitmapShape *MakeBitmap(const Shape *source, QImage &image, float minX, float minY, float maxX,
                        float maxY);

} // namespace quadresample
