// Files far larger than they should be, or images that claim to be, opened through the real
// window's Open, Import, drop and paste: each is refused aloud and the design stays; artwork
// that opens is read once.
#include "core/document/ArtLibrary.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "translators/TranslatorRegistry.h"
#include "translators/svg/SVGTranslator.h"
#include "ui/library/ArtBrowser.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/PrefsController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <functional>

#include <zlib.h>

namespace {

// Builds one PNG chunk: big-endian length, four-letter type, data, CRC. The checksum is a real
// one, so a decoder that checks it accepts the chunk and goes on to judge what the header claims.
QByteArray Chunk(const char *type, const QByteArray &data)
{
    // Type and data are joined first because the CRC covers both, but not the length in front of
    // them.
    QByteArray body = QByteArray(type, 4) + data;
    // Highest byte first, as PNG wants it: 13 becomes 00 00 00 0D.
    auto be32 = [](quint32 v) {
        QByteArray b(4, '\0');
        for (int i = 0; i < 4; ++i)
            b[i] = char(v >> (24 - 8 * i));
        return b;
    };
    // The length counts the data alone, so an empty IEND chunk has length 0 and still carries a
    // CRC over its four type letters.
    return be32(quint32(data.size())) + body
           + be32(quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
}

// A PNG of 69 bytes whose header claims width x height.
QByteArray ClaimingPng(quint32 width, quint32 height)
{
    // IHDR holds 13 bytes: four each for width and height, then the five added below.
    QByteArray header;
    for (quint32 v : {width, height})
        for (int i = 0; i < 4; ++i)
            header += char(v >> (24 - 8 * i));
    // The explicit length is needed because the literal contains zeros; read as a C string it
    // would end after the first byte.
    header += QByteArray("\x08\x00\x00\x00\x00", 5); // 8-bit grey
    // Signature 8, IHDR 25, IDAT 24 and IEND 12 bytes make the 69. The twelve x's are no valid
    // zlib stream, so even a claim of modest size, such as 8 x 8, fails once the pixels are
    // decoded.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", header) + Chunk("IDAT", QByteArray(12, 'x'))
           + Chunk("IEND", QByteArray());
}

// Writes the lowest bytes of v, low byte first, the order GIF and BMP use: Le(54, 4) gives 36 00
// 00 00. Bytes of v beyond the count are dropped, so the count has to fit the value.
QByteArray Le(quint32 v, int bytes)
{
    QByteArray out;
    for (int i = 0; i < bytes; ++i)
        out += char(v >> (8 * i));
    return out;
}

// A GIF of a screen and one image of width x height, with no pixels to speak of.
QByteArray ClaimingGif(quint16 width, quint16 height)
{
    // The size is written twice, for the screen and for the image, so a reader meets the same
    // claim in either place. The two zero-filled literals need their explicit lengths. The last
    // one holds the image flags, the LZW code size, one data block of two bytes, the block
    // terminator and the trailer.
    return "GIF89a" + Le(width, 2) + Le(height, 2) + QByteArray("\0\0\0", 3) + "," + Le(0, 4) + Le(width, 2)
           + Le(height, 2) + QByteArray("\0\x02\x02\x44\x01\0;", 7);
}

// The 54 bytes of a 24-bit BMP's headers, rows bottom-up.
QByteArray ClaimingBmp(quint32 width, quint32 height)
{
    // Both the file size and the offset of the pixels are 54, so the file ends where its pixels
    // should start. An 8 x 8 image would need 192 more bytes: 8 rows of 24.
    return "BM" + Le(54, 4) + Le(0, 4) + Le(54, 4) + Le(40, 4) + Le(width, 4) + Le(height, 4) + Le(1, 2)
           + Le(24, 2) + Le(0, 4) + Le(0, 4) + Le(2835, 4) + Le(2835, 4) + Le(0, 4) + Le(0, 4);
}

// A small real JPEG whose frame header is changed to claim width x height.
QByteArray ClaimingJpeg(quint16 width, quint16 height)
{
    // Encoding a real image gives valid tables and scan data, so the claimed size is the only
    // thing out of place.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    // FF C0 marks a baseline frame header. Without it the EXPECT fails and the bytes are returned
    // unpatched.
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    // Counted from the marker, two bytes of marker, two of length and one of precision come first,
    // so height is at 5 and width at 7, height before width. Both are big-endian: 65500 is written
    // as FF DC.
    if (frame > 0)
        for (const auto &[at, v] : {std::pair<int, quint16>{5, height}, {7, width}}) {
            bytes[frame + at] = char(v >> 8);
            bytes[frame + at + 1] = char(v);
        }
    return bytes;
}

// A file of size bytes that starts with start; the rest is a hole of zeros.
QString Sparse(const QTemporaryDir &dir, const char *name, const QByteArray &start, qint64 size)
{
    // Growing the file with resize() avoids writing gigabytes, and where the file system supports
    // holes it takes up hardly any disk. The checks are EXPECT because ASSERT can't be used in a
    // function that returns a value. The QFile closes on return, before the window opens the path.
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(start);
    EXPECT_TRUE(file.resize(size));
    return path;
}

// The ways a user brings a file into the window.
struct Way
{
    // Names the way in failure traces, but is also compared: the test of padded drawings looks for
    // "open" to know that the design is replaced and not added to.
    const char *name;
    std::function<void(WindowRig &, const QString &)> bring;
};

// The order matters, since several tests pick ways by index: 0 open, 1 import, 2 drop, 3 paste.
// Add new ways at the end.
const Way kWays[] = {
    {"open", [](WindowRig &rig, const QString &path) {
         // The action takes no argument, so the path has to be in chosen before it is triggered.
         rig.chosen = path;
         rig.window->Form().action_Open->trigger();
     }},
    {"import", [](WindowRig &rig, const QString &path) {
         rig.chosen = path;
         rig.window->Form().actionImport->trigger();
     }},
    {"drop", [](WindowRig &rig, const QString &path) {
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(path)});
         rig.window->Host().Files().OpenUrls(data, Point2(50, 50));
     }},
    {"paste", [](WindowRig &rig, const QString &path) {
         // Paste has to look at the system clipboard to find the file. The preference is left
         // switched on afterwards.
         Prefs::Singleton()->UseSystemClipboard = true;
         // Allocated on the heap and not deleted here because setMimeData() hands ownership to the
         // clipboard; the drop above keeps its data on the stack for the length of the call.
         auto *data = new QMimeData;
         data->setUrls({QUrl::fromLocalFile(path)});
         QApplication::clipboard()->setMimeData(data);
         rig.window->Form().actionPaste->trigger();
     }},
};

