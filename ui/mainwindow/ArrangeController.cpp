// Arranging the selection: align, distribute, same size, move together, flip, mirror,
// rotate, draw order, break apart, docking, joining, the rubber-band outline, the align
// tools helper, and placing the selection on the page or at the laser head.
#include "ui/mainwindow/ArrangeController.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/HullBuilder.h"
#include "geometry/vector/ShapeArrange.h"
#include "geometry/vector/ShapeDocker.h"
#include "geometry/vector/ShapeJoiner.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/AlignToolsHelper.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QToolBar>
#include <utility>

namespace {

// The view's mirror flag (Prefs::MirrorX or Prefs::MirrorY).
bool Mirrored(bool Prefs::*flag)
{
    // Without a Prefs singleton neither axis counts as mirrored, so the commands that ask run as
    // on a plain view.
    const Prefs *prefs = Prefs::Singleton();
    return prefs && prefs->*flag;
}

// The align and rotate commands ask at the moment they run, not in Connect, so a changed mirror
// preference takes effect with the next command.
bool MirroredX() { return Mirrored(&Prefs::MirrorX); }
bool MirroredY() { return Mirrored(&Prefs::MirrorY); }

} // namespace

// Call this once, and before a command that opens a pop-up. Qt does not merge repeated
// connections, so a second call would make one click run its command twice. The pop-up handlers
// call runPopup, and calling it while it is empty throws std::bad_function_call.
void ArrangeController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    // This overwrites whatever runPopup held, so a replacement has to be set after Connect. The
    // cursor position is read when a menu opens, not here.
    runPopup = [](QMenu &menu) { menu.exec(QCursor::pos()); };
    // The index in this array is the action number handed to DockSelection, so the order is fixed:
    // actionDock_Up sits at 2 and ends in DockSelection(2).
    QAction *docks[4] = {f.actionDock_Left, f.actionDock_Right, f.actionDock_Up, f.actionDock_Down};
    // The lambda takes i by value; captured by reference it would read a loop variable that is
    // gone by the time the action fires.
    for (int i = 0; i < 4; ++i)
        connect(docks[i], &QAction::triggered, this, [this, i] { DockSelection(i); });
    // The handlers take no argument, so Qt drops the checked flag that triggered carries. An
    // action listed here twice would run its handler twice per click.
    const std::pair<QAction *, void (ArrangeController::*)()> actions[] = {
        {f.actionAuto_Join_selected_shapes, &ArrangeController::on_actionAuto_Join_selected_shapes_triggered},
        {f.actionRubber_band_outline_from_selection, &ArrangeController::on_actionRubber_band_outline_from_selection_triggered},
        {f.actionAlign_Left, &ArrangeController::on_actionAlign_Left_triggered},
        {f.actionAlign_Right, &ArrangeController::on_actionAlign_Right_triggered},
        {f.actionAlign_Vertical_Centers, &ArrangeController::on_actionAlign_Vertical_Centers_triggered},
        {f.actionAlign_Top, &ArrangeController::on_actionAlign_Top_triggered},
        {f.actionAlign_Bottom, &ArrangeController::on_actionAlign_Bottom_triggered},
        {f.actionAlign_Horizontal_Centers, &ArrangeController::on_actionAlign_Horizontal_Centers_triggered},
        {f.actionAlign_Centers, &ArrangeController::on_actionAlign_Centers_triggered},
        {f.actionDistribute_Horizontal_Centered, &ArrangeController::on_actionDistribute_Horizontal_Centered_triggered},
        {f.actionDistribute_Horizontal_Spaced, &ArrangeController::on_actionDistribute_Horizontal_Spaced_triggered},
        {f.actionDistribute_Vertical_Centered, &ArrangeController::on_actionDistribute_Vertical_Centered_triggered},
        {f.actionDistribute_Vertical_Spaced, &ArrangeController::on_actionDistribute_Vertical_Spaced_triggered},
        {f.actionMake_same_width, &ArrangeController::on_actionMake_same_width_triggered},
        {f.actionMake_same_height, &ArrangeController::on_actionMake_same_height_triggered},
        {f.actionMove_H_Together, &ArrangeController::on_actionMove_H_Together_triggered},
        {f.actionMove_V_Together, &ArrangeController::on_actionMove_V_Together_triggered},
        {f.actionAlign_Horizontally, &ArrangeController::on_actionAlign_Horizontally_triggered},
        {f.actionAlign_Vertically, &ArrangeController::on_actionAlign_Vertically_triggered},
        {f.actionDistribute_Horizontally, &ArrangeController::on_actionDistribute_Horizontally_triggered},
        {f.actionDistribute_Vertically, &ArrangeController::on_actionDistribute_Vertically_triggered},
        {f.actionFlip_Horizontal, &ArrangeController::on_actionFlip_Horizontal_triggered},
        {f.actionFlip_Vertical, &ArrangeController::on_actionFlip_Vertical_triggered},
        {f.actionMirror_Across_Line, &ArrangeController::on_actionMirror_Across_Line_triggered},
        {f.actionRotate_90_Clockwise, &ArrangeController::on_actionRotate_90_Clockwise_triggered},
        {f.actionRotate_90_Counter_Clockwise, &ArrangeController::on_actionRotate_90_Counter_Clockwise_triggered},
        {f.actionPush_forward_in_draw_order, &ArrangeController::on_actionPush_forward_in_draw_order_triggered},
        {f.actionPush_backward_in_draw_order, &ArrangeController::on_actionPush_backward_in_draw_order_triggered},
        {f.actionPush_to_front, &ArrangeController::on_actionPush_to_front_triggered},
        {f.actionPush_to_back, &ArrangeController::on_actionPush_to_back_triggered},
        {f.actionBreak_apart, &ArrangeController::on_actionBreak_apart_triggered},
        {f.actionMove_to_Laser_Position, &ArrangeController::on_actionMove_to_Laser_Position_triggered},
        {f.actionMove_to_Upper_Left, &ArrangeController::on_actionMove_to_Upper_Left_triggered},
        {f.actionMove_to_Upper_Right, &ArrangeController::on_actionMove_to_Upper_Right_triggered},
        {f.actionMove_to_Lower_Left, &ArrangeController::on_actionMove_to_Lower_Left_triggered},
        {f.actionMove_to_Lower_Right, &ArrangeController::on_actionMove_to_Lower_Right_triggered},
        {f.actionMove_to_Page_Center, &ArrangeController::on_actionMove_to_Page_Center_triggered},
        {f.actionMove_to_Left, &ArrangeController::on_actionMove_to_Left_triggered},
        {f.actionMove_to_Right, &ArrangeController::on_actionMove_to_Right_triggered},
        {f.actionMove_to_Top, &ArrangeController::on_actionMove_to_Top_triggered},
        {f.actionMove_to_Bottom, &ArrangeController::on_actionMove_to_Bottom_triggered},
        {f.actionMove_Laser_to_Selection_Center, &ArrangeController::on_actionMove_Laser_to_Selection_Center_triggered},
        {f.actionMove_Laser_to_Upper_Left_of_Selection, &ArrangeController::on_actionMove_Laser_to_Upper_Left_of_Selection_triggered},
        {f.actionMove_Laser_to_Upper_Right_of_Selection, &ArrangeController::on_actionMove_Laser_to_Upper_Right_of_Selection_triggered},
        {f.actionMove_Laser_to_Lower_Left_of_Selection, &ArrangeController::on_actionMove_Laser_to_Lower_Left_of_Selection_triggered},
        {f.actionMove_Laser_to_Lower_Right_of_Selection, &ArrangeController::on_actionMove_Laser_to_Lower_Right_of_Selection_triggered},
        {f.actionMove_Laser_to_Top_of_Selection, &ArrangeController::on_actionMove_Laser_to_Top_of_Selection_triggered},
        {f.actionMove_Laser_to_Bottom_of_Selection, &ArrangeController::on_actionMove_Laser_to_Bottom_of_Selection_triggered},
        {f.actionMove_Laser_to_Left_of_Selection, &ArrangeController::on_actionMove_Laser_to_Left_of_Selection_triggered},
        {f.actionMove_Laser_to_Right_of_Selection, &ArrangeController::on_actionMove_Laser_to_Right_of_Selection_triggered},
        {f.actionMove_Selection, &ArrangeController::on_actionMove_Selection_triggered},
        {f.actionAlignment_Tools, &ArrangeController::on_actionAlignment_Tools_triggered},
    };
    // With this as the receiver, Qt removes the connections when the controller is destroyed.
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
}

