#pragma once

#include "ui/mainwindow/WindowController.h"

class QByteArray;
class QUdpSocket;

// The local UDP command interface: short text commands from programs on this computer.
class CommandController : public WindowController
{
public:
    explicit CommandController(WindowContext &context) : WindowController(context) {}

    // Binds the loopback command port (LocalCommand::Port); without it no command is served.
    void Setup();
    // The port of the local command socket, 0 when none is bound.
    quint16 CommandPort() const;
    // Serves the datagrams queued now (the status tick calls it).
    void ReadCommandData();

private:
    bool CommandAllowed(const QByteArray &command) const;

    QUdpSocket *commandSocket = nullptr;
};
