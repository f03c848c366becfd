#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>

class Connection;
class Protocol_GCode_Base;

// The one worker that talks to a G-code controller: waits for the port, wakes the
// controller, idles reading replies and takes the protocol's hand-offs (one command, or
// a stream sent with character counting or line by line).
class Protocol_GCode_Thread : public QThread
{
public:
    enum State { WaitForPort = 0, Connecting = 1, Idle = 4, WaitingForReply = 5, Streaming = 6 };

    explicit Protocol_GCode_Thread(Protocol_GCode_Base *owner);
    ~Protocol_GCode_Thread() override;

    virtual void ParseStatus(const QByteArray &) {}
    virtual void HandleError(const QByteArray &) {}
    virtual bool FireLinesUnacknowledged() { return false; }
    // A command the controller answers only once its moves are done; empty: poll status.
    virtual QByteArray FinishMovesCommand() { return QByteArray(); }
    // The controller answers a "?" at once, whatever it is doing.
    virtual bool AnswersStatusAtOnce();

    void AppendRealtime(char byte);

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> abortRequested{false};
    std::atomic<bool> paused{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> halted{false};
    std::atomic<bool> resetPending{false};
    std::atomic<bool> deviceRunning{false};
    std::atomic<bool> streaming{false};
    std::atomic<float> progress{1.0f};
    std::atomic<float> elapsedSeconds{-1.0f};
    std::atomic<float> remainingSeconds{-1.0f};
    std::atomic<int> state{WaitForPort};
    std::atomic<int> targetBufferSize{128};
    std::atomic<int> clusterSize{8};
    std::atomic<int> plannerBlocks{0}; // from "[OPT:": moves the controller plans over; 0 unknown
    std::atomic<bool> collectReplies{false};
    std::atomic<bool> m100Mode{false};
    // The controller answers: set by its replies, cleared when its replies stop coming.
    std::atomic<bool> answering{false};
    // What its last report, alarm or message said (a Protocol::MachineState value).
    std::atomic<int> reportedState{0};

    // Idle status queries go out this often (a few a second, as GRBL takes them easily);
    // this many in a row left unanswered mean the controller stopped answering.
    static constexpr int kStatusPollMs = 250;
    static constexpr int kPollsBeforeSilent = 4;

    // Empties the collected reply text and collects the replies up to the next ok or error.
    void StartCollecting();
    QByteArray CollectedReplies();
    // The collected reply lines, emptying the buffer.
    QByteArray TakeCollectedReplies();
    QMap<int, float> ControllerSettings();

protected:
    void run() override;

    // Classification shared by every reader; true for an acknowledgement.
    bool HandleReply(QByteArray line, bool postOk);
    void ReadReplies();
    // Until a reply may have come, at most ms; links that cannot wake sleep pollUs.
    void AwaitReply(int ms, int pollUs);
    void SendOutgoing(const QByteArray &text);
    struct StreamTexts {
        QByteArray pauseText, resumeText, offLine, onLine, offWord, onWord;
        // The pause and resume texts are real-time bytes: they go out at once, taking no
        // room in the controller's receive buffer.
        bool realtimePause = false;
    };
    StreamTexts BeginStream();
    // The user paused and the controller holds the moves.
    bool Holding(const StreamTexts &words) const { return paused && words.realtimePause; }
    void ReportXY(float x, float y);
    void ReportPosition(const float pos[4]);
    void StreamAsync(const QByteArray &text);
    void StreamSync(const QByteArray &text);
    bool ConnectionOpen();
    void Post(const QString &text, int kind);
    void TraceState(const char *text);
    void WriteText(const QByteArray &text);
    // After a stream that was halted or stopped: the abort command and the laser-off line.
    void AbortAndLaserOff();
    // Polls the controller until it reports Idle (GRBL dialects), or sends the command that
    // answers once the moves are done; bounded by the reply time-out counted from the last
    // sign of progress, and by stop, abort or halt. A real-time pause is applied and
    // released here as asked (pauseApplied: in force).
    void WaitUntilIdle(const StreamTexts &words, bool &pauseApplied);
    // Sends a real-time pause or resume byte as soon as it is asked for; applied tells
    // whether the pause is in force.
    void ApplyRealtimePause(const StreamTexts &words, bool &applied);
    // While a reply is awaited: a controller that answers real-time status queries is
    // asked now and then, so that a machine still moving keeps the wait alive.
    void KeepAlive();
    // While idle: asks a GRBL controller where it stands.
    void PollStatus();
    // During a job, paused or not and however full the controller's buffer: a status query
    // every kStatusPollMs to a controller that answers it at once ("?" is a real-time byte).
    void PollDuringJob();
    // While a line-by-line stream is paused: the status reports, and an alarm that halts.
    void ReadWhileHeld();
    // The state named by a reply line ("<Alarm|...", "ALARM:3", the unlock request ...).
    void NoteMachineState(const QByteArray &line);
    // A job is being halted by an alarm: its halt resets the controller in a moment.
    bool JobHaltsOnAlarm() const;
    // "No reply from the controller": posted, and the window shows it until a reply comes.
    void ReportNoReply();
    // A status report whose position moved, or a controller's busy notice, is progress.
    void NoteProgress(const QByteArray &line);
    void FinishStream(bool textRemains, qint64 elapsedMs, int linesSent, int oks);

    Protocol_GCode_Base *owner;
    Connection *connection = nullptr;
    QByteArray wakeText;
    bool welcomeSeen = false;
    bool handshakeDone = false;
    bool portFailureReported = false;
    int idleStep = 0;
    bool statusQueryPending = false;
    QElapsedTimer statusQueryTimer;
    QElapsedTimer replyTimer; // since the last command was sent or the last sign of progress
    QElapsedTimer keepAliveTimer;
    int keepAliveQueries = 0; // status queries of our own whose reports are not shown
    bool ownReport = false;   // the line just handled answered one of them
    QByteArray lastStatusPosition;
    QByteArray lastCommand;
    bool idleReported = false; // a status report said Idle since the last query
    bool lockNoticeShown = false; // the alarm lock was told since the machine was last out of alarm
    QElapsedTimer statusPollTimer;
    int statusPollsUnanswered = 0;

    QMutex queueMutex;
    QByteArray realtimeQueue;
    QMutex dataMutex;
    QByteArray collected;
    QMap<int, float> settings;

    // Asynchronous stream counters.
    QVector<int> inFlightLengths;
    int inFlightHead = 0;
    int inFlight = 0;
    int replies = 0;
    int oks = 0;
    void ReadStreamReplies();
};

class Protocol_GCode_Thread_Grbl : public Protocol_GCode_Thread
{
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    void ParseStatus(const QByteArray &line) override;
    void HandleError(const QByteArray &line) override;
};

class Protocol_GCode_Thread_Marlin : public Protocol_GCode_Thread
{
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    void ParseStatus(const QByteArray &line) override;
    QByteArray FinishMovesCommand() override { return QByteArrayLiteral("M400\n"); }
};

class Protocol_GCode_Thread_Smoothie : public Protocol_GCode_Thread
{
public:
    using Protocol_GCode_Thread::Protocol_GCode_Thread;
    void ParseStatus(const QByteArray &line) override;
    bool FireLinesUnacknowledged() override { return true; }
    QByteArray FinishMovesCommand() override { return QByteArrayLiteral("M400\n"); }
    bool AnswersStatusAtOnce() override { return true; }
};

// Reads "X:1,2,3,4"-style values after the first ':' into v (up to four); false when a
// value does not read or fewer than two are present.
bool ParseAxisValues(const QByteArray &text, float v[4]);
// Letter -> rest of each blank-separated token beginning with a letter.
void ParseWordMap(const QByteArray &text, QMap<char, QByteArray> &map);
// The explanation of a GRBL "error:N" or "ALARM:N" line; empty when there is none.
QString GrblErrorText(const QByteArray &line);
