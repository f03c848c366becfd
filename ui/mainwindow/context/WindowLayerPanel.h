#pragma once

class Protocol;

// The layer list as the current device has it (LayerController).
class WindowLayerPanel
{
public:
    // The layer list's protocol; rebuild: its cut list again.
    virtual void LayerPanelFollowsDevice(Protocol *protocol, bool rebuild) = 0;

protected:
    ~WindowLayerPanel() = default;
};
