// The window's preference backups, profiles, new window, profile title and per-device docks.
#include "WindowRig.h"
#include "tests/support/LaunchRecorder.h"
#include "tests/support/widgets/NextModalDialog.h"

#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/platform/Profiles.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/shapes/PathShape.h"
#include "core/state/AppState.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/ProfilesController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/settings/BackupBrowser.h"
#include "ui/settings/ProfileManager.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/mainwindow/ActiveProfileController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/context/WindowFileChoice.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Keeps the list's order and any duplicates, so comparing the result with a list checks count and
// order as well as names.
QStringList DeviceNames(const Prefs &prefs)
{
    QStringList names;
    for (const DeviceProfile *d : prefs.DeviceList)
        names << d->DisplayName;
    return names;
}

// Writes a backup by hand, then tries to load it twice: with a shape in the project, where a
// notice must be all that happens, and with an empty project, where the browser opens and the
// preferences are replaced both in memory and on disk.
TEST(MainWindowProfiles, LoadPrefsBackupRefusesWithAProjectAndRestoresTheChosenBackup)
{
    WindowRig rig;
    MainWindow &w = *rig.window;
    // A backup newer than any other in the folder, so it is the one shown first.
    const QString backup = PrefsBackupFolder() + QStringLiteral("/20991231_235959.kxprefs");
    {
        // These preferences are apart from the window's own and end with the block, so the
        // restored device can reach the window only through the file.
        Prefs saved;
        auto *device = new DeviceProfile;
        device->DisplayName = QStringLiteral("Restored Laser");
        device->Name = QStringLiteral("GRBL");
        device->ConnectionType = ConnKind_Serial;
        saved.DeviceList.push_back(device);
        ASSERT_TRUE(saved.Save(backup));
    }

    // Shapes in the project: refused, the browser never opens.
    ASSERT_TRUE(w.Host().Edits().ImportFile(rig.Write(QStringLiteral("square.svg"), kSquareSvg), Point2(50, 50), true, false));
    // The notices are shared by everything the window does; emptying them here makes the count of
    // one below speak for the menu action alone.
    gNotices.clear();
    w.Form().actionLoad_Prefs_Backup->trigger();
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_EQ(gNotices[0], QStringLiteral("Load Preferences Backup: You may not import preferences with an active "
                                          "project. Please select File > New from the menu and try again."));
    EXPECT_FALSE(DeviceNames(rig.prefs).contains(QStringLiteral("Restored Laser")));

    // An empty project: the browser shows the newest backup and Load restores it.
    rig.answer = WindowFileChoice::AnswerDiscard;
    w.Form().action_New->trigger();
    ASSERT_EQ(rig.Shapes(), 0);
    const QString prefsFile = SettingsFolder() + QStringLiteral("/prefs.ini");
    // Counted after the backup above was written, so growth further down comes from the restore
    // itself.
    const int backupsBefore = QDir(PrefsBackupFolder()).entryList({QStringLiteral("*.kxprefs")}).size();
    QString shown;
    // Has to be set up before the action is triggered: the dialog is modal, so trigger() returns
    // only once this has pressed Load. The path is read before the click because the click ends
    // the dialog.
    kxtest::OnNextModalDialog<BackupBrowser>([&shown](BackupBrowser *b) {
        shown = b->SelectedPath();
        for (QAbstractButton *button : b->Form().buttonBox->buttons())
            if (button->text() == QStringLiteral("Load"))
                QTest::mouseClick(button, Qt::LeftButton);
    });
    w.Form().actionLoad_Prefs_Backup->trigger();
    EXPECT_EQ(shown, backup);
    // Equality with a list of one, not a search in it: the restored devices take the place of the
    // old ones and are not added to them.
    EXPECT_EQ(DeviceNames(rig.prefs), QStringList{QStringLiteral("Restored Laser")});
    EXPECT_TRUE(kxtest::ReadFileBytes(prefsFile).contains("Restored Laser"));
    // The preferences as they were are a backup of their own now.
    EXPECT_GT(QDir(PrefsBackupFolder()).entryList({QStringLiteral("*.kxprefs")}).size(), backupsBefore);
    EXPECT_FALSE(QFileInfo::exists(prefsFile + QStringLiteral(".new")));
    // The name's date puts this file ahead of any other backup, so left behind it would be the one
    // shown first to later tests as well.
    QFile::remove(backup);
}

TEST(MainWindowProfiles, NewWindowAndProfileManagerActions)
{
    WindowRig rig;
    MainWindow &w = *rig.window;
    kxtest::LaunchRecorder launches;
    w.Form().actionNew_Window->trigger();
    // The second window is started with this window's own settings folder, so both work on the
    // same preferences.
    EXPECT_EQ(kxtest::LaunchRecorder::Arguments(), (QStringList{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), SettingsFolder()}));

    // The manager adds a profile; the menu lists it when the dialog has closed.
    QFile::remove(ProfilesFile());
    kxtest::OnNextModalDialog<ProfileManager>([](ProfileManager *d) {
        // The steps follow a user's order: add an entry, type its name, save it, then close with
        // OK. The menu is read after trigger() has returned, when the dialog is gone.
        d->AddButton()->click();
        QTest::keyClicks(d->Form().txtProfileName, QStringLiteral("Garage"));
        QTest::mouseClick(d->Form().pbSaveProfile, Qt::LeftButton);
        QTest::mouseClick(d->Form().buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    w.Form().actionProfile_Manager->trigger();
    QStringList entries;
    for (QAction *a : w.Form().menuProfiles->actions())
        entries << a->text();
    // Default is listed although nothing here added it, and the new profile comes after it.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Profile Manager"), QString(), QStringLiteral("Default"),
                                    QStringLiteral("Garage")}));
    QFile::remove(ProfilesFile());
}

