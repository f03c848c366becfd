// The canvas's right-click menu.
#include "ui/mainwindow/CanvasMenuController.h"

#include "core/document/MainWindowCore.h"
#include "core/geometry/Point2.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionLinks.h"

#include <QAction>
#include <QCursor>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>

#include <memory>

namespace {

// The docks and tool bars of the "Windows" submenu, in menu order.
const char *const kWindowToggles[] = {
    "ArtBrowser",     "tbArrangement",    "tbArrangeLong",         "tbBoolTools",
    "CameraControlWidget", "ConsoleWidget", "dwCuts",              "tbCutPalette",
    "tbDocking",      "dwLaser",          "LaserFilesWidget",      "CutLibraryWidget",
    "tbMain",         "tbModes",          "tbNumericEdits",        "MoveLaserWidget",
    "ShapePropertiesWidget", "tbText",    "tbTools",               "VariableTextWidget",
};

// The show-or-hide action of a dock or tool bar of that object name, or of the dock that
// holds a panel of that name.
QAction *ToggleAction(QMainWindow *window, const QString &name)
{
    // Docks are searched before tool bars, so a dock wins if both carry the name. A dock may hold
    // no widget yet, hence the null test before its panel's name is read.
    for (QDockWidget *dock : window->findChildren<QDockWidget *>()) {
        if (dock->objectName() == name || (dock->widget() && dock->widget()->objectName() == name))
            return dock->toggleViewAction();
    }
    for (QToolBar *bar : window->findChildren<QToolBar *>())
        if (bar->objectName() == name)
            return bar->toggleViewAction();
    // A name that matches nothing gives null, and the submenu leaves that entry out.
    return nullptr;
}

} // namespace

// Returns a new menu that the caller must delete, or null when the selection tool is not active.
// The window is its parent as well, but that alone would keep each menu until the window goes.
QMenu *CanvasMenuController::BuildCanvasMenu(const QPoint &pos)
{
    EditWindow &canvas = canvasCtx.Canvas();
    if (toolCtx.ToolMode() != CanvasTool::Select)
        return nullptr;
    // A tool in the middle of a drag is given a mouse release at the click's position, in world
    // coordinates, so that the drag ends before the menu opens.
    if (UITool *tool = canvas.Tool(); tool && tool->IsBusy())
        tool->MouseRelease(canvas.ScreenToWorld(pos));

    QMainWindow *window = &ctx.Window();
    // Actions are looked up by object name in the window, so renaming one in the form drops its
    // entry here without an error from the compiler.
    auto action = [window](const char *name) { return window->findChild<QAction *>(QLatin1String(name)); };
    auto *menu = new QMenu(window);
    auto add = [menu, &action](const char *name) {
        QAction *a = action(name);
        if (a)
            menu->addAction(a);
        return a;
    };
    QMenu *windows = menu->addMenu(tr("Windows"));
    for (const char *name : kWindowToggles)
        if (QAction *toggle = ToggleAction(window, QLatin1String(name)))
            windows->addAction(toggle);

    // Read after the release above, so the menu reflects the selection as the finished drag left
    // it.
    const QVector<Shape *> &selection = docCtx.Core().Selection().Shapes();
    bool anyLocked = false, anyUnlocked = false, anyBackup = false;
    // The conditional picks which flag to set. One locked and one unlocked shape set both, so both
    // lock entries appear; an empty selection sets neither.
    for (Shape *s : selection) {
        (s->IsLocked() ? anyLocked : anyUnlocked) = true;
        if (s->Type() == Shape::Type_Text && static_cast<TextShape *>(s)->backupPath)
            anyBackup = true;
    }
    const int count = selection.size();
    // Null unless exactly one shape is selected, so the single-shape entries below test it first.
    Shape *only = count == 1 ? selection.first() : nullptr;
    auto backup = [](Shape *s) {
        return s && s->Type() == Shape::Type_Text && static_cast<TextShape *>(s)->backupPath;
    };

    for (const char *name : {"actionCut", "actionCopy", "actionPaste", "actionDuplicate"})
        add(name);
    menu->addSeparator();
    add("actionDelete");
    menu->addSeparator();
    for (const char *name : {"actionSelect_All", "actionGroup", "actionUngroup"})
        add(name);
    if (anyUnlocked)
        add("actionLock_Selected_Shapes");
    if (anyLocked)
        add("actionUnlock_Selected_Shapes");
    menu->addSeparator();
    add("actionConvert_to_Path");
    add("actionConvert_to_Bitmap");
    if (count == 2) {
        Shape *a = selection[0], *b = selection[1];
        // True when exactly one of the two is a text: a text and a bitmap pass, two texts or two
        // bitmaps do not. Both shapes must also have an outline path for the entry to show, and it
        // is greyed out if either is a text with a backup path.
        const bool oneText = (a->Type() == Shape::Type_Text) != (b->Type() == Shape::Type_Text);
        if (oneText && a->OutlinePath() && b->OutlinePath())
            if (QAction *apply = add("actionApply_Path_to_Text"))
                apply->setEnabled(!backup(a) && !backup(b));
    }
    if (only && only->Type() == Shape::Type_QrCode)
        add("actionEdit_QR_Code");
    if (only && only->Type() == Shape::Type_Text)
        if (QAction *edit = add("actionEdit_Text"))
            edit->setEnabled(!backup(only));
    if (anyBackup)
        add("actionRemove_Backup_Path");

    // The crop and array actions are the window's own, not copies, so their enabled state is set
    // even when they are left out of the menu. It then holds wherever else the same action is
    // used.
    const bool canCrop = CanApplyCropPath(selection);
    const bool removable = HasRemovableCrop(selection);
    if (QAction *a = action("actionApply_Crop_Path_to_Image")) {
        a->setEnabled(canCrop);
        if (canCrop)
            menu->addAction(a);
    }
    for (const char *name : {"actionRemove_Crop_from_Image", "actionFlatten_Image_Crop"}) {
        if (QAction *a = action(name)) {
            a->setEnabled(removable);
            if (removable)
                menu->addAction(a);
        }
    }
    bool inArray = false, mixed = false, arrayOnly = false;
    // Fills the three flags by reference. They choose the entries in the table below, where one
    // flag decides both whether an action is enabled and whether it is listed.
    ClassifyArraySelection(selection, inArray, mixed, arrayOnly);
    const struct
    {
        const char *name;
        bool shown;
    } arrayEntries[] = {
        {"actionEdit_Array", inArray},       {"actionDuplicate_Array", inArray},
        {"actionFlatten_Array", inArray},    {"actionAdd_To_Array", mixed},
        {"actionRemove_From_Array", arrayOnly}, {"actionExit_Array", inArray},
    };
    for (const auto &entry : arrayEntries) {
        if (QAction *a = action(entry.name)) {
            a->setEnabled(entry.shown);
            if (entry.shown)
                menu->addAction(a);
        }
    }
    menu->addSeparator();
    add("actionPreview");
    if (only && only->Type() == Shape::Type_Bitmap)
        for (const char *name : {"actionTrace_Image", "actionAdjust_Image", "actionSave_Processed_Bitmap"})
            add(name);
    menu->addSeparator();
    add("actionShow_Properties");
    return menu;
}

