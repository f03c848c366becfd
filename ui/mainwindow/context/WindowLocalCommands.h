#pragma once

// The local command datagrams (CommandController), served on the status tick.
class WindowLocalCommands
{
public:
    // Serves the local command datagrams queued now.
    virtual void ReadLocalCommands() = 0;

protected:
    ~WindowLocalCommands() = default;
};
