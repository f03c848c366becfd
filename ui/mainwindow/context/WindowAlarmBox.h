#pragma once

class QString;

// The box of a job refused in alarm (AlarmController).
class WindowAlarmBox
{
public:
    // A job refused in alarm: the box that also offers Unlock and Home.
    virtual void ShowAlarmBox(const QString &title, const QString &text) = 0;

protected:
    ~WindowAlarmBox() = default;
};
