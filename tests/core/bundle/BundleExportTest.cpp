// Bundles written by the export, read back with Python's zipfile module.
#include "core/bundle/BundleExport.h"
#include "core/bundle/BundleFormat.h"
#include "core/bundle/BundleHost.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipWriter.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/prefs/Prefs.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Decoding as latin-1 maps each byte to one character, so binary entries survive the trip through
// JSON text. testzip() gives None when all checksums match, which arrives as a null "bad".
const char *kZipDump = R"(
import json, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
print(json.dumps({
    "bad": z.testzip(),
    "entries": [[i.filename, i.compress_type, i.file_size] for i in z.infolist()],
    "contents": {n: z.read(n).decode("latin-1") for n in z.namelist()},
}))
)";

// The archive as Python sees it; empty when python3 is missing or fails.
QJsonObject PythonZipDump(const QString &path)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return QJsonObject();
    QProcess p;
    p.start(python, {QStringLiteral("-c"), QString::fromLatin1(kZipDump), path});
    // waitForFinished() also returns false when the process didn't start, so that case ends here
    // too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QJsonObject();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// toLatin1() undoes the script's decoding and gives back the entry's own bytes. An entry that
// isn't in the archive gives an empty object.
QJsonObject Parse(const QJsonObject &dump, const QString &entry)
{
    return QJsonDocument::fromJson(dump.value("contents").toObject().value(entry).toString().toLatin1()).object();
}

// Keeps the order of the archive's directory, which the tests compare along with the names.
QStringList EntryNames(const QJsonObject &dump)
{
    QStringList names;
    for (const QJsonValue &e : dump.value("entries").toArray())
        names << e.toArray().at(0).toString();
    return names;
}

DeviceProfile *Device(const QString &display, const QString &guid)
{
    auto *d = new DeviceProfile;
    d->Name = QStringLiteral("GRBL");
    d->ConnectionType = ConnKind_Serial;
    d->DisplayName = display;
    d->GUID = guid;
    return d;
}

// Sets up sources with the awkward cases an export meets: three libraries with the same file name
// in different folders, one listed library that doesn't exist, two devices with the same display
// name, and correction files of which one is present and one is gone.
struct ExportRig : ::testing::Test
{
    // prefs is declared before scope, so it exists when its address is taken here and is destroyed
    // after scope.
    ExportRig() : scope(&prefs)
    {
        folder = kxtest::MakeTempFolder("export");
        sources.prefs = &prefs;
        sources.settingsFolder = folder + "/settings";
        kxtest::WriteFileBytes(sources.settingsFolder + "/hotkeys.json", R"({"actionUndo":"Ctrl+Z"})");
        for (const char *sub : {"a", "b", "c"}) {
            const QString path = folder + "/" + sub + "/Wood.ckx";
            QDir().mkpath(QFileInfo(path).absolutePath());
            CutLibrary lib;
            // EXPECT and not ASSERT, because ASSERT returns from the function, which a constructor
            // doesn't allow.
            EXPECT_TRUE(lib.Save(path));
            prefs.MaterialLibraries << path;
        }
        prefs.MaterialLibraries << folder + "/missing.ckx"; // not listed
        kxtest::WriteFileBytes(folder + "/lens.cor", "LENS-BYTES");
        DeviceProfile *a = Device("Laser A", "GUIDAAAAAA");
        // Index 1 is the library in folder b, the second of the three equal names, so the device's
        // link has to follow that file's new name in the bundle.
        a->LastDevLibraryPath = prefs.MaterialLibraries.at(1);
        a->Settings.insert("CorrectionFile", folder + "/lens.cor");
        DeviceProfile *b = Device("Laser B", "GUIDBBBBBB");
        b->Settings.insert("CorrectionFile", folder + "/deleted.cor");
        prefs.DeviceList << a << b << Device("Laser A", "GUIDCCCCCC");
        prefs.RecentFiles << "/somewhere/job.kxpt2";
        kxtest::WriteFileBytes(folder + "/art/vendor.json", "ART");
        // The host is shared by the whole program and the callback captures this fixture, so it
        // must be removed again in the destructor.
        TheBundleHost().openArtLibraries = [this] {
            return QVector<BundleArtLibrary>{{folder + "/art/vendor.json", QStringLiteral("Odd")}};
        };
    }
    // Replaces the host with an empty one; a callback left in place would point to a destroyed
    // fixture.
    ~ExportRig() override { TheBundleHost() = BundleHost(); }

