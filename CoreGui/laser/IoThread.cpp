#include "CoreGui/laser/IoThread.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

void WaitForIoThreadStop(IoThread *thread)
{
    thread->stopRequest = true;
    thread->Wake();
    if (thread->wait(2000))
        return;
    qCDebug(lcKerfXpert) << "Connection thread did not stop within 2000 ms; waiting for it";
    thread->wait();
}
