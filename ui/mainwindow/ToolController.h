#pragma once

#include "core/geometry/XForm.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowMeasureDialog.h"
#include "ui/mainwindow/context/WindowShapeProperties.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class AdjustImageDialog;
class BitmapShape;
class CopyAlongPathDialog;
class EditWindow;
class OffsetDialog;
class QAction;
class QLabel;
class QNumEntry;
class Shape;
class SlotResizer;
class WindowEdits;
class WindowServices;

// The values of the image adjustment, as the bitmap and its layer hold them.
struct ImageAdjustment
{
    float interval = 0.0f, dpi = 0.0f, halftoneAngle = 0.0f, cellsPerInch = 0.0f;
    int imageMode = 0;
    bool negative = false;
    QString linkPath;
    float gamma = 1.0f, contrast = 0.0f, brightness = 0.0f, enhanceAmount = 0.0f;
    int enhanceRadius = 0;
};

// Tool modes chosen by their menu actions, printing, selecting the open shapes, the
// shape-tool commands that open a dialog (offset, copy along path, image adjustment), and
// what the canvas tools keep: modes chosen without a tool action, the slot resizer the
// overlay draws, the fillet radius.
class ToolController : public WindowController, public WindowTools
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowAutoSave &autoSaveCtx;
    WindowDialogs &dialogCtx;
    WindowShapeProperties &propertiesCtx;
    WindowMeasureDialog &measureCtx;
    // What follows a change of the tool mode; bound by Attach (both take the tool mode).
    WindowServices *servicesCtx = nullptr;
    WindowEdits *editCtx = nullptr;

public:
    ToolController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                   WindowStatus &status, WindowAutoSave &autoSave, WindowDialogs &dialogs,
                   WindowShapeProperties &properties, WindowMeasureDialog &measure)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
          autoSaveCtx(autoSave), dialogCtx(dialogs), propertiesCtx(properties), measureCtx(measure)
    {
    }
    // The tool buttons and the edit actions follow each mode change from here on.
    void Attach(WindowServices &services, WindowEdits &edits)
    {
        servicesCtx = &services;
        editCtx = &edits;
    }

    // Connects the tool and shape-tool actions.
    void Connect();

    void on_actionTwo_Point_Rotate_Scale_triggered();
    void on_actionWarp_Selection_triggered();
    void on_actionDeform_Selection_triggered();
    void on_actionShape_Maker_triggered();
    void on_actionPathTree_Debug_triggered();
    void on_actionPrint_triggered();
    void on_actionPrint_Color_triggered();
    void on_actionSelect_open_vectors_triggered();
    void on_actionSelect_open_shapes_set_to_scan_triggered();
    void SelectOpenShapes(bool setToScanOnly);

    void on_actionOffset_triggered();
    void on_actionCopy_Along_Path_triggered();
    void on_actionAdjust_Image_triggered();
    // Stores an accepted dialog's settings and makes the final offset from them.
    void actionOffset_closed(OffsetDialog *dialog, int result);
    // The offset with the stored settings, no dialog (Offset with Ctrl held); false when
    // nothing was made.
    bool FinalizeOffset();
    // The accepted trace of a bitmap: the traced shapes (image pixel coordinates, owned by
    // the window from here on) in one group on the current layer, placed on the bitmap, as
    // one "Trace Bitmap" step that removes the bitmap too when asked (never the camera
    // background). False, taking nothing, without shapes.
    bool CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap) override;
    static XForm TracedShapesTransform(const BitmapShape &bitmap);
    // What the image adjustment edits: the bitmap's layer values and its own adjustments
    // (contrast, brightness and enhance amount in percent).
    static ImageAdjustment ImageAdjustmentOf(BitmapShape &bitmap);
    // The accepted adjustment as one "Adjust Image" step: a changed layer value replaces the
    // layer's settings once, each changed adjustment is one property change. False (and no
    // step) when nothing changed.
    bool CommitImageAdjustment(BitmapShape *bitmap, const ImageAdjustment &adjustment);

    // Runs the copy along path dialog (exec unless a test sets it); the dialog's result.
    std::function<int(CopyAlongPathDialog &dialog)> runCopyAlongPathDialog;
    // Runs the image adjustment dialog (exec unless a test sets it); the dialog's result.
    std::function<int(AdjustImageDialog &dialog)> runAdjustImageDialog;

    // The canvas's tool mode, chosen by its action or by a command (a mode without either is
    // refused). The position-laser tool gives way to the selection tool after 15 s.
    void SetToolMode(EditWindow &canvas, int mode) override;
    void SetToolMode(int mode) override;
    int ToolMode() const override { return toolMode; }
    // The tool actions choose their modes.
    void ConnectModeActions();
    bool PositionLaserExpired() const override;
    // A head move: the position-laser tool's time-out counts from now.
    void RestartPositionLaserTimeout();
    // Milliseconds since the position-laser tool was chosen or last moved the head.
    qint64 PositionLaserIdle() const;
    // Milliseconds after which the position-laser tool gives way to the selection tool.
    int PositionLaserTimeout() const { return int(positionLaserTimeout); }
    // The selection tool, and tools other commands choose.
    static bool ToolModeWithoutAction(int mode);
    // Hands a new tool what the window keeps for it.
    void ToolChosen(EditWindow &canvas, int mode);

    // The "Radius:" value of the fillet tool (millimetres) at the end of the boolean bar,
    // shown while the fillet tool lives.
    void SetupFilletRadius();
    void UpdateFilletRadiusUnits() override;
    float FilletRadius() override;
    void SetFilletRadius(float millimetres);
    void SetToolPanelsValue(bool shown) override;
    bool FilletRadiusShown() const { return filletRadiusShown; }
    QNumEntry *FilletRadiusEntry() const { return sbRadius; }
    QLabel *FilletRadiusLabel() const { return lblRadius; }
    QList<QWidget *> FilletRadiusWidgets() const override;

private:
    void ToolActionTriggered();

    int toolMode = 1;
    qint64 positionLaserTimeout = 0; // ms; 15000 while the position-laser tool is on
    QElapsedTimer positionLaserClock;
    QLabel *lblRadius = nullptr;
    QNumEntry *sbRadius = nullptr;
    QAction *radiusActions[2] = {nullptr, nullptr};
    bool filletRadiusShown = false;
    std::shared_ptr<SlotResizer> slotResizer; // shared: its type stays incomplete here
};
