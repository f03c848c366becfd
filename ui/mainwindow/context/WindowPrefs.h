#pragma once

// The preferences as the window holds them (PrefsController).
class WindowPrefs
{
public:
    // Copies the window's values into the preferences and saves them.
    virtual bool StoreWindowPreferences() = 0;

    // Takes the preferences over; unless forced, reloads them first.
    virtual void LoadPreferences(bool force) = 0;

    // What the window holds of the preferences, for a save of the preferences file.
    virtual struct WindowPrefsValues LiveWindowValues() const = 0;

protected:
    ~WindowPrefs() = default;
};