// action: 0 left, 1 right, 2 up, 3 down.
bool ArrangeController::DockSelection(int action)
{
    // Without a project or a selection nothing is tried, and the caller gets false.
    Project *project = CurrentProject();
    if (!project || docCtx.Core().Selection().IsEmpty())
        return false;
    // Preferences are optional: without them the docker keeps its default options and both axes
    // count as unmirrored.
    const Prefs *prefs = Prefs::Singleton();
    ShapeDocker docker;
    if (prefs)
        docker.options = ::DockOptions::FromPrefs(*prefs);
    docker.workWidth = ProgramWorkArea().SizeB().x;
    docker.workHeight = ProgramWorkArea().SizeB().y;
    docker.report = [this](const QString &text) { statusCtx.PostMessage(text, ProtocolMsgCallback::StatusLine); };
    // The docker gets the project's top-level shapes, selected or not, beside the selection
    // itself. The walk follows next from the head and does not descend, so the children of a group
    // are not listed on their own.
    QVector<Shape *> topLevel;
    for (MinNode *n = project->shapes.head; n; n = n->next)
        topLevel.push_back(static_cast<Shape *>(n));
    // The action number is the direction as the user sees it; the mirror flags turn it into a
    // direction in the design. Docking left on a view mirrored in X therefore heads for the
    // opposite side of the design.
    const int direction = ShapeDocker::DirectionOfAction(action, prefs && prefs->MirrorX,
                                                         prefs && prefs->MirrorY);
    return docker.DockShapes(docCtx.Core().Selection().Shapes(), topLevel, direction);
}

