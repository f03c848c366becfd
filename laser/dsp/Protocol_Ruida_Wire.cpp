/*
 * Exchanges scrambled packets with the controller and builds register reads, key detection,
 * connection, status and position queries on top. Each packet starts with two reserved bytes that
 * network links send and other links skip. Exchange is where packets leave, while register answers
 * are collected afterwards by ReadReply, ReadTextReply or QueryRegister. The key byte has to match
 * the controller before an answer can be read, so DetectKey comes first in Connect and in the
 * position queries. Status words pass through NoteStatus, whose flags GetMachineState turns into a
 * state without any traffic.
 */
#include "laser/dsp/Protocol_Ruida.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/Connection_TCP_Relay.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "core/base/DspScramble.h"
#include "core/geometry/DebugFlag.h"
#include "laser/dsp/DspLink.h"
#include "laser/dsp/DspNumbers.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr int kSettleMs = 150;
constexpr int kRelayNoAckSize = 500;
// Counts repeats after the first send, so a datagram goes out at most four times.
constexpr int kRefusalResends = 3;

// Starts a packet with the two reserved bytes; Exchange relies on them being there when it skips
// to offset 2.
QByteArray Packet(std::initializer_list<quint8> bytes)
{
    QByteArray p(2, '\0');
    for (quint8 b : bytes)
        p.append(char(b));
    return p;
}

void LogNonAck()
{
    qCDebug(lcKerfXpert) << "Comm received a non-ack - bad";
}

} // namespace

// Without a connection the kind is -1, so the answer is false and callers fall into their
// non-network branch.
bool Protocol_Ruida::NetworkLink() const
{
    const int kind = connection ? connection->GetType() : -1;
    return kind == 2 || kind == 4;
}

void Protocol_Ruida::ScrambleBuffer(QByteArray &packet)
{
    RuidaScramblePacket(packet, keyByte);
}

void Protocol_Ruida::UnscrambleBuffer(QByteArray &bytes)
{
    RuidaUnscrambleAll(bytes, keyByte);
}

// Sends one already scrambled packet and, on a network link, waits for its acknowledgement. With
// endOnNonAck the first other reply ends the call; without it, such a reply is logged and the wait
// goes on. replyByte receives the first byte of the latest reply and stays untouched on other
// links or in silence, so callers preset it.
bool Protocol_Ruida::Exchange(const QByteArray &packet, bool endOnNonAck, quint8 *replyByte)
{
    if (!connection || !connection->IsOpen() || packet.size() < 2)
        return false;
    // Other links carry no acknowledgement: the two reserved bytes are left out, and success means
    // that all remaining bytes were written.
    if (!NetworkLink()) {
        const int n = packet.size() - 2;
        connection->WaitForRoom(n);
        const int written = connection->Write(packet.constData() + 2, n);
        connection->WaitForDrain(500);
        return written == n;
    }
    const int wait = !transferInProgress ? 1000 : endOnNonAck ? 5000 : networkTimeout;
    // A datagram refused for its checksum was damaged on the way and not taken: it goes
    // again, a few times.
    const quint8 refusal = RuidaScrambleByte(keyByte, DspKeys::RuidaChecksumRefusalCode);
    for (int resends = 0;; ++resends) {
        // Input left from an earlier exchange would otherwise be taken for the answer to this
        // datagram.
        DspLink::DiscardInput(connection);
        const int written = connection->Write(packet);
        // The relay does not answer long packets; what it took is the answer.
        if (connection->GetType() == 4 && connection->IsOpen() && packet.size() > kRelayNoAckSize) {
            // Callers see the same reply byte as after a real acknowledgement.
            if (replyByte)
                *replyByte = expectedAck;
            return written == packet.size();
        }
        if (written != packet.size()) {
            // Makes GetMachineState report Unknown until some reply arrives again.
            unanswered = true;
            return false;
        }
        bool refused = false;
        QElapsedTimer timer;
        timer.start();
        // The time limit covers the whole attempt, not each reply, so stray replies do not extend
        // it. It starts afresh with each resend.
        while (!refused && timer.elapsed() < wait) {
            QByteArray reply;
            if (connection->ReadAll(reply) && !reply.isEmpty()) {
                // A non-ack also clears the flag, since it still proves that the controller is
                // answering.
                unanswered = false;
                if (replyByte)
                    *replyByte = quint8(reply[0]);
                if (reply.size() == 1 && quint8(reply[0]) == expectedAck)
                    return true;
                LogNonAck();
                if (endOnNonAck)
                    return false;
                // The reply is compared in scrambled form because nothing has unscrambled it. With
                // endOnNonAck the return above comes first, so refusals are repeated only for
                // packets sent through SendPacket.
                refused = reply.size() == 1 && quint8(reply[0]) == refusal;
                continue;
            }
            QThread::msleep(1);
        }
        if (!refused) {
            unanswered = true;
            return false;
        }
        // With resends counting from 0, the fourth refusal arrives at resends = 3 and ends the
        // call. The unanswered flag stays clear, because the controller did reply.
        if (resends >= kRefusalResends) {
            qCDebug(lcKerfXpert) << "Datagram refused" << resends + 1 << "times - giving up";
            return false;
        }
    }
}

