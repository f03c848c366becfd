#pragma once

#include "ui/machine/RotarySetupBase.h"

class DeviceProfile;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The rotary attachment of a galvo machine: chuck or roller, the wrapped axis, the motor's
// steps and speeds, the diameters, the slice split and the rotary mode switch.
class RotarySetupDialog_Galvo : public RotarySetupBase
{
    Q_OBJECT
public:
    explicit RotarySetupDialog_Galvo(QWidget *parent = nullptr);
    ~RotarySetupDialog_Galvo() override;
    // Reads the rotary settings from the controller; run on the first show (the form has no button for it).
    void on_pbReadSettings_clicked();

    Protocol *protocol = nullptr;
    DeviceProfile *deviceProfile = nullptr;
    bool openedFromRunner = false;

    void SelectAxis(int axis);
    void UpdateDerived() override;
    // The longest wait for the test turn (ms).
    int TestTimeLimit() const;
    bool Loaded() const { return loaded; }
    float Diameter() const { return diameter; }
    float ObjectDiameter() const { return objectDiameter; }

    void done(int result) override;

    QCheckBox *cbEnableRotary = nullptr;
    QCheckBox *cbReverseDirection = nullptr;
    QCheckBox *cbReturnToStart = nullptr;
    QDoubleSpinBox *sbSplitSize = nullptr;
    QDoubleSpinBox *sbOverlap = nullptr;
    QRadioButton *rb_AxisX = nullptr;
    QRadioButton *rb_AxisY = nullptr;
    QLabel *lblAxisIcon = nullptr;
    QPushButton *pbTest = nullptr;
    QDoubleSpinBox *sbStepsPerRotation = nullptr;
    QLabel *lblStepsPerRot = nullptr;
    QDoubleSpinBox *sbMinSpeed = nullptr;
    QDoubleSpinBox *sbMaxSpeed = nullptr;
    QDoubleSpinBox *sbAccelTime = nullptr;
    QDoubleSpinBox *sbReturnSpeed = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbTest_clicked();
    void on_rb_AxisX_clicked();
    void on_rb_AxisY_clicked();
    void on_sbStepsPerRotation_valueChanged(double value);
    void on_sbMinSpeed_editingFinished();
    void on_sbMaxSpeed_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();
    bool Save();
    // Display units per mm, 1 when the units give none.
    float Factor() const override;

    bool loaded = false;
    bool rotaryEnabled = false;
    int axis = 0;
    float stepsPerRotation = 5000.0f;
    int minSpeed = 200;
    int maxSpeed = 3000;
    int accelTime = 100;
    int returnSpeed = 3000;
    bool reverse = false;
    bool returnToStart = true;
    float splitSize = 5.0f;
    float overlap = 0.1f;
    float outputCentre = 0.0f;
};
