#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDragHandles.h"
#include "ui/mainwindow/context/WindowMeasureDialog.h"
#include "ui/mainwindow/context/WindowTools.h"

class QCheckBox;
class QDialog;

// What the canvas tools show beside the canvas: the status bar's drag-handle boxes of the
// selection tool and the measure tool's window.
class CanvasAidsController : public WindowController, public WindowDragHandles, public WindowMeasureDialog
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowDialogs &dialogCtx;
    WindowTools *toolCtx = nullptr; // bound by AttachTools

public:
    CanvasAidsController(WindowFrame &frame, WindowCanvas &canvas, WindowDialogs &dialogs)
        : WindowController(frame), canvasCtx(canvas), dialogCtx(dialogs)
    {
    }
    // The tools, made after this controller since they open its measure window; the window
    // gives the measure tool back to the selection tool when it closes.
    void AttachTools(WindowTools &tools) { toolCtx = &tools; }

    // The four boxes, on the status bar after its labels.
    void SetupDragHandleBoxes();
    // The boxes show the stored states when the preferences keep them.
    void RestoreDragHandleStates() override;
    void ShowMove_Clicked(bool on);
    void ShowScale_Clicked(bool on);
    void ShowRotate_Clicked(bool on);
    void ShowShear_Clicked(bool on);
    // 0 Move, 1 Size, 2 Rotate, 3 Shear.
    QCheckBox *DragHandleBox(int index) const { return dragHandleBoxes[index]; }

    // The measure tool's window, null when it is not open.
    QDialog *MeasureDialog() const;
    // Opens the window of the measure tool, which reports to it until it closes.
    void OpenMeasureDialog() override;

private:
    QCheckBox *dragHandleBoxes[4] = {nullptr, nullptr, nullptr, nullptr};
};
