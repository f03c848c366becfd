#pragma once

#include "ui/mainwindow/WindowController.h"

#include <functional>

// Nesting of the selection through the external nesting page.
class NestController : public WindowController
{
public:
    explicit NestController(WindowContext &context) : WindowController(context) {}

    void Connect();
    // Nests the selection, or every top-level shape, through the external page.
    // chooseNestedFile picks the nested file (a file dialog unless a test sets it).
    void NestSelected();
    std::function<QString(const QString &folder)> chooseNestedFile;
    void on_actionNest_Selected_triggered();
};
