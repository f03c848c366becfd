#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kxtest {

void SetSandboxRoot(const QString &root);

namespace {

// A UDP socket on a free port of 127.0.0.1, kept open for the whole run; its port, or 0.
quint16 ReplySink()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    return ntohs(a.sin_port);
}

QtMessageHandler g_previousHandler = nullptr;

void BrokenConnectionHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.contains(QLatin1String("No matching signal for"))
            || message.startsWith(QLatin1String("QObject::connect: No such "))
            || message.startsWith(QLatin1String("QObject::connect: Parentheses expected"))))
        ADD_FAILURE() << message.toStdString();
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

void FailOnBrokenConnections()
{
    g_previousHandler = qInstallMessageHandler(BrokenConnectionHandler);
}

bool PrepareSandbox(QTemporaryDir &sandbox)
{
    if (!sandbox.isValid())
        return false;
    const QString root = sandbox.path();
    for (const char *sub : {"home", "settings", "config", "data", "cache", "runtime"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + QStringLiteral("/cache")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + QStringLiteral("/runtime")));
    qputenv("KX_SETTINGSFOLDER", QFile::encodeName(root + QStringLiteral("/settings")));
    // A window of a test (or a program a test starts) takes a free command port: a copy of
    // the program running beside the tests, or another test run, is never reached.
    qputenv("KX_COMMAND_PORT", "0");
    // Its answers go to a port of this run, not to the reply port on which a program that
    // talks to a running copy may listen.
    if (const quint16 sink = ReplySink())
        qputenv("KX_COMMAND_REPLY_PORT", QByteArray::number(sink));
    // Tests never join multicast groups on the machine's own network.
    qputenv("KX_NO_NETWORK_CAMERAS", "1");
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetSandboxRoot(root);
    return true;
}

} // namespace kxtest

#ifndef KX_TEST_NO_MAIN
int main(int argc, char **argv)
{
    return kxtest::RunTests<QGuiApplication>(argc, argv);
}
#endif