// Qt emits this signal only while the canvas widget's context menu policy is the custom one.
void CanvasMenuController::Connect()
{
    connect(ctx.Form().ewEdit, &QWidget::customContextMenuRequested, this,
            &CanvasMenuController::on_ewEdit_customContextMenuRequested);
}

// The menu lives until the end of this function, so runMenu, when set in place of exec, must not
// return before it is done with the menu.
void CanvasMenuController::on_ewEdit_customContextMenuRequested(const QPoint &pos)
{
    std::unique_ptr<QMenu> menu(BuildCanvasMenu(pos));
    if (!menu)
        return;
    const QPoint position = QCursor::pos();
    // Marked open before the menu runs and closed only after it returns, so an entry triggered
    // while it runs sees the stored position through CursorOrCentre.
    SetCanvasMenuOpen(true, position);
    if (runMenu)
        runMenu(*menu, position);
    else
        menu->exec(position);
    SetCanvasMenuOpen(false, position);
}

void CanvasMenuController::SetCanvasMenuOpen(bool open, const QPoint &globalPos)
{
    contextMenuOpen = open;
    contextMenuPosition = globalPos;
}

// Gives a world position: the point under the cursor when it lies on the canvas, else the work
// area's centre. With the menu opened at global 500, 400 and an entry clicked at 560, 520, the
// point used is 500, 400.
Point2 CanvasMenuController::CursorOrCentre() const
{
    // While the canvas menu runs, its entries paste where it was opened.
    const QPoint local = ctx.Form().ewEdit->mapFromGlobal(contextMenuOpen ? contextMenuPosition : QCursor::pos());
    if (ctx.Form().ewEdit->rect().contains(local))
        return ctx.Form().ewEdit->ScreenToWorld(local);
    return canvasCtx.WorkAreaCentre();
}
