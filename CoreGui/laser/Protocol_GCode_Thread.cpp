/*
 * Runs the thread that talks to a G-code controller over one connection. run() is a state machine:
 * it waits for the port, sends the wake-up text until the handshake is done, and then takes work
 * from the owner through commandPending, commandIsJob and commandText. The owner's threadIdle is
 * the slot both sides claim before using the link. A plain command goes through SendOutgoing and a
 * wait for its reply; a job goes through StreamAsync or StreamSync, which share BeginStream,
 * WaitUntilIdle and FinishStream. Real-time bytes are guarded by queueMutex, collected replies and
 * settings by dataMutex.
 */
#include "CoreGui/laser/Protocol_GCode_Thread.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_Serial.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/KeepAwake.h"

#include <QCoreApplication>
#include <QDebug>

#include <cstring>

namespace {

// Drops the fraction of a second and shows hours from 3600 s on: 65400 ms gives 1:05 and 3725000
// ms gives 1:02:05.
QString DurationText(qint64 ms)
{
    const qint64 s = ms / 1000;
    if (s < 3600)
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3").arg(s / 3600).arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Line ends count as space, so the stream loops skip blank lines and the second half of a \r\n
// pair with the same test.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

Protocol_GCode_Thread::Protocol_GCode_Thread(Protocol_GCode_Base *o) : owner(o)
{
    targetBufferSize = o->targetBufferSize;
}

Protocol_GCode_Thread::~Protocol_GCode_Thread() = default;

// StreamAsync takes the queue over in each round of its sending loop. Bytes queued before a job
// starts are discarded when run() begins the stream.
void Protocol_GCode_Thread::AppendRealtime(char byte)
{
    QMutexLocker lock(&queueMutex);
    realtimeQueue.append(byte);
}

// Clears the old text before switching collecting on, both under one lock, so the next report does
// not begin with leftovers of an earlier one.
void Protocol_GCode_Thread::StartCollecting()
{
    QMutexLocker lock(&dataMutex);
    collected.clear();
    collectReplies = true;
}

QByteArray Protocol_GCode_Thread::CollectedReplies()
{
    QMutexLocker lock(&dataMutex);
    return collected;
}

// Unlike CollectedReplies, this empties the buffer, so repeated calls hand out each piece of text
// once.
QByteArray Protocol_GCode_Thread::TakeCollectedReplies()
{
    QMutexLocker lock(&dataMutex);
    QByteArray text;
    text.swap(collected);
    return text;
}

// Returns a copy made under the lock, so the caller can go through it while this thread keeps
// reading replies.
QMap<int, float> Protocol_GCode_Thread::ControllerSettings()
{
    QMutexLocker lock(&dataMutex);
    return settings;
}

void Protocol_GCode_Thread::Post(const QString &text, int kind)
{
    owner->PostMessage(text, kind);
}

void Protocol_GCode_Thread::TraceState(const char *text)
{
    qCDebug(lcKerfXpert).nospace() << text << " busy: " << bool(busy) << " state: " << int(state);
}

bool Protocol_GCode_Thread::ConnectionOpen()
{
    return connection && connection->IsOpen();
}

// Write may take just part of the text, so the loop goes on from where it stopped. It gives up
// when the link closes, on a stop request, or when nothing was accepted for longer than the reply
// timeout; a slow link that still takes bytes restarts that clock. The caller is not told, and
// part of the text may already be out.
void Protocol_GCode_Thread::WriteText(const QByteArray &text)
{
    if (owner->verboseConsole)
        Post(QString::fromLatin1(text).trimmed(), 0);
    int done = 0;
    QElapsedTimer stuck;
    stuck.start();
    while (done < text.size() && ConnectionOpen() && !stopRequested) {
        connection->WaitForRoom(text.size() - done);
        const int n = connection->Write(text.constData() + done, text.size() - done);
        if (n > 0) {
            done += n;
            stuck.restart();
        } else if (stuck.elapsed() > owner->ReplyTimeout()) {
            return; // the link takes nothing more
        } else {
            QThread::msleep(1);
        }
    }
}

// Each round handles the current state once and then checks the link, so a lost connection is
// noticed whatever the state was. The fields set first are those a former run may have left
// behind.
void Protocol_GCode_Thread::run()
{
    connected = false;
    portFailureReported = false;
    progress = 1.0f;
    targetBufferSize = owner->targetBufferSize;
    clusterSize = 8;
    plannerBlocks = 0;
    connection = owner->GetConnection();
    elapsedSeconds = remainingSeconds = -1.0f;
    welcomeSeen = handshakeDone = false;
    statusQueryPending = false;
    answering = false;
    reportedState = int(Protocol::MachineState::Unknown);
    statusPollsUnanswered = 0;
    keepAliveQueries = 0;
    lockNoticeShown = false;
    statusPollTimer.invalidate();
    wakeText = owner->GetConnectText();
    Post(QCoreApplication::translate("gcode_thread", "Waiting for connection..."), 0);
    TraceState("starting");

    while (!stopRequested) {
        switch (state) {
        case WaitForPort:
            if (ConnectionOpen()) {
                state = Connecting;
                QThread::msleep(100);
                idleStep = 0;
                TraceState("Attempting to connect");
                welcomeSeen = handshakeDone = false;
                m100Mode = owner->IsXToolDevice();
            } else {
                QThread::msleep(20);
                auto *serial = qobject_cast<Connection_Serial *>(connection);
                // Only a serial connection can tell that its port failed. The flag keeps the
                // message from being repeated every 20 ms and is reset once a controller has
                // connected.
                if (serial && serial->PortFailed() && !portFailureReported) {
                    Post(QCoreApplication::translate("gcode_thread", "Port failed to open - already in use?"), 0);
                    portFailureReported = true;
                }
            }
            break;
        case Connecting:
            if (busy) {
                TraceState("Waiting for not busy...");
                QThread::msleep(20);
                break;
            }
            TraceState("Connecting...");
            if (handshakeDone) {
                // Only a controller that answered is connected: an open port is not enough.
                ++owner->linksMade;
                connected = true;
                answering = true;
                state = Idle;
                portFailureReported = false;
            } else {
                // Repeated each round, with about 250 ms of pauses in between, until a reply
                // completes the handshake. There is no limit on the number of tries.
                WriteText(wakeText);
                QThread::msleep(50);
                ReadReplies();
                if (!handshakeDone)
                    QThread::msleep(200);
            }
            break;
        case Idle:
            // The first idle rounds after connecting are start-up steps: 0 asks the controller
            // about itself, 1 runs the owner's hook and homes if wanted, and 2 means normal work.
            // A step that sends something leaves the slot claimed until its reply or timeout.
            if (!busy && idleStep < 2) {
                bool idle = true;
                // Claims the slot in one atomic step, so that this thread and a caller cannot both
                // take it. The branches below that send nothing must set threadIdle back to true,
                // or nobody could hand over a command any more.
                if (!owner->threadIdle.compare_exchange_strong(idle, false))
                    break; // the GUI thread holds the hand-off; try again next round
                if (owner->commandPending) {
                    owner->threadIdle = true;
                    // Jumps over whatever start-up steps remain, homing included.
                    idleStep = 2; // a command of the user's comes first
                    break;
                }
                if (idleStep == 0) {
                    idleStep = 1;
                    if (m100Mode) {
                        TraceState("asking the device name");
                        SendOutgoing(QByteArrayLiteral("M2002\nM100\n"));
                        break;
                    }
                    if (owner->IsGrblDialect()) {
                        TraceState("issuing buffer check");
                        SendOutgoing(QByteArrayLiteral("$I\n"));
                        break;
                    }
                    owner->threadIdle = true;
                    break;
                }
                idleStep = 2;
                owner->OnIdleAfterConnect();
                if (owner->homeOnConnect) {
                    Post(QCoreApplication::translate("gcode_thread", "Homing"), 0);
                    SendOutgoing(owner->GetHomeCommand());
                    TraceState("Waiting for response...");
                } else {
                    owner->threadIdle = true;
                }
                break;
            }
            if (!owner->commandPending) {
                PollStatus();
                ReadReplies();
            } else if (!owner->commandIsJob) {
                // The text is copied before commandPending is cleared, since clearing it gives up
                // this thread's hold on the hand-over.
                const QByteArray text = owner->commandText;
                owner->commandPending = false;
                SendOutgoing(text);
            } else {
                const QByteArray text = owner->commandText;
                owner->commandPending = false;
                Post(QCoreApplication::translate("gcode_thread", "Starting stream"), 0);
                state = Streaming;
                {
                    // Overrides queued while no job ran would otherwise go out at the start of
                    // this one.
                    QMutexLocker lock(&queueMutex);
                    realtimeQueue.clear();
                }
                streaming = true;
                if (owner->transferMode == 0) {
                    qCDebug(lcKerfXpert) << "Got stream - sending asynchronous";
                    StreamAsync(text);
                } else {
                    qCDebug(lcKerfXpert) << "Got stream - sending synchronous";
                    StreamSync(text);
                }
                streaming = false;
                if (abortRequested || halted) {
                    qCDebug(lcKerfXpert) << (abortRequested ? "User abort" : "Halted");
                    AbortAndLaserOff();
                }
                // Both flags end this job alone; left set, they would keep the sending loop of the
                // next stream from running at all.
                abortRequested = false;
                halted = false;
                state = Idle;
                owner->threadIdle = true;
                busy = false;
            }
            break;
        case WaitingForReply:
            ReadReplies();
            // ReadReplies may already have finished the command, so state and busy are tested
            // again before each step. No keep-alive is added while a status query sent as a
            // command is still open.
            if (state == WaitingForReply && busy && !statusQueryPending)
                KeepAlive();
            if (state == WaitingForReply && busy && replyTimer.elapsed() > owner->ReplyTimeout()) {
                ReportNoReply();
                // The result is stored before the slot is released, so a caller that sees
                // threadIdle turn true finds the failure already recorded.
                owner->commandAcknowledged = false;
                busy = false;
                owner->threadIdle = true;
                state = Idle;
            }
            break;
        default:
            state = Idle;
            break;
        }
        if (!ConnectionOpen() && state != WaitForPort) {
            state = WaitForPort;
            // Only a slot this thread held is released; a caller's claim stays its own.
            if (busy)
                owner->threadIdle = true;
            // Work handed over for the lost link is dropped, never sent after a reconnect.
            bool pending = true;
            // The exchange clears the flag and tells whether a command was pending in one step, so
            // the slot is released here only if this thread really dropped one.
            if (owner->commandPending.compare_exchange_strong(pending, false)) {
                owner->commandAcknowledged = false;
                owner->threadIdle = true;
            }
            connected = busy = deviceRunning = false;
            answering = false;
            reportedState = int(Protocol::MachineState::Unknown);
            QThread::msleep(20);
            TraceState("Disconnecting...");
            welcomeSeen = handshakeDone = false;
            owner->workOffsetKnown = false;
        }
    }
    busy = deviceRunning = false;
}

// If nothing arrives within ms, or the connection cannot wait, the short sleep keeps the calling
// loop from spinning.
void Protocol_GCode_Thread::AwaitReply(int ms, int pollUs)
{
    if (!connection || !connection->WaitForInput(ms))
        QThread::usleep(unsigned(pollUs));
}

// Sends the abort, waits, reads what came back and then decides about the laser. The order
// matters: reportedState has to reflect the abort before it is tested, or a controller that went
// into alarm would be sent G-code it refuses.
void Protocol_GCode_Thread::AbortAndLaserOff()
{
    owner->commandIsJob = false;
    QThread::msleep(200);
    if (!ConnectionOpen())
        return;
    const QByteArray abort = owner->GetAbortCommand();
    // The reset byte 0x18 is acted on without a line end, while an abort made of a command needs
    // one to be executed.
    if (!abort.isEmpty())
        WriteText(abort.at(0) == '\x18' ? abort : abort + '\n');
    QThread::msleep(200);
    QByteArray line;
    while (connection->ReadLine(line))
        HandleReply(line.trimmed(), false);
    const QByteArray off = owner->GetLaserCommand(false, false);
    // A controller the reset left in alarm has its laser off and refuses G-code.
    if (!off.isEmpty() && reportedState != int(Protocol::MachineState::Alarm)) {
        WriteText(off);
        // The answer is read by the idle loop.
        replyTimer.restart();
    }
}

// Takes the slot, writes the text and leaves the state at WaitingForReply; run() then reads the
// answer or times out. commandAcknowledged is cleared first, so the result of an earlier command
// cannot be mistaken for this one's.
void Protocol_GCode_Thread::SendOutgoing(const QByteArray &text)
{
    busy = true;
    owner->threadIdle = false;
    owner->commandAcknowledged = false;
    statusQueryPending = false;
    lastCommand = text;
    // Long texts go out in blocks of 256 bytes so that progress can move: after 512 of 2048 bytes
    // it is 0.25. If the link takes nothing more, the loop just ends and the wait for the reply
    // follows as usual.
    if (text.size() >= 1024) {
        int done = 0;
        QElapsedTimer stuck;
        stuck.start();
        while (done < text.size() && ConnectionOpen() && !stopRequested) {
            const int n = qMin(256, text.size() - done);
            connection->WaitForRoom(n);
            const int took = connection->Write(text.constData() + done, n);
            if (owner->verboseConsole && took > 0)
                Post(QString::fromLatin1(text.mid(done, took)), 0);
            if (took > 0) {
                done += took;
                stuck.restart();
            } else if (stuck.elapsed() > owner->ReplyTimeout()) {
                break;
            } else {
                QThread::msleep(1);
            }
            progress = 1.0f - float(text.size() - done) / float(text.size());
        }
    } else {
        WriteText(text);
        // A lone reset byte gets no ok, so the slot is free again at once and the state stays as
        // it was.
        if (text.size() == 1 && text.at(0) == '\x18') {
            owner->threadIdle = true;
            busy = false;
            return;
        }
        // Marks a "?" with one more character as a status query, which run() uses to hold back its
        // keep-alive.
        if (text.size() == 2 && text.at(0) == '?') {
            statusQueryPending = true;
            statusQueryTimer.start();
        }
    }
    progress = 1.0f;
    state = WaitingForReply;
    replyTimer.restart();
    TraceState("Waiting for response...");
}

// Marks the thread busy for a new stream and reads the words the stream watches for.
Protocol_GCode_Thread::StreamTexts Protocol_GCode_Thread::BeginStream()
{
    busy = true;
    owner->threadIdle = false;
    owner->commandAcknowledged = false;
    progress = 0.0f;
    StreamTexts t;
    t.pauseText = owner->GetPauseCommand();
    t.resumeText = owner->GetResumeCommand();
    t.offLine = owner->GetLaserCommand(false, false);
    t.onLine = owner->GetLaserCommand(true, false);
    // The words are searched for inside the job's lines, so they go without their line end; the
    // untrimmed lines are kept for sending.
    t.offWord = t.offLine.trimmed();
    t.onWord = t.onLine.trimmed();
    // Holds when both texts are bare bytes, as GRBL's ! and ~ are. Such bytes take no room in the
    // line buffer and get no ok, so they can be sent at once without being counted.
    t.realtimePause = owner->IsGrblDialect() && !t.pauseText.isEmpty() && !t.pauseText.contains('\n')
        && !t.resumeText.contains('\n');
    return t;
}

// Sends ahead without waiting for each answer, keeping the characters not yet answered below the
// controller's buffer size. inFlight is their sum and inFlightLengths the size of each line in
// sending order, which is also the order of the replies. With a target of 128 and 120 in flight, a
// line costing 7 goes out and one costing 8 waits.
void Protocol_GCode_Thread::StreamAsync(const QByteArray &text)
{
    const StreamTexts words = BeginStream();
    const float estimate = owner->jobTimeEstimate;
    // Room for a pause and a later resume made of lines, both with their laser commands, so that
    // the pause is sent when all of it fits.
    const int reserve = words.pauseText.size() + words.resumeText.size() + words.offLine.size()
                        + words.onLine.size();
    inFlightLengths.clear();
    inFlightHead = 0;
    inFlight = replies = oks = 0;
    int linesSent = 0;
    bool laserOn = false;
    bool pauseApplied = false;
    qint64 beforePauses = 0;
    connection->Flush();
    KeepSystemAwake(false);
    QElapsedTimer timer;
    timer.start();
    replyTimer.restart();

    const char *p = text.constData();
    const int n = text.size();
    int pos = 0;
    QByteArray lineBuf;
    lineBuf.reserve(512);
    const bool unacknowledgedFire = FireLinesUnacknowledged();
    // For laser lines that are not part of the job text. They are answered like the others, so
    // without counting them the replies would outnumber the lines and end the job.
    auto sendCounted = [&](const QByteArray &line) {
        WriteText(line);
        inFlightLengths.append(line.size());
        inFlight += line.size();
        ++linesSent;
    };

    while (!stopRequested && !halted && !abortRequested && ConnectionOpen()
           && (pos < n || inFlight > 0)) {
        if (!pauseApplied) {
            const qint64 ms = timer.elapsed() + beforePauses;
            elapsedSeconds = float(ms) / 1000.0f;
            if (estimate > 0.0f)
                remainingSeconds = qMax(0.0f, estimate - float(ms) / 1000.0f);
        }
        // Taken under the lock, written after it: the window's real-time overrides queue
        // their bytes while a slow link is written to.
        QByteArray realtime;
        {
            QMutexLocker lock(&queueMutex);
            realtime.swap(realtimeQueue);
        }
        if (!realtime.isEmpty())
            connection->Write(realtime);
        PollDuringJob();
        bool idleRound = true;
        // Taken once per round, so the tests below all work with the same limit.
        const int target = targetBufferSize;
        if (!paused && inFlight < target && pos < n) {
            while (pos < n && IsSpace(p[pos]))
                ++pos;
            int end = pos;
            while (end < n && p[end] != '\n' && p[end] != '\r')
                ++end;
            const int len = end - pos;
            // The line end occupies the controller's buffer too, hence the extra 1.
            const int cost = len + 1;
            const bool comment = len > 0 && p[pos] == ';';
            // Such a line would fail the room test below even with nothing in flight, and the job
            // would stand still without a message.
            if (!comment && cost >= target && len > 0) {
                Post(QCoreApplication::translate("gcode_thread", "A line is too long for the controller's buffer: %1 characters")
                         .arg(len), 2);
                halted = true;
                break;
            }
            if (cost >= 2 && (comment || inFlight + cost < target)) {
                idleRound = false;
                if (comment) {
                    // A comment is not sent and costs no room. The length test keeps the
                    // comparison inside the text, and "; Layer 3" is posted as "Layer 3".
                    if (cost > 8 && std::strncmp(p + pos, "; Layer ", 8) == 0)
                        Post(QString::fromUtf8(p + pos + 2, len - 2), -1);
                } else {
                    lineBuf.resize(0);
                    lineBuf.append(p + pos, len);
                    lineBuf.append('\n');
                    WriteText(lineBuf);
                    // Remembers whether the job's last laser command switched it on, so that a
                    // pause made by a laser line switches off, and later on again, only what was
                    // burning.
                    if (!words.offWord.isEmpty() && lineBuf.contains(words.offWord))
                        laserOn = false;
                    else if (!words.onWord.isEmpty() && lineBuf.contains(words.onWord))
                        laserOn = true;
                    // "$" lines are answered like any other, so they take buffer room too.
                    const uchar first = uchar(p[pos]);
                    // A line that gets no ok must stay out of the count, or inFlight would not
                    // return to zero and the loop would wait until the timeout.
                    const bool counted = first >= 32
                        && !(unacknowledgedFire && len >= 5 && std::strncmp(p + pos, "fire ", 5) == 0);
                    if (counted) {
                        // With nothing in flight the clock still runs from an older reply, so the
                        // timeout has to start anew with this line.
                        if (inFlight == 0)
                            replyTimer.restart();
                        inFlightLengths.append(cost);
                        inFlight += cost;
                    }
                    ++linesSent;
                    qCDebug(lcKerfXpert) << "S:" << cost << "TB:" << inFlight << "LC:" << linesSent
                             << "OK:" << oks << "RC:" << replies;
                }
                pos = end;
                progress = float(pos) / float(n);
            }
        }
        // A pause made of a line needs room in the controller's buffer; a real-time byte not.
        if (paused && !pauseApplied && (words.realtimePause || reserve + inFlight < target)) {
            if (!words.offLine.isEmpty() && laserOn && words.pauseText.isEmpty())
                sendCounted(words.offLine);
            if (!words.pauseText.isEmpty())
                WriteText(words.pauseText);
            pauseApplied = true;
            // The timer covers the stretch since the last resume and beforePauses the stretches
            // before it. After 40 s of work, a pause of any length and 5 s more, the elapsed time
            // is 45 s.
            beforePauses += timer.elapsed();
        }
        if (!paused && pauseApplied) {
            if (!words.resumeText.isEmpty())
                WriteText(words.resumeText);
            // The laser is switched on again by a line only when there is no resume command;
            // otherwise the resume command alone has to restore it.
            if (!words.onLine.isEmpty() && laserOn && words.resumeText.isEmpty())
                sendCounted(words.onLine);
            pauseApplied = false;
            timer.restart();
            replyTimer.restart();
        }
        const int before = replies;
        ReadStreamReplies();
        if (replies != before)
            idleRound = false;
        // More replies than lines means the count no longer fits what was sent, so no further text
        // goes out.
        if (replies > linesSent)
            break;
        // During a pause no answer may be due, so the timeout runs only while the job is active
        // and lines are open.
        if (!paused && inFlight > 0) {
            KeepAlive();
            if (replyTimer.elapsed() > owner->ReplyTimeout()) {
                ReportNoReply();
                halted = true;
            }
        }
        if (idleRound)
            AwaitReply(2, 200);
    }
    // Drain: the last lines' replies.
    while ((deviceRunning || inFlight > 0) && ConnectionOpen() && !stopRequested
           && !abortRequested && !halted) {
        PollDuringJob();
        ReadStreamReplies();
        KeepAlive();
        if (replyTimer.elapsed() > owner->ReplyTimeout()) {
            ReportNoReply();
            halted = true;
            break;
        }
        AwaitReply(2, 200);
    }
    if (pos >= n && !halted && !abortRequested && !stopRequested && ConnectionOpen())
        WaitUntilIdle(words, pauseApplied);
    // Once a pause has been applied, its stretch is already in beforePauses, and adding the timer
    // again would count it twice.
    const qint64 ms = (pauseApplied ? 0 : timer.elapsed()) + beforePauses;
    FinishStream(pos < n || inFlight > 0, ms, linesSent, oks);
    owner->commandAcknowledged = !halted && !abortRequested && linesSent == oks;
}

// Both stream functions end here on each path, so this is where the state shared with the window
// is put back. Text left over with the link still open, or after a halt or abort, is reported as a
// halted job; text left over because the link closed is a lost connection.
void Protocol_GCode_Thread::FinishStream(bool textRemains, qint64 ms, int linesSent, int)
{
    qCDebug(lcKerfXpert) << linesSent << "lines in" << ms / 1000.0 << "seconds";
    const bool lost = !ConnectionOpen();
    if (textRemains && !stopRequested) {
        if (halted || abortRequested || !lost) {
            Post(QCoreApplication::translate("gcode_thread", "Job halted"), 2);
        } else {
            Post(QCoreApplication::translate("gcode_thread", "Connection lost"), 2);
            // Whatever the link still holds of this job must never go out by itself.
            if (connection)
                connection->DiscardHeldOutput();
        }
    }
    // The status line says how the job ended, so that it never keeps the job's last text.
    if (!textRemains && !halted && !abortRequested && !stopRequested)
        Post(QCoreApplication::translate("gcode_thread", "Stream completed in %1").arg(DurationText(ms)), -1);
    else if (stopRequested)
        Post(QCoreApplication::translate("gcode_thread", "Job stopped after %1").arg(DurationText(ms)), -1);
    else
        Post(QCoreApplication::translate("gcode_thread", "Job halted after %1").arg(DurationText(ms)), -1);
    // Undoes the KeepSystemAwake(false) with which both streams begin.
    KeepSystemAwake(true);
    paused = false;
    progress = 1.0f;
    // -1 stands for no job time, as at the start of run(). The estimate is cleared below so that a
    // later job does not inherit it.
    elapsedSeconds = remainingSeconds = -1.0f;
    owner->jobTimeEstimate = 0.0f;
}

bool Protocol_GCode_Thread::AnswersStatusAtOnce()
{
    return owner->IsGrblDialect();
}

// The interval is a quarter of the reply timeout, kept between 20 and 1000 ms: a timeout of 2000
// gives 500 and one of 30000 gives 1000. Nothing is sent while replies are still coming in or soon
// after the last keep-alive.
void Protocol_GCode_Thread::KeepAlive()
{
    const int every = qBound(20, owner->ReplyTimeout() / 4, 1000);
    if (replyTimer.elapsed() < every || (keepAliveTimer.isValid() && keepAliveTimer.elapsed() < every))
        return;
    if (!ConnectionOpen() || !AnswersStatusAtOnce())
        return;
    connection->Write("?", 1);
    keepAliveQueries = qMin(keepAliveQueries + 1, 2);
    keepAliveTimer.restart();
}

// Shares statusPollTimer with PollStatus, so the change from idle to a job does not double the
// rate. It leaves statusPollsUnanswered alone; in a job, silence is judged by the reply timeout.
void Protocol_GCode_Thread::PollDuringJob()
{
    if (!AnswersStatusAtOnce() || !ConnectionOpen())
        return;
    if (statusPollTimer.isValid() && statusPollTimer.elapsed() < kStatusPollMs)
        return;
    connection->Write("?", 1);
    keepAliveQueries = qMin(keepAliveQueries + 1, 2);
    statusPollTimer.restart();
}

// Takes the lines that are already there while StreamSync is paused. No line is awaited then, so
// an ok has no effect on the stream, but an error or alarm ends the job.
void Protocol_GCode_Thread::ReadWhileHeld()
{
    QByteArray line;
    while (connection->ReadLine(line)) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        HandleReply(line, false);
        if (line.startsWith("error") || line.startsWith("ALARM:"))
            halted = true;
    }
}

void Protocol_GCode_Thread::PollStatus()
{
    // GRBL takes "?" as a real-time byte in any state. Others may be inside a transfer
    // between two commands (Smoothie's upload takes every byte as file data).
    if (busy || idleStep < 2 || !owner->IsGrblDialect() || !ConnectionOpen())
        return;
    if (statusPollTimer.isValid() && statusPollTimer.elapsed() < kStatusPollMs)
        return;
    // Polling goes on after the controller is considered silent, which gives it the chance to be
    // heard again.
    if (statusPollsUnanswered >= kPollsBeforeSilent)
        answering = false;
    connection->Write("?", 1);
    keepAliveQueries = qMin(keepAliveQueries + 1, 2);
    ++statusPollsUnanswered;
    statusPollTimer.restart();
}

void Protocol_GCode_Thread::ReportNoReply()
{
    Post(QCoreApplication::translate("gcode_thread", "No reply from the controller"), 2);
    answering = false;
}

// `applied` records what was last sent, so the pause and resume texts go out once per change and
// not in each round. Pauses made of lines are left to the stream loops.
void Protocol_GCode_Thread::ApplyRealtimePause(const StreamTexts &words, bool &applied)
{
    if (!words.realtimePause)
        return;
    if (paused && !applied) {
        WriteText(words.pauseText);
        applied = true;
    } else if (!paused && applied) {
        WriteText(words.resumeText);
        applied = false;
        replyTimer.restart();
    }
}

// The wait counts from the last sign of progress: a machine still moving never times out.
void Protocol_GCode_Thread::WaitUntilIdle(const StreamTexts &words, bool &pauseApplied)
{
    replyTimer.restart();
    // Only a real-time pause holds the machine; a pause made of a line lets it finish.
    auto timedOut = [&] {
        if (Holding(words) || replyTimer.elapsed() <= owner->ReplyTimeout())
            return false;
        Post(QCoreApplication::translate("gcode_thread", "The controller did not report Idle after the job"), 2);
        return true;
    };
    // There are two ways to learn that the moves are done. With a finish command, the ok or error
    // that answers it ends the wait; without one, GRBL is asked for its status until it reports
    // Idle. A dialect with neither is not waited for.
    const QByteArray finish = FinishMovesCommand();
    if (!finish.isEmpty()) {
        WriteText(finish);
        while (ConnectionOpen() && !stopRequested && !abortRequested && !halted) {
            QByteArray line;
            if (connection->ReadLine(line)) {
                line = line.trimmed();
                HandleReply(line, false);
                if (line.startsWith("ok") || line.startsWith("error"))
                    return;
            } else if (timedOut()) {
                return;
            } else {
                PollDuringJob();
                KeepAlive();
                AwaitReply(1, 1000);
            }
        }
        return;
    }
    if (!owner->IsGrblDialect())
        return;
    while (ConnectionOpen() && !stopRequested && !abortRequested && !halted) {
        ApplyRealtimePause(words, pauseApplied);
        // Cleared before each query, because an Idle seen earlier, before the last moves had run,
        // would end the wait too soon.
        idleReported = false;
        connection->Write("?", 1);
        keepAliveQueries = qMin(keepAliveQueries + 1, 2);
        QElapsedTimer wait;
        wait.start();
        // An answer gets up to 100 ms; after that the pause state is looked at again and a new
        // query is sent.
        while (!idleReported && wait.elapsed() < 100 && ConnectionOpen()) {
            QByteArray line;
            if (connection->ReadLine(line))
                HandleReply(line.trimmed(), false);
            else
                AwaitReply(2, 2000);
        }
        // An Idle during a real-time pause does not count, since the resume text has yet to be
        // sent by the top of this loop.
        if (idleReported && !Holding(words))
            return;
        if (timedOut())
            return;
    }
}

// Sends one line and waits for its reply before the next, so no buffer count is needed. The time
// is kept as in StreamAsync, as the sum of the stretches between pauses.
void Protocol_GCode_Thread::StreamSync(const QByteArray &text)
{
    const StreamTexts words = BeginStream();
    const float estimate = owner->jobTimeEstimate;
    KeepSystemAwake(false);
    QByteArray stale;
    // An ok left over from earlier would be taken as the answer to the first line, and from then
    // on the stream would run one reply ahead.
    while (connection->ReadLine(stale) && !halted && !abortRequested && !stopRequested) {}
    QElapsedTimer timer;
    timer.start();
    qint64 beforePauses = 0;
    bool pauseApplied = false, laserOn = false;
    int lineIndex = 0, linesSent = 0;
    const char *p = text.constData();
    const int n = text.size();
    int pos = 0;

    // Returns on ok, on an error or alarm, which halts the job, or when the stream is ended from
    // outside. Other lines, such as status reports, are passed to HandleReply and the wait goes
    // on. While a real-time pause holds the machine the timeout is suspended, because the reply
    // may be held back as well.
    auto waitForReply = [&](int index) {
        replyTimer.restart();
        while (ConnectionOpen() && !halted && !abortRequested && !stopRequested) {
            PollDuringJob();
            // A real-time pause goes out while the line's reply is still awaited.
            const bool wasApplied = pauseApplied;
            ApplyRealtimePause(words, pauseApplied);
            // The pause can begin or end inside this wait, so its time has to be booked here as
            // well as in the main loop.
            if (pauseApplied != wasApplied) {
                if (pauseApplied)
                    beforePauses += timer.elapsed();
                else
                    timer.restart();
            }
            QByteArray line;
            if (!connection->ReadLine(line)) {
                if (!Holding(words))
                    KeepAlive();
                if (!Holding(words) && replyTimer.elapsed() > owner->ReplyTimeout()) {
                    ReportNoReply();
                    halted = true;
                    return;
                }
                AwaitReply(2, 200);
                continue;
            }
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            HandleReply(line, false);
            if (line.startsWith("ok"))
                return;
            if (line.startsWith("error") || line.startsWith("ALARM:")) {
                halted = true;
                Post(QStringLiteral("On or near line %1:").arg(index), 1);
                return;
            }
        }
    };

    while (pos < n && ConnectionOpen() && !abortRequested && !halted && !stopRequested) {
        if (paused) {
            if (!pauseApplied) {
                // A real-time pause is normally taken up while waiting for a reply; this branch
                // handles one that begins between two lines. The laser line is answered with an
                // ok, which must be read here, or it would count for the next job line.
                if (!words.pauseText.isEmpty())
                    WriteText(words.pauseText);
                else if (laserOn && !words.offLine.isEmpty()) {
                    WriteText(words.offLine);
                    waitForReply(lineIndex);
                }
                pauseApplied = true;
                beforePauses += timer.elapsed();
            }
            PollDuringJob();
            ReadWhileHeld();
            QThread::msleep(1);
            continue;
        }
        // Undoes the pause the way it was made. The timer restarts after the reply to the laser
        // line, so the wait for it is not counted as job time.
        if (pauseApplied) {
            if (!words.resumeText.isEmpty())
                WriteText(words.resumeText);
            else if (laserOn && !words.onLine.isEmpty()) {
                WriteText(words.onLine);
                waitForReply(lineIndex);
            }
            pauseApplied = false;
            timer.restart();
        }
        const qint64 ms = timer.elapsed() + beforePauses;
        elapsedSeconds = float(ms) / 1000.0f;
        if (estimate > 0.0f)
            remainingSeconds = qMax(0.0f, estimate - float(ms) / 1000.0f);
        while (pos < n && IsSpace(p[pos]))
            ++pos;
        int end = pos;
        while (end < n && p[end] != '\n' && p[end] != '\r')
            ++end;
        if (end > pos && p[pos] != ';') {
            const QByteArray line = QByteArray(p + pos, end - pos) + '\n';
            WriteText(line);
            if (!words.offWord.isEmpty() && line.contains(words.offWord))
                laserOn = false;
            else if (!words.onWord.isEmpty() && line.contains(words.onWord))
                laserOn = true;
            ++linesSent;
            pos = end;
            progress = float(pos) / float(n);
            // Progress is set before this wait, so it shows the text handed over, not the lines
            // the controller has confirmed.
            waitForReply(lineIndex);
        } else {
            pos = end;
        }
        // Comment lines are counted, while blank ones were skipped above without counting, so the
        // number in an error message can be lower than the line's place in the text.
        if (end > 0)
            ++lineIndex;
    }
    // As with counted characters: done once the machine is, not at the last reply.
    if (pos >= n && !halted && !abortRequested && !stopRequested && ConnectionOpen())
        WaitUntilIdle(words, pauseApplied);
    const qint64 ms = (pauseApplied ? 0 : timer.elapsed()) + beforePauses;
    FinishStream(pos < n, ms, linesSent, 0);
    owner->commandAcknowledged = !halted && !abortRequested;
    (void)linesSent;
}
