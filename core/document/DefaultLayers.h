#pragma once

// The layer settings every new or opened project starts from. With "LoadDefaultCutLayers"
// on, the current device's default layers (built-in defaults where it gives none); off, the
// layers saved in the preferences file. Entries are rewritten in place, so shapes and undo
// commands that point at them stay valid. Sends LaserEvent 1015 when anything was applied.
void ApplyDefaultLayers();
void ReloadSavedLayers();
