// A new user's first start in a fresh home: the device list, "Device Setup Required" and
// its three choices, the Devices button, and the default device after a restart.
#include "core/device/DeviceProfile.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/DialogScript.h"
#include "ui/devices/DevicesDialog.h"
#include "ui/devices/InitialDeviceDialog.h"
#include "ui/dialogs/HelpDialog.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/QDeviceComboBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

QStringList gShown;
bool Notice(const QString &title, const QString &text, bool, bool defaultYes)
{
    gShown << title + QStringLiteral(": ") + text;
    return defaultYes;
}

using namespace dialogscript;

std::unique_ptr<MainWindow> StartWindow(bool dialogs)
{
    auto window = std::make_unique<MainWindow>();
    if (dialogs)
        window->Host().UseDeviceDialogs();
    SetAskYesNoHandler(Notice);
    window->resize(1000, 700);
    window->show();
    return window;
}

QStringList StoredNames()
{
    QStringList names;
    if (const Prefs *prefs = Prefs::Singleton())
        for (const DeviceProfile *d : prefs->DeviceList)
            names << d->DisplayName;
    return names;
}

void SelectRow(DevicesDialog *d, int row)
{
    QListWidget *list = d->lvDevices;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

TEST(FirstRun, OffersTheDeviceListThenSetupRequiredUntilAMachineExists)
{
    FreshHome home;
    gShown.clear();
    QStringList seen;
    DialogScript script({
        On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
        On<DevicesDialog>([&seen](DevicesDialog *d) {
            seen << d->windowTitle() + QStringLiteral(" %1").arg(d->lvDevices->count());
            EXPECT_FALSE(d->pbImportPrefs->isHidden());
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        }),
        On<InitialDeviceDialog>([&seen](InitialDeviceDialog *d) {
            seen << d->windowTitle();
            Press(d->pbGoBack);
        }),
        On<DevicesDialog>([&seen](DevicesDialog *d) {
            seen << d->windowTitle() + QStringLiteral(" again");
            Press(d->buttonBox->button(QDialogButtonBox::Cancel));
        }),
        On<InitialDeviceDialog>([&seen](InitialDeviceDialog *d) {
            seen << d->pbNoDevice->text();
            Press(d->pbNoDevice);
        }),
    });
    std::unique_ptr<MainWindow> window = StartWindow(true);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && App().CurrentDeviceProfile; }));
    EXPECT_EQ(seen, (QStringList{"Devices 0", "Device Setup Required", "Devices again",
                                 "I don't have a device yet\nCreate a dummy machine"}));
    // The placeholder machine, chosen and applied.
    ASSERT_EQ(StoredNames(), QStringList{"No Machine"});
    const DeviceProfile *placeholder = Prefs::Singleton()->DeviceList.first();
    EXPECT_EQ(placeholder->Name, "No Machine");
    EXPECT_EQ(placeholder->ConnectionType, ConnKind_None);
    EXPECT_EQ(App().CurrentDeviceProfile, placeholder);
    EXPECT_EQ(Prefs::Singleton()->Units(), 1);
    QComboBox *devices = window->Form().cbDeviceList;
    EXPECT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->currentText(), "No Machine");
    EXPECT_TRUE(devices->toolTip().isEmpty());
    window.reset();
}

