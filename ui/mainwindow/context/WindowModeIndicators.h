#pragma once

// The output mode indicators of the laser dock and the status bar (OutputModesController).
class WindowModeIndicators
{
public:
    // The rotary, print-and-cut and cylinder correction indicators.
    virtual void UpdateModeIndicators() = 0;

protected:
    ~WindowModeIndicators() = default;
};
