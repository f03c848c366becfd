#pragma once

#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/DiscoveredDevice.h"
#include "CoreGui/laser/SerialProbes.h"
#include "CoreGui/laser/UsbDevices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class Connection;

// What the scan asks of the system: its ports, FTDI chips and USB devices, and the
// connections that reach them. Tests put their own in place.
class DiscoverySystem
{
public:
    virtual ~DiscoverySystem() = default;
    // Serial ports less those named in "PortExclude.txt".
    virtual QList<SerialPortCandidate> SerialPorts();
    // Serial numbers of the FTDI D2XX devices.
    virtual QStringList FtdiSerialNumbers();
    // The USB devices (opened to see whether they open; TopWisdom product strings read).
    virtual bool UsbDevices(QVector<UsbDeviceRecord> &devices);
    // A new connection of a kind, owned by the caller.
    virtual Connection *CreateConnection(int kind, bool threadedSerial);
};

// The scan of "Find My Laser": every FTDI device, serial port and USB device is probed for
// a laser controller it may be; each one recognised is appended to FoundDevices.
class DeviceDiscovery
{
public:
    explicit DeviceDiscovery(std::shared_ptr<DiscoverySystem> system = nullptr);

    // Extra control of the caller: cancel and progress. started gets the progress maximum.
    ProbeControl control;
    std::function<void(int maximum)> started;

    // Device paths the user typed (ports the system does not list); probed after the listed
    // ports. A path that cannot be used is reported in skippedPorts with the reason, one
    // that opened but where no controller answered in unansweredPorts.
    QStringList extraPorts;
    QStringList skippedPorts;
    QStringList unansweredPorts;

    QVector<DiscoveredDevice> FoundDevices;
    // Cleans what came from the controller, then appends.
    void AddFoundDevice(DiscoveredDevice device);

    // Empties FoundDevices, then the FTDI, serial and USB passes. False when cancelled (what
    // was found until then stays).
    bool DeviceDiscover();

    bool ProbeRuida(const QString &port, bool ftdi);
    bool ProbeTopWisdom(const QString &port, const QByteArray &product, bool libusb);
    bool ProbeTrocen(const QString &deviceName);
    bool ProbeJCZ(const QString &deviceName);
    bool ProbeSerialPort(const QString &port, SerialProbeKind kind, int progressValue);

    static QString JczBoardName(int kind);
    // Milliseconds the JCZ probe waits for the board to report itself connected.
    int jczConnectWait = 3000;

private:
    std::shared_ptr<DiscoverySystem> system;
};
