/*
 * Turns two layer-wide commands into undo steps: the matching shapes are gathered first, then the
 * commands are pushed inside one named group on the program's undo stack.
 */
#include "core/document/Project.h"

#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"

#include <QVector>

void Project::DeleteLayerShapes(const LayerInfo *layer)
{
    const std::vector<Shape *> found = CollectLayerShapes(layer);
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QStringLiteral("Delete Layer"));
    stack.Push(new UndoDeleteListOfShapes(QVector<Shape *>(found.begin(), found.end())));
}

void Project::SelectCutSettingShapes(const CutSetting *setting)
{
    std::vector<Shape *> nested;
    const std::vector<Shape *> found = CollectCutSettingShapes(setting, &nested);
    // With no match, nothing is pushed and no undo group is opened.
    if (found.empty())
        return;
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QStringLiteral("Select layer shapes"));
    // The ungroup command goes on the stack ahead of the selection, which names these same nested
    // shapes again.
    if (!nested.empty())
        stack.Push(new UndoUngroupSingleShapes(QVector<Shape *>(nested.begin(), nested.end())));
    stack.Push(new UndoChangeSelection(QVector<Shape *>(found.begin(), found.end())));
}