void ArrangeController::on_actionAuto_Join_selected_shapes_triggered()
{
    // Closed paths and shapes of other types are passed over, and a selected group is not searched
    // for open paths inside it.
    QVector<Shape *> open;
    for (Shape *s : docCtx.Core().Selection().Shapes())
        if (s->Type() == Shape::Type_Path && !s->IsClosed())
            open.push_back(s);
    // This return comes before the timer is stopped, so it needs no restart.
    if (open.isEmpty())
        return;
    // The project changes under the join: no auto-save copy of a half-joined design.
    autoSaveCtx.StopAutoSaveTimer();
    // The tolerance and the shapes must be set before Run. A failed run is reported only when the
    // joiner gives a reason; with an empty error the command ends quietly.
    ShapeJoiner joiner;
    joiner.tolerance = 0.05f;
    joiner.SetShapes(open);
    if (!joiner.Run() && !joiner.error.isEmpty())
        statusCtx.PostMessage(joiner.error, ProtocolMsgCallback::StatusLine);
    // Pairs with the stop above, after success and failure alike. A return added between the two
    // would leave auto-save switched off.
    autoSaveCtx.StartAutoSaveTimer();
}

void ArrangeController::on_actionRubber_band_outline_from_selection_triggered()
{
    if (docCtx.Core().Selection().IsEmpty())
        return;
    // The outline uses the output tolerance of the preferences, or 0.05 when there are none.
    const Prefs *prefs = Prefs::Singleton();
    QString error;
    // CommitOutline is given the undo stack and the cut setting, so nothing is pushed here. The
    // message box needs both a false result and a text: a failure that leaves error empty shows
    // nothing.
    if (!HullBuilder::CommitOutline(docCtx.Core().Selection().Shapes(), XForm(),
                                    prefs ? prefs->OutputTolerance : 0.05f, CurrentCutSetting(false),
                                    ProgramUndoStack(), &error)
        && !error.isEmpty())
        statusCtx.ShowMessage(tr("Outline"), error);
}

// Shared by the align and distribute pop-ups. The menu shows the window's own actions, not copies,
// so picking one fires the connection made in Connect and runs the usual handler, and a disabled
// action stays disabled in the menu.
void ArrangeController::RunPopup(const QList<QAction *> &actions)
{
    // The menu lives on the stack and does not take ownership of the actions added to it, so they
    // survive its end. runPopup must not keep the reference after it returns; exec meets this by
    // blocking until the menu closes.
    QMenu menu(Parent());
    menu.addActions(actions);
    runPopup(menu);
}

