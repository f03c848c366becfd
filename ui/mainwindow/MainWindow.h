#pragma once

#include "CoreGui/laser/ProtocolMessageQueue.h"
#include "core/document/MainWindowCore.h"
#include "core/fonts/KXFont.h"
#include "core/geometry/Point2.h"
#include "core/platform/WebLinks.h"
#include "core/geometry/XForm.h"
#include "core/prefs/PrefsStartup.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"
#include "core/platform/WebLinks.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/WindowContext.h"

#include <QColor>
#include <QDialog>
#include <QElapsedTimer>
#include <QMap>
#include <QMainWindow>
#include <QList>
#include <QPoint>
#include <QMap>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AutoSaveController;
class HelpController;
class LanguageController;
class LinksController;
class ConvertController;
class TextController;
class BundleController;
class ArtLibraryController;
class LibraryController;
class FileController;
class VendorController;
class GalvoSetupController;
class ProfilesController;
class MachineController;
class FirstRunController;
class CommandController;
class PrintCutController;
class OutputModesController;
class GalvoJobController;
class PreviewController;
class CanvasMenuController;
class ShapeCommandController;
class ArrangeController;
class ToolController;
class DesignToolsController;
// -- edit --
// -- end edit --
// -- selection --
// -- end selection --
// -- device --
// -- end device --
// -- job --
// -- end job --
// -- prefs --
// -- end prefs --
// -- shell --
class AskersController;
class CameraController;
class DialogHostController;
class NestController;
class ServicesController;
class LayerController;
// -- end shell --
class Connection;
class ArtBrowser;
class CameraControlWidget;
class ConsoleWidget;
class Core_MachineControl;
class CutLibraryWidget;
struct TestJobHost;
class CutPlan;
class CutSetting;
class DeviceProfile;
class EditWindow;
class LaserFilesWidget;
class MoveLaserWidget;
class BitmapShape;
class OriginWidget;
class PrintCutRegistration;
class Protocol;
class QAction;
class QCheckBox;
class QTimer;
class QDialog;
class QDockWidget;
class ActionRegistry;
class AutomaticUpdateCheck;
class QNetworkAccessManager;
class QTranslator;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QTextOptions;
class QToolBar;
class QUdpSocket;
class QUrl;
class SelectionFields;
class Shape;
class ShapeBitmapRenderer;
class SlotResizer;
class SlotResizerDialog;
class ShapePropertiesWidget;
class UndoNode;
class GridArrayDialog;
class QrCodeWidget;
class RadialArrayDialog;
class OffsetDialog;
class CopyAlongPathDialog;
class AdjustImageDialog;
class VariableTextWidget;
class EditTextDialog;
struct WindowPrefsValues;
class Ui_MainWindow;
class LayerListPanel;
class UndoNode;

