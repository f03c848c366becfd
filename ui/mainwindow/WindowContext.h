#pragma once

#include <QList>
#include <QMap>
#include <QVector>
#include <Qt>

#include <functional>
#include <memory>

class ActionRegistry;
class ArtBrowser;
class BitmapShape;
class CutLibraryWidget;
class CutPlan;
class CutSetting;
class DeviceProfile;
class EditWindow;
class GridArrayDialog;
class JobGate;
class LaserFilesWidget;
class MainWindowCore;
class MoveLaserWidget;
struct Point2;
class Project;
class Protocol;
class QCheckBox;
class QDialog;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMenu;
class QPoint;
class QString;
class QStringList;
class QTextOptions;
class QWidget;
struct Rect2;
class Shape;
class SlotResizer;
struct TestJobHost;
class Ui_MainWindow;
class VariableTextWidget;
struct XForm;

// What the window's controllers share, and the one way they reach the window and each
// other: the form, the project and its undo stack, the canvas, the current device, the
// status line, message boxes and the job gate. The window's host implements it; a
// controller never includes the window's header, its host's or another controller's.
class WindowContext
{
public:
    enum SaveAnswer { AnswerSave, AnswerDiscard, AnswerCancel };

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

    // --- documents ---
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
    // shapesKept: shapes made since the old project that are meant to outlive it (a project
    // already read in its place), left out of the count of shapes left behind.
    virtual void DisposeProject(int shapesKept = 0) = 0;
    virtual void MakeProjectCurrent(std::unique_ptr<Project> project) = 0;
    virtual bool CanImportFile(const QString &path, QString *error) = 0;
    virtual bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen) = 0;
    // The notes of a project opened with "show on load".
    virtual void ShowProjectNotes() = 0;
    virtual void ImportBundle(const QString &path) = 0;
    // The chosen path, empty when cancelled.
    virtual QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                               const QString &folder, const QString &defaultName, bool save) = 0;
    // Several existing files; empty when cancelled.
    virtual QStringList ChooseFiles(const QString &caption, const QStringList &filters, int &filterIndex,
                                    const QString &folder) = 0;
    virtual QMenu *RecentProjectsMenu() const = 0;

    // --- devices ---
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

    // --- jobs ---
    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview.
    virtual bool JobGate(int mode, CutPlan *plan = nullptr) = 0;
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
    // Asks the device for the head (x, y, z, u) through the machine control, which keeps it
    // and moves the canvas marker; the move dock shows it. False when no device answers.
    virtual bool ReadLaserPosition(float &x, float &y, float &z, float &u) = 0;
    // The status bar's mode label.
    virtual QLabel *ModeLabel() = 0;
    // The start-from box is being refilled: its origin changes are no user's.
    virtual bool RefreshingStartFrom() const = 0;
    // A console line, as the message drain routes it.
    virtual void AppendConsoleLine(const QString &text, bool error) = 0;
    virtual void UpdateWindowTitle(bool force) = 0;
    // The Start button's road, its own checks first.
    virtual void ClickStart() = 0;

    // --- design ---
    // The canvas's tool mode (CanvasTool::Mode) is ToolMode().
    virtual void SetToolMode(int mode) = 0;
    // The keyboard modifiers at the moment a command runs.
    virtual Qt::KeyboardModifiers KeyboardModifiers() = 0;
    // The grid array dialog on the virtual array whose sources are selected, in the pan tool.
    virtual void EditSelectedArray() = 0;
    // The canvas menu opens at globalPos (a paste from it lands there) or closes.
    virtual void SetCanvasMenuOpen(bool open, const QPoint &globalPos) = 0;

    // -- edit --
    // The undo and redo actions' texts and states from the undo stack.
    virtual void UpdateUndoRedoLabels() = 0;
    // The canvas host's delete of the selection.
    virtual void DeleteSelection(EditWindow &canvas) = 0;
    // The art library dock's drags and pastes, and files dropped or pasted as links.
    virtual bool PasteArtLibraryData(const class QMimeData &data, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    virtual bool PasteShapesDocument(const class QByteArray &bytes, bool inCanvas, bool atCursor,
                                     const Point2 *point) = 0;
    virtual bool IsArtLibraryDrag(const QMimeData &data, const class QObject *source) const = 0;
    virtual void OpenUrls(const QMimeData &data, const Point2 &position) = 0;
    // The text of the numeric field that has the keyboard focus, else null.
    virtual class QLineEdit *FocusedFieldText() = 0;
    // What the edit actions' states follow: the tool allows selection edits, a layer row is
    // selected, and the numeric edit bar's fields.
    virtual bool SelectionEditAllowed() const = 0;
    virtual bool LayerRowChosen() const = 0;
    virtual QList<QWidget *> SelectionEditWidgets() const = 0;
    // -- end edit --
    // -- selection --
    // The open slot resizer dialog's resizer, for the overlay; null when none is open.
    virtual SlotResizer *DialogSlotResizer() const = 0;
    // Selection, property and unit events for the shape properties dock.
    virtual void ForwardToShapeProperties(int code) = 0;
    // The fillet radius field follows the display units.
    virtual void UpdateFilletRadiusUnits() = 0;
    // The one modeless dialog: the rest of the window but keep is disabled until it closes.
    virtual void OpenModelessDialog(QDialog *dialog, const QList<QWidget *> &keep,
                                    const std::function<void(int)> &onClose) = 0;
    // -- end selection --
    // -- device --
    // Clears the print-and-cut targets and their alignment of the output.
    virtual void ResetPrintAndCut() = 0;
    // What the window holds of the preferences, for a save of the preferences file.
    virtual struct WindowPrefsValues LiveWindowValues() const = 0;
    virtual void EnableCameraDock(bool on) = 0;
    // The laser dock's red pointer switch follows the current protocol.
    virtual void UpdateRedLightBox() = 0;
    // The docks whose visibility each device stores, by key.
    virtual const QMap<QString, QDockWidget *> &DockStates() const = 0;
    // The position and size fields in millimetres (0) or inches (1).
    virtual void SetXYFieldUnits(int units) = 0;
    // The support and material height fields for the current project and units.
    virtual void RefreshHeightFields() = 0;
    // The device part of the status bar.
    virtual void SetDeviceStatusText(const QString &text) = 0;
    // The 50 ms poll of a galvo board's inputs.
    virtual void SetExternalInputPolling(bool on) = 0;
    // The move dock lets go of the protocol about to go (a test fire goes off).
    virtual void MachineProtocolChanging() = 0;
    // The layer list's protocol; rebuild: its cut list again.
    virtual void LayerPanelFollowsDevice(Protocol *protocol, bool rebuild) = 0;
    virtual void SetRotaryRefreshed(bool done) = 0;
    // The cut library dock's list and library follow the current device.
    virtual void LibraryFollowsDevice() = 0;
    // The device-dependent parts of the window (DeviceUiController).
    virtual void ShowNoDeviceUi(bool noDevice) = 0;
    virtual void ApplyDockVisibility() = 0;
    virtual void UpdateUnitLabels() = 0;
    virtual void FinishDeviceUi(const DeviceProfile &device, Protocol &protocol) = 0;
    virtual void SavePanelVisibilityToDevice() = 0;
    // Where a protocol sends its messages.
    virtual class ProtocolMsgCallback *MessageCallback() = 0;
    // The camera dock chooses the camera a device used last.
    virtual void SelectCamera(const QString &camera) = 0;
    // -- end device --
    // -- job --
    // The status line's label (the middle one of the status bar).
    virtual QLabel &StatusLabel() = 0;
    // The position-laser tool has been on longer than it may stay.
    virtual bool PositionLaserExpired() const = 0;
    // Serves the local command datagrams queued now.
    virtual void ReadLocalCommands() = 0;
    // The helpers offered on "ALARM:2" and on a lost connection.
    virtual void ShowAlarm2Help() = 0;
    virtual void ShowConnectionLostHelp() = 0;
    // The dock registered under key ("DockState_Console", ...), null when none.
    virtual QDockWidget *RegisteredDock(const QString &key) const = 0;
    // The Frame button's road, its own checks first.
    virtual void ClickFrame() = 0;
    // The pause button reads "Pause" (true) or "Resume".
    virtual void ShowPauseLabel(bool pause) = 0;
    virtual bool PauseShowsPause() const = 0;
    // The print-and-cut targets the output aligns to.
    virtual const class PrintCutRegistration &PrintCutTargets() const = 0;
    // A galvo device's live framing dialog.
    virtual void OpenGalvoFraming() = 0;
    // The move dock's test fire off, when the machine controls exist.
    virtual void FireOffNow() = 0;
    // The machine controls' go-to-origin and home buttons.
    virtual void GoToUserOrigin() = 0;
    virtual void HomeLaser() = 0;
    // A job refused in alarm: the box that also offers Unlock and Home.
    virtual void ShowAlarmBox(const QString &title, const QString &text) = 0;
    // Sets the chosen device up again on its stored port (after the port was changed).
    virtual void ReconnectDevice() = 0;
    // The next or previous top-level shape alone selected (the canvas's Tab keys).
    virtual void SelectNeighbourShape(bool next) = 0;
    virtual void ShowContextHelp() = 0;
    virtual void OpenDeviceSettings() = 0;
    // -- end job --
    // -- prefs --
    // The move dock is told the edge of its buttons.
    virtual void ShowMoveDockIconSize(int pixels) = 0;
    // The numeric edit bar's units button, null before it is built.
    virtual class QPushButton *DisplayUnitsButton() const = 0;
    // Tool bar icons by size step, the font scale and the docking options' units and values.
    virtual void SetToolbarIconSize(int step) = 0;
    virtual void ApplyFontScale(float height) = 0;
    virtual void UpdateDockPaddingUnits() = 0;
    virtual void ShowDockingPreferences() = 0;
    // Reloads the preferences file (unless a test replaced it); none read: PreferencesNotFound.
    virtual void ReloadPreferences() = 0;
    // What other parts of the window take from the preferences: the move dock's jog
    // settings, the numeric edit bar's units, the drag-handle boxes, the SHX fonts, the camera.
    virtual void ReloadJogSettings() = 0;
    virtual void RefreshNumericEditUnits() = 0;
    virtual void RestoreDragHandleStates() = 0;
    virtual void ReloadShxFontList() = 0;
    virtual void RestartCamera() = 0;
    // The numeric edit bar's origin picker.
    virtual class OriginWidget *EditOriginWidget() const = 0;
    // -- end prefs --
    // -- shell --
    // The move and file list docks, null until they are made.
    virtual MoveLaserWidget *MovePanel() const = 0;
    virtual LaserFilesWidget *FilesPanel() const = 0;
    virtual void NewProject() = 0;
    // Makes a project built elsewhere current, unmodified.
    virtual void AdoptProject(std::unique_ptr<Project> project) = 0;
    virtual void SetStartFromMode(int mode, bool askTrocen) = 0;
    // What the preferences dialog changed: the device widgets for simple mode, the start-from
    // list, the palette's icons.
    virtual void UpdateDeviceSpecificUi(bool simpleMode) = 0;
    virtual void FillStartFromList() = 0;
    virtual void UpdatePaletteIcons() = 0;
    // The next variable-text record when the project uses variable text and auto advance is
    // on (the dock follows); whether the project uses variable text.
    virtual bool AutoAdvanceVariableText() = 0;
    // The laser dock's boxes, answering what they were.
    virtual bool SetCutSelected(bool on) = 0;
    virtual bool SetOptimizeCuts(bool on) = 0;
    virtual void ClickStop() = 0;
    // The one modeless dialog is this one, or none.
    virtual void SetModelessDialog(QDialog *dialog) = 0;
    // Commits or discards a grid array dialog's preview.
    virtual void actionGrid_Array_closed(GridArrayDialog *dialog, int result) = 0;
    // The fillet tool's radius label and entry, enabled in that tool only.
    virtual QList<QWidget *> FilletRadiusWidgets() const = 0;
    // The variable text dock, null before it is made.
    virtual VariableTextWidget *VariableTextPanel() const = 0;
    // -- end shell --

    // --- machine docks ---
    // The job controller's frame helpers: a job of the shapes from the current origin (modes
    // as the job gate's), the checks before framing, a frame of bounds with the controls now.
    virtual bool GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                              int mode, CutPlan *plan) = 0;
    virtual bool FrameReady(bool openGalvoFraming) = 0;
    virtual bool FrameBounds(const Rect2 &bounds) = 0;
    // The console dock's verbose switch; the file list's upload (a send when false).
    virtual void SetProtocolVerbose(bool on) = 0;
    virtual void SendMachineFile(bool upload) = 0;

    // --- project life, title, tool mode ---
    // The question about unsaved work (a test may answer it).
    virtual SaveAnswer AskSave(const QString &title, const QString &text, const QString &question) = 0;
    // Saves, asking for a name when saveAs is set or the project has none.
    virtual bool SaveProject(bool saveAs) = 0;
    // Deletes the tool dialogs that closed.
    virtual void DeleteClosedDialogs() = 0;
    // The active profile's name, empty when none.
    virtual QString ActiveProfileName() const = 0;
    virtual void OpenMeasureDialog() = 0;
    // The tool bars' buttons follow the tool mode.
    virtual void UpdateToolButtons() = 0;
    virtual void UpdateClipboardActions() = 0;

protected:
    ~WindowContext() = default;
};

// The context of the main window that holds widget (itself or a parent), else null.
WindowContext *WindowContextOf(QWidget *widget);
