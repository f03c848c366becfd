#pragma once

// The camera's capture commands (CameraController).
class WindowCameraCapture
{
public:
    // "Save Background Capture" follows whether the canvas has a background capture.
    virtual void SetSaveBackgroundEnabled(bool enabled) = 0;

protected:
    ~WindowCameraCapture() = default;
};
