// The one modeless dialog of the window: the rest of the window is disabled while it is open.
#include "ui/mainwindow/MainWindow.h"

#include <QDebug>
#include <QDialog>

void MainWindow::ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keepEnabled,
                                    const std::function<void(int)> &closed)
{
    if (!dialog)
        return;
    if (modelessDialog) {
        // One at a time: the new one is not shown.
        dialog->deleteLater();
        return;
    }
    modelessDialog = dialog;
    modelessClosed = closed;
    connect(dialog, &QDialog::finished, this, &MainWindow::modeless_closed);
    for (QObject *child : children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w == dialog || keepEnabled.contains(w) || !w->isWidgetType() || w->isWindow())
            continue;
        w->setEnabled(false);
    }
    dialog->show();
}

void MainWindow::modeless_closed(int result)
{
    qDebug() << "Modeless Closed " << result;
    for (QObject *child : children())
        if (auto *w = qobject_cast<QWidget *>(child))
            w->setEnabled(true);
    QDialog *dialog = modelessDialog;
    const std::function<void(int)> handler = modelessClosed;
    modelessDialog = nullptr;
    modelessClosed = nullptr;
    if (handler)
        handler(result);
    if (dialog)
        dialog->deleteLater();
}

