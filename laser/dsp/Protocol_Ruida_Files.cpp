#include "laser/dsp/Protocol_Ruida.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/PortOpenGuard.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "CoreGui/laser/TransferSound.h"
#include "core/base/DspScramble.h"
#include "core/device/DeviceProfile.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspNumbers.h"
#include "laser/dsp/RuidaPackets.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

constexpr int kSettleMs = 150;

QByteArray Command(std::initializer_list<quint8> bytes)
{
    QByteArray p(2, '\0');
    for (quint8 b : bytes)
        p.append(char(b));
    return p;
}

// A command followed by 14-bit numbers.
QByteArray FileCommand(quint8 a, quint8 b, std::initializer_list<int> numbers)
{
    QByteArray p = Command({a, b});
    for (int n : numbers)
        PutNumber2(p, n);
    return p;
}

} // namespace

bool Protocol_Ruida::SendCommand(const QByteArray &packet)
{
    return SendScrambled(packet);
}

bool Protocol_Ruida::ReadyForFileCommand()
{
    if (keySearchPending && !Connect())
        return false;
    qint32 status = 0;
    return DetectKey() && ReadStatus(status) && !(status & 1);
}

int Protocol_Ruida::TransferJob(QByteArray &bytes, bool fromFile, bool named, bool startAfter)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    // A saved file carries the key it was written with (one saved while disconnected, or
    // for another controller), not necessarily the link's.
    if (fromFile)
        RuidaUnscrambleAll(bytes, RuidaFileKey(bytes.constData(), bytes.size()));
    if (!connection || !DetectKey())
        return 2;
    qint32 status = 0, free = 0, fileCount = 0, unused = 0;
    if (!ReadStatus(status) || (status & 1) || !ReadRegisterValue(0x0407, free))
        return 2;
    const qint64 size = bytes.size();
    if (qint64(free) < size) {
        PlayTransferErrorSound();
        const QString text =
            QCoreApplication::translate("RuidaProtocol", "Your file is %1 KB, but your controller has only %2 KB free.  Continue?\n\n"
               "(If you are overwriting a file of the same size it is likely safe to ignore this)")
                .arg(double(size) / 1024.0, 0, 'f', 1)
                .arg(double(free) / 1024.0, 0, 'f', 1);
        if (!ShowMessageBoxForProtocol(QCoreApplication::translate("RuidaProtocol", "Possible low controller memory"), text, true, true))
            return 1;
    }
    if (!ReadRegisterValue(0x0405, fileCount) || !ReadRegisterValue(0x057E, unused)
        || !ReadRegisterValue(0x0B12, unused) || !DetectKey())
        return 2;

    if (named) {
        QByteArray name = DspFiles::ProposedName(true, QByteArrayLiteral("<UNTITLED>"), 8);
        bool overwrite = true;
        if (profile)
            profile->GetBool("overwriteFileByDefault", overwrite);
        if (!PromptTargetFilename(this, QCoreApplication::translate("RuidaProtocol", "Enter a name for the target file"),
                                  QCoreApplication::translate("RuidaProtocol", "Filename: ",
                                                              "enter filename prompt"),
                                  8, name, overwrite, true))
            return 1;
        if (overwrite && profile)
            profile->SetBool("overwriteFileByDefault", true);
        name = DspFiles::UpperLatin1(name);
        DspFiles::RememberName(name);

        int position = -1;
        const bool looked = FindFile(name, position);
        progress.Close();
        if (!looked || !Connect())
            return 2;
        if (position < 0) {
            if (fileCount >= 99) {
                PlayTransferErrorSound();
                ShowMessageBoxForProtocol(
                    QCoreApplication::translate("RuidaProtocol", "Too many files"),
                    QCoreApplication::translate("RuidaProtocol", "Your controller has 99 files stored, and will reject new files unless "
                       "some are deleted."),
                    false, true);
                return 1;
            }
        } else {
            if (!overwrite
                && !ShowMessageBoxForProtocol(QCoreApplication::translate("RuidaProtocol", "Overwrite?"),
                                              QCoreApplication::translate("RuidaProtocol", "File exists already - overwrite it?"), true,
                                              true))
                return 1;
            if (!SendCommand(FileCommand(0xE8, 0x00, {position + 1, position + 1})))
                return 2;
            bool back = false;
            for (int round = 1; round <= 8 && !back; ++round) {
                QThread::msleep(250);
                back = DetectKey();
                qCDebug(lcKerfXpert) << "Delete wait round" << round << back;
            }
            if (!back)
                return 2;
        }
        QByteArray begin = Command({0xE8, 0x02, 0xE7, 0x01});
        begin.append(name);
        begin.append('\0');
        if (!SendCommand(begin))
            return 2;
    }

    const int kind = connection->GetType();
    const int packetSize = named ? 1400 : modelIndex == 7 ? 1012 : (kind == 0 || kind == 1) ? 997 : 1002;
    const int space = packetSize - 2;
    // A job run at once can be cancelled while it goes; a named file cannot.
    DspFiles::TransferReport report(this, progress, transferProgress, transferInProgress,
                                    DspFiles::Family::Ruida, 16, !named);
    report.Begin(size);
    RuidaPacer pacer(NetworkLink() ? 600.0 : 300.0);
    QElapsedTimer clock;
    clock.start();
    // Named files go in equal slices; a job run at once in whole commands.
    QVector<RuidaSlice> slices;
    if (named) {
        for (int at = 0; at < bytes.size(); at += space)
            slices.append({at, qMin(space, int(bytes.size()) - at)});
    } else {
        slices = RuidaPacketSlices(bytes, space);
    }
    for (const RuidaSlice &slice : slices) {
        QByteArray packet(2, '\0');
        packet.append(bytes.constData() + slice.offset, slice.length);
        ScrambleBuffer(packet);
        if (!SendPacket(packet)) {
            report.Fail();
            SendCommand(Command({0xE7, 0x00, 0xD7}));
            return 2;
        }
        report.Sent(slice.length);
        if (report.Cancelled()) {
            // The controller runs what it has taken so far: it stops.
            report.Cancel();
            SendCode(0xD801);
            jobMayRun = jobSeenRunning = false;
            return 1;
        }
        if (pacer.PauseAfter(packet.size(), clock.elapsed()))
            QThread::msleep(5);
    }
    report.Finish();

    if (named && startAfter) {
        connection->WaitForDrain(2000);
        if (!SendCommand(Command({0xE7, 0x00, 0xD7})))
            return 2;
        int position = -1;
        const bool looked = FindFile(DspFiles::RememberedName(), position);
        progress.Close();
        if (!looked || position < 0)
            return 2;
        return RunFileByIndex(position) ? 0 : 2;
    }
    if (!named)
        NoteJobStarted();
    return 0;
}

