#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QString>
#include <QVector>

class Shape;
class UndoStack;

// The arrange commands on a selection (selection order, last shape normally selected last).
// Each builds a working list, does nothing when it is too short, and otherwise records its
// moves and scales as undo commands inside one undo group. The reference shape that the
// others line up with is always the last one of the working list.
namespace ShapeArrange {

// Every unlocked shape, then a single locked one at the end (two or more locked: none).
QVector<Shape *> CollectAlignShapes(const QVector<Shape *> &selection);
// The first shape when lockedFirst and it is locked, the unlocked shapes, then the last
// shape when lockedLast, it is locked and the selection holds more than one shape.
QVector<Shape *> CollectMovableShapes(const QVector<Shape *> &selection, bool lockedFirst,
                                      bool lockedLast);
QVector<Shape *> CollectUnlockedShapes(const QVector<Shape *> &selection);

// mode: 0 minimum edges, 1 centres, 2 maximum edges. Group text "Align " + variant.
void AlignShapesX(UndoStack &undo, const QVector<Shape *> &selection, int mode, const QString &variant);
void AlignShapesY(UndoStack &undo, const QVector<Shape *> &selection, int mode, const QString &variant);
void AlignShapeCenters(UndoStack &undo, const QVector<Shape *> &selection);
// variant 0: centres at equal steps; 1: equal gaps. axis 0 x, 1 y.
void DistributeShapes(UndoStack &undo, int variant, const QVector<Shape *> &selection,
                      const QString &variantText, int axis);
// proportional: the other side scales by the same factor (Shift held).
void MakeSameWidth(UndoStack &undo, const QVector<Shape *> &selection, bool proportional);
void MakeSameHeight(UndoStack &undo, const QVector<Shape *> &selection, bool proportional);
// Packs the shapes edge to edge against the reference; axis 'h' along x, else along y.
void MoveShapesTogether(UndoStack &undo, const QVector<Shape *> &selection, char axis);

// Flips the unlocked shapes about the centre of the whole selection's bounds (given when the
// caller has them: ShapesBounds of the selection).
bool FlipShapes(UndoStack &undo, const QVector<Shape *> &selection, bool horizontal,
                const Rect2 *selectionBounds = nullptr);
// Turns the unlocked shapes about the centre of the whole selection's bounds (given or not,
// as for FlipShapes); a mirrored view (one of the flags, not both) turns the other way.
bool RotateShapes(UndoStack &undo, const QVector<Shape *> &selection, float radians, bool mirrorX,
                  bool mirrorY, const Rect2 *selectionBounds = nullptr);
// The reflection across a one-segment path (a cubic may bend 0.25 mm at most); false for
// any other shape.
bool MirrorLineTransform(Shape *line, XForm &reflection);
// Adds a reflected copy of each shape across the last selected one (locked or not).
bool MirrorAcrossLine(UndoStack &undo, const QVector<Shape *> &selection);
// forward: towards the end of the project's list (drawn last); toEnd: all the way.
bool ChangeDrawOrder(UndoStack &undo, const QVector<Shape *> &selection, bool forward, bool toEnd);
// Replaces each unlocked shape by one two-point path per segment of its outline and
// selects the pieces, as the one undo step "Break apart".
void BreakApartShapes(UndoStack &undo, const QVector<Shape *> &selection);

// Page placement: hx, vy are -1 (minimum side), 0 (centre) or +1 (maximum side), before
// mirroring. The anchors are the centres of the selection box and of the page, each moved
// by half its size times (hx, vy), mirrored on a mirrored axis.
struct PageAnchors
{
    Point2 selection;
    Point2 page;
};
PageAnchors ComputePageAnchors(const Rect2 &selectionBox, const Rect2 &page, float hx, float vy,
                               bool mirrorX, bool mirrorY);
// Moves the unlocked shapes by offset as one "Move selection"; false when none moves.
bool MoveUnlocked(UndoStack &undo, const QVector<Shape *> &selection, const Point2 &offset);

} // namespace ShapeArrange
