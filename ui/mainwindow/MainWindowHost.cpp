// Construction, first showing, closing and the canvas host.
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskThreeWay.h"
#include "core/platform/AskYesNo.h"
#include "core/base/GlobalFlags.h"
#include "core/platform/DebugLog.h"
#include "core/platform/Folders.h"
#include "core/platform/Languages.h"
#include "ui/layers/LayerListPanel.h"
#include "core/device/DeviceProfile.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/prefs/PrefsStartup.h"
#include "core/prefs/PrefsTransfer.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "CoreGui/laser/Protocol.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/camera/CameraAlignmentPatternJob.h"
#include "ui/camera/CameraCap.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/HelpController.h"
#include "ui/mainwindow/LanguageController.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/ProjectController.h"
#include "ui/mainwindow/LinksController.h"
#include "ui/mainwindow/ConvertController.h"
#include "ui/mainwindow/TextController.h"
#include "ui/mainwindow/BundleController.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/LibraryController.h"
#include "ui/mainwindow/FileChoiceController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/mainwindow/FirstRunController.h"
#include "ui/mainwindow/AlarmController.h"
#include "ui/mainwindow/EstimateKeysController.h"
#include "ui/mainwindow/GalvoSetupController.h"
#include "ui/mainwindow/MachineController.h"
#include "ui/mainwindow/ActiveProfileController.h"
#include "ui/mainwindow/ProfilesController.h"
#include "ui/mainwindow/VendorController.h"
#include "ui/mainwindow/CommandController.h"
#include "ui/mainwindow/GalvoJobController.h"
#include "ui/mainwindow/OutputModesController.h"
#include "ui/mainwindow/PreviewController.h"
#include "ui/mainwindow/PrintCutController.h"
#include "ui/mainwindow/CanvasMenuController.h"
#include "ui/mainwindow/ShapeCommandController.h"
#include "ui/mainwindow/ArrangeController.h"
#include "ui/mainwindow/ToolController.h"
#include "ui/mainwindow/DesignToolsController.h"
#include "ui/mainwindow/EditController.h"
#include "ui/mainwindow/ShapePropertiesController.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/CanvasAidsController.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/DeviceUiController.h"
#include "ui/mainwindow/JobController.h"
#include "ui/mainwindow/StatusController.h"
#include "ui/mainwindow/StatusTickController.h"
#include "ui/mainwindow/ViewController.h"
#include "ui/mainwindow/DockLayoutController.h"
#include "ui/mainwindow/PrefsController.h"
#include "ui/mainwindow/SettingsController.h"
#include "ui/mainwindow/FocusedNumberText.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/mainwindow/AskersController.h"
#include "ui/mainwindow/CameraController.h"
#include "ui/mainwindow/CanvasHostController.h"
#include "ui/mainwindow/DialogHostController.h"
#include "ui/mainwindow/LayerController.h"
#include "ui/mainwindow/NestController.h"
#include "ui/mainwindow/ServicesController.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/YesNoBox.h"
#include "ui/settings/ActionRegistry.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QFileInfo>
#include <QPushButton>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

#include <utility>

// The window's "&Ok" + second button box (below).
bool AskConfirmBox(const QString &title, const QString &text, const QString &other, bool defaultOk);

namespace {

Prefs *gOwnedPrefs = nullptr; // made by the window when nobody set preferences up

// The preferences the window loaded, read again from their file; false when none was read.
bool ReloadOwnedPrefs()
{
    return Prefs::Singleton() == gOwnedPrefs
           && PrefsTransfer::ReloadPrefs(*gOwnedPrefs, SettingsFolder(), ApplicationFolder());
}

bool AskYesNoBox(const QString &title, const QString &text, bool question, bool defaultYes)
{
    return YesNoBox(MainWindow::Instance(), title, text, question, defaultYes);
}

// What the bitmaps say of images they refuse ("Image too large", "Image not found").
void ShowImageMessage(const QString &title, const QString &text)
{
    AskYesNo(title, text, false, true);
}

} // namespace

MainWindowHost::MainWindowHost(MainWindow &window, Ui_MainWindow &form)
    : window(window), form(&form)
{
    quitApplication = [] { QCoreApplication::quit(); };
    keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    window.setWindowIcon(QIcon(QStringLiteral(":/res/icons/kerfxpert-square-256.png")));
    if (!Prefs::Singleton()) {
        gOwnedPrefs = new Prefs;
        Prefs::SetSingleton(gOwnedPrefs);
        const StartupPrefsResult loaded =
            LoadStartupPrefs(*gOwnedPrefs, SettingsFolder(), ApplicationFolder());
        for (const QString &m : loaded.messages)
            qWarning().noquote() << m;
        loadedOwnPrefs = true;
        startupPrefsMissing = !loaded.loaded;
    }
}

