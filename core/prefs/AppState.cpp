/*
 * Keeps the program's single state record, whose layer tables are the current ones while it lives.
 */
#include "core/prefs/AppState.h"

AppState::AppState()
    : WorkArea(ProgramWorkArea()), previousTables(&LayerTables::Current())
{
    LayerTables::SetCurrent(&LayerTables);
}

AppState::~AppState()
{
    ClearArtLibraries();
    // Puts the earlier tables back only if nobody has installed others since.
    if (&LayerTables::Current() == &LayerTables)
        LayerTables::SetCurrent(previousTables);
}

void AppState::ClearArtLibraries()
{
    OpenArtLibraries.clear();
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
