// Construction, first showing, closing and the canvas host.
#include "ui/mainwindow/MainWindow.h"

#include "CoreGui/laser/Connection.h"
#include "CoreGui/laser/ConnectionKinds.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/DefaultLayers.h"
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
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "CoreGui/laser/Protocol.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/camera/CameraAlignmentPatternJob.h"
#include "ui/camera/CameraCap.h"
#include "ui/canvas/EditWindow.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/mainwindow/AutoSaveController.h"
#include "ui/mainwindow/HelpController.h"
#include "ui/mainwindow/LanguageController.h"
#include "ui/mainwindow/LinksController.h"
#include "ui/mainwindow/ConvertController.h"
#include "ui/mainwindow/TextController.h"
#include "ui/mainwindow/BundleController.h"
#include "ui/mainwindow/ArtLibraryController.h"
#include "ui/mainwindow/LibraryController.h"
#include "ui/mainwindow/FileController.h"
#include "ui/platform/FileDialog.h"
#include "ui/mainwindow/FirstRunController.h"
#include "ui/mainwindow/GalvoSetupController.h"
#include "ui/mainwindow/MachineController.h"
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
// -- edit --
// -- end edit --
// -- selection --
// -- end selection --
// -- device --
#include "ui/camera/CameraControlWidget.h"
#include "ui/mainwindow/DeviceController.h"
#include "ui/mainwindow/DeviceUiController.h"
// -- end device --
// -- job --
// -- end job --
// -- prefs --
// -- end prefs --
// -- shell --
// -- end shell --
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/settings/ActionRegistry.h"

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

// The window's "&Ok" + second button box (MainWindow_Job.cpp).
bool AskConfirmBox(const QString &title, const QString &text, const QString &other, bool defaultOk);

namespace {

MainWindow *gInstance = nullptr;
Prefs *gOwnedPrefs = nullptr; // made by the window when nobody set preferences up

bool AskYesNoBox(const QString &title, const QString &text, bool question, bool defaultYes)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, MainWindow::Instance());
    if (!question) {
        box.addButton(QMessageBox::Ok);
        box.exec();
        return true;
    }
    box.addButton(QMessageBox::Yes);
    box.addButton(QMessageBox::No);
    box.setDefaultButton(defaultYes ? QMessageBox::Yes : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

MainWindow::SaveAnswer AskSaveBox(const QString &title, const QString &text, const QString &question)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, MainWindow::Instance());
    box.setInformativeText(question);
    box.setStyleSheet(QStringLiteral("QLabel{min-width: 300px;}"));
    QPushButton *save = box.addButton(QMessageBox::Save);
    save->setText(QCoreApplication::translate("MainWindow", "&Save"));
    box.addButton(QMessageBox::Cancel);
    QPushButton *no = box.addButton(QMessageBox::No);
    no->setText(QCoreApplication::translate("MainWindow", "&No"));
    box.setDefaultButton(save);
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == save)
        return MainWindow::AnswerSave;
    if (box.clickedButton() == no)
        return MainWindow::AnswerDiscard;
    return MainWindow::AnswerCancel;
}

} // namespace

