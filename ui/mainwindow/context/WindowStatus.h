#pragma once

class QLabel;
class QString;

// The status line, the messages and their queue, the console lines and the message boxes.
class WindowStatus
{
public:
    // The status line and messages.
    virtual void SetStatusText(const QString &text, bool prompt) = 0;
    virtual void PostMessage(const QString &text, int kind) = 0;
    // A message about the machine: it goes when the machine's state changes, or gives way
    // to whenDone once the run it announced is over.
    virtual void SetMachineStatusText(const QString &text, bool prompt, const QString &whenDone = QString()) = 0;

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

    // Serves the local command datagrams queued now.
    virtual void ReadLocalCommands() = 0;

    // The helpers offered on "ALARM:2" and on a lost connection.
    virtual void ShowAlarm2Help() = 0;
    virtual void ShowConnectionLostHelp() = 0;

    // A job refused in alarm: the box that also offers Unlock and Home.
    virtual void ShowAlarmBox(const QString &title, const QString &text) = 0;

protected:
    ~WindowStatus() = default;
};
