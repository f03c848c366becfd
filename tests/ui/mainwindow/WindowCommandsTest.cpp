// Print-and-cut targets, the modeless tool dialog, open and preference export, the device and
// port choice and the canvas menu, on the real window.
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/platform/Folders.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/TextShape.h"
#include "core/state/AppState.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/CanvasMenuController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/PrintCutController.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDockWidget>
#include <QMenu>
#include <QMetaMethod>
#include <QTest>
#include <QToolBar>

#include <memory>

namespace {

// The form's object of that name, made for the test when the form does not have it yet.
template <class T>
T *Named(MainWindow &window, const char *name)
{
    // An object the form already has wins, so a test drives the real one where it exists. A new
    // one becomes a child of the window, which owns and deletes it.
    if (T *found = window.findChild<T *>(QLatin1String(name)))
        return found;
    T *made = nullptr;
    // Chosen at compile time, so only the branch for T is instantiated and each type is built with
    // its own constructor.
    if constexpr (std::is_same<T, QAction>::value)
        made = new QAction(&window);
    else
        made = new T(&window);
    made->setObjectName(QLatin1String(name));
    // Wired as the form wires its own: to the window's slot of that name, when there is one.
    if constexpr (std::is_same<T, QAction>::value) {
        // Builds the signature Qt's by-name wiring would look for: "actionCut" gives
        // "on_actionCut_triggered()". The form connects its own objects during setup, so an action
        // made later has to be connected here. indexOfSlot returns -1 when the window has no such
        // slot, and the action then stays unconnected.
        const QByteArray slot = QByteArray("on_") + name + "_triggered()";
        const int index = window.metaObject()->indexOfSlot(slot.constData());
        if (index >= 0)
            QObject::connect(made, QMetaMethod::fromSignal(&QAction::triggered), &window,
                             window.metaObject()->method(index));
    }
    return made;
}

QAction *Checkable(MainWindow &window, const char *name)
{
    QAction *a = Named<QAction>(window, name);
    // Set on the form's own action as well, because isChecked() stays false on an action that is
    // not checkable.
    a->setCheckable(true);
    return a;
}

QStringList Texts(const QList<QAction *> &actions)
{
    QStringList out;
    // Separators become "|", so one list comparison covers the entries, their order and their
    // grouping. An action without an object name gives an empty string.
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    return out;
}

} // namespace

TEST(PrintCutTargets, TargetsAreMeasuredAndReset)
{
    CommandRig rig;
    MainWindow &w = *rig.window;
    QAction *first = Checkable(w, "actionSet_First_Target_Position");
    QAction *second = Checkable(w, "actionSet_Second_Target_Position");
    QAction *align = Checkable(w, "actionAlign_Output_to_Targets");
    Shape *a = rig.Square(10, 10, 10);
    Shape *b = rig.Square(100, 10, 10);

    gNotices.clear();
    // Two shapes at once are refused before any position is stored, so the first action must stay
    // unchecked.
    rig.Select({a, b});
    w.Form().actionSet_First_Target_Position->trigger();
    EXPECT_EQ(gNotices, QStringList{"Print and Cut: Must only have one shape selected. Please group multiple shapes to use as a target"});
    EXPECT_FALSE(first->isChecked());

    // No laser answers.
    gNotices.clear();
    rig.Select({a});
    w.Form().actionSet_First_Target_Position->trigger();
    EXPECT_FALSE(first->isChecked());
    EXPECT_EQ(gNotices, QStringList{"Communication failed: Unable to query the current position of the laser"});

    Point2 head(5, 5);
    // Stands in for the laser's answer. It captures head by reference, so the test moves the laser
    // by assigning to head.
    w.Host().PrintCuts().queryLaserPosition = [&head](Point2 &p) {
        p = head;
        return true;
    };
    w.Form().actionSet_First_Target_Position->trigger();
    EXPECT_TRUE(first->isChecked());

    // One refused attempt at the second target: the selected shape, where the laser stands, and
    // the notice expected.
    struct Case
    {
        Shape *target;
        Point2 head;
        const char *message;
    };
    // The first target was taken on shape a with the laser at (5, 5). The rows break one condition
    // each: the same shape again, a laser that has not moved, and a laser that moved by only 0.5.
    const std::vector<Case> refused = {
        {a, Point2(90, 5), "Target Set Failed: You need to select a different target for the second position"},
        {b, Point2(5, 5), "Target Set Failed: You must move the laser to the location of the second target"},
        {b, Point2(5.5f, 5), "Target Set Failed: Insufficient seperation between targets"},
    };
    for (const Case &c : refused) {
        // Cleared for each row, so the comparison with a one-entry list also proves that a refusal
        // gives exactly one notice.
        gNotices.clear();
        head = c.head;
        rig.Select({c.target});
        w.Form().actionSet_Second_Target_Position->trigger();
        EXPECT_EQ(gNotices, QStringList{c.message});
        EXPECT_FALSE(second->isChecked());
    }
    // The laser has now moved 90 in x, the same distance as between the two squares, and the
    // target is accepted.
    head = Point2(95, 5);
    rig.Select({b});
    w.Form().actionSet_Second_Target_Position->trigger();
    EXPECT_TRUE(second->isChecked());
    EXPECT_TRUE(w.Host().PrintCuts().PrintCut().secondValid);

    // Checked by hand so that the reset has something to clear on this action too.
    align->setChecked(true);
    w.Form().actionReset_Print_Cut->trigger();
    EXPECT_FALSE(first->isChecked());
    EXPECT_FALSE(second->isChecked());
    EXPECT_FALSE(align->isChecked());
    EXPECT_FALSE(w.Host().PrintCuts().PrintCut().firstValid);
    EXPECT_TRUE(XForm::IsIdentity(w.Host().Job().OutputTransform()));
    // The hook refers to the local head, which is destroyed before the window, so it is removed
    // here.
    w.Host().PrintCuts().queryLaserPosition = nullptr;
}

