// The camera picture under the design: frames captured for it, the overhead overlay warped
// onto the bed, the head camera's mosaic, and the dock's size and shift adjustment.
#include "ui/camera/CameraControlWidget.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/Protocol_GCode_Base.h"
#include "core/base/GlobalFlags.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/ShapeList.h"
#include "geometry/camera/CameraOverlay.h"
#include "ui/camera/CameraCap.h"
#include "ui/canvas/EditWindow.h"
#include "core/geometry/DebugFlag.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>

#include <memory>

namespace {

// How long a head-camera capture waits for the head, and for a frame the camera accepted.
constexpr int kHeadWaitMs = 10000;
constexpr int kFrameWaitMs = 10000;

const Prefs *CurrentPrefs()
{
    return Prefs::Singleton();
}

} // namespace

// Null when the canvas hook is unset, when it answers null, or when the view holds no background
// capture, so callers test the result before use.
BitmapShape *CameraControlWidget::Overlay() const
{
    EditWindow *view = canvas ? canvas() : nullptr;
    return view ? view->BackgroundCapture() : nullptr;
}

void CameraControlWidget::RepaintCanvas()
{
    if (EditWindow *view = canvas ? canvas() : nullptr)
        view->update();
}

bool CameraControlWidget::ColourView() const
{
    const Prefs *prefs = CurrentPrefs();
    return !prefs || prefs->ColorCameraView;
}

void CameraControlWidget::on_pbUpdateOverlay_clicked()
{
    UpdateOverlay();
}

// The overhead path only asks for a frame and returns; the picture is built later, when
// processCapturedImage hands the frame to BuildOverheadOverlay. The head camera path instead runs
// the whole mosaic inside this call. A pending trace lets the capture go ahead without a solved
// perspective.
void CameraControlWidget::UpdateOverlay()
{
    if (state.headCamera) {
        CaptureOverlay();
        return;
    }
    if (state.perspectiveValid || tracePending) {
        if (CameraCap::Instance().Capture(true))
            capturePending = true;
        if (setStartFromMode)
            setStartFromMode(2);
        return;
    }
    lblStatus->setText(tr("Use the 'Camera Alignment Wizard' to compute the projection first"));
}

void CameraControlWidget::on_pbTrace_clicked()
{
    // Set before the frame is requested, because BuildOverheadOverlay looks at this flag to decide
    // whether to pass the finished picture to traceBitmap.
    tracePending = true;
    if (state.headCamera) {
        CaptureOverlay();
        return;
    }
    if (CameraCap::Instance().Capture(true))
        capturePending = true;
    if (setStartFromMode)
        setStartFromMode(2);
}

// Stores the undistorted frame in the member that both overlay paths read. An id equal to the last
// one is a repeat delivery and is not processed again. A head camera frame is only stored here,
// since the loop in CaptureOverlay warps it and adds it to the mosaic.
void CameraControlWidget::processCapturedImage(int requestId, QImage img)
{
    if (requestId != lastFrameId) {
        lastFrameId = requestId;
        const Prefs *prefs = CurrentPrefs();
        // Head camera frames are kept in colour whatever the preference says, because
        // CaptureOverlay converts them as colour images.
        const bool colour = ColourView() || state.headCamera;
        lens.UndistortFrame(img, frame, colour, prefs && prefs->CameraRotate90);
        if (!state.headCamera)
            BuildOverheadOverlay();
    }
    // Cleared last and for repeated ids too: CaptureOverlay waits on this flag and reads the frame
    // as soon as it drops.
    capturePending = false;
}

void CameraControlWidget::BuildOverheadOverlay()
{
    const WorkArea &area = ProgramWorkArea();
    const bool colour = ColourView();
    const QImage image = OverheadOverlayImage(frame, state.perspectiveValid ? &state.perspective : nullptr,
                                              state.mapScale, colour, area.width, area.height, &warpBuffer);
    if (image.isNull()) {
        lblStatus->setText(tr("The camera frame could not be used for the overlay"));
        return;
    }
    EditWindow *view = canvas ? canvas() : nullptr;
    if (view) {
        BitmapShape *shape = view->BackgroundCapture();
        // Owns a newly made shape until the view takes it. If SetImage fails, the new shape is
        // destroyed here and the view is left without it.
        std::unique_ptr<BitmapShape> fresh;
        if (!shape) {
            fresh = std::make_unique<BitmapShape>();
            shape = fresh.get();
        }
        shape->SetXForm(XForm::Identity);
        shape->SetOwnsImage(true, true);
        if (shape->SetImage(image, true, colour, false)) {
            // Read back after SetImage, so that whatever transform the shape has then becomes the
            // base that ApplyOverlayAdjust starts from.
            overlayPlacement = shape->xform;
            if (fresh)
                view->SetBackgroundCapture(fresh.release());
            else
                RepaintCanvas();
        }
    }
    ApplyOverlayAdjust();
    if (!cbShowBackground->isChecked())
        cbShowBackground->setChecked(true);
    if (tracePending) {
        // Cleared before the hook runs, so a frame that arrives during the trace does not start a
        // second one.
        tracePending = false;
        if (BitmapShape *shape = Overlay())
            if (traceBitmap)
                traceBitmap(shape);
    }
}

