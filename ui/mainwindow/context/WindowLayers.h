#pragma once

class CutSetting;

// The layer list's choice (LayerController).
class WindowLayers
{
public:
    // The layer list's chosen row, null when none.
    virtual CutSetting *SelectedCutSetting() const = 0;

    // A row of the layer list is selected.
    virtual bool LayerRowChosen() const = 0;

protected:
    ~WindowLayers() = default;
};
