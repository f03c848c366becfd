/*
 * Drives JsonFile through temporary files and in-memory variants, covering loading, saving,
 * parsing and conversion between QVariant trees and JSON. A JsonFile built from a path loads at
 * once and reports through Loaded and Error, while one built from a variant only fills Root. Save
 * and Load remember the path in Path, and an empty argument means that path. Two rules run through
 * the tests: a failed parse keeps the old Root, and a failed save keeps the old file.
 */
#include "core/prefs/JsonFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

// Mixes a nested map, a list, a boolean, a null, a fraction and a non-ASCII letter, so one round
// trip touches each of these conversions.
QVariantMap SampleTree()
{
    QVariantMap inner;
    inner.insert(QStringLiteral("name"), QStringLiteral("Fine ä"));
    inner.insert(QStringLiteral("power"), 42.5);
    QVariantMap root;
    // A variant holding nullptr stands for JSON null. An invalid QVariant would be dropped from
    // the list instead, and its size would be 2.
    root.insert(QStringLiteral("presets"), QVariantList{inner, true, QVariant::fromValue(nullptr)});
    root.insert(QStringLiteral("count"), 3);
    return root;
}

TEST(JsonFile, SavedTreeLoadsBackTheSame)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/presets.json");
    JsonFile out(SampleTree());
    ASSERT_TRUE(out.Save(path)) << out.Error.toStdString();
    EXPECT_TRUE(out.Error.isEmpty());
    EXPECT_EQ(out.Path, path);
    EXPECT_TRUE(kxtest::ReadFileBytes(path).contains("\n    \"count\": 3")); // indented

    JsonFile in(path);
    // The constructor returns no result, so Loaded and Error are the only signs of whether reading
    // worked.
    EXPECT_TRUE(in.Loaded);
    EXPECT_TRUE(in.Error.isEmpty());
    ASSERT_EQ(in.Root.userType(), QMetaType::QVariantMap);
    const QVariantMap root = in.Root.toMap();
    EXPECT_EQ(root.value(QStringLiteral("count")).userType(), QMetaType::Double); // numbers come back as double
    const QVariantList presets = root.value(QStringLiteral("presets")).toList();
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets.at(0).toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Fine ä"));
    EXPECT_EQ(presets.at(1), QVariant(true));
    EXPECT_TRUE(presets.at(2).isNull());
    // Saving what was loaded writes the same text.
    const QByteArray first = kxtest::ReadFileBytes(path);
    // The empty path writes back to the file just loaded. Equal bytes show that count, saved as
    // the int 3 and read back as the double 3.0, is still written as 3.
    ASSERT_TRUE(in.Save(QString()));
    EXPECT_EQ(kxtest::ReadFileBytes(path), first);
}

TEST(JsonFile, TopLevelArrayBecomesAList)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/list.json");
    kxtest::WriteFileBytes(path, "[1, \"two\", {\"three\": [3]}]");
    JsonFile f(path);
    // The shape of the text decides the type of Root: an object becomes a map and an array becomes
    // a list, so callers must check before using toMap().
    ASSERT_EQ(f.Root.userType(), QMetaType::QVariantList);
    const QVariantList list = f.Root.toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.at(2).toMap().value(QStringLiteral("three")).toList(), QVariantList{3.0});

    ASSERT_TRUE(f.Save(QString()));
    JsonFile again(path);
    EXPECT_EQ(again.Root, f.Root);
}

TEST(JsonFile, MissingFileGivesTheOpenMessageWithTheReason)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/none.json");
    JsonFile f(path);
    EXPECT_FALSE(f.Loaded);
    // The message has two parts: the fixed text with the path on the first line, and the reason
    // after the newline.
    EXPECT_TRUE(f.Error.startsWith(QStringLiteral("Unable to open file: ") + path + QLatin1Char('\n')))
        << f.Error.toStdString();
    // section() from field 1 takes everything after the first newline, so this fails if the reason
    // is left blank.
    EXPECT_GT(f.Error.section(QLatin1Char('\n'), 1).size(), 0);
    EXPECT_FALSE(f.Root.isValid());
}

