#pragma once

#include "core/prefs/SelectionSummary.h"

#include <QString>
#include <QVector>

class GroupShape;
class Shape;

// Fills the summary from the selection, in one pass per group of facts.
void AnalyseSelection(const QVector<Shape *> &selection, SelectionSummary &summary);
// A group all of whose children are closed (recursively), or a shape with a closed outline.
bool IsClosedShapeTree(Shape *shape);
// Exactly one shape selected and its outline has gaps between its prims.
bool OneShapeWithGaps(const QVector<Shape *> &selection);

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

class ArrayShape;

// The selection against the virtual arrays: sources of one array go to one list, the other
// shapes to another. Members of two arrays give an empty list and all flags false. inArray:
// some source found (array is its array); mixed: sources and other shapes; arrayOnly: only
// sources. The result is the other shapes when mixed, the sources when arrayOnly, else empty.
QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly, ArrayShape *&array);
QVector<Shape *> ClassifyArraySelection(const QVector<Shape *> &shapes, bool &inArray, bool &mixed,
                                        bool &arrayOnly);
// Two shapes selected, one a bitmap without a crop path and the other a closed shape (or a
// group reducing to closed shapes) on one layer with a line pass or a tool layer.
bool CanApplyCropPath(const QVector<Shape *> &selection);
// The bitmap whose crop the selection names (a cropped bitmap, the crop path of one, or of
// two selected shapes the one bitmap); null when none or it has no crop path.
Shape *SelectedCroppedImage(const QVector<Shape *> &selection);
bool HasRemovableCrop(const QVector<Shape *> &selection);
