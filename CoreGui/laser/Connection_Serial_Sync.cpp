#include "CoreGui/laser/Connection_Serial_Sync.h"

#include "CoreGui/laser/ConnectionSupport_p.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QSerialPort>

namespace {

QString ErrorName(QSerialPort::SerialPortError e)
{
    return QString::fromLatin1(QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(e));
}

bool IsRealError(QSerialPort *port)
{
    const QSerialPort::SerialPortError e = port->error();
    return e != QSerialPort::NoError && e != QSerialPort::TimeoutError;
}

} // namespace

Connection_Serial_Sync::Connection_Serial_Sync() = default;

Connection_Serial_Sync::~Connection_Serial_Sync()
{
    ClosePort();
}

void Connection_Serial_Sync::Open()
{
    if (port)
        return;
    open = false;
    LogSearchSettings();
    bool wantedFailed = false;
    port = SearchAndOpen([] { return false; }, &portInfo, &wantedFailed);
    if (!port) {
        SetLastError(wantedPortName.isEmpty()
                         ? QStringLiteral("No matching serial port could be opened")
                         : QStringLiteral("Serial port %1 could not be opened").arg(wantedPortName));
        return;
    }
    portFailed = false;
    PrepareOpenedPort(port.get(), [] { return false; });
    SetLastError(QString());
    open = true;
}

bool Connection_Serial_Sync::OpenAndWait(int)
{
    Open();
    return open;
}

void Connection_Serial_Sync::ClosePort()
{
    if (port) {
        port->clearError();
        QElapsedTimer timer;
        timer.start();
        while (port->isOpen() && !IsRealError(port.get()) && port->bytesToWrite() > 0
               && timer.elapsed() < 1000) {
            if (!port->waitForBytesWritten(50))
                port->clearError();
        }
        port.reset();
    }
    portInfo = SerialPortCandidate();
    open = false;
}

void Connection_Serial_Sync::Shutdown()
{
    WaitForDrain(1000);
    ClosePort();
}

void Connection_Serial_Sync::ResetDevice()
{
    Close();
    Open();
}

bool Connection_Serial_Sync::PortUsable() const
{
    return port && open;
}

int Connection_Serial_Sync::Write(const char *bytes, int n)
{
    if (!port || n <= 0)
        return 0;
    qint64 taken = 0;
    bool failed = false;
    while (taken < n) {
        const qint64 w = port->write(bytes + taken, n - taken);
        if (w < 0) {
            failed = true;
            break;
        }
        taken += w;
        if (!port->waitForBytesWritten(15)) {
            if (port->error() == QSerialPort::TimeoutError)
                port->clearError();
            else if (IsRealError(port.get())) {
                failed = true;
                break;
            }
        }
    }
    LogTraffic("O:", bytes, int(taken), textLog);
    if (failed) {
        // What is still in the port's buffer never left: do not count it.
        const qint64 unsent = port->bytesToWrite();
        if (IsRealError(port.get()))
            qCDebug(lcKerfXpert) << " Serial write error:" << port->errorString();
        SetLastError(port->errorString());
        port->clear(QSerialPort::Output);
        port->clearError();
        taken = std::max<qint64>(0, taken - unsent);
    }
    return int(taken);
}

void Connection_Serial_Sync::Flush()
{
    if (port)
        port->flush();
}

void Connection_Serial_Sync::WaitForDrain(int ms)
{
    if (!port)
        return;
    if (port->error() == QSerialPort::TimeoutError)
        port->clearError();
    QElapsedTimer timer;
    timer.start();
    while (port->isOpen() && !IsRealError(port.get()) && port->bytesToWrite() > 0) {
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            break;
        port->waitForBytesWritten(int(left));
    }
}

bool Connection_Serial_Sync::ReadAll(QByteArray &bytes)
{
    if (!PortUsable())
        return false;
    if (port->bytesAvailable() == 0 && !port->waitForReadyRead(1)) {
        if (port->error() == QSerialPort::TimeoutError) {
            port->clearError();
            return false;
        }
    }
    if (IsRealError(port.get())) {
        qCDebug(lcKerfXpert).noquote() << "Serial read error:" << ErrorName(port->error()) << port->errorString();
        SetLastError(port->errorString());
        Close();
        return false;
    }
    const QByteArray got = port->readAll();
    bytes.append(got);
    LogTraffic("  I:", got, textLog);
    if (IsRealError(port.get())) {
        qCDebug(lcKerfXpert).noquote() << "Serial read error:" << ErrorName(port->error()) << port->errorString();
        SetLastError(port->errorString());
        return false;
    }
    return !got.isEmpty();
}

bool Connection_Serial_Sync::ReadLine(QByteArray &bytes)
{
    if (!PortUsable())
        return false;
    if (port->bytesAvailable() == 0)
        port->waitForReadyRead(0);
    if (port->error() == QSerialPort::TimeoutError)
        port->clearError();
    char c = 0;
    while (port->bytesAvailable() > 0 && port->getChar(&c)) {
        bytes.append(c);
        if (c == '\n')
            return open;
    }
    return false;
}

bool Connection_Serial_Sync::ReadLineWait(QByteArray &bytes, int ms)
{
    if (!PortUsable())
        return false;
    bytes.clear();
    QElapsedTimer timer;
    timer.start();
    while (open && timer.elapsed() < ms) {
        if (port->bytesAvailable() == 0 && !port->waitForReadyRead(1)) {
            if (port->error() == QSerialPort::TimeoutError)
                port->clearError();
            continue;
        }
        char c = 0;
        if (!port->getChar(&c))
            continue;
        bytes.append(c);
        if (c == '\n')
            break;
    }
    return !bytes.isEmpty();
}
