#pragma once

// The "Camera Control" dock: the camera list, the live preview and the overlay controls.
// It reaches cameras only through CameraCap; what it needs of the window comes through the
// hooks below.
#include <QDockWidget>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>

class DeviceProfile;
class QAction;
class QCameraViewfinder;
class QCheckBox;
class QDoubleSpinBox;
class QDynamicComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;

// One camera of the list: its display name and the id CameraCap opens it by.
struct KXCamInfo
{
    QString name;
    QString id;
    static KXCamInfo FromVariant(const QVariant &value);
};
Q_DECLARE_METATYPE(KXCamInfo)

class CameraControlWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit CameraControlWidget(QWidget *parent = nullptr);
    ~CameraControlWidget() override;

    void Retranslate();
    // Refills the list, keeping the chosen camera chosen (what opening the list does).
    void RefreshCameraList();
    // Chooses the listed camera with the id; an empty id does nothing.
    void SelectCameraById(const QString &cameraId);
    void ConnectCamera(const KXCamInfo &camera);
    void DisconnectCamera();
    bool CapturePending() const { return capturePending; }

    // --- hooks ---
    std::function<void(bool)> enableCaptureAction;
    std::function<void(float)> setOverlayOpacity;
    // The device whose "LastCamera" the choice is kept in; unset: the current device.
    std::function<DeviceProfile *()> currentDevice;

    // --- the form ---
    QAction *actionExport_Camera_Settings;
    QAction *actionImport_Camera_Settings;
    QLabel *lblCamera;
    QDynamicComboBox *cbCamera;
    QPushButton *pbUpdateOverlay;
    QPushButton *pbTrace;
    QPushButton *pbSave;
    QCheckBox *cbAutoExposure;
    QSlider *hsExposure;
    QCheckBox *cbAutoBrightness;
    QSlider *hsBrightness;
    QCheckBox *cbFade;
    QLabel *label;
    QDoubleSpinBox *sbWidth;
    QLabel *label_2;
    QDoubleSpinBox *sbHeight;
    QCheckBox *cbShowBackground;
    QLabel *label_3;
    QDoubleSpinBox *sbXShift;
    QLabel *label_5;
    QDoubleSpinBox *sbYShift;
    QLabel *lblStatus;
    QStackedWidget *swPreviewStack;
    QWidget *pg1_CamView;
    QCameraViewfinder *cvViewfinder;
    QWidget *pg2_Label;
    QLabel *lblImg;

private slots:
    void on_cbCamera_currentIndexChanged(int index);
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage img);
    void imageSaved(int id, QString filename);
    void on_cbCamera_popupShown();
    void on_cbFade_stateChanged(int state);
    void on_cbShowBackground_stateChanged(int state);
    void DisplayCameraError();
    void DisplayCaptureError(QString message);

private:
    void BuildForm();
    void SetCaptureButtons(bool on);
    DeviceProfile *Device() const;
    void SetOpacity(float opacity);

    bool refreshing = false;
    bool capturePending = false;
    int lastFrameId = 0x7fffffff;
};
