#include "CoreGui/laser/Connection_LibUSB.h"

#include "CoreGui/laser/ConnectionSupport_p.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <libusb.h>

#include <algorithm>

namespace {

// Live connections and whether libusb initialised; both change on the GUI thread only.
int g_liveConnections = 0;
bool g_libusbReady = false;

} // namespace

void LogLibUsbError(const QString &text, int code)
{
    qCDebug(lcKerfXpert).noquote() << text << code;
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("  ") + QString::fromUtf8(libusb_strerror(code));
}

Connection_LibUSB::Connection_LibUSB()
{
    if (g_liveConnections++ == 0) {
        const int rc = libusb_init(nullptr);
        g_libusbReady = rc == 0;
        if (!g_libusbReady)
            LogLibUsbError(QStringLiteral("LibUSB_Init failed:"), rc);
    }
}

Connection_LibUSB::~Connection_LibUSB()
{
    Close();
    if (--g_liveConnections == 0 && g_libusbReady) {
        libusb_exit(nullptr);
        g_libusbReady = false;
    }
}

void Connection_LibUSB::SetPortOrIds(const QString &text)
{
    Close();
    allowedIds.clear();
    if (text.contains(QLatin1Char(':')))
        allowedIds = ParseAllowedIds(text, false);
}

bool Connection_LibUSB::OpenAndWait(int)
{
    if (!IsOpen())
        Open();
    return IsOpen();
}

void Connection_LibUSB::Close()
{
    if (!handle)
        return;
    libusb_release_interface(handle, 0);
    libusb_close(handle);
    handle = nullptr;
    vendorId = productId = 0;
}

void Connection_LibUSB::Open()
{
    Close();
    if (!g_libusbReady) {
        SetLastError(QStringLiteral("USB support is not available (libusb did not initialise)"));
        return;
    }
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count < 0) {
        LogLibUsbError(QStringLiteral("LibUSB get_device_list failed:"), int(count));
        SetLastError(QStringLiteral("The USB device list could not be read"));
        return;
    }
    int wantedAddress = -1;
    if (deviceName.startsWith(QLatin1Char('<')) && deviceName.contains(QLatin1Char('|'))) {
        const QStringList fields = deviceName.mid(1, deviceName.size() - 2).split(QLatin1Char('|'));
        bool ok = false;
        const int address = fields.value(1).toInt(&ok, 10);
        wantedAddress = ok ? address : -2; // -2: a malformed name matches nothing
    }
    libusb_device *chosen = nullptr;
    for (ssize_t i = 0; i < count && !chosen; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            continue;
        qCDebug(lcKerfXpert).noquote() << QString::asprintf("Port: 0x%04x 0x%04x", desc.idVendor, desc.idProduct);
        for (quint32 id : qAsConst(allowedIds)) {
            if (quint16(id >> 16) != desc.idVendor || quint16(id & 0xFFFF) != desc.idProduct)
                continue;
            bool take = false;
            if (deviceName.isEmpty()) {
                take = true;
            } else if (wantedAddress != -1) {
                take = libusb_get_device_address(list[i]) == wantedAddress;
            } else {
                libusb_device_handle *probe = nullptr;
                if (libusb_open(list[i], &probe) == 0) {
                    unsigned char serial[257] = {};
                    const int n = libusb_get_string_descriptor_ascii(probe, desc.iSerialNumber,
                                                                     serial, 256);
                    libusb_close(probe);
                    take = n > 0 && QString::fromLatin1(reinterpret_cast<char *>(serial), n) == deviceName;
                }
            }
            if (take) {
                chosen = list[i];
                vendorId = desc.idVendor;
                productId = desc.idProduct;
                qCDebug(lcKerfXpert) << "Found supported device";
                break;
            }
        }
    }
    if (!chosen) {
        vendorId = productId = 0;
        libusb_free_device_list(list, 1);
        SetLastError(QStringLiteral("No allowed USB device found"));
        return;
    }
    qCDebug(lcKerfXpert) << "Attempting port open...";
    const int rc = libusb_open(chosen, &handle);
    if (rc != 0) {
        handle = nullptr;
        qCDebug(lcKerfXpert) << "Port open returned failure:" << rc;
        SetLastError(QStringLiteral("The USB device could not be opened: %1")
                         .arg(QString::fromUtf8(libusb_strerror(rc))));
    } else {
        qCDebug(lcKerfXpert) << "Port open succeeded";
    }
    if (handle) {
        if (libusb_kernel_driver_active(handle, 0) == 1) {
            const int d = libusb_detach_kernel_driver(handle, 0);
            if (d != 0)
                qCDebug(lcKerfXpert) << "Kernel detach returned failure:" << d;
        }
        const int c = libusb_claim_interface(handle, 0);
        if (c != 0) {
            qCDebug(lcKerfXpert) << "Claim interface returned failure:" << c;
            SetLastError(QStringLiteral("The USB device is in use: %1")
                             .arg(QString::fromUtf8(libusb_strerror(c))));
            libusb_close(handle);
            handle = nullptr;
            vendorId = productId = 0;
        } else {
            SetLastError(QString());
        }
    }
    libusb_free_device_list(list, 1);
}

