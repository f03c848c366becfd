#pragma once

#include "laser/galvo/InputTrigger.h"
#include "laser/galvo/JczCodec.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QVector>
#include <QMutex>
#include <QRecursiveMutex>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>

class Connection_LibUSB;
class Protocol_JCZFiber;

// What the board thread is configured with, copied from its owner as one set.
struct JczWorkerSettings
{
    // I/O configuration.
    qint8 readyBit = -1, busyBit = -1, doorBit = -1, doneBit = -1, redLightBit = -1,
          startFrameBit = -1, startMarkBit = -1, stopBit = -1;
    bool readyHigh = true, busyHigh = true, doorHigh = true, doneHigh = true,
         redLightHigh = true, startFrameHigh = true, startMarkHigh = true, stopHigh = true;
    int doneMarkDuration = 50;
    bool markReleaseMode = true;
    float restX = 0.0f, restY = 0.0f; // board units

    // Laser configuration.
    int laserType = 1, fiberType = 0;
    float maxFreq = 80.0f, ticklePulse = 1.0f, tickleFreq = 5.0f;
    bool tickleEnable = true, pwmEnabled = true, pulseWidthEnabled = false,
         oscillatorOnDemand = false;
    float uvMinPulse = 1.0f, uvMaxPulse = 20.0f, simmer = 0.0f;
    bool simmerOn = false;

    float fieldSize = 100.0f, speedFactor = 0.8375373f;
    bool galvo1IsX = true;
    float galvo1Scale = 1.0f, galvo2Scale = 1.0f;

    // Recomputes the speed factor from field size, axis choice and scales.
    void UpdateSpeedFactor();
};

// The only code that talks to a JCZ board: connects and reconnects, detects and starts the
// board, polls status and inputs, carries out the GUI thread's requests and streams the
// queued list packets. The GUI thread posts requests (parameters first, then the code),
// appends list entries under the mutex and reads the status flags, each read whole.
class Protocol_JCZFiber_Thread : public QThread, public JczWorkerSettings
{
    Q_OBJECT
public:
    enum State { State_Disconnected = 0, State_Startup = 1, State_Idle = 3, State_List = 4 };
    enum Request {
        Req_None = 0,
        Req_Params = 1,
        Req_StartList = 2,
        Req_Pause = 3,
        Req_Resume = 4,
        Req_Stop = 5,
        Req_MoveAxis = 7,
        Req_ReadAxis = 8,
    };
    enum BoardKind {
        Board_None = 0,
        Board_LMC2Lite = 1,
        Board_LMC2LiteDigital = 2,
        Board_USBLite = 3,
        Board_LMC4 = 4,
        Board_LMC4Digital = 5,
        Board_LMCDynamic = 6,
    };
    static constexpr qint32 NoAxisAnswer = INT_MIN;

    explicit Protocol_JCZFiber_Thread(Protocol_JCZFiber *owner);
    ~Protocol_JCZFiber_Thread() override;

    // --- GUI side ---
    // Posts a request that waits for no other (list start, axis, frame stop); false when
    // one is pending.
    bool PostIfIdle(int code);
    // As PostIfIdle, clearing action done first (the worker sets it when the action ends);
    // a refused post leaves action done as it was.
    bool PostAction(int code);
    // Pause, resume, stop and the parameter re-send overwrite what is pending.
    void PostRequest(int code) { request = code; }
    // Clears the request only while it still holds code.
    void ClearRequest(int code);

