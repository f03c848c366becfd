#pragma once

#include <QtGlobal>

// Milliseconds since midnight for the merge stamps of gesture commands. Tests install their
// own source; null restores the wall clock.
using UndoClockSource = qint32 (*)();
qint32 UndoClockNow();
void SetUndoClockSource(UndoClockSource source);
