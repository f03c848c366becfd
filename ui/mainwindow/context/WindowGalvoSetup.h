#pragma once

// The galvo set-up of the window (GalvoSetupController).
class WindowGalvoSetup
{
public:
    // The galvo device settings; false when the device is no galvo.
    virtual bool RunGalvoDeviceSettings() = 0;

    // The laser dock's red pointer switch follows the current protocol.
    virtual void UpdateRedLightBox() = 0;

protected:
    ~WindowGalvoSetup() = default;
};
