// A new user sets up a machine from the main window's Devices button in a fresh home: Add
// runs the new device wizard, Find My Laser finds the G-code emulator on a pseudo-terminal,
// and the device list's Import Preferences; the device chosen then connects and takes jobs.
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/DspScramble.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "jobs/CutPlan.h"
#include "laser/discovery/DeviceDiscovery.h"
#include "laser/dsp/DspProtocols.h"
#include "tests/laser/dsp/DspTestLinks.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "tests/support/widgets/DialogScript.h"
#include "tests/support/emulator/DspEmulatorProcess.h"
#include "tests/support/emulator/GcodeEmulatorProcess.h"
#include "ui/devices/DeviceDiscoveryWizard.h"
#include "ui/devicesettings/DeviceSettingsDialog.h"
#include "ui/devices/DevicesDialog.h"
#include "ui/devices/NewDeviceWizard.h"
#include "ui/dialogs/HelpDialog.h"
#include "ui/layers/CutSettingEdit.h"
#include "ui/layers/LayerListPanel.h"
#include "ui/machine/MoveLaserWidget.h"
#include "core/document/CutSetting.h"
#include "core/shapes/Shape.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/LayerController.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/PreviewController.h"
#include "ui/mainwindow/SettingsController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/widgets/QDynamicComboBox.h"
#include "ui/mainwindow/PrefsController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QInputDialog>
#include <QLabel>
#include <QSerialPortInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

// The view box maps one SVG unit to 1 mm, so the path is a 50 mm square from 10 to 60 mm. It is
// stroked and not filled. An import therefore gives one shape on one layer, wide enough for the
// preview check of more than 1 mm.
const char kSquare[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path d=\"M10 10 L60 10 L60 60 L10 60 Z\" fill=\"none\" stroke=\"#ff0000\"/></svg>";

// Collects each yes/no question as "title: text". StartWindow does not empty it, so questions from
// earlier windows and tests stay in the list until a test clears it. A check meant for one step
// only has to clear it first.
QStringList gTold;
// Stands in for the yes/no dialog: it records the question and gives the default answer at once,
// so no modal box opens for a test to close. StartWindow installs it.
bool Tell(const QString &title, const QString &text, bool, bool defaultYes)
{
    gTold << title + QStringLiteral(": ") + text;
    return defaultYes;
}

using namespace dialogscript;

// Selects what the field holds and deletes it before typing, since the keys would otherwise be
// added to the old text. The text arrives as key events and not through a setter, so input masks,
// validators and change signals act as they do for a user.
void TypeInto(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w, Qt::Key_Delete);
    QTest::keyClicks(w, text);
}

// Clicks the first row that matches and reports whether the click really selected it. False means
// either that no row matched or that the click did not take, so a caller that depends on the
// choice should check it.
bool ClickRow(QListWidget *list, const std::function<bool(QListWidgetItem *)> &match)
{
    for (int i = 0; i < list->count(); ++i)
        if (match(list->item(i))) {
            // The item's rectangle is in viewport coordinates. A row scrolled out of view would
            // have its centre outside the viewport, and the click would miss it.
            list->scrollToItem(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(list->item(i)).center());
            return list->item(i)->isSelected();
        }
    return false;
}

// Presses Next up to the summary, letting the test fill each page first, then Finish.
bool WalkAndFinish(NewDeviceWizard *z, const std::function<void(int)> &onPage)
{
    // The guard bounds the walk when Next is pressed but the wizard refuses to leave the page. In
    // that case onPage runs again for the same page, so a callback must do no harm when repeated.
    // The walk gives up after 12 presses.
    for (int guard = 0; guard < 12 && z->currentId() != NewDeviceWizard::PageSummary; ++guard) {
        onPage(z->currentId());
        QAbstractButton *next = z->button(QWizard::NextButton);
        if (!next->isEnabled() || !next->isVisible())
            break;
        Press(next);
    }
    if (z->currentId() != NewDeviceWizard::PageSummary) {
        // The wizard is modal, so it has to be closed even on failure. Left open, it would keep
        // the window's event loop nested and the test could not go on to report what happened.
        ADD_FAILURE() << "the wizard stopped on page " << z->currentId();
        z->reject();
        return false;
    }
    // Returning true means that Finish was pressed on the summary page. Whether a device was
    // really added is for the caller to check in the stored list.
    Press(z->button(QWizard::FinishButton));
    return true;
}

// Builds and shows a main window the way a program start does, and returns it once a first-run
// help dialog has been dealt with. The caller owns the window. Tests set their port and file hooks
// on it afterwards, because the hooks belong to the window's controllers.
std::unique_ptr<MainWindow> StartWindow()
{
    RegisterConnectionKinds();
    RegisterDspProtocols();
    // The display unit is global and an earlier test may have left it at mm/min. Setting it to 0
    // makes each window start from mm/sec, so a later value of 1 must come from the device.
    SetDisplayUnits(0);
    auto window = std::make_unique<MainWindow>();
    SetAskYesNoHandler(Tell);
    // A start without preferences opens the help first.
    std::unique_ptr<DialogScript> help;
    // The script is made before show() so that it is already waiting when the help opens. A modal
    // dialog would otherwise hold up the processEvents call below with nothing there to accept it.
    if (window->Host().Preferences().PreferencesNotFound())
        help = std::make_unique<DialogScript>(
            QVector<DialogScript::Step>{On<HelpDialog>([](HelpDialog *d) { d->accept(); })});
    window->resize(1000, 700);
    window->show();
    QApplication::processEvents();
    if (help)
        WaitFor([&] { return help->Done() && !QApplication::activeModalWidget(); });
    return window;
}

