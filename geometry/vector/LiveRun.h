#pragma once

#include <QString>
#include <QVector>

class Shape;
class UndoNode;
class UndoStack;

// The undo step of a live panel's last run. The next run undoes it first, but only while it
// is still the newest step of its stack: an edit made after it is never undone in its place.
class LiveRunStep
{
public:
    // Remembers the stack's newest step after a run pushed it (not inside an open group).
    void Record(UndoStack &stack, const QString &name);
    // Undoes the remembered step when it is still the newest; forgets it either way.
    void UndoIfNewest();
    void Forget();

private:
    UndoStack *stack = nullptr;
    UndoNode *step = nullptr;
    QString name;
};

// The shapes of list that stand at the top of the current project, in order; all of them
// when no project is open. A run swaps only those in and out of the document.
QVector<Shape *> TopLevelInDocument(const QVector<Shape *> &list);
