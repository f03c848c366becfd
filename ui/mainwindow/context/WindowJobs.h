#pragma once

#include <QVector>

class CutPlan;
class JobGate;
struct Rect2;
class Shape;
struct XForm;

// The job gate and the laser dock's job settings: start, frame, start-from, rotary, print and cut.
class WindowJobs
{
public:
    // The checks and the making of a job of the window's output.
    virtual ::JobGate &Jobs() = 0;

    // The print-and-cut transform of the output.
    virtual const XForm &OutputTransform() const = 0;

    // The laser dock's start-from mode and what follows the rotary, print-and-cut and
    // cylinder correction state.
    virtual int CurrentStartFromMode() = 0;
    virtual void SetRotaryMirror(bool on) = 0;
    virtual void RefreshRotaryState(bool updateMirror) = 0;
    virtual void UpdateModeIndicators() = 0;
    virtual void UpdatePrintAndCutState() = 0;

    // Hands the job gate the window's current job settings.
    virtual void FillJobGate() = 0;

    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview.
    virtual bool JobGate(int mode, CutPlan *plan = nullptr) = 0;

    // The start-from box is being refilled: its origin changes are no user's.
    virtual bool RefreshingStartFrom() const = 0;

    // The Start button's road, its own checks first.
    virtual void ClickStart() = 0;

    // Clears the print-and-cut targets and their alignment of the output.
    virtual void ResetPrintAndCut() = 0;

    // The once-only rotary refresh of the first Start or Send: done, or due again.
    virtual void SetRotaryRefreshed(bool done) = 0;

    // The position-laser tool has been on longer than it may stay.
    virtual bool PositionLaserExpired() const = 0;

    // The Frame button's road, its own checks first.
    virtual void ClickFrame() = 0;

    // The pause button reads "Pause" (true) or "Resume".
    virtual void ShowPauseLabel(bool pause) = 0;
    virtual bool PauseShowsPause() const = 0;

    // The print-and-cut targets the output aligns to.
    virtual const class PrintCutRegistration &PrintCutTargets() const = 0;

    // The start-from box: its mode, and its list for the current device.
    virtual void SetStartFromMode(int mode, bool askTrocen) = 0;
    virtual void FillStartFromList() = 0;

    // The laser dock's boxes, answering what they were.
    virtual bool SetCutSelected(bool on) = 0;
    virtual bool SetOptimizeCuts(bool on) = 0;
    virtual void ClickStop() = 0;

    // The job controller's frame helpers: a job of the shapes from the current origin (modes
    // as the job gate's), the checks before framing, a frame of bounds with the controls now.
    virtual bool GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                              int mode, CutPlan *plan) = 0;
    virtual bool FrameReady(bool openGalvoFraming) = 0;
    virtual bool FrameBounds(const Rect2 &bounds) = 0;

protected:
    ~WindowJobs() = default;
};
