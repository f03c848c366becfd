#pragma once

// The laser dock's start-from box (DeviceUiController).
class WindowStartFromList
{
public:
    // The start-from box's list for the current device.
    virtual void FillStartFromList() = 0;

protected:
    ~WindowStartFromList() = default;
};