// Images go into an art library through its dock as well.
void ImportIntoArtLibrary(WindowRig &rig, const QString &path)
{
    ArtBrowser *dock = rig.window->Host().ArtLibraries().Browser();
    // The first call for a rig makes and selects a library; later calls find it current and use it
    // again.
    if (!dock->CurrentLibrary()) {
        const QString library = rig.folder + QStringLiteral("/Art.kxart");
        // The steps build on each other: the library file must exist and be listed in the
        // preferences before they are loaded, and the dock must show it before it can be selected.
        ArtLibrary().CreateFile(library);
        rig.prefs.ArtLibraries = QStringList{library};
        rig.window->Host().Preferences().LoadPreferences(true);
        ASSERT_EQ(dock->twLibs->topLevelItemCount(), 1);
        dock->twLibs->topLevelItem(0)->setSelected(true);
        ASSERT_TRUE(dock->CurrentLibrary());
    }
    dock->ImportFiles({path});
    EXPECT_EQ(dock->CurrentLibrary()->EntryCount(), 0);
}

} // namespace

TEST(LargeFiles, FilesOverTheirFormatsLimitAreRefusedWithTheSizeAndTheLimit)
{
    QTemporaryDir big;
    ASSERT_TRUE(big.isValid());
    // A 64-bit type, because 3 GiB is 3221225472 and doesn't fit a 32-bit int.
    constexpr qint64 MiB = qint64(1) << 20;
    const struct
    {
        const char *name;
        QByteArray start;
        qint64 size;
        // Sizes are in units of 1024 with one decimal: 1100 MiB is 1.07 GiB and reads "1.1 GB",
        // while 600 MiB stays "600.0 MB".
        const char *message;
    } files[] = {
        {"zeros.pdf", "%PDF-1.4\n", 3 * 1024 * MiB, "'zeros.pdf' is 3.0 GB; files of this kind are read up to 512.0 MB."},
        {"long.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\">", 300 * MiB,
         "'long.svg' is 300.0 MB; files of this kind are read up to 256.0 MB."},
        {"long.ai", "%!PS-Adobe-3.0\n", 600 * MiB, "'long.ai' is 600.0 MB; files of this kind are read up to 512.0 MB."},
        {"long.dxf", "  0\nSECTION\n", 1100 * MiB, "'long.dxf' is 1.1 GB; files of this kind are read up to 512.0 MB."},
    };
    WindowRig rig;
    // With Discard as the answer, a question about unsaved changes doesn't stop an open, so the
    // design has to survive because the file was refused.
    rig.answer = WindowFileChoice::AnswerDiscard;
    // An empty window would prove little; the square gives the design something to lose.
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    Project *design = CurrentProject();
    const int shapes = rig.Shapes();
    for (const auto &f : files) {
        const QString path = Sparse(big, f.name, f.start, f.size);
        for (const Way &way : kWays) {
            SCOPED_TRACE(std::string(f.name) + " by " + way.name);
            // The notices are shared by the whole program and pile up, so they are emptied before
            // each way.
            gNotices.clear();
            way.bring(rig, path);
            // Exactly one: none would be a silent refusal, two the same refusal told twice. It is
            // an ASSERT because the next line reads the first notice.
            ASSERT_EQ(gNotices.size(), 1) << gNotices.join('\n').toStdString();
            EXPECT_TRUE(gNotices[0].contains(QLatin1String(f.message))) << gNotices[0].toStdString();
            // Comparing the pointer catches a project that was swapped for another, which an equal
            // shape count alone could miss.
            EXPECT_EQ(CurrentProject(), design);
            EXPECT_EQ(rig.Shapes(), shapes);
        }
        // Removed before the next one is made, so the large files don't add up on disk.
        QFile::remove(path);
    }
}

