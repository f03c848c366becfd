/*
 * Reads the port numbers from the environment at each call, with fixed defaults.
 */
#include "core/platform/LocalCommandPorts.h"

#include <QByteArray>

namespace {

quint16 PortFromEnvironment(const char *name, quint16 fallback)
{
    const QByteArray value = qgetenv(name).trimmed();
    bool ok = false;
    const uint port = value.toUInt(&ok);
    // "70000", "abc" and an unset variable give the fallback; "0" is accepted.
    return ok && port <= 65535 ? quint16(port) : fallback;
}

} // namespace

namespace LocalCommand {

quint16 Port()
{
    return PortFromEnvironment("KX_COMMAND_PORT", kDefaultPort);
}

quint16 ReplyPort()
{
    return PortFromEnvironment("KX_COMMAND_REPLY_PORT", kDefaultReplyPort);
}

} // namespace LocalCommand
