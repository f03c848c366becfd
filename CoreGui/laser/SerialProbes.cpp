/*
 * Finds out which controller sits on a serial port by talking to it. ProbeSerialPort opens the
 * port with the line settings of the suspected kind, listens for a greeting and hands the
 * connection to the GRBL or the Smoothieware dialogue, which appends a DiscoveredDevice to the
 * caller's list and sets the result. Replies come through ReadLine and most waits through
 * ProbeControl::Pause; both work in short slices, so a cancel is noticed quickly. A cancel seen
 * during a dialogue ends it before a device is added.
 */
#include "CoreGui/laser/SerialProbes.h"

#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/Connection_Serial.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QThread>

#include <cmath>
#include <memory>

bool ProbeControl::Cancelled() const
{
    return cancelled && cancelled();
}

void ProbeControl::SetProgress(int value) const
{
    if (progress)
        progress(value);
}

// ProbeSerialPort puts the returned pointer into a unique_ptr, so a supplied factory must hand
// over ownership.
Connection *ProbeControl::Create(int kind, bool threadedSerial) const
{
    return createConnection ? createConnection(kind, threadedSerial)
                            : CreateConnection(kind, threadedSerial);
}

// Sleeps in slices of at most 10 ms and looks for a cancel before each one. False means cancelled;
// even a pause of 0 ms makes that check once.
bool ProbeControl::Pause(int ms) const
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (Cancelled())
            return false;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return true;
        QThread::msleep(static_cast<unsigned long>(qMin<qint64>(left, 10)));
    }
}

SerialPortProber::SerialPortProber(QVector<DiscoveredDevice> &found, const ProbeControl &control)
    : found(found), control(control)
{
}

int SerialPortProber::BaudRateFor(SerialProbeKind kind)
{
    return kind == ProbeKindGerbilSTM || kind == ProbeKindXTool ? 230400 : 115200;
}

// The setting for the first open. ProbeSerialPort may open again with DTR on for the unknown and
// CH340 kinds.
bool SerialPortProber::DtrFor(SerialProbeKind kind)
{
    return kind == ProbeKindSmoothie || kind == ProbeKindGerbilSTM;
}

bool SerialPortProber::HardwareFlowFor(SerialProbeKind kind)
{
    return kind == ProbeKindSmoothie;
}

