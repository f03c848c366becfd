// The backup browser on real files in a temporary folder, driven with QtTest.
#include "core/device/DeviceProfile.h"
#include "core/prefs/BackupHandler.h"
#include "core/prefs/Prefs.h"
#include "tests/support/TestSupport.h"
#include "ui/settings/BackupBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs the backup browser modally on files written for the test and drives it with mouse clicks
// and menu entries. RunWhileShown queues a callback and enters exec(); the callback checks the
// shown dialog and closes it, and exec() then returns its result code. The helpers find the Load
// button, click list rows and build the size text expected in a row. The clipboard is shared with
// the whole application, so a test that relies on its content sets it first.
QPushButton *LoadButton(BackupBrowser &b)
{
    for (QAbstractButton *button : b.Form().buttonBox->buttons())
        if (button->text() == QStringLiteral("Load"))
            return qobject_cast<QPushButton *>(button);
    return nullptr;
}

// Runs the browser modally; act sees it shown and closes it.
int RunWhileShown(BackupBrowser &b, const std::function<void()> &act)
{
    // A zero timer fires once the event loop runs, and that loop starts inside exec(), so act
    // finds the dialog already shown. act has to close the dialog, or exec() won't return.
    QTimer::singleShot(0, &b, act);
    return b.exec();
}

// visualItemRect is in the viewport's coordinates and the viewport receives the mouse events, so
// the click goes there and not to the list itself.
void ClickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Uses the default locale with two decimals and units of 1024, so 1536 bytes read "1.50 KiB" in an
// English locale.
QString SizeText(const QString &path)
{
    return QLocale().formattedDataSize(QFileInfo(path).size(), 2, QLocale::DataSizeIecFormat);
}

TEST(BackupBrowser, ListsTimestampedBackupsShowsTheNewestAndLoadsTheChoice)
{
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("backups"));
    // The newest backup is written to disk first and the older one after it, so the order expected
    // below follows the time in the names, not the time of writing.
    const QString newest = folder + QStringLiteral("/20240305_140709.kxprefs");
    const QString broken = folder + QStringLiteral("/20240301_080000.kxprefs");
    {
        // This object is gone before the browser is built, so the device names shown later come
        // from the saved file.
        Prefs prefs;
        for (const char *name : {"Shop Diode", "Big CO2"}) {
            auto *device = new DeviceProfile;
            device->DisplayName = QString::fromLatin1(name);
            device->Name = QStringLiteral("GRBL");
            device->ConnectionType = ConnKind_Serial;
            prefs.DeviceList.push_back(device);
        }
        ASSERT_TRUE(prefs.Save(newest));
    }
    // The name is a proper timestamp, so the file is listed although its content can't be read as
    // preferences.
    kxtest::WriteFileBytes(broken, "not json");
    // Neither this file nor the next may be listed: this one has the extension but no timestamp,
    // the other a timestamp but the wrong extension.
    kxtest::WriteFileBytes(folder + QStringLiteral("/notes.kxprefs"), "{}");
    kxtest::WriteFileBytes(folder + QStringLiteral("/20240310_000000.txt"), "{}");

    PrefsBackupHandler handler(folder);
    BackupBrowser browser(&handler);
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Load Preferences Backup"));
    QListWidget *list = browser.Form().lstBackups;
    QTextBrowser *details = browser.Form().txtBackupDetails;
    // The rows run from oldest to newest. ASSERT stops the test here, because item() returns null
    // for a row that doesn't exist.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("%1 (%2)").arg(BackupTimestampName(QFileInfo(broken)), SizeText(broken)));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("%1 (%2)").arg(BackupTimestampName(QFileInfo(newest)), SizeText(newest)));
    // Nothing is selected until the dialog is shown.
    EXPECT_TRUE(browser.SelectedPath().isEmpty());

    const int result = RunWhileShown(browser, [&] {
        // Shown: the newest is current and described without a click.
        EXPECT_EQ(list->currentRow(), 1);
        EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("Devices:")));
        EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("Shop Diode (GRBL)")));
        EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("Big CO2 (GRBL)")));
        EXPECT_EQ(browser.SelectedPath(), newest);

        // A backup that is not a preferences file has only its time and no devices.
        ClickRow(list, 0);
        EXPECT_EQ(browser.SelectedPath(), broken);
        EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("Backup Created:")));
        EXPECT_TRUE(details->toPlainText().contains(QStringLiteral("No configured devices found.")));
        // The entries are triggered directly, without opening the menu, which would wait for input
        // in a loop of its own.
        const QList<QAction *> entries = browser.ContextMenu()->actions();
        ASSERT_EQ(entries.size(), 2);
        EXPECT_EQ(entries[0]->text(), QStringLiteral("Copy Backup Path"));
        entries[0]->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), broken);
        // The second entry copies the file's raw content, which works for a file that isn't JSON
        // too.
        entries[1]->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("not json"));

        // The broken backup was selected last, so the newest is chosen again before Load ends the
        // dialog.
        ClickRow(list, 1);
        QTest::mouseClick(LoadButton(browser), Qt::LeftButton);
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The path can still be read after the dialog has closed, which is how a caller gets the
    // choice.
    EXPECT_EQ(browser.SelectedPath(), newest);
}

TEST(BackupBrowser, AnEmptyFolderSaysSoAndLoadReturnsNoPath)
{
    // The subfolder is never created, so this covers a missing folder as well as one without
    // backups.
    PrefsBackupHandler handler(kxtest::MakeTempFolder(QStringLiteral("nobackups")) + QStringLiteral("/missing"));
    BackupBrowser browser(&handler);
    EXPECT_EQ(browser.Form().lstBackups->count(), 0);
    EXPECT_TRUE(browser.Form().txtBackupDetails->toPlainText().contains(QStringLiteral("No valid backups found.")));
    // A marker text: with no backup selected, the menu entries must leave the clipboard as it was.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    const int result = RunWhileShown(browser, [&] {
        for (QAction *entry : browser.ContextMenu()->actions())
            entry->trigger();
        QTest::mouseClick(LoadButton(browser), Qt::LeftButton);
    });
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    // Load accepts even with nothing to load, so a caller must check for an empty path as well as
    // the result.
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(browser.SelectedPath().isEmpty());

    // Cancel rejects.
    BackupBrowser again(&handler);
    EXPECT_EQ(RunWhileShown(again, [&] { again.reject(); }), QDialog::Rejected);
}

} // namespace
