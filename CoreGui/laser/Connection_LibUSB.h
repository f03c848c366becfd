#pragma once

#include "CoreGui/laser/Connection.h"

#include <QStringList>
#include <QVector>

struct libusb_device_handle;

// Logs the text and the code, then libusb's own text for the code.
void LogLibUsbError(const QString &text, int code);

// Plain USB controllers (kind 5) through libusb bulk transfers on one OUT and one IN
// endpoint of interface 0. No thread: every call blocks at most its transfer time-out.
class Connection_LibUSB : public Connection
{
    Q_OBJECT
public:
    Connection_LibUSB();
    ~Connection_LibUSB() override;

    int GetType() override { return 5; }
    bool IsOpen() override { return handle != nullptr; }
    bool OpenAndWait(int ms) override;
    // Closes, then opens the first allowed device that matches the device name.
    void Open() override;
    void Close() override;
    // Bulk OUT transfers of at most 4096 bytes; returns the bytes really sent.
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    bool ReadAll(QByteArray &bytes) override;
    bool ReadLine(QByteArray &) override { return false; }

    // Pairs with two or more fields are accepted; a name sets nothing.
    void SetPortOrIds(const QString &text);
    void SetAllowedIds(const QVector<quint32> &ids) { allowedIds = ids; }
    QVector<quint32> AllowedIds() const { return allowedIds; }
    // "<list position|bus address>", a USB serial number, or empty for the first device.
    void SetDeviceName(const QString &name) { deviceName = name; }
    void SetEndpoints(quint8 out, quint8 in) { outEndpoint = out; inEndpoint = in; }
    void SetTimeouts(int writeMs, int readMs) { writeTimeout = writeMs; readTimeout = readMs; }

    virtual bool ControlTransfer(quint8 requestType, quint8 request, quint16 value,
                                 quint16 index, unsigned char *data, quint16 length);
    // Appends "<position|bus address>" for every allowed device present.
    bool ListDevices(QStringList &names);

    virtual quint16 OpenedVendorId() const { return vendorId; }
    virtual quint16 OpenedProductId() const { return productId; }

private:
    QVector<quint32> allowedIds;
    QString deviceName;
    quint8 outEndpoint = 0x01;
    quint8 inEndpoint = 0x81;
    quint16 vendorId = 0;
    quint16 productId = 0;
    libusb_device_handle *handle = nullptr;
    int writeTimeout = 3000;
    int readTimeout = 500;
};
