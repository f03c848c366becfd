// The board thread's run loop, its USB transport and the input decoding.
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include "CoreGui/laser/Connection_LibUSB.h"
#include "core/geometry/DebugFlag.h"
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber.h"

#include <QCoreApplication>
#include <QDebug>

Protocol_JCZFiber_Thread::Protocol_JCZFiber_Thread(Protocol_JCZFiber *owner)
    : owner(owner), usb(qobject_cast<Connection_LibUSB *>(owner->GetConnection()))
{
    for (int &c : cache)
        c = CacheUnset;
    clock.start();
}

Protocol_JCZFiber_Thread::~Protocol_JCZFiber_Thread() = default;

bool Protocol_JCZFiber_Thread::PostIfIdle(int code)
{
    int expected = Req_None;
    return request.compare_exchange_strong(expected, code);
}

bool Protocol_JCZFiber_Thread::PostAction(int code)
{
    const bool before = actionDone.exchange(false);
    if (PostIfIdle(code))
        return true;
    actionDone = before;
    return false;
}

void Protocol_JCZFiber_Thread::ClearRequest(int code)
{
    int expected = code;
    request.compare_exchange_strong(expected, Req_None);
}

void Protocol_JCZFiber_Thread::MessageText(const QString &text, int kind)
{
    if (owner->MessageCallback())
        owner->PostMessage(text, kind);
}

bool Protocol_JCZFiber_Thread::LinkOpen() { return usb && usb->IsOpen(); }

bool Protocol_JCZFiber_Thread::LinkLost()
{
    return error || stopRequested || !LinkOpen();
}

void Protocol_JCZFiber_Thread::SendCommand(quint16 code, quint16 a, quint16 b, quint16 c,
                                           quint16 d, quint16 e)
{
    if (error || !usb)
        return;
    const QByteArray bytes = Jcz::Words(code, a, b, c, d, e);
    QMutexLocker lock(&ioMutex);
    if (usb->Write(bytes) != Jcz::CommandSize && usb->Write(bytes) != Jcz::CommandSize)
        error = true;
}

bool Protocol_JCZFiber_Thread::WriteRaw(const QByteArray &bytes)
{
    if (error || !usb)
        return false;
    QMutexLocker lock(&ioMutex);
    if (usb->Write(bytes) != bytes.size()) {
        error = true;
        return false;
    }
    return true;
}

void Protocol_JCZFiber_Thread::ReadReply(QByteArray &buffer, int n)
{
    buffer.clear();
    if (error || !LinkOpen())
        return;
    QMutexLocker lock(&ioMutex);
    while (buffer.size() < n) {
        if (!usb->IsOpen())
            break;
        if (!usb->ReadAll(buffer)) {
            error = true;
            break;
        }
    }
}

void Protocol_JCZFiber_Thread::ApplyStatus(const QByteArray &reply)
{
    if (reply.size() <= 6)
        return;
    const quint8 s = quint8(reply[6]);
    ready = (s & Jcz::Status_Ready) != 0;
    paused = (s & Jcz::Status_Paused) != 0;
    busy = (s & Jcz::Status_Busy) != 0;
    const bool moving = (s & Jcz::Status_AxisMoving) != 0;
    if (moving != axisMoving.exchange(moving) && !moving)
        actionDone = true;
}

void Protocol_JCZFiber_Thread::SendAndRead(QByteArray &buffer, quint16 code, quint16 a,
                                           quint16 b, quint16 c, quint16 d, quint16 e)
{
    buffer.clear();
    if (error)
        return;
    QMutexLocker lock(&ioMutex);
    SendCommand(code, a, b, c, d, e);
    ReadReply(buffer, Jcz::ReplySize);
    ApplyStatus(buffer);
}

void Protocol_JCZFiber_Thread::PollStatus()
{
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_Status, 0);
}

void Protocol_JCZFiber_Thread::ReadInputs()
{
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_ReadPort);
    DecodeInputs(reply, true);
}

void Protocol_JCZFiber_Thread::DecodeInputs(const QByteArray &reply, bool feedTriggers)
{
    ApplyStatus(reply);
    if (!feedTriggers || reply.size() <= 6)
        return;
    const quint16 word = quint16(~(quint8(reply[2]) | (quint8(reply[3]) << 8)));
    auto level = [word](qint8 bit, bool high) {
        const bool on = (word >> bit) & 1;
        return high ? on : !on;
    };
    if (startFrameBit >= 0 && !busy)
        frameTrigger.Update(level(startFrameBit, startFrameHigh));
    if (startMarkBit >= 0 && (!busy || !markJob))
        markTrigger.Update(level(startMarkBit, startMarkHigh));
    if (stopBit >= 0)
        stopTrigger.Update(level(stopBit, stopHigh));
    if (doorBit >= 0)
        doorTrigger.Update(level(doorBit, doorHigh));
    inputWord = word;
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("In: %1 %2")
                              .arg(word, 4, 16, QLatin1Char('0'))
                              .arg(word, 16, 2, QLatin1Char('0'));
}

bool Protocol_JCZFiber_Thread::ReadGalvoPosition(quint16 &x, quint16 &y)
{
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_GetPosition);
    if (reply.size() < Jcz::ReplySize)
        return false;
    x = Jcz::WordAt(reply, 0, 1);
    y = Jcz::WordAt(reply, 0, 2);
    return true;
}

