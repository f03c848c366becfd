/*
 * Keeps the number of holders in the connection's own useCount, so guards nested on one connection
 * share a single open link and a single raise of the timer resolution; with a null connection both
 * ends do nothing.
 */
#include "CoreGui/laser/PortOpenGuard.h"

#include "CoreGui/laser/Connection.h"
#include "core/platform/TimerResolution.h"

#include <QThread>

PortOpenGuard::PortOpenGuard(Connection *connection, int openTimeoutMs, int settleMs)
    : connection(connection)
{
    if (!connection)
        return;
    if (connection->useCount == 0) {
        SetHighTimerResolution(true);
        connection->OpenAndWait(openTimeoutMs);
        if (connection->IsOpen() && settleMs > 0)
            QThread::msleep(unsigned(settleMs));
    }
    // Counted even when the open failed, so the destructor's decrement stays paired.
    ++connection->useCount;
}

PortOpenGuard::~PortOpenGuard()
{
    if (!connection)
        return;
    if (--connection->useCount > 0)
        return;
    connection->useCount = 0;
    connection->WaitForDrain(2000);
    QThread::msleep(10);
    connection->Shutdown();
    SetHighTimerResolution(false);
}
