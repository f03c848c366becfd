#pragma once

// The docks' layout (DockLayoutController): tool bar icons, the font scale and the docking
// options.
class WindowDockLayout
{
public:
    // Tool bar icons by size step, the font scale and the docking options' units and values.
    virtual void SetToolbarIconSize(int step) = 0;
    virtual void ApplyFontScale(float height) = 0;
    virtual void UpdateDockPaddingUnits() = 0;
    virtual void ShowDockingPreferences() = 0;

protected:
    ~WindowDockLayout() = default;
};
