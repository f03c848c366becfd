// The form's menus and the entries of its menus and tool bars.
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {

// One row describes one menu for all three menu methods: createMenus builds it, retranslateMenus
// titles it, and fillMenus puts the top-level ones into the bar. Rows are read in order, so a
// parent's row must come before the rows of its sub-menus. A new top-level menu needs just a row,
// plus its entries; a new sub-menu also needs a menuAction line in fillMenus.
struct MenuDef
{
    // A pointer to member, not to a menu: the table is constant and holds no menu itself, and each
    // method binds the pointer to its own form with this->*.
    QMenu *Ui_MainWindow::*member;
    // Becomes the object name, and in the table it repeats the name of the member.
    const char *name;
    QMenu *Ui_MainWindow::*parent; // null: the menu bar
    // QT_TRANSLATE_NOOP yields the plain literal and only marks it for Qt's lupdate tool; the
    // lookup happens in retranslateMenus. The context "MainWindow" has to be the same in both
    // places. An ampersand marks the keyboard mnemonic, as in "&File" for F.
    const char *title;
    // A full resource path, unlike the bare file names that MakeButton takes for the docks. It is
    // null for the top-level menus.
    const char *icon; // sub-menus only
};

// Top-level menus in menu-bar order, then the sub-menus.
// clang-format off
const MenuDef kMenus[] = {
    {&Ui_MainWindow::menu_File, "menu_File", nullptr, QT_TRANSLATE_NOOP("MainWindow", "&File"), nullptr},
    {&Ui_MainWindow::menuEdit, "menuEdit", nullptr, QT_TRANSLATE_NOOP("MainWindow", "&Edit"), nullptr},
    {&Ui_MainWindow::menuTools, "menuTools", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Tools"), nullptr},
    {&Ui_MainWindow::menuAlignArrange, "menuAlignArrange", nullptr, QT_TRANSLATE_NOOP("MainWindow", "&Arrange"), nullptr},
    {&Ui_MainWindow::menuLaser_Tools, "menuLaser_Tools", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Laser Tools"), nullptr},
    {&Ui_MainWindow::menuWindow, "menuWindow", nullptr, QT_TRANSLATE_NOOP("MainWindow", "&Window"), nullptr},
    {&Ui_MainWindow::menuVantorex2, "menuVantorex2", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Vantorex"), nullptr},
    {&Ui_MainWindow::menuLanguage, "menuLanguage", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Language"), nullptr},
    {&Ui_MainWindow::menuiVorta, "menuiVorta", nullptr, QT_TRANSLATE_NOOP("MainWindow", "iVorta"), nullptr},
    {&Ui_MainWindow::menuProfiles, "menuProfiles", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Profiles"), nullptr},
    {&Ui_MainWindow::menuHelp, "menuHelp", nullptr, QT_TRANSLATE_NOOP("MainWindow", "&Help"), nullptr},
    {&Ui_MainWindow::menuFilePrefs, "menuFilePrefs", &Ui_MainWindow::menu_File, QT_TRANSLATE_NOOP("MainWindow", "Preferences"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuFileBundles, "menuFileBundles", &Ui_MainWindow::menu_File, QT_TRANSLATE_NOOP("MainWindow", "Bundles"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuImage_options, "menuImage_options", &Ui_MainWindow::menuEdit, QT_TRANSLATE_NOOP("MainWindow", "Image options"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuAlign, "menuAlign", &Ui_MainWindow::menuAlignArrange, QT_TRANSLATE_NOOP("MainWindow", "Align"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuDistribute, "menuDistribute", &Ui_MainWindow::menuAlignArrange, QT_TRANSLATE_NOOP("MainWindow", "Distribute"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuMove_Selected_Objects, "menuMove_Selected_Objects", &Ui_MainWindow::menuAlignArrange, QT_TRANSLATE_NOOP("MainWindow", "Move Selected Objects"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuMove_Laser_to_Selection, "menuMove_Laser_to_Selection", &Ui_MainWindow::menuAlignArrange, QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Selection"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuDock, "menuDock", &Ui_MainWindow::menuAlignArrange, QT_TRANSLATE_NOOP("MainWindow", "Dock"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuSetup, "menuSetup", &Ui_MainWindow::menuVantorex2, QT_TRANSLATE_NOOP("MainWindow", "Vantorex Setup"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuMaintenance, "menuMaintenance", &Ui_MainWindow::menuVantorex2, QT_TRANSLATE_NOOP("MainWindow", "Maintenance"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuUpdate, "menuUpdate", &Ui_MainWindow::menuVantorex2, QT_TRANSLATE_NOOP("MainWindow", "Update"), ":/res/icons/blank.png"},
    {&Ui_MainWindow::menuPrint_and_Cut, "menuPrint_and_Cut", &Ui_MainWindow::menuLaser_Tools, QT_TRANSLATE_NOOP("MainWindow", "Print and Cut"), ":/res/icons/print_and_cut.png"},
    {&Ui_MainWindow::menuCalibrate_Galvo_Lens, "menuCalibrate_Galvo_Lens", &Ui_MainWindow::menuLaser_Tools, QT_TRANSLATE_NOOP("MainWindow", "Calibrate Galvo Lens"), ":/res/icons/blank.png"},
};
// clang-format on

} // namespace

// Makes the 11 top-level menus and 13 sub-menus of the table and stores them in the form. They
// have neither titles nor entries afterwards: retranslateMenus and fillMenus add those. The menu
// bar must exist first, as it becomes the parent of the top-level menus.
void Ui_MainWindow::createMenus()
{
    for (const MenuDef &d : kMenus) {
        // Reads the parent's member, which an earlier pass of this loop has set. For menuFilePrefs
        // that is menu_File, the first row. If a sub-menu came before its parent, this would read
        // a pointer that isn't set yet.
        QWidget *parent = d.parent ? static_cast<QWidget *>(this->*d.parent) : menuBar;
        // The parent owns the menu and deletes it, but being a child doesn't make it appear there.
        // It shows up only once fillMenus adds its menuAction.
        auto *menu = new QMenu(parent);
        menu->setObjectName(QLatin1String(d.name));
        if (d.icon)
            menu->setIcon(QIcon(QLatin1String(d.icon)));
        // Member access with a dot binds tighter than ->*, so d.member is taken first and the
        // result is the form's own pointer, which receives the new menu.
        this->*d.member = menu;
    }
}

// Can run again after a language change. A menu's title is also the text of its menuAction, so
// entries already placed in the bar or in a parent menu change with it.
void Ui_MainWindow::retranslateMenus()
{
    for (const MenuDef &d : kMenus)
        (this->*d.member)->setTitle(QCoreApplication::translate("MainWindow", d.title));
}

// Decides the order in which the user sees menus and entries. The menus from createMenus and all
// the actions named here must exist before the call. addAction doesn't take ownership, so one
// action may sit in several menus and tool bars and keeps one enabled, checked and visible state
// for all of them. It is meant to run once: each addSeparator creates a new separator, so a second
// run would add them again.
void Ui_MainWindow::fillMenus()
{
    // Only rows without a parent go into the bar, from left to right in table order, so moving a
    // row moves the menu. Sub-menus are skipped here and added by hand below, where their place
    // among the other entries can be chosen. menuLanguage gets its place in the bar but no entries
    // in this method.
    for (const MenuDef &d : kMenus)
        if (!d.parent)
            menuBar->addAction((this->*d.member)->menuAction());
    menu_File->addAction(action_New);
    menu_File->addSeparator();
    menu_File->addAction(actionNew_Window);
    menu_File->addAction(action_Open);
    menu_File->addAction(actionImport);
    menu_File->addAction(action_ShowNotes);
    menu_File->addSeparator();
    menu_File->addAction(action_Save);
    menu_File->addAction(actionSave_As);
    menu_File->addAction(actionSave_cut_file);
    menu_File->addAction(actionExport);
    menu_File->addSeparator();
    // A sub-menu enters its parent through menuAction, the action that stands for the whole menu.
    // Disabling or hiding that action affects the entire sub-menu.
    menu_File->addAction(menuFilePrefs->menuAction());
    menu_File->addAction(menuFileBundles->menuAction());
    menu_File->addSeparator();
    menu_File->addAction(actionPrint);
    menu_File->addAction(actionPrint_Color);
    menu_File->addSeparator();
    menu_File->addAction(actionSave_Processed_Bitmap);
    menu_File->addAction(actionSave_Background_Capture);
    menu_File->addSeparator();
    menu_File->addAction(actionExit);
    menuFilePrefs->addAction(actionImport_Prefs);
    menuFilePrefs->addAction(actionExport_Prefs);
    menuFilePrefs->addSeparator();
    menuFilePrefs->addAction(actionOpen_prefs_folder);
    menuFilePrefs->addAction(actionLoad_Prefs_Backup);
    menuFilePrefs->addSeparator();
    menuFilePrefs->addAction(actionEdit_Hotkeys);
    // Filling a sub-menu after its parent has received it is fine, because the parent holds the
    // menu's action and not a copy of its entries.
    menuFileBundles->addAction(actionImport_Bundle);
    menuFileBundles->addAction(actionExport_Bundle);
    menuFileBundles->addAction(actionExport_Vendor_Bundle);
    menuEdit->addAction(actionUndo);
    menuEdit->addAction(actionRedo);
    menuEdit->addSeparator();
    menuEdit->addAction(actionSelect_All);
    menuEdit->addAction(actionInvert_Selection);
    // This is the clipboard command beside Copy and Paste. The numbered actionCut_0 to
    // actionCut_29 on the cut palette are separate actions.
    menuEdit->addAction(actionCut);
    menuEdit->addAction(actionCopy);
    menuEdit->addAction(actionDuplicate);
    menuEdit->addAction(actionPaste);
    menuEdit->addAction(actionPaste_in_place);
    menuEdit->addAction(actionDelete);
    menuEdit->addSeparator();
    menuEdit->addAction(actionConvert_to_Path);
    menuEdit->addAction(actionConvert_to_Bitmap);
    menuEdit->addAction(actionClose_Path);
    menuEdit->addAction(actionClose_selected_shapes_with_tolerance);
    menuEdit->addAction(actionAuto_Join_selected_shapes);
    menuEdit->addAction(actionOptimize_selected_shapes);
    menuEdit->addAction(actionDelete_Duplicate_Shapes);
    menuEdit->addAction(actionDelete_Overlapping_Lines);
    menuEdit->addSeparator();
    menuEdit->addAction(actionSelect_open_vectors);
    menuEdit->addAction(actionSelect_open_shapes_set_to_scan);
    menuEdit->addAction(actionSelect_layer_vectors);
    menuEdit->addAction(actionSelect_Contained_Shapes);
    menuEdit->addAction(actionSelect_shapes_smaller_than_selected);
    menuEdit->addSeparator();
    menuEdit->addAction(menuImage_options->menuAction());
    menuEdit->addSeparator();
    // The tool bar uses another action, actionSettingsTool, for its settings button, so a change
    // to the state or text of this one doesn't reach that button. The device settings entry below
    // is shared by both places.
    menuEdit->addAction(actionSettingsMenu);
    menuEdit->addAction(actionDevice_Settings);
    menuEdit->addAction(actionMachine_Settings);
    menuEdit->addAction(actionGet_Controller_Info);
    menuImage_options->addAction(actionRefresh_Image);
    menuImage_options->addAction(actionReplace_Image);
    menuImage_options->addAction(actionReplace_Image_To_Fit);
    menuAlignArrange->addAction(actionGroup);
    menuAlignArrange->addAction(actionUngroup);
    menuAlignArrange->addAction(actionAuto_Group);
    menuAlignArrange->addSeparator();
    menuAlignArrange->addAction(actionFlip_Horizontal);
    menuAlignArrange->addAction(actionFlip_Vertical);
    menuAlignArrange->addAction(actionMirror_Across_Line);
    menuAlignArrange->addAction(actionRotate_90_Clockwise);
    menuAlignArrange->addAction(actionRotate_90_Counter_Clockwise);
    menuAlignArrange->addAction(actionTwo_Point_Rotate_Scale);
    menuAlignArrange->addSeparator();
    // Alignment, distribution, docking and the two move menus are sub-menus of this one; their
    // entries follow further down, after the remaining direct entries.
    menuAlignArrange->addAction(menuAlign->menuAction());
    menuAlignArrange->addAction(menuDistribute->menuAction());
    menuAlignArrange->addSeparator();
    menuAlignArrange->addAction(actionNest_Selected);
    menuAlignArrange->addAction(menuDock->menuAction());
    menuAlignArrange->addAction(menuMove_Selected_Objects->menuAction());
    menuAlignArrange->addAction(menuMove_Laser_to_Selection->menuAction());
    menuAlignArrange->addSeparator();
    menuAlignArrange->addAction(actionGrid_Array);
    menuAlignArrange->addAction(actionCircularArray);
    menuAlignArrange->addAction(actionCopy_Along_Path);
    menuAlignArrange->addSeparator();
    menuAlignArrange->addAction(actionRubber_band_outline_from_selection);
    menuAlignArrange->addAction(actionBreak_apart);
    menuAlignArrange->addSeparator();
    // The four draw-order entries and the two lock entries form one group, as no separator stands
    // between them.
    menuAlignArrange->addAction(actionPush_forward_in_draw_order);
    menuAlignArrange->addAction(actionPush_backward_in_draw_order);
    menuAlignArrange->addAction(actionPush_to_front);
    menuAlignArrange->addAction(actionPush_to_back);
    menuAlignArrange->addAction(actionLock_Selected_Shapes);
    menuAlignArrange->addAction(actionUnlock_Selected_Shapes);
    // These seven actions also appear in tbArrangeLong, in another order. tbArrangement takes only
    // actionAlign_Centers from here and uses separate actions for its other two alignment buttons.
    menuAlign->addAction(actionAlign_Centers);
    menuAlign->addAction(actionAlign_Left);
    menuAlign->addAction(actionAlign_Right);
    menuAlign->addAction(actionAlign_Top);
    menuAlign->addAction(actionAlign_Bottom);
    menuAlign->addAction(actionAlign_Horizontal_Centers);
    menuAlign->addAction(actionAlign_Vertical_Centers);
    menuDistribute->addAction(actionDistribute_Horizontal_Spaced);
    menuDistribute->addAction(actionDistribute_Horizontal_Centered);
    menuDistribute->addAction(actionDistribute_Vertical_Spaced);
    menuDistribute->addAction(actionDistribute_Vertical_Centered);
    menuDistribute->addSeparator();
    // The two "together" moves are set apart from the four distribute entries, and unlike those
    // they are on neither of the arrange tool bars.
    menuDistribute->addAction(actionMove_H_Together);
    menuDistribute->addAction(actionMove_V_Together);
    // The first six entries are also on tbArrangeLong, where the four corners come first. The four
    // edge entries at the end are in the menu only.
    menuMove_Selected_Objects->addAction(actionMove_to_Laser_Position);
    menuMove_Selected_Objects->addAction(actionMove_to_Page_Center);
    menuMove_Selected_Objects->addAction(actionMove_to_Upper_Left);
    menuMove_Selected_Objects->addAction(actionMove_to_Upper_Right);
    menuMove_Selected_Objects->addAction(actionMove_to_Lower_Left);
    menuMove_Selected_Objects->addAction(actionMove_to_Lower_Right);
    menuMove_Selected_Objects->addAction(actionMove_to_Left);
    menuMove_Selected_Objects->addAction(actionMove_to_Right);
    menuMove_Selected_Objects->addAction(actionMove_to_Top);
    menuMove_Selected_Objects->addAction(actionMove_to_Bottom);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Selection_Center);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Upper_Left_of_Selection);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Upper_Right_of_Selection);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Lower_Left_of_Selection);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Lower_Right_of_Selection);
    // Here the edges run top, bottom, left, right, while the menu for moving objects lists left,
    // right, top, bottom. The two lists therefore can't be matched by position.
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Top_of_Selection);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Bottom_of_Selection);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Left_of_Selection);
    menuMove_Laser_to_Selection->addAction(actionMove_Laser_to_Right_of_Selection);
    menuMove_Laser_to_Selection->addSeparator();
    // The jog entries form a group of their own below the nine entries that move the laser to a
    // point of the selection.
    menuMove_Laser_to_Selection->addAction(actionJog_Laser_Left);
    menuMove_Laser_to_Selection->addAction(actionJog_Laser_Right);
    menuMove_Laser_to_Selection->addAction(actionJog_Laser_Down);
    menuMove_Laser_to_Selection->addAction(actionJog_Laser_Up);
    // The same four actions fill tbDocking in the same order.
    menuDock->addAction(actionDock_Left);
    menuDock->addAction(actionDock_Right);
    menuDock->addAction(actionDock_Up);
    menuDock->addAction(actionDock_Down);
    // The first ten entries, down to actionMeasure, are the same actions in the same order as on
    // tbTools. The two lists are written out separately, so a tool meant for both has to be added
    // in both.
    menuTools->addAction(actionSelect);
    menuTools->addAction(actionDraw_Lines);
    menuTools->addAction(actionRectangle);
    menuTools->addAction(actionEllipse);
    menuTools->addAction(actionPolygon);
    menuTools->addAction(actionEditNodes);
    menuTools->addAction(actionAddTabs);
    menuTools->addAction(actionEditText);
    menuTools->addAction(actionPosition_Laser);
    menuTools->addAction(actionMeasure);
    menuTools->addAction(actionCreate_QrCode);
    menuTools->addAction(actionPathTree_Debug);
    // This action and the four after it are shared with tbBoolTools; actionBoolean_Tools is in the
    // menu only.
    menuTools->addAction(actionOffset);
    menuTools->addAction(actionWeld_Shapes);
    menuTools->addAction(actionUnion);
    menuTools->addAction(actionSubtract);
    menuTools->addAction(actionIntersection);
    menuTools->addAction(actionBoolean_Tools);
    menuTools->addSeparator();
    menuTools->addAction(actionCut_Shapes);
    menuTools->addAction(actionAdjust_Image);
    menuTools->addAction(actionTrace_Image);
    menuTools->addAction(actionApply_Path_to_Text);
    menuTools->addAction(actionApply_Crop_Path_to_Image);
    menuTools->addAction(actionResize_Slots);
    menuTools->addAction(actionWarp_Selection);
    menuTools->addAction(actionDeform_Selection);
    menuTools->addAction(actionShape_Maker);
    menuHelp->addAction(actionAbout_KerfXpert);
    menuHelp->addAction(actionContact_HulmLaser_Support);
    menuHelp->addAction(actionContact_QuarnelLaser_Support);
    menuHelp->addAction(actionSupport_Forum);
    menuHelp->addAction(actionHelp_and_Notes);
    menuHelp->addAction(actionOnline_Documentation);
    menuHelp->addAction(actionPDF_Documentation_Link);
    menuHelp->addAction(actionVisit_the_Fenwold_Labs_Help_Center);
    menuHelp->addAction(actionVisit_the_Fenwold_Labs_Community);
    menuHelp->addAction(actionOnline_Video_Tutorials);
    menuHelp->addAction(actionCorelDraw_macro_setup_help);
    menuHelp->addSeparator();
    menuHelp->addAction(actionGenerate_Support_Data);
    menuHelp->addAction(actionCamera_Chooser);
    menuHelp->addSeparator();
    menuHelp->addAction(actionCheck_for_Updates);
    menuHelp->addSeparator();
    // The diagnostic entries are added without any condition. Hiding one is a matter of its own
    // visible flag, and a hidden action leaves no gap in the menu, so the list need not be
    // rebuilt.
    menuHelp->addAction(actionEnable_Debug_Log);
    menuHelp->addAction(actionDebug_Drawing);
    menuHelp->addAction(actionDebug_BezierPoints);
    menuHelp->addAction(actionDebug_BoundingBox);
    menuHelp->addAction(actionDebug_ClosingPrim);
    menuHelp->addAction(actionConvert_to_cut);
    menuHelp->addAction(actionTest_QNumEntry);
    menuHelp->addAction(actionInspect_Project_Shapes);
    menuHelp->addAction(actionLens_Correction_Test);
    // Alone above a separator, which keeps the layout reset apart from the zoom and view entries
    // used more freely.
    menuWindow->addAction(actionReset_to_Default_Layout);
    menuWindow->addSeparator();
    // Preview, the three zoom actions and actionFrame_Selection are shared with tbMain, so
    // enabling or disabling one changes both places at once.
    menuWindow->addAction(actionPreview);
    menuWindow->addAction(actionZoom_to_Page);
    menuWindow->addAction(actionZoom_In);
    menuWindow->addAction(actionZoom_Out);
    menuWindow->addAction(actionFrame_Selection);
    menuWindow->addSeparator();
    menuWindow->addAction(actionView_Style);
    menuWindow->addAction(actionView_Wireframe_Coarse);
    menuWindow->addAction(actionView_Wireframe_Smooth);
    menuWindow->addAction(actionView_Filled_Coarse);
    menuWindow->addAction(actionView_Filled_Smooth);
    menuWindow->addAction(actionToggle_Wireframe_Filled);
    // By default QMenu doesn't draw a separator that comes last, so this one shows only when
    // something is appended after it. Such entries then form their own group at the bottom.
    menuWindow->addSeparator();
    // All three sub-menus come first, then two direct links to help pages. The sub-menus are
    // filled right below.
    menuVantorex2->addAction(menuSetup->menuAction());
    menuVantorex2->addAction(menuMaintenance->menuAction());
    menuVantorex2->addAction(menuUpdate->menuAction());
    menuVantorex2->addAction(actionFenwold_Labs_Help_Center);
    menuVantorex2->addAction(actionFenwoldCommunity);
    menuSetup->addAction(actionCalibrate_Your_Vantorex2);
    menuSetup->addAction(actionEdit_Calibration_Value);
    // The two camera calibration entries are the same actions as in menuLaser_Tools further down,
    // so their slots and state are shared.
    menuSetup->addAction(actionCalibrate_Camera);
    menuSetup->addAction(actionCalibrate_Camera_Alignment);
    menuSetup->addAction(actionFind_Wifi_Device);
    menuMaintenance->addAction(actionClean_Your_Vantorex2_Lens);
    // A separate action from the one above despite the near-identical name, so each has its own
    // text and slot.
    menuMaintenance->addAction(actionClean_Your_Vantorex2_Lens_2);
    menuUpdate->addAction(actionUpload_new_Firmware);
    menuUpdate->addAction(actionScan_for_WIFI_Vantorex_2_devices);
    menuiVorta->addAction(actionIVorta_Device_Information);
    menuiVorta->addAction(actionIVorta_Help_Center);
    // The sub-menu stands first in its parent, while menuCalibrate_Galvo_Lens closes the list.
    // Their positions come from these lines, not from the order of the table.
    menuLaser_Tools->addAction(menuPrint_and_Cut->menuAction());
    menuLaser_Tools->addSeparator();
    menuLaser_Tools->addAction(actionCalibrate_Camera);
    menuLaser_Tools->addAction(actionCalibrate_Camera_Alignment);
    menuLaser_Tools->addSeparator();
    menuLaser_Tools->addAction(actionRotary_Setup);
    menuLaser_Tools->addAction(actionFeeder_Setup);
    menuLaser_Tools->addAction(actionCylinderProject);
    menuLaser_Tools->addAction(actionRepeat_Marking);
    menuLaser_Tools->addSeparator();
    menuLaser_Tools->addAction(actionFocus_Test);
    menuLaser_Tools->addAction(actionInterval_Test);
    menuLaser_Tools->addAction(actionMaterial_Test_Galvo);
    menuLaser_Tools->addAction(actionCenter_Finder);
    menuLaser_Tools->addAction(actionTaper_Warp);
    menuLaser_Tools->addAction(menuCalibrate_Galvo_Lens->menuAction());
    // The wizard leads; after it come the two target positions and then the two ways of aligning
    // to them, with and without scaling. The reset stands behind a separator, away from those
    // steps.
    menuPrint_and_Cut->addAction(actionPnCWizard);
    menuPrint_and_Cut->addAction(actionSet_First_Target_Position);
    menuPrint_and_Cut->addAction(actionSet_Second_Target_Position);
    menuPrint_and_Cut->addAction(actionAlign_Output_to_Targets);
    menuPrint_and_Cut->addAction(actionAlign_Output_to_Targets_no_scaling);
    menuPrint_and_Cut->addSeparator();
    menuPrint_and_Cut->addAction(actionReset_Print_Cut);
    // The sub-menu has a single entry so far as this method fills it; more can be added here
    // without touching its parent.
    menuCalibrate_Galvo_Lens->addAction(action9_Point_Correction);
    menuProfiles->addAction(actionProfile_Manager);
}

// Fills the tool bars, which must already exist along with the actions. Most buttons are the very
// actions used in fillMenus, so a click on either runs the same slots, and icon, tool tip and
// state come from the action. As with the menus, a second run would add the separators again.
void Ui_MainWindow::fillToolBars()
{
    tbMain->addAction(action_New);
    tbMain->addAction(action_Open);
    tbMain->addAction(action_Save);
    tbMain->addAction(actionImport);
    tbMain->addSeparator();
    tbMain->addAction(actionUndo);
    tbMain->addAction(actionRedo);
    tbMain->addSeparator();
    tbMain->addAction(actionCut);
    tbMain->addAction(actionCopy);
    tbMain->addAction(actionPaste);
    tbMain->addAction(actionDelete);
    tbMain->addSeparator();
    // This action and actionCapture_Camera_Image further down are on the tool bar only; fillMenus
    // gives them no menu entry.
    tbMain->addAction(actionPan_Drag_View);
    tbMain->addAction(actionZoom_to_Page);
    tbMain->addAction(actionZoom_In);
    tbMain->addAction(actionZoom_Out);
    tbMain->addAction(actionFrame_Selection);
    tbMain->addAction(actionCapture_Camera_Image);
    tbMain->addSeparator();
    tbMain->addAction(actionPreview);
    tbMain->addSeparator();
    tbMain->addAction(actionSettingsTool);
    tbMain->addAction(actionDevice_Settings);
    // tbArrangement and tbArrangeLong start with the same five actions in the same order: group,
    // ungroup, both flips and the mirror. They differ after that, and the short bar isn't simply a
    // part of the long one.
    tbArrangement->addAction(actionGroup);
    tbArrangement->addAction(actionUngroup);
    tbArrangement->addSeparator();
    tbArrangement->addAction(actionFlip_Vertical);
    tbArrangement->addAction(actionFlip_Horizontal);
    tbArrangement->addAction(actionMirror_Across_Line);
    tbArrangement->addSeparator();
    tbArrangement->addAction(actionAlign_Centers);
    // Together with actionAlign_Horizontally and the two distribute actions below, this is on the
    // short bar only. The menus and the long bar use the finer-grained actions, such as
    // actionAlign_Left or actionDistribute_Vertical_Spaced.
    tbArrangement->addAction(actionAlign_Vertically);
    tbArrangement->addAction(actionAlign_Horizontally);
    tbArrangement->addSeparator();
    tbArrangement->addAction(actionDistribute_Vertically);
    tbArrangement->addAction(actionDistribute_Horizontally);
    tbArrangement->addSeparator();
    // The two size actions are on both arrange bars but in no menu, so the tool bars are where
    // fillMenus and this method offer them.
    tbArrangement->addAction(actionMake_same_width);
    tbArrangement->addAction(actionMake_same_height);
    tbArrangement->addAction(actionMove_Selection);
    tbArrangeLong->addAction(actionGroup);
    tbArrangeLong->addAction(actionUngroup);
    tbArrangeLong->addSeparator();
    tbArrangeLong->addAction(actionFlip_Vertical);
    tbArrangeLong->addAction(actionFlip_Horizontal);
    tbArrangeLong->addAction(actionMirror_Across_Line);
    tbArrangeLong->addSeparator();
    tbArrangeLong->addAction(actionAlign_Centers);
    // Centre lies between the sides: left, vertical centres, right here, and top, horizontal
    // centres, bottom in the next group. The menu lists the same actions with both centre entries
    // last.
    tbArrangeLong->addAction(actionAlign_Left);
    tbArrangeLong->addAction(actionAlign_Vertical_Centers);
    tbArrangeLong->addAction(actionAlign_Right);
    tbArrangeLong->addSeparator();
    tbArrangeLong->addAction(actionAlign_Top);
    tbArrangeLong->addAction(actionAlign_Horizontal_Centers);
    tbArrangeLong->addAction(actionAlign_Bottom);
    tbArrangeLong->addSeparator();
    tbArrangeLong->addAction(actionMake_same_width);
    tbArrangeLong->addAction(actionMake_same_height);
    tbArrangeLong->addSeparator();
    tbArrangeLong->addAction(actionDistribute_Vertical_Centered);
    tbArrangeLong->addAction(actionDistribute_Vertical_Spaced);
    tbArrangeLong->addAction(actionDistribute_Horizontal_Centered);
    tbArrangeLong->addAction(actionDistribute_Horizontal_Spaced);
    tbArrangeLong->addSeparator();
    // Corners first, then page centre and laser position, taken from menuMove_Selected_Objects.
    tbArrangeLong->addAction(actionMove_to_Upper_Left);
    tbArrangeLong->addAction(actionMove_to_Upper_Right);
    tbArrangeLong->addAction(actionMove_to_Lower_Left);
    tbArrangeLong->addAction(actionMove_to_Lower_Right);
    tbArrangeLong->addAction(actionMove_to_Page_Center);
    tbArrangeLong->addAction(actionMove_to_Laser_Position);
    // Thirty palette entries, numbered 0 to 29, are added in ascending order, so the position on
    // the bar equals the number. The actions are separate members and not an array, which is why
    // they are listed by name; a further one has to be added to this list.
    for (QAction *a : {actionCut_0, actionCut_1, actionCut_2, actionCut_3, actionCut_4, actionCut_5, actionCut_6, actionCut_7, actionCut_8, actionCut_9, actionCut_10, actionCut_11, actionCut_12, actionCut_13, actionCut_14, actionCut_15, actionCut_16, actionCut_17, actionCut_18, actionCut_19, actionCut_20, actionCut_21, actionCut_22, actionCut_23, actionCut_24, actionCut_25, actionCut_26, actionCut_27, actionCut_28, actionCut_29})
        tbCutPalette->addAction(a);
    tbCutPalette->addSeparator();
    // The two tool entries are numbered from 1, not 0, and stand behind a separator after the
    // thirty cut entries.
    tbCutPalette->addAction(actionToolCut_1);
    tbCutPalette->addAction(actionToolCut_2);
    // The only action this method gives to tbNumericEdits.
    tbNumericEdits->addAction(actionLock_Aspect);
    tbBoolTools->addAction(actionOffset);
    tbBoolTools->addSeparator();
    tbBoolTools->addAction(actionWeld_Shapes);
    tbBoolTools->addAction(actionUnion);
    tbBoolTools->addAction(actionSubtract);
    tbBoolTools->addAction(actionIntersection);
    tbBoolTools->addSeparator();
    // The two array actions come from menuAlignArrange, whereas the shape operations before them
    // come from menuTools.
    tbBoolTools->addAction(actionGrid_Array);
    tbBoolTools->addAction(actionCircularArray);
    tbBoolTools->addSeparator();
    // This action and actionRound_Corners are on this bar only and have no menu entry in
    // fillMenus.
    tbBoolTools->addAction(actionStart_Points);
    tbBoolTools->addAction(actionRound_Corners);
    tbTools->addAction(actionSelect);
    tbTools->addAction(actionDraw_Lines);
    tbTools->addAction(actionRectangle);
    tbTools->addAction(actionEllipse);
    tbTools->addAction(actionPolygon);
    tbTools->addAction(actionEditNodes);
    tbTools->addAction(actionAddTabs);
    tbTools->addAction(actionEditText);
    tbTools->addAction(actionPosition_Laser);
    tbTools->addAction(actionMeasure);
    tbModes->addAction(actionRotary_Setup);
    // A plain action, not the sub-menu of a similar name: menuPrint_and_Cut opens a list of steps,
    // while this button triggers a single action. The rotary and cylinder buttons beside it are
    // shared with menuLaser_Tools.
    tbModes->addAction(actionPrint_and_Cut);
    tbModes->addAction(actionCylinderProject);
    tbDocking->addAction(actionDock_Left);
    tbDocking->addAction(actionDock_Right);
    tbDocking->addAction(actionDock_Up);
    tbDocking->addAction(actionDock_Down);
}
