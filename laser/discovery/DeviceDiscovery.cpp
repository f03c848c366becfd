#include "laser/discovery/DeviceDiscovery.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Connection_CDM.h"
#include "CoreGui/laser/Connection_LibUSB.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <exception>

QList<SerialPortCandidate> DiscoverySystem::SerialPorts()
{
    return ListSerialPortCandidates(QString());
}

QStringList DiscoverySystem::FtdiSerialNumbers()
{
    return ListFtdiSerialNumbers();
}

bool DiscoverySystem::UsbDevices(QVector<UsbDeviceRecord> &devices)
{
    return CurrentUsbDeviceSource()->List(devices, true, {(0x1FC9u << 16) | 0x201Eu});
}

Connection *DiscoverySystem::CreateConnection(int kind, bool threadedSerial)
{
    return ::CreateConnection(kind, threadedSerial);
}

DeviceDiscovery::DeviceDiscovery(std::shared_ptr<DiscoverySystem> system)
    : system(system ? std::move(system) : std::make_shared<DiscoverySystem>())
{
    control.createConnection = [this](int kind, bool threaded) {
        return this->system->CreateConnection(kind, threaded);
    };
}

void DeviceDiscovery::AddFoundDevice(DiscoveredDevice device)
{
    CleanDiscoveredDevice(device);
    FoundDevices.append(device);
}

QString DeviceDiscovery::JczBoardName(int kind)
{
    static const char *const names[] = {"Unknown", "LMC2-Lite", "LMC2-Lite-Digital", "USB-Lite",
                                        "LMC4", "LMC4-Digital", "LMC-Dynamic"};
    return QString::fromLatin1(kind >= 0 && kind <= 6 ? names[kind] : names[0]);
}

namespace {

void SetPortText(Connection *connection, const QString &text)
{
    if (auto *serial = qobject_cast<Connection_Serial *>(connection))
        serial->SetPortOrIds(text);
    else if (auto *cdm = qobject_cast<Connection_CDM *>(connection))
        cdm->SetPortOrIds(text);
    else if (auto *usb = qobject_cast<Connection_LibUSB *>(connection))
        usb->SetDeviceName(text);
}

// The protocol, its connection and the scratch profile of one probe; the protocol goes
// first (it stops its threads), then the connection, closed.
struct ProbeLink
{
    ~ProbeLink()
    {
        protocol.reset();
        if (connection)
            connection->Close();
        connection.reset();
    }
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Protocol> protocol;
    DeviceProfile profile;
};

} // namespace

bool DeviceDiscovery::ProbeRuida(const QString &port, bool ftdi)
{
    ProbeLink link;
    link.connection.reset(control.Create(ftdi ? 1 : 0, false));
    if (!link.connection)
        return false;
    SetPortText(link.connection.get(), port);
    auto *ruida = new Protocol_Ruida;
    link.protocol.reset(ruida);
    ruida->SetConnection(link.connection.get());
    if (!control.Pause(50))
        return false;
    link.profile.ConnectionType = link.connection->GetType();
    link.profile.Name = QStringLiteral("Ruida");
    ruida->SetDeviceProfile(&link.profile);
    bool found = false;
    if (ruida->Connect() && !control.Cancelled()) {
        DiscoveredDevice d;
        d.Name = QStringLiteral("Ruida");
        d.DisplayName = QStringLiteral("Ruida ") + CleanDeviceText(ruida->ModelCode());
        d.Width = ruida->BedWidth();
        d.Height = ruida->BedHeight();
        d.Port = port;
        d.BaudRate = 0;
        d.ConnectionType = link.connection->GetType();
        d.IsDSP = true;
        GetProtocolMotionDefaults(d.Motion, ruida);
        AddFoundDevice(d);
        found = true;
    }
    link.connection->Close();
    QThread::msleep(50);
    return found;
}

bool DeviceDiscovery::ProbeTopWisdom(const QString &port, const QByteArray &product, bool libusb)
{
    ProbeLink link;
    link.connection.reset(control.Create(libusb ? 5 : 0, false));
    if (!link.connection)
        return false;
    SetPortText(link.connection.get(), port);
    auto *tw = new Protocol_Topwisdom;
    link.protocol.reset(tw);
    tw->SetConnection(link.connection.get());
    if (!control.Pause(50))
        return false;
    link.profile.ConnectionType = link.connection->GetType();
    link.profile.Name = QStringLiteral("TopWisdom");
    tw->SetDeviceProfile(&link.profile);
    if (!tw->Connect() || control.Cancelled())
        return false;
    DiscoveredDevice d;
    d.Name = QStringLiteral("TopWisdom");
    const QString productText = CleanDeviceText(QString::fromLatin1(product));
    d.DisplayName = productText.isEmpty() ? QStringLiteral("TopWisdom")
                                          : QStringLiteral("TopWisdom ") + productText;
    d.Width = tw->BedWidth();
    d.Height = tw->BedHeight();
    d.Port = port;
    d.BaudRate = 0;
    d.ConnectionType = link.connection->GetType();
    d.IsDSP = true;
    GetProtocolMotionDefaults(d.Motion, tw);
    AddFoundDevice(d);
    return true;
}

