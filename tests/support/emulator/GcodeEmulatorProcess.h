#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace kxtest {

// The G-code controller emulator running as a child process on a pseudo-terminal of its
// own; port() is the path a connection opens. Stopped when the object goes.
class GcodeEmulatorProcess
{
public:
    explicit GcodeEmulatorProcess(const QString &dialect = QStringLiteral("grbl"),
                                  const QStringList &extra = {})
    {
        logPath = dir.path() + QStringLiteral("/emulator.log");
        QStringList args{QStringLiteral("--dialect"), dialect, QStringLiteral("--log"), logPath};
        args += extra;
        process.start(QStringLiteral(KX_GCODE_EMULATOR), args);
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000))
            portPath = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~GcodeEmulatorProcess()
    {
        process.kill();
        process.waitForFinished(2000);
    }
    GcodeEmulatorProcess(const GcodeEmulatorProcess &) = delete;
    GcodeEmulatorProcess &operator=(const GcodeEmulatorProcess &) = delete;

    QString port() const { return portPath; }
    // The lines the emulator logged so far: "L <line> | X.. Y.. laser=on|off"
    // (with "--log-z 1": "| X.. Y.. Z.. H.. laser=..") for every
    // executed line, and "OVERFLOW", "ALARM ...", "RESET laser=off", "UNLOCK", "VANISH", "HOLD"
    // (a feed hold byte came), "CLIENT GONE", "SET <line>" (a setting written), "STORE" (M500),
    // "STATE <word>" and "FREEZE" (--state-on).
    QStringList LogLines() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The log lines that start with prefix.
    QStringList LogLines(const char *prefix) const
    {
        QStringList out;
        for (const QString &l : LogLines())
            if (l.startsWith(QLatin1String(prefix)))
                out.append(l);
        return out;
    }

private:
    QTemporaryDir dir;
    QString logPath;
    QString portPath;
    QProcess process;
};

} // namespace kxtest