namespace {

struct SerialDeleter
{
    void operator()(Connection_Serial *c) const
    {
        // Stops the I/O thread (which closes the port) before the object goes.
        c->Close();
        delete c;
    }
};
using SerialPtr = std::unique_ptr<Connection_Serial, SerialDeleter>;

// Expects the raw line, line end included. One byte outside printable ASCII, CR and LF fails the
// whole line, while an empty line passes.
bool AllPrintable(const QByteArray &line)
{
    for (const char ch : line) {
        const auto u = static_cast<unsigned char>(ch);
        if (!((u >= 0x20 && u <= 0x7E) || u == '\r' || u == '\n'))
            return false;
    }
    return true;
}

// Gives 0 for a position outside the line or a character that is no digit, so callers need no
// length check.
int Digit(const QByteArray &line, int at)
{
    if (at < 0 || at >= line.size())
        return 0;
    const char ch = line.at(at);
    return ch >= '0' && ch <= '9' ? ch - '0' : 0;
}

// The text of "[MODEL:...]" or "[BUILD:...]": after the tag, trimmed, less its last character.
QString BracketText(const QByteArray &line)
{
    // Both tags are seven characters long; the character dropped below is the closing bracket.
    QString text = QString::fromLatin1(line.mid(7)).trimmed();
    text.chop(1);
    return text;
}

QJsonObject XToolKeys(const QString &model)
{
    QJsonArray rows;
    // The shift passes through float, so 0.08 is stored as about 0.0799999982. A model that
    // matches neither name below gets an empty list of rows but the same other keys.
    auto row = [&rows](float shift, double speed) {
        rows.append(QJsonObject{{QStringLiteral("LineShift"), double(shift)},
                                {QStringLiteral("Speed"), speed}});
    };
    if (model == QLatin1String("xTool D1")) {
        row(0.08f, 50);
        row(0.15f, 100);
    } else if (model == QLatin1String("xTool D1Pro")) {
        row(0.06f, 50);
        row(0.1f, 100);
        row(0.08f, 200);
        row(0.08f, 300);
        row(0.1f, 400);
    }
    return QJsonObject{
        {QStringLiteral("EnableProcessOffset"), true},
        {QStringLiteral("ProcessOffsetX"), -16.0},
        {QStringLiteral("ProcessOffsetY"), 0.0},
        {QStringLiteral("MirrorX"), false},
        {QStringLiteral("MirrorY"), true},
        {QStringLiteral("ReverseIntervals"), rows},
        {QStringLiteral("ReverseIntervalCompensation"), true},
        {QStringLiteral("Settings"),
         QJsonObject{{QStringLiteral("StartGCode"), QStringLiteral("M106 S0")},
                     {QStringLiteral("LaserFire_Enable"), true},
                     {QStringLiteral("LaserFrame_Enable"), false},
                     {QStringLiteral("LaserFire_Power"), 10.0}}}};
}

QJsonObject OrturKeys()
{
    return QJsonObject{{QStringLiteral("MirrorX"), false},
                       {QStringLiteral("MirrorY"), false},
                       {QStringLiteral("Settings"),
                        QJsonObject{{QStringLiteral("LaserFire_Enable"), true},
                                    {QStringLiteral("LaserFrame_Enable"), true},
                                    {QStringLiteral("LaserFire_Power"), 2.0}}}};
}

// A settings value when present and finite within (min, max], else the fallback.
float SettingOr(const QMap<int, float> &settings, int key, float fallback, float min, float max)
{
    const auto it = settings.constFind(key);
    // Both limits themselves are accepted: with a range of -1 to 1 a stored -1 passes, while 1.5
    // is replaced by the fallback, not clamped. NaN compares false with either limit, hence the
    // separate finite test.
    if (it == settings.constEnd() || !std::isfinite(*it) || *it < min || *it > max)
        return fallback;
    return *it;
}

} // namespace

// Takes one digit for each part at fixed positions: "Grbl 1.1f" with 5 and 7 gives 1 and 1, "Grbl
// 0.9j" gives 0 and 9.
void SerialPortProber::VersionDigits(const QByteArray &line, int majorAt, int minorAt, int &major,
                                     int &minor)
{
    major = Digit(line, majorAt);
    minor = Digit(line, minorAt);
}

// Reads "$110=12000.000 (x max rate)" as key 110 and value 12000. The line must be trimmed at the
// front and hold exactly one '='. A value that is not a number still returns true, with 0; a bad
// key returns false, and key may have been overwritten by then.
bool SerialPortProber::ParseSettingLine(const QByteArray &line, int &key, float &value)
{
    if (!line.startsWith('$') || !line.contains('='))
        return false;
    const QList<QByteArray> parts = line.mid(1).split('=');
    if (parts.size() != 2)
        return false;
    bool ok = false;
    key = parts[0].trimmed().toInt(&ok);
    if (!ok)
        return false;
    QByteArray text = parts[1];
    const int comment = text.indexOf(" (");
    if (comment > 0)
        text.truncate(comment);
    value = text.trimmed().toFloat(&ok);
    if (!ok)
        value = 0.0f;
    return true;
}

void SerialPortProber::Write(Connection_Serial *connection, const char *text)
{
    connection->Write(QByteArray(text));
}

namespace {

// The first line of a reply may take the rest of its window (a loaded host, a Bluetooth or
// network bridge); once it came, the lines of the reply follow one another within 200 ms.
int ReplyWait(const QElapsedTimer &clock, qint64 window, bool heard)
{
    // With a window of 1000 ms and 300 ms gone, the first line may take another 700 ms. The floor
    // of 1 keeps a spent window from giving a zero or negative wait.
    return heard ? 200 : int(qMax<qint64>(1, window - clock.elapsed()));
}

} // namespace

