// Actions that used to do nothing and say nothing, on the real window: each does its work
// or says why it cannot.
#include "tests/ui/mainwindow/WindowRig.h"

#include "CoreGui/laser/ProtocolProgress.h"
#include "CoreGui/laser/TargetFilenamePrompt.h"
#include "core/base/ProgressSink.h"
#include "tests/ui/machine/MachineRig.h"
#include "ui/machine/GetTargetFilenameDialog.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/widgets/NumericEntryDialog.h"
#include "ui/widgets/ProgressDialogSink.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/state/AppState.h"
#include "laser/dsp/DspProtocols.h"
#include "core/platform/DesktopServices.h"
#include "core/undo/UndoStack.h"
#include "tests/support/TestSupport.h"
#include "ui/camera/LensCalibrationWizard.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/StatusController.h"

#include "core/platform/Folders.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/EditController.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

DeviceProfile Device(const char *type)
{
    const ProtocolDescriptor *descriptor = ProtocolDescriptor::FindByName(QString::fromLatin1(type));
    DeviceProfile device = descriptor ? DeviceProfile::FromDescriptor(*descriptor) : DeviceProfile();
    device.Name = QString::fromLatin1(type);
    device.DisplayName = device.Name + QStringLiteral(" test");
    device.HomeOnStartup = false;
    device.ConnectionType = ConnKind_None;
    return device;
}

// Clicks the button of that text in the next message box that opens; what the box said
// goes to seen.
void AnswerNextBox(const QString &button, QStringList *seen)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [button, seen, poll] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(10, *poll);
            return;
        }
        if (seen)
            *seen << box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            if (b->text().remove(QLatin1Char('&')) == button) {
                b->click();
                return;
            }
        box->reject();
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

TEST(SilentActions, ImportedRuidaJobFileWithFillsAsksAndSavesOnContinue)
{
    RegisterDspProtocols();
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    CutSetting *fill = CutSettingForLayer(2, false);
    const CutSetting kept = *fill; // the tables outlive the test
    fill->subLayers.resize(1);
    fill->doOutput = true;
    fill->Primary().type = CutType_Scan;
    fill->Primary().speed = 200;
    fill->Primary().maxPower = 30;
    fill->Primary().interval = 0.5f;
    const QString svg = rig.Write(QStringLiteral("sq.svg"), kSquareSvg);
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(svg, Point2(100, 100), true, false));
    for (Shape *s : TopLevelShapes())
        s->cutSetting = fill;

    DeviceProfile ruida = Device("Ruida");
    rig.window->Host().Devices().UpdateDeviceUi(&ruida, QString(), false);
    ASSERT_TRUE(App().CurrentProtocol);
    rig.chosen = rig.folder + QStringLiteral("/design.rd");
    ASSERT_TRUE(rig.window->Host().Job().JobGate(3)) << gNotices.join('\n').toStdString();
    ASSERT_TRUE(QFile::exists(rig.chosen));

    DeviceProfile grbl = Device("GRBL");
    rig.window->Host().Devices().UpdateDeviceUi(&grbl, QString(), false);
    rig.prefs.GroupImportedShapes = true; // the job file comes back as one group
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(rig.chosen, Point2(200, 200), true, false));
    // The scan lines come back as one path of many runs, on the layer their colour gives.
    // A group of the file's shapes, or its one shape when it holds only one.
    Shape *imported = TopLevelShapes().last();
    QVector<Shape *> parts{imported};
    if (imported->IsGroup()) {
        parts.clear();
        for (Shape *c = static_cast<GroupShape *>(imported)->FirstChild(); c; c = GroupShape::NextSibling(c))
            parts << c;
    }
    PathShape *scanLines = nullptr;
    for (Shape *c : parts)
        if (c->Type() == Shape::Type_Path
            && (!scanLines || static_cast<PathShape *>(c)->prims.size() > scanLines->prims.size()))
            scanLines = static_cast<PathShape *>(c);
    ASSERT_TRUE(scanLines && scanLines->prims.size() > 4);
    scanLines->cutSetting = fill;
    Ui_MainWindow &form = rig.window->Form();

    // Cancel: nothing written, and the status line says why.
    rig.chosen = rig.folder + QStringLiteral("/again.gc");
    QStringList seen;
    AnswerNextBox(QStringLiteral("Cancel"), &seen);
    form.actionSave_cut_file->trigger();
    EXPECT_EQ(seen, QStringList{QStringLiteral("Open shapes skipped")});
    EXPECT_FALSE(QFile::exists(rig.chosen));
    EXPECT_EQ(rig.window->Host().Status().StatusText(), QStringLiteral("Job cancelled."));

    // Continue: the job is written without the open fills.
    AnswerNextBox(QStringLiteral("Continue"), &seen);
    form.actionSave_cut_file->trigger();
    EXPECT_TRUE(QFile::exists(rig.chosen)) << gNotices.join('\n').toStdString();
    rig.window->Host().Devices().UpdateDeviceUi(nullptr, QString(), false);
    *fill = kept;
}

