#pragma once

struct Rect2;

// What the project would output (JobController).
class WindowOutputBounds
{
public:
    // The output bounds of every shape of the project (output switches waived, no work-area
    // filter, through the print-and-cut transform); false when no shape has any.
    virtual bool ProjectOutputBounds(Rect2 &bounds) = 0;

protected:
    ~WindowOutputBounds() = default;
};
