/*
 * Tests a library file that stores drawings with thumbnails, and the program-wide list of such
 * open files. A file is an 8-byte header with the index offset and entry count, then the thumbnail
 * and document blobs, then an index of 136 bytes per entry, with the header numbers big-endian.
 * Added entries stay in memory until Save, which lays out the whole file anew, while saved blobs
 * are read from disk on request. Names are unique without regard to case and sorted with numbers
 * by value, so an index is good only until the next add, rename or remove. The fixture supplies a
 * temporary folder, layer tables and Prefs, and empties the shared list around each test.
 */
#include "core/document/ArtLibrary.h"

#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "geometry/raster/JobThumbnail.h"
#include "tests/core/document/LayerTablesFixture.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <zlib.h>

#include <memory>

namespace {

// QDataStream reads big-endian by default, which matches the file. With fewer than four bytes left
// the result is 0, not an error.
quint32 U32(const QByteArray &b, int at)
{
    QDataStream in(b.mid(at, 4));
    quint32 v = 0;
    in >> v;
    return v;
}

// Overwrites four bytes with the high byte first, so 8 becomes 00 00 00 08. The array must already
// reach at + 4, since the tests use this to damage bytes in place and keep the length.
void PutU32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

class ArtLibraryTest : public LayerTablesTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because Rect asks the layer tables for a cut setting.
        LayerTablesTest::SetUp();
        // The list of open libraries is static and would otherwise carry over from one test to the
        // next.
        ArtLibrary::UnloadAll();
    }
    void TearDown() override
    {
        ArtLibrary::UnloadAll();
        // AddEntry leaves its source shapes with the caller, so the fixture frees them, and does
        // so before the base class takes the layer tables down.
        for (Shape *s : made)
            delete s;
        LayerTablesTest::TearDown();
    }
    QString File(const QString &name) const { return dir.filePath(name); }
    Shape *Rect(float w, float h, float x, float y)
    {
        auto *r = new RectShape;
        r->cutSetting = CutSettingForLayer(0, false);
        // The shape stores half extents around its centre: Rect(40, 20, 100, 100) covers 80 to 120
        // across and 90 to 110 down.
        r->halfWidth = w / 2;
        r->halfHeight = h / 2;
        r->SetXForm(XForm::FromTranslation(Point2(x, y)));
        made.push_back(r);
        return r;
    }
    // A new library file holding one rectangle entry per name, saved.
    std::unique_ptr<ArtLibrary> MakeLibrary(const QString &file, const QStringList &names)
    {
        auto lib = std::make_unique<ArtLibrary>();
        EXPECT_TRUE(lib->CreateFile(File(file)));
        // Widths run 10, 20, 30 in the order of the names given, and heights are half of that. A
        // test can thus tell from the width which drawing sits under a name after renames.
        float w = 10;
        for (const QString &n : names) {
            EXPECT_TRUE(lib->AddEntry({Rect(w, w / 2, 0, 0)}, n, RenderProjectThumbnail)) << n.toStdString();
            w += 10;
        }
        EXPECT_TRUE(lib->Save());
        return lib;
    }
    QStringList Names(const ArtLibrary &lib) const
    {
        QStringList out;
        for (int i = 0; i < lib.EntryCount(); ++i)
            out << lib.EntryAt(i)->name;
        return out;
    }
    // The shapes of an entry's document, read into a project of their own.
    std::vector<Shape *> EntryShapes(const ArtLibrary &lib, int index, Project &into)
    {
        // Reads the stored document and parses it into new shapes. These go to the project and not
        // into made, so TearDown does not delete them as well; the project must outlive the use of
        // the returned pointers.
        QByteArray doc;
        EXPECT_TRUE(lib.ReadEntryData(index, doc));
        std::vector<Shape *> shapes;
        EXPECT_TRUE(TakeShapesFromDocument(doc, into, shapes));
        for (Shape *s : shapes)
            into.AddShape(s, false);
        return shapes;
    }

    QTemporaryDir dir;
    Prefs prefs;
    // Declared after prefs because it takes its address. Members are destroyed in reverse order,
    // so the scope ends while the Prefs object still exists.
    kxtest::ScopedPrefs prefsScope{&prefs};
    // Shapes the fixture must delete. One that is handed to another owner has to be taken out of
    // here first.
    std::vector<Shape *> made;
};