    Prefs prefs;
    kxtest::ScopedPrefs scope;
    QString folder;
    BundleExportSources sources;
    ZipActionModel model;
};

} // namespace

TEST_F(ExportRig, SettingsBundleReadByPython)
{
    ASSERT_TRUE(RebuildBundleItems(model, sources));
    QStringList groups;
    for (const auto &g : model.Root().children)
        groups << g->Text("name");
    EXPECT_EQ(groups, QStringList({"Application", "Devices", "Material Libraries", "Art Libraries"}));
    EXPECT_EQ(model.Root().children[1]->children.size(), 2u); // the second "Laser A" is refused

    const QString path = folder + "/out.kxzip";
    QList<double> steps;
    QString error;
    ASSERT_TRUE(WriteBundle(model, path, sources, [&steps](double f) { steps << f; }, &error))
        << qPrintable(error);
    EXPECT_DOUBLE_EQ(steps.last(), 1.0);

    const QJsonObject dump = PythonZipDump(path);
    if (dump.isEmpty())
        GTEST_SKIP() << "python3 is not available";
    EXPECT_TRUE(dump.value("bad").isNull());
    // Equal names get a number in listing order: Wood.ckx, Wood_1.ckx, Wood_2.ckx. The art
    // library's vendor.json is renamed although no other entry here has that name; a vendor bundle
    // uses it for an entry of its own. The manifest comes last.
    EXPECT_EQ(EntryNames(dump), QStringList({"settings.kxprefs", "hotkeys.json", "GUIDAAAAAA.kxdev",
                                             "GUIDBBBBBB.kxdev", "Wood.ckx", "Wood_1.ckx", "Wood_2.ckx",
                                             "vendor_1.json", "KerfXpertSoftware.json"}));
    for (const QJsonValue &e : dump.value("entries").toArray())
        EXPECT_EQ(e.toArray().at(1).toInt(), 8) << qPrintable(e.toArray().at(0).toString()); // deflate

    const QJsonObject settings = Parse(dump, "settings.kxprefs");
    // Devices travel in their own .kxdev entries, and the recent files aren't exported at all.
    EXPECT_FALSE(settings.contains("DeviceList"));
    EXPECT_FALSE(settings.contains("RecentFiles"));
    // Still four, the missing library included: the list is written as it stands, while three
    // library files are packed.
    EXPECT_EQ(settings.value("MaterialLibraries").toArray().size(), 4);

    const QJsonObject a = Parse(dump, "GUIDAAAAAA.kxdev").value("DeviceList").toArray().at(0).toObject();
    // The device's own setting is cut down to the original file name, Wood.ckx. The name inside
    // the bundle, Wood_1.ckx, is found in the manifest row's link-filename.
    EXPECT_EQ(a.value("LastDevLibraryPath").toString(), "Wood.ckx");
    EXPECT_EQ(a.value("Settings").toObject().value("CorrectionFile").toString(), "lens.cor");
    // The correction file gets no entry of its own: its bytes are carried as base64 inside the
    // device's settings, next to the bare file name.
    EXPECT_EQ(QByteArray::fromBase64(a.value("Settings").toObject().value("CorrectionData").toString().toLatin1()),
              "LENS-BYTES");
    const QJsonObject b = Parse(dump, "GUIDBBBBBB.kxdev").value("DeviceList").toArray().at(0).toObject();
    // With no file to read there is nothing to embed, so the full path stays unchanged and no data
    // key is added.
    EXPECT_EQ(b.value("Settings").toObject().value("CorrectionFile").toString(), folder + "/deleted.cor");
    EXPECT_FALSE(b.value("Settings").toObject().contains("CorrectionData"));

    const QJsonObject body = Parse(dump, "KerfXpertSoftware.json").value("KerfXpertSoftware").toObject();
    EXPECT_EQ(body.value("version").toObject().value("Bundle").toString(), "1.0");
    EXPECT_EQ(body.value("guid").toString().size(), 10);
    const QJsonArray rows = body.value("manifest").toArray();
    // Eight rows for nine entries, as the manifest doesn't list itself. Rows follow the entry
    // order: 0 and 1 are settings and hotkeys, 2 and 3 the devices, 4 to 6 the libraries and 7 the
    // art library.
    ASSERT_EQ(rows.size(), 8);
    // These keys serve the model in memory, such as local paths and check marks, and must not
    // reach the written manifest.
    for (const QJsonValue &r : rows)
        for (const char *key : {"id", "class", "path", "link-path", "checked", "checkable", "desc", "modified"})
            EXPECT_FALSE(r.toObject().contains(key)) << key;
    const QJsonObject deviceRow = rows.at(2).toObject();
    EXPECT_EQ(deviceRow.value("link-filename").toString(), "Wood_1.ckx"); // the library in folder b
    EXPECT_EQ(deviceRow.value("link-name").toString(), "Wood");
    EXPECT_TRUE(deviceRow.value("link-checked").toBool());
    EXPECT_EQ(deviceRow.value("icon").toString(), "protocol:GRBL");
    // source keeps the name the file had on disk, filename the one it has in the bundle.
    EXPECT_EQ(rows.at(5).toObject().value("source").toString(), "Wood.ckx");
    EXPECT_EQ(rows.at(5).toObject().value("filename").toString(), "Wood_1.ckx");
    EXPECT_EQ(rows.at(7).toObject().value("filename").toString(), "vendor_1.json");
    EXPECT_EQ(rows.at(7).toObject().value("size").toInt(), 3);
}

