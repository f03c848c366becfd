/*
 * Asks the window frame for the dialogs' parent on each call.
 */
#include "ui/mainwindow/WindowController.h"

#include <QMainWindow>

QWidget *WindowController::Parent() const
{
    // Converting to QWidget needs QMainWindow's full definition.
    return &ctx.Window();
}
