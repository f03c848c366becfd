// The form's actions: one row per action, in the form's order.
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMainWindow>

namespace {

// The values are separate bits, so a row can combine them with |. Lock Aspect uses
// Checkable|Checked, which is 1 | 2 = 3, and createActions then finds both bits with its & tests.
// A new flag needs the next free bit, 32, and a matching test in createActions; without that test
// it would be stored in the row and have no effect.
enum ActionFlag : unsigned {
    // Gives the action an on and off state. The tools that have a mode, the cut colours, the view
    // styles, the debug switches and the print and cut targets carry it. Without it a click still
    // triggers the action, but there is no state for a button to show and the checked icon of the
    // row is not selected by a click.
    Checkable = 1,
    // The state at start-up, useful only together with Checkable. Lock Aspect is the one row that
    // has it, so the numeric size fields begin with the aspect lock on.
    Checked = 2,
    // The action starts greyed out and stays so until other code enables it. Copy, Cut, Paste and
    // Export begin this way, since an empty, fresh window offers nothing for them to work on. A
    // disabled action does not answer its shortcut either.
    Disabled = 4,
    // Stops Qt from guessing a menu role. By default an action has a text heuristic role, and on
    // macOS Qt may then move it to the application menu because of words in its text. Rows such as
    // Rotary Setup and Feeder Setup carry the flag, so they stay in the menu they were put in. On
    // other platforms it makes no visible difference.
    NoMenuRole = 8,
    // Shows the icon in menus for this one action even where the application has turned menu icons
    // off. Delete is the only row that uses it; the others follow the application's setting.
    IconInMenu = 16,
};

// One row holds all that is fixed about an action, and two passes read it: createActions for the
// object, state and icons, retranslateActions for the texts and keys. Rows are initialised by
// position, so the field order here is part of the table. Seven neighbouring fields are plain
// strings, and swapping two of them would still compile while putting, say, every tool tip into
// the status tip. The strings are literals that live for the whole program, so bare pointers are
// enough.
struct ActionDef
{
    // A pointer to member and not a pointer to an action: the table is constant and shared, while
    // each form has its own actions. It is joined to a form only when used, as in this->*d.member.
    // A new action therefore needs a member in Ui_MainWindow as well as a row, and a member
    // without a row stays null and would break code that uses it.
    QAction *Ui_MainWindow::*member;
    // Becomes the object name, which connectSlotsByName uses to find the slot. The row
    // "actionDevice_Settings" is thus tied to a slot called on_actionDevice_Settings_triggered. A
    // spelling that differs from the slot still compiles, and the action then simply does nothing
    // when chosen. Names must also be unique in the window, even where two rows share a text, as
    // actionSettingsTool and actionSettingsMenu do. It is read as Latin-1, so keep it to plain
    // ASCII.
    const char *name;
    // The source text, which is also the key for the translation. QT_TRANSLATE_NOOP only marks it
    // for the translation tools and leaves the string as it is; the lookup happens in
    // retranslateActions. An & makes the next letter the menu mnemonic, so "C&ut" answers to U and
    // leaves C to "&Copy". Editing the text, even its & alone, changes the key, and existing
    // translations for it no longer match.
    const char *text;
    // Written as key names joined by +, and parsed when the texts are set. On macOS Qt reads Ctrl
    // as the Command key and Meta as the Control key, which is why many tool tips show both signs.
    // The last part may itself be a sign: "Alt++" is Alt with the plus key. Two enabled actions
    // with the same keys in one window are ambiguous to Qt and neither is triggered, so look
    // through the table before giving a key to a new row.
    const char *shortcut;  // null: none
    // A null here is a working choice and not a gap: QAction then derives the tip from its text
    // and follows it, so "Save &As" shows as "Save As" in each language. A tip that names the
    // shortcut is plain text and does not follow the shortcut field; change both together. Tips
    // that begin with html tags are shown by Qt as rich text, which allows the several lines used
    // for the drawing tools.
    const char *toolTip;   // null: the text without "&"
    // Shown in the window's status bar while the pointer rests on the action in a menu or tool
    // bar. It suits longer explanations than the tool tip, and a row may have either, both or
    // neither.
    const char *statusTip; // null: none
    // A path beginning with a colon points into the compiled-in resources, which setupUi registers
    // before the actions are made. A wrong path gives no compile error, only an action without a
    // picture. Where a checkable row has no second icon, as with Select or Measure, this file
    // serves for the checked state too.
    const char *iconOff;   // normal mode, unchecked
    // Lets a tool's button change its picture while the tool is active: Rectangle goes from
    // square-outline-128.png to square-outline-C-128.png. The four Dock rows give only this file
    // and no unchecked one; Qt then falls back to it for the unchecked state, so they still have
    // an icon.
    const char *iconOn;    // normal mode, checked
    // A set of ActionFlag bits. Zero is the common case and means an enabled action that cannot be
    // checked, with Qt's default menu role and the application's setting for menu icons.
    unsigned flags;
};

// clang-format off
const ActionDef kActions[] = {
    {&Ui_MainWindow::action_New, "action_New", QT_TRANSLATE_NOOP("MainWindow", "&New"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+N"), QT_TRANSLATE_NOOP("MainWindow", "New (Ctrl/⌘ + N)"), nullptr, ":/res/icons/add-file-128.svg", nullptr, 0},
    {&Ui_MainWindow::action_Open, "action_Open", QT_TRANSLATE_NOOP("MainWindow", "&Open"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+O"), QT_TRANSLATE_NOOP("MainWindow", "Open (Ctrl/⌘ + O)"), nullptr, ":/res/icons/open-folder-128.png", nullptr, 0},
    {&Ui_MainWindow::action_Save, "action_Save", QT_TRANSLATE_NOOP("MainWindow", "&Save"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+S"), QT_TRANSLATE_NOOP("MainWindow", "Save (Ctrl/⌘ + S)"), nullptr, ":/res/icons/save-128.png", nullptr, 0},
    {&Ui_MainWindow::actionSave_As, "actionSave_As", QT_TRANSLATE_NOOP("MainWindow", "Save &As"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+S"), nullptr, nullptr, ":/res/icons/save-as-128.png", nullptr, 0},
    {&Ui_MainWindow::actionExit, "actionExit", QT_TRANSLATE_NOOP("MainWindow", "E&xit"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Q"), nullptr, nullptr, ":/res/icons/close-window-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionZoom_In, "actionZoom_In", QT_TRANSLATE_NOOP("MainWindow", "Zoom In"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+="), QT_TRANSLATE_NOOP("MainWindow", "Zoom In (Ctrl/⌘ + =)"), nullptr, ":/res/icons/zoom-in-2-128.png", nullptr, 0},
    {&Ui_MainWindow::actionZoom_Out, "actionZoom_Out", QT_TRANSLATE_NOOP("MainWindow", "Zoom Out"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+-"), QT_TRANSLATE_NOOP("MainWindow", "Zoom Out (Ctrl/⌘ + -)"), nullptr, ":/res/icons/zoom-out-2-128.png", nullptr, 0},
    {&Ui_MainWindow::actionSettingsTool, "actionSettingsTool", QT_TRANSLATE_NOOP("MainWindow", "&Settings"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "General KerfXpert settings, like display options, units of measure, etc"), nullptr, ":/res/icons/settings-5-256.png", nullptr, 0},
    {&Ui_MainWindow::actionUndo, "actionUndo", QT_TRANSLATE_NOOP("MainWindow", "&Undo"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Z"), QT_TRANSLATE_NOOP("MainWindow", "Undo (Ctrl/⌘ + Z)"), nullptr, ":/res/icons/undo-5-128.png", nullptr, 0},
    {&Ui_MainWindow::actionRedo, "actionRedo", QT_TRANSLATE_NOOP("MainWindow", "&Redo"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+Z"), QT_TRANSLATE_NOOP("MainWindow", "Redo (Ctrl/⌘ + Shift + Z)"), nullptr, ":/res/icons/redo-5-128.png", nullptr, 0},
    {&Ui_MainWindow::actionCopy, "actionCopy", QT_TRANSLATE_NOOP("MainWindow", "&Copy"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+C"), QT_TRANSLATE_NOOP("MainWindow", "Copy (Ctrl/⌘ + C)"), nullptr, ":/res/icons/copy-128.svg", nullptr, Disabled},
    {&Ui_MainWindow::actionCut, "actionCut", QT_TRANSLATE_NOOP("MainWindow", "C&ut"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+X"), QT_TRANSLATE_NOOP("MainWindow", "Cut (Ctrl/⌘ + X)"), nullptr, ":/res/icons/cut-128.png", nullptr, Disabled},
    {&Ui_MainWindow::actionPaste, "actionPaste", QT_TRANSLATE_NOOP("MainWindow", "&Paste"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+V"), QT_TRANSLATE_NOOP("MainWindow", "Paste (Ctrl/⌘ + V)"), nullptr, ":/res/icons/paste-icon.png", nullptr, Disabled},
    {&Ui_MainWindow::actionDelete, "actionDelete", QT_TRANSLATE_NOOP("MainWindow", "Delete"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Delete (Del/Backspace)"), nullptr, ":/res/icons/delete-128.png", nullptr, IconInMenu},
    {&Ui_MainWindow::actionSelect, "actionSelect", QT_TRANSLATE_NOOP("MainWindow", "&Select"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Select (Esc)"), nullptr, ":/res/icons/cursor-128.svg", nullptr, Checkable},
    {&Ui_MainWindow::actionRectangle, "actionRectangle", QT_TRANSLATE_NOOP("MainWindow", "&Rectangle"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+R"), QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body>\n    <p>Create Rectangle (Ctrl/⌘ + R)</p>\n    <p>Shift + Drag to make a square\n        <br/>Ctrl/⌘ + Drag to create from center </p>\n    <p>Edit corner radius in the Shape Properties window</p>\n</body></html>"), nullptr, ":/res/icons/square-outline-128.png", ":/res/icons/square-outline-C-128.png", Checkable},
    {&Ui_MainWindow::actionEllipse, "actionEllipse", QT_TRANSLATE_NOOP("MainWindow", "&Ellipse"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+E"), QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body>\n    <p>Create Ellipse (Ctrl/⌘ + E)</p>\n    <p>Shift + Drag to make a circle\n        <br/>Ctrl/⌘ + Drag to create from center </p>\n</body></html>"), nullptr, ":/res/icons/circle-outline-128.svg", ":/res/icons/circle-outline-C-128.svg", Checkable},
    {&Ui_MainWindow::actionEditNodes, "actionEditNodes", QT_TRANSLATE_NOOP("MainWindow", "Edit &Nodes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+`"), QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body><p>Edit Nodes (Ctrl/⌘ + `) </p><p>S - Smooth Node or Line <br/>L - Convert Curve to line <br/>C - Convert Node to Corner <br/>D - Delete Node or Line <br/>I - Insert Node point <br/>M - Insert Node at midpoint <br/>B - Break Shape at point <br/>T - Trim Line <br/>E - Extend Line <br/>A - Align Selected</p></body></html>"), nullptr, ":/res/icons/polygon-128.png", ":/res/icons/polygon-C-128.png", Checkable},
    {&Ui_MainWindow::actionAddTabs, "actionAddTabs", QT_TRANSLATE_NOOP("MainWindow", "Add &Tabs"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Tab"), QT_TRANSLATE_NOOP("MainWindow", "Add Tabs (Ctrl/⌘ + Tab)"), nullptr, ":/res/icons/tabs-128.png", ":/res/icons/tabs-C-128.png", Checkable},
    {&Ui_MainWindow::actionGroup, "actionGroup", QT_TRANSLATE_NOOP("MainWindow", "&Group"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+G"), QT_TRANSLATE_NOOP("MainWindow", "Group Selection (Ctrl/⌘ + G)"), nullptr, ":/res/icons/conference-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionUngroup, "actionUngroup", QT_TRANSLATE_NOOP("MainWindow", "&Ungroup"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+U"), QT_TRANSLATE_NOOP("MainWindow", "Ungroup Selection (Ctrl/⌘ + U)"), nullptr, ":/res/icons/user-4-128.png", nullptr, 0},
    {&Ui_MainWindow::actionDraw_Lines, "actionDraw_Lines", QT_TRANSLATE_NOOP("MainWindow", "Draw &Lines"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+L"), QT_TRANSLATE_NOOP("MainWindow", "Draw Lines (Ctrl/⌘ +  L)"), nullptr, ":/res/icons/edit-2-128.png", ":/res/icons/edit-C-128.png", Checkable},
    {&Ui_MainWindow::actionEditText, "actionEditText", QT_TRANSLATE_NOOP("MainWindow", "Edit &Text"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+T"), QT_TRANSLATE_NOOP("MainWindow", "Create / Edit Text (Ctrl/⌘ + T)"), nullptr, ":/res/icons/letter-a-128.png", ":/res/icons/letter-a-C-128.png", Checkable},
    {&Ui_MainWindow::actionFlip_Vertical, "actionFlip_Vertical", QT_TRANSLATE_NOOP("MainWindow", "Flip &Vertical"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+V"), QT_TRANSLATE_NOOP("MainWindow", "Mirror Selection Vertically (Ctrl/⌘ + Shift + V)"), QT_TRANSLATE_NOOP("MainWindow", "Flips the selection vertically.  You can also do this by pressing V in the edit window."), ":/res/icons/flip-vertical-128.png", nullptr, 0},
    {&Ui_MainWindow::actionFlip_Horizontal, "actionFlip_Horizontal", QT_TRANSLATE_NOOP("MainWindow", "Flip &Horizontal"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+H"), QT_TRANSLATE_NOOP("MainWindow", "Mirror Selection Horizontally (Ctrl/⌘ + Shift + H)"), QT_TRANSLATE_NOOP("MainWindow", "Flips the selection horizontally.  You can also do this by pressing H in the edit window."), ":/res/icons/flip-horizontal-128.png", nullptr, 0},
    {&Ui_MainWindow::actionGrid_Array, "actionGrid_Array", QT_TRANSLATE_NOOP("MainWindow", "Grid / Array"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Create an array of the selected objects"), nullptr, ":/res/icons/grid-three-up-128.png", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Left, "actionAlign_Left", QT_TRANSLATE_NOOP("MainWindow", "Align &Left"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Left"), QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along left edges (Ctrl/⌘ + Shift + ←)"), nullptr, ":/res/icons/align-left-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Right, "actionAlign_Right", QT_TRANSLATE_NOOP("MainWindow", "Align &Right"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Right"), QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along right edges (Ctrl/⌘ + Shift + →)"), nullptr, ":/res/icons/align-right-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Top, "actionAlign_Top", QT_TRANSLATE_NOOP("MainWindow", "Align &Top"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Up"), QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along top edges (Ctrl/⌘ + Shift + ↑)"), nullptr, ":/res/icons/align-top-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Bottom, "actionAlign_Bottom", QT_TRANSLATE_NOOP("MainWindow", "Align &Bottom"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Down"), QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along bottom edges (Ctrl/⌘ + Shift + ↓)"), nullptr, ":/res/icons/align-bottom-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Vertical_Centers, "actionAlign_Vertical_Centers", QT_TRANSLATE_NOOP("MainWindow", "Align V-Center"), QT_TRANSLATE_NOOP("MainWindow", "Alt+PgUp"), QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along their vertical centers (Ctrl/⌘ + Shift + PgUp)"), nullptr, ":/res/icons/align-center-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Horizontal_Centers, "actionAlign_Horizontal_Centers", QT_TRANSLATE_NOOP("MainWindow", "Align H-&Center"), QT_TRANSLATE_NOOP("MainWindow", "Alt+PgDown"), QT_TRANSLATE_NOOP("MainWindow", "Align selected objects along their horizontal centers (Ctrl/⌘ + Shift + PgDn)"), nullptr, ":/res/icons/align-h-center-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionFrame_Selection, "actionFrame_Selection", QT_TRANSLATE_NOOP("MainWindow", "&Frame Selection"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+A"), QT_TRANSLATE_NOOP("MainWindow", "Zoom to frame selection (Ctrl/⌘ + Shift + A)"), nullptr, ":/res/icons/square-dashed-rounded-128.png", nullptr, 0},
    {&Ui_MainWindow::actionImport, "actionImport", QT_TRANSLATE_NOOP("MainWindow", "&Import"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+I"), QT_TRANSLATE_NOOP("MainWindow", "Import (Ctrl/⌘ + I)"), nullptr, ":/res/icons/import-icon.png", nullptr, 0},
    {&Ui_MainWindow::actionExport, "actionExport", QT_TRANSLATE_NOOP("MainWindow", "&Export"), QT_TRANSLATE_NOOP("MainWindow", "Alt+X"), nullptr, nullptr, ":/res/icons/export-icon.png", nullptr, Disabled},
    {&Ui_MainWindow::actionConvert_to_Path, "actionConvert_to_Path", QT_TRANSLATE_NOOP("MainWindow", "Convert to Path"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+C"), QT_TRANSLATE_NOOP("MainWindow", "Convert shape to path"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionConvert_to_Bitmap, "actionConvert_to_Bitmap", QT_TRANSLATE_NOOP("MainWindow", "Convert to Bitmap"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+B"), QT_TRANSLATE_NOOP("MainWindow", "Convert shape to bitmap image"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionCut_0, "actionCut_0", QT_TRANSLATE_NOOP("MainWindow", "C00"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C00"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_1, "actionCut_1", QT_TRANSLATE_NOOP("MainWindow", "C01"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C01"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_2, "actionCut_2", QT_TRANSLATE_NOOP("MainWindow", "C02"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C02"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_3, "actionCut_3", QT_TRANSLATE_NOOP("MainWindow", "C03"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C03"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_4, "actionCut_4", QT_TRANSLATE_NOOP("MainWindow", "C04"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C04"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_5, "actionCut_5", QT_TRANSLATE_NOOP("MainWindow", "C05"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C05"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_6, "actionCut_6", QT_TRANSLATE_NOOP("MainWindow", "C06"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C06"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_7, "actionCut_7", QT_TRANSLATE_NOOP("MainWindow", "C07"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C07"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_8, "actionCut_8", QT_TRANSLATE_NOOP("MainWindow", "C08"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C08"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_9, "actionCut_9", QT_TRANSLATE_NOOP("MainWindow", "C09"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C09"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_10, "actionCut_10", QT_TRANSLATE_NOOP("MainWindow", "C10"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C10"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_11, "actionCut_11", QT_TRANSLATE_NOOP("MainWindow", "C11"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C11"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_12, "actionCut_12", QT_TRANSLATE_NOOP("MainWindow", "C12"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C12"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_13, "actionCut_13", QT_TRANSLATE_NOOP("MainWindow", "C13"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C13"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_14, "actionCut_14", QT_TRANSLATE_NOOP("MainWindow", "C14"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C14"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_15, "actionCut_15", QT_TRANSLATE_NOOP("MainWindow", "C15"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C15"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_16, "actionCut_16", QT_TRANSLATE_NOOP("MainWindow", "C16"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C16"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_17, "actionCut_17", QT_TRANSLATE_NOOP("MainWindow", "C17"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C17"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_18, "actionCut_18", QT_TRANSLATE_NOOP("MainWindow", "C18"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C18"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_19, "actionCut_19", QT_TRANSLATE_NOOP("MainWindow", "C19"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C19"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_20, "actionCut_20", QT_TRANSLATE_NOOP("MainWindow", "C20"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C20"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_21, "actionCut_21", QT_TRANSLATE_NOOP("MainWindow", "C21"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C21"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_22, "actionCut_22", QT_TRANSLATE_NOOP("MainWindow", "C22"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C22"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_23, "actionCut_23", QT_TRANSLATE_NOOP("MainWindow", "C23"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C23"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_24, "actionCut_24", QT_TRANSLATE_NOOP("MainWindow", "C24"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C24"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_25, "actionCut_25", QT_TRANSLATE_NOOP("MainWindow", "C25"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C25"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_26, "actionCut_26", QT_TRANSLATE_NOOP("MainWindow", "C26"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C26"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_27, "actionCut_27", QT_TRANSLATE_NOOP("MainWindow", "C27"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C27"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_28, "actionCut_28", QT_TRANSLATE_NOOP("MainWindow", "C28"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C28"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCut_29, "actionCut_29", QT_TRANSLATE_NOOP("MainWindow", "C29"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "C29"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionToolCut_1, "actionToolCut_1", QT_TRANSLATE_NOOP("MainWindow", "T1"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "T1"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionToolCut_2, "actionToolCut_2", QT_TRANSLATE_NOOP("MainWindow", "T2"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "T2"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionOffset, "actionOffset", QT_TRANSLATE_NOOP("MainWindow", "&Offset Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Alt+O"), QT_TRANSLATE_NOOP("MainWindow", "Offset Shapes (Alt + O)"), nullptr, ":/res/icons/offset.png", ":/res/icons/offset-C.png", 0},
    {&Ui_MainWindow::actionDebug_Drawing, "actionDebug_Drawing", QT_TRANSLATE_NOOP("MainWindow", "Debug Drawing"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Enable Debug Drawing"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionDebug_BezierPoints, "actionDebug_BezierPoints", QT_TRANSLATE_NOOP("MainWindow", "Debug Bezier Points"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Toggle Debug Bezier Points"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionDebug_BoundingBox, "actionDebug_BoundingBox", QT_TRANSLATE_NOOP("MainWindow", "Debug Bounding Box"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Toggle Debug Bounding Box"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionDebug_ClosingPrim, "actionDebug_ClosingPrim", QT_TRANSLATE_NOOP("MainWindow", "Debug Closing Prim"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Toggle Debug Closing Prim"), nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionDuplicate, "actionDuplicate", QT_TRANSLATE_NOOP("MainWindow", "Duplicate"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+D"), QT_TRANSLATE_NOOP("MainWindow", "Duplicate Selection in-place"), nullptr, ":/res/icons/copy-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionConvert_to_cut, "actionConvert_to_cut", QT_TRANSLATE_NOOP("MainWindow", "Convert to cut (debug)"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Convert to cut (debugging feature)"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionDrag_View, "actionDrag_View", QT_TRANSLATE_NOOP("MainWindow", "Drag View"), nullptr, nullptr, nullptr, ":/res/icons/hand-3-128.png", nullptr, 0},
    {&Ui_MainWindow::actionCircularArray, "actionCircularArray", QT_TRANSLATE_NOOP("MainWindow", "Circular Array"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Create a circular array of the selected objects"), nullptr, ":/res/icons/CircularArray.svg", nullptr, 0},
    {&Ui_MainWindow::actionClose_Path, "actionClose_Path", QT_TRANSLATE_NOOP("MainWindow", "Close Path"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionPosition_Laser, "actionPosition_Laser", QT_TRANSLATE_NOOP("MainWindow", "Position Laser"), QT_TRANSLATE_NOOP("MainWindow", "Alt+L"), QT_TRANSLATE_NOOP("MainWindow", "Set laser position by clicking on the page (Alt + L)"), nullptr, ":/res/icons/pin-5-128.png", ":/res/icons/pin-C-128.png", Checkable},
    {&Ui_MainWindow::actionPreview, "actionPreview", QT_TRANSLATE_NOOP("MainWindow", "&Preview"), QT_TRANSLATE_NOOP("MainWindow", "Alt+P"), QT_TRANSLATE_NOOP("MainWindow", "Preview (Alt + P)"), nullptr, ":/res/icons/desktop-2-128.png", nullptr, 0},
    {&Ui_MainWindow::actionHelp_and_Notes, "actionHelp_and_Notes", QT_TRANSLATE_NOOP("MainWindow", "Quick &Help and Notes"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "How to use KerfXpert"), nullptr, ":/res/icons/help-128.png", nullptr, 0},
    {&Ui_MainWindow::actionLock_Aspect, "actionLock_Aspect", QT_TRANSLATE_NOOP("MainWindow", "Lock Aspect"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Lock the aspect ratio for numeric size entry"), nullptr, ":/res/icons/padlock-4-128.png", ":/res/icons/padlock-3-128.png", Checkable|Checked},
    {&Ui_MainWindow::actionSelect_All, "actionSelect_All", QT_TRANSLATE_NOOP("MainWindow", "Select &All"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+A"), nullptr, nullptr, ":/res/icons/frame-all-128.png", nullptr, 0},
    {&Ui_MainWindow::actionRecent_Files, "actionRecent_Files", QT_TRANSLATE_NOOP("MainWindow", "Recent Files"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionAuto_Join_selected_shapes, "actionAuto_Join_selected_shapes", QT_TRANSLATE_NOOP("MainWindow", "Auto-&Join selected shapes"), QT_TRANSLATE_NOOP("MainWindow", "Alt+J"), QT_TRANSLATE_NOOP("MainWindow", "Try to connect shapes together if they have lines that touch"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionOptimize_selected_shapes, "actionOptimize_selected_shapes", QT_TRANSLATE_NOOP("MainWindow", "Optimize selected shapes"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+O"), QT_TRANSLATE_NOOP("MainWindow", "Recover arcs and lines from shapes"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEnable_Debug_Log, "actionEnable_Debug_Log", QT_TRANSLATE_NOOP("MainWindow", "Enable Debug Log"), nullptr, nullptr, nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionCalibrate_Your_Vantorex2, "actionCalibrate_Your_Vantorex2", QT_TRANSLATE_NOOP("MainWindow", "Start Focus Calibration"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Start the Focus Calibration Process"), nullptr, ":/res/vantorex/calibration.png", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionMake_same_width, "actionMake_same_width", QT_TRANSLATE_NOOP("MainWindow", "Make same width"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Make selected items same width"), nullptr, ":/res/icons/picture-size-width_128.png", nullptr, 0},
    {&Ui_MainWindow::actionMake_same_height, "actionMake_same_height", QT_TRANSLATE_NOOP("MainWindow", "Make same height"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Make selected items same height"), nullptr, ":/res/icons/picture-size-height_128.png", nullptr, 0},
    {&Ui_MainWindow::actionPan_Drag_View, "actionPan_Drag_View", QT_TRANSLATE_NOOP("MainWindow", "Pan / Drag View"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Pan / Drag the view by pressing the left mouse button.  You can also enable this by holding the Space bar, or pressing the middle mouse button."), ":/res/icons/cursor-move_323814_256.svg", nullptr, Checkable},
    {&Ui_MainWindow::actionClean_Your_Vantorex2_Lens, "actionClean_Your_Vantorex2_Lens", QT_TRANSLATE_NOOP("MainWindow", "Start Lens Clean (Gen1)"), nullptr, nullptr, nullptr, ":/res/vantorex/lensClean.png", nullptr, 0},
    {&Ui_MainWindow::actionWeld_Shapes, "actionWeld_Shapes", QT_TRANSLATE_NOOP("MainWindow", "&Weld Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+W"), QT_TRANSLATE_NOOP("MainWindow", "Weld all selected shapes together (Ctrl/⌘ + W)"), nullptr, ":/res/icons/weld-128.png", nullptr, 0},
    {&Ui_MainWindow::actionTest_Fire_Vantorex, "actionTest_Fire_Vantorex", QT_TRANSLATE_NOOP("MainWindow", "Test Fire Vantorex"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+\\"), nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionCalibrate_Camera, "actionCalibrate_Camera", QT_TRANSLATE_NOOP("MainWindow", "Calibrate Camera Lens"), nullptr, nullptr, nullptr, ":/res/vantorex/lensClean.png", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionCheck_for_Updates, "actionCheck_for_Updates", QT_TRANSLATE_NOOP("MainWindow", "Check for &Updates"), nullptr, nullptr, nullptr, ":/res/icons/kerfxpert-square-256.png", nullptr, 0},
    {&Ui_MainWindow::actionReset_to_Default_Layout, "actionReset_to_Default_Layout", QT_TRANSLATE_NOOP("MainWindow", "Reset to Default Layout"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionOnline_Documentation, "actionOnline_Documentation", QT_TRANSLATE_NOOP("MainWindow", "Online &Documentation"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Launch the Online Documentation in your default browser"), nullptr, ":/res/icons/help-128.png", nullptr, 0},
    {&Ui_MainWindow::actionOnline_Video_Tutorials, "actionOnline_Video_Tutorials", QT_TRANSLATE_NOOP("MainWindow", "Online Video Tutorials"), nullptr, nullptr, nullptr, ":/res/icons/desktop-2-128.png", nullptr, 0},
    {&Ui_MainWindow::actionVisit_the_Fenwold_Labs_Community, "actionVisit_the_Fenwold_Labs_Community", QT_TRANSLATE_NOOP("MainWindow", "Visit the Fenwold Labs Community"), nullptr, nullptr, nullptr, ":/res/vantorex/FenwoldBulb.png", nullptr, 0},
    {&Ui_MainWindow::actionDelete_Duplicate_Shapes, "actionDelete_Duplicate_Shapes", QT_TRANSLATE_NOOP("MainWindow", "Delete Duplicates"), QT_TRANSLATE_NOOP("MainWindow", "Alt+D"), QT_TRANSLATE_NOOP("MainWindow", "Delete Duplicate Shapes, from the current selection, or the whole project if nothing is selected"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Upper_Left, "actionMove_to_Upper_Left", QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Left"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Left of Page"), nullptr, ":/res/icons/upper-left-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Upper_Right, "actionMove_to_Upper_Right", QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Right"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move to Upper Right of Page"), nullptr, ":/res/icons/upper-right-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Lower_Left, "actionMove_to_Lower_Left", QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Left"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Left of Page"), nullptr, ":/res/icons/lower-left-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Page_Center, "actionMove_to_Page_Center", QT_TRANSLATE_NOOP("MainWindow", "Move to Page Center"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move to Center of Page ( P )"), nullptr, ":/res/icons/cenetered-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionDevice_Settings, "actionDevice_Settings", QT_TRANSLATE_NOOP("MainWindow", "Device Settings"), nullptr, nullptr, nullptr, ":/res/icons/settings-24-128.png", nullptr, 0},
    {&Ui_MainWindow::actionUpload_new_Firmware, "actionUpload_new_Firmware", QT_TRANSLATE_NOOP("MainWindow", "Update Controller Firmware"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Upload Controller Firmware"), nullptr, ":/res/icons/arrow-up-6-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionZoom_to_Page, "actionZoom_to_Page", QT_TRANSLATE_NOOP("MainWindow", "Zoom to Page"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+0"), QT_TRANSLATE_NOOP("MainWindow", "Zoom to Page (Ctrl/⌘ + 0)"), nullptr, ":/res/icons/zoom-page-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Laser_Position, "actionMove_to_Laser_Position", QT_TRANSLATE_NOOP("MainWindow", "Move to Laser Position"), nullptr, nullptr, nullptr, ":/res/icons/laserpos-128.png", nullptr, 0},
    {&Ui_MainWindow::actionTrace_Image, "actionTrace_Image", QT_TRANSLATE_NOOP("MainWindow", "Trace Image"), QT_TRANSLATE_NOOP("MainWindow", "Alt+T"), QT_TRANSLATE_NOOP("MainWindow", "Convert a bitmap image into a vector outline"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEdit_Calibration_Value, "actionEdit_Calibration_Value", QT_TRANSLATE_NOOP("MainWindow", "Edit Focus Calibration Value"), nullptr, nullptr, nullptr, ":/res/icons/hashtag.png", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionRotary_Setup, "actionRotary_Setup", QT_TRANSLATE_NOOP("MainWindow", "Rotary Setup"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+R"), nullptr, nullptr, ":/res/icons/rotate-rotary.png", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionSelect_open_vectors, "actionSelect_open_vectors", QT_TRANSLATE_NOOP("MainWindow", "Select open shapes"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionSelect_layer_vectors, "actionSelect_layer_vectors", QT_TRANSLATE_NOOP("MainWindow", "Select all shapes in current cut layer"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionSelect_open_shapes_set_to_scan, "actionSelect_open_shapes_set_to_scan", QT_TRANSLATE_NOOP("MainWindow", "Select open shapes set to fill"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMachine_Settings, "actionMachine_Settings", QT_TRANSLATE_NOOP("MainWindow", "Machine Settings"), nullptr, nullptr, nullptr, ":/res/icons/cnc-machine-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionPush_forward_in_draw_order, "actionPush_forward_in_draw_order", QT_TRANSLATE_NOOP("MainWindow", "Push forward in draw order"), QT_TRANSLATE_NOOP("MainWindow", "PgUp"), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionPush_backward_in_draw_order, "actionPush_backward_in_draw_order", QT_TRANSLATE_NOOP("MainWindow", "Push backward in draw order"), QT_TRANSLATE_NOOP("MainWindow", "PgDown"), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMirror_Across_Line, "actionMirror_Across_Line", QT_TRANSLATE_NOOP("MainWindow", "&Mirror Across Line"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+M"), QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body>\n    <p>Mirror the current selection across a line (Alt + M)   </p>\n    <p>(select the line last)\n</body></html>"), nullptr, ":/res/icons/mirror-along-line.png", nullptr, 0},
    {&Ui_MainWindow::actionCalibrate_Camera_Alignment, "actionCalibrate_Camera_Alignment", QT_TRANSLATE_NOOP("MainWindow", "Calibrate Camera Alignment"), nullptr, nullptr, nullptr, ":/res/icons/camera-4-128.svg", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionScan_for_WIFI_Vantorex_2_devices, "actionScan_for_WIFI_Vantorex_2_devices", QT_TRANSLATE_NOOP("MainWindow", "Update WiFi Firmware"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Find / Update Vantorex WiFi devices"), nullptr, ":/res/icons/wireless-128.png", nullptr, 0},
    {&Ui_MainWindow::actionOpen_prefs_folder, "actionOpen_prefs_folder", QT_TRANSLATE_NOOP("MainWindow", "Open Prefs Folder"), nullptr, nullptr, nullptr, ":/res/icons/open-folder-128.png", nullptr, 0},
    {&Ui_MainWindow::actionDistribute_Horizontal_Centered, "actionDistribute_Horizontal_Centered", QT_TRANSLATE_NOOP("MainWindow", "Distribute H-Centered"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects horizontally on centers"), nullptr, ":/res/icons/distribute-h-center-128.png", nullptr, 0},
    {&Ui_MainWindow::actionDistribute_Horizontal_Spaced, "actionDistribute_Horizontal_Spaced", QT_TRANSLATE_NOOP("MainWindow", "Distribute H-Spaced"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects horizontally with even space between them"), nullptr, ":/res/icons/distribute-h-spaced-128.png", nullptr, 0},
    {&Ui_MainWindow::actionDistribute_Vertical_Spaced, "actionDistribute_Vertical_Spaced", QT_TRANSLATE_NOOP("MainWindow", "Distribute V-Spaced"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects vertically with even spacing between them"), nullptr, ":/res/icons/distribute-v-spaced-128.png", nullptr, 0},
    {&Ui_MainWindow::actionDistribute_Vertical_Centered, "actionDistribute_Vertical_Centered", QT_TRANSLATE_NOOP("MainWindow", "Distribute V-Centered"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects vertically on centers"), nullptr, ":/res/icons/distribute-v-center-128.png", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Vertically, "actionAlign_Vertically", QT_TRANSLATE_NOOP("MainWindow", "Align Vertically"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Align selected objects vertically"), nullptr, ":/res/icons/align-vertical.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Horizontally, "actionAlign_Horizontally", QT_TRANSLATE_NOOP("MainWindow", "Align Horizontally"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Align selected objects horizontally"), nullptr, ":/res/icons/align-horizontal.svg", nullptr, 0},
    {&Ui_MainWindow::actionMove_Selection, "actionMove_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Selection"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move Selection to ..."), nullptr, ":/res/icons/cenetered-menu.svg", nullptr, 0},
    {&Ui_MainWindow::actionDistribute_Horizontally, "actionDistribute_Horizontally", QT_TRANSLATE_NOOP("MainWindow", "actionDistribute_Horizontally"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects horizontally"), nullptr, ":/res/icons/distribute-horizontal.png", nullptr, 0},
    {&Ui_MainWindow::actionDistribute_Vertically, "actionDistribute_Vertically", QT_TRANSLATE_NOOP("MainWindow", "actionDistribute_Vertically"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Distribute selected objects vertically"), nullptr, ":/res/icons/distribute-vertical.png", nullptr, 0},
    {&Ui_MainWindow::actionStart_Points, "actionStart_Points", QT_TRANSLATE_NOOP("MainWindow", "Start Points"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Set shape start point (Shift-Click to reverse direction, Control-Click to reset to default)"), nullptr, ":/res/icons/startpoint-128.png", nullptr, Checkable},
    {&Ui_MainWindow::actionSubtract, "actionSubtract", QT_TRANSLATE_NOOP("MainWindow", "Boolean &Subtract"), QT_TRANSLATE_NOOP("MainWindow", "Alt+-"), QT_TRANSLATE_NOOP("MainWindow", "Boolean Subtract - Subtract one shape from another (A - B) (Alt + - )"), QT_TRANSLATE_NOOP("MainWindow", "Subtracts the second shape from the first. The two shapes can be groups, and all shapes used must be closed."), ":/res/icons/bool-difference.svg", nullptr, 0},
    {&Ui_MainWindow::actionIntersection, "actionIntersection", QT_TRANSLATE_NOOP("MainWindow", "Boolean &Intersection"), QT_TRANSLATE_NOOP("MainWindow", "Alt+*"), QT_TRANSLATE_NOOP("MainWindow", "Boolean Intersection of two shapes (A and B) (Alt+*)"), QT_TRANSLATE_NOOP("MainWindow", "Keeps the common area shared by the two selected shapes. The two shapes can be groups, and all shapes used must be closed."), ":/res/icons/bool-intersection.svg", nullptr, 0},
    {&Ui_MainWindow::actionUnion, "actionUnion", QT_TRANSLATE_NOOP("MainWindow", "Boolean &Union"), QT_TRANSLATE_NOOP("MainWindow", "Alt++"), QT_TRANSLATE_NOOP("MainWindow", "Boolean Union of two shapes (A + B)"), QT_TRANSLATE_NOOP("MainWindow", "Keeps the full area covered by either of the two selected shapes (similar to weld). The two shapes can be groups, and all shapes used must be closed."), ":/res/icons/bool-union.svg", nullptr, 0},
    {&Ui_MainWindow::action_ShowNotes, "action_ShowNotes", QT_TRANSLATE_NOOP("MainWindow", "Show Notes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+N"), QT_TRANSLATE_NOOP("MainWindow", "Show project notes"), nullptr, ":/res/icons/notes-icon.png", nullptr, 0},
    {&Ui_MainWindow::actionRefresh_Image, "actionRefresh_Image", QT_TRANSLATE_NOOP("MainWindow", "Refresh Image"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Reload the existing image from file"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionReplace_Image, "actionReplace_Image", QT_TRANSLATE_NOOP("MainWindow", "Replace Image"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Replace the image with a new image"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionReplace_Image_To_Fit, "actionReplace_Image_To_Fit", QT_TRANSLATE_NOOP("MainWindow", "Replace Image to Fit"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Replace the image with a new image scaled to fit in the same boundry"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionPolygon, "actionPolygon", QT_TRANSLATE_NOOP("MainWindow", "Polygon"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body>\n    <p>Create Regular Polygon </p>\n    <p>Shift + Drag to width and height\n        <br/>Ctrl/⌘ + Drag to create from center </p>\n    <p>Edit the number of sides in the Shape Properties window</p>\n</body></html>"), nullptr, ":/res/icons/hexagon-128.png", ":/res/icons/hexagon-C-128.png", Checkable},
    {&Ui_MainWindow::actionView_Wireframe_Coarse, "actionView_Wireframe_Coarse", QT_TRANSLATE_NOOP("MainWindow", "-  Wireframe / Coarse"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Fastest possible display, but not pretty. Does not show filled shapes, but allows you to see through to things that might be hidden"), nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionView_Wireframe_Smooth, "actionView_Wireframe_Smooth", QT_TRANSLATE_NOOP("MainWindow", "-  Wireframe / Smooth"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Best display mode for editing, does not show filled shapes, but allows you to see through to things that might be hidden"), nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionView_Filled_Coarse, "actionView_Filled_Coarse", QT_TRANSLATE_NOOP("MainWindow", "-  Filled / Coarse"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Shows filled shapes, but might hide things behind them.  Faster than 'Filled / Smooth'"), nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionView_Filled_Smooth, "actionView_Filled_Smooth", QT_TRANSLATE_NOOP("MainWindow", "-  Filled / Smooth"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Shows filled shapes, but might hide things behind them. Pretty, but slower than other modes."), nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionView_Style, "actionView_Style", QT_TRANSLATE_NOOP("MainWindow", "View Style:"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionClean_Your_Vantorex2_Lens_2, "actionClean_Your_Vantorex2_Lens_2", QT_TRANSLATE_NOOP("MainWindow", "Start Lens Clean (Gen2)"), nullptr, nullptr, nullptr, ":/res/vantorex/lensClean.png", nullptr, 0},
    {&Ui_MainWindow::actionPDF_Documentation_Link, "actionPDF_Documentation_Link", QT_TRANSLATE_NOOP("MainWindow", "PDF Documentation Link"), nullptr, nullptr, nullptr, ":/res/icons/help-128.png", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Centers, "actionAlign_Centers", QT_TRANSLATE_NOOP("MainWindow", "Align Centers"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Home"), QT_TRANSLATE_NOOP("MainWindow", "Align both vertical and horizontal centers"), nullptr, ":/res/icons/center-both-icon-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionPush_to_front, "actionPush_to_front", QT_TRANSLATE_NOOP("MainWindow", "Push to front"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+PgUp"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Make this object draw first (does not work in Filled Rendering mode)"), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionPush_to_back, "actionPush_to_back", QT_TRANSLATE_NOOP("MainWindow", "Push to back"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+PgDown"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Make this object draw last (does not work in Filled Rendering mode)"), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionDelete_Overlapping_Lines, "actionDelete_Overlapping_Lines", QT_TRANSLATE_NOOP("MainWindow", "Delete Overlapping Lines"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionPaste_in_place, "actionPaste_in_place", QT_TRANSLATE_NOOP("MainWindow", "Paste in place"), QT_TRANSLATE_NOOP("MainWindow", "Alt+V"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Paste the clipboard contents to the exact same location they were when copied."), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionTest_QNumEntry, "actionTest_QNumEntry", QT_TRANSLATE_NOOP("MainWindow", "Test QNumEntry"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionBreak_apart, "actionBreak_apart", QT_TRANSLATE_NOOP("MainWindow", "Brea&k Apart"), QT_TRANSLATE_NOOP("MainWindow", "Alt+B"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Shatter the selected shapes into individual lines and curve. For example, a rectangle becomes four lines."), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_H_Together, "actionMove_H_Together", QT_TRANSLATE_NOOP("MainWindow", "Move H-Together"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+H"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move all selected shapes so their left and right sides are touching."), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_V_Together, "actionMove_V_Together", QT_TRANSLATE_NOOP("MainWindow", "Move V-Together"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+V"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move all selected shapes so their top and bottom edges are touching."), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionSelect_Contained_Shapes, "actionSelect_Contained_Shapes", QT_TRANSLATE_NOOP("MainWindow", "Select contained shapes"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Select all shapes contained within the selected shape"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionApply_Path_to_Text, "actionApply_Path_to_Text", QT_TRANSLATE_NOOP("MainWindow", "Apply Path to Text"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEdit_Text, "actionEdit_Text", QT_TRANSLATE_NOOP("MainWindow", "Edit Text Shape"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionApply_Crop_Path_to_Image, "actionApply_Crop_Path_to_Image", QT_TRANSLATE_NOOP("MainWindow", "Apply Mask to Image"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionRemove_Crop_from_Image, "actionRemove_Crop_from_Image", QT_TRANSLATE_NOOP("MainWindow", "Remove Mask from Image"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionFlatten_Image_Crop, "actionFlatten_Image_Crop", QT_TRANSLATE_NOOP("MainWindow", "Flatten Image Mask"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionEdit_Array, "actionEdit_Array", QT_TRANSLATE_NOOP("MainWindow", "Edit Array"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Edit the parameters for the selected virtual array."), nullptr, nullptr, 0},
    {&Ui_MainWindow::actionAdd_To_Array, "actionAdd_To_Array", QT_TRANSLATE_NOOP("MainWindow", "Add to Array"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Add any selected shapes not currently on a virtual array to the array in the selection."), nullptr, nullptr, 0},
    {&Ui_MainWindow::actionRemove_From_Array, "actionRemove_From_Array", QT_TRANSLATE_NOOP("MainWindow", "Remove from Array"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Remove any selected shapes currently on a virtual array from that array."), nullptr, nullptr, 0},
    {&Ui_MainWindow::actionDuplicate_Array, "actionDuplicate_Array", QT_TRANSLATE_NOOP("MainWindow", "Duplicate Array"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Make a copy of the virtual array along with the associated source shapes."), nullptr, nullptr, 0},
    {&Ui_MainWindow::actionFlatten_Array, "actionFlatten_Array", QT_TRANSLATE_NOOP("MainWindow", "Flatten Array"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Convert virtual array into standard array by making copies of all shapes."), nullptr, nullptr, 0},
    {&Ui_MainWindow::actionExit_Array, "actionExit_Array", QT_TRANSLATE_NOOP("MainWindow", "Exit Array"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Removes virtual array completely while preserving all shapes associated with it."), nullptr, nullptr, 0},
    {&Ui_MainWindow::actionCopy_Along_Path, "actionCopy_Along_Path", QT_TRANSLATE_NOOP("MainWindow", "Copy Along Path"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Create copies of the 1st item selected along the path of the 2nd item, starting from the first node in the path."), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionCapture_Camera_Image, "actionCapture_Camera_Image", QT_TRANSLATE_NOOP("MainWindow", "Capture Camera Image"), QT_TRANSLATE_NOOP("MainWindow", "Alt+C"), QT_TRANSLATE_NOOP("MainWindow", "Update the background from the camera (Alt + C)"), nullptr, ":/res/icons/camera-4-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionFind_Wifi_Device, "actionFind_Wifi_Device", QT_TRANSLATE_NOOP("MainWindow", "Find Wifi Device"), nullptr, nullptr, nullptr, ":/res/icons/wireless-128.png", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionFenwold_Labs_Help_Center, "actionFenwold_Labs_Help_Center", QT_TRANSLATE_NOOP("MainWindow", "Help Center"), nullptr, nullptr, nullptr, ":/res/vantorex/FenwoldBulb.png", nullptr, 0},
    {&Ui_MainWindow::actionFenwoldCommunity, "actionFenwoldCommunity", QT_TRANSLATE_NOOP("MainWindow", "Community"), nullptr, nullptr, nullptr, ":/res/vantorex/FenwoldBulb.png", nullptr, 0},
    {&Ui_MainWindow::actionVisit_the_Fenwold_Labs_Help_Center, "actionVisit_the_Fenwold_Labs_Help_Center", QT_TRANSLATE_NOOP("MainWindow", "Visit the Fenwold Labs Help Center"), nullptr, nullptr, nullptr, ":/res/vantorex/FenwoldBulb.png", nullptr, 0},
    {&Ui_MainWindow::actionRotate_90_Clockwise, "actionRotate_90_Clockwise", QT_TRANSLATE_NOOP("MainWindow", "Rotate 90° Clockwise"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Rotate the selection clockwise by 90 degrees.  You can also do this by pressing the period, below the > key"), ":/res/icons/cw-2-128.png", nullptr, 0},
    {&Ui_MainWindow::actionRotate_90_Counter_Clockwise, "actionRotate_90_Counter_Clockwise", QT_TRANSLATE_NOOP("MainWindow", "Rotate 90° Counter-Clockwise"), nullptr, nullptr, nullptr, ":/res/icons/ccw-2-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionGet_Controller_Info, "actionGet_Controller_Info", QT_TRANSLATE_NOOP("MainWindow", "Get Controller Info"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Read status information from the controller"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Left, "actionMove_to_Left", QT_TRANSLATE_NOOP("MainWindow", "Move to Left"), nullptr, nullptr, nullptr, ":/res/icons/mid-left.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Right, "actionMove_to_Right", QT_TRANSLATE_NOOP("MainWindow", "Move to Right"), nullptr, nullptr, nullptr, ":/res/icons/mid-right.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Bottom, "actionMove_to_Bottom", QT_TRANSLATE_NOOP("MainWindow", "Move to Bottom"), nullptr, nullptr, nullptr, ":/res/icons/mid-bottom.png", nullptr, 0},
    {&Ui_MainWindow::actionRound_Corners, "actionRound_Corners", QT_TRANSLATE_NOOP("MainWindow", "Round Corners"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Click corners to round them"), nullptr, ":/res/icons/cornerfillet.svg", nullptr, Checkable},
    {&Ui_MainWindow::actionMove_to_Lower_Right, "actionMove_to_Lower_Right", QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Right"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Move to Lower Right of Page"), nullptr, ":/res/icons/lower-right-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_to_Top, "actionMove_to_Top", QT_TRANSLATE_NOOP("MainWindow", "Move to Top"), nullptr, nullptr, nullptr, ":/res/icons/mid-top.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Selection_Center, "actionMove_Laser_to_Selection_Center", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Selection Center"), nullptr, nullptr, nullptr, ":/res/icons/cenetered-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Upper_Left_of_Selection, "actionMove_Laser_to_Upper_Left_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Upper Left of Selection"), nullptr, nullptr, nullptr, ":/res/icons/upper-left-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Upper_Right_of_Selection, "actionMove_Laser_to_Upper_Right_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Upper Right of Selection"), nullptr, nullptr, nullptr, ":/res/icons/upper-right-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Lower_Left_of_Selection, "actionMove_Laser_to_Lower_Left_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Lower Left of Selection"), nullptr, nullptr, nullptr, ":/res/icons/lower-left-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Lower_Right_of_Selection, "actionMove_Laser_to_Lower_Right_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Lower Right of Selection"), nullptr, nullptr, nullptr, ":/res/icons/lower-right-128.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Top_of_Selection, "actionMove_Laser_to_Top_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Top of Selection"), nullptr, nullptr, nullptr, ":/res/icons/mid-top.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Bottom_of_Selection, "actionMove_Laser_to_Bottom_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Bottom of Selection"), nullptr, nullptr, nullptr, ":/res/icons/mid-bottom.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Left_of_Selection, "actionMove_Laser_to_Left_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Left of Selection"), nullptr, nullptr, nullptr, ":/res/icons/mid-left.png", nullptr, 0},
    {&Ui_MainWindow::actionMove_Laser_to_Right_of_Selection, "actionMove_Laser_to_Right_of_Selection", QT_TRANSLATE_NOOP("MainWindow", "Move Laser to Right of Selection"), nullptr, nullptr, nullptr, ":/res/icons/mid-right.png", nullptr, 0},
    {&Ui_MainWindow::actionIVorta_Device_Information, "actionIVorta_Device_Information", QT_TRANSLATE_NOOP("MainWindow", "Device Information"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionIVorta_Help_Center, "actionIVorta_Help_Center", QT_TRANSLATE_NOOP("MainWindow", "Help Center"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionEnable_all_cut_layers, "actionEnable_all_cut_layers", QT_TRANSLATE_NOOP("MainWindow", "Enable all cut layers"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionDisable_all_cut_layers, "actionDisable_all_cut_layers", QT_TRANSLATE_NOOP("MainWindow", "Disable all cut layers"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionInvert_enabled_cut_layers, "actionInvert_enabled_cut_layers", QT_TRANSLATE_NOOP("MainWindow", "Invert enabled cut layers"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionShow_all_cut_layers, "actionShow_all_cut_layers", QT_TRANSLATE_NOOP("MainWindow", "Show all cut layers"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionHide_all_cut_layers, "actionHide_all_cut_layers", QT_TRANSLATE_NOOP("MainWindow", "Hide all cut layers"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionInvert_visible_cut_layers, "actionInvert_visible_cut_layers", QT_TRANSLATE_NOOP("MainWindow", "Invert visible cut layers"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionCorelDraw_macro_setup_help, "actionCorelDraw_macro_setup_help", QT_TRANSLATE_NOOP("MainWindow", "CorelDraw macro setup help"), nullptr, nullptr, nullptr, ":/res/icons/help-128.png", nullptr, 0},
    {&Ui_MainWindow::actionSupport_Forum, "actionSupport_Forum", QT_TRANSLATE_NOOP("MainWindow", "KerfXpert Support Forum"), nullptr, nullptr, nullptr, ":/res/icons/kerfxpert-square-256.png", nullptr, 0},
    {&Ui_MainWindow::actionClose_selected_shapes_with_tolerance, "actionClose_selected_shapes_with_tolerance", QT_TRANSLATE_NOOP("MainWindow", "Close selected paths with tolerance"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionFocus_Test, "actionFocus_Test", QT_TRANSLATE_NOOP("MainWindow", "Focus Test"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "If you have an enabled Z axis, the focus test will draw a series of lines at different Z depths to help find your focal point."), ":/res/icons/focus.png", nullptr, 0},
    {&Ui_MainWindow::actionSave_Processed_Bitmap, "actionSave_Processed_Bitmap", QT_TRANSLATE_NOOP("MainWindow", "Save Processed Bitmap"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Save a bitmap that includes all processing and dithering"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionShow_Properties, "actionShow_Properties", QT_TRANSLATE_NOOP("MainWindow", "Show Properties"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionSave_Background_Capture, "actionSave_Background_Capture", QT_TRANSLATE_NOOP("MainWindow", "Save Background Capture"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionSet_First_Target_Position, "actionSet_First_Target_Position", QT_TRANSLATE_NOOP("MainWindow", "Set First Target Position"), QT_TRANSLATE_NOOP("MainWindow", "Alt+1"), nullptr, nullptr, ":/res/icons/pnc-target-1.png", ":/res/icons/pnc-target-c1.png", Checkable},
    {&Ui_MainWindow::actionSet_Second_Target_Position, "actionSet_Second_Target_Position", QT_TRANSLATE_NOOP("MainWindow", "Set Second Target Position"), QT_TRANSLATE_NOOP("MainWindow", "Alt+2"), nullptr, nullptr, ":/res/icons/pnc-target-2.png", ":/res/icons/pnc-target-c2.png", Checkable},
    {&Ui_MainWindow::actionAlign_Output_to_Targets, "actionAlign_Output_to_Targets", QT_TRANSLATE_NOOP("MainWindow", "Align Output to Targets"), QT_TRANSLATE_NOOP("MainWindow", "Alt+3"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "When checked, automatically aligns your job with the targets you've indicated.  Un-check this to turn off Print & Cut mode"), nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionContact_HulmLaser_Support, "actionContact_HulmLaser_Support", QT_TRANSLATE_NOOP("MainWindow", "Contact HulmLaser Support"), nullptr, nullptr, nullptr, ":/res/icons/hulmlaser_icon.png", nullptr, 0},
    {&Ui_MainWindow::actionCreate_QrCode, "actionCreate_QrCode", QT_TRANSLATE_NOOP("MainWindow", "Create QR Code"), nullptr, nullptr, nullptr, ":/res/icons/qrcode.png", nullptr, 0},
    {&Ui_MainWindow::actionInvert_Selection, "actionInvert_Selection", QT_TRANSLATE_NOOP("MainWindow", "&Invert Selection"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+I"), nullptr, nullptr, ":/res/icons/frame-all-128.png", nullptr, 0},
    {&Ui_MainWindow::actionFeeder_Setup, "actionFeeder_Setup", QT_TRANSLATE_NOOP("MainWindow", "Feeder Setup"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+F"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Configure the automatic feed settings for this job"), ":/res/icons/conveyor.svg", nullptr, NoMenuRole},
    {&Ui_MainWindow::actionGenerate_Support_Data, "actionGenerate_Support_Data", QT_TRANSLATE_NOOP("MainWindow", "Generate Support Data"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Gather support information including settings and system info to help KerfXpert support diagnose issues"), ":/res/icons/help-128.png", nullptr, 0},
    {&Ui_MainWindow::actionCamera_Chooser, "actionCamera_Chooser", QT_TRANSLATE_NOOP("MainWindow", "Camera Selection Help"), nullptr, nullptr, nullptr, ":/res/icons/camera-4-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionLock_Selected_Shapes, "actionLock_Selected_Shapes", QT_TRANSLATE_NOOP("MainWindow", "Lock Selected Shapes"), nullptr, nullptr, QT_TRANSLATE_NOOP("MainWindow", "Prevent the selected shapes from being moved until they are unlocked"), ":/res/icons/padlock-3-128.png", nullptr, 0},
    {&Ui_MainWindow::actionUnlock_Selected_Shapes, "actionUnlock_Selected_Shapes", QT_TRANSLATE_NOOP("MainWindow", "Unlock Selected Shapes"), nullptr, nullptr, nullptr, ":/res/icons/padlock-4-128.png", nullptr, 0},
    {&Ui_MainWindow::actionToggle_Wireframe_Filled, "actionToggle_Wireframe_Filled", QT_TRANSLATE_NOOP("MainWindow", "Toggle Wireframe / Filled"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+W"), nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionCut_Shapes, "actionCut_Shapes", QT_TRANSLATE_NOOP("MainWindow", "Cut Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+C"), QT_TRANSLATE_NOOP("MainWindow", "Cut shapes using the last selected shape like a cookie cutter"), QT_TRANSLATE_NOOP("MainWindow", "Cut shapes using the last selected shape like a cookie cutter"), ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionPathTree_Debug, "actionPathTree_Debug", QT_TRANSLATE_NOOP("MainWindow", "PathTree Debug"), nullptr, nullptr, nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionReset_Print_Cut, "actionReset_Print_Cut", QT_TRANSLATE_NOOP("MainWindow", "Reset Print and Cut"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEdit_QR_Code, "actionEdit_QR_Code", QT_TRANSLATE_NOOP("MainWindow", "Edit QR Code"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Edit Qr code contents"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionRubber_band_outline_from_selection, "actionRubber_band_outline_from_selection", QT_TRANSLATE_NOOP("MainWindow", "Create rubber-band outline from selection"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionModeless_Test, "actionModeless_Test", QT_TRANSLATE_NOOP("MainWindow", "Modeless Test"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionInspect_Project_Shapes, "actionInspect_Project_Shapes", QT_TRANSLATE_NOOP("MainWindow", "Inspect Project Shapes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+Shift+I"), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionMeasure, "actionMeasure", QT_TRANSLATE_NOOP("MainWindow", "Measure"), QT_TRANSLATE_NOOP("MainWindow", "Alt+M"), QT_TRANSLATE_NOOP("MainWindow", "<html><head/><body>\n    <p>View Shape Measurements</p>\n    <p>Click on two points to measure\n        <br/>Click and drag to measure a distance</p>\n</body></html>"), nullptr, ":/res/icons/ruler-120.png", nullptr, Checkable},
    {&Ui_MainWindow::actionSave_cut_file, "actionSave_cut_file", QT_TRANSLATE_NOOP("MainWindow", "Save Cut File"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+L"), QT_TRANSLATE_NOOP("MainWindow", "Save the cut data to a file you can upload later (Alt+Shift+L)"), nullptr, ":/res/icons/save-128.png", nullptr, 0},
    {&Ui_MainWindow::actionPrint, "actionPrint", QT_TRANSLATE_NOOP("MainWindow", "Print (black only)"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+P"), QT_TRANSLATE_NOOP("MainWindow", "Print your design to a printer"), nullptr, ":/res/icons/Print.png", nullptr, 0},
    {&Ui_MainWindow::actionPrint_Color, "actionPrint_Color", QT_TRANSLATE_NOOP("MainWindow", "Print (keep colors)"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+P"), QT_TRANSLATE_NOOP("MainWindow", "Print your design to a laser print-driver, preserving all layer colors"), nullptr, ":/res/icons/Print.png", nullptr, 0},
    {&Ui_MainWindow::actionInterval_Test, "actionInterval_Test", QT_TRANSLATE_NOOP("MainWindow", "Interval Test"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Run a test with different interval values to help find the best spacing"), nullptr, ":/res/icons/bidirectional.svg", nullptr, 0},
    {&Ui_MainWindow::actionContact_QuarnelLaser_Support, "actionContact_QuarnelLaser_Support", QT_TRANSLATE_NOOP("MainWindow", "Contact Quarnel Laser Support"), nullptr, nullptr, nullptr, ":/res/icons/QuarnelLaser-Icon.png", nullptr, 0},
    {&Ui_MainWindow::actionAlign_Output_to_Targets_no_scaling, "actionAlign_Output_to_Targets_no_scaling", QT_TRANSLATE_NOOP("MainWindow", "Align Output to Targets (no scaling)"), QT_TRANSLATE_NOOP("MainWindow", "Alt+4"), nullptr, nullptr, nullptr, nullptr, Checkable},
    {&Ui_MainWindow::actionAdjust_Image, "actionAdjust_Image", QT_TRANSLATE_NOOP("MainWindow", "Adjust Image"), QT_TRANSLATE_NOOP("MainWindow", "Alt+I"), QT_TRANSLATE_NOOP("MainWindow", "Adjust image settings and see changes in real-time"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionNest_Selected, "actionNest_Selected", QT_TRANSLATE_NOOP("MainWindow", "Nest Selected"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionExport_Prefs, "actionExport_Prefs", QT_TRANSLATE_NOOP("MainWindow", "Export Prefs"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Export KerfXpert preferences and devices for import to another system"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionImport_Prefs, "actionImport_Prefs", QT_TRANSLATE_NOOP("MainWindow", "Import Prefs"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Import KerfXpert preferences and devices that were exported from another system"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionBoolean_Tools, "actionBoolean_Tools", QT_TRANSLATE_NOOP("MainWindow", "Boolean Assistant"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+B"), QT_TRANSLATE_NOOP("MainWindow", "Open the Boolean Tools Assistant"), nullptr, ":/res/icons/boolean.svg", nullptr, 0},
    {&Ui_MainWindow::actionAlignment_Tools, "actionAlignment_Tools", QT_TRANSLATE_NOOP("MainWindow", "Alignment Tools"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Open the Alignment Tools Helper"), nullptr, ":/res/icons/align-left-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionPnCWizard, "actionPnCWizard", QT_TRANSLATE_NOOP("MainWindow", "Start Wizard"), QT_TRANSLATE_NOOP("MainWindow", "Alt+0"), QT_TRANSLATE_NOOP("MainWindow", "Start Print and Cut Wizard"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEnable_all_air, "actionEnable_all_air", QT_TRANSLATE_NOOP("MainWindow", "Enable all air assist"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Enable Air Assist on all layers"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionDisable_all_air, "actionDisable_all_air", QT_TRANSLATE_NOOP("MainWindow", "Disable all air assist"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Disable Air Assist on all layers"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionInvert_all_air, "actionInvert_all_air", QT_TRANSLATE_NOOP("MainWindow", "Invert all air assist"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Invert Air Assist on all layers"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionTwo_Point_Rotate_Scale, "actionTwo_Point_Rotate_Scale", QT_TRANSLATE_NOOP("MainWindow", "Two-Point Rotate / Scale"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+2"), QT_TRANSLATE_NOOP("MainWindow", "Rotate and optionally Scale the selection by selecting a rotation point, and dragging to rotate"), nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionSort_Cuts_Last, "actionSort_Cuts_Last", QT_TRANSLATE_NOOP("MainWindow", "Sort Cuts Last"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionAbout_KerfXpert, "actionAbout_KerfXpert", QT_TRANSLATE_NOOP("MainWindow", "About KerfXpert"), nullptr, nullptr, nullptr, ":/res/icons/kerfxpert-square-256.png", nullptr, 0},
    {&Ui_MainWindow::actionLoad_Prefs_Backup, "actionLoad_Prefs_Backup", QT_TRANSLATE_NOOP("MainWindow", "Load Prefs Backup"), nullptr, nullptr, nullptr, ":/res/icons/settings-5-256.png", nullptr, 0},
    {&Ui_MainWindow::actionRemove_Backup_Path, "actionRemove_Backup_Path", QT_TRANSLATE_NOOP("MainWindow", "Convert to Text"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Remove text backup, replacing the backup shape with a known font."), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionCenter_Finder, "actionCenter_Finder", QT_TRANSLATE_NOOP("MainWindow", "Center Finder"), nullptr, nullptr, nullptr, ":/res/icons/center-both-icon-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionAuto_Group, "actionAuto_Group", QT_TRANSLATE_NOOP("MainWindow", "Auto-Group"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionDock_Left, "actionDock_Left", QT_TRANSLATE_NOOP("MainWindow", "Dock Left"), QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+A"), QT_TRANSLATE_NOOP("MainWindow", "Dock objects leftward"), nullptr, nullptr, ":/res/icons/dock-left-128.png", 0},
    {&Ui_MainWindow::actionDock_Right, "actionDock_Right", QT_TRANSLATE_NOOP("MainWindow", "Dock Right"), QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+D"), QT_TRANSLATE_NOOP("MainWindow", "Dock objects rightward"), nullptr, nullptr, ":/res/icons/dock-right-128.png", 0},
    {&Ui_MainWindow::actionDock_Up, "actionDock_Up", QT_TRANSLATE_NOOP("MainWindow", "Dock Up"), QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+W"), QT_TRANSLATE_NOOP("MainWindow", "Dock objects upward"), nullptr, nullptr, ":/res/icons/dock-up-128.png", 0},
    {&Ui_MainWindow::actionDock_Down, "actionDock_Down", QT_TRANSLATE_NOOP("MainWindow", "Dock Down"), QT_TRANSLATE_NOOP("MainWindow", "Meta+Ctrl+Shift+S"), QT_TRANSLATE_NOOP("MainWindow", "Dock objects downward"), nullptr, nullptr, ":/res/icons/dock-down-128.png", 0},
    {&Ui_MainWindow::actionCylinderProject, "actionCylinderProject", QT_TRANSLATE_NOOP("MainWindow", "Cylinder Correction Setup"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Show cylinder correction setup"), nullptr, ":/res/icons/cylinder-project.png", nullptr, 0},
    {&Ui_MainWindow::actionPrint_and_Cut, "actionPrint_and_Cut", QT_TRANSLATE_NOOP("MainWindow", "Print and Cut"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Show Print and Cut setup"), nullptr, ":/res/icons/print_and_cut.png", nullptr, 0},
    {&Ui_MainWindow::actionMaterial_Test_Galvo, "actionMaterial_Test_Galvo", QT_TRANSLATE_NOOP("MainWindow", "Material Test"), nullptr, nullptr, nullptr, ":/res/icons/grid-three-up-128.png", nullptr, 0},
    {&Ui_MainWindow::actionJog_Laser_Left, "actionJog_Laser_Left", QT_TRANSLATE_NOOP("MainWindow", "Jog Laser Left"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+["), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionJog_Laser_Right, "actionJog_Laser_Right", QT_TRANSLATE_NOOP("MainWindow", "Jog Laser Right"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+]"), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionJog_Laser_Down, "actionJog_Laser_Down", QT_TRANSLATE_NOOP("MainWindow", "Jog Laser Down"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+["), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionJog_Laser_Up, "actionJog_Laser_Up", QT_TRANSLATE_NOOP("MainWindow", "Jog Laser Up"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+]"), nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEdit_Model_DepthMap, "actionEdit_Model_DepthMap", QT_TRANSLATE_NOOP("MainWindow", "Render as depth map"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionEdit_Model_WireFrame, "actionEdit_Model_WireFrame", QT_TRANSLATE_NOOP("MainWindow", "Render as wireframe"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionEdit_Model_3D, "actionEdit_Model_3D", QT_TRANSLATE_NOOP("MainWindow", "Edit 3D Model"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionLens_Correction_Test, "actionLens_Correction_Test", QT_TRANSLATE_NOOP("MainWindow", "Lens Correction Test"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionResize_Slots, "actionResize_Slots", QT_TRANSLATE_NOOP("MainWindow", "Resize Slots in Selection"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionEdit_Hotkeys, "actionEdit_Hotkeys", QT_TRANSLATE_NOOP("MainWindow", "Edit Hotkeys"), nullptr, nullptr, nullptr, ":/res/icons/filetype-hotkeys-256.png", nullptr, 0},
    {&Ui_MainWindow::actionStartLaser, "actionStartLaser", QT_TRANSLATE_NOOP("MainWindow", "Start Laser"), QT_TRANSLATE_NOOP("MainWindow", "Alt+S"), QT_TRANSLATE_NOOP("MainWindow", "Start Current Job on Laser"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionSend_to_Laser, "actionSend_to_Laser", QT_TRANSLATE_NOOP("MainWindow", "Send to Laser"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+S"), QT_TRANSLATE_NOOP("MainWindow", "Send Current Job to Laser"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionPause_Laser, "actionPause_Laser", QT_TRANSLATE_NOOP("MainWindow", "Pause Laser"), QT_TRANSLATE_NOOP("MainWindow", "Pause"), nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionStop_Laser, "actionStop_Laser", QT_TRANSLATE_NOOP("MainWindow", "Stop Laser"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Cancel"), nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionHome_Laser, "actionHome_Laser", QT_TRANSLATE_NOOP("MainWindow", "Home Laser"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+H"), nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionGo_to_User_Origin, "actionGo_to_User_Origin", QT_TRANSLATE_NOOP("MainWindow", "Go to User Origin"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionFrame_Laser, "actionFrame_Laser", QT_TRANSLATE_NOOP("MainWindow", "Frame Laser"), QT_TRANSLATE_NOOP("MainWindow", "Alt+R"), QT_TRANSLATE_NOOP("MainWindow", "Frame Current Job on Laser"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionRubber_Band_Frame_Laser, "actionRubber_Band_Frame_Laser", QT_TRANSLATE_NOOP("MainWindow", "Rubber-Band Frame Laser"), QT_TRANSLATE_NOOP("MainWindow", "Alt+Shift+R"), QT_TRANSLATE_NOOP("MainWindow", "Rubber-Band Frame Current Job on Laser"), nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionNew_Window, "actionNew_Window", QT_TRANSLATE_NOOP("MainWindow", "New Window"), nullptr, nullptr, nullptr, ":/res/icons/Window-New.svg", nullptr, 0},
    {&Ui_MainWindow::actionProfile_Manager, "actionProfile_Manager", QT_TRANSLATE_NOOP("MainWindow", "Profile Manager"), nullptr, nullptr, nullptr, ":/res/icons/ProfileManager.svg", nullptr, 0},
    {&Ui_MainWindow::actionSelect_shapes_smaller_than_selected, "actionSelect_shapes_smaller_than_selected", QT_TRANSLATE_NOOP("MainWindow", "Select shapes smaller than selected"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionRepeat_Marking, "actionRepeat_Marking", QT_TRANSLATE_NOOP("MainWindow", "Repeat Marking"), nullptr, nullptr, nullptr, ":/res/icons/copy-128.svg", nullptr, 0},
    {&Ui_MainWindow::actionWarp_Selection, "actionWarp_Selection", QT_TRANSLATE_NOOP("MainWindow", "Warp Selection (4 points)"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionDeform_Selection, "actionDeform_Selection", QT_TRANSLATE_NOOP("MainWindow", "Deform Selection (16 points)"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionShape_Maker, "actionShape_Maker", QT_TRANSLATE_NOOP("MainWindow", "Shape Maker"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionTaper_Warp, "actionTaper_Warp", QT_TRANSLATE_NOOP("MainWindow", "Taper Warp"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "Correct for distortion when rotary engraving tapered objects"), nullptr, ":/res/icons/TaperWarp-Icon.png", nullptr, 0},
    {&Ui_MainWindow::action9_Point_Correction, "action9_Point_Correction", QT_TRANSLATE_NOOP("MainWindow", "9 Point Correction (Easy)"), nullptr, nullptr, nullptr, nullptr, nullptr, 0},
    {&Ui_MainWindow::actionExport_Bundle, "actionExport_Bundle", QT_TRANSLATE_NOOP("MainWindow", "Export Bundle"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionImport_Bundle, "actionImport_Bundle", QT_TRANSLATE_NOOP("MainWindow", "Import Bundle"), nullptr, nullptr, nullptr, ":/res/icons/blank.png", nullptr, 0},
    {&Ui_MainWindow::actionExport_Vendor_Bundle, "actionExport_Vendor_Bundle", QT_TRANSLATE_NOOP("MainWindow", "Export Vendor Bundle"), nullptr, nullptr, nullptr, ":/res/icons/export-icon.png", nullptr, 0},
    {&Ui_MainWindow::actionSettingsMenu, "actionSettingsMenu", QT_TRANSLATE_NOOP("MainWindow", "&Settings"), nullptr, QT_TRANSLATE_NOOP("MainWindow", "General KerfXpert settings, like display options, units of measure, etc"), nullptr, ":/res/icons/settings-5-256.png", nullptr, 0},
};
// clang-format on

// Tool modes and their actions.
struct ToolDef
{
    // The number the rest of the window uses for the tool. The numbers are not continuous: 9, 12
    // and 14 to 17 have no entry, so a mode must not be used as an index into the table. Zero must
    // stay free, because ToolModeOfAction answers 0 for an action that is not a tool.
    int mode;
    // The same kind of pointer to member as in the action table, so the lookup works on whichever
    // form is passed in and holds no action of its own.
    QAction *Ui_MainWindow::*member;
};
// The single source for both directions of the lookup, so a mode and its action cannot drift
// apart. Both functions take the first match, hence each mode and each action should be listed
// once. The 13 actions named here all carry the Checkable flag in the action table, which a new
// tool needs too if its button is to show that it is active. The order of the rows has no other
// effect.
const ToolDef kTools[] = {
    {1, &Ui_MainWindow::actionSelect},         {2, &Ui_MainWindow::actionDraw_Lines},
    {3, &Ui_MainWindow::actionRectangle},      {4, &Ui_MainWindow::actionEllipse},
    {5, &Ui_MainWindow::actionPolygon},        {6, &Ui_MainWindow::actionEditText},
    {7, &Ui_MainWindow::actionPosition_Laser}, {8, &Ui_MainWindow::actionRound_Corners},
    {10, &Ui_MainWindow::actionPan_Drag_View}, {11, &Ui_MainWindow::actionEditNodes},
    {13, &Ui_MainWindow::actionStart_Points},  {18, &Ui_MainWindow::actionAddTabs},
    {19, &Ui_MainWindow::actionMeasure},
};

} // namespace

// First of the two passes over the table, run early in setupUi. It makes the objects and sets what
// does not depend on the language; the actions have no text until retranslateActions has run at
// the end of setupUi. Running it twice on one form would make a second set and redirect the
// members to it, while the first set stayed alive as children of the window with the same object
// names.
void Ui_MainWindow::createActions(QMainWindow *window)
{
    // Rows are independent of each other, so their order decides only the order in which the
    // actions are created. The menus and bars choose their own order when they are filled.
    for (const ActionDef &d : kActions) {
        // The window as parent does two things: it deletes the actions with itself, so the form
        // must not delete them, and it makes them part of the object tree that connectSlotsByName
        // searches.
        auto *a = new QAction(window);
        // Has to be set before the end of setupUi, where the slots are connected by this name. A
        // later change of name would not connect or disconnect anything.
        a->setObjectName(QLatin1String(d.name));
        // Stands before the checked test on purpose of order: an action has to be checkable before
        // a checked state means anything.
        if (d.flags & Checkable)
            a->setCheckable(true);
        // Runs before any slot is connected, so the initial check does not call the window's on_
        // slots. For Lock Aspect the flags are 3, and 3 & 2 is not zero, so it starts checked; a
        // tool row has 1, and 1 & 2 is zero.
        if (d.flags & Checked)
            a->setChecked(true);
        // Sets only the starting state; nothing in this loop or in retranslateActions enables the
        // action again, so running the texts a second time does not disturb what the window has
        // enabled since.
        if (d.flags & Disabled)
            a->setEnabled(false);
        // Done while the action is not yet in a menu. On macOS the role is taken into account when
        // the action is placed in the menu bar, so it has to be known before createMenus and
        // fillMenus run.
        if (d.flags & NoMenuRole)
            a->setMenuRole(QAction::NoRole);
        // Set per action, and so stronger than the application-wide attribute. Without the flag
        // the property is not touched, and the action goes on following that attribute.
        if (d.flags & IconInMenu)
            a->setIconVisibleInMenu(true);
        // Rows without a file, such as the cut colours C00 to C29, get no icon at all from here.
        // One file of either kind is enough to build one.
        if (d.iconOff || d.iconOn) {
            // One QIcon holds both pictures, and Qt picks between them by the action's checked
            // state, so no code has to swap icons when a tool is chosen.
            QIcon icon;
            // The empty QSize leaves the size to the file itself; Qt then scales it to the icon
            // size of the bar or menu. Only the Normal mode is given, and Qt derives the greyed
            // look of a disabled action from it.
            if (d.iconOff)
                icon.addFile(QLatin1String(d.iconOff), QSize(), QIcon::Normal, QIcon::Off);
            // Adds to the same icon, it does not replace the first file. On is the checked state,
            // so in a row that is not Checkable this picture is not called for by a click.
            if (d.iconOn)
                icon.addFile(QLatin1String(d.iconOn), QSize(), QIcon::Normal, QIcon::On);
            // Comes after both files are added, because the action keeps its own copy of the icon;
            // a file added to the local one afterwards would not reach the action.
            a->setIcon(icon);
        }
        // Writes the new action into the member the row names. The dot binds more tightly than
        // ->*, so d.member is read first and then applied to this form. From here on, code can use
        // the member by name, for example form.actionUndo. If two rows named the same member the
        // later one would win and the earlier action could no longer be reached through the form.
        this->*d.member = a;
    }
}

// Second pass over the table, called from retranslateUi: once while the form is built and again
// whenever the language changes. It touches texts and keys only, so checked and enabled states and
// icons survive a repeat. It relies on createActions having filled each member the table names, as
// it does not test for null.
void Ui_MainWindow::retranslateActions()
{
    // Walks the same rows as createActions, which is what guarantees that each action it reaches
    // has been made.
    for (const ActionDef &d : kActions) {
        // The same binding as in createActions, this time read and not written. The action object
        // stays the same one, so menus, bars and connections that refer to it remain valid when
        // the language changes.
        QAction *a = this->*d.member;
        // Looks the source text up in the installed translators and returns it unchanged when none
        // has an entry, so an untranslated form shows the English texts. The source is taken as
        // UTF-8, which matters for rows with signs such as ° or ⌘: the file has to be saved in
        // that encoding.
        a->setText(QCoreApplication::translate("MainWindow", d.text));
        // Skipped for null so that the tip keeps following the text. Setting an empty string would
        // not be a way to say the same thing in the table, since the test is for a null pointer
        // and not for an empty text.
        if (d.toolTip)
            a->setToolTip(QCoreApplication::translate("MainWindow", d.toolTip));
        // With null the status tip stays as it is, which is empty for a newly made action. The tip
        // goes through the same context as the other texts.
        if (d.statusTip)
            a->setStatusTip(QCoreApplication::translate("MainWindow", d.statusTip));
        // The key text is translated too, so a language can choose other keys, and NativeText
        // reads key names in the platform's own form. setShortcut replaces the action's whole list
        // of keys: a repeat run puts the table's key back over one changed since, and code that
        // assigns its own keys has to apply them again afterwards. Rows with null are left alone
        // and keep whatever they have.
        if (d.shortcut)
            a->setShortcut(QKeySequence(QCoreApplication::translate("MainWindow", d.shortcut), QKeySequence::NativeText));
    }
}

// Turns a tool mode into the action that stands for it, for instance to check the right button
// when the tool changes. Mode 3 stops at the third row and gives the form's actionRectangle; mode
// 9 matches no row and gives null, so the caller has to test the answer. It is meant for a form
// that has been set up, since a listed mode also gives null while the members are still unset.
QAction *ToolActionForMode(const Ui_MainWindow &form, int mode)
{
    // A plain search is enough for 13 rows. It compares the stored mode and not the position,
    // which is what allows the gaps: mode 10 is the ninth row and mode 19 the last.
    for (const ToolDef &t : kTools)
        if (t.mode == mode)
            return form.*t.member;
    // No row has this mode. Zero ends here as well, so the two functions agree that 0 and null
    // both mean no tool.
    return nullptr;
}

// The reverse of ToolActionForMode over the same table: for a form that is set up, the mode of the
// action returned for a listed mode is that mode again. Actions are compared by address, so the
// form must be the one the action belongs to; the Select action of another window would not be
// recognised and gives 0.
int ToolModeOfAction(const Ui_MainWindow &form, const QAction *action)
{
    // Reads the form's member for each row and compares it with the action given. After setupUi
    // the listed members are set, so a null action matches none of them and falls through to 0.
    // Before setupUi they are still null, and a null action would match the first row and give 1,
    // so do not ask until the form is built.
    for (const ToolDef &t : kTools)
        if (form.*t.member == action)
            return t.mode;
    // An ordinary command such as Undo ends here. The value is distinct from a real answer because
    // no row of the table uses mode 0, and that has to stay true when tools are added.
    return 0;
}
