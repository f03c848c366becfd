// The bundle export and import dialogs on real forms under the offscreen platform.
#include "core/base/LaserEvent.h"
#include "core/bundle/BundleFormat.h"
#include "core/bundle/ZipActionModel.h"
#include "core/bundle/ZipReader.h"
#include "core/bundle/ZipWriter.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutLibrary.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "tests/support/LaserEventCounter.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "ui/bundles/BundleExportDialog.h"
#include "ui/bundles/BundleImportDialog.h"
#include "ui/bundles/BundleWidgets.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Holds what the dialogs would have told the user, as "title: text". It is global because the
// handler is a plain function; the rig empties it before each test.
QStringList gNotices;
// Takes the place of the question box. It answers yes every time, so no test waits for a click.
bool Record(const QString &title, const QString &text, bool, bool)
{
    gNotices << title + ": " + text;
    return true;
}

// Climbs three folders up from the test data folder to the bundle fixtures of the core tests;
// cleanPath folds the ".." parts away.
QString PlainFixture()
{
    return QDir::cleanPath(QString::fromUtf8(KX_TEST_DATA_DIR) + "/../../../core/bundle/data/plain.kxzip");
}

// The file is named after its size, such as 200x600.png, so asking for the same size twice in one
// folder overwrites the first file.
QString WriteImage(const QString &folder, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QString path = QStringLiteral("%1/%2x%3.png").arg(folder).arg(w).arg(h);
    image.save(path);
    return path;
}

// Hidden labels are included, since findChildren walks all descendants whether or not they show.
QStringList LabelTexts(QWidget *w)
{
    QStringList texts;
    for (QLabel *l : w->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

// Gives each test fresh settings, one device and one material library, and catches notices and
// laser events. The order of the members matters: prefs is declared before scope because scope is
// built from its address.
struct DialogRig : ::testing::Test
{
    DialogRig() : scope(&prefs)
    {
        // Leftovers such as a vendor.json saved by another test would change what the dialogs
        // show, so both folders are removed first. Only the settings folder is made again.
        QDir(SettingsFolder()).removeRecursively();
        QDir(DocumentsFolder() + "/KerfXpert").removeRecursively();
        QDir().mkpath(SettingsFolder());
        folder = kxtest::MakeTempFolder("dialogs");
        gNotices.clear();
        SetAskYesNoHandler(Record);
        SetLaserEventTarget(&events);
        auto *d = new DeviceProfile;
        d->Name = "GRBL";
        d->ConnectionType = ConnKind_Serial;
        d->DisplayName = "Laser";
        d->GUID = "DEV0000001";
        // The library is saved to disk and its path is given to both the device and the
        // preferences. That shared path is what ties the two rows together in the export list.
        const QString lib = folder + "/Oak.ckx";
        CutLibrary library;
        library.Save(lib);
        d->LastDevLibraryPath = lib;
        prefs.MaterialLibraries << lib;
        prefs.DeviceList << d;
    }
    ~DialogRig() override
    {
        // The event target points at a member of this rig, so it has to be unhooked before the
        // members are destroyed.
        SetLaserEventTarget(nullptr);
        SetAskYesNoHandler(nullptr);
    }
    // Finds the button box by its object name, so the forms must keep the name "buttonBox".
    static void Press(QDialog &dialog, QDialogButtonBox::StandardButton which)
    {
        QTest::mouseClick(dialog.findChild<QDialogButtonBox *>("buttonBox")->button(which), Qt::LeftButton);
    }

    Prefs prefs;
    kxtest::ScopedPrefs scope;
    kxtest::LaserEventCounter events;
    QString folder;
};

} // namespace

TEST_F(DialogRig, SettingsExportWritesTheTickedItems)
{
    BundleExportDialog dialog(nullptr, false);
    const QString path = folder + "/none.kxzip";
    // Answers in place of a file chooser, which could not be operated here.
    dialog.choosePath = [&path] { return path; };
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Export Bundle");
    EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->text(), "Export");
    EXPECT_FALSE(dialog.saVendorInfo->isVisible());
    ZipActionModel &model = dialog.Model();
    ASSERT_EQ(model.rowCount(), 3); // Application, Devices, Material Libraries
    ZipAction *device = model.Root().FindFirst("filename", "DEV0000001.kxdev");
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->Flag("link-checked"));

    // Clearing the library greys the device's note.
    const QModelIndex lib = model.index(0, 0, model.index(2, 0));
    ASSERT_TRUE(model.setData(lib, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_FALSE(device->Flag("link-checked"));

    QTest::mouseClick(dialog.pbSelectNone, Qt::LeftButton);
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ZipReader reader(path);
    // With nothing ticked the export still succeeds. The bundle then holds just the manifest, and
    // its list of items is empty.
    EXPECT_EQ(reader.EntryCount(), 1);
    const QJsonObject manifest = QJsonDocument::fromJson(reader.ReadEntry("KerfXpertSoftware.json", Bundle::kReadLimit)).object();
    EXPECT_TRUE(manifest.value("KerfXpertSoftware").toObject().value("manifest").toArray().isEmpty());
}

TEST_F(DialogRig, ExportFailureKeepsTheDialogOpen)
{
    BundleExportDialog dialog(nullptr, false);
    // The folder in this path is never created, so opening the file for writing has to fail.
    dialog.choosePath = [this] { return folder + "/missing-folder/x.kxzip"; };
    dialog.show();
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices.first().startsWith("Export Bundle: The bundle could not be written."));
}