// Waits in slices of at most 50 ms so that a cancel is seen between them. False means cancelled or
// timed out, and line is then left as it was. An empty line counts as a line and returns true, so
// callers skip those themselves.
bool SerialPortProber::ReadLine(Connection_Serial *connection, QByteArray &line, int ms)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray raw;
    for (;;) {
        if (control.Cancelled())
            return false;
        const qint64 left = ms - timer.elapsed();
        if (left <= 0)
            return false;
        if (connection->ReadLineWait(raw, int(qMin<qint64>(left, 50)))) {
            line = raw;
            const QByteArray trimmed = raw.trimmed();
            if (!trimmed.isEmpty())
                qCDebug(lcKerfXpert).noquote() << QString::fromLatin1(trimmed);
            return true;
        }
    }
}

bool SerialPortProber::ProbeSerialPort(const QString &portName, SerialProbeKind kind,
                                       int progressValue)
{
    if (control.Cancelled())
        return false;
    auto make = [&](bool dtr, bool flow, int baud) -> SerialPtr {
        std::unique_ptr<Connection> c(control.Create(0, true));
        auto *serial = qobject_cast<Connection_Serial *>(c.get());
        if (!serial)
            return nullptr;
        // Ownership moves once the cast has succeeded. For any other connection type c still
        // deletes the object and the probe ends with false. From here on SerialPtr closes the port
        // before deleting.
        c.release();
        SerialPtr owned(serial);
        serial->SetPortOrIds(portName);
        serial->SetHardwareFlow(flow);
        serial->SetDTREnable(dtr);
        serial->SetBaudRate(baud);
        return owned;
    };
    // Tries for up to 1500 ms in waits of 30 ms and gives up early when the port reports a
    // failure. The final IsOpen() catches an open that completed just after the last wait.
    auto openAndWait = [&](Connection_Serial *c) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 1500 && !control.Cancelled()) {
            if (c->OpenAndWait(30))
                return true;
            if (c->PortFailed())
                break;
        }
        return c->IsOpen();
    };
    auto logAttempt = [&](int baud, bool dtr) {
        if (baud == 230400)
            qCDebug(lcKerfXpert).noquote() << "attempting connection... 230400,"
                               << (kind == ProbeKindGerbilSTM ? "Gerbil" : "XTool")
                               << "DTR setting:" << dtr;
        else
            qCDebug(lcKerfXpert).noquote() << "attempting connection... 115200, DTR setting:" << dtr;
    };

    bool dtr = DtrFor(kind);
    const int baud = BaudRateFor(kind);
    SerialPtr connection = make(dtr, HardwareFlowFor(kind), baud);
    if (!connection)
        return false;
    logAttempt(baud, dtr);
    bool open = openAndWait(connection.get());
    if (!open && !control.Cancelled() && (kind == ProbeKindUnknown || kind == ProbeKindCH340)) {
        // The first connection must be gone before the same port is opened again. dtr is updated
        // too, because the dialogue records it in the device found.
        connection.reset();
        QThread::msleep(50);
        dtr = true;
        connection = make(true, false, 115200);
        if (!connection)
            return false;
        logAttempt(115200, true);
        open = openAndWait(connection.get());
    }

    bool result = false;
    if (open && !control.Cancelled()) {
        qCDebug(lcKerfXpert).noquote() << "opener";
        QElapsedTimer clock;
        clock.start();
        bool identified = false;
        QByteArray raw;
        // The clock is checked before each read, and a read may itself last 2000 ms: a line at 1.9
        // s lets the next wait run to about 3.9 s. A silent port ends the loop after one timeout.
        while (clock.elapsed() < 2000 && ReadLine(connection.get(), raw, 2000)) {
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            int major = 0, minor = 0;
            // A greeting outranks the suspected kind: a port opened as Smoothie that answers "Grbl
            // 1.1f" goes to the GRBL dialogue. Other lines are skipped and the listening goes on.
            if (line == "Smoothie") {
                control.SetProgress(progressValue);
                ProbeSmoothie(connection.get(), portName, result);
            } else if (line.startsWith("Grbl ")) {
                VersionDigits(line, 5, 7, major, minor);
                control.SetProgress(progressValue);
                ProbeGrblDevice(connection.get(), major, minor, portName, ProbeKindCH340, dtr, result);
            } else if (line.startsWith("GrblHAL ")) {
                // The longer tag moves the digits: in "GrblHAL 1.1f" they stand at 8 and 10.
                VersionDigits(line, 8, 10, major, minor);
                control.SetProgress(progressValue);
                ProbeGrblDevice(connection.get(), major, minor, portName, ProbeKindCH340, dtr, result);
            } else if (line.startsWith("iVorta")) {
                control.SetProgress(progressValue);
                ProbeGrblDevice(connection.get(), 1, 1, portName, ProbeKindIVorta, dtr, result);
            } else if (line.endsWith("ok:512")) {
                control.SetProgress(progressValue);
                ProbeGrblDevice(connection.get(), 1, 1, portName, ProbeKindXTool, dtr, result);
            } else {
                continue;
            }
            identified = true;
            break;
        }
        // Without a greeting the suspected kind decides. iVorta and xTool start as version 1.1;
        // the others start as 0.0, which counts as old firmware until the "$i" reply says
        // otherwise.
        if (!identified && !control.Cancelled()) {
            control.SetProgress(progressValue);
            switch (kind) {
            case ProbeKindSmoothie:
                ProbeSmoothie(connection.get(), portName, result);
                break;
            case ProbeKindIVorta:
            case ProbeKindXTool:
                ProbeGrblDevice(connection.get(), 1, 1, portName, kind, dtr, result);
                break;
            default:
                ProbeGrblDevice(connection.get(), 0, 0, portName, kind, dtr, result);
                break;
            }
        }
        // Whatever is still coming is dropped, for at most two seconds.
        QElapsedTimer drain;
        drain.start();
        QByteArray rest;
        while (drain.elapsed() < 2000 && connection->ReadAll(rest))
            rest.clear();
    }
    // The deleter closes the port here, so it is already released when the pause starts and the
    // caller moves on.
    connection.reset();
    QThread::msleep(50);
    return result;
}

