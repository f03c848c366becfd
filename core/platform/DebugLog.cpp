/*
 * Keeps one append-mode log file and switches it on and off. The stream pointer is changed,
 * written and flushed under one mutex, while the DebugLogging flag decides whether appends are
 * accepted.
 */
#include "core/platform/DebugLog.h"

#include "core/base/GlobalFlags.h"
#include "core/platform/Folders.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>

namespace {

const QString kProductName = QStringLiteral("KerfXpert");

// Guards the stream for the writers and for closing; zero-initialised, usable before main.
QBasicMutex g_logMutex;
FILE *g_logFile = nullptr;

QString ProductVersionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? kProductName : kProductName + QLatin1Char(' ') + version;
}

} // namespace

QString DebugLogPath()
{
    return DocumentsFolder() + QStringLiteral("/%1Log.txt").arg(kProductName);
}

FILE *DebugLogFile()
{
    QMutexLocker lock(&g_logMutex);
    return g_logFile;
}

void SetDebugLog(bool on)
{
    if (on) {
        {
            // The lock ends with this block, before the first line is logged. The mutex is not
            // recursive, so a message handler that calls AppendToDebugLog would otherwise
            // deadlock.
            QMutexLocker lock(&g_logMutex);
            if (!g_logFile) {
                const QString path = DebugLogPath();
                QDir().mkpath(QFileInfo(path).absolutePath());
                // The file system's own encoding, so any path opens.
                g_logFile = std::fopen(QFile::encodeName(path).constData(), "a");
                if (!g_logFile)
                    return;
            }
            // Set only once a file is open; a failed open returns above without touching the flag.
            DebugLogging = true;
        }
        qCDebug(lcKerfXpert).noquote() << ProductVersionText() + QLatin1Char(' ')
                                  + QDate::currentDate().toString(Qt::TextDate);
        return;
    }
    // Cleared before the wait, so that new appends are turned away while the file is still open.
    DebugLogging = false;
    QThread::msleep(200);
    QMutexLocker lock(&g_logMutex);
    if (g_logFile) {
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
}

bool AppendToDebugLog(const QByteArray &text, bool flush)
{
    QMutexLocker lock(&g_logMutex);
    if (!DebugLogging || !g_logFile)
        return false;
    // True only when the whole text was taken; a short write gives false. Empty text counts as
    // success.
    const bool ok = std::fwrite(text.constData(), 1, size_t(text.size()), g_logFile)
        == size_t(text.size());
    if (flush)
        std::fflush(g_logFile);
    return ok;
}

void FlushDebugLog()
{
    QMutexLocker lock(&g_logMutex);
    if (g_logFile)
        std::fflush(g_logFile);
}
