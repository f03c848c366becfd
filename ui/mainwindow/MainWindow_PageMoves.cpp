// Placing the selection on the page or at the laser head, and sending the head to a point
// of the selection.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ShapeList.h"
#include "core/state/AppState.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/ShapeArrange.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"

#include <QAction>
#include <QMenu>

namespace {

// Moves the selection to a place on the page or to the laser head, or sends the head to a point of
// the selection. The menu handlers only choose a direction: hx runs from -1 for left to 1 for
// right, vy from -1 for bottom to 1 for top, and 0 is the middle. From these, one point on the
// selection and its counterpart on the page are computed, and their difference is the move. Moves
// of shapes go through MoveUnlocked with the program's undo stack, and an empty selection ends
// each action early.
ShapeArrange::PageAnchors Anchors(const QVector<Shape *> &selection, float hx, float vy)
{
    // Without preferences neither axis counts as mirrored.
    const Prefs *prefs = Prefs::Singleton();
    const Point2 bed = ProgramWorkArea().SizeB();
    return ShapeArrange::ComputePageAnchors(ShapesBounds(selection), Rect2(0, 0, bed.x, bed.y), hx, vy,
                                            prefs && prefs->MirrorX, prefs && prefs->MirrorY);
}

} // namespace

// The four values may be used only after a true result; callers leave them uninitialised.
bool MainWindow::ReadLaserPosition(float &x, float &y, float &z, float &u)
{
    // A reader set by the window replaces the protocol completely: if it fails, the protocol is
    // not asked.
    if (readLaserPosition)
        return readLaserPosition(x, y, z, u);
    Protocol *protocol = App().CurrentProtocol;
    return protocol && protocol->GetPosition(x, y, z, u);
}

// Lines up both axes, for corners and the centre. With the selection's point at (30, 40) and the
// page's at (0, 0), the shapes move by (-30, -40).
void MainWindow::MoveSelectionToPageAnchor(float hx, float vy, bool laser)
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (selection.isEmpty())
        return;
    const ShapeArrange::PageAnchors anchors = Anchors(selection, hx, vy);
    // Holding Ctrl turns a page move into a head move, so the handlers that pass false can end up
    // here too.
    if (laser || (keyboardModifiers() & Qt::ControlModifier)) {
        MoveLaserTo(anchors.selection);
        return;
    }
    ShapeArrange::MoveUnlocked(ProgramUndoStack(), selection, anchors.page - anchors.selection);
}

// Lines up one axis only; the direction passed as 0 marks the axis that must not change. The exact
// comparison with 0 works because the handlers pass whole numbers.
void MainWindow::MoveSelectionToPageEdge(float hx, float vy, bool laser)
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (selection.isEmpty())
        return;
    const ShapeArrange::PageAnchors anchors = Anchors(selection, hx, vy);
    if (laser || (keyboardModifiers() & Qt::ControlModifier)) {
        Point2 target = anchors.selection;
        float x, y, z, u;
        // For the top edge with the selection's point at (50, 80) and the head at (12, 5), the
        // head goes to (12, 80). If the position cannot be read, it goes to (50, 80) instead.
        if (ReadLaserPosition(x, y, z, u)) {
            Canvas().SetLaserPosition(Point2(x, y));
            SendLaserEvent(LE_LaserPositionChanged);
            // The axis along the edge keeps the head where it is.
            if (hx == 0.0f)
                target.x = x;
            if (vy == 0.0f)
                target.y = y;
        }
        MoveLaserTo(target);
        return;
    }
    Point2 offset = anchors.page - anchors.selection;
    // For the top or bottom edge an offset of (25, 60) becomes (0, 60), so the shapes keep their
    // horizontal place.
    if (hx == 0.0f)
        offset.x = 0.0f;
    if (vy == 0.0f)
        offset.y = 0.0f;
    ShapeArrange::MoveUnlocked(ProgramUndoStack(), selection, offset);
}

void MainWindow::on_actionMove_to_Laser_Position_triggered()
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (selection.isEmpty())
        return;
    const WorkArea &area = ProgramWorkArea();
    // The middle of the work area is the target for as long as no head position can be read.
    Point2 target(area.width * 0.5f, area.height * 0.5f);
    // These values stand if the form has no job origin control.
    int h = 1, v = 1;
    if (form->owJobOrigin)
        form->owJobOrigin->GetOrigin(h, v);
    // Has to come before AnchorPoint, which picks the selection's point from h and v.
    if (const Prefs *prefs = Prefs::Singleton())
        prefs->MirrorAlignment(h, v);
    Point2 anchor;
    Rect2::AnchorPoint(ShapesBounds(selection), h, v, anchor);
    float x, y, z, u;
    if (ReadLaserPosition(x, y, z, u)) {
        Canvas().SetLaserPosition(Point2(x, y));
        SendLaserEvent(LE_LaserPositionChanged);
        target = Point2(x, y);
    }
    // With the head at (200, 150) and the selection's point at (180, 100), the shapes move by (20,
    // 50).
    ShapeArrange::MoveUnlocked(ProgramUndoStack(), selection, target - anchor);
}

