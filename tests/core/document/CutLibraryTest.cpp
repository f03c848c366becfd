/*
 * The tests drive CutLibrary through its whole life: entries are added, saved as XML to a
 * temporary folder, loaded into a second library and compared. Link paths of the form
 * material/thickness/description tie the steps together, since entries are looked up by them
 * before and after a save, a removal or an edit. The failure cases check that a refused load or
 * save leaves both the library in memory and the file on disk as they were. Real files are used
 * throughout, and the display unit is global state that has to be put back after use. A short test
 * of the material test name tables sits among them.
 */
#include "core/base/DisplayUnits.h"
#include "core/document/CutLibrary.h"
#include "core/document/MaterialTestNames.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The speed doubles as a marker: it tells apart entries that are otherwise alike.
CutSetting CutOf(float speed)
{
    CutSetting s;
    s.Primary().type = CutType_Cut;
    s.Primary().speed = speed;
    return s;
}

// A failed ASSERT here returns from this helper but not from the calling test, which goes on. The
// QFile destructor closes the file, so the bytes are written out before a test loads it.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as an empty array, just like an empty file, so comparing two
// results proves something only if one of them is known to have content.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Restores the global display unit when the scope ends, also when an assertion leaves the test
// early. Without it the inch setting would leak into later tests.
struct UnitsGuard
{
    int saved = DisplayUnitIndex;
    ~UnitsGuard() { SetDisplayUnits(saved); }
};

} // namespace

TEST(CutLibrary, LinkAndDisplayPaths)
{
    UnitsGuard guard;
    struct Case { float thickness; const char *title; const char *link; const char *mm; const char *in; };
    // A negative thickness means none. The title then replaces the number in both paths; without a
    // title the link keeps -1.0000 while the display says "no thickness". For a real thickness the
    // link stays in millimetres whatever the display unit: 3 / 25.4 gives 0.1181in on display, but
    // 3.0000 in the link.
    const Case cases[] = {
        {3.0f, "", "Plywood/3.0000/Cut", "Plywood > 3.0000mm > Cut", "Plywood > 0.1181in > Cut"},
        {-1.0f, "Any", "Plywood/Any/Cut", "Plywood > Any > Cut", "Plywood > Any > Cut"},
        {-1.0f, "", "Plywood/-1.0000/Cut", "Plywood > no thickness > Cut", "Plywood > no thickness > Cut"},
    };
    for (const Case &c : cases) {
        CutLibraryEntry e;
        e.material = QStringLiteral("Plywood");
        e.desc = QStringLiteral("Cut");
        e.thickness = c.thickness;
        e.noThicknessTitle = QString::fromUtf8(c.title);
        EXPECT_EQ(e.LinkPath(), QString::fromUtf8(c.link));
        SetDisplayUnits(0);
        EXPECT_EQ(e.DisplayPath(), QString::fromUtf8(c.mm));
        SetDisplayUnits(2);
        EXPECT_EQ(e.DisplayPath(), QString::fromUtf8(c.in));
    }
}

