// The camera dock in the window, the camera object's start with the window's preferences,
// the camera actions and the two image saves.
#include "ui/mainwindow/CameraController.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/GlobalFlags.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/state/AppState.h"
#include "geometry/raster/RasterScanner.h"
#include "ui/camera/CameraAlignmentPatternJob.h"
#include "ui/camera/CameraAlignmentWizard.h"
#include "ui/camera/CameraCap.h"
#include "ui/camera/CameraChooser.h"
#include "ui/camera/CameraControlWidget.h"
#include "ui/camera/HeadCameraAlignmentWizard.h"
#include "ui/camera/LensCalibrationWizard.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/TraceImageDialog.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MachineTestJob.h"
#include "ui/mainwindow/MainForm.h"
#include "core/geometry/DebugFlag.h"

#include <QAction>
#include <QDockWidget>
#include <QMainWindow>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Puts the camera dock into the window and runs the capture, calibration, alignment and
// image-saving commands around it. The dock knows nothing of the window: SetupCameraDock gives it
// callbacks that lead to the canvas, machine, device and trace parts. The wizards and the dock
// compete for one camera, so each wizard run disconnects the dock first, destroys the wizard, and
// only then reconnects the dock. The overhead alignment also drives a pattern job through an
// adapter that PatternJobWindow makes on first use.
CameraController::CameraController(WindowFrame &frame, WindowDocument &document,
                                   WindowCanvas &canvas, WindowStatus &status,
                                   WindowFileChoice &choice, WindowProject &project,
                                   WindowPanels &panels, WindowDevice &device,
                                   WindowDeviceUi &deviceUi, WindowMachine &machine,
                                   WindowLaserDock &laserDock, WindowJobs &jobs, WindowTools &tools)
    : WindowController(frame), docCtx(document), canvasCtx(canvas), statusCtx(status),
      choiceCtx(choice), projectCtx(project), panelCtx(panels), deviceCtx(device),
      deviceUiCtx(deviceUi), machineCtx(machine), laserDockCtx(laserDock), jobCtx(jobs), toolCtx(tools) {}

CameraController::~CameraController() = default;

// Call once after the form is built. Qt does not merge repeated connections, so a second call
// would make each action run its command twice.
void CameraController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionCapture_Camera_Image, &QAction::triggered, this,
            &CameraController::on_actionCapture_Camera_Image_triggered);
    connect(f.actionCamera_Chooser, &QAction::triggered, this, &CameraController::on_actionCamera_Chooser_triggered);
    connect(f.actionSave_Processed_Bitmap, &QAction::triggered, this,
            &CameraController::on_actionSave_Processed_Bitmap_triggered);
    connect(f.actionSave_Background_Capture, &QAction::triggered, this,
            &CameraController::on_actionSave_Background_Capture_triggered);
    connect(f.actionCalibrate_Camera, &QAction::triggered, this, &CameraController::on_actionCalibrate_Camera_triggered);
    connect(f.actionCalibrate_Camera_Alignment, &QAction::triggered, this,
            &CameraController::on_actionCalibrate_Camera_Alignment_triggered);
}

// Must run before anything relies on cameraDock; the other methods check it for null and skip the
// dock when it is not there yet. The callbacks capture this, so the controller has to live as long
// as the dock can call them.
CameraControlWidget *CameraController::SetupCameraDock()
{
    QMainWindow &window = ctx.Window();
    Ui_MainWindow &form = ctx.Form();
    cameraDock = new CameraControlWidget(&window);
    window.addDockWidget(Qt::RightDockWidgetArea, cameraDock);
    LaserFilesWidget *filesPanel = machineCtx.FilesPanel();
    // Tabbing needs a partner that is itself docked in the window, so the camera dock keeps its
    // own place in the right area when the files panel is missing or not docked.
    if (filesPanel && window.dockWidgetArea(filesPanel) != Qt::NoDockWidgetArea)
        window.tabifyDockWidget(filesPanel, cameraDock);
    // Adding and tabbing docks can leave another tab in front, so the laser dock is raised last.
    if (form.dwLaser)
        form.dwLaser->raise();
    panelCtx.RegisterDockState(QStringLiteral("DockState_Camera"), cameraDock);
    cameraDock->enableCaptureAction = [this](bool on) { EnableCaptureAction(on); };
    cameraDock->setOverlayOpacity = [this](float opacity) { canvasCtx.Canvas().SetCameraOpacity(opacity); };
    // Fetched on each call, so the dock holds no canvas pointer of its own.
    cameraDock->canvas = [this] { return &canvasCtx.Canvas(); };
    cameraDock->setStartFromMode = [this](int mode) { deviceUiCtx.SetStartFromMode(mode, false); };
    cameraDock->selectedShapes = [this] { return docCtx.Core().Selection().Shapes(); };
    cameraDock->moveLaserTo = [this](const Point2 &p) { machineCtx.MoveLaserTo(p); };
    cameraDock->traceBitmap = [this](BitmapShape *background) {
        // The camera picture is not part of the project: the trace adds its paths only.
        TraceImageDialog dialog(Parent());
        dialog.source = background;
        // The traced shapes change hands only when CommitTrace returns true. On false nobody has
        // taken them, so they are deleted here.
        if (dialog.exec() == QDialog::Accepted && !toolCtx.CommitTrace(background, dialog.results, false))
            qDeleteAll(dialog.results);
    };
    cameraDock->cameraChooserAction = form.actionCamera_Chooser;
    cameraDock->calibrateLensAction = form.actionCalibrate_Camera;
    cameraDock->calibrateAlignmentAction = form.actionCalibrate_Camera_Alignment;
    // Both actions start from the present state: no capture until the dock turns it on through
    // enableCaptureAction, and background saving only if the canvas already holds a capture.
    EnableCaptureAction(false);
    SetSaveBackgroundEnabled(canvasCtx.Canvas().BackgroundCapture() != nullptr);
    // Until this is set, SelectCamera does nothing, so a camera chosen before the dock exists is
    // ignored.
    selectCamera = [this](const QString &cameraId) { cameraDock->SelectCameraById(cameraId); };
    return cameraDock;
}

