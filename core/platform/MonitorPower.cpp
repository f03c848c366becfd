#include "core/platform/MonitorPower.h"

#include <QDBusConnection>
#include <QDebug>
#include <QFileInfo>

namespace {

// Without an address or the standard socket the bus library would try to launch a bus.
bool SessionBusAvailable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

MonitorPower::MonitorPower(QObject *parent) : QObject(parent)
{
    if (!SessionBusAvailable())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Desktops send it from either path.
    for (const char *path : {"/org/freedesktop/ScreenSaver", "/ScreenSaver"})
        bus.connect(QString(), QLatin1String(path), QStringLiteral("org.freedesktop.ScreenSaver"),
                    QStringLiteral("ActiveChanged"), this, SLOT(screenSaverActiveChanged(bool)));
}

void MonitorPower::DisplayStateChanged(int state)
{
    const bool now = state != DisplayOn;
    qInfo() << "Monitor asleep?" << now;
    if (now == asleep)
        return;
    asleep = now;
    emit asleepChanged(asleep);
}

void MonitorPower::screenSaverActiveChanged(bool active)
{
    DisplayStateChanged(active ? DisplayOff : DisplayOn);
}
