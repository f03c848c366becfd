#pragma once

#include "CoreGui/laser/DiscoveredDevice.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class Connection;
class Connection_Serial;

enum SerialProbeKind {
    ProbeKindUnknown = 0,
    ProbeKindCH340 = 1,
    ProbeKindSmoothie = 2,
    ProbeKindGerbilSTM = 3,
    ProbeKindIVorta = 4,
    ProbeKindXTool = 5,
};

// What the probes ask of the scan that runs them. Every wait of a probe is cut into short
// steps that poll cancelled (which may also run the caller's event loop); once it answers
// true the probe stops, closes what it opened and adds nothing.
struct ProbeControl
{
    std::function<bool()> cancelled;
    std::function<void(int value)> progress;
    // Makes the connection of a kind (CreateConnection when empty).
    std::function<Connection *(int kind, bool threadedSerial)> createConnection;

    bool Cancelled() const;
    void SetProgress(int value) const;
    Connection *Create(int kind, bool threadedSerial) const;
    // Sleeps ms in short steps; false when cancelled.
    bool Pause(int ms) const;
};

// The probes that find G-code controllers (GRBL and its relatives, Smoothieware) on a
// serial port. Each recognised device is appended to found. They send only queries
// ("$i", "$$", "$c", "M100", "cat sd/config.txt"): no motion, no laser.
class SerialPortProber
{
public:
    SerialPortProber(QVector<DiscoveredDevice> &found, const ProbeControl &control);

    // Opens the port as the kind says, reads the banner and identifies the board; true
    // when a record was appended. The port is closed again on every path.
    bool ProbeSerialPort(const QString &portName, SerialProbeKind kind, int progressValue);

    // Port settings per kind.
    static int BaudRateFor(SerialProbeKind kind);
    static bool DtrFor(SerialProbeKind kind);
    static bool HardwareFlowFor(SerialProbeKind kind);
    // A "$n=value" line: key and value; false when it is not one.
    static bool ParseSettingLine(const QByteArray &line, int &key, float &value);
    // Major and minor version digits at the given offsets ('0' when missing).
    static void VersionDigits(const QByteArray &line, int majorAt, int minorAt, int &major,
                              int &minor);

private:
    void ProbeGrblDevice(Connection_Serial *connection, int major, int minor,
                         const QString &portName, SerialProbeKind kind, bool dtr, bool &result);
    void ProbeSmoothie(Connection_Serial *connection, const QString &portName, bool &result);
    // One trimmed line within ms; false on time-out or cancel.
    bool ReadLine(Connection_Serial *connection, QByteArray &line, int ms);
    void Write(Connection_Serial *connection, const char *text);

    QVector<DiscoveredDevice> &found;
    const ProbeControl &control;
};