// Works with or without a dock, so it can serve the first start as well as a change of
// preferences.
void CameraController::RestartCamera()
{
    CameraCap &camera = CameraCap::Instance();
    const Prefs *prefs = Prefs::Singleton();
    // Set before Init so that the camera starts with the chosen capture method. The preference is
    // inverted: the capture library is on unless UseDefaultCameraCapture is set, and also on
    // without preferences.
    camera.SetCaptureLibraryEnabled(!(prefs && prefs->UseDefaultCameraCapture));
    camera.Deinit();
    camera.Init(Parent());
    // The list is refreshed only after Init, since the restart may have changed which cameras are
    // found.
    if (cameraDock)
        cameraDock->RefreshCameraList();
    qCDebug(lcKerfXpert) << "Camera library initialized";
}

void CameraController::on_actionCapture_Camera_Image_triggered()
{
    if (cameraDock)
        cameraDock->UpdateOverlay();
}

void CameraController::on_actionCamera_Chooser_triggered()
{
    CameraChooser chooser(Parent());
    chooser.SetDevice(deviceCtx.CurrentDevice());
    chooser.exec();
}

void CameraController::on_actionSave_Processed_Bitmap_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    // Only the first selected shape counts, even in a larger selection. The type test is also what
    // makes the static_cast below valid.
    if (selection.isEmpty() || selection.first()->Type() != Shape::Type_Bitmap)
        return;
    QImage image;
    RasterScanner scanner;
    scanner.RenderProcessedBitmap(static_cast<BitmapShape *>(selection.first()), image);
    if (image.isNull()) {
        statusCtx.SetStatusText(tr("The bitmap has no processed image to save"), true);
        return;
    }
    SaveBitmap(image, QString());
}

void CameraController::on_actionSave_Background_Capture_triggered()
{
    BitmapShape *background = canvasCtx.Canvas().BackgroundCapture();
    if (!background)
        return;
    // The processed picture wins over the raw one. sourceImage is a pointer and may be null, in
    // which case the empty QImage ends the command below.
    QImage image = !background->processedImage.isNull() ? background->processedImage
                   : background->sourceImage         ? *background->sourceImage
                                                     : QImage();
    if (image.isNull())
        return;
    // The stored rows follow the machine's axes; the file shows the picture as the camera saw it.
    const Prefs *prefs = Prefs::Singleton();
    // The arguments are horizontal, then vertical, and the vertical one is inverted. With neither
    // preference set, or no preferences at all, the picture is flipped top to bottom only; with
    // both set it is flipped left to right only.
    image = image.mirrored(prefs && prefs->MirrorX, !(prefs && prefs->MirrorY));
    SaveBitmap(image, QString());
}

