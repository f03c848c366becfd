/*
 * Checks the shape of freshly built layer tables and how the lookup functions treat indexes beyond
 * them. Slots 0 to 29 have a vector and an image setting on one shared layer entry, slots 30 and
 * 31 are tool layers with a vector setting only, and vector slot 32 is an extra setting whose
 * layer is outside the layer table. The fixture's tables are the current ones that the free
 * functions read; the last test installs an empty set itself.
 */
#include "LayerTablesFixture.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"

TEST_F(LayerTablesTest, BuildLaysOutSlotsAndEntries)
{
    // The sizes are asserted, not expected, because the loop below indexes all three tables
    // without further checks.
    ASSERT_EQ(tables.layers.size(), 32u);
    ASSERT_EQ(tables.vectorCuts.size(), 33u);
    ASSERT_EQ(tables.imageCuts.size(), 30u);
    for (int i = 0; i < 32; ++i) {
        const LayerInfo *info = tables.layers[size_t(i)];
        EXPECT_EQ(info->index, i);
        EXPECT_FALSE(info->owned);
        EXPECT_EQ(info->color, LayerPalette[i]);
        EXPECT_EQ(info->kind, i < 30 ? LayerInfo::CutLayer : LayerInfo::ToolLayer);
        EXPECT_EQ(tables.vectorCuts[size_t(i)]->layer, info);
        EXPECT_EQ(tables.vectorCuts[size_t(i)]->priority, -1);
        if (i < 30) {
            EXPECT_EQ(tables.imageCuts[size_t(i)]->layer, info);
            EXPECT_NE(tables.imageCuts[size_t(i)], tables.vectorCuts[size_t(i)]);
            EXPECT_EQ(CutSettingTypeOf(tables.imageCuts[size_t(i)]), CutType_Image);
        }
    }
    EXPECT_EQ(tables.vectorCuts[7]->name, "C07");
    EXPECT_EQ(tables.vectorCuts[30]->name, "T1");
    EXPECT_EQ(tables.vectorCuts[31]->name, "T2");
    EXPECT_EQ(CutSettingTypeOf(tables.vectorCuts[30]), CutType_Tool);
    EXPECT_FALSE(tables.vectorCuts[31]->doOutput);
    const CutSetting *virt = tables.vectorCuts[32];
    EXPECT_EQ(virt->name, "VirtArray");
    EXPECT_EQ(virt->layer->index, -1);
    EXPECT_FALSE(virt->layer->color.isValid());
    EXPECT_FALSE(virt->doOutput);
}

TEST_F(LayerTablesTest, AccessorsMapOutOfRangeToFirstEntry)
{
    struct Case { int index; bool image; const char *name; bool isImage; };
    // Each table has its own bound: 32 is valid for vector settings, while 30 is already past the
    // image table and falls back to C00.
    const Case cases[] = {
        {-1, false, "C00", false}, {40, false, "C00", false}, {32, false, "VirtArray", false},
        {31, false, "T2", false},  {30, true, "C00", true},   {-7, true, "C00", true},
        {29, true, "C29", true},
    };
    for (const Case &c : cases) {
        const CutSetting *cs = CutSettingForLayer(c.index, c.image);
        ASSERT_NE(cs, nullptr) << c.index;
        EXPECT_EQ(cs->name, c.name) << c.index;
        EXPECT_EQ(cs->IsImage(), c.isImage) << c.index;
    }
    EXPECT_EQ(LayerEntry(32), tables.layers[0]);
    // The cast wraps to 4294967295, so a negative index passed as unsigned also ends at the first
    // entry.
    EXPECT_EQ(LayerEntry(unsigned(-1)), tables.layers[0]);

    // Tool layer 31 has no image setting, so asking for one gives image entry 0, while the vector
    // setting and layer entry stay at 31.
    tables.currentLayerIndex = 31;
    EXPECT_EQ(CurrentCutSetting(true), tables.imageCuts[0]);
    EXPECT_EQ(CurrentCutSetting(false)->name, "T2");
    EXPECT_EQ(CurrentLayerEntry(), tables.layers[31]);
}

TEST(LayerTablesEmpty, AccessorsGiveNoneBeforeBuild)
{
    LayerTables empty;
    LayerTables::SetCurrent(&empty);
    EXPECT_EQ(CutSettingForLayer(3, false), nullptr);
    EXPECT_EQ(CutSettingForLayer(3, true), nullptr);
    EXPECT_EQ(LayerEntry(3), nullptr);
    // The current pointer must be cleared before the local tables go out of scope, or it would
    // dangle into later tests.
    LayerTables::SetCurrent(nullptr);
}