// A library written by an independent writer (struct and zlib), laid out unlike our own
// saves: data before thumbnails, index out of name order, a name repeated in other case.
TEST_F(ArtLibraryTest, ReadsALibraryOfAnotherWriterAndSavesItWithoutLosingBlobs)
{
    const QString file = File("fixture.kxart");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KX_TEST_DATA_DIR "/art_fixture.kxart"), file));
    // QFile::copy carries the permissions over, so a read-only source would give a copy that the
    // save below could not replace.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QFile expectedFile(QStringLiteral(KX_TEST_DATA_DIR "/art_fixture.json"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QJsonArray expected = QJsonDocument::fromJson(expectedFile.readAll()).array();

    // Runs three times: after loading, after saving with the same object, and after loading the
    // saved file afresh. A failed ASSERT in here leaves the lambda but not the test.
    auto check = [&](const ArtLibrary &lib) {
        ASSERT_EQ(lib.EntryCount(), expected.size()); // the repeated name is left out
        for (const QJsonValue &v : expected) {
            const QJsonObject o = v.toObject();
            const int i = lib.IndexOf(o["name"].toString());
            ASSERT_GE(i, 0) << o["name"].toString().toStdString();
            EXPECT_EQ(lib.EntryAt(i)->name, o["name"].toString());
            EXPECT_FLOAT_EQ(lib.EntryAt(i)->width, float(o["width"].toDouble()));
            EXPECT_FLOAT_EQ(lib.EntryAt(i)->height, float(o["height"].toDouble()));
            QByteArray doc, thumb;
            ASSERT_TRUE(lib.ReadEntryData(i, doc));
            EXPECT_EQ(QString::fromUtf8(doc), o["document"].toString());
            ASSERT_TRUE(lib.ReadEntryThumbnail(i, thumb));
            // The expected file keeps a checksum in place of the image bytes. A JSON number is a
            // double, which holds any 32-bit value exactly.
            EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef *>(thumb.constData()), uInt(thumb.size())),
                      uLong(o["thumbnailCrc"].toDouble()));
        }
        // The first "Leaf 2" of the file stays (5 x 80), numbers sort by value.
        EXPECT_FLOAT_EQ(lib.EntryAt(lib.IndexOf("LEAF 2"))->height, 80.0f);
        EXPECT_LT(lib.IndexOf("Big Star"), lib.IndexOf("Leaf 2"));
        // Compared as plain text, Leaf 10 would come first, since 1 sorts before 2.
        EXPECT_LT(lib.IndexOf("Leaf 2"), lib.IndexOf("Leaf 10"));
    };

    ArtLibrary lib;
    ASSERT_TRUE(lib.Load(file)) << lib.LastError().toStdString();
    EXPECT_EQ(lib.name, QStringLiteral("fixture"));
    check(lib);

    // The entry's document is a shapes document our reader takes.
    Project into;
    const std::vector<Shape *> shapes = EntryShapes(lib, lib.IndexOf("Big Star"), into);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0]->Bounds().width, 12.5f, 1e-3);

    // Saving copies every blob from where the index says it is, into our own layout.
    ASSERT_TRUE(lib.RenameEntry(lib.IndexOf("Leaf 10"), QStringLiteral("Leaf 10b")));
    // The two renames cancel out: the library has been changed, yet it must still match the
    // expected list after the save.
    ASSERT_TRUE(lib.RenameEntry(lib.IndexOf("Leaf 10b"), QStringLiteral("Leaf 10")));
    ASSERT_TRUE(lib.Save());
    // The same object must find its blobs in the new file, so Save has to update the offsets held
    // in memory as well as those on disk.
    check(lib);
    ArtLibrary again;
    ASSERT_TRUE(again.Load(file));
    check(again);
    const QByteArray bytes = kxtest::ReadFileBytes(file);
    // Blobs start right after the 8-byte header and follow the entry order without gaps, thumbnail
    // first and then data. The running sum predicts each offset and ends where the index must
    // begin.
    quint32 blobs = 8;
    for (int i = 0; i < again.EntryCount(); ++i) {
        EXPECT_EQ(again.EntryAt(i)->thumbnailOffset, blobs);
        EXPECT_EQ(again.EntryAt(i)->dataOffset, blobs + again.EntryAt(i)->thumbnailLength);
        blobs += again.EntryAt(i)->thumbnailLength + again.EntryAt(i)->dataLength;
    }
    EXPECT_EQ(U32(bytes, 0), blobs);
    EXPECT_EQ(U32(bytes, 4), quint32(expected.size()));
    // Nothing follows the index, so the file's length is fully determined by the blobs and the
    // entry count.
    EXPECT_EQ(bytes.size(), int(blobs) + 136 * expected.size());
}

