// The camera dock in the window, the camera object's start with the window's preferences,
// the camera actions and the two image saves.
#include "ui/mainwindow/MainWindow.h"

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
#include "ui/camera/MoveHeadBy.h"
#include "ui/canvas/EditWindow.h"
#include "ui/design/TraceImageDialog.h"
#include "ui/machine/MachineSetupActions.h"
#include "ui/machine/LaserFilesWidget.h"
#include "ui/machine/MachineTestJob.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// Sets up the camera dock with its callbacks into the window, restarts the camera object, runs the
// calibration wizards and saves the two kinds of image. Each wizard that needs the camera follows
// the same order: the dock disconnects, the wizard lives and dies in an inner block, and the dock
// reconnects. Lens calibration can lead straight into the overhead alignment with the camera
// chosen there. The overhead wizard drives the window through the adapter from PatternJobWindow,
// and both image saves end in SaveBitmap, which remembers the folder used.
void MainWindow::SetupCameraDock()
{
    cameraDock = new CameraControlWidget(this);
    addDockWidget(Qt::RightDockWidgetArea, cameraDock);
    // Tabbing needs a partner that already sits in a dock area; otherwise the camera dock keeps
    // the place it was just given.
    if (filesPanel && dockWidgetArea(filesPanel) != Qt::NoDockWidgetArea)
        tabifyDockWidget(filesPanel, cameraDock);
    // Raised after the docks are placed, so the laser dock ends up as the front tab if it shares
    // their area.
    if (form->dwLaser)
        form->dwLaser->raise();
    dockStates.insert(QStringLiteral("DockState_Camera"), cameraDock);
    cameraDock->enableCaptureAction = [this](bool on) { EnableCaptureAction(on); };
    cameraDock->setOverlayOpacity = [this](float opacity) { Canvas().SetCameraOpacity(opacity); };
    cameraDock->canvas = [this] { return &Canvas(); };
    cameraDock->setStartFromMode = [this](int mode) { SetStartFromMode(mode, false); };
    cameraDock->selectedShapes = [this] { return core.Selection().Shapes(); };
    cameraDock->moveLaserTo = [this](const Point2 &p) { MoveLaserTo(p); };
    cameraDock->traceBitmap = [this](BitmapShape *background) {
        // The camera picture is not part of the project: the trace adds its paths only.
        TraceImageDialog dialog(this);
        dialog.source = background;
        // When CommitTrace turns down accepted results, they still belong to this callback and are
        // deleted here; after a successful commit they must not be.
        if (dialog.exec() == QDialog::Accepted && !CommitTrace(background, dialog.results, false))
            qDeleteAll(dialog.results);
    };
    cameraDock->cameraChooserAction = form->actionCamera_Chooser;
    cameraDock->calibrateLensAction = form->actionCalibrate_Camera;
    cameraDock->calibrateAlignmentAction = form->actionCalibrate_Camera_Alignment;
    EnableCaptureAction(false);
    // The action's first state comes from the canvas, since a capture may or may not be there
    // already.
    SetSaveBackgroundEnabled(Canvas().BackgroundCapture() != nullptr);
    selectCamera = [this](const QString &cameraId) { cameraDock->SelectCameraById(cameraId); };
}

void MainWindow::ReloadCamera()
{
    CameraCap &camera = CameraCap::Instance();
    const Prefs *prefs = Prefs::Singleton();
    // The preference works in reverse: UseDefaultCameraCapture switches the capture library off,
    // and with no preferences it is on. It is set before Init so that the restart runs with the
    // new choice.
    camera.SetCaptureLibraryEnabled(!(prefs && prefs->UseDefaultCameraCapture));
    camera.Deinit();
    camera.Init(this);
    // Refreshed only after Init, so the dock asks the restarted camera object for its list.
    if (cameraDock)
        cameraDock->RefreshCameraList();
    if (DebugLogging)
        qDebug() << "Camera library initialized";
}

void MainWindow::on_actionCapture_Camera_Image_triggered()
{
    if (cameraDock)
        cameraDock->UpdateOverlay();
}

void MainWindow::on_actionCamera_Chooser_triggered()
{
    CameraChooser chooser(this);
    chooser.SetDevice(CurrentDevice());
    chooser.exec();
}

