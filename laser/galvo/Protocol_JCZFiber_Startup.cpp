// Board detection, start-up sequences, parameter blocks, shutdown and the firmware upload.
#include "laser/galvo/JczCodec.h"
#include "laser/galvo/JczFirmware.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include "CoreGui/laser/Connection_LibUSB.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Goes through a logging category, so the text shows only where debug output for that category is
// on.
void DebugLine(const char *text)
{
    qCDebug(lcKerfXpert) << text;
}

} // namespace

// Identifies the board from two replies, runs the start-up for its kind and sets the state to
// idle. It returns true only at the very end; any earlier exit leaves the state as it was.
bool Protocol_JCZFiber_Thread::DetectBoard()
{
    DebugLine("Running startup sequence");
    QByteArray info, signature;
    SendAndRead(info, Jcz::Cmd_BoardInfo);
    SendAndRead(signature, Jcz::Cmd_Status, 1);
    boardKind = Board_None;
    // A short reply cannot be identified, and boardKind has already been put back to none.
    if (signature.size() < Jcz::ReplySize)
        return false;
    const quint8 b2 = quint8(signature[2]), b3 = quint8(signature[3]);
    // Bytes 2 and 3 of the signature name the board: 0x21 and 0x84 mean a USB-Lite.
    const struct { quint8 b2, b3; int kind; } table[] = {
        {0x08, 0x84, Board_LMC2Lite},
        {0x20, 0x8C, Board_LMC2LiteDigital},
        {0x21, 0x84, Board_USBLite},
        {0x01, 0x23, Board_LMCDynamic},
    };
    int kind = Board_None;
    for (const auto &row : table)
        if (row.b2 == b2 && row.b3 == b3) {
            kind = row.kind;
            break;
        }
    // This signature is shared by two boards, and byte 4 of the board information tells them
    // apart: 12 means the digital one. If that reply is too short, the plain LMC4 is assumed.
    if (kind == Board_None && b2 == 0x02 && b3 == 0x4C)
        kind = info.size() > 4 && quint8(info[4]) == 12 ? Board_LMC4Digital : Board_LMC4;
    if (kind == Board_None && b2 == 0x02 && b3 == 0x23)
        kind = Board_LMC4;
    const bool matched = kind != Board_None;
    if (!matched) {
        // An unknown board is started as a USB-Lite only when there is a callback to report its
        // signature to; otherwise detection fails.
        if (!owner->MessageCallback())
            return false;
        MessageText(QStringLiteral("Unrecognized board signature: ")
                    + QString::fromLatin1(signature.left(8).toHex()));
        kind = Board_USBLite;
    }
    // Must be set before the start-up routines run, because they read it to choose their commands.
    boardKind = kind;
    if (kind == Board_LMC4Digital && laserType == 1) {
        // An LMC4 Digital cannot drive a fibre source: leave it unstarted until the
        // settings change.
        MessageText(QCoreApplication::translate("jcz_fiber_thread", "Found LMC4 Digital - Wrong laser type chosen"), 2);
        // The parameter request is withdrawn because no parameters will be sent, and boardRefused
        // lets GenerateCutsAt give the user the reason.
        ClearRequest(Req_Params);
        boardRefused = true;
        return false;
    }
    SendCommand(Jcz::Cmd_BoardInfo);
    // The default covers the USB-Lite, the LMC-Dynamic and unrecognized boards.
    switch (kind) {
    case Board_LMC2Lite:
    case Board_LMC2LiteDigital:
        StartupLMC2Lite();
        break;
    case Board_LMC4:
    case Board_LMC4Digital:
        StartupLMC4();
        break;
    default:
        StartupUSBLite();
        break;
    }
    // The start-up routines return nothing; a failed transfer shows up in this flag.
    if (error)
        return false;
    // The board's name is told before it counts as idle, so whoever waits for idle sees it.
    if (matched) {
        // Indexed by the board kind, so the texts must stay in the order of the Board_ constants.
        // The empty first entry stands for no board.
        static const char *const found[] = {nullptr,
                                            QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC2-Lite"),
                                            QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC2-Lite-Digital"),
                                            QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found USB-Lite"),
                                            QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC4"),
                                            QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC4 Digital"),
                                            QT_TRANSLATE_NOOP("jcz_fiber_thread", "Found LMC-Dynamic")};
        MessageText(QCoreApplication::translate("jcz_fiber_thread", found[kind]));
    }
    state = State_Idle;
    return true;
}

