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

class ArrayShape;
class AutoSaveController;
// -- documents controllers --
class LinksController;
class ConvertController;
class TextController;
class BundleController;
class ArtLibraryController;
class LibraryController;
class FileController;
// -- end documents --
// -- devices controllers --
// -- end devices --
// -- jobs controllers --
// -- end jobs --
// -- design controllers --
// -- end design --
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
class LaserEvent;
class LayerListPanel;
class UndoNode;

// The values of the image adjustment, as the bitmap and its layer hold them.
struct ImageAdjustment
{
    float interval = 0.0f, dpi = 0.0f, halftoneAngle = 0.0f, cellsPerInch = 0.0f;
    int imageMode = 0;
    bool negative = false;
    QString linkPath;
    float gamma = 1.0f, contrast = 0.0f, brightness = 0.0f, enhanceAmount = 0.0f;
    int enhanceRadius = 0;
};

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
    void AdoptProject(std::unique_ptr<Project> project);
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
    void UpdateWindowTitle(bool force);
    void UpdateUndoRedoLabels();
    void UpdateClipboardActions();
    void EnableProjectActions(bool enabled);
    void SetToolMode(int mode);
    int ToolMode() const { return toolMode; }

    // --- numeric edit bar (MainWindow_Selection.cpp) ---
    void UpdateSelectionInfo();
    void OnXYChanged(QXYControl *control, bool first, float value) override;
    void OnNumEditChanged(QNumEdit *edit, float value) override;
    QXYControl *PositionControl() const { return xyPosition; }
    QXYControl *SizeControl() const { return xySize; }
    QXYControl *ScaleControl() const { return xyScale; }
    QNumEdit *RotateField() const { return neRotate; }
    OriginWidget *EditOrigin() const { return owEditOrigin; }

    // --- arranging (MainWindow_Arrange.cpp) ---
    // Docks the selection: 0 left, 1 right, 2 up, 3 down (swapped for mirrored output).
    bool DockSelection(int action);
    // Connected when the actions are made (after the form's connections by name).
    void on_actionAuto_Join_selected_shapes_triggered();
    void on_actionRubber_band_outline_from_selection_triggered();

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

    // Print and cut (MainWindow_PrintCut.cpp).
    void ResetPrintAndCut();
    void AlignOutputToTargets(QAction *chosen, QAction *other);
    // Reads the laser position for a print-and-cut target; unset: the current protocol's.
    std::function<bool(Point2 &)> queryLaserPosition;
    // Opens a modeless tool dialog in a tool mode: auto-save paused, the mode restored when
    // it closes.
    void OpenToolDialog(QDialog *dialog, int mode, bool moveDock, const QList<QWidget *> &keep,
                        const std::function<void(int)> &closed = nullptr) override;
    QList<QWidget *> ToolDialogKeeps(bool moveDock) const override;
    // The print-and-cut wizard and the centre finder; unset until those dialogs are built.
    std::function<QDialog *(QWidget *parent)> makePnCDialog;
    // The print-and-cut wizard on the window's registration and the move panel.
    QDialog *MakePnCDialog();
    std::function<QDialog *(QWidget *parent)> makeCenterFinderDialog;
    // The centre finder on the current protocol, moving the head through the window.
    QDialog *MakeCenterFinderDialog();
    // The "Use Selection Origin" box set, answering what it was.
    bool SetUseSelectionOrigin(bool on);
    // How the test dialogs output their jobs through this window.
    TestJobHost MachineTestHost();
    // The rotary set-up on a non-galvo protocol; the rotary state is refreshed afterwards.
    void RunRotarySetup(Protocol *protocol);
    // The galvo cylinder correction set-up; on OK with the correction on, rotary output and
    // the print-and-cut alignment go off.
    void RunCylinderCorrectionSetup(Protocol *protocol);
    // The grid array dialog on the virtual array whose sources are selected, in the pan tool.
    void EditSelectedArray();
    std::function<QDialog *(QWidget *parent, ArrayShape *array)> makeGridArrayDialog;

    // The canvas menu (MainWindow_ContextMenu.cpp).
    bool ContextMenuOpen() const { return contextMenuOpen; }
    QPoint ContextMenuPosition() const { return contextMenuPosition; }
    // The menu for a click at pos, before it runs; null outside the selection tool.
    QMenu *BuildCanvasMenu(const QPoint &pos);
    // Shows the menu; tests replace it to inspect and close it.
    std::function<void(QMenu &, const QPoint &)> runMenu;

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
    // The camera dock's choice, unset until it is built; the iVorta device information,
    // unset: the dialog (tests may put their own in place).
    std::function<void(const QString &camera)> selectCamera;
    std::function<void(Protocol *)> showIVortaInfo;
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

    // -- documents: controller accessors and forwards --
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
    void NewProject();
    // Opens a project file, or imports any other file as a new project. A file that cannot
    // be read leaves the current project as it was and says why.
    bool OpenProject(const QString &path, bool remember, bool showNotes) override;
    // Saves, asking for a name when saveAs is set or the project has none.
    bool SaveProject(bool saveAs);
    void ShowProjectNotes() override;
    void ImportBundle(const QString &path) override;
    void SetupRecentProjects();
    // -- end documents --
    // -- devices: controller accessors and forwards --
    // -- end devices --
    // -- jobs: controller accessors and forwards --
    // -- end jobs --
    // -- design: controller accessors and forwards --
    // -- end design --

    // --- auto-save ---
    AutoSaveController &AutoSaves() { return *autoSave; }
    void StartAutoSaveTimer() override;
    void StopAutoSaveTimer() override;
    void DiscardAutoSave() override;
    QString AutoSavePath() const override;
    void AutoSave();

    // Called whenever the undo or redo list changed (the crash log keeps their names).
    std::function<void()> undoChanged;

    // --- timers, local commands, status messages, window handlers (h32b) ---
    // The port of the local command socket, 0 when none is bound.
    quint16 CommandPort() const;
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
    // Tool modes of their menu actions, printing and open-shape selection (MainWindow_ToolSlots.cpp).
    void SelectOpenShapes(bool setToScanOnly);