// The align and size commands push a step per shape; the window hears of them once.
void ArrangeController::on_actionAlign_Left_triggered()
{
    // The batch needs a name: an unnamed temporary would end with its own statement, before the
    // alignment pushes its steps.
    const UndoNoticeBatch once;
    // The third argument picks the line to align on: 0 for the minimum side, 1 for the centre, 2
    // for the maximum side. On a view mirrored in X the design's maximum x appears on the left, so
    // "left" becomes 2 there.
    ShapeArrange::AlignShapesX(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), MirroredX() ? 2 : 0, tr("lefts"));
}

void ArrangeController::on_actionAlign_Right_triggered()
{
    const UndoNoticeBatch once;
    // The opposite choice to Align Left: 2 on a plain view, 0 on a mirrored one. Both must change
    // together, or the two commands would meet on the same side.
    ShapeArrange::AlignShapesX(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), MirroredX() ? 0 : 2, tr("rights"));
}

void ArrangeController::on_actionAlign_Vertical_Centers_triggered()
{
    const UndoNoticeBatch once;
    // Mirroring leaves a centre where it is, so no flag is asked. Vertical centre lines coincide
    // when the shapes share an x, hence the X variant.
    ShapeArrange::AlignShapesX(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), 1, tr("vertical centers"));
}

void ArrangeController::on_actionAlign_Top_triggered()
{
    const UndoNoticeBatch once;
    // Top is the maximum side in y, so the plain view takes 2 here where Align Left takes 0.
    // MirrorY alone decides the swap; MirrorX has no say in y.
    ShapeArrange::AlignShapesY(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), MirroredY() ? 0 : 2, tr("tops"));
}

void ArrangeController::on_actionAlign_Bottom_triggered()
{
    const UndoNoticeBatch once;
    // Bottom is the minimum side in y, 0, and becomes 2 when the view is mirrored in Y.
    ShapeArrange::AlignShapesY(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), MirroredY() ? 2 : 0, tr("bottoms"));
}

void ArrangeController::on_actionAlign_Horizontal_Centers_triggered()
{
    const UndoNoticeBatch once;
    // Horizontal centre lines coincide when the shapes share a y, so this goes through the Y
    // variant despite its name.
    ShapeArrange::AlignShapesY(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), 1, tr("horizontal centers"));
}

void ArrangeController::on_actionAlign_Centers_triggered()
{
    const UndoNoticeBatch once;
    // Both axes are handled in one call; there is no side to choose and so no mirror flag.
    ShapeArrange::AlignShapeCenters(ProgramUndoStack(), docCtx.Core().Selection().Shapes());
}

void ArrangeController::on_actionDistribute_Horizontal_Centered_triggered()
{
    // In the four distribute commands the second argument is the mode, 0 centred and 1 spaced, and
    // the last is the axis, 0 horizontal and 1 vertical. Vertical spaced is thus 1 and 1.
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 0, docCtx.Core().Selection().Shapes(), tr("horizontal centers"), 0);
}

void ArrangeController::on_actionDistribute_Horizontal_Spaced_triggered()
{
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 1, docCtx.Core().Selection().Shapes(), tr("horizontal spaced"), 0);
}

void ArrangeController::on_actionDistribute_Vertical_Centered_triggered()
{
    // The mode stays 0 as in the horizontal centred command; only the axis and the label differ.
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 0, docCtx.Core().Selection().Shapes(), tr("vertical centers"), 1);
}

void ArrangeController::on_actionDistribute_Vertical_Spaced_triggered()
{
    ShapeArrange::DistributeShapes(ProgramUndoStack(), 1, docCtx.Core().Selection().Shapes(), tr("vertical spaced"), 1);
}

void ArrangeController::on_actionMake_same_width_triggered()
{
    const UndoNoticeBatch once;
    // Shift is read as the command runs, so it has to be held down at the moment the action fires.
    // MakeSameWidth receives it as a flag.
    ShapeArrange::MakeSameWidth(ProgramUndoStack(), docCtx.Core().Selection().Shapes(),
                                ctx.KeyboardModifiers() & Qt::ShiftModifier);
}