TEST_F(DialogRig, VendorExportNeedsTheVendorInfo)
{
    BundleExportDialog dialog(nullptr, true);
    QString image;
    // Captures image by reference: each new value assigned below is what the next click on a
    // choose button picks.
    dialog.chooseImage = [&image] { return image; };
    dialog.choosePath = [this] { return folder + "/v.kxvendor"; };
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Export Vendor Bundle");
    const QStringList placeholders = LabelTexts(dialog.wVendorContents);
    for (const char *p : {"<no banner image>", "<no vendor name>", "<no vendor about>", "<no website url>",
                          "<no resources url>", "<no email address>"})
        EXPECT_TRUE(placeholders.contains(p)) << p;
    // With fields still empty the export stops at a notice, and the dialog stays open for the user
    // to fill them in.
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_EQ(gNotices, QStringList({"Vendor Info: Some vendor information fields are still empty"}));
    EXPECT_TRUE(dialog.isVisible());

    QPushButton *edit = nullptr;
    for (QPushButton *b : dialog.fVendorTools->findChildren<QPushButton *>())
        if (b->text() == "Edit Vendor Info")
            edit = b;
    ASSERT_TRUE(edit);
    QTest::mouseClick(edit, Qt::LeftButton);
    // Export is locked while the vendor fields are being edited and is released by saving them, as
    // checked further down.
    EXPECT_FALSE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
    const QList<QLineEdit *> lines = dialog.wVendorContents->findChildren<QLineEdit *>();
    ASSERT_EQ(lines.size(), 4);
    const char *values[] = {"Fenwold", "https://example.org", "https://example.org/help", "help@example.org"};
    // The fields are filled by position, so this relies on the order in which the form creates
    // them. The vendor_name check below confirms the first.
    for (int i = 0; i < 4; ++i)
        lines[i]->setText(values[i]);
    dialog.wVendorContents->findChild<QPlainTextEdit *>()->setPlainText("Two\nlines");
    // The first banner is only 200 wide and is turned down with a label in the form. The second,
    // 2000 x 500, is accepted.
    image = WriteImage(folder, 200, 600);
    QTest::mouseClick(dialog.wVendorContents->findChild<QPushButton *>("pbChooseBanner"), Qt::LeftButton);
    EXPECT_TRUE(LabelTexts(dialog.wVendorContents).contains("Image Too Small"));
    image = WriteImage(folder, 2000, 500);
    QTest::mouseClick(dialog.wVendorContents->findChild<QPushButton *>("pbChooseBanner"), Qt::LeftButton);
    image = WriteImage(folder, 1000, 600);
    QTest::mouseClick(dialog.wVendorContents->findChild<QPushButton *>("pbChooseIcon"), Qt::LeftButton);
    QTest::mouseClick(dialog.fVendorTools->findChild<QPushButton *>("pbSaveVendorInfo"), Qt::LeftButton);
    EXPECT_TRUE(dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled());

    const QJsonObject saved = QJsonDocument::fromJson(kxtest::ReadFileBytes(SettingsFolder() + "/vendor.json")).object();
    EXPECT_EQ(saved.value("vendor_name").toString(), "Fenwold");
    EXPECT_EQ(saved.value("vendor_about").toString(), "Two\nlines");
    // The banner is scaled down in its own 4:1 shape, from 2000 x 500 to 1024 x 256. The icon was
    // 1000 x 600 and comes out as a 512 square.
    EXPECT_EQ(Bundle::ImageFromBase64Png(saved.value("banner_png").toString()).size(), QSize(1024, 256));
    EXPECT_EQ(Bundle::ImageFromBase64Png(saved.value("device_png").toString()).size(), QSize(512, 512));
    EXPECT_TRUE(LabelTexts(dialog.wVendorContents).contains("Fenwold"));
    // The device row shows the new default icon.
    ZipAction *device = dialog.Model().Root().FindFirst("filename", "DEV0000001.kxdev");
    EXPECT_EQ(device->Get("icon-pixmap").value<QImage>().height(), 32);

    // Drops the notice from the first attempt, so that an empty list proves the second one went
    // through quietly.
    gNotices.clear();
    Press(dialog, QDialogButtonBox::Ok);
    EXPECT_TRUE(gNotices.isEmpty()) << qPrintable(gNotices.join('\n'));
    ZipReader reader(folder + "/v.kxvendor");
    // The bundle carries the saved vendor file byte for byte.
    EXPECT_EQ(reader.ReadEntry("vendor.json", Bundle::kReadLimit), kxtest::ReadFileBytes(SettingsFolder() + "/vendor.json"));
}