public slots:
    void on_actionTwo_Point_Rotate_Scale_triggered();
    void on_actionWarp_Selection_triggered();
    void on_actionDeform_Selection_triggered();
    void on_actionShape_Maker_triggered();
    void on_actionPathTree_Debug_triggered();
    void on_actionPrint_triggered();
    void on_actionPrint_Color_triggered();
    void on_actionSelect_open_vectors_triggered();
    void on_actionSelect_open_shapes_set_to_scan_triggered();
public:
    // The laser dock's red pointer switch (MainWindow_RedLight.cpp): shown for galvo devices.
    void SetupRedLightBox();
    void UpdateRedLightBox();
    QCheckBox *RedLightBox() const { return cbEnableRedLight; }
    void EnableRedLight_StateChanged(int state);
    void RefreshStartFromModes();
    void SetStartFromMode(int mode, bool askTrocen);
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
    // Special output modes: 0 rotary, 1 print and cut, 2 cylinder correction. Keeping one
    // switches the other two off.
    void MakeModeExclusive(int mode);
    // The mode label, the mode icons and cbCylCorEnabled from the device's state.
    void UpdateModeIndicators();
    QString ModeLabelText() const;

    bool ModalRunActive() const { return modalRunActive; }
    void SetModalRunActive(bool on) { modalRunActive = on; }

    // --- nesting, clipboard choice, services, modeless dialogs (MainWindow_Services.cpp) ---
    // Copy and paste go through the system clipboard unless "UseSystemClipboard" is off.
    static bool UsesSystemClipboard();
    const QVector<Shape *> &InternalClipboard() const { return internalClipboard; }
    // A layer row is selected in the cut list.
    bool LayerRowSelected() const;
    // Nests the selection, or every top-level shape, through the external page. chooser
    // picks the nested file (a file dialog unless a test sets it).
    void NestSelected();
    std::function<QString(const QString &folder)> chooseNestedFile;
    void SetSelection(const QVector<Shape *> &shapes);
    // Shows the one modeless dialog: every other widget of the window is disabled until it
    // finishes, then onClose runs with its result.
    void ShowModelessDialog(QDialog *dialog, const QList<QWidget *> &keep,
                            const std::function<void(int)> &onClose);
    void ShowModelessDialogKeeping(QDialog *dialog, QWidget *keep, const std::function<void(int)> &onClose);
    QDialog *ModelessDialog() const override;
    void UpdateToolButtons();
    // Milliseconds after which the position-laser tool gives way to the selection tool.
    int PositionLaserTimeout() const { return positionLaserTimeout; }
    qint64 ToolTimerElapsed() const;
    void ReloadShxFonts();
    bool ShxFolderMissing() const { return shxFolderMissing; }
    void SetCanvasToolFlag(bool on);
    bool AutoAdvanceVariableText();
    void EnableCaptureAction(bool on);
    void SetFirstTargetChecked(bool on);
    // Shows the notes of a project opened with "show on load"; unset: the notes dialog.
    std::function<void()> ShowNotesDialog;
    // --- preferences shown by the window (MainWindow_Prefs.cpp) ---
    // Takes the preferences over; unless forced, reloads them first through
    // reloadPreferences (when set), which answers false when no preferences file was read.
    void LoadPreferences(bool force);
    void ApplyPreferencesToPanels();
    // Copies the window's values into the preferences and saves them with their backup.
    bool StoreWindowPreferences() override;
    WindowPrefsValues LiveWindowValues() const;
    std::function<bool()> reloadPreferences;
    bool PreferencesNotFound() const { return preferencesNotFound; }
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

    // --- shape-tool commands (MainWindow_ToolDialogs.cpp) ---
    // The offset with the stored settings, no dialog (Offset with Ctrl held); false when
    // nothing was made.
    bool FinalizeOffset();
    // The accepted trace of a bitmap: the traced shapes (image pixel coordinates, owned by
    // the window from here on) in one group on the current layer, placed on the bitmap, as
    // one "Trace Bitmap" step that removes the bitmap too when asked (never the camera
    // background). False, taking nothing, without shapes.
    bool CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap) override;
    static XForm TracedShapesTransform(const BitmapShape &bitmap);
    // What the image adjustment edits: the bitmap's layer values and its own adjustments
    // (contrast, brightness and enhance amount in percent).
    static ImageAdjustment ImageAdjustmentOf(BitmapShape &bitmap);
    // The accepted adjustment as one "Adjust Image" step: a changed layer value replaces the
    // layer's settings once, each changed adjustment is one property change. False (and no
    // step) when nothing changed.
    bool CommitImageAdjustment(BitmapShape *bitmap, const ImageAdjustment &adjustment);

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
    MoveLaserWidget *MovePanel() const { return movePanel; }
    ConsoleWidget *ConsolePanel() const { return consolePanel; }
    LaserFilesWidget *FilesPanel() const { return filesPanel; }
    Core_MachineControl *MachineControl() const { return machineControl.get(); }
    // Makes the one machine control object for the move dock and connects its buttons.
    void ConnectMoveControls();
    // Shows, enables and relabels the move, console and file list docks for the device.
    void UpdateMachineDocks();
    // The first device prompt; repeats through the event loop until a device exists.
    void promptForDeviceCreate();
    // The devices dialog and the first-run device dialog (0 go back, 1 no machine, 2 quit);
    // unset until those dialogs exist, and then the prompt does nothing.
    std::function<void()> runDevicesDialog;
    std::function<int()> runInitialDeviceDialog;
    // Sets both to the device list and the first-run prompt (the program does at start).
    void UseDeviceDialogs();
    // The firmware file chooser, replaceable so that tests answer it.
    std::function<QString()> chooseFirmwareFile;
    // The canvas's keypad jogs and laser positioning, through the machine control.
    bool KeyJogIsContinuous() override;
    void JogBy(int xStep, int yStep, bool fromKey) override;
    void JogPressed(int direction) override;
    void JogReleased(int direction) override;
    void MoveLaserTo(const Point2 &position) override;
    // --- jobs: start, gate, framing, print and cut (MainWindow_Job.cpp) ---
    // The Start road after the Start button's own checks: checklist, connection, the gate.
    void StartJob();
    // The job gate in mode 0 plan, 1 start, 2 send, 3 save, 4 preview; plan is filled in
    // mode 0. True when the job was output (or planned).
    bool JobGate(int mode, CutPlan *plan = nullptr);
    // The job of shapes a dialog brings, from the start-from mode of the laser dock.
    bool GenerateJobFromCurrentOrigin(const QVector<Shape *> &shapes, const Rect2 &bounds,
                                      int mode, CutPlan *plan = nullptr);
    // A controller job file the user picks, streamed (or stored in the controller).
    void SendMachineFile(bool upload);
    // Console and macro bytes to the device as a job; empty bytes do nothing.
    void SendGCodeText(const QByteArray &bytes, int flag, bool upload);
    ::JobGate &Jobs() override;
    int CurrentStartFromMode() override;
    // OK (true) or the other button; Escape means OK.
    bool AskConfirm(const QString &title, const QString &text, const QString &other, bool defaultOk);
    bool SetCutSelected(bool on);
    bool SetOptimizeCuts(bool on);
    void RefreshHeightFields();
    void RefreshRotaryState(bool updateMirror);
    void SetRotaryMirror(bool on);
    void UpdatePrintAndCutState();
    // The targets; the canvas shows them from the first use on.
    PrintCutRegistration &PrintCut();
    const XForm &OutputTransform() const override { return outputTransform; }
    // Hooks of the move panel: its fire toggle, jog speed and fire power, and switching the
    // test fire off before a job.
    std::function<::JobGate::FrameControls()> frameControls;
    std::function<void()> fireOffBeforeJob;

    // The job preview on a plan (MainWindow_Preview.cpp): the from-here action (1 start,
    // 2 send, 3 save) and its place in the plan, or 0. runPreview replaces the dialog.
    int RunPreview(CutPlan &plan, const Point2 &anchor, qint32 position[3]);
    std::function<int(CutPlan &plan, const Point2 &anchor, qint32 position[3])> runPreview;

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
    void on_actionAlign_Output_to_Targets_triggered();
    void on_actionAlign_Output_to_Targets_no_scaling_triggered();
    void on_actionPreview_triggered();
    void on_actionSave_cut_file_triggered();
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
    void on_actionSelect_All_triggered();
    void on_actionInvert_Selection_triggered();
    // Tab and Shift+Tab on the canvas: the next or previous top-level shape alone selected.
    void action_selectNext();
    void action_selectPrev();
    void on_actionGroup_triggered();
    void on_actionUngroup_triggered();
    void on_actionZoom_In_triggered();
    void on_actionZoom_Out_triggered();
    void on_actionZoom_to_Page_triggered();
    void on_actionFrame_Selection_triggered();
    // Machine control and set-up (MainWindow_Machine.cpp).
    void on_actionJog_Laser_Left_triggered();
    void on_actionJog_Laser_Right_triggered();
    void on_actionJog_Laser_Down_triggered();
    void on_actionJog_Laser_Up_triggered();
    void on_pbHome_clicked();
    void on_pbHomeAlternate_clicked();
    void on_pbGotoUserOrigin_clicked();
    void on_actionUpload_new_Firmware_triggered();
    void on_actionDevice_Settings_triggered();
    void on_actionRotary_Setup_triggered();
    void on_actionCylinderProject_triggered();
    void on_actionCalibrate_Camera_triggered();
    void on_actionCalibrate_Camera_Alignment_triggered();
    // Camera actions and the two image saves (MainWindow_Camera.cpp).
    void on_actionCapture_Camera_Image_triggered();
    void on_actionCamera_Chooser_triggered();
    void on_actionSave_Processed_Bitmap_triggered();
    void on_actionSave_Background_Capture_triggered();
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

    // --- arrange, flip, order and page moves (MainWindow_Arrange.cpp, MainWindow_PageMoves.cpp) ---
    void on_actionAlign_Left_triggered();
    void on_actionAlign_Right_triggered();
    void on_actionAlign_Vertical_Centers_triggered();
    void on_actionAlign_Top_triggered();
    void on_actionAlign_Bottom_triggered();
    void on_actionAlign_Horizontal_Centers_triggered();
    void on_actionAlign_Centers_triggered();
    void on_actionDistribute_Horizontal_Centered_triggered();
    void on_actionDistribute_Horizontal_Spaced_triggered();
    void on_actionDistribute_Vertical_Centered_triggered();
    void on_actionDistribute_Vertical_Spaced_triggered();
    void on_actionMake_same_width_triggered();
    void on_actionMake_same_height_triggered();
    void on_actionMove_H_Together_triggered();
    void on_actionMove_V_Together_triggered();
    void on_actionAlign_Horizontally_triggered();
    void on_actionAlign_Vertically_triggered();
    void on_actionDistribute_Horizontally_triggered();
    void on_actionDistribute_Vertically_triggered();
    void on_actionFlip_Horizontal_triggered();
    void on_actionFlip_Vertical_triggered();
    void on_actionMirror_Across_Line_triggered();
    void on_actionRotate_90_Clockwise_triggered();
    void on_actionRotate_90_Counter_Clockwise_triggered();
    void on_actionPush_forward_in_draw_order_triggered();
    void on_actionPush_backward_in_draw_order_triggered();
    void on_actionPush_to_front_triggered();
    void on_actionPush_to_back_triggered();
    void on_actionBreak_apart_triggered();
    void on_actionMove_to_Upper_Left_triggered();
    void on_actionMove_to_Upper_Right_triggered();
    void on_actionMove_to_Lower_Left_triggered();
    void on_actionMove_to_Lower_Right_triggered();
    void on_actionMove_to_Page_Center_triggered();
    void on_actionMove_to_Left_triggered();
    void on_actionMove_to_Right_triggered();
    void on_actionMove_to_Top_triggered();
    void on_actionMove_to_Bottom_triggered();
    void on_actionMove_Laser_to_Selection_Center_triggered();
    void on_actionMove_Laser_to_Upper_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Upper_Right_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Lower_Right_of_Selection_triggered();
    void on_actionMove_Laser_to_Top_of_Selection_triggered();
    void on_actionMove_Laser_to_Bottom_of_Selection_triggered();
    void on_actionMove_Laser_to_Left_of_Selection_triggered();
    void on_actionMove_Laser_to_Right_of_Selection_triggered();
    void on_actionMove_to_Laser_Position_triggered();
    void on_actionMove_Selection_triggered();

