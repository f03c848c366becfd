/*
 * Gives the tools one way to reach the selection, the undo stack and the current layer, and holds
 * the arithmetic for nudging, constraining and picking. A click or band takes two steps:
 * CollectPickedShapes turns pointer positions into shapes, and CombineSelection merges these with
 * the old selection. Neither sets the main window's selection, so the caller has to act on the
 * returned flags. Without a main window the selection is empty and commands go to the program's
 * undo stack.
 */
#include "ui/canvas/tools/ToolSupport.h"

#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/tools/UITool.h"

#include <cmath>
#include <unordered_set>
#include <vector>

bool InteractiveEditFlag = false;

QVector<Shape *> ToolSelection()
{
    MainWindowCore *core = MainWindowCore::Current();
    return core ? core->Selection().Shapes() : QVector<Shape *>();
}

Rect2 ToolSelectionBounds()
{
    Rect2 r;
    if (MainWindowCore *core = MainWindowCore::Current())
        core->Selection().Bounds(r);
    return r;
}

UndoStack &ToolUndoStack()
{
    MainWindowCore *core = MainWindowCore::Current();
    return core && core->undoStack ? *core->undoStack : ProgramUndoStack();
}

void PushCommand(UndoNode *command)
{
    ToolUndoStack().Push(command);
}

int CurrentLayerSlot()
{
    const int slot = LayerTables::Current().currentLayerIndex;
    return slot >= 0 ? slot : 0;
}

bool InDocument(const Shape *shape)
{
    const Project *project = CurrentProject();
    if (!project || !shape)
        return false;
    // The project's list is searched for the outermost group, since a shape inside a group is
    // linked there only through its parents.
    while (shape->parent)
        shape = shape->parent;
    // The head of the list has no prev, hence the second test. A removed shape is recognised only
    // if its prev is null.
    return shape->prev || project->shapes.head == shape;
}

bool ToolShowsInches()
{
    return CanvasPrefs().Units() > 1;
}

Point2 ArrowKeyNudge(int key)
{
    Prefs &prefs = CanvasPrefs();
    Point2 direction;
    // Up is +y before the mirrors apply. The default takes Down and every other key, so callers
    // must filter for arrow keys first.
    switch (key) {
    case Qt::Key_Left: direction = Point2(-1, 0); break;
    case Qt::Key_Up: direction = Point2(0, 1); break;
    case Qt::Key_Right: direction = Point2(1, 0); break;
    default: direction = Point2(0, -1); break;
    }
    direction = prefs.MirrorPoint(direction);
    const Qt::KeyboardModifiers m = ToolModifiers();
    const bool shift = m & Qt::ShiftModifier, ctrl = m & Qt::ControlModifier;
    // Both keys are tested first, or the Ctrl case would take them: with a Ctrl increment of 1,
    // Ctrl moves by 1 and Ctrl with Shift by 0.1.
    const float step = shift && ctrl ? prefs.ControlMoveIncrement / 10.0f
                       : ctrl        ? prefs.ControlMoveIncrement
                       : shift       ? prefs.ShiftMoveIncrement
                                     : prefs.NormalMoveIncrement;
    return direction * step;
}

Point2 ConstrainDelta(const Point2 &d)
{
    // The three values are 0 for an exactly vertical, horizontal or diagonal d, and the smallest
    // wins. For (10, 3), u is -7 and l about 10.4, so horizontal is 3.4, diagonal 7 and vertical
    // 17.4: the result is (10, 0). For (10, 8) diagonal is 2 and wins, and the longer side gives
    // (10, 10). A zero d ties and stays.
    const float u = std::fabs(d.y) - std::fabs(d.x);
    const float l = Point2::Length(d);
    const float vertical = std::fabs(u - l);
    const float horizontal = std::fabs(u + l);
    const float diagonal = std::fabs(u);
    Point2 r = d;
    if (horizontal < vertical && horizontal < diagonal) {
        r.y = 0.0f;
    } else if (vertical < horizontal && vertical < diagonal) {
        r.x = 0.0f;
    } else if (diagonal < horizontal && diagonal < vertical) {
        const float m = std::max(std::fabs(d.x), std::fabs(d.y));
        r.x = std::copysign(m, d.x);
        r.y = std::copysign(m, d.y);
    }
    return r;
}

QVector<Shape *> CollectPickedShapes(float dragPixels, const Point2 &press, const Point2 &current)
{
    QVector<Shape *> picked;
    Project *project = CurrentProject();
    if (!project)
        return picked;
    Prefs &prefs = CanvasPrefs();
    std::vector<Shape *> hits;
    if (dragPixels < prefs.DragSelThreshold) {
        project->CollectShapesAt(press, prefs.ClickSelTolerance() * MmPerPixel, hits, false, true);
        // In filled view the shape found under the current point replaces the outline hits; if
        // there is none, those stay.
        if (prefs.FilledView) {
            int best = -1;
            if (Shape *filled = project->PickShape(current, best, false)) {
                hits.clear();
                hits.push_back(filled);
            }
        }
    } else {
        const Rect2 r = Rect2::FromCorners(press, current);
        // The view may be mirrored, so the direction is judged as seen on screen. A band with no
        // sideways movement counts as dragged to the right.
        if (prefs.MirrorPoint(current - press).x < 0.0f)
            project->CollectShapesCrossingRect(r, hits, false);
        else
            project->CollectShapesInRect(r, hits, false);
    }
    for (Shape *s : hits)
        picked.push_back(s);
    return picked;
}

CombinedSelection CombineSelection(const QVector<Shape *> &selection,
                                   const QVector<Shape *> &picked, Qt::KeyboardModifiers mods)
{
    CombinedSelection r;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    // Unlike in CombineToolSelection, a plain click on nothing yields an empty selection with
    // changed set, which lets the caller deselect.
    if (!shift && !ctrl) {
        r.shapes = picked;
        if ((selection.size() == 1 && picked.size() == 1 && picked[0] == selection[0])
            || (selection.isEmpty() && picked.isEmpty()))
            r.stop = true;
        else
            r.changed = true;
        return r;
    }
    if (picked.isEmpty()) {
        r.shapes = selection;
        r.stop = true;
        return r;
    }
    std::unordered_set<const Shape *> pickedSet(picked.begin(), picked.end());
    std::unordered_set<const Shape *> selected(selection.begin(), selection.end());
    if (shift && !ctrl) {
        r.shapes = selection;
        // insert fails for a shape already selected or picked twice. If nothing is new, changed
        // and stop both stay false.
        for (Shape *s : picked)
            if (selected.insert(s).second) {
                r.shapes.push_back(s);
                r.changed = true;
            }
    } else if (ctrl && !shift) {
        for (Shape *s : selection)
            if (!pickedSet.count(s))
                r.shapes.push_back(s);
        // Keeps a shape that occurs twice in picked from being appended twice.
        std::unordered_set<const Shape *> added;
        for (Shape *s : picked)
            if (!selected.count(s) && added.insert(s).second)
                r.shapes.push_back(s);
        // picked is not empty here, and each of its shapes was either removed or added, so
        // something has changed.
        r.changed = true;
    } else {
        for (Shape *s : selection) {
            if (pickedSet.count(s))
                r.changed = true;
            else
                r.shapes.push_back(s);
        }
    }
    return r;
}
