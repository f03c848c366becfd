#pragma once

#include <QApplication>

// The application object: files the desktop asks the running program to open go to the
// main window.
class KXApplication : public QApplication
{
public:
    KXApplication(int &argc, char **argv) : QApplication(argc, argv) {}

protected:
    bool event(QEvent *event) override;
};