void Protocol_JCZFiber_Thread::StartupLMC2Lite()
{
    DebugLine("Running startup sequence (LMC2_Lite)");
    QByteArray reply;
    // Registers are read in four rounds, each counting from 0 again. The values only go to the
    // log; nothing below depends on them.
    const int blockSize[4] = {56, 56, 8, 8};
    for (int block = 0; block < 4; ++block) {
        QByteArray dump;
        for (int i = 0; i < blockSize[block]; ++i) {
            SendAndRead(reply, Jcz::Cmd_ReadRegister, quint16(i));
            if (reply.size() >= 4) {
                // The high byte is written first, so reply bytes 0x34 and 0x12 appear in the log
                // as 12 34.
                dump.append(reply[3]);
                dump.append(reply[2]);
            }
        }
        qInfo().noquote() << QString::fromLatin1(dump.toHex(' '));
    }
    // The digital board has a wake-up of its own, with a reset before and after; the plain one
    // uses the shared routine with a single round.
    if (boardKind == Board_LMC2LiteDigital) {
        SendAndRead(reply, Jcz::Cmd_Reset);
        PollStatus();
        SendAndRead(reply, Jcz::Cmd_BoardInfo);
        if (FiberSource13())
            SendAndRead(reply, Jcz::Cmd_Fiber34);
        SendAndRead(reply, Jcz::Cmd_Param66);
        SendAndRead(reply, Jcz::Cmd_Param66);
        for (int i = 0; i < 8; ++i)
            SendAndRead(reply, Jcz::Cmd_ReadRegister, quint16(i));
        SendAndRead(reply, Jcz::Cmd_Reset);
    } else {
        WakeBoard(1, true);
    }
    if (!error)
        SendAndRead(reply, Jcz::Cmd_Param40, 1);
    SendParamsLMC2Lite();
}

void Protocol_JCZFiber_Thread::StartupLMC4()
{
    DebugLine(boardKind == Board_LMC4 ? "Running startup sequence (LMC4)"
                                      : "Running startup sequence (LMC4_Digi)");
    // Two rounds, with the fibre command left out for the digital board.
    WakeBoard(2, boardKind == Board_LMC4);
    SendParamsLMC4();
}

void Protocol_JCZFiber_Thread::StartupUSBLite()
{
    DebugLine("Running startup sequence (USB_Lite)");
    WakeBoard(2, true);
    SendParamsUSBLite();
}

// Repeats board information and status for the given rounds, then resets once at the end. The
// fibre command needs both the caller's consent and a matching source.
void Protocol_JCZFiber_Thread::WakeBoard(int rounds, bool fiber)
{
    QByteArray reply;
    for (int i = 0; i < rounds; ++i) {
        SendAndRead(reply, Jcz::Cmd_BoardInfo);
        PollStatus();
        SendAndRead(reply, Jcz::Cmd_BoardInfo);
        if (fiber && FiberSource13())
            SendAndRead(reply, Jcz::Cmd_Fiber34);
    }
    SendAndRead(reply, Jcz::Cmd_Reset);
}

// Sends the parameters again without waking the board. It must group the kinds as DetectBoard
// does, or a board would get another family's block.
void Protocol_JCZFiber_Thread::SendParamsForKind()
{
    switch (boardKind.load()) {
    case Board_LMC2Lite:
    case Board_LMC2LiteDigital:
        SendParamsLMC2Lite();
        break;
    case Board_USBLite:
    case Board_LMCDynamic:
        SendParamsUSBLite();
        break;
    case Board_LMC4:
    case Board_LMC4Digital:
        SendParamsLMC4();
        break;
    default:
        // With no known board nothing can be sent, and a request left standing would keep
        // GenerateCutsAt waiting until its timeout.
        ClearRequest(Req_Params);
        break;
    }
}