// Shows one state of the head camera mosaic. The transform goes back to identity before SetImage,
// and the placement then moves the picture to the centre of the captured region. As in
// BuildOverheadOverlay, a new shape passes to the view only once its image was accepted.
void CameraControlWidget::SetOverlayImage(const QImage &image, const Point2 &centre, bool partial)
{
    EditWindow *view = canvas ? canvas() : nullptr;
    if (!view)
        return;
    BitmapShape *shape = view->BackgroundCapture();
    std::unique_ptr<BitmapShape> fresh;
    if (!shape) {
        fresh = std::make_unique<BitmapShape>();
        fresh->SetOwnsImage(true, true);
        shape = fresh.get();
    }
    shape->SetXForm(XForm::Identity);
    if (!shape->SetImage(image, true, ColourView(), partial))
        return;
    overlayPlacement = XForm::FromTranslation(centre);
    shape->SetXForm(overlayPlacement);
    if (fresh)
        view->SetBackgroundCapture(fresh.release());
    else
        RepaintCanvas();
    ApplyOverlayAdjust();
}

// Rebuilds the transform from overlayPlacement on each call instead of changing the shape's
// current one, so repeated edits do not add up. The size boxes hold percentages of change: 2 gives
// a scale of 1.02, -1 gives 0.99, and 0 leaves the size alone.
void CameraControlWidget::ApplyOverlayAdjust()
{
    BitmapShape *shape = Overlay();
    if (!shape)
        return;
    XForm adjust = XForm::Identity;
    XForm::Scale(adjust, Point2(1.0f + 0.01f * float(sbWidth->value()), 1.0f + 0.01f * float(sbHeight->value())));
    XForm::Translate(adjust, Point2(float(sbXShift->value()), float(sbYShift->value())));
    shape->SetXForm(XForm::Multiply(adjust, overlayPlacement));
    RepaintCanvas();
}

void CameraControlWidget::on_sbWidth_valueChanged(double)
{
    ApplyOverlayAdjust();
}

void CameraControlWidget::on_sbHeight_valueChanged(double)
{
    ApplyOverlayAdjust();
}

void CameraControlWidget::on_sbXShift_valueChanged(double)
{
    ApplyOverlayAdjust();
}

void CameraControlWidget::on_sbYShift_valueChanged(double)
{
    ApplyOverlayAdjust();
}

void CameraControlWidget::MoveZForCapture()
{
    // Slot 0 takes EnableZ, slot 1 RelativeZOnly, and slot 2 tells that a Z move was sent. All are
    // reset first, so an early return leaves none from the previous capture.
    for (bool &flag : zFlags)
        flag = false;
    Protocol *protocol = CurrentProtocol();
    DeviceProfile *device = Device();
    if (!protocol || !device || !protocol->SupportsZAxis())
        return;
    device->GetBool("EnableZ", zFlags[0]);
    device->GetBool("RelativeZOnly", zFlags[1]);
    // The target below is an absolute height, so it needs Z enabled and not limited to relative
    // moves.
    if (!zFlags[0] || zFlags[1])
        return;
    const Prefs *prefs = CurrentPrefs();
    const Project *project = CurrentProject();
    float offset = 0.0f;
    const QString type = protocol->GetName();
    auto *vendor = dynamic_cast<Protocol_GCode_Base *>(protocol);
    if (vendor && type == QLatin1String("Vantorex 2 / Core"))
        vendor->ReadFocusData(offset);
    else if (vendor && type == QLatin1String("Vantorex 3"))
        vendor->ReadFocusDataSystem(offset);
    else
        device->GetFloat("CalibrationZOffset", offset);
    zFlags[2] = true;
    // Heights add up from the bed: a support of 10, material of 3 and an offset of 2 send the head
    // to 15. A missing project or missing preferences count as 0.
    const float z = (project ? project->materialHeight : 0.0f) + (prefs ? prefs->SupportHeight : 0.0f) + offset;
    protocol->MoveZ(z, 3.0f, 0.0f, true);
}