// Collects the identity, the buffer sizes and the "$$" settings, and builds the device at the end
// from what was gathered. Any early return leaves the list untouched. result is set to true on
// success and never to false, so the caller must pass it in as false.
void SerialPortProber::ProbeGrblDevice(Connection_Serial *connection, int major, int minor,
                                       const QString &portName, SerialProbeKind kind, bool dtr,
                                       bool &result)
{
    // Starts from the major digit alone. The replies below can clear it but never set it.
    bool oldFirmware = major < 1;
    int blocks = 0, rxSize = 0;
    int reportedBlocks = 0; // the planner's blocks as the controller told them
    QString model;
    bool mksBoard = false, iVorta = false, xTool = false, recognised = false;
    QMap<int, float> settings;
    QByteArray raw;

    if (kind == ProbeKindXTool) {
        qCDebug(lcKerfXpert).noquote() << "XTool M100 response";
        Write(connection, "M17\nM100\n");
        if (!control.Pause(50))
            return;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 700 && !control.Cancelled()) {
            if (!ReadLine(connection, raw, 200))
                continue;
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            // Printable text is enough to carry on, but not to be listed: without the model line
            // below, blocks stays 0 and xTool false, and the check before the device is built
            // turns the port down.
            if (AllPrintable(raw))
                recognised = true;
            if (line.startsWith("M100 xTool")) {
                // "M100 xTool D1Pro" gives "xTool D1Pro", the form that XToolKeys compares with.
                model = QString::fromLatin1(line.mid(5)).trimmed();
                model.remove(QLatin1Char('"'));
                blocks = 32;
                rxSize = 512;
                xTool = recognised = true;
            }
        }
        Write(connection, "$i\r\n");
        if (!control.Pause(50))
            return;
        // Reads the "$i" reply away until 200 ms pass in silence, so that it does not mix with the
        // "$$" reply.
        while (ReadLine(connection, raw, 200)) {
        }
        if (!recognised || control.Cancelled())
            return;
    } else {
        // An empty line asks for a plain "ok". What follows that "ok" is read away, so the "$i"
        // loop starts on its own reply.
        Write(connection, "\n");
        qCDebug(lcKerfXpert).noquote() << "Wait for initial response...";
        QElapsedTimer clock;
        clock.start();
        bool heard = false;
        while (clock.elapsed() < 1000 && ReadLine(connection, raw, ReplyWait(clock, 1000, heard))) {
            heard = true;
            if (raw.trimmed() == "ok") {
                while (ReadLine(connection, raw, 200)) {
                }
                break;
            }
        }
        if (control.Cancelled())
            return;
        qCDebug(lcKerfXpert).noquote() << "$i response";
        Write(connection, "$i\n");
        if (!control.Pause(50))
            return;
        clock.restart();
        heard = false;
        while (clock.elapsed() < 1000 && ReadLine(connection, raw, ReplyWait(clock, 1000, heard))) {
            heard = true;
            const QByteArray line = raw.trimmed();
            if (line.isEmpty())
                continue;
            if (AllPrintable(raw))
                recognised = true;
            if (line.startsWith("[OPT:")) {
                recognised = true;
                // "[OPT:V,15,128]" becomes "V,15,128", giving 15 blocks and a receive size of 128.
                // Text that is no number, or one out of range, becomes 0, which the final check
                // treats as not reported.
                QByteArray body = line.mid(5);
                body.chop(1);
                const QList<QByteArray> parts = body.split(',');
                if (parts.size() > 2) {
                    const int b = parts[1].trimmed().toInt();
                    const int r = parts[2].trimmed().toInt();
                    blocks = b > 0 && b <= 100000 ? b : 0;
                    reportedBlocks = blocks;
                    rxSize = r > 0 && r <= 10000000 ? r : 0;
                }
            } else if (line.startsWith("[VER:")) {
                recognised = true;
                VersionDigits(line, 5, 7, major, minor);
                // In "[VER:1.1f" the letter stands at 8. A controller that began as old stays so
                // with 1.1e and is cleared from 1.1f on; a missing letter reads as '\0' and clears
                // nothing.
                const char letter = line.size() > 8 ? line.at(8) : '\0';
                kind = ProbeKindCH340;
                if (major > 1 || (major == 1 && minor > 1)
                    || (major == 1 && minor == 1 && letter >= 'f' && letter <= 'z'))
                    oldFirmware = false;
            } else if (line.startsWith("[MODEL:")) {
                const QString text = BracketText(line);
                // Longer names come first: "Ortur Laser Master 2 Pro" also starts with "Ortur
                // Laser Master 2" and would otherwise be taken for it.
                if (text.startsWith(QLatin1String("Ortur Laser Master 3")))
                    model = QStringLiteral("Ortur LM3");
                else if (text.startsWith(QLatin1String("Ortur Laser Master 2 Pro")))
                    model = QStringLiteral("Ortur LM2 Pro");
                else if (text.startsWith(QLatin1String("Ortur Laser Master 2")))
                    model = QStringLiteral("Ortur LM2");
                else if (text.startsWith(QLatin1String("Ortur Aufero")))
                    model = QStringLiteral("Ortur Aufero");
                else if (text.startsWith(QLatin1String("Ortur")))
                    model = QStringLiteral("Ortur");
            } else if (line.startsWith("[BUILD:")) {
                if (BracketText(line).startsWith(QLatin1String("Ortur")))
                    model = QStringLiteral("Ortur");
            } else if (line.startsWith("[MSG:Using machine:")) {
                // The search starts at 19, the length of the "[MSG:Using machine:" prefix.
                if (line.indexOf("MKS DLC32", 19) >= 0) {
                    mksBoard = true;
                    oldFirmware = false;
                }
            } else if (line.startsWith("Grbl-iVorta")) {
                kind = ProbeKindIVorta;
                iVorta = true;
            }
        }
        if (!recognised || control.Cancelled())
            return;
        // Asked when no reply so far has named the board; the answers are searched for a
        // "Grbl-iVorta" line.
        if (model.isEmpty() && !iVorta && !mksBoard) {
            // "$c" twice: check mode on and off again.
            Write(connection, "$c\n");
            if (!control.Pause(50))
                return;
            Write(connection, "$c\n");
            if (!control.Pause(50))
                return;
            clock.restart();
            while (clock.elapsed() < 1500 && ReadLine(connection, raw, 200)) {
                if (raw.trimmed().startsWith("Grbl-iVorta")) {
                    kind = ProbeKindIVorta;
                    iVorta = true;
                }
            }
        }
        // A [VER:] line that came after the iVorta line has put kind back to CH340; the flag
        // restores it.
        if (iVorta)
            kind = ProbeKindIVorta;
    }

    // Fixed sizes replace whatever [OPT:] gave for this board. reportedBlocks keeps the
    // controller's own figure.
    if (major == 1 && minor == 1 && mksBoard) {
        blocks = 32;
        rxSize = 128;
    }
    if (!control.Pause(100))
        return;
    qCDebug(lcKerfXpert).noquote() << "$$ response";
    Write(connection, "$$\n");
    if (!control.Pause(50))
        return;
    QElapsedTimer clock;
    clock.start();
    // Lets the reply gather for a full second. The clock is not restarted, so the reading below
    // has about one second left of its 2000 ms.
    if (!control.Pause(int(qMax<qint64>(0, 1000 - clock.elapsed()))))
        return;
    while (clock.elapsed() < 2000 && ReadLine(connection, raw, 200)) {
        const QByteArray line = raw.trimmed();
        // An xTool's "ok" does not end the loop, so settings that arrive after it are still taken.
        // If a key comes twice, the later value wins.
        if (!xTool && line == "ok")
            break;
        int key = 0;
        float value = 0.0f;
        if (ParseSettingLine(line, key, value))
            settings[key] = value;
    }
    if (control.Cancelled())
        return;

    // Each setting that is missing or out of range gets a stand-alone default, so a controller
    // that answers "$$" with nothing can still be listed. Homing then counts as on.
    const int statusMask = int(SettingOr(settings, 10, 0.0f, 0.0f, 65535.0f));
    const bool homing = SettingOr(settings, 22, 1.0f, -1.0e9f, 1.0e9f) != 0.0f;
    const int spindleMax = int(SettingOr(settings, 30, 255.0f, 0.0f, 1.0e6f));
    // A missing value becomes -1, which keeps it apart from a reported 0 or 1.
    const int laserMode = int(SettingOr(settings, 32, -1.0f, -1.0f, 1.0f));
    const float rateX = SettingOr(settings, 110, 12000.0f, 1.0e-3f, 1.0e7f);
    const float rateY = SettingOr(settings, 111, 12000.0f, 1.0e-3f, 1.0e7f);
    const float width = SettingOr(settings, 130, xTool ? 432.0f : 10.0f, 1.0e-3f, MaxDiscoveredBedSize);
    const float height = SettingOr(settings, 131, xTool ? 406.0f : 10.0f, 1.0e-3f, MaxDiscoveredBedSize);

    // Old firmware passes without buffer sizes and an xTool by its model line; any other
    // controller must have both sizes, such as 15 and 128.
    if (!recognised || !(oldFirmware || (blocks > 0 && rxSize > 0) || xTool))
        return;

    DiscoveredDevice d;
    d.Port = portName;
    d.Width = width;
    d.Height = height;
    d.SpindleMax = spindleMax;
    d.StatusMask = statusMask;
    d.LaserMode = laserMode;
    d.BaudRate = 115200;
    d.ConnectionType = 0;
    d.EnableDTR = dtr;
    d.HomeOnStartup = homing;
    // One axis at or below 12000 is enough: 20000 and 6000 give true, 20000 and 15000 give false.
    // Missing rates default to 12000 and so give true.
    d.PerMinuteSpeeds = rateX <= 12000.0f || rateY <= 12000.0f;
    // Old firmware is tested first and so wins over the kind. The branches below may overwrite the
    // baud rate, DTR, homing and speed values set above.
    if (oldFirmware) {
        d.Name = QStringLiteral("GRBL-M3 (1.1e or earlier)");
    } else if (kind == ProbeKindXTool) {
        d.Name = QStringLiteral("GRBL");
        d.DisplayName = CleanDeviceText(model);
        d.HomeOnStartup = d.EnableDTR = d.PerMinuteSpeeds = true;
        d.BaudRate = 230400;
        // Uses the cleaned name, so the model comparison sees the same text as the device entry.
        d.ProfileJson = XToolKeys(d.DisplayName);
    } else if (kind == ProbeKindGerbilSTM) {
        d.Name = QStringLiteral("Gerbil-STM");
        d.BaudRate = 0;
    } else if (kind == ProbeKindIVorta) {
        d.Name = QStringLiteral("iVorta");
        d.HomeOnStartup = true;
        d.BaudRate = 0;
    } else {
        if (!model.isEmpty()) {
            d.DisplayName = model;
            if (model.startsWith(QLatin1String("Ortur"))) {
                d.HomeOnStartup = d.PerMinuteSpeeds = true;
                d.ProfileJson = OrturKeys();
            }
        }
        // The receive size picks the name: 128 gives "GRBL", 512 or more gives "GRBL-LPC".
        if (rxSize >= 512) {
            d.Name = QStringLiteral("GRBL-LPC");
            d.BaudRate = 0;
        } else {
            d.Name = QStringLiteral("GRBL");
        }
    }
    const float accelX = SettingOr(settings, 120, -1.0f, 1.0e-3f, 1.0e8f);
    const float accelY = SettingOr(settings, 121, -1.0f, 1.0e-3f, 1.0e8f);
    // The fallback of -1 marks a missing value. Both axes are needed; with just one, the
    // accelerations keep the defaults of DiscoveredDevice.
    if (accelX > 0.0f && accelY > 0.0f) {
        d.Motion.maxAccelX = d.Motion.scanAccelX = accelX;
        d.Motion.maxAccelY = d.Motion.scanAccelY = accelY;
    }
    // The settings are per minute, the motion values per second: 12000 and 6000 give 200 and 100,
    // and a rapid speed of 150.
    d.Motion.maxSpeedX = rateX / 60.0f;
    d.Motion.maxSpeedY = rateY / 60.0f;
    d.Motion.rapidSpeed = (d.Motion.maxSpeedX + d.Motion.maxSpeedY) / 2.0f;
    // The figure from [OPT:], or 0; the fixed 32 of the xTool and MKS cases does not reach it.
    d.Motion.plannerBlocks = reportedBlocks;
    if (d.DisplayName.isEmpty())
        d.DisplayName = d.Name;
    CleanDiscoveredDevice(d);
    found.append(d);
    result = true;
}

