#pragma once

#include "ui/mainwindow/context/WindowFrame.h"

#include <QObject>
#include <QString>

class QWidget;

// The base of the window's controllers: each owns one concern's actions and state and
// reaches the rest of the window through the few parts of it (ui/mainwindow/context/) that
// its constructor names. Controllers carry no Q_OBJECT, so that their texts stay in the
// window's translation context.
class WindowController : public QObject
{
public:
    explicit WindowController(WindowFrame &frame) : ctx(frame) {}

    // The window's translation of text ("MainWindow" context).
    static QString tr(const char *text, const char *disambiguation = nullptr, int n = -1);

protected:
    // The parent of the controller's dialogs.
    QWidget *Parent() const;

    // The window and its form, which every controller reaches.
    WindowFrame &ctx;
};
