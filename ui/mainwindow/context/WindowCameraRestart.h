#pragma once

// The camera's restart (CameraController).
class WindowCameraRestart
{
public:
    // The camera started again as the preferences have it.
    virtual void RestartCamera() = 0;

protected:
    ~WindowCameraRestart() = default;
};