TEST(PrintCutTargets, ToolDialogDisablesTheRestOfTheWindowUntilItCloses)
{
    CommandRig rig;
    MainWindow &w = *rig.window;
    // The timer must be running before the dialog opens, or stopping and restarting it would prove
    // nothing.
    rig.prefs.AutoSaveSeconds = 60;
    w.Host().AutoSaves().StartAutoSaveTimer();
    // A mode other than 1, so that both the change to 1 under the dialog and the return to 10 can
    // be seen.
    w.Host().Tools().SetToolMode(10);
    QPointer<QDialog> dialog;
    // The factory keeps the dialog in a QPointer, which turns null by itself when the dialog is
    // deleted.
    w.Host().PrintCuts().makeCenterFinderDialog = [&dialog](QWidget *parent) { return dialog = new QDialog(parent); };
    w.Form().actionCenter_Finder->trigger();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(w.Host().Dialogs().ModelessDialog(), dialog.data());
    EXPECT_EQ(w.Host().Tools().ToolMode(), 1);
    EXPECT_FALSE(w.Host().AutoSaves().AutoSaveTimerRunning());
    // The canvas area stays usable for the tool while the toolbar and the dock around it are
    // disabled.
    EXPECT_TRUE(w.Form().centralWidget->isEnabled());
    EXPECT_FALSE(w.Form().tbMain->isEnabled());
    EXPECT_FALSE(w.Form().dwCuts->isEnabled());

    dialog->reject();
    EXPECT_EQ(w.Host().Dialogs().ModelessDialog(), nullptr);
    EXPECT_EQ(w.Host().Tools().ToolMode(), 10);
    EXPECT_TRUE(w.Host().AutoSaves().AutoSaveTimerRunning());
    EXPECT_TRUE(w.Form().tbMain->isEnabled());
    // Deferred deletes wait for an event loop, which the test does not run, so they are delivered
    // by hand. The null QPointer then proves that closing the dialog also deletes it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(dialog);
    w.Host().PrintCuts().makeCenterFinderDialog = nullptr;
}