void MainWindowHost::Build()
{
    MakeControllers();
    SetupWindowParts();
    InstallProgramHooks();
    SetupLayersAndStatusBar();
    StartFirstProject();
}

// Each concern's controller, given the parts of the window it takes.
void MainWindowHost::MakeControllers()
{
    // The controllers that are parts of the window too come before those that take them.
    status = std::make_unique<StatusController>(*this, *this);
    fileChoice = std::make_unique<FileChoiceController>(*this);
    autoSave = std::make_unique<AutoSaveController>(*this, *status);
    dialogs = std::make_unique<DialogHostController>(*this, *this, *autoSave);
    canvasAids = std::make_unique<CanvasAidsController>(*this, *this, *dialogs);
    layers = std::make_unique<LayerController>(*this, *status);
    properties = std::make_unique<ShapePropertiesController>(*this, *this, *dialogs, *this);
    tools = std::make_unique<ToolController>(
        *this, *this, *this, *status, *autoSave, *dialogs, *properties, *canvasAids);
    // The tool dialogs and the measure window set the tool mode and give it back when they
    // close, and the tools close and open them: they reach the tools once these are made.
    dialogs->AttachTools(*tools);
    canvasAids->AttachTools(*tools);
    help = std::make_unique<HelpController>(*this, *tools);
    job = std::make_unique<JobController>(
        *this, *this, *this, *status, *fileChoice, *autoSave, *this, *help);
    machineDocks = std::make_unique<MachineDocksController>(
        *this, *this, *status, *this, *job, *job);
    activeProfile = std::make_unique<ActiveProfileController>(*this);
    projects = std::make_unique<ProjectController>(
        *this, *this, *this, *fileChoice, *autoSave, *dialogs, *activeProfile, *tools);
    language = std::make_unique<LanguageController>(*this);
    links = std::make_unique<LinksController>(*this, *this);
    links->Connect();
    conversions = std::make_unique<ConvertController>(*this, *this, *status, *autoSave, *job, *tools, *job);
    conversions->Connect();
    canvasMenu = std::make_unique<CanvasMenuController>(*this, *this, *this, *tools);
    canvasMenu->Connect();
    arts = std::make_unique<ArtLibraryController>(*this, *this, *this, *status, *this, *canvasMenu);
    selection = std::make_unique<SelectionFieldsController>(*this, *this, *this, *tools, *arts);
    designTools = std::make_unique<DesignToolsController>(*this, *this, *tools, *dialogs, *this, *job);
    services = std::make_unique<ServicesController>(*this, *this, *status, *tools, *selection, *designTools);
    texts = std::make_unique<TextController>(*this, *this, *status, *dialogs, *selection);
    texts->Connect();
    library = std::make_unique<LibraryController>(*this, *status, *fileChoice, *this, *layers);
    deviceUi = std::make_unique<DeviceUiController>(
        *this, *status, *this, *layers, *selection, *job, *machineDocks, *properties, *selection, *library);
    // What follows the preferences, then the preferences and settings the others take.
    cameras = std::make_unique<CameraController>(*this, *this, *this, *status, *fileChoice, *projects, *this,
                                                 *this, *deviceUi, *machineDocks, *job, *job, *tools);
    dockLayout = std::make_unique<DockLayoutController>(*this, *arts, *selection);
    preferences = std::make_unique<PrefsController>(*this, *layers, *this, *projects, *arts, *dockLayout,
                                                    *selection, *machineDocks, *selection, *canvasAids,
                                                    *services, *cameras);
    if (loadedOwnPrefs)
        preferences->reloadPreferences = ReloadOwnedPrefs;
    preferences->SetPreferencesNotFound(startupPrefsMissing);
    settings = std::make_unique<SettingsController>(*this, *status, *fileChoice, *autoSave, *deviceUi, *deviceUi,
                                                    *dockLayout, *preferences, *services, *layers);
    bundles = std::make_unique<BundleController>(*this, *library, *arts, *preferences, *settings);
    bundles->Connect();
    library->Connect();
    vendors = std::make_unique<VendorController>(*this);
    vendors->Connect();
    galvoSetup = std::make_unique<GalvoSetupController>(*this, *this, *this, *deviceUi, *status, *machineDocks);
    galvoSetup->Connect();
    outputModes = std::make_unique<OutputModesController>(
        *this, *this, *status, *projects, *deviceUi, *job);
    galvoJobs = std::make_unique<GalvoJobController>(*this, *services, *status, *this, *job, *job, *outputModes);
    // The red pointer switch and the camera dock take the device-dependent part themselves.
    deviceUi->AttachDeviceParts(*galvoSetup, *cameras);
    devices = std::make_unique<DeviceController>(*this, *this, *status, *projects, *this, *deviceUi,
                                                 *galvoSetup, *layers, *library, *cameras,
                                                 *machineDocks, *outputModes, *job);
    profiles = std::make_unique<ProfilesController>(*this, *status, *preferences, *settings);
    profiles->Connect();
    machine = std::make_unique<MachineController>(*this, *this, *this, *status, *devices, *deviceUi,
                                                  *machineDocks, *galvoSetup, *galvoJobs, *job, *job,
                                                  *outputModes);
    machine->Connect();
    alarms = std::make_unique<AlarmController>(*this, *status, *this, *machineDocks);
    // The laser actions, function keys and refused jobs reach controllers that take the jobs part.
    job->AttachMachine(*machineDocks, *galvoJobs, *machine, *alarms);
    firstRun = std::make_unique<FirstRunController>(*this);
    firstRun->Connect();
    alarms->Connect();
    estimateKeys = std::make_unique<EstimateKeysController>(*this, *status, *this);
    estimateKeys->Connect();
    printCuts = std::make_unique<PrintCutController>(
        *this, *this, *status, *dialogs, *machineDocks, *machine, *outputModes, *job);
    // The device switch clears the targets, whose controller takes the machine set-up.
    devices->AttachPrintCut(*printCuts);
    printCuts->Connect();
    outputModes->Connect();
    // The drain's help prompts: their owner takes the status line, which is made first.
    status->Attach(*outputModes);
    galvoJobs->Connect();
    previews = std::make_unique<PreviewController>(*this, *job, *job);
    previews->Connect();
    shapeCommands = std::make_unique<ShapeCommandController>(
        *this, *this, *this, *status, *autoSave, *job, *tools, *job, *layers);
    shapeCommands->Connect();
    arrange = std::make_unique<ArrangeController>(*this, *this, *status, *autoSave, *machineDocks);
    arrange->Connect();
    tools->Connect();
    designTools->Connect();
    // -- edit --
    edits = std::make_unique<EditController>(
        *this, *this, *this, *status, *fileChoice, *tools, *selection, *arts, *layers, *canvasMenu);
    edits->Connect();
    // The art library pastes through the edits and reads its files through their import.
    arts->AttachImport(*edits);
    // -- end edit --
    // -- selection --
    properties->Connect();
    selection->Setup();
    // -- end selection --
    // -- device --
    deviceUi->Connect();
    devices->Connect();
    activeProfile->ApplyActiveProfile();
    // -- end device --
    files = std::make_unique<FileController>(*this, *this, *status, *fileChoice, *projects, *autoSave,
                                             *preferences, *edits, *bundles, *devices, *help);
    files->Connect();
    // Opening and saving go through the project, the auto-save, the import and the devices,
    // and these open, save or start projects in turn: they reach the project files once
    // these are made.
    autoSave->AttachFiles(*files);
    projects->AttachFiles(*files);
    edits->AttachFiles(*files);
    cameras->AttachFiles(*files);
    commands = std::make_unique<CommandController>(*this, *status, *files, *edits, *autoSave, *dialogs, *job);
    commands->Setup();
    // -- job --
    statusTicks = std::make_unique<StatusTickController>(
        *this, *this, *tools, *status, *this, *machineDocks, *job, *status, *commands);
    // The pause label and the print-and-cut targets of the laser dock.
    job->AttachLaserDockParts(*status, *printCuts);
    // The move dock's fire toggle, jog speed and fire power, and its test fire off before a job.
    job->frameControls = [this] { return machineDocks->FrameControls(); };
    job->fireOffBeforeJob = [this] { machineDocks->FireOffNow(); };
    job->Connect();
    // -- end job --
    // -- prefs --
    view = std::make_unique<ViewController>(*this, *this, *this, *status);
    view->Connect();
    dockLayout->Connect();
    settings->Connect();
    // -- end prefs --
    // -- shell --
    askers = std::make_unique<AskersController>(*this, *this);
    cameras->Connect();
    nesting = std::make_unique<NestController>(*this, *this);
    nesting->Connect();
    // -- end shell --
    // The tool buttons and the edit actions follow the tool mode, and both read it: the one
    // reference made after them.
    tools->Attach(*services, *edits);
    canvasHost = std::make_unique<CanvasHostController>(
        *this, *tools, *edits, *selection, *arrange, *texts, *designTools, *status, *job, *job,
        *cameras, *machineDocks, *machineDocks);
}

