#pragma once

#include <functional>

class CutPlan;
class DeviceProfile;
class EditWindow;
class JobGate;
class MainWindowCore;
class Protocol;
class QDialog;
class QLabel;
class QMainWindow;
class QString;
struct Point2;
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

    // --- project files ---
    virtual bool OpenProject(const QString &path, bool remember, bool showNotes) = 0;

    // -- documents --
    // -- end documents --

    // -- devices --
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
    // The output transform and the laser dock's indicators from the print-and-cut alignment.
    virtual void UpdatePrintAndCutState() = 0;
    // The mode label, the mode icons and cbCylCorEnabled from the device's state.
    virtual void UpdateModeIndicators() = 0;
    // Opens a modeless tool dialog beside the canvas and the move dock, in the selection
    // tool; closed runs with its result.
    virtual void OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed) = 0;
    // The centre finder on the current protocol.
    virtual QDialog *MakeCenterFinder() = 0;
    // Moves the head through the machine control, when there is one.
    virtual void MoveLaserWithControl(Point2 &target) = 0;
    // The status bar's mode label.
    virtual QLabel *ModeLabel() = 0;
    // The start-from mode of cbCutOrigin (JobGate::StartFrom).
    virtual int CurrentStartFromMode() = 0;
    // The start-from box is being refilled: its origin changes are no user's.
    virtual bool RefreshingStartFrom() const = 0;
    // A console line, as the message drain routes it.
    virtual void AppendConsoleLine(const QString &text, bool error) = 0;
    // The output transform mirrored for the rotary, or not.
    virtual void SetRotaryMirror(bool on) = 0;
    virtual void UpdateWindowTitle(bool force) = 0;
    // Hands the current project, selection, device and laser dock settings to the job gate.
    virtual void FillJobGate() = 0;
    // A job or frame runner dialog of the window is open (the external buttons wait).
    virtual bool ModalRunActive() const = 0;
    virtual void SetModalRunActive(bool on) = 0;
    virtual void RefreshRotaryState(bool updateMirror) = 0;
    // The Start button's road, its own checks first.
    virtual void ClickStart() = 0;
    // -- end jobs --

    // -- design --
    // -- end design --

protected:
    ~WindowContext() = default;
};