// Reads the bed size from the controller's config file. The caller has already chosen the kind, so
// a device is added even when no size line arrives, and the bed then stays 10 by 10.
void SerialPortProber::ProbeSmoothie(Connection_Serial *connection, const QString &portName,
                                     bool &result)
{
    if (!control.Pause(50))
        return;
    qCDebug(lcKerfXpert).noquote() << "cat sd/config.txt response";
    Write(connection, "cat sd/config.txt");
    Write(connection, "\n");
    if (!control.Pause(50))
        return;
    QElapsedTimer clock;
    clock.start();
    float width = 10.0f, height = 10.0f;
    QByteArray raw;
    // Ends after 100 ms of silence, or at the first check after three seconds.
    while (clock.elapsed() < 3000 && ReadLine(connection, raw, 100)) {
        QByteArray line = raw;
        // Cutting the comment first empties a line such as "#alpha_max 300", so a disabled setting
        // is not taken.
        const int hash = line.indexOf('#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        line.replace('\t', ' ');
        // The blank after the name keeps out longer keys that merely begin with it. Tabs were
        // turned into blanks just above for this test and for the split.
        const bool isWidth = line.startsWith("alpha_max ");
        if (!isWidth && !line.startsWith("beta_max "))
            continue;
        QList<QByteArray> pieces;
        // A run of blanks splits into empty pieces, which are dropped: "alpha_max   300" leaves
        // "alpha_max" and "300".
        for (const QByteArray &piece : line.split(' '))
            if (pieces.isEmpty() || !piece.isEmpty())
                pieces.append(piece);
        if (pieces.size() != 2)
            continue;
        bool ok = false;
        const float value = pieces[1].toFloat(&ok);
        // An unusable size is passed over and the earlier value stays; of several usable lines for
        // one axis the last wins.
        if (!ok || !IsUsableBedSize(value))
            continue;
        (isWidth ? width : height) = value;
    }
    if (control.Cancelled())
        return;
    DiscoveredDevice d;
    d.Name = d.DisplayName = QStringLiteral("Smoothieware");
    d.Port = portName;
    d.Width = width;
    d.Height = height;
    d.ConnectionType = 0;
    d.BaudRate = 0;
    CleanDiscoveredDevice(d);
    found.append(d);
    result = true;
}