// The menus, docks, panels and canvas the controllers fill in.
void MainWindowHost::SetupWindowParts()
{
    // Debugging entries stay out of the user's menus.
    form->actionTest_QNumEntry->setVisible(false);
    form->actionPathTree_Debug->setVisible(false);
    dockLayout->SetupDockingOptions();
    SetupFilletRadius();
    galvoSetup->MakeRedLightBox();
    texts->SetupRecentFontTimer();
    // Select Layer Vectors needs a layer row.
    if (form->tvCutSettings)
        connect(form->tvCutSettings, &QTreeWidget::itemSelectionChanged, edits.get(), &EditController::UpdateClipboardActions);
    SetupFormWiring();
    settings->SetupShortcuts();
    language->BuildLanguageMenu();
    language->ApplyPreferredLanguage();
    SetupMachineDocks();
    askers->SetupProgramAskers(true);
    library->SetupLibraryDock();
    designTools->SetupDesignTools();
    arts->SetupArtBrowser();
    properties->SetupShapeProperties();
    cameras->SetupCameraDock();
    SetupWindowMenu();
    qCDebug(lcKerfXpert) << "UI initialized";
    Canvas().SetHost(canvasHost.get());
    Canvas().setAttribute(Qt::WA_InputMethodEnabled);
    window.setAcceptDrops(true);
}

