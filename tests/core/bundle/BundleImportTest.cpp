// Bundles opened and imported: a settings bundle and a hostile one made by Python's zipfile
// (data/make_fixtures.py), and bundles of our own writer for the edge cases.
#include "core/bundle/BundleFormat.h"
#include "core/bundle/BundleHost.h"
#include "core/bundle/BundleImport.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipReader.h"
#include "core/bundle/ZipWriter.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString Fixture(const char *name)
{
    return kxtest::FixturePath(KX_TEST_DATA_DIR, QString::fromLatin1(name));
}

QJsonObject ReadJson(const QString &path)
{
    // Bytes that are not a JSON object give an empty object, so a broken file shows up as a failed
    // comparison.
    return QJsonDocument::fromJson(kxtest::ReadFileBytes(path)).object();
}

QByteArray Json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson();
}

QByteArray Manifest(const QJsonArray &rows)
{
    // These versions pass the version check without a notice, which matters because the rig
    // installs no handler for the question.
    return Json({{"KerfXpertSoftware",
                  QJsonObject{{"guid", "x"}, {"manifest", rows},
                              {"version", QJsonObject{{"Bundle", "1.0"}, {"KerfXpert", "1.6.03"}}}}}});
}

QJsonObject ManifestRow(const char *action, const QString &filename, const char *group)
{
    // The size is 1 whatever the entry holds, even for the 1 MiB library further down, so a test
    // built on these rows does not depend on the manifest's size.
    return {{"action", action}, {"name", filename}, {"filename", filename}, {"source", filename},
            {"group", group}, {"size", 1}};
}

// Gives each test empty user folders, one configured device with one recent file, and host
// callbacks that record what the importer reports. Tests open a bundle into the model, adjust the
// ticks, import, and then compare prefs, the files on disk and these records.
struct ImportRig : ::testing::Test
{
    ImportRig() : scope(&prefs)
    {
        // The folders live on disk and outlast a test. A leftover file would turn a target into a
        // numbered name or a row into one already done. The documents folder is not made again, so
        // an import has to create it.
        QDir(SettingsFolder()).removeRecursively();
        QDir(DocumentsFolder() + "/KerfXpert").removeRecursively();
        QDir().mkpath(SettingsFolder());
        auto *mine = new DeviceProfile;
        mine->Name = "GRBL";
        mine->ConnectionType = ConnKind_Serial;
        mine->DisplayName = "Home laser";
        mine->GUID = "MINE000001";
        mine->Width = 300;
        mine->Height = 200;
        prefs.DeviceList << mine;
        prefs.RecentFiles << "/mine/job.kxpt2";
        // The importer reaches the rest of the program through these callbacks. Replacing them
        // lets a test see how often each effect is asked for, not just that it happened.
        TheBundleHost().hotkeysImported = [this](const QString &path) { hotkeyLoads << path; };
        TheBundleHost().cutLibrariesChanged = [this] { ++cutListRefreshes; };
        TheBundleHost().savePrefs = [this] { ++saves; return true; };
    }
    // The callbacks hold a pointer to this rig and the host outlives it, so they have to go before
    // the rig does.
    ~ImportRig() override { TheBundleHost() = BundleHost(); }

    // Looks the row up by the filename as the manifest gave it, uncleaned, which is why a test can
    // ask for "../../outside.ckx". The search starts at the root, so the group need not be known.
    ZipAction *Row(const char *filename) { return model.Root().FindFirst("filename", QString::fromLatin1(filename)); }
    // Sets the ticks on the items themselves, past the model's flags and setData, so rows a user
    // could not tick are reached as well.
    void CheckAll()
    {
        model.Root().ForEach([](ZipAction &r) {
            if (r.Flag("checkable"))
                r.Set("checked", true);
        });
    }
    // A bundle of our own writer with these entries and manifest rows.
    QString Make(const QList<QPair<QString, QByteArray>> &entries, const QJsonArray &rows)
    {
        const QString path = kxtest::MakeTempFolder("made") + "/b.kxzip";
        ZipWriter w;
        EXPECT_TRUE(w.Open(path));
        for (const auto &e : entries)
            w.AddData(e.first, e.second);
        // This name is reserved for the manifest: ClaimEntryName would give an entry asking for it
        // KerfXpertSoftware_1.json.
        w.AddData("KerfXpertSoftware.json", Manifest(rows));
        EXPECT_TRUE(w.Close());
        return path;
    }

