#pragma once

#include "CoreGui/laser/Connection.h"

#include <QList>
#include <QMutex>
#include <QSerialPortInfo>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QSerialPort;

// A port the search may open: a listed port, or a device named by the user that the
// system does not list (pseudo-terminals).
struct SerialPortCandidate
{
    QString name;     // as listed ("ttyUSB0", "COM3") or as given
    QString location; // what the port is opened by
    quint16 vendorId = 0;
    quint16 productId = 0;
    QString manufacturer;
    QString description;
    QString serialNumber;
};

// The system's serial ports less the excluded ones, then wantedPortName when it names an
// existing device the system does not list (a pseudo-terminal) and is not excluded.
QList<SerialPortCandidate> ListSerialPortCandidates(const QString &wantedPortName);

// Serial controllers (kind 0): settings, the allowed-id list and the port search shared
// by the threaded and the direct form.
class Connection_Serial : public Connection
{
    Q_OBJECT
public:
    int GetType() override { return 0; }
    // Some usable port is present (listed, or the wanted port by name), exclusions applied.
    bool IsReady() override;

    virtual void ClosePort() = 0;
    virtual bool ReadLineWait(QByteArray &bytes, int ms) = 0;

    // A name (no ':') becomes the wanted port; "product:vendor,..." the allowed ids.
    void SetPortOrIds(const QString &text);
    void SetTextLog(bool on) { textLog = on; }
    void SetBaudRate(int rate) { baudRate = rate; }
    void SetDTREnable(bool on) { dtrEnable = on; }
    void SetHardwareFlow(bool on) { hardwareFlow = on; }
    void SetChunkSize(int bytes) { chunkSize = bytes > 0 ? bytes : 3968; }
    void SetAllowedIds(const QVector<quint32> &ids) { allowedIds = ids; }

    // The port asked for by name exists but would not open (threaded search).
    bool PortFailed() const { return portFailed; }
    QVector<quint32> AllowedIds() const { return allowedIds; }
    QString WantedPortName() const { return wantedPortName; }
    QString LastPortName() const;

    static QList<QSerialPortInfo> ListSerialPortsFiltered();

protected:
    // The ports the system offers: listed ports, and the wanted port by name when the
    // system does not list it.
    virtual QList<SerialPortCandidate> SystemCandidates() const;
    // SystemCandidates with the last opened port first.
    QList<SerialPortCandidate> Candidates() const;
    // Runs the search and returns the opened port (owned by the caller), or null.
    // cancelled is tested before each pass and each port; wantedFailed reports that the
    // port of the wanted name exists but did not open.
    std::unique_ptr<QSerialPort> SearchAndOpen(const std::function<bool()> &cancelled,
                                               SerialPortCandidate *opened, bool *wantedFailed);
    // After an open: DTR or a one-second wait (ended early by cancelled), RTS, and
    // discarding what the port holds.
    void PrepareOpenedPort(QSerialPort *port, const std::function<bool()> &cancelled);
    void LogSearchSettings() const;

    std::atomic<bool> portFailed{false};
    bool hardwareFlow = false;
    bool dtrEnable = false;
    bool textLog = false;
    int baudRate = 115200;
    int chunkSize = 3968;
    QVector<quint32> allowedIds;
    QString wantedPortName;

private:
    // Written by the search on the I/O thread, read by the caller.
    mutable QMutex lastPortMutex;
    QString lastPortName;
};
