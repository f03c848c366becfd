#pragma once

#include <QVector>

class Shape;

// Finds shapes whose outlines trace the same primitives within a tolerance. Changes nothing
// and owns no shape.
class OverlapFinder
{
public:
    // Fills duplicates with every shape that copies another; twins (optional) receives in
    // step the shape each one copies, so duplicates[i] is a copy of twins[i]. A tolerance
    // that is not positive finds nothing.
    void FindDuplicates(float tolerance, QVector<Shape *> *twins);

    QVector<Shape *> shapes;     // input
    QVector<Shape *> duplicates; // output
};
