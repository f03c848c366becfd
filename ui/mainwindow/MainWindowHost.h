#pragma once

#include "core/document/MainWindowCore.h"
#include "core/fonts/KXFont.h"
#include "core/geometry/Point2.h"
#include "core/platform/WebLinks.h"
#include "core/geometry/XForm.h"
#include "core/prefs/PrefsStartup.h"
#include "geometry/vector/PrintCutRegistration.h"
#include "core/geometry/Rect2.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/context/WindowCanvas.h"
#include "ui/mainwindow/context/WindowDevice.h"
#include "ui/mainwindow/context/WindowDocument.h"
#include "ui/mainwindow/context/WindowFrame.h"
#include "ui/mainwindow/context/WindowPanels.h"

#include <QDialog>
#include <QMap>
#include <QMainWindow>
#include <QObject>
#include <QList>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <memory>

class AutoSaveController;
class HelpController;
class LanguageController;
class MachineDocksController;
class ProjectController;
class LinksController;
class ConvertController;
class TextController;
class BundleController;
class ArtLibraryController;
class LibraryController;
class FileChoiceController;
class FileController;
class VendorController;
class GalvoSetupController;
class ProfilesController;
class ActiveProfileController;
class MachineController;
class FirstRunController;
class AlarmController;
class EstimateKeysController;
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
class EditController;
// -- end edit --
// -- selection --
class ShapePropertiesController;
class SelectionFieldsController;
class CanvasAidsController;
// -- end selection --
// -- device --
class DeviceController;
class DeviceUiController;
// -- end device --
// -- job --
class JobController;
class StatusController;
class StatusTickController;
// -- end job --
// -- prefs --
class ViewController;
class DockLayoutController;
class PrefsController;
class SettingsController;
// -- end prefs --
// -- shell --
class AskersController;
class CameraController;
class CanvasHostController;
class DialogHostController;
class NestController;
class ServicesController;
class LayerController;
// -- end shell --
class ArtBrowser;
class CameraControlWidget;
class CutLibraryWidget;
class CutPlan;
class CutSetting;
class DeviceProfile;
class EditWindow;
class BitmapShape;
class OriginWidget;
class PrintCutRegistration;
class Protocol;
class QDialog;
class QDockWidget;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPushButton;
class QTextOptions;
class QUrl;
class Shape;
class ShapePropertiesWidget;
class VariableTextWidget;
class Ui_MainWindow;
class LayerListPanel;
class MainWindow;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QEvent;
class QTimerEvent;

