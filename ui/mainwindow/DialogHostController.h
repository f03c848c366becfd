#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDialogs.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QVector>

#include <functional>

class ArrayShape;
class QDialog;

// The one modeless dialog of the window: the rest of the window is disabled while it is
// open; tool dialogs open it in a tool mode and restore the mode when it closes.
class DialogHostController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowAutoSave &autoSaveCtx;
    WindowDialogs &dialogCtx;
    WindowTools &toolCtx;

public:
    DialogHostController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                         WindowAutoSave &autoSave, WindowDialogs &dialogs, WindowTools &tools)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), autoSaveCtx(autoSave),
          dialogCtx(dialogs), toolCtx(tools)
    {
    }

    // Shows the one modeless dialog: every other widget of the window is disabled until it
    // finishes, then onClose runs with its result.
    void ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keep,
                            const std::function<void(int)> &onClose);
    void modeless_closed(int result);
    // Deletes the closed dialogs whose deletion still waits for the event loop: they may hold
    // preview shapes of a project that is about to go.
    void DeleteClosedDialogs();
    // Opens a modeless tool dialog in a tool mode: auto-save paused, the mode restored when
    // it closes.
    void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                        const std::function<void(int)> &closed);
    QList<QWidget *> ToolDialogKeeps(bool moveDock) const;
    // The grid array dialog on the virtual array whose sources are selected, in the pan tool.
    void EditSelectedArray();
    std::function<QDialog *(QWidget *parent, ArrayShape *array)> makeGridArrayDialog;

private:
    QVector<QPointer<QWidget>> disabledForDialog;
    std::function<void(int)> modelessClosed;
    QVector<QPointer<QDialog>> closedDialogs;
    int savedToolMode = 1;
};
