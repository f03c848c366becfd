/*
 * Checks what a newly built AppState holds and how its lifetime steers the current layer tables.
 * The first test reads a local state and expects null pointers, empty containers and the shared
 * work area; the second compares LayerTables::Current() before, during and after a state's life.
 */
#include "core/state/AppState.h"

#include <gtest/gtest.h>

namespace {

TEST(AppStateTest, InitialState)
{
    AppState s;
    EXPECT_EQ(s.CurrentPaletteSlot, -1);
    EXPECT_EQ(s.Project, nullptr);
    EXPECT_EQ(s.Prefs, nullptr);
    EXPECT_TRUE(s.SettingsFolderCache.isEmpty());
    EXPECT_EQ(s.InstanceSettings, nullptr);
    EXPECT_EQ(s.CurrentDeviceProfile, nullptr);
    EXPECT_TRUE(s.LayerTables.vectorCuts.empty());
    EXPECT_TRUE(s.LayerTables.imageCuts.empty());
    EXPECT_TRUE(s.PaletteBarIcons.isEmpty());
    EXPECT_TRUE(s.LayerEditorIcons.isEmpty());
    EXPECT_TRUE(s.Palette.isEmpty());
    EXPECT_EQ(s.CurrentConnection, nullptr);
    EXPECT_EQ(s.CurrentProtocol, nullptr);
    EXPECT_FALSE(s.ProtocolSetUp);
    EXPECT_TRUE(s.UndoStack.undoList.IsEmpty());
    EXPECT_TRUE(s.UndoStack.redoList.IsEmpty());
    EXPECT_TRUE(s.UndoStack.openGroups.IsEmpty());
    // Addresses are compared, so WorkArea must be the very object ProgramWorkArea() returns, not
    // an equal copy.
    EXPECT_EQ(&s.WorkArea, &ProgramWorkArea());
    EXPECT_TRUE(s.OpenArtLibraries.empty());
    EXPECT_EQ(s.CurrentCutLibrary.EntryCount(), 0);
    EXPECT_EQ(s.CurrentCutLibrary.NextId(), 1);
    EXPECT_TRUE(s.CurrentCutLibrary.Path().isEmpty());
    EXPECT_TRUE(s.CurrentCutLibrary.Name().isEmpty());
    EXPECT_FALSE(s.CurrentCutLibrary.IsModified());

    const CutSetting fresh;
    EXPECT_TRUE(s.DefaultCutSetting.DiffFieldIds(fresh).empty());
    EXPECT_TRUE(s.DefaultImgSetting.DiffFieldIds(fresh).empty());

    const SelectionSummary &sel = s.SelectionSummary;
    EXPECT_FALSE(sel.anySelected);
    EXPECT_EQ(sel.movableCount, 0);
    // Unlike movableCount, the array count starts at 1.
    EXPECT_EQ(sel.arrayCount, 1);
}

TEST(AppStateTest, RegistersItsLayerTablesWhileItLives)
{
    // The address is kept because the nested state takes over Current() for as long as it exists.
    LayerTables *before = &LayerTables::Current();
    EXPECT_EQ(before, &App().LayerTables);
    {
        AppState s;
        EXPECT_EQ(&LayerTables::Current(), &s.LayerTables);
    }
    // Without this handover back, Current() would refer to the tables of a destroyed state.
    EXPECT_EQ(&LayerTables::Current(), before);
}

} // namespace
