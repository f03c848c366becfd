#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowOutputBounds.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QVector>

#include <functional>

class Shape;
class ShapeBitmapRenderer;

// Converting the selection into the cut paths the laser follows or into one bitmap, and
// tracing a bitmap into paths.
class ConvertController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowStatus &statusCtx;
    WindowAutoSave &autoSaveCtx;
    WindowJobs &jobCtx;
    WindowTools &toolCtx;
    WindowOutputBounds &boundsCtx;

public:
    ConvertController(WindowFrame &frame, WindowDocument &document, WindowStatus &status,
                      WindowAutoSave &autoSave, WindowJobs &jobs, WindowTools &tools, WindowOutputBounds &bounds)
        : WindowController(frame), docCtx(document), statusCtx(status), autoSaveCtx(autoSave),
          jobCtx(jobs), toolCtx(tools), boundsCtx(bounds)
    {
    }

    // Connects the form's convert and trace actions.
    void Connect();

    void on_actionConvert_to_cut_triggered();
    void on_actionConvert_to_Bitmap_triggered();
    void on_actionTrace_Image_triggered();
    // Clears Locked on every locked shape and every group, descending into groups.
    void UnlockShapes(const QVector<Shape *> &shapes, bool ownGroup);
    // The modal convert-to-bitmap dialog on the settings; true when accepted.
    bool RunConvertToBitmapDialog(ShapeBitmapRenderer &settings, const QVector<Shape *> &shapes);
    // Stands in for the convert-to-bitmap dialog when set (tests); true when accepted.
    std::function<bool(ShapeBitmapRenderer &settings, const QVector<Shape *> &shapes)> convertToBitmapDialog;
};
