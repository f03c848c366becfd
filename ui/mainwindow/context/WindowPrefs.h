#pragma once

class ActionRegistry;
class QString;
class QWidget;

// The preferences as the window holds them, and what follows a change of them.
class WindowPrefs
{
public:
    // Copies the window's values into the preferences and saves them.
    virtual bool StoreWindowPreferences() = 0;
    virtual ActionRegistry &Shortcuts() = 0;

    // Takes the preferences over; unless forced, reloads them first.
    virtual void LoadPreferences(bool force) = 0;
    // The profiles menu from the stored profiles.
    virtual void RebuildProfilesMenu() = 0;

    // Imports a preferences file the user picks; confirm: ask first whether to overwrite.
    virtual void ImportPreferences(bool confirm) = 0;

    // What the window holds of the preferences, for a save of the preferences file.
    virtual struct WindowPrefsValues LiveWindowValues() const = 0;

    // Reloads the preferences file (unless a test replaced it); none read: PreferencesNotFound.
    virtual void ReloadPreferences() = 0;

    // What other parts of the window take from the preferences: the move dock's jog
    // settings, the numeric edit bar's units, the drag-handle boxes, the SHX fonts, the camera.
    virtual void ReloadJogSettings() = 0;
    virtual void RefreshNumericEditUnits() = 0;
    virtual void RestoreDragHandleStates() = 0;
    virtual void ReloadShxFontList() = 0;
    virtual void RestartCamera() = 0;

    // What the preferences dialog changed: the palette's icons.
    virtual void UpdatePaletteIcons() = 0;

    // The active profile's name, empty when none.
    virtual QString ActiveProfileName() const = 0;

protected:
    ~WindowPrefs() = default;
};

// The preferences part of the main window that holds widget (itself or a parent), else null.
WindowPrefs *WindowPrefsOf(QWidget *widget);
