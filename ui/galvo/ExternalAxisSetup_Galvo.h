#pragma once

#include "laser/galvo/GalvoAxisSettings.h"

#include <QDialog>

class DeviceProfile;
class Protocol;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Edits the settings of a galvo board's two external motors (kept in the device keys
// "external0_" and "external1_" through the protocol), with a test move out and back.
class ExternalAxisSetup_Galvo : public QDialog
{
    Q_OBJECT
public:
    explicit ExternalAxisSetup_Galvo(QWidget *parent = nullptr);
    ~ExternalAxisSetup_Galvo() override;

    // Set by the opener; the motor is read back after acceptance.
    Protocol *protocol = nullptr;
    DeviceProfile *deviceProfile = nullptr;
    int motor = 0;

    void UpdateUnits();
    void ReadFields();
    const ExternalAxisSettings &MotorRecord(int index) const { return index ? motor1 : motor0; }
    // The test move's longest wait for the move to end (ms).
    static int TestWaitMs(const ExternalAxisSettings &settings);
    // The pause before the test move returns (ms).
    static int returnPauseMs;

    QLabel *label = nullptr, *lblStepsPerUnit = nullptr, *label_4 = nullptr;
    QRadioButton *rbRotating = nullptr, *rbLinear = nullptr, *rbMotor1 = nullptr, *rbMotor2 = nullptr;
    QButtonGroup *btnGrpAxisType = nullptr, *btnGrpMotors = nullptr;
    QDoubleSpinBox *sbStepsPerUnit = nullptr;
    QCheckBox *cbReverseAxis = nullptr, *cbReturnToStart = nullptr, *cbHomeAxis = nullptr;
    QSpinBox *sbMinSpeed = nullptr, *sbMaxSpeed = nullptr, *sbAccelTime = nullptr,
             *sbReturnSpeed = nullptr, *sbHomeSpeed = nullptr, *sbHomeTimeout = nullptr;
    QPushButton *pbTest = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_ExternalAxisSetup_Galvo_accepted();
    void on_rbRotating_toggled(bool checked);
    // Runs on every change of rbMotor1's checked state (choosing Motor 2 included).
    void on_rbMotor1_clicked(bool checked);
    void on_cbReturnToStart_stateChanged(int state);
    void on_cbHomeAxis_stateChanged(int state);
    void on_pbTest_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();

    bool shown = false;
    bool filling = false;
    ExternalAxisSettings edited, motor0, motor1;
};