// An empty path asks the user for one, while a given path is used exactly as it is. False means
// cancelled or not written, and only a failed write shows a message.
bool CameraController::SaveBitmap(const QImage &image, QString path)
{
    Prefs *prefs = Prefs::Singleton();
    if (path.isEmpty()) {
        QString folder = prefs ? prefs->LastExportPath : QString();
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        int filter = 0;
        path = choiceCtx.ChooseFile(tr("Save bitmap"), {tr("Bitmap files (*.png *.bmp)")}, filter, folder, QString(), true);
        if (path.isEmpty())
            return false;
        // QImage::save picks the format from the suffix, so a typed name without one needs it
        // added: "plate" becomes "plate.png".
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".png");
    }
    // Remembered before the write, so the next dialog opens in this folder even if the write
    // fails. A path passed in by a caller updates it too.
    if (prefs)
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    if (!image.save(path)) {
        statusCtx.SetStatusText(tr("The image could not be written to %1").arg(QDir::toNativeSeparators(path)), true);
        return false;
    }
    return true;
}

void CameraController::SetSaveBackgroundEnabled(bool enabled)
{
    if (QAction *action = ctx.Form().actionSave_Background_Capture)
        action->setEnabled(enabled);
}

// Finds the action by its object name in the window, so renaming the action there would turn this
// into a silent no-op.
void CameraController::EnableCaptureAction(bool on)
{
    if (QAction *a = ctx.Window().findChild<QAction *>(QStringLiteral("actionCapture_Camera_Image")))
        a->setEnabled(on);
}

// The overhead alignment, run modally with the dock's camera let go meanwhile.
void CameraController::RunOverheadCameraAlignment(const QString &cameraId)
{
    CameraControlWidget *dock = cameraDock;
    if (dock)
        dock->DisconnectCamera();
    {
        // The block ends the wizard's life before the dock reconnects below, so two owners never
        // hold the camera at once. The pattern window belongs to the controller and outlives the
        // wizard.
        CameraAlignmentWizard wizard(Parent(), &PatternJobWindow());
        Protocol *protocol = App().CurrentProtocol;
        // The profile of the connected protocol comes first, so the wizard matches the machine it
        // talks to. The selected device profile stands in when there is no protocol or it has no
        // profile.
        wizard.SetDevice(protocol && protocol->Profile() ? protocol->Profile() : App().CurrentDeviceProfile);
        wizard.SetProtocol(protocol);
        wizard.SetRequestedCamera(cameraId);
        wizard.exec();
    }
    if (dock)
        dock->ReconnectCurrentCamera();
}

// The head-camera alignment: the dock lets go of its camera while the wizard has it.
void CameraController::RunHeadCameraAlignment()
{
    CameraControlWidget *dock = cameraDock;
    if (dock)
        dock->DisconnectCamera();
    {
        HeadCameraAlignmentWizard wizard(Parent());
        // The wizard gets the same job callbacks that the machine test uses, so its pattern is
        // generated and framed by the same route.
        const TestJobHost jobs = machineCtx.MachineTestHost();
        wizard.host.generateJob = jobs.generateJob;
        wizard.host.frameJob = jobs.frameJob;
        wizard.host.setCutSelected = jobs.setCutSelected;
        wizard.setOptimize = [this](bool on) { return jobCtx.SetOptimizeCuts(on); };
        wizard.refreshHeightFields = [this] { jobCtx.RefreshHeightFields(); };
        // The machine control is looked up at each move, as it may come or go while the wizard is
        // open. Without one the move is dropped silently.
        wizard.moveHeadBy = [](float dx, float dy, float speed) {
            if (Core_MachineControl *control = Core_MachineControl::Global())
                control->MoveLaserBy(dx, dy, speed);
        };
        wizard.SetDeviceProfile(App().CurrentDeviceProfile);
        wizard.exec();
    }
    if (dock)
        dock->ReconnectCurrentCamera();
}

void CameraController::on_actionCalibrate_Camera_triggered()
{
    // The wizard needs the camera to itself; the dock gets it back afterwards.
    if (cameraDock)
        cameraDock->DisconnectCamera();
    // Read once, so the head move and the wizard work with the same protocol. The head is moved
    // away before the wizard opens, so that it does not cover the view being calibrated.
    Protocol *protocol = deviceCtx.CurrentProtocol();
    MachineSetup::MoveHeadOutOfCameraView(protocol, deviceCtx.CurrentDevice());
    QString camera;
    bool align = false;
    {
        // Gone before the dock reopens its camera: the wizard's clean-up closes the camera.
        LensCalibrationWizard wizard(Parent());
        wizard.SetDeviceProfile(deviceCtx.CurrentDevice());
        wizard.SetProtocol(protocol);
        wizard.exec();
        // Both answers are copied out because the wizard is destroyed at the end of this block,
        // before they are used.
        camera = wizard.ChosenCamera();
        align = wizard.AlignRequested();
    }
    if (cameraDock)
        cameraDock->ReconnectCurrentCamera();
    // Runs after the dock has its camera back, since the alignment does its own disconnect and
    // reconnect. Without a camera id the request is dropped, so the alignment never starts on a
    // camera other than the one just calibrated.
    if (align && !camera.isEmpty())
        RunOverheadCameraAlignment(camera);
}