TEST(PrintCutTargets, EditingAnArrayKeepsOnlyTheZoomKeysOnTheCanvas)
{
    CommandRig rig;
    MainWindow &w = *rig.window;
    // Two arrays with one source each, so that selecting a source can be ambiguous or point to a
    // single array.
    Shape *source = rig.Square(100, 100, 10);
    auto *array = rig.Add(new ArrayShape);
    array->AddSources({source});
    Shape *other = rig.Square(200, 100, 10);
    auto *second = rig.Add(new ArrayShape);
    second->AddSources({other});
    ArrayShape *edited = nullptr;
    QPointer<QDialog> dialog;
    // Records which array the editor was opened for, and gives the test a plain dialog it can
    // close.
    w.Host().DesignTools().makeGridArrayDialog = [&](QWidget *parent, ArrayShape *a) {
        edited = a;
        return dialog = new QDialog(parent);
    };
    // Sources of two arrays: nothing.
    rig.Select({source, other});
    w.Host().DesignTools().EditSelectedArray();
    EXPECT_FALSE(dialog);

    // With a single source selected the array is found through it; the array itself is not in the
    // selection.
    rig.Select({source});
    w.Host().DesignTools().EditSelectedArray();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(edited, array);
    EXPECT_EQ(w.Host().Tools().ToolMode(), 10);
    EditWindow &canvas = w.Host().Canvas();
    const float zoom = canvas.View().zoom;
    const Rect2 before = source->Bounds();
    QTest::keyClick(&canvas, Qt::Key_Right);
    // The right arrow would be the key to move the shape, so unchanged bounds show that it was
    // held back while plus still zooms.
    EXPECT_EQ(source->Bounds().x, before.x);
    QTest::keyClick(&canvas, Qt::Key_Plus);
    EXPECT_GT(canvas.View().zoom, zoom);
    dialog->accept();
    // Accepting the dialog ends array editing and goes back to the selection tool, mode 1.
    EXPECT_EQ(w.Host().Tools().ToolMode(), 1);
    w.Host().DesignTools().makeGridArrayDialog = nullptr;
}

TEST(OpenAndExport, OpenOffersTheProjectFilterFirstAndKeepsAModifiedProjectOnCancel)
{
    CommandRig rig;
    QStringList offered;
    QString caption;
    // Replaces the file dialog. It captures the rig by reference and reads rig.chosen when called,
    // so the answer can be set further down.
    rig.window->Host().FileChoice().chooseFile = [&](const QString &c, const QStringList &filters, int &, const QString &,
                                 const QString &, bool) {
        caption = c;
        offered = filters;
        return rig.chosen;
    };
    const QString file = rig.Write("other.svg", kSquareSvg);
    rig.Square(0, 0, 10);
    // The unsaved change is what makes the window ask about saving; the rig answers that question
    // with Cancel.
    CurrentProject()->modified = true;
    Project *before = CurrentProject();
    rig.chosen = file;
    rig.answer = WindowFileChoice::AnswerCancel;
    rig.Run("action_Open");
    EXPECT_EQ(caption, "Open Project");
    // Stops here if fewer filters were offered, since the next lines index up to 3.
    ASSERT_GE(offered.size(), 4);
    EXPECT_EQ(offered[0], "KerfXpert Files (*.kxpt2 *.kxpt *.kxptx )");
    EXPECT_TRUE(offered[1].startsWith("All supported (*."));
    EXPECT_TRUE(offered[2].startsWith("Image files (*.bmp"));
    EXPECT_TRUE(offered[3].startsWith("Vector files (*."));
    EXPECT_EQ(rig.saveQuestions, 1);
    // The same project pointer and the single square show that the chosen file was not loaded,
    // even though the file dialog had returned it.
    EXPECT_EQ(CurrentProject(), before);
    EXPECT_EQ(rig.Shapes(), 1);
}

TEST(OpenAndExport, ExportReplacesTheTargetWholeAndReportsAFailedCopy)
{
    CommandRig rig;
    const QString settings = kxtest::MakeTempFolder("h33a-settings");
    // The settings folder is application-wide state, so it is pointed at a temporary folder for
    // this test and put back at the end.
    const QString savedCache = App().SettingsFolderCache;
    App().SettingsFolderCache = settings;
    // Differs from the documents folder, so the check on the starting folder can tell the two
    // apart.
    rig.prefs.LastProjectPath = QStringLiteral("/some/folder");
    // The target exists beforehand with 12 characters, so the export has to replace a file and not
    // just create one.
    const QString target = rig.Write("mine.kxprefs", "old contents");
    QString caption, folder;
    QStringList filters;
    rig.window->Host().FileChoice().chooseFile = [&](const QString &c, const QStringList &f, int &, const QString &start,
                                 const QString &, bool save) {
        caption = c;
        filters = f;
        folder = start;
        EXPECT_TRUE(save);
        return rig.chosen;
    };
    rig.chosen = target;
    gNotices.clear();
    rig.Run("actionExport_Prefs");
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join("\n").toStdString();
    EXPECT_EQ(caption, "Export Preferences");
    EXPECT_EQ(filters, QStringList{"KerfXpert Preferences (*.kxprefs)"});
    EXPECT_EQ(folder, DocumentsFolder());
    QFile exported(target), source(settings + "/prefs.ini");
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // A byte for byte match with prefs.ini rules out leftovers of the old contents.
    EXPECT_EQ(exported.readAll(), source.readAll());
    // Guards against two empty files comparing equal, and against the 12 old characters still
    // being there.
    EXPECT_TRUE(QFile(target).size() > 20);

    // The parent folders do not exist, so the write must fail. The earlier export left no notice,
    // so exactly one is expected now.
    rig.chosen = rig.folder + "/missing/folder/out.kxprefs";
    rig.Run("actionExport_Prefs");
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith("Export failed: The preferences could not be written to"));
    App().SettingsFolderCache = savedCache;
}

