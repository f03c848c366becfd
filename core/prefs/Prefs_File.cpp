// Loading and saving the preferences file.

#include "core/prefs/Prefs.h"

#include "core/base/FileRead.h"
#include "core/geometry/DebugFlag.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QThread>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Shared by all records. Ten attempts have nine waits between them, so a file that stays locked
// holds the calling thread for about 4.5 seconds.
int g_loadAttempts = 10;
int g_loadDelayMs = 500;

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Writes all bytes and makes sure they reached the disk before the file is closed.
bool WriteWhole(QFile &file, const QByteArray &bytes, QString *error)
{
    // flush() hands Qt's buffer to the system; without it the fsync below would miss bytes still
    // held in the process.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        SetError(error, QStringLiteral("Couldn't write preferences file %1: %2")
                            .arg(file.fileName(), file.errorString()));
        return false;
    }
#ifdef Q_OS_UNIX
    // EINVAL means that this kind of file cannot be synced, which is not a failed write.
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        SetError(error, QStringLiteral("Couldn't write preferences file %1: %2")
                            .arg(file.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
#endif
    // Closed here, before the caller renames the file. An error may show up only at this point, so
    // it is checked once more.
    file.close();
    if (file.error() != QFileDevice::NoError) {
        SetError(error, QStringLiteral("Couldn't write preferences file %1: %2")
                            .arg(file.fileName(), file.errorString()));
        return false;
    }
    return true;
}

// Replaces target by source in one step where the system allows it.
bool ReplaceFile(const QString &source, const QString &target, QString *error)
{
    // std::rename takes the path as bytes in the system's file name encoding.
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    if (std::rename(from.constData(), to.constData()) == 0)
        return true;
    SetError(error, QStringLiteral("Couldn't rename %1 to %2: %3")
                        .arg(source, target, QString::fromLocal8Bit(std::strerror(errno))));
    return false;
}

} // namespace

void Prefs::SetLoadRetry(int attempts, int delayMs)
{
    // Out-of-range values are raised to the limit: SetLoadRetry(0, -5) means one attempt and no
    // wait.
    g_loadAttempts = qMax(1, attempts);
    g_loadDelayMs = qMax(0, delayMs);
}

bool Prefs::Load(const QString &path)
{
    return LoadFile(path, ReadMode::Replace, nullptr) == LoadStatus::Loaded;
}

// The record is not touched until the file has been opened, read within the size limit and parsed
// to an object, so any status but Loaded leaves it as it was. The status tells callers what to do
// next: Missing can be a first start, Unreadable concerns access or size, Invalid concerns the
// content.
Prefs::LoadStatus Prefs::LoadFile(const QString &path, ReadMode mode, QString *error)
{
    // Asked first so that a missing file returns at once instead of going through all the retries.
    if (!QFileInfo::exists(path)) {
        qWarning("No preferences file found");
        SetError(error, QStringLiteral("No preferences file found: %1").arg(path));
        return LoadStatus::Missing;
    }

    // The file is there: another program may hold it for a moment.
    QFile file(path);
    for (int attempt = 1; !file.open(QIODevice::ReadOnly); ++attempt) {
        // The last attempt returns without another wait.
        if (attempt >= g_loadAttempts) {
            qWarning("Couldn't open preferences file for reading");
            SetError(error, QStringLiteral("Couldn't open preferences file for reading: %1: %2")
                                .arg(path, file.errorString()));
            return LoadStatus::Unreadable;
        }
        QThread::msleep(ulong(g_loadDelayMs));
    }
    QByteArray bytes;
    QString why;
    const bool readFailed = !ReadFileWithin(file, kSettingsFileLimit, bytes, &why);
    file.close();
    if (readFailed) {
        SetError(error, QStringLiteral("Couldn't read preferences file %1: %2").arg(path, why));
        return LoadStatus::Unreadable;
    }

    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        qCDebug(lcKerfXpert).noquote() << err.errorString();
        SetError(error, QStringLiteral("Preferences file %1 is damaged: %2 at offset %3")
                            .arg(path, err.errorString())
                            .arg(err.offset));
        return LoadStatus::Invalid;
    }
    // A top-level array would reset devices, libraries and units; treat it as damage.
    if (!doc.isObject()) {
        SetError(error, QStringLiteral("Preferences file %1 does not hold a JSON object").arg(path));
        return LoadStatus::Invalid;
    }
    // The mode matters from here on: Replace resets several missing keys to a default, Overlay
    // keeps what the record has.
    Read(doc.object(), mode);
    return LoadStatus::Loaded;
}

// Writes path + ".new" completely, copies the current file to ".old" by way of ".old.tmp", then
// renames ".new" over path. When a step fails, the temporary files of this save are removed and
// path still has its former content.
bool Prefs::Save(const QString &path, QString *error) const
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        SetError(error, QStringLiteral("Couldn't create folder %1").arg(info.absolutePath()));
        return false;
    }

    const QByteArray text = QJsonDocument(Write()).toJson(QJsonDocument::Indented);
    // Both names are in the target's folder, so the renames stay within one file system.
    const QString newPath = path + QStringLiteral(".new");
    const QString oldPath = path + QStringLiteral(".old");

    QFile out(newPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("Couldn't open preferences file for writing");
        SetError(error, QStringLiteral("Couldn't open preferences file for writing: %1: %2")
                            .arg(newPath, out.errorString()));
        return false;
    }
    if (!WriteWhole(out, text, error)) {
        // Removes the incomplete file, so a ".new" left behind by a failed write is not mistaken
        // for a finished one.
        out.remove();
        return false;
    }

    // The previous content is kept as ".old"; the file at path and the earlier ".old" stay
    // in place until their successors replace them.
    if (QFileInfo(path).isFile()) {
        const QString oldTemp = oldPath + QStringLiteral(".tmp");
        // QFile::copy does not overwrite, so a leftover from an interrupted save would make it
        // fail.
        QFile::remove(oldTemp);
        // Copied instead of renamed, so that there is a file at path throughout.
        if (!QFile::copy(path, oldTemp)) {
            SetError(error, QStringLiteral("Couldn't keep the previous preferences as %1").arg(oldPath));
            QFile::remove(newPath);
            return false;
        }
        if (!ReplaceFile(oldTemp, oldPath, error)) {
            QFile::remove(oldTemp);
            QFile::remove(newPath);
            return false;
        }
    }
    // If this fails, ".old" has already been replaced and holds the same content as path.
    if (!ReplaceFile(newPath, path, error)) {
        QFile::remove(newPath);
        return false;
    }
    return true;
}
