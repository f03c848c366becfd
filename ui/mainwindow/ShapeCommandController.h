#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowLaserDock.h"
#include "ui/mainwindow/context/WindowLayers.h"
#include "ui/mainwindow/context/WindowOutputBounds.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <functional>

class QDialog;

// Commands that rebuild, clean up or reselect the selected shapes, the modal shape dialogs
// (optimise, close with tolerance, boolean assistant) and framing the selection.
class ShapeCommandController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowAutoSave &autoSaveCtx;
    WindowLaserDock &laserDockCtx;
    WindowTools &toolCtx;
    WindowOutputBounds &boundsCtx;
    WindowLayers &layerCtx;

public:
    ShapeCommandController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                           WindowStatus &status, WindowAutoSave &autoSave,
                           WindowLaserDock &laserDock, WindowTools &tools,
                           WindowOutputBounds &bounds, WindowLayers &layers)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
          autoSaveCtx(autoSave), laserDockCtx(laserDock), toolCtx(tools), boundsCtx(bounds),
          layerCtx(layers)
    {
    }

    // Connects the commands' actions, and Tab and Shift+Tab on the canvas.
    void Connect();

    // Auto group, weld and cut.
    void on_actionAuto_Group_triggered();
    void on_actionWeld_Shapes_triggered();
    void on_actionCut_Shapes_triggered();

    // The modal shape dialogs and the boolean commands.
    void on_actionOptimize_selected_shapes_triggered();
    void on_actionClose_selected_shapes_with_tolerance_triggered();
    void on_actionBoolean_Tools_triggered();
    void on_actionSubtract_triggered();
    void on_actionIntersection_triggered();
    void on_actionUnion_triggered();
    // Combines the first two selected shapes (0 first minus second, 1 intersection, 2 union,
    // 3 exclusive or, above 3 as 0) into one "Weld shapes" step; false, pushing nothing,
    // when there is no result.
    bool BooleanShapes(int code);
    // Runs a modal shape dialog (exec unless a test sets it); the dialog's result.
    std::function<int(QDialog &dialog)> runShapeDialog;
    int RunShapeDialog(QDialog &dialog);

    // Clean-up: duplicates, overlapping lines, closing paths, flattening an array.
    void on_actionDelete_Duplicate_Shapes_triggered();
    void on_actionDelete_Overlapping_Lines_triggered();
    void on_actionClose_Path_triggered();
    void on_actionFlatten_Array_triggered();

    // Commands that replace the selection, each as an undo step, and framing the selection.
    void on_actionSelect_All_triggered();
    void on_actionInvert_Selection_triggered();
    // Tab and Shift+Tab on the canvas: the next or previous top-level shape alone selected.
    void action_selectNext();
    void action_selectPrev();
    void on_actionSelect_layer_vectors_triggered();
    void on_actionSelect_shapes_smaller_than_selected_triggered();
    void on_actionSelect_Contained_Shapes_triggered();
    void on_actionFrame_Selection_triggered();
};
