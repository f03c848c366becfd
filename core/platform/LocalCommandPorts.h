#pragma once

#include <QtGlobal>

// The UDP ports of the local command interface: a window listens on Port() of 127.0.0.1 and
// answers to ReplyPort(); a second copy of the program hands its file to Port(). They are
// 19840 and 19841 unless the environment names others, "KX_COMMAND_PORT" and
// "KX_COMMAND_REPLY_PORT" (a number from 0 to 65535; any other value is ignored). Port 0
// lets the window take a free port, which no second copy can find.
namespace LocalCommand {

constexpr quint16 kDefaultPort = 19840;
constexpr quint16 kDefaultReplyPort = 19841;

quint16 Port();
quint16 ReplyPort();

} // namespace LocalCommand
