#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <memory>

// One device of the USB device list, as libusb lists it.
struct UsbDeviceRecord
{
    int index = 0;     // position in the device list
    int bus = 0;
    int address = 0;   // device address on its bus
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString location;  // "bus-port.port...", stable while the device stays plugged in
    QByteArray product; // product string; read only where asked for
    QString serialPort; // the serial port the system bound to the device, empty when none
    bool openable = false; // the device could be opened
};

// The source of the USB device list: libusb on this system, a list of their own in tests.
class UsbDeviceSource
{
public:
    virtual ~UsbDeviceSource() = default;
    // Fills the list; false when the system's device list cannot be had. With openToRead the
    // devices are opened (and closed again) to learn whether they open, and the product
    // string of those whose ids are in productIds ((vendor << 16) | product) is read.
    virtual bool List(QVector<UsbDeviceRecord> &devices, bool openToRead,
                      const QVector<quint32> &productIds) = 0;
};

// libusb through its C interface; the bound serial port from the system's device tree.
std::shared_ptr<UsbDeviceSource> SystemUsbDeviceSource();
// The source in use (the system's unless tests put theirs in place); null restores it.
std::shared_ptr<UsbDeviceSource> CurrentUsbDeviceSource();
void SetUsbDeviceSource(std::shared_ptr<UsbDeviceSource> source);

// One present USB device for the plug-in finder.
struct UsbPortEntry
{
    QByteArray portName;   // bound serial port, empty when none
    QByteArray devicePath; // interface path holding "#vid_XXXX&pid_XXXX"
    quint16 productId = 0;
    quint16 vendorId = 0;
    bool operator==(const UsbPortEntry &o) const
    {
        return productId == o.productId && vendorId == o.vendorId && devicePath == o.devicePath
            && portName == o.portName;
    }
};

// The ids after "#vid_" and "&pid_" (hexadecimal, either case, modulo 65536); false when
// the path lacks either marker.
bool ParseUsbPathIds(const QByteArray &path, quint16 &vendorId, quint16 &productId);
// Empties the list and fills it from the current source; false when the system's device
// list cannot be had.
bool EnumerateUsbSerialPorts(QList<UsbPortEntry> &list);
