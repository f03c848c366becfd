#pragma once

#include <QList>
#include <Qt>

#include <functional>

class CutSetting;
struct Point2;
class DeviceProfile;
class EditWindow;
class JobGate;
class MainWindowCore;
class Protocol;
class QDialog;
class QMainWindow;
class QPoint;
class QString;
struct Rect2;
class QWidget;
class Ui_MainWindow;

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

    // --- the window's own state ---
    virtual int ToolMode() const = 0;
    // No preferences file was read at start.
    virtual bool PreferencesNotFound() const = 0;

    // --- project files ---
    virtual bool OpenProject(const QString &path, bool remember, bool showNotes) = 0;

    // -- documents --
    // -- end documents --

    // -- devices --
    // -- end devices --

    // -- jobs --
    // -- end jobs --

    // -- design --
    // The canvas's tool mode (CanvasTool::Mode).
    virtual void SetToolMode(int mode) = 0;
    // The layer list's chosen row, null when none.
    virtual CutSetting *SelectedCutSetting() const = 0;
    // The output bounds of every shape of the project; false when no shape has any.
    virtual bool ProjectOutputBounds(Rect2 &bounds) = 0;
    // The keyboard modifiers at the moment a command runs.
    virtual Qt::KeyboardModifiers KeyboardModifiers() = 0;
    // Sends the laser head to a point of the bed.
    virtual void MoveLaserTo(const Point2 &position) = 0;
    // Opens a modeless tool dialog in a tool mode: auto-save paused, the mode restored when
    // it closes; the widgets that stay enabled beside it.
    virtual void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                                const std::function<void(int)> &closed) = 0;
    virtual QList<QWidget *> ToolDialogKeeps(bool moveDock) const = 0;
    // The grid array dialog on the virtual array whose sources are selected, in the pan tool.
    virtual void EditSelectedArray() = 0;
    // The canvas menu opens at globalPos (a paste from it lands there) or closes.
    virtual void SetCanvasMenuOpen(bool open, const QPoint &globalPos) = 0;
    // -- end design --

protected:
    ~WindowContext() = default;
};