TEST_F(DialogRig, IconImagesAreMadeSquare)
{
    struct Case { int w, h; QSize expected; };
    // The shorter side sets the square: 300 x 200 gives 200, and 1000 x 600 would give 600 but is
    // limited to 512. A picture that is square already keeps its size, even at 1024. With 100 x
    // 300 the shorter side is under the minimum of 128, so the current image is returned.
    const Case cases[] = {{1000, 600, {512, 512}}, {300, 200, {200, 200}}, {1024, 1024, {1024, 1024}},
                          {200, 900, {200, 200}}, {100, 300, {8, 8}}};
    // Its odd size of 8 makes it plain in the results when the current image was kept.
    const QImage current(8, 8, QImage::Format_RGB32);
    for (const Case &c : cases) {
        QLabel preview;
        const QImage out = LoadIconImage(WriteImage(folder, c.w, c.h), {128, 128}, {512, 512}, current, &preview);
        EXPECT_EQ(out.size(), c.expected) << c.w << "x" << c.h;
    }
}

TEST_F(DialogRig, ImportDialogListsLinksAndSendsOneEvent)
{
    {
        // The inner block matters: the event goes out when the dialog is destroyed, so the count
        // is zero inside the block and one after it.
        BundleImportDialog dialog(PlainFixture(), nullptr);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Bundle Import");
        EXPECT_EQ(dialog.buttonBox->button(QDialogButtonBox::Ok)->text(), "Import");
        EXPECT_TRUE(dialog.saVendorInfo->isVisible());
        EXPECT_TRUE(LabelTexts(dialog.wVendorContents).contains("Fenwold"));
        ZipActionModel &model = dialog.Model();
        ZipAction *device = model.Root().FindFirst("filename", "ABCDEF1234.kxdev");
        ZipAction *wood = model.Root().FindFirst("filename", "Wood.ckx");
        ASSERT_TRUE(device && wood);
        // Looks the row up through its parent's row, so the test does not depend on where the
        // fixture lists the library.
        const QModelIndex woodIndex = model.index(wood->Row(), 0, model.index(wood->parent->Row(), 0));
        model.setData(woodIndex, Qt::Unchecked, Qt::CheckStateRole);
        EXPECT_FALSE(device->Flag("link-checked"));
        QTest::mouseClick(dialog.pbSelectAll, Qt::LeftButton);
        EXPECT_TRUE(device->Flag("link-checked"));
        // Select All has ticked the library again. It is unticked once more so that the device is
        // imported without the library it refers to.
        model.setData(woodIndex, Qt::Unchecked, Qt::CheckStateRole);
        Press(dialog, QDialogButtonBox::Ok);
        EXPECT_TRUE(dialog.Result().prefsImported);
        EXPECT_TRUE(events.codes.isEmpty()); // only once the dialog goes
    }
    // One event covers the whole import, even though a device arrived along with the preferences.
    EXPECT_EQ(events.codes, QList<int>({LE_PrefsReplaced}));
    // The rig's own device stays at index 0, and the imported one is added behind it.
    ASSERT_EQ(prefs.DeviceList.size(), 2);
    EXPECT_TRUE(prefs.DeviceList.at(1)->LastDevLibraryPath.isEmpty()); // its library was not imported
    EXPECT_TRUE(gNotices.isEmpty()) << qPrintable(gNotices.join('\n'));

    // Done rows stay as they are under "None"; a cancelled dialog imports nothing.
    events.codes.clear();
    {
        BundleImportDialog dialog(PlainFixture(), nullptr);
        ZipAction *hotkeys = dialog.Model().Root().FindFirst("filename", "hotkeys.json");
        // The same bundle opened a second time: this row is already finished, so Select None must
        // leave its tick alone.
        ASSERT_EQ(hotkeys->Text("status"), "done");
        QTest::mouseClick(dialog.pbSelectNone, Qt::LeftButton);
        EXPECT_TRUE(hotkeys->Flag("checked"));
        dialog.reject();
    }
    EXPECT_TRUE(events.codes.isEmpty());
}