// The port box lists the emulator's pseudo-terminal, and the user picks it when asked.
void OfferPort(MainWindow &window, const QString &port)
{
    window.Host().Devices().deviceHooks.enumeratePorts = [&window, port] {
        QComboBox *ports = window.Form().cbSerialPort;
        // Clearing and refilling the box changes its current entry. With signals blocked, that
        // refill is not taken for the user choosing a port.
        const QSignalBlocker block(ports);
        ports->clear();
        // The first entry added to an empty box becomes the current one, so the placeholder goes
        // first and the emulator's port is not preselected.
        ports->addItem(QStringLiteral("(Choose)"), QStringLiteral("(Choose)"));
        ports->addItem(port, port);
    };
    window.Host().Devices().choosePort = [port](const QString &, const QStringList &listed) {
        return listed.contains(port) ? port : QString();
    };
}

// Preview and the layer settings editor, as the user reaches them, with the device chosen.
void PreviewAndLayerEditorWork(MainWindow &window, const QString &folder)
{
    const QString svg = folder + QStringLiteral("/square.svg");
    QFile f(svg);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kSquare);
    f.close();
    ASSERT_TRUE(window.Host().Edits().ImportFile(svg, Point2(55, 55), true, false));
    int previews = 0;
    bool hasShape = false;
    // The stub captures local variables by reference, so it is taken away again below before the
    // function can return. It measures the plan it is handed: an empty plan would have no width,
    // while the 50 mm square passes the 1 mm limit easily.
    window.Host().Previews().runPreview = [&](CutPlan &plan, const Point2 &, qint32 *) {
        ++previews;
        hasShape = plan.GetBounds().width > 1.0f;
        return 0;
    };
    window.Form().actionPreview->trigger();
    // Gives queued work time to run while the stub is still in place. The check for exactly one
    // preview then also catches a single trigger that starts two.
    QTest::qWait(50);
    window.Host().Previews().runPreview = nullptr;
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(hasShape);

    // The layer panel knows the device the window set up.
    ASSERT_EQ(window.Host().Layers().Panel()->Device(), App().CurrentProtocol);
    QTreeWidget *layers = window.Form().tvCutSettings;
    ASSERT_GE(layers->topLevelItemCount(), 1);
    Protocol *editedWith = nullptr;
    int edits = 0;
    // Records which device the panel hands to the editor, then returns false without filling the
    // result list, so the layer keeps its settings. Like the preview stub it refers to locals and
    // must be removed before returning.
    window.Host().Layers().Panel()->runEditor = [&](const std::vector<CutSetting *> &, int, Protocol *device,
                                         std::vector<CutSetting> &) {
        ++edits;
        editedWith = device;
        return false;
    };
    // The position is relative to the viewport, which is why the clicks go to the viewport and not
    // to the tree widget itself. A single click comes first, as a user would select the row before
    // opening it.
    const QPoint at = layers->visualItemRect(layers->topLevelItem(0)).center();
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    window.Host().Layers().Panel()->runEditor = nullptr;
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(editedWith, App().CurrentProtocol);
    // The messages are searched as one text that may include questions from before this call. The
    // two refusals looked for are the ones a user would get if the window did not know its device.
    const QString told = gTold.join(QLatin1Char('\n'));
    EXPECT_FALSE(told.contains(QStringLiteral("You cannot change layer settings without a device selected")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("you need to set up and select a device"))) << told.toStdString();
}

// Reads the display names in list order from the preferences in memory, not from the file. It
// gives an empty list when there are no preferences at all, so a comparison fails cleanly instead
// of crashing.
QStringList StoredNames()
{
    QStringList names;
    if (const Prefs *prefs = Prefs::Singleton())
        for (const DeviceProfile *d : prefs->DeviceList)
            names << d->DisplayName;
    return names;
}

// Lists only the ports the test gives; the serial connections are the real ones.
class PortsOnly : public DiscoverySystem
{
public:
    QList<SerialPortCandidate> SerialPorts() override { return ports; }
    QStringList FtdiSerialNumbers() override { return {}; }
    // Returns success with an empty list, which describes a USB scan that worked and found no
    // devices.
    bool UsbDevices(QVector<UsbDeviceRecord> &devices) override
    {
        devices.clear();
        return true;
    }
    QList<SerialPortCandidate> ports;
};

// What the window shows of speeds where the user reads them: the Move dock, the quick Speed
// field under the layer list and the layer's row.
struct SpeedsShown
{
    QString moveUnit, zUnit, quickLabel, row;
    double moveSpeed = 0, quickSpeed = 0, quickMax = 0;
};

// Reads the widgets and not the settings behind them, so a field that was not refreshed after a
// unit change is caught. The row text stays empty while there are no layers. With one, column 3
// holds the speed first, followed by " / " and more.
SpeedsShown ReadSpeeds(MainWindow &window)
{
    SpeedsShown s;
    MoveLaserWidget *move = window.Host().MachineDocks().MovePanel();
    s.moveUnit = move->lbSpeedUnit->text();
    s.zUnit = move->lbZSpeedUnit->text();
    s.moveSpeed = move->sbJogSpeed->value();
    Ui_MainWindow &f = window.Form();
    s.quickLabel = f.lblSpeed->text();
    s.quickSpeed = f.sbSpeed->value();
    s.quickMax = f.sbSpeed->maximum();
    if (f.tvCutSettings->topLevelItemCount() > 0)
        s.row = f.tvCutSettings->topLevelItem(0)->text(3);
    return s;
}

// The speed of the layer the project's first shape is on, in mm/s.
float ShapeLayerSpeed()
{
    return CurrentProject()->LeafShapes(false).front()->cutSetting->Primary().speed;
}