TEST(MainWindowProfiles, TheTitleNamesTheProfileTheWindowRunsOn)
{
    // The key names the profile's folder, while "name" is what the title shows; the two differ
    // here so that one cannot pass for the other.
    kxtest::WriteFileBytes(ProfilesFile(), "{\"shop0001\": {\"name\": \"Shop\", \"icon\": \"profile_2\"}}");
    const QString saved = App().SettingsFolderCache;
    // Set before the window is made, which then finds its profile from the folder it runs on.
    App().SettingsFolderCache = QDir::cleanPath(ProfilesFolder(QStringLiteral("shop0001")));
    {
        WindowRig rig;
        EXPECT_EQ(rig.window->Host().ActiveProfile().ActiveProfileName(), QStringLiteral("Shop"));
        EXPECT_TRUE(rig.window->windowTitle().endsWith(QStringLiteral(" - Shop"))) << rig.window->windowTitle().toStdString();
    }
    // The second window is the counter-check: the file still lists Shop, but the settings folder
    // no longer belongs to it, so no profile name may appear.
    App().SettingsFolderCache = saved;
    {
        WindowRig rig;
        EXPECT_TRUE(rig.window->Host().ActiveProfile().ActiveProfileName().isEmpty());
        EXPECT_FALSE(rig.window->windowTitle().contains(QStringLiteral("Shop")));
    }
    QFile::remove(ProfilesFile());
}

TEST(MainWindowProfiles, EachDeviceKeepsTheDocksItShowed)
{
    WindowRig rig;
    MainWindow &w = *rig.window;
    // Both devices are serial ones. The hook answers the choice of a port with an empty name, so
    // switching never waits for a dialog.
    w.Host().Devices().choosePort = [](const QString &, const QStringList &) { return QString(); };
    for (const char *name : {"Diode", "Fibre"}) {
        auto *device = new DeviceProfile;
        device->DisplayName = QString::fromLatin1(name);
        device->Name = QStringLiteral("GRBL");
        device->ConnectionType = ConnKind_Serial;
        rig.prefs.DeviceList.push_back(device);
    }
    DeviceProfile *diode = rig.prefs.DeviceList[0];
    DeviceProfile *fibre = rig.prefs.DeviceList[1];
    QDeviceComboBox *devices = w.Form().cbDeviceList;
    {
        // Filling the box changes its current index; with its signals on, that would already
        // switch devices before the test begins.
        const QSignalBlocker quiet(devices);
        devices->clear();
        devices->addItem(QStringLiteral("Diode"), 0);
        devices->addItem(QStringLiteral("Fibre"), 1);
    }
    // The index is set quietly and the slot called by hand, so each choice switches exactly once.
    // The box already stands at 0 after filling, so a plain setCurrentIndex(0) would send no
    // signal at all. The events are then run for whatever the switch has posted.
    auto choose = [&](int index) {
        {
            const QSignalBlocker quiet(devices);
            devices->setCurrentIndex(index);
        }
        w.Host().Devices().on_cbDeviceList_currentIndexChanged(index);
        QCoreApplication::processEvents();
    };
    auto *move = w.findChild<MoveLaserWidget *>();
    ASSERT_TRUE(move);
    // Keeps three cases apart: "1", "0" and "missing", so a key stored as false is not taken for
    // one never stored.
    auto stored = [](const DeviceProfile *d, const char *key) {
        bool value = false;
        return d->GetBool(key, value) ? QString::number(value) : QStringLiteral("missing");
    };

    // No device yet: switching stores nothing anywhere.
    choose(0);
    EXPECT_EQ(stored(diode, "DockState_Move"), "missing");
    move->show();
    ASSERT_TRUE(move->isVisible());

    // The diode keeps the move dock open; the fibre, which never had the keys, leaves it as it is.
    choose(1);
    EXPECT_EQ(stored(diode, "DockState_Move"), "1");
    for (const char *key : {"DockState_Console", "DockState_LaserFiles"})
        EXPECT_NE(stored(diode, key), "missing") << key;
    EXPECT_TRUE(move->isVisible());
    move->hide();
    // Switching away is what stores: the hidden dock goes to the fibre as 0, and then the diode's
    // stored 1 opens it again. Going back to the fibre hides it once more.
    choose(0);
    EXPECT_EQ(stored(fibre, "DockState_Move"), "0");
    EXPECT_TRUE(move->isVisible());
    choose(1);
    EXPECT_FALSE(move->isVisible());

    // Closing the window stores what the current device shows.
    move->show();
    rig.answer = WindowFileChoice::AnswerDiscard;
    EXPECT_TRUE(w.close());
    EXPECT_EQ(stored(fibre, "DockState_Move"), "1");
    // The application's pointer outlives this window, and the profile it names belongs to this
    // test's preferences.
    App().CurrentDeviceProfile = nullptr;
}

} // namespace