    // The scope takes the address of prefs, so prefs must be declared first: members are built in
    // this order and destroyed in reverse.
    Prefs prefs;
    kxtest::ScopedPrefs scope;
    ZipActionModel model;
    QStringList hotkeyLoads;
    int cutListRefreshes = 0;
    int saves = 0;
};

} // namespace

TEST_F(ImportRig, SettingsBundleFromPython)
{
    // The shortcut in this file is not in the bundle. It is gone after the import, which shows
    // that the shortcut table is replaced as a whole.
    kxtest::WriteFileBytes(SettingsFolder() + "/hotkeys.json", R"({"actionRedo":"Ctrl+Y"})");
    // Shared exists on both sides with different values and Mine only here, so the presets file
    // has to be merged and cannot simply be overwritten.
    kxtest::WriteFileBytes(SettingsFolder() + "/presets/image_presets.kximg",
                           R"({"Shared":{"gamma":1.0},"Mine":{"gamma":0.5}})");
    ZipReader reader(Fixture("plain.kxzip"));
    QList<double> steps;
    ASSERT_TRUE(OpenBundleRows(reader, model, [&steps](double f) { steps << f; }));
    // Progress is reported six times, matching the six rows checked next.
    EXPECT_EQ(steps.size(), 6);
    for (const char *entry : {"settings.kxprefs", "hotkeys.json", "image_presets.kximg", "ABCDEF1234.kxdev",
                              "Wood.ckx", "Signs.kxart"}) {
        ASSERT_TRUE(Row(entry)) << entry;
        EXPECT_EQ(Row(entry)->Text("status"), "merge") << entry;
        EXPECT_TRUE(Row(entry)->Flag("checked")) << entry;
    }
    EXPECT_TRUE(Row("ABCDEF1234.kxdev")->Flag("link-checked"));

    BundleImportResult result;
    ImportCheckedItems(reader, model, {}, result);
    EXPECT_TRUE(result.failures.isEmpty()) << qPrintable(result.failures.join('\n'));
    EXPECT_TRUE(result.prefsImported);
    EXPECT_TRUE(result.devicesImported);
    // Preferences, a device and libraries all change, yet the importer asks for a single save.
    EXPECT_EQ(saves, 1);

    // Preferences: the bundle's values, this computer's devices and recent files.
    EXPECT_EQ(prefs.DefaultFontName, "Courier");
    EXPECT_EQ(prefs.AutoSaveSeconds, 300);
    EXPECT_EQ(prefs.RecentFiles, QStringList({"/mine/job.kxpt2"}));
    ASSERT_EQ(prefs.DeviceList.size(), 2);
    // The configured device keeps its place and the imported one is appended.
    EXPECT_EQ(prefs.DeviceList.at(0)->GUID, "MINE000001");

    const QString docs = DocumentsFolder() + "/KerfXpert/";
    const DeviceProfile *shop = prefs.DeviceList.at(1);
    EXPECT_EQ(shop->GUID, "ABCDEF1234");
    EXPECT_EQ(shop->DisplayName, "Shop laser");
    // The row's ticked link ties the device to the library of the same bundle, so its path points
    // to where that library was written on this computer.
    EXPECT_EQ(shop->LastDevLibraryPath, docs + "MaterialLibraries/Wood.ckx");
    QString correction;
    ASSERT_TRUE(shop->GetString("CorrectionFile", correction));
    // The stored name carries 16 hex digits between base name and extension, so lens files with
    // different content can lie side by side.
    EXPECT_TRUE(QFileInfo(correction).fileName().contains(QRegularExpression("^lens\\.[0-9a-f]{16}\\.cor$")))
        << qPrintable(correction);
    EXPECT_EQ(QFileInfo(correction).absolutePath() + "/", docs + "CorFiles/");
    EXPECT_EQ(kxtest::ReadFileBytes(correction), "LENS-CORRECTION-DATA");
    // Once the correction data is in its own file, the device keeps the path and no longer the
    // data.
    EXPECT_FALSE(shop->Settings.contains("CorrectionData"));

    EXPECT_EQ(ReadJson(SettingsFolder() + "/hotkeys.json"), QJsonObject({{"actionUndo", "Ctrl+Alt+Z"}}));
    EXPECT_EQ(hotkeyLoads, QStringList({SettingsFolder() + "/hotkeys.json"}));
    const QJsonObject presets = ReadJson(SettingsFolder() + "/presets/image_presets.kximg");
    // On a clash the bundle's preset takes the plain name and the user's own moves to a numbered
    // one: Shared is now 1.5 and the former 1.0 is found under "Shared (1)". Nothing of the user's
    // is lost.
    EXPECT_EQ(presets.keys(), QStringList({"Dark", "Mine", "Shared", "Shared (1)"}));
    EXPECT_EQ(presets.value("Shared").toObject().value("gamma").toDouble(), 1.5);
    EXPECT_EQ(presets.value("Shared (1)").toObject().value("gamma").toDouble(), 1.0);

    EXPECT_TRUE(prefs.MaterialLibraries.contains(docs + "MaterialLibraries/Wood.ckx"));
    EXPECT_EQ(cutListRefreshes, 1);
    EXPECT_EQ(prefs.ArtLibraries, QStringList({docs + "ArtLibraries/Signs.kxart"}));
    EXPECT_EQ(kxtest::ReadFileBytes(docs + "ArtLibraries/Signs.kxart"), QByteArray("ART-LIBRARY-BYTES").repeated(10));

    // Opened again, what is in place is done and the presets change nothing.
    ZipActionModel again;
    ZipReader second(Fixture("plain.kxzip"));
    ASSERT_TRUE(OpenBundleRows(second, again, {}));
    // The presets file is not equal to the entry, as it also holds Mine and "Shared (1)". It
    // counts as done because every preset of the bundle is already there with its value.
    for (const char *entry : {"settings.kxprefs", "hotkeys.json", "image_presets.kximg", "Wood.ckx", "Signs.kxart"})
        EXPECT_EQ(again.Root().FindFirst("filename", QString::fromLatin1(entry))->Text("status"), "done") << entry;
}

