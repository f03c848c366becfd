// Docking, automatic joining and the rubber-band outline: each calls its vector operation.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "geometry/vector/HullBuilder.h"
#include "geometry/vector/ShapeDocker.h"
#include "geometry/vector/ShapeJoiner.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

void MainWindow::SetupArrangeActions()
{
    Ui_MainWindow &f = *form;
    QAction *docks[4] = {f.actionDock_Left, f.actionDock_Right, f.actionDock_Up, f.actionDock_Down};
    for (int i = 0; i < 4; ++i)
        connect(docks[i], &QAction::triggered, this, [this, i] { DockSelection(i); });
    connect(f.actionAuto_Join_selected_shapes, &QAction::triggered, this,
            &MainWindow::on_actionAuto_Join_selected_shapes_triggered);
    connect(f.actionRubber_band_outline_from_selection, &QAction::triggered, this,
            &MainWindow::on_actionRubber_band_outline_from_selection_triggered);
}

// action: 0 left, 1 right, 2 up, 3 down.
bool MainWindow::DockSelection(int action)
{
    Project *project = CurrentProject();
    if (!project || core.Selection().IsEmpty())
        return false;
    const Prefs *prefs = Prefs::Singleton();
    ShapeDocker docker;
    if (prefs)
        docker.options = ::DockOptions::FromPrefs(*prefs);
    docker.workWidth = ProgramWorkArea().SizeB().x;
    docker.workHeight = ProgramWorkArea().SizeB().y;
    docker.report = [this](const QString &text) { PostMessage(text, StatusLine); };
    QVector<Shape *> topLevel;
    for (MinNode *n = project->shapes.head; n; n = n->next)
        topLevel.push_back(static_cast<Shape *>(n));
    const int direction = ShapeDocker::DirectionOfAction(action, prefs && prefs->MirrorX,
                                                         prefs && prefs->MirrorY);
    return docker.DockShapes(core.Selection().Shapes(), topLevel, direction);
}

void MainWindow::on_actionAuto_Join_selected_shapes_triggered()
{
    QVector<Shape *> open;
    for (Shape *s : core.Selection().Shapes())
        if (s->Type() == 0 && !s->IsClosed())
            open.push_back(s);
    if (open.isEmpty())
        return;
    // The project changes under the join: no auto-save copy of a half-joined design.
    StopAutoSaveTimer();
    ShapeJoiner joiner;
    joiner.tolerance = 0.05f;
    joiner.SetShapes(open);
    if (!joiner.Run() && !joiner.error.isEmpty())
        PostMessage(joiner.error, StatusLine);
    StartAutoSaveTimer();
}

void MainWindow::on_actionRubber_band_outline_from_selection_triggered()
{
    if (core.Selection().IsEmpty())
        return;
    const Prefs *prefs = Prefs::Singleton();
    QString error;
    if (!HullBuilder::CommitOutline(core.Selection().Shapes(), XForm(),
                                    prefs ? prefs->OutputTolerance : 0.05f, CurrentCutSetting(false),
                                    ProgramUndoStack(), &error)
        && !error.isEmpty())
        ShowMessage(tr("Outline"), error);
}