MainWindow *MainWindow::Instance()
{
    return gInstance;
}

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), form(new Ui_MainWindow)
{
    gInstance = this;
    askSave = AskSaveBox;
    quitApplication = [] { QCoreApplication::quit(); };
    connectionLostText = QCoreApplication::translate("gcode_thread", "Connection lost");
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/kerfxpert-square-256.png")));
    if (!Prefs::Singleton()) {
        gOwnedPrefs = new Prefs;
        Prefs::SetSingleton(gOwnedPrefs);
        const StartupPrefsResult loaded =
            LoadStartupPrefs(*gOwnedPrefs, SettingsFolder(), ApplicationFolder());
        for (const QString &m : loaded.messages)
            qWarning().noquote() << m;
        preferencesNotFound = !loaded.loaded;
        reloadPreferences = [] {
            return Prefs::Singleton() == gOwnedPrefs
                   && PrefsTransfer::ReloadPrefs(*gOwnedPrefs, SettingsFolder(), ApplicationFolder());
        };
    }
    form->setupUi(this);
    autoSave = std::make_unique<AutoSaveController>(*this);
    help = std::make_unique<HelpController>(*this);
    language = std::make_unique<LanguageController>(*this);
    links = std::make_unique<LinksController>(*this);
    links->Connect();
    conversions = std::make_unique<ConvertController>(*this);
    conversions->Connect();
    texts = std::make_unique<TextController>(*this);
    texts->Connect();
    bundles = std::make_unique<BundleController>(*this);
    bundles->Connect();
    arts = std::make_unique<ArtLibraryController>(*this);
    library = std::make_unique<LibraryController>(*this);
    library->Connect();
    files = std::make_unique<FileController>(*this);
    files->Connect();
    vendors = std::make_unique<VendorController>(*this);
    vendors->Connect();
    galvoSetup = std::make_unique<GalvoSetupController>(*this);
    galvoSetup->Connect();
    profiles = std::make_unique<ProfilesController>(*this);
    profiles->Connect();
    machine = std::make_unique<MachineController>(*this);
    machine->Connect();
    firstRun = std::make_unique<FirstRunController>(*this);
    firstRun->Connect();
    commands = std::make_unique<CommandController>(*this);
    commands->Setup();
    printCuts = std::make_unique<PrintCutController>(*this);
    printCuts->Connect();
    outputModes = std::make_unique<OutputModesController>(*this);
    outputModes->Connect();
    galvoJobs = std::make_unique<GalvoJobController>(*this);
    galvoJobs->Connect();
    previews = std::make_unique<PreviewController>(*this);
    previews->Connect();
    canvasMenu = std::make_unique<CanvasMenuController>(*this);
    canvasMenu->Connect();
    shapeCommands = std::make_unique<ShapeCommandController>(*this);
    shapeCommands->Connect();
    keyboardModifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    arrange = std::make_unique<ArrangeController>(*this);
    arrange->Connect();
    tools = std::make_unique<ToolController>(*this);
    tools->Connect();
    designTools = std::make_unique<DesignToolsController>(*this);
    designTools->Connect();
    // -- edit --
    // -- end edit --
    // -- selection --
    // -- end selection --
    // -- device --
    deviceUi = std::make_unique<DeviceUiController>(*this);
    deviceUi->Connect();
    devices = std::make_unique<DeviceController>(*this);
    devices->Connect();
    profiles->ApplyActiveProfile();
    // -- end device --
    // -- job --
    // -- end job --
    // -- prefs --
    // -- end prefs --
    // -- shell --
    // -- end shell --
    // Debugging entries stay out of the user's menus.
    form->actionTest_QNumEntry->setVisible(false);
    form->actionPathTree_Debug->setVisible(false);
    SetupNumericEdits();
    SetupDockingOptions();
    SetupServices();
    SetupFormWiring();
    SetupFunctionKeys();
    shortcuts = std::make_unique<ActionRegistry>();
    shortcuts->RegisterMainWindowActions(this);
    shortcuts->LoadHotkeys(SettingsFolder() + QStringLiteral("/hotkeys.json"));
    ShowNotesDialog = [this] { on_action_ShowNotes_triggered(); };
    language->BuildLanguageMenu();
    if (const Prefs *prefs = Prefs::Singleton()) {
        const QString language = prefs->Language.isEmpty()
                                     ? Languages::SystemLanguageCode(QLocale::system().name())
                                     : prefs->Language;
        this->language->LoadLanguage(language);
        this->language->CheckLanguageAction(language);
    }
    SetupMachineDocks();
    SetupProgramAskers();
    SetupLibraryDock();
    SetupDesignTools();
    SetupArtBrowser();
    SetupShapeProperties();
    SetupCameraDock();
    SetupWindowMenu();
    if (DebugLogging)
        qDebug() << "UI initialized";
    Canvas().SetHost(this);
    Canvas().setAttribute(Qt::WA_InputMethodEnabled);
    setAcceptDrops(true);

    MainWindowCore::SetCurrent(&core);
    core.undoStack = &ProgramUndoStack();
    SetLaserEventTarget(this);
    SetAskYesNoHandler(AskYesNoBox);
    SetAskConfirmHandler(AskConfirmBox);
    if (LayerTables::Current().vectorCuts.empty()) {
        LoadLayerPaletteFile(SettingsFolder() + QStringLiteral("/palette.json"));
        LayerTables::Current().Build();
    }
    SetupLayerPanel();
    // The device's bed, or a common desktop size until a device is chosen.
    if (ProgramWorkArea().SizeA().x <= 0 || ProgramWorkArea().SizeA().y <= 0) {
        const DeviceProfile *device = PrefsAppLink::CurrentDevice();
        const Point2 bed = device && device->Width > 0 && device->Height > 0
                               ? Point2(device->Width, device->Height)
                               : Point2(400, 400);
        ProgramWorkArea().SetSizeB(bed);
        ProgramWorkArea().SetSizeA(bed);
    }

    for (int i = 0; i < 3; ++i) {
        statusLabels[i] = new QLabel(this);
        statusBar()->addWidget(statusLabels[i], i == 0 ? 5 : (i == 1 ? 6 : 2));
    }
    statusLabels[0]->setMinimumWidth(300);
    SetupDragHandleBoxes();
    for (QAction *a : {form->actionSelect, form->actionDraw_Lines, form->actionRectangle,
                       form->actionEllipse, form->actionPolygon, form->actionEditText,
                       form->actionPosition_Laser, form->actionRound_Corners,
                       form->actionPan_Drag_View, form->actionEditNodes, form->actionStart_Points,
                       form->actionAddTabs, form->actionMeasure})
        connect(a, &QAction::triggered, this, &MainWindow::ToolActionTriggered);
    if (DebugLogging)
        qDebug() << "Window setup complete";
    SetupRecentProjects();
    SetupFieldUndo();
    RegisterConnectionKinds();
    form->owJobOrigin->SetCompact();
    ShowViewMode();

    SetToolMode(1);
    // No device until one is chosen.
    devices->UpdateDeviceUi(nullptr, QString(), false);
    EnableProjectActions(true);
    // The program always has a project.
    auto project = std::make_unique<Project>();
    project->SetPoolSharing(true);
    MakeProjectCurrent(std::move(project));
    UpdateClipboardActions();
    UpdateSelectionInfo();
    UpdateUndoRedoLabels();
    statusTimer = startTimer(250, Qt::CoarseTimer);
    QTimer::singleShot(10, this, &MainWindow::main_first_shown);
    SendLaserEvent(LE_ViewSettingsChanged);
    ApplyDefaultLayers();
    if (DebugLogging)
        qDebug() << "Default layers loaded";
    LoadPreferences(false);
    ApplyPreferencesToPanels();
    UpdateOutputControls();
    windowValuesShown = true;
    devices->ApplyStartupDevice();
}