bool Protocol_Ruida::SendPacket(const QByteArray &packet)
{
    return Exchange(packet, false, nullptr);
}

bool Protocol_Ruida::SendPacketAck(const QByteArray &packet, quint8 &replyByte)
{
    return Exchange(packet, true, &replyByte);
}

// Takes the packet by value, so scrambling never changes the caller's plain bytes.
bool Protocol_Ruida::SendScrambled(QByteArray packet)
{
    ScrambleBuffer(packet);
    return SendPacket(packet);
}

// Collects and unscrambles the answer to a request sent before. On a network link the first data
// counts as the whole answer, and true says nothing about its length, so callers check the size
// themselves. On other links it waits for the expected size and accepts only an exact match.
bool Protocol_Ruida::ReadReply(QByteArray &reply, int expected)
{
    if (!connection)
        return false;
    reply.clear();
    QElapsedTimer timer;
    timer.start();
    const bool network = NetworkLink();
    for (;;) {
        const bool got = connection->ReadAll(reply);
        if (!got)
            QThread::msleep(1);
        if (network && !reply.isEmpty()) {
            UnscrambleBuffer(reply);
            return true;
        }
        // After about 800 ms a partial answer is still unscrambled and left in reply, but the
        // result is false.
        if (reply.size() >= expected || timer.elapsed() > 799) {
            if (reply.isEmpty())
                return false;
            UnscrambleBuffer(reply);
            return reply.size() == expected;
        }
    }
}

bool Protocol_Ruida::ReadTextReply(QByteArray &reply)
{
    if (!connection)
        return false;
    reply.clear();
    // The terminator is searched for before unscrambling, so it is compared in its scrambled form:
    // the key byte plus one, wrapping from 255 to 0.
    const char scrambledZero = char(quint8(keyByte + 1));
    QElapsedTimer timer;
    timer.start();
    const bool network = NetworkLink();
    for (;;) {
        if (!connection->ReadAll(reply))
            QThread::msleep(1);
        if (network && !reply.isEmpty()) {
            UnscrambleBuffer(reply);
            return true;
        }
        // Requiring more than three bytes keeps a zero among the first three, which belong to the
        // echoed command and address, from ending the text early.
        if ((reply.size() > 3 && reply.endsWith(scrambledZero)) || timer.elapsed() > 799) {
            if (reply.isEmpty())
                return false;
            UnscrambleBuffer(reply);
            return reply.endsWith('\0');
        }
    }
}

// Only sends the request; the answer must be fetched with ReadReply or ReadTextReply before the
// next request goes out, or the two get mixed up.
bool Protocol_Ruida::RequestRegister(quint16 address)
{
    return SendScrambled(Packet({0xDA, 0x00, quint8(address >> 8), quint8(address & 0xFF)}));
}

// Sends a register request and reads its answer in one step, for key probing. Unlike
// RequestRegister followed by ReadReply, it stops at the first non-ack, reports that byte to the
// caller and waits only 300 ms on a network link or 100 ms elsewhere, so a wrong key costs little
// time.
bool Protocol_Ruida::QueryRegister(quint16 address, QByteArray &reply, int expected,
                                   quint8 &replyByte)
{
    QByteArray p = Packet({0xDA, 0x00, quint8(address >> 8), quint8(address & 0xFF)});
    ScrambleBuffer(p);
    if (!SendPacketAck(p, replyByte))
        return false;
    reply.clear();
    const bool network = NetworkLink();
    const int limit = network ? 300 : 100;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (!connection->ReadAll(reply))
            QThread::msleep(1);
        if (network && !reply.isEmpty())
            break;
        if (reply.size() >= expected || timer.elapsed() >= limit)
            break;
    }
    if (reply.isEmpty())
        return false;
    UnscrambleBuffer(reply);
    // A network answer of any length passes here, which is why DetectKey checks size and address
    // itself.
    return network || reply.size() == expected;
}

