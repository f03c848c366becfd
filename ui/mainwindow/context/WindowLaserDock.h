#pragma once

class JobGate;
class PrintCutRegistration;
struct Rect2;

// The laser dock's buttons and boxes, the mode indicators, the print-and-cut targets and the
// job gate behind them.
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

    // The start-from box's list for the current device.
    virtual void FillStartFromList() = 0;

    // The pause button reads "Pause" (true) or "Resume".
    virtual void ShowPauseLabel(bool pause) = 0;
    virtual bool PauseShowsPause() const = 0;

    // The rotary, print-and-cut and cylinder correction indicators.
    virtual void UpdateModeIndicators() = 0;

    // The print-and-cut targets the output aligns to, and their clearing with their alignment.
    virtual const PrintCutRegistration &PrintCutTargets() const = 0;
    virtual void ResetPrintAndCut() = 0;

protected:
    ~WindowLaserDock() = default;
};
