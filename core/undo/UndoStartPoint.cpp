/*
 * Switches a shape's outline path between its old and new start vertex and direction, applying the
 * new pair on construction.
 */
#include "core/undo/UndoStartPoint.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/PathShape.h"

UndoSetStartPoint::UndoSetStartPoint(Shape *s, qint32 start, qint32 reverse)
    : shape(s), newStart(start), newReverse(reverse)
{
    // Read before Redo overwrites them; without an outline path the defaults stay and Apply
    // changes nothing.
    if (PathShape *path = shape->OutlinePath()) {
        oldStart = path->startVertex;
        oldReverse = path->direction;
    }
    Redo();
}

QString UndoSetStartPoint::Name() const
{
    return QStringLiteral("Set Start Point");
}

void UndoSetStartPoint::Apply(qint32 start, qint32 reverse)
{
    PathShape *path = shape->OutlinePath();
    if (!path)
        return;
    path->startVertex = start;
    path->direction = reverse;
    SendLaserEvent(LE_ShapePropertiesChanged); // the document is modified
    SendLaserEvent(LE_Redraw);
}