// The program's one top-level window. It only wires: each slot finds the operation of the
// document, the undo stack or a translator and calls it. Its implementation is split by
// concern (MainWindow_File.cpp, MainWindow_Edit.cpp, MainWindow_Events.cpp, ...).
class MainWindow : public QMainWindow,
                   public QNumEditChange,
                   public QXYControlChange,
                   public EditWindowHost,
                   public ProtocolMsgCallback,
                   public WindowContext
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window while it lives, else null.
    static MainWindow *Instance();

    // --- what the controllers share (WindowContext) ---
    QMainWindow &Window() override { return *this; }
    Ui_MainWindow &Form() override { return *form; }
    EditWindow &Canvas() override;
    MainWindowCore &Core() override { return core; }
    bool IsClosing() const override { return closing; }
    Protocol *CurrentProtocol() const override;
    DeviceProfile *CurrentDevice() const override;
    void ClearHighlitMessage() override;
    void ShowMessage(const QString &title, const QString &text) override;

    // --- messages (any thread posts, the status timer shows them) ---
    void PostMessage(const QString &text, int kind) override;
    QStringList ConsoleLines() const { return consoleLines; }

    // --- project ---
    // Asks about unsaved work; true when the project may go. With dispose it is closed too.
    bool PromptSaveOnClose(bool dispose = true) override;
    // Makes a project built elsewhere (a built-in pattern) current, unmodified; the previous
    // one must have been closed.
    void AdoptProject(std::unique_ptr<Project> project) override;
    QMenu *RecentProjectsMenu() const override { return recentMenu; }

    // --- import, export, clipboard ---
    // Imports a file centred at position (the work area's centre when position is not
    // finite). With undo the shapes enter as one undo step named after the file.
    bool ImportFile(const QString &path, const Point2 &position, bool withUndo, bool fromOpen) override;
    bool ExportFile(const QString &path, bool selectionOnly);
    void CopySelection();
    void CutSelection();
    // Pastes the clipboard: at the cursor, or where the shapes were copied from.
    bool PasteClipboard(bool atCursor);
    bool PasteMimeData(const QMimeData &data, bool inCanvas, bool atCursor);

    // --- window-wide refreshes ---
    void UpdateWindowTitle(bool force) override;
    void UpdateUndoRedoLabels();
    void UpdateClipboardActions();
    void EnableProjectActions(bool enabled);
    void SetToolMode(int mode) override;
    int ToolMode() const override { return toolMode; }

    // --- numeric edit bar (MainWindow_Selection.cpp) ---
    void UpdateSelectionInfo();
    void OnXYChanged(QXYControl *control, bool first, float value) override;
    void OnNumEditChanged(QNumEdit *edit, float value) override;
    QXYControl *PositionControl() const { return xyPosition; }
    QXYControl *SizeControl() const { return xySize; }
    QXYControl *ScaleControl() const { return xyScale; }
    QNumEdit *RotateField() const { return neRotate; }
    OriginWidget *EditOrigin() const { return owEditOrigin; }

    // --- canvas host ---
    void SetToolMode(EditWindow &canvas, int mode) override;
    void DeleteSelection(EditWindow &canvas) override;
    void ShowCursorPosition(EditWindow &canvas, const QString &text) override;
    // MainWindow_Tools.cpp. The "Radius:" value of the fillet tool (millimetres) and whether
    // it is shown; the slot resizer the mode 20 overlay draws, null before that mode.
    float FilletRadius() override;
    void SetToolPanelsValue(bool shown) override;
    void SetFilletRadius(float millimetres);
    bool FilletRadiusShown() const { return filletRadiusShown; }
    QNumEntry *FilletRadiusEntry() const { return sbRadius; }
    SlotResizer *ToolSlotResizer();

    // --- shape commands, print and cut, device selection, canvas menu ---
    // The layer list's chosen row; set by the layer list, null until it is built.
    std::function<CutSetting *()> selectedCutSetting;
    CutSetting *SelectedCutSetting() const override { return selectedCutSetting ? selectedCutSetting() : nullptr; }
    // The output bounds of every shape of the project (output switches waived, no work-area
    // filter, through the print-and-cut transform); false when no shape has any.
    bool ProjectOutputBounds(Rect2 &bounds) override;

    // The "Use Selection Origin" box set, answering what it was.
    bool SetUseSelectionOrigin(bool on);
    // How the test dialogs output their jobs through this window.
    TestJobHost MachineTestHost() override;

    // The canvas menu is open, and where (CanvasMenuController).
    bool ContextMenuOpen() const { return contextMenuOpen; }
    QPoint ContextMenuPosition() const { return contextMenuPosition; }

    // Device and port choice (MainWindow_Device.cpp).
    // Asked when the port saved for a serial device is not on this computer (or none was
    // saved) and its protocol cannot find one itself: the chosen port text, empty for none.
    std::function<QString(const QString &saved, const QStringList &ports)> choosePort;
    QString AskForPort(const QString &saved, const QStringList &ports);
    // Replace the device set-up of the device and port handlers (tests without machines):
    // closeDevice for ReleaseDevice, setUpDevice for UpdateDeviceUi, enumeratePorts for
    // EnumeratePorts. Unset: those are called.
    struct DeviceHooks
    {
        std::function<void()> closeDevice;
        std::function<void(DeviceProfile *, const QString &port, bool connect)> setUpDevice;
        std::function<void()> enumeratePorts;
    } deviceHooks;
    // The camera dock's choice, unset until it is built.
    std::function<void(const QString &camera)> selectCamera;
    // Runs the device switch for cbDeviceList's current item.
    void SwitchToListedDevice();
    // The device the box shows at start, set up as a switch to it would (never asking for
    // a port: a serial device without its port says so on the status line).
    void ApplyStartupDevice();

    // Choices the window asks of the user, replaceable so that tests answer them.
    enum SaveAnswer { AnswerSave, AnswerDiscard, AnswerCancel };
    std::function<SaveAnswer(const QString &title, const QString &text, const QString &question)>
        askSave;
    // Returns the chosen path, empty when cancelled.
    std::function<QString(const QString &caption, const QStringList &filters, int &filterIndex,
                          const QString &folder, const QString &defaultName, bool save)>
        chooseFile;

    // --- documents: controllers and forwards ---
    LinksController &Links() { return *links; }
    ConvertController &Conversions() { return *conversions; }
    TextController &Texts() { return *texts; }
    // Called by the services set-up.
    void SetupRecentFontTimer();
    BundleController &Bundles() { return *bundles; }
    ArtLibraryController &ArtLibraries() { return *arts; }
    void SetupArtBrowser();
    void ReloadChangedArtLibraries();
    void RegisterDockState(const QString &key, QDockWidget *dock) override;
    LibraryController &Library() { return *library; }
    // The cut library dock (made with the window; the selected layer comes from the layer list).
    void SetupLibraryDock();
    // The device's library, or the last one used, once the window is first shown.
    void LoadLibraryAtFirstShow();
    // The dock's list and library follow a change of the current device.
    void LibraryFollowsDevice();
    // Asks to save a modified library; false when its save failed (closing stops).
    bool LibraryAllowsClose();
    bool FirstShowing() const override { return firstShowing; }
    FileController &Files() { return *files; }
    void NewProject() override;
    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    bool OpenProject(const QString &path, bool remember, bool showNotes) override;
    // Saves, asking for a name when saveAs is set or the project has none.
    bool SaveProject(bool saveAs);
    void ShowProjectNotes() override;
    void ImportBundle(const QString &path) override;
    void SetupRecentProjects();
    // --- devices: controllers and forwards ---
    VendorController &Vendors() { return *vendors; }
    GalvoSetupController &GalvoSetup() { return *galvoSetup; }
    void SetupRedLightBox();
    void UpdateRedLightBox();
    bool RunGalvoDeviceSettings() override;
    void ZoomToPage() override;
    ProfilesController &Profiles() { return *profiles; }
    MachineController &Machine() { return *machine; }
    QDialog *MakeCenterFinderDialog() override;
    void on_actionDevice_Settings_triggered();
    FirstRunController &FirstRun() { return *firstRun; }
    // The first device prompt; repeats through the event loop until a device exists.
    void promptForDeviceCreate();
    // The device list and the first-run prompt as the dialogs (the program does at start).
    void UseDeviceDialogs();
    // --- jobs: controllers and forwards ---
    CommandController &Commands() { return *commands; }
    PrintCutController &PrintCuts() { return *printCuts; }
    OutputModesController &OutputModes() { return *outputModes; }
    void UpdateModeIndicators() override;
    QLabel *ModeLabel() override { return statusLabels[2]; }
    bool RefreshingStartFrom() const override { return refreshingStartFrom; }
    GalvoJobController &GalvoJobs() { return *galvoJobs; }
    PreviewController &Previews() { return *previews; }
    void RunGalvoRotarySetup(Protocol *protocol) override;
    void ClickStart() override;
    void OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed) override;
    void MoveLaserWithControl(Point2 &target) override;
    void ImportFileAtCentre(const QString &path) override;
    void QuitApplication() override;
    // --- design: controllers and forwards ---
    CanvasMenuController &CanvasMenu() { return *canvasMenu; }
    void SetCanvasMenuOpen(bool open, const QPoint &globalPos) override;
    ShapeCommandController &ShapeCommands() { return *shapeCommands; }
    // Tab and Shift+Tab on the canvas: the next or previous top-level shape alone selected.
    void action_selectNext();
    void action_selectPrev();
    ArrangeController &Arranging() { return *arrange; }
    // The canvas's selection tool turns the selection or asks for an arranging command.
    void RotateSelection(EditWindow &canvas, float degrees) override;
    void RunSelectionAction(EditWindow &canvas, SelectionAction action) override;
    // The keyboard modifiers at the moment a command runs (replaceable for tests).
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    Qt::KeyboardModifiers KeyboardModifiers() override;
    ToolController &Tools() { return *tools; }
    DesignToolsController &DesignTools() { return *designTools; }
    // Commits or discards a grid array dialog's preview (DesignToolsController).
    void actionGrid_Array_closed(GridArrayDialog *dialog, int result) override;
    // The accepted trace of a bitmap as one "Trace Bitmap" step (ToolController::CommitTrace).
    bool CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap) override;

    // -- edit --
    // -- end edit --
    // -- selection --
    // -- end selection --
    // -- device --
    // -- end device --
    // -- job --
    // -- end job --
    // -- prefs --
    // -- end prefs --
    // -- shell --
    CameraController &Cameras() { return *cameras; }
    DialogHostController &Dialogs() { return *dialogs; }
    void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                        const std::function<void(int)> &closed = nullptr) override;
    QList<QWidget *> ToolDialogKeeps(bool moveDock) const override;
    void EditSelectedArray() override;
    void ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keep, const std::function<void(int)> &onClose);
    QDialog *ModelessDialog() const override { return modelessDialog.data(); }
    void SetModelessDialog(QDialog *dialog) override { modelessDialog = dialog; }
    void ReloadCamera();
    void SetSaveBackgroundEnabled(bool enabled) override;
    void ClickFrame() override;
    void ClickStop() override;
    LayerController &Layers() { return *layers; }
    NestController &Nesting() { return *nesting; }
    ServicesController &Services() { return *services; }
    void ReloadShxFonts();
    bool LayerRowSelected() const;
    QList<QWidget *> FilletRadiusWidgets() const override;
    // -- end shell --

    LanguageController &Translations() { return *language; }

    // --- help, links and the update check ---
    HelpController &Help() { return *help; }
    // The notes dialog (opening a project with "show on load").
    void on_action_ShowNotes_triggered();

    // --- auto-save ---
    AutoSaveController &AutoSaves() { return *autoSave; }
    void StartAutoSaveTimer() override;
    void StopAutoSaveTimer() override;
    void DiscardAutoSave() override;
    QString AutoSavePath() const override;
    void AutoSave() override;

    // Called whenever the undo or redo list changed (the crash log keeps their names).
    std::function<void()> undoChanged;

    // --- timers, local commands, status messages, window handlers (h32b) ---
    // One tick of the 250 ms status timer and of the 50 ms external input poll, now.
    void StatusTick();
    void ExternalInputTick();
    // Queues a protocol message (any thread); the status tick routes it.
    void QueueProtocolMessage(const QString &text, int level);
    // Routes the messages queued up to now; later ones wait for the next drain.
    void DrainMessages() override;
    QString StatusText() const;
    // Shows text in the status label on the prompt (cyan) or notice (green) highlight.
    void SetStatusText(const QString &text, bool prompt) override;
    bool StatusHighlighted() const;
    QColor StatusBackground() const;
    // Every console line as it is routed, with its error flag (the console dock shows them).
    std::function<void(const QString &text, bool error)> consoleOutput;
    // Ends the application ("FORCECLOSE"); replaceable so that tests see it.
    std::function<void()> quitApplication;
    bool MonitorAsleep() const { return monitorAsleep; }
    // --- the current device (h32b) ---
    // Drops the current device: status text, input poll, protocol and connection.
    void ReleaseDevice();
    // Makes device current (none hides the device controls): builds its protocol and
    // connection, points the connection at portText (or the device's own address) and
    // with connectNow connects, then shows what the device can do.
    void UpdateDeviceUi(DeviceProfile *device, const QString &portText, bool connectNow);
    void UpdateDeviceSpecificUi(bool simpleMode);
