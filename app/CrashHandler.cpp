#include "app/CrashHandler.h"

#include "core/platform/Folders.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <atomic>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

const char kHeader[] = "Crash Log Stack Trace for KerfXpert v1.6.03:\n\n ";
const size_t kTextSize = 64 * 1024;

const char kLogName[] = "/KerfXpert_Crash_Log.txt";

// The log's place, and the settings folder's when that can't be opened at the crash.
char gPath[4096];
char gFallbackPath[4096];
// The program itself, started again to show the crash message: a signal handler can't
// run widgets, a new process can.
char gProgram[4096];
char gReportOption[] = "--crash-report";
char gNoLog[] = "";
char *gReportArgs[] = {gProgram, gReportOption, gPath, nullptr};
// Two buffers: the handler reads the one published last, the GUI thread fills the other.
char gText[2][kTextSize];
size_t gTextLength[2];
std::atomic<int> gPublished{0};
QByteArray gUndo = "\n\nUndo Stack:\n\n\nRedo Stack:\n";
QByteArray gSupport;

void Publish()
{
    const int next = 1 - gPublished.load();
    const QByteArray text = gUndo + (gSupport.isEmpty() ? QByteArray() : "\n\nSupport Data:\n" + gSupport + "\n\n");
    const size_t n = std::min(size_t(text.size()), kTextSize);
    std::memcpy(gText[next], text.constData(), n);
    gTextLength[next] = n;
    gPublished.store(next);
}

void WriteAll(int fd, const char *data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0)
            return;
        data += n;
        length -= size_t(n);
    }
}

// Shows the crash message in a new copy of the program. The crashed one does not wait for
// it: its grabs of pointer and keyboard end with it, so the box can take the click.
// Only async-signal-safe calls: _Fork, sigprocmask, close_range or close, execve, _exit.
void ShowMessageOfCrash(char *logWritten)
{
    if (!gProgram[0])
        return;
    gReportArgs[2] = logWritten ? logWritten : gNoLog;
    if (_Fork() != 0)
        return;
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr); // the crash signal is blocked in here
    // Nothing of the crashed copy lives on in the message's: not its lock, not its ports.
    if (::close_range(3, ~0U, 0) != 0)
        for (int fd = 3; fd < 4096; ++fd)
            ::close(fd);
    ::execve(gProgram, gReportArgs, environ);
    ::_exit(127);
}

int OpenLog(const char *path)
{
    return path[0] ? ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
}

void OnCrash(int signal)
{
    char *written = gPath;
    int fd = OpenLog(gPath);
    if (fd < 0) {
        written = gFallbackPath;
        fd = OpenLog(gFallbackPath);
    }
    if (fd >= 0) {
        WriteAll(fd, kHeader, sizeof kHeader - 1);
        void *frames[16];
        const int count = backtrace(frames, 16);
        backtrace_symbols_fd(frames, count, fd);
        const int i = gPublished.load();
        WriteAll(fd, gText[i], gTextLength[i]);
        ::fsync(fd);
        ::close(fd);
    }
    static const char kNote[] = "KerfXpert has crashed and a crash log has been written to\n";
    if (fd >= 0) {
        WriteAll(2, kNote, sizeof kNote - 1);
        WriteAll(2, written, std::strlen(written));
        WriteAll(2, "\n", 1);
    }
    ShowMessageOfCrash(fd >= 0 ? written : nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

QString DesktopCrashLogPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1String(kLogName);
}

QString FallbackCrashLogPath()
{
    return SettingsFolder() + QLatin1String(kLogName);
}

QString CrashLogPath()
{
    return QFileInfo(QFileInfo(DesktopCrashLogPath()).absolutePath()).isDir() ? DesktopCrashLogPath()
                                                                              : FallbackCrashLogPath();
}

namespace {

void CopyPath(char (&buffer)[4096], const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(buffer, 0, sizeof buffer);
    if (size_t(bytes.size()) < sizeof buffer)
        std::memcpy(buffer, bytes.constData(), size_t(bytes.size()));
}

} // namespace

void InstallCrashHandler(const QString &logPath)
{
    CopyPath(gPath, logPath);
    // The settings folder is made now: a crash can't make folders.
    QDir().mkpath(SettingsFolder());
    CopyPath(gFallbackPath, FallbackCrashLogPath() == logPath ? QString() : FallbackCrashLogPath());
    Publish();
    std::memset(gProgram, 0, sizeof gProgram);
    const ssize_t n = ::readlink("/proc/self/exe", gProgram, sizeof gProgram - 1);
    if (n <= 0 || size_t(n) >= sizeof gProgram - 1)
        gProgram[0] = 0;
    // backtrace loads its library on first use; do that now, not in the handler.
    void *frames[2];
    backtrace(frames, 2);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(s, OnCrash);
}

void SetCrashUndoText(const QByteArray &text)
{
    gUndo = text;
    Publish();
}

void SetCrashSupportData(const QByteArray &text)
{
    gSupport = text;
    Publish();
}

QByteArray CrashUndoText(const UndoStack &stack)
{
    QByteArray text = "\n\nUndo Stack:\n";
    for (const MinNode *n = stack.undoList.head; n; n = n->next)
        text += "\n" + static_cast<const UndoNode *>(n)->Name().toLocal8Bit();
    text += "\n\nRedo Stack:\n";
    for (const MinNode *n = stack.redoList.head; n; n = n->next)
        text += "\n" + static_cast<const UndoNode *>(n)->Name().toLocal8Bit();
    return text;
}

QByteArray CrashLogStackTrace(const QByteArray &log)
{
    const QByteArray header(kHeader, int(sizeof kHeader - 1));
    if (!log.startsWith(header))
        return QByteArray();
    const int end = log.indexOf("\n\nUndo Stack:\n", header.size());
    return log.mid(header.size(), end < 0 ? -1 : end - header.size());
}