void ArrangeController::on_actionMake_same_height_triggered()
{
    const UndoNoticeBatch once;
    ShapeArrange::MakeSameHeight(ProgramUndoStack(), docCtx.Core().Selection().Shapes(),
                                 ctx.KeyboardModifiers() & Qt::ShiftModifier);
}

void ArrangeController::on_actionMove_H_Together_triggered()
{
    const UndoNoticeBatch once;
    // The letter selects the axis, 'h' here and 'v' in the vertical command. It is a plain char,
    // so the compiler would not catch a wrong one.
    ShapeArrange::MoveShapesTogether(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), 'h');
}

void ArrangeController::on_actionMove_V_Together_triggered()
{
    const UndoNoticeBatch once;
    ShapeArrange::MoveShapesTogether(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), 'v');
}

void ArrangeController::on_actionAlign_Horizontally_triggered()
{
    // Shapes lined up in a row share a top, a middle or a bottom, so this menu gathers the
    // commands that work on y.
    RunPopup({ctx.Form().actionAlign_Top, ctx.Form().actionAlign_Horizontal_Centers, ctx.Form().actionAlign_Bottom});
}

void ArrangeController::on_actionAlign_Vertically_triggered()
{
    // Shapes lined up in a column share a left, a middle or a right, so this menu gathers the
    // commands that work on x.
    RunPopup({ctx.Form().actionAlign_Left, ctx.Form().actionAlign_Vertical_Centers, ctx.Form().actionAlign_Right});
}

void ArrangeController::on_actionDistribute_Horizontally_triggered()
{
    RunPopup({ctx.Form().actionDistribute_Horizontal_Spaced, ctx.Form().actionDistribute_Horizontal_Centered});
}

void ArrangeController::on_actionDistribute_Vertically_triggered()
{
    RunPopup({ctx.Form().actionDistribute_Vertical_Spaced, ctx.Form().actionDistribute_Vertical_Centered});
}

// The selection's bounds as the selection keeps them: the pivot needs no walk of its own.
void ArrangeController::FlipSelection(bool horizontal)
{
    const ShapeList &selection = docCtx.Core().Selection();
    Rect2 bounds;
    // Bounds reports whether it filled the rectangle. When it did not, a null pointer goes to
    // FlipShapes, so that an unfilled rectangle is not taken for a real pivot.
    const bool found = selection.Bounds(bounds);
    ShapeArrange::FlipShapes(ProgramUndoStack(), selection.Shapes(), horizontal, found ? &bounds : nullptr);
}

void ArrangeController::on_actionFlip_Horizontal_triggered()
{
    FlipSelection(true);
}

void ArrangeController::on_actionFlip_Vertical_triggered()
{
    FlipSelection(false);
}

void ArrangeController::on_actionMirror_Across_Line_triggered()
{
    // Unlike the flips, this passes neither a direction nor bounds; the selected shapes are all
    // that MirrorAcrossLine gets.
    ShapeArrange::MirrorAcrossLine(ProgramUndoStack(), docCtx.Core().Selection().Shapes());
}

// The quarter-turn commands and the canvas tool both end here, so a change to the pivot or to the
// mirror handling reaches them all.
void ArrangeController::RotateSelection(float radians)
{
    const ShapeList &selection = docCtx.Core().Selection();
    Rect2 bounds;
    const bool found = selection.Bounds(bounds);
    // Both mirror flags go along with the angle, and the pivot follows the same rule as in
    // FlipSelection: a pointer to the bounds when they were found, otherwise null.
    ShapeArrange::RotateShapes(ProgramUndoStack(), selection.Shapes(), radians, MirroredX(), MirroredY(),
                               found ? &bounds : nullptr);
}

void ArrangeController::RotateSelection(EditWindow &canvas, float degrees)
{
    // The factor is pi / 180, so 90 degrees become about 1.5708 radians, the same quarter turn
    // that the menu commands pass.
    RotateSelection(degrees * 0.017453292f);
    // update queues a repaint for the event loop and does not draw at once, so a run of small
    // turns does not force a full drawing for each.
    canvas.update();
}

void ArrangeController::on_actionRotate_90_Clockwise_triggered()
{
    // Pi / 2, positive for clockwise. The counter-clockwise command passes the same value negated,
    // so the two undo each other's turn.
    RotateSelection(1.5707964f);
}

