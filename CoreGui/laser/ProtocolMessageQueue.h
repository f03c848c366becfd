#pragma once

#include "CoreGui/laser/ProtocolMsgCallback.h"

#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>

// The receiving end of protocol messages: any thread appends, the GUI thread takes the
// messages out one at a time and shows each after the lock is released, so a worker never
// waits for the user interface. A thread that posts faster than the window drains cannot
// grow the queue without bound: past Capacity the oldest plain and status lines give way
// (errors and attention messages stay), and the next take says how many lines were left out.
class ProtocolMessageQueue : public ProtocolMsgCallback
{
public:
    struct Message
    {
        QString text;
        int kind = 0;
    };

    static constexpr int Capacity = 2000;

    // Queues a copy with trailing white space removed (a blank line stays an empty message).
    void PostMessage(const QString &text, int kind) override;
    // The oldest message; false when none is waiting.
    bool TakeMessage(Message &message);
    // Every message queued up to now, oldest first; later ones stay for the next call.
    QList<Message> TakeAll();
    int Size();

private:
    QMutex mutex;
    QQueue<Message> queue;
    int dropped = 0;
    int errors = 0; // messages of kind above Line in the queue

    void MakeRoomLocked(int kind);
    // The note on the lines left out, once, before what follows them.
    void TakeDroppedNoteLocked(QList<Message> &out);
};
