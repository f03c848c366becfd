/*
 * Sends jobs to the controller and lists, finds, runs and deletes its stored files. The controller
 * addresses files by position, so operations on names walk the positions from 0 with ReadFileName
 * until EndOfList or a failed read. ByName turns a name into a position and passes it to a
 * by-index command of the base class. The list, search and delete-all walks call Connect first
 * when needsConnect is set.
 */
#include "laser/dsp/Protocol_Topwisdom.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspNumbers.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

// File positions travel as 14-bit numbers; a controller that names more is not believed.
constexpr int kMaxFiles = 16384;

// The empty test must come first, because the others index the first byte.
bool EndOfList(const QByteArray &name)
{
    return name.isEmpty() || quint8(name[0]) == 0xFF || name[0] == '\0';
}

} // namespace

// Prepares job bytes and sends them, returning 1 without sending when AskJobName gives no name.
// Bytes from a job file are unscrambled first, so the name below goes into plain data.
int Protocol_Topwisdom::TransferJob(QByteArray &bytes, bool fromFile, bool named)
{
    qCDebug(lcKerfXpert) << "sending" << bytes.size() << "bytes";
    if (fromFile)
        XorAll(bytes, keyByte);
    QByteArray name;
    if (!AskJobName(name))
        return 1;
    // The name fills bytes 8 to 15, cut or zero-padded to eight: "PART" is followed by four zeros,
    // "LONGNAME12" becomes "LONGNAME". Anything under 16 bytes has no room for it and is sent
    // unchanged.
    if (bytes.size() >= 16)
        for (int i = 0; i < 8; ++i)
            bytes[8 + i] = i < name.size() ? name[i] : '\0';
    return SendJobPackets(bytes, named);
}

// Asks for the name at one position and returns it with its closing zero still attached. Over UDP
// the first data received is the whole answer; other links gather pieces until a closing zero or
// 800 ms.
bool Protocol_Topwisdom::ReadFileName(int position, QByteArray &name)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    if (!connection || !SendCommand(Command({0xE1, 0x01}, {position})))
        return false;
    QByteArray reply;
    const bool udp = connection->GetType() == 2;
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QByteArray part;
        if (connection->ReadAll(part) && !part.isEmpty())
            reply += part;
        else
            QThread::msleep(1);
        if (udp && !reply.isEmpty())
            break;
        // At least four bytes are needed, so a zero within the first three does not end the reply.
        if ((reply.size() >= 4 && reply.endsWith('\0')) || timer.elapsed() >= 800)
            break;
    }
    if (!udp && (reply.isEmpty() || !reply.endsWith('\0')))
        return false;
    if (udp && reply.isEmpty())
        return false;
    name = reply.mid(4);
    // Puts the dot back before the extension: "TESTOUT" plus its zero has size 8, so the dot goes
    // in at 4, giving "TEST.OUT". A bare "OUT" is left alone.
    if (name.size() > 4 && name.endsWith(QByteArray("OUT", 3) + '\0'))
        name.insert(name.size() - 4, '.');
    return true;
}

bool Protocol_Topwisdom::ReadFileList(ControllerFileList &list)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Getting file list..."), 100, true);
    if (needsConnect && !Connect())
        return false;
    for (int i = 0; i < kMaxFiles; ++i) {
        progress.SetValue(i);
        QByteArray name;
        // A failed read ends the list like its regular end, so the entries gathered so far still
        // count as success.
        if (!ReadFileName(i, name) || EndOfList(name))
            break;
        QByteArray packet = Command({0xE1, 0x06}, {i});
        ScrambleBuffer(packet);
        QByteArray reply;
        if (!SendPacket(packet, reply, 9))
            return false;
        const int at = replyDataOffset;
        ControllerFile entry;
        entry.name = DspFiles::UpToZero(name);
        // The time is a five-byte number that starts four bytes into the data. A shorter reply
        // leaves info empty but keeps the file in the list.
        if (reply.size() >= at + 9)
            entry.info = DspFiles::TimeText(quint32(DecodeNumber5(reply, at + 4)));
        list.append(entry);
    }
    progress.Close();
    return true;
}

// Searches for an exact, case-sensitive match, including the dot that ReadFileName restores.
// position is -1 unless the result is true.
bool Protocol_Topwisdom::FindFile(const QByteArray &name, int &position)
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    position = -1;
    if (needsConnect && !Connect())
        return false;
    bool found = false;
    for (int i = 0; i < kMaxFiles; ++i) {
        QByteArray stored;
        if (!ReadFileName(i, stored))
            break;
        if (EndOfList(stored))
            break;
        // Drops the closing zero, which the wanted name does not have.
        stored.chop(1);
        if (stored == name) {
            position = i;
            found = true;
            break;
        }
        progress.SetValue(i);
    }
    progress.Close();
    return found;
}

// Looks the position up anew on each call, since deleting a file changes the positions of others.
bool Protocol_Topwisdom::ByName(const QString &name, bool (DspScrambledProtocol::*byIndex)(int))
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    int position = -1;
    if (!FindFile(name.toLatin1(), position) || position < 0)
        return false;
    return (this->*byIndex)(position);
}

bool Protocol_Topwisdom::RunFileByName(const QString &name)
{
    return ByName(name, &DspScrambledProtocol::RunFileByIndex);
}

bool Protocol_Topwisdom::DeleteFileByName(const QString &name)
{
    return ByName(name, &DspScrambledProtocol::DeleteFileByIndex);
}

// Deletes position 0 again and again, relying on the remaining files moving up. Success means that
// the end of the list was actually seen; a failed read or deletion returns false, even if some
// files are already gone.
bool Protocol_Topwisdom::DeleteAllFiles()
{
    PortOpenGuard hold(connection, openTimeout, kSettleMs);
    if (needsConnect && !Connect())
        return false;
    progress.Open(QCoreApplication::translate("TopwisdomProtocol", "Deleting all files..."), 100,
                  true);
    bool ok = false;
    // A controller that keeps its files despite the deletions ends the loop as a failure.
    for (int round = 0; round < kMaxFiles; ++round) {
        progress.SetValue(round);
        QByteArray name;
        if (!ReadFileName(0, name))
            break;
        if (EndOfList(name)) {
            ok = true;
            break;
        }
        if (!DeleteFileByIndex(0))
            break;
    }
    progress.Close();
    return ok;
}
