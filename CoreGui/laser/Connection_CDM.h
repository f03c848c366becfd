#pragma once

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/FtdiDriver.h"

#include <QVector>

#include <memory>

// Controllers with an FTDI USB chip (kind 1, "Packet/USB"), found by USB ids or serial
// number. No thread: blocking writes, non-blocking reads.
class Connection_CDM : public Connection
{
    Q_OBJECT
public:
    explicit Connection_CDM(std::shared_ptr<FtdiDriver> driver = SystemFtdiDriver());
    ~Connection_CDM() override;

    int GetType() override { return 1; }
    // Some listed chip matches.
    bool IsReady() override;
    bool IsOpen() override { return handle != nullptr; }
    bool OpenAndWait(int ms) override;
    void Open() override;
    void Close() override;
    int Write(const char *bytes, int n) override;
    using Connection::Write;
    // False when nothing is waiting or the read failed; what was read is appended.
    bool ReadAll(QByteArray &bytes) override;
    bool ReadLine(QByteArray &) override { return false; }

    // A name becomes the wanted serial number; "product:vendor,..." the allowed ids.
    void SetPortOrIds(const QString &text);
    void SetAllowedIds(const QVector<quint32> &ids) { allowedIds = ids; }
    QVector<quint32> AllowedIds() const { return allowedIds; }
    QByteArray WantedSerialNumber() const { return wantedSerial; }

private:
    bool Matches(const FtdiDeviceInfo &info) const;

    std::shared_ptr<FtdiDriver> driver;
    QVector<quint32> allowedIds;
    QByteArray wantedSerial;
    FtdiDriver::Handle handle = nullptr;
};
