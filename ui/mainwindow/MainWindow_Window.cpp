// The one modeless tool dialog and other window-system handlers.
#include "ui/mainwindow/MainWindow.h"

#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (DebugLogging)
        qDebug() << "main showEvent";
    // The saved geometry applies to the first showing only; a window hidden and shown again stays
    // where the user left it.
    if (!firstShowing)
        return;
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && !prefs->WindowState.isEmpty()) {
        // Holding Shift at start skips the saved layout. The query asks the system for the keys
        // held now, as no key event need have reached the window yet.
        const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        if (!shift && prefs->WindowSizeX > 0 && prefs->WindowSizeY > 0) {
            // This also restores which docks are visible, so it must come before
            // ApplyDockVisibility, which has the last word.
            restoreState(prefs->WindowState, 0);
            const QPoint corner(int(prefs->WindowPosX), int(prefs->WindowPosY));
            // With the saved corner at x 2500 and only a 1920 wide screen at the origin, no screen
            // is found, and the window keeps its default place and size.
            if (QGuiApplication::screenAt(corner)) {
                move(corner);
                resize(int(prefs->WindowSizeX), int(prefs->WindowSizeY));
            } else if (DebugLogging) {
                qDebug() << "WinPos" << corner << "not within known display bounds.";
            }
            // Maximising comes after move and resize, so leaving the maximised state returns to
            // the saved geometry.
            if (prefs->WindowIsMaximized)
                showMaximized();
        } else if (!shift && DebugLogging) {
            qDebug() << "WinSize" << QSizeF(prefs->WindowSizeX, prefs->WindowSizeY) << "not valid.";
        }
    }
    // The panels the current device keeps shown.
    ApplyDockVisibility();
    firstShowing = false;
    if (DebugLogging)
        qDebug() << "main showEvent completed";
    QTimer::singleShot(1000, this, &MainWindow::CheckWinArch);
}