    // List emitters (Part of the encoder's and framing's work; GUI thread).
    // Only a whole packet takes the mutex; the packet being filled is the emitters' own.
    void QueueListCommand(quint16 code, quint16 a = 0, quint16 b = 0, quint16 c = 0,
                          quint16 d = 0, quint16 e = 0)
    {
        TakeDrop();
        Jcz::WriteWords(current + currentSize, code, a, b, c, d, e);
        currentSize += Jcz::EntrySize;
        if (currentSize >= Jcz::PacketSize)
            HandOverPacket();
    }
    void FlushPacket(bool last);
    void ClearJobQueue();
    // Pads the current packet to a whole one and hands it over as the last of the list.
    void FinishList();
    int QueuedPacketCount();
    // Copies of the packets waiting to be sent, oldest first.
    QVector<QByteArray> QueuedPackets();
    void QueueJumpSpeed(float mmPerSecond);
    void QueueMarkSpeed(float mmPerSecond);
    void QueueDelay(double us)
    {
        // A delay that fits one entry is written here; longer ones are split.
        if (us > 0.0 && us < 10.0 * Jcz::MaxDelayWords) {
            const int n = int(us) / 10;
            if (n > 0)
                QueueListCommand(Jcz::List_Delay, quint16(n));
            return;
        }
        QueueLongDelay(us);
    }
    void QueuePower(float percentOrPulse)
    {
        // Fibre and UV power words inline: a raster changes the power every few pixels.
        if (listSettings.laserType == 1 || listSettings.laserType == 3) {
            const qint64 word =
                std::clamp<qint64>(Jcz::Round(double(percentOrPulse) * 40.95), 0, 0xFFFF);
            if (int(word) != cache[Cache_Power]) {
                cache[Cache_Power] = int(word);
                QueueListCommand(Jcz::List_Power, quint16(word));
            }
            return;
        }
        QueuePulse(percentOrPulse);
    }
    void QueueJump(double x, double y, bool useJumpDelay);
    void QueueMark(double x, double y);
    void SetJumpDelayParams(int minUs, int maxUs, float limitMm);
    // Queues a signed delay command when it differs from the cached value.
    void QueueLaserOnDelay(int us);
    void QueueLaserOffDelay(int us);
    void QueueCornerDelay(int word);
    // Zeroes a cached delay (laser-on, laser-off, corner, jump) that is not 0 and queues it.
    void ZeroFrameDelays();
    // Sets the cached period word and period in ns; false when the word is unchanged.
    bool CachePeriod(int word, int periodNs);
    int CachedPeriodNs() const { return cache[Cache_PeriodNs]; }
    int CachedJumpDelay() const { return cache[Cache_JumpDelay]; }
    void SetCachedJumpDelay(int word) { cache[Cache_JumpDelay] = word; }
    void SetLastPoint(int x, int y);

    // A USB exchange from the GUI thread, serialised with the board thread's.
    bool ReadGalvoPosition(quint16 &x, quint16 &y);

    // --- status, each read whole ---
    std::atomic<bool> stopRequested{false};
    std::atomic<int> state{State_Disconnected};
    std::atomic<bool> ready{false}, busy{false}, paused{false}, axisMoving{false};
    std::atomic<quint16> inputWord{0};
    std::atomic<bool> markJob{false};
    std::atomic<bool> redLightRequested{true};
    std::atomic<int> request{Req_None};
    std::atomic<bool> actionDone{true};
    std::atomic<bool> boardAttached{false};
    std::atomic<bool> error{false};
    std::atomic<int> packetsSent{0};
    std::atomic<int> packetsQueued{0};
    std::atomic<bool> listExecuting{false};
    std::atomic<int> boardKind{Board_None};
    // The board was found but not started (a source it cannot drive); cleared by a
    // settings reload or a reconnect.
    std::atomic<bool> boardRefused{false};
    std::atomic<qint64> jobStartMs{0};

    InputTrigger frameTrigger{QStringLiteral("Frame"), true, false};
    InputTrigger markTrigger{QStringLiteral("Mark"), true, true};
    InputTrigger stopTrigger{QStringLiteral("Stop"), false, false};
    InputTrigger doorTrigger{QStringLiteral("Door"), false, false};

    // Only the red light's "always on" is switched on its own, at any time.
    std::atomic<bool> redLightAlways{false};

    // The GUI thread's copy of the settings, which the list emitters use.
    JczWorkerSettings listSettings;
    // Hands a whole set of settings to the worker, which takes it between two polls; before
    // the thread runs it takes effect at once.
    void PostSettings(const JczWorkerSettings &settings);

    // Axis request (parameters first, then the code).
    std::atomic<int> axisIndex{0};
    quint16 axisMinSpeed = 0, axisMaxSpeed = 0, axisAccel = 0;
    std::atomic<qint32> axisSteps{0}; // also the result of a position read
    bool axisReapply = false;

    quint16 outputWord = 0;
    QString firmwarePath; // the USB controller's firmware records

protected:
    void run() override;

private:
    friend class Protocol_JCZFiber;
    // The worker's side of PostSettings: installs a posted set, if any.
    void TakeSettings();
    void ApplySettings(const JczWorkerSettings &settings);
    enum CacheIndex {
        Cache_PeriodWord, Cache_PeriodNs, Cache_LaserOn, Cache_LaserOff, Cache_JumpSpeed,
        Cache_MarkSpeed, Cache_Power, Cache_Pulse, Cache_LastX, Cache_LastY, Cache_Corner,
        Cache_JumpDelay, Cache_Count
    };
    static constexpr int CacheUnset = 0x7F7F7F7F;

    struct Packet
    {
        QByteArray bytes;
        bool last = false;
    };

