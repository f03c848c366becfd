#pragma once

class Connection;

// Scoped hold on a connection for a burst of request and reply traffic: the first holder
// opens the link, the last one drains and shuts it down.
class PortOpenGuard
{
public:
    PortOpenGuard(Connection *connection, int openTimeoutMs, int settleMs);
    ~PortOpenGuard();
    PortOpenGuard(const PortOpenGuard &) = delete;
    PortOpenGuard &operator=(const PortOpenGuard &) = delete;

private:
    Connection *connection;
};