TEST_F(ImportRig, HostileBundleWritesOnlyInsideItsFolders)
{
    kxtest::WriteFileBytes(SettingsFolder() + "/hotkeys.json", R"({"actionUndo":"Ctrl+Z"})");
    ZipReader reader(Fixture("hostile.kxzip"));
    ASSERT_TRUE(OpenBundleRows(reader, model, {}));
    const QString docs = DocumentsFolder() + "/KerfXpert/";
    // The target is settled when the rows are opened: the folder follows from the kind of library,
    // and only a last name part is added to it. The row named abs.ckx even gets another name, so
    // the filename alone does not tell the target.
    EXPECT_EQ(Row("escape.kxart")->Text("path"), docs + "ArtLibraries/escape.kxart");
    EXPECT_EQ(Row("abs.ckx")->Text("path"), docs + "MaterialLibraries/kx-absolute.ckx");
    EXPECT_EQ(Row("../../outside.ckx")->Text("path"), docs + "MaterialLibraries/outside.ckx");
    EXPECT_EQ(Row("link.kxart")->Text("status"), "error");
    EXPECT_EQ(Row("settings.kxprefs")->Text("status"), "error"); // one byte over the limit
    EXPECT_EQ(Row("missing.kxart")->Text("status"), "error");
    EXPECT_FALSE(Row("link.kxart")->Flag("checked"));

    // The failed rows come unticked. Ticking them checks that the import refuses them by itself
    // and does not lean on the box being empty.
    CheckAll();
    const QString before = prefs.DefaultFontName;
    BundleImportResult result;
    ImportCheckedItems(reader, model, {}, result);
    EXPECT_FALSE(result.failures.isEmpty());
    EXPECT_FALSE(result.prefsImported);
    EXPECT_EQ(prefs.DefaultFontName, before);
    // Not a shortcut table: the user's file stays.
    EXPECT_EQ(kxtest::ReadFileBytes(SettingsFolder() + "/hotkeys.json"), R"({"actionUndo":"Ctrl+Z"})");
    EXPECT_TRUE(hotkeyLoads.isEmpty());
    EXPECT_EQ(kxtest::ReadFileBytes(docs + "ArtLibraries/escape.kxart"), "ESCAPE");
    EXPECT_EQ(kxtest::ReadFileBytes(docs + "MaterialLibraries/outside.ckx"), "OUTSID");
    EXPECT_FALSE(QFileInfo::exists(docs + "ArtLibraries/link.kxart"));
    // These are the places the raw names would have led to. Joined to ArtLibraries/,
    // "../../escape.kxart" climbs out of that folder and out of KerfXpert and ends up directly in
    // the documents folder.
    EXPECT_FALSE(QFileInfo::exists(DocumentsFolder() + "/escape.kxart"));
    EXPECT_FALSE(QFileInfo::exists(DocumentsFolder() + "/outside.ckx"));
    EXPECT_FALSE(QFileInfo::exists("/tmp/kx-absolute.ckx"));
    // A refused library must not leave an empty path behind in the list.
    EXPECT_FALSE(prefs.MaterialLibraries.contains(QString()));
}

