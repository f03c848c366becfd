// Wiring of the form's actions that the window does not connect by name, and the Window
// menu's show/hide entries.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "core/platform/AskThreeWay.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/design/ShapePropertiesWidget.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/library/ArtBrowser.h"
#include "ui/library/CutLibraryWidget.h"
#include "ui/machine/ConsoleWidget.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/LibraryController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/ThreeWayBox.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMetaObject>
#include <QToolBar>

// The show/hide actions of the docks and tool bars end the Window menu, in this order; the
// docks the window makes itself must exist by then.
void MainWindowHost::SetupWindowMenu()
{
    Ui_MainWindow &f = *form;
    QDockWidget *art = arts->Browser(), *camera = cameras->Dock(), *console = machineDocks->ConsolePanel(),
                *files = machineDocks->FilesPanel(), *library = this->library->LibraryDock(), *move = machineDocks->MovePanel(),
                *properties = this->properties->ShapeProperties(), *variableText = designTools->VariableTextPanel();
    const QVector<QWidget *> order = {art,        f.tbArrangement, f.tbArrangeLong, f.tbBoolTools,
                                      camera,     console,         f.dwCuts,        f.tbCutPalette,
                                      f.tbDocking, files,          f.dwLaser,       library,
                                      f.tbMain,   f.tbModes,       move,            f.tbNumericEdits,
                                      properties, f.tbText,        f.tbTools,       variableText};
    for (QWidget *w : order) {
        if (auto *dock = qobject_cast<QDockWidget *>(w))
            f.menuWindow->addAction(dock->toggleViewAction());
        else if (auto *bar = qobject_cast<QToolBar *>(w))
            f.menuWindow->addAction(bar->toggleViewAction());
    }
}

void MainWindowHost::SetupFormWiring()
{
    Ui_MainWindow &f = *form;
    // Shortcuts that act anywhere in the window, menus or not.
    window.addActions({f.actionTest_Fire_Vantorex, f.actionStartLaser, f.actionSend_to_Laser,
                f.actionPause_Laser, f.actionStop_Laser, f.actionHome_Laser, f.actionGo_to_User_Origin,
                f.actionFrame_Laser, f.actionRubber_Band_Frame_Laser});
    f.actionDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    SetAskThreeWayHandler(ShowThreeWayBox);
    window.addToolBar(Qt::LeftToolBarArea, f.tbTools);
    window.addToolBar(Qt::LeftToolBarArea, f.tbBoolTools);
    // A diagnostic that ordinary use does not reach.
    f.actionLens_Correction_Test->setEnabled(false);
    f.actionLens_Correction_Test->setVisible(false);
    // A heading of the Window menu's view style entries, not a command.
    f.actionView_Style->setEnabled(false);
}
