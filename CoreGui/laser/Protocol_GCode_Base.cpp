/*
 * Owns the life of the streaming thread and passes text to it for the G-code dialects. Each send
 * first claims the thread through ClaimHandOff and then publishes the text with HandOff; the
 * reverse order would overwrite text not yet taken. The claim, the pending mark and the
 * acknowledgement are flags shared with the thread, and the waiting senders poll them. State,
 * progress and pause are read from or written to the thread object directly, so the accessors
 * first check that a thread exists.
 */
#include "CoreGui/laser/Protocol_GCode_Base.h"

#include "core/document/SubLayer.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Protocol_GCode_Thread.h"
#include "core/base/CompactDecimal.h"
#include "core/device/DeviceProfile.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <climits>
#include <cmath>

Protocol_GCode_Base::Protocol_GCode_Base() = default;

Protocol_GCode_Base::~Protocol_GCode_Base()
{
    StopThread();
}

// Can be called repeatedly: the pointer is cleared at the end, so a derived destructor and the
// base one may both call it.
void Protocol_GCode_Base::StopThread()
{
    if (!thread)
        return;
    thread->stopRequested = true;
    // A thread that has not ended within a second is terminated; the second wait is needed because
    // a QThread must not be deleted while it still runs.
    if (!thread->wait(1000)) {
        thread->terminate();
        thread->wait();
    }
    delete thread;
    thread = nullptr;
}

// The thread is stopped before the pointer changes, so it does not run across the swap. Passing
// the current connection again leaves it running.
void Protocol_GCode_Base::ReplaceConnection(Connection *c)
{
    if (thread && c != connection)
        StopThread();
    connection = c;
}

QByteArray Protocol_GCode_Base::GetLaserCommand(bool, bool) { return QByteArray(); }
QByteArray Protocol_GCode_Base::GetAirAssistCommand(bool) { return QByteArray(); }

QByteArray Protocol_GCode_Base::GetLayerAirAssistCommand(const SubLayer &layer)
{
    return GetAirAssistCommand(layer.runBlower);
}
QByteArray Protocol_GCode_Base::GetConnectText()
{
    return IsXToolDevice() ? QByteArrayLiteral("M116\n") : QByteArrayLiteral("G0\n");
}

// Returns the value as rounded for the text rather than x, so a caller adding up relative steps
// can follow what was written. With a scale of 1000, 12.3456 comes back as 12.346.
float Protocol_GCode_Base::AppendNumber(float x, int decimals, QByteArray &out) const
{
    char text[40];
    int n = FormatCompactDecimal(text, x, decimals);
    if (compactNumbers)
        n = OmitLeadingZero(text, n);
    out.append(text, n);
    const double a = DecimalScale(decimals);
    return float(std::round(double(x) * a) / a);
}

void Protocol_GCode_Base::SetJogAxisMapping(bool swap, bool negative)
{
    swapXY = swap;
    negativeWorkspace = negative;
    // Swapped axes give 'Y' for X travel and 'X' for Y travel; unswapped ones keep their own
    // letters.
    xLetter = char('X' + (swap ? 1 : 0));
    yLetter = char('X' + (swap ? 0 : 1));
    workspaceSign = negative ? -1.0f : 1.0f;
}

bool Protocol_GCode_Base::GetTCPPort(quint16 &port)
{
    port = 23;
    if (profile) {
        float value = 0.0f;
        if (profile->GetFloat("NetworkPort", value))
            port = quint16(int(value));
    }
    return true;
}

float Protocol_GCode_Base::ZProbeOffset() const
{
    float value = 0.0f;
    return profile && profile->GetFloat("ZProbeOffset", value) ? value : 0.0f;
}

bool Protocol_GCode_Base::IsConnected() { return thread && thread->connected; }
bool Protocol_GCode_Base::IsBusy() { return thread && (thread->busy || thread->resetPending); }

// The tests run from least to most known: no open port, no connection yet, connected but silent,
// and only then the reported state. The final cast needs the thread's state numbers to match those
// of MachineState.
Protocol::MachineState Protocol_GCode_Base::GetMachineState()
{
    if (!thread || thread->state == Protocol_GCode_Thread::WaitForPort)
        return MachineState::Unknown;
    if (!thread->connected)
        return MachineState::NoReplyYet;
    if (!thread->answering)
        return MachineState::NotAnswering;
    return MachineState(int(thread->reportedState));
}
float Protocol_GCode_Base::GetProgress() { return thread ? float(thread->progress) : -1.0f; }
float Protocol_GCode_Base::GetElapsedSeconds() { return thread ? float(thread->elapsedSeconds) : -1.0f; }
float Protocol_GCode_Base::GetRemainingSeconds() { return thread ? float(thread->remainingSeconds) : -1.0f; }
bool Protocol_GCode_Base::IsPaused() { return thread && thread->paused; }

