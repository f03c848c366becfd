#pragma once

// The "Camera Control" dock: the camera list, the live preview and the overlay controls.
// It reaches cameras only through CameraCap; what it needs of the window comes through the
// hooks below.
#include "core/geometry/XForm.h"
#include "core/platform/FileDialogRequest.h"
#include "geometry/camera/CameraSettings.h"
#include "geometry/camera/LensCalibrator.h"

#include <QDockWidget>
#include <QImage>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class BitmapShape;
class DeviceProfile;
class EditWindow;
class Protocol;
class Shape;
class QAction;
class QCameraViewfinder;
class QCheckBox;
class QDoubleSpinBox;
class QDynamicComboBox;
class QLabel;
class QMenu;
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
    // Connects the camera the list shows (none for "None").
    void ReconnectCurrentCamera();
    bool CapturePending() const { return capturePending; }
    bool TracePending() const { return tracePending; }

    // --- camera settings (CameraControlWidget_Settings.cpp) ---
    void LoadCameraSettings();
    const CameraState &State() const { return state; }
    LensCalibrator &Lens() { return lens; }

    // --- overlay (CameraControlWidget_Overlay.cpp) ---
    // Captures a frame for the overlay (or the head camera's mosaic).
    void UpdateOverlay();
    void BuildOverheadOverlay();
    void CaptureOverlay();
    void MoveZForCapture();
    void SetOverlayImage(const QImage &image, const Point2 &centre, bool partial);
    void ApplyOverlayAdjust();
    // The last frame, undistorted (4 channels with colour, else 1).
    const cv::Mat &Frame() const { return frame; }
    const XForm &OverlayPlacement() const { return overlayPlacement; }

    // --- hooks ---
    std::function<void(bool)> enableCaptureAction;
    std::function<void(float)> setOverlayOpacity;
    // The device whose "LastCamera" the choice is kept in; unset: the current device.
    std::function<DeviceProfile *()> currentDevice;
    // Unset: the program's current protocol.
    std::function<Protocol *()> currentProtocol;
    // The canvas the overlay is shown on; none: frames are kept but shown nowhere.
    std::function<EditWindow *()> canvas;
    std::function<void(int)> setStartFromMode;
    std::function<void(BitmapShape *)> traceBitmap;
    std::function<QVector<Shape *>()> selectedShapes;
    // Moves the head to a design point (through the user's origin); unset: a plain move.
    std::function<void(const Point2 &)> moveLaserTo;
    // The file dialog; unset: the program's own.
    std::function<QStringList(const QString &caption, const QString &filter, const QString &directory,
                              FileDialogMode mode, const QString &defaultSuffix)>
        chooseFile;
    // The window's camera actions shown in the context menu (any may be null).
    QAction *cameraChooserAction = nullptr;
    QAction *calibrateLensAction = nullptr;
    QAction *calibrateAlignmentAction = nullptr;
    // The context menu's entries.
    void FillContextMenu(QMenu &menu);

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
    void on_pbUpdateOverlay_clicked();
    void on_pbTrace_clicked();
    void on_sbWidth_valueChanged(double value);
    void on_sbHeight_valueChanged(double value);
    void on_sbXShift_valueChanged(double value);
    void on_sbYShift_valueChanged(double value);
    void on_pbSave_clicked();
    void DisplayCameraError();
    void DisplayCaptureError(QString message);
    void on_CameraControlWidget_customContextMenuRequested(const QPoint &pos);
    void on_actionExport_Camera_Settings_triggered();
    void on_actionImport_Camera_Settings_triggered();
    void on_hsExposure_valueChanged(int value);
    void on_cbAutoExposure_stateChanged(int state);
    void on_hsBrightness_valueChanged(int value);
    void on_cbAutoBrightness_stateChanged(int state);

private:
    void SetupControl(bool available, int minimum, int maximum, int value, bool manual, QCheckBox *autoBox,
                      QSlider *slider);
    Protocol *CurrentProtocol() const;
    QStringList ChooseFile(const QString &caption, const QString &filter, const QString &directory,
                           FileDialogMode mode, const QString &suffix);
    BitmapShape *Overlay() const;
    void RepaintCanvas();
    bool ColourView() const;
    void BuildForm();
    void SetCaptureButtons(bool on);
    DeviceProfile *Device() const;
    void SetOpacity(float opacity);

    LensCalibrator lens;
    CameraState state;
    bool refreshing = false;
    bool capturePending = false;
    bool tracePending = false;
    bool captureFailed = false; // the camera reported an error for the pending frame
    int lastFrameId = 0x7fffffff;
    bool zFlags[3] = {false, false, false};
    cv::Mat frame;
    QImage warpedFrame;
    cv::Mat warpBuffer; // the overhead frame warped, reused from frame to frame
    XForm overlayPlacement;
};
