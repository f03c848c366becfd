// Slots of the window with small bodies of their own: the controller file run, shape
// locks, image refresh and replace, the drag-handle toggles, the measure
// window of tool mode 19 and the console's verbose switch.
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/QNumEntry.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/state/AppState.h"
#include "core/shapes/BitmapShape.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/MeasureTools.h"
#include "ui/dialogs/MeasureToolDialog.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/QDeviceComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>

namespace {

Protocol *Current() { return App().CurrentProtocol; }

// Looks at the first selected shape only and answers null for an empty selection or another shape
// type. The type test is what makes the static_cast valid, so it has to stay ahead of it.
BitmapShape *FirstSelectedBitmap(MainWindowCore &core)
{
    const QVector<Shape *> &shapes = core.Selection().Shapes();
    if (shapes.isEmpty() || shapes.first()->Type() != Shape::Type_Bitmap)
        return nullptr;
    return static_cast<BitmapShape *>(shapes.first());
}

} // namespace

// --- laser dock ---

void MainWindow::on_pbRunFile_clicked()
{
    Protocol *protocol = Current();
    if (!protocol) {
        AskYesNo(tr("No device selected"),
                 tr("In order to perform this operation, you need to set up and select a device."),
                 false, true);
        return;
    }
    // Busy is tested before the connection, so a running job gives a status line message and not
    // the "not connected" box.
    if (protocol->IsBusy()) {
        SetStatusText(tr("The laser is busy."), true);
        return;
    }
    // Either kind of readiness is enough to go on; the run is refused only when both are false.
    if (!protocol->IsReady() && !protocol->IsConnectionReady()) {
        AskYesNo(tr("No device found"), tr("The laser does not appear to be connected to your computer"),
                 false, true);
        return;
    }
    // FireOff goes out before the file does. Without a machine control the step is skipped and the
    // file is still sent.
    if (machineControl)
        machineControl->FireOff();
    SendMachineFile(false);
}

void MainWindow::SetProtocolVerbose(bool on)
{
    // The console flag follows only when the protocol accepts the change, so a refusal or a
    // missing protocol leaves it as it was.
    if (Protocol *protocol = Current(); protocol && protocol->SetVerbose(on))
        protocol->verboseConsole = on;
}

// Finds the text field of the focused number box. Focus may sit on the spin box or on the line
// edit inside it, so a line edit is first traded for its parent and then both cases search the
// box's direct children. A line edit outside a spin box answers null.
QLineEdit *MainWindow::FocusedNumberText()
{
    QWidget *focus = QApplication::focusWidget();
    if (auto *edit = qobject_cast<QLineEdit *>(focus))
        focus = edit->parentWidget(); // the spin box's own line edit
    if (!qobject_cast<QNumEntry *>(focus) && !qobject_cast<QDoubleSpinBox *>(focus)
        && !qobject_cast<QSpinBox *>(focus))
        return nullptr;
    return focus->findChild<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly);
}

void MainWindow::on_doWindowSizeCheck()
{
    Ui_MainWindow &f = *form;
    // Different counts mean that the two docks are not in the same tab group: with two docks
    // tabbed beside dwCuts and none beside dwLaser, 2 differs from 0. WindowSizeCheck runs only in
    // that case, and it must agree before the layout is reset.
    if (tabifiedDockWidgets(f.dwCuts).size() != tabifiedDockWidgets(f.dwLaser).size() && WindowSizeCheck())
        ResetDockLayout(true);
}

// --- shape locks ---

void MainWindow::on_actionLock_Selected_Shapes_triggered()
{
    const QVector<Shape *> &shapes = core.Selection().Shapes();
    // The first unlocked shape is enough to push one command for the whole selection. With three
    // shapes of which only the second is unlocked, one undo step covers all three; when all are
    // locked, no empty step is left on the stack.
    for (Shape *s : shapes)
        if (!s->IsLocked()) {
            ProgramUndoStack().Push(new UndoChangeShapeLocks(shapes, true));
            return;
        }
}

void MainWindow::on_actionUnlock_Selected_Shapes_triggered()
{
    const QVector<Shape *> &shapes = core.Selection().Shapes();
    // The mirror case: one locked shape triggers a single command for the selection, and none
    // means no undo step.
    for (Shape *s : shapes)
        if (s->IsLocked()) {
            ProgramUndoStack().Push(new UndoChangeShapeLocks(shapes, false));
            return;
        }
}

// --- images ---

QString MainWindow::ChooseImageFile()
{
    int filterIndex = 0;
    QString folder;
    // The dialog starts in the folder of the last import; without preferences the folder stays
    // empty.
    if (const Prefs *prefs = Prefs::Singleton())
        folder = QFileInfo(prefs->LastImportPath).path();
    return ChooseFile(tr("Open Image"),
                      {tr("Image files (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff)"), tr("All files (*)")},
                      filterIndex, folder, QString(), false);
}

void MainWindow::on_actionRefresh_Image_triggered()
{
    // Refreshing reads the bitmap's own sourcePath again, so no file is asked for.
    if (BitmapShape *bitmap = FirstSelectedBitmap(core))
        bitmap->ReloadImageFile(bitmap->sourcePath, false, false);
}

