// A new user's first start in a fresh home: the device list, "Device Setup Required" and
// its three choices, the Devices button, and the default device after a restart.
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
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
#include "ui/devices/USBDeviceFinderWizard.h"
#include "ui/devices/VantorexChooserDialog.h"
#include "CoreGui/laser/UsbDevices.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/FirstRunController.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/mainwindow/PrefsController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Outlives a single test, so a test that wants a clean record clears it before it starts a window.
QStringList gShown;
// Answers a yes/no question with its own default and returns at once. No box opens that a test
// would have to close; the text is kept in gShown as "title: text".
bool Notice(const QString &title, const QString &text, bool, bool defaultYes)
{
    gShown << title + QStringLiteral(": ") + text;
    return defaultYes;
}

using namespace dialogscript;

// Creates and shows the main window; the caller owns it. The device dialogs must be chosen before
// show(), because the start-up dialogs follow from it. With dialogs false, a test's script needs
// to deal with the help only. Any DialogScript for the start has to exist before this call.
std::unique_ptr<MainWindow> StartWindow(bool dialogs)
{
    auto window = std::make_unique<MainWindow>();
    if (dialogs)
        window->Host().FirstRun().UseDeviceDialogs();
    SetAskYesNoHandler(Notice);
    window->resize(1000, 700);
    window->show();
    return window;
}

// An empty result means either that no device is stored or that there are no preferences at all;
// the two are not told apart.
QStringList StoredNames()
{
    QStringList names;
    if (const Prefs *prefs = Prefs::Singleton())
        for (const DeviceProfile *d : prefs->DeviceList)
            names << d->DisplayName;
    return names;
}

// The Laser dock's shown buttons that read Home.
int HomeButtonsShown(MainWindow &window)
{
    // isVisibleTo(dock) asks whether a button would show if the dock did, so the count does not
    // depend on the dock itself being on screen. Each comparison adds 0 or 1.
    QDockWidget *dock = window.Form().dwLaser;
    int shown = 0;
    for (const QPushButton *b : dock->findChildren<QPushButton *>())
        shown += b->text() == QLatin1String("Home") && b->isVisibleTo(dock);
    return shown;
}