// Runs the mosaic to its end before returning: for each position it waits for the head, takes a
// frame, sends the head onwards, then warps and adds the frame while the head travels.
void CameraControlWidget::CaptureOverlay()
{
    EditWindow *view = canvas ? canvas() : nullptr;
    if (view)
        view->ClearBackgroundCapture();
    const WorkArea &area = ProgramWorkArea();
    Rect2 region(0.0f, 0.0f, area.width, area.height);
    const QVector<Shape *> selection = selectedShapes ? selectedShapes() : QVector<Shape *>();
    // A selection narrows the capture to its bounds; without one the whole work area is covered.
    if (!selection.isEmpty())
        region = ShapesBounds(selection);
    MoveZForCapture();

    const Prefs *prefs = CurrentPrefs();
    HeadCameraMosaic mosaic;
    mosaic.offset = Point2(state.cameraOffsetX, state.cameraOffsetY);
    mosaic.resolution = Point2(state.cameraResolutionX, state.cameraResolutionY);
    mosaic.scale = Point2(state.cameraScale, state.cameraScale);
    // Mirroring the point (1, 1) reveals the axis signs: a result of (-1, 1) sets mirrorX and
    // leaves mirrorY off.
    const Point2 signs = prefs ? prefs->MirrorPoint(Point2(1.0f, 1.0f)) : Point2(1.0f, 1.0f);
    mosaic.mirrorX = signs.x < 0;
    mosaic.mirrorY = signs.y < 0;
    mosaic.workWidth = area.width;
    mosaic.workHeight = area.height;
    mosaic.Layout(region, 16.0f);
    const QVector<MosaicPosition> positions = mosaic.Positions();
    const Point2 centre(region.x + region.width * 0.5f, region.y + region.height * 0.5f);
    Protocol *protocol = CurrentProtocol();
    auto moveTo = [&](const MosaicPosition &p) {
        if (moveLaserTo)
            moveLaserTo(Point2(p.x, p.y));
        else if (protocol)
            protocol->MoveTo(p.x, p.y, 0.0f, 0.0f, true);
    };
    if (positions.isEmpty() || !protocol)
        return;

    // Four progress steps belong to one position: started, wait for the head over, frame
    // requested, picture updated. With 3 positions the range is 12 and the second position covers
    // 4 to 7.
    QProgressDialog progress(tr("Capturing overlay..."), QString(), 0, 4 * positions.size(), window());
    progress.setWindowFlags(progress.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumWidth(300);
    progress.setMinimumDuration(200);
    // Only the first move is sent here; the later ones are sent inside the loop once the frame of
    // the position before is in.
    moveTo(positions.first());
    CameraCap &cap = CameraCap::Instance();
    QElapsedTimer clock;
    for (int i = 0; i < positions.size(); ++i) {
        const MosaicPosition &p = positions[i];
        progress.setValue(4 * i);
        clock.restart();
        bool arrived = false;
        // The head has arrived when it is idle and within 0.25 of the target on both axes. A lost
        // connection or the timeout ends the wait with arrived still false, which stops the
        // mosaic.
        while (clock.elapsed() < kHeadWaitMs && protocol->IsConnected()) {
            float x = 0, y = 0;
            if (!protocol->IsBusy() && protocol->GetPositionXY(x, y) && std::abs(x - p.x) <= 0.25f
                && std::abs(y - p.y) <= 0.25f) {
                arrived = true;
                break;
            }
            QThread::msleep(30);
        }
        qCDebug(lcKerfXpert) << "wait1:" << clock.elapsed();
        progress.setValue(4 * i + 1);
        if (!arrived || !cap.IsActive() || progress.wasCanceled())
            break;
        clock.restart();
        // Reset before the request, so an error from an earlier frame does not end this one.
        captureFailed = false;
        if (cap.Capture(false)) {
            capturePending = true;
            progress.setValue(4 * i + 2);
            while (capturePending && clock.elapsed() < kFrameWaitMs) {
                QThread::msleep(30);
                // Lets processCapturedImage run during the wait and clear capturePending; sleeping
                // alone would keep a queued frame from being delivered.
                QCoreApplication::processEvents();
            }
            if (capturePending || captureFailed) {
                // A camera that fails or never answers ends the capture; the error, if it
                // reported one, is already in the status line.
                if (capturePending)
                    lblStatus->setText(tr("The camera did not deliver a frame; the capture was stopped"));
                capturePending = false;
                break;
            }
            qCDebug(lcKerfXpert) << "cap:" << clock.elapsed();
            if (i + 1 < positions.size()) {
                moveTo(positions[i + 1]);
                qCDebug(lcKerfXpert) << "Pos:" << p.x << p.y << "- took:" << clock.elapsed();
            }
            // Emptied first, so that without a valid perspective the picture of the previous
            // position is not added again at this one.
            warpedFrame = QImage();
            if (state.perspectiveValid && !frame.empty())
                MatToQImage(WarpFrameToBed(frame, state.perspective), warpedFrame, true);
            mosaic.AddFrame(warpedFrame, Point2(p.x, p.y), p.row > 0, p.row % 2 == 0);
        }
        progress.setValue(4 * i + 3);
        SetOverlayImage(mosaic.canvas, centre, true);
    }
    progress.setValue(progress.maximum());
    // Also reached when the loop broke off, so the positions captured up to then stay visible.
    SetOverlayImage(mosaic.canvas, centre, false);
}