public:
    // Turns the unlocked selected shapes about the selection's centre (radians, positive
    // clockwise on an unmirrored view), as one undo step.
    void RotateSelection(float radians);
    void RotateSelection(EditWindow &canvas, float degrees) override;
    void RunSelectionAction(EditWindow &canvas, SelectionAction action) override;
    // hx, vy: -1 minimum side, 0 centre, +1 maximum side. With laser set, or Ctrl held, the
    // head goes to that point of the selection instead of the shapes to the page's.
    void MoveSelectionToPageAnchor(float hx, float vy, bool laser);
    void MoveSelectionToPageEdge(float hx, float vy, bool laser);
    // Runs a pop-up menu of the window at the cursor (replaceable, so that tests pick).
    std::function<void(QMenu &menu)> runPopup;
    // The keyboard modifiers at the moment a command runs (replaceable for tests).
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    // The device's position (x, y, z, u); false when no device answers.
    std::function<bool(float &x, float &y, float &z, float &u)> readLaserPosition;

private:
    void RunPopup(const QList<QAction *> &actions);
    bool ReadLaserPosition(float &x, float &y, float &z, float &u);

public slots:
    // shape commands, print and cut, device selection, canvas menu
    void on_actionSelect_layer_vectors_triggered();
    void on_actionSelect_shapes_smaller_than_selected_triggered();
    void on_actionSelect_Contained_Shapes_triggered();
    void on_actionAuto_Group_triggered();
    void on_actionWeld_Shapes_triggered();
    void on_actionCut_Shapes_triggered();
    void on_actionDelete_Duplicate_Shapes_triggered();
    void on_actionDelete_Overlapping_Lines_triggered();
    void on_actionClose_Path_triggered();
    void on_actionFlatten_Array_triggered();
    void on_actionSet_First_Target_Position_triggered();
    void on_actionSet_Second_Target_Position_triggered();
    void on_actionReset_Print_Cut_triggered();
    void on_actionPnCWizard_triggered();
    void on_actionPrint_and_Cut_triggered();
    void on_actionCenter_Finder_triggered();
    void on_actionExport_Prefs_triggered();
    void on_cbCutOrigin_currentIndexChanged(int index);
    void on_cbDeviceList_currentIndexChanged(int index);
    void on_cbSerialPort_currentIndexChanged(int index);
    void on_pbDevices_customContextMenuRequested(const QPoint &pos);
    void on_pbDevices_clicked();
    void on_actionIVorta_Device_Information_triggered();
    // --- the Vantorex and iVorta set-up dialogs (MainWindow_Vendor.cpp) ---
    void on_actionTest_Fire_Vantorex_triggered();
    void on_actionCalibrate_Your_Vantorex2_triggered();
    void on_actionClean_Your_Vantorex2_Lens_triggered();
    void on_actionClean_Your_Vantorex2_Lens_2_triggered();
    void on_actionScan_for_WIFI_Vantorex_2_devices_triggered();
    void on_actionFind_Wifi_Device_triggered();
