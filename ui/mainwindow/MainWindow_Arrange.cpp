// Arranging the selection: align, distribute, same size, move together, flip, mirror,
// rotate, draw order, break apart, docking, joining and the rubber-band outline. Each slot
// calls its vector operation on the window's selection.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/HullBuilder.h"
#include "geometry/vector/ShapeArrange.h"
#include "geometry/vector/ShapeDocker.h"
#include "geometry/vector/ShapeJoiner.h"
#include "ui/mainwindow/MainForm.h"

#include "ui/canvas/EditWindow.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>

namespace {

// The view's mirror flag (Prefs::MirrorX or Prefs::MirrorY).
bool Mirrored(bool Prefs::*flag)
{
    // Without preferences the view counts as not mirrored.
    const Prefs *prefs = Prefs::Singleton();
    return prefs && prefs->*flag;
}

bool MirroredX() { return Mirrored(&Prefs::MirrorX); }
bool MirroredY() { return Mirrored(&Prefs::MirrorY); }

} // namespace

void MainWindow::SetupArrangeActions()
{
    Ui_MainWindow &f = *form;
    // RunPopup and the two same-size slots call these hooks, so this set-up must run before any of
    // them is triggered.
    runPopup = [](QMenu &menu) { menu.exec(QCursor::pos()); };
    keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    // The order is the contract: the index is passed to DockSelection as its action, so
    // actionDock_Up, at index 2, must stay third.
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
    // False means that nothing was tried: no project, or nothing selected. Otherwise the result is
    // that of DockShapes.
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
    // Walks the project's own list, so the docker gets the top-level shapes, selected ones
    // included. The cast relies on this list holding nothing but shapes.
    QVector<Shape *> topLevel;
    for (MinNode *n = project->shapes.head; n; n = n->next)
        topLevel.push_back(static_cast<Shape *>(n));
    // The action is a direction as seen on screen. The mirror flags go along because in a mirrored
    // view that can be the opposite direction in the design.
    const int direction = ShapeDocker::DirectionOfAction(action, prefs && prefs->MirrorX,
                                                         prefs && prefs->MirrorY);
    return docker.DockShapes(core.Selection().Shapes(), topLevel, direction);
}

// Joins the open shapes of the selection and leaves the rest alone. With two open shapes and a
// closed one selected, the joiner gets the two.
void MainWindow::on_actionAuto_Join_selected_shapes_triggered()
{
    QVector<Shape *> open;
    for (Shape *s : core.Selection().Shapes())
        if (s->Type() == 0 && !s->IsClosed())
            open.push_back(s);
    // Leaves before the timer is touched, so a selection with nothing to join doesn't disturb
    // auto-save.
    if (open.isEmpty())
        return;
    // The project changes under the join: no auto-save copy of a half-joined design.
    StopAutoSaveTimer();
    ShapeJoiner joiner;
    // A fixed tolerance; the outline below takes its own from the preferences and falls back to
    // this value only without them.
    joiner.tolerance = 0.05f;
    joiner.SetShapes(open);
    // A run can fail without an error text, and then nothing is posted. Either way control goes on
    // to restart the timer; an early return here would leave auto-save stopped.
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
    // As with the join, a failure without a text stays silent, but here the text is shown as a
    // message instead of in the status line.
    if (!HullBuilder::CommitOutline(core.Selection().Shapes(), XForm(),
                                    prefs ? prefs->OutputTolerance : 0.05f, CurrentCutSetting(false),
                                    ProgramUndoStack(), &error)
        && !error.isEmpty())
        ShowMessage(tr("Outline"), error);
}

// Shows form actions as a menu at the cursor. The chosen action fires its own slot, so there is no
// result to handle.
void MainWindow::RunPopup(const QList<QAction *> &actions)
{
    // Lives on the stack, so runPopup must not return before the menu is closed; QMenu::exec waits
    // for that. The actions still belong to the form, since addActions takes no ownership.
    QMenu menu(this);
    menu.addActions(actions);
    runPopup(menu);
}