void ArrangeController::on_actionRotate_90_Counter_Clockwise_triggered()
{
    RotateSelection(-1.5707964f);
}

void ArrangeController::on_actionPush_forward_in_draw_order_triggered()
{
    // The first flag is the direction, true for forward; the second asks for the whole way instead
    // of one step. To the back is therefore false, true.
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), true, false);
}

void ArrangeController::on_actionPush_backward_in_draw_order_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), false, false);
}

void ArrangeController::on_actionPush_to_front_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), true, true);
}

void ArrangeController::on_actionPush_to_back_triggered()
{
    ShapeArrange::ChangeDrawOrder(ProgramUndoStack(), docCtx.Core().Selection().Shapes(), false, true);
}

void ArrangeController::on_actionBreak_apart_triggered()
{
    // A copy: the delete and the selection change below rewrite the selection.
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    // An empty selection ends the command before the undo stack is touched.
    if (!selection.isEmpty())
        ShapeArrange::BreakApartShapes(ProgramUndoStack(), selection);
}

void ArrangeController::RunSelectionAction(EditWindow &canvas, SelectionAction action)
{
    // The handlers are called directly, not through their QActions, so the enabled state of an
    // action is not consulted here. Mirroring is left to the handlers. A value without a case runs
    // no command and still repaints.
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

namespace {

// Finds the matching points of the page and of the selection for one pair of hx and vy. On a plain
// view with a 300 by 200 bed and a selection from (10, 10) to (30, 20), hx -1 and vy 1 give the
// page point (0, 200) and the selection point (10, 20).
ShapeArrange::PageAnchors Anchors(const QVector<Shape *> &selection, float hx, float vy)
{
    const Prefs *prefs = Prefs::Singleton();
    const Point2 bed = ProgramWorkArea().SizeB();
    // The page is taken as a rectangle from the origin to the bed size. Mirroring is settled here,
    // so callers pass hx and vy as the user sees them and must not swap signs themselves.
    return ShapeArrange::ComputePageAnchors(ShapesBounds(selection), Rect2(0, 0, bed.x, bed.y), hx, vy,
                                            prefs && prefs->MirrorX, prefs && prefs->MirrorY);
}

} // namespace

// A 0 for hx or vy means the centre of that axis here, while MoveSelectionToPageEdge reads it as
// "leave this axis alone". Passing 0, 0 to this method centres the selection on the page.
void ArrangeController::MoveSelectionToPageAnchor(float hx, float vy, bool laser)
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.isEmpty())
        return;
    const ShapeArrange::PageAnchors anchors = Anchors(selection, hx, vy);
    // Ctrl turns a shape command into a head move, so the Move to Upper Left action can also send
    // the laser there. This branch uses the selection's point alone and leaves both the shapes and
    // the undo stack untouched.
    if (laser || (ctx.KeyboardModifiers() & Qt::ControlModifier)) {
        machineCtx.MoveLaserTo(anchors.selection);
        return;
    }
    // The offset runs from the selection's point to the page's. With the points (0, 200) and (10,
    // 20) it is (-10, 180), which brings the selection's upper left corner onto the page's.
    ShapeArrange::MoveUnlocked(ProgramUndoStack(), selection, anchors.page - anchors.selection);
}

// One of hx and vy is expected to be 0, naming the axis that must not change. The comparisons with
// 0.0f are exact, which works because the callers pass the literals -1, 0 and 1.
void ArrangeController::MoveSelectionToPageEdge(float hx, float vy, bool laser)
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.isEmpty())
        return;
    const ShapeArrange::PageAnchors anchors = Anchors(selection, hx, vy);
    if (laser || (ctx.KeyboardModifiers() & Qt::ControlModifier)) {
        // The target starts as the middle of the selection's edge. If the head position cannot be
        // read, it stays so and the head moves on both axes.
        Point2 target = anchors.selection;
        float x, y, z, u;
        // For the left edge of a selection from (10, 10) to (30, 20) the target is (10, 15). With
        // the head at (50, 60), vy is 0, so y becomes 60 and the head goes to (10, 60).
        if (machineCtx.ReadLaserPosition(x, y, z, u)) {
            // The axis along the edge keeps the head where it is.
            if (hx == 0.0f)
                target.x = x;
            if (vy == 0.0f)
                target.y = y;
        }
        machineCtx.MoveLaserTo(target);
        return;
    }
    // The anchors also differ along the edge, so that part has to be cleared or the shapes would
    // be centred on the page as well. On a 300 by 200 bed the left edge gives (-10, 85), which
    // becomes (-10, 0).
    Point2 offset = anchors.page - anchors.selection;
    if (hx == 0.0f)
        offset.x = 0.0f;
    if (vy == 0.0f)
        offset.y = 0.0f;
    ShapeArrange::MoveUnlocked(ProgramUndoStack(), selection, offset);
}