TEST_F(ArtLibraryTest, EntriesRoundTripWithTheirNamesOrderAndShapes)
{
    ArtLibrary lib;
    ASSERT_TRUE(lib.CreateFile(File("Shapes.kxart")));
    // An empty library is the header alone: index offset 8, which is also the end of the file, and
    // count 0.
    EXPECT_EQ(kxtest::ReadFileBytes(File("Shapes.kxart")), QByteArray::fromHex("0000000800000000"));
    ASSERT_TRUE(lib.Load(File("Shapes.kxart")));
    EXPECT_EQ(lib.EntryCount(), 0);

    // As long as a name gets when ImportFile shortens it, and made of a character outside Latin-1,
    // so a loss of length or of encoding would show.
    const QString name52(52, QChar(0x263A));
    Shape *a = Rect(40, 20, 100, 100);
    Shape *b = Rect(10, 10, 130, 90);
    ASSERT_TRUE(lib.AddEntry({a, b}, QStringLiteral("Leaf 10"), RenderProjectThumbnail));
    ASSERT_TRUE(lib.AddEntry({Rect(5, 5, 0, 0)}, QStringLiteral("Leaf 2"), RenderProjectThumbnail));
    ASSERT_TRUE(lib.AddEntry({Rect(5, 5, 0, 0)}, QStringLiteral("Star"), RenderProjectThumbnail));
    ASSERT_TRUE(lib.AddEntry({Rect(5, 5, 0, 0)}, name52, RenderProjectThumbnail));
    // Differs from Star in case alone and is refused as a duplicate. The next call is refused
    // because an entry needs at least one shape.
    EXPECT_FALSE(lib.AddEntry({Rect(5, 5, 0, 0)}, QStringLiteral("star"), RenderProjectThumbnail));
    EXPECT_FALSE(lib.AddEntry({}, QStringLiteral("Empty"), RenderProjectThumbnail));
    EXPECT_TRUE(lib.dirty);
    EXPECT_GT(lib.PendingSize(), 0);
    // Pending entries already read back before the save.
    QByteArray pendingDoc;
    // Nothing has been saved yet, so this has to come from the pending data in memory. It is kept
    // for comparison with the bytes read from the file later.
    EXPECT_TRUE(lib.ReadEntryData(lib.IndexOf("Leaf 10"), pendingDoc));
    int index = -1;
    // A change of case is allowed because the clash is with the entry itself. The third argument
    // receives the entry's place after sorting.
    ASSERT_TRUE(lib.RenameEntry(lib.IndexOf("Star"), QStringLiteral("STAR"), &index));
    EXPECT_EQ(lib.EntryAt(index)->name, QStringLiteral("STAR"));
    ASSERT_TRUE(lib.Save());
    EXPECT_FALSE(lib.dirty);
    // After a save the blobs are on disk, and none are held as pending any more.
    EXPECT_EQ(lib.PendingSize(), 0);

    ArtLibrary read;
    ASSERT_TRUE(read.Load(File("Shapes.kxart")));
    EXPECT_EQ(Names(read), (QStringList{"Leaf 2", "Leaf 10", "STAR", name52}));
    const int leaf = read.IndexOf(QStringLiteral("leaf 10"));
    EXPECT_FLOAT_EQ(read.EntryAt(leaf)->width, 55.0f); // 80..120 united with 125..135
    // The first shape covers 90 to 110 and the second 85 to 95, so together they run from 85 to
    // 110.
    EXPECT_FLOAT_EQ(read.EntryAt(leaf)->height, 25.0f);
    QByteArray doc;
    ASSERT_TRUE(read.ReadEntryData(leaf, doc));
    // Saving stores the document unchanged, byte for byte.
    EXPECT_EQ(doc, pendingDoc);
    EXPECT_TRUE(doc.contains("FormatVersion=\"1\""));
    Project into;
    const std::vector<Shape *> shapes = EntryShapes(read, leaf, into);
    ASSERT_EQ(shapes.size(), 2u);
    // The shapes keep their order and their place on the page: 100 - 20 is the left edge of the
    // first, and 130 + 5 the right edge of the second.
    EXPECT_NEAR(shapes[0]->Bounds().x, 80.0f, 1e-3);
    EXPECT_NEAR(shapes[1]->Bounds().Right(), 135.0f, 1e-3);
    QByteArray thumb;
    ASSERT_TRUE(read.ReadEntryThumbnail(leaf, thumb));
    // The thumbnail is a square PNG of fixed size, although the drawing is 55 by 25.
    EXPECT_EQ(QImage::fromData(thumb, "PNG").size(), QSize(256, 256));
    // The source shapes are untouched and still owned by the caller.
    EXPECT_EQ(a->parent, nullptr);
    // Reading an entry makes new shapes and does not hand back the ones it was made from.
    EXPECT_FALSE(into.ContainsShape(a));
}

