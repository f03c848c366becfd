#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QString>

#include <memory>
#include <vector>

class BitmapShape;
class PathShape;
class Shape;

// Bends shapes with a bicubic patch of 4 x 4 control points over the source area. Sources
// are not changed; results are new shapes for the caller (one undo group named UndoName()).
class ShapeDeformer
{
public:
    ShapeDeformer() { Reset(); }

    static QString UndoName();

    // The undeformed patch over sourceArea.
    void Reset();
    // False with error set when the source area has no width or height or a control point
    // is not finite; results then stay empty.
    bool Run(bool deformBitmaps);
    Point2 MapPoint(const Point2 &p) const;
    std::unique_ptr<Shape> DeformShape(Shape *shape) const;
    // A path of cubics no longer than maxLength (short lines stay lines) in design space.
    static std::unique_ptr<PathShape> BuildDensePath(PathShape *path, float maxLength);
    std::unique_ptr<Shape> DeformBitmap(BitmapShape *bitmap) const;

    Point2 &P(int i, int j) { return controlPoints[i * 4 + j]; }
    const Point2 &P(int i, int j) const { return controlPoints[i * 4 + j]; }

    Rect2 sourceArea;
    Point2 controlPoints[16]; // i-major: P(0,0), P(0,1), ..., P(3,3)
    std::vector<Shape *> sources;                // not owned
    std::vector<std::unique_ptr<Shape>> results;
    bool deformBitmaps = false;
    QString error;

private:
    std::unique_ptr<Shape> DeformPath(PathShape *path, const Shape *source) const;
};