// Types text into a spin box as the user does, Enter last.
void TypeAndEnter(QAbstractSpinBox *box, const QString &text)
{
    TypeInto(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The feed words of the lines the emulator ran from log line `from` on.
QStringList FeedsRun(const kxtest::GcodeEmulatorProcess &emu, int from)
{
    QStringList feeds;
    for (const QString &l : emu.LogLines("L ").mid(from)) {
        const QString text = l.mid(2).section(QLatin1String(" | "), 0, 0);
        const int at = text.indexOf(QLatin1Char('F'));
        if (at >= 0)
            feeds << text.mid(at).section(QLatin1Char(' '), 0, 0);
    }
    return feeds;
}

// Frame clicked: the feeds the controller ran for it.
QStringList FrameFeeds(MainWindow &window, const kxtest::GcodeEmulatorProcess &emu)
{
    // The log only grows, so its length before the click marks where this frame's lines begin.
    const int before = emu.LogLines("L ").size();
    QTest::mouseClick(window.Form().pbFrame, Qt::LeftButton);
    // Waiting for idle alone could succeed before the first line was sent. So at least five new
    // lines must have arrived as well. If the wait runs out, the feeds seen so far are still
    // returned, and callers read the first with value(0), which gives an empty string instead of
    // crashing on an empty list.
    WaitFor([&] { return emu.LogLines("L ").size() > before + 4 && !App().CurrentProtocol->IsBusy(); });
    return FeedsRun(emu, before);
}

// The layer settings editor of the first row, opened by a double click: its speed label and value.
QString EditorSpeed(MainWindow &window)
{
    QString shown;
    // The script has to exist before the double click, because the editor is modal and the code
    // that opens it does not return until the editor closes.
    DialogScript script({On<CutSettingEdit>([&shown](CutSettingEdit *d) {
        auto *label = d->findChild<QLabel *>(QStringLiteral("lblSpeed"));
        auto *box = d->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"));
        if (label && box)
            shown = label->text() + QLatin1Char(' ') + QString::number(box->value(), 'f', 1);
        d->reject();
    })});
    QTreeWidget *layers = window.Form().tvCutSettings;
    const QPoint at = layers->visualItemRect(layers->topLevelItem(0)).center();
    QTest::mouseClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(layers->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // A finished script means only that its last handler ran. The wait also needs every modal
    // widget gone, so the caller does not go on while the editor is still closing.
    WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); });
    return shown;
}

} // namespace

TEST(DeviceSetupEndToEnd, AddGrblOnThePseudoTerminalFromTheDevicesButton)
{
    // Locals are destroyed in reverse order, so the window, declared after the home folder and the
    // emulator, goes before them even when an ASSERT leaves the test early. The explicit reset at
    // the end does the same on the normal path.
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    std::unique_ptr<MainWindow> window = StartWindow();
    OfferPort(*window, emu.port());

    bool finished = false;
    // The steps run in the order in which the dialogs appear. The device list comes twice, first
    // to press Add and again after the wizard has closed over it, and only its OK ends the whole
    // sequence.
    DialogScript script({
        On<DevicesDialog>([](DevicesDialog *d) { Press(d->pbAddNew); }),
        On<NewDeviceWizard>([&finished](NewDeviceWizard *z) {
            QTest::qWait(50); // laid out
            if (!ClickRow(z->lwDevices, [](QListWidgetItem *i) { return i->data(Qt::UserRole) == "GRBL"; })) {
                ADD_FAILURE() << "no GRBL row";
                z->reject();
                return;
            }
            finished = WalkAndFinish(z, [z](int id) {
                if (id == NewDeviceWizard::PageChooseComm)
                    ClickRow(z->lw_Comms, [](QListWidgetItem *i) { return i->text() == "Serial/USB"; });
                if (id == NewDeviceWizard::PageDeviceName) {
                    TypeInto(z->leDevName, QStringLiteral("Garage GRBL"));
                    TypeInto(z->sbSizeX, QStringLiteral("420"));
                    TypeInto(z->sbSizeY, QStringLiteral("310"));
                }
                // The box is pressed only while it is checked. A press toggles, so if this page
                // were visited twice an unconditional one would switch homing back on.
                if (id == NewDeviceWizard::PageOrigin && z->cbAutoHome->isChecked())
                    Press(z->cbAutoHome); // no homing on connect
            });
        }),
        On<DevicesDialog>([](DevicesDialog *d) {
            EXPECT_EQ(d->lvDevices->count(), 1);
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        }),
    });
    Press(window->Form().pbDevices);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(finished);
    ASSERT_EQ(StoredNames(), QStringList{"Garage GRBL"});
    const DeviceProfile *stored = Prefs::Singleton()->DeviceList.first();
    EXPECT_EQ(stored->ConnectionType, int(ConnKind_Serial));
    EXPECT_FLOAT_EQ(stored->Width, 420.0f);

    EXPECT_EQ(window->Form().cbDeviceList->currentText(), "Garage GRBL");
    // This compares pointers: the device in use is the very object in the stored list and not a
    // copy, so later changes to either are seen by both.
    EXPECT_EQ(App().CurrentDeviceProfile, stored);
    // The null test comes first because the protocol may not exist yet while the window is still
    // switching. Everything after this uses the protocol without checking, hence an ASSERT and not
    // an EXPECT.
    ASSERT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsConnected(); }));
    PreviewAndLayerEditorWork(*window, home.folder);
    window.reset();
}

