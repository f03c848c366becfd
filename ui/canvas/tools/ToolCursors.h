#pragma once

#include <QCursor>

// The tools' cursors: one table for light and one for dark canvas backgrounds, filled on
// first use (slots 0 to 12 from the compiled-in images, the dark ones inverted; 13 I-beam,
// 14 arrow).
void LoadToolCursors();
// Slot k of the table that fits the current background.
QCursor ToolCursor(int slot);