namespace {

// A window with two devices, a serial one at index 0 and a UDP one at index 1, whose connection
// work is replaced by hooks. The hooks write what they were asked to do into calls, in order, so a
// test can compare the whole sequence without hardware.
struct DeviceRig : CommandRig
{
    DeviceRig()
    {
        devices = Named<QComboBox>(*window, "cbDeviceList");
        ports = Named<QComboBox>(*window, "cbSerialPort");
        for (int i = 0; i < 2; ++i)
            prefs.DeviceList.push_back(new DeviceProfile);
        prefs.DeviceList[0]->ConnectionType = ConnKind_Serial;
        prefs.DeviceList[0]->DisplayName = QStringLiteral("Diode");
        prefs.DeviceList[1]->ConnectionType = ConnKind_UDP;
        {
            // Filling a combo box changes its current index. With the signals blocked, the window
            // does not start to connect while the list is being built.
            const QSignalBlocker quiet(devices);
            devices->clear();
            // The item data is the device's index in prefs.DeviceList, which is how an entry leads
            // to its profile.
            devices->addItem(QStringLiteral("Diode"), 0);
            devices->addItem(QStringLiteral("Ruida"), 1);
        }
        // Declines unless a test answers otherwise (no modal question in a test run).
        window->Host().Devices().choosePort = [](const QString &, const QStringList &) { return QString(); };
        // Mimics a disconnect: besides the log entry, the current protocol goes back to null.
        window->Host().Devices().deviceHooks.closeDevice = [this] {
            calls << QStringLiteral("close");
            App().CurrentProtocol = nullptr;
        };
        window->Host().Devices().deviceHooks.setUpDevice = [this](DeviceProfile *, const QString &port, bool connect) {
            // An empty port leaves two spaces in the text: "setup  -" is a set-up without port or
            // connection, "setup  connect" a connection without a port name.
            calls << QStringLiteral("setup %1 %2").arg(port, connect ? "connect" : "-");
            if (connect)
                App().CurrentProtocol = protocol.get();
        };
        // The port question is answered "none" unless a test answers it.
        window->Host().Devices().choosePort = [](const QString &, const QStringList &) { return QString(); };
        window->Host().Devices().deviceHooks.enumeratePorts = [this] {
            const QSignalBlocker quiet(ports);
            ports->clear();
            // Fixes the positions the tests rely on: the placeholder is 0, ttyUSB0 is 1 and
            // ttyUSB1 is 2.
            ports->addItem(QStringLiteral("(Choose)"), QStringLiteral("(Choose)"));
            ports->addItem(QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyUSB0"));
            ports->addItem(QStringLiteral("/dev/ttyUSB1"), QStringLiteral("/dev/ttyUSB1"));
        };
    }
    ~DeviceRig()
    {
        // This body runs before the members and the window are destroyed. The global pointers are
        // cleared before the protocol goes away, and the hooks that captured this are removed
        // while the rig is still whole.
        App().CurrentProtocol = nullptr;
        App().CurrentDeviceProfile = nullptr;
        window->Host().Devices().deviceHooks = {};
        window->Host().Devices().choosePort = nullptr;
    }
    void Choose(int index)
    {
        calls.clear();
        {
            // Blocked so that the handler runs once, through the direct call below, even when the
            // index is already the chosen one and Qt would emit nothing.
            const QSignalBlocker quiet(devices);
            devices->setCurrentIndex(index);
        }
        window->Host().Devices().on_cbDeviceList_currentIndexChanged(index);
    }

    QComboBox *devices;
    QComboBox *ports;
    QStringList calls;
    // One protocol object serves both devices, since the set-up hook hands out this one whatever
    // the profile is. The rig owns it.
    std::unique_ptr<Protocol> protocol{CreateProtocolByName(QStringLiteral("GRBL"))};
};

} // namespace

TEST(DeviceChoice, AMissingSavedPortIsAskedForNeverTakenFromTheList)
{
    DeviceRig rig;
    DeviceProfile *diode = rig.prefs.DeviceList[0];
    // A port that is not among the enumerated ones, which forces the question.
    diode->SetString("CommPort", QStringLiteral("/dev/ttyACM7"));
    QString askedFor;
    QStringList listed;
    QString answer;
    // Reads answer by reference: it is empty for the first choice, which counts as declining, and
    // is filled in for the second.
    rig.window->Host().Devices().choosePort = [&](const QString &saved, const QStringList &ports) {
        askedFor = saved;
        listed = ports;
        return answer;
    };
    // Declined: no port is opened and the saved one is kept for when it comes back.
    rig.Choose(0);
    EXPECT_EQ(askedFor, "/dev/ttyACM7");
    // The "(Choose)" placeholder is not offered as a port.
    EXPECT_EQ(listed, (QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(rig.ports->currentIndex(), 0);
    // The device is set up without connecting, and a second set-up must not follow.
    EXPECT_EQ(rig.calls, (QStringList{"close", "setup  -"}));
    QString kept;
    EXPECT_TRUE(diode->GetString("CommPort", kept));
    EXPECT_EQ(kept, "/dev/ttyACM7");
    EXPECT_EQ(App().CurrentDeviceProfile, diode);

    // Chosen: that port is connected and remembered.
    answer = QStringLiteral("/dev/ttyUSB1");
    rig.Choose(0);
    EXPECT_EQ(rig.ports->currentIndex(), 2);
    // Choose empties the log first, so all four calls belong to this one choice: a set-up without
    // a connection, then a close and a set-up on the port just picked.
    EXPECT_EQ(rig.calls, (QStringList{"close", "setup  -", "close", "setup /dev/ttyUSB1 connect"}));
    EXPECT_TRUE(diode->GetString("CommPort", kept));
    EXPECT_EQ(kept, "/dev/ttyUSB1");

    // Found again (letter case aside): selected without a question.
    askedFor.clear();
    diode->SetString("CommPort", QStringLiteral("/DEV/TTYUSB0"));
    // The saved spelling differs only in case from the entry at index 1. The connection uses the
    // spelling of the list, "/dev/ttyUSB0".
    rig.Choose(0);
    EXPECT_TRUE(askedFor.isEmpty());
    EXPECT_EQ(rig.ports->currentIndex(), 1);
    EXPECT_TRUE(rig.calls.contains("setup /dev/ttyUSB0 connect"));
}

TEST(DeviceChoice, NetworkDevicesAutoAndBadItems)
{
    DeviceRig rig;
    rig.Choose(1);
    // A UDP device needs no port, so it connects at once with an empty port name and without a
    // question.
    EXPECT_EQ(rig.calls, (QStringList{"close", "setup  -", "setup  connect"}));
    EXPECT_EQ(rig.ports->count(), 3);

    // The devices button's menu reconnects the current device.
    rig.calls.clear();
    // Called directly in place of a right click. The log must match that of choosing the device,
    // which shows that the same path is taken.
    rig.window->Host().Devices().on_pbDevices_customContextMenuRequested(QPoint());
    EXPECT_EQ(rig.calls, (QStringList{"close", "setup  -", "setup  connect"}));

    // "(Auto)" removes the remembered port.
    DeviceProfile *diode = rig.prefs.DeviceList[0];
    // Makes the serial device current first, because the port handler below acts on the current
    // device.
    rig.Choose(0);
    diode->SetString("CommPort", QStringLiteral("/dev/ttyUSB0"));
    {
        const QSignalBlocker quiet(rig.ports);
        // The new entry goes in at 0 and pushes the others down. The signals are blocked, so the
        // handler runs only through the explicit call with index 0.
        rig.ports->insertItem(0, QStringLiteral("(Auto)"), QStringLiteral("(Auto)"));
        rig.ports->setCurrentIndex(0);
    }
    rig.window->Host().Devices().on_cbSerialPort_currentIndexChanged(0);
    QString port;
    EXPECT_FALSE(diode->GetString("CommPort", port));

    // An item whose data names no device leaves no device current.
    {
        const QSignalBlocker quiet(rig.devices);
        // The rig has two devices, so 7 lies outside the list.
        rig.devices->addItem(QStringLiteral("broken"), 7);
    }
    rig.Choose(2);
    EXPECT_EQ(App().CurrentDeviceProfile, nullptr);
    // The old device is still closed, but no set-up may follow for an entry without a profile.
    EXPECT_EQ(rig.calls, QStringList{"close"});
}

TEST(DeviceChoice, StartFromModeTintsAndEnables)
{
    CommandRig rig;
    MainWindow &w = *rig.window;
    auto *box = Named<QComboBox>(w, "cbCutOrigin");
    QWidget *origin = Named<QWidget>(w, "owJobOrigin");
    QWidget *selectionOrigin = Named<QWidget>(w, "cbSelectionOrigin");
    auto *cutSelected = Named<QCheckBox>(w, "cbCutSelected");
    cutSelected->setChecked(true);
    {
        const QSignalBlocker quiet(box);
        box->clear();
        // The item data is the mode number that is expected in the project's CutOrigin.
        box->addItem(QStringLiteral("Current Position"), 0);
        box->addItem(QStringLiteral("User Origin"), 1);
        box->addItem(QStringLiteral("Absolute Coords"), 2);
    }
    CurrentProject()->modified = false;
    rig.prefs.SaveJobOriginPrefsToProject = false;
    // Taken from the window before the box is tinted; the checks below compute the tint from this
    // base.
    const QColor text = w.palette().color(QPalette::Text);

    // Absolute coordinates need no job origin, so both origin widgets must be disabled.
    w.Host().DeviceUi().on_cbCutOrigin_currentIndexChanged(2);
    EXPECT_EQ(CurrentProject()->optimization.CutOrigin(), 2);
    EXPECT_FALSE(origin->isEnabled());
    EXPECT_FALSE(selectionOrigin->isEnabled());
    // The tint adds 64 to one channel, capped at 255: a text green of 0 becomes 64, and 220
    // becomes 255.
    EXPECT_EQ(box->palette().color(QPalette::Text).green(), qMin(255, text.green() + 64));
    // With the preference off, changing the mode must not mark the project as modified, although
    // the mode itself is stored.
    EXPECT_FALSE(CurrentProject()->modified);

    rig.prefs.SaveJobOriginPrefsToProject = true;
    w.Host().DeviceUi().on_cbCutOrigin_currentIndexChanged(0);
    EXPECT_TRUE(origin->isEnabled());
    EXPECT_TRUE(selectionOrigin->isEnabled());
    // Mode 0 raises the red channel, where mode 2 raised the green one.
    EXPECT_EQ(box->palette().color(QPalette::Text).red(), qMin(255, text.red() + 64));
    EXPECT_TRUE(CurrentProject()->modified);

    // Choosing in the box itself stores the mode the same way.
    box->setCurrentIndex(1);
    EXPECT_EQ(CurrentProject()->optimization.CutOrigin(), 1);
}

namespace {

// The order matters: it is the expected order of the menu's toggles, and the test compares the two
// by index. "tbMain" sits at 12 and is triggered by that number.
const char *const kToggleNames[] = {
    "ArtBrowser", "tbArrangement", "tbArrangeLong", "tbBoolTools", "CameraControlWidget",
    "ConsoleWidget", "dwCuts", "tbCutPalette", "tbDocking", "dwLaser", "LaserFilesWidget",
    "CutLibraryWidget", "tbMain", "tbModes", "tbNumericEdits", "MoveLaserWidget",
    "ShapePropertiesWidget", "tbText", "tbTools", "VariableTextWidget",
};

// The actions the menu tests look up by name; the rig makes those the form does not have.
const char *const kMenuActions[] = {
    "actionCut", "actionCopy", "actionPaste", "actionDuplicate", "actionDelete", "actionSelect_All",
    "actionGroup", "actionUngroup", "actionLock_Selected_Shapes", "actionUnlock_Selected_Shapes",
    "actionConvert_to_Path", "actionConvert_to_Bitmap", "actionApply_Path_to_Text",
    "actionEdit_QR_Code", "actionEdit_Text", "actionRemove_Backup_Path",
    "actionApply_Crop_Path_to_Image", "actionRemove_Crop_from_Image", "actionFlatten_Image_Crop",
    "actionEdit_Array", "actionDuplicate_Array", "actionFlatten_Array", "actionAdd_To_Array",
    "actionRemove_From_Array", "actionExit_Array", "actionPreview", "actionTrace_Image",
    "actionAdjust_Image", "actionSave_Processed_Bitmap", "actionShow_Properties",
};

// A window that has the named docks, toolbars and actions, with the menu's blocking display
// replaced by a hook that records the contents. Open() asks for the menu and returns the recorded
// entries.
struct MenuRig : CommandRig
{
    MenuRig()
    {
        for (const char *name : kToggleNames) {
            // A name counts as present whether it is a dock or a toolbar, so no second object with
            // that name is made.
            if (window->findChild<QDockWidget *>(QLatin1String(name))
                || window->findChild<QToolBar *>(QLatin1String(name)))
                continue;
            // The prefix decides the kind: names starting with "tb" become toolbars, the rest
            // docks.
            if (QByteArray(name).startsWith("tb"))
                window->addToolBar(name)->setObjectName(QLatin1String(name));
            else
                Named<QDockWidget>(*window, name);
        }
        for (const char *name : kMenuActions)
            Named<QAction>(*window, name);
        window->Host().CanvasMenu().runMenu = [this](QMenu &menu, const QPoint &) {
            ++opened;
            // The entries are copied as text while the menu exists, so a test can read them after
            // it has closed.
            entries = Texts(menu.actions());
            for (QAction *a : menu.actions())
                if (a->menu())
                    toggles = a->menu()->actions();
            // Lets a test act while the menu counts as open.
            if (duringMenu)
                duringMenu();
        };
    }
    QStringList Open()
    {
        // Emptied first, so a request that opens no menu returns an empty list and not the entries
        // of the previous one.
        entries.clear();
        window->Host().CanvasMenu().on_ewEdit_customContextMenuRequested(QPoint(100, 100));
        return entries;
    }
    QAction *Act(const char *name) { return window->findChild<QAction *>(QLatin1String(name)); }
    int opened = 0;
    QStringList entries;
    QList<QAction *> toggles;
    std::function<void()> duringMenu;
};

} // namespace

TEST(CanvasMenu, OnlyTheSelectionToolOpensItWithTheTwentyToggles)
{
    MenuRig rig;
    // Any mode but 1 would do; the request must be dropped before the menu is shown.
    rig.window->Host().Tools().SetToolMode(3);
    rig.Open();
    EXPECT_EQ(rig.opened, 0);

    rig.window->Host().Tools().SetToolMode(1);
    // A right click on the canvas asks for the menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(100, 100));
    QApplication::sendEvent(&rig.window->Host().Canvas(), &click);
    EXPECT_EQ(rig.opened, 1);
    const QStringList nothing = rig.Open();
    EXPECT_EQ(rig.opened, 2);
    // The leading empty string is the entry that holds the submenu, which has no object name. With
    // nothing selected, the entries for locking, text, images and arrays are left out.
    EXPECT_EQ(nothing, (QStringList{"", "actionCut", "actionCopy", "actionPaste", "actionDuplicate", "|",
                                    "actionDelete", "|", "actionSelect_All", "actionGroup", "actionUngroup",
                                    "|", "actionConvert_to_Path", "actionConvert_to_Bitmap", "|",
                                    "actionPreview", "|", "actionShow_Properties"}));
    ASSERT_EQ(rig.toggles.size(), 20);
    for (int i = 0; i < 20; ++i) {
        QAction *toggle = rig.toggles[i];
        QAction *expected = nullptr;
        if (auto *dock = rig.window->findChild<QDockWidget *>(QLatin1String(kToggleNames[i])))
            expected = dock->toggleViewAction();
        else if (auto *bar = rig.window->findChild<QToolBar *>(QLatin1String(kToggleNames[i])))
            expected = bar->toggleViewAction();
        // Compares the pointers: the menu must show the dock's or toolbar's own toggle action,
        // which keeps its check mark in step with the widget.
        EXPECT_EQ(toggle, expected) << kToggleNames[i];
    }
    // A toggle hides its bar.
    QToolBar *main = rig.window->findChild<QToolBar *>(QStringLiteral("tbMain"));
    // Must be visible first, or the toggle would show the bar instead of hiding it.
    ASSERT_TRUE(main->isVisible());
    rig.toggles[12]->trigger();
    EXPECT_FALSE(main->isVisible());
}

TEST(CanvasMenu, EntriesFollowTheSelection)
{
    MenuRig rig;
    // One locked and one unlocked shape, so that locking and unlocking both have something to act
    // on and both entries appear.
    Shape *locked = rig.Square(0, 0, 10);
    locked->SetLocked(true);
    Shape *free = rig.Square(20, 0, 10);
    rig.Select({locked, free});
    QStringList got = rig.Open();
    EXPECT_TRUE(got.contains("actionLock_Selected_Shapes"));
    EXPECT_TRUE(got.contains("actionUnlock_Selected_Shapes"));

    auto *text = rig.Add(new TextShape);
    // Gives the text a stored path. The text entry then stays in the menu but is disabled, and the
    // entry for removing the path joins it.
    text->backupPath = CommandRig::Poly({Point2(0, 0), Point2(5, 0), Point2(5, 5)}, true);
    rig.Select({text});
    got = rig.Open();
    EXPECT_TRUE(got.contains("actionEdit_Text"));
    EXPECT_FALSE(rig.Act("actionEdit_Text")->isEnabled());
    EXPECT_TRUE(got.contains("actionRemove_Backup_Path"));

    BitmapShape *bitmap = rig.Picture(200, 200);
    rig.Select({bitmap});
    got = rig.Open();
    const int preview = got.indexOf("actionPreview");
    // Takes the four entries from the preview on, so the image entries must follow it directly and
    // in this order.
    EXPECT_EQ(got.mid(preview, 4),
              (QStringList{"actionPreview", "actionTrace_Image", "actionAdjust_Image", "actionSave_Processed_Bitmap"}));
    EXPECT_FALSE(got.contains("actionApply_Crop_Path_to_Image"));
    // A bitmap alone has no path to crop with, so the action is disabled as well as missing from
    // the menu.
    EXPECT_FALSE(rig.Act("actionApply_Crop_Path_to_Image")->isEnabled());
}

TEST(CanvasMenu, ARubberBandEndsAtTheClickAndPasteLandsWhereTheMenuOpened)
{
    MenuRig rig;
    EditWindow &canvas = rig.window->Host().Canvas();
    Shape *s = rig.Square(10, 10, 10);
    rig.Select({s});
    // Fills the clipboard for the paste at the end of the test.
    rig.window->Host().Edits().CopySelection();
    // Returns at once, so the first part of the test sees just what the handler does around the
    // menu.
    rig.window->Host().CanvasMenu().runMenu = [](QMenu &, const QPoint &) {};

    // A rubber band dragged around the square ends at the right click.
    const QPointF corner = canvas.WorldToScreen(Point2(5, 5));
    const QPointF far = canvas.WorldToScreen(Point2(25, 25));
    // Emptied so that finding the square selected later can only be the work of the rubber band.
    rig.Select({});
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, corner.toPoint());
    // A move to the midpoint first, so the drag has an intermediate step as a real one would.
    QTest::mouseMove(&canvas, (corner + far).toPoint() / 2);
    QTest::mouseMove(&canvas, far.toPoint());
    // The band must really be in progress, or ending it would prove nothing.
    ASSERT_TRUE(canvas.Tool() && canvas.Tool()->IsBusy());
    // The menu is asked for while the left button is still down. The handler has to finish the
    // drag, selection included, before it shows the menu.
    rig.window->Host().CanvasMenu().on_ewEdit_customContextMenuRequested(far.toPoint());
    EXPECT_FALSE(canvas.Tool()->IsBusy());
    EXPECT_EQ(rig.Selected(), QVector<Shape *>{s});
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, far.toPoint());

    QCursor::setPos(canvas.mapToGlobal(QPoint(200, 150)));
    // Some platforms ignore setPos. The paste position depends on the real cursor, so the rest
    // cannot be judged there.
    if (QCursor::pos() != canvas.mapToGlobal(QPoint(200, 150)))
        GTEST_SKIP() << "the platform does not move the cursor";
    // The expected spot in world coordinates, worked out before the cursor moves. Open() passes
    // (100, 100), so a match shows that the cursor's place is used and not the argument.
    const Point2 opened = canvas.ScreenToWorld(QPoint(200, 150));
    rig.window->Host().CanvasMenu().runMenu = [&rig](QMenu &, const QPoint &) { rig.duringMenu(); };
    rig.duringMenu = [&] {
        // Moves the cursor away as picking a menu entry would. The paste must still land where the
        // menu was opened and not at (20, 20).
        QCursor::setPos(canvas.mapToGlobal(QPoint(20, 20)));
        rig.window->Host().Edits().PasteClipboard(true);
    };
    rig.Open();
    ASSERT_EQ(rig.Selected().size(), 1);
    const Point2 centre = rig.Selected()[0]->Bounds().Centre();
    EXPECT_NEAR(centre.x, opened.x, 0.5);
    EXPECT_NEAR(centre.y, opened.y, 0.5);
    // The open state must end with the menu, or later pastes would keep using the old position.
    EXPECT_FALSE(rig.window->Host().CanvasMenu().ContextMenuOpen());
}