bool Protocol_Ruida::WriteRegister(quint16 address, qint32 value)
{
    QByteArray p = Packet({0xDA, 0x01, quint8(address >> 8), quint8(address & 0xFF)});
    PutNumber5(p, value);
    PutNumber5(p, value);
    return SendScrambled(p);
}

bool Protocol_Ruida::SendCode(quint16 code)
{
    QByteArray p(2, '\0');
    PutWord16(p, code);
    return SendScrambled(p);
}

bool Protocol_Ruida::SendCodeShort(quint16 code, qint32 value)
{
    QByteArray p(2, '\0');
    PutWord16(p, code);
    PutNumber2(p, value);
    return SendScrambled(p);
}

bool Protocol_Ruida::SendCodeValue(quint16 code, qint32 value)
{
    QByteArray p(2, '\0');
    PutWord16(p, code);
    PutNumber5(p, value);
    return SendScrambled(p);
}

bool Protocol_Ruida::SendAxisMove(quint16 selector, qint32 coordinate)
{
    QByteArray p = Packet({0xD9});
    PutWord16(p, selector);
    PutNumber5(p, coordinate);
    return SendScrambled(p);
}

bool Protocol_Ruida::SendXYMove(quint16 selector, qint32 x, qint32 y)
{
    QByteArray p = Packet({0xD9});
    PutWord16(p, selector);
    PutNumber5(p, x);
    PutNumber5(p, y);
    return SendScrambled(p);
}

// Reads one register, leaving value unchanged on failure. The nine bytes are two command bytes,
// two address bytes and a five-byte number from offset 4.
bool Protocol_Ruida::ReadRegisterValue(quint16 address, qint32 &value)
{
    QByteArray reply;
    if (!RequestRegister(address) || !ReadReply(reply, 9))
        return false;
    // Only the answer to this register counts.
    if (reply.size() < 9 || quint8(reply[0]) != 0xDA || quint8(reply[1]) != 0x01
        || quint8(reply[2]) != (address >> 8) || quint8(reply[3]) != (address & 0xFF))
        return false;
    value = DecodeNumber5(reply, 4);
    return true;
}

// Takes the hardware register's answer and sets up the model from it. The upper 16 bits are the
// hardware id: 0x12345678 gives 0x1234. An unknown id falls back to model 5 and switches the key
// search back on, so the next DetectKey searches again.
bool Protocol_Ruida::Identify(const QByteArray &reply)
{
    keyConfirmed = true;
    const quint32 value = quint32(DecodeNumber5(reply, 4));
    const quint32 hardware = value >> 16;
    const int model = ModelForHardwareId(hardware);
    modelIndex = model < 0 ? 5 : model;
    if (model < 0)
        keySearchPending = true;
    qCDebug(lcKerfXpert).noquote() << "Hardware: 0x" + QString::number(hardware, 16);
    qint32 unused = 0;
    // The values are not used, but a controller that does not answer these reads fails
    // identification.
    if (!ReadRegisterValue(0x057E, unused) || !ReadRegisterValue(0x0004, unused))
        return false;
    if (modelIndex == 8 && !ReadRegisterValue(0x0004, unused))
        return false;
    if (modelIndex == 12) {
        QByteArray text;
        if (!RequestRegister(0x057F) || !ReadTextReply(text))
            return false;
        // Drops the four bytes of command and address ahead of the text; qMin covers a shorter
        // reply.
        text.remove(0, qMin(4, text.size()));
        if (text.endsWith('\0'))
            text.chop(1);
        qCDebug(lcKerfXpert).noquote() << "5121 FW Ver:" << QString::fromLatin1(text);
        combinedXYMoves = false;
    }
    return true;
}