TEST(JsonFile, BadContentFailsKeepsRootAndTheFile)
{
    // A bare number or string is refused although it is valid JSON, since the top level must be an
    // object or array. Entries with an explicit length contain a zero byte that a plain literal
    // would stop at. In the nine-byte case the text ends at that zero, leaving an object without
    // its closing brace. The 200000 nested brackets must end in an error rather than use up the
    // stack.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"syntax error", "{\"a\": 1,, }"},
        {"number only", "42"},
        {"string only", "\"text\""},
        {"empty", ""},
        {"truncated", "{\"a\": [1, 2"},
        {"binary", QByteArray("\xff\xfe\x00{", 4)},
        {"zero byte ends the text", QByteArray("{\"a\": 1\0}", 9)},
        {"nested too deep", QByteArray(200000, '[') + QByteArray(200000, ']')},
    };
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/bad.json");
    for (const auto &c : cases) {
        kxtest::WriteFileBytes(path, c.bytes);
        // Starting from a filled Root gives the failed load something it could wrongly overwrite.
        JsonFile f(QVariantMap{{QStringLiteral("kept"), 1}});
        EXPECT_FALSE(f.Load(path)) << c.name;
        EXPECT_FALSE(f.Loaded) << c.name << ": opened but not parsed";
        EXPECT_FALSE(f.Error.isEmpty()) << c.name;
        EXPECT_EQ(f.Root, QVariant(QVariantMap{{QStringLiteral("kept"), 1}})) << c.name;
        // Loading must not write, even when the content is unusable, because the file may still
        // matter to the user.
        EXPECT_EQ(kxtest::ReadFileBytes(path), c.bytes) << c.name;
    }
}

TEST(JsonFile, TextBeforeAZeroByteIsRead)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/nul.json");
    // The 16 bytes are eight of JSON, one zero and seven of other text. Reading stops at the zero,
    // so what follows can't cause a syntax error.
    kxtest::WriteFileBytes(path, QByteArray("{\"a\": 1}\0garbage", 16));
    JsonFile f(path);
    EXPECT_TRUE(f.Error.isEmpty()) << f.Error.toStdString();
    EXPECT_EQ(f.Root.toMap().value(QStringLiteral("a")), QVariant(1.0));
}

// Types without a JSON form are left out without failing the whole conversion, so one odd value
// doesn't cost the rest of the tree.
TEST(JsonFile, UnsupportedVariantsAreLeftOutOthersWritten)
{
    QVariantMap root;
    root.insert(QStringLiteral("date"), QDateTime::currentDateTime());
    root.insert(QStringLiteral("bytes"), QByteArray("raw"));
    root.insert(QStringLiteral("float"), 0.5f);
    // 2^40 needs more than 32 bits yet fits a double exactly, so narrowing to int on the way would
    // be noticed.
    root.insert(QStringLiteral("int64"), qint64(1) << 40);
    root.insert(QStringLiteral("uint"), 7u);
    root.insert(QStringLiteral("names"), QStringList{QStringLiteral("x"), QStringLiteral("y")});
    // In a list the unsupported element is removed, not replaced by null, so later elements move
    // up: the text goes from index 2 to index 1.
    root.insert(QStringLiteral("list"), QVariantList{1, QDateTime::currentDateTime(), QStringLiteral("s")});
    const QJsonObject obj = JsonFile::ToDocument(root).object();
    EXPECT_FALSE(obj.contains(QStringLiteral("date")));
    EXPECT_FALSE(obj.contains(QStringLiteral("bytes")));
    EXPECT_EQ(obj.value(QStringLiteral("float")), QJsonValue(0.5));
    EXPECT_EQ(obj.value(QStringLiteral("int64")).toDouble(), double(qint64(1) << 40));
    EXPECT_EQ(obj.value(QStringLiteral("uint")), QJsonValue(7));
    EXPECT_EQ(obj.value(QStringLiteral("names")), QJsonValue(QJsonArray{QStringLiteral("x"), QStringLiteral("y")}));
    EXPECT_EQ(obj.value(QStringLiteral("list")), QJsonValue(QJsonArray{1, QStringLiteral("s")}));
}

TEST(JsonFile, SaveWithEmptyPathReusesTheLastPath)
{
    const QString folder = kxtest::MakeTempFolder();
    const QString a = folder + QStringLiteral("/a.json");
    kxtest::WriteFileBytes(a, "{\"v\": 1}");
    JsonFile f(a);
    // toMap() returns a copy, so the changed map has to be assigned back to Root before saving.
    QVariantMap m = f.Root.toMap();
    m.insert(QStringLiteral("v"), 2);
    f.Root = m;
    ASSERT_TRUE(f.Save(QString()));
    EXPECT_EQ(JsonFile(a).Root.toMap().value(QStringLiteral("v")), QVariant(2.0));

    const QString b = folder + QStringLiteral("/b.json");
    // Saving under another name moves Path to it. The Load with an empty path that follows
    // therefore reads b, not a.
    ASSERT_TRUE(f.Save(b));
    ASSERT_TRUE(f.Load(QString()));
    EXPECT_EQ(f.Path, b);
}

