/*
 * Builds the shared state record on first use, binds its references to objects held elsewhere, and
 * registers its own layer tables and cut library as current until it is destroyed.
 */
#include "core/state/AppState.h"

#include "core/document/ArtLibrary.h"
#include "core/document/CurrentProject.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"

AppState::AppState()
    : Project(CurrentProject()), Prefs(::Prefs::SingletonSlot()),
      SettingsFolderCache(::SettingsFolderCache()),
      CurrentDeviceProfile(PrefsAppLink::CurrentDeviceSlot()),
      DefaultCutSetting(PrefsAppLink::CopiedCutSetting()),
      DefaultImgSetting(PrefsAppLink::CopiedImgSetting()), UndoStack(ProgramUndoStack()),
      WorkArea(ProgramWorkArea()), OpenArtLibraries(ArtLibrary::List()),
      previousTables(&LayerTables::Current())
{
    // previousTables was read in the initialiser list, before this call replaces the current
    // tables.
    LayerTables::SetCurrent(&LayerTables);
    CutLibrary::SetCurrent(&CurrentCutLibrary);
}

AppState::~AppState()
{
    ClearArtLibraries();
    // Withdrawn only if still registered, so a later registration survives; this runs before the
    // member itself is destroyed.
    if (&CutLibrary::Current() == &CurrentCutLibrary)
        CutLibrary::SetCurrent(nullptr);
    if (&LayerTables::Current() == &LayerTables)
        LayerTables::SetCurrent(previousTables);
}

void AppState::ClearArtLibraries()
{
    ArtLibrary::UnloadAll();
}

AppState &App()
{
    static AppState state;
    return state;
}

namespace {
// Build the record during static initialisation, before main.
[[maybe_unused]] const AppState &g_builtBeforeMain = App();
}
