#include "ui/mainwindow/WindowController.h"

#include <QCoreApplication>
#include <QMainWindow>

QString WindowController::tr(const char *text, const char *disambiguation, int n)
{
    return QCoreApplication::translate("MainWindow", text, disambiguation, n);
}

QWidget *WindowController::Parent() const
{
    return &ctx.Window();
}