// A project followed by a gigabyte of zeros is read from the file as it goes and refused as
// damaged; one of zeros alone is no project (not "empty"). The design stays either way.
TEST(LargeFiles, HugeProjectFilesAreRefusedAndTheDesignStays)
{
    QTemporaryDir big;
    ASSERT_TRUE(big.isValid());
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    const QString saved = rig.folder + "/small.kxpt2";
    // Saved before the table below is built, because the padded file starts with the bytes of this
    // one.
    ASSERT_TRUE(rig.window->Host().Files().SaveProjectAs(saved));
    Project *design = CurrentProject();
    const int shapes = rig.Shapes();
    const struct
    {
        const char *name;
        QByteArray start;
        qint64 size;
        const char *message;
    } files[] = {
        {"padded.kxpt2", kxtest::ReadFileBytes(saved), qint64(1200) << 20, "is damaged or incomplete"},
        {"zeros.kxpt2", QByteArray(), qint64(3) << 30, "is not a project file"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        const QString path = Sparse(big, f.name, f.start, f.size);
        // Only open and drop are tried with project files.
        for (const Way &way : {kWays[0], kWays[2]}) {
            SCOPED_TRACE(way.name);
            gNotices.clear();
            way.bring(rig, path);
            ASSERT_EQ(gNotices.size(), 1) << gNotices.join('\n').toStdString();
            EXPECT_TRUE(gNotices[0].contains(QLatin1String(f.message))) << gNotices[0].toStdString();
            EXPECT_EQ(CurrentProject(), design);
            EXPECT_EQ(rig.Shapes(), shapes);
        }
        QFile::remove(path);
    }
}

// DXF, HPGL and G-code are read from the file as the reader goes: a drawing followed by more
// zeros than a reader could hold is read like the drawing alone, whichever way it comes in
// (HPGL and G-code have no limit; DXF's is on the file).
TEST(LargeFiles, PaddedDrawingsAreReadAsTheyGo)
{
    QTemporaryDir big;
    ASSERT_TRUE(big.isValid());
    const struct
    {
        const char *name;
        QByteArray drawing;
        // The DXF stays below that format's limit of 512 MB, while the other two go above it to
        // show that it doesn't apply to them.
        qint64 size;
    } files[] = {
        {"padded.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 11\n40\n 21\n0\n"
                       "  0\nCIRCLE\n  8\n0\n 10\n20\n 20\n20\n 40\n5\n  0\nENDSEC\n  0\nEOF\n",
         qint64(500) << 20},
        {"padded.plt", "IN;SP1;PU0,0;PD400,0,400,400;PU800,800;CI100;", qint64(600) << 20},
        {"padded.gcode", "G21 G90\nM3 S500\nG1 X10 Y0\nG1 X10 Y10\n", qint64(600) << 20},
    };
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        // The drawing alone, opened: what each way must bring in.
        rig.chosen = rig.Write(QStringLiteral("small-") + QLatin1String(f.name), f.drawing);
        rig.window->Form().action_Open->trigger();
        // Opening replaces the design, so this counts the shapes of the drawing alone.
        const int drawn = rig.Shapes();
        ASSERT_GT(drawn, 0);
        const QString path = Sparse(big, f.name, f.drawing, f.size);
        for (const Way &way : kWays) {
            SCOPED_TRACE(way.name);
            gNotices.clear();
            const int before = rig.Shapes();
            way.bring(rig, path);
            EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
            // Open starts over; the other ways add to what is there. If the drawing has 2 shapes,
            // the counts after open, import, drop and paste are 2, 4, 6 and 8.
            EXPECT_EQ(rig.Shapes(), std::strcmp(way.name, "open") == 0 ? drawn : before + drawn);
        }
        QFile::remove(path);
    }
    // Zeros where a DXF line should be end the data there, and the file is refused saying so.
    const QString zeros = Sparse(big, "zeros.dxf", "  0\nSECTION\n", qint64(500) << 20);
    // Fetched only now, since the opens above have replaced the project.
    Project *design = CurrentProject();
    const int shapes = rig.Shapes();
    for (const Way &way : kWays) {
        SCOPED_TRACE(way.name);
        gNotices.clear();
        way.bring(rig, zeros);
        // Searches all notices together, so others may come with this one.
        EXPECT_TRUE(gNotices.join('\n').contains(QLatin1String("the line at byte 12 is longer than 1.0 MB")))
            << gNotices.join('\n').toStdString();
        EXPECT_EQ(CurrentProject(), design);
        EXPECT_EQ(rig.Shapes(), shapes);
    }
    QFile::remove(zeros);
}

