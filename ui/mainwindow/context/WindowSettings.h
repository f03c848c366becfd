#pragma once

class ActionRegistry;
class QWidget;

// The shortcuts, the profiles menu and the import of preferences (SettingsController).
class WindowSettings
{
public:
    virtual ActionRegistry &Shortcuts() = 0;

    // The profiles menu from the stored profiles.
    virtual void RebuildProfilesMenu() = 0;

    // Imports a preferences file the user picks; confirm: ask first whether to overwrite.
    virtual void ImportPreferences(bool confirm) = 0;

protected:
    ~WindowSettings() = default;
};

// The settings part of the main window that holds widget (itself or a parent), else null.
WindowSettings *WindowSettingsOf(QWidget *widget);