void ArrangeController::on_actionMove_to_Laser_Position_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.isEmpty())
        return;
    const WorkArea &area = ProgramWorkArea();
    // The middle of the work area is the fallback target; it is replaced below only if the machine
    // reports a position.
    Point2 target(area.width * 0.5f, area.height * 0.5f);
    // 1, 1 stays in force when the form has no job origin widget. Otherwise the widget's origin
    // decides which point of the selection is brought to the target.
    int h = 1, v = 1;
    if (ctx.Form().owJobOrigin)
        ctx.Form().owJobOrigin->GetOrigin(h, v);
    // MirrorAlignment adjusts h and v in place, so it must come after GetOrigin has set them and
    // before AnchorPoint uses them.
    if (const Prefs *prefs = Prefs::Singleton())
        prefs->MirrorAlignment(h, v);
    Point2 anchor;
    Rect2::AnchorPoint(ShapesBounds(selection), h, v, anchor);
    float x, y, z, u;
    // Only x and y of the reading count; z and u are read because the call delivers all four.
    if (machineCtx.ReadLaserPosition(x, y, z, u))
        target = Point2(x, y);
    // With the selection's anchor at (20, 15) and the head at (50, 60), the shapes move by (30,
    // 45).
    ShapeArrange::MoveUnlocked(ProgramUndoStack(), selection, target - anchor);
}

// The signs follow the screen: -1 is left and 1 right for the first number, 1 is top and -1 bottom
// for the second.
void ArrangeController::on_actionMove_to_Upper_Left_triggered() { MoveSelectionToPageAnchor(-1, 1, false); }
void ArrangeController::on_actionMove_to_Upper_Right_triggered() { MoveSelectionToPageAnchor(1, 1, false); }
void ArrangeController::on_actionMove_to_Lower_Left_triggered() { MoveSelectionToPageAnchor(-1, -1, false); }
void ArrangeController::on_actionMove_to_Lower_Right_triggered() { MoveSelectionToPageAnchor(1, -1, false); }
// With 0 for both numbers the centre of the selection meets the centre of the page.
void ArrangeController::on_actionMove_to_Page_Center_triggered() { MoveSelectionToPageAnchor(0, 0, false); }
// The four sides use the edge method, so the shapes slide to the side and keep their place along
// it; the corners use the anchor method and fix both axes.
void ArrangeController::on_actionMove_to_Left_triggered() { MoveSelectionToPageEdge(-1, 0, false); }
void ArrangeController::on_actionMove_to_Right_triggered() { MoveSelectionToPageEdge(1, 0, false); }
void ArrangeController::on_actionMove_to_Top_triggered() { MoveSelectionToPageEdge(0, 1, false); }
void ArrangeController::on_actionMove_to_Bottom_triggered() { MoveSelectionToPageEdge(0, -1, false); }
// From here on the last argument is true: the head travels to the selection whether or not Ctrl is
// held, and the design does not change.
void ArrangeController::on_actionMove_Laser_to_Selection_Center_triggered() { MoveSelectionToPageAnchor(0, 0, true); }
void ArrangeController::on_actionMove_Laser_to_Upper_Left_of_Selection_triggered() { MoveSelectionToPageAnchor(-1, 1, true); }
void ArrangeController::on_actionMove_Laser_to_Upper_Right_of_Selection_triggered() { MoveSelectionToPageAnchor(1, 1, true); }
void ArrangeController::on_actionMove_Laser_to_Lower_Left_of_Selection_triggered() { MoveSelectionToPageAnchor(-1, -1, true); }
void ArrangeController::on_actionMove_Laser_to_Lower_Right_of_Selection_triggered() { MoveSelectionToPageAnchor(1, -1, true); }
// As with the shapes, the sides change one axis: the head goes to the level of the top edge and
// keeps its own x if the machine can report it.
void ArrangeController::on_actionMove_Laser_to_Top_of_Selection_triggered() { MoveSelectionToPageEdge(0, 1, true); }
void ArrangeController::on_actionMove_Laser_to_Bottom_of_Selection_triggered() { MoveSelectionToPageEdge(0, -1, true); }
void ArrangeController::on_actionMove_Laser_to_Left_of_Selection_triggered() { MoveSelectionToPageEdge(-1, 0, true); }
void ArrangeController::on_actionMove_Laser_to_Right_of_Selection_triggered() { MoveSelectionToPageEdge(1, 0, true); }

