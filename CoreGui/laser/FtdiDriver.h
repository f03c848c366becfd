#pragma once

#include <QByteArray>

#include <memory>

// One entry of the FTDI device list.
struct FtdiDeviceInfo
{
    quint32 flags = 0;
    quint32 type = 0;
    quint32 id = 0; // vendor id << 16 | product id
    quint32 locationId = 0;
    QByteArray serialNumber; // at most 16 characters
    QByteArray description;  // at most 64 characters
};

// The FTDI chip operations the FTDI connection uses. A status of 0 is success.
class FtdiDriver
{
public:
    using Handle = void *;
    enum Status { Ok = 0, InvalidHandle = 1, DeviceNotFound = 2, DeviceNotOpened = 3, IoError = 4 };

    virtual ~FtdiDriver() = default;
    // Builds the device list.
    virtual int CreateDeviceInfoList(quint32 &count) = 0;
    virtual int GetDeviceInfoDetail(quint32 index, FtdiDeviceInfo &info) = 0;
    virtual int Open(quint32 index, Handle &handle) = 0;
    virtual int Close(Handle handle) = 0;
    // Blocks until written or the driver's time-out.
    virtual int Write(Handle handle, const char *bytes, quint32 n, quint32 &written) = 0;
    // Received bytes waiting.
    virtual int GetQueueStatus(Handle handle, quint32 &count) = 0;
    virtual int Read(Handle handle, char *buffer, quint32 n, quint32 &read) = 0;
};

// The system's FTDI chips through libftdi1.
std::shared_ptr<FtdiDriver> SystemFtdiDriver();