public:
    // The laser dock's red pointer switch: shown for galvo devices.
    QCheckBox *RedLightBox() const override { return cbEnableRedLight; }
    void RefreshStartFromModes();
    void SetStartFromMode(int mode, bool askTrocen) override;
    void UpdateUnitLabels();
    // Fills the port list for the current device, keeping the shown port when present.
    void EnumeratePorts();
    // A serial or FTDI device whose protocol cannot find the port itself, without a port.
    static bool PortMustBeChosen(const DeviceProfile &device, Protocol *protocol, const QString &portText);
    bool ExternalInputPolling() const { return externalInputTimer != 0; }
    // The once-only rotary refresh of the first Start or Send: done when a device connects,
    // due again when it is released.
    void SetRotaryRefreshed(bool done);
    // After a device profile import: the device list again, the new device chosen, and
    // what the import did (SetDeviceImportResult) told once.
    void SetDeviceImportResult(const QString &importedName, const QString &existingName);
    void ShowDeviceProfileImported();
    // The start-from mode of cbCutOrigin; 2 (absolute coordinates) when it has none.
    int CurrentStartFromMode() const;

    bool ModalRunActive() const override { return modalRunActive; }
    void SetModalRunActive(bool on) override { modalRunActive = on; }

    // --- clipboard choice, tool timeout, project notes ---
    // Copy and paste go through the system clipboard unless "UseSystemClipboard" is off.
    static bool UsesSystemClipboard();
    const QVector<Shape *> &InternalClipboard() const { return internalClipboard; }
    // Milliseconds after which the position-laser tool gives way to the selection tool.
    int PositionLaserTimeout() const { return positionLaserTimeout; }
    // Shows the notes of a project opened with "show on load"; unset: the notes dialog.
    std::function<void()> ShowNotesDialog;
    // --- preferences shown by the window (MainWindow_Prefs.cpp) ---
    // Takes the preferences over; unless forced, reloads them first through
    // reloadPreferences (when set), which answers false when no preferences file was read.
    void LoadPreferences(bool force) override;
    void ApplyPreferencesToPanels();
    // Copies the window's values into the preferences and saves them with their backup.
    bool StoreWindowPreferences() override;
    WindowPrefsValues LiveWindowValues() const;
    std::function<bool()> reloadPreferences;
    bool PreferencesNotFound() const override { return preferencesNotFound; }
    void SetToolbarIconSize(int step);
    void ApplyToolbarIconStep(QToolBar *bar, int step);
    static void SetToolButtonSize(QToolBar *bar, int size);
    static int ToolBarIconPixels(int step);
    static int MoveDockIconPixels(int step);
    // The move dock's button edge; moveDockIconSize (set by the move dock) is told of it.
    int MoveDockIconSize() const { return moveDockIconPixels; }
    std::function<void(int pixels)> moveDockIconSize;
    QList<QToolBar *> MainToolBars() const;
    void ApplyFontScale(float height);
    void UpdateOutputControls();
    bool WindowSizeCheck() const;
    static bool ScreenTooSmall(int screenHeight, int minimumHeight);
    void ResetDockLayout(bool compact);
    void SetupDockingOptions();
    void RetranslateDockingOptions();
    void UpdateDockPaddingUnits();
    QCheckBox *DockMoveAsGroupBox() const { return cbDockMoveAsGroup; }
    QCheckBox *DockLockInnerBox() const { return cbDockLockInner; }
    QNumEntry *DockPaddingEntry() const { return sbDockPadding; }

    // The text options bar of "tbText".
    QTextOptions *TextOptions() const override { return textOptions; }

    // The display units button of the numeric edit bar switches mm and inches.
    QPushButton *UnitsButton() const { return pbUnits; }
    void SwitchUnits();
    void UpdateNumericEditUnits();

    // --- form wiring (MainWindow_FormWiring.cpp) ---
    // Actions whose dialog or panel is not built yet: they only say so in the status bar.
    static QStringList NotBuiltActionNames();
    // Whether the window has the slot the form connects the action to by name.
    bool HasSlotByName(const QString &actionName) const;

    // --- machine control docks and set-up actions (MainWindow_Machine.cpp) ---
    MoveLaserWidget *MovePanel() const override { return movePanel; }
    ConsoleWidget *ConsolePanel() const { return consolePanel; }
    LaserFilesWidget *FilesPanel() const override { return filesPanel; }
    Core_MachineControl *MachineControl() const { return machineControl.get(); }
    // Makes the one machine control object for the move dock and connects its buttons.
    void ConnectMoveControls();
    // Shows, enables and relabels the move, console and file list docks for the device.
    void UpdateMachineDocks() override;
    // The canvas's keypad jogs and laser positioning, through the machine control.
    bool KeyJogIsContinuous() override;
    void JogBy(int xStep, int yStep, bool fromKey) override;
    void JogPressed(int direction) override;
    void JogReleased(int direction) override;
    void MoveLaserTo(const Point2 &position) override; // the canvas host's and the context's
    // --- jobs: start, gate, framing, print and cut (MainWindow_Job.cpp) ---
    // The Start road after the Start button's own checks: checklist, connection, the gate.
    void StartJob();
    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview; plan is filled in
    // mode 0. True when the job was output (or planned).
    bool JobGate(int mode, CutPlan *plan = nullptr) override;
    // The job of shapes a dialog brings, from the start-from mode of the laser dock.
    bool GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                      int mode, CutPlan *plan = nullptr);
    // A controller job file the user picks, streamed (or stored in the controller).
    void SendMachineFile(bool upload);
    // Console and macro bytes to the device as a job; empty bytes do nothing.
    void SendGCodeText(const QByteArray &bytes, int flag, bool upload);
    ::JobGate &Jobs() override;
    int CurrentStartFromMode() override; // the canvas host and the context
    // OK (true) or the other button; Escape means OK.
    bool AskConfirm(const QString &title, const QString &text, const QString &other, bool defaultOk);
    bool SetCutSelected(bool on) override;
    bool SetOptimizeCuts(bool on) override;
    void RefreshHeightFields() override;
    void RefreshRotaryState(bool updateMirror) override;
    void SetRotaryMirror(bool on) override;
    void UpdatePrintAndCutState() override;
    const XForm &OutputTransform() const override { return outputTransform; }
    // Hooks of the move panel: its fire toggle, jog speed and fire power, and switching the
    // test fire off before a job.
    std::function<::JobGate::FrameControls()> frameControls;
    std::function<void()> fireOffBeforeJob;

    // F1 to F4: context help, galvo start, device settings, galvo help.
    void SetupFunctionKeys();
    CutLibraryWidget *LibraryDock() const override { return libraryDock; }

    // --- art library dock (MainWindow_ArtLibrary.cpp) ---
    ArtBrowser *ArtDock() const override { return artBrowser; }