TEST(DeviceSetupEndToEnd, AddRuidaOnTheLoopbackFromTheDevicesButton)
{
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::DspEmulatorProcess emulator(QStringLiteral("ruida"), DspKeys::RuidaCandidates[0],
                                        dsptest::RuidaRegisters(0x6500));
    ASSERT_TRUE(emulator.Ready());
    std::unique_ptr<MainWindow> window = StartWindow();

    bool finished = false;
    QString typed;
    DialogScript script({
        On<DevicesDialog>([](DevicesDialog *d) { Press(d->pbAddNew); }),
        On<NewDeviceWizard>([&finished](NewDeviceWizard *z) {
            QTest::qWait(50);
            if (!ClickRow(z->lwDevices, [](QListWidgetItem *i) { return i->data(Qt::UserRole) == "Ruida"; })) {
                ADD_FAILURE() << "no Ruida row";
                z->reject();
                return;
            }
            finished = WalkAndFinish(z, [z](int id) {
                if (id == NewDeviceWizard::PageChooseComm)
                    ClickRow(z->lw_Comms, [](QListWidgetItem *i) { return i->text() == "Ethernet/UDP"; });
                if (id == NewDeviceWizard::PageNetworkAddress)
                    TypeInto(z->tbAddress, QStringLiteral("127000000001"));
                if (id == NewDeviceWizard::PageDeviceName) {
                    TypeInto(z->leDevName, QStringLiteral("Shop Ruida"));
                    TypeInto(z->sbSizeX, QStringLiteral("600"));
                    TypeInto(z->sbSizeY, QStringLiteral("400"));
                }
            });
        }),
        On<DevicesDialog>([&emulator, &typed](DevicesDialog *d) {
            // The emulator answers on a port of its own, which the new device's address names.
            if (d->Devices().size() == 1) {
                // What the wizard stored is saved before it is replaced, and the replacement has
                // to happen before OK is pressed, while the list still belongs to the dialog. If
                // there is not exactly one device, the saved text stays empty and the address
                // check fails.
                typed = d->Devices().first()->Info;
                d->Devices().first()->Info = QStringLiteral("127.0.0.1:%1").arg(emulator.Port());
            }
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        }),
    });
    Press(window->Form().pbDevices);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    ASSERT_TRUE(finished);
    EXPECT_EQ(typed, QStringLiteral("127.0.0.1"));
    ASSERT_EQ(StoredNames(), QStringList{"Shop Ruida"});
    const DeviceProfile *stored = Prefs::Singleton()->DeviceList.first();
    EXPECT_EQ(stored->ConnectionType, int(ConnKind_UDP));
    EXPECT_EQ(stored->Info, QStringLiteral("127.0.0.1:%1").arg(emulator.Port()));

    EXPECT_EQ(window->Form().cbDeviceList->currentText(), "Shop Ruida");
    EXPECT_EQ(App().CurrentDeviceProfile, stored);
    ASSERT_TRUE(App().CurrentProtocol);
    // The Ruida holds its link open only while it talks: the controller was reached.
    EXPECT_TRUE(WaitFor([&] { return App().ProtocolSetUp && !emulator.Commands().isEmpty(); }));
    PreviewAndLayerEditorWork(*window, home.folder);
    window.reset();
}

TEST(DeviceSetupEndToEnd, FindMyLaserTurnsTheFoundGrblIntoAListedDevice)
{
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    auto system = std::make_shared<PortsOnly>();
    SerialPortCandidate port;
    port.name = port.location = emu.port();
    system->ports = {port};
    // The replacement is set on the class and not on one wizard, because the wizard is created
    // inside the device list where the test cannot reach it. It therefore has to be in place
    // before the Devices button is pressed.
    DeviceDiscoveryWizard::SetDiscoverySystem(system);
    std::unique_ptr<MainWindow> window = StartWindow();
    OfferPort(*window, emu.port());

    QStringList rows;
    int reviewStart = -1;
    DialogScript script({
        On<DevicesDialog>([](DevicesDialog *d) { Press(d->pbAuto); }),
        On<DeviceDiscoveryWizard>([&rows](DeviceDiscoveryWizard *z) {
            Press(z->button(QWizard::NextButton)); // scans
            // The rows are read straight after the press, so the scan has to be over by the time
            // the press returns.
            rows = z->RowTexts();
            // With no rows there is no first item, and taking its rectangle would use a null
            // pointer, so the wizard is closed instead.
            if (rows.isEmpty()) {
                z->reject();
                return;
            }
            QTreeWidget *tv = z->tvDevices;
            QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(tv->topLevelItem(0)).center());
            Press(z->button(QWizard::FinishButton));
        }),
        On<NewDeviceWizard>([&reviewStart](NewDeviceWizard *z) {
            QTest::qWait(50);
            // Starts at -1, which is also what a wizard without a current page reports. A value of
            // 0 or more proves that the new device wizard opened on a real page after the
            // discovery wizard finished.
            reviewStart = z->currentId();
            // Nothing is filled in on the way, so the values checked later are those that
            // discovery passed on.
            WalkAndFinish(z, [](int) {});
        }),
        On<DevicesDialog>([](DevicesDialog *d) {
            EXPECT_EQ(d->lvDevices->count(), 1);
            Press(d->buttonBox->button(QDialogButtonBox::Ok));
        }),
    });
    Press(window->Form().pbDevices);
    // The longer limit of 30 seconds leaves room for probing a real serial connection, which takes
    // more time than walking through dialogs.
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }, 30000));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringLiteral("GRBL (400mm x 300mm) at %1 115200 baud | (GCode) | Serial/USB").arg(emu.port()));
    EXPECT_GE(reviewStart, 0);
    ASSERT_EQ(Prefs::Singleton()->DeviceList.size(), 1);
    const DeviceProfile *stored = Prefs::Singleton()->DeviceList.first();
    EXPECT_EQ(stored->Name, QStringLiteral("GRBL"));
    EXPECT_EQ(stored->ConnectionType, int(ConnKind_Serial));
    // The bed size the controller reported in $130 and $131.
    EXPECT_FLOAT_EQ(stored->Width, 400.0f);
    EXPECT_FLOAT_EQ(stored->Height, 300.0f);
    // And the planner's blocks of "[OPT:V,15,128]", which the time estimate plans over.
    int blocks = 0;
    EXPECT_TRUE(stored->GetInt("Sim_PlannerBlocks", blocks));
    EXPECT_EQ(blocks, 15);
    QString commPort;
    EXPECT_TRUE(stored->GetString("CommPort", commPort));
    EXPECT_EQ(commPort, emu.port());
    EXPECT_EQ(App().CurrentDeviceProfile, stored);
    EXPECT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsConnected(); }));
    window.reset();
}

