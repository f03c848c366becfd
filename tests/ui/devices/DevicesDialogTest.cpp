// The device list dialog on real widgets: what it lists, the row actions, export and
// import, OK and Cancel; the first-run prompt.
#include "CoreGui/laser/ConnectionKinds.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceFile.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "tests/support/LaserEventCounter.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "ui/devices/DevicesDialog.h"
#include "ui/devices/InitialDeviceDialog.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

// Shared by every test in the file, so it is the DialogRig constructor that empties it. A count of
// messages therefore covers the time since the latest rig was built.
QStringList gMessages;
// Stands in for the real question box: it notes the text as "title: text" and answers at once with
// the question's own default, so no test waits for a person.
bool RecordMessage(const QString &title, const QString &text, bool, bool defaultYes)
{
    gMessages << title + QStringLiteral(": ") + text;
    return defaultYes;
}

// The type goes into Name, which is what decides whether the dialog shows a row; the display name
// is free text. The 400 x 300 size is what the summary test reads back as "400mm x 300mm". The
// caller takes the raw pointer, and the tests put it into a stored list.
DeviceProfile *Device(const char *type, const QString &display, const QString &guid, int kind = ConnKind_Serial)
{
    auto *d = new DeviceProfile;
    d->Name = QString::fromLatin1(type);
    d->ConnectionType = kind;
    d->DisplayName = display;
    d->GUID = guid;
    d->Width = 400;
    d->Height = 300;
    return d;
}