public slots:
    void f1_action_triggered();
    void f2_action_triggered();
    void f3_action_triggered();
    void f4_action_triggered();
    void on_action_Open_triggered();
    void on_actionImport_triggered();
    void on_actionExport_triggered();
    void on_actionUndo_triggered();
    void on_actionRedo_triggered();
    void on_actionCut_triggered();
    void on_actionCopy_triggered();
    void on_actionPaste_triggered();
    void on_actionPaste_in_place_triggered();
    void on_actionDelete_triggered();
    void on_actionDuplicate_triggered();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionZoom_to_Page_triggered();
    // Machine control and set-up (MainWindow_Machine.cpp).
    void on_actionJog_Laser_Left_triggered();
    void on_actionJog_Laser_Right_triggered();
    void on_actionJog_Laser_Down_triggered();
    void on_actionJog_Laser_Up_triggered();
    void on_pbHome_clicked();
    void on_pbHomeAlternate_clicked();
    void on_pbGotoUserOrigin_clicked();
    void on_actionEdit_Calibration_Value_triggered();
    // A debugging action (hidden): the number entry dialog on its own.
    void on_actionTest_QNumEntry_triggered();
    // jobs (MainWindow_Job.cpp)
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbOFrame_clicked();
    void on_pbSendFile_clicked();
    void on_pbSaveToUFile_clicked();

