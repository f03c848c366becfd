// The job gate's files: the jobs log, the job file and the controller job name.
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/JobGate_p.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolProgress.h"
#include "core/base/ProgressSink.h"
#include "core/device/DeviceProfile.h"
#include "core/document/Project.h"
#include "core/platform/Folders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cctype>
#include <memory>

using namespace JobGateDetail;

namespace {

// Bytes written between two progress updates. Four of these make 1048576 bytes, so the Mb figure
// in the label moves on at every fourth full chunk.
constexpr qint64 kWriteChunk = 262144;

// The CSV field as a spreadsheet reads it back: quoted when it holds a separator, a quote
// or a line break, inner quotes doubled.
QString CsvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"'))
        && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too. A field a"b,c comes out as "a""b,c".
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// --- the jobs log and the file ---

QString JobGate::JobLogPath() const
{
    const QString folder = jobLogFolder.isEmpty() ? DocumentsFolder() : jobLogFolder;
    return folder + QStringLiteral("/%1Jobs.csv").arg(QStringLiteral("KerfXpert"));
}

// Logging is best effort: when the file can't be opened, the line is dropped without a message and
// the caller is not told.
void JobGate::AppendJobLog(const QString &sentFile) const
{
    const QString path = JobLogPath();
    // Must be asked before the open below, because opening for append creates a missing file and
    // the header line would then never be written.
    const bool existed = QFileInfo::exists(path);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (!existed)
        f.write("Timestamp,Device,Project,Sent File\n");
    // Same order as the header line. Without a device or project the field stays empty instead of
    // being left out, so the later columns keep their place.
    const QStringList fields{
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")),
        device ? device->DisplayName : QString(),
        project ? project->filePath : QString(),
        sentFile,
    };
    QStringList quoted;
    // This f is the field and hides the file f inside the loop; after the loop f is the file
    // again.
    for (const QString &f : fields)
        quoted << CsvField(f);
    f.write(quoted.join(QLatin1Char(',')).toUtf8() + "\n");
}

// Returns true only when every byte was written and the file was committed. On failure the message
// is both kept in lastError and shown to the user.
bool JobGate::WriteJobFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile: a failed write leaves whatever file was there untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        lastError = QCoreApplication::translate("MainWindow", "%1 was unable to write to '%2'").arg(QStringLiteral("KerfXpert"), path);
        Tell(QCoreApplication::translate("MainWindow", "Save failed"), lastError);
        return false;
    }
    const qint64 size = bytes.size();
    // Counts whole chunks, rounded down like the value set in the loop, so the two meet at the
    // end. For 1000000 bytes the maximum is 3, and the fourth, partial chunk also reports 1000000
    // / 262144 = 3.
    const int maximum = int(size / kWriteChunk);
    std::unique_ptr<ProgressSink> progress =
        CreateProtocolProgress(QCoreApplication::translate("MainWindow", "Writing ..."), maximum, false);
    // Stays raised until after the commit. Nothing between here and the reset returns early; a
    // return added there would leave it set.
    generating = true;
    qint64 written = 0;
    bool ok = true;
    while (written < size && ok) {
        // The last chunk is whatever remains, so the write never reads past the end of bytes.
        const qint64 n = std::min(kWriteChunk, size - written);
        ok = f.write(bytes.constData() + written, n) == n;
        written += n;
        if (progress) {
            progress->SetValue(int(written / kWriteChunk));
            progress->SetLabelText(QCoreApplication::translate("MainWindow", "Writing %1 of %2 Mb...")
                                       .arg(written / 1048576)
                                       .arg(size / 1048576));
        }
    }
    if (progress)
        progress->SetValue(maximum);
    // The commit puts the new file in place of the old one. After a failed write it is skipped,
    // and QSaveFile drops its temporary file when f goes out of scope.
    ok = ok && f.commit();
    generating = false;
    if (!ok) {
        lastError = QCoreApplication::translate("MainWindow", "%1 was unable to write to '%2'").arg(QStringLiteral("KerfXpert"), path);
        Tell(QCoreApplication::translate("MainWindow", "Save failed"), lastError);
    }
    return ok;
}

// Adds one to the last run of digits, wherever it stands, and keeps its width: JOB-099A becomes
// JOB-100A. A name without digits, or with a run too large for 64 bits, comes back unchanged.
QByteArray JobGate::IncrementTrailingNumber(const QByteArray &name)
{
    int end = name.size();
    // Finds the end of the last run of digits by stepping back over what follows it. The cast
    // matters because isdigit is undefined for negative values, which bytes beyond ASCII have
    // where char is signed.
    while (end > 0 && !std::isdigit(static_cast<unsigned char>(name.at(end - 1))))
        --end;
    if (end == 0)
        return name;
    int start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(name.at(start - 1))))
        --start;
    const QByteArray run = name.mid(start, end - start);
    bool ok = false;
    const qulonglong value = run.toULongLong(&ok);
    if (!ok)
        return name;
    QByteArray next = QByteArray::number(value + 1);
    // Leading zeros lost in the conversion are put back: 007 gives 8, padded to 008. When the
    // number grows a digit the carry is cut off, so 99 wraps to 00 and the name's length doesn't
    // change.
    if (next.size() < run.size())
        next = QByteArray(run.size() - next.size(), '0') + next;
    else if (next.size() > run.size())
        next = next.right(run.size());
    return name.left(start) + next + name.mid(end);
}

bool JobGate::SendMachineFile(const QString &path, bool upload)
{
    if (!protocol) {
        lastError = QCoreApplication::translate("MainWindow", "In order to perform this operation, you need to set up and select a device.");
        Tell(QCoreApplication::translate("MainWindow", "No device selected"), lastError);
        return false;
    }
    // Stored before the file is opened, so the folder is remembered even when opening fails.
    if (device)
        device->SetString("LastMachineFilePath", QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        lastError = QCoreApplication::translate("MainWindow", "%1 was unable to open '%2'").arg(QStringLiteral("KerfXpert"), path);
        Tell(QCoreApplication::translate("MainWindow", "Open failed"), lastError);
        return false;
    }
    // A file past the largest byte array is not read at all.
    const QByteArray bytes = f.size() < 2147483647 ? f.readAll() : QByteArray();
    // The project's controller name is borrowed for this one transfer: it is set from the file's
    // name and put back below whether or not the sending worked. For Sign.v2.rd it becomes
    // SIGN.V2, since just the last extension is removed.
    const QByteArray kept = project ? project->controllerFileName : QByteArray();
    if (project)
        project->controllerFileName = QFileInfo(path).completeBaseName().toUpper().toLocal8Bit();
    bool sent = false;
    // Reached by an empty file, by one whose read gave nothing and by one too large to read. It
    // doesn't return here, because the controller name must still be restored.
    if (bytes.isEmpty()) {
        lastError = QCoreApplication::translate("MainWindow", "'%1' holds no job to send.").arg(path);
        Tell(QCoreApplication::translate("MainWindow", "Open failed"), lastError);
    } else {
        sent = Transferred(upload ? protocol->UploadJob(bytes, 1, 0) : protocol->SendJob(bytes, true, false));
    }
    if (project)
        project->controllerFileName = kept;
    return sent;
}

// Builds a file dialog filter. The extensions are given without a dot: type Job with rd and nc
// gives "Job (*.rd *.nc)".
QString JobGate::JobFileFilter(const QString &type, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &e : extensions)
        patterns << QStringLiteral("*.") + e;
    return type + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}