// Finds the key byte under which the hardware register answers, then identifies the model. The
// work sits in a lambda so that every failing exit passes through one reset below. candidateIndex
// survives a failure, so a later search resumes from where this one stopped.
bool Protocol_Ruida::DetectKey()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    const bool ok = [this]() -> bool {
        if (!connection || !connection->IsOpen())
            return false;
        QElapsedTimer timer;
        timer.start();
        const bool network = NetworkLink();
        // The loop below runs while i <= n and i < 12, so n = 1 gives two tries and n = 12 gives
        // twelve. With no search pending, both tries use the same key.
        int n = keySearchPending && !network ? 12 : 1;
        QByteArray reply;
        quint8 replyByte = 0;
        // A reply counts only when it is the 9-byte answer of the hardware register.
        auto answered = [&reply]() {
            return reply.size() >= 9 && quint8(reply[0]) == 0xDA && quint8(reply[1]) == 0x01
                && quint8(reply[2]) == 0x05 && quint8(reply[3]) == 0x7E;
        };
        if (keySearchPending && network) {
            qCDebug(lcKerfXpert) << "Sending initial test query";
            SetKeyByte(DspKeys::RuidaCandidates[candidateIndex]);
            replyByte = 0;
            if (QueryRegister(0x057E, reply, 9, replyByte) && answered()) {
                // Cleared before Identify, which may set it again for an unknown model; the other
                // order would lose that request.
                keySearchPending = false;
                return Identify(reply);
            }
            if (replyByte != 0) {
                // Even a non-ack carries information: assuming it is the acknowledgement under
                // another key, that key can be worked out. It takes effect through candidateIndex,
                // since the loop sets the key byte from the table again; a key not in the table
                // leaves the index alone.
                const quint8 key = RuidaFindKeyByte(replyByte, DspKeys::RuidaAckCode);
                SetKeyByte(key);
                for (int c = 0; c < DspKeys::RuidaCandidateCount; ++c)
                    if (DspKeys::RuidaCandidates[c] == key)
                        candidateIndex = c;
            }
            n = 12;
        }
        for (int i = 0; i < 12 && i <= n; ++i) {
            qCDebug(lcKerfXpert) << "Checking key" << candidateIndex;
            SetKeyByte(DspKeys::RuidaCandidates[candidateIndex]);
            // Cleared for each try so that the silence test below judges this try alone.
            replyByte = 0;
            reply.clear();
            if (QueryRegister(0x057E, reply, 9, replyByte) && answered()) {
                keySearchPending = false;
                return Identify(reply);
            }
            // Complete silence on a network link points to an absent device rather than a wrong
            // key, so the search ends on the third try, or sooner once networkTimeout has passed.
            if (network && replyByte == 0 && reply.isEmpty()
                && (i >= 2 || timer.elapsed() >= networkTimeout))
                return false;
            // Moves on only during a search, wrapping at the end of the table so that a start in
            // the middle still reaches the earlier candidates.
            if (keySearchPending)
                candidateIndex = (candidateIndex + 1) % DspKeys::RuidaCandidateCount;
        }
        // Attempts used up: without the register's answer there is no hardware id.
        return false;
    }();
    if (!ok) {
        SetKeyByte(DspKeys::RuidaCandidates[0]);
        keyConfirmed = false;
    }
    return ok;
}

// Loads the settings, finds key and model, then reads the bed size. A failed relay is reported
// before DetectKey, so the user can tell a missing bridge from a bridge without a device. Failure
// in the later reads returns false although the found message has already been posted.
bool Protocol_Ruida::Connect()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    LoadDeviceSettings();
    auto *relay = qobject_cast<Connection_TCP_Relay *>(connection);
    if (relay && relay->ConnectFailed()) {
        PostMessage(QCoreApplication::translate("RuidaProtocol", "KerfXpert Bridge not found"), 0);
        return false;
    }
    if (!DetectKey()) {
        PostMessage(relay ? QCoreApplication::translate("RuidaProtocol", "No device connected to KerfXpert Bridge") : QCoreApplication::translate("RuidaProtocol", "No device found"),
                    0);
        qCDebug(lcKerfXpert) << "StartCommand failed";
        return false;
    }
    qCDebug(lcKerfXpert) << "StartCommand success";
    modelCode = ModelCodeFor(modelIndex);
    PostMessage(FoundMessageFor(modelIndex, keyByte == DspKeys::RuidaCandidates[4]), 0);
    qint32 v = 0;
    if (!ReadRegisterValue(0x0026, v))
        return false;
    // Registers count thousandths: 900000 becomes 900.0.
    bedWidth = float(v) / 1000.0f;
    if (!ReadRegisterValue(0x0036, v))
        return false;
    bedHeight = float(v) / 1000.0f;
    // Only the fact that these registers answer matters; each value overwrites the last.
    for (quint16 address : {0x0021, 0x0031, 0x0010, 0x001E, 0x0004})
        if (!ReadRegisterValue(address, v))
            return false;
    return true;
}

