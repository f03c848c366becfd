#include "core/platform/FileDialogRequest.h"


#include <QFileInfo>
#include <QTextStream>

const char kFileDialogHeader[] = "KXDLG";

namespace {

QString Backslashed(QString path)
{
    return path.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString Slashed(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool HasWildcard(const QString &ext)
{
    return ext.contains(QLatin1Char('*')) || ext.contains(QLatin1Char('?'));
}

bool ListedByAnyFilter(const QString &suffix, const QStringList &filters)
{
    for (const QString &f : filters) {
        if (FileDialogFilterExtensions(f).contains(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString WithExtension(const QString &path, const QString &ext)
{
    return QFileInfo(path + QLatin1Char('.') + ext).absoluteFilePath();
}

} // namespace

QString FileDialogFilterPatterns(const QString &filter)
{
    const int open = filter.indexOf(QLatin1Char('('));
    QString patterns = filter.mid(open + 1); // the whole text when there is no "("
    patterns.chop(1);
    return patterns;
}

QStringList FileDialogFilterExtensions(const QString &filter)
{
    QString patterns = FileDialogFilterPatterns(filter);
    patterns.replace(QLatin1Char(' '), QLatin1Char(';'));
    patterns.remove(QStringLiteral("*."));
    return patterns.split(QLatin1Char(';'));
}

QByteArray FileDialogRequest::ToText() const
{
    QStringList filterParts;
    for (const QString &f : filters) {
        QString patterns = FileDialogFilterPatterns(f);
        patterns.replace(QLatin1Char(' '), QLatin1Char(';'));
        filterParts << f + QLatin1Char('|') + patterns;
    }

    QStringList lines;
    lines << QString::fromLatin1(kFileDialogHeader);
    lines << QStringLiteral("H:") + QString::number(parentHandle);
    switch (mode) {
    case OpenFiles:
        lines << QStringLiteral("M:O") << QStringLiteral("O:M");
        break;
    case SaveFile:
        lines << QStringLiteral("M:S");
        break;
    default:
        lines << QStringLiteral("M:O") << QStringLiteral("O:S");
        break;
    }
    lines << QStringLiteral("T:") + caption;
    if (!defaultSuffix.isEmpty())
        lines << QStringLiteral("E:") + defaultSuffix;
    lines << QStringLiteral("F:") + filterParts.join(QLatin1Char('|'));
    lines << QStringLiteral("I:") + QString::number(filterIndex);
    lines << QStringLiteral("P:") + Backslashed(directory);
    if (!defaultName.isEmpty())
        lines << QStringLiteral("N:") + defaultName;

    QByteArray text;
    for (const QString &line : qAsConst(lines))
        text += line.toUtf8() + '\n';
    return text;
}

bool FileDialogRequest::Parse(const QByteArray &text, FileDialogRequest &out)
{
    QList<QByteArray> raw = text.split('\n');
    if (raw.isEmpty())
        return false;
    for (QByteArray &l : raw) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    if (raw.constFirst() != kFileDialogHeader)
        return false;

    FileDialogRequest r;
    bool haveMode = false;
    bool multiple = false;
    bool save = false;
    for (int i = 1; i < raw.size(); ++i) {
        const QString line = QString::fromUtf8(raw.at(i));
        if (line.size() < 2 || line.at(1) != QLatin1Char(':'))
            continue;
        const QChar key = line.at(0);
        const QString value = line.mid(2);
        switch (key.toLatin1()) {
        case 'H':
            r.parentHandle = value.toULongLong();
            break;
        case 'M':
            haveMode = value == QLatin1String("O") || value == QLatin1String("S");
            save = value == QLatin1String("S");
            break;
        case 'O':
            multiple = value == QLatin1String("M");
            break;
        case 'T':
            r.caption = value;
            break;
        case 'E':
            r.defaultSuffix = value;
            break;
        case 'F': {
            // Pairs of filter text and pattern list; the patterns are part of the text.
            const QStringList parts = value.split(QLatin1Char('|'));
            for (int p = 0; p + 1 < parts.size(); p += 2)
                r.filters << parts.at(p);
            break;
        }
        case 'I':
            r.filterIndex = value.toInt();
            break;
        case 'P':
            r.directory = Slashed(value);
            break;
        case 'N':
            r.defaultName = value;
            break;
        default:
            break;
        }
    }
    if (!haveMode)
        return false;
    r.mode = save ? SaveFile : (multiple ? OpenFiles : OpenFile);
    out = r;
    return true;
}

FileDialogAnswer ReadFileDialogAnswer(const QByteArray &text, int exitCode)
{
    FileDialogAnswer answer;
    answer.filterIndex = exitCode;
    if (exitCode < 0) {
        answer.outcome = FileDialogAnswer::Cancelled;
        return answer;
    }
    answer.outcome = FileDialogAnswer::Chosen;
    QTextStream in(text, QIODevice::ReadOnly); // Qt's defaults: byte-order mark, else locale
    QString line;
    while (in.readLineInto(&line)) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line == QLatin1String(kFileDialogHeader)) {
            answer.outcome = FileDialogAnswer::Unanswered;
            answer.paths.clear();
            break;
        }
        answer.paths << Slashed(line);
    }
    return answer;
}

QByteArray FileDialogAnswerText(const QStringList &paths)
{
    QByteArray text("\xEF\xBB\xBF");
    for (const QString &p : paths)
        text += Backslashed(p).toUtf8() + '\n';
    return text;
}

bool FileDialogAnswerPlausible(const QStringList &paths, FileDialogMode mode)
{
    if (mode != OpenFiles && paths.size() > 1)
        return false;
    for (const QString &p : paths) {
        for (const QChar c : p) {
            if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter)
                return false;
        }
        const QFileInfo info(p);
        if (!p.startsWith(QLatin1Char('/')) || !info.isAbsolute())
            return false;
        if (mode == SaveFile) {
            if (info.isDir() || !QFileInfo(info.absolutePath()).isDir())
                return false;
        } else if (!info.isFile()) {
            return false;
        }
    }
    return true;
}

void CompleteSavedFileName(QStringList &paths, FileDialogMode mode, const QStringList &filters,
                           int filterIndex, const QString &defaultSuffix)
{
    if (mode != SaveFile || paths.isEmpty())
        return;
    QString &path = paths.first();
    const QFileInfo info(path);
    const QString suffix = info.suffix();

    if (!defaultSuffix.isEmpty()) {
        if (suffix.isEmpty())
            path = QFileInfo(info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                             QLatin1Char('.') + defaultSuffix)
                       .absoluteFilePath();
        else if (suffix.compare(defaultSuffix, Qt::CaseInsensitive) != 0 &&
                 !ListedByAnyFilter(suffix, filters))
            path = WithExtension(path, defaultSuffix);
        return;
    }

    if (filterIndex < 0 || filterIndex >= filters.size())
        return;
    QString chosen = FileDialogFilterExtensions(filters.at(filterIndex)).value(0);
    // "All files (*)" names no extension to add.
    if (HasWildcard(chosen))
        chosen.clear();
    if (chosen.isEmpty())
        return;
    if (suffix.isEmpty() || !ListedByAnyFilter(suffix, filters))
        path = WithExtension(path, chosen);
}