// A device holding values the device dialogs would not take stays out, checked or not, and
// the failures name it with those values; a sound device of the same bundle comes in.
TEST_F(ImportRig, DevicesWithValuesTheDialogsRefuseStayOutAndAreNamed)
{
    ZipReader reader(Fixture("absurd.kxzip"));
    ASSERT_TRUE(OpenBundleRows(reader, model, {}));
    EXPECT_EQ(Row("WIDE123456.kxdev")->Text("status"), "error");
    EXPECT_EQ(Row("long.kxdev")->Text("status"), "error");
    EXPECT_EQ(Row("FINE123456.kxdev")->Text("status"), "merge");
    // Both passes use the same model and prefs: first with the ticks as opened, then with all set.
    // The refused devices are reported in both, so a user learns of them without having ticked
    // anything.
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        if (checked)
            CheckAll();
        BundleImportResult result;
        ImportCheckedItems(reader, model, {}, result);
        ASSERT_EQ(result.failures.size(), 2) << qPrintable(result.failures.join('\n'));
        // If no failure matches, this gives an empty text and the checks below fail normally. All
        // three refused values have to stand in the one message of that device.
        const QString wide = result.failures.filter("Wide laser").value(0);
        for (const char *says : {"Width 3.402823e+38 is outside 10 to 15000", "Height -5 is outside 10 to 15000",
                                 "BaudRate -9600 is outside 9600 to 2000000"})
            EXPECT_TRUE(wide.contains(QLatin1String(says))) << qPrintable(wide);
        EXPECT_TRUE(result.failures.filter("Long laser").value(0).contains("the device file is larger than 1.0 MB"))
            << qPrintable(result.failures.join('\n'));
    }
    QStringList names;
    for (const DeviceProfile *d : prefs.DeviceList)
        names << d->DisplayName;
    // The sound device comes in once per pass, and the second copy is numbered because its display
    // name is taken by then.
    EXPECT_EQ(names, QStringList({"Home laser", "Fine laser", "Fine laser (1)"}));
}

