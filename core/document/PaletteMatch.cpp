/*
 * Finds the nearest palette slot by a linear scan that both public searches share, differing only
 * in slot range and excluded slots.
 */
#include "core/document/PaletteMatch.h"

#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"

namespace {

int MatchThreshold()
{
    // Stands in while no preferences singleton exists; built once, on the first call.
    static const bool byDefault = Prefs().LooseColorMatch;
    const Prefs *prefs = Prefs::Singleton();
    const bool loose = prefs ? prefs->LooseColorMatch : byDefault;
    return loose ? 15360 : 2560;
}

int Closest(const QColor &colour, int slotCount, quint64 usedMask)
{
    const int r = colour.red(), g = colour.green(), b = colour.blue();
    int best = -1;
    // Above the largest possible distance, 3 * 255 * 255, so the first unmasked slot always
    // replaces it.
    int bestDistance = 3 * 256 * 256;
    for (int i = 0; i < slotCount; ++i) {
        if (usedMask & (quint64(1) << i))
            continue;
        const QColor &p = LayerPalette[i];
        const int dr = p.red() - r, dg = p.green() - g, db = p.blue() - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d == 0)
            return i;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // Being 30 off in each channel gives 2700: refused at 2560, accepted at 15360. With every slot
    // masked, best stays -1.
    return best >= 0 && bestDistance < MatchThreshold() ? best : -1;
}

} // namespace

int PaletteSlotCount()
{
    return kLayerSlots;
}

int FindClosestPaletteIndex(const QColor &colour, bool includeToolColours)
{
    return Closest(colour, includeToolColours ? kLayerSlots : kCutLayerSlots, 0);
}

int FindClosestFreePaletteIndex(const QColor &colour, quint64 usedMask)
{
    return Closest(colour, kLayerSlots, usedMask);
}