MainWindow::~MainWindow()
{
    devices->ReleaseDevice();
    SetupProgramAskers(false);
    if (statusTimer)
        killTimer(statusTimer);
    ClearInternalClipboard();
    if (externalInputTimer)
        killTimer(externalInputTimer);
    StopAutoSaveTimer();
    CameraCap::Instance().Deinit();
    ReleaseProject();
    if (LaserEventTarget() == this)
        SetLaserEventTarget(nullptr);
    if (MainWindowCore::Current() == &core)
        MainWindowCore::SetCurrent(nullptr);
    SetAskYesNoHandler(nullptr);
    SetAskConfirmHandler(nullptr);
    SetAskThreeWayHandler(nullptr);
    if (gOwnedPrefs && Prefs::Singleton() == gOwnedPrefs) {
        // The window loaded them, so it stores them again (recent files, window layout).
        StoreWindowPreferences();
        Prefs::SetSingleton(nullptr);
        delete gOwnedPrefs;
        gOwnedPrefs = nullptr;
    }
    gInstance = nullptr;
}

EditWindow &MainWindow::Canvas()
{
    return *form->ewEdit;
}

void MainWindow::main_first_shown()
{
    if (DebugLogging)
        qDebug() << "Main window showing";
    on_actionZoom_to_Page_triggered();
    Canvas().setFocus();
    autoSave->OfferRestore();
    LoadLibraryAtFirstShow();
    RebuildProfilesMenu();
    help->MaybeStartAutomaticUpdateCheck(preferencesNotFound);
    if (const Prefs *prefs = Prefs::Singleton(); prefs && prefs->DeviceList.isEmpty())
        QTimer::singleShot(0, this, &MainWindow::promptForDeviceCreate);
    if (DebugLogging)
        qDebug() << "Show window complete";
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    Protocol *protocol = App().CurrentProtocol;
    if (protocol && protocol->IsGCodeProtocol() && protocol->IsBusy()
        && !AskYesNo(tr("Confirm Close"),
                     tr("You are currently streaming to your device. Are you sure you want to close?"),
                     true, false)) {
        event->ignore();
        return;
    }
    if (!LibraryAllowsClose()) {
        event->ignore();
        return;
    }
    if (modelessDialog) {
        modelessDialog->done(0);
        QCoreApplication::processEvents();
    }
    if (Prefs *prefs = Prefs::Singleton()) {
        const bool maximized = isMaximized();
        const QRect normal = maximized ? normalGeometry() : geometry();
        const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
        prefs->WindowState = saveState(0);
        prefs->WindowPosX = normal.x() - frameOffset.x();
        prefs->WindowPosY = normal.y() - frameOffset.y();
        prefs->WindowSizeX = normal.width();
        prefs->WindowSizeY = normal.height();
        prefs->WindowIsMaximized = maximized;
    }
    if (!PromptSaveOnClose()) {
        event->ignore();
        return;
    }
    closing = true;
    if (isVisible())
        deviceUi->SavePanelVisibilityToDevice();
    if (machineControl)
        machineControl->ProtocolChanging(); // the laser never stays on past the program
    CameraCap::Instance().Close();
    event->accept();
}