// A stored list of three, the dialog's hooks answered by the test, messages recorded.
struct DialogRig
{
    // Handlers and hooks are process-wide, so they are installed before a dialog exists and taken
    // down again in the destructor. The list is in neither name nor type order, which lets a test
    // tell sorting from no change, and index 1 makes "Big" the default, shown as "*Big".
    DialogRig()
    {
        RegisterConnectionKinds();
        gMessages.clear();
        SetAskYesNoHandler(RecordMessage);
        SetLaserEventTarget(&events);
        prefs.DeviceList = {Device("GRBL", "Bench", "id0000000a"), Device("Ruida", "Big", "id0000000b"),
                            Device("Marlin", "Alpha", "id0000000c")};
        prefs.DefaultDevice = 1;
        DevicesDialogHooks &hooks = DevicesDialog::Hooks();
        // Start from blank hooks, then fill in two. The others stay unset, which the tests for
        // unavailable wizards and preference import rely on.
        hooks = DevicesDialogHooks();
        hooks.chooseFile = [this](QWidget *, const QString &title, const QString &, const QString &, bool save) {
            fileQuestions << title + (save ? QStringLiteral(" (save)") : QString());
            return chosenFile;
        };
        hooks.newDevice = [this](QWidget *, const NewDeviceRequest &request, DeviceProfile &result) {
            requests << request;
            // The name is copied during the call, so a test can check it later without following
            // the request's profile pointer. A request without a profile adds a null string, which
            // keeps this list in step with requests.
            offered << (request.profile ? request.profile->DisplayName : QString());
            if (!wizard)
                return false;
            // Start the result as a copy of the offered profile, as a wizard opened on it would. A
            // test's wizard function then changes just the fields it cares about, and the rest,
            // such as the GUID, carry over.
            if (request.profile)
                result = *request.profile;
            wizard(result);
            return true;
        };
    }
    // The dialog goes first, while its hooks and the preferences are still there. The hooks
    // capture this rig and the event target points at its member, so both must be cleared before
    // the rig is gone.
    ~DialogRig()
    {
        dialog.reset();
        DevicesDialog::Hooks() = DevicesDialogHooks();
        SetLaserEventTarget(nullptr);
        SetAskYesNoHandler(nullptr);
    }
    // Opening again destroys the previous dialog, so a reference from an earlier call dangles; the
    // tests go through rig.dialog after a second Open. The dialog is shown because the clicks need
    // laid-out widgets.
    DevicesDialog &Open()
    {
        dialog = std::make_unique<DevicesDialog>();
        dialog->show();
        return *dialog;
    }
    // Takes the first line of the item text: "*Big\nRuida | DSP" gives "*Big". The star of the
    // default device is kept, so comparing rows checks the default mark too.
    QStringList Rows() const
    {
        QStringList rows;
        for (int i = 0; i < dialog->lvDevices->count(); ++i)
            rows << dialog->lvDevices->item(i)->text().section(QLatin1Char('\n'), 0, 0);
        return rows;
    }
    // Names in the preferences, not in the dialog. Comparing this with Rows() shows whether a
    // change has been stored yet.
    QStringList Stored() const
    {
        QStringList names;
        for (const DeviceProfile *d : prefs.DeviceList)
            names << d->DisplayName;
        return names;
    }
    // A real click in the middle of the item, so the dialog's own selection handling runs. The row
    // is a widget row, which can differ from the index in Devices() when a device of unknown type
    // has no row.
    void Select(int row)
    {
        QListWidget *list = dialog->lvDevices;
        const QRect rect = list->visualItemRect(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // A disabled button ignores the click, so the tests select a row before pressing Edit, Remove,
    // Make Default or Export.
    void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Ok() { Click(dialog->buttonBox->button(QDialogButtonBox::Ok)); }
    void Cancel() { Click(dialog->buttonBox->button(QDialogButtonBox::Cancel)); }

    Prefs prefs;
    // Declared after prefs, so it is built on a finished object and is gone before that object is
    // destroyed.
    kxtest::ScopedPrefs prefsScope{&prefs};
    kxtest::LaserEventCounter events;
    std::unique_ptr<DevicesDialog> dialog;
    // The path the file hook returns for both saving and loading. Export followed by Import
    // therefore uses the same file unless a test changes it in between.
    QString chosenFile;
    QStringList fileQuestions;
    QVector<NewDeviceRequest> requests;
    QStringList offered;
    std::function<void(DeviceProfile &)> wizard; // null: the wizard is cancelled
    QString folder = kxtest::MakeTempFolder("devices");
};

TEST(DevicesDialog, ListsCopiesWithTheDefaultMarkedAndSummarisesTheSelection)
{
    DialogRig rig;
    rig.prefs.DeviceList.append(Device("Nonexistent Type", "Ghost", "id0000000d"));
    DevicesDialog &d = rig.Open();
    EXPECT_EQ(d.windowTitle(), "Devices");
    EXPECT_EQ(rig.Rows(), (QStringList{"Bench", "*Big", "Alpha"})); // no row for an unknown type
    EXPECT_EQ(d.lvDevices->item(1)->text(), "*Big\nRuida | DSP");
    // The unknown device has no row but is still held, so the dialog has four devices for three
    // rows and does not silently lose one.
    EXPECT_EQ(d.Devices().size(), 4);
    EXPECT_NE(d.Devices().first(), rig.prefs.DeviceList.first()); // copies
    for (QPushButton *b : {d.pbEdit, d.pbMakeDefault, d.pbRemove, d.pbExport})
        EXPECT_FALSE(b->isEnabled());
    // isHidden() asks about the button itself. It is hidden here because devices are already
    // stored; the tests with an empty list see it shown.
    EXPECT_TRUE(d.pbImportPrefs->isHidden());

    // The open dialog holds copies, so these changes to the stored profile need the second Open()
    // below to become visible.
    rig.prefs.DeviceList[1]->ConnectionType = ConnKind_TCP_R;
    rig.prefs.DeviceList[1]->Info = QStringLiteral("10.0.0.7");
    rig.prefs.DeviceList[1]->MirrorY = true;
    rig.Open();
    rig.Select(1);
    EXPECT_TRUE(rig.dialog->pbEdit->isEnabled());
    EXPECT_EQ(rig.dialog->lblSummary->text(), "Ruida - KerfXpert Bridge : 10.0.0.7");
    // MirrorY is what turns "front" into "rear"; the unmirrored device below reads "front left".
    EXPECT_EQ(rig.dialog->lblSummary2->text(), "400mm x 300mm, origin at rear left");
    rig.Select(0);
    EXPECT_EQ(rig.dialog->lblSummary->text(), "GRBL - Serial/USB");
    EXPECT_EQ(rig.dialog->lblSummary2->text(), "400mm x 300mm, origin at front left, home on startup");
}

TEST(DevicesDialog, OkReplacesTheStoredListAndCancelLeavesIt)
{
    {
        DialogRig rig;
        DevicesDialog &d = rig.Open();
        rig.Select(0);
        rig.Click(d.pbRemove);
        EXPECT_EQ(rig.Rows(), (QStringList{"*Big", "Alpha"}));
        // With "Bench" removed, row 1 is now "Alpha", no longer "Big".
        rig.Select(1);
        rig.Click(d.pbMakeDefault);
        EXPECT_EQ(rig.Rows(), (QStringList{"Big", "*Alpha"}));
        rig.Cancel();
        EXPECT_EQ(rig.Stored(), (QStringList{"Bench", "Big", "Alpha"}));
        EXPECT_EQ(rig.prefs.DefaultDevice, 1);
        EXPECT_TRUE(rig.events.codes.isEmpty());
    }
    {
        DialogRig rig;
        // Make a stored profile the current device, then remove its copy in the dialog. After OK
        // the stored profiles have been replaced, so the current device must not go on pointing at
        // the old one.
        PrefsAppLink::SetCurrentDevice(rig.prefs.DeviceList[0]);
        DevicesDialog &d = rig.Open();
        rig.Select(0);
        rig.Click(d.pbRemove);
        rig.Select(1);
        rig.Click(d.pbMakeDefault);
        rig.Ok();
        EXPECT_EQ(rig.Stored(), (QStringList{"Big", "Alpha"}));
        // The same number as before but another device: index 1 was "Big" in the list of three and
        // is "Alpha" in the list of two. The index is worked out from the chosen device, not
        // carried over.
        EXPECT_EQ(rig.prefs.DefaultDevice, 1);
        EXPECT_EQ(PrefsAppLink::CurrentDevice(), nullptr);
        // The comparison covers order as well as content: the change of device is announced before
        // the change of list, once each.
        EXPECT_EQ(rig.events.codes, (QList<int>{LE_DeviceOrUnitsChanged, LE_DeviceListChanged}));
        // After OK the dialog no longer holds any profiles, although the dialog object itself
        // still exists in the rig.
        EXPECT_TRUE(d.Devices().isEmpty());
    }
    {
        // Removing the default leaves none chosen here; the stored index stays in range.
        DialogRig rig;
        DevicesDialog &d = rig.Open();
        rig.Select(1);
        rig.Click(d.pbRemove);
        // Row 1 is "Alpha" now that "Big" is gone, so "Bench" is what remains.
        rig.Select(1);
        rig.Click(d.pbRemove);
        EXPECT_EQ(d.DefaultDevice(), nullptr);
        rig.Ok();
        EXPECT_EQ(rig.Stored(), QStringList{"Bench"});
        EXPECT_EQ(rig.prefs.DefaultDevice, 0);
    }
}

TEST(DevicesDialog, EditTakesTheWizardsResultInPlace)
{
    DialogRig rig;
    DevicesDialog &d = rig.Open();
    rig.Select(1);
    rig.wizard = [](DeviceProfile &p) { p.DisplayName = QStringLiteral("Big Ruida"); };
    rig.Click(d.pbEdit);
    ASSERT_EQ(rig.requests.size(), 1);
    EXPECT_EQ(rig.offered.first(), "Big");
    // An existing device keeps its own origin; the request for a new device sets this flag to
    // true.
    EXPECT_FALSE(rig.requests.first().modelDefaultOrigin);
    EXPECT_EQ(rig.Rows(), (QStringList{"Bench", "*Big Ruida", "Alpha"}));
    EXPECT_EQ(rig.Stored().at(1), "Big"); // not stored before OK

    // A cancelled edit changes nothing; a double click edits too.
    rig.wizard = nullptr;
    // The wizard is null now, so the hook reports a cancel. It still records what it was offered,
    // and that is how the double click is proved to have reached the editor.
    rig.Select(0);
    QListWidget *list = d.lvDevices;
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(rig.offered.last(), "Bench");
    EXPECT_EQ(rig.Rows(), (QStringList{"Bench", "*Big Ruida", "Alpha"}));
    rig.Ok();
    EXPECT_EQ(rig.Stored(), (QStringList{"Bench", "Big Ruida", "Alpha"}));
    // The edit changed the name but not the identity or the place in the list, so the default
    // index still means the same device.
    EXPECT_EQ(rig.prefs.DeviceList[1]->GUID, "id0000000b");
    EXPECT_EQ(rig.prefs.DefaultDevice, 1);
}

TEST(DevicesDialog, DuplicateOffersTheCopyToTheWizardAndAddsIt)
{
    DialogRig rig;
    DevicesDialog &d = rig.Open();
    rig.Select(0);
    // An empty function accepts the copy as offered, whereas null would mean cancelled.
    rig.wizard = [](DeviceProfile &) {};
    d.actionDuplicate->trigger();
    ASSERT_EQ(rig.requests.size(), 1);
    EXPECT_EQ(rig.offered.first(), "Bench (Duplicate)");
    EXPECT_TRUE(rig.requests.first().skipGalvoPage);
    EXPECT_FALSE(rig.requests.first().modelDefaultOrigin);
    EXPECT_EQ(rig.Rows(), (QStringList{"Bench", "*Big", "Alpha", "Bench (Duplicate)"}));
    // The duplicate has the GUID of its source. An imported device differs: it gets a new one.
    EXPECT_EQ(d.Devices().last()->GUID, "id0000000a");

    rig.wizard = nullptr;
    rig.Select(0);
    d.actionDuplicate->trigger();
    // Still the three stored devices and the first duplicate; the cancelled one was not added.
    EXPECT_EQ(d.Devices().size(), 4);
}

TEST(DevicesDialog, OrderingAndMovingRowsReorderTheStoredList)
{
    DialogRig rig;
    // These two give the sorts something to decide: "big" differs from "Big" in case alone, and
    // the second "Alpha" equals the first in name but not in type or GUID.
    rig.prefs.DeviceList.append(Device("GRBL", "big", "id0000000e"));
    rig.prefs.DeviceList.append(Device("GRBL", "Alpha", "id0000000f"));
    DevicesDialog &d = rig.Open();
    d.actionOrderByName->trigger();
    // Stable, case-sensitive: lower case after all upper case, equal names keep their order.
    EXPECT_EQ(rig.Rows(), (QStringList{"Alpha", "Alpha", "Bench", "*Big", "big"}));
    EXPECT_EQ(d.Devices()[0]->GUID, "id0000000c");
    EXPECT_EQ(d.Devices()[1]->GUID, "id0000000f");
    d.actionOrderByType->trigger();
    // Sorted by type from the name order above: the GRBL devices "Alpha", "Bench" and "big" keep
    // their order, then comes Marlin "Alpha", then Ruida "Big".
    EXPECT_EQ(rig.Rows(), (QStringList{"Alpha", "Bench", "big", "Alpha", "*Big"}));

    // A row dragged to the top: the model moves it, the list follows.
    QAbstractItemModel *model = d.lvDevices->model();
    // Row 4 goes in front of row 0. Moving it through the model gives the dialog the same signal a
    // drag would, without simulating the mouse.
    ASSERT_TRUE(model->moveRow(QModelIndex(), 4, QModelIndex(), 0));
    EXPECT_EQ(rig.Rows().first(), "*Big");
    EXPECT_EQ(d.Devices().first()->DisplayName, "Big");
    rig.Ok();
    EXPECT_EQ(rig.Stored(), (QStringList{"Big", "Alpha", "Bench", "big", "Alpha"}));
    // The default follows its device: "Big" went from index 1 to 3 by name, to 4 by type and to 0
    // by the move.
    EXPECT_EQ(rig.prefs.DefaultDevice, 0);
}

TEST(DevicesDialog, ExportAndImportBack)
{
    DialogRig rig;
    DevicesDialog &d = rig.Open();
    rig.Select(1);
    rig.chosenFile = rig.folder + QStringLiteral("/big.kxdev");
    rig.Click(d.pbExport);
    EXPECT_EQ(rig.fileQuestions, QStringList{"Save Device Profile (save)"});
    // Stop here if nothing was written, since the import below reads this file.
    ASSERT_FALSE(kxtest::ReadFileBytes(rig.chosenFile).isEmpty());

    // An edit made before the import stays.
    rig.Select(0);
    rig.wizard = [](DeviceProfile &p) { p.Width = 555; };
    rig.Click(d.pbEdit);
    rig.Click(d.pbImport);
    EXPECT_EQ(rig.fileQuestions.last(), "Load Device Profile");
    // The file holds "Big", which is already listed, so the import adds it under a free name
    // instead of replacing the existing device.
    EXPECT_EQ(rig.Rows(), (QStringList{"Bench", "*Big", "Alpha", "Big (1)"}));
    EXPECT_EQ(d.Devices().first()->Width, 555.0f);
    // The file was exported from the device with this GUID. The import must not bring it in a
    // second time.
    EXPECT_NE(d.Devices().last()->GUID, "id0000000b");
    EXPECT_TRUE(gMessages.isEmpty()) << gMessages.join('\n').toStdString();
    rig.Ok();
    EXPECT_EQ(rig.Stored(), (QStringList{"Bench", "Big", "Alpha", "Big (1)"}));
    EXPECT_EQ(rig.prefs.DeviceList.first()->Width, 555.0f);

    // A failed export says so.
    rig.Open();
    rig.Select(0);
    // The new path treats the exported file as a folder, so it cannot be created and the export
    // has to fail.
    rig.chosenFile = rig.chosenFile + QStringLiteral("/inside.kxdev");
    rig.Click(rig.dialog->pbExport);
    ASSERT_EQ(gMessages.size(), 1);
    EXPECT_TRUE(gMessages.first().startsWith("Save Device Profile: The device profile could not be saved"));
}

TEST(DevicesDialog, ABadDeviceFileIsRefusedAndChangesNothing)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        // Used by the cases that give no text of their own. The entries differ in how the file is
        // broken: not JSON, wrong shape, empty list or unknown connection type.
        const char *says = "Load Device Profile: No device could be read";
    } cases[] = {
        {"empty", ""},
        {"not json", "{\"DeviceList\": [ {\"Name\": "},
        {"no list", "{\"Devices\": []}"},
        {"list is a string", "{\"DeviceList\": \"GRBL\"}"},
        {"empty list", "{\"DeviceList\": []}"},
        {"unknown kind", "{\"DeviceList\": [{\"Name\": \"GRBL\", \"Type\": \"Telepathy\"}]}"},
        {"array root", "[{\"Name\": \"GRBL\", \"Type\": \"Serial\"}]"},
        // Values the settings dialog would not take are named.
        {"absurd values",
         "{\"DeviceList\": [{\"Name\": \"GRBL\", \"DisplayName\": \"Wide\", \"Type\": \"Serial\", \"Width\": 1e308, "
         "\"Height\": -5, \"Settings\": {\"BaudRate\": -9600}}]}",
         "Load Device Profile: The device \"Wide\" was not imported: Width 3.402823e+38 is outside 10 to 15000; "
         "Height -5 is outside 10 to 15000; BaudRate -9600 is outside 9600 to 2000000."},
    };
    for (const auto &c : cases) {
        // A new rig for each case empties the messages, so exactly one message is expected each
        // time.
        DialogRig rig;
        DevicesDialog &d = rig.Open();
        rig.chosenFile = rig.folder + QStringLiteral("/bad.kxdev");
        kxtest::WriteFileBytes(rig.chosenFile, c.bytes);
        rig.Click(d.pbImport);
        EXPECT_EQ(rig.Rows(), (QStringList{"Bench", "*Big", "Alpha"})) << c.name;
        EXPECT_EQ(rig.Stored(), (QStringList{"Bench", "Big", "Alpha"})) << c.name;
        // An assertion, because the next check reads the first message and needs one to exist.
        ASSERT_EQ(gMessages.size(), 1) << c.name;
        // In the last case 1e308 does not fit a float and is reported as the largest float,
        // 3.402823e+38. Every value out of range is named in the one message, not just the first.
        EXPECT_TRUE(gMessages.first().startsWith(QLatin1String(c.says))) << c.name << ": " << gMessages.first().toStdString();
    }
    DialogRig rig;
    rig.Open();
    // This file is never written, so the import meets a path that does not exist: one message, and
    // the list stays at three.
    rig.chosenFile = rig.folder + QStringLiteral("/missing.kxdev");
    rig.Click(rig.dialog->pbImport);
    EXPECT_EQ(gMessages.size(), 1);
    EXPECT_EQ(rig.prefs.DeviceList.size(), 3);
}

