// The one modeless tool dialog of the window.
#include "ui/mainwindow/DialogHostController.h"

#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QDialog>
#include <QDockWidget>
#include <QMainWindow>

#include <utility>

void DialogHostController::ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keep,
                                              const std::function<void(int)> &onClose)
{
    if (!dialog)
        return;
    if (modelessDialog && modelessDialog != dialog) {
        // One at a time: the new one is not shown.
        dialog->deleteLater();
        return;
    }
    modelessDialog = dialog;
    modelessClosed = onClose;
    connect(dialog, &QDialog::finished, this, &DialogHostController::modeless_closed, Qt::UniqueConnection);
    // Disabling the window's own widgets disables everything inside them; what they hold
    // keeps its own state for when they come back.
    for (QObject *child : ctx.Window().children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w == dialog || w->isWindow() || !w->isEnabled())
            continue;
        bool kept = false;
        for (QWidget *k : keep)
            kept = kept || (k && (k == w || w->isAncestorOf(k)));
        if (!kept) {
            w->setEnabled(false);
            disabledForDialog << w;
        }
    }
    dialog->show();
}

void DialogHostController::modeless_closed(int result)
{
    QDialog *dialog = modelessDialog.data();
    if (!dialog)
        return;
    qCDebug(lcKerfXpert).noquote() << "Modeless Closed " + QString::number(result);
    // Only what the dialog disabled: what was off before stays off.
    for (const QPointer<QWidget> &w : disabledForDialog)
        if (w)
            w->setEnabled(true);
    disabledForDialog.clear();
    const std::function<void(int)> onClose = std::move(modelessClosed);
    modelessClosed = nullptr;
    modelessDialog = nullptr;
    if (onClose)
        onClose(result);
    closedDialogs.removeAll(nullptr);
    closedDialogs << dialog;
    dialog->deleteLater();
}

void DialogHostController::DeleteClosedDialogs()
{
    const QVector<QPointer<QDialog>> dialogs = std::exchange(closedDialogs, {});
    for (const QPointer<QDialog> &dialog : dialogs)
        delete dialog.data();
}

void DialogHostController::OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                                          const std::function<void(int)> &closed)
{
    if (!dialog)
        return;
    autoSaveCtx.StopAutoSaveTimer();
    savedToolMode = toolCtx->ToolMode();
    toolCtx->SetToolMode(mode);
    if (mode == CanvasTool::Select)
        canvasCtx.Canvas().CancelTool(); // no drag of the selection tool carries on
    if (moveDock) {
        if (auto *dock = ctx.Window().findChild<QDockWidget *>(QStringLiteral("MoveLaserWidget"))) {
            dock->show();
            dock->raise();
        }
    }
    // While it is open the canvas keeps only its zoom keys in the pan tool.
    canvasCtx.Canvas().SetViewOnlyLock(true);
    ShowModelessDialog(dialog, keep, [this, closed](int result) {
        toolCtx->SetToolMode(savedToolMode);
        canvasCtx.Canvas().SetViewOnlyLock(false);
        autoSaveCtx.StartAutoSaveTimer();
        if (closed)
            closed(result);
    });
}

QList<QWidget *> DialogHostController::ToolDialogKeeps(bool moveDock) const
{
    QList<QWidget *> keep{ctx.Form().centralWidget};
    if (moveDock)
        if (auto *dock = ctx.Window().findChild<QDockWidget *>(QStringLiteral("MoveLaserWidget")))
            keep << dock;
    return keep;
}

void DialogHostController::OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed)
{
    OpenToolDialog(dialog, CanvasTool::Select, true, ToolDialogKeeps(true), closed);
}
