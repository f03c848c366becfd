#pragma once

// -- documents includes --
#include <QList>
#include <QVector>

#include <functional>
#include <memory>
// -- end documents includes --

class DeviceProfile;
class EditWindow;
class JobGate;
class MainWindowCore;
class Protocol;
class QMainWindow;
class QString;
class Ui_MainWindow;
// -- documents types --
class ActionRegistry;
class ArtBrowser;
class BitmapShape;
class CutLibraryWidget;
class CutSetting;
class Project;
class QDialog;
class QDockWidget;
class QMenu;
class QStringList;
class QTextOptions;
class QWidget;
class Shape;
struct Point2;
struct Rect2;
struct XForm;
// -- end documents types --

// What the window's controllers share, and the one way they reach the window and each
// other: the form, the project and its undo stack, the canvas, the current device, the
// status line, message boxes and the job gate. The window implements it; a controller
// never includes the window's header or another controller's.
class WindowContext
{
public:
    // The window itself: the parent of the controllers' dialogs and message boxes.
    virtual QMainWindow &Window() = 0;
    virtual Ui_MainWindow &Form() = 0;
    virtual MainWindowCore &Core() = 0;
    virtual EditWindow &Canvas() = 0;
    virtual Protocol *CurrentProtocol() const = 0;
    virtual DeviceProfile *CurrentDevice() const = 0;
    virtual ::JobGate &Jobs() = 0;
    virtual bool IsClosing() const = 0;

    // The status line and messages.
    virtual void SetStatusText(const QString &text, bool prompt) = 0;
    virtual void PostMessage(const QString &text, int kind) = 0;
    // Ends a highlighted status message now.
    virtual void ClearHighlitMessage() = 0;
    virtual void ShowMessage(const QString &title, const QString &text) = 0;

    // --- auto-save (AutoSaveController) ---
    // Paused while a dialog edits the design, and restarted afterwards.
    virtual void StartAutoSaveTimer() = 0;
    virtual void StopAutoSaveTimer() = 0;
    // Drops the copy and the restore file (the work was saved or given up).
    virtual void DiscardAutoSave() = 0;
    virtual QString AutoSavePath() const = 0;

    // --- project files ---
    virtual bool OpenProject(const QString &path, bool remember, bool showNotes) = 0;

    // -- documents --
    // The output bounds of every shape of the project; false when no shape has any.
    virtual bool ProjectOutputBounds(Rect2 &bounds) = 0;
    // The print-and-cut transform of the output.
    virtual const XForm &OutputTransform() const = 0;
    // The accepted trace of a bitmap as one undo step; false, taking nothing, without shapes.
    virtual bool CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap) = 0;
    // Routes the messages queued up to now.
    virtual void DrainMessages() = 0;
    // The one modeless dialog of the window, null when none is open.
    virtual QDialog *ModelessDialog() const = 0;
    // Opens a modeless tool dialog in a tool mode; the mode is restored when it closes.
    virtual void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                                const std::function<void(int)> &closed) = 0;
    virtual QList<QWidget *> ToolDialogKeeps(bool moveDock) const = 0;
    // The text options bar, null before it is built.
    virtual QTextOptions *TextOptions() const = 0;
    // Copies the window's values into the preferences and saves them.
    virtual bool StoreWindowPreferences() = 0;
    virtual ActionRegistry &Shortcuts() = 0;
    // The cut library and art library docks, null before they are built.
    virtual CutLibraryWidget *LibraryDock() const = 0;
    virtual ArtBrowser *ArtDock() const = 0;
    // Registers a dock whose visibility each device stores, by key ("DockState_Move", ...).
    virtual void RegisterDockState(const QString &key, QDockWidget *dock) = 0;
    // A new shape of the file's content, owned by the caller; null with *error.
    virtual Shape *ReadImportFile(const QString &path, Project &project, QString *error) = 0;
    virtual Point2 WorkAreaCentre() const = 0;
    // The cursor when it is in the canvas, else the work area's centre.
    virtual Point2 CursorOrCentre() const = 0;
    // The window has not been shown yet.
    virtual bool FirstShowing() const = 0;
    // The layer list's chosen row, null when none.
    virtual CutSetting *SelectedCutSetting() const = 0;
    // The project's life: asks about unsaved work (true when it may go; with dispose it is
    // closed too), empties selection and undo stack before it goes, makes one current.
    virtual bool PromptSaveOnClose(bool dispose) = 0;
    virtual void ReleaseProject() = 0;
    virtual void DisposeProject() = 0;
    virtual void MakeProjectCurrent(std::unique_ptr<Project> project) = 0;
    virtual bool CanImportFile(const QString &path, QString *error) = 0;
    virtual bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen) = 0;
    // The notes of a project opened with "show on load".
    virtual void ShowProjectNotes() = 0;
    virtual void ImportBundle(const QString &path) = 0;
    // The chosen path, empty when cancelled.
    virtual QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                               const QString &folder, const QString &defaultName, bool save) = 0;
    virtual QMenu *RecentProjectsMenu() const = 0;
    // -- end documents --

    // -- devices --
    // -- end devices --

    // -- jobs --
    // -- end jobs --

    // -- design --
    // -- end design --

protected:
    ~WindowContext() = default;
};