public:
    void ShowIVortaDeviceInfo(Protocol *protocol);
public slots:
    void on_ewEdit_customContextMenuRequested(const QPoint &pos);
    void modeless_closed(int result);

    // --- align tools helper, slot resizer, shape properties (MainWindow_AlignSlots.cpp) ---
public slots:
    void on_actionAlignment_Tools_triggered();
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
    // The align command of an align tools helper code (1 left ... 7 horizontal centres).
    void AlignByCode(int code);
    // Runs the modal align tools helper (tests replace it); unset: exec.
    std::function<int(QDialog &)> runAlignDialog;
public slots:

public slots:
    // --- settings, help, languages and the update check (MainWindow_Settings.cpp,
    // MainWindow_Help.cpp, MainWindow_Language.cpp) ---
    void on_actionSettingsMenu_triggered();
    void on_actionSettingsTool_triggered();
    void on_action_ShowNotes_triggered();
    void on_actionHelp_and_Notes_triggered();
    void on_actionAbout_KerfXpert_triggered();
    void on_actionCheck_for_Updates_triggered();
    void on_actionGenerate_Support_Data_triggered();
    void on_actionImport_Prefs_triggered();
    // Imports a preferences file the user picks; confirm: ask first whether to overwrite.
    void ImportPreferences(bool confirm);
    void on_actionOnline_Documentation_triggered();
    void on_actionPDF_Documentation_Link_triggered();
    void on_actionOnline_Video_Tutorials_triggered();
    void on_actionSupport_Forum_triggered();
    void on_actionCorelDraw_macro_setup_help_triggered();
    void on_actionVisit_the_Fenwold_Labs_Community_triggered();
    void on_actionFenwoldCommunity_triggered();
    void on_actionVisit_the_Fenwold_Labs_Help_Center_triggered();
    void on_actionFenwold_Labs_Help_Center_triggered();
    void on_actionIVorta_Help_Center_triggered();
    void on_actionContact_HulmLaser_Support_triggered();
    void on_actionContact_QuarnelLaser_Support_triggered();
    void ContactSecondOemSupport();
    void help_action_triggered();
    void CFU_StartCheckForUpdates();
    void slotLanguageChanged(QAction *action);
    void ProfileSelect_Triggered();
    // --- shortcut editor (MainWindow_Hotkeys.cpp) ---
    void on_actionEdit_Hotkeys_triggered();