TEST(CutLibrary, SaveWritesMaterialsCaseSensitiveAndReadsBack)
{
    QTemporaryDir dir;
    // The folder "sub" doesn't exist yet, so Save has to create it. The library also takes its
    // name from the file name without the extension.
    const QString path = dir.filePath(QStringLiteral("sub/My Lib.ckx"));
    CutLibrary lib;
    // Added out of order on purpose, so that the sorted order checked below can't come from
    // insertion order.
    lib.AddEntry(QStringLiteral("acrylic"), 3.0f, QStringLiteral("Cut"), {}, CutOf(10), false);
    lib.AddEntry(QStringLiteral("Plywood"), 6.0f, QStringLiteral("Score"), {}, CutOf(200), true);
    lib.AddEntry(QStringLiteral("MDF"), -1.0f, QStringLiteral("Engrave"), QStringLiteral("Any"), CutOf(300), false);
    lib.AddMaterialRef(QStringLiteral("Cork")); // a material without entries
    ASSERT_TRUE(lib.Save(path));
    EXPECT_EQ(lib.Name(), QStringLiteral("My Lib"));
    EXPECT_TRUE(lib.IsModified()); // only a save to its own path clears it

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(ReadFile(path)));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("KerfXpertLibrary"));
    EXPECT_EQ(root.attribute(QStringLiteral("DisplayName")), QStringLiteral("My Lib"));
    QStringList order;
    for (QDomElement m = root.firstChildElement(); !m.isNull(); m = m.nextSiblingElement())
        order << m.attribute(QStringLiteral("name"));
    // Upper case sorts before lower case, which puts "acrylic" last. Cork is written although it
    // has no entries.
    EXPECT_EQ(order, (QStringList{"Cork", "MDF", "Plywood", "acrylic"}));
    // The second material is MDF, after Cork; this is its first entry.
    const QDomElement mdf = root.firstChildElement().nextSiblingElement().firstChildElement();
    EXPECT_EQ(mdf.attribute(QStringLiteral("Thickness")), QStringLiteral("-1.0000"));
    EXPECT_EQ(mdf.attribute(QStringLiteral("NoThickTitle")), QStringLiteral("Any"));
    EXPECT_FALSE(mdf.hasAttribute(QStringLiteral("Locked")));
    const QDomElement ply = mdf.parentNode().nextSiblingElement().firstChildElement();
    EXPECT_EQ(ply.attribute(QStringLiteral("Locked")), QStringLiteral("1"));
    EXPECT_EQ(ply.attribute(QStringLiteral("Thickness")), QStringLiteral("6.0000"));

    CutLibrary back;
    ASSERT_TRUE(back.Load(path));
    EXPECT_FALSE(back.IsModified());
    EXPECT_EQ(back.Path(), path);
    EXPECT_EQ(back.EntryCount(), 3);
    // Cork is gone: a material without entries is written to the file but isn't listed after a
    // load.
    EXPECT_EQ(back.Materials(), (QStringList{"MDF", "Plywood", "acrylic"}));
    const CutLibraryEntry *e = back.FindEntry(QStringLiteral("Plywood/6.0000/Score"));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->locked);
    EXPECT_FLOAT_EQ(e->setting.Primary().speed, 200.0f);
    EXPECT_EQ(e->setting.LinkPath, QStringLiteral("Plywood/6.0000/Score"));
    EXPECT_EQ(e->setting.layer->index, 0);
    EXPECT_NE(back.FindEntry(QStringLiteral("MDF/Any/Engrave")), nullptr);
    // Ids follow the file's order.
    EXPECT_EQ(back.EntryById(1)->material, QStringLiteral("MDF"));

    // Saving over it leaves nothing beside it.
    ASSERT_TRUE(back.SaveToOwnPath());
    EXPECT_FALSE(back.IsModified());
    EXPECT_FALSE(QFile::exists(path + ".new"));
    EXPECT_FALSE(QFile::exists(path + ".old"));
}

