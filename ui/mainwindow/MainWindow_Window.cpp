// The one modeless tool dialog and other window-system handlers.
#include "ui/mainwindow/MainWindow.h"

#include <QDebug>
#include <QWidget>

void MainWindow::SetModelessDialog(QDialog *dialog, void (MainWindow::*closeHandler)(int))
{
    modelessDialog = dialog;
    modelessCloseHandler = closeHandler;
    if (dialog)
        connect(dialog, &QDialog::finished, this, &MainWindow::modeless_closed, Qt::UniqueConnection);
}

void MainWindow::modeless_closed(int result)
{
    if (!modelessDialog)
        return;
    qDebug().noquote() << "Modeless Closed " + QString::number(result);
    for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->setDisabled(false);
    void (MainWindow::*handler)(int) = modelessCloseHandler;
    QDialog *dialog = modelessDialog;
    if (handler)
        (this->*handler)(result);
    dialog->deleteLater();
    modelessDialog = nullptr;
    modelessCloseHandler = nullptr;
}
