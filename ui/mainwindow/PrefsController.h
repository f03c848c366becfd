#pragma once

#include "ui/mainwindow/WindowController.h"

struct WindowPrefsValues;

// The preferences the window shows: taken over at start and after an import, and the
// window's own values handed back when the preferences are saved.
class PrefsController : public WindowController
{
public:
    explicit PrefsController(WindowContext &context) : WindowController(context) {}

    // Takes the preferences over; unless forced, reloads them first.
    void LoadPreferences(bool force);
    void ApplyPreferencesToPanels();
    // Copies the window's values into the preferences and saves them with their backup.
    bool StoreWindowPreferences();
    WindowPrefsValues LiveWindowValues() const;
    // The output buttons are enabled while the project has a shape.
    void UpdateOutputControls();
};
