#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDocument.h"

#include <QCoreApplication>
#include <functional>

// Nesting of the selection through the external nesting page.
class NestController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;

public:
    NestController(WindowFrame &frame, WindowDocument &document)
        : WindowController(frame), docCtx(document)
    {
    }

    void Connect();
    // Nests the selection, or every top-level shape, through the external page.
    // chooseNestedFile picks the nested file (a file dialog unless a test sets it).
    void NestSelected();
    std::function<QString(const QString &folder)> chooseNestedFile;
    void on_actionNest_Selected_triggered();
};
