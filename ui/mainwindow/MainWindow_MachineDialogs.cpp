// The window's openers of the machine test and set-up dialogs.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "core/document/LayerTables.h"
#include "ui/galvo/MaterialTest_Galvo.h"
#include "ui/machine/CenterFinderDialog.h"
#include "ui/machine/FeederOptions.h"
#include "ui/machine/FocusTest.h"
#include "ui/machine/IntervalTest.h"
#include "ui/machine/ProjectionSetupDialog.h"
#include "ui/machine/RotarySetupDialog.h"
#include "ui/machine/TaperWarpDialog.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>

// Opens the machine test and set-up dialogs and hands them the current protocol, the device
// profile and callbacks into the window, so the dialogs do not need to know the window itself.
// Most are local objects run with exec(), while the center finder is returned to the caller. The
// focus, material and interval tests share the callbacks from MachineTestHost. The rotary and
// cylinder set-ups refresh the window's mode indicators afterwards, and an accepted taper warp
// goes to the undo stack.
QDialog *MainWindow::MakeCenterFinderDialog()
{
    auto *dialog = new CenterFinderDialog(this);
    dialog->pLaserComm = App().CurrentProtocol;
    dialog->moveLaserTo = [this](const Point2 &p) { MoveLaserTo(p); };
    return dialog;
}

void MainWindow::on_actionTaper_Warp_triggered()
{
    TaperWarpDialog dialog(this);
    if (!dialog.SetShapes(core.Selection().Shapes())) {
        AskYesNo(tr("Taper Warp"),
                 tr("Select the shapes to warp first: together they need a width and a height."),
                 false, true);
        return;
    }
    if (dialog.exec() == QDialog::Accepted) {
        // An accepted dialog may have no step to give, and then nothing is pushed. release() gives
        // up ownership, so the step is not deleted at the end of the block.
        if (std::unique_ptr<UndoNode> step = dialog.TakePreviewStep())
            ProgramUndoStack().Push(step.release());
    } else {
        // After a cancel the preview is dropped and the undo stack stays as it was.
        dialog.DropPreview();
    }
}

// Returns the state from before the change, so a caller can put it back: with the box ticked, a
// call with false returns true, and passing that true later ticks it again. Without the box the
// result is false.
bool MainWindow::SetUseSelectionOrigin(bool on)
{
    const bool was = form->cbSelectionOrigin && form->cbSelectionOrigin->isChecked();
    if (form->cbSelectionOrigin)
        form->cbSelectionOrigin->setChecked(on);
    return was;
}

// The callbacks hold a pointer to the window, so the host must not outlive it. The dialogs here
// are locals of the window's own methods and keep to that.
TestJobHost MainWindow::MachineTestHost()
{
    TestJobHost host;
    host.generateJob = [this](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
        return GenerateJobFromCurrentOrigin(shapes, bounds, mode);
    };
    host.frameJob = [this](const Rect2 &bounds) {
        // Nothing is framed unless FrameReady agrees; the same rectangle serves as both bounds.
        return FrameReady() && Jobs().FrameJob(bounds, bounds, 0.0f, 0.0f, false, FrameControlsNow());
    };
    host.setCutSelected = [this](bool on) { return SetCutSelected(on); };
    host.setUseSelectionOrigin = [this](bool on) { return SetUseSelectionOrigin(on); };
    return host;
}

void MainWindow::on_actionFocus_Test_triggered()
{
    FocusTest dialog(this);
    dialog.SetProtocol(App().CurrentProtocol);
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.host = MachineTestHost();
    dialog.exec();
}

void MainWindow::on_actionMaterial_Test_Galvo_triggered()
{
    // The shared settings are prepared before the dialog is constructed.
    MaterialTest_Galvo::PrepareSharedSettings(LayerTables::Current());
    MaterialTest_Galvo dialog(this);
    dialog.SetProtocol(App().CurrentProtocol);
    dialog.host = MachineTestHost();
    // Passed as a function, so the dialog gets the mode that holds when it asks.
    dialog.startFromMode = [this] { return CurrentStartFromMode(); };
    dialog.exec();
}

void MainWindow::on_actionInterval_Test_triggered()
{
    IntervalTest dialog(this);
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.host = MachineTestHost();
    dialog.exec();
}

void MainWindow::RunRotarySetup(Protocol *protocol)
{
    RotarySetupDialog dialog(this);
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.protocol = protocol;
    dialog.setRotaryMirror = [this](bool on) { SetRotaryMirror(on); };
    dialog.exec();
    // Runs however the dialog was closed, since its result is not looked at.
    RefreshRotaryState(false);
    UpdateModeIndicators();
}

void MainWindow::on_actionFeeder_Setup_triggered()
{
    FeederOptions dialog(this);
    dialog.protocol = App().CurrentProtocol;
    dialog.deviceProfile = App().CurrentDeviceProfile;
    dialog.exec();
}

// The protocol must not be null. Its present correction fills the dialog's fields, the user edits
// those, and they go back to the protocol only on acceptance.
void MainWindow::RunCylinderCorrectionSetup(Protocol *protocol)
{
    ProjectionSetupDialog dialog(protocol, this);
    protocol->GetCylinderCorrection(dialog.enabled, dialog.axis, dialog.diameter,
                                    dialog.mirrorDistance, dialog.convex);
    dialog.host.gatherOutputShapes = [this](QVector<Shape *> &shapes) {
        // The gate is filled right before each question, so the answer rests on the window's state
        // at that moment.
        FillJobGate();
        // An empty list counts as failure even when gathering itself succeeded.
        return Jobs().GatherJobShapes(shapes) && !shapes.isEmpty();
    };
    dialog.host.checkCylinderCorrection = [this](const QVector<Shape *> &shapes, Rect2 &area) {
        FillJobGate();
        return Jobs().CheckCylinderCorrection(shapes, area, false, true);
    };
    dialog.host.showValidCorrectionArea = [](const Rect2 &area) { ::JobGate::ShowValidCorrectionArea(area); };
    if (dialog.exec() == QDialog::Accepted) {
        protocol->SetCylinderCorrection(dialog.enabled, dialog.axis, dialog.diameter,
                                        dialog.mirrorDistance, dialog.convex);
        // Switching the correction on turns the rotary off and clears both alignment ticks; the
        // print and cut state is updated last so that it follows the cleared ticks. Accepting with
        // the correction off leaves all of these alone.
        if (dialog.enabled) {
            protocol->SetRotaryEnabled(false);
            if (form->actionAlign_Output_to_Targets)
                form->actionAlign_Output_to_Targets->setChecked(false);
            if (form->actionAlign_Output_to_Targets_no_scaling)
                form->actionAlign_Output_to_Targets_no_scaling->setChecked(false);
            UpdatePrintAndCutState();
        }
    }
    UpdateModeIndicators();
}
