/*
 * Buffers messages between the threads that post them and the one that takes them, with all shared
 * state under one mutex. PostMessage has MakeRoomLocked discard an entry when the queue is full,
 * and both take methods report the discards as a note ahead of the messages. The Locked helpers
 * need the mutex held by their caller, and errors has to follow each change to the queue.
 */
#include "CoreGui/laser/ProtocolMessageQueue.h"

#include <QCoreApplication>

void ProtocolMessageQueue::PostMessage(const QString &text, int kind)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    Message m{text.left(end), kind};
    QMutexLocker lock(&mutex);
    if (queue.size() >= Capacity) {
        MakeRoomLocked(kind);
        if (queue.size() >= Capacity && kind <= Line) {
            ++dropped; // only errors are queued: this line gives way
            return;
        }
    }
    if (kind > Line)
        ++errors;
    queue.enqueue(std::move(m));
}

void ProtocolMessageQueue::MakeRoomLocked(int kind)
{
    // A smaller error count proves that a plain or status line is queued; equality saves a useless
    // scan.
    if (errors < queue.size()) {
        for (auto it = queue.begin(); it != queue.end(); ++it)
            if (it->kind <= Line) {
                queue.erase(it);
                ++dropped;
                return;
            }
    }
    // Nothing but errors: they give way only far past the capacity.
    if (kind > Line && queue.size() >= 4 * Capacity) {
        // With 4 * 2000 = 8000 errors queued, each new one pushes out the oldest.
        queue.dequeue();
        --errors;
        ++dropped;
    }
}

void ProtocolMessageQueue::TakeDroppedNoteLocked(QList<Message> &out)
{
    if (!dropped)
        return;
    out.append(Message{QCoreApplication::translate("ProtocolMessageQueue", "(%1 messages not shown)")
                           .arg(dropped),
                       Line});
    dropped = 0;
}

bool ProtocolMessageQueue::TakeMessage(Message &message)
{
    QMutexLocker lock(&mutex);
    // The note is delivered alone; the queue stays as it was for the next call.
    if (dropped) {
        QList<Message> note;
        TakeDroppedNoteLocked(note);
        message = note.first();
        return true;
    }
    if (queue.isEmpty())
        return false;
    message = queue.dequeue();
    if (message.kind > Line)
        --errors;
    return true;
}

QList<ProtocolMessageQueue::Message> ProtocolMessageQueue::TakeAll()
{
    QMutexLocker lock(&mutex);
    QList<Message> taken;
    taken.swap(queue);
    errors = 0;
    QList<Message> note;
    TakeDroppedNoteLocked(note);
    if (!note.isEmpty())
        taken.prepend(note.first());
    return taken;
}

int ProtocolMessageQueue::Size()
{
    QMutexLocker lock(&mutex);
    return queue.size();
}
