#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class PathShape;
class Shape;

// Smooths paths with a moving average along their length and fits arcs and lines to them.
// The inputs are not changed; results are new shapes that replace them as one undo group
// named UndoName(). The smoothed paths are kept while only the fitting tolerances change.
class SmoothOptimize
{
public:
    SmoothOptimize();
    ~SmoothOptimize();
    SmoothOptimize(const SmoothOptimize &) = delete;
    SmoothOptimize &operator=(const SmoothOptimize &) = delete;

    static QString UndoName();

    // smoothing 0: none; arcTolerance 0 and lineTolerance 0: no fitting. True when there
    // were inputs; false with error set for a negative or non-finite amount.
    bool Run(float smoothing, float arcTolerance, float lineTolerance);
    // Smooths one flattened path in place by a window of width smoothing.
    static void Smooth(PathShape &path, float smoothing);

    QVector<Shape *> inputs;                     // not owned
    std::vector<std::unique_ptr<Shape>> results; // new shapes, each carrying its array owner
    QString error;

private:
    std::vector<std::unique_ptr<PathShape>> smoothed;
    float cachedSmoothing = 0.0f;
};