TEST(LargeFiles, ImagesThatClaimTooManyPixelsAreRefusedAloud)
{
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    Project *design = CurrentProject();
    const int shapes = rig.Shapes();
    // Each claim tests a different edge. 65536 x 65536 is 2^32, which wraps to 0 in 32-bit
    // arithmetic. 40000 x 1 has few pixels, so its long side alone must be enough to refuse it.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *size;
    } images[] = {
        {"square.png", ClaimingPng(65536, 65536), "65536 x 65536"},
        {"wide.png", ClaimingPng(40000, 1), "40000 x 1"},
        {"square.gif", ClaimingGif(65535, 65535), "65535 x 65535"},
        {"wide.bmp", ClaimingBmp(1000000, 2), "1000000 x 2"},
        {"square.jpg", ClaimingJpeg(65500, 65500), "65500 x 65500"},
    };
    const Way art{"the art library", ImportIntoArtLibrary};
    for (const auto &image : images) {
        const QString path = rig.Write(image.name, image.bytes);
        // Pointers let the art library join the four shared ways without copying them.
        for (const Way *w : {&kWays[0], &kWays[1], &kWays[2], &kWays[3], &art}) {
            const Way &way = *w;
            SCOPED_TRACE(std::string(image.name) + " by " + way.name);
            gNotices.clear();
            way.bring(rig, path);
            ASSERT_EQ(gNotices.size(), 1) << gNotices.join('\n').toStdString();
            EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("Image too large: The image is %1 pixels").arg(QLatin1String(image.size))))
                << gNotices[0].toStdString();
            EXPECT_EQ(CurrentProject(), design);
            EXPECT_EQ(rig.Shapes(), shapes);
        }
    }
}

