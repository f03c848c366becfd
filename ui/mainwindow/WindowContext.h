#pragma once

#include <QList>
#include <Qt>

#include <functional>

class CutPlan;
class CutSetting;
class DeviceProfile;
class EditWindow;
class JobGate;
class MainWindowCore;
struct Point2;
class Protocol;
class QCheckBox;
class QDialog;
class QLabel;
class QMainWindow;
class QPoint;
class QString;
class QWidget;
struct Rect2;
struct TestJobHost;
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
    // A job or frame runner dialog of the window is open: the board's inputs start nothing.
    virtual bool ModalRunActive() const = 0;
    virtual void SetModalRunActive(bool on) = 0;
    // How the test dialogs output their jobs through the window.
    virtual TestJobHost MachineTestHost() = 0;
    // The device-dependent parts of the window for the device and its protocol.
    virtual void ShowDeviceUi(const DeviceProfile &device, Protocol &protocol) = 0;
    virtual void ZoomToPage() = 0;
    // The laser dock's red pointer switch, null until it is made.
    virtual QCheckBox *RedLightBox() const = 0;
    // The preferences: stored with the window's values, taken over again, and the profiles
    // menu rebuilt after the profile manager.
    virtual bool StoreWindowPreferences() = 0;
    virtual void LoadPreferences(bool force) = 0;
    virtual void RebuildProfilesMenu() = 0;
    // The galvo device settings (false when the device is no galvo) and rotary set-up.
    virtual bool RunGalvoDeviceSettings() = 0;
    virtual void RunGalvoRotarySetup(Protocol *protocol) = 0;
    // The move, console and file list docks for the current device.
    virtual void UpdateMachineDocks() = 0;
    virtual void MoveLaserTo(const Point2 &position) = 0;
    // The laser dock's start-from mode and what follows the rotary, print-and-cut and
    // cylinder correction state.
    virtual int CurrentStartFromMode() = 0;
    virtual void SetRotaryMirror(bool on) = 0;
    virtual void RefreshRotaryState(bool updateMirror) = 0;
    virtual void UpdateModeIndicators() = 0;
    virtual void UpdatePrintAndCutState() = 0;
    // Hands the job gate the window's current job settings.
    virtual void FillJobGate() = 0;
    // Imports a preferences file the user picks; confirm: ask first whether to overwrite.
    virtual void ImportPreferences(bool confirm) = 0;
    // -- end devices --

    // -- jobs --
    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview.
    virtual bool JobGate(int mode, CutPlan *plan = nullptr) = 0;
    // The window's one open modeless dialog, else null.
    virtual QDialog *ModelessDialog() const = 0;
    // Writes the auto-save copy now.
    virtual void AutoSave() = 0;
    // Imports a file as one undo step, centred on the work area.
    virtual void ImportFileAtCentre(const QString &path) = 0;
    // Ends the application.
    virtual void QuitApplication() = 0;
    // Opens a modeless tool dialog beside the canvas and the move dock, in the selection
    // tool; closed runs with its result.
    virtual void OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed) = 0;
    // The centre finder on the current protocol.
    virtual QDialog *MakeCenterFinderDialog() = 0;
    // Moves the head through the machine control, when there is one.
    virtual void MoveLaserWithControl(Point2 &target) = 0;
    // The status bar's mode label.
    virtual QLabel *ModeLabel() = 0;
    // The start-from box is being refilled: its origin changes are no user's.
    virtual bool RefreshingStartFrom() const = 0;
    // A console line, as the message drain routes it.
    virtual void AppendConsoleLine(const QString &text, bool error) = 0;
    virtual void UpdateWindowTitle(bool force) = 0;
    // The Start button's road, its own checks first.
    virtual void ClickStart() = 0;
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
