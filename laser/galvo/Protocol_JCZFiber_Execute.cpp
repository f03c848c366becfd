// Running a queued list on the board: start, streaming, end, pause, resume, terminate,
// the outputs around a job, and the external axis requests.
#include "laser/galvo/GalvoRunnerActive.h"
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include "CoreGui/laser/Connection_LibUSB.h"
#include "core/base/LaserEvent.h"
#include "core/geometry/DebugFlag.h"
#include "core/platform/KeepAwake.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

// Carries one list from start to idle on the board thread. StartJob sets the outputs and resets
// the board's list, each StreamJob call then sends at most one queued packet, and the packet
// marked last leads into EndJob, which waits for the board and restores the outputs. Pause, resume
// and stop arrive through the shared request field, so the waiting loops test it beside the busy
// flag and the link. A stop found in EndJob goes to TerminateJob, which parks the beam first.
// markJob tells marking from red-light framing, which gives no job time, done pulse or finished
// event.
void Protocol_JCZFiber_Thread::SetBusyOutput(bool on)
{
    if (busyBit < 0)
        return;
    SetOutput(busyBit, busyHigh, on);
    WriteOutputs();
}

void Protocol_JCZFiber_Thread::UpdateRedLight(bool requested)
{
    if (redLightBit < 0)
        return;
    // redLightAlways wins over the request, so ReleaseJobOutputs asking for false still leaves the
    // light on in that mode.
    SetOutput(redLightBit, redLightHigh, redLightAlways || requested);
    WriteOutputs();
}

void Protocol_JCZFiber_Thread::ReleaseJobOutputs()
{
    UpdateRedLight(false);
    // Busy is withdrawn before ready is raised, each with its own port write, so outside equipment
    // does not see both active. StartJob keeps the same rule the other way round: ready off, then
    // busy on.
    if (busyBit >= 0) {
        SetOutput(busyBit, busyHigh, false);
        WriteOutputs();
    }
    if (readyBit >= 0) {
        SetOutput(readyBit, readyHigh, true);
        WriteOutputs();
    }
}

void Protocol_JCZFiber_Thread::PulseDoneMark()
{
    if (doneBit < 0)
        return;
    SetOutput(doneBit, doneHigh, true);
    WriteOutputs();
    // Holds up the board thread for the pulse length, 50 ms by default. With 0 the two writes
    // simply follow each other.
    if (doneMarkDuration > 0)
        msleep(ulong(doneMarkDuration));
    SetOutput(doneBit, doneHigh, false);
    WriteOutputs();
}

void Protocol_JCZFiber_Thread::ReportJobTime()
{
    if (owner->MessageCallback())
        MessageText(Jcz::JobTimeText(jobTimer.elapsed()));
}

void Protocol_JCZFiber_Thread::StartJob()
{
    qCDebug(lcKerfXpert) << "Starting job execution";
    state = State_List;
    ClearRequest(Req_StartList);
    KeepSystemAwake(false);
    jobTimer.start();
    jobStartMs = clock.elapsed();
    packetsSent = 0;
    listExecuting = false;
    ReadInputs();
    if (readyBit >= 0) {
        SetOutput(readyBit, readyHigh, false);
        WriteOutputs();
    }
    // A framing run passes false here, so it drops ready but does not signal busy.
    SetBusyOutput(markJob);
    UpdateRedLight(redLightRequested);
    // A marking job clears bit 8 and a red-light frame sets it; with neither, the bit stays as it
    // was.
    if (markJob)
        outputWord = quint16(outputWord & ~0x0100);
    else if (redLightRequested)
        outputWord = quint16(outputWord | 0x0100);
    WriteOutputs();
    QByteArray reply;
    if (boardKind == Board_LMC4 && markJob && FiberSource13()) {
        SendAndRead(reply, Jcz::Cmd_Fiber34);
        PollStatus();
    }
    SendAndRead(reply, Jcz::Cmd_ResetList);
    // 0x8000 is the centre of the unsigned 16-bit field, used as the position if the read leaves x
    // and y untouched.
    quint16 x = 0x8000, y = 0x8000;
    ReadGalvoPosition(x, y);
    SendAndRead(reply, Jcz::Cmd_GotoXY, quint16(x + 1), quint16(y + 1));
    if (markJob && laserType == 1) {
        if (!oscillatorOnDemand)
            SendAndRead(reply, Jcz::Cmd_Oscillator, 1);
        // Set even when no open command went out for an on-demand oscillator, so TerminateJob
        // still sends the close command.
        oscillatorOpen = true;
    }
}

