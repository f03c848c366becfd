#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowCanvasMenu.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowEditBar.h"
#include "ui/mainwindow/context/WindowEdits.h"
#include "ui/mainwindow/context/WindowFileChoice.h"
#include "ui/mainwindow/context/WindowFiles.h"
#include "ui/mainwindow/context/WindowImport.h"
#include "ui/mainwindow/context/WindowLayers.h"
#include "ui/mainwindow/context/WindowStatus.h"
#include "ui/mainwindow/context/WindowTools.h"

#include <QAction>
#include <QCoreApplication>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QVector>

#include <functional>
#include <memory>
#include <thread>

class Project;
class QDragEnterEvent;
class QDropEvent;
class QMimeData;
class Shape;
struct Point2;

// Import and export, the clipboard (the system's or the program's own), undo and redo,
// delete, duplicate, group and ungroup, the zoom actions, which edit actions the selection
// allows, shape locks and the image refresh and replace commands.
class EditController : public WindowController, public WindowEdits, public WindowImport
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;
    WindowCanvas &canvasCtx;
    WindowStatus &statusCtx;
    WindowFileChoice &choiceCtx;
    WindowTools &toolCtx;
    WindowEditBar &editBarCtx;
    WindowArtLibrary &artCtx;
    WindowLayers &layerCtx;
    WindowCanvasMenu &menuCtx;
    WindowFiles *fileCtx = nullptr; // bound by AttachFiles

public:
    EditController(WindowFrame &frame, WindowDocument &document, WindowCanvas &canvas,
                   WindowStatus &status, WindowFileChoice &choice, WindowTools &tools,
                   WindowEditBar &editBar, WindowArtLibrary &arts, WindowLayers &layers,
                   WindowCanvasMenu &canvasMenu)
        : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
          choiceCtx(choice), toolCtx(tools), editBarCtx(editBar), artCtx(arts), layerCtx(layers),
          menuCtx(canvasMenu)
    {
    }
    ~EditController() override;
    // The project files, made after this controller since they import through it; a project
    // file given to the import is opened through them, and so are dropped files.
    void AttachFiles(WindowFiles &files) { fileCtx = &files; }

    // Connects the Edit menu's actions.
    void Connect();
    // Undo and redo keys in a number field act on the document unless the field has typing to undo.
    void SetupFieldUndo();

    // --- import and export ---
    // A new shape of the file's content, owned by the caller; null with *error (empty when
    // the user cancelled the read in its progress dialog).
    Shape *ReadImportFile(const QString &path, Project &project, QString *error) override;
    // Milliseconds a read goes on before its progress dialog shows.
    int importProgressDelay = 1000;
    // Reads the file aside, without changing the current project; what it read is kept for
    // the ImportFile of an Open that follows, so the file is read once.
    bool CanImportFile(const QString &path, QString *error) override;
    // Imports a file centred at position (the work area's centre when position is not
    // finite). With undo the shapes enter as one undo step named after the file.
    bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen) override;
    // Imports a file as one undo step, centred on the work area.
    void ImportFileAtCentre(const QString &path) override;
    bool ExportFile(const QString &path, bool selectionOnly);
    void on_actionImport_triggered();
    void on_actionExport_triggered();

    // --- clipboard ---
    void CopySelection();
    void CutSelection();
    // Deletes the selection as one step (a cut is named so); nothing while a tool is busy.
    // Locked shapes stay, and the first time that happens the user is told why.
    void DeleteSelection(bool cut) override;
    // Pastes the clipboard: at the cursor, or where the shapes were copied from.
    bool PasteClipboard(bool atCursor);
    bool PasteMimeData(const QMimeData &data, bool inCanvas, bool atCursor);
    // Copy and paste go through the system clipboard unless "UseSystemClipboard" is off.
    static bool UsesSystemClipboard();
    const QVector<Shape *> &InternalClipboard() const { return internalClipboard; }
    void ClearInternalClipboard();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionPaste_in_place_triggered();
    // The window's drag and drop: art library graphics and files.
    void DragEnter(QDragEnterEvent *event);
    void Drop(QDropEvent *event);

    // The centre of the canvas's view, in document millimetres.
    Point2 ViewCentre() const;

    // --- edit commands ---
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionDelete_triggered();
    void on_actionDuplicate_triggered();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionZoom_to_Page_triggered();

    // Which edit actions the selection and the clipboard allow.
    void UpdateClipboardActions() override;
    // Paste and Paste in place alone, after a change of the clipboard but not of the selection.
    void UpdatePasteActions();

    // --- shape locks and images ---
    void on_actionLock_Selected_Shapes_triggered();
    void on_actionUnlock_Selected_Shapes_triggered();
    void on_actionRefresh_Image_triggered();
    void on_actionReplace_Image_triggered();
    void on_actionReplace_Image_To_Fit_triggered();
    // The first selected bitmap's image from a file the user picks, keeping its size or not.
    void ReplaceSelectedImage(bool keepSize);
    // An image file to open, empty when cancelled.
    QString ChooseImageFile();

private:
    // False, saying so in the status line, while the canvas tool is busy or refuses commands.
    bool ToolAllowsChange(const QString &refusal);
    void DropReadAside();
    // The window's action of that name, from a table kept between updates; a name it lacks,
    // or whose action is gone, lists the window's actions again unless listed says this
    // update already did. Null when there is none.
    QAction *ActionNamed(const QString &name, bool &listed);

    QHash<QString, QPointer<QAction>> actionsByName;

    QVector<Shape *> internalClipboard; // owned copies
    bool ClipboardCanPaste() const;
    QPointer<QMimeData> systemClipboardData; // what CopySelection last gave the system's clipboard
    std::thread releasing; // lets go of the document of an earlier copy
    // Runs step once the canvas has shown its next frame (at once when it is not shown):
    // for letting go of many shapes after the edit that no longer needs them is on screen.
    void AfterFrame(std::function<void()> step);
    // How long such a step waits for a canvas that does not paint.
    static constexpr int FrameFallbackMs = 500;
    // What CanImportFile read, and the project it was read into.
    Project *asideProject = nullptr;
    Shape *asideShape = nullptr;
    QString asidePath;
};