// The part of the parameter block common to the board kinds; the routines for each kind call it
// first and then add their own commands. What is sent depends on the laser type, the fibre type
// and the board kind together.
void Protocol_JCZFiber_Thread::SendSharedParams()
{
    DebugLine("Sending startup params (Shared)");
    QByteArray reply;
    SendCorrectionTable();
    SendAndRead(reply, Jcz::Cmd_ListEnd, 0);
    // Type 0 gets mode 0 and types 1 to 3 get mode 1; for any other value the mode is not touched.
    if (laserType == 0)
        SendAndRead(reply, Jcz::Cmd_LaserMode, 0);
    else if (laserType >= 1 && laserType <= 3)
        SendAndRead(reply, Jcz::Cmd_LaserMode, 1);
    SendAndRead(reply, Jcz::Cmd_Param17, 1);
    SendAndRead(reply, Jcz::Cmd_Param1C, 1);
    // The setting is in microseconds while SendTickle takes nanoseconds, so 1 becomes 1000.
    SendTickle(tickleFreq, ticklePulse * 1000.0f, tickleEnable);
    SendAndRead(reply, Jcz::Cmd_Param1A, 200);
    // Both period registers get the period of the highest frequency. Type 0 takes part only when
    // PWM is enabled.
    if ((pwmEnabled && laserType == 0) || laserType == 1 || laserType == 2) {
        const quint16 period = Jcz::PeriodFromKHz(maxFreq);
        SendAndRead(reply, Jcz::Cmd_PwmPeriod, period);
        SendAndRead(reply, Jcz::Cmd_PwmPeriodB, period);
    }
    if (laserType == 3) {
        SendAndRead(reply, Jcz::Cmd_Simmer, Jcz::SimmerWord(simmer), simmerOn ? 1 : 0);
        SendAndRead(reply, Jcz::Cmd_Param23, 0);
    }
    const int kind = boardKind;
    // The digital boards are left out of the oscillator setup.
    if ((kind == Board_LMC2Lite || kind == Board_USBLite || kind == Board_LMC4
         || kind == Board_LMCDynamic)
        && laserType == 1) {
        quint16 value = 0;
        if (fiberType == 1 || fiberType == 3) {
            SendAndRead(reply, Jcz::Cmd_Fiber2F, 1);
            SendAndRead(reply, Jcz::Cmd_Fiber30, 0);
            oscillatorOpen = true;
            // With oscillatorOnDemand the oscillator stays off here and is left to the job list.
            // Fibre types other than 1 and 3 send 0 as well.
            value = oscillatorOnDemand ? 0 : 1;
        }
        SendAndRead(reply, Jcz::Cmd_Oscillator, value);
    }
    if (laserType == 2)
        SendAndRead(reply, Jcz::Cmd_Param23, 0);
    // Of the recognized kinds, only the plain LMC2-Lite and the USB-Lite go without this command.
    if (kind == Board_LMC2LiteDigital || kind == Board_LMC4 || kind == Board_LMC4Digital
        || kind == Board_LMCDynamic)
        SendAndRead(reply, Jcz::Cmd_Param2E, 4091, 1, 409, 100);
    // The second argument shrinks as the field grows: a field size of 200 gives 82. The size is a
    // divisor and must be above zero.
    SendAndRead(reply, Jcz::Cmd_FieldParams, 0,
                quint16(Jcz::Round(16384.0 / double(fieldSize))), 1000, 24);
}

// Announces whether a table follows, streams it if there is one, and closes the upload in both
// cases.
void Protocol_JCZFiber_Thread::SendCorrectionTable()
{
    QByteArray reply;
    // The shared pointer keeps these tables alive for the whole upload, even if the owner replaces
    // its own meanwhile.
    const std::shared_ptr<const GalvoCorrectionTables> tables = owner->TakeCorrectionTables();
    if (tables) {
        DebugLine("Sending correction table");
        SendAndRead(reply, Jcz::Cmd_CorrectionFollows, 1);
        // Entries are sent without reading replies. The last argument is 0 for the first node and
        // 1 for the rest, and a failed transfer ends the loop early.
        for (int i = 0; i < GalvoCorrectionTables::Nodes && !error; ++i)
            SendCommand(Jcz::Cmd_CorrectionEntry, tables->galvo1[size_t(i)],
                        tables->galvo2[size_t(i)], i == 0 ? 0 : 1);
    } else {
        DebugLine("Sending null correction table");
        SendAndRead(reply, Jcz::Cmd_CorrectionFollows, 0);
    }
    SendAndRead(reply, Jcz::Cmd_EndCorrection);
}

void Protocol_JCZFiber_Thread::SendTickle(float kHz, float pulseNs, bool enable)
{
    QByteArray reply;
    // Zero, negative and NaN pulses all become 0. The width is sent in 50 ns steps, so 1000 ns
    // gives 20, with a cap at 65535.
    const double ns = pulseNs > 0.0f ? double(pulseNs) : 0.0;
    SendAndRead(reply, Jcz::Cmd_Tickle, Jcz::PeriodFromKHz(kHz),
                quint16(std::min(ns / 50.0, 65535.0)), enable ? 1 : 0);
}

// Changes only the stored word; the board sees it after the next write. A negative bit means that
// no output is assigned and is ignored.
void Protocol_JCZFiber_Thread::SetOutput(qint8 bit, bool high, bool active)
{
    if (bit < 0 || bit > 15)
        return;
    // high is the level that counts as active: for an output that is active low, switching it on
    // clears the bit and switching it off sets it.
    const bool on = active ? high : !high;
    if (on)
        outputWord = quint16(outputWord | (1u << bit));
    else
        outputWord = quint16(outputWord & ~(1u << bit));
}

