#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCutLibrary.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowLayers.h"
#include "ui/mainwindow/context/WindowLibrary.h"
#include "ui/mainwindow/context/WindowPanels.h"
#include "ui/mainwindow/context/WindowStatus.h"

class CutLibraryWidget;

// The cut library dock and the cut optimisation settings of the laser dock.
class LibraryController : public WindowController, public WindowCutLibrary, public WindowLibrary
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowStatus &statusCtx;
    WindowFileChoice &choiceCtx;
    WindowPanels &panelCtx;
    WindowLayers &layerCtx;

public:
    LibraryController(WindowFrame &frame, WindowStatus &status, WindowFileChoice &choice,
                      WindowPanels &panels, WindowLayers &layers)
        : WindowController(frame), statusCtx(status), choiceCtx(choice),
          panelCtx(panels), layerCtx(layers)
    {
    }

    // Connects the laser dock's optimisation settings button.
    void Connect();
    // Makes the dock.
    CutLibraryWidget *SetupLibraryDock();
    CutLibraryWidget *LibraryDock() const override { return dock; }
    // The device's library, or the last one used, once the window is first shown.
    void LoadLibraryAtFirstShow();
    // The dock's list and library follow a change of the current device.
    void LibraryFollowsDevice() override;
    // Asks to save a modified library (Save, No, Cancel); false on Cancel or a failed save.
    bool LibraryAllowsClose();
    void on_pbOptimizationSettings_clicked();

private:
    CutLibraryWidget *dock = nullptr;
};