// Ready means that the key is found, the status word has its lowest bit clear, and the controller
// still identifies itself afterwards.
bool Protocol_Ruida::EnsureReady()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 status = 0;
    if (!DetectKey() || !ReadStatusWord(status) || (status & 1))
        return false;
    return DetectKey();
}

// The flags are updated only when both reads succeed, so a failed poll leaves the last known
// status in place.
bool Protocol_Ruida::ReadStatusWord(qint32 &status)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qint32 unused = 0;
    if (!ReadRegisterValue(0x057E, unused) || !ReadRegisterValue(0x0400, status))
        return false;
    NoteStatus(status);
    return true;
}

// Records a status word and follows the job through it. A job counts as over only once it was seen
// running and then not running. After a start, polls of idle, running, idle leave jobMayRun true,
// true, false, so an early idle poll does not end it.
void Protocol_Ruida::NoteStatus(qint32 status)
{
    statusKnown = true;
    lastStatus = status;
    if (!jobMayRun)
        return;
    if (status & kStatusRunning)
        jobSeenRunning = true;
    else if (jobSeenRunning)
        jobMayRun = jobSeenRunning = false;
}

void Protocol_Ruida::NoteJobStarted()
{
    jobMayRun = true;
    // Otherwise a run seen for the previous job could end this one at its first idle poll.
    jobSeenRunning = false;
}

Protocol::MachineState Protocol_Ruida::GetMachineState()
{
    // A stored status is not reported as current once an exchange goes unanswered or the key is
    // lost.
    if (!statusKnown || !keyConfirmed || unanswered)
        return MachineState::Unknown;
    return (lastStatus & (kStatusRunning | kStatusFraming)) ? MachineState::Moving : MachineState::Idle;
}

// status is filled before the remaining registers are read, so it can hold a new value even when
// the result is false.
bool Protocol_Ruida::ReadStatus(qint32 &status)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!ReadStatusWord(status))
        return false;
    qint32 v = 0;
    for (quint16 address : {0x0026, 0x0036, 0x0021, 0x0031})
        if (!ReadRegisterValue(address, v))
            return false;
    return true;
}

// Reads four axis registers in thousandths, 12500 becoming 12.5. The outputs are written only
// after all four reads succeed, so a failure leaves the caller's values intact.
bool Protocol_Ruida::GetPosition(float &x, float &y, float &z, float &u)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!DetectKey())
        return false;
    qint32 vx = 0, vy = 0, vz = 0, vu = 0;
    if (!ReadRegisterValue(0x0421, vx) || !ReadRegisterValue(0x0431, vy)
        || !ReadRegisterValue(0x0441, vz) || !ReadRegisterValue(0x0451, vu))
        return false;
    x = float(vx) / 1000.0f;
    y = float(vy) / 1000.0f;
    // This model's z comes from the register that gives u on the others, and its u is reported as
    // zero.
    if (modelIndex == 17) {
        z = float(vu) / 1000.0f;
        u = 0.0f;
    } else {
        z = float(vz) / 1000.0f;
        u = float(vu) / 1000.0f;
    }
    return true;
}

bool Protocol_Ruida::GetPositionXY(float &x, float &y)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!DetectKey())
        return false;
    qint32 vx = 0, vy = 0;
    if (!ReadRegisterValue(0x0421, vx) || !ReadRegisterValue(0x0431, vy))
        return false;
    x = float(vx) / 1000.0f;
    y = float(vy) / 1000.0f;
    return true;
}

bool Protocol_Ruida::HasScanOffsets()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!connection || !connection->IsOpen())
        return false;
    if (keySearchPending && !Connect())
        return false;
    qint32 status = 0, table = 0;
    if (!DetectKey() || !ReadStatusWord(status) || (status & 1)
        || !ReadRegisterValue(0x0544, table))
        return false;
    // Unsigned, so the shift brings in zeros. The upper 24 bits must equal the tag and the low
    // byte may be at most 16: 0x10 passes, 0x11 does not.
    const quint32 v = quint32(table);
    return (v >> 8) == DspKeys::RuidaScanOffsetTag && (v & 0xFF) <= 16;
}
