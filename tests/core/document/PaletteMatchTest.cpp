/*
 * Checks the search for the palette slot nearest to a color, both over the whole palette and with
 * a bit mask of slots to leave out. The result is a slot index, or -1 when nothing qualifies. The
 * tests install their own Prefs, and changes to LooseColorMatch take effect on the next call.
 */
#include "core/document/PaletteMatch.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>

namespace {

TEST(PaletteMatch, FindsTheNearestSlotWithinTheThreshold)
{
    Prefs prefs;
    kxtest::ScopedPrefs scoped(&prefs);
    EXPECT_EQ(PaletteSlotCount(), 32);
    // These colors lie close enough to a slot to match under either threshold.
    for (bool loose : {true, false}) {
        prefs.LooseColorMatch = loose;
        EXPECT_EQ(FindClosestPaletteIndex(QColor(0, 0, 250), false), 1);
        EXPECT_EQ(FindClosestPaletteIndex(QColor(100, 100, 100), false), 16);
        EXPECT_EQ(FindClosestPaletteIndex(QColor(12, 150, 217), false), 14);
        // The flag alone moves this color from slot 14 to 31, a tool layer's slot.
        EXPECT_EQ(FindClosestPaletteIndex(QColor(12, 150, 217), true), 31);
    }
    prefs.LooseColorMatch = true;
    EXPECT_EQ(FindClosestPaletteIndex(QColor(64, 64, 64), false), 27);
    prefs.LooseColorMatch = false;
    // The same gray that found slot 27 loosely is too far from every slot under the strict
    // threshold.
    EXPECT_EQ(FindClosestPaletteIndex(QColor(64, 64, 64), false), -1);
}

TEST(PaletteMatch, FreeSlotsSkipTheMask)
{
    Prefs prefs;
    kxtest::ScopedPrefs scoped(&prefs);
    // Bit n stands for slot n, so this leaves out slots 30 and 31.
    const quint64 tools = (quint64(1) << 30) | (quint64(1) << 31);
    EXPECT_EQ(FindClosestFreePaletteIndex(QColor(12, 150, 217), 0), 31);
    EXPECT_EQ(FindClosestFreePaletteIndex(QColor(12, 150, 217), tools), 14);
    EXPECT_EQ(FindClosestFreePaletteIndex(QColor(243, 105, 38), tools), 5);
    // Red taken: the darker red is the next nearest within the loose threshold.
    EXPECT_EQ(FindClosestFreePaletteIndex(QColor(255, 0, 0), tools | (1u << 2)), 10);
    // With every slot masked there is no candidate, even for an exact color.
    EXPECT_EQ(FindClosestFreePaletteIndex(QColor(255, 0, 0), ~quint64(0)), -1);
}

} // namespace