void Protocol_JCZFiber_Thread::StreamJob()
{
    // An empty queue is not the end of the list, as the GUI thread may still be adding to it. Only
    // a packet marked last ends it.
    if (QueuedPacketCount() == 0 || paused) {
        ReadInputs();
        PollStatus();
        msleep(1);
        return;
    }
    while (!paused) {
        ReadInputs();
        PollStatus();
        if (ready || request == Req_Stop)
            break;
        // Unplugged or failed: the run loop reports it.
        if (LinkLost())
            return;
        // Once nine packets are out, each further poll sleeps 1 ms; up to then the loop polls
        // without a pause.
        if (packetsSent > 8)
            msleep(1);
    }
    if (request == Req_Stop || paused)
        return;
    Packet packet;
    {
        // The lock covers only the removal, so the thread filling the queue is not held up by the
        // USB write.
        QMutexLocker lock(&mutex);
        if (queue.isEmpty())
            return;
        packet = queue.takeFirst();
    }
    QByteArray reply;
    if (!WriteRaw(packet.bytes))
        return;
    SendAndRead(reply, Jcz::Cmd_PacketDone, 0);
    // Execution begins with the second packet, so the board has one in hand while it runs the
    // first.
    if (++packetsSent == 2) {
        SendAndRead(reply, Jcz::Cmd_ExecuteList);
        listExecuting = true;
    }
    if (packet.last) {
        // A list of one packet never reaches the count of two above, so it is started here. With
        // two packets the count is already 2 and the command is not sent twice.
        if (packetsSent == 1) {
            SendAndRead(reply, Jcz::Cmd_ExecuteList);
            listExecuting = true;
        }
        SendAndRead(reply, Jcz::Cmd_ListEnd, 1);
        EndJob();
    }
}

void Protocol_JCZFiber_Thread::WaitForJobEnd()
{
    // Sleeps and polls before the first test of busy, so the loop does not end on a flag read
    // before the list was closed.
    do {
        msleep(10);
        PollStatus();
        ReadInputs();
        // Door and stop inputs act on marking jobs only. They post ordinary requests, so they take
        // the same path as a pause or stop from the GUI.
        if (markJob) {
            if (doorTrigger.Take() && !paused)
                PostRequest(Req_Pause);
            if (stopTrigger.Take()) {
                PostRequest(Req_Stop);
                MessageText(QCoreApplication::translate("jcz_fiber_thread", "External stop triggered"));
            }
        }
        if (request == Req_Pause) {
            qInfo() << "T_Pause";
            PauseBoard();
            // Holds here while paused, because the outer condition would otherwise end the job if
            // the board reports not busy during the pause.
            while (request != Req_Resume && request != Req_Stop && !LinkLost()) {
                PollStatus();
                ReadInputs();
                msleep(50);
            }
            if (request == Req_Resume) {
                qInfo() << "T_Resume";
                ResumeBoard();
            }
        }
    } while (busy && request != Req_Stop && !LinkLost());
}

void Protocol_JCZFiber_Thread::EndJob()
{
    qCDebug(lcKerfXpert) << "Ending job";
    WaitForJobEnd();
    if (request == Req_Stop) {
        TerminateJob();
        return;
    }
    if (LinkLost()) {
        // Not a completed job: the run loop reports the lost board and drops the list.
        return;
    }
    ReleaseJobOutputs();
    SendTickle(tickleFreq, ticklePulse * 1000.0f, tickleEnable);
    QByteArray reply;
    if (laserType == 1) {
        SendAndRead(reply, Jcz::Cmd_Oscillator, 0);
        oscillatorOpen = false;
    }
    WriteOutputs();
    WriteOutputs();
    SendAndRead(reply, Jcz::Cmd_Param41, 3);
    SendAndRead(reply, Jcz::Cmd_Param41, 3);
    DropJobQueue();
    if (error)
        return;
    if (markJob) {
        ReportJobTime();
        PulseDoneMark();
        if (!GalvoRunnerActive)
            PostLaserEvent(LE_JobFinished);
    }
    listExecuting = false;
    KeepSystemAwake(true);
    state = State_Idle;
    actionDone = true;
}

// Sends no board command, since the link is gone. It only resets the thread's own state and sets
// actionDone, so that nothing keeps waiting for the action.
void Protocol_JCZFiber_Thread::AbandonList()
{
    DropJobQueue();
    request = Req_None;
    listExecuting = false;
    KeepSystemAwake(true);
    if (markJob)
        MessageText(QCoreApplication::translate("jcz_fiber_thread", "Job stopped - the board was disconnected"), 2);
    actionDone = true;
}