bool DeviceDiscovery::ProbeTrocen(const QString &deviceName)
{
    ProbeLink link;
    link.connection.reset(control.Create(5, false));
    if (!link.connection)
        return false;
    SetPortText(link.connection.get(), deviceName);
    auto *trocen = new Protocol_Trocen;
    link.protocol.reset(trocen);
    trocen->SetConnection(link.connection.get());
    if (!control.Pause(50))
        return false;
    link.profile.ConnectionType = 5;
    link.profile.Name = QStringLiteral("Trocen");
    trocen->SetDeviceProfile(&link.profile);
    if (!trocen->Connect() || control.Cancelled())
        return false;
    trocen->ProbeDevice();
    DiscoveredDevice d;
    d.Name = d.DisplayName = QStringLiteral("Trocen-AWC");
    d.Width = trocen->BedWidth();
    d.Height = trocen->BedHeight();
    d.BaudRate = 0;
    d.ConnectionType = link.connection->GetType();
    d.IsDSP = true;
    GetProtocolMotionDefaults(d.Motion, trocen);
    AddFoundDevice(d);
    return true;
}

bool DeviceDiscovery::ProbeJCZ(const QString &deviceName)
{
    ProbeLink link;
    link.connection.reset(control.Create(5, false));
    if (!link.connection)
        return false;
    SetPortText(link.connection.get(), deviceName);
    auto *jcz = new Protocol_JCZFiber;
    link.protocol.reset(jcz);
    jcz->SetConnection(link.connection.get());
    if (!control.Pause(50))
        return false;
    link.profile.ConnectionType = 5;
    link.profile.Name = QStringLiteral("JCZFiber");
    jcz->SetDeviceProfile(&link.profile);
    if (!jcz->Connect())
        return false;
    QElapsedTimer timer;
    timer.start();
    // The board thread opens the link first and reads the board's kind just after: wait
    // for both, within the same limit.
    while (!(jcz->IsConnected() && jcz->BoardKind() != 0) && timer.elapsed() < jczConnectWait
           && control.Pause(20)) {
    }
    if (control.Cancelled())
        return false;
    const QString board = jcz->IsConnected() ? JczBoardName(jcz->BoardKind()) : JczBoardName(0);
    DiscoveredDevice d;
    d.Name = QStringLiteral("JCZFiber");
    d.DisplayName = QStringLiteral("JCZFiber (%1)").arg(board);
    d.Width = d.Height = 110.0f;
    d.BaudRate = 0;
    d.ConnectionType = link.connection->GetType();
    d.IsGalvo = true;
    GetProtocolMotionDefaults(d.Motion, jcz);
    AddFoundDevice(d);
    return true;
}

bool DeviceDiscovery::ProbeSerialPort(const QString &port, SerialProbeKind kind, int progressValue)
{
    QVector<DiscoveredDevice> local;
    SerialPortProber prober(local, control);
    const bool result = prober.ProbeSerialPort(port, kind, progressValue);
    for (const DiscoveredDevice &d : qAsConst(local))
        AddFoundDevice(d);
    return result;
}

