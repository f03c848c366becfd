// Preferences the window acts on: the monitor's sleep from the desktop, new fonts, the
// language of imported or restored preferences, and what the Preferences dialog's OK applies.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/platform/FontDatabaseRefresh.h"
#include "core/platform/MonitorPower.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "laser/VendorGCodeProtocols.h"
#include "laser/dsp/DspProtocols.h"
#include "tests/support/widgets/NextModalDialog.h"
#include "tests/ui/mainwindow/DeviceTypeRig.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/LanguageController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ServicesController.h"
#include "ui/mainwindow/SettingsController.h"
#include "ui/settings/BackupBrowser.h"
#include "ui/settings/SettingsDialog.h"
#include "ui/settings/SettingsForm.h"
#include "ui/mainwindow/LayerController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QToolBar>

namespace {

bool WaitUntil(const std::function<bool()> &done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A session bus of the test's own, named by DBUS_SESSION_BUS_ADDRESS while it lives.
struct PrivateBus
{
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty())
            return;
        process.start(daemon, {"--session", "--nofork", "--print-address=1"});
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            return;
        address = process.readLine().trimmed();
        saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    ~PrivateBus()
    {
        if (address.isEmpty())
            return;
        QDBusConnection::disconnectFromBus("screensaver-test");
        if (saved.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
        process.kill();
        process.waitForFinished(2000);
    }
    // What a desktop's screen saver announces when the screen blanks or comes back.
    void ScreenSaverActive(bool active)
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(address), "screensaver-test");
        QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/ScreenSaver",
                                                         "org.freedesktop.ScreenSaver", "ActiveChanged");
        signal << active;
        bus.send(signal);
    }
    QProcess process;
    QByteArray address, saved;
};

TEST(AppliedPreferences, StartIsIgnoredWhileTheDesktopSaysTheMonitorSleeps)
{
    // The bus library reads the session bus's address once, at a program's first use of any
    // bus (an earlier test's window asks the system bus for the network's state): the check
    // runs in a copy of this program of its own, which starts its bus before it uses one.
    if (qEnvironmentVariableIsEmpty("KX_SCREENSAVER_CHILD")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KX_SCREENSAVER_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=AppliedPreferences.StartIsIgnoredWhileTheDesktopSaysTheMonitorSleeps")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(120000)) << "the copy did not end";
        const QByteArray out = child.readAll();
        if (out.contains("[  SKIPPED ]"))
            GTEST_SKIP() << "dbus-daemon is not available";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << out.constData();
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.constData();
        return;
    }
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not available";
    WindowRig rig;
    rig.prefs.IgnoreStartIfMonitorOff = true;
    MonitorPower &monitor = rig.window->Host().Job().Monitor();
    // Start as its button and the Space key run it (the button is disabled without a device).
    const auto start = [&] { rig.window->Host().Job().on_pbStart_clicked(); };
    EXPECT_FALSE(monitor.Asleep());

    bus.ScreenSaverActive(true);
    ASSERT_TRUE(WaitUntil([&] { return monitor.Asleep(); }));
    gNotices.clear();
    start();
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString(); // the press was ignored

    bus.ScreenSaverActive(false);
    ASSERT_TRUE(WaitUntil([&] { return !monitor.Asleep(); }));
    start();
    ASSERT_FALSE(gNotices.isEmpty()); // no device: Start says so
    EXPECT_TRUE(gNotices.first().startsWith("No device selected")) << gNotices.first().toStdString();

    // The preference off: a sleeping monitor changes nothing.
    rig.prefs.IgnoreStartIfMonitorOff = false;
    monitor.DisplayStateChanged(MonitorPower::DisplayDimmed);
    EXPECT_TRUE(monitor.Asleep());
    gNotices.clear();
    start();
    EXPECT_FALSE(gNotices.isEmpty());
}

TEST(AppliedPreferences, AFontInstalledWhileTheWindowIsOpenRefreshesTheFontLists)
{
    const QString home = kxtest::MakeTempFolder("datahome");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.toLocal8Bit());
    {
        WindowRig rig;
        FontFolderWatcher &watcher = rig.window->Host().Services().FontFolders();
        // The user's font folder does not exist yet: its parent is watched for it.
        EXPECT_TRUE(watcher.WatchedFolders().contains(home)) << watcher.WatchedFolders().join(' ').toStdString();
        QSignalSpy refreshed(&watcher, &FontFolderWatcher::fontsRefreshed);
        QSignalSpy listsChanged(qApp, &QGuiApplication::fontDatabaseChanged);
        ASSERT_TRUE(QDir().mkpath(home + "/fonts"));
        QFile font(":/res/fonts/GarbageFont.ttf");
        ASSERT_TRUE(font.open(QIODevice::ReadOnly));
        kxtest::WriteFileBytes(home + "/fonts/Installed.ttf", font.readAll());
        EXPECT_TRUE(WaitUntil([&] { return refreshed.count() > 0; }, 15000));
        EXPECT_GE(listsChanged.count(), 1);
    }
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
}