// Edge codes along X are 0 for left, 1 for centre and 2 for right, in the design's coordinates. In
// a view mirrored in X the left edge on screen is the design's right one, so 2 is passed; the text
// still says lefts, as the user sees it.
void MainWindow::on_actionAlign_Left_triggered()
{
    ShapeArrange::AlignShapesX(ProgramUndoStack(), core.Selection().Shapes(), MirroredX() ? 2 : 0, tr("lefts"));
}

void MainWindow::on_actionAlign_Right_triggered()
{
    ShapeArrange::AlignShapesX(ProgramUndoStack(), core.Selection().Shapes(), MirroredX() ? 0 : 2, tr("rights"));
}

// Vertical centres are matched along X: the shapes end up on a common vertical line. A centre
// stays a centre when mirrored, so no flag is needed.
void MainWindow::on_actionAlign_Vertical_Centers_triggered()
{
    ShapeArrange::AlignShapesX(ProgramUndoStack(), core.Selection().Shapes(), 1, tr("vertical centers"));
}

// Along Y the codes run upwards: 0 is the bottom and 2 the top, so top and bottom trade places
// when the view is mirrored in Y.
void MainWindow::on_actionAlign_Top_triggered()
{
    ShapeArrange::AlignShapesY(ProgramUndoStack(), core.Selection().Shapes(), MirroredY() ? 0 : 2, tr("tops"));
}

void MainWindow::on_actionAlign_Bottom_triggered()
{
    ShapeArrange::AlignShapesY(ProgramUndoStack(), core.Selection().Shapes(), MirroredY() ? 2 : 0, tr("bottoms"));
}

void MainWindow::on_actionAlign_Horizontal_Centers_triggered()
{
    ShapeArrange::AlignShapesY(ProgramUndoStack(), core.Selection().Shapes(), 1, tr("horizontal centers"));
}

void MainWindow::on_actionAlign_Centers_triggered()
{
    ShapeArrange::AlignShapeCenters(ProgramUndoStack(), core.Selection().Shapes());
}

// In the four distribute slots the second argument is 0 for centres and 1 for spacing, and the
// last one is 0 for horizontal and 1 for vertical.
void MainWindow::on_actionDistribute_Horizontal_Centered_triggered()
{
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 0, core.Selection().Shapes(), tr("horizontal centers"), 0);
}

void MainWindow::on_actionDistribute_Horizontal_Spaced_triggered()
{
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 1, core.Selection().Shapes(), tr("horizontal spaced"), 0);
}

void MainWindow::on_actionDistribute_Vertical_Centered_triggered()
{
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 0, core.Selection().Shapes(), tr("vertical centers"), 1);
}

void MainWindow::on_actionDistribute_Vertical_Spaced_triggered()
{
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 1, core.Selection().Shapes(), tr("vertical spaced"), 1);
}

// Shift is read when the action fires, through the hook, and handed on as a yes or no; the same
// goes for the height.
void MainWindow::on_actionMake_same_width_triggered()
{
    ShapeArrange::MakeSameWidth(ProgramUndoStack(), core.Selection().Shapes(),
                                keyboardModifiers() & Qt::ShiftModifier);
}

void MainWindow::on_actionMake_same_height_triggered()
{
    ShapeArrange::MakeSameHeight(ProgramUndoStack(), core.Selection().Shapes(),
                                 keyboardModifiers() & Qt::ShiftModifier);
}

void MainWindow::on_actionMove_H_Together_triggered()
{
    ShapeArrange::MoveShapesTogether(ProgramUndoStack(), core.Selection().Shapes(), 'h');
}

void MainWindow::on_actionMove_V_Together_triggered()
{
    ShapeArrange::MoveShapesTogether(ProgramUndoStack(), core.Selection().Shapes(), 'v');
}

// The names cross over: aligning horizontally offers the choices that work along Y (top, centres,
// bottom), and aligning vertically those along X.
void MainWindow::on_actionAlign_Horizontally_triggered()
{
    RunPopup({form->actionAlign_Top, form->actionAlign_Horizontal_Centers, form->actionAlign_Bottom});
}

void MainWindow::on_actionAlign_Vertically_triggered()
{
    RunPopup({form->actionAlign_Left, form->actionAlign_Vertical_Centers, form->actionAlign_Right});
}