// A GRBL found by Find My Laser reports per-minute rates: from the moment it is added every
// speed field, the layer editor and the frame's feed use mm/min, and a restart shows and sends
// the same. A number typed in one unit is never read in another.
TEST(DeviceSetupEndToEnd, OneSpeedUnitRulesEveryFieldAndTheFrameAcrossARestart)
{
    // The layer's settings as they were when the test is over: the speeds typed here stay
    // out of later tests.
    struct LayerKept
    {
        // Runs last, since the object is declared before every other local, and it also runs when
        // an ASSERT returns early. The pointer stays null until the square has been imported, so a
        // failure before that restores nothing. The layer has to outlive both windows for this to
        // work.
        ~LayerKept()
        {
            if (layer)
                layer->CopyFrom(values, -1);
        }
        CutSetting *layer = nullptr;
        CutSetting values;
    } kept;
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    auto system = std::make_shared<PortsOnly>();
    SerialPortCandidate port;
    port.name = port.location = emu.port();
    system->ports = {port};
    DeviceDiscoveryWizard::SetDiscoverySystem(system);
    const QString svg = home.folder + QStringLiteral("/square.svg");
    {
        // The inner scope closes the file, which writes out its buffer, before the window imports
        // it.
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kSquare);
    }
    const QString project = home.folder + QStringLiteral("/square.kxpt2");
    {
        std::unique_ptr<MainWindow> window = StartWindow();
        OfferPort(*window, emu.port());
        EXPECT_EQ(ReadSpeeds(*window).moveUnit, QStringLiteral("mm/sec"));
        DialogScript script({
            On<DevicesDialog>([](DevicesDialog *d) { Press(d->pbAuto); }),
            On<DeviceDiscoveryWizard>([](DeviceDiscoveryWizard *z) {
                Press(z->button(QWizard::NextButton));
                if (z->RowTexts().isEmpty()) {
                    z->reject();
                    return;
                }
                QTreeWidget *tv = z->tvDevices;
                QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(tv->topLevelItem(0)).center());
                Press(z->button(QWizard::FinishButton));
            }),
            On<NewDeviceWizard>([](NewDeviceWizard *z) {
                QTest::qWait(50);
                WalkAndFinish(z, [](int) {});
            }),
            On<DevicesDialog>([](DevicesDialog *d) { Press(d->buttonBox->button(QDialogButtonBox::Ok)); }),
        });
        Press(window->Form().pbDevices);
        ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }, 30000));
        // Waits for ready and not just connected, because the unit checked next depends on the
        // rates that the controller reports.
        ASSERT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsReady(); }));
        ASSERT_EQ(DisplayUnitIndex, 1) << "the emulator's rates are per-minute ones";

        ASSERT_TRUE(window->Host().Edits().ImportFile(svg, Point2(100, 100), true, false));
        kept.layer = CurrentProject()->LeafShapes(false).front()->cutSetting;
        // The copy is taken before any speed is typed, so it holds the values that the destructor
        // has to put back.
        kept.values.CopyFrom(*kept.layer, -1);
        QTreeWidget *layers = window->Form().tvCutSettings;
        ASSERT_EQ(layers->topLevelItemCount(), 1);
        // The row is selected because the quick Speed field is read, and later typed into, for
        // this layer.
        layers->topLevelItem(0)->setSelected(true);
        // The move speed (100 mm/s in new preferences) and the layer's, per minute everywhere.
        ASSERT_FLOAT_EQ(Prefs::Singleton()->MoveJogSpeed, 100.0f);
        // The layer's speed is not fixed by this test, so the expected number is worked out from
        // the stored mm/s value: 20 mm/s, for example, would have to show as 1200.
        const double layerPerMinute = double(ShapeLayerSpeed()) * 60.0;
        const SpeedsShown added = ReadSpeeds(*window);
        EXPECT_EQ(added.moveUnit, QStringLiteral("mm/min"));
        EXPECT_EQ(added.zUnit, QStringLiteral("mm/min"));
        EXPECT_DOUBLE_EQ(added.moveSpeed, 6000.0);
        EXPECT_EQ(added.quickLabel, QStringLiteral("Speed (mm/min)"));
        EXPECT_NEAR(added.quickSpeed, layerPerMinute, 0.05);
        // The limit must grow with the unit: 15000 mm/s is 900000 mm/min. A maximum left at the
        // mm/s number would cut off fast speeds typed per minute.
        EXPECT_GE(added.quickMax, 15000.0 * 60.0);
        EXPECT_TRUE(added.row.startsWith(QString::number(layerPerMinute, 'f', 1) + QStringLiteral(" / ")))
            << added.row.toStdString();
        // The frame runs at the move speed and not at the layer's: 100 mm/s times 60 is F6000.
        EXPECT_EQ(FrameFeeds(*window, emu).value(0), QStringLiteral("F6000"));

        // Typed in mm/min, kept as such: 3000 mm/min is 50 mm/s for the layer, 9000 mm/min
        // 150 mm/s for the moves.
        TypeAndEnter(window->Form().sbSpeed, QStringLiteral("3000"));
        EXPECT_FLOAT_EQ(ShapeLayerSpeed(), 50.0f);
        TypeAndEnter(window->Host().MachineDocks().MovePanel()->sbJogSpeed, QStringLiteral("9000"));
        EXPECT_FLOAT_EQ(Prefs::Singleton()->MoveJogSpeed, 150.0f);
        EXPECT_EQ(FrameFeeds(*window, emu).value(0), QStringLiteral("F9000"));
        const int beforeJog = emu.LogLines("L ").size();
        QTest::mouseClick(window->Host().MachineDocks().MovePanel()->pbJogXPos, Qt::LeftButton);
        // A jog may be a single line, so one new line and an idle controller are enough here,
        // unlike for a frame. The check then looks for the feed anywhere among the new lines, not
        // only in the first.
        WaitFor([&] { return emu.LogLines("L ").size() > beforeJog && !App().CurrentProtocol->IsBusy(); });
        EXPECT_TRUE(FeedsRun(emu, beforeJog).contains(QStringLiteral("F9000")))
            << FeedsRun(emu, beforeJog).join(' ').toStdString();
        EXPECT_EQ(EditorSpeed(*window), QStringLiteral("Speed (mm/min) 3000.0"));
        // The layer's speed travels in the project file while the move speed belongs to the
        // preferences, so the restart below tests both ways of keeping a number.
        ASSERT_TRUE(window->Host().Files().SaveProjectAs(project));
        // The first window has to be gone before the second is built, so that the emulator's port
        // is free and the start is a real one.
        window.reset();
    }

    // The next start on the same home: the same numbers in the same unit, the same feed sent.
    std::unique_ptr<MainWindow> window = StartWindow();
    // StartWindow has just set the unit back to mm/sec, so 1 here means that the start itself
    // brought mm/min back. It is checked before the wait for the controller. No port hooks are set
    // on this window either, so the connection relies on the port kept with the device.
    ASSERT_EQ(DisplayUnitIndex, 1);
    ASSERT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsReady(); }));
    ASSERT_TRUE(window->Host().Files().OpenProject(project, false, false));
    QTreeWidget *layers = window->Form().tvCutSettings;
    ASSERT_EQ(layers->topLevelItemCount(), 1);
    layers->topLevelItem(0)->setSelected(true);
    const SpeedsShown again = ReadSpeeds(*window);
    EXPECT_EQ(again.moveUnit, QStringLiteral("mm/min"));
    EXPECT_DOUBLE_EQ(again.moveSpeed, 9000.0);
    EXPECT_EQ(again.quickLabel, QStringLiteral("Speed (mm/min)"));
    EXPECT_DOUBLE_EQ(again.quickSpeed, 3000.0);
    EXPECT_TRUE(again.row.startsWith(QStringLiteral("3000.0 / "))) << again.row.toStdString();
    EXPECT_EQ(FrameFeeds(*window, emu).value(0), QStringLiteral("F9000"));
    EXPECT_EQ(EditorSpeed(*window), QStringLiteral("Speed (mm/min) 3000.0"));
    // 100 typed after the restart is 100 mm/min, as the label says.
    TypeAndEnter(window->Form().sbSpeed, QStringLiteral("100"));
    // 100 mm/min is about 1.67 mm/s. Had the number been read in the stored unit, the layer would
    // be at 100 mm/s, sixty times too fast.
    EXPECT_FLOAT_EQ(ShapeLayerSpeed(), 100.0f / 60.0f);
    // The replacement is shared by every later wizard in the process, so it is removed here.
    DeviceDiscoveryWizard::SetDiscoverySystem(nullptr);
    window.reset();
}

