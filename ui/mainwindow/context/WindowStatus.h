#pragma once

class QLabel;
class QString;

// The status line, the messages and their queue, the console lines and the message boxes
// (StatusController).
class WindowStatus
{
public:
    // The status line and messages.
    virtual void SetStatusText(const QString &text, bool prompt) = 0;
    virtual void PostMessage(const QString &text, int kind) = 0;
    // A message about the machine: it goes when the machine's state changes, or gives way
    // to whenDone once the run it announced is over.
    virtual void SetMachineStatusText(const QString &text, bool prompt, const QString &whenDone = QString()) = 0;

    // The laser strip's state on each status tick: the machine message above stays, gives
    // way to its sequel or ends.
    virtual void FollowMachineState(int state) = 0;

    // Ends a highlighted status message now.
    virtual void ClearHighlitMessage() = 0;
    virtual void ShowMessage(const QString &title, const QString &text) = 0;

    // Routes the messages queued up to now.
    virtual void DrainMessages() = 0;

    // The status bar's mode label.
    virtual QLabel *ModeLabel() = 0;

    // A console line, as the message drain routes it.
    virtual void AppendConsoleLine(const QString &text, bool error) = 0;

    // The device part of the status bar.
    virtual void SetDeviceStatusText(const QString &text) = 0;

    // Where a protocol sends its messages.
    virtual class ProtocolMsgCallback *MessageCallback() = 0;

    // The status line's label (the middle one of the status bar).
    virtual QLabel &StatusLabel() = 0;

protected:
    ~WindowStatus() = default;
};
