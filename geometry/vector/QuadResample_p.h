#pragma once

// Internal: the bitmap resampling shared by the deform and the warp.

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class BitmapShape;
class PathShape;
class Shape;
class UndoStack;

namespace quadresample {

// (s, t) with q00 + s (q10 - q00) + t (q01 - q00) + s t (q00 - q10 - q01 + q11) = p; false
// when no root has t in [0, 1] or the quadratic has none.
bool InvertBilinear(const Point2 &q00, const Point2 &q10, const Point2 &q01, const Point2 &q11,
                    const Point2 &p, float &s, float &t);

// Runs band(k) for k = 1..3 on threads and k = 0 on the caller, and waits for all; with
// threaded false, all four on the caller one after another (bands write disjoint rows, so the
// pixels are the same).
void RunBands(const std::function<void(int band)> &band, bool threaded = true);

// The image's pixel rows for the band workers: reading bits() once up front keeps the
// workers from detaching the image (scanLine() does) at the same time.
struct RowAccess
{
    explicit RowAccess(QImage &image) : bits(image.bits()), stride(image.bytesPerLine()) {}
    QRgb *Row(int y) const { return reinterpret_cast<QRgb *>(bits + qsizetype(y) * stride); }
    uchar *bits;
    qsizetype stride;
};

// The corners of a bitmap's image in design space (pixel (0, 0) first): top-left,
// top-right, bottom-left, bottom-right. False unless the outline has four vertices.
bool ImageCorners(BitmapShape *bitmap, Point2 (&corners)[4]);

// The bitmap's source image as 32-bit ARGB; null without one.
QImage SourceArgb(BitmapShape *bitmap);

// A new bitmap shape showing image over the rectangle (minX, minY)-(maxX, maxY), with the
// source's cut setting. Null when the image could not be set.
BitmapShape *MakeBitmap(const Shape *source, QImage &image, float minX, float minY, float maxX,
                        float maxY);

// Maps a shape tree: groups keep their structure, paths with several subpaths become a group of
// one mapped path per run, bitmaps go to mapBitmap (skipped unless bitmaps). Arrays give null.
std::unique_ptr<Shape>
MapShapeTree(Shape *shape, bool bitmaps,
             const std::function<std::unique_ptr<Shape>(PathShape *path, const Shape *source)> &mapPath,
             const std::function<std::unique_ptr<Shape>(BitmapShape *bitmap)> &mapBitmap);

// The target image for a resampled bitmap of W x H pixels whose mapped outline covers twice
// (twice the area) and spans (minX, minY)-(maxX, maxY): transparent, sized to keep the pixel
// density. Null when the area is empty or the image would be too large; scale is pixels per unit.
QImage NewTarget(int W, int H, double twice, float minX, float minY, float maxX, float maxY,
                 double &scale);

// True when the source area has a finite width and height above zero and every one of the n
// handle points is finite.
bool UsableArea(const Rect2 &area, const Point2 *handles, int n);

// Maps each source in turn into results, with the source each result stands for in replaced
// (sources that give nothing, or a group of nothing, are left out). A source inside a group
// stands for its top-level group, mapped once; locked top-level shapes give nothing. False with
// error set and both lists empty when a source has coordinates that are not finite (badSource) or a result
// would leave the float range (outOfRange).
bool MapSources(const std::vector<Shape *> &sources,
                const std::function<std::unique_ptr<Shape>(Shape *source)> &map,
                std::vector<std::unique_ptr<Shape>> &results, std::vector<Shape *> &replaced,
                QString &error, const QString &badSource, const QString &outOfRange);

// One undo group named name that adds the results, selects them and deletes what they
// replace; takes the results and empties both lists. False, pushing nothing, without results.
bool CommitResults(const QString &name, std::vector<std::unique_ptr<Shape>> &results,
                   std::vector<Shape *> &replaced, UndoStack &stack);

} // namespace quadresample