// A port the system does not list (the emulator's pseudo-terminal behind a link in a temporary
// folder, as socat makes them): typed into Find My Laser, probed, and kept in the device it
// adds, whose first use then connects without asking. Paths that can't be used say why.
TEST(DeviceSetupEndToEnd, FindMyLaserProbesATypedPortAndTheDeviceKeepsIt)
{
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    QTemporaryDir links;
    const QString link = links.filePath(QStringLiteral("ttyLaser"));
    // The link's name differs from the port behind it, which lets the checks tell whether the path
    // was kept as typed or replaced by its target. The temporary folder must stay until the window
    // has closed its connection.
    ASSERT_TRUE(QFile::link(emu.port(), link));
    const QString plainFile = links.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("G0\n");
    }
    // Makes sure of the test's premise: if the system listed the pseudo-terminal, finding it would
    // prove nothing about typed paths.
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ASSERT_NE(info.systemLocation(), emu.port());
    DeviceDiscoveryWizard::SetDiscoverySystem(std::make_shared<PortsOnly>()); // lists nothing
    std::unique_ptr<MainWindow> window = StartWindow();
    int asked = 0;
    // Any port question is counted and answered with nothing. The connection can then only come
    // from the stored path, and the count must still be 0 at the end.
    window->Host().Devices().choosePort = [&asked](const QString &, const QStringList &) {
        ++asked;
        return QString();
    };

    QStringList rows;
    QString missingSaid, fileSaid;
    DialogScript script({
        On<DevicesDialog>([](DevicesDialog *d) { Press(d->pbAuto); }),
        On<DeviceDiscoveryWizard>([&](DeviceDiscoveryWizard *z) {
            // A path that does not open says why, and finds nothing.
            TypeInto(z->leExtraPort, QStringLiteral("/dev/no-such-laser"));
            // Next goes ahead even with a bad path, and the reason appears in the status text
            // after the scan. Back returns to the field, so one wizard goes through all three
            // attempts, and the last also shows that earlier failures leave nothing behind.
            Press(z->button(QWizard::NextButton));
            missingSaid = z->lblStatus->text();
            Press(z->button(QWizard::BackButton));
            // Nor does a file that is no serial device.
            TypeInto(z->leExtraPort, plainFile);
            Press(z->button(QWizard::NextButton));
            fileSaid = z->lblStatus->text();
            Press(z->button(QWizard::BackButton));
            TypeInto(z->leExtraPort, link);
            Press(z->button(QWizard::NextButton));
            rows = z->RowTexts();
            if (rows.isEmpty()) {
                z->reject();
                return;
            }
            // No row is clicked here, so Finish has to work with the single row that was found.
            Press(z->button(QWizard::FinishButton));
        }),
        On<NewDeviceWizard>([](NewDeviceWizard *z) {
            QTest::qWait(50);
            WalkAndFinish(z, [](int) {});
        }),
        On<DevicesDialog>([](DevicesDialog *d) { Press(d->buttonBox->button(QDialogButtonBox::Ok)); }),
    });
    Press(window->Form().pbDevices);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }, 30000));
    EXPECT_TRUE(missingSaid.contains(QStringLiteral("/dev/no-such-laser: No such file or directory")))
        << missingSaid.toStdString();
    EXPECT_TRUE(fileSaid.contains(plainFile + QStringLiteral(": not a serial device"))) << fileSaid.toStdString();
    // The status must not state twice that nothing was found, once in general and once more on the
    // line below.
    EXPECT_FALSE(fileSaid.contains(QStringLiteral("No devices were found.\nNo devices")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].contains(link)) << rows[0].toStdString();
    ASSERT_EQ(Prefs::Singleton()->DeviceList.size(), 1);
    const DeviceProfile *stored = Prefs::Singleton()->DeviceList.first();
    QString commPort;
    EXPECT_TRUE(stored->GetString("CommPort", commPort));
    EXPECT_EQ(commPort, link);
    EXPECT_EQ(App().CurrentDeviceProfile, stored);
    // The device's connection opens the link, and the controller answers through it.
    EXPECT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsConnected(); }));
    EXPECT_EQ(window->Form().cbSerialPort->currentText(), link);
    EXPECT_EQ(asked, 0);
    DeviceDiscoveryWizard::SetDiscoverySystem(nullptr);
    window.reset();
}

