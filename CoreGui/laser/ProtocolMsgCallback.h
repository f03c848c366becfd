#pragma once

#include <QString>

// Where a protocol and its worker threads report text. Called from any thread; the
// receiver only queues the message.
class ProtocolMsgCallback
{
public:
    // Kinds of message.
    enum Kind { StatusLine = -1, Line = 0, ControllerError = 1, Attention = 2 };

    virtual ~ProtocolMsgCallback() = default;
    virtual void PostMessage(const QString &text, int kind) = 0;
};