TEST_F(DialogRig, DevicesOnlyBundleSendsTheDeviceEvent)
{
    const QString path = folder + "/device.kxvendor";
    {
        // Builds the smallest bundle for this case by hand: one device file, named after its GUID,
        // and a manifest with a single row that refers to it by that name.
        QJsonObject device{{"Name", "GRBL"}, {"Type", "Serial"}, {"GUID", "NEW0000001"}, {"DisplayName", "New"}};
        QJsonObject row{{"action", "import-device"}, {"name", "New"}, {"filename", "NEW0000001.kxdev"},
                        {"group", "Devices"}, {"size", 10}};
        QJsonObject body{{"guid", "g"}, {"manifest", QJsonArray{row}},
                         {"version", QJsonObject{{"Bundle", "1.0"}, {"KerfXpert", "1.6.03"}}}};
        ZipWriter w;
        ASSERT_TRUE(w.Open(path));
        w.AddData("NEW0000001.kxdev", QJsonDocument(WrapDeviceList(device)).toJson());
        w.AddData("KerfXpertSoftware.json", QJsonDocument(QJsonObject{{"KerfXpertSoftware", body}}).toJson());
        // A zip's directory is written at its end, so the file has to be closed before the dialog
        // can read it.
        ASSERT_TRUE(w.Close());
    }
    {
        BundleImportDialog dialog(path, nullptr);
        // The dialog is never shown, so isVisible would be false for any child. isVisibleTo asks
        // whether the area would appear if the dialog did; without vendor data in the bundle it
        // would not.
        EXPECT_FALSE(dialog.saVendorInfo->isVisibleTo(&dialog));
        dialog.accept();
    }
    // Only devices came in, so the narrower event is sent instead of the one for replaced
    // preferences.
    EXPECT_EQ(events.codes, QList<int>({LE_DeviceListChanged}));
    EXPECT_EQ(prefs.DeviceList.last()->GUID, "NEW0000001");
}

TEST_F(DialogRig, UnreadableBundleIsSaidSo)
{
    kxtest::WriteFileBytes(folder + "/junk.kxzip", "not a zip at all");
    // Reading happens in the constructor: the notice is there without show being called, and the
    // list is left empty.
    BundleImportDialog dialog(folder + "/junk.kxzip", nullptr);
    EXPECT_EQ(dialog.Model().rowCount(), 0);
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices.first().contains("could not be read as a bundle"));
}

TEST(BundleWidgets, VendorLinksOpenOnlyWebAndMail)
{
    EXPECT_TRUE(IsOpenableVendorLink("https://example.org"));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(IsOpenableVendorLink("HTTP://example.org"));
    EXPECT_TRUE(IsOpenableVendorLink("mailto:help@example.org"));
    EXPECT_FALSE(IsOpenableVendorLink("file:///etc/passwd"));
    EXPECT_FALSE(IsOpenableVendorLink("javascript:alert(1)"));
    // A bare mail address has no scheme and is refused; it needs the mailto: in front.
    EXPECT_FALSE(IsOpenableVendorLink("help@example.org"));
}
