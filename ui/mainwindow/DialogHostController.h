#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QVector>

#include <functional>

class QDialog;

// The one modeless dialog of the window: the rest of the window is disabled while it is
// open; tool dialogs open it in a tool mode and restore the mode when it closes.
class DialogHostController : public WindowController, public WindowDialogs
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowCanvas &canvasCtx;
    WindowAutoSave &autoSaveCtx;
    WindowTools *toolCtx = nullptr; // bound by AttachTools

public:
    DialogHostController(WindowFrame &frame, WindowCanvas &canvas, WindowAutoSave &autoSave)
        : WindowController(frame), canvasCtx(canvas), autoSaveCtx(autoSave)
    {
    }
    // The tools, made after this controller since they take its modeless dialog; a tool
    // dialog sets their mode and restores it when it closes.
    void AttachTools(WindowTools &tools) { toolCtx = &tools; }

    QDialog *ModelessDialog() const override { return modelessDialog.data(); }
    // Shows the one modeless dialog: every other widget of the window is disabled until it
    // finishes, then onClose runs with its result.
    void ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keep,
                            const std::function<void(int)> &onClose) override;
    void modeless_closed(int result);
    // Deletes the closed dialogs whose deletion still waits for the event loop: they may hold
    // preview shapes of a project that is about to go.
    void DeleteClosedDialogs() override;
    // Opens a modeless tool dialog in a tool mode: auto-save paused, the mode restored when
    // it closes.
    void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                        const std::function<void(int)> &closed) override;
    QList<QWidget *> ToolDialogKeeps(bool moveDock) const override;
    // A tool dialog beside the canvas and the move dock, in the selection tool.
    void OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed) override;

private:
    QPointer<QDialog> modelessDialog;
    QVector<QPointer<QWidget>> disabledForDialog;
    std::function<void(int)> modelessClosed;
    QVector<QPointer<QDialog>> closedDialogs;
    int savedToolMode = 1;
};