TEST(DevicesDialog, IconsAreCheckedPaddedSquareAndRemoved)
{
    DialogRig rig;
    // Both limits are inclusive: 128 and 1024 pass, 127 and 1025 do not. Width and height are
    // tried separately, so checking one side alone would fail a case.
    const struct
    {
        int w, h;
        const char *message; // null: accepted
    } cases[] = {
        {128, 128, nullptr},
        {1024, 1024, nullptr},
        {127, 200, "Icon size must be at least 128x128 pixels."},
        {200, 127, "Icon size must be at least 128x128 pixels."},
        {1025, 300, "Icon size must be smaller than 1024x1024 pixels."},
        {300, 1025, "Icon size must be smaller than 1024x1024 pixels."},
    };
    for (const auto &c : cases) {
        DeviceProfile p;
        QImage image(c.w, c.h, QImage::Format_ARGB32);
        image.fill(Qt::red);
        const QString path = rig.folder + QStringLiteral("/icon_%1x%2.png").arg(c.w).arg(c.h);
        ASSERT_TRUE(image.save(path));
        QString message;
        EXPECT_EQ(SetDeviceIconFromFile(p, path, message), c.message == nullptr) << c.w << "x" << c.h;
        QString stored;
        // A refused icon must leave no entry behind, so the setting exists exactly when the call
        // succeeded.
        EXPECT_EQ(p.GetString("DeviceIcon", stored), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(message, QString::fromLatin1(c.message));
        }
    }

    // 256 x 128 becomes 256 x 256 with the picture in rows 64 to 191.
    QImage wide(256, 128, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    const QString widePath = rig.folder + QStringLiteral("/wide.png");
    ASSERT_TRUE(wide.save(widePath));
    DevicesDialog &d = rig.Open();
    rig.Select(0);
    rig.chosenFile = widePath;
    d.actionSetIcon->trigger();
    EXPECT_EQ(rig.fileQuestions.last(), "Load Icon");
    QString text;
    ASSERT_TRUE(d.Devices().first()->GetString("DeviceIcon", text));
    // The icon is kept in the profile as text, a PNG in base64, so it has to be decoded before its
    // pixels can be checked.
    const QImage square = QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "PNG");
    ASSERT_EQ(square.size(), QSize(256, 256));
    // Padding is (256 - 128) / 2 = 64 rows above and below. Rows 63 and 192 are the nearest
    // padding rows and must be transparent; 64 and 191 are the picture's first and last.
    EXPECT_EQ(qAlpha(square.pixel(100, 63)), 0);
    EXPECT_EQ(square.pixel(100, 64), QColor(Qt::blue).rgba());
    EXPECT_EQ(square.pixel(100, 191), QColor(Qt::blue).rgba());
    EXPECT_EQ(qAlpha(square.pixel(100, 192)), 0);
    // Choosing an icon stores its folder in the preferences, even though the dialog has not been
    // confirmed with OK.
    EXPECT_EQ(rig.prefs.LastImportPath, rig.folder);

    // Not a picture: the message, nothing stored.
    rig.Select(1);
    rig.chosenFile = rig.folder + QStringLiteral("/not.png");
    kxtest::WriteFileBytes(rig.chosenFile, "garbage");
    d.actionSetIcon->trigger();
    EXPECT_EQ(gMessages, QStringList{"Load Icon: Failure loading icon file!"});
    EXPECT_FALSE(d.Devices()[1]->GetString("DeviceIcon", text));

    rig.Select(0);
    d.actionRemoveIcon->trigger();
    EXPECT_FALSE(d.Devices().first()->GetString("DeviceIcon", text));
}