TEST(JsonFile, NothingToSaveLeavesTheFileAlone)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/keep.json");
    kxtest::WriteFileBytes(path, "not json, but the user's");
    JsonFile f(path); // fails to parse, Root stays invalid
    ASSERT_FALSE(f.Root.isValid());
    // An invalid Root has to be refused before the file is opened for writing; opening it first
    // could empty the text the user still has.
    EXPECT_FALSE(f.Save(QString()));
    EXPECT_TRUE(f.Error.startsWith(QStringLiteral("Unable to save file: ") + path)) << f.Error.toStdString();
    EXPECT_EQ(kxtest::ReadFileBytes(path), QByteArray("not json, but the user's"));
}

TEST(JsonFile, SaveIntoAMissingFolderFails)
{
    const QString path = kxtest::MakeTempFolder() + QStringLiteral("/no/such/folder/x.json");
    JsonFile f(SampleTree());
    EXPECT_FALSE(f.Save(path));
    // The whole message is compared, so unlike a failed load this one carries no reason after the
    // path.
    EXPECT_EQ(f.Error, QStringLiteral("Unable to open file: ") + path);
}

// A write that fails part-way (here: the file-size limit) must leave the old file whole.
TEST(JsonFile, FailedWriteKeepsThePreviousFile)
{
    const QString folder = kxtest::MakeTempFolder();
    const QString path = folder + QStringLiteral("/big.json");
    const QByteArray previous = "{\"previous\": true}";
    kxtest::WriteFileBytes(path, previous);

    // Each entry has more than 13 characters, so 20000 of them need over 260000 bytes, far beyond
    // the 4096 allowed below. The write therefore breaks off in the middle.
    QVariantList many;
    for (int i = 0; i < 20000; ++i)
        many << QStringLiteral("entry number %1").arg(i);
    JsonFile f(QVariantMap{{QStringLiteral("many"), many}});

    // Declared outside the block so that the result outlives the limit, which covers the save
    // alone and not the checks after it.
    bool saved = false;
    {
        kxtest::ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Active());
        saved = f.Save(path);
    }

    EXPECT_FALSE(saved);
    EXPECT_TRUE(f.Error.startsWith(QStringLiteral("Unable to write file: ") + path)) << f.Error.toStdString();
    EXPECT_EQ(kxtest::ReadFileBytes(path), previous);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("big.json")}); // no temporary left
}

TEST(JsonFile, SaveThroughALinkWritesItsTargetAndKeepsPermissions)
{
    const QString folder = kxtest::MakeTempFolder();
    const QString target = folder + QStringLiteral("/target.json");
    const QString link = folder + QStringLiteral("/link.json");
    kxtest::WriteFileBytes(target, "{}");
    // Readable by the group but not by others, a combination chosen in the test so that a newly
    // created file with default permissions would be likely to differ.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(QFile::link(target, link));

    JsonFile f(SampleTree());
    ASSERT_TRUE(f.Save(link)) << f.Error.toStdString();
    // Renaming a finished file over the link would replace the link itself and leave target.json
    // as it was, so the save must resolve the link first.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(JsonFile(target).Root, f.Root);
    // The mask keeps the owner, group and other bits and drops Qt's user bits (0x0700), which
    // describe the current user's access and would disturb the comparison.
    EXPECT_EQ(QFileInfo(target).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

TEST(JsonFile, NonRegularFileIsNotRead)
{
    const QString folder = kxtest::MakeTempFolder();
    const QString fifo = folder + QStringLiteral("/pipe.json");
    // Opening a pipe for reading normally waits for a writer. None exists here, so a load that
    // didn't tell pipes from regular files could hang the test.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, folder}) {
        JsonFile f(path);
        EXPECT_FALSE(f.Loaded);
        EXPECT_TRUE(f.Error.startsWith(QStringLiteral("Unable to open file: ") + path + QLatin1Char('\n')));
    }
}

TEST(JsonFile, ParseEmptiesTheErrorAndReplacesTheRoot)
{
    JsonFile f(QVariantMap{});
    // A failed parse sets Error but keeps the empty map; the successful one after it clears Error
    // and changes Root from a map to a list.
    EXPECT_FALSE(f.Parse("[1"));
    EXPECT_FALSE(f.Error.isEmpty());
    EXPECT_EQ(f.Root, QVariant(QVariantMap{}));
    EXPECT_TRUE(f.Parse("[1]"));
    EXPECT_TRUE(f.Error.isEmpty());
    EXPECT_EQ(f.Root, QVariant(QVariantList{1.0}));
}

} // namespace

