/*
 * Lists USB devices through libusb and finds the serial port the system bound to each by looking
 * in sysfs. The device source is replaceable: callers get the installed one, or the libusb one
 * when none is set. EnumerateUsbSerialPorts turns the records into port entries, writing the ids
 * into a path string and reading them back with the same parser that is open to other callers.
 */
#include "CoreGui/laser/UsbDevices.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <libusb.h>

namespace {

// The tty the system bound below the device's folder in sysfs, as "/dev/NAME".
QString BoundSerialPort(const QString &location)
{
    const QString base = QStringLiteral("/sys/bus/usb/devices/") + location;
    QDir dir(base);
    if (!dir.exists())
        return QString();
    // Interface folders are named after the device, such as "1-2.4:1.0" below "1-2.4".
    const QStringList interfaces =
        dir.entryList({location + QStringLiteral(":*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &iface : interfaces) {
        QDir i(base + QLatin1Char('/') + iface);
        QStringList ttys = i.entryList({QStringLiteral("tty*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        // Drivers differ in layout: the name is either directly in the interface folder (ttyUSB0)
        // or one level down in a folder called "tty" (tty/ttyACM0).
        if (ttys.contains(QStringLiteral("tty"))) {
            QDir t(i.filePath(QStringLiteral("tty")));
            ttys = t.entryList({QStringLiteral("tty*")}, QDir::Dirs | QDir::NoDotAndDotDot);
        }
        for (const QString &tty : ttys)
            if (tty != QLatin1String("tty"))
                return QStringLiteral("/dev/") + tty;
    }
    return QString();
}

class LibUsbSource : public UsbDeviceSource
{
public:
    bool List(QVector<UsbDeviceRecord> &devices, bool openToRead,
              const QVector<quint32> &productIds) override
    {
        // The list is emptied first, so a failed call leaves no old records.
        devices.clear();
        libusb_context *context = nullptr;
        if (libusb_init(&context) != 0)
            return false;
        libusb_device **list = nullptr;
        const ssize_t count = libusb_get_device_list(context, &list);
        if (count < 0) {
            libusb_exit(context);
            return false;
        }
        for (ssize_t i = 0; i < count; ++i) {
            libusb_device_descriptor desc;
            if (libusb_get_device_descriptor(list[i], &desc) != 0)
                continue;
            UsbDeviceRecord r;
            r.index = int(i);
            r.bus = libusb_get_bus_number(list[i]);
            r.address = libusb_get_device_address(list[i]);
            r.vendorId = desc.idVendor;
            r.productId = desc.idProduct;
            uint8_t ports[8];
            const int n = libusb_get_port_numbers(list[i], ports, int(sizeof ports));
            r.location = QString::number(r.bus);
            // Builds the name sysfs uses: bus 1 with ports 2 and 4 gives "1-2.4". A device without
            // port numbers, such as a root hub, keeps just the bus number and gets no serial port
            // lookup.
            for (int k = 0; k < n; ++k)
                r.location += (k == 0 ? QStringLiteral("-") : QStringLiteral(".")) + QString::number(ports[k]);
            if (n > 0)
                r.serialPort = BoundSerialPort(r.location);
            if (openToRead) {
                libusb_device_handle *handle = nullptr;
                // A device that can't be opened, for instance for lack of permission, is still
                // listed.
                if (libusb_open(list[i], &handle) == 0) {
                    r.openable = true;
                    // Vendor in the high half, product in the low: 0x1234 and 0x5678 give
                    // 0x12345678. The product string is read only for ids the caller asked for.
                    const quint32 id = (quint32(desc.idVendor) << 16) | desc.idProduct;
                    if (productIds.contains(id) && desc.iProduct != 0) {
                        unsigned char buffer[256] = {0};
                        const int len = libusb_get_string_descriptor_ascii(
                            handle, desc.iProduct, buffer, int(sizeof buffer) - 1);
                        if (len > 0)
                            r.product = QByteArray(reinterpret_cast<const char *>(buffer), len);
                    }
                    libusb_close(handle);
                }
            }
            devices.append(r);
        }
        // The 1 also drops the references to the devices, which must happen before the context
        // goes.
        libusb_free_device_list(list, 1);
        libusb_exit(context);
        return true;
    }
};

QMutex sourceMutex;
std::shared_ptr<UsbDeviceSource> &SourceSlot()
{
    static std::shared_ptr<UsbDeviceSource> slot;
    return slot;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Reads hex digits up to the first other character: "1a2b&pid" gives 0x1a2b. No digits give 0, and
// of more than four only the last four count.
quint16 HexAfter(const QByteArray &path, int from)
{
    quint32 value = 0;
    for (int i = from; i < path.size(); ++i) {
        const int d = HexDigit(path.at(i));
        if (d < 0)
            break;
        value = (value * 16 + quint32(d)) % 65536;
    }
    return quint16(value);
}

} // namespace

std::shared_ptr<UsbDeviceSource> SystemUsbDeviceSource()
{
    static const std::shared_ptr<UsbDeviceSource> system = std::make_shared<LibUsbSource>();
    return system;
}

// Returns a shared pointer, so a caller can go on using its source after another thread installs a
// new one. An empty slot selects the system source.
std::shared_ptr<UsbDeviceSource> CurrentUsbDeviceSource()
{
    QMutexLocker lock(&sourceMutex);
    return SourceSlot() ? SourceSlot() : SystemUsbDeviceSource();
}

void SetUsbDeviceSource(std::shared_ptr<UsbDeviceSource> source)
{
    QMutexLocker lock(&sourceMutex);
    SourceSlot() = std::move(source);
}

// Both markers must be present in lower case, else the ids are left untouched. Each marker is five
// characters long, hence the offsets.
bool ParseUsbPathIds(const QByteArray &path, quint16 &vendorId, quint16 &productId)
{
    const int v = path.indexOf("#vid_");
    const int p = path.indexOf("&pid_");
    if (v < 0 || p < 0)
        return false;
    vendorId = HexAfter(path, v + 5);
    productId = HexAfter(path, p + 5);
    return true;
}

bool EnumerateUsbSerialPorts(QList<UsbPortEntry> &list)
{
    list.clear();
    QVector<UsbDeviceRecord> devices;
    if (!CurrentUsbDeviceSource()->List(devices, false, {}))
        return false;
    for (const UsbDeviceRecord &d : qAsConst(devices)) {
        UsbPortEntry e;
        // Ids are padded to four digits: vendor 0x403 is written as "0403".
        e.devicePath = QStringLiteral("usb#vid_%1&pid_%2#%3")
                           .arg(d.vendorId, 4, 16, QLatin1Char('0'))
                           .arg(d.productId, 4, 16, QLatin1Char('0'))
                           .arg(d.location)
                           .toLatin1();
        if (!ParseUsbPathIds(e.devicePath, e.vendorId, e.productId))
            continue;
        // Empty for devices without a serial port; they are listed all the same.
        e.portName = d.serialPort.toLatin1();
        list.append(e);
    }
    return true;
}
