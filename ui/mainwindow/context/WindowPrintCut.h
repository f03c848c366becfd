#pragma once

class PrintCutRegistration;

// The print-and-cut targets (PrintCutController).
class WindowPrintCut
{
public:
    // The print-and-cut targets the output aligns to, and their clearing with their alignment.
    virtual const PrintCutRegistration &PrintCutTargets() const = 0;
    virtual void ResetPrintAndCut() = 0;

protected:
    ~WindowPrintCut() = default;
};