void CameraController::on_actionCalibrate_Camera_Alignment_triggered()
{
    Protocol *protocol = App().CurrentProtocol;
    // A galvo machine skips the question about the camera type and goes straight to the overhead
    // alignment. The empty id here means that no particular camera is requested.
    if (protocol && protocol->IsGalvo()) {
        RunOverheadCameraAlignment(QString());
        return;
    }
    CameraTypeChooser chooser(Parent());
    chooser.exec();
    // Any other value of choice, such as one left by closing the chooser without deciding, starts
    // neither alignment.
    if (chooser.choice == CameraTypeChooser::Overhead)
        RunOverheadCameraAlignment(QString());
    else if (chooser.choice == CameraTypeChooser::HeadMounted)
        RunHeadCameraAlignment();
}

namespace {

// The laser dock's fields, boxes and buttons as the alignment pattern job forces them.
class WindowForPatternJob final : public AlignmentPatternWindow
{
public:
    // Stores references only, so every part passed in must outlive this object; CameraController
    // keeps it until its own end.
    WindowForPatternJob(WindowFrame &frame, WindowFiles &files, WindowProject &project,
                        WindowDeviceUi &deviceUi, WindowLaserDock &laserDock, WindowJobs &jobs,
                        WindowMachine &machine)
        : frameCtx(frame), fileCtx(files), projectCtx(project), deviceUiCtx(deviceUi),
          laserDockCtx(laserDock), jobCtx(jobs), machineCtx(machine)
    {
    }
    // Passes the user's answer back to the job, which needs it before NewProject or AdoptProject
    // replaces the open design.
    bool PromptSaveOnClose() override { return projectCtx.PromptSaveOnClose(true); }
    void NewProject() override { fileCtx.NewProject(); }
    void AdoptProject(std::unique_ptr<Project> project) override { projectCtx.AdoptProject(std::move(project)); }
    int CurrentStartFromMode() override { return jobCtx.CurrentStartFromMode(); }
    void SetStartFromMode(int mode, bool askTrocen) override { deviceUiCtx.SetStartFromMode(mode, askTrocen); }
    bool SetCutSelected(bool on) override { return jobCtx.SetCutSelected(on); }
    bool SetOptimizeCuts(bool on) override { return jobCtx.SetOptimizeCuts(on); }
    // The job gets the real form widgets, not copies of their values, so whatever it sets in them
    // shows in the laser dock and stays until it is set back.
    QDoubleSpinBox *SupportHeightField() override { return frameCtx.Form().sbSupportHeight; }
    QDoubleSpinBox *MaterialHeightField() override { return frameCtx.Form().sbMaterialHeight; }
    QCheckBox *CutSelectedBox() override { return frameCtx.Form().cbCutSelected; }
    QCheckBox *OptimizeBox() override { return frameCtx.Form().cbOptimize; }
    // The three buttons go through the dock's own click handlers, so the pattern job passes the
    // same checks as a job the user starts by hand.
    void FrameButton() override { laserDockCtx.ClickFrame(); }
    void StopButton() override { laserDockCtx.ClickStop(); }
    void StartButton() override { laserDockCtx.ClickStart(); }
    void MoveLaserTo(const Point2 &position) override { machineCtx.MoveLaserTo(position); }
    void MoveLaserBy(float dx, float dy, float speed) override
    {
        if (Core_MachineControl *control = Core_MachineControl::Global())
            control->MoveLaserBy(dx, dy, speed);
    }

private:
    WindowFrame &frameCtx;
    WindowFiles &fileCtx;
    WindowProject &projectCtx;
    WindowDeviceUi &deviceUiCtx;
    WindowLaserDock &laserDockCtx;
    WindowJobs &jobCtx;
    WindowMachine &machineCtx;
};

} // namespace

void CameraController::EnableCameraDock(bool on)
{
    if (cameraDock)
        cameraDock->setEnabled(on);
}

void CameraController::SelectCamera(const QString &camera)
{
    if (selectCamera)
        selectCamera(camera);
}

// Made on first use and then kept, so repeated alignments share one adapter. fileCtx is
// dereferenced here, so it must be bound before the first overhead alignment; the other parts are
// references set in the constructor.
AlignmentPatternWindow &CameraController::PatternJobWindow()
{
    if (!patternJobWindow)
        patternJobWindow = std::make_unique<WindowForPatternJob>(
            ctx, *fileCtx, projectCtx, deviceUiCtx, laserDockCtx, jobCtx, machineCtx);
    return *patternJobWindow;
}
