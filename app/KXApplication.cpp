/*
 * Routes file-open events to the main window's project loading and leaves other events to
 * QApplication; without a main window the event still counts as handled.
 */
#include "app/KXApplication.h"

#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/FileController.h"

#include <QFileOpenEvent>

bool KXApplication::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent *>(event)->file();
        if (MainWindow *window = MainWindow::Instance())
            window->Host().Files().OpenProject(path, true, true);
        return true;
    }
    return QApplication::event(event);
}
