#pragma once

#include "ui/mainwindow/context/WindowFrame.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>

class QWidget;

// The base of the window's controllers: each owns one concern's actions and state and
// reaches the rest of the window through the few parts of it (ui/mainwindow/context/) that
// its constructor names. Controllers carry no Q_OBJECT; each declares the window's
// translation functions, so that its texts are found, and extracted, in the "MainWindow"
// context.
class WindowController : public QObject
{
public:
    explicit WindowController(WindowFrame &frame) : ctx(frame) {}

    // The window's translation of text ("MainWindow" context).
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

protected:
    // The parent of the controller's dialogs.
    QWidget *Parent() const;

    // The window and its form, which every controller reaches.
    WindowFrame &ctx;
};