int Protocol_Ruida::SendJob(const QByteArray &bytes, bool fromFile, bool)
{
    // The caller's bytes stay as they were, whatever happens here.
    QByteArray job = bytes;
    const int result = TransferJob(job, fromFile, false, false);
    progress.Close();
    return result;
}

int Protocol_Ruida::UploadJob(const QByteArray &bytes, int fromFile, int startAfter)
{
    if (!connection)
        return DspFiles::AfterUpload(this, 2, DspFiles::Family::Ruida);
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    QByteArray job = bytes;
    const int result = TransferJob(job, fromFile != 0, true, startAfter != 0);
    progress.Close();
    DspFiles::AfterUpload(this, result, DspFiles::Family::Ruida);
    if (result == 0 && !startAfter) {
        connection->WaitForDrain(1000);
        if (!SendCommand(Command({0xE7, 0x00, 0xD7}))) {
            PostMessage(QCoreApplication::translate("RuidaProtocol", "File upload failed"), 0);
            return 2;
        }
    }
    if (result != 0)
        PostMessage(QCoreApplication::translate("RuidaProtocol", "File upload failed"), 0);
    return result;
}

bool Protocol_Ruida::ReadFileList(ControllerFileList &list, bool times)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Getting file list..."), 10000, false);
    if (keySearchPending && !Connect())
        return false;
    qint32 count = 0;
    if (!DetectKey() || !ReadRegisterValue(0x0405, count))
        return false;
    for (int i = 1; i <= count; ++i) {
        progress.SetValue(int(10000LL * i / count));
        QByteArray reply;
        if (!SendCommand(FileCommand(0xE8, 0x01, {i})) || !ReadTextReply(reply))
            return false;
        ControllerFile entry;
        entry.name = DspFiles::UpToZero(reply.mid(4));
        if (times) {
            qint32 ms = 0;
            if (!ReadRegisterValue(quint16(0x0710 + i), ms))
                return false;
            entry.info = DspFiles::TimeText(ms);
        }
        list.append(entry);
    }
    progress.Close();
    return true;
}

bool Protocol_Ruida::ListFiles(ControllerFileList &files, int flags)
{
    const bool ok = ReadFileList(files, flags != 0);
    progress.Close();
    return ok;
}

