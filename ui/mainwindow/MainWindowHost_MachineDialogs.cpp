// How the machine test dialogs output their jobs through the window.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "ui/machine/MachineTestJob.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"

#include <QCheckBox>

// Lends the machine test dialogs the window's own way of generating and framing a job, as a set of
// callbacks that capture this window and so must not outlive it.
bool MainWindowHost::SetUseSelectionOrigin(bool on)
{
    // Read before the box is changed: the caller gets the earlier state and can put it back.
    // Without a box it is false.
    const bool was = form->cbSelectionOrigin && form->cbSelectionOrigin->isChecked();
    if (form->cbSelectionOrigin)
        form->cbSelectionOrigin->setChecked(on);
    return was;
}

TestJobHost MainWindowHost::MachineTestHost()
{
    TestJobHost host;
    host.generateJob = [this](const QVector<Shape *> &shapes, const Rect2 &bounds, int mode) {
        return GenerateJobFromCurrentOrigin(shapes, bounds, mode);
    };
    host.frameJob = [this](const Rect2 &bounds) {
        // When FrameReady() fails, FrameJob isn't called and the result is false.
        return FrameReady() && Jobs().FrameJob(bounds, bounds, 0.0f, 0.0f, false, FrameControlsNow());
    };
    host.setCutSelected = [this](bool on) { return SetCutSelected(on); };
    host.setUseSelectionOrigin = [this](bool on) { return SetUseSelectionOrigin(on); };
    return host;
}
