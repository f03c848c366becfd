// The view modes, debug switches, the preferences folder and convert to path.
#include "ui/mainwindow/ViewController.h"

#include "CoreGui/laser/DeviceLibrary.h"
#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/DebugLog.h"
#include "core/platform/DesktopServices.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QUrl>

// The debug log follows toggled, which also fires when code changes the check mark; the other
// actions use triggered, which setChecked() does not emit. That is why ShowViewMode can set the
// check marks without running the view mode handlers again.
void ViewController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionEnable_Debug_Log, &QAction::toggled, this, &ViewController::on_actionEnable_Debug_Log_toggled);
    connect(f.actionOpen_prefs_folder, &QAction::triggered, this,
            &ViewController::on_actionOpen_prefs_folder_triggered);
    connect(f.actionView_Wireframe_Coarse, &QAction::triggered, this,
            &ViewController::on_actionView_Wireframe_Coarse_triggered);
    connect(f.actionView_Wireframe_Smooth, &QAction::triggered, this,
            &ViewController::on_actionView_Wireframe_Smooth_triggered);
    connect(f.actionView_Filled_Coarse, &QAction::triggered, this,
            &ViewController::on_actionView_Filled_Coarse_triggered);
    connect(f.actionView_Filled_Smooth, &QAction::triggered, this,
            &ViewController::on_actionView_Filled_Smooth_triggered);
    connect(f.actionToggle_Wireframe_Filled, &QAction::triggered, this,
            &ViewController::on_actionToggle_Wireframe_Filled_triggered);
    connect(f.actionDebug_Drawing, &QAction::triggered, this, &ViewController::on_actionDebug_Drawing_triggered);
    connect(f.actionDebug_BezierPoints, &QAction::triggered, this,
            &ViewController::on_actionDebug_BezierPoints_triggered);
    connect(f.actionDebug_BoundingBox, &QAction::triggered, this,
            &ViewController::on_actionDebug_BoundingBox_triggered);
    connect(f.actionDebug_ClosingPrim, &QAction::triggered, this,
            &ViewController::on_actionDebug_ClosingPrim_triggered);
    connect(f.actionConvert_to_Path, &QAction::triggered, this, &ViewController::on_actionConvert_to_Path_triggered);
    connect(f.actionInspect_Project_Shapes, &QAction::triggered, this,
            &ViewController::on_actionInspect_Project_Shapes_triggered);
}

void ViewController::on_actionEnable_Debug_Log_toggled(bool on)
{
    SetDebugLog(on);
}

void ViewController::on_actionOpen_prefs_folder_triggered()
{
    // The user hears about this only when the desktop refuses the folder; on success nothing more
    // is shown.
    if (!OpenOnDesktop(QUrl::fromLocalFile(SettingsFolder())))
        AskYesNo(tr("Could not open the folder"),
                 tr("No program on this computer opened %1").arg(SettingsFolder()), false, true);
}

// The four view mode actions and the toggle all come through here, so stored values, check marks
// and the event stay in step.
void ViewController::SetViewMode(bool antialiasing, bool filled)
{
    // Without preferences nothing is stored and ShowViewMode returns early, but the event is still
    // sent.
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->Antialiasing = antialiasing;
        prefs->FilledView = filled;
    }
    ShowViewMode();
    // Sent last, so whoever handles it finds the preferences and the menu already in the new mode.
    SendLaserEvent(LE_ViewSettingsChanged);
}

void ViewController::ShowViewMode()
{
    const Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    Ui_MainWindow &f = ctx.Form();
    // The four conditions cover each combination of the two flags once, so exactly one action ends
    // up checked. With Antialiasing true and FilledView false, for example, only the smooth
    // wireframe action is.
    f.actionView_Wireframe_Coarse->setChecked(!prefs->Antialiasing && !prefs->FilledView);
    f.actionView_Wireframe_Smooth->setChecked(prefs->Antialiasing && !prefs->FilledView);
    f.actionView_Filled_Coarse->setChecked(!prefs->Antialiasing && prefs->FilledView);
    f.actionView_Filled_Smooth->setChecked(prefs->Antialiasing && prefs->FilledView);
}