TEST(FirstRun, DevicesButtonEditsTheListAndTheDefaultSurvivesARestart)
{
    FreshHome home;
    gShown.clear();
    const QString exported = home.folder + QStringLiteral("/machine.kxdev");
    DevicesDialog::Hooks().chooseFile = [exported](QWidget *, const QString &, const QString &, const QString &,
                                                   bool) { return exported; };
    {
        DialogScript script({
            On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
            On<DevicesDialog>([](DevicesDialog *d) { Press(d->buttonBox->button(QDialogButtonBox::Ok)); }),
            On<InitialDeviceDialog>([](InitialDeviceDialog *d) { Press(d->pbNoDevice); }),
        });
        std::unique_ptr<MainWindow> window = StartWindow(true);
        ASSERT_TRUE(WaitFor([&] { return script.Done() && App().CurrentDeviceProfile; }));

        // Export the machine, import it back, make the copy the default: OK stores it.
        DialogScript list({On<DevicesDialog>([](DevicesDialog *d) {
            SelectRow(d, 0);
            Press(d->pbExport);
            Press(d->pbImport);
            SelectRow(d, 1);
            Press(d->pbMakeDefault);
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        })});
        Press(window->Form().pbDevices);
        ASSERT_TRUE(WaitFor([&] { return list.Done(); }));
        EXPECT_TRUE(QFileInfo::exists(exported));
        EXPECT_EQ(StoredNames(), (QStringList{"No Machine", "No Machine (1)"}));
        EXPECT_EQ(Prefs::Singleton()->DefaultDevice, 1);
        ASSERT_TRUE(WaitFor([] { return App().CurrentDeviceProfile; }));
        EXPECT_EQ(App().CurrentDeviceProfile, Prefs::Singleton()->DeviceList.at(1));
        EXPECT_EQ(window->Form().cbDeviceList->currentText(), "No Machine (1)");

        // Cancel leaves the stored list as it was.
        DialogScript cancelled({On<DevicesDialog>([](DevicesDialog *d) {
            SelectRow(d, 0);
            Press(d->pbRemove);
            EXPECT_EQ(d->lvDevices->count(), 1);
            Press(d->buttonBox->button(QDialogButtonBox::Cancel));
        })});
        Press(window->Form().pbDevices);
        ASSERT_TRUE(WaitFor([&] { return cancelled.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(StoredNames(), (QStringList{"No Machine", "No Machine (1)"}));
        window.reset();
    }
    DevicesDialog::Hooks() = DevicesDialogHooks();

    // The next start: no prompt, the stored default device chosen and applied.
    std::unique_ptr<MainWindow> window = StartWindow(true);
    QApplication::processEvents();
    EXPECT_EQ(StoredNames(), (QStringList{"No Machine", "No Machine (1)"}));
    EXPECT_EQ(Prefs::Singleton()->DefaultDevice, 1);
    EXPECT_EQ(window->Form().cbDeviceList->currentText(), "No Machine (1)");
    // ... and set up, not only shown in the box.
    ASSERT_TRUE(WaitFor([] { return App().CurrentDeviceProfile; }));
    EXPECT_EQ(App().CurrentDeviceProfile, Prefs::Singleton()->DeviceList.value(1));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.reset();
}

// The tab a Help and Notes dialog opened on, once it is answered.
DialogScript::Step NoteHelpTab(QStringList &tabs)
{
    return On<HelpDialog>([&tabs](HelpDialog *d) {
        tabs << d->Form().tabWidget->currentWidget()->objectName();
        d->accept();
    });
}

TEST(FirstRun, HelpOpensByItselfOnceOnUsageAndLaterOnlyWhenAsked)
{
    FreshHome home;
    gShown.clear();
    QStringList tabs;
    {
        DialogScript script({NoteHelpTab(tabs)});
        std::unique_ptr<MainWindow> window = StartWindow(false);
        ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(tabs, QStringList{"tb_Notes"});
        EXPECT_FALSE(window->Host().PreferencesNotFound());

        // Asked for: the Usage tab as well.
        DialogScript asked({NoteHelpTab(tabs)});
        QTimer::singleShot(0, window->Form().actionHelp_and_Notes, &QAction::trigger);
        ASSERT_TRUE(WaitFor([&] { return asked.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(tabs, (QStringList{"tb_Notes", "tb_Notes"}));
        window.reset();
    }
    // The next start found its preferences: no help.
    std::unique_ptr<MainWindow> window = StartWindow(false);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 300) {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QApplication::processEvents();
    }
    EXPECT_EQ(tabs.size(), 2);
    window.reset();
}

TEST(FirstRun, QuitEndsTheProgramWithCodeZero)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            FreshHome home;
            DialogScript script({
                On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
                On<DevicesDialog>([](DevicesDialog *d) { Press(d->buttonBox->button(QDialogButtonBox::Ok)); }),
                On<InitialDeviceDialog>([](InitialDeviceDialog *d) { Press(d->pbQuit); }),
            });
            std::unique_ptr<MainWindow> window = StartWindow(true);
            WaitFor([] { return false; }, 20000);
            ::exit(3); // not reached when Quit ends the program
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