public:
    // The preferences command (the menu and tool bar slots call it).
    void on_actionSettings_triggered();
    void BuildLanguageMenu();
    void LoadLanguage(const QString &code);
    void CheckLanguageAction(const QString &code);
    QString CurrentLanguage() const { return currentLanguage; }
    // The folder BuildLanguageMenu lists (the program's "languages" folder unless set).
    void SetLanguagesFolder(const QString &folder) { languagesFolder = folder; }
    QMap<QString, QAction *> LanguageActions() const { return languageActions; }
    void RebuildProfilesMenu();
    ActionRegistry &Shortcuts() override { return *shortcuts; }
    // The automatic check at the first showing, when it is due (started 2 s later).
    // The automatic check at the first showing, when it is due (started 2 s later). Only
    // the program switches it on, so that windows made by tests stay off the network.
    void MaybeStartAutomaticUpdateCheck(bool helpDue);
    void SetAutomaticUpdateCheck(bool on) { automaticUpdateCheck = on; }
    AutomaticUpdateCheck *UpdateCheckRequest() const { return autoUpdate; }
    // The online probe's address (WebLinks::OnlineProbe unless set).
    QString onlineProbe;

    // --- prefs backups, preference profiles, dock states per device (hprofile) ---
    // Puts the backup in place of "prefs.ini" (written beside it and renamed) and applies
    // it; false, with a message, when the file is refused.
    bool RestorePrefsBackup(const QString &path);
    // Stores each registered dock's visibility in the current device (none: nothing).
    void SavePanelVisibilityToDevice();
    // The profile this copy runs on; empty for the default folder or an unmanaged one.
    QString ActiveProfileName() const { return activeProfileName; }
    // Finds the profile of the settings folder: its icon and its name in the title.
    void ApplyActiveProfile();
