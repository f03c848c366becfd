#pragma once

#include "ui/mainwindow/WindowController.h"

class CutLibraryWidget;

// The cut library dock and the cut optimisation settings of the laser dock.
class LibraryController : public WindowController
{
public:
    explicit LibraryController(WindowContext &context) : WindowController(context) {}

    // Connects the laser dock's optimisation settings button.
    void Connect();
    // Makes the dock.
    CutLibraryWidget *SetupLibraryDock();
    CutLibraryWidget *Dock() const { return dock; }
    // The device's library, or the last one used, once the window is first shown.
    void LoadLibraryAtFirstShow();
    // The dock's list and library follow a change of the current device.
    void LibraryFollowsDevice();
    // Asks to save a modified library (Save, No, Cancel); false on Cancel or a failed save.
    bool LibraryAllowsClose();
    void on_pbOptimizationSettings_clicked();

private:
    CutLibraryWidget *dock = nullptr;
};
