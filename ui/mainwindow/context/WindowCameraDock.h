#pragma once

class QString;

// The camera dock as the current device has it (CameraController).
class WindowCameraDock
{
public:
    // The camera dock offered or not.
    virtual void EnableCameraDock(bool on) = 0;

    // The camera dock chooses the camera a device used last.
    virtual void SelectCamera(const QString &camera) = 0;

protected:
    ~WindowCameraDock() = default;
};
