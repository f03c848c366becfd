#pragma once

struct Rect2;

// What the project and a job would output, and whether one is being made (JobController).
class WindowOutputBounds
{
public:
    // The output bounds of every shape of the project (output switches waived, no work-area
    // filter, through the print-and-cut transform); false when no shape has any.
    virtual bool ProjectOutputBounds(Rect2 &bounds) = 0;

    // The bounds a job would place now; false when nothing would be output.
    virtual bool OutputBounds(Rect2 &bounds) = 0;

    // A job generation, framing or boolean operation is running.
    virtual bool LongOperationRunning() = 0;

protected:
    ~WindowOutputBounds() = default;
};
