#pragma once

#include <QList>

#include <functional>

class QDialog;
class QWidget;

// The window's one modeless dialog and its tool dialogs.
class WindowDialogs
{
public:
    // The one modeless dialog of the window, null when none is open.
    virtual QDialog *ModelessDialog() const = 0;

    // Opens a modeless tool dialog in a tool mode; the mode is restored when it closes.
    virtual void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                                const std::function<void(int)> &closed) = 0;
    virtual QList<QWidget *> ToolDialogKeeps(bool moveDock) const = 0;

    // Opens a modeless tool dialog beside the canvas and the move dock, in the selection
    // tool; closed runs with its result.
    virtual void OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed) = 0;

    // The one modeless dialog: the rest of the window but keep is disabled until it closes.
    virtual void ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keep,
                                    const std::function<void(int)> &onClose) = 0;

    // Deletes the tool dialogs that closed.
    virtual void DeleteClosedDialogs() = 0;

protected:
    ~WindowDialogs() = default;
};