void Protocol_JCZFiber_Thread::PauseBoard()
{
    QByteArray reply;
    // The command is skipped if the board is already paused, but the request is cleared either
    // way; left pending, it would be handled again on the next pass.
    if (!paused)
        SendAndRead(reply, Jcz::Cmd_Pause);
    ClearRequest(Req_Pause);
}

void Protocol_JCZFiber_Thread::ResumeBoard()
{
    QByteArray reply;
    if (paused)
        SendAndRead(reply, Jcz::Cmd_Resume);
    ClearRequest(Req_Resume);
}

void Protocol_JCZFiber_Thread::TerminateJob()
{
    ClearRequest(Req_Stop);
    qCDebug(lcKerfXpert) << "Terminating job";
    QByteArray reply;
    PollStatus();
    SendAndRead(reply, Jcz::Cmd_StopList);
    if (laserType == 1 && oscillatorOpen) {
        SendAndRead(reply, Jcz::Cmd_Oscillator, 0);
        oscillatorOpen = false;
    }
    outputWord = quint16(outputWord | 0x0100);
    WriteOutputs();
    PollStatus();
    SendAndRead(reply, Jcz::Cmd_ResetList);
    quint16 x = 0x8000, y = 0x8000;
    ReadGalvoPosition(x, y);
    SendAndRead(reply, Jcz::Cmd_GotoXY, quint16(x + 1), quint16(y + 1));
    // Converts to signed units around the centre: 0x9000 becomes 4096. The parking distance below
    // is the straight line from there to the centre, so 3000 and 4000 give 5000.
    lastX = int(x) - 0x8000;
    lastY = int(y) - 0x8000;
    const int jumpWord = cache[Cache_JumpSpeed] == CacheUnset ? 0 : cache[Cache_JumpSpeed];
    const quint32 distance = quint32(std::min(std::hypot(double(lastX), double(lastY)), 65535.0));
    WriteRaw(ParkingPacket(quint16(jumpWord), 32, distance, 0));
    SendAndRead(reply, Jcz::Cmd_PacketDone, 1);
    SendAndRead(reply, Jcz::Cmd_ExecuteList);
    SendAndRead(reply, Jcz::Cmd_ListEnd, 1);
    // Bounded to 5000 polls, about five seconds or somewhat more, so a board that stays busy
    // cannot hold the thread here for good.
    for (int i = 0; i < 5000; ++i) {
        PollStatus();
        if (!busy || LinkLost())
            break;
        msleep(1);
    }
    SendAndRead(reply, Jcz::Cmd_WritePort, 0x0100);
    SendTickle(tickleFreq, ticklePulse * 1000.0f, tickleEnable);
    ReleaseJobOutputs();
    WriteOutputs();
    WriteOutputs();
    DropJobQueue();
    listExecuting = false;
    MoveToRestPosition();
    // Taken before state is overwritten. A stop without a running list then gives no job time or
    // done pulse and leaves the keep-awake setting alone.
    const bool wasList = state == State_List;
    if (markJob && wasList) {
        ReportJobTime();
        PulseDoneMark();
    }
    if (wasList)
        KeepSystemAwake(true);
    // Idle is set only after the cleanup, because StopRunningList on the GUI thread takes it as
    // the sign that a new list may be queued.
    state = State_Idle;
    actionDone = true;
}

void Protocol_JCZFiber_Thread::RunAxisMove()
{
    QByteArray reply;
    // A reapply with 0 steps only resets the board and sends the shared parameters again. Nothing
    // moves then, so the last branch reports the action done at once.
    if (axisReapply) {
        SendAndRead(reply, Jcz::Cmd_Reset);
        SendSharedParams();
    }
    PollStatus();
    const qint32 steps = axisSteps;
    if (!axisReapply || steps != 0) {
        SendAndRead(reply, Jcz::Cmd_AxisSpeeds, axisMinSpeed, axisMaxSpeed);
        SendAndRead(reply, Jcz::Cmd_AxisAccel, axisAccel);
        const int kind = boardKind;
        if ((kind == Board_LMC2Lite || kind == Board_USBLite || kind == Board_LMC4
             || kind == Board_LMCDynamic)
            && laserType == 1) {
            SendAndRead(reply, Jcz::Cmd_Oscillator, 0);
            oscillatorOpen = false;
        }
        quint16 low, high;
        Jcz::AxisStepArgs(steps, low, high);
        SendAndRead(reply, Jcz::Cmd_AxisMove, low, high);
    } else {
        actionDone = true;
    }
    // Cleared last: MoveAxis refuses new work while a request is pending, which keeps the shared
    // axis fields unchanged until they have been used.
    ClearRequest(Req_MoveAxis);
}
