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
class UndoNode;

// Maps a rectangle of the design onto a quadrilateral by bilinear interpolation. Sources are
// not changed; results are new shapes for the caller (one undo group named UndoName()).
class ShapeWarper
{
public:
    static QString UndoName();

    enum TaperSide { Taper_Top = 0, Taper_Left = 1, Taper_Right = 2 };

    // False with error set when the source area has no width or height, a corner or a source
    // coordinate is not finite, or a result would leave the float range; results then stay
    // empty.
    bool Rebuild(bool warpBitmaps);
    // The warp tool's commit: one undo group UndoName() that adds the results, selects them
    // and deletes the sources they replace (sources that gave nothing stay). Takes the
    // results; false, with nothing pushed, when there are none.
    bool Commit(UndoStack &stack = ProgramUndoStack());
    // The same group applied but on no stack, for a dialog that previews it: the caller pushes
    // it to keep it, or undoes and deletes it. Null when there are no results.
    std::unique_ptr<UndoNode> PreviewStep();

    // The taper warp of a design whose bounds are box, for an object of the given top and
    // bottom diameters and length whose top lies at side: the edge of the box at that side
    // (the opposite one on a mirrored axis) is scaled about its middle by the correction,
    // which is returned. False with error set for sizes that are not positive or a side
    // outside TaperSide; the warp is then unchanged.
    bool SetTaper(const Rect2 &box, int side, float top, float bottom, float length,
                  bool mirrorX, bool mirrorY, float *correction = nullptr);
    Point2 MapPoint(const Point2 &p) const;
    std::unique_ptr<Shape> WarpShape(Shape *shape) const;
    std::unique_ptr<Shape> WarpBitmap(BitmapShape *bitmap) const;

    Rect2 sourceArea;
    Point2 corner00, corner01, corner10, corner11;
    // Not owned; one inside a group stands for its top-level group, a locked one gives nothing.
    std::vector<Shape *> sources;
    std::vector<std::unique_ptr<Shape>> results;
    std::vector<Shape *> replaced;               // the source of each result, same order
    bool warpBitmaps = false;
    // False: the four bitmap bands run one after another on the caller (same pixels).
    bool threadedBitmaps = true;
    QString error;

private:
    std::unique_ptr<Shape> WarpPath(PathShape *path, const Shape *source) const;
};
