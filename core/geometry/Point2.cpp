/*
 * Prints a point to Qt's debug stream, restoring the stream's settings afterwards.
 */
#include "core/geometry/Point2.h"

#include <QDebug>

QDebug operator<<(QDebug dbg, const Point2 &p)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "Point2(" << p.x << ", " << p.y << ")";
    return dbg;
}
