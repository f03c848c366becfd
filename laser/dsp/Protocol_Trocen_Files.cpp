/*
 * Sends jobs to the controller's storage and lists or clears what is there. A transfer checks that
 * the controller is idle, announces the name and only then streams the data. Listing reads the
 * file count first, then asks for names in batches by number. File numbers start at 1, and the
 * port stays open for the whole of each operation.
 */
#include "laser/dsp/Protocol_Trocen.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspNumbers.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>

namespace {

// Up to 12 name characters as three 32-bit values, the first character in the top byte.
void PutPackedName(QByteArray &p, const QByteArray &name)
{
    // Short names are filled with zero bytes and characters past the twelfth are dropped.
    // "KERFXPERT" gives 0x4B455246, 0x58504552 and 0x54000000.
    for (int w = 0; w < 3; ++w) {
        quint32 v = 0;
        for (int k = 0; k < 4; ++k) {
            const int i = w * 4 + k;
            v = (v << 8) | (i < name.size() ? quint8(name[i]) : 0u);
        }
        PutNumber5(p, qint32(v));
    }
}

} // namespace

// Returns 2 when the link, the status or the opening command fails, 1 when the name prompt is not
// completed, and otherwise the result of SendJobPackets.
int Protocol_Trocen::TransferJob(QByteArray &bytes, bool fromFile, bool named)
{
    if (!connection)
        return 2;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    qCDebug(lcKerfXpert) << "sending" << bytes.size() << "bytes";
    // Job files are stored XORed. The caller's buffer is changed here and stays changed even if a
    // later step returns 2.
    if (fromFile)
        UnscrambleBuffer(bytes);
    qint32 status = 0;
    if (!connection->IsOpen() || !ReadStatusWord(status))
        return 2;
    if (status & 1) {
        qCDebug(lcKerfXpert) << "Controller busy";
        return 2;
    }
    QByteArray name = QByteArrayLiteral("KERFXPERT");
    if (named && !AskJobName(name))
        return 1;
    QByteArray begin = Command({0xE7, 0x02, 0xE8, 0x01});
    // The name goes in twice: whole with a closing zero, then packed into three numbers.
    begin.append(name);
    begin.append('\0');
    PutPackedName(begin, name);
    if (!SendCommand(begin))
        return 2;
    return SendJobPackets(bytes, named);
}

bool Protocol_Trocen::ReadFileList(ControllerFileList &list)
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Getting file list..."), 10000,
                  true);
    if (!connection->IsOpen())
        return false;
    QVector<qint32> v;
    QVector<bool> found;
    if (!ReadRegisters({0x0405}, v, found) || !found[0])
        return false;
    const qint32 count = v[0];
    qCDebug(lcKerfXpert) << "FileCount:" << count;
    if (count <= 0) {
        progress.Close();
        return true;
    }
    // At most 40 names are asked for at once, so 90 files take batches of 40, 40 and 10. Entries
    // from earlier batches stay in the list if a later one fails.
    for (qint32 f = 0; f < count;) {
        // The product is formed in 64 bits because f * 10000 would overflow 32 bits beyond 214748.
        progress.SetValue(int(qint64(f) * 10000 / count));
        const int k = int(qMin<qint32>(count - f, 40));
        QByteArray p = Command({});
        for (int i = 1; i <= k; ++i) {
            p.append(char(0xE7));
            p.append(char(0x01));
            PutWord16(p, quint16(f + i));
        }
        ScrambleBuffer(p);
        QByteArray reply;
        if (!SendPacket(p, reply, 4096))
            return false;
        // The search position moves on only after a match, so a missing number does not use up the
        // next file's entry.
        int at = replyDataOffset;
        for (int i = 1; i <= k; ++i) {
            const quint16 number = quint16(f + i);
            ControllerFile entry;
            // The entry of this number; anything else is skipped up to the next header.
            int header = -1;
            // The header holds the number high byte first: file 300 is found as E7 01 01 2C.
            for (int s = at; s + 4 <= reply.size(); ++s)
                if (quint8(reply[s]) == 0xE7 && quint8(reply[s + 1]) == 0x01
                    && quint8(reply[s + 2]) == (number >> 8) && quint8(reply[s + 3]) == (number & 0xFF)) {
                    header = s;
                    break;
                }
            if (header >= 0) {
                int end = header + 4;
                while (end < reply.size() && reply[end] != '\0' && end - header - 4 < 12)
                    ++end;
                entry.name = reply.mid(header + 4, end - header - 4);
                while (end < reply.size() && reply[end] == '\0')
                    ++end;
                at = end;
            }
            // Added even when no header was found, with an empty name, so that list positions
            // still line up with file numbers.
            list.append(entry);
        }
        f += k;
    }
    progress.Close();
    return true;
}

bool Protocol_Trocen::DeleteAllFiles()
{
    if (!connection)
        return false;
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return SendCommand(Command({0xE7, 0x00}, {0, 0}));
}

bool Protocol_Trocen::RunFileByName(const QString &)
{
    if (connection) {
        PortOpenGuard hold(connection, networkTimeout, kSettleMs);
        progress.Close();
    }
    return false;
}

bool Protocol_Trocen::DeleteFileByName(const QString &name)
{
    return RunFileByName(name);
}