// Images whose header reads but whose pixels don't decode: refused aloud whichever way they
// come in, and the modified project and its auto-save copy stay as they were.
TEST(LargeFiles, DamagedImagesKeepTheProjectAndItsAutoSave)
{
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    // Saved after the import, so that a copy of the changed design exists before any damaged image
    // arrives.
    rig.window->Host().AutoSaves().AutoSave();
    const QString copy = rig.window->Host().AutoSaves().AutoSavePath();
    ASSERT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(QFile::exists(AutoSaveController::RestoreFilePath()));
    Project *design = CurrentProject();
    const int shapes = rig.Shapes();
    // At 8 x 8 the claimed size is no ground for refusal, so reading gets as far as the pixels:
    // the PNG's don't decompress and the BMP has none.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } images[] = {
        {"broken.png", ClaimingPng(8, 8)},
        {"broken.bmp", ClaimingBmp(8, 8)},
    };
    for (const auto &image : images) {
        const QString path = rig.Write(image.name, image.bytes);
        for (const Way &way : kWays) {
            SCOPED_TRACE(std::string(image.name) + " by " + way.name);
            gNotices.clear();
            way.bring(rig, path);
            ASSERT_EQ(gNotices.size(), 1) << gNotices.join('\n').toStdString();
            EXPECT_TRUE(gNotices[0].contains(QStringLiteral("'%1' holds an image that could not be decoded").arg(image.name)))
                << gNotices[0].toStdString();
            EXPECT_EQ(CurrentProject(), design);
            EXPECT_EQ(rig.Shapes(), shapes);
            // The flag must survive too; if a failed open cleared it, the design would pass for
            // saved.
            EXPECT_TRUE(CurrentProject()->modified);
            EXPECT_TRUE(QFile::exists(copy));
            EXPECT_TRUE(QFile::exists(AutoSaveController::RestoreFilePath()));
        }
    }
}