// The static form takes the variant as an argument and gives text only for maps and lists. An
// invalid variant, a number or a string yields an empty string, so an empty result means there was
// no document to write.
TEST(JsonFile, JsonTextOfMapsAndListsOnly)
{
    QVariantMap m;
    m["a"] = 1;
    m["b"] = QVariantList{true, "x"};
    // QVariantMap is ordered by key, which makes the position of a before b predictable.
    EXPECT_EQ(JsonFile::ToJsonText(m, false), QStringLiteral("{\"a\":1,\"b\":[true,\"x\"]}"));
    EXPECT_EQ(JsonFile::ToJsonText(QVariantList{2.5}, false), QStringLiteral("[2.5]"));
    EXPECT_TRUE(JsonFile::ToJsonText(m, true).contains(QStringLiteral("\n    \"a\": 1")));
    EXPECT_EQ(JsonFile::ToJsonText(QVariantMap{{"t", QStringLiteral("\u00e9")}}, false),
              QStringLiteral("{\"t\":\"\u00e9\"}"));
    for (const QVariant &v : {QVariant(), QVariant(5), QVariant(QStringLiteral("text"))})
        EXPECT_TRUE(JsonFile::ToJsonText(v, true).isEmpty());
}

TEST(JsonFile, JsonTextIndentedOrCompact)
{
    // The date has no JSON form, so neither output mentions the key "when".
    JsonFile doc(QVariantMap{{QStringLiteral("a"), QVariantList{1, QStringLiteral("é")}},
                             {QStringLiteral("when"), QDateTime::currentDateTime()}});
    EXPECT_EQ(doc.ToJsonText(false), QStringLiteral("{\"a\":[1,\"é\"]}"));
    // The indented form uses four spaces per level and ends with a newline, while the compact form
    // above has none.
    EXPECT_EQ(doc.ToJsonText(true),
              QStringLiteral("{\n    \"a\": [\n        1,\n        \"é\"\n    ]\n}\n"));

    // The text is built from the current Root on each call, so assigning a new value is enough to
    // change the result.
    doc.Root = QVariantList{true};
    EXPECT_EQ(doc.ToJsonText(false), QStringLiteral("[true]"));
    for (const QVariant &notADocument : {QVariant(), QVariant(3), QVariant(QStringLiteral("x"))}) {
        doc.Root = notADocument;
        EXPECT_TRUE(doc.ToJsonText(true).isEmpty());
    }
}

TEST(JsonFile, ValueConversionEachWay)
{
    // The braces are needed: with round parentheses this line would declare a function taking a
    // function, not create an object.
    JsonFile file{QVariantMap()};
    ASSERT_TRUE(file.Parse("[1, true, \"s\"]"));
    const QVariantList list = file.Root.toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].userType(), int(QMetaType::Double));
    EXPECT_EQ(list[1].userType(), int(QMetaType::Bool));
    EXPECT_EQ(list[2].userType(), int(QMetaType::QString));

    // Starts as true so that the first call has to clear it. An invalid variant and a real null
    // both return a null value, and only this flag tells them apart.
    bool accepted = true;
    EXPECT_TRUE(JsonFile::VariantToValue(QVariant(), accepted).isNull());
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(JsonFile::VariantToValue(QVariant::fromValue(nullptr), accepted).isNull());
    EXPECT_TRUE(accepted);
    // 2^63 is one above the largest signed 64-bit number. Going through qint64 would change its
    // sign, while a double holds it exactly.
    EXPECT_EQ(JsonFile::VariantToValue(QVariant(quint64(1) << 63), accepted).toDouble(), 9223372036854775808.0);
    EXPECT_TRUE(accepted);
    // Widening 0.1f keeps the float's rounding error, so the expected value is double(0.1f) and
    // not 0.1.
    EXPECT_EQ(JsonFile::VariantToValue(QVariant(0.1f), accepted).toDouble(), double(0.1f));

    // The byte array and the invalid variant both vanish together with their keys, leaving one
    // entry.
    const QVariantMap map{{"bytes", QByteArray("x")}, {"empty", QVariant()}, {"n", -5ll}};
    EXPECT_EQ(JsonFile::MapToObject(map), (QJsonObject{{"n", -5}}));
    EXPECT_EQ(JsonFile::ListToArray({1, QByteArray("x"), 2}), (QJsonArray{1, 2}));

    // A map in a list in a map keeps its shape through writing and reading.
    const QVariantMap nested{{"a", QVariantList{QVariantMap{{"b", 2}}, 3}}};
    // Shape and values survive, but the ints 2 and 3 come back as doubles, because JSON has a
    // single number type.
    const QVariantMap back = JsonFile::ObjectToVariant(JsonFile::MapToObject(nested));
    const QVariantList inner = back.value("a").toList();
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(inner[0].toMap().value("b").userType(), int(QMetaType::Double));
    EXPECT_EQ(inner[0].toMap().value("b").toDouble(), 2.0);
    EXPECT_EQ(inner[1].toDouble(), 3.0);
}
