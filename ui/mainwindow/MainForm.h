#pragma once

#include <QtGlobal>

class EditWindow;
class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class QWidget;

// The main window's form: one member per object, each named after the object. The
// actions are children of the window; the record owns nothing.
class Ui_MainWindow
{
public:
    // Builds actions, canvas, menus, tool bars and docks, runs retranslateUi and connects
    // the window's on_<object>_<signal> slots by name.
    void setupUi(QMainWindow *window);
    // Window title, texts and shortcuts of every action, menu titles.
    void retranslateUi(QMainWindow *window);

    QAction *action_New = nullptr;
    QAction *action_Open = nullptr;
    QAction *action_Save = nullptr;
    QAction *actionSave_As = nullptr;
    QAction *actionImport = nullptr;
    QAction *actionExport = nullptr;
    QAction *actionExit = nullptr;
    QAction *actionUndo = nullptr;
    QAction *actionRedo = nullptr;
    QAction *actionCut = nullptr;
    QAction *actionCopy = nullptr;
    QAction *actionPaste = nullptr;
    QAction *actionPaste_in_place = nullptr;
    QAction *actionDelete = nullptr;
    QAction *actionDuplicate = nullptr;
    QAction *actionSelect_All = nullptr;
    QAction *actionInvert_Selection = nullptr;
    QAction *actionGroup = nullptr;
    QAction *actionUngroup = nullptr;
    QAction *actionZoom_In = nullptr;
    QAction *actionZoom_Out = nullptr;
    QAction *actionZoom_to_Page = nullptr;
    QAction *actionFrame_Selection = nullptr;
    QAction *action_ShowNotes = nullptr;
    QAction *actionLock_Aspect = nullptr; // made with the numeric edit bar
    // Made with the arranging commands.
    QAction *actionDock_Left = nullptr;
    QAction *actionDock_Right = nullptr;
    QAction *actionDock_Up = nullptr;
    QAction *actionDock_Down = nullptr;
    QAction *actionAuto_Join_selected_shapes = nullptr;
    QAction *actionRubber_band_outline_from_selection = nullptr;
    // Tools, checkable.
    QAction *actionSelect = nullptr;
    QAction *actionDraw_Lines = nullptr;
    QAction *actionRectangle = nullptr;
    QAction *actionEllipse = nullptr;
    QAction *actionPolygon = nullptr;
    QAction *actionEditText = nullptr;
    QAction *actionPosition_Laser = nullptr;
    QAction *actionRound_Corners = nullptr;
    QAction *actionPan_Drag_View = nullptr;
    QAction *actionEditNodes = nullptr;
    QAction *actionStart_Points = nullptr;
    QAction *actionAddTabs = nullptr;
    QAction *actionMeasure = nullptr;

    QWidget *centralWidget = nullptr;
    EditWindow *ewEdit = nullptr;
    QMenuBar *menuBar = nullptr;
    QMenu *menu_File = nullptr;
    QMenu *menu_Edit = nullptr;
    QMenu *menuTools = nullptr;
    QMenu *menuView = nullptr;
    QMenu *menuWindow = nullptr;
    QToolBar *tbMain = nullptr;
    QToolBar *tbTools = nullptr;
    QToolBar *tbNumericEdits = nullptr;
    QToolBar *tbDocking = nullptr;
    QDockWidget *dwCuts = nullptr;
    QDockWidget *dwLaser = nullptr;
    QStatusBar *statusBar = nullptr;
};

// Tool action of a tool mode (null for modes without one), and the mode of a tool action
// (0 for none).
QAction *ToolActionForMode(const Ui_MainWindow &form, int mode);
int ToolModeOfAction(const Ui_MainWindow &form, const QAction *action);