TEST_F(ArtLibraryTest, RemovingAndRenamingKeepIndexAndFileInStep)
{
    // Two added, the first removed before saving: only the second is written.
    ArtLibrary lib;
    ASSERT_TRUE(lib.CreateFile(File("two.kxart")));
    ASSERT_TRUE(lib.AddEntry({Rect(5, 5, 0, 0)}, QStringLiteral("Alpha"), RenderProjectThumbnail));
    ASSERT_TRUE(lib.AddEntry({Rect(7, 3, 0, 0)}, QStringLiteral("Beta"), RenderProjectThumbnail));
    // Alpha sorts first, so index 0 is the entry that was added first.
    ASSERT_TRUE(lib.RemoveEntry(0));
    ASSERT_TRUE(lib.Save());
    ArtLibrary two;
    ASSERT_TRUE(two.Load(File("two.kxart")));
    ASSERT_EQ(Names(two), QStringList{"Beta"});
    // The remaining blob starts right behind the header, so the removed pending entry left no gap.
    EXPECT_EQ(two.EntryAt(0)->thumbnailOffset, 8u);
    EXPECT_FLOAT_EQ(two.EntryAt(0)->width, 7.0f);
    EXPECT_EQ(kxtest::ReadFileBytes(File("two.kxart")).size(),
              int(8 + two.EntryAt(0)->thumbnailLength + two.EntryAt(0)->dataLength + 136));

    // Renames move entries to their new place; a name taken by another refuses.
    std::unique_ptr<ArtLibrary> abc = MakeLibrary("abc.kxart", {"Apple", "Cherry", "Mango"});
    int at = -1;
    // Mango belongs to another entry, so even a different case is refused and the order stays as
    // it was.
    EXPECT_FALSE(abc->RenameEntry(0, QStringLiteral("mango")));
    ASSERT_TRUE(abc->RenameEntry(0, QStringLiteral("Zebra"), &at));
    // Without Apple the list is Cherry, Mango, Zebra, which puts the renamed entry at 2. The next
    // rename has to use that new index, and Banana then moves to the front.
    EXPECT_EQ(at, 2);
    ASSERT_TRUE(abc->RenameEntry(2, QStringLiteral("Banana"), &at));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(Names(*abc), (QStringList{"Banana", "Cherry", "Mango"}));
    ASSERT_TRUE(abc->Save());
    ArtLibrary reread;
    ASSERT_TRUE(reread.Load(File("abc.kxart")));
    // The width shows that the drawing moved along with its name and did not stay behind at the
    // old index.
    EXPECT_FLOAT_EQ(reread.EntryAt(reread.IndexOf("Banana"))->width, 10.0f); // was Apple
    EXPECT_FLOAT_EQ(reread.EntryAt(reread.IndexOf("Mango"))->width, 30.0f);

    // Every entry removed gives the 8-byte file again.
    while (reread.EntryCount())
        ASSERT_TRUE(reread.RemoveEntry(0));
    ASSERT_TRUE(reread.Save());
    EXPECT_EQ(kxtest::ReadFileBytes(File("abc.kxart")), QByteArray::fromHex("0000000800000000"));
}