bool MainWindow::PromptSaveOnClose(bool dispose)
{
    Canvas().CancelTool();
    SetToolMode(1);
    Project *project = CurrentProject();
    // Notes and layer changes count too: a modified project is asked about even without
    // shapes, unless nothing in it was ever set.
    if (project && project->modified) {
        const SaveAnswer answer =
            askSave(tr("Save Project?"), tr("Your project has been modified"),
                    tr("Would you like to save before closing?"));
        if (answer == AnswerCancel)
            return false;
        if (answer == AnswerSave && !SaveProject(false))
            return false;
    }
    if (dispose) {
        DiscardAutoSave();
        DisposeProject();
    }
    return true;
}

void MainWindow::DisposeProject()
{
    Canvas().ClearBackgroundCapture();
    ReleaseProject();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_DocumentReplaced);
    if (const int live = Shape::liveCount)
        qDebug() << "Shape count after close (should be zero):" << live;
}

void MainWindow::ReleaseProject()
{
    // An open design dialog holds shapes of this project (previews, copies): it closes and
    // cleans up while they still live.
    if (modelessDialog) {
        const QPointer<QDialog> dialog = modelessDialog;
        dialog->done(0);
        delete dialog.data();
    }
    core.SetSelection({});
    ProgramUndoStack().Clear();
    if (CurrentProject() == ownedProject.get())
        CurrentProject() = nullptr;
    core.project = nullptr;
    ownedProject.reset();
}

void MainWindow::MakeProjectCurrent(std::unique_ptr<Project> project)
{
    ownedProject = std::move(project);
    CurrentProject() = ownedProject.get();
    core.project = ownedProject.get();
}

void MainWindow::AdoptProject(std::unique_ptr<Project> project)
{
    if (!project)
        return;
    if (ownedProject)
        DisposeProject();
    MakeProjectCurrent(std::move(project));
    ownedProject->modified = false;
    SendLaserEvent(LE_DocumentReplaced);
    SendLaserEvent(LE_Redraw);
}

void MainWindow::SetToolMode(int mode)
{
    SetToolMode(Canvas(), mode);
}

