#pragma once

#include <QVector>

class CutPlan;
struct Rect2;
class Shape;
struct XForm;

// The jobs of the window's output (JobController): the job gate's modes, the job settings,
// framing, the machine file list, rotary and print and cut.
class WindowJobs
{
public:
    // Hands the job gate the window's current job settings.
    virtual void FillJobGate() = 0;
    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview.
    virtual bool JobGate(int mode, CutPlan *plan = nullptr) = 0;
    // A job of the shapes from the current origin (modes as the job gate's); the checks
    // before framing.
    virtual bool GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                              int mode, CutPlan *plan) = 0;
    virtual bool FrameReady(bool openGalvoFraming) = 0;

    // The laser dock's start-from mode, and its boxes, answering what they were.
    virtual int CurrentStartFromMode() = 0;
    virtual bool SetCutSelected(bool on) = 0;
    virtual bool SetOptimizeCuts(bool on) = 0;
    // The support and material height fields for the current project and units.
    virtual void RefreshHeightFields() = 0;

    // The console dock's verbose switch; the file list's upload (a send when false).
    virtual void SetProtocolVerbose(bool on) = 0;
    virtual void SendMachineFile(bool upload) = 0;

    // What follows the rotary state; the once-only rotary refresh of the first Start or
    // Send: done, or due again.
    virtual void RefreshRotaryState(bool updateMirror) = 0;
    virtual void SetRotaryMirror(bool on) = 0;
    virtual void SetRotaryRefreshed(bool done) = 0;

    // The print-and-cut state and transform of the output.
    virtual void UpdatePrintAndCutState() = 0;
    virtual const XForm &OutputTransform() const = 0;

protected:
    ~WindowJobs() = default;
};
