// The drag-handle boxes of the selection tool and the measure window of the measure tool.
#include "ui/mainwindow/CanvasAidsController.h"

#include "core/base/LaserEvent.h"
#include "core/prefs/Prefs.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/MeasureTools.h"
#include "ui/dialogs/MeasureToolDialog.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

// --- drag handles of the selection tool ---

void CanvasAidsController::SetupDragHandleBoxes()
{
    // The texts, tips and handlers share one index order, 0 Move to 3 Shear, which the states read
    // in RestoreDragHandleStates must follow too. The padding spaces are added outside tr, so a
    // translation does not have to carry them.
    const QString texts[4] = {tr("Move", "Status Bar") + QStringLiteral("  "),
                              tr("Size", "Status Bar") + QStringLiteral("  "),
                              tr("Rotate", "Status Bar") + QStringLiteral("  "),
                              tr("Shear", "Status Bar") + QStringLiteral("     ")};
    const QString tips[4] = {tr("Allow drag-movement of selected objects"),
                             tr("Allow drag-scaling of selected objects"),
                             tr("Allow drag-rotation of selected objects"),
                             tr("Allow drag-shearing of selected objects")};
    void (CanvasAidsController::*handlers[4])(bool) = {
        &CanvasAidsController::ShowMove_Clicked, &CanvasAidsController::ShowScale_Clicked,
        &CanvasAidsController::ShowRotate_Clicked, &CanvasAidsController::ShowShear_Clicked};
    for (int i = 0; i < 4; ++i) {
        auto *box = new QCheckBox(texts[i], Parent());
        box->setToolTip(tips[i]);
        box->setSizePolicy(QSizePolicy::Fixed, box->sizePolicy().verticalPolicy());
        box->setChecked(true);
        // QCheckBox emits clicked for a user's click but not for setChecked, so restoring the
        // stored states does not run the handlers and write the preferences again.
        connect(box, &QCheckBox::clicked, this, handlers[i]);
        ctx.Window().statusBar()->addWidget(box, i + 1);
        dragHandleBoxes[i] = box;
    }
}

// Leaves the boxes as they are when there are no preferences, when these do not keep the states,
// or when the boxes are not made yet. Testing the first box is enough, because
// SetupDragHandleBoxes fills the four in one loop.
void CanvasAidsController::RestoreDragHandleStates()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs || !prefs->SaveDragHandleStates || !dragHandleBoxes[0])
        return;
    const bool states[4] = {prefs->ShowMoveHandles, prefs->ShowScaleHandles, prefs->ShowRotateHandles,
                            prefs->ShowShearHandles};
    for (int i = 0; i < 4; ++i)
        dragHandleBoxes[i]->setChecked(states[i]);
}

namespace {

// The member pointer picks which preference to write, so the four handlers differ only in that
// argument. The event goes out even when there are no preferences to write to.
void StoreHandleState(bool Prefs::*field, bool on)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->*field = on;
    SendLaserEvent(LE_SelectionGeometryChanged);
}

} // namespace

void CanvasAidsController::ShowMove_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowMoveHandles, on);
}

void CanvasAidsController::ShowScale_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowScaleHandles, on);
}

void CanvasAidsController::ShowRotate_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowRotateHandles, on);
}

void CanvasAidsController::ShowShear_Clicked(bool on)
{
    StoreHandleState(&Prefs::ShowShearHandles, on);
}

// --- the measure window of the measure tool ---

QDialog *CanvasAidsController::MeasureDialog() const
{
    // The cast gives null both when no modeless dialog is open and when the open one is of another
    // kind.
    return qobject_cast<MeasureToolDialog *>(dialogCtx.ModelessDialog());
}

// Does nothing unless the measure tool is the current one, or while a modeless dialog of whatever
// kind is open.
void CanvasAidsController::OpenMeasureDialog()
{
    auto *tool = dynamic_cast<MeasureTool *>(canvasCtx.Canvas().Tool());
    if (!tool || dialogCtx.ModelessDialog())
        return;
    auto *dialog = new MeasureToolDialog(Parent());
    dialogCtx.ShowModelessDialog(dialog, {&canvasCtx.Canvas()}, [this](int) {
        // The tool must not report to a window that is going; closing it ends the tool.
        if (auto *measure = dynamic_cast<MeasureTool *>(canvasCtx.Canvas().Tool()))
            measure->SetDialog(nullptr);
        // The zero timer puts the tool change off until control is back in the event loop, after
        // this closing callback has returned. The mode is tested again at that point, since
        // another tool may have been chosen in between and must not be replaced.
        QTimer::singleShot(0, this, [this] {
            if (toolCtx->ToolMode() == CanvasTool::Measure)
                toolCtx->SetToolMode(CanvasTool::Select);
        });
    });
    // The tool gets the pointer only if the dialog really became the current modeless one, so it
    // does not report to a window that was not taken up.
    if (dialogCtx.ModelessDialog() == dialog)
        tool->SetDialog(dialog);
}