void MainWindow::ReplaceSelectedImage(bool keepSize)
{
    // The bitmap is looked up before the file dialog, so nobody picks a file that has nothing to
    // replace. An empty path leaves the image alone.
    BitmapShape *bitmap = FirstSelectedBitmap(core);
    if (!bitmap)
        return;
    const QString path = ChooseImageFile();
    if (!path.isEmpty())
        bitmap->ReloadImageFile(path, true, keepSize);
}

void MainWindow::on_actionReplace_Image_triggered()
{
    ReplaceSelectedImage(false);
}

void MainWindow::on_actionReplace_Image_To_Fit_triggered()
{
    ReplaceSelectedImage(true);
}

// --- drag handles of the selection tool ---

void MainWindow::SetupDragHandleBoxes()
{
    const QString texts[4] = {tr("Move", "Status Bar") + QStringLiteral("  "),
                              tr("Size", "Status Bar") + QStringLiteral("  "),
                              tr("Rotate", "Status Bar") + QStringLiteral("  "),
                              tr("Shear", "Status Bar") + QStringLiteral("     ")};
    const QString tips[4] = {tr("Allow drag-movement of selected objects"),
                             tr("Allow drag-scaling of selected objects"),
                             tr("Allow drag-rotation of selected objects"),
                             tr("Allow drag-shearing of selected objects")};
    // The index ties texts, tips and handlers together, and ShowDragHandleStates relies on the
    // same order: 0 move, 1 size, 2 rotate, 3 shear. Reordering one array means reordering them
    // all.
    void (MainWindow::*handlers[4])(bool) = {&MainWindow::ShowMove_Clicked, &MainWindow::ShowScale_Clicked,
                                          &MainWindow::ShowRotate_Clicked, &MainWindow::ShowShear_Clicked};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(texts[i], this);
        box->setToolTip(tips[i]);
        box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
        box->setChecked(true);
        // The clicked signal comes from the user only. With toggled, the setChecked calls in
        // ShowDragHandleStates would run the handlers and write the preferences back.
        connect(box, &QCheckBox::clicked, this, handlers[i]);
        // The second argument is a stretch factor, from 1 for Move to 4 for Shear, and not a
        // position; the order on the bar comes from the order of these calls.
        statusBar()->addWidget(box, i + 1);
        dragHandleBoxes[i] = box;
    }
}

void MainWindow::ShowDragHandleStates()
{
    const Prefs *prefs = Prefs::Singleton();
    // Testing box 0 covers all four, since SetupDragHandleBoxes creates them together. When saving
    // of the states is off, the boxes keep what they show.
    if (!prefs || !prefs->SaveDragHandleStates || !dragHandleBoxes[0])
        return;
    const bool states[4] = {prefs->ShowMoveHandles, prefs->ShowScaleHandles, prefs->ShowRotateHandles,
                            prefs->ShowShearHandles};
    for (int i = 0; i < 4; ++i)
        dragHandleBoxes[i]->setChecked(states[i]);
}

namespace {

// The pointer to member lets the four handlers share one body. The event follows the write, so its
// receivers find the new value, and it is sent even when there are no preferences to write to.
void StoreHandleState(bool Prefs::*field, bool on)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->*field = on;
    SendLaserEvent(LE_SelectionGeometryChanged);
}

} // namespace

void MainWindow::ShowMove_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowMoveHandles, on);
}

void MainWindow::ShowScale_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowScaleHandles, on);
}

void MainWindow::ShowRotate_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowRotateHandles, on);
}

void MainWindow::ShowShear_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowShearHandles, on);
}

// --- the measure window of tool mode 19 ---

QDialog *MainWindow::MeasureDialog() const
{
    // modelessDialog can hold another kind of tool window; the cast then answers null, as it does
    // when nothing is open.
    return qobject_cast<MeasureToolDialog *>(modelessDialog.data());
}

void MainWindow::OpenMeasureDialog()
{
    auto *tool = dynamic_cast<MeasureTool *>(Canvas().Tool());
    // There is a single modeless dialog slot, so the measure window does not open while the slot
    // is taken.
    if (!tool || modelessDialog)
        return;
    auto *dialog = new MeasureToolDialog(this);
    ShowModelessDialog(dialog, {&Canvas()}, [this](int) {
        // The tool must not report to a window that is going; closing it ends the tool.
        if (auto *measure = dynamic_cast<MeasureTool *>(Canvas().Tool()))
            measure->SetDialog(nullptr);
        // The mode change waits for the event loop, so it does not run inside the closing of the
        // dialog. The mode is tested again when the timer fires, because another tool may have
        // been chosen by then; only mode 19 falls back to mode 1.
        QTimer::singleShot(0, this, [this] {
            if (toolMode == 19)
                SetToolMode(1);
        });
    });
    // The tool gets the pointer only if ShowModelessDialog really put this dialog in the slot;
    // otherwise it would report to a window that is not the open one.
    if (modelessDialog == dialog)
        tool->SetDialog(dialog);
}
