#pragma once

#include <QString>

// Where a long operation reports its progress; the user interface supplies one that drives
// a modal progress dialog, so engine code never touches a widget.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void SetValue(int value) = 0;
    // The text shown above the bar; sinks without one ignore it.
    virtual void SetLabelText(const QString &text) { (void)text; }
    virtual bool WasCancelled() const = 0;
    // The range of the values to come; sinks of a fixed range ignore it.
    virtual void SetRange(int minimum, int maximum) { (void)minimum, (void)maximum; }
    // Out of the way while the operation asks a question, and back afterwards at the value
    // it had; sinks that show nothing ignore both.
    virtual void Suspend() {}
    virtual void Resume() {}
};