public slots:
    // shape commands, print and cut, device selection, canvas menu
    void on_actionExport_Prefs_triggered();
    void on_cbCutOrigin_currentIndexChanged(int index);
    void on_cbDeviceList_currentIndexChanged(int index);
    void on_cbSerialPort_currentIndexChanged(int index);
    void on_pbDevices_customContextMenuRequested(const QPoint &pos);

    // --- slot resizer, shape properties (MainWindow_AlignSlots.cpp) ---
public slots:
    void on_actionResize_Slots_triggered();
public:
    // Restores nothing itself (the tool dialog service does); accepted: one more resize.
    void actionResize_Slots_closed(SlotResizerDialog *dialog, int result);
    ShapePropertiesWidget *ShapeProperties() const { return shapeProperties; }
private:
    void SetupShapeProperties();
    // Selection and property events reach the dock after the window's own handling.
    void ForwardToShapeProperties(int code);
    ShapePropertiesWidget *shapeProperties = nullptr;
    SlotResizer *dialogSlotResizer = nullptr; // the open slot resizer dialog's, for the overlay
public slots:
    void on_actionShow_Properties_triggered();
public:
public slots:

public slots:
    // --- settings, help, languages and the update check (MainWindow_Settings.cpp,
    // MainWindow_Help.cpp, MainWindow_Language.cpp) ---
    void on_actionSettingsMenu_triggered();
    void on_actionSettingsTool_triggered();
    void on_actionGenerate_Support_Data_triggered();
    void on_actionImport_Prefs_triggered();
    // Imports a preferences file the user picks; confirm: ask first whether to overwrite.
    void ImportPreferences(bool confirm) override;
    void ProfileSelect_Triggered();
    // --- shortcut editor (MainWindow_Hotkeys.cpp) ---
    void on_actionEdit_Hotkeys_triggered();

