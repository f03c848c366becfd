#pragma once

// The help for what the window shows now (HelpController).
class WindowContextHelp
{
public:
    // The help for what the window shows now (the F1 key).
    virtual void ShowContextHelp() = 0;

protected:
    ~WindowContextHelp() = default;
};
