#pragma once

#include "geometry/vector/LiveRun.h"

#include <QString>
#include <QVector>

class Shape;
class UndoStack;

// Closes the gaps of open paths by welding or bridging ends that lie within a tolerance.
// The inputs are not changed: each closed one gets a new copy, swapped in for it by one undo
// step named UndoName(). Runs live: a new run first undoes the previous run's step while that
// is still the newest on the stack.
class CloseShapes
{
public:
    static QString UndoName();

    // True when at least one shape was closed and the step was pushed. False with error set
    // for a tolerance that is not positive and finite; false with no error when there was
    // nothing to close. Only inputs standing at the top of the document take part.
    bool Run(float tolerance, bool average);

    // Takes the last run's step back while it is still the newest on the stack.
    void UndoLastRun() { lastRun.UndoIfNewest(); }

    QVector<Shape *> inputs;  // not owned
    // One per input; null where nothing closed. Owned by the undo step once pushed.
    QVector<Shape *> results;
    int processed = 0;
    int closed = 0;
    UndoStack *undoStack = nullptr; // null: the program's
    QString error;

private:
    LiveRunStep lastRun;
};