// Tab and Shift+Tab on the canvas step the selection through the top-level shapes, both
// ways round; while a tool takes the keys they are its own.
TEST(SilentActions, TabAndShiftTabStepTheSelectionOnTheCanvas)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    const QString svg = rig.Write(QStringLiteral("sq.svg"), kSquareSvg);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rig.window->Host().Edits().ImportFile(svg, Point2(60 + 70 * i, 100), true, false));
    const QVector<Shape *> shapes = TopLevelShapes();
    ASSERT_EQ(shapes.size(), 3);
    EditWindow &canvas = rig.window->Host().Canvas();
    rig.window->activateWindow();
    canvas.setFocus();
    QApplication::setActiveWindow(rig.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(rig.window.get()));
    auto selected = [&] {
        QVector<int> out;
        for (int i = 0; i < shapes.size(); ++i)
            if (shapes[i]->IsSelected())
                out << i;
        return out;
    };
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int selected;
    } steps[] = {
        {Qt::Key_Tab, Qt::NoModifier, 0}, // the last imported was selected: round to the first
        {Qt::Key_Tab, Qt::NoModifier, 1},
        {Qt::Key_Tab, Qt::NoModifier, 2},
        {Qt::Key_Backtab, Qt::ShiftModifier, 1},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, 2},
    };
    for (const auto &s : steps) {
        QTest::keyClick(&canvas, s.key, s.modifiers);
        EXPECT_EQ(selected(), QVector<int>{s.selected});
        EXPECT_TRUE(canvas.hasFocus());
    }
    ProgramUndoStack().Undo();
    EXPECT_EQ(selected(), QVector<int>{0});

    canvas.SetKeyCapture(true);
    QTest::keyClick(&canvas, Qt::Key_Tab);
    EXPECT_EQ(selected(), QVector<int>{0});
    canvas.SetKeyCapture(false);
}