TEST(CutLibrary, LoadRefusesWhatIsNotAWholeLibrary)
{
    QTemporaryDir dir;
    CutLibrary lib;
    lib.AddEntry(QStringLiteral("Oak"), 4.0f, QStringLiteral("Cut"), {}, CutOf(5), false);
    const QString own = dir.filePath(QStringLiteral("own.ckx"));
    ASSERT_TRUE(lib.Save(own));
    // Save with an explicit path doesn't adopt that path, whereas Load does, as the checks on
    // Path() show.
    ASSERT_TRUE(lib.SaveToOwnPath() == false); // no own path yet
    CutLibrary current;
    ASSERT_TRUE(current.Load(own));

    // A complete entry comes before the damage in two of the files. If a partial read were added
    // to the current library the count would be 2, and if the library were cleared first it would
    // be 0.
    const QByteArray entry = "<Material name=\"Oak\"><Entry Thickness=\"2\" Desc=\"A\"><CutSetting type=\"Cut\"/></Entry></Material>";
    struct Case { const char *name; QByteArray bytes; };
    // In order: well-formed XML with the wrong root element, a file that ends inside a tag, and a
    // closing tag that matches nothing.
    const Case bad[] = {
        {"project.ckx", "<?xml version=\"1.0\"?><KerfXpertProject/>"},
        {"cut.ckx", "<KerfXpertLibrary>" + entry + "<Material name=\"B\"><Entry Thick"},
        {"junk.ckx", "<KerfXpertLibrary>" + entry + "</Oops></KerfXpertLibrary>"},
    };
    for (const Case &c : bad) {
        const QString path = dir.filePath(QString::fromUtf8(c.name));
        WriteFile(path, c.bytes);
        EXPECT_FALSE(current.Load(path)) << c.name;
        EXPECT_FALSE(current.LastError().isEmpty()) << c.name;
        EXPECT_EQ(current.EntryCount(), 1) << c.name;
        EXPECT_EQ(current.Path(), own) << c.name; // the next save still goes to its own file
        EXPECT_EQ(ReadFile(path), c.bytes) << c.name;
    }
    EXPECT_FALSE(current.Load(dir.filePath(QStringLiteral("missing.ckx"))));

    const QString empty = dir.filePath(QStringLiteral("Empty One.ckx"));
    // Zero bytes count as a new, empty library and not as damage, unlike the files above. With no
    // display name to read, the file name supplies it.
    WriteFile(empty, {});
    CutLibrary fresh;
    ASSERT_TRUE(fresh.Load(empty));
    EXPECT_EQ(fresh.EntryCount(), 0);
    EXPECT_EQ(fresh.Name(), QStringLiteral("Empty One"));
}

TEST(CutLibrary, ReaderSkipsUnknownAndTreatsMissingThicknessAsNone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("l.ckx"));
    // The unknown Note and Junk elements must be passed over. The first entry has no Thickness
    // attribute and two settings, the second has a thickness but no setting.
    WriteFile(path,
              "<KerfXpertLibrary DisplayName=\"Shop\"><Note/>"
              "<Material name=\"Felt\"><Entry Desc=\"Cut\" NoThickTitle=\"Any\"><Junk/>"
              "<CutSetting type=\"Cut\"/><CutSetting type=\"Cut\"/></Entry>"
              "<Entry Thickness=\"1.5\" Desc=\"Empty\"/></Material></KerfXpertLibrary>");
    CutLibrary lib;
    ASSERT_TRUE(lib.Load(path));
    // The stored display name wins over the file name "l".
    EXPECT_EQ(lib.Name(), QStringLiteral("Shop"));
    EXPECT_EQ(lib.EntryCount(), 2); // one entry per CutSetting, none for the empty entry
    EXPECT_NE(lib.FindEntry(QStringLiteral("Felt/Any/Cut")), nullptr);
}

TEST(CutLibrary, RemoveRekeyAndSharedLinkPaths)
{
    CutLibrary lib;
    // Both entries get the path Oak/3.0000/Cut. They stay separate entries with their own ids, but
    // a lookup by path can return just one of them.
    CutLibraryEntry *first = lib.AddEntry("Oak", 3.0f, "Cut", {}, CutOf(1), false);
    CutLibraryEntry *second = lib.AddEntry("Oak", 3.0f, "Cut", {}, CutOf(2), false);
    CutLibraryEntry *locked = lib.AddEntry("Oak", 3.0f, "Mark", {}, CutOf(3), true);
    EXPECT_EQ(lib.FindEntry("Oak/3.0000/Cut"), second); // the last one added

    // Adding set the flag, so it is cleared to show that the two refused removals, of a locked
    // entry and of an unknown id, don't set it.
    lib.SetModified(false);
    EXPECT_FALSE(lib.RemoveEntry(locked->id));
    EXPECT_FALSE(lib.RemoveEntry(999));
    EXPECT_FALSE(lib.IsModified());

    ASSERT_TRUE(lib.RemoveEntry(second->id));
    EXPECT_EQ(lib.FindEntry("Oak/3.0000/Cut"), first); // the other keeps the path
    EXPECT_TRUE(lib.IsModified());

    // The link path is built from the entry's fields, so the old one must be taken before desc
    // changes; RekeyEntry needs it to drop the stale key.
    const QString old = first->LinkPath();
    first->desc = QStringLiteral("Cut fast");
    lib.RekeyEntry(first, old);
    EXPECT_EQ(lib.FindEntry(old), nullptr);
    EXPECT_EQ(lib.FindEntry("Oak/3.0000/Cut fast"), first);
    EXPECT_EQ(first->setting.LinkPath, QStringLiteral("Oak/3.0000/Cut fast"));

    CutLibrary copy;
    copy.Assign(lib);
    // The two remaining entries answer to ids 1 and 2 in the copy, although the one added between
    // them was removed.
    EXPECT_EQ(copy.EntryCount(), 2);
    EXPECT_EQ(copy.EntryById(1)->desc, QStringLiteral("Cut fast"));
    EXPECT_TRUE(copy.EntryById(2)->locked);
    EXPECT_TRUE(copy.IsModified());

    // Two entries still hold Oak, so the second release drops the material from the list.
    // Releasing an unknown name afterwards has to be harmless.
    lib.ReleaseMaterialRef("Oak");
    lib.ReleaseMaterialRef("Oak");
    EXPECT_TRUE(lib.Materials().isEmpty());
    lib.ReleaseMaterialRef("Nothing");
}