TEST(AppliedPreferences, ImportedOrRestoredPreferencesSpeakTheirLanguageAtOnce)
{
    WindowRig rig;
    const QString folder = kxtest::MakeTempFolder(QStringLiteral("languages"));
    QFile::copy(kxtest::FixturePath(KX_TEST_DATA_DIR, QStringLiteral("KerfXpert_de.qm")),
                folder + QStringLiteral("/KerfXpert_de.qm"));
    MainWindow &w = *rig.window;
    w.Host().Translations().SetLanguagesFolder(folder);
    // Restoring writes the settings folder's preferences; the next tests get them back.
    const QString prefsFile = SettingsFolder() + QStringLiteral("/prefs.ini");
    const bool hadPrefs = QFileInfo::exists(prefsFile);
    const QByteArray prefsBefore = kxtest::ReadFileBytes(prefsFile);
    Prefs other;
    other.Language = QStringLiteral("de");
    other.ShowPaletteLabels = false; // the palette buttons are drawn again without their numbers
    QAction *firstSlot = nullptr;
    for (QAction *a : w.Form().tbCutPalette->actions())
        if (!a->isSeparator() && !firstSlot)
            firstSlot = a;
    ASSERT_NE(firstSlot, nullptr);
    const struct
    {
        const char *how;
        std::function<void()> run;
    } cases[] = {
        {"File > Import Prefs",
         [&] {
             const QString exported = rig.folder + QStringLiteral("/german.kxprefs");
             ASSERT_TRUE(other.Save(exported));
             rig.chosen = exported;
             w.Host().Settings().ImportPreferences(false);
         }},
        {"Load Prefs Backup",
         [&] {
             // Newer than any other backup, so the browser shows it first.
             const QString backup = PrefsBackupFolder() + QStringLiteral("/20991231_235958.kxprefs");
             ASSERT_TRUE(other.Save(backup));
             kxtest::OnNextModalDialog<BackupBrowser>([](BackupBrowser *b) {
                 for (QAbstractButton *button : b->Form().buttonBox->buttons())
                     if (button->text() == QStringLiteral("Load"))
                         QTest::mouseClick(button, Qt::LeftButton);
             });
             w.Form().actionLoad_Prefs_Backup->trigger();
             QFile::remove(backup);
         }},
    };
    for (const auto &c : cases) {
        w.Host().Translations().LoadLanguage(QStringLiteral("en"));
        ASSERT_TRUE(WaitUntil([&] { return w.Form().action_New->text() == QLatin1String("&New"); }));
        rig.prefs.ShowPaletteLabels = true;
        w.Host().Layers().UpdatePaletteIcons();
        const QImage labelled = firstSlot->icon().pixmap(24, 24).toImage();
        c.run();
        QCoreApplication::processEvents();
        EXPECT_FALSE(rig.prefs.ShowPaletteLabels) << c.how;
        EXPECT_NE(firstSlot->icon().pixmap(24, 24).toImage(), labelled) << c.how;
        EXPECT_EQ(w.Host().Translations().CurrentLanguage(), QStringLiteral("de")) << c.how;
        EXPECT_EQ(w.Form().action_New->text(), QStringLiteral("&Neu")) << c.how;
    }
    w.Host().Translations().LoadLanguage(QStringLiteral("en"));
    QCoreApplication::processEvents();
    if (hadPrefs) {
        QFile f(prefsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(prefsBefore);
    } else {
        QFile::remove(prefsFile);
    }
}

// A device of the type current, without connecting.
struct DeviceRig : DeviceTypeRig
{
    bool Choose(const char *type) { return MakeCurrent(type); }
    // Runs the Preferences dialog, with change applied to its form before OK.
    void Preferences(const std::function<void(Ui_SettingsDialog &)> &change)
    {
        kxtest::OnNextModalDialog<SettingsDialog>([change](SettingsDialog *d) {
            change(d->Form());
            d->Form().buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        window->Form().actionSettingsMenu->trigger();
    }
};

TEST(AppliedPreferences, OkAppliesSimpleModePaletteLabelsAndTheStartFromList)
{
    DeviceRig rig;
    ASSERT_TRUE(rig.Choose("GRBL"));
    Ui_MainWindow &f = rig.window->Form();
    ASSERT_FALSE(f.cbOptimize->isHidden());
    ASSERT_FALSE(f.pbOptimizationSettings->isHidden());

    // Simple mode: the device controls follow, not only the tool bars.
    rig.Preferences([](Ui_SettingsDialog &form) { form.cbSimpleMode->setChecked(true); });
    EXPECT_TRUE(rig.prefs.SimpleMode);
    EXPECT_TRUE(f.cbOptimize->isHidden());
    EXPECT_TRUE(f.pbOptimizationSettings->isHidden());
    rig.Preferences([](Ui_SettingsDialog &form) { form.cbSimpleMode->setChecked(false); });
    EXPECT_FALSE(f.cbOptimize->isHidden());

    // Palette labels: the buttons are drawn again.
    QAction *first = nullptr;
    for (QAction *a : f.tbCutPalette->actions())
        if (!a->isSeparator() && !first)
            first = a;
    ASSERT_NE(first, nullptr);
    const QImage labelled = first->icon().pixmap(24, 24).toImage();
    rig.Preferences([](Ui_SettingsDialog &form) { form.cbShowPaletteLabels->setChecked(false); });
    EXPECT_FALSE(rig.prefs.ShowPaletteLabels);
    EXPECT_NE(first->icon().pixmap(24, 24).toImage(), labelled);

    // The start-from list is filled again.
    f.cbCutOrigin->clear();
    rig.Preferences([](Ui_SettingsDialog &) {});
    EXPECT_GT(f.cbCutOrigin->count(), 0);
}

} // namespace
