#pragma once

#include "geometry/vector/LiveRun.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class PathShape;
class Shape;
class UndoStack;

// Smooths paths with a moving average along their length and fits arcs and lines to them.
// The inputs are not changed; results are new shapes that replace them as one undo group
// named UndoName(). The smoothed paths are kept while only the fitting tolerances change.
// Runs live: a new run first undoes the previous run's group while that is still the newest
// step on the stack.
class SmoothOptimize
{
public:
    SmoothOptimize();
    ~SmoothOptimize();
    SmoothOptimize(const SmoothOptimize &) = delete;
    SmoothOptimize &operator=(const SmoothOptimize &) = delete;

    static QString UndoName();

    // smoothing 0: none; arcTolerance 0 and lineTolerance 0: no fitting. True when the group
    // was pushed; false with error set for a negative or non-finite amount or an input with
    // coordinates that are not finite, false with no error when there was no input to work
    // on. Only unlocked inputs standing at the top of the document take part, and only
    // those that gave a result are deleted.
    bool Run(float smoothing, float arcTolerance, float lineTolerance);
    // Smooths one flattened path in place by a window of width smoothing.
    static void Smooth(PathShape &path, float smoothing);

    // Takes the last run's step back while it is still the newest on the stack.
    void UndoLastRun() { lastRun.UndoIfNewest(); }

    QVector<Shape *> inputs;  // not owned
    // New shapes, each carrying its array owner; owned by the undo group once pushed.
    QVector<Shape *> results;
    UndoStack *undoStack = nullptr; // null: the program's
    QString error;

private:
    struct Smoothed
    {
        std::unique_ptr<PathShape> path;
        Shape *source; // the input it came from
    };
    std::vector<Smoothed> smoothed;
    float cachedSmoothing = 0.0f;
    LiveRunStep lastRun;
};
