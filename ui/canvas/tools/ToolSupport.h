#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QString>
#include <QVector>

class Shape;
class UndoNode;
class UndoStack;

// What the interactive tools share: the selection they act on, the undo stack they push
// on, and the selection rules of a click or a rubber band.

// The main window's selection (empty without one).
QVector<Shape *> ToolSelection();
// Its bounds ((0, 0, 0, 0) without a shape), kept by the selection list between changes.
Rect2 ToolSelectionBounds();
UndoStack &ToolUndoStack();
void PushCommand(UndoNode *command);
// Layer slot on which new shapes go.
int CurrentLayerSlot();
// The shape (or the group it sits in) is in the current document: an undo may have taken
// it out.
bool InDocument(const Shape *shape);
// The display units show inch distances.
bool ToolShowsInches();
// Set from a press to its release; text shapes skip their weld rebuild while it is set.
extern bool InteractiveEditFlag;

// The document offset of an arrow key (Left, Up, Right, Down) with the current modifiers:
// the view's mirrors applied, the normal, Shift, Ctrl or a tenth of the Ctrl increment.
Point2 ArrowKeyNudge(int key);

// d kept horizontal, vertical or at 45 degrees, whichever is nearest; unchanged on a tie.
Point2 ConstrainDelta(const Point2 &d);

// The shapes a click (drag shorter than the threshold) or a rubber band picks: a click
// takes the topmost shape within the click tolerance; a band dragged towards the screen
// left takes the shapes it crosses, towards the right those wholly inside.
QVector<Shape *> CollectPickedShapes(float dragPixels, const Point2 &press, const Point2 &current);

// The new selection of a click or band with the modifiers. stop: nothing more to do;
// changed: push the new selection.
struct CombinedSelection
{
    QVector<Shape *> shapes;
    bool changed = false;
    bool stop = false;
};
CombinedSelection CombineSelection(const QVector<Shape *> &selection,
                                   const QVector<Shape *> &picked, Qt::KeyboardModifiers mods);