// What the main window hosts: the controllers (one per concern), made and connected in
// MakeControllers, each given the owners of the interfaces it takes (ui/mainwindow/context/).
// The host answers only for the window itself: the frame, the document core, the canvas
// widget, the dock registry and the current device. The window owns it and forwards its events.
class MainWindowHost : public QObject,
                       public WindowFrame,
                       public WindowDocument,
                       public WindowCanvas,
                       public WindowPanels,
                       public WindowDevice
{
public:
    // Sets up the hooks and the preferences; the window then sets up its form and calls Build.
    MainWindowHost(MainWindow &window, Ui_MainWindow &form);
    ~MainWindowHost() override;
    // Makes the controllers, the docks and the first project.
    void Build();
    // The window's end: the device, the timers, the project, the handlers, the preferences.
    // The controllers go when the host is deleted, before the form.
    void Close();

    // --- the window's events ---
    bool WindowEvent(QEvent *event); // true when handled
    void ChangeEvent(QEvent *event); // language and locale
    void ShowEvent();
    void CloseEvent(QCloseEvent *event);
    bool TimerEvent(QTimerEvent *event); // true when one of the host's timers
    void DragEnter(QDragEnterEvent *event);
    void Drop(QDropEvent *event);

    // --- what the controllers share (the parts in ui/mainwindow/context/) ---
    QMainWindow &Window() override;
    Ui_MainWindow &Form() override { return *form; }
    EditWindow &Canvas() override;
    MainWindowCore &Core() override { return core; }
    bool IsClosing() const { return closing; }
    Protocol *CurrentProtocol() const override;
    DeviceProfile *CurrentDevice() const override;

    void UpdateUndoRedoLabels() override;
    void EnableProjectActions(bool enabled);

    // The cursor's position in the status bar (the canvas's, through its host).
    void ShowCursorPosition(const QString &text) override;

    // --- print and cut, device selection ---
    // The "Use Selection Origin" box set, answering what it was.
    bool SetUseSelectionOrigin(bool on);

    // --- documents: controllers ---
    LinksController &Links() { return *links; }
    ConvertController &Conversions() { return *conversions; }
    TextController &Texts() { return *texts; }
    BundleController &Bundles() { return *bundles; }
    ArtLibraryController &ArtLibraries() { return *arts; }
    void RegisterDockState(const QString &key, QDockWidget *dock) override;
    LibraryController &Library() { return *library; }
    bool FirstShowing() const override { return firstShowing; }
    // The window's project files part (WindowFiles) as well.
    FileController &Files() { return *files; }
    ProjectController &Projects() { return *projects; }
    // The file dialogs and the question about unsaved work (WindowFileChoice).
    FileChoiceController &FileChoice() { return *fileChoice; }
    void SetupRecentProjects();
    // --- devices: controllers ---
    VendorController &Vendors() { return *vendors; }
    GalvoSetupController &GalvoSetup() { return *galvoSetup; }
    void ZoomToPage() override;
    ProfilesController &Profiles() { return *profiles; }
    ActiveProfileController &ActiveProfile() { return *activeProfile; }
    MachineController &Machine() { return *machine; }
    FirstRunController &FirstRun() { return *firstRun; }
    // A file named on the command line: opened when the window first shows, before the
    // first-run device prompt is offered.
    void OpenAtStart(const QString &path) { startFile = path; }
    // --- jobs: controllers ---
    CommandController &Commands() { return *commands; }
    PrintCutController &PrintCuts() { return *printCuts; }
    OutputModesController &OutputModes() { return *outputModes; }
    GalvoJobController &GalvoJobs() { return *galvoJobs; }
    PreviewController &Previews() { return *previews; }
    void QuitApplication() override;
    // --- design: controllers ---
    CanvasMenuController &CanvasMenu() { return *canvasMenu; }
    ShapeCommandController &ShapeCommands() { return *shapeCommands; }
    ArrangeController &Arranging() { return *arrange; }
    // The keyboard modifiers at the moment a command runs (replaceable for tests).
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
    Qt::KeyboardModifiers KeyboardModifiers() override;
    ToolController &Tools() { return *tools; }
    DesignToolsController &DesignTools() { return *designTools; }
    // -- edit --
    // The window's import part (WindowImport) as well.
    EditController &Edits() { return *edits; }
    // -- end edit --
    // -- selection --
    ShapePropertiesController &Properties() { return *properties; }
    SelectionFieldsController &EditBar() { return *selection; }
    CanvasAidsController &CanvasAids() { return *canvasAids; }
    // -- end selection --
    // -- device --
    DeviceController &Devices() { return *devices; }
    void SetExternalInputPolling(bool on) override;
    // The window's device-dependent part (WindowDeviceUi) as well.
    DeviceUiController &DeviceUi() { return *deviceUi; }
    const QMap<QString, QDockWidget *> &DockStates() const override { return dockStates; }
    // -- end device --
    // -- job --
    // The status line, the messages and the console lines (WindowStatus), and the ticks.
    StatusController &Status() { return *status; }
    StatusTickController &StatusTicks() { return *statusTicks; }
    QDockWidget *RegisteredDock(const QString &key) const override { return dockStates.value(key); }
    // The window's jobs part (WindowJobs) as well.
    JobController &Job() { return *job; }
    AlarmController &Alarms() { return *alarms; }
    EstimateKeysController &EstimateKeys() { return *estimateKeys; }
    // -- end job --
    // -- prefs --
    ViewController &View() { return *view; }
    // The window's dock layout part (WindowDockLayout) as well.
    DockLayoutController &DockLayout() { return *dockLayout; }
    PrefsController &Preferences() { return *preferences; }
    void ApplyPreferencesToPanels();
    void UpdateOutputControls();
    SettingsController &Settings() { return *settings; }
    void SaveInstanceSettings();
    static QLineEdit *FocusedNumberText();
    // -- end prefs --
    // -- shell --
    AskersController &Askers() { return *askers; }
    CameraController &Cameras() { return *cameras; }
    // The window's dialogs part (WindowDialogs) as well.
    DialogHostController &Dialogs() { return *dialogs; }
    LayerController &Layers() { return *layers; }
    NestController &Nesting() { return *nesting; }
    ServicesController &Services() { return *services; }
    // -- end shell --

    LanguageController &Translations() { return *language; }

    // --- help, links and the update check ---
    HelpController &Help() { return *help; }

    // --- auto-save ---
    // The window's auto-save part (WindowAutoSave) as well.
    AutoSaveController &AutoSaves() { return *autoSave; }

    // Called whenever the undo or redo list changed (the crash log keeps their names).
    std::function<void()> undoChanged;

    // Ends the application ("FORCECLOSE"); replaceable so that tests see it.
    std::function<void()> quitApplication;
public:
    bool ExternalInputPolling() const { return externalInputTimer != 0; }

    bool ModalRunActive() const override { return modalRunActive; }
    void SetModalRunActive(bool on) override { modalRunActive = on; }


    // --- machine control docks and set-up actions (MachineDocksController) ---
    MachineDocksController &MachineDocks() { return *machineDocks; }

private:
    // Build's steps, in this order.
    void MakeControllers();
    void SetupWindowParts();
    void InstallProgramHooks();
    void SetupLayersAndStatusBar();
    void StartFirstProject();
    bool windowValuesShown = false; // the controls hold the loaded preferences
    void main_first_shown();
    // The first showing's dialogs and checks, once the design is on screen.
    void FirstShownSteps();
    bool HandleLaserEvent(int code);
    void SetupWindowMenu();
    void SetupFormWiring();
    Point2 WorkAreaCentre() const override;

    MainWindow &window;
    Ui_MainWindow *const form; // the window's

    MainWindowCore core;
    // The external input poll.
    int externalInputTimer = 0;
    bool modalRunActive = false; // a job or frame runner dialog of the window is open
    // Docks whose visibility each device stores, by key ("DockState_Move", ...).
    QMap<QString, QDockWidget *> dockStates;
    bool closing = false;
    bool firstShowing = true;
    QString startFile;
    // main_first_shown has run (it runs once, at the first showing or by its timer).
    bool firstShownDone = false;

    // The machine control docks, with the window's console and icon size hooks.
    void SetupMachineDocks();
    // clipboard, fillet radius
    void SetupFilletRadius();
    // The window loaded the preferences (none were set up), and found no file to read; the
    // preferences controller takes both over.
    bool loadedOwnPrefs = false;
    bool startupPrefsMissing = false;

    // The controllers, made after the form and gone before it.
    std::unique_ptr<StatusController> status; // the last to go: every controller reports through it
    std::unique_ptr<MachineDocksController> machineDocks; // it holds the machine control
    std::unique_ptr<CanvasHostController> canvasHost; // the canvas's host, until the end
    std::unique_ptr<ProjectController> projects;
    std::unique_ptr<AutoSaveController> autoSave;
    std::unique_ptr<HelpController> help;
    std::unique_ptr<LanguageController> language;
    std::unique_ptr<LinksController> links;
    std::unique_ptr<ConvertController> conversions;
    std::unique_ptr<TextController> texts;
    std::unique_ptr<BundleController> bundles;
    std::unique_ptr<ArtLibraryController> arts;
    std::unique_ptr<LibraryController> library;
    std::unique_ptr<FileChoiceController> fileChoice;
    std::unique_ptr<FileController> files;
    std::unique_ptr<VendorController> vendors;
    std::unique_ptr<GalvoSetupController> galvoSetup;
    std::unique_ptr<ProfilesController> profiles;
    std::unique_ptr<ActiveProfileController> activeProfile;
    std::unique_ptr<MachineController> machine;
    std::unique_ptr<FirstRunController> firstRun;
    std::unique_ptr<AlarmController> alarms;
    std::unique_ptr<EstimateKeysController> estimateKeys;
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
    std::unique_ptr<EditController> edits;
    // -- end edit --
    // -- selection --
    std::unique_ptr<ShapePropertiesController> properties;
    std::unique_ptr<SelectionFieldsController> selection;
    std::unique_ptr<CanvasAidsController> canvasAids;
    // -- end selection --
    // -- device --
    std::unique_ptr<DeviceUiController> deviceUi;
    std::unique_ptr<DeviceController> devices;
    // -- end device --
    // -- job --
    std::unique_ptr<StatusTickController> statusTicks;
    std::unique_ptr<JobController> job;
    // -- end job --
    // -- prefs --
    std::unique_ptr<ViewController> view;
    std::unique_ptr<DockLayoutController> dockLayout;
    std::unique_ptr<PrefsController> preferences;
    std::unique_ptr<SettingsController> settings;
    // -- end prefs --
    // -- shell --
    std::unique_ptr<AskersController> askers;
    std::unique_ptr<CameraController> cameras;
    std::unique_ptr<DialogHostController> dialogs;
    std::unique_ptr<LayerController> layers;
    std::unique_ptr<NestController> nesting;
    std::unique_ptr<ServicesController> services;
    // -- end shell --
};