public slots:
    void on_actionLoad_Prefs_Backup_triggered();
    void on_actionProfile_Manager_triggered();
    void on_actionNew_Window_triggered();
private:
    QString activeProfileName;
    bool windowValuesShown = false; // the controls hold the loaded preferences
public:

private:
    void OpenWebPage(const QString &address);
    void ContactVendor(const WebLinks::Vendor &vendor);
    void SaveInstanceSettings();
    // What the window holds of the preferences, for a save of the preferences file.
    bool HelpForWidget(QWidget *widget, const char *page);
    void RunHelpDialog(int tab);

    QString languagesFolder;
    QString currentLanguage;
    QMap<QString, QAction *> languageActions;
    QTranslator *programTranslator = nullptr;
    QTranslator *toolkitTranslator = nullptr;
    AutomaticUpdateCheck *autoUpdate = nullptr;
    std::unique_ptr<ActionRegistry> shortcuts;
    QNetworkAccessManager *onlineManager = nullptr;
    bool automaticUpdateCheck = false;

private slots:
    void main_first_shown();
    // h32b: local commands, status messages, help prompts, modeless close.
    void readCommandData();
    void ClearHighlitMessage_Slot();
    void ShowAlarm2Help();
    void ShowConnectionLostHelp();
    void CheckWinArch() {}
    void on_cbSerialPort_popupShown();
    void on_cbDeviceList_customContextMenuRequested(const QPoint &position);
    void on_cbRotaryEnabled_stateChanged(int state);
    void on_cbCylCorEnabled_stateChanged(int state);
    void on_cbCutSelected_clicked(bool checked);
    void on_cbSelectionOrigin_clicked(bool checked);
    void on_cbOptimize_clicked(bool checked);
    void on_pbShowLaserPos_clicked(bool checked);
    void on_JobOriginChanged(int h, int v);
    void on_actionGet_Controller_Info_triggered();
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
    void on_actionNest_Selected_triggered();
    void on_actionOffset_triggered();
    void on_actionAdjust_Image_triggered();
    void on_actionReset_to_Default_Layout_triggered();
    void DockMoveAsGroup_Clicked(bool on);
    void DockLockInner_Clicked(bool on);
    void DockPadding_Clicked(const QString &text);
    // h38b: machine test and set-up dialogs (MainWindow_MachineDialogs.cpp).
    void on_actionTaper_Warp_triggered();
    void on_actionFocus_Test_triggered();
    void on_actionMaterial_Test_Galvo_triggered();
    void on_actionInterval_Test_triggered();
    void on_actionFeeder_Setup_triggered();
    // The controller's own settings (MainWindow_ControllerSettings.cpp).
    void on_actionMachine_Settings_triggered();
    // hgcorr: galvo lens correction (MainWindow_GalvoCorrection.cpp).
    void on_action9_Point_Correction_triggered();
    void on_actionLens_Correction_Test_triggered();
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
    void SetupArrangeActions();
    void SetupWindowMenu();
    void SetupFormWiring();
    bool ToolAllowsSelectionEdit() const;
    SelectionFields CurrentSelectionFields() const;
    void PushSelectionEdit(UndoNode *command);
    // h32b: timers and local commands.
    void SetupCommandSocket();
    bool CommandAllowed(const QByteArray &command) const;
    void AppendConsoleLine(const QString &text, bool error);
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
    void ShowDeviceUi(const DeviceProfile &device, Protocol &protocol);
    void ShowLaserSelection(Protocol &protocol);
    void FinishDeviceUi(const DeviceProfile &device, Protocol &protocol);
    void ApplyDockVisibility();
    void ArrangeSimpleModeTools(bool simpleMode);
    void SetViewMode(bool antialiasing, bool filled);
    void SelectionOptionChanged();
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
    void FillJobGate();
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
    PrintCutRegistration printCut;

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
    QUdpSocket *commandSocket = nullptr;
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
    bool settingRotaryBox = false;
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
    // The progress dialog of controller exchanges and the page choice of PDF imports;
    // off: the engine's own defaults again.
    void SetupProgramAskers(bool on = true);
    void ReportNotBuilt(const QString &what);
    // After the device settings were accepted: the window and the protocol follow the profile.
    void ApplyDeviceSettings(DeviceProfile &device, Protocol &protocol);
    MoveLaserWidget *movePanel = nullptr;
    ConsoleWidget *consolePanel = nullptr;
    LaserFilesWidget *filesPanel = nullptr;
    std::unique_ptr<Core_MachineControl> machineControl;
    // nesting, clipboard choice, services, modeless dialogs
    void ClearInternalClipboard();
    void SetupServices();
    void SetupFilletRadius();
    void UpdateFilletRadiusUnits();
    static qint64 MonotonicMs();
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
    QVector<QPointer<QWidget>> disabledForDialog;
    std::function<void(int)> modelessClosed;
    bool shxFolderMissing = false;
    // shape commands, print and cut, device selection, canvas menu
    // The one selected shape a target action registers; null (asking about several) else.
    Shape *TargetShape(QAction *action, bool valid);
    void CloseDeviceForSwitch();
    void SetUpListedDevice(DeviceProfile *device, const QString &port, bool connect);
    bool printCutShown = false;
    int savedToolMode = 1;
    bool contextMenuOpen = false;
    QPoint contextMenuPosition;
    CutLibraryWidget *libraryDock = nullptr;
    ArtBrowser *artBrowser = nullptr; // art library dock

    // hqr: grid and circular arrays, array membership, QR codes and the variable text dock
    // (MainWindow_Design.cpp).
