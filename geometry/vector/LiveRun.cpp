/*
 * Lets a repeated run replace its previous result by undoing the remembered step, and filters
 * shape lists down to those at the project's top level.
 */
#include "geometry/vector/LiveRun.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"

#include <QSet>

void LiveRunStep::Record(UndoStack &s, const QString &text)
{
    Forget();
    // With a group still open or nothing on the stack, no step is remembered.
    if (s.openGroups.head || !s.undoList.head)
        return;
    stack = &s;
    step = static_cast<UndoNode *>(s.undoList.head);
    name = text;
}

void LiveRunStep::UndoIfNewest()
{
    // The pointer is compared with the stack's head before Name() reads through it, so a step that
    // has left the stack is not dereferenced.
    if (stack && step && stack->undoList.head == step && step->Name() == name)
        stack->Undo();
    Forget();
}

void LiveRunStep::Forget()
{
    stack = nullptr;
    step = nullptr;
    name.clear();
}

QVector<Shape *> TopLevelInDocument(const QVector<Shape *> &list)
{
    QVector<Shape *> out;
    Project *project = CurrentProject();
    if (!project) {
        for (Shape *s : list)
            if (s)
                out.append(s);
        return out;
    }
    // Listed pointers are only looked up, not followed.
    QSet<const Shape *> top;
    for (MinNode *n = project->shapes.head; n; n = n->next)
        top.insert(static_cast<const Shape *>(n));
    for (Shape *s : list)
        if (s && top.contains(s))
            out.append(s);
    return out;
}
