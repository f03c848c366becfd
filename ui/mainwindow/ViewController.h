#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowStatus.h"

// The view modes, the debug drawing switches and log, the preferences folder, convert to
// path and the shape count of the project.
class ViewController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;

public:
    ViewController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                   WindowStatus &status)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status)
    {
    }

    // Connects the form's view and debug actions.
    void Connect();

    void on_actionEnable_Debug_Log_toggled(bool on);
    void on_actionOpen_prefs_folder_triggered();
    void on_actionView_Wireframe_Coarse_triggered();
    void on_actionView_Wireframe_Smooth_triggered();
    void on_actionView_Filled_Coarse_triggered();
    void on_actionView_Filled_Smooth_triggered();
    void on_actionToggle_Wireframe_Filled_triggered();
    void on_actionDebug_Drawing_triggered(bool on);
    void on_actionDebug_BezierPoints_triggered(bool on);
    void on_actionDebug_BoundingBox_triggered(bool on);
    void on_actionDebug_ClosingPrim_triggered(bool on);
    void on_actionConvert_to_Path_triggered();
    void on_actionInspect_Project_Shapes_triggered();
    void SetViewMode(bool antialiasing, bool filled);
    // Checks the view mode action of the preferences.
    void ShowViewMode();
};