// Shows the outside world that the machine is free: ready goes active first, then busy inactive,
// each written on its own so that they change in this order.
void Protocol_JCZFiber_Thread::IdleOutputs()
{
    if (readyBit >= 0) {
        SetOutput(readyBit, readyHigh, true);
        WriteOutputs();
    }
    if (busyBit >= 0) {
        SetOutput(busyBit, busyHigh, false);
        WriteOutputs();
    }
    UpdateRedLight(false);
}

void Protocol_JCZFiber_Thread::SendParamsLMC2Lite()
{
    SendSharedParams();
    DebugLine("Sending startup params (LMC2_Lite)");
    QByteArray reply;
    // All outputs go low for the length of this block, until FinishParams writes the stored word
    // back.
    SendAndRead(reply, Jcz::Cmd_WritePort, 0);
    SendAndRead(reply, Jcz::Cmd_Param3A, 0);
    // The digital variant skips this pair of commands.
    if (boardKind == Board_LMC2Lite) {
        SendAndRead(reply, Jcz::Cmd_Param31, 4);
        SendAndRead(reply, Jcz::Cmd_Param31, 1);
    }
    SendAndRead(reply, Jcz::Cmd_Param3A, 0);
    PollStatus();
    ReadInputs();
    FinishParams();
}

void Protocol_JCZFiber_Thread::SendParamsLMC4()
{
    SendSharedParams();
    DebugLine("Sending startup params (LMC4)");
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_Param3A, 0);
    // This value differs from the one in the USB-Lite block, which is one reason why the two
    // blocks are kept apart.
    SendAndRead(reply, Jcz::Cmd_Param22, 2047);
    SendAndRead(reply, Jcz::Cmd_Param3A, 0);
    PollStatus();
    FinishParams();
}

void Protocol_JCZFiber_Thread::SendParamsUSBLite()
{
    SendSharedParams();
    DebugLine("Sending startup params (USB_Lite)");
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_Param3A, 0);
    SendAndRead(reply, Jcz::Cmd_WritePort, 0);
    SendAndRead(reply, Jcz::Cmd_Param3A, 0);
    // Comes last here, after the port has been cleared.
    SendAndRead(reply, Jcz::Cmd_Param22, 3275);
    PollStatus();
    FinishParams();
}

// The common end of the three parameter blocks. It restores the outputs first, then moves the
// mirrors, and withdraws the request last, so whoever waits on the request finds the block
// finished.
void Protocol_JCZFiber_Thread::FinishParams()
{
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_WritePort, outputWord);
    IdleOutputs();
    PollStatus();
    MoveToRestPosition();
    // Tables changed since the upload began keep the request for another round.
    if (!owner->correctionPending)
        ClearRequest(Req_Params);
}

// Moves by direct command, not through a list, to the rest position from the settings.
void Protocol_JCZFiber_Thread::MoveToRestPosition()
{
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_GotoXY, Jcz::PositionWord(restX), Jcz::PositionWord(restY));
}

// Builds a complete list in one packet: an optional wait, speed and delay, then a jump to the
// centre, 0x8000 on both axes. A wait of 0 leaves its entry out, and the distance is capped at 16
// bits.
QByteArray Protocol_JCZFiber_Thread::ParkingPacket(quint16 jumpSpeedWord, quint16 jumpDelayWord,
                                                   quint32 distance, quint16 waitWords)
{
    QByteArray packet;
    Jcz::AppendWords(packet, Jcz::List_Begin);
    if (waitWords)
        Jcz::AppendWords(packet, Jcz::List_Delay, waitWords);
    Jcz::AppendWords(packet, Jcz::List_JumpSpeed, jumpSpeedWord);
    Jcz::AppendWords(packet, Jcz::List_JumpDelay, jumpDelayWord);
    Jcz::AppendWords(packet, Jcz::List_Jump, 0x8000, 0x8000, 0,
                     quint16(std::min<quint32>(distance, 0xFFFF)), 0);
    Jcz::PadPacket(packet);
    return packet;
}