public slots:
    void on_actionGrid_Array_triggered();
    void on_actionCircularArray_triggered();
    void on_actionEdit_Array_triggered();
    void on_actionAdd_To_Array_triggered();
    void on_actionRemove_From_Array_triggered();
    void on_actionDuplicate_Array_triggered();
    void on_actionExit_Array_triggered();
    void on_actionEdit_QR_Code_triggered();
    void on_actionCreate_QrCode_triggered();
public:
    // The close handlers: commit an accepted preview as one undo step, or discard it.
    void actionGrid_Array_closed(GridArrayDialog *dialog, int result);
    void actionCircularArray_closed(RadialArrayDialog *dialog, int result);
    VariableTextWidget *VariableTextPanel() const { return variableTextPanel; }
    // Runs the QR code dialog (exec unless a test sets it); the dialog's result.
    std::function<int(QrCodeWidget &dialog)> runQrDialog;
    int RunQrDialog(QrCodeWidget &dialog);
private:
    void SetupDesignTools();
    VariableTextWidget *variableTextPanel = nullptr;

    // hd1: offset and copy along path dialogs (MainWindow_ToolDialogs.cpp).
public slots:
    void on_actionCopy_Along_Path_triggered();
public:
    // Stores an accepted dialog's settings and makes the final offset from them.
    void actionOffset_closed(OffsetDialog *dialog, int result);
    // Runs the copy along path dialog (exec unless a test sets it); the dialog's result.
    std::function<int(CopyAlongPathDialog &dialog)> runCopyAlongPathDialog;
    // Runs the image adjustment dialog (exec unless a test sets it); the dialog's result.
    std::function<int(AdjustImageDialog &dialog)> runAdjustImageDialog;