// A damaged or hostile file is refused whole with a message, and is left as it was.
TEST_F(ArtLibraryTest, DamagedFilesAreRefusedWhole)
{
    // Two entries, so that damage can also be done to the second index row. The returned object
    // goes at once; the tests below need just the file.
    MakeLibrary("good.kxart", {"One", "Two"});
    const QByteArray good = kxtest::ReadFileBytes(File("good.kxart"));
    // Where the index starts depends on the size of the blobs, so it is read from the header and
    // the damage lands on a known field of a row.
    const int indexAt = int(U32(good, 0));
    struct Case
    {
        const char *what;
        std::function<void(QByteArray &)> damage;
    };
    // Each case breaks one thing. Offsets count from the start of a 136-byte row: thumbnail
    // numbers from 104, data numbers up to 116, width at 120 and height at 128. A count of 3 needs
    // 408 bytes where two rows give 272, and a count near four billion times 136 no longer fits in
    // 32 bits, so the size check needs wider arithmetic.
    const Case cases[] = {
        {"empty", [](QByteArray &b) { b.clear(); }},
        {"half a header", [](QByteArray &b) { b.truncate(6); }},
        {"index cut short", [](QByteArray &b) { b.chop(1); }},
        {"index beyond the end", [](QByteArray &b) { PutU32(b, 0, quint32(b.size())); }},
        {"index inside the header", [](QByteArray &b) { PutU32(b, 0, 4); }},
        {"count of four billion", [](QByteArray &b) { PutU32(b, 4, 0xFFFFFFF0u); }},
        {"more entries than the index holds", [](QByteArray &b) { PutU32(b, 4, 3); }},
        {"data beyond the end", [indexAt](QByteArray &b) { PutU32(b, indexAt + 116, 0x7FFFFFFF); }},
        {"thumbnail beyond the end", [indexAt](QByteArray &b) { PutU32(b, indexAt + 136 + 104, 0xFFFFFF00u); }},
        {"not a number as width", [indexAt](QByteArray &b) {
             // Eight bytes of FF form a NaN in a double. Range checks written as plain comparisons
             // can let it through, because any ordering test against NaN is false.
             for (int i = 0; i < 8; ++i)
                 b[indexAt + 120 + i] = char(0xFF);
         }},
        {"height beyond the float range", [indexAt](QByteArray &b) {
             // Finite as a double but far above the largest float, about 3.4e38, and the entry
             // keeps its sizes as float.
             const QByteArray huge = QByteArray::fromHex("7E37E43C8800759C"); // 1e300
             b.replace(indexAt + 128, 8, huge);
         }},
    };
    for (const Case &c : cases) {
        // Starts from the good bytes again, so the damage of one case does not carry into the
        // next.
        QByteArray bytes = good;
        c.damage(bytes);
        const QString file = File(QStringLiteral("bad.kxart"));
        kxtest::WriteFileBytes(file, bytes);
        ArtLibrary lib;
        EXPECT_FALSE(lib.Load(file)) << c.what;
        // The good rows of a damaged file are dropped too: a failed load leaves no entries.
        EXPECT_EQ(lib.EntryCount(), 0) << c.what;
        EXPECT_TRUE(lib.LastError().contains(file)) << c.what;
        QString error;
        // Opening through the program-wide list meets the same refusal, and the failed library
        // must not stay in that list.
        EXPECT_FALSE(ArtLibrary::Create(file, &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
        EXPECT_EQ(ArtLibrary::Count(), 0) << c.what;
        EXPECT_EQ(kxtest::ReadFileBytes(file), bytes) << c.what;
    }
    ArtLibrary missing;
    EXPECT_FALSE(missing.Load(File("missing.kxart")));
    // The name comes from the path, so it is set even when there is no file to read.
    EXPECT_EQ(missing.name, QStringLiteral("missing"));
}

// Entries whose stored document is damaged read as nothing; the compressed form's length
// header is believed only up to the cap.
TEST_F(ArtLibraryTest, DamagedEntryDataReadsAsNothing)
{
    const QByteArray text("<KerfXpertShapes/>");
    const QByteArray packed = ArtLibrary::Compress(text);
    // The packed form is the plain length as four big-endian bytes followed by a zlib stream. That
    // is the layout of qCompress, so qUncompress can read it.
    EXPECT_EQ(U32(packed, 0), quint32(text.size()));
    EXPECT_EQ(qUncompress(packed), text);
    QByteArray out;
    ASSERT_TRUE(ArtLibrary::Decompress(packed, out));
    EXPECT_EQ(out, text);
    struct Case
    {
        const char *what;
        QByteArray bytes;
    };
    // The length header is changed while the stream stays whole. Lengths one too high and one too
    // low show that the header must match the unpacked size exactly, and the largest value that it
    // is not used to reserve memory unchecked.
    QByteArray claimsHuge = packed;
    PutU32(claimsHuge, 0, 0xFFFFFFFFu);
    QByteArray claimsMore = packed;
    PutU32(claimsMore, 0, quint32(text.size() + 1));
    QByteArray claimsLess = packed;
    PutU32(claimsLess, 0, quint32(text.size() - 1));
    QByteArray garbled = packed;
    // Bytes 4 and 5 are the zlib header, so byte 6 is the first of the compressed data. The XOR is
    // with a non-zero value, so the byte is certain to change.
    garbled[6] = char(garbled[6] ^ 0x5A);
    // Three bytes are too few even for the length header. The cut case loses three of the four
    // checksum bytes at the end of the stream, so the text may unpack in full and must still be
    // refused.
    const Case cases[] = {{"short", packed.left(3)}, {"huge length", claimsHuge},
                          {"more than the stream", claimsMore}, {"less than the stream", claimsLess},
                          {"garbled", garbled}, {"cut", packed.left(packed.size() - 3)}};
    for (const Case &c : cases)
        EXPECT_FALSE(ArtLibrary::Decompress(c.bytes, out)) << c.what;

    // In a file: the entry loads, its data does not.
    MakeLibrary("lib.kxart", {"One"});
    QByteArray bytes = kxtest::ReadFileBytes(File("lib.kxart"));
    ArtLibrary lib;
    ASSERT_TRUE(lib.Load(File("lib.kxart")));
    // The file is changed after the load, so the library still has a valid index in memory and
    // meets the bad length when it fetches the blob from disk.
    PutU32(bytes, int(lib.EntryAt(0)->dataOffset), 0xFFFFFFFFu);
    kxtest::WriteFileBytes(File("lib.kxart"), bytes);
    EXPECT_FALSE(lib.ReadEntryData(0, out));
    // A failed read hands back an empty array, not part of the document.
    EXPECT_TRUE(out.isEmpty());
    // One past the last entry and a negative index are both refused by the return value.
    EXPECT_FALSE(lib.ReadEntryData(1, out));
    EXPECT_FALSE(lib.ReadEntryThumbnail(-1, out));
}

// A save never writes an index that disagrees with its data: when the old file no longer
// holds an entry's blobs, nothing changes on disk.
TEST_F(ArtLibraryTest, SaveFromAShrunkFileFailsAndLeavesTheFile)
{
    std::unique_ptr<ArtLibrary> lib = MakeLibrary("lib.kxart", {"One", "Two"});
    // Forty bytes leave the header and 32 bytes of blobs, while the open library still remembers
    // offsets from the full file.
    const QByteArray cut = kxtest::ReadFileBytes(File("lib.kxart")).left(40);
    kxtest::WriteFileBytes(File("lib.kxart"), cut);
    // The new entry's data is pending in memory, but saving also has to copy One and Two from the
    // file, and that is where it fails.
    ASSERT_TRUE(lib->AddEntry({Rect(3, 3, 0, 0)}, QStringLiteral("Three"), RenderProjectThumbnail));
    EXPECT_FALSE(lib->Save());
    EXPECT_FALSE(lib->LastError().isEmpty());
    EXPECT_EQ(kxtest::ReadFileBytes(File("lib.kxart")), cut);
    // The library stays dirty and keeps all three entries, so the pending work is not lost with
    // the failed save.
    EXPECT_TRUE(lib->dirty);
    EXPECT_EQ(lib->EntryCount(), 3);
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"lib.kxart"});
}

