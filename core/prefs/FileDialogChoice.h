#pragma once

class Prefs;

// The way a file dialog is shown, from the preferences (null while none exist yet): the
// external program unless BypassSystemDialogs is on or UseExternalFileDialog is off.
bool ExternalFileDialogWanted(const Prefs *prefs);
// The Qt-drawn dialog in place of the system's: BypassSystemDialogs.
bool QtDrawnFileDialogWanted(const Prefs *prefs);
