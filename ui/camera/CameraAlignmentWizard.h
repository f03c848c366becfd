#pragma once

// Aligns an overhead camera with the machine: the camera is chosen, a pattern of four
// numbered corner marks is cut onto a sheet, an undistorted frame is captured with the head
// out of view, and the four marks are double-clicked in it. Finish solves the alignment and
// stores it in the device's camera keys (and on the machines that keep a copy).
#include "geometry/camera/LensCalibrator.h"

#include <QDialog>
#include <QImage>
#include <QPointF>

#include <memory>

class BitmapInteractionWidget;
class CameraAlignmentPatternJob;
class DeviceProfile;
class AlignmentPatternWindow;
class Protocol;
class QCameraViewfinder;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QComboBox;
class QSpinBox;
class QStackedWidget;

class CameraAlignmentWizard : public QDialog
{
    Q_OBJECT

public:
    // With a window the wizard runs the pattern job and moves the head through it.
    explicit CameraAlignmentWizard(QWidget *parent = nullptr, AlignmentPatternWindow *window = nullptr);
    ~CameraAlignmentWizard() override;
    // Places a marker where the view was double-clicked; fed by the view's imageDoubleClicked signal.
    void on_image_doubleClicked(QPointF &point);

    void SetDevice(DeviceProfile *profile) { device = profile; }
    void SetProtocol(Protocol *p) { protocol = p; }
    void SetRequestedCamera(const QString &cameraId) { requestedCamera = cameraId; }

    // Copies the device's camera keys onto the machines that keep their own copy, by device
    // type; false when the machine refused, or keeps none.
    static bool WriteLensDataToMachine(Protocol *protocol);

    // The pattern's scale, shared by every run until the program ends.
    static float targetScale;
    static bool targetScaleInitialised;

    bool AutoCaptureMode() const { return autoCaptureMode; }
    const QImage &CapturedImage() const { return capturedImage; }
    LensCalibrator &Lens() { return lens; }
    CameraAlignmentPatternJob *PatternJob() const { return patternJob.get(); }

    // The form.
    QStackedWidget *stackedWidget;
    QLabel *label_8;
    QComboBox *cbCameras;
    QStackedWidget *swPreview2;
    QCameraViewfinder *cvCameraView;
    QLabel *lblImage2;
    QLabel *label_2;
    QLabel *label_3;
    QLabel *lblSupportHeight;
    QDoubleSpinBox *sbSupportHeight;
    QDoubleSpinBox *sbMatThickness;
    QDoubleSpinBox *sbFillSpeed;
    QDoubleSpinBox *sbFillPower;
    QDoubleSpinBox *sbLineSpeed;
    QDoubleSpinBox *sbLinePower;
    QSpinBox *sbScale;
    QCheckBox *cbAirAssist;
    QPushButton *pbFrame;
    QPushButton *pbStart;
    QPushButton *pbStop;
    QPushButton *pbBL, *pbBM, *pbBR, *pb_YPos, *pbML, *pb_XNeg, *pb_XPos, *pbMR, *pb_YNeg, *pbFL, *pbFM, *pbFR;
    QPushButton *pbCapture;
    QStackedWidget *swPreview;
    QCameraViewfinder *cvCamera2;
    QLabel *lblImage;
    QLabel *lblUndistortInstruction;
    QLabel *lblCapView;
    QLabel *label_13;
    QPushButton *pbUndoLast;
    BitmapInteractionWidget *bmPreview;
    QLabel *label_12;
    QLabel *lblPleaseClick;
    QLabel *lblNextMarker;
    QPushButton *pbZoomIn;
    QPushButton *pbZoomOut;
    QPushButton *pbCancel;
    QPushButton *pbBack;
    QPushButton *pbNext;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_cbCameras_currentIndexChanged(int index);
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbCancel_clicked();
    void readyForCapture(bool ready);
    void on_sbScale_valueChanged(int value);
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_pbBL_clicked();
    void on_pbBM_clicked();
    void on_pbBR_clicked();
    void on_pbML_clicked();
    void on_pbMR_clicked();
    void on_pbFL_clicked();
    void on_pbFM_clicked();
    void on_pbFR_clicked();
    void on_pbCapture_clicked();
    void on_pbZoomIn_clicked();
    void on_pbZoomOut_clicked();
    void on_pbUndoLast_clicked();
    void AutoVantorexCapture();
    void imageSaved(int id, QString path);
    void processCapturedImage(int id, QImage image);
    void on_CameraAlignmentWizard_accepted();
    void on_pb_YPos_clicked();
    void on_pb_XNeg_clicked();
    void on_pb_YNeg_clicked();
    void on_pb_XPos_clicked();
    void CaptureFailed(const QString &error);

private:
    void SetupForm();
    void StopCamera();
    void FillCameraList();
    void UpdatePage();
    void UpdateMarkerPrompt();
    void PlaceTargets();
    void PrepareTargets();
    void MoveHeadToCorner(int u, int v);
    void JogHead(float dx, float dy);
    void CameraChanged();
    void SetNextEnabled(bool on);
    void CopyPatternFields();
    bool SolveMarkers(bool report);

    AlignmentPatternWindow *window = nullptr;
    std::unique_ptr<CameraAlignmentPatternJob> patternJob;
    DeviceProfile *device = nullptr;
    Protocol *protocol = nullptr;
    QString requestedCamera;
    LensCalibrator lens;
    QImage capturedImage;
    bool shown = false;
    bool autoCaptureMode = false;
    bool fisheye = false;
    bool capturePending = false;
    bool autoCaptureArmed = false;
    bool cameraReady = false;
    bool capturing = false;
    int lastFrameId = 2147483647;
    bool doubleClickConnected = false;
};
