#pragma once

// Measures a camera carried on the laser head: the user engraves a small target at the centre
// of the work area, then jogs and double-clicks points of the engraved grid through eight
// steps. Finish stores the scale, the offset from the laser, the frame size and the
// perspective correction in the device.
#include "core/geometry/Rect2.h"
#include "geometry/camera/LensCalibrator.h"
#include "ui/machine/MachineTestJob.h"

#include <QDialog>
#include <QImage>
#include <QJsonValue>
#include <QPointF>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include <functional>

class BitmapInteractionWidget;
class DeviceProfile;
class Protocol;
class QCameraViewfinder;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimerEvent;

class HeadCameraAlignmentWizard : public QDialog
{
    Q_OBJECT

public:
    explicit HeadCameraAlignmentWizard(QWidget *parent = nullptr);
    ~HeadCameraAlignmentWizard() override;
    // Places a marker where the view was double-clicked; fed by the view's imageDoubleClicked signal.
    void on_image_doubleClicked(QPointF &point);

    void SetDeviceProfile(DeviceProfile *profile) { device = profile; }
    // Camera id preselected in the list when present.
    QString requestedCamera;

    // --- hooks of the opener ---
    // The job output and framing of the target (the window's start-from mode applies).
    TestJobHost host;
    std::function<bool(bool on)> setOptimize;
    std::function<void()> refreshHeightFields;
    // Moves the head by an offset in mm (mirrors applied), speed 0 = the jog speed.
    std::function<void(float dx, float dy, float speed)> moveHeadBy;
    // Unset: the program's current protocol.
    std::function<Protocol *()> currentProtocol;

    int Page() const { return page; }
    int Step() const { return step; }
    const QImage &FrameImage() const { return frameImage; }
    // The target as last built: shapes and the union of their bounds.
    const QVector<Shape *> &TargetShapes() const { return target.shapes; }
    const Rect2 &TargetBounds() const { return target.bounds; }
    void BuildTarget();

    // --- the form ---
    QStackedWidget *swPages;
    QWidget *pg_TargetSetup;
    QLabel *label_3;
    QGroupBox *groupBox;
    QLabel *label;
    QDoubleSpinBox *sbPower;
    QLabel *label_2;
    QDoubleSpinBox *sbSpeed;
    QLabel *lblSpeedUnits;
    QGroupBox *groupBox_2;
    QLabel *label_4;
    QDoubleSpinBox *sbPower_2;
    QLabel *label_5;
    QDoubleSpinBox *sbSpeed_2;
    QLabel *lblSpeedUnits_2;
    QGroupBox *grpHeightControl;
    QLabel *lblSupport;
    QDoubleSpinBox *sbSupportHeight;
    QLabel *lblMaterial;
    QDoubleSpinBox *sbMaterialHeight;
    QPushButton *pbFrameAlign;
    QPushButton *pbPreview;
    QPushButton *pbStartAlign;
    QWidget *page_2;
    QComboBox *cbCameras;
    QStackedWidget *swPreviewStack;
    QWidget *pg1_CamView;
    QCameraViewfinder *cvCameraView;
    QWidget *pg2_Image;
    QLabel *lblImage;
    QPushButton *pbYRear;
    QPushButton *pbYFront;
    QPushButton *pbLeft;
    QPushButton *pbRight;
    QDoubleSpinBox *sbDistance;
    BitmapInteractionWidget *bmPreview;
    QLabel *lblInstructions;
    QPushButton *pbBack;
    QPushButton *pbNext;

protected:
    void timerEvent(QTimerEvent *event) override;
    void done(int result) override;

private slots:
    void doCapture_timer();
    void on_pbNext_clicked();
    void on_pbFrameAlign_clicked();
    void on_pbPreview_clicked();
    void on_pbStartAlign_clicked();
    void on_pbBack_clicked();
    void on_cbCameras_currentIndexChanged(int index);
    void readyForCapture(bool ready);
    void imageSaved(int requestId, QString path);
    void processCapturedImage(int requestId, QImage image);
    void on_pbYRear_clicked();
    void on_pbYFront_clicked();
    void on_pbRight_clicked();
    void on_pbLeft_clicked();

private:
    void SetupUi();
    void RetranslateUi();
    void ShowPage();
    void SetupZ();
    void SetupAlignment();
    void FillCameraList();
    void StopCamera();
    bool EnterStep();
    void Measure();
    void SolvePerspective();
    void RunTarget(int mode);
    void Finish();
    Protocol *CurrentProtocol() const;
    void MoveHead(float dx, float dy);
    QPointF CurrentMarker() const;
    bool PredictInside(const QPointF &from, QPointF &prediction);
    QVector<double> PerspectiveColumns() const;

    DeviceProfile *device = nullptr;
    bool zEnabled = false;
    bool relativeZOnly = false;
    LensCalibrator lens;
    bool fisheye = false;
    int page = 0;
    int step = 0;
    int lastRequestId = 2147483647;
    bool logNextFrameSize = true;
    bool cameraReady = false;
    bool capturePending = false;
    int timerId = 0;
    MachineTestJob target;
    QPointF P1, P2, P3, P4, P5;
    float scaleX = 0.0f, scaleY = 0.0f;
    float cameraOffsetX = 0.0f, cameraOffsetY = 0.0f;
    float cameraRotation = 0.0f;
    float gridX = 0.0f, gridY = 0.0f;
    cv::Mat perspective;
    bool perspectiveOn = false;
    QImage frameImage;
    float resolutionX = 0.0f, resolutionY = 0.0f;
    // The device's keys as they were before the perspective was first written, put back
    // when the wizard is closed without finishing.
    bool keptEarlyKeys = false;
    QJsonValue oldPerspective, oldMapScale;
};