void MainWindow::SetToolMode(EditWindow &canvas, int mode)
{
    QAction *action = ToolActionForMode(*form, mode);
    if (!action && !ToolModeWithoutAction(mode))
        return;
    // The measure dialog belongs to the measure tool.
    if (toolMode == 19 && modelessDialog)
        modelessDialog->done(0);
    toolMode = mode;
    // The position-laser tool gives way to the selection tool after 15 s (status tick).
    positionLaserTimeout = mode == 7 ? 15000 : 0;
    positionLaserClock.start();
    canvas.SetTool(mode);
    ToolChosen(canvas, mode);
    if (mode == 19)
        OpenMeasureDialog();
    UpdateToolButtons();
    UpdateClipboardActions();
}

void MainWindow::ToolActionTriggered()
{
    if (const int mode = ToolModeOfAction(*form, qobject_cast<QAction *>(sender())))
        SetToolMode(mode);
}

void MainWindow::DeleteSelection(EditWindow &canvas)
{
    EditWindowHost::DeleteSelection(canvas);
}

void MainWindow::ShowCursorPosition(EditWindow &, const QString &text)
{
    statusLabels[0]->setText(text);
}

void MainWindow::StartAutoSaveTimer()
{
    autoSave->StartAutoSaveTimer();
}

void MainWindow::StopAutoSaveTimer()
{
    autoSave->StopAutoSaveTimer();
}

void MainWindow::DiscardAutoSave()
{
    autoSave->DiscardAutoSave();
}

QString MainWindow::AutoSavePath() const
{
    return autoSave->AutoSavePath();
}

void MainWindow::AutoSave()
{
    autoSave->AutoSave();
}

void MainWindow::on_action_ShowNotes_triggered()
{
    help->on_action_ShowNotes_triggered();
}

void MainWindow::ClearHighlitMessage()
{
    ClearHighlitMessage_Slot();
}

void MainWindow::ShowMessage(const QString &title, const QString &text)
{
    AskYesNo(title, text, false, true);
}

Point2 MainWindow::WorkAreaCentre() const
{
    const Point2 size = ProgramWorkArea().SizeA();
    return Point2(size.x * 0.5f, size.y * 0.5f);
}

void MainWindow::UpdateWindowTitle(bool force)
{
    const Project *project = CurrentProject();
    const bool modified = project && project->modified;
    if (!force && modified == titleModified && !titleText.isEmpty())
        return;
    QString name;
    if (project)
        name = project->filePath.isEmpty() ? tr("<untitled>")
                                           : QFileInfo(project->filePath).completeBaseName();
    titleModified = modified;
    if (modified)
        name += QStringLiteral(" *");
    if (const DeviceProfile *device = PrefsAppLink::CurrentDevice())
        name += QStringLiteral(" - ") + device->Name;
    if (!profiles->ActiveProfileName().isEmpty())
        name += QStringLiteral(" - ") + profiles->ActiveProfileName();
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->SimpleMode)
        name += QStringLiteral(" (%1)").arg(tr("Beginner Mode"));
    titleText = name;
    setWindowTitle(name);
}

void MainWindow::UpdateUndoRedoLabels()
{
    core.UpdateUndoRedoLabels();
    form->actionUndo->setText(core.undoText);
    form->actionUndo->setEnabled(core.undoEnabled);
    form->actionRedo->setText(core.redoText);
    form->actionRedo->setEnabled(core.redoEnabled);
    if (undoChanged)
        undoChanged();
}

void MainWindow::EnableProjectActions(bool enabled)
{
    for (QAction *a : {form->action_Save, form->actionExport, form->actionImport,
                       form->actionSelect, form->actionDraw_Lines, form->actionRectangle,
                       form->actionEllipse, form->actionEditNodes, form->actionAddTabs,
                       form->actionStart_Points, form->actionPan_Drag_View,
                       form->actionPosition_Laser, form->actionEditText, form->actionRound_Corners})
        a->setEnabled(enabled);
}