    void FlushLocked(bool last);
    // QueueDelay beyond one entry (and for what is not above 0).
    void QueueLongDelay(double us);
    // QueuePower for the sources that set a pulse width.
    void QueuePulse(float percentOrPulse);
    // A whole packet from the emitters goes to the queue (dropped while a stop is pending).
    void HandOverPacket();
    // The emitters' side of a drop by the board thread: the packet being filled goes too.
    void TakeDrop()
    {
        const int drops = queueDrops.load(std::memory_order_acquire);
        if (drops != dropsSeen) {
            dropsSeen = drops;
            currentSize = 0;
        }
    }
    // The board thread's ClearJobQueue: the packet being filled is the emitters' own.
    void DropJobQueue();
    // The heading of the last mark in degrees as the corners measure it (from lastDx,
    // lastDy, worked out the first time a corner needs it).
    float LastMarkAngle()
    {
        if (anglePending) {
            lastMarkAngle = float(Jcz::Heading(double(lastDy), double(lastDx)));
            anglePending = false;
        }
        return lastMarkAngle;
    }
    // Transport.
    void SendCommand(quint16 code, quint16 a = 0, quint16 b = 0, quint16 c = 0, quint16 d = 0,
                     quint16 e = 0);
    void ReadReply(QByteArray &buffer, int n);
    void SendAndRead(QByteArray &buffer, quint16 code, quint16 a = 0, quint16 b = 0,
                     quint16 c = 0, quint16 d = 0, quint16 e = 0);
    bool WriteRaw(const QByteArray &bytes);
    void ApplyStatus(const QByteArray &reply);
    void PollStatus();
    void ReadInputs();
    void DecodeInputs(const QByteArray &reply, bool feedTriggers);
    bool ReadAxisPositionNow(qint32 &steps);
    void MessageText(const QString &text, int kind = 0);
    bool LinkOpen();

    // Start-up, parameters, shutdown, firmware.
    bool DetectBoard();
    void StartupLMC2Lite();
    void StartupLMC4();
    void StartupUSBLite();
    // Rounds of board info, status and board info again (then the fibre source's query,
    // where fiber and the source has one), and a reset.
    void WakeBoard(int rounds, bool fiber);
    void SendParamsForKind();
    void SendParamsLMC2Lite();
    void SendParamsLMC4();
    void SendParamsUSBLite();
    void SendSharedParams();
    void SendCorrectionTable();
    void SendTickle(float kHz, float pulseNs, bool enable);
    void IdleOutputs();
    // The output word, the idle outputs, a status poll and the rest position: the end of
    // every parameter block.
    void FinishParams();
    void MoveToRestPosition();
    void RunShutdown();
    void FlashBoardFirmware();
    bool FiberSource13() const { return laserType == 1 && fiberType >= 1 && fiberType <= 3; }

    // Lists.
    void StartJob();
    void StreamJob();
    void EndJob();
    void WaitForJobEnd();
    void PauseBoard();
    void ResumeBoard();
    void TerminateJob();
    void RunAxisMove();
    void SetOutput(qint8 bit, bool high, bool active);
    void WriteOutputs() { SendCommand(0x0021, outputWord); }
    void SetBusyOutput(bool on);
    void UpdateRedLight(bool requested);
    void PulseDoneMark();
    // Red light off, busy inactive, ready active: after a list.
    void ReleaseJobOutputs();
    void ReportJobTime();
    QByteArray ParkingPacket(quint16 jumpSpeedWord, quint16 jumpDelayWord, quint32 distance,
                             quint16 waitWords);
    // The board went away under a running list: the rest is dropped, never resumed on the
    // next connection.
    void AbandonList();
    // The list cannot go on: board gone, error, or the thread is ending.
    bool LinkLost();

    Protocol_JCZFiber *owner;
    Connection_LibUSB *usb = nullptr;
    QMutex mutex; // the packet queue
    QMutex settingsMutex; // the posted settings
    JczWorkerSettings postedSettings;
    std::atomic<bool> settingsPosted{false};
    QRecursiveMutex ioMutex; // one command-reply exchange at a time
    QList<Packet> queue;
    // The packet being filled, the emitters' alone: handed over under the mutex once whole.
    char current[Jcz::PacketSize];
    int currentSize = 0;
    std::atomic<int> queueDrops{0}; // counts the board thread's drops of the queue
    int dropsSeen = 0;
    float lastMarkAngle = 0.0f;
    // lastDirection: the last entry was a mark that moved, by (-lastDx, -lastDy); its
    // heading is lastMarkAngle, or atan2(lastDy, lastDx) in degrees while anglePending.
    bool lastDirection = false, anglePending = false;
    // Whole board units: their differences, sums of squares and products are exact in the
    // doubles the distances and corners are worked out in.
    int lastDx = 0, lastDy = 0;
    int lastX = 0, lastY = 0, prevX = 0, prevY = 0;
    int cache[Cache_Count];
    bool redLightApplied = false;
    bool oscillatorOpen = false;
    int minJumpDelay = 200, maxJumpDelay = 400;
    float jumpDistLimit = 10.0f, jumpDelaySpan = 200.0f;
    double delayPerMm = 20.0;   // jumpDelaySpan / jumpDistLimit
    bool firmwareFailed = false;
    QElapsedTimer jobTimer;
    QElapsedTimer clock;
};

