#pragma once

#include "core/prefs/SelectionSummary.h"

#include <QString>
#include <QVector>

class ArrayShape;
class GroupShape;
class Shape;

// Fills the summary from the selection, in one pass per group of facts.
void AnalyseSelection(const QVector<Shape *> &selection, SelectionSummary &summary);
// A group all of whose children are closed (recursively), or a shape with a closed outline.
bool IsClosedShapeTree(Shape *shape);
// Exactly one shape selected and its outline has gaps between its prims.
bool OneShapeWithGaps(const QVector<Shape *> &selection);

// A group holding at least one closed shape at any depth.
bool GroupHasClosedShape(Shape *group);
// Exactly a bitmap without crop mask and a shape (in either order) that can crop it: a
// closed shape, or a group with a closed shape whose shapes are all on one layer, on a
// layer that cuts lines or is a tool layer.
bool CanApplyCropPath(const QVector<Shape *> &selection);

// What the action states depend on besides the selection.
struct ActionInputs
{
    bool toolReady = true;      // no tool, or the tool accepts commands
    bool canPaste = false;      // the clipboard holds something to paste
    bool layerSelected = false; // a layer row is selected in the cut list
    bool oneWithGaps = false;   // exactly one selected, its outline has gaps between runs
    bool canApplyCrop = false;
};

struct ActionState
{
    const char *name; // the action's object name
    bool enabled;
};

// The enabled state of every selection-dependent action, in the window's order. Actions the
// window does not have yet are simply not found by name.
QVector<ActionState> SelectionActionStates(const SelectionSummary &s, const ActionInputs &in);
// The state of Paste and Paste in place among them, which the selection does not change.
bool PasteActionsEnabled(const ActionInputs &in);
