#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QString>

#include <memory>
#include <vector>

class BitmapShape;
class PathShape;
class Shape;

// Maps a rectangle of the design onto a quadrilateral by bilinear interpolation. Sources are
// not changed; results are new shapes for the caller (one undo group named UndoName()).
class ShapeWarper
{
public:
    static QString UndoName();

    // False with error set when the source area has no width or height or a corner is not
    // finite; results then stay empty.
    bool Rebuild(bool warpBitmaps);
    Point2 MapPoint(const Point2 &p) const;
    std::unique_ptr<Shape> WarpShape(Shape *shape) const;
    std::unique_ptr<Shape> WarpBitmap(BitmapShape *bitmap) const;

    Rect2 sourceArea;
    Point2 corner00, corner01, corner10, corner11;
    std::vector<Shape *> sources;                // not owned
    std::vector<std::unique_ptr<Shape>> results;
    bool warpBitmaps = false;
    QString error;

private:
    std::unique_ptr<Shape> WarpPath(PathShape *path, const Shape *source) const;
};