// False only when a thread exists but is streaming nothing; without a thread there is nothing to
// pause and the call succeeds.
bool Protocol_GCode_Base::Pause()
{
    if (!thread)
        return true;
    if (!thread->streaming)
        return false;
    thread->paused = true;
    return true;
}

bool Protocol_GCode_Base::Resume()
{
    if (thread)
        thread->paused = false;
    return true;
}

bool Protocol_GCode_Base::Stop()
{
    if (!thread)
        return true;
    // A job handed over but not yet started is stopped too: it ends before its first line.
    if (thread->streaming || (commandPending && commandIsJob)) {
        thread->abortRequested = true;
        return true;
    }
    QByteArray abort = GetAbortCommand();
    if (!abort.isEmpty()) {
        // The 0x18 reset character acts as a single byte, so it goes without a line end; any other
        // abort text is a line and needs one.
        if (abort.at(0) != '\x18')
            abort += '\n';
        SendCommandWithTimeout(abort, true);
    }
    return true;
}

QStringList Protocol_GCode_Base::GetJobFileExtensions()
{
    return {QStringLiteral("gc"), QStringLiteral("g"), QStringLiteral("gcode"),
            QStringLiteral("txt"), QStringLiteral("nc"), QStringLiteral("ngc")};
}

QString Protocol_GCode_Base::ControllerIdentification() const
{
    QMutexLocker lock(&idMutex);
    return controllerId;
}

// On success threadIdle stays false and the caller must follow with HandOff. It tries up to 11
// times, 100 ms apart, so it can block for about a second; watchConnection ends that early when
// the connection is lost.
bool Protocol_GCode_Base::ClaimHandOff(bool watchConnection)
{
    for (int i = 0;; ++i) {
        // Set afresh on each pass because a failed compare_exchange_strong overwrites it with the
        // value found.
        bool idle = true;
        if (threadIdle.compare_exchange_strong(idle, false)) {
            if (!commandPending)
                return true;
            threadIdle = true; // a hand-off is still waiting to be taken
        }
        if (i >= 10)
            return false;
        if (watchConnection && !IsConnectionReady())
            return false;
        QThread::msleep(100);
    }
}

void Protocol_GCode_Base::HandOff(const QByteArray &text, bool isJob, bool isRealJob)
{
    commandText = text;
    transferIsJob = isRealJob;
    commandIsJob = isJob;
    commandAcknowledged = false;
    commandPending = true; // published last: the thread reads the text after seeing it
}

// Returns the 1-based number of the first line that is too long, or -1; length is written only in
// the first case. Blank lines and lines starting with ';' are neither checked nor counted, and
// leading blanks do not add to the length.
int Protocol_GCode_Base::FindOverlongLine(const QByteArray &text, int &length)
{
    // Line by line, only the controller's own line limit applies.
    const int target = transferMode != 0 ? INT_MAX
                                         : thread ? int(thread->targetBufferSize) : targetBufferSize;
    const int limit = MaxLineLength();
    const char *p = text.constData();
    const int n = text.size();
    int lineNo = 0;
    for (int i = 0; i < n;) {
        int end = i;
        while (end < n && p[end] != '\n' && p[end] != '\r')
            ++end;
        int start = i;
        while (start < end && (p[start] == ' ' || p[start] == '\t'))
            ++start;
        const int len = end - start;
        if (len > 0 && p[start] != ';') {
            ++lineNo;
            // The buffer must hold the line and its line end with room to spare: for a target of
            // 128, 126 characters pass and 127 do not. The line limit is inclusive, so a limit of
            // 80 accepts 80 characters.
            if (len + 1 >= target || (limit > 0 && len > limit)) {
                length = len;
                return lineNo;
            }
        }
        i = end + 1;
    }
    return -1;
}

// Returns 0 once the text is handed over and 2 for every refusal; 0 does not mean that the
// controller has run it.
int Protocol_GCode_Base::SendJob(const QByteArray &bytes, bool, bool command)
{
    if (IsBusy())
        return 2;
    QString why;
    const MachineState machine = GetMachineState();
    // A controller that never answered takes nothing; one that cannot run a job now is not
    // handed one (a machine command, such as an unlock macro, still goes).
    if (JobRefusal(machine, nullptr, &why)
        && (machine == MachineState::NoReplyYet || (!command && machine != MachineState::NotAnswering))) {
        PostMessage(why, 2);
        return 2;
    }
    if (!IsConnected())
        return 2;
    int length = 0;
    // Checked before the claim, since returning after a claim without a hand-off would leave the
    // thread marked as taken.
    const int line = FindOverlongLine(bytes, length);
    if (line >= 0) {
        PostMessage(QCoreApplication::translate("gcode_thread",
                        "Line %1 has %2 characters, more than the controller takes; nothing was sent")
                        .arg(line).arg(length), 2);
        return 2;
    }
    if (!ClaimHandOff(false))
        return 2;
    HandOff(bytes, true, !command);
    return 0;
}

