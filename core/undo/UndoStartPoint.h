#pragma once

#include "core/undo/UndoNode.h"

class Shape;

// Sets where a shape's cut starts and which way it runs: the start vertex (-1 the default)
// and the reverse flag of its outline path.
class UndoSetStartPoint : public UndoNode
{
public:
    UndoSetStartPoint(Shape *shape, qint32 startVertex, qint32 reverse);

    QString Name() const override;
    void Undo() override { Apply(oldStart, oldReverse); }
    void Redo() override { Apply(newStart, newReverse); }

private:
    void Apply(qint32 start, qint32 reverse);

    Shape *shape;
    qint32 oldStart = -1, oldReverse = 0;
    qint32 newStart, newReverse;
};