// --- documents: forwards and context ---
void MainWindow::SetupRecentFontTimer()
{
    texts->SetupRecentFontTimer();
}
void MainWindow::SetupArtBrowser()
{
    artBrowser = arts->SetupArtBrowser();
}

void MainWindow::ReloadChangedArtLibraries()
{
    arts->ReloadChangedArtLibraries();
}

void MainWindow::RegisterDockState(const QString &key, QDockWidget *dock)
{
    dockStates.insert(key, dock);
}

void MainWindow::SetupLibraryDock()
{
    if (!selectedCutSetting)
        selectedCutSetting = [this] { return layerPanel ? layerPanel->SelectedCutSetting() : nullptr; };
    libraryDock = library->SetupLibraryDock();
}

void MainWindow::LoadLibraryAtFirstShow()
{
    library->LoadLibraryAtFirstShow();
}

void MainWindow::LibraryFollowsDevice()
{
    library->LibraryFollowsDevice();
}

bool MainWindow::LibraryAllowsClose()
{
    return library->LibraryAllowsClose();
}

void MainWindow::NewProject()
{
    files->NewProject();
}

bool MainWindow::OpenProject(const QString &path, bool remember, bool showNotes)
{
    return files->OpenProject(path, remember, showNotes);
}

bool MainWindow::SaveProject(bool saveAs)
{
    return files->SaveProject(saveAs);
}

void MainWindow::SetupRecentProjects()
{
    recentMenu = files->SetupRecentProjects();
    files->UpdateRecentProjectsMenu();
}

void MainWindow::ShowProjectNotes()
{
    if (ShowNotesDialog)
        ShowNotesDialog();
    else
        on_action_ShowNotes_triggered();
}

void MainWindow::ImportBundle(const QString &path)
{
    bundles->ImportBundle(path);
}

QString MainWindow::ChooseFile(const QString &caption, const QStringList &filters, int &filterIndex,
                               const QString &folder, const QString &defaultName, bool save)
{
    if (chooseFile)
        return chooseFile(caption, filters, filterIndex, folder, defaultName, save);
    const QStringList files = ExternalFileDialog(this, caption, filters, filterIndex, folder,
                                                 save ? FileDialogMode::SaveFile : FileDialogMode::OpenFile,
                                                 defaultName);
    return files.isEmpty() ? QString() : files.first();
}

// --- devices: forwards and context ---
void MainWindow::SetupRedLightBox()
{
    cbEnableRedLight = galvoSetup->MakeRedLightBox();
}

void MainWindow::UpdateRedLightBox()
{
    galvoSetup->UpdateRedLightBox();
}

bool MainWindow::RunGalvoDeviceSettings()
{
    return galvoSetup->RunGalvoDeviceSettings();
}

void MainWindow::ZoomToPage()
{
    on_actionZoom_to_Page_triggered();
}

QDialog *MainWindow::MakeCenterFinderDialog()
{
    return machine->MakeCenterFinderDialog();
}

void MainWindow::on_actionDevice_Settings_triggered()
{
    machine->on_actionDevice_Settings_triggered();
}

void MainWindow::promptForDeviceCreate()
{
    firstRun->promptForDeviceCreate();
}

void MainWindow::UseDeviceDialogs()
{
    firstRun->UseDeviceDialogs();
}

// --- jobs: forwards and context ---
void MainWindow::ImportFileAtCentre(const QString &path)
{
    ImportFile(path, WorkAreaCentre(), true, false);
}

void MainWindow::QuitApplication()
{
    quitApplication();
}

void MainWindow::OpenLaserToolDialog(QDialog *dialog, const std::function<void(int)> &closed)
{
    OpenToolDialog(dialog, 1, true, ToolDialogKeeps(true), closed);
}

void MainWindow::RunGalvoRotarySetup(Protocol *protocol)
{
    galvoJobs->RunGalvoRotarySetup(protocol);
}

void MainWindow::ClickStart()
{
    on_pbStart_clicked();
}

void MainWindow::UpdateModeIndicators()
{
    outputModes->UpdateModeIndicators();
}

void MainWindow::MoveLaserWithControl(Point2 &target)
{
    if (Core_MachineControl *control = MachineControl())
        control->MoveLaserTo(target);
}

