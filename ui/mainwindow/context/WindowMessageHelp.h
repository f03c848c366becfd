#pragma once

// The help prompts offered on common controller messages (OutputModesController).
class WindowMessageHelp
{
public:
    // The helpers offered on "ALARM:2" and on a lost connection.
    virtual void ShowAlarm2Help() = 0;
    virtual void ShowConnectionLostHelp() = 0;

protected:
    ~WindowMessageHelp() = default;
};
