// What the canvas asks of the window: the tools, the selection's commands and editors, the
// status line, the job origin's bounds and the machine's jogging.
#include "ui/mainwindow/CanvasHostController.h"

#include "core/prefs/Prefs.h"
#include "ui/canvas/CanvasToolModes.h"

void CanvasHostController::SetToolMode(EditWindow &canvas, int mode)
{
    toolCtx.SetToolMode(canvas, mode);
}

// The canvas is not passed on here: the edit commands take no canvas, unlike the tool and arrange
// calls, which do.
void CanvasHostController::DeleteSelection(EditWindow &)
{
    editCtx.DeleteSelection(false);
}

void CanvasHostController::RotateSelection(EditWindow &canvas, float degrees)
{
    arrangeCtx.RotateSelection(canvas, degrees);
}

void CanvasHostController::RunSelectionAction(EditWindow &canvas, SelectionAction action)
{
    arrangeCtx.RunSelectionAction(canvas, action);
}

// With no preferences to read, the choice falls to the text tool, the same as when the dialog
// preference is off.
void CanvasHostController::EditSelectedText(EditWindow &canvas)
{
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->AlwaysTextDlg)
        textCtx.ShowEditTextDialog();
    else
        toolCtx.SetToolMode(canvas, CanvasTool::Text);
}

void CanvasHostController::EditSelectedQrCode(EditWindow &)
{
    designToolsCtx.EditSelectedQrCode();
}

void CanvasHostController::UpdateSelectionInfo(EditWindow &)
{
    editBarCtx.UpdateSelectionInfo();
}

void CanvasHostController::ShowCursorPosition(EditWindow &, const QString &text)
{
    canvasCtx.ShowCursorPosition(text);
}

void CanvasHostController::ShowToolMessage(EditWindow &, const QString &text, bool highlighted)
{
    promptCtx.ShowToolMessage(text, highlighted);
}

int CanvasHostController::CurrentStartFromMode()
{
    return jobCtx.CurrentStartFromMode();
}

// The caller's rectangle is handed through by reference and the result returned unchanged, so the
// caller must test the result before relying on the bounds.
bool CanvasHostController::OutputBounds(Rect2 &bounds)
{
    return boundsCtx.OutputBounds(bounds);
}

bool CanvasHostController::LongOperationRunning()
{
    return boundsCtx.LongOperationRunning();
}

// Reaches the camera part through its capture interface, which CameraController implements, so
// this class does not depend on that controller.
void CanvasHostController::SetSaveBackgroundEnabled(bool enabled)
{
    cameraCtx.SetSaveBackgroundEnabled(enabled);
}

float CanvasHostController::FilletRadius()
{
    return toolCtx.FilletRadius();
}

void CanvasHostController::SetToolPanelsValue(bool shown)
{
    toolCtx.SetToolPanelsValue(shown);
}

bool CanvasHostController::KeyJogIsContinuous()
{
    return jogCtx.KeyJogIsContinuous();
}

// The steps and the key flag go on as they come; no scaling or limit is applied here.
void CanvasHostController::JogBy(int xStep, int yStep, bool fromKey)
{
    jogCtx.JogBy(xStep, yStep, fromKey);
}

// Press and release are forwarded as separate calls with the same direction value, and nothing is
// remembered here between them. Pairing them is left to the caller and the jog part.
void CanvasHostController::JogPressed(int direction)
{
    jogCtx.JogPressed(direction);
}

void CanvasHostController::JogReleased(int direction)
{
    jogCtx.JogReleased(direction);
}

void CanvasHostController::MoveLaserTo(const Point2 &position)
{
    machineCtx.MoveLaserTo(position);
}