TEST_F(ArtLibraryTest, ProgramWideListIsSortedByNameAndFollowsTheFiles)
{
    // The files are made first, by libraries that are dropped at once. They join the program-wide
    // list only through Create below, in an order that is not the sorted one.
    for (const char *n : {"Leaf 10", "Leaf 2", "art"})
        MakeLibrary(QStringLiteral("%1.kxart").arg(n), {});
    for (const char *n : {"Leaf 10", "Leaf 2", "art"})
        ASSERT_TRUE(ArtLibrary::Create(File(QStringLiteral("%1.kxart").arg(n))));
    EXPECT_FALSE(ArtLibrary::Create(File("art.kxart"))); // open already
    EXPECT_FALSE(ArtLibrary::Create(File("none.kxart")));
    ASSERT_EQ(ArtLibrary::Count(), 3);
    // Case is ignored, otherwise the capital L would sort before art, and 2 comes before 10 by
    // value.
    EXPECT_EQ(ArtLibrary::OpenPaths(),
              (QStringList{File("art.kxart"), File("Leaf 2.kxart"), File("Leaf 10.kxart")}));
    // An index one past the end gives null, so a caller can test the result.
    EXPECT_EQ(ArtLibrary::At(3), nullptr);
    EXPECT_EQ(ArtLibrary::FindByPath(File("Leaf 2.kxart")), 1);
    // The folder differs and the file name alone decides. FindByPath above needs the full path and
    // returns an index where this returns the library.
    EXPECT_EQ(ArtLibrary::FindByFile(QStringLiteral("/elsewhere/Leaf 2.kxart")), ArtLibrary::At(1));
    EXPECT_EQ(ArtLibrary::At(2)->IndexInList(), 2);

    // Another program changes a file: the next check reads it again.
    ArtLibrary *leaf = ArtLibrary::At(1);
    EXPECT_FALSE(ArtLibrary::ReloadChanged());
    {
        // A library object of its own is not in the program-wide list, so its save looks like a
        // change from outside.
        ArtLibrary other;
        ASSERT_TRUE(other.Load(File("Leaf 2.kxart")));
        ASSERT_TRUE(other.AddEntry({Rect(3, 3, 0, 0)}, QStringLiteral("New"), RenderProjectThumbnail));
        ASSERT_TRUE(other.Save());
        QFile f(File("Leaf 2.kxart"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The modification time is pushed five seconds ahead, because the save may fall within the
        // same clock step as the first load and then look unchanged.
        f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    }
    EXPECT_TRUE(ArtLibrary::ReloadChanged());
    // The pointer taken before the reload is still good: the library is read again in place and
    // not replaced by a new object.
    EXPECT_EQ(Names(*leaf), QStringList{"New"});
    // The reload also remembers the new file time, so the same change is not reported twice.
    EXPECT_FALSE(ArtLibrary::ReloadChanged());

    // Unload takes either the bare library name or the full path, and returns false once nothing
    // matches.
    EXPECT_TRUE(ArtLibrary::Unload(QStringLiteral("art")));
    EXPECT_TRUE(ArtLibrary::Unload(File("Leaf 10.kxart")));
    EXPECT_FALSE(ArtLibrary::Unload(QStringLiteral("art")));
    EXPECT_EQ(ArtLibrary::OpenPaths(), QStringList{File("Leaf 2.kxart")});
}

// An artwork file becomes one entry; a name in use asks whether to skip, rename or replace.
TEST_F(ArtLibraryTest, ImportFileSettlesNameConflicts)
{
    std::unique_ptr<ArtLibrary> lib = MakeLibrary("lib.kxart", {"Logo"});
    QStringList asked;
    ArtLibrary::ImportHooks hooks;
    hooks.thumbnail = RenderProjectThumbnail;
    // Stands in for the file reader: it ignores the path and builds a new group on each call,
    // because the import takes over the shape it is given.
    hooks.loadFile = [this](const QString &) {
        auto *group = new GroupShape;
        Shape *a = Rect(10, 10, 5, 5);
        Shape *b = Rect(4, 4, 20, 5);
        // Rect has just recorded both shapes in made. They now belong to the group, so they are
        // taken out again; left in, TearDown would delete them a second time.
        made.erase(made.end() - 2, made.end());
        group->AddChild(a, false);
        group->AddChild(b, false);
        group->SetXForm(XForm::FromTranslation(Point2(100, 0)));
        return static_cast<Shape *>(group);
    };
    // The return value is the choice: 0 skips the file, 1 tries again with the name written to the
    // second argument, and 2 replaces the existing entry.
    hooks.resolveConflict = [&](const QString &name, QString &) {
        asked << name;
        return 0;
    };
    QString added;
    // Skip.
    EXPECT_TRUE(lib->ImportFile(QStringLiteral("/x/Logo.svg"), &added, hooks));
    // Skipping counts as success, so the empty name is the sign that nothing was added.
    EXPECT_TRUE(added.isEmpty());
    EXPECT_EQ(asked, QStringList{"Logo"});
    // Rename to a name that is also taken, then to a free one.
    asked.clear();
    int calls = 0;
    // The first answer, LOGO, equals Logo without regard to case, so the hook is asked again, this
    // time about LOGO. The second answer is free and ends the loop.
    hooks.resolveConflict = [&](const QString &name, QString &newName) {
        asked << name;
        newName = ++calls == 1 ? QStringLiteral("LOGO") : QStringLiteral("Logo 2");
        return 1;
    };
    EXPECT_TRUE(lib->ImportFile(QStringLiteral("/x/Logo.svg"), &added, hooks));
    EXPECT_EQ(added, QStringLiteral("Logo 2"));
    EXPECT_EQ(asked, (QStringList{"Logo", "LOGO"}));
    // Replace: the old entry goes and the file is saved at once, then the new one comes.
    hooks.resolveConflict = [](const QString &, QString &) { return 2; };
    hooks.groupImportedShapes = false;
    // The first Logo is 10 wide. The imported shapes cover 0 to 10 and 18 to 22 before the group's
    // offset, so the replacement is 22 wide.
    const float oldWidth = lib->EntryAt(lib->IndexOf("Logo"))->width;
    EXPECT_TRUE(lib->ImportFile(QStringLiteral("/x/Logo.svg"), &added, hooks));
    EXPECT_EQ(added, QStringLiteral("Logo"));
    EXPECT_NE(lib->EntryAt(lib->IndexOf("Logo"))->width, oldWidth);
    // Dissolved group: two top-level shapes in the document, moved by the group's offset.
    Project into;
    const std::vector<Shape *> shapes = EntryShapes(*lib, lib->IndexOf("Logo"), into);
    ASSERT_EQ(shapes.size(), 2u);
    // The centre was 5 inside the group and the group sits at 100. Dissolving it has to add that
    // offset, or the shapes would jump on the page.
    EXPECT_NEAR(shapes[0]->Bounds().Centre().x, 105.0f, 1e-3);
    // A long base name is cut to 52 units.
    const QString longName(60, QLatin1Char('x'));
    // The hook still answers with replace, but it has no say here because the shortened name is
    // free. The extension is not part of the name.
    EXPECT_TRUE(lib->ImportFile(QStringLiteral("/x/%1.dxf").arg(longName), &added, hooks));
    EXPECT_EQ(added, longName.left(52));
    ASSERT_TRUE(lib->Save());
    ArtLibrary read;
    ASSERT_TRUE(read.Load(File("lib.kxart")));
    // The imported entries reach the disk with this save, in sorted order and with the replaced
    // Logo present once.
    EXPECT_EQ(Names(read), (QStringList{"Logo", "Logo 2", longName.left(52)}));
    // Nothing read: false, nothing added.
    hooks.loadFile = [](const QString &) { return static_cast<Shape *>(nullptr); };
    // A reader that returns null makes the import fail, unlike a skipped conflict, which returns
    // true.
    EXPECT_FALSE(lib->ImportFile(QStringLiteral("/x/None.svg"), &added, hooks));
}

} // namespace
