#pragma once

// The layer palette's icons (LayerController).
class WindowPaletteIcons
{
public:
    // The palette's icons again, with or without their labels.
    virtual void UpdatePaletteIcons() = 0;

protected:
    ~WindowPaletteIcons() = default;
};
