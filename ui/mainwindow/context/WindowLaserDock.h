#pragma once

class JobGate;
struct Rect2;

// The laser dock's job buttons and the job gate behind them (JobController).
class WindowLaserDock
{
public:
    // The checks and the making of a job of the window's output.
    virtual ::JobGate &Jobs() = 0;

    // The Start, Frame and Stop buttons' roads, their own checks first.
    virtual void ClickStart() = 0;
    virtual void ClickFrame() = 0;
    virtual void ClickStop() = 0;
    // A frame of bounds with the laser dock's controls now.
    virtual bool FrameBounds(const Rect2 &bounds) = 0;

protected:
    ~WindowLaserDock() = default;
};