// A read that goes on shows a progress dialog (here at once rather than after a second); its
// Cancel stops the read, and neither Open nor Import has changed anything then.
TEST(LargeFiles, AProgressDialogShowsAndItsCancelLosesNothing)
{
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.Write("square.svg", kSquareSvg), Point2(100, 100), true, false));
    rig.window->Host().AutoSaves().AutoSave();
    const QString copy = rig.window->Host().AutoSaves().AutoSavePath();
    Project *design = CurrentProject();
    const int shapes = rig.Shapes();
    rig.window->Host().Edits().importProgressDelay = 0;
    // Drawings of a few megabytes: read in many steps, whichever reader.
    QByteArray dxf = "  0\nSECTION\n  2\nENTITIES\n";
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">\n";
    QByteArray gcode = "G21 G90\nM3 S500\n";
    QByteArray plot = "IN;SP1;";
    for (int i = 0; i < 40000; ++i) {
        // Runs from 0 to 99, so the lines differ while the coordinates stay small. In the plot a 0
        // is put after it, so 7 becomes PU70,0.
        const QByteArray x = QByteArray::number(i % 100);
        dxf += "  0\nLINE\n  8\n0\n 10\n" + x + "\n 20\n0\n 11\n40\n 21\n5\n";
        svg += "<path d=\"M" + x + " 0 L40 5\" stroke=\"#ff0000\" fill=\"none\"/>\n";
        gcode += "G0 X" + x + " Y0\nG1 X40 Y5 S500\nG1 X" + x + " Y9\n";
        plot += "PU" + x + "0,0;PD400,50,400,90;\n";
    }
    dxf += "  0\nENDSEC\n  0\nEOF\n";
    svg += "</svg>\n";
    for (const auto &[name, bytes] : {std::pair<const char *, QByteArray>{"lines.dxf", dxf}, {"paths.svg", svg},
                                      {"moves.gcode", gcode}, {"strokes.plt", plot}}) {
        const QString path = rig.Write(name, bytes);
        for (const Way &way : {kWays[0], kWays[1]}) {
            SCOPED_TRACE(std::string(name) + " by " + way.name);
            gNotices.clear();
            // The user presses Cancel as soon as the dialog shows.
            bool shown = false;
            QTimer press;
            // The call that brings the file in doesn't return until the read ends, so the click
            // has to come from a timer. It can fire only if the read lets events through, which
            // makes a shown dialog proof of that as well.
            QObject::connect(&press, &QTimer::timeout, [&shown] {
                // The test has no pointer to the dialog, so it looks through the top-level
                // windows. Hidden dialogs are skipped, as one may exist before it is shown.
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (auto *dialog = qobject_cast<QProgressDialog *>(w); dialog && dialog->isVisible()) {
                        shown = true;
                        for (QPushButton *b : dialog->findChildren<QPushButton *>())
                            QTest::mouseClick(b, Qt::LeftButton);
                    }
            });
            // Repeats every 5 ms until stopped, as the dialog may not be up at the first tick.
            press.start(5);
            way.bring(rig, path);
            press.stop();
            EXPECT_TRUE(shown);
            // A cancelled read is the user's own wish and must not be reported as a failure.
            EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
            EXPECT_EQ(CurrentProject(), design);
            EXPECT_EQ(rig.Shapes(), shapes);
            EXPECT_TRUE(CurrentProject()->modified);
            EXPECT_TRUE(QFile::exists(copy));
        }
    }
}

namespace {

// Kept outside the translator because the test never holds the object that does the reading. The
// test sets it to 0 before it opens anything.
int gImports = 0;

// Counts each import and then passes it on to the SVG reader, so the artwork really arrives and
// the shape count can be checked too.
class CountingTranslator : public SVGTranslator
{
public:
    Shape *Import(const char *data, qint64 length) override
    {
        ++gImports;
        return SVGTranslator::Import(data, length);
    }
};

// A plain function, as the descriptor takes its address. Each call makes a new translator.
Translator *NewCountingTranslator()
{
    return new CountingTranslator;
}

} // namespace

TEST(LargeFiles, OpeningArtworkReadsItOnce)
{
    // The made-up extension leads the open to the counting translator and not to the ordinary SVG
    // one, though the content is plain SVG.
    TranslatorDescriptor counting(QStringLiteral("Counted"), {QStringLiteral("kxcounted")}, true, false,
                                  NewCountingTranslator);
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    gImports = 0;
    rig.chosen = rig.Write("art.kxcounted", kSquareSvg);
    rig.window->Form().action_Open->trigger();
    // The descriptor is a local object, so it is taken out of the registry before it goes out of
    // scope; a pointer left there would dangle for the tests that follow.
    TranslatorRegistry().Remove(&counting);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.Shapes(), 1); // the square: imports are not grouped unless asked
    // 2 would mean the file was read again, for instance once to try it and once to load it; 0
    // would mean that another reader took it.
    EXPECT_EQ(gImports, 1);
}

