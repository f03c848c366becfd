#pragma once

#include <QColor>
#include <QtGlobal>

// Nearest layer-palette colour, for importers that file their colours on layers. Distance is
// the sum of the squared channel differences; the first slot of equal distance wins and an
// exact match answers at once. A best distance that is not below the threshold (15360 with
// the LooseColorMatch preference on, 2560 with it off) gives -1.

int PaletteSlotCount();
// Slots 0..29, or 0..31 with the tool layers.
int FindClosestPaletteIndex(const QColor &colour, bool includeToolColours);
// Slots 0..31 except those whose bit (1 << slot) is set in usedMask.
int FindClosestFreePaletteIndex(const QColor &colour, quint64 usedMask);