Q_ALWAYS_INLINE void Protocol_JCZFiber_Thread::QueueMark(double px, double py)
{
    const int x = Jcz::ClampUnit(px), y = Jcz::ClampUnit(py);
    const int X = x + 0x8000, Y = y + 0x8000;
    const int dx = lastX - x, dy = lastY - y;
    const qint64 d = Jcz::UnitDistance(dx, dy);
    const quint16 distance = quint16(std::min<qint64>(d, 0xFFFF));
    double corner = 0.0, heading = 0.0;
    bool headingKnown = false;
    if (d > 0 && !(prevX == lastX && prevY == lastY)) {
        // Headings more than 90.5 degrees apart (their difference is no smaller) give the
        // full corner without either heading; otherwise the difference of the two.
        const qint64 dot = qint64(dx) * lastDx + qint64(dy) * lastDy;
        const double squares = double(qint64(dx) * dx + qint64(dy) * dy)
                               * double(qint64(lastDx) * lastDx + qint64(lastDy) * lastDy);
        if (lastDirection && dot < 0 && double(dot) * double(dot) >= 1e-4 * squares) {
            corner = 90.0;
        } else {
            heading = Jcz::Heading(double(dy), double(dx));
            headingKnown = true;
            corner = std::min(std::fabs(heading - LastMarkAngle()), 90.0);
        }
    }
    QueueListCommand(Jcz::List_Mark, quint16(X), quint16(Y), Jcz::CornerWord(corner), distance, 0);
    // The heading is worked out when a corner needs it.
    lastDirection = d > 0;
    anglePending = lastDirection && !headingKnown;
    lastMarkAngle = float(heading);
    lastDx = dx;
    lastDy = dy;
    cache[Cache_LastX] = X;
    cache[Cache_LastY] = Y;
    prevX = lastX;
    prevY = lastY;
    lastX = x;
    lastY = y;
}

inline void Protocol_JCZFiber_Thread::QueueJump(double px, double py, bool useJumpDelay)
{
    const int x = Jcz::ClampUnit(px), y = Jcz::ClampUnit(py);
    const int X = x + 0x8000, Y = y + 0x8000;
    if (X == cache[Cache_LastX] && Y == cache[Cache_LastY])
        return;
    // Whole units: the sum of squares is exact and its square root truncates as hypot does.
    const double dx = double(x - lastX), dy = double(y - lastY);
    double length = std::sqrt(dx * dx + dy * dy);
    if (useJumpDelay) {
        // The limit is in mm: measure the jump in mm too, first with products only.
        double lengthMm = length * double(listSettings.fieldSize) * (1.0 / 65535.0);
        // The scaled delay of lengthMm; every length below the limit has it.
        double v = 0.0;
        if (jumpDistLimit > 0.0f && lengthMm < 1.000001 * double(jumpDistLimit)) {
            // Within a hair of the limit or of a rounding step the delay is taken from hypot
            // and the quotients themselves, as it always was; elsewhere the last bits the
            // products change cannot move the rounded delay.
            v = minJumpDelay + lengthMm * delayPerMm;
            const double step = std::fabs(v - std::floor(v) - 0.5);
            if (step < 1e-6 * (1.0 + std::fabs(v))
                || std::fabs(lengthMm - double(jumpDistLimit)) <= 1e-6 * double(jumpDistLimit)) {
                length = std::hypot(dx, dy);
                lengthMm = length * double(listSettings.fieldSize) / 65535.0;
                v = minJumpDelay + jumpDelaySpan * lengthMm / jumpDistLimit;
            }
        }
        int delay = maxJumpDelay;
        if (jumpDistLimit > 0.0f && lengthMm < jumpDistLimit)
            delay = int(Jcz::Round(v));
        const int word = delay / 10;
        if (word != cache[Cache_JumpDelay]) {
            cache[Cache_JumpDelay] = word;
            QueueListCommand(Jcz::List_JumpDelay, quint16(std::clamp(word, 0, 0xFFFF)));
        }
    }
    QueueListCommand(Jcz::List_Jump, quint16(X), quint16(Y), 0,
                     quint16(std::min<qint64>(qint64(length), 0xFFFF)), 0);
    lastMarkAngle = 0.0f;
    lastDirection = anglePending = false;
    lastX = prevX = x;
    lastY = prevY = y;
    cache[Cache_LastX] = X;
    cache[Cache_LastY] = Y;
}
