#include "CoreGui/laser/ProtocolMessageQueue.h"

void ProtocolMessageQueue::PostMessage(const QString &text, int kind)
{
    int end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    Message m{text.left(end), kind};
    QMutexLocker lock(&mutex);
    queue.enqueue(std::move(m));
}

bool ProtocolMessageQueue::TakeMessage(Message &message)
{
    QMutexLocker lock(&mutex);
    if (queue.isEmpty())
        return false;
    message = queue.dequeue();
    return true;
}

QList<ProtocolMessageQueue::Message> ProtocolMessageQueue::TakeAll()
{
    QMutexLocker lock(&mutex);
    QList<Message> taken;
    taken.swap(queue);
    return taken;
}