// The window becomes the program's: its core, undo stack, event target and askers.
void MainWindowHost::InstallProgramHooks()
{
    MainWindowCore::SetCurrent(&core);
    core.undoStack = &ProgramUndoStack();
    SetLaserEventTarget(&window);
    SetAskYesNoHandler(AskYesNoBox);
    SetAskYesNoOptionsHandler(AskYesNoWithBox);
    BitmapShape::SetMessageReporter(ShowImageMessage);
    SetAskConfirmHandler(AskConfirmBox);
}

// The layer palette and panel, the work area, the status bar and the last form parts.
void MainWindowHost::SetupLayersAndStatusBar()
{
    if (LayerTables::Current().vectorCuts.empty()) {
        LoadLayerPaletteFile(SettingsFolder() + QStringLiteral("/palette.json"));
        LayerTables::Current().Build();
    }
    layers->SetupLayerPanel();
    // The device's bed, or a common desktop size until a device is chosen.
    if (ProgramWorkArea().SizeA().x <= 0 || ProgramWorkArea().SizeA().y <= 0) {
        const DeviceProfile *device = PrefsAppLink::CurrentDevice();
        const Point2 bed = device && device->Width > 0 && device->Height > 0
                               ? Point2(device->Width, device->Height)
                               : Point2(400, 400);
        ProgramWorkArea().SetSizeB(bed);
        ProgramWorkArea().SetSizeA(bed);
    }

    status->SetupStatusBar();
    canvasAids->SetupDragHandleBoxes();
    tools->ConnectModeActions();
    qCDebug(lcKerfXpert) << "Window setup complete";
    SetupRecentProjects();
    edits->SetupFieldUndo();
    RegisterConnectionKinds();
    form->owJobOrigin->SetCompact();
    view->ShowViewMode();
}

// No device, a first empty project, the timers and the preferences; then the start-up device.
void MainWindowHost::StartFirstProject()
{
    tools->SetToolMode(1);
    ArrangeBackupFolders();
    // No device until one is chosen.
    devices->UpdateDeviceUi(nullptr, QString(), false);
    EnableProjectActions(true);
    // The program always has a project.
    auto project = std::make_unique<Project>();
    project->SetPoolSharing(true);
    projects->MakeProjectCurrent(std::move(project));
    edits->UpdateClipboardActions();
    selection->UpdateSelectionInfo();
    UpdateUndoRedoLabels();
    statusTicks->Start();
    QTimer::singleShot(10, this, &MainWindowHost::main_first_shown);
    SendLaserEvent(LE_ViewSettingsChanged);
    ResetLayersToDefaults();
    qCDebug(lcKerfXpert) << "Default layers loaded";
    preferences->LoadPreferences(false);
    ApplyPreferencesToPanels();
    // The form's texts and ranges are millimetres per second: the preferences' units rule.
    deviceUi->UpdateUnitLabels();
    UpdateOutputControls();
    windowValuesShown = true;
    devices->ApplyStartupDevice();
}

