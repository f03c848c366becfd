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
};
