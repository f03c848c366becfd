#pragma once

// Where a long operation reports its progress; the user interface supplies one that drives
// a modal progress dialog, so engine code never touches a widget.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void SetValue(int value) = 0;
    virtual bool WasCancelled() const = 0;
};
