#pragma once

// The measure tool's window.
class WindowMeasureDialog
{
public:
    virtual void OpenMeasureDialog() = 0;

protected:
    ~WindowMeasureDialog() = default;
};