bool DeviceDiscovery::DeviceDiscover()
{
    FoundDevices.clear();
    skippedPorts.clear();
    unansweredPorts.clear();
    const int n = system->SerialPorts().size() + extraPorts.size();
    if (started)
        started(2 * n + 4);
    control.SetProgress(0);

    for (const QString &serial : system->FtdiSerialNumbers()) {
        if (control.Cancelled())
            return false;
        ProbeRuida(serial, true);
    }
    control.SetProgress(1);

    int c = 1;
    for (const SerialPortCandidate &port : system->SerialPorts()) {
        if (control.Cancelled())
            return false;
        if (!IsSerialPortName(port.name))
            continue;
        qCDebug(lcKerfXpert).noquote() << "Found port: PID" << port.productId << "VID" << port.vendorId
                           << "Manufacturer:" << port.manufacturer << "Product:"
                           << port.description << "on" << port.name;
        const quint16 v = port.vendorId, p = port.productId;
        if (v == 0x1D50 && p == 0x6015) {
            qCDebug(lcKerfXpert).noquote() << "Smoothieware / Vantorex 2";
            ProbeSerialPort(port.name, ProbeKindSmoothie, c);
        } else if (v == 0x0483 && p == 0x5740) {
            qCDebug(lcKerfXpert).noquote() << "STM32: Probably Gerbil-STM";
            ProbeSerialPort(port.name, ProbeKindGerbilSTM, c);
        } else if (v == 0x1FC9 && p == 0x81D9) {
            qCDebug(lcKerfXpert).noquote() << "Vantorex 2 / Core";
        } else if (v == 0x1A86 && p == 0x7523) {
            if (!ProbeSerialPort(port.name, ProbeKindCH340, c) && !control.Cancelled())
                ProbeSerialPort(port.name, ProbeKindXTool, c);
        } else if (v == 0xFFFF && p == 0x0005) {
            qCDebug(lcKerfXpert).noquote() << "Atmega: Probably GRBL, could be LPC";
            ProbeSerialPort(port.name, ProbeKindUnknown, c);
        } else if (v == 0x2341 && p == 0x0043) {
            qCDebug(lcKerfXpert).noquote() << "Uno: Probably GRBL";
            ProbeSerialPort(port.name, ProbeKindUnknown, c);
        } else if (v == 0x0403 && p == 0x6001) {
            qCDebug(lcKerfXpert).noquote() << "FTDI: Probable Ruida / TopWisdom (possibly GRBL)";
            bool dsp = ProbeRuida(port.name, false);
            if (!dsp && control.Pause(200))
                dsp = ProbeTopWisdom(port.name, QByteArray(), false);
            if (!dsp && !control.Cancelled())
                ProbeSerialPort(port.name, ProbeKindUnknown, c);
        } else {
            ProbeSerialPort(port.name, ProbeKindUnknown, c);
        }
        ++c;
        control.SetProgress(c);
    }
    // Typed paths: anything the list above did not reach.
    const QList<SerialPortCandidate> listed = system->SerialPorts();
    for (const QString &typed : qAsConst(extraPorts)) {
        const QString path = typed.trimmed();
        bool known = path.isEmpty();
        for (const SerialPortCandidate &port : listed)
            known = known || port.name == path || port.location == path;
        if (known)
            continue;
        if (control.Cancelled())
            return false;
        QString reason;
        if (!CheckSerialPortPath(path, &reason)) {
            qCDebug(lcKerfXpert).noquote() << "Typed port" << path << "does not open:" << reason;
            skippedPorts << QStringLiteral("%1: %2").arg(path, reason);
            continue;
        }
        qCDebug(lcKerfXpert).noquote() << "Typed port:" << path;
        if (!ProbeSerialPort(path, ProbeKindUnknown, c) && !control.Cancelled())
            unansweredPorts << path;
        ++c;
        control.SetProgress(c);
    }
    if (control.Cancelled())
        return false;

    try {
        QVector<UsbDeviceRecord> devices;
        if (system->UsbDevices(devices)) {
            for (const UsbDeviceRecord &d : qAsConst(devices)) {
                if (control.Cancelled())
                    return false;
                qCDebug(lcKerfXpert).noquote() << "Vend:" << d.vendorId << "Prod:" << d.productId;
                if (!d.openable)
                    continue;
                const QString name = QStringLiteral("<%1|%2>").arg(d.index).arg(d.address);
                if (d.vendorId == 0x1FC9 && (d.productId == 0x0083 || d.productId == 0x0085)) {
                    ProbeTrocen(name);
                } else if (d.vendorId == 0x1FC9 && d.productId == 0x201E) {
                    ProbeTopWisdom(name, d.product, true);
                } else if (d.vendorId == 0x9588 && d.productId == 0x9899) {
                    ProbeJCZ(name);
                } else if (d.vendorId == 0x1A86 && d.productId == 0x5512) {
                    DiscoveredDevice m2;
                    m2.Name = QStringLiteral("M2 Nano");
                    m2.DisplayName = QStringLiteral("LihuiyuLabs (Not Supported)");
                    m2.ConnectionType = 5;
                    m2.BaudRate = 0;
                    m2.IsDSP = true;
                    m2.EnableDTR = true;
                    m2.Supported = false;
                    AddFoundDevice(m2);
                }
            }
        }
    } catch (const std::exception &) {
        qCDebug(lcKerfXpert).noquote() << "DeviceDiscover: Exception thrown during LibUSB scan";
    }
    return !control.Cancelled();
}
