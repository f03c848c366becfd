#pragma once

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class Shape;

// Closes the gaps of open paths by welding or bridging ends that lie within a tolerance.
// The inputs are not changed: each closed one gets a new copy in results, which the caller
// swaps in for it as one undo step named UndoName().
class CloseShapes
{
public:
    static QString UndoName();

    // True when at least one shape was closed. False with error set for a tolerance that is
    // not positive and finite; false with no error when there was nothing to close.
    bool Run(float tolerance, bool average);

    QVector<Shape *> inputs;                     // not owned
    std::vector<std::unique_ptr<Shape>> results; // one per input; null where nothing closed
    int processed = 0;
    int closed = 0;
    QString error;
};