namespace {

// Every number of a shape's placement and outline is finite.
bool AllFinite(Shape *shape)
{
    // Bounds alone are not enough: NaN compares false with everything, so a minimum or maximum can
    // pass over it. The transform and the points are therefore checked one by one.
    const Rect2 b = shape->Bounds();
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) || !std::isfinite(b.height))
        return false;
    for (const float v : {shape->xform.m11, shape->xform.m12, shape->xform.m21, shape->xform.m22,
                          shape->xform.dx, shape->xform.dy})
        if (!std::isfinite(v))
            return false;
    // A shape without an outline is judged by its bounds and transform only. For the others the
    // curve handles count as well as the points.
    if (PathShape *outline = shape->OutlinePath())
        for (const Vert &v : outline->verts.Data())
            for (const float n : {v.pos.x, v.pos.y, v.in.x, v.in.y, v.out.x, v.out.y})
                if (!std::isfinite(n))
                    return false;
    return true;
}

} // namespace

// Arcs, moves and transforms whose numbers reach past what a design holds (found by the
// fuzzers) are left out on File > Import with the note of every reader; what arrives is
// finite, saved and opened again finite.
TEST(LargeFiles, NumbersPastTheDesignNeverReachIt)
{
    // Written out in digits because PDF numbers have no exponent form.
    const QByteArray e30 = "1000000000000000000000000000000";
    // The first line ends at 1e30 under a scale of 1e30, about 1e60, far past the 3.4e38 a float
    // can hold. Q then restores the plain scale, so the second line, 10 units long, must arrive.
    const QByteArray content = "q " + e30 + " 0 0 " + e30 + " 0 0 cm 0 0 m " + e30 + " 0 l S Q 0 0 m 10 0 l S";
    const QByteArray pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                           "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                           "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>"
                           "\nendobj\n4 0 obj\n<< /Length "
                           + QByteArray::number(content.size()) + " >>\nstream\n" + content
                           + "\nendstream\nendobj\ntrailer\n<< /Root 1 0 R >>\n";
    // The arcs' 3e38 still fits a float, so the parsed number looks fine; only reckoning with it,
    // such as doubling the radius, overflows. Both arcs are left out and the straight moves
    // remain.
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *note;
    } files[] = {
        {"arcs.gcode", "G21 G90\nM3 S1000\nG1 X5 Y0\nG2 X9 Y0 R-3e38\nG3 X9 Y0 I3e38\nG1 X9 Y5\n",
         "2 move(s) were left out: their numbers are too large for the design."},
        {"transform.pdf", pdf, "1 shape(s) were left out: their numbers are too large for the design."},
    };
    WindowRig rig;
    rig.answer = WindowFileChoice::AnswerDiscard;
    for (const auto &f : files) {
        SCOPED_TRACE(f.name);
        gNotices.clear();
        const int before = rig.Shapes();
        rig.chosen = rig.Write(QLatin1String(f.name), f.bytes);
        rig.window->Form().actionImport->trigger();
        EXPECT_TRUE(gNotices.join('\n').contains(QLatin1String(f.note))) << gNotices.join('\n').toStdString();
        // One shape from each file: the part with usable numbers is kept, not thrown away with the
        // rest.
        EXPECT_EQ(rig.Shapes(), before + 1);
    }
    for (Shape *s : CurrentProject()->LeafShapes(false))
        EXPECT_TRUE(AllFinite(s));
    // The same field that names files to open here names the file to save to.
    rig.chosen = rig.folder + QStringLiteral("/finite.kxpt2");
    rig.window->Form().action_Save->trigger();
    ASSERT_TRUE(QFile::exists(rig.chosen));
    // Counted before the project is opened again, as that replaces the shapes.
    const int shapes = rig.Shapes();
    ASSERT_TRUE(rig.window->Host().Files().OpenProject(rig.chosen, true, true)) << gNotices.join('\n').toStdString();
    EXPECT_EQ(rig.Shapes(), shapes);
    // Asks the current project anew, because the shapes checked above belonged to the one before.
    // These come from the file, so the check covers what was written and read back.
    for (Shape *s : CurrentProject()->LeafShapes(false))
        EXPECT_TRUE(AllFinite(s));
}