TEST(DevicesDialog, ContextMenuOffersWhatTheRowAllows)
{
    DialogRig rig;
    DevicesDialog &d = rig.Open();
    rig.Select(0);
    QStringList texts;
    // The menu is a popup, not modal: read it from the active popup.
    QTimer::singleShot(50, [&texts] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            for (QAction *a : menu->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menu->close();
        }
    });
    d.on_lvDevices_customContextMenuRequested(QPoint(5, 5));
    // Row 0 has no icon, and the expected list has no entry for removing one.
    EXPECT_EQ(texts, (QStringList{"Duplicate", "Set Icon", "-", "Order by Name", "Order by Type"}));
}

TEST(DevicesDialog, UnsetWizardsSayTheyAreNotAvailableAndF1OpensHelp)
{
    DialogRig rig;
    // The rig has installed its own wizard hook, so it has to be taken out after the rig is built.
    // The discovery hook was never set.
    DevicesDialog::Hooks().newDevice = nullptr;
    QUrl opened;
    DevicesDialog::Hooks().openUrl = [&opened](const QUrl &url) { opened = url; };
    DevicesDialog &d = rig.Open();
    rig.Click(d.pbAddNew);
    rig.Click(d.pbAuto);
    EXPECT_EQ(gMessages, (QStringList{"Devices: The new device wizard is not available.",
                                      "Devices: The device discovery wizard is not available."}));
    EXPECT_EQ(d.Devices().size(), 3);
    QTest::keyClick(&d, Qt::Key_F1);
    EXPECT_TRUE(opened.isValid());
    // F1 must open the help without closing the dialog.
    EXPECT_TRUE(d.isVisible());
}

