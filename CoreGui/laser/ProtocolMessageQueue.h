#pragma once

#include "CoreGui/laser/ProtocolMsgCallback.h"

#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>

// The receiving end of protocol messages: any thread appends, the GUI thread takes the
// messages out one at a time and shows each after the lock is released, so a worker never
// waits for the user interface.
class ProtocolMessageQueue : public ProtocolMsgCallback
{
public:
    struct Message
    {
        QString text;
        int kind = 0;
    };

    // Queues a copy with trailing white space removed (a blank line stays an empty message).
    void PostMessage(const QString &text, int kind) override;
    // The oldest message; false when none is waiting.
    bool TakeMessage(Message &message);
    // Every message queued up to now, oldest first; later ones stay for the next call.
    QList<Message> TakeAll();

private:
    QMutex mutex;
    QQueue<Message> queue;
};