int Connection_LibUSB::Write(const char *bytes, int n)
{
    if (!handle || n <= 0)
        return 0;
    LogTraffic("O:", bytes, n);
    int sent = 0;
    while (sent < n) {
        const int len = std::min(4096, n - sent);
        int transferred = 0;
        const int rc = libusb_bulk_transfer(
            handle, outEndpoint,
            reinterpret_cast<unsigned char *>(const_cast<char *>(bytes + sent)), len,
            &transferred, unsigned(writeTimeout));
        // A short or failed transfer still moved `transferred` bytes: count them.
        sent += std::max(0, transferred);
        if (rc != 0 || transferred != len) {
            LogLibUsbError(QStringLiteral("LibUSB write failed:"), rc);
            SetLastError(QString::fromUtf8(libusb_strerror(rc)));
            break;
        }
    }
    return sent;
}

bool Connection_LibUSB::ReadAll(QByteArray &bytes)
{
    if (!handle)
        return false;
    unsigned char buffer[1024];
    int transferred = 0;
    const int rc = libusb_bulk_transfer(handle, inEndpoint, buffer, int(sizeof buffer),
                                        &transferred, unsigned(readTimeout));
    if (rc == 0 && transferred > 0) {
        bytes.append(reinterpret_cast<char *>(buffer), transferred);
        LogTraffic("I:", bytes);
        return true;
    }
    // Time-outs are the usual answer of an idle device: logged only in debug mode.
    if (rc != LIBUSB_ERROR_TIMEOUT || DebugLogging)
        LogLibUsbError(QStringLiteral("LibUSB read failed:"), rc);
    return false;
}

bool Connection_LibUSB::ControlTransfer(quint8 requestType, quint8 request, quint16 value,
                                        quint16 index, unsigned char *data, quint16 length)
{
    if (!handle)
        return false;
    const int rc = libusb_control_transfer(handle, requestType, request, value, index, data,
                                           length, unsigned(writeTimeout));
    if (rc >= 0)
        return true;
    LogLibUsbError(QStringLiteral("LibUSB control transfer failed:"), rc);
    return false;
}

bool Connection_LibUSB::ListDevices(QStringList &names)
{
    if (!g_libusbReady)
        return false;
    libusb_device **list = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count < 0) {
        LogLibUsbError(QStringLiteral("LibUSB get_device_list failed:"), int(count));
        return false;
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor desc;
        if (libusb_get_device_descriptor(list[i], &desc) != 0)
            continue;
        qCDebug(lcKerfXpert).noquote() << QString::asprintf("Port: 0x%04x 0x%04x", desc.idVendor, desc.idProduct);
        for (quint32 id : qAsConst(allowedIds)) {
            if (quint16(id >> 16) == desc.idVendor && quint16(id & 0xFFFF) == desc.idProduct) {
                names.append(QStringLiteral("<%1|%2>").arg(i).arg(libusb_get_device_address(list[i])));
                break;
            }
        }
    }
    libusb_free_device_list(list, 1);
    return true;
}