TEST(DevicesDialog, CreateManuallyAppliesTheTypesDefaults)
{
    DialogRig rig;
    rig.prefs.DeviceList.clear();
    // -1 stands for no default, matching the emptied list.
    rig.prefs.DefaultDevice = -1;
    DevicesDialog &d = rig.Open();
    EXPECT_FALSE(d.pbImportPrefs->isHidden());
    rig.wizard = [](DeviceProfile &p) {
        p.Name = QStringLiteral("GRBL");
        p.ConnectionType = ConnKind_Serial;
        p.DisplayName = QStringLiteral("New One");
    };
    rig.Click(d.pbAddNew);
    ASSERT_EQ(rig.requests.size(), 1);
    EXPECT_EQ(rig.requests.first().profile, nullptr);
    EXPECT_TRUE(rig.requests.first().modelDefaultOrigin);
    ASSERT_EQ(d.Devices().size(), 1);
    float finish = -1;
    // The wizard function above does not set this value, so finding it shows that the dialog
    // filled in the defaults for the chosen type. Its amount is not checked.
    EXPECT_TRUE(d.Devices().first()->GetFloat("UserFinishX", finish));
    // No star: adding the first device does not make it the default in the dialog.
    EXPECT_EQ(rig.Rows(), QStringList{"New One"});
    EXPECT_TRUE(d.lvDevices->selectedItems().isEmpty());
    rig.Ok();
    EXPECT_EQ(rig.Stored(), QStringList{"New One"});
}

