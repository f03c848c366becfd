#include "core/platform/LogHandler.h"

#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"

#include <QTime>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<QtMessageHandler> g_previous{nullptr}; // the handler replaced by ours

QString TimeOfDay()
{
    const QTime t = QTime::currentTime();
    return QString::asprintf("%02d:%02d:%02d.%03d", t.hour(), t.minute(), t.second(), t.msec());
}

} // namespace

char LogTypeLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return 'D';
    case QtWarningMsg: return 'W';
    case QtCriticalMsg: return 'C';
    case QtFatalMsg: return 'F';
    case QtInfoMsg: return 'I';
    }
    return '?';
}

QByteArray FormatLogLine(const QString &timeOfDay, QtMsgType type,
                         const QMessageLogContext &context, const QString &message)
{
    const QByteArray time = timeOfDay.toLocal8Bit();
    const QByteArray text = message.toLocal8Bit();
    if (context.file)
        return QByteArray(time + "  " + LogTypeLetter(type) + ": " + text + " (" + context.file
                          + ':' + QByteArray::number(context.line) + ")\n");
    return QByteArray(time + "  " + LogTypeLetter(type) + ": " + text + '\n');
}

void KxMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (DebugLogging)
        // Warnings and worse reach the disk at once; the main window flushes the rest often.
        AppendToDebugLog(FormatLogLine(TimeOfDay(), type, context, message), type != QtDebugMsg && type != QtInfoMsg);

    // Debug and info lines belong to the log alone; warnings and worse are passed on.
    const QtMessageHandler previous = g_previous.load();
    if (previous && type != QtDebugMsg && type != QtInfoMsg)
        previous(type, context, message);
    if (type == QtFatalMsg)
        std::abort();
}

QtMessageHandler InstallLogHandler()
{
    QtMessageHandler previous = qInstallMessageHandler(KxMessageHandler);
    if (previous != KxMessageHandler)
        g_previous.store(previous);
    return previous;
}