// Lets a running list finish, parks the mirrors at the centre through a short list, then switches
// the laser side off. A failed transfer shortens the waits but does not skip the commands that
// follow.
void Protocol_JCZFiber_Thread::RunShutdown()
{
    DebugLine("Sending shutdown sequence");
    if (!LinkOpen())
        return;
    // Waits for at least five seconds' worth of polls before going on over a list that is still
    // running.
    for (int i = 0; i < 5000 && busy && !error; ++i) {
        msleep(1);
        ReadInputs();
        PollStatus();
    }
    QByteArray reply;
    SendAndRead(reply, Jcz::Cmd_ResetList);
    SendAndRead(reply, Jcz::Cmd_GetPosition);
    // One step off the centre on both axes, which gives the parking jump below its distance of 1.
    SendAndRead(reply, Jcz::Cmd_GotoXY, 0x8001, 0x8001);
    PollStatus();
    // Waits 800 words, or 8 milliseconds, then jumps the one step to the centre with a jump delay
    // of 15 words, or 150 microseconds.
    WriteRaw(ParkingPacket(664, 15, 1, 800));
    // The packet is already on the board; it is now counted, started and closed as a list, in that
    // order.
    SendAndRead(reply, Jcz::Cmd_PacketDone, 1);
    SendAndRead(reply, Jcz::Cmd_ExecuteList);
    SendAndRead(reply, Jcz::Cmd_ListEnd, 1);
    for (int i = 0; i < 5000; ++i) {
        // The status is read before busy is tested, as the flag still dates from before the list
        // was started.
        PollStatus();
        if (!busy || error)
            break;
        msleep(1);
    }
    const int kind = boardKind;
    if (kind == Board_LMC2Lite) {
        // The port holds 32 while the tickle and the oscillator are switched off, and is cleared
        // afterwards.
        SendAndRead(reply, Jcz::Cmd_WritePort, 32);
        SendTickle(tickleFreq, ticklePulse * 1000.0f, false);
        SendAndRead(reply, Jcz::Cmd_Oscillator, 0);
        SendAndRead(reply, Jcz::Cmd_WritePort, 0);
    } else if (kind >= Board_USBLite && kind <= Board_LMCDynamic) {
        // The range test above relies on the order of the Board_ constants, so a kind added
        // between them would also be shut down this way.
        SendAndRead(reply, Jcz::Cmd_WritePort, 0);
        SendTickle(tickleFreq, ticklePulse * 1000.0f, false);
        SendAndRead(reply, Jcz::Cmd_Oscillator, 0);
        SendAndRead(reply, Jcz::Cmd_Param22, 409);
    }
}

// Loads the firmware file, holds the controller in reset, writes the records and starts it again.
// Each failure sets firmwareFailed, which blocks further attempts.
void Protocol_JCZFiber_Thread::FlashBoardFirmware()
{
    if (firmwareFailed)
        return; // one failed upload per session: no retry loop on a board that refuses it
    MessageText(QCoreApplication::translate("gcode_thread", "Flashing card driver..."));
    QVector<JczFirmwareRecord> records;
    QString reason;
    // A path from the settings goes before the default one.
    const QString path = firmwarePath.isEmpty() ? Jcz::DefaultFirmwarePath() : firmwarePath;
    // The whole file is read before the device is touched, so a missing or bad file leaves the
    // board as it was. The loader supplies the text for the user.
    if (!Jcz::LoadFirmware(path, records, reason)) {
        firmwareFailed = true;
        MessageText(reason, 2);
        return;
    }
    // Only the device this connection opened (the one the user's settings name) is written.
    unsigned char on = 0x01;
    // Writing 1 to 0xE600 holds the controller in reset, so it does not run code while its memory
    // is being replaced.
    bool ok = usb->ControlTransfer(0x40, 0xA0, 0xE600, 0, &on, 1);
    // Stops at the first failed record, and writes none at all if the reset itself failed.
    for (int i = 0; ok && i < records.size(); ++i) {
        // The transfer takes a pointer it could write through, so it works on a copy of the
        // record.
        QByteArray bytes = records[i].bytes;
        ok = usb->ControlTransfer(0x40, 0xA0, records[i].address, 0,
                                  reinterpret_cast<unsigned char *>(bytes.data()),
                                  quint16(bytes.size()));
    }
    if (!ok) {
        // The controller stays held in reset: half-written firmware is never started.
        firmwareFailed = true;
        MessageText(QCoreApplication::translate("jcz_fiber_thread", "Board firmware upload failed - unplug the board and try again"), 2);
        return;
    }
    // Reached only after all records were written; a 0 at the same address lets the controller run
    // the new code.
    unsigned char run = 0x00;
    if (!usb->ControlTransfer(0x40, 0xA0, 0xE600, 0, &run, 1)) {
        firmwareFailed = true;
        MessageText(QCoreApplication::translate("jcz_fiber_thread", "Board firmware upload failed - unplug the board and try again"), 2);
        return;
    }
    // firmwareFailed stays unset after a success, so a later call may upload again.
    MessageText(QCoreApplication::translate("jcz_fiber_thread", "Board firmware uploaded - waiting for the board to restart"), 2);
}
