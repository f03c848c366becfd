#include "core/undo/UndoClock.h"

#include "core/shapes/TextShape.h"
#include "core/undo/UndoSupport_p.h"

#include <QTime>

namespace {
UndoClockSource clockSource = nullptr;
}

qint32 UndoClockNow()
{
    if (clockSource)
        return clockSource();
    const QTime now = QTime::currentTime();
    return now.isValid() ? now.msecsSinceStartOfDay() : 0;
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
