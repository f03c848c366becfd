#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowLaserDock.h"

#include <QCoreApplication>
#include <functional>

class CutPlan;
struct Point2;

// The job preview behind the preview output of the job gate, and the cut file save.
class PreviewController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowJobs &jobCtx;
    WindowLaserDock &laserDockCtx;

public:
    PreviewController(WindowFrame &frame, WindowJobs &jobs, WindowLaserDock &laserDock)
        : WindowController(frame), jobCtx(jobs), laserDockCtx(laserDock)
    {
    }

    // Connects the preview and cut file actions; the job gate previews through RunPreview.
    void Connect();
    // The job preview on a plan: the from-here action (1 start, 2 send, 3 save) and its place
    // in the plan, or 0. runPreview replaces the dialog.
    int RunPreview(CutPlan &plan, const Point2 &anchor, qint32 position[3]);
    std::function<int(CutPlan &plan, const Point2 &anchor, qint32 position[3])> runPreview;

    void on_actionPreview_triggered();
    void on_actionSave_cut_file_triggered();
};
