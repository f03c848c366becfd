// Slots whose few steps are their own: view modes, debug switches, convert to path.
#include "core/platform/DesktopServices.h"
#include "ui/mainwindow/MainWindow.h"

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
#include <QUrl>

void MainWindow::on_actionEnable_Debug_Log_toggled(bool on)
{
    SetDebugLog(on);
}

void MainWindow::on_actionOpen_prefs_folder_triggered()
{
    if (!OpenOnDesktop(QUrl::fromLocalFile(SettingsFolder())))
        AskYesNo(tr("Could not open the folder"),
                 tr("No program on this computer opened %1").arg(SettingsFolder()), false, true);
}

void MainWindow::SetViewMode(bool antialiasing, bool filled)
{
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->Antialiasing = antialiasing;
        prefs->FilledView = filled;
    }
    ShowViewMode();
    SendLaserEvent(LE_ViewSettingsChanged);
}

void MainWindow::ShowViewMode()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    Ui_MainWindow &f = *form;
    f.actionView_Wireframe_Coarse->setChecked(!prefs->Antialiasing && !prefs->FilledView);
    f.actionView_Wireframe_Smooth->setChecked(prefs->Antialiasing && !prefs->FilledView);
    f.actionView_Filled_Coarse->setChecked(!prefs->Antialiasing && prefs->FilledView);
    f.actionView_Filled_Smooth->setChecked(prefs->Antialiasing && prefs->FilledView);
}

void MainWindow::on_actionView_Wireframe_Coarse_triggered()
{
    SetViewMode(false, false);
}

void MainWindow::on_actionView_Wireframe_Smooth_triggered()
{
    SetViewMode(true, false);
}

void MainWindow::on_actionView_Filled_Coarse_triggered()
{
    SetViewMode(false, true);
}

void MainWindow::on_actionView_Filled_Smooth_triggered()
{
    SetViewMode(true, true);
}

void MainWindow::on_actionToggle_Wireframe_Filled_triggered()
{
    const Prefs *prefs = Prefs::Singleton();
    if (prefs)
        SetViewMode(prefs->Antialiasing, !prefs->FilledView);
}

void MainWindow::on_actionDebug_Drawing_triggered(bool on)
{
    DebugDrawing = on;
    Canvas().update();
    Ui_MainWindow &f = *form;
    for (QAction *a : {f.actionDebug_BezierPoints, f.actionDebug_BoundingBox, f.actionDebug_ClosingPrim})
        a->setVisible(on);
}

void MainWindow::on_actionDebug_BezierPoints_triggered(bool on)
{
    DebugBezierPoints = on;
    Canvas().update();
}

void MainWindow::on_actionDebug_BoundingBox_triggered(bool on)
{
    DebugBoundingBox = on;
    Canvas().update();
}

void MainWindow::on_actionDebug_ClosingPrim_triggered(bool on)
{
    DebugClosingPrim = on;
    Canvas().update();
}

void MainWindow::on_actionConvert_to_Path_triggered()
{
    QVector<Shape *> shapes;
    for (Shape *s : core.Selection().Shapes())
        if (!s->IsGroup() && s->Type() != Shape::Type_Path && s->Type() != Shape::Type_Bitmap && !s->IsLocked())
            shapes << s;
    if (shapes.isEmpty())
        return;
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, tr("Convert shapes to paths"));
    for (Shape *s : qAsConst(shapes))
        stack.Push(new UndoConvertToPath(s));
}

void MainWindow::on_actionInspect_Project_Shapes_triggered()
{
    qDebug() << "Break here to inspect pathshapes";
    const Project *project = CurrentProject();
    SetStatusText(tr("%1 shapes in the project").arg(project ? project->ShapeCount() : 0), false);
}