private:
    // hd2: optimise, close with tolerance, boolean assistant and boolean commands
    // (MainWindow_ShapeDialogs.cpp).
public slots:
    void on_actionOptimize_selected_shapes_triggered();
    void on_actionClose_selected_shapes_with_tolerance_triggered();
    void on_actionBoolean_Tools_triggered();
    void on_actionSubtract_triggered();
    void on_actionIntersection_triggered();
    void on_actionUnion_triggered();
public:
    // Combines the first two selected shapes (0 first minus second, 1 intersection, 2 union,
    // 3 exclusive or, above 3 as 0) into one "Weld shapes" step; false, pushing nothing,
    // when there is no result.
    bool BooleanShapes(int code);
    // Runs a modal shape dialog (exec unless a test sets it); the dialog's result.
    std::function<int(QDialog &dialog)> runShapeDialog;
    int RunShapeDialog(QDialog &dialog);

    // Layer list, palette and quick layer fields of the dwCuts dock (MainWindow_Layers.cpp).
public:
    LayerListPanel *LayerPanel() const { return layerPanel.get(); }
private:
    void SetupLayerPanel();
    void HandleLayerEvent(const LaserEvent &event);
    std::unique_ptr<LayerListPanel> layerPanel;

    // Galvo live framing, rotary runner and setup, repeat marking (MainWindow_Galvo.cpp).
public:
    // The live framing dialog on the job's shapes; true when its Start asked for a start
    // (runJob off). A start it hands to the window runs Start once the dialog is gone.
    bool RunGalvoFrameDialog(bool allowMove, bool allowScaleRotate, bool transformShapes,
                             bool runJob);
    void RunGalvoRotarySetup(Protocol *protocol);
    // The galvo device settings of the current device (MainWindow_GalvoSettings.cpp); false,
    // opening nothing, when the current device is no galvo. After OK the window applies the
    // profile again and stores the preferences.
    bool RunGalvoDeviceSettings();
    void ApplyGalvoDeviceSettings(DeviceProfile &device, Protocol &protocol);
public slots:
    void on_actionRepeat_Marking_triggered();
private:
    void SetupGalvoJobHooks(::JobGate &gate);

    // Camera dock and camera object (MainWindow_Camera.cpp).
public:
    CameraControlWidget *CameraDock() const { return cameraDock; }
    // The camera step of applying preferences: the capture-library choice, the camera object
    // started again for this window, the dock's list refilled.
    void ReloadCamera();
    // Asks for a file when the path is empty, then writes the image; false when nothing was
    // written (cancelled, or the file could not be written, which is reported).
    bool SaveBitmap(const QImage &image, QString path);
    // The canvas has a camera background to save, or none.
    void SetSaveBackgroundEnabled(bool enabled) override;
private:
    void SetupCameraDock();
    CameraControlWidget *cameraDock = nullptr;

    // The controllers, made after the form and gone before it.
    std::unique_ptr<AutoSaveController> autoSave;
    // -- documents controllers --
    std::unique_ptr<LinksController> links;
    std::unique_ptr<ConvertController> conversions;
    std::unique_ptr<TextController> texts;
    std::unique_ptr<BundleController> bundles;
    std::unique_ptr<ArtLibraryController> arts;
    std::unique_ptr<LibraryController> library;
    std::unique_ptr<FileController> files;
    // -- end documents --
    // -- devices controllers --
    // -- end devices --
    // -- jobs controllers --
    // -- end jobs --
    // -- design controllers --
    // -- end design --
};

// Opens url on the desktop when the mouse cursor is on widget.
bool OpenHelpForWidgetUnderCursor(QWidget *widget, const QUrl &url);