bool Protocol_JCZFiber_Thread::ReadAxisPositionNow(qint32 &steps)
{
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_AxisPosition);
    return Jcz::AxisStepsFromReply(reply, steps);
}

void JczWorkerSettings::UpdateSpeedFactor()
{
    speedFactor = Jcz::SpeedFactor(fieldSize, galvo1IsX ? galvo1Scale : galvo2Scale);
}

void Protocol_JCZFiber_Thread::PostSettings(const JczWorkerSettings &settings)
{
    listSettings = settings;
    if (!isRunning()) {
        ApplySettings(settings);
        return;
    }
    QMutexLocker lock(&settingsMutex);
    postedSettings = settings;
    settingsPosted = true;
}

void Protocol_JCZFiber_Thread::TakeSettings()
{
    if (!settingsPosted.exchange(false))
        return;
    QMutexLocker lock(&settingsMutex);
    ApplySettings(postedSettings);
}

void Protocol_JCZFiber_Thread::ApplySettings(const JczWorkerSettings &settings)
{
    static_cast<JczWorkerSettings &>(*this) = settings;
    markTrigger.releaseMode = settings.markReleaseMode;
}

void Protocol_JCZFiber_Thread::run()
{
    boardAttached = false;
    if (usb)
        usb->SetTimeouts(Jcz::TransferTimeoutMs, Jcz::TransferTimeoutMs);
    MessageText(QCoreApplication::translate("gcode_thread", "Waiting for connection..."));
    bool oddPass = false;
    while (!stopRequested) {
        // Settings change only here, never in the middle of a poll or a start-up.
        TakeSettings();
        switch (state.load()) {
        case State_Disconnected:
            qCDebug(lcKerfXpert) << "Attemping connection...";
            if (usb)
                usb->Open();
            if (!LinkOpen()) {
                msleep(500);
                break;
            }
            qCDebug(lcKerfXpert) << "Connected";
            if (usb->OpenedProductId() == Jcz::BootProductId) {
                FlashBoardFirmware();
                msleep(100);
                usb->Close();
                break;
            }
            {
                QByteArray stale;
                usb->SetTimeouts(Jcz::TransferTimeoutMs, 20);
                for (int i = 0; i < 64 && usb->ReadAll(stale); ++i) {
                    qCDebug(lcKerfXpert) << "-- read buffered data";
                    stale.clear();
                }
                usb->SetTimeouts(Jcz::TransferTimeoutMs, Jcz::TransferTimeoutMs);
            }
            boardKind = Board_None;
            boardRefused = false;
            error = false;
            state = State_Startup;
            msleep(100);
            break;
        case State_Startup:
            if (boardRefused) {
                // Started again only once the settings change.
                int expected = Req_Params;
                if (request.compare_exchange_strong(expected, Req_None))
                    boardRefused = false;
                else
                    msleep(20);
                break;
            }
            if (busy) {
                msleep(20);
                break;
            }
            boardAttached = true;
            DetectBoard();
            break;
        case State_Idle:
            switch (request.load()) {
            case Req_Params:
                TakeSettings(); // posted before the request
                SendParamsForKind(); // clears the request when nothing changed meanwhile
                break;
            case Req_Stop:
                TerminateJob();
                break;
            case Req_MoveAxis:
                RunAxisMove();
                break;
            case Req_ReadAxis: {
                qint32 steps = 0;
                axisSteps = ReadAxisPositionNow(steps) ? steps : NoAxisAnswer;
                ClearRequest(Req_ReadAxis);
                actionDone = true;
                break;
            }
            default:
                break;
            }
            if (state == State_Idle && redLightAlways != redLightApplied) {
                redLightApplied = redLightAlways;
                UpdateRedLight(false);
            }
            if (boardKind >= Board_LMC2Lite && boardKind <= Board_LMCDynamic) {
                PollStatus();
                oddPass = !oddPass;
                if (oddPass)
                    ReadInputs();
                if (request == Req_StartList && ready && !busy && QueuedPacketCount() > 0)
                    StartJob();
            }
            msleep(1);
            break;
        case State_List:
            switch (request.load()) {
            case Req_Stop:
                TerminateJob();
                break;
            case Req_Pause:
                PauseBoard();
                break;
            case Req_Resume:
                ResumeBoard();
                break;
            default:
                if (markJob && doorTrigger.Take() && !paused) {
                    PostRequest(Req_Pause);
                } else if (markJob && stopTrigger.Take()) {
                    PostRequest(Req_Stop);
                    MessageText(QCoreApplication::translate("jcz_fiber_thread", "External stop triggered"));
                } else {
                    StreamJob();
                }
                break;
            }
            break;
        default:
            state = State_Disconnected;
            break;
        }
        if (error) {
            MessageText(QCoreApplication::translate("jcz_fiber_thread", "Error encountered - Disconnected"));
            if (usb)
                usb->Close();
            error = false;
        }
        if (!LinkOpen() && state != State_Disconnected) {
            if (state == State_List)
                AbandonList();
            state = State_Disconnected;
            boardAttached = false;
            busy = false;
            paused = false;
            listExecuting = false;
            msleep(20);
        }
    }
    RunShutdown();
    busy = false;
}
