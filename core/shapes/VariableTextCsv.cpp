/*
 * Loads the merge data and steps the counter through it. LoadCsv reads the file, cuts it into
 * records with SplitCsvRecords and each record into fields with SplitCsvFields, and replaces rows
 * only after all checks have passed. Next and Previous then move current through start..end by
 * increment. The two splitters must agree on what a quote means, because the first leaves all
 * quotes in the record for the second.
 */
#include "core/shapes/VariableTextData.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace {
const QChar kQuote = QLatin1Char('"');
bool IsBreak(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }
} // namespace

QStringList SplitCsvRecords(const QString &text)
{
    QStringList records;
    bool inQuotes = false;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const int begin = i;
        while (i < n) {
            const QChar c = text.at(i);
            if (c == kQuote) {
                // A doubled quote is skipped as a pair, so it does not toggle the quoted state,
                // inside or outside quotes.
                if (i + 1 < n && text.at(i + 1) == kQuote) {
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
            } else if (!inQuotes && IsBreak(c)) {
                break;
            }
            ++i;
        }
        // A line break at the very start of the text does produce one empty record. An unclosed
        // quote makes the record run to the end of the text.
        records << text.mid(begin, i - begin);
        while (i < n && IsBreak(text.at(i)))
            ++i;
    }
    return records;
}

QStringList SplitCsvFields(const QString &record)
{
    QStringList fields;
    QString field;
    const int n = record.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = record.at(i);
        if (c == QLatin1Char(',')) {
            fields << field;
            // Clearing matters also for empty fields: "a,,b" gives three.
            field.clear();
        } else if (c == kQuote) {
            if (i + 1 < n && record.at(i + 1) == kQuote) {
                field += kQuote;
                ++i;
                continue;
            }
            // A quoted section up to the lone closing quote (or the end).
            for (++i; i < n; ++i) {
                if (record.at(i) != kQuote) {
                    field += record.at(i);
                } else if (i + 1 < n && record.at(i + 1) == kQuote) {
                    field += kQuote;
                    ++i;
                } else {
                    // i rests on the closing quote and the outer loop steps past it. Text after it
                    // joins the same field: x"a,b"y is the one field xa,by.
                    break;
                }
            }
        } else {
            field += c;
        }
    }
    // A trailing comma opens one more, empty field: "a,b," has three. An empty record has none.
    if (!field.isEmpty() || (n > 0 && record.at(n - 1) == QLatin1Char(',')))
        fields << field;
    return fields;
}

int VariableTextData::LoadCsv(bool resetRange, const QString &projectFolder)
{
    if (fileName.isEmpty())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcKerfXpert).noquote() << "Unable to find " + fileName;
        if (projectFolder.isEmpty())
            return 1;
        const QString other = QDir(projectFolder).filePath(QFileInfo(fileName).fileName());
        qCDebug(lcKerfXpert).noquote() << "Atempting to open " + other + " instead.";
        file.setFileName(other);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        // Kept as soon as the fallback opens, even if a later check refuses its contents.
        fileName = other;
    }
    // Checked before reading, so an oversized file never gets into memory.
    if (file.size() > MaxCsvBytes) {
        qCDebug(lcKerfXpert).noquote() << "CSV file too large: " + file.fileName();
        return 3;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8"); // a byte-order mark still selects its Unicode form
    QString text = in.readAll();
    file.close();
    // Line breaks inside quoted fields thus become a single newline.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));

    const QStringList records = SplitCsvRecords(text);
    if (records.size() > MaxCsvRecords)
        return 3;
    QVector<QStringList> split;
    split.reserve(records.size());
    int count = 0;
    int fieldCount = -1;
    for (const QString &record : records) {
        split << SplitCsvFields(record);
        // An empty record is not counted or compared, but its empty row stays in split, so rows
        // can hold more entries than recordCount.
        if (record.isEmpty())
            continue;
        // The first non-empty record sets the expected count. If it has 3 fields and the next has
        // 2, the load stops with recordCount 1.
        if (fieldCount < 0)
            fieldCount = split.last().size();
        else if (split.last().size() != fieldCount) {
            recordCount = count;
            return 2;
        }
        ++count;
    }
    recordCount = count;
    rows = split;
    if (resetRange) {
        start = 0;
        // A file without records leaves end at -1.
        end = rows.size() - 1;
        increment = 1;
        current = 0;
    } else {
        if (end >= rows.size())
            end = rows.size();
        if (current > end)
            current = 0;
    }
    return 0;
}

int VariableTextData::OpenFile(const QString &path, const QString &projectFolder)
{
    fileName = path;
    return LoadCsv(true, projectFolder);
}

void VariableTextData::Next()
{
    // Summed in 64 bits so that a current value near the int limit cannot overflow. With 0..9 and
    // step 4 the values run 0, 4, 8, 0.
    const qint64 next = qint64(current) + increment;
    current = next > end ? start : int(next);
}

void VariableTextData::Previous()
{
    const qint64 back = qint64(current) - increment;
    if (back >= start) {
        current = int(back);
        return;
    }
    const qint64 span = qint64(end) - start + 1;
    const qint64 step = increment > 0 ? increment : 1;
    // Counts complete pages only: 0..9 with step 4 has 2, so going back from 0 lands on 4, not on
    // the partial page at 8. An increment of zero or less counts as step 1 here.
    const qint64 pages = qint64(std::floor(double(span) / double(step)));
    current = int(start + (pages - 1) * step);
}

void VariableTextData::Clear()
{
    fileName.clear();
    rows.clear();
}