MainWindowHost::~MainWindowHost() = default;

void MainWindowHost::Close()
{
    devices->ReleaseDevice();
    askers->SetupProgramAskers(false);
    statusTicks->Stop();
    edits->ClearInternalClipboard();
    if (externalInputTimer)
        window.killTimer(externalInputTimer);
    autoSave->StopAutoSaveTimer();
    CameraCap::Instance().Deinit();
    // A tool still editing (a text being typed) finishes while its project exists.
    Canvas().CancelTool();
    tools->SetToolMode(1);
    projects->ReleaseProject();
    if (LaserEventTarget() == &window)
        SetLaserEventTarget(nullptr);
    if (MainWindowCore::Current() == &core)
        MainWindowCore::SetCurrent(nullptr);
    SetAskYesNoHandler(nullptr);
    SetAskYesNoOptionsHandler(nullptr);
    SetAskConfirmHandler(nullptr);
    BitmapShape::SetMessageReporter(nullptr);
    SetAskThreeWayHandler(nullptr);
    if (gOwnedPrefs && Prefs::Singleton() == gOwnedPrefs) {
        // The window loaded them, so it stores them again (recent files, window layout).
        preferences->StoreWindowPreferences();
        Prefs::SetSingleton(nullptr);
        delete gOwnedPrefs;
        gOwnedPrefs = nullptr;
    }
}

WindowSettings *WindowSettingsOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (auto *window = qobject_cast<MainWindow *>(w))
            return &window->Host().Settings();
    return nullptr;
}

QMainWindow &MainWindowHost::Window()
{
    return window;
}

EditWindow &MainWindowHost::Canvas()
{
    return *form->ewEdit;
}

void MainWindowHost::main_first_shown()
{
    if (firstShownDone)
        return;
    firstShownDone = true;
    qCDebug(lcKerfXpert) << "Main window showing";
    // The window's layout is settled before the page is fitted to the canvas.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ZoomToPage();
    Canvas().setFocus();
    library->LoadLibraryAtFirstShow();
    // A file named at start opens first, under the first start's help and device prompt.
    if (!startFile.isEmpty())
        files->OpenProject(std::exchange(startFile, QString()), true, true);
    // The rest comes once the design is on screen.
    firstRun->AfterFirstPaint(Canvas(), [this] { FirstShownSteps(); });
}

void MainWindowHost::FirstShownSteps()
{
    // A first start opens the help once; no update check then.
    if (preferences->PreferencesNotFound()) {
        help->on_actionHelp_and_Notes_triggered();
        preferences->SetPreferencesNotFound(false);
    } else {
        help->MaybeStartAutomaticUpdateCheck(false);
    }
    if (services->TakeShxFolderMissing())
        AskYesNo(MainWindow::tr("SHX Font Load"),
                 MainWindow::tr("SHX Font directory unavailable or does not exist: ")
                     + (Prefs::Singleton() ? Prefs::Singleton()->SHXPath : QString()),
                 false, true);
    const bool hasDevice = Prefs::Singleton() && !Prefs::Singleton()->DeviceList.isEmpty();
    if (!hasDevice)
        QTimer::singleShot(0, this, [this] { firstRun->promptForDeviceCreate(); });
    else
        autoSave->OfferRestore();
    settings->RebuildProfilesMenu();
    qCDebug(lcKerfXpert) << "Show window complete";
}

void MainWindowHost::CloseEvent(QCloseEvent *event)
{
    Protocol *protocol = App().CurrentProtocol;
    if (protocol && protocol->IsGCodeProtocol() && protocol->IsBusy()
        && !AskYesNo(MainWindow::tr("Confirm Close"),
                     MainWindow::tr("You are currently streaming to your device. Are you sure you want to close?"),
                     true, false)) {
        event->ignore();
        return;
    }
    if (QDialog *modeless = dialogs->ModelessDialog()) {
        modeless->done(0);
        QCoreApplication::processEvents();
    }
    if (Prefs *prefs = Prefs::Singleton()) {
        const bool maximized = window.isMaximized();
        const QRect normal = maximized ? window.normalGeometry() : window.geometry();
        const QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
        prefs->WindowState = window.saveState(0);
        prefs->WindowPosX = normal.x() - frameOffset.x();
        prefs->WindowPosY = normal.y() - frameOffset.y();
        prefs->WindowSizeX = normal.width();
        prefs->WindowSizeY = normal.height();
        prefs->WindowIsMaximized = maximized;
    }
    // A project closed by the first question stays closed when the second is cancelled.
    if (!projects->PromptSaveOnClose(true) || !library->LibraryAllowsClose()) {
        event->ignore();
        return;
    }
    closing = true;
    if (window.isVisible())
        deviceUi->SavePanelVisibilityToDevice();
    if (machineDocks)
        machineDocks->MachineProtocolChanging(); // the laser never stays on past the program
    CameraCap::Instance().Close();
    event->accept();
}

