#pragma once

// The cut library dock as the current device has it (LibraryController).
class WindowCutLibrary
{
public:
    // The dock's list and library follow the current device.
    virtual void LibraryFollowsDevice() = 0;

protected:
    ~WindowCutLibrary() = default;
};