// The Vantorex on the emulator's console: the file dock's Upload sends the chosen job file
// under the name asked for; Calibrate Camera Lens moves the head aside and opens its wizard.
TEST(SilentActions, FilesDockUploadsAndTheLensCalibrationMovesTheHeadAside)
{
    kxtest::KeepWorkArea keep;
    WindowRig rig;
    machinetest::VantorexRig v;
    ASSERT_TRUE(v.v3.IsConnected());
    App().CurrentProtocol = &v.v3;
    App().CurrentDeviceProfile = &v.profile;
    rig.window->Host().MachineDocks().UpdateMachineDocks();
    rig.chosen = rig.Write(QStringLiteral("square.gcode"), "G0 X1\nG1 X2\n");
    machinetest::ModalCatcher dialogs;
    dialogs.onModal = [](QWidget *w) {
        auto *d = qobject_cast<GetTargetFilenameDialog *>(w);
        if (!d) {
            w->close();
            return;
        }
        d->leEdit->setText(QStringLiteral("UPLOADED"));
        d->buttonBox->button(QDialogButtonBox::Ok)->click();
    };
    auto *files = rig.window->findChild<LaserFilesWidget *>();
    ASSERT_TRUE(files);
    files->show();
    files->raise();
    ASSERT_TRUE(files->pbUpload->isVisible() && files->pbUpload->isEnabled());
    QTest::mouseClick(files->pbUpload, Qt::LeftButton);
    EXPECT_EQ(dialogs.titles, QStringList({QStringLiteral("Enter a name for the target file")}));
    EXPECT_TRUE(v.Log("FILE ").contains(QStringLiteral("FILE /jobs/UPLOADED.gcode 12")))
        << v.Log("").join(QLatin1Char(10)).toStdString() << gNotices.join(QLatin1Char(10)).toStdString();

    // Calibrate Camera Lens moves the head out of the camera's view, then opens the wizard
    // with the current device; cancelled, it leaves the device's lens keys alone.
    const int before = v.emu.LogLines().size();
    dialogs.onModal = [&](QWidget *w) {
        if (auto *wizard = qobject_cast<LensCalibrationWizard *>(w))
            QTest::mouseClick(wizard->pbCancel, Qt::LeftButton);
        else
            w->close();
    };
    rig.window->Form().actionCalibrate_Camera->trigger();
    EXPECT_EQ(dialogs.titles.value(1), QStringLiteral("Lens Calibration Wizard"));
    int moves = 0;
    for (int i = 0; i < 150 && moves == 0; ++i) {
        machinetest::Spin(20);
        moves = 0;
        for (const QString &l : v.emu.LogLines().mid(before))
            moves += l.contains(QLatin1String("G0 X500 Y100 Z50 F3000"));
    }
    EXPECT_EQ(moves, 1) << "the head moves once";
    EXPECT_FALSE(v.profile.Settings.contains(QLatin1String("cameraMatrix")));
    EXPECT_NE(rig.window->Host().Status().StatusText(), QStringLiteral("\"Calibrate Camera Lens\" is not built yet"));
    SetTargetFilenamePromptHandler(nullptr);
    App().CurrentProtocol = nullptr;
    App().CurrentDeviceProfile = nullptr;
}

// Dialogs of later work say so; iVorta's information needs an iVorta device.
TEST(SilentActions, ActionsWhoseDialogIsLaterWorkSaySo)
{
    WindowRig rig;
    Ui_MainWindow &form = rig.window->Form();
    // The print-and-cut wizard is built: it opens beside the canvas.
    form.actionPnCWizard->trigger();
    QDialog *wizard = rig.window->Host().Dialogs().ModelessDialog();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("Print and Cut Wizard"));
    wizard->reject();
    EXPECT_EQ(rig.window->Host().Dialogs().ModelessDialog(), nullptr);
    form.actionIVorta_Device_Information->trigger();
    ASSERT_EQ(gNotices.size(), 1);
    EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("No device selected: "))) << gNotices[0].toStdString();
}

// The protocol's progress is a progress dialog over the window, with Cancel when the
// exchange can be cancelled; the window gone, the progress goes nowhere again.
TEST(SilentActions, ControllerExchangesShowAProgressDialogWithCancel)
{
    auto rig = std::make_unique<WindowRig>();
    for (bool cancel : {true, false}) {
        std::unique_ptr<ProgressSink> sink = CreateProtocolProgress(QStringLiteral("Getting file list..."), 50, cancel);
        auto *dialog = dynamic_cast<ProgressDialogSink *>(sink.get());
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->dialog.labelText(), QStringLiteral("Getting file list..."));
        EXPECT_EQ(dialog->dialog.maximum(), 50);
        EXPECT_EQ(dialog->dialog.parentWidget(), rig->window.get());
        QPushButton *button = dialog->dialog.findChild<QPushButton *>();
        EXPECT_EQ(button != nullptr, cancel);
        if (button) {
            button->click();
            EXPECT_TRUE(sink->WasCancelled());
        }
    }
    rig.reset();
    EXPECT_FALSE(dynamic_cast<ProgressDialogSink *>(CreateProtocolProgress(QString(), 1, true).get()));
}