public:
    // The preferences command (the menu and tool bar slots call it).
    void on_actionSettings_triggered();
    void RebuildProfilesMenu() override;
    ActionRegistry &Shortcuts() override { return *shortcuts; }

    // --- preference profiles, dock states per device (hprofile) ---
    // Stores each registered dock's visibility in the current device (none: nothing).
    void SavePanelVisibilityToDevice();
    // The profile this copy runs on; empty for the default folder or an unmanaged one.
    QString ActiveProfileName() const { return activeProfileName; }
    // Finds the profile of the settings folder: its icon and its name in the title.
    void ApplyActiveProfile();
private:
    QString activeProfileName;
    bool windowValuesShown = false; // the controls hold the loaded preferences
public:

private:
    void SaveInstanceSettings();
    // What the window holds of the preferences, for a save of the preferences file.

    std::unique_ptr<ActionRegistry> shortcuts;

private slots:
    void main_first_shown();
    // h32b: status messages, help prompts, modeless close.
    void ClearHighlitMessage_Slot();
    void CheckWinArch() {}
    void on_cbSerialPort_popupShown();
    void on_cbDeviceList_customContextMenuRequested(const QPoint &position);
    void on_actionEnable_Debug_Log_toggled(bool on);
    void on_actionOpen_prefs_folder_triggered();
    void on_actionView_Wireframe_Coarse_triggered();
    void on_actionView_Wireframe_Smooth_triggered();
    void on_actionView_Filled_Coarse_triggered();
    void on_actionView_Filled_Smooth_triggered();
    void on_actionToggle_Wireframe_Filled_triggered();
    void on_actionDebug_Drawing_triggered(bool on);
    void on_actionDebug_BezierPoints_triggered(bool on);
    void on_actionDebug_BoundingBox_triggered(bool on);
    void on_actionDebug_ClosingPrim_triggered(bool on);
    void on_actionConvert_to_Path_triggered();
    void on_actionInspect_Project_Shapes_triggered();
    void on_actionStartLaser_triggered();
    void on_actionSend_to_Laser_triggered();
    void on_actionFrame_Laser_triggered();
    void on_actionRubber_Band_Frame_Laser_triggered();
    void on_actionGo_to_User_Origin_triggered();
    void on_actionPause_Laser_triggered();
    void on_actionStop_Laser_triggered();
    void on_actionHome_Laser_triggered();
    void ToolActionTriggered();
    void on_EditOriginChanged(int h, int v);
    void pbUnits_clicked();
    void on_actionReset_to_Default_Layout_triggered();
    void DockMoveAsGroup_Clicked(bool on);
    void DockLockInner_Clicked(bool on);
    void DockPadding_Clicked(const QString &text);
    // hslots: laser dock file run, shape locks, image refresh, drag handles, relay rescan,
    // measure window, console verbosity (MainWindow_Slots2.cpp).
public slots:
    void on_pbRunFile_clicked();
    void on_actionLock_Selected_Shapes_triggered();
    void on_actionUnlock_Selected_Shapes_triggered();
    void on_actionRefresh_Image_triggered();
    void on_actionReplace_Image_triggered();
    void on_actionReplace_Image_To_Fit_triggered();
    void ShowMove_Clicked(bool on);
    void ShowScale_Clicked(bool on);
    void ShowRotate_Clicked(bool on);
    void ShowShear_Clicked(bool on);
    void on_pbRescan_clicked();

public:
    // Restores the dock layout when the docks are stacked unevenly on a screen too short
    // (a plain call: no form object of that name).
    void on_doWindowSizeCheck();
    void SetProtocolVerbose(bool on);
    // An image file to open, empty when cancelled.
    QString ChooseImageFile();
    // The status bar's drag-handle boxes: 0 Move, 1 Size, 2 Rotate, 3 Shear.
    QCheckBox *DragHandleBox(int index) const { return dragHandleBoxes[index]; }
    QDialog *MeasureDialog() const;
    // The text of the numeric field that has the keyboard focus, else null.
    static QLineEdit *FocusedNumberText();