TEST(CutLibrary, FailedSaveKeepsThePreviousFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lib.ckx"));
    CutLibrary lib;
    lib.AddEntry("Oak", 3.0f, "Cut", {}, CutOf(1), false);
    ASSERT_TRUE(lib.Save(path));
    const QByteArray before = ReadFile(path);

    // A folder where the backup copy should go: the old file can't be moved aside.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lib.ckx.old/x")));
    CutLibrary other;
    other.AddEntry("Pine", 2.0f, "Cut", {}, CutOf(1), false);
    EXPECT_FALSE(other.Save(path));
    EXPECT_EQ(ReadFile(path), before);

    // A folder that can't be made: nothing is written.
    WriteFile(dir.filePath(QStringLiteral("plain")), "x");
    EXPECT_FALSE(other.Save(dir.filePath(QStringLiteral("plain/lib.ckx"))));
    EXPECT_FALSE(other.LastError().isEmpty());
}

TEST(MaterialTestNames, Tables)
{
    EXPECT_EQ(MaterialTestParamNames.values(),
              (QStringList{"Speed", "Power", "Interval", "Passes", "Frequency", "Q-Pulse"}));
    EXPECT_EQ(MaterialTestKeySuffixes.values(), (QStringList{"Count", "Param", "Min", "Max", "Size"}));
    // The keys start at 0: five suffixes end at key 4, while six parameters reach key 5.
    EXPECT_FALSE(MaterialTestKeySuffixes.contains(5));
    EXPECT_TRUE(MaterialTestParamNames.contains(5));
}

// Thicknesses finer than the file's four decimals keep their link paths across a save and a
// reload, so layers linked to the entries stay linked.
TEST(CutLibrary, FineThicknessesKeepTheirLinkPathsThroughASave)
{
    CutLibrary lib;
    ASSERT_TRUE(lib.Load(QStringLiteral(KX_TEST_DATA_DIR "/fine_thickness.ckx")));
    const QStringList paths = lib.LinkPaths();
    ASSERT_EQ(paths.size(), 3);
    // A tiny negative thickness would print as -0.0000 with four decimals, and that form must not
    // get into a path.
    EXPECT_FALSE(paths.join(QLatin1Char(' ')).contains(QLatin1String("-0.0000")));
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("fine.ckx"));
    // Moves the library to the temporary folder first; otherwise saving to its own path would
    // overwrite the test data.
    lib.SetPath(saved);
    ASSERT_TRUE(lib.SaveToOwnPath());
    CutLibrary again;
    ASSERT_TRUE(again.Load(saved));
    EXPECT_EQ(again.LinkPaths(), paths);
    for (const QString &p : paths)
        EXPECT_NE(again.FindEntry(p), nullptr) << p.toStdString();
}