void MainWindowHost::ShowCursorPosition(const QString &text)
{
    status->ShowCursorPosition(text);
}

Point2 MainWindowHost::WorkAreaCentre() const
{
    const Point2 size = ProgramWorkArea().SizeA();
    return Point2(size.x * 0.5f, size.y * 0.5f);
}

void MainWindowHost::UpdateUndoRedoLabels()
{
    core.UpdateUndoRedoLabels();
    form->actionUndo->setText(core.undoText);
    form->actionUndo->setEnabled(core.undoEnabled);
    form->actionRedo->setText(core.redoText);
    form->actionRedo->setEnabled(core.redoEnabled);
    if (undoChanged)
        undoChanged();
}

void MainWindowHost::EnableProjectActions(bool enabled)
{
    for (QAction *a : {form->action_Save, form->actionExport, form->actionImport,
                       form->actionSelect, form->actionDraw_Lines, form->actionRectangle,
                       form->actionEllipse, form->actionEditNodes, form->actionAddTabs,
                       form->actionStart_Points, form->actionPan_Drag_View,
                       form->actionPosition_Laser, form->actionEditText, form->actionRound_Corners})
        a->setEnabled(enabled);
}

void MainWindowHost::RegisterDockState(const QString &key, QDockWidget *dock)
{
    dockStates.insert(key, dock);
}

void MainWindowHost::SetupRecentProjects()
{
    files->SetupRecentProjects();
    files->UpdateRecentProjectsMenu();
}

void MainWindowHost::ZoomToPage()
{
    Canvas().ZoomToRect(Point2(0, 0), ProgramWorkArea().SizeA());
}

void MainWindowHost::QuitApplication()
{
    quitApplication();
}

Qt::KeyboardModifiers MainWindowHost::KeyboardModifiers()
{
    return keyboardModifiers();
}

void MainWindowHost::DragEnter(QDragEnterEvent *event)
{
    edits->DragEnter(event);
}

void MainWindowHost::Drop(QDropEvent *event)
{
    edits->Drop(event);
}

void MainWindowHost::SetupFilletRadius()
{
    tools->SetupFilletRadius();
}

void MainWindowHost::SetExternalInputPolling(bool on)
{
    if (on) {
        externalInputTimer = window.startTimer(50, Qt::CoarseTimer);
    } else if (externalInputTimer) {
        window.killTimer(externalInputTimer);
        externalInputTimer = 0;
    }
}

Protocol *MainWindowHost::CurrentProtocol() const
{
    return App().CurrentProtocol;
}

DeviceProfile *MainWindowHost::CurrentDevice() const
{
    Protocol *p = CurrentProtocol();
    return p && p->Profile() ? p->Profile() : App().CurrentDeviceProfile;
}

bool AskConfirmBox(const QString &title, const QString &text, const QString &other, bool defaultOk)
{
    QMessageBox box(MainWindow::Instance());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::NoIcon);
    QPushButton *ok = box.addButton(QCoreApplication::translate("MainWindow", "&Ok"), QMessageBox::AcceptRole);
    QPushButton *second = box.addButton(other, QMessageBox::RejectRole);
    second->setMinimumWidth(second->sizeHint().width() + 20);
    box.setDefaultButton(defaultOk ? ok : second);
    box.setEscapeButton(ok);
    box.setMinimumWidth(400);
    box.exec();
    return box.clickedButton() == ok;
}

void MainWindowHost::ApplyPreferencesToPanels()
{
    preferences->ApplyPreferencesToPanels();
}

void MainWindowHost::UpdateOutputControls()
{
    preferences->UpdateOutputControls();
}

void MainWindowHost::SaveInstanceSettings()
{
    settings->SaveInstanceSettings();
}

