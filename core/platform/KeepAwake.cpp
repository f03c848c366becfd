/*
 * Counts the running jobs and keeps one idle inhibition and one raised timer period for all of
 * them. KeepSystemAwake acts on the desktop only when the count leaves zero or returns to it. One
 * mutex guards the count, the flag and the cookie, and it stays locked during the bus call, so
 * other callers may wait for that call too.
 */
#include "core/platform/KeepAwake.h"

#include "core/base/GlobalFlags.h"
#include "core/platform/TimerResolution.h"
#include "core/geometry/DebugFlag.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QFileInfo>
#include <QMutex>

namespace {

const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
constexpr int kCallTimeoutMs = 1000;

QBasicMutex g_awakeMutex;
int g_users = 0;
bool g_inhibited = false;
// Has a meaning only while g_inhibited is true.
quint32 g_cookie = 0;

// Without an address or the standard socket the bus library would try to launch a bus
// of its own; there is then no desktop to ask.
bool SessionBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QDBusMessage Call(const char *method, const QVariantList &args)
{
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(kService),
                                                      QString::fromLatin1(kPath),
                                                      QString::fromLatin1(kInterface),
                                                      QString::fromLatin1(method));
    msg.setArguments(args);
    // Blocks the calling thread; a timeout comes back as an error message, which Inhibit treats
    // like a refusal.
    return QDBusConnection::sessionBus().call(msg, QDBus::Block, kCallTimeoutMs);
}

void Inhibit()
{
    if (!SessionBusAvailable() || !QDBusConnection::sessionBus().isConnected())
        return;
    const QDBusMessage reply = Call("Inhibit", {QStringLiteral("KerfXpert"),
                                                QStringLiteral("A laser job is running")});
    // Without a usable reply g_inhibited stays false, so UnInhibit later sends nothing. The job
    // still counts as a user.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        g_cookie = reply.arguments().constFirst().toUInt();
        g_inhibited = true;
    } else if (DebugLogging) {
        qCDebug(lcKerfXpert).noquote() << QStringLiteral("Keep awake: no idle inhibitor: ") + reply.errorMessage();
    }
}

void UnInhibit()
{
    if (!g_inhibited)
        return;
    // Cleared before the call, so a failed call doesn't leave the state at "inhibited".
    g_inhibited = false;
    if (QDBusConnection::sessionBus().isConnected())
        Call("UnInhibit", {g_cookie});
}

} // namespace

void KeepSystemAwake(bool release)
{
    QMutexLocker lock(&g_awakeMutex);
    if (!release) {
        // Two overlapping jobs take the count through 1, 2, 1, 0: Inhibit runs at the first step
        // and UnInhibit at the last.
        if (g_users++ == 0) {
            BeginJobTimerPeriod();
            Inhibit();
        }
        return;
    }
    // A release without a matching start is ignored, so the count can't go below zero.
    if (g_users > 0 && --g_users == 0) {
        UnInhibit();
        EndJobTimerPeriod();
    }
}

bool SystemKeptAwake()
{
    QMutexLocker lock(&g_awakeMutex);
    return g_inhibited;
}

int KeepAwakeUsers()
{
    QMutexLocker lock(&g_awakeMutex);
    return g_users;
}
