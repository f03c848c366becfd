// HPGL and G-code are read from their device as they go: the same shapes as from the bytes
// whatever the device hands out at a time, padding read in no more memory than the drawing
// needs, and lines and numbers longer than any plotter or controller takes passed over.
#include "tests/support/MemoryLimit.h"
#include "tests/translators/StreamedImportSupport.h"
#include "translators/plot/GCodeTranslator.h"
#include "translators/plot/HPGLTranslator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace kxtest;

namespace {

// The two readers side by side.
struct Reader
{
    const char *name;
    QStringList patterns;
    std::function<QString(QIODevice &)> fromDevice;
    std::function<QString(const QByteArray &)> fromBytes;
    QByteArray drawing;     // a small one
    const char *readError;  // the message of a failed read
};

const Reader kReaders[] = {
    {"HPGL", {"*.hpgl", "*.plt"}, ImportedFrom<HPGLTranslator>, ImportedBytes<HPGLTranslator>,
     "IN;SP1;PU0,0;PD400,0,400,400;PU800,800;CI100;SP2;PU0,800;PD0,1200;",
     "HPGL import|The file could not be read to its end: the disk went away"},
    {"G-code", {"*.gcode"}, ImportedFrom<GCodeTranslator>, ImportedBytes<GCodeTranslator>,
     "G21 G90\nM3 S500\nG1 X10 Y0\nG1 X10 Y10\nG2 X0 Y10 I-5 J0\nM5\n",
     "G-code import|The file could not be read to its end: the disk went away"},
};

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PlotStream, FixturesReadFromADeviceAsFromTheirBytes)
{
    ImportEnv env;
    for (const Reader &reader : kReaders) {
        const QStringList names = QDir(QStringLiteral(KX_TEST_DATA_DIR)).entryList(reader.patterns);
        ASSERT_GE(names.size(), 3) << reader.name;
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            const QByteArray bytes = ReadAll(QStringLiteral(KX_TEST_DATA_DIR "/") + name);
            const QString expected = reader.fromBytes(bytes);
            ASSERT_FALSE(expected.endsWith(QLatin1String("nothing")));
            QFile file(QStringLiteral(KX_TEST_DATA_DIR "/") + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(reader.fromDevice(file), expected);
            TrickleDevice slow(bytes);
            EXPECT_EQ(reader.fromDevice(slow), expected);
        }
    }
}

// A small drawing followed by 1.5 GB of zeros (sparse), read by a child process that could
// not hold the file: the drawing and nothing else.
TEST(PlotStream, HugePaddedFilesAreReadInTheMemoryTheDrawingNeeds)
{
    ImportEnv env;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    constexpr qint64 MiB = qint64(1) << 20;
    for (const Reader &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        const QString expected = reader.fromBytes(reader.drawing);
        ASSERT_FALSE(expected.endsWith(QLatin1String("nothing")));
        const QString path = SparseFile(dir, "padded", reader.drawing, 1536 * MiB);
        ASSERT_FALSE(path.isEmpty());
        const int result = RunWithMemoryLimit(128 * MiB, [&] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return 1;
            return reader.fromDevice(file) == expected ? 0 : 2;
        });
        EXPECT_EQ(result, 0);
        QFile::remove(path);
    }
}

TEST(PlotStream, AFailedReadIsSaidAndNothingIsImported)
{
    ImportEnv env;
    for (const Reader &reader : kReaders) {
        for (const qint64 failAt : {qint64(0), qint64(20)}) {
            SCOPED_TRACE(std::string(reader.name) + " " + std::to_string(failAt));
            TrickleDevice failing(reader.drawing, failAt);
            EXPECT_EQ(reader.fromDevice(failing), QString::fromLatin1(reader.readError) + "\nnothing");
        }
    }
}

// Of a G-code line longer than 1 MB the first megabyte is read; the note comes only when
// its words ran on past there.
TEST(PlotStream, GCodeLinesOverAMegabyteAreReadUpToThere)
{
    ImportEnv env;
    const QByteArray start = "G21\nM3 S500\nG1 X10 Y0\n";
    const QByteArray end = "\nG1 X10 Y10\n";
    const QByteArray words = "G1 X5 Y5 " + QByteArray(1 << 20, ' ') + "X7";
    const QByteArray comment = "G1 X5 Y5 ;" + QByteArray(2 << 20, 'c');
    const QByteArray junk = QByteArray(2 << 20, '\0');
    const QString plain = ImportedBytes<GCodeTranslator>(start + "G1 X5 Y5" + end);
    const QString noted = "G-code import|1 line(s) longer than 1.0 MB were read only up to there.\n" + plain;
    EXPECT_EQ(ImportedBytes<GCodeTranslator>(start + words + end), noted);
    EXPECT_EQ(ImportedBytes<GCodeTranslator>(start + comment + end), plain);
    EXPECT_EQ(ImportedBytes<GCodeTranslator>(start + junk + end), ImportedBytes<GCodeTranslator>(start + end));
}

// A number of more than a megabyte of digits is passed over whole, as one out of range is,
// from a file (where the reader holds only its first megabyte) as from bytes; the points
// after it are read.
TEST(PlotStream, HpglNumbersOverAMegabyteArePassedOverWhole)
{
    ImportEnv env;
    const QByteArray digits(2 << 20, '7');
    const QString expected = ImportedBytes<HPGLTranslator>("IN;PU0,0;PD400,0,400,400;");
    ASSERT_FALSE(expected.endsWith(QLatin1String("nothing")));
    for (QByteArray plot : {"IN;PU0,0;PD" + digits + ",400,0,400,400;",
                            "IN;PU0,0;PD400,0,-" + digits + "." + digits + ",400,400;",
                            "IN;PU0,0;PD" + QByteArray(2 << 20, '0') + "1,400,0,400,400;"}) {
        EXPECT_EQ(ImportedBytes<HPGLTranslator>(plot), expected);
        QBuffer file(&plot);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(ImportedFrom<HPGLTranslator>(file), expected);
    }
}
