// The window's first showing: its stored layout and place, then the device's panels.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/DockLayoutController.h"

#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

void MainWindowHost::ShowEvent()
{
    qCDebug(lcKerfXpert) << "main showEvent";
    if (!firstShowing)
        return;
    const Prefs *prefs = Prefs::Singleton();
    bool placed = false;
    if (prefs && !prefs->WindowState.isEmpty()) {
        const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        if (!shift && prefs->WindowSizeX > 0 && prefs->WindowSizeY > 0) {
            window.restoreState(prefs->WindowState, 0);
            const QPoint corner(int(prefs->WindowPosX), int(prefs->WindowPosY));
            if (const QScreen *screen = QGuiApplication::screenAt(corner)) {
                // The title bar too stays inside what the desktop's panels leave.
                dockLayout->PlaceWindowInside(screen->availableGeometry(), corner,
                                              QSize(int(prefs->WindowSizeX), int(prefs->WindowSizeY)));
                placed = true;
            } else if (DebugLogging) {
                qCDebug(lcKerfXpert) << "WinPos" << corner << "not within known display bounds.";
            }
            if (prefs->WindowIsMaximized)
                window.showMaximized();
        } else if (!shift && DebugLogging) {
            qCDebug(lcKerfXpert) << "WinSize" << QSizeF(prefs->WindowSizeX, prefs->WindowSizeY) << "not valid.";
        }
    }
    // The panels the current device keeps shown.
    deviceUi->ApplyDockVisibility();
    // A window with no stored place, and no size given by whoever made it, opens inside the
    // screen it is on.
    if (!placed && !window.testAttribute(Qt::WA_Resized) && !(window.windowState() & Qt::WindowMaximized))
        if (const QScreen *screen = window.screen())
            dockLayout->FitWindowToScreen(screen->availableGeometry());
    // The first shown step runs before the first paint, which then shows the page zoomed and
    // a project opened under the splash once.
    QMetaObject::invokeMethod(this, &MainWindowHost::main_first_shown, Qt::QueuedConnection);
    firstShowing = false;
    qCDebug(lcKerfXpert) << "main showEvent completed";
}

