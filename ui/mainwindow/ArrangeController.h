#pragma once

#include "ui/canvas/EditWindowHost.h"
#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArrange.h"
#include "ui/mainwindow/context/WindowAutoSave.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowMachine.h"
#include "ui/mainwindow/context/WindowStatus.h"

#include <QCoreApplication>
#include <QList>

#include <functional>

class EditWindow;
class QAction;
class QDialog;
class QMenu;

// Arranging the selection (align, distribute, same size, move together, flip, mirror,
// rotate, draw order, break apart, docking, joining, the rubber-band outline and the align
// tools helper), and placing the selection on the page or at the laser head.
class ArrangeController : public WindowController, public WindowArrange
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowStatus &statusCtx;
    WindowAutoSave &autoSaveCtx;
    WindowMachine &machineCtx;

public:
    using SelectionAction = EditWindowHost::SelectionAction;

    ArrangeController(WindowFrame &frame, WindowDocument &document, WindowStatus &status,
                      WindowAutoSave &autoSave, WindowMachine &machine)
        : WindowController(frame), docCtx(document), statusCtx(status), autoSaveCtx(autoSave),
          machineCtx(machine)
    {
    }

    // Connects the arranging actions.
    void Connect();

    // Docks the selection: 0 left, 1 right, 2 up, 3 down (swapped for mirrored output).
    bool DockSelection(int action);
    // Turns the unlocked selected shapes about the selection's centre (radians, positive
    // clockwise on an unmirrored view), as one undo step.
    void RotateSelection(float radians);
    // The canvas's selection tool turns the selection (degrees).
    void RotateSelection(EditWindow &canvas, float degrees) override;
    // The canvas's selection tool asks for an arranging command.
    void RunSelectionAction(EditWindow &canvas, SelectionAction action) override;
    // hx, vy: -1 minimum side, 0 centre, +1 maximum side. With laser set, or Ctrl held, the
    // head goes to that point of the selection instead of the shapes to the page's.
    void MoveSelectionToPageAnchor(float hx, float vy, bool laser);
    void MoveSelectionToPageEdge(float hx, float vy, bool laser);
    // The align command of an align tools helper code (1 left ... 7 horizontal centres).
    void AlignByCode(int code);

    void on_actionAuto_Join_selected_shapes_triggered();
    void on_actionRubber_band_outline_from_selection_triggered();
    void on_actionAlign_Left_triggered();
    void on_actionAlign_Right_triggered();
    void on_actionAlign_Vertical_Centers_triggered();
    void on_actionAlign_Top_triggered();
    void on_actionAlign_Bottom_triggered();
    void on_actionAlign_Horizontal_Centers_triggered();
    void on_actionAlign_Centers_triggered();
    void on_actionDistribute_Horizontal_Centered_triggered();
    void on_actionDistribute_Horizontal_Spaced_triggered();
    void on_actionDistribute_Vertical_Centered_triggered();
    void on_actionDistribute_Vertical_Spaced_triggered();
    void on_actionMake_same_width_triggered();
    void on_actionMake_same_height_triggered();
    void on_actionMove_H_Together_triggered();
    void on_actionMove_V_Together_triggered();
    void on_actionAlign_Horizontally_triggered();
    void on_actionAlign_Vertically_triggered();
    void on_actionDistribute_Horizontally_triggered();
    void on_actionDistribute_Vertically_triggered();
    void on_actionFlip_Horizontal_triggered();
    void on_actionFlip_Vertical_triggered();
    void on_actionMirror_Across_Line_triggered();
    void on_actionRotate_90_Clockwise_triggered();
    void on_actionRotate_90_Counter_Clockwise_triggered();
    void on_actionPush_forward_in_draw_order_triggered();
    void on_actionPush_backward_in_draw_order_triggered();
    void on_actionPush_to_front_triggered();
    void on_actionPush_to_back_triggered();
    void on_actionBreak_apart_triggered();
    void on_actionMove_to_Laser_Position_triggered();
    void on_actionMove_to_Upper_Left_triggered();
    void on_actionMove_to_Upper_Right_triggered();
    void on_actionMove_to_Lower_Left_triggered();
    void on_actionMove_to_Lower_Right_triggered();
    void on_actionMove_to_Page_Center_triggered();
    void on_actionMove_to_Left_triggered();
    void on_actionMove_to_Right_triggered();
    void on_actionMove_to_Top_triggered();
    void on_actionMove_to_Bottom_triggered();
    void on_actionMove_Laser_to_Selection_Center_triggered();
    void on_actionMove_Laser_to_Upper_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Upper_Right_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Right_of_Selection_triggered();
    void on_actionMove_Laser_to_Top_of_Selection_triggered();
    void on_actionMove_Laser_to_Bottom_of_Selection_triggered();
    void on_actionMove_Laser_to_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Right_of_Selection_triggered();
    void on_actionMove_Selection_triggered();
    void on_actionAlignment_Tools_triggered();

    // Runs a pop-up menu of the window at the cursor (replaceable, so that tests pick).
    std::function<void(QMenu &menu)> runPopup;
    // Runs the modal align tools helper (tests replace it); unset: exec.
    std::function<int(QDialog &)> runAlignDialog;

private:
    void RunPopup(const QList<QAction *> &actions);
    // Flips the unlocked selected shapes about the selection's centre, as one undo step.
    void FlipSelection(bool horizontal);
};
