#include "core/undo/UndoClock.h"

#include "core/shapes/TextShape.h"
#include "core/undo/UndoSupport_p.h"

#include <QElapsedTimer>
#include <QTime>

namespace {
UndoClockSource clockSource = nullptr;
}

qint32 UndoClockNow()
{
    if (clockSource)
        return clockSource();
    // The wall clock is read at most once a second (each reading looks the time zone up);
    // in between the time goes on by a steady clock.
    static QElapsedTimer steady;
    static qint64 readAt = 0;
    static qint32 wall = 0;
    if (!steady.isValid()) {
        steady.start();
        readAt = -1000;
    }
    const qint64 since = steady.elapsed() - readAt;
    if (since < 1000)
        return qint32((wall + since) % 86400000);
    const QTime now = QTime::currentTime();
    wall = now.isValid() ? now.msecsSinceStartOfDay() : 0;
    readAt = steady.elapsed();
    return wall;
}

void SetUndoClockSource(UndoClockSource source)
{
    clockSource = source;
}

bool undo_p::IsMovable(const Shape *s)
{
    if (!s || s->IsLocked())
        return false;
    // The flag first: it is read with the lock, the type is a call.
    return !((s->editFlags & Shape::Edit_HasLinked) && s->Type() == Shape::Type_Text);
}
