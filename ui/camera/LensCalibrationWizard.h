#pragma once

// The lens calibration dialog: the user picks a camera and the kind of lens, then takes a
// built-in preset for the camera's resolution or photographs the circle card at up to nine
// positions. On Finish the lens keys go into the device profile (and to the machine for the
// vendor devices that keep a copy).
#include "geometry/camera/LensCalibrator.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QVector>

#include <climits>

class DeviceProfile;
class Protocol;
class QCameraViewfinder;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QStackedWidget;

class LensCalibrationWizard : public QDialog
{
    Q_OBJECT

public:
    // One built-in lens: the camera resolution it belongs to (0 x 0: every camera) and the
    // resource holding its calibration file.
    struct LensPreset
    {
        QString label;
        int width = 0;
        int height = 0;
        QString file;
    };

    explicit LensCalibrationWizard(QWidget *parent = nullptr);
    ~LensCalibrationWizard() override;

    void SetDeviceProfile(DeviceProfile *profile) { device = profile; }
    void SetProtocol(Protocol *p) { protocol = p; }
    // The camera last opened from the list, and whether the user left through Align Camera.
    QString ChosenCamera() const { return chosenCamera; }
    bool AlignRequested() const { return alignRequested; }

    const QVector<LensPreset> &Presets() const { return presets; }
    const LensCalibrator &Lens() const { return lens; }
    bool IsFisheye() const { return fisheye; }
    // The card position being captured, 0 to 8.
    int CapturePosition() const { return lens.ImagesToKeep(); }

    // --- the form ---
    QLabel *lblCaptureAngle;
    QLabel *lblTicTac;
    QLabel *label_2;
    QStackedWidget *swPreview;
    QWidget *pg1_CamView;
    QCameraViewfinder *camView;
    QWidget *pg2_Label;
    QLabel *lblImage;
    QStackedWidget *stackedWidget;
    QWidget *page_0;
    QLabel *label;
    QListWidget *lvCameras;
    QRadioButton *rbStandardLens;
    QRadioButton *rbFisheyeLens;
    QLabel *lblUsePreset;
    QComboBox *cbCameraPreset;
    QLabel *lblUsePresetDesc;
    QWidget *page_1;
    QLabel *label_3;
    QLabel *label_8;
    QPushButton *pbCapture;
    QLabel *lblCaptureStatus;
    QCheckBox *cbHoneycombCheck;
    QLabel *lblCapResult;
    QWidget *page_2;
    QLabel *label_5;
    QLabel *label_6;
    QLabel *label_7;
    QPushButton *pbAlignCamera;
    QPushButton *pbCancel;
    QPushButton *pbBack;
    QPushButton *pbNext;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_lvCameras_itemSelectionChanged();
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage image);
    void imageSaved(int requestId, QString path);
    void DisplayCaptureError(QString message);
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbCancel_clicked();
    void on_pbCapture_clicked();
    void on_pbAlignCamera_clicked();
    void on_LensCalibrationWizard_accepted();
    void on_label_8_linkActivated(const QString &link);
    void on_cbHoneycombCheck_stateChanged(int state);

private:
    void SetupUi();
    void RetranslateUi();
    void BuildPresets();
    void FillPresetList();
    void UpdatePage();
    bool LoadPreset();
    void CloseCamera();
    void GoToFinishPage();

    DeviceProfile *device = nullptr;
    Protocol *protocol = nullptr;
    QString chosenCamera;
    bool alignRequested = false;
    LensCalibrator lens;
    bool fisheye = false;
    bool shown = false;
    bool vantorexMode = false;
    bool cameraOpen = false;
    int lastRequestId = INT_MAX;
    QVector<LensPreset> presets;
};
