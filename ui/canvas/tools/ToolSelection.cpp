/*
 * Works out what a click or drag does to the selection and pushes the outcome as an undo command.
 * The rules work on their arguments alone; a thin wrapper feeds them the main window's selection
 * and pushes when they return true. A false result means that no command was made.
 */
#include "ui/canvas/tools/ToolSelection.h"

#include "core/document/MainWindowCore.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"

#include <unordered_set>

// With A and B selected and B and C hit, Ctrl gives A, C; Shift gives A, B, C; both keys together
// leave A. The early false returns do not touch out.
bool CombineToolSelection(const QVector<Shape *> &current, const std::vector<Shape *> &hits,
                          Qt::KeyboardModifiers modifiers, const std::function<bool(Shape *)> &keep,
                          QVector<Shape *> &out)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    QVector<Shape *> result;
    if (shift || ctrl) {
        if (hits.empty())
            return false;
        std::unordered_set<Shape *> selected(current.begin(), current.end());
        std::unordered_set<Shape *> removed;
        bool changed = false;
        result = current;
        for (Shape *h : hits) {
            const bool isSelected = selected.count(h) != 0;
            if (isSelected && ctrl) {
                removed.insert(h);
                selected.erase(h);
                changed = true;
            } else if (!isSelected && !(ctrl && shift)) {
                result.append(h);
                selected.insert(h);
                changed = true;
            }
        }
        if (!changed)
            return false;
        if (!removed.empty()) {
            QVector<Shape *> kept;
            for (Shape *s : result)
                if (!removed.count(s) || selected.count(s))
                    kept.append(s);
            result = kept;
        }
    } else {
        // Only empty and single-shape selections are compared; replacing several shapes by the
        // same ones counts as a change.
        const bool same = (hits.empty() && current.isEmpty()) ||
                          (hits.size() == 1 && current.size() == 1 && hits[0] == current[0]);
        if (same)
            return false;
        result = QVector<Shape *>(hits.begin(), hits.end());
    }
    out.clear();
    // The filter runs last and also covers shapes that were selected before, so it can empty the
    // result and turn it into false.
    for (Shape *s : result)
        if (keep(s))
            out.append(s);
    return !out.isEmpty();
}

bool ApplyToolSelection(const std::vector<Shape *> &hits, Qt::KeyboardModifiers modifiers,
                        const std::function<bool(Shape *)> &keep)
{
    MainWindowCore *window = MainWindowCore::Current();
    if (!window)
        return false;
    QVector<Shape *> selection;
    if (!CombineToolSelection(window->Selection().Shapes(), hits, modifiers, keep, selection))
        return false;
    ProgramUndoStack().Push(new UndoChangeSelection(selection));
    return true;
}