void MainWindow::on_actionSave_Processed_Bitmap_triggered()
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    // Only the first selected shape counts, whatever else is selected. The type test is also what
    // makes the cast to BitmapShape below valid.
    if (selection.isEmpty() || selection.first()->Type() != Shape::Type_Bitmap)
        return;
    QImage image;
    RasterScanner scanner;
    scanner.RenderProcessedBitmap(static_cast<BitmapShape *>(selection.first()), image);
    if (image.isNull()) {
        SetStatusText(tr("The bitmap has no processed image to save"), true);
        return;
    }
    SaveBitmap(image, QString());
}

void MainWindow::on_actionSave_Background_Capture_triggered()
{
    BitmapShape *background = Canvas().BackgroundCapture();
    if (!background)
        return;
    // The processed image is preferred, then the source. With neither, a null image results and
    // the method ends without a message.
    QImage image = !background->processedImage.isNull() ? background->processedImage
                   : background->sourceImage         ? *background->sourceImage
                                                     : QImage();
    if (image.isNull())
        return;
    // The stored rows follow the machine's axes; the file shows the picture as the camera saw it.
    const Prefs *prefs = Prefs::Singleton();
    // The vertical flip is the opposite of the preference, the horizontal one follows it. With
    // MirrorX and MirrorY both off, or no preferences at all, the picture is flipped vertically
    // only; with both on, horizontally only.
    image = image.mirrored(prefs && prefs->MirrorX, !(prefs && prefs->MirrorY));
    SaveBitmap(image, QString());
}

// An empty path asks the user for one. False means either a cancelled choice, which is silent, or
// a failed write, which is told in the status line.
bool MainWindow::SaveBitmap(const QImage &image, QString path)
{
    Prefs *prefs = Prefs::Singleton();
    if (path.isEmpty()) {
        QString folder = prefs ? prefs->LastExportPath : QString();
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        int filter = 0;
        path = ChooseFile(tr("Save bitmap"), {tr("Bitmap files (*.png *.bmp)")}, filter, folder, QString(), true);
        if (path.isEmpty())
            return false;
        // QImage::save picks the format from the file extension when no format is passed, so a
        // bare name needs one: "plate" becomes "plate.png", while "plate.bmp" stays as typed.
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".png");
    }
    // Stored before the write, so the folder is remembered even if the save then fails.
    if (prefs)
        prefs->LastExportPath = QFileInfo(path).absolutePath();
    if (!image.save(path)) {
        SetStatusText(tr("The image could not be written to %1").arg(QDir::toNativeSeparators(path)), true);
        return false;
    }
    return true;
}

void MainWindow::SetSaveBackgroundEnabled(bool enabled)
{
    // The form and its action are both tested, so a call before either exists does nothing.
    if (form && form->actionSave_Background_Capture)
        form->actionSave_Background_Capture->setEnabled(enabled);
}

namespace {

// The overhead alignment, run modally with the dock's camera let go meanwhile.
void RunOverheadCameraAlignment(MainWindow &window, const QString &cameraId)
{
    CameraControlWidget *dock = window.CameraDock();
    if (dock)
        dock->DisconnectCamera();
    {
        // The inner block destroys the wizard before the dock reconnects, so the two do not hold
        // the camera at the same time.
        CameraAlignmentWizard wizard(&window, &window.PatternJobWindow());
        Protocol *protocol = App().CurrentProtocol;
        // The protocol's own profile comes first; the application's current profile stands in when
        // there is no protocol or it carries none.
        wizard.SetDevice(protocol && protocol->Profile() ? protocol->Profile() : App().CurrentDeviceProfile);
        wizard.SetProtocol(protocol);
        // Empty when started from the menu; after lens calibration it is the camera used there.
        wizard.SetRequestedCamera(cameraId);
        wizard.exec();
    }
    if (dock)
        dock->ReconnectCurrentCamera();
}

// The head-camera alignment: the dock lets go of its camera while the wizard has it.
void RunHeadCameraAlignment(MainWindow &window)
{
    CameraControlWidget *dock = window.CameraDock();
    if (dock)
        dock->DisconnectCamera();
    {
        HeadCameraAlignmentWizard wizard(&window);
        // A local copy of the test job callbacks, of which the wizard takes three. The optimize,
        // height field and head move callbacks are given to it separately below.
        const TestJobHost jobs = window.MachineTestHost();
        wizard.host.generateJob = jobs.generateJob;
        wizard.host.frameJob = jobs.frameJob;
        wizard.host.setCutSelected = jobs.setCutSelected;
        wizard.setOptimize = [&window](bool on) { return window.SetOptimizeCuts(on); };
        wizard.refreshHeightFields = [&window] { window.RefreshHeightFields(); };
        wizard.moveHeadBy = [&window](float dx, float dy, float speed) {
            // The panel and the protocol are looked up at each move, so a change while the wizard
            // is open is noticed. Without a panel the move is dropped.
            if (MoveLaserWidget *panel = window.MovePanel())
                MoveHeadBy(*panel, App().CurrentProtocol, dx, dy, speed);
        };
        wizard.SetDeviceProfile(App().CurrentDeviceProfile);
        wizard.exec();
    }
    if (dock)
        dock->ReconnectCurrentCamera();
}

} // namespace

