#include "core/platform/ExternalFileDialogProgram.h"

#include "core/base/GlobalFlags.h"
#include "core/platform/Folders.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kStartTimeoutMs = 30000;
constexpr int kWaitSliceMs = 20;
// More than any list of chosen paths; a bigger answer is not one.
constexpr qint64 kMaxAnswerBytes = 1 << 20;

QString g_programPath;

void DebugLine(const QString &text)
{
    qCDebug(lcKerfXpert).noquote() << text;
}

// Writes the request into a new file of its own; empty on failure.
QString WriteExchangeFile(const QByteArray &request)
{
    QTemporaryFile file(FileDialogExchangeFolder() + QStringLiteral("/KerfXpertFileDialog_XXXXXX.txt"));
    file.setAutoRemove(false);
    if (!file.open()) // O_EXCL, owner read and write only
        return QString();
    const QString path = file.fileName();
    const bool written = file.write(request) == request.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

// The answer file, when it is still the plain file of ours that was handed over.
bool ReadAnswer(const QString &path, QByteArray &bytes)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        st.st_size > kMaxAnswerBytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.read(kMaxAnswerBytes + 1);
    return bytes.size() <= kMaxAnswerBytes;
}

QString ErrorName(QProcess::ProcessError error)
{
    return QString::fromLatin1(QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error));
}

} // namespace

QString FileDialogProgramPath()
{
    if (!g_programPath.isEmpty())
        return g_programPath;
    return ApplicationFolder() + QStringLiteral("/KXFileDialog");
}

void SetFileDialogProgramPath(const QString &path)
{
    g_programPath = path;
}

int FileDialogExitCode(int rawExitCode)
{
    return rawExitCode > 127 && rawExitCode <= 255 ? rawExitCode - 256 : rawExitCode;
}

QString FileDialogExchangeFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (!runtime.isEmpty() && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return QFile::decodeName(runtime);
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

ExternalFileDialogResult RunExternalFileDialog(const QString &program, const FileDialogRequest &request)
{
    ExternalFileDialogResult result;
    result.filterIndex = request.filterIndex;

    if (!QFile::exists(program)) {
        DebugLine(QStringLiteral("KXFileDialog not found at ") + program);
        return result;
    }
    const QString exchange = WriteExchangeFile(request.ToText());
    if (exchange.isEmpty()) {
        DebugLine(QStringLiteral("KXFileDlg temporary file open failed"));
        return result;
    }

    QProcess process;
    process.setProgram(program);
    process.setArguments({exchange});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(kStartTimeoutMs)) {
        DebugLine(QStringLiteral("KXFileDlg process launch error ") + ErrorName(process.error()) +
                  QLatin1Char(' ') + process.errorString());
        QFile::remove(exchange);
        return result;
    }
    // The program may already have been reaped by the events processed between slices.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(kWaitSliceMs)) {
        if (process.error() != QProcess::Timedout)
            break;
        QCoreApplication::processEvents();
    }
    if (process.state() != QProcess::NotRunning || process.exitStatus() != QProcess::NormalExit) {
        DebugLine(QStringLiteral("KXFileDlg process launch error ") + ErrorName(process.error()) +
                  QLatin1Char(' ') + process.errorString());
        DebugLine(QStringLiteral("Args: ") + process.arguments().join(QLatin1Char(' ')));
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(kStartTimeoutMs);
        }
        QFile::remove(exchange);
        return result;
    }

    const int exitCode = FileDialogExitCode(process.exitCode());
    if (exitCode < 0) {
        QFile::remove(exchange);
        result.outcome = ExternalFileDialogResult::Cancelled;
        return result;
    }

    QByteArray bytes;
    const bool read = ReadAnswer(exchange, bytes);
    QFile::remove(exchange);
    if (!read) {
        DebugLine(QStringLiteral("KXFileDlg answer unreadable"));
        return result;
    }
    const FileDialogAnswer answer = ReadFileDialogAnswer(bytes, exitCode);
    result.filterIndex = answer.filterIndex;
    if (answer.outcome == FileDialogAnswer::Unanswered)
        return result;
    if (!FileDialogAnswerPlausible(answer.paths, request.mode)) {
        DebugLine(QStringLiteral("KXFileDlg answer rejected: ") + answer.paths.join(QLatin1Char('|')));
        result.filterIndex = request.filterIndex;
        return result;
    }
    result.outcome = ExternalFileDialogResult::Chosen;
    result.paths = answer.paths;
    return result;
}