TEST(DevicesDialog, ImportPreferencesReloadsTheList)
{
    DialogRig rig;
    rig.prefs.ClearDevices();
    DevicesDialog &d = rig.Open();
    rig.Click(d.pbImportPrefs);
    // The rig leaves this hook unset, so the first click gives a message; the hook is set below
    // for the second.
    EXPECT_EQ(gMessages, QStringList{"Devices: Importing preferences is not available."});
    int imports = 0;
    DevicesDialog::Hooks().importPreferences = [&rig, &imports](QWidget *) {
        ++imports;
        // The hook adds to the stored list, not to the dialog. The row expected below appears
        // because the dialog reads the preferences again after the hook returns.
        rig.prefs.DeviceList.append(Device("GRBL", "From Prefs", "id0000000p"));
    };
    rig.Click(d.pbImportPrefs);
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(rig.Rows(), QStringList{"From Prefs"});
    EXPECT_TRUE(d.pbImportPrefs->isHidden());
}

TEST(InitialDeviceDialog, ShowsAllOfItsMessage)
{
    InitialDeviceDialog dialog;
    dialog.show();
    // Let the pending layout work finish, or the sizes below would be measured too early.
    QApplication::processEvents();
    QLabel *label = dialog.lblMsg;
    // The text wraps, so the height it needs depends on the width it got. A smaller label would
    // cut off the message.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_GE(dialog.width(), 483);
}