// The values themselves, as a device file brings them: each refused one is named.
TEST_F(ImportRig, DeviceFilesWithRefusedValuesSayWhichOnes)
{
    const QString folder = kxtest::MakeTempFolder("device-values");
    QJsonArray rows;
    // One row more than the 1000 allowed. The values in the rows are acceptable, so the count is
    // the one thing refused.
    for (int i = 0; i < 1001; ++i)
        rows.append(QJsonObject{{"Speed", 100}, {"LineShift", 0.1}, {"StartAdjust", 0}});
    // Each case lists just the members that differ from the sound device built in the loop, so a
    // refusal can come from nothing else. Several sit right past a limit, such as 129 characters
    // against 128. Rows are counted from 1 in the message, so the first row is "row 1".
    const struct
    {
        const char *name;
        QJsonObject device;
        const char *says;
    } cases[] = {
        {"name", {{"DisplayName", QString(129, 'n')}}, "the name has 129 characters, more than 128"},
        {"control", {{"DisplayName", "two\nlines"}}, "the name holds control characters"},
        {"id", {{"GUID", "../../escape"}}, "the identifier \"../../escape\" is not one"},
        {"rows", {{"ReverseIntervals", rows}}, "1001 scanning offsets, more than 1000"},
        {"row", {{"ReverseIntervals", QJsonArray{QJsonObject{{"Speed", 100}, {"LineShift", 31}}}}},
         "scanning offset row 1 is outside"},
        {"offset", {{"ProcessOffsetX", -2000}}, "ProcessOffsetX -2000 is outside -1000 to 1000"},
        {"port", {{"Settings", QJsonObject{{"NetworkPort", 70000}}}}, "NetworkPort 70000 is outside 0 to 65535"},
        {"text", {{"Settings", QJsonObject{{"BaudRate", "fast"}}}}, "BaudRate is not a number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject device{{"Name", "GRBL"}, {"DisplayName", "Laser"}, {"GUID", "OK12345678"}, {"Type", "Serial"}};
        // Inserting replaces a member of the same name, such as DisplayName, and adds one the
        // sound device lacks, such as Settings.
        for (auto it = c.device.begin(); it != c.device.end(); ++it)
            device.insert(it.key(), it.value());
        const QString path = folder + "/" + c.name + ".kxdev";
        kxtest::WriteFileBytes(path, Json({{"DeviceList", QJsonArray{device}}}));
        QStringList refused;
        EXPECT_EQ(prefs.ImportDeviceFile(path, &refused), nullptr);
        // Exactly one reason must come back. More would mean that the sound part of the device is
        // refused too, and the case would prove nothing.
        ASSERT_EQ(refused.size(), 1);
        EXPECT_TRUE(refused[0].contains(QLatin1String(c.says))) << qPrintable(refused[0]);
        EXPECT_EQ(prefs.DeviceList.size(), 1);
    }
}

TEST_F(ImportRig, ConfiguredDeviceIsACloneUnlessItDiffers)
{
    DeviceProfile *mine = prefs.DeviceList.at(0);
    // Here the path is a full one and in the bundle a bare file name. The status is still "clone",
    // and the changed device lists DisplayName alone, so the folder of the library does not count
    // as a difference.
    mine->LastDevLibraryPath = "/mine/Wood.ckx";
    QJsonObject same = DeviceBundleJson(*mine);
    same.insert("LastDevLibraryPath", "Wood.ckx");
    QJsonObject changed = same;
    changed.insert("DisplayName", "Renamed");
    QJsonArray rows{ManifestRow("import-device", "same.kxdev", "Devices"),
                    ManifestRow("import-device", "changed.kxdev", "Devices")};
    ZipReader reader(Make({{"same.kxdev", Json(WrapDeviceList(same))}, {"changed.kxdev", Json(WrapDeviceList(changed))}}, rows));
    ASSERT_TRUE(OpenBundleRows(reader, model, {}));
    EXPECT_EQ(Row("same.kxdev")->Text("status"), "clone");
    EXPECT_FALSE(Row("same.kxdev")->Flag("checked"));
    EXPECT_EQ(Row("changed.kxdev")->Text("status"), "merge");
    EXPECT_EQ(Row("changed.kxdev")->Get("conflict-diffs").toStringList(), QStringList({"DisplayName"}));

    // A clone is left unticked but not forbidden: ticked by hand, it comes in as a further device
    // beside the configured one, making three with the renamed one.
    CheckAll();
    BundleImportResult result;
    ImportCheckedItems(reader, model, {}, result);
    ASSERT_EQ(prefs.DeviceList.size(), 3);
    QSet<QString> ids;
    for (const DeviceProfile *d : prefs.DeviceList)
        ids.insert(d->GUID);
    EXPECT_EQ(ids.size(), 3); // the clone got an id of its own
    EXPECT_TRUE(prefs.DeviceList.at(1)->LastDevLibraryPath.isEmpty()); // no linked library row
}

TEST_F(ImportRig, EntryLimitsAndFailedWrites)
{
    // One entry has exactly the limit and one a single byte more, which pins the limit as
    // inclusive.
    const QByteArray exact(int(Bundle::kReadLimit), 'a');
    const QString path = Make({{"exact.bin", exact}, {"over.bin", exact + "b"}}, {});
    ZipReader reader(path);
    EXPECT_EQ(reader.ReadEntry("exact.bin", Bundle::kReadLimit).size(), exact.size());
    EXPECT_EQ(reader.ReadEntry("EXACT.BIN", Bundle::kReadLimit).size(), exact.size()); // case ignored
    // Past the limit nothing is returned, not a shortened entry. A missing entry gives the same
    // empty result, so the result alone does not tell the two apart.
    EXPECT_TRUE(reader.ReadEntry("over.bin", Bundle::kReadLimit).isEmpty());
    EXPECT_TRUE(reader.ReadEntry("none.bin", Bundle::kReadLimit).isEmpty());

    // The target already has content, so a failed extraction shows whether it opens or truncates
    // the file too early.
    const QString target = kxtest::MakeTempFolder("extract") + "/existing.kxart";
    kxtest::WriteFileBytes(target, "KEEP ME");
    EXPECT_FALSE(reader.ExtractEntry("over.bin", target, Bundle::kReadLimit));
    {
        // Makes the write itself fail after 4096 bytes, as a full disk would. The block ends
        // before the next extraction, which has to succeed; where the limit cannot be set, this
        // one check is passed over.
        kxtest::ScopedFileSizeLimit limit(4096);
        if (limit.Active()) {
            EXPECT_FALSE(reader.ExtractEntry("exact.bin", target, Bundle::kReadLimit));
        }
    }
    EXPECT_EQ(kxtest::ReadFileBytes(target), "KEEP ME");
    EXPECT_TRUE(reader.ExtractEntry("exact.bin", target, Bundle::kReadLimit));
    EXPECT_TRUE(reader.EntryEquals("exact.bin", target));
    EXPECT_FALSE(reader.EntryEquals("over.bin", target));

    // Opening a missing archive is reported through the state, and the reader stays usable: reads
    // come back empty and no rows are opened.
    ZipReader missing(kxtest::SandboxRoot() + "/no-such.kxzip");
    EXPECT_EQ(missing.GetState(), ZipReader::StateNotOpen);
    EXPECT_TRUE(missing.ReadEntry("KerfXpertSoftware.json", Bundle::kReadLimit).isEmpty());
    ZipActionModel empty;
    EXPECT_FALSE(OpenBundleRows(missing, empty, {}));
}

TEST_F(ImportRig, CorrectionFilesAreStoredOncePerContent)
{
    const QString first = StoreHashedFile("CorFiles", "lens.cor", "AAAA");
    // The content decides, not the name: the same bytes under another name return the path stored
    // first, so no second copy is written.
    EXPECT_EQ(StoreHashedFile("CorFiles", "other-name.COR", "AAAA"), first);
    const QString second = StoreHashedFile("CorFiles", "lens.cor", "BBBB");
    EXPECT_NE(second, first);
    EXPECT_EQ(kxtest::ReadFileBytes(second), "BBBB");
    // Three calls with two different contents leave two files.
    EXPECT_EQ(QDir(QFileInfo(first).absolutePath()).entryList(QDir::Files).size(), 2);
    // The folder part of a given name is dropped, so the file stays beside the others.
    EXPECT_EQ(QFileInfo(StoreHashedFile("CorFiles", "../../up.cor", "CCCC")).absolutePath(),
              QFileInfo(first).absolutePath());
}

namespace {

// Makes the archive say that the entry inflates to size bytes, in its local header and in
// the central directory alike; the data stays as small as it was.
void ClaimEntrySize(const QString &archive, const QByteArray &entry, quint32 size)
{
    QByteArray bytes = kxtest::ReadFileBytes(archive);
    // ZIP stores numbers with the low byte first. The cast to an unsigned byte comes first because
    // char may be signed, and a byte above 127 would otherwise set all the high bits. Bytes 5 and
    // 1 give 5 + 256 = 261.
    auto u16 = [&bytes](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    // Writes the size low byte first, so 0x80000000 becomes 00 00 00 80.
    auto put = [&bytes, size](int at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xff);
    };
    int patched = 0;
    // Tries every position for a header signature followed by the wanted name. The name starts
    // after 30 fixed bytes in a local header and after 46 in a directory record; the loop stops
    // early enough for the fixed part of either to lie inside the data.
    for (int at = 0; at + 46 < bytes.size(); ++at) {
        if (bytes.mid(at, 4) == QByteArray("PK\3\4", 4) && bytes.mid(at + 30, u16(at + 26)) == entry) {
            put(at + 22);
            ++patched;
        } else if (bytes.mid(at, 4) == QByteArray("PK\1\2", 4) && bytes.mid(at + 46, u16(at + 28)) == entry) {
            put(at + 24);
            ++patched;
        }
    }
    // One local header and one directory record must match. Any other count returns here, before
    // the archive is written back.
    ASSERT_EQ(patched, 2);
    kxtest::WriteFileBytes(archive, bytes);
}

} // namespace

// A library entry that claims to inflate past what its kind may hold is refused before a byte
// is written, naming the entry and the limit; a write that fails says why.
TEST_F(ImportRig, OversizedLibraryEntriesAreRefusedByNameAndFailedWritesSayWhy)
{
    // The three libraries fail in two ways: the huge ones by the size they claim, the third, whose
    // size is allowed, because its 1 MiB cannot be written under the limit set below.
    const QString path = Make({{"huge.kxart", "ART"}, {"huge.ckx", "CUT"}, {"fine.kxart", QByteArray(1 << 20, 'a')}},
                              {ManifestRow("import-artlib", "huge.kxart", "Art Libraries"),
                               ManifestRow("import-cutlib", "huge.ckx", "Cut Libraries"),
                               ManifestRow("import-artlib", "fine.kxart", "Art Libraries")});
    // 0x80000000 is 2^31 bytes, shown as 2.0 GB and above both limits. It would turn negative in a
    // signed 32-bit number and slip under a limit compared that way. The archive has to be patched
    // before the reader opens it.
    ClaimEntrySize(path, "huge.kxart", 0x80000000u);
    ClaimEntrySize(path, "huge.ckx", 0x80000000u);
    ZipReader reader(path);
    ASSERT_TRUE(OpenBundleRows(reader, model, {}));
    CheckAll();
    BundleImportResult result;
    {
        // The limit covers the import alone and is lifted before the results are looked at.
        // Without it the third library would be written and the count of three failures could not
        // hold, so the test is skipped.
        kxtest::ScopedFileSizeLimit limit(4096);
        if (!limit.Active())
            GTEST_SKIP() << "no file size limit";
        ImportCheckedItems(reader, model, {}, result);
    }
    const QString failures = result.failures.join('\n');
    // One failure per row: a refused entry does not stop the ones after it.
    ASSERT_EQ(result.failures.size(), 3) << failures.toStdString();
    EXPECT_TRUE(failures.contains("'huge.kxart' inflates to 2.0 GB, more than the 512.0 MB")) << failures.toStdString();
    EXPECT_TRUE(failures.contains("'huge.ckx' inflates to 2.0 GB, more than the 100.0 MB")) << failures.toStdString();
    // The reason comes from the system and its wording varies, so the pattern just asks for some
    // word after the colon.
    EXPECT_TRUE(result.failures.filter("fine.kxart").join("").contains(QRegularExpression("could not be written: \\w+")))
        << failures.toStdString();
    const QString docs = DocumentsFolder() + "/KerfXpert/";
    EXPECT_FALSE(QFileInfo::exists(docs + "ArtLibraries/huge.kxart"));
    EXPECT_FALSE(QFileInfo::exists(docs + "MaterialLibraries/huge.ckx"));
    // A write that breaks off halfway leaves no partial library under the final name.
    EXPECT_FALSE(QFileInfo::exists(docs + "ArtLibraries/fine.kxart"));
    // No cut library came in, so the program is not asked to refresh its list.
    EXPECT_EQ(cutListRefreshes, 0);
}
