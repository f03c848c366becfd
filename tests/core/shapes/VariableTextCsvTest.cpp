/*
 * Checks CSV loading from the bottom up: text is split into records, records into fields, files
 * are loaded into rows, and current is then stepped through the range from start to end. File
 * tests write into a QTemporaryDir, which removes its files when the test ends. A load that
 * succeeds returns 0, and the failing loads here leave the earlier rows in place.
 */
#include "core/shapes/VariableTextData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The QFile closes as it goes out of scope, so the bytes are written out before the caller loads
// the path.
QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

} // namespace

TEST(VariableTextCsv, RecordsAndFields)
{
    // A run of line ends makes one break, but one at the very start still gives an empty first
    // record. A line break inside quotes stays in the record, and the quotes are kept for the
    // field splitter.
    struct Case
    {
        const char *text;
        QStringList records;
    } records[] = {
        {"", {}},
        {"a\n\n\nb", {"a", "b"}},
        {"\na", {"", "a"}},
        {"\"x\ny\",1\nz", {"\"x\ny\",1", "z"}},
        {"a\r\rb\r\n", {"a", "b"}},
    };
    for (const Case &c : records)
        EXPECT_EQ(SplitCsvRecords(QString::fromUtf8(c.text)), c.records) << c.text;

    // An empty record has no fields, while a trailing comma adds an empty one. Doubled quotes
    // become one, text after a closing quote joins the field, and an open quote runs to the end of
    // the record, commas included.
    struct FieldCase
    {
        const char *record;
        QStringList fields;
    } fields[] = {
        {"", {}},
        {"a,b,", {"a", "b", ""}},
        {"\"\"", {"\""}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\"x", {"say \"hi\"x"}},
        {"\"open,end", {"open,end"}},
        {"a,,b", {"a", "", "b"}},
    };
    for (const FieldCase &c : fields)
        EXPECT_EQ(SplitCsvFields(QString::fromUtf8(c.record)), c.fields) << c.record;
}

TEST(VariableTextCsv, LoadResetsRangeAndKeepsRowsOnErrors)
{
    QTemporaryDir dir;
    VariableTextData data;
    const QString good = WriteFile(dir, "good.csv", "name,town\r\nAnn,Leeds\r\n\r\nBob,\"York, UK\"\r\n");
    ASSERT_EQ(data.OpenFile(good), 0);
    ASSERT_EQ(data.rows.size(), 3);
    EXPECT_EQ(data.rows[2], (QStringList{"Bob", "York, UK"}));
    // The blank line is dropped and the header counts as a row, so three rows give a last index of
    // 2.
    EXPECT_EQ(data.end, 2);
    EXPECT_EQ(data.current, 0);
    EXPECT_EQ(data.recordCount, 3);

    // The third non-empty record has three fields: error on "line" 2, rows kept.
    const QString bad = WriteFile(dir, "bad.csv", "a,b\nc,d\ne,f,g\n");
    // Moved off 0 so that a failed load which reset the range would show.
    data.current = 1;
    EXPECT_EQ(data.OpenFile(bad), 2);
    EXPECT_EQ(data.recordCount, 2);
    EXPECT_EQ(data.rows.size(), 3);
    EXPECT_EQ(data.Field(2, 1), QStringLiteral("York, UK"));
    EXPECT_EQ(data.current, 1);

    // Reload without reset of a shorter file clamps End to the row count.
    data.fileName = good;
    data.end = 10;
    data.current = 8;
    WriteFile(dir, "good.csv", "x\ny\n");
    EXPECT_EQ(data.LoadCsv(false), 0);
    EXPECT_EQ(data.end, 2);
    EXPECT_EQ(data.current, 0);

    // Missing: the file of that name beside the project is used.
    data.fileName = QStringLiteral("/nowhere/good.csv");
    // On success fileName is changed to the path that was found, as the next check shows.
    EXPECT_EQ(data.LoadCsv(false, dir.path()), 0);
    EXPECT_EQ(data.fileName, good);
    data.fileName = QStringLiteral("/nowhere/missing.csv");
    EXPECT_EQ(data.LoadCsv(false, dir.path()), 1);
    EXPECT_EQ(data.rows.size(), 2);
}

TEST(VariableTextCsv, HugeFilesAreRefused)
{
    QTemporaryDir dir;
    VariableTextData data;
    const QString path = dir.filePath(QStringLiteral("huge.csv"));
    {
        // The block closes the file before it is loaded.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(VariableTextData::MaxCsvBytes + 1)); // sparse
    }
    data.rows = {{"keep"}};
    EXPECT_EQ(data.OpenFile(path), 3);
    EXPECT_EQ(data.rows, (QVector<QStringList>{{"keep"}}));

    QByteArray many;
    many.reserve(3 * (VariableTextData::MaxCsvRecords + 1));
    // The bound is inclusive, which writes one record more than the limit.
    for (int i = 0; i <= VariableTextData::MaxCsvRecords; ++i)
        many += "1\n";
    EXPECT_EQ(data.OpenFile(WriteFile(dir, "many.csv", many)), 3);
    EXPECT_EQ(data.rows.size(), 1);
}

TEST(VariableTextCsv, PagingAndClear)
{
    VariableTextData data;
    data.start = 0;
    data.end = 9;
    data.increment = 3;
    QVector<int> seen;
    for (int i = 0; i < 5; ++i) {
        seen << data.current;
        data.Next();
    }
    // After 9 the next step would be 12, past end, so paging returns to start.
    EXPECT_EQ(seen, (QVector<int>{0, 3, 6, 9, 0}));
    data.current = 0;
    // Going back from start wraps to the far end: 0 becomes 6 in steps of 3, and 9 in steps of 1.
    data.Previous();
    EXPECT_EQ(data.current, 6);
    data.increment = 1;
    data.current = 0;
    data.Previous();
    EXPECT_EQ(data.current, 9);
    data.end = 1; // a page larger than the range goes below Start
    data.increment = 5;
    data.current = 0;
    data.Previous();
    EXPECT_EQ(data.current, -5);

    data.fileName = QStringLiteral("x.csv");
    data.rows = {{"a"}};
    data.Clear();
    EXPECT_TRUE(data.fileName.isEmpty());
    EXPECT_TRUE(data.rows.isEmpty());
    EXPECT_EQ(data.end, 1);
}