TEST(InitialDeviceDialog, EachChoiceEndsWithItsResult)
{
    const struct
    {
        // The object name by which findChild looks up the button, so it must match the name set in
        // the dialog. Null means closing the window instead.
        const char *button;
        int result;
    } cases[] = {{"pbGoBack", 0}, {"pbNoDevice", 1}, {"pbQuit", 2}, {nullptr, InitialDeviceDialog::Dismissed}};
    for (const auto &c : cases) {
        InitialDeviceDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), "Device Setup Required");
        EXPECT_EQ(dialog.pbQuit->text(), "Quit KerfXpert");
        EXPECT_TRUE(dialog.lblMsg->text().contains("KerfXpert requires that you set up at least one machine"));
        EXPECT_EQ(dialog.pbNoDevice->text(), "I don't have a device yet\nCreate a dummy machine");
        // Queued before exec() and run once its event loop starts, since exec() does not return
        // until the dialog ends. That also keeps the captured references valid.
        QTimer::singleShot(0, &dialog, [&dialog, &c] {
            if (c.button)
                QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1String(c.button)), Qt::LeftButton);
            else
                dialog.close(); // the window's close button
        });
        EXPECT_EQ(dialog.exec(), c.result) << (c.button ? c.button : "close");
    }
}

} // namespace