void ViewController::on_actionView_Wireframe_Coarse_triggered()
{
    SetViewMode(false, false);
}

void ViewController::on_actionView_Wireframe_Smooth_triggered()
{
    SetViewMode(true, false);
}

void ViewController::on_actionView_Filled_Coarse_triggered()
{
    SetViewMode(false, true);
}

void ViewController::on_actionView_Filled_Smooth_triggered()
{
    SetViewMode(true, true);
}

void ViewController::on_actionToggle_Wireframe_Filled_triggered()
{
    const Prefs *prefs = Prefs::Singleton();
    // Only the fill changes and the smoothing is kept: from filled smooth this goes to wireframe
    // smooth, and from filled coarse to wireframe coarse.
    if (prefs)
        SetViewMode(prefs->Antialiasing, !prefs->FilledView);
}

void ViewController::on_actionDebug_Drawing_triggered(bool on)
{
    // The flag is a global, so changing it repaints nothing by itself; the canvas has to be asked
    // to update after it is set.
    DebugDrawing = on;
    canvasCtx.Canvas().update();
    Ui_MainWindow &f = ctx.Form();
    // The three detail switches are only shown or hidden here. Their own flags and check marks
    // keep their values, so they come back as they were when debug drawing is turned on again.
    for (QAction *a : {f.actionDebug_BezierPoints, f.actionDebug_BoundingBox, f.actionDebug_ClosingPrim})
        a->setVisible(on);
}

void ViewController::on_actionDebug_BezierPoints_triggered(bool on)
{
    DebugBezierPoints = on;
    canvasCtx.Canvas().update();
}

void ViewController::on_actionDebug_BoundingBox_triggered(bool on)
{
    DebugBoundingBox = on;
    canvasCtx.Canvas().update();
}

void ViewController::on_actionDebug_ClosingPrim_triggered(bool on)
{
    DebugClosingPrim = on;
    canvasCtx.Canvas().update();
}

void ViewController::on_actionConvert_to_Path_triggered()
{
    // The shapes are collected first so that no undo step is pushed while the selection is still
    // being walked, and so that an empty result is known before a group is opened.
    QVector<Shape *> shapes;
    for (Shape *s : docCtx.Core().Selection().Shapes())
        if (!s->IsGroup() && s->Type() != Shape::Type_Path && s->Type() != Shape::Type_Bitmap && !s->IsLocked())
            shapes << s;
    // Returning before the group scope is created keeps a command with nothing to convert off the
    // undo stack.
    if (shapes.isEmpty())
        return;
    UndoStack &stack = ProgramUndoStack();
    // The scope object has to stay alive until the last push, so that converting three shapes
    // makes one named undo step instead of three.
    UndoGroupScope group(stack, tr("Convert shapes to paths"));
    // qAsConst keeps the loop from detaching the QVector, which would copy it if it were shared.
    for (Shape *s : qAsConst(shapes))
        stack.Push(new UndoConvertToPath(s));
}

void ViewController::on_actionInspect_Project_Shapes_triggered()
{
    // The default settings of every device type, for comparing builds.
    const QString defaults = QDir(SettingsFolder()).filePath(QStringLiteral("device-type-defaults.json"));
    // The result only selects the status text below; the shape count is reported whether or not
    // the file was written.
    const bool written = DeviceLibrary::ExportTypeDefaults(defaults);
    qCDebug(lcKerfXpert) << "Break here to inspect pathshapes";
    const Project *project = CurrentProject();
    // With no project open the count is given as 0.
    const QString shapes = tr("%1 shapes in the project").arg(project ? project->ShapeCount() : 0);
    // Both texts go into one arg() call, which fills %1 and %2 in a single pass, so a percent sign
    // in the folder name is not taken for a place marker. The native separators are for display;
    // the export above used the path as built.
    statusCtx.SetStatusText(written ? tr("%1; device type defaults written to %2").arg(shapes, QDir::toNativeSeparators(defaults))
                                    : tr("%1; the device type defaults could not be written to %2").arg(shapes, QDir::toNativeSeparators(defaults)),
                            false);
}