private:
    void SetupDragHandleBoxes();
    void ShowDragHandleStates();
    void OpenMeasureDialog();
    void ReplaceSelectedImage(bool keepSize);
    QCheckBox *dragHandleBoxes[4] = {nullptr, nullptr, nullptr, nullptr};

private slots:
    void ActionNotBuiltYet();

protected:
    void changeEvent(QEvent *event) override; // language and locale (MainWindow_Language.cpp)
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // No form action is bound to it yet (game controllers are not read in this version): a
    // plain function, so that the form's connection by name does not look for its action.
    void on_actionEdit_GameControllers_triggered() {}
    bool HandleLaserEvent(int code);
    static bool ToolModeWithoutAction(int mode);
    // Hands a new tool what the window keeps for it.
    void ToolChosen(EditWindow &canvas, int mode);
    // Undo and redo keys in a number field act on the document unless the field has typing to undo.
    void SetupFieldUndo();
    void SetupNumericEdits();
    void SetupWindowMenu();
    void SetupFormWiring();
    bool ToolAllowsSelectionEdit() const;
    SelectionFields CurrentSelectionFields() const;
    void PushSelectionEdit(UndoNode *command);
    // h32b: timers and local commands.
    void AppendConsoleLine(const QString &text, bool error) override;
    void RaiseConsole();
    void ShowStripState(int state);
    // Tells the user why the controller's state allows no job now; false when it does.
    bool MachineRefusesJob(Protocol &protocol);
    void ShowPauseLabel(bool pause);
    void UpdateLaserPanelsFromTick(Protocol &protocol, int online, bool busy, float progress,
                                   float elapsed, float remaining);
    bool CutSelectedChecked() const;
    static bool HasOutputLayer();
    void RunFrameButton();
    void RunStartButton();
    // h32b: the device-dependent parts of the window.
    void ShowNoDeviceUi(bool noDevice);
    void ShowDeviceUi(const DeviceProfile &device, Protocol &protocol) override;
    void ShowLaserSelection(Protocol &protocol);
    void FinishDeviceUi(const DeviceProfile &device, Protocol &protocol);
    void ApplyDockVisibility();
    void ArrangeSimpleModeTools(bool simpleMode);
    void SetViewMode(bool antialiasing, bool filled);
    void ShowViewMode();
    static bool LaserButtonOffered(const QPushButton *button, bool needEnabled);
    // Empties selection and undo stack, then deletes the project.
    void ReleaseProject() override;
    void DisposeProject() override;
    void MakeProjectCurrent(std::unique_ptr<Project> project) override;
    // A new shape of the file's content, owned by the caller; null with *error.
    Shape *ReadImportFile(const QString &path, Project &project, QString *error) override;
    bool CanImportFile(const QString &path, QString *error) override;
    QString ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                       const QString &folder, const QString &defaultName, bool save) override;
    Point2 WorkAreaCentre() const override;
    Point2 CursorOrCentre() const override;

    // jobs (MainWindow_Job.cpp)
    void FillJobGate() override;
    bool ConfirmChecklist();
    bool PortStillToChoose(const DeviceProfile *device) const;
    bool IgnoresButtonsWhileAsleep() const;
    Protocol *ReadyForPauseOrStop(const char *logText) const;
    ::JobGate::FrameControls FrameControlsNow() const;
    // With openGalvoFraming, a galvo device's live framing dialog opens (and false is returned).
    bool FrameReady(bool openGalvoFraming = false);
    void SetStartFromMode(int mode);
    std::unique_ptr<::JobGate> jobGate;
    XForm outputTransform;

    std::unique_ptr<Ui_MainWindow> form;
    MainWindowCore core;
    ProtocolMessageQueue messages;
    QStringList consoleLines;
    QLabel *statusLabels[3] = {nullptr, nullptr, nullptr};
    QMenu *recentMenu = nullptr;
    QXYControl *xyPosition = nullptr;
    QXYControl *xySize = nullptr;
    QXYControl *xyScale = nullptr;
    QNumEdit *neRotate = nullptr;
    OriginWidget *owEditOrigin = nullptr;
    // h32b: timers, status highlight, modeless dialog.
    int externalInputTimer = 0;
    qint64 positionLaserTimeout = 0; // ms; 15000 while the position-laser tool is on
    QElapsedTimer positionLaserClock;
    bool pauseShowsPause = true; // pbPause reads "Pause" (false: "Resume")
    bool modalRunActive = false; // a job or frame runner dialog of the window is open
    bool statusHighlighted = false;
    QColor normalStatusColour;
    QString connectionLostText; // "Connection lost" of the G-code thread, translated once
    bool monitorAsleep = false;
    bool notGalvo = true;
    bool refreshingStartFrom = false;
    bool fillingPorts = false; // set while the port or device list is refilled
    bool updatingUnits = false;
    QString importedDeviceName; // a device import waiting to be told
    QString importRenamedFrom;  // the name the import found taken
    // Docks whose visibility each device stores, by key ("DockState_Move", ...).
    QMap<QString, QDockWidget *> dockStates;
    std::unique_ptr<Project> ownedProject; // the current project
    int statusTimer = 0;
    int toolMode = 1;
    bool closing = false;
    bool titleModified = false;
    QString titleText;
    bool firstShowing = true;
    QLabel *lblRadius = nullptr;
    QCheckBox *cbEnableRedLight = nullptr;
    QNumEntry *sbRadius = nullptr;
    QAction *radiusActions[2] = {nullptr, nullptr};
    bool filletRadiusShown = false;
    std::shared_ptr<SlotResizer> slotResizer; // shared: its type stays incomplete here

    // Machine control docks (MainWindow_Machine.cpp).
    void SetupMachineDocks();
    void ReportNotBuilt(const QString &what);
    MoveLaserWidget *movePanel = nullptr;
    ConsoleWidget *consolePanel = nullptr;
    LaserFilesWidget *filesPanel = nullptr;
    std::unique_ptr<Core_MachineControl> machineControl;
    // clipboard, fillet radius, modeless dialog
    void ClearInternalClipboard();
    void SetupFilletRadius();
    void UpdateFilletRadiusUnits();
    QVector<Shape *> internalClipboard; // owned copies
    QPointer<QDialog> modelessDialog;
    QPushButton *pbUnits = nullptr;
    QTextOptions *textOptions = nullptr;
    QCheckBox *cbDockMoveAsGroup = nullptr;
    QCheckBox *cbDockLockInner = nullptr;
    QLabel *lblDockPadding = nullptr;
    QNumEntry *sbDockPadding = nullptr;
    int moveDockIconPixels = 18;
    bool preferencesNotFound = false;
    // shape commands, print and cut, device selection, canvas menu
    void CloseDeviceForSwitch();
    void SetUpListedDevice(DeviceProfile *device, const QString &port, bool connect);
    bool contextMenuOpen = false;
    QPoint contextMenuPosition;
    CutLibraryWidget *libraryDock = nullptr;
    ArtBrowser *artBrowser = nullptr; // art library dock

    // The variable text dock (MainWindow_Design.cpp).
