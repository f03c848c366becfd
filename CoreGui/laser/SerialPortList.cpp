/*
 * Lists the serial ports less the excluded ones, and judges whether a typed name or path can serve
 * as a port. The exclusion list is read on first use and kept in file-wide state behind one mutex;
 * a reload just clears the loaded flag, so the next caller reads the file. The name test tries
 * prefixes before it asks the file system, while the path check really opens the device.
 */
#include "CoreGui/laser/SerialPortList.h"

#include "core/geometry/DebugFlag.h"
#include "core/platform/Folders.h"

#include <QDebug>
#include <QFile>
#include <QMutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#else
#include <QSerialPort>
#endif

namespace {

QMutex g_excludeMutex;
bool g_excludeLoaded = false;
QStringList g_excluded;

QStringList LoadedExcludeList()
{
    // Held through the file read and the copy on return, so two first callers cannot both load and
    // a reload cannot cut in.
    QMutexLocker lock(&g_excludeMutex);
    if (!g_excludeLoaded) {
        // Set before the file is opened: a missing file counts as an empty list and is not tried
        // again until a reload.
        g_excludeLoaded = true;
        g_excluded.clear();
        QFile file(SettingsFolder() + QStringLiteral("/PortExclude.txt"));
        if (file.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (QByteArray line : lines) {
                // Splitting at '\n' leaves the '\r' of a CRLF file, which would spoil the exact
                // match later.
                if (line.endsWith('\r'))
                    line.chop(1);
                if (!line.isEmpty())
                    g_excluded.append(QString::fromLocal8Bit(line));
            }
        }
    }
    return g_excluded;
}

} // namespace

void ReloadPortExcludeList()
{
    QMutexLocker lock(&g_excludeMutex);
    g_excludeLoaded = false;
}

QStringList ExcludedSerialPorts()
{
    return LoadedExcludeList();
}

QList<QSerialPortInfo> ListSerialPortsFiltered()
{
    const QStringList excluded = LoadedExcludeList();
    QList<QSerialPortInfo> ports;
    const QList<QSerialPortInfo> all = QSerialPortInfo::availablePorts();
    // Either form excludes a port: "ttyUSB0" or "/dev/ttyUSB0".
    for (const QSerialPortInfo &info : all)
        if (!excluded.contains(info.portName()) && !excluded.contains(info.systemLocation()))
            ports.append(info);
    if (!excluded.isEmpty() && DebugLogging)
        qCDebug(lcKerfXpert).noquote() << "Excluded ports: " + QStringLiteral("(")
                + excluded.join(QStringLiteral(", ")) + QStringLiteral(")");
    return ports;
}

bool IsCharacterDevicePath(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat info;
    // stat follows links: a socat or udev link counts as the device it names.
    return path.startsWith(QLatin1Char('/'))
        && ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
#else
    Q_UNUSED(path);
    return false;
#endif
}

bool IsSerialPortName(const QString &name)
{
    static const char *const prefixes[] = {"COM", "tty", "cu.", "pts/", "/dev/"};
    for (const char *prefix : prefixes)
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    return IsCharacterDevicePath(name);
}

bool CheckSerialPortPath(const QString &path, QString *reason)
{
    auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    if (path.trimmed().isEmpty())
        return fail(QStringLiteral("No port named"));
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISCHR(info.st_mode))
        return fail(QStringLiteral("not a serial device"));
    if (ExcludedSerialPorts().contains(path))
        return fail(QStringLiteral("excluded in PortExclude.txt"));
    // O_NOCTTY keeps the device from becoming the controlling terminal; O_NONBLOCK keeps the open
    // from waiting for a carrier.
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    termios settings;
    const bool terminal = ::tcgetattr(fd, &settings) == 0;
    // Saved before close(), which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (!terminal)
        return fail(error == ENOTTY ? QStringLiteral("not a serial device")
                                    : QString::fromLocal8Bit(std::strerror(error)));
    return true;
#else
    QSerialPort port(path);
    if (!port.open(QIODevice::ReadWrite))
        return fail(port.errorString());
    port.close();
    return true;
#endif
}
