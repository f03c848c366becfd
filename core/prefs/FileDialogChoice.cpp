/*
 * BypassSystemDialogs outranks UseExternalFileDialog, so the two answers are never both true,
 * though both can be false.
 */
#include "core/prefs/FileDialogChoice.h"

#include "core/prefs/Prefs.h"

bool ExternalFileDialogWanted(const Prefs *prefs)
{
    return !prefs || (!prefs->BypassSystemDialogs && prefs->UseExternalFileDialog);
}

bool QtDrawnFileDialogWanted(const Prefs *prefs)
{
    return prefs && prefs->BypassSystemDialogs;
}