// Selects by a real mouse click, so the dialog reacts as it would to a user. visualItemRect() is
// in viewport coordinates, hence the click goes to the viewport. The row must exist, because
// item() returns null for one that does not.
void SelectRow(DevicesDialog *d, int row)
{
    QListWidget *list = d->lvDevices;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

// Walks the loop between the two dialogs: OK on an empty list leads to the prompt, Go Back returns
// to the list, Cancel leads to the prompt again, and only the dummy machine ends it. The entries
// in seen prove that order.
TEST(FirstRun, OffersTheDeviceListThenSetupRequiredUntilAMachineExists)
{
    FreshHome home;
    gShown.clear();
    QStringList seen;
    // The script is set up before the window, since its dialogs open during the start. Two steps
    // for the same dialog class let the second visit get a different answer from the first.
    DialogScript script({
        On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
        On<DevicesDialog>([&seen](DevicesDialog *d) {
            // Title and row count together: an empty list gives "Devices 0".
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
    // Both conditions are needed: a finished script only says that the last dialog was answered,
    // while the device may be applied afterwards. ASSERT stops the test here, so nothing below
    // works with a missing profile.
    ASSERT_TRUE(WaitFor([&] { return script.Done() && App().CurrentDeviceProfile; }));
    EXPECT_EQ(seen, (QStringList{"Devices 0", "Device Setup Required", "Devices again",
                                 "I don't have a device yet\nCreate a dummy machine"}));
    // The placeholder machine, chosen and applied.
    ASSERT_EQ(StoredNames(), QStringList{"No Machine"});
    // first() needs a list that is not empty, which the ASSERT on the stored names has just
    // established.
    const DeviceProfile *placeholder = Prefs::Singleton()->DeviceList.first();
    EXPECT_EQ(placeholder->Name, "No Machine");
    EXPECT_EQ(placeholder->ConnectionType, ConnKind_None);
    // Compares pointers: the current profile is the very object in the preferences' list, not an
    // equal copy.
    EXPECT_EQ(App().CurrentDeviceProfile, placeholder);
    EXPECT_EQ(Prefs::Singleton()->Units(), 1);
    QComboBox *devices = window->Form().cbDeviceList;
    EXPECT_EQ(devices->count(), 1);
    EXPECT_EQ(devices->currentText(), "No Machine");
    EXPECT_TRUE(devices->toolTip().isEmpty());
    window.reset();
}

// Two starts share one home. The inner block is the first run and changes the list; the code after
// it starts again and checks what was kept.
TEST(FirstRun, DevicesButtonEditsTheListAndTheDefaultSurvivesARestart)
{
    FreshHome home;
    gShown.clear();
    const QString exported = home.folder + QStringLiteral("/machine.kxdev");
    // Replaces the file chooser for both Export and Import, so the file just written is the one
    // read back. The path is captured by value, and the hook stays in place until it is reset
    // below.
    DevicesDialog::Hooks().chooseFile = [exported](QWidget *, const QString &, const QString &, const QString &,
                                                   bool) { return exported; };
    {
        // The shortest way to a stored machine: OK on the empty list brings the prompt, and its
        // third choice creates "No Machine".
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
            // Row 1 exists only after the import. The copy's name clashes with row 0, "No
            // Machine", so it is listed as "No Machine (1)".
            SelectRow(d, 1);
            Press(d->pbMakeDefault);
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        })});
        // The script is already waiting when the button is pressed, so the dialog gets its answers
        // even if it opens before Press returns.
        Press(window->Form().pbDevices);
        ASSERT_TRUE(WaitFor([&] { return list.Done(); }));
        EXPECT_TRUE(QFileInfo::exists(exported));
        EXPECT_EQ(StoredNames(), (QStringList{"No Machine", "No Machine (1)"}));
        EXPECT_EQ(Prefs::Singleton()->DefaultDevice, 1);
        ASSERT_TRUE(WaitFor([] { return App().CurrentDeviceProfile; }));
        // The default is an index into DeviceList: 1 stands for the imported copy, which must now
        // also be the device in use.
        EXPECT_EQ(App().CurrentDeviceProfile, Prefs::Singleton()->DeviceList.at(1));
        EXPECT_EQ(window->Form().cbDeviceList->currentText(), "No Machine (1)");

        // Cancel leaves the stored list as it was.
        DialogScript cancelled({On<DevicesDialog>([](DevicesDialog *d) {
            SelectRow(d, 0);
            Press(d->pbRemove);
            // Shows that the removal took effect inside the dialog, from 2 rows to 1. Without this
            // check, the unchanged stored list below could also mean that Remove did nothing.
            EXPECT_EQ(d->lvDevices->count(), 1);
            Press(d->buttonBox->button(QDialogButtonBox::Cancel));
        })});
        Press(window->Form().pbDevices);
        // The step can be done while its dialog is still closing, so the wait also asks that no
        // modal widget is left.
        ASSERT_TRUE(WaitFor([&] { return cancelled.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(StoredNames(), (QStringList{"No Machine", "No Machine (1)"}));
        // Ends the first run while its scripts are still alive; left to the end of the block, the
        // window would go after list and cancelled. The home is declared outside, so its files
        // remain for the next start.
        window.reset();
    }
    // The hooks are shared by all device dialogs, so the file chooser of this test is taken out
    // before the second start.
    DevicesDialog::Hooks() = DevicesDialogHooks();

    // The next start: no prompt, the stored default device chosen and applied.
    std::unique_ptr<MainWindow> window = StartWindow(true);
    // No script is alive for this start, so nothing would answer a prompt; it would stay open and
    // be found by the check for a modal widget.
    QApplication::processEvents();
    EXPECT_EQ(StoredNames(), (QStringList{"No Machine", "No Machine (1)"}));
    EXPECT_EQ(Prefs::Singleton()->DefaultDevice, 1);
    EXPECT_EQ(window->Form().cbDeviceList->currentText(), "No Machine (1)");
    // ... and set up, not only shown in the box.
    ASSERT_TRUE(WaitFor([] { return App().CurrentDeviceProfile; }));
    // value(1) gives null for a list that is too short, where at(1) must not be called, so a lost
    // device shows up as a failed comparison.
    EXPECT_EQ(App().CurrentDeviceProfile, Prefs::Singleton()->DeviceList.value(1));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.reset();
}

// Escape and the close button on "Device Setup Required" leave the user in the program
// without a device; neither the prompt nor the device list comes back in that run.
TEST(FirstRun, ClosingSetupRequiredLeavesTheProgramRunningWithoutADevice)
{
    // Each way takes a plain QDialog, and its name goes into the failure messages to tell the
    // rounds apart.
    const struct
    {
        const char *name;
        std::function<void(QDialog *)> leave;
    } ways[] = {
        {"Escape", [](QDialog *d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"close button", [](QDialog *d) { d->close(); }},
    };
    // Each round has its own home, counters, script and window, so the second way meets a first
    // start again and not the leftovers of the first.
    for (const auto &way : ways) {
        FreshHome home;
        int lists = 0, prompts = 0;
        auto leave = way.leave;
        DialogScript script({
            On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
            On<DevicesDialog>([&lists](DevicesDialog *d) {
                ++lists;
                QTest::keyClick(d, Qt::Key_Escape);
            }),
            On<InitialDeviceDialog>([&prompts, leave](InitialDeviceDialog *d) {
                ++prompts;
                leave(d);
            }),
        });
        // Anything shown after the script's two steps is counted, and closed.
        int further = 0;
        QTimer extra;
        // Until the script is done and the prompt was seen, an open dialog belongs to the script
        // and is left alone. After that each modal widget found is counted, and rejected so that
        // it can't block the rest of the round. The timer is declared after the script and the
        // counters it refers to, so it is destroyed before them.
        QObject::connect(&extra, &QTimer::timeout, [&] {
            if (!script.Done() || prompts == 0)
                return;
            if (QWidget *modal = QApplication::activeModalWidget()) {
                ++further;
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
            }
        });
        extra.start(20);
        std::unique_ptr<MainWindow> window = StartWindow(true);
        ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); })) << way.name;
        // The condition is never met, so this simply waits out its time with events running. A
        // prompt that came back late would be caught by the timer in this span.
        WaitFor([] { return false; }, 1000);
        EXPECT_EQ(lists, 1) << way.name;
        EXPECT_EQ(prompts, 1) << way.name;
        EXPECT_EQ(further, 0) << way.name;
        EXPECT_TRUE(window->isVisible()) << way.name;
        EXPECT_TRUE(StoredNames().isEmpty()) << way.name;
        EXPECT_EQ(App().CurrentDeviceProfile, nullptr) << way.name;
        // Without a device: one Home, and no way out of an alarm there is not.
        EXPECT_EQ(HomeButtonsShown(*window), 1) << way.name;
        EXPECT_FALSE(window->Form().pbUnlockAlarm->isVisibleTo(window->Form().dwLaser)) << way.name;
        EXPECT_FALSE(window->Form().pbHomeAlarm->isVisibleTo(window->Form().dwLaser)) << way.name;
        // The Devices button still opens the list.
        extra.stop();
        // The timer had to stop first: with the script done and prompts at 1, it would count the
        // list opened here as a further dialog and reject it.
        DialogScript again({On<DevicesDialog>([&lists](DevicesDialog *d) {
            ++lists;
            Press(d->buttonBox->button(QDialogButtonBox::Cancel));
        })});
        Press(window->Form().pbDevices);
        EXPECT_TRUE(WaitFor([&] { return again.Done() && !QApplication::activeModalWidget(); })) << way.name;
        // One list from the start and one from the button.
        EXPECT_EQ(lists, 2) << way.name;
        window.reset();
    }
}

// A file named on the command line at a first start is open under the help and the device list,
// and stays open whatever the first-run prompt does; the prompt comes once, and no other
// window than the main one is left.
TEST(FirstRun, FileFromTheCommandLineOpensAtTheFirstStart)
{
    FreshHome home;
    const QString svg = home.folder + QStringLiteral("/start.svg");
    {
        // The inner block closes the file, so its content is fully written before the window opens
        // it.
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The page is 80 by 60 mm with a viewBox of the same numbers, so one unit is one
        // millimetre. The path is a closed triangle that lies within the page.
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"80mm\" height=\"60mm\" viewBox=\"0 0 80 60\">"
                "<path d=\"M10 10 L60 10 L60 50 Z\" fill=\"none\" stroke=\"#ff0000\"/></svg>");
    }
    // -1 means that the dialog never came or that there was no project then, which keeps both
    // cases apart from a project with 0 shapes.
    int shapesWhileListed = -1, shapesUnderHelp = -1, prompts = 0, lists = 0;
    DialogScript script({
        On<HelpDialog>([&](HelpDialog *d) {
            shapesUnderHelp = CurrentProject() ? CurrentProject()->ShapeCount() : -1;
            d->accept();
        }),
        On<DevicesDialog>([&](DevicesDialog *d) {
            ++lists;
            shapesWhileListed = CurrentProject() ? CurrentProject()->ShapeCount() : -1;
            Press(d->buttonBox->button(QDialogButtonBox::Cancel));
        }),
        On<InitialDeviceDialog>([&prompts](InitialDeviceDialog *d) {
            ++prompts;
            QTest::keyClick(d, Qt::Key_Escape);
        }),
    });
    int further = 0;
    QTimer extra;
    // Counts and rejects dialogs that come after the script, under the same conditions as in the
    // test above.
    QObject::connect(&extra, &QTimer::timeout, [&] {
        if (!script.Done() || prompts == 0)
            return;
        if (QWidget *modal = QApplication::activeModalWidget()) {
            ++further;
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        }
    });
    extra.start(20);
    // Does the steps of StartWindow by hand, because OpenAtStart has to come between the
    // construction of the window and show().
    auto window = std::make_unique<MainWindow>();
    window->Host().FirstRun().UseDeviceDialogs();
    window->Host().OpenAtStart(svg);
    SetAskYesNoHandler(Notice);
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    WaitFor([] { return false; }, 1000);
    EXPECT_GT(shapesUnderHelp, 0);
    EXPECT_GT(shapesWhileListed, 0);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(further, 0);
    ASSERT_TRUE(CurrentProject());
    // The same number as under the device list: closing the prompt neither emptied the project nor
    // loaded the file a second time.
    EXPECT_EQ(CurrentProject()->ShapeCount(), shapesWhileListed);
    QStringList shown;
    // Qt keeps hidden top-level widgets too, so only visible ones are listed. The exact comparison
    // fails for a dialog left open as well as for a second main window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w->metaObject()->className();
    EXPECT_EQ(shown, QStringList{"MainWindow"});
    window.reset();
}

