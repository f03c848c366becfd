/*
 * Forwards the canvas's requests to the window's parts through narrow interfaces, so the canvas
 * needs to know only EditWindowHost. It keeps no state besides the references bound at
 * construction, and calls and results pass straight through. The one decision made here is how a
 * selected text is edited, which depends on a preference. Some requests pass the calling canvas
 * along, while others drop it because the part that answers takes none.
 */
#pragma once

#include "ui/canvas/EditWindowHost.h"
#include "ui/mainwindow/context/WindowArrange.h"
#include "ui/mainwindow/context/WindowCameraCapture.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDesignTools.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowEdits.h"
#include "ui/mainwindow/context/WindowJobs.h"
#include "ui/mainwindow/context/WindowJog.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowOutputBounds.h"
#include "ui/mainwindow/context/WindowTexts.h"
#include "ui/mainwindow/context/WindowToolPrompt.h"
#include "ui/mainwindow/context/WindowTools.h"

// What the window's canvas asks of the window (EditWindowHost): each request goes to the
// part of the window that answers it.
class CanvasHostController : public EditWindowHost
{
    // These are references, so each part must exist before this object is made and must outlive
    // it; they cannot be null or bound again later.
    WindowCanvas &canvasCtx;
    WindowTools &toolCtx;
    WindowEdits &editCtx;
    WindowEditBar &editBarCtx;
    WindowArrange &arrangeCtx;
    WindowTexts &textCtx;
    WindowDesignTools &designToolsCtx;
    WindowToolPrompt &promptCtx;
    WindowOutputBounds &boundsCtx;
    WindowJobs &jobCtx;
    WindowCameraCapture &cameraCtx;
    WindowJog &jogCtx;
    WindowMachine &machineCtx;

public:
    // Members are initialised in the order they are declared, whatever the list says, so keep the
    // two orders alike when a part is added.
    CanvasHostController(WindowCanvas &canvas, WindowTools &tools, WindowEdits &edits,
                         WindowEditBar &editBar, WindowArrange &arrange, WindowTexts &texts,
                         WindowDesignTools &designTools, WindowToolPrompt &prompt,
                         WindowOutputBounds &bounds, WindowJobs &jobs, WindowCameraCapture &camera,
                         WindowJog &jog, WindowMachine &machine)
        : canvasCtx(canvas), toolCtx(tools), editCtx(edits), editBarCtx(editBar),
          arrangeCtx(arrange), textCtx(texts), designToolsCtx(designTools), promptCtx(prompt),
          boundsCtx(bounds), jobCtx(jobs), cameraCtx(camera), jogCtx(jog), machineCtx(machine)
    {
    }

    // The canvas goes along with the mode, so the tools part knows which canvas asked.
    void SetToolMode(EditWindow &canvas, int mode) override;
    void DeleteSelection(EditWindow &canvas) override;
    void RotateSelection(EditWindow &canvas, float degrees) override;
    void RunSelectionAction(EditWindow &canvas, SelectionAction action) override;
    // A double-clicked text: the text edit dialog with "AlwaysTextDlg", else the text tool.
    void EditSelectedText(EditWindow &canvas) override;
    void EditSelectedQrCode(EditWindow &canvas) override;
    void UpdateSelectionInfo(EditWindow &canvas) override;
    void ShowCursorPosition(EditWindow &canvas, const QString &text) override;
    void ShowToolMessage(EditWindow &canvas, const QString &text, bool highlighted) override;
    // The queries from here on take no canvas: their answers come from the window's parts, not
    // from the canvas that asks.
    int CurrentStartFromMode() override;
    // What a job would output now (the job origin's marker is anchored to it).
    bool OutputBounds(Rect2 &bounds) override;
    bool LongOperationRunning() override;
    void SetSaveBackgroundEnabled(bool enabled) override;
    float FilletRadius() override;
    void SetToolPanelsValue(bool shown) override;

    // The jogging requests: the jog part answers the key mode, the steps and the press and release
    // pair, while the move to a position goes to the machine part.
    bool KeyJogIsContinuous() override;
    void JogBy(int xStep, int yStep, bool fromKey) override;
    void JogPressed(int direction) override;
    void JogReleased(int direction) override;
    void MoveLaserTo(const Point2 &position) override;
};