bool Protocol_Ruida::FindFile(const QByteArray &name, int &position)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Looking for file..."), 10000, false);
    position = -1;
    if (keySearchPending && !Connect())
        return false;
    qint32 status = 0, count = 0, unused = 0;
    if (!DetectKey() || !ReadStatus(status) || (status & 1) || !ReadRegisterValue(0x057E, unused)
        || !Connect() || !ReadRegisterValue(0x0405, count))
        return false;
    for (int i = 1; i <= count; ++i) {
        QByteArray reply;
        if (!SendCommand(FileCommand(0xE8, 0x01, {i})) || !ReadTextReply(reply))
            return false;
        QByteArray stored = reply.mid(4);
        stored.chop(1);
        if (stored == name) {
            position = i - 1;
            return true;
        }
        progress.SetValue(int(10000LL * i / count));
    }
    progress.Close();
    return true;
}

bool Protocol_Ruida::RunFileByIndex(int index)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!ReadyForFileCommand() || !SendCommand(FileCommand(0xE8, 0x03, {index + 1})))
        return false;
    NoteJobStarted();
    return true;
}

bool Protocol_Ruida::CalcFileTimeByIndex(int index)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return ReadyForFileCommand() && SendCommand(FileCommand(0xE8, 0x04, {index + 1}));
}

bool Protocol_Ruida::DeleteFileByIndex(int index)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (!ReadyForFileCommand()
        || !SendCommand(FileCommand(0xE8, 0x00, {index + 1, index + 1})))
        return false;
    return WaitForDeletion();
}

bool Protocol_Ruida::WaitForDeletion()
{
    progress.Open(QCoreApplication::translate("RuidaProtocol", "Waiting for file deletion..."), 1000, true);
    QElapsedTimer timer;
    timer.start();
    bool answered = false, cancelled = false;
    for (;;) {
        progress.SetValue(500);
        QThread::msleep(250);
        progress.SetValue(501);
        qint32 unused = 0;
        if (ReadRegisterValue(0x057E, unused)) {
            answered = true;
            break;
        }
        if (progress.Cancelled()) {
            cancelled = true;
            break;
        }
        if (!connection || !connection->IsOpen() || timer.elapsed() >= deletionWaitMs)
            break;
    }
    progress.Close();
    // A controller that never answered again has not confirmed the deletion.
    return answered && !cancelled;
}

bool Protocol_Ruida::DeleteAllFiles()
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    return ReadyForFileCommand() && SendCommand(FileCommand(0xE8, 0x00, {0, 0}));
}

bool Protocol_Ruida::ByName(const QString &name, bool (Protocol_Ruida::*byIndex)(int))
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    int position = -1;
    const bool found = FindFile(name.toLatin1(), position);
    progress.Close();
    if (!found || position < 0)
        return false;
    return (this->*byIndex)(position);
}

bool Protocol_Ruida::RunFileByName(const QString &name)
{
    return ByName(name, &Protocol_Ruida::RunFileByIndex);
}

bool Protocol_Ruida::DeleteFileByName(const QString &name)
{
    return ByName(name, &Protocol_Ruida::DeleteFileByIndex);
}

bool Protocol_Ruida::CalcFileTimeByName(const QString &name)
{
    return ByName(name, &Protocol_Ruida::CalcFileTimeByIndex);
}

bool Protocol_Ruida::ReadScanOffsets(QVector<ReverseInterval> &rows)
{
    PortOpenGuard hold(connection, networkTimeout, kSettleMs);
    if (keySearchPending && !Connect())
        return false;
    qint32 status = 0, table = 0;
    if (!DetectKey() || !ReadStatus(status) || (status & 1) || !ReadRegisterValue(0x0544, table))
        return false;
    const quint32 v = quint32(table);
    const int count = int(v & 0xFF);
    if ((v >> 8) != DspKeys::RuidaScanOffsetTag || count > 16)
        return false;
    rows.clear();
    for (int i = 0; i < count; ++i) {
        qint32 speed = 0, w = 0;
        if (!ReadRegisterValue(quint16(0x0545 + i), speed)
            || !ReadRegisterValue(quint16(0x0555 + i), w))
            return false;
        ReverseInterval row;
        row.Speed = float(speed) / 1000.0f;
        row.LineShift = float(w >> 16) / 1000.0f;
        row.StartAdjust = float(qint16(quint16(w & 0xFFFF))) / 1000.0f;
        rows.append(row);
    }
    return true;
}
