#include "core/projectio/SaveBackup.h"

#include "core/platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QVector>

namespace SaveBackup {

namespace {

const char *const kSuffixes[] = {"kxpt", "kxpt2", "kxptx"};

QString ListPath()
{
    return SettingsFolder() + QStringLiteral("/save_backups.txt");
}

struct Entry
{
    QString project, copy;
};

QVector<Entry> ReadList()
{
    QVector<Entry> entries;
    QFile file(ListPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    // A few lines: one per save in flight, or left by one that never ended.
    for (const QByteArray &line : file.read(1 << 20).split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() == 2)
            entries.append({QString::fromUtf8(parts[0]), QString::fromUtf8(parts[1])});
    }
    return entries;
}

void WriteList(const QVector<Entry> &entries)
{
    if (entries.isEmpty()) {
        QFile::remove(ListPath());
        return;
    }
    QDir().mkpath(SettingsFolder());
    QSaveFile file(ListPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    for (const Entry &e : entries)
        file.write(e.project.toUtf8() + '\t' + e.copy.toUtf8() + '\n');
    file.commit();
}

QString Absolute(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// A listed name is taken only when it is a copy of that project by its form too.
bool IsCopyOf(const QString &copy, const QString &project)
{
    const QFileInfo p(project), c(copy);
    if (p.absolutePath() != c.absolutePath())
        return false;
    static const QRegularExpression kForm(QStringLiteral("^(.*)_[A-Za-z0-9]{6}\\.(kxpt|kxpt2|kxptx)$"));
    const QRegularExpressionMatch m = kForm.match(c.fileName());
    return m.hasMatch() && m.captured(1) == p.completeBaseName();
}

} // namespace

QString Make(const QString &path, int format)
{
    const QFileInfo info(path);
    QTemporaryFile temp(info.absolutePath() + QLatin1Char('/') + info.completeBaseName()
                        + QStringLiteral("_XXXXXX.") + QLatin1String(kSuffixes[qBound(0, format, 2)]));
    if (!temp.open())
        return QString();
    const QString copy = temp.fileName();
    temp.close();
    temp.remove();
    // Listed before it exists: a copy on disk is always one the list names.
    QVector<Entry> entries = ReadList();
    entries.append({Absolute(path), Absolute(copy)});
    WriteList(entries);
    if (!QFile::copy(path, copy)) {
        QFile::remove(copy);
        entries.removeLast();
        WriteList(entries);
        return QString();
    }
    return copy;
}

QStringList RemoveLeftovers(const QString &path)
{
    QStringList failed;
    const QString project = Absolute(path);
    QVector<Entry> kept;
    for (const Entry &e : ReadList()) {
        if (e.project != project) {
            kept.append(e);
            continue;
        }
        // An entry whose name is no copy of the project is dropped without touching the file.
        if (IsCopyOf(e.copy, project) && QFile::exists(e.copy) && !QFile::remove(e.copy)) {
            failed << e.copy;
            kept.append(e);
        }
    }
    WriteList(kept);
    return failed;
}

} // namespace SaveBackup
