#pragma once

#include "ui/mainwindow/WindowContext.h"

#include <QObject>
#include <QString>

class QWidget;

// The base of the window's controllers: each owns one concern's actions and state and
// reaches the rest of the window through its context. Controllers carry no Q_OBJECT, so
// that their texts stay in the window's translation context.
class WindowController : public QObject
{
public:
    explicit WindowController(WindowContext &context) : ctx(context) {}

    // The window's translation of text ("MainWindow" context).
    static QString tr(const char *text, const char *disambiguation = nullptr, int n = -1);

protected:
    // The parent of the controller's dialogs.
    QWidget *Parent() const;

    WindowContext &ctx;
};