TEST_F(ExportRig, UncheckedLibraryDropsTheDeviceLink)
{
    RebuildBundleItems(model, sources);
    ZipAction *lib = model.Root().FindFirst("path", prefs.MaterialLibraries.at(1));
    ASSERT_TRUE(lib);
    // Without this library in the bundle, a link to it would name an entry that isn't there.
    lib->Set("checked", false);
    ZipAction *device = model.Root().FindFirst("filename", "GUIDAAAAAA.kxdev");
    device->Set("link-checked", false);
    const QString path = folder + "/unlinked.kxzip";
    // Both the progress callback and the error pointer may be left empty.
    ASSERT_TRUE(WriteBundle(model, path, sources, {}, nullptr));
    const QJsonObject dump = PythonZipDump(path);
    if (dump.isEmpty())
        GTEST_SKIP() << "python3 is not available";
    const QJsonArray rows = Parse(dump, "KerfXpertSoftware.json").value("KerfXpertSoftware").toObject().value("manifest").toArray();
    // Still row 2: the unchecked library comes after the devices, so dropping it doesn't shift
    // them.
    const QJsonObject row = rows.at(2).toObject();
    EXPECT_EQ(row.value("filename").toString(), "GUIDAAAAAA.kxdev");
    EXPECT_FALSE(row.contains("link-name"));
    EXPECT_FALSE(row.contains("link-filename"));
    // The default of true makes a missing key fail as well: link-checked has to be written, and as
    // false.
    EXPECT_FALSE(row.value("link-checked").toBool(true));
}