void MainWindow::on_actionCalibrate_Camera_triggered()
{
    // The wizard needs the camera to itself; the dock gets it back afterwards.
    if (cameraDock)
        cameraDock->DisconnectCamera();
    Protocol *protocol = CurrentProtocol();
    // Done before the wizard is built, so the request to move the head has been made by the time
    // it opens.
    MachineSetup::MoveHeadOutOfCameraView(protocol, CurrentDevice());
    QString camera;
    bool align = false;
    {
        // Gone before the dock reopens its camera: the wizard's clean-up closes the camera.
        LensCalibrationWizard wizard(this);
        wizard.SetDeviceProfile(CurrentDevice());
        wizard.SetProtocol(protocol);
        wizard.exec();
        // Both answers are copied out while the wizard still exists, because they are needed after
        // its block ends.
        camera = wizard.ChosenCamera();
        align = wizard.AlignRequested();
    }
    if (cameraDock)
        cameraDock->ReconnectCurrentCamera();
    // Starts only once the dock has its camera back, since the alignment does its own disconnect
    // and reconnect. A request without a camera id is passed over.
    if (align && !camera.isEmpty())
        RunOverheadCameraAlignment(*this, camera);
}


void MainWindow::on_actionCalibrate_Camera_Alignment_triggered()
{
    Protocol *protocol = App().CurrentProtocol;
    // A galvo machine is not asked for the camera type and goes straight to the overhead
    // alignment.
    if (protocol && protocol->IsGalvo()) {
        RunOverheadCameraAlignment(*this, QString());
        return;
    }
    CameraTypeChooser chooser(this);
    chooser.exec();
    // Any other value of choice starts no wizard.
    if (chooser.choice == CameraTypeChooser::Overhead)
        RunOverheadCameraAlignment(*this, QString());
    else if (chooser.choice == CameraTypeChooser::HeadMounted)
        RunHeadCameraAlignment(*this);
}

namespace {

// The laser dock's fields, boxes and buttons as the alignment pattern job forces them.
class WindowForPatternJob final : public AlignmentPatternWindow
{
public:
    // The adapter keeps only a reference and forwards each call, so it must not outlive the
    // window.
    explicit WindowForPatternJob(MainWindow &w) : window(w) {}
    bool PromptSaveOnClose() override { return window.PromptSaveOnClose(); }
    void NewProject() override { window.NewProject(); }
    void AdoptProject(std::unique_ptr<Project> project) override { window.AdoptProject(std::move(project)); }
    int CurrentStartFromMode() override { return window.CurrentStartFromMode(); }
    void SetStartFromMode(int mode, bool askTrocen) override { window.SetStartFromMode(mode, askTrocen); }
    bool SetCutSelected(bool on) override { return window.SetCutSelected(on); }
    bool SetOptimizeCuts(bool on) override { return window.SetOptimizeCuts(on); }
    QDoubleSpinBox *SupportHeightField() override { return window.Form().sbSupportHeight; }
    QDoubleSpinBox *MaterialHeightField() override { return window.Form().sbMaterialHeight; }
    QCheckBox *CutSelectedBox() override { return window.Form().cbCutSelected; }
    QCheckBox *OptimizeBox() override { return window.Form().cbOptimize; }
    // Framing, stopping and starting go through the buttons' own click handlers, so a pattern job
    // takes the same route as a user's click.
    void FrameButton() override { window.on_pbFrame_clicked(); }
    void StopButton() override { window.on_pbStop_clicked(); }
    void StartButton() override { window.on_pbStart_clicked(); }
    void MoveLaserTo(const Point2 &position) override { window.MoveLaserTo(position); }
    MoveLaserWidget *MovePanel() override { return window.MovePanel(); }

private:
    MainWindow &window;
};

} // namespace

// The adapter is made on first use and then reused, so later calls return the same object. The
// window owns it, and the reference is good as long as patternJobWindow is not reset.
AlignmentPatternWindow &MainWindow::PatternJobWindow()
{
    if (!patternJobWindow)
        patternJobWindow = std::make_unique<WindowForPatternJob>(*this);
    return *patternJobWindow;
}