// The port prompt takes a typed device path: one that does not open is refused with the
// system's reason and asked again; one that opens is used and kept.
TEST(DeviceSetupEndToEnd, PortPromptTakesATypedDevicePath)
{
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    std::unique_ptr<MainWindow> window = StartWindow();
    // The device is put straight into the list with no port stored, which is what makes the first
    // use ask for one. The pointer is kept so that the test can later read the port written back
    // into the same object.
    auto *device = new DeviceProfile;
    device->Name = device->ProfilePath = QStringLiteral("GRBL");
    device->DisplayName = QStringLiteral("Bluetooth GRBL");
    device->ConnectionType = ConnKind_Serial;
    device->Width = 300;
    device->Height = 200;
    device->HomeOnStartup = false;
    device->Settings[QStringLiteral("EnableDTR")] = true;
    Prefs::Singleton()->DeviceList.append(device);

    QStringList prompts;
    auto answer = [&prompts](QInputDialog *d, const QString &typed) {
        prompts << d->labelText();
        auto *combo = d->findChild<QComboBox *>();
        // Typing needs an editable box, as a fixed list has no line edit. The prompt is rejected
        // on failure because it is modal and would otherwise stay open.
        if (!combo || !combo->isEditable()) {
            ADD_FAILURE() << "the port prompt takes no typed port";
            d->reject();
            return;
        }
        TypeInto(combo->lineEdit(), typed);
        Press(d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
    };
    gTold.clear();
    DialogScript script({
        On<QInputDialog>([&](QInputDialog *d) { answer(d, QStringLiteral("/dev/rfcomm-missing")); }),
        On<QInputDialog>([&](QInputDialog *d) { answer(d, emu.port()); }),
    });
    // The device was added after the window had filled its box, so the box must be filled again
    // before the switch can find it.
    FillDeviceComboBox(window->Form().cbDeviceList);
    window->Host().Devices().SwitchToListedDevice();
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    // Two prompts mean that the refused path led to one more question and the accepted path ended
    // the asking.
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("Which port is the laser connected to?")));
    EXPECT_TRUE(gTold.join('\n').contains(
        QStringLiteral("The port /dev/rfcomm-missing could not be opened: No such file or directory")))
        << gTold.join('\n').toStdString();
    EXPECT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsConnected(); }));
    QString commPort;
    EXPECT_TRUE(device->GetString("CommPort", commPort));
    EXPECT_EQ(commPort, emu.port());
    EXPECT_EQ(window->Form().cbSerialPort->currentText(), emu.port());
    window.reset();
}