TEST_F(ExportRig, VendorBundleStartsClearedAndLendsItsIcon)
{
    // Twice as wide as high, so fitting it into 64 x 64 while keeping its shape gives 64 x 32, a
    // size that can't be mistaken for the other device's 10 x 10.
    QImage icon(200, 100, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // Set before the items are rebuilt, because it decides which groups are listed and that they
    // start unchecked.
    sources.vendor = true;
    sources.vendorInfo.insert("device_png", Bundle::ImageToBase64Png(icon));
    kxtest::WriteFileBytes(sources.settingsFolder + "/vendor.json", R"({"vendor_name":"V"})");
    // The pixels are left unset, since the checks below compare sizes alone.
    prefs.DeviceList.at(1)->Settings.insert("DeviceIcon", Bundle::ImageToBase64Png(QImage(10, 10, QImage::Format_RGB32)));
    RebuildBundleItems(model, sources);
    QStringList groups;
    for (const auto &g : model.Root().children)
        groups << g->Text("name");
    EXPECT_EQ(groups, QStringList({"Devices", "Material Libraries"}));
    int checked = 0;
    model.Root().ForEach([&checked](ZipAction &i) { checked += i.Flag("checked") ? 1 : 0; });
    EXPECT_EQ(checked, 0);

    const QString empty = folder + "/empty.kxvendor";
    ASSERT_TRUE(WriteBundle(model, empty, sources, {}, nullptr));
    // Sets the flag both ways: items of class "writer" become checked, the rest unchecked. The
    // empty bundle had to be written before this, as both come from the same model.
    model.Root().ForEach([](ZipAction &i) { i.Set("checked", i.Text("class") == "writer"); });
    const QString full = folder + "/full.kxvendor";
    ASSERT_TRUE(WriteBundle(model, full, sources, {}, nullptr));

    const QJsonObject emptyDump = PythonZipDump(empty);
    if (emptyDump.isEmpty())
        GTEST_SKIP() << "python3 is not available";
    // With nothing checked the bundle still gets its vendor entry and a manifest, whose list of
    // rows is empty.
    EXPECT_EQ(EntryNames(emptyDump), QStringList({"vendor.json", "KerfXpertSoftware.json"}));
    EXPECT_TRUE(Parse(emptyDump, "KerfXpertSoftware.json").value("KerfXpertSoftware").toObject().value("manifest").toArray().isEmpty());

    const QJsonObject dump = PythonZipDump(full);
    // Reads the icon from the device's entry in the full bundle. Each .kxdev holds a device list
    // with a single device, hence at(0).
    auto deviceIcon = [&dump](const char *entry) {
        const QJsonObject d = Parse(dump, entry).value("DeviceList").toArray().at(0).toObject();
        return Bundle::ImageFromBase64Png(d.value("Settings").toObject().value("DeviceIcon").toString());
    };
    EXPECT_EQ(deviceIcon("GUIDAAAAAA.kxdev").size(), QSize(64, 32)); // the vendor's, fitted to 64 x 64
    EXPECT_EQ(deviceIcon("GUIDBBBBBB.kxdev").size(), QSize(10, 10)); // its own
}

TEST(ZipWriterTest, FailuresLeaveTheTargetAlone)
{
    const QString folder = kxtest::MakeTempFolder("zipfail");
    {
        ZipWriter writer;
        // Once opening has failed the later calls fail too, and the missing folders must not be
        // created along the way.
        EXPECT_FALSE(writer.Open(folder + "/no/such/folder/out.kxzip"));
        EXPECT_FALSE(writer.AddData("a.txt", "x"));
        EXPECT_FALSE(writer.AddFile("b.txt", folder + "/none"));
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(writer.Error().isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/no"));

    const QString target = folder + "/old.kxzip";
    kxtest::WriteFileBytes(target, "PREVIOUS");
    {
        // The writer lives in its own block, so the file is compared after its destructor has run
        // as well.
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(target));
        EXPECT_TRUE(writer.AddData("a.txt", "x"));
        // A file that can't be found is refused at once, and that failure also makes Close() fail,
        // although a.txt was added without trouble.
        EXPECT_FALSE(writer.AddFile("b.txt", folder + "/vanished.bin"));
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(writer.GetState(), ZipWriter::StateCloseFailed);
    }
    EXPECT_EQ(kxtest::ReadFileBytes(target), "PREVIOUS");
    {
        // A file that goes missing before the archive is written.
        kxtest::WriteFileBytes(folder + "/brief.kxart", "BRIEF");
        ZipWriter writer;
        ASSERT_TRUE(writer.Open(target));
        // Adding succeeds because the file still exists. Its removal shows up in Close(), so a
        // file must stay in place until the archive is closed.
        EXPECT_TRUE(writer.AddFile("brief.kxart", folder + "/brief.kxart"));
        QFile::remove(folder + "/brief.kxart");
        EXPECT_FALSE(writer.Close());
        EXPECT_FALSE(writer.Error().isEmpty());
    }
    EXPECT_EQ(kxtest::ReadFileBytes(target), "PREVIOUS");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"old.kxzip"})); // no temporary left
}
