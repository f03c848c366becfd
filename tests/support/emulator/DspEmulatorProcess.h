#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace kxtest {

// The last entry of a list read back from a run, or an empty one: a test whose emulator heard
// nothing fails on the value instead of reading past the end.
template <class List>
typename List::value_type LastOf(const List &list)
{
    return list.isEmpty() ? typename List::value_type() : list.last();
}

// The DSP controller emulator as a child process; Target() is the free UDP port it took
// (Port()) or the pseudo-terminal a connection opens. Stopped when the object goes.
class DspEmulatorProcess
{
public:
    DspEmulatorProcess(const QString &family, quint8 key, const QStringList &extra = {})
    {
        logPath = dir.path() + QStringLiteral("/dsp.log");
        QStringList args{QStringLiteral("--family"), family, QStringLiteral("--key"),
                         QString::number(key, 16), QStringLiteral("--log"), logPath};
        args += extra;
        process.start(QStringLiteral(KX_DSP_EMULATOR), args);
        if (process.waitForStarted(5000) && process.waitForReadyRead(5000)) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            if (line.startsWith(QLatin1String("READY ")))
                target = line.mid(6);
        }
    }
    ~DspEmulatorProcess()
    {
        process.kill();
        process.waitForFinished(2000);
    }
    DspEmulatorProcess(const DspEmulatorProcess &) = delete;
    DspEmulatorProcess &operator=(const DspEmulatorProcess &) = delete;

    bool Ready() const { return !target.isEmpty(); }
    QString Target() const { return target; }
    quint16 Port() const { return quint16(target.toUInt()); }
    // Everything logged so far, one entry a line (see DspEmulator.cpp).
    QStringList LogLines() const
    {
        QFile f(logPath);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The plain command bytes of every packet received, in order.
    QList<QByteArray> Commands() const
    {
        QList<QByteArray> out;
        for (const QString &line : LogLines())
            if (line.startsWith(QLatin1String("CMD ")))
                out.append(QByteArray::fromHex(line.mid(4).remove(QLatin1Char(' ')).toLatin1()));
        return out;
    }

private:
    QTemporaryDir dir;
    QString logPath;
    QString target;
    QProcess process;
};

} // namespace kxtest
