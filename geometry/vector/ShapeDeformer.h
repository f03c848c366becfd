#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/undo/UndoStack.h"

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
    // False with error set when the source area has no width or height, a control point or
    // a source coordinate is not finite, or a result would leave the float range; results
    // then stay empty.
    bool Run(bool deformBitmaps);
    // The tool's commit: one undo group UndoName() that adds the results, selects them and
    // deletes the sources they replace (sources that gave nothing stay). Takes the results;
    // false, with nothing pushed, when there are none.
    bool Commit(UndoStack &stack = ProgramUndoStack());
    Point2 MapPoint(const Point2 &p) const;
    std::unique_ptr<Shape> DeformShape(Shape *shape) const;
    // A path of cubics no longer than maxLength (short lines stay lines) in design space.
    static std::unique_ptr<PathShape> BuildDensePath(PathShape *path, float maxLength);
    std::unique_ptr<Shape> DeformBitmap(BitmapShape *bitmap) const;

    Point2 &P(int i, int j) { return controlPoints[i * 4 + j]; }
    const Point2 &P(int i, int j) const { return controlPoints[i * 4 + j]; }

    Rect2 sourceArea;
    Point2 controlPoints[16]; // i-major: P(0,0), P(0,1), ..., P(3,3)
    // Not owned; one inside a group stands for its top-level group, a locked one gives nothing.
    std::vector<Shape *> sources;
    std::vector<std::unique_ptr<Shape>> results;
    std::vector<Shape *> replaced;               // the source of each result, same order
    bool deformBitmaps = false;
    // False: the four bitmap bands run one after another on the caller (same pixels).
    bool threadedBitmaps = true;
    QString error;

private:
    std::unique_ptr<Shape> DeformPath(PathShape *path, const Shape *source) const;
};
