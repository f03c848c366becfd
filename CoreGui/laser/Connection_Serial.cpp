#include "CoreGui/laser/Connection_Serial.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/ConnectionSupport_p.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QFileInfo>
#include <QSerialPort>

namespace {

QString DeviceLocation(const QString &name)
{
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

bool NameMatches(const SerialPortCandidate &c, const QString &name)
{
    return c.name == name || c.location == name;
}

} // namespace

QList<QSerialPortInfo> Connection_Serial::ListSerialPortsFiltered()
{
    return ::ListSerialPortsFiltered();
}

QList<SerialPortCandidate> ListSerialPortCandidates(const QString &wantedPortName)
{
    QList<SerialPortCandidate> list;
    const QList<QSerialPortInfo> ports = ::ListSerialPortsFiltered();
    for (const QSerialPortInfo &info : ports) {
        SerialPortCandidate c;
        c.name = info.portName();
        c.location = info.systemLocation();
        c.vendorId = info.hasVendorIdentifier() ? info.vendorIdentifier() : 0;
        c.productId = info.hasProductIdentifier() ? info.productIdentifier() : 0;
        c.manufacturer = info.manufacturer();
        c.description = info.description();
        c.serialNumber = info.serialNumber();
        list.append(c);
    }
    // The system does not list pseudo-terminals and the like: a wanted name that names an
    // existing device is tried as it is.
    if (!wantedPortName.isEmpty()) {
        bool listed = false;
        for (const SerialPortCandidate &c : qAsConst(list))
            listed = listed || NameMatches(c, wantedPortName);
        const QStringList excluded = ExcludedSerialPorts();
        const QString location = DeviceLocation(wantedPortName);
        if (!listed && !excluded.contains(wantedPortName) && !excluded.contains(location)
            && QFileInfo::exists(location)) {
            SerialPortCandidate c;
            c.name = wantedPortName;
            c.location = location;
            list.append(c);
        }
    }
    return list;
}

QList<SerialPortCandidate> Connection_Serial::SystemCandidates() const
{
    return ListSerialPortCandidates(wantedPortName);
}

QList<SerialPortCandidate> Connection_Serial::Candidates() const
{
    QList<SerialPortCandidate> list = SystemCandidates();
    const QString last = LastPortName();
    if (!last.isEmpty()) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).name == last) {
                list.move(i, 0);
                break;
            }
        }
    }
    return list;
}

QString Connection_Serial::LastPortName() const
{
    QMutexLocker lock(&lastPortMutex);
    return lastPortName;
}

bool Connection_Serial::IsReady()
{
    const QList<SerialPortCandidate> list = Candidates();
    for (const SerialPortCandidate &c : list)
        if (IsSerialPortName(c.name))
            return true;
    return false;
}

void Connection_Serial::SetPortOrIds(const QString &text)
{
    allowedIds.clear();
    if (!text.contains(QLatin1Char(':'))) {
        wantedPortName = text;
        return;
    }
    allowedIds = ParseAllowedIds(text, true);
}

void Connection_Serial::LogSearchSettings() const
{
    if (!DebugLogging)
        return;
    for (quint32 id : allowedIds)
        qCDebug(lcKerfXpert) << "Allowed VID:" << (id >> 16) << "PID:" << (id & 0xFFFF);
    if (allowedIds.isEmpty())
        qCDebug(lcKerfXpert) << "Any ID allowed";
    if (!wantedPortName.isEmpty())
        qCDebug(lcKerfXpert) << "Looking for port:" << wantedPortName;
}

std::unique_ptr<QSerialPort> Connection_Serial::SearchAndOpen(const std::function<bool()> &cancelled,
                                                              SerialPortCandidate *opened,
                                                              bool *wantedFailed)
{
    const QList<SerialPortCandidate> ports = Candidates();
    QVector<quint32> passes = allowedIds;
    if (passes.isEmpty())
        passes.append(0);
    for (quint32 id : qAsConst(passes)) {
        if (cancelled())
            return nullptr;
        for (const SerialPortCandidate &c : ports) {
            if (cancelled())
                return nullptr;
            if (!MatchesAllowedId(c, id))
                continue;
            if (DebugLogging) {
                qCDebug(lcKerfXpert) << "-- candidate port PID" << c.productId << "VID" << c.vendorId;
                qCDebug(lcKerfXpert).noquote() << "    mfr: " + c.manufacturer;
                qCDebug(lcKerfXpert).noquote() << "    prod:" << c.description;
                qCDebug(lcKerfXpert).noquote() << "    name:" << c.name;
            }
            if (!wantedPortName.isEmpty() && !NameMatches(c, wantedPortName))
                continue;
            if (DebugLogging) {
                if (!wantedPortName.isEmpty())
                    qCDebug(lcKerfXpert) << " - found matching port name";
                qCDebug(lcKerfXpert) << "Found port: PID" << c.productId << "VID" << c.vendorId;
                qCDebug(lcKerfXpert).noquote() << "Manufacturer:" << c.manufacturer;
                qCDebug(lcKerfXpert).noquote() << "Product:" << c.description;
                qCDebug(lcKerfXpert).noquote() << "Name:" << c.name;
            }
            auto port = std::make_unique<QSerialPort>();
            port->setPortName(c.location);
            port->setBaudRate(baudRate);
            const bool flowSet = port->setFlowControl(hardwareFlow ? QSerialPort::HardwareControl
                                                                   : QSerialPort::NoFlowControl);
            if (hardwareFlow && DebugLogging)
                qCDebug(lcKerfXpert) << "HWFlow:" << flowSet;
            port->setDataBits(QSerialPort::Data8);
            port->setParity(QSerialPort::NoParity);
            port->setStopBits(QSerialPort::OneStop);
            if (port->open(QIODevice::ReadWrite)) {
                qCDebug(lcKerfXpert) << "Port open succeeded";
                {
                    QMutexLocker lock(&lastPortMutex);
                    lastPortName = c.name;
                }
                if (opened)
                    *opened = c;
                return port;
            }
            qCDebug(lcKerfXpert) << "Port open failed";
            if (wantedFailed && !wantedPortName.isEmpty())
                *wantedFailed = true;
        }
    }
    return nullptr;
}

void Connection_Serial::PrepareOpenedPort(QSerialPort *port,
                                          const std::function<bool()> &cancelled)
{
    // Pseudo-terminals and some bridges have no modem lines: such errors are not failures.
    if (dtrEnable) {
        port->setDataTerminalReady(true);
    } else {
        for (int waited = 0; waited < 1000 && !cancelled(); waited += 50)
            QThread::msleep(50);
    }
    if (!hardwareFlow)
        port->setRequestToSend(true);
    port->clearError();
    port->waitForReadyRead(1);
    const QByteArray stale = port->readAll();
    port->clearError();
    LogTraffic(" II:", stale, textLog);
}
