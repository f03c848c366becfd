/*
 * Talks to an FTDI chip through FtdiDriver. IsReady and Open each list the devices afresh and look
 * for the first one that Matches accepts. Open keeps the handle that Write and ReadAll need, and
 * Close gives it back to the driver. Failures in Open, Write and ReadAll leave a text for
 * LastError, which a successful Open empties.
 */
#include "CoreGui/laser/Connection_CDM.h"

#include "CoreGui/laser/ConnectionSupport_p.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

Connection_CDM::Connection_CDM(std::shared_ptr<FtdiDriver> driver) : driver(std::move(driver)) {}

Connection_CDM::~Connection_CDM()
{
    Close();
}

// Either an id or the serial number is enough. Ids must be equal in full here; a zero half is no
// wildcard as it is in MatchesAllowedId. An empty wanted serial matches nothing, so chips that
// report no serial are not picked by accident.
bool Connection_CDM::Matches(const FtdiDeviceInfo &info) const
{
    for (quint32 id : allowedIds)
        if (id == info.id)
            return true;
    return !wantedSerial.isEmpty() && info.serialNumber == wantedSerial;
}

bool Connection_CDM::IsReady()
{
    quint32 count = 0;
    if (!driver || driver->CreateDeviceInfoList(count) != FtdiDriver::Ok)
        return false;
    qCDebug(lcKerfXpert) << "Number of devices is" << count;
    for (quint32 i = 0; i < count; ++i) {
        FtdiDeviceInfo info;
        if (driver->GetDeviceInfoDetail(i, info) == FtdiDriver::Ok && Matches(info))
            return true;
    }
    return false;
}

void Connection_CDM::Open()
{
    // The old handle must be given back first, since a successful open overwrites it.
    Close();
    quint32 count = 0;
    if (!driver || driver->CreateDeviceInfoList(count) != FtdiDriver::Ok)
        count = 0;
    qCDebug(lcKerfXpert) << "Number of devices is" << count;
    for (quint32 i = 0; i < count; ++i) {
        FtdiDeviceInfo info;
        if (driver->GetDeviceInfoDetail(i, info) != FtdiDriver::Ok)
            continue;
        if (DebugLogging) {
            qCDebug(lcKerfXpert).noquote() << QString::asprintf("Dev %d", int(i))
                               << QString::asprintf(" Flags=0x%x", info.flags)
                               << QString::asprintf(" Type=0x%x", info.type)
                               << QString::asprintf(" ID=0x%x  (%d, %d)", info.id,
                                                    int(info.id >> 16), int(info.id & 0xFFFF))
                               << QString::asprintf(" LocId=0x%x", info.locationId)
                               << " SerialNumber=" + QString::fromLatin1(info.serialNumber)
                               << " Description=" + QString::fromLatin1(info.description);
        }
        if (!Matches(info))
            continue;
        FtdiDriver::Handle opened = nullptr;
        const int status = driver->Open(i, opened);
        if (status == FtdiDriver::Ok && opened) {
            handle = opened;
            SetLastError(QString());
        } else {
            SetLastError(QStringLiteral("The FTDI device could not be opened (status %1)").arg(status));
        }
        // The first match decides: if it cannot be opened, later matching devices are not tried.
        return;
    }
    SetLastError(QStringLiteral("No matching FTDI device found"));
}

bool Connection_CDM::OpenAndWait(int)
{
    Open();
    return IsOpen();
}

void Connection_CDM::Close()
{
    // A handle exists only after Open has found a driver, so the driver needs no test of its own
    // below.
    if (!handle)
        return;
    driver->Close(handle);
    handle = nullptr;
}

int Connection_CDM::Write(const char *bytes, int n)
{
    if (!handle || n <= 0)
        return 0;
    LogTraffic("O:", bytes, n);
    quint32 written = 0;
    const int status = driver->Write(handle, bytes, quint32(n), written);
    if (status != FtdiDriver::Ok) {
        qCDebug(lcKerfXpert) << "FTErr write: " << status;
        SetLastError(QStringLiteral("FTDI write failed (status %1)").arg(status));
        return 0;
    }
    return int(written);
}

bool Connection_CDM::ReadAll(QByteArray &bytes)
{
    if (!handle)
        return false;
    quint32 waiting = 0;
    // Leaving on an empty queue keeps the read from waiting: below, only bytes that have already
    // arrived are asked for.
    if (driver->GetQueueStatus(handle, waiting) != FtdiDriver::Ok || waiting == 0)
        return false;
    const int before = bytes.size();
    // Grows the array for the whole queue, then cuts it to what came: with 10 bytes before, 6
    // waiting and 4 read, the size goes to 16 and then 14.
    bytes.resize(before + int(waiting));
    quint32 got = 0;
    const int status = driver->Read(handle, bytes.data() + before, waiting, got);
    bytes.resize(before + int(std::min(got, waiting)));
    LogTraffic("I:", bytes);
    // Bytes read before the failure stay appended although the result is false.
    if (status != FtdiDriver::Ok) {
        qCDebug(lcKerfXpert) << "FTErr read: " << status;
        SetLastError(QStringLiteral("FTDI read failed (status %1)").arg(status));
        return false;
    }
    return true;
}

void Connection_CDM::SetPortOrIds(const QString &text)
{
    Close();
    // Ids of an earlier choice have to go, or Matches would still accept a chip by them when a
    // serial number is now wanted.
    allowedIds.clear();
    if (!text.contains(QLatin1Char(':'))) {
        wantedSerial = text.toLatin1();
        return;
    }
    allowedIds = ParseAllowedIds(text, true);
}