void MainWindow::on_actionDistribute_Horizontally_triggered()
{
    RunPopup({form->actionDistribute_Horizontal_Spaced, form->actionDistribute_Horizontal_Centered});
}

void MainWindow::on_actionDistribute_Vertically_triggered()
{
    RunPopup({form->actionDistribute_Vertical_Spaced, form->actionDistribute_Vertical_Centered});
}

// The mirror flags aren't needed: seen through a mirrored view, a left-right flip is still a
// left-right flip.
void MainWindow::on_actionFlip_Horizontal_triggered()
{
    ShapeArrange::FlipShapes(ProgramUndoStack(), core.Selection().Shapes(), true);
}

void MainWindow::on_actionFlip_Vertical_triggered()
{
    ShapeArrange::FlipShapes(ProgramUndoStack(), core.Selection().Shapes(), false);
}

void MainWindow::on_actionMirror_Across_Line_triggered()
{
    ShapeArrange::MirrorAcrossLine(ProgramUndoStack(), core.Selection().Shapes());
}

// Takes radians. The mirror flags matter because a view mirrored in one axis shows a turn the
// other way round, while one mirrored in both shows it unchanged.
void MainWindow::RotateSelection(float radians)
{
    ShapeArrange::RotateShapes(ProgramUndoStack(), core.Selection().Shapes(), radians, MirroredX(), MirroredY());
}

// The canvas gives degrees: 90 times 0.017453292 is about 1.570796, the quarter turn the menu
// slots pass. The argument types alone pick the overload, so a call without a canvas must be in
// radians.
void MainWindow::RotateSelection(EditWindow &canvas, float degrees)
{
    RotateSelection(degrees * 0.017453292f);
    canvas.update();
}

// Positive angles are clockwise here, negative ones counter-clockwise.
void MainWindow::on_actionRotate_90_Clockwise_triggered()
{
    RotateSelection(1.5707964f);
}

void MainWindow::on_actionRotate_90_Counter_Clockwise_triggered()
{
    RotateSelection(-1.5707964f);
}

// In the four draw order slots the first flag is the direction, true for forward, and the second
// one goes all the way to the front or back instead of pushing.
void MainWindow::on_actionPush_forward_in_draw_order_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), core.Selection().Shapes(), true, false);
}

void MainWindow::on_actionPush_backward_in_draw_order_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), core.Selection().Shapes(), false, false);
}

void MainWindow::on_actionPush_to_front_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), core.Selection().Shapes(), true, true);
}

void MainWindow::on_actionPush_to_back_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), core.Selection().Shapes(), false, true);
}

void MainWindow::on_actionBreak_apart_triggered()
{
    // A copy: the delete and the selection change below rewrite the selection.
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (!selection.isEmpty())
        ShapeArrange::BreakApartShapes(ProgramUndoStack(), selection);
}

// Sends the canvas's actions through the same slots as the menu, so both treat a mirrored view
// alike and record undo the same way. The canvas that asked is redrawn afterwards whatever the
// action did.
void MainWindow::RunSelectionAction(EditWindow &canvas, SelectionAction action)
{
    // There is no default case, so a new SelectionAction needs its own line here; without one it
    // would only redraw the canvas.
    switch (action) {
    case SelectionAction::AlignBottom: on_actionAlign_Bottom_triggered(); break;
    case SelectionAction::AlignVerticalCentres: on_actionAlign_Vertical_Centers_triggered(); break;
    case SelectionAction::AlignHorizontalCentres: on_actionAlign_Horizontal_Centers_triggered(); break;
    case SelectionAction::FlipHorizontal: on_actionFlip_Horizontal_triggered(); break;
    case SelectionAction::AlignLeft: on_actionAlign_Left_triggered(); break;
    case SelectionAction::MoveToPageCentre: on_actionMove_to_Page_Center_triggered(); break;
    case SelectionAction::AlignRight: on_actionAlign_Right_triggered(); break;
    case SelectionAction::AlignTop: on_actionAlign_Top_triggered(); break;
    case SelectionAction::FlipVertical: on_actionFlip_Vertical_triggered(); break;
    }
    canvas.update();
}