// Corners and centres set both axes and use the anchor method; the four sides leave one axis at 0
// and use the edge method. The last argument chooses between moving the shapes and moving the
// head.
void MainWindow::on_actionMove_to_Upper_Left_triggered() { MoveSelectionToPageAnchor(-1, 1, false); }
void MainWindow::on_actionMove_to_Upper_Right_triggered() { MoveSelectionToPageAnchor(1, 1, false); }
void MainWindow::on_actionMove_to_Lower_Left_triggered() { MoveSelectionToPageAnchor(-1, -1, false); }
void MainWindow::on_actionMove_to_Lower_Right_triggered() { MoveSelectionToPageAnchor(1, -1, false); }
void MainWindow::on_actionMove_to_Page_Center_triggered() { MoveSelectionToPageAnchor(0, 0, false); }
void MainWindow::on_actionMove_to_Left_triggered() { MoveSelectionToPageEdge(-1, 0, false); }
void MainWindow::on_actionMove_to_Right_triggered() { MoveSelectionToPageEdge(1, 0, false); }
void MainWindow::on_actionMove_to_Top_triggered() { MoveSelectionToPageEdge(0, 1, false); }
void MainWindow::on_actionMove_to_Bottom_triggered() { MoveSelectionToPageEdge(0, -1, false); }
void MainWindow::on_actionMove_Laser_to_Selection_Center_triggered() { MoveSelectionToPageAnchor(0, 0, true); }
void MainWindow::on_actionMove_Laser_to_Upper_Left_of_Selection_triggered() { MoveSelectionToPageAnchor(-1, 1, true); }
void MainWindow::on_actionMove_Laser_to_Upper_Right_of_Selection_triggered() { MoveSelectionToPageAnchor(1, 1, true); }
void MainWindow::on_actionMove_Laser_to_Lower_Left_of_Selection_triggered() { MoveSelectionToPageAnchor(-1, -1, true); }
void MainWindow::on_actionMove_Laser_to_Lower_Right_of_Selection_triggered() { MoveSelectionToPageAnchor(1, -1, true); }
void MainWindow::on_actionMove_Laser_to_Top_of_Selection_triggered() { MoveSelectionToPageEdge(0, 1, true); }
void MainWindow::on_actionMove_Laser_to_Bottom_of_Selection_triggered() { MoveSelectionToPageEdge(0, -1, true); }
void MainWindow::on_actionMove_Laser_to_Left_of_Selection_triggered() { MoveSelectionToPageEdge(-1, 0, true); }
void MainWindow::on_actionMove_Laser_to_Right_of_Selection_triggered() { MoveSelectionToPageEdge(1, 0, true); }

void MainWindow::on_actionMove_Selection_triggered()
{
    const Ui_MainWindow &f = *form;
    QMenu menu(this);
    // The popup shows the form's own actions, so an entry runs the same handler and has the same
    // enabled state as elsewhere in the window.
    menu.addActions({f.actionMove_to_Page_Center, f.actionMove_to_Upper_Left, f.actionMove_to_Upper_Right,
                     f.actionMove_to_Lower_Left, f.actionMove_to_Lower_Right, f.actionMove_to_Laser_Position,
                     f.actionMove_to_Left, f.actionMove_to_Right, f.actionMove_to_Top, f.actionMove_to_Bottom});
    menu.addSeparator();
    menu.addActions({f.actionMove_Laser_to_Selection_Center, f.actionMove_Laser_to_Upper_Left_of_Selection,
                     f.actionMove_Laser_to_Upper_Right_of_Selection,
                     f.actionMove_Laser_to_Lower_Left_of_Selection,
                     f.actionMove_Laser_to_Lower_Right_of_Selection, f.actionMove_Laser_to_Top_of_Selection,
                     f.actionMove_Laser_to_Bottom_of_Selection, f.actionMove_Laser_to_Left_of_Selection,
                     f.actionMove_Laser_to_Right_of_Selection});
    runPopup(menu);
}