// Device Settings takes the port as typed: a path that does not open keeps the dialog open
// with the system's reason; one that opens is stored and the device connects there.
TEST(DeviceSetupEndToEnd, DeviceSettingsTakeATypedDevicePath)
{
    kxtest::KeepWorkArea keep;
    FreshHome home;
    kxtest::GcodeEmulatorProcess emu;
    ASSERT_FALSE(emu.port().isEmpty());
    std::unique_ptr<MainWindow> window = StartWindow();
    auto *device = new DeviceProfile;
    device->Name = device->ProfilePath = QStringLiteral("GRBL");
    device->DisplayName = QStringLiteral("Socat GRBL");
    device->ConnectionType = ConnKind_Serial;
    device->Width = 300;
    device->Height = 200;
    device->HomeOnStartup = false;
    device->Settings[QStringLiteral("EnableDTR")] = true;
    Prefs::Singleton()->DeviceList.append(device);
    // An empty answer leaves the device without a port, so the switch creates a protocol that is
    // not connected. The connection seen at the end must therefore come from the settings dialog.
    window->Host().Devices().choosePort = [](const QString &, const QStringList &) { return QString(); };
    FillDeviceComboBox(window->Form().cbDeviceList);
    window->Host().Devices().SwitchToListedDevice();
    ASSERT_TRUE(App().CurrentProtocol);
    EXPECT_FALSE(App().CurrentProtocol->IsConnected());

    gTold.clear();
    bool stayedOpen = false;
    DialogScript script({On<DeviceSettingsDialog>([&](DeviceSettingsDialog *d) {
        QLineEdit *port = d->findChild<QLineEdit *>(QStringLiteral("leCommPort"));
        // The field may exist and still be hidden for some kinds of connection, so finding it is
        // not enough.
        if (!port || port->isHidden()) {
            ADD_FAILURE() << "no port field";
            d->reject();
            return;
        }
        auto *ok = d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
        TypeInto(port, QStringLiteral("/dev/laser-not-here"));
        Press(ok);
        // Visibility is read between the two presses of OK. If the first press had closed the
        // dialog, the second path would be typed into a dialog already gone, and only this flag
        // would tell.
        stayedOpen = d->isVisible();
        TypeInto(port, emu.port());
        Press(ok);
    })});
    window->Form().actionDevice_Settings->trigger();
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(gTold.join('\n').contains(
        QStringLiteral("The port /dev/laser-not-here could not be opened: No such file or directory")))
        << gTold.join('\n').toStdString();
    QString commPort;
    EXPECT_TRUE(device->GetString("CommPort", commPort));
    EXPECT_EQ(commPort, emu.port());
    EXPECT_TRUE(WaitFor([] { return App().CurrentProtocol && App().CurrentProtocol->IsConnected(); }));
    EXPECT_EQ(window->Form().cbSerialPort->currentText(), emu.port());
    // OK kept the estimate's limits as shown, unstored: the controller's own are taken.
    EXPECT_TRUE(WaitFor([&] {
        return !window->Host().Status().ConsoleLines().filter(QStringLiteral("Time estimate: the controller's")).isEmpty();
    })) << window->Host().Status().ConsoleLines().join('\n').toStdString();
    // Starts at zero, so a setting that is missing cannot pass for the expected 1000.
    float accel = 0.0f;
    EXPECT_TRUE(device->GetFloat("Sim_MaxAccelX", accel));
    EXPECT_EQ(accel, 1000.0f);
    window.reset();
}

TEST(DeviceSetupEndToEnd, ImportPreferencesFromTheDeviceListDoesNotAsk)
{
    FreshHome home;
    // Preferences written elsewhere, with one machine in them.
    const QString exported = home.folder + QStringLiteral("/other.kxprefs");
    {
        std::unique_ptr<MainWindow> window = StartWindow();
        auto *device = new DeviceProfile;
        device->Name = device->ProfilePath = QStringLiteral("GRBL");
        device->DisplayName = QStringLiteral("Imported GRBL");
        device->ConnectionType = ConnKind_Serial;
        device->Width = 300;
        device->Height = 200;
        device->GUID = QStringLiteral("abcdefghij");
        Prefs::Singleton()->DeviceList.append(device);
        Prefs::Singleton()->DefaultDevice = 0;
        ASSERT_TRUE(Prefs::Singleton()->Save(exported));
        window.reset();
    }
    ASSERT_TRUE(QFile::exists(exported));
    // Removing the preferences from the home folder makes the next start a first one with an empty
    // device list. The exported file in the same folder stays, so the imported machine can only
    // come from there.
    QFile::remove(home.folder + QStringLiteral("/prefs.ini"));

    std::unique_ptr<MainWindow> window = StartWindow();
    ASSERT_TRUE(StoredNames().isEmpty());
    // Answers the file dialog with the exported file. It stays in place for the menu import at the
    // end as well.
    window->Host().FileChoice().chooseFile = [exported](const QString &, const QStringList &, int &, const QString &, const QString &,
                                    bool) { return exported; };
    int listed = -1;
    gTold.clear();
    DialogScript script({On<DevicesDialog>([&listed](DevicesDialog *d) {
        Press(d->pbImportPrefs);
        // Counted while the dialog is still open, so the list must refresh as part of the import
        // and not only when it is opened again.
        listed = d->lvDevices->count();
        // Cancel is pressed on purpose: the check on the stored names below shows that the import
        // holds even when the device list is then cancelled.
        Press(d->buttonBox->button(QDialogButtonBox::Cancel));
    })});
    Press(window->Form().pbDevices);
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !QApplication::activeModalWidget(); }));
    EXPECT_FALSE(gTold.join('\n').contains(QStringLiteral("will be overwritten"))) << gTold.join('\n').toStdString();
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(StoredNames(), QStringList{"Imported GRBL"});

    // The menu's own Import Preferences still asks first.
    gTold.clear();
    window->Host().Settings().on_actionImport_Prefs_triggered();
    EXPECT_TRUE(gTold.join('\n').contains(QStringLiteral("Current preferences will be overwritten. Continue?")));
    window.reset();
}
