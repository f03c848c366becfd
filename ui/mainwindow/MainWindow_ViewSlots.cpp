// The laser actions of the menus and their keys.
#include "core/platform/DesktopServices.h"
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/platform/DebugLog.h"
#include "core/platform/DesktopServices.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/state/AppState.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QDebug>
#include <QMetaObject>
#include <QPushButton>
#include <QUrl>

// --- laser actions: each reaches its button's operation while the button is offered ---

bool MainWindow::LaserButtonOffered(const QPushButton *button, bool needEnabled)
{
    if (button && !button->isHidden() && (!needEnabled || button->isEnabled()))
        return true;
    if (!App().CurrentProtocol)
        AskYesNo(tr("No device selected"),
                 tr("In order to perform this operation, you need to set up and select a device."),
                 false, true);
    else if (button)
        Instance()->SetStatusText(tr("\"%1\" is not offered for this device now.").arg(button->text()), true);
    return false;
}

void MainWindow::on_actionStartLaser_triggered()
{
    if (LaserButtonOffered(form->pbStart, false))
        on_pbStart_clicked();
}

void MainWindow::on_actionSend_to_Laser_triggered()
{
    if (LaserButtonOffered(form->pbSendFile, true))
        on_pbSendFile_clicked();
}

void MainWindow::on_actionFrame_Laser_triggered()
{
    if (LaserButtonOffered(form->pbFrame, true))
        on_pbFrame_clicked();
}

void MainWindow::on_actionRubber_Band_Frame_Laser_triggered()
{
    if (LaserButtonOffered(form->pbOFrame, true))
        on_pbOFrame_clicked();
}

// The go-to-origin and home buttons belong to the machine controls; their slots are
// reached by name so that this file does not depend on when those land.
void MainWindow::on_actionGo_to_User_Origin_triggered()
{
    if (LaserButtonOffered(form->pbGotoUserOrigin, true))
        QMetaObject::invokeMethod(this, "on_pbGotoUserOrigin_clicked");
}

void MainWindow::on_actionPause_Laser_triggered()
{
    on_pbPause_clicked();
}

void MainWindow::on_actionStop_Laser_triggered()
{
    on_pbStop_clicked();
}

void MainWindow::on_actionHome_Laser_triggered()
{
    Protocol *protocol = App().CurrentProtocol;
    if (protocol && !protocol->IsGalvo())
        QMetaObject::invokeMethod(this, "on_pbHome_clicked");
}
