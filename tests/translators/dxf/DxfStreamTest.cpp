// The DXF reader takes a file from its device as it goes: the same drawing as from the
// bytes whatever the device hands out at a time, a gigabyte of padding read in no more
// memory than the drawing needs, and the data ending at the EOF pair or at a line no DXF has.
#include "tests/support/MemoryLimit.h"
#include "tests/translators/StreamedImportSupport.h"
#include "tests/translators/dxf/DxfTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kxtest;

namespace {

QByteArray Fixture(const QString &name)
{
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two lines on layer 0 and a circle, with a block inserted twice.
QByteArray SmallDrawing()
{
    const QByteArray block = DxfPairs({{0, "BLOCK"}, {2, "DOT"}, {10, "0"}, {20, "0"}, {0, "CIRCLE"}, {8, "0"},
                                       {10, "0"}, {20, "0"}, {40, "2"}, {0, "ENDBLK"}});
    const QByteArray inserts = DxfPairs({{0, "INSERT"}, {2, "DOT"}, {10, "5"}, {20, "5"}, {0, "INSERT"},
                                         {2, "DOT"}, {10, "15"}, {20, "5"}});
    return DxfDrawing(DxfLine(0, 0, 20, 0) + DxfLine(20, 0, 20, 10) + inserts, QByteArray(), QByteArray(), block);
}

// The drawing without its EOF pair.
QByteArray WithoutEof(const QByteArray &drawing)
{
    const QByteArray eof = DxfPairs({{0, "EOF"}});
    return drawing.endsWith(eof) ? drawing.left(drawing.size() - eof.size()) : drawing;
}

} // namespace

TEST(DxfStream, FixturesReadFromADeviceAsFromTheirBytes)
{
    ImportEnv env;
    const QStringList names = QDir(QStringLiteral(KX_TEST_DATA_DIR)).entryList({QStringLiteral("*.dxf")});
    ASSERT_GE(names.size(), 10);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = Fixture(name);
        const QString expected = ImportedBytes<DXFTranslator>(bytes);
        QFile file(QStringLiteral(KX_TEST_DATA_DIR "/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(ImportedFrom<DXFTranslator>(file), expected);
        // Lines and pairs cut at every place by the reads of a slow device.
        TrickleDevice slow(bytes);
        EXPECT_EQ(ImportedFrom<DXFTranslator>(slow), expected);
    }
}

// Sparse files far larger than the child process may hold: the drawing is read (the data
// ends at its EOF pair, or at the padding's first line, which is no DXF line), or the file
// is refused saying where the line runs on.
TEST(DxfStream, HugePaddedFilesAreReadInTheMemoryTheDrawingNeeds)
{
    ImportEnv env;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drawn = ImportedBytes<DXFTranslator>(SmallDrawing());
    ASSERT_EQ(drawn.count(QLatin1Char('\n')), 2) << drawn.toStdString(); // a path of the lines and two circles
    const struct
    {
        const char *name;
        QByteArray start;
        QString expected;
    } cases[] = {
        {"padded.dxf", SmallDrawing(), drawn},
        {"no-eof.dxf", WithoutEof(SmallDrawing()), drawn},
        {"zeros.dxf", "  0\nSECTION\n",
         "Error reading DXF|The file is damaged or no DXF text: the line at byte 12 is longer than 1.0 MB.\nnothing"},
    };
    constexpr qint64 MiB = qint64(1) << 20;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = SparseFile(dir, c.name, c.start, 1536 * MiB);
        ASSERT_FALSE(path.isEmpty());
        const int result = RunWithMemoryLimit(128 * MiB, [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            return ImportedFrom<DXFTranslator>(file) == c.expected ? 0 : 2;
        });
        EXPECT_EQ(result, 0);
        QFile::remove(path);
    }
}

TEST(DxfStream, ALineLongerThanAnyDxfLineEndsTheData)
{
    ImportEnv env;
    const QByteArray longText(2 << 20, 'x');
    const QByteArray line = DxfLine(0, 0, 10, 0);
    const QByteArray text = DxfPairs({{0, "TEXT"}, {8, "0"}, {10, "0"}, {20, "0"}, {40, "3"}, {1, longText}});
    const QByteArray drawing = DxfDrawing(line);
    const QString tooLong = QStringLiteral(
        "Error reading DXF|The file is damaged or no DXF text: the line at byte %1 is longer than 1.0 MB.\nnothing");
    struct
    {
        const char *name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        // Inside the drawing the file is refused, naming where the line starts.
        {"text", DxfDrawing(line + text), tooLong.arg(DxfDrawing(line + text).indexOf(longText))},
        // After a drawing without its EOF pair it is where the data ends.
        {"after", WithoutEof(drawing) + longText + "\n" + DxfPairs({{0, "EOF"}}), ImportedBytes<DXFTranslator>(drawing)},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportedBytes<DXFTranslator>(c.bytes), c.expected);
        QBuffer file(&c.bytes);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(ImportedFrom<DXFTranslator>(file), c.expected);
    }
}

TEST(DxfStream, NothingAfterTheEofPairIsRead)
{
    ImportEnv env;
    const QByteArray first = DxfDrawing(DxfLine(0, 0, 10, 0));
    const QByteArray second = DxfDrawing(DxfLine(0, 0, 50, 50) + DxfLine(50, 50, 90, 0));
    // A second drawing after the first, and sections that only follow the EOF pair.
    EXPECT_EQ(ImportedBytes<DXFTranslator>(first + second), ImportedBytes<DXFTranslator>(first));
    const QByteArray header = DxfSection("HEADER", DxfPairs({{9, "$INSUNITS"}, {70, "1"}}));
    EXPECT_EQ(ImportedBytes<DXFTranslator>(first + header), ImportedBytes<DXFTranslator>(first));
}

TEST(DxfStream, AFailedReadIsSaidAndNothingIsImported)
{
    ImportEnv env;
    const QByteArray bytes = Fixture(QStringLiteral("ezdxf_r2000.dxf"));
    ASSERT_GT(bytes.size(), 2000);
    for (const qint64 failAt : {qint64(0), qint64(1000), qint64(bytes.size() / 2)}) {
        SCOPED_TRACE(failAt);
        TrickleDevice failing(bytes, failAt);
        EXPECT_EQ(ImportedFrom<DXFTranslator>(failing),
                  "Error reading DXF|The file could not be read to its end: the disk went away\nnothing");
    }
}

// However many kinds of entities a file leaves out, the warning names 64 and counts the rest.
TEST(DxfStream, LeftOutKindsBeyondSixtyFourAreCountedTogether)
{
    ImportEnv env;
    QByteArray entities = DxfLine(0, 0, 10, 0);
    QStringList named;
    for (int i = 0; i < 100; ++i) {
        const QByteArray kind = "KIND" + QByteArray::number(1000 + i);
        entities += DxfPairs({{0, kind}, {8, "0"}});
        if (i < 64)
            named << QStringLiteral("1 ") + QString::fromLatin1(kind);
    }
    DxfImport imp = ImportDxf(DxfDrawing(entities));
    ASSERT_TRUE(imp.result);
    EXPECT_EQ(imp.translator->Warning(),
              QStringLiteral("Entities not imported: %1, 36 of other kinds.").arg(named.join(QStringLiteral(", "))));
}