void ArrangeController::on_actionMove_Selection_triggered()
{
    const Ui_MainWindow &f = ctx.Form();
    // Built by hand because RunPopup cannot place a separator. It still opens through runPopup, so
    // a replaced runPopup sees this menu as well.
    QMenu menu(Parent());
    menu.addActions({f.actionMove_to_Page_Center, f.actionMove_to_Upper_Left, f.actionMove_to_Upper_Right,
                     f.actionMove_to_Lower_Left, f.actionMove_to_Lower_Right, f.actionMove_to_Laser_Position,
                     f.actionMove_to_Left, f.actionMove_to_Right, f.actionMove_to_Top, f.actionMove_to_Bottom});
    // Above the separator are the commands that move shapes, below it those that move the head.
    menu.addSeparator();
    menu.addActions({f.actionMove_Laser_to_Selection_Center, f.actionMove_Laser_to_Upper_Left_of_Selection,
                     f.actionMove_Laser_to_Upper_Right_of_Selection,
                     f.actionMove_Laser_to_Lower_Left_of_Selection,
                     f.actionMove_Laser_to_Lower_Right_of_Selection, f.actionMove_Laser_to_Top_of_Selection,
                     f.actionMove_Laser_to_Bottom_of_Selection, f.actionMove_Laser_to_Left_of_Selection,
                     f.actionMove_Laser_to_Right_of_Selection});
    runPopup(menu);
}

void ArrangeController::AlignByCode(int code)
{
    // In the order of the helper's codes, from 1.
    static void (ArrangeController::*const aligns[])() = {
        &ArrangeController::on_actionAlign_Left_triggered,
        &ArrangeController::on_actionAlign_Right_triggered,
        &ArrangeController::on_actionAlign_Top_triggered,
        &ArrangeController::on_actionAlign_Bottom_triggered,
        &ArrangeController::on_actionAlign_Centers_triggered,
        &ArrangeController::on_actionAlign_Vertical_Centers_triggered,
        &ArrangeController::on_actionAlign_Horizontal_Centers_triggered,
    };
    // The check guards the table index, since codes start at 1 and the table at 0: code 3 reaches
    // aligns[2], Align Top. Codes outside the range are ignored. A new code needs an entry at its
    // place in the table and a wider check.
    if (code >= AlignToolsHelper::Left && code <= AlignToolsHelper::HCenters)
        (this->*aligns[code - 1])();
}

void ArrangeController::on_actionAlignment_Tools_triggered()
{
    // A disabled action does not fire from the menu, but the handler can also be called directly,
    // and this keeps the same rule for that.
    if (!ctx.Form().actionAlignment_Tools->isEnabled())
        return;
    // The dialog reports a code for a button and AlignByCode runs the matching command, so the
    // alignments made from the dialog follow the mirror flags like those from the menu.
    AlignToolsHelper dialog(Parent(), [this](int code) { AlignByCode(code); }, ProgramUndoStack());
    // Auto-save rests for as long as the dialog runs. Both branches below must block until it is
    // closed, because the timer starts again and the dialog is destroyed right after them.
    autoSaveCtx.StopAutoSaveTimer();
    if (runAlignDialog)
        runAlignDialog(dialog);
    else
        dialog.exec();
    autoSaveCtx.StartAutoSaveTimer();
}