// The tab a Help and Notes dialog opened on, once it is answered.
DialogScript::Step NoteHelpTab(QStringList &tabs)
{
    // Reads the tab before accept(), while the dialog is still open. The caller's list is captured
    // by reference and must outlive the step.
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
        // The device dialogs are off for this start, so the help is the only step.
        DialogScript script({NoteHelpTab(tabs)});
        std::unique_ptr<MainWindow> window = StartWindow(false);
        ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(tabs, QStringList{"tb_Notes"});
        EXPECT_FALSE(window->Host().Preferences().PreferencesNotFound());

        // Asked for: the Usage tab as well.
        DialogScript asked({NoteHelpTab(tabs)});
        // Triggered from the event loop, not called directly, so the test goes on to WaitFor even
        // if the help opens as a modal dialog and keeps the trigger from returning.
        QTimer::singleShot(0, window->Form().actionHelp_and_Notes, &QAction::trigger);
        ASSERT_TRUE(WaitFor([&] { return asked.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(tabs, (QStringList{"tb_Notes", "tb_Notes"}));
        window.reset();
    }
    // The next start found its preferences: no help.
    std::unique_ptr<MainWindow> window = StartWindow(false);
    QElapsedTimer t;
    t.start();
    // Absence can't be waited for, so the check is repeated for 300 ms while events run; help
    // opening at any moment in that time would be noticed.
    while (t.elapsed() < 300) {
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QApplication::processEvents();
    }
    EXPECT_EQ(tabs.size(), 2);
    window.reset();
}

// The USB bus holds the devices the test plugs in.
struct PluggedUsb : UsbDeviceSource
{
    explicit PluggedUsb(QVector<UsbDeviceRecord> list) : list(std::move(list)) {}
    // Reports the whole list whatever filter is asked for, replaces what the caller's vector held,
    // and returns true for success.
    bool List(QVector<UsbDeviceRecord> &devices, bool, const QVector<quint32> &) override
    {
        devices = list;
        return true;
    }
    QVector<UsbDeviceRecord> list;
};

// Puts one device on the bus for as long as the object lives. The destructor takes it off again
// even when an ASSERT leaves the test early. Declare it before the window, so that the device is
// there at the start and outlasts the window.
struct UsbScope
{
    explicit UsbScope(quint16 vendor, quint16 product, const QString &port = QString())
    {
        UsbDeviceRecord r;
        r.vendorId = vendor;
        r.productId = product;
        r.serialPort = port;
        r.location = QStringLiteral("1-2");
        // The shared pointer hands the source over, so it does not depend on a local of this
        // constructor.
        SetUsbDeviceSource(std::make_shared<PluggedUsb>(QVector<UsbDeviceRecord>{r}));
    }
    ~UsbScope() { SetUsbDeviceSource(nullptr); }
};

TEST(FirstRun, APluggedInVantorexGetsTheQuickSetupAndItsModelBecomesTheDevice)
{
    FreshHome home;
    UsbScope usb(0x1FC9, 0x81D9, QStringLiteral("/dev/ttyACM7"));
    QString title;
    DialogScript script({On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
                         On<VantorexChooserDialog>([&title](VantorexChooserDialog *d) {
                             title = d->windowTitle();
                             Press(d->pbVantorexA4);
                         })});
    // A port that is not on this machine is asked about.
    DialogScript portQuestion({On<QInputDialog>([](QInputDialog *d) { d->reject(); })});
    // portQuestion is a script of its own and its Done() is not waited for, so the test passes
    // whether or not the port question comes.
    std::unique_ptr<MainWindow> window = StartWindow(true);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && App().CurrentDeviceProfile; }));
    EXPECT_EQ(title, QStringLiteral("Vantorex Quick Setup"));
    ASSERT_EQ(StoredNames(), QStringList{"Vantorex 1 A4"});
    EXPECT_EQ(App().CurrentDeviceProfile->Name, QStringLiteral("Vantorex 1 A4"));
    QString port;
    // The port has come from the third argument of UsbScope, through the record's serialPort, into
    // the profile of the chosen model.
    EXPECT_TRUE(App().CurrentDeviceProfile->GetString("CommPort", port));
    EXPECT_EQ(port, QStringLiteral("/dev/ttyACM7")) << "the board's own port";
    EXPECT_EQ(window->Form().cbDeviceList->currentText(), QStringLiteral("Vantorex 1 A4"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "no device list after the quick set-up";
    window.reset();
}

TEST(FirstRun, DecliningTheQuickSetupLeadsToTheDeviceListAndItIsNotAskedAgain)
{
    FreshHome home;
    // No port is given, so the record's serialPort stays empty.
    UsbScope usb(0x1D50, 0x6015);
    QStringList seen;
    DialogScript script({
        On<HelpDialog>([](HelpDialog *d) { d->accept(); }),
        On<VantorexChooserDialog>([&seen](VantorexChooserDialog *d) {
            seen << d->windowTitle();
            Press(d->buttonBox->button(QDialogButtonBox::Cancel));
        }),
        On<DevicesDialog>([&seen](DevicesDialog *d) {
            seen << d->windowTitle();
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        }),
        On<InitialDeviceDialog>([&seen](InitialDeviceDialog *d) {
            seen << d->windowTitle();
            Press(d->pbGoBack);
        }),
        On<DevicesDialog>([&seen](DevicesDialog *d) {
            seen << d->windowTitle();
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        }),
        On<InitialDeviceDialog>([](InitialDeviceDialog *d) { Press(d->pbNoDevice); }),
    });
    std::unique_ptr<MainWindow> window = StartWindow(true);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && App().CurrentDeviceProfile; }));
    // The quick setup stands once, at the front: going back from the prompt leads to the list and
    // not to it. The last prompt opens as well but is not recorded, hence four entries.
    EXPECT_EQ(seen, (QStringList{"Vantorex Quick Setup", "Devices", "Device Setup Required", "Devices"}));
    EXPECT_EQ(StoredNames(), QStringList{"No Machine"});
    window.reset();
}