// --- design: forwards and context ---
void MainWindow::SetCanvasMenuOpen(bool open, const QPoint &globalPos)
{
    contextMenuOpen = open;
    contextMenuPosition = globalPos;
}

void MainWindow::action_selectNext()
{
    shapeCommands->action_selectNext();
}

void MainWindow::action_selectPrev()
{
    shapeCommands->action_selectPrev();
}

void MainWindow::RotateSelection(EditWindow &canvas, float degrees)
{
    arrange->RotateSelection(canvas, degrees);
}

void MainWindow::RunSelectionAction(EditWindow &canvas, SelectionAction action)
{
    arrange->RunSelectionAction(canvas, action);
}

Qt::KeyboardModifiers MainWindow::KeyboardModifiers()
{
    return keyboardModifiers();
}

bool MainWindow::CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap)
{
    return tools->CommitTrace(bitmap, traced, deleteBitmap);
}

void MainWindow::actionGrid_Array_closed(GridArrayDialog *dialog, int result)
{
    designTools->actionGrid_Array_closed(dialog, result);
}

bool MainWindow::ProjectOutputBounds(Rect2 &bounds)
{
    FillJobGate();
    return Jobs().CollectOutputShapes(bounds, true, false);
}

// -- edit: forwards and context --
// -- end edit --

// -- selection: forwards and context --
// -- end selection --

// -- device: forwards and context --
void MainWindow::ResetPrintAndCut()
{
    printCuts->ResetPrintAndCut();
}

void MainWindow::ShowDeviceProfileImported()
{
    devices->ShowDeviceProfileImported();
}

void MainWindow::SetDeviceStatusText(const QString &text)
{
    statusLabels[1]->setText(text);
}

void MainWindow::SetExternalInputPolling(bool on)
{
    if (on) {
        externalInputTimer = startTimer(50, Qt::CoarseTimer);
    } else if (externalInputTimer) {
        killTimer(externalInputTimer);
        externalInputTimer = 0;
    }
}

void MainWindow::MachineProtocolChanging()
{
    if (machineControl)
        machineControl->ProtocolChanging();
}

void MainWindow::LayerPanelFollowsDevice(Protocol *protocol, bool rebuild)
{
    if (!layerPanel)
        return;
    layerPanel->SetDevice(protocol);
    if (rebuild)
        layerPanel->RebuildCutList();
}

void MainWindow::ShowNoDeviceUi(bool noDevice)
{
    deviceUi->ShowNoDeviceUi(noDevice);
}

void MainWindow::UpdateUnitLabels()
{
    deviceUi->UpdateUnitLabels();
}

void MainWindow::FinishDeviceUi(const DeviceProfile &device, Protocol &protocol)
{
    deviceUi->FinishDeviceUi(device, protocol);
}

void MainWindow::SavePanelVisibilityToDevice()
{
    deviceUi->SavePanelVisibilityToDevice();
}

void MainWindow::SelectCamera(const QString &camera)
{
    if (selectCamera)
        selectCamera(camera);
}

void MainWindow::ShowDeviceUi(const DeviceProfile &device, Protocol &protocol)
{
    deviceUi->ShowDeviceUi(device, protocol);
}

void MainWindow::ApplyDockVisibility()
{
    deviceUi->ApplyDockVisibility();
}

void MainWindow::SetStartFromMode(int mode, bool askTrocen)
{
    deviceUi->SetStartFromMode(mode, askTrocen);
}

bool MainWindow::RefreshingStartFrom() const
{
    return deviceUi->RefreshingStartFrom();
}

void MainWindow::EnableCameraDock(bool on)
{
    if (cameraDock)
        cameraDock->setEnabled(on);
}

void MainWindow::SetXYFieldUnits(int units)
{
    for (QXYControl *xy : {xyPosition, xySize})
        if (xy)
            xy->SetUnits(units);
}
// -- end device --

// -- job: forwards and context --
// -- end job --

// -- prefs: forwards and context --
// -- end prefs --

// -- shell: forwards and context --
// -- end shell --