public:
    VariableTextWidget *VariableTextPanel() const override { return variableTextPanel; }
private:
    void SetupDesignTools();
    VariableTextWidget *variableTextPanel = nullptr;

    // hd2: optimise, close with tolerance, boolean assistant and boolean commands
    // (MainWindow_ShapeDialogs.cpp).
public slots:

    // Galvo live framing, rotary runner and setup, repeat marking (MainWindow_Galvo.cpp).
public:

    // The controllers, made after the form and gone before it.
    std::unique_ptr<AutoSaveController> autoSave;
    std::unique_ptr<HelpController> help;
    std::unique_ptr<LanguageController> language;
    std::unique_ptr<LinksController> links;
    std::unique_ptr<ConvertController> conversions;
    std::unique_ptr<TextController> texts;
    std::unique_ptr<BundleController> bundles;
    std::unique_ptr<ArtLibraryController> arts;
    std::unique_ptr<LibraryController> library;
    std::unique_ptr<FileController> files;
    std::unique_ptr<VendorController> vendors;
    std::unique_ptr<GalvoSetupController> galvoSetup;
    std::unique_ptr<ProfilesController> profiles;
    std::unique_ptr<MachineController> machine;
    std::unique_ptr<FirstRunController> firstRun;
    std::unique_ptr<CommandController> commands;
    std::unique_ptr<PrintCutController> printCuts;
    std::unique_ptr<OutputModesController> outputModes;
    std::unique_ptr<GalvoJobController> galvoJobs;
    std::unique_ptr<PreviewController> previews;
    std::unique_ptr<CanvasMenuController> canvasMenu;
    std::unique_ptr<ShapeCommandController> shapeCommands;
    std::unique_ptr<ArrangeController> arrange;
    std::unique_ptr<ToolController> tools;
    std::unique_ptr<DesignToolsController> designTools;
    // -- edit --
    // -- end edit --
    // -- selection --
    // -- end selection --
    // -- device --
    // -- end device --
    // -- job --
    // -- end job --
    // -- prefs --
    // -- end prefs --
    // -- shell --
    std::unique_ptr<AskersController> askers;
    std::unique_ptr<CameraController> cameras;
    std::unique_ptr<DialogHostController> dialogs;
    CameraControlWidget *cameraDock = nullptr; // owned by the window, made by cameras
    std::unique_ptr<LayerController> layers;
    std::unique_ptr<NestController> nesting;
    std::unique_ptr<ServicesController> services;
    QPointer<LayerListPanel> layerPanel; // owned by layers
    // -- end shell --
};

// Opens url on the desktop when the mouse cursor is on widget.
bool OpenHelpForWidgetUnderCursor(QWidget *widget, const QUrl &url);