TEST(FirstRun, LaserToolsOpensTheUsbDeviceFinder)
{
    FreshHome home;
    UsbScope usb(0x1A86, 0x7523);
    DialogScript help({On<HelpDialog>([](HelpDialog *d) { d->accept(); })});
    std::unique_ptr<MainWindow> window = StartWindow(false);
    // The help of the first start has to be answered first, so that it does not lie over the
    // finder.
    ASSERT_TRUE(WaitFor([&] { return help.Done(); }));
    QAction *finder = nullptr;
    // Searches by object name, which does not change with the visible text; the text is checked
    // separately.
    for (QAction *a : window->Form().menuLaser_Tools->actions())
        if (a->objectName() == QLatin1String("usbDeviceFinder"))
            finder = a;
    // ASSERT and not EXPECT, because finder is dereferenced from here on.
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->text(), QStringLiteral("Identify USB Device..."));
    QString title;
    DialogScript script({On<USBDeviceFinderWizard>([&title](USBDeviceFinderWizard *w) {
        title = w->windowTitle();
        w->reject();
    })});
    // The script rejects the wizard as soon as it gets it, so trigger() can be called directly
    // here.
    finder->trigger();
    ASSERT_TRUE(WaitFor([&] { return script.Done(); }));
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    window.reset();
}

TEST(FirstRun, QuitEndsTheProgramWithCodeZero)
{
    // The threadsafe style starts the test program anew for the child process instead of only
    // forking, which matters when threads may already be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in the child process, with its own home and window. Quit must end that
    // process with code 0; if it has not done so when the long wait is over, the exit code 3 makes
    // the test fail.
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