// A document of three pages asks which one to import; Cancel imports nothing.
TEST(SilentActions, MultiPagePdfImportAsksForThePage)
{
    WindowRig rig;
    QByteArray pdf("%PDF-1.4\n");
    std::vector<QByteArray> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                      "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int i = 0; i < 3; ++i)
        bodies.push_back("<< /Type /Page /Contents " + QByteArray::number(6 + i) + " 0 R >>");
    for (int i = 0; i < 3; ++i) {
        const QByteArray content = "0 0 m " + QByteArray::number(100 * (i + 1)) + " 0 l S";
        bodies.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
                         + content + "\nendstream");
    }
    for (size_t i = 0; i < bodies.size(); ++i)
        pdf += QByteArray::number(int(i + 1)) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    pdf += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    const QString path = rig.Write(QStringLiteral("pages.pdf"), pdf);

    QString title, label, selected;
    int maximum = 0;
    bool accept = true;
    machinetest::ModalCatcher dialogs;
    dialogs.onModal = [&](QWidget *w) {
        auto *d = qobject_cast<NumericEntryDialog *>(w);
        if (!d) {
            w->close();
            return;
        }
        title = d->windowTitle();
        label = d->lblEntryLabel->text();
        maximum = d->sbPageIndex->maximum();
        if (auto *edit = d->sbPageIndex->findChild<QLineEdit *>())
            selected = edit->selectedText();
        d->sbPageIndex->setValue(2);
        if (accept)
            d->accept();
        else
            d->reject();
    };
    ASSERT_TRUE(rig.window->Host().Edits().ImportFile(path, Point2(100, 100), true, false));
    EXPECT_EQ(title, QStringLiteral("Enter page number"));
    EXPECT_EQ(label, QStringLiteral("Page Number (1 to 3)"));
    EXPECT_EQ(maximum, 3);
    EXPECT_EQ(selected, QStringLiteral("1")); // typing replaces the proposed page
    ASSERT_EQ(TopLevelShapes().size(), 1);
    // Page 2 holds the line of 200 points.
    EXPECT_NEAR(TopLevelShapes()[0]->Bounds().width, 200 * 25.4f / 72, 0.1f);

    accept = false;
    EXPECT_FALSE(rig.window->Host().Edits().ImportFile(path, Point2(100, 100), true, false));
    EXPECT_EQ(TopLevelShapes().size(), 1);
}

// Text that begins like markup but is no SVG is pasted as text; SVG that cannot be read
// says so.
TEST(SilentActions, PastedTextBeginningWithMarkupIsText)
{
    WindowRig rig;
    rig.prefs.UseSystemClipboard = true;
    QApplication::clipboard()->setText(QStringLiteral("<b>Name plate</b>"));
    rig.window->Form().actionPaste->trigger();
    ASSERT_EQ(TopLevelShapes().size(), 1);
    EXPECT_EQ(TopLevelShapes()[0]->Type(), Shape::Type_Text);
    EXPECT_TRUE(gNotices.isEmpty()) << gNotices.join('\n').toStdString();

    // SVG by its tag and namespace, but broken.
    QApplication::clipboard()->setText(
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" ><path d=\"M0 0 L"));
    rig.window->Form().actionPaste->trigger();
    EXPECT_EQ(TopLevelShapes().size(), 1);
    EXPECT_TRUE(gNotices.join('\n').contains(QStringLiteral("Paste failed: ")))
        << gNotices.join('\n').toStdString();
}

// A page or folder that no program opens says so.
TEST(SilentActions, LinksThatNothingOpensSaySo)
{
    WindowRig rig;
    const DesktopOpener kept = SetDesktopOpener([](const QUrl &) { return false; });
    rig.window->Form().actionOnline_Documentation->trigger();
    rig.window->Form().actionOpen_prefs_folder->trigger();
    SetDesktopOpener(kept);
    ASSERT_EQ(gNotices.size(), 2);
    EXPECT_TRUE(gNotices[0].startsWith(QStringLiteral("Could not open the page: "))) << gNotices[0].toStdString();
    EXPECT_TRUE(gNotices[1].startsWith(QStringLiteral("Could not open the folder: "))) << gNotices[1].toStdString();
}

// The developer diagnostic writes every device type's default settings beside the
// preferences and says where.
TEST(SilentActions, InspectProjectShapesWritesTheDeviceTypeDefaults)
{
    WindowRig rig;
    QAction *inspect = rig.window->Form().actionInspect_Project_Shapes;
    inspect->setEnabled(true);
    inspect->trigger();
    const QString path = QDir(SettingsFolder()).filePath(QStringLiteral("device-type-defaults.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(root.value("GRBL").toObject().value("config").toObject(),
              (QJsonObject{{"Name", "GRBL"}, {"ProfilePath", "GRBL"}}));
    EXPECT_TRUE(rig.window->Host().Status().StatusText().contains(QDir::toNativeSeparators(path)));
}
