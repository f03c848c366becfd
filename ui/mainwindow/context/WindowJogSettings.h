#pragma once

// The move dock's jog settings (MachineDocksController).
class WindowJogSettings
{
public:
    // The move dock takes its jog settings from the preferences again.
    virtual void ReloadJogSettings() = 0;

protected:
    ~WindowJogSettings() = default;
};