bool Protocol_GCode_Base::SendRawCommand(const QByteArray &bytes, bool wait)
{
    if (GetMachineState() == MachineState::NoReplyYet) {
        // A console line typed before the controller ever answered goes nowhere: say so.
        QString why;
        JobRefusal(MachineState::NoReplyYet, nullptr, &why);
        PostMessage(why, 2);
        return false;
    }
    if (IsBusy() || !IsConnected())
        return false;
    return SendCommandWithTimeout(bytes, wait);
}

// Without wait, true means only that the text was handed over. With wait, it is the controller's
// acknowledgement, and false may also mean that progress stood still for about a second while the
// text is still with the thread.
bool Protocol_GCode_Base::SendCommandWithTimeout(const QByteArray &text, bool wait)
{
    if (IsBusy() || !IsConnected())
        return false;
    if (!ClaimHandOff(true))
        return false;
    HandOff(text, false, false);
    if (!wait)
        return true;
    qCDebug(lcKerfXpert) << "Command sending with timeout";
    // Lies outside the values progress starts from, including the -1 used for none, so the first
    // poll counts as a change.
    float seen = -2.0f;
    int still = 0;
    while (!threadIdle && IsConnectionReady()) {
        QThread::msleep(100);
        const float now = thread ? float(thread->progress) : 0.0f;
        if (now != seen) {
            seen = now;
            still = 0;
        } else if (++still >= 10) {
            // The thread may have finished since the loop condition was tested, so the flag is
            // read again before giving up.
            return threadIdle ? bool(commandAcknowledged) : false;
        }
    }
    return commandAcknowledged;
}

// Collecting is switched on before the command goes out so that a quick reply is not missed, and
// older replies are dropped first. The flag going off during the wait marks the reply as complete.
// On a timeout the result is false, but reply still holds whatever had arrived.
bool Protocol_GCode_Base::CaptureReply(const QByteArray &command, QByteArray &reply, int ms)
{
    reply.clear();
    if (!thread)
        return false;
    thread->TakeCollectedReplies();
    thread->collectReplies = true;
    if (!SendRawCommand(command, false)) {
        thread->collectReplies = false;
        thread->TakeCollectedReplies();
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (thread->collectReplies && t.elapsed() < ms)
        QThread::msleep(20);
    const bool answered = !thread->collectReplies;
    thread->collectReplies = false;
    QThread::msleep(30);
    reply = thread->TakeCollectedReplies();
    return answered;
}

// Other slots can run during the wait, so callers must expect state to change. The time is rounded
// up to 100 ms steps: 250 takes about 300.
void Protocol_GCode_Base::WaitProcessingEvents(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(100);
    }
}

// Goes on where SendCommandWithTimeout gives up: as long as progress changes it keeps waiting, and
// ReplyTimeout limits only the time since the last change.
bool Protocol_GCode_Base::SendConfirmed(const QByteArray &text)
{
    if (IsBusy() || !IsConnected())
        return false;
    if (SendCommandWithTimeout(text, true))
        return true;
    if (threadIdle)
        return false; // answered with an error, or never taken
    QElapsedTimer quiet;
    quiet.start();
    float seen = thread ? float(thread->progress) : 1.0f;
    // The thread pointer is tested on every pass because the events processed below may run code
    // that stops the thread.
    while (thread && !threadIdle && IsConnectionReady()) {
        QCoreApplication::processEvents();
        QThread::msleep(100);
        const float now = thread->progress;
        if (now != seen) {
            seen = now;
            quiet.restart();
        } else if (quiet.elapsed() > ReplyTimeout()) {
            return false;
        }
    }
    return threadIdle && commandAcknowledged;
}

// Sends text line by line as a job that is not marked as a real one. True means that the thread
// took it, not that the controller acknowledged it.
bool Protocol_GCode_Base::SendCommand(const QByteArray &text)
{
    if (IsBusy() || !IsConnected())
        return false;
    if (!ClaimHandOff(true))
        return false;
    const int mode = transferMode;
    // Changed only after the claim, and put back once the text is taken or about a second has
    // passed.
    transferMode = 1;
    HandOff(text, true, false);
    bool taken = false;
    for (int i = 0; i < 10 && IsConnectionReady(); ++i) {
        QThread::msleep(100);
        if (!commandPending) {
            taken = true;
            break;
        }
    }
    taken = taken || !commandPending;
    transferMode = mode;
    return taken;
}

bool Protocol_GCode_Base::UnlockAfterAlarm()
{
    if (IsBusy() || !IsConnected())
        return false;
    // Cleared only after the checks, so a call turned away by them leaves the request standing.
    unlockRequested = false;
    return SendCommandWithTimeout(QByteArrayLiteral("$X\n"), true);
}

