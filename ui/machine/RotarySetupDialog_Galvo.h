#pragma once

#include <QDialog>

class DeviceProfile;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct RotaryCalculatorFields;

// The rotary attachment of a galvo machine: chuck or roller, the wrapped axis, the motor's
// steps and speeds, the diameters, the slice split and the rotary mode switch.
class RotarySetupDialog_Galvo : public QDialog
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
    void UpdateDerived();
    // The longest wait for the test turn (ms).
    int TestTimeLimit() const;
    bool Loaded() const { return loaded; }
    float Diameter() const { return diameter; }
    float ObjectDiameter() const { return objectDiameter; }

    void done(int result) override;

    QRadioButton *rbChuckRotary = nullptr;
    QRadioButton *rbRollerRotary = nullptr;
    QCheckBox *cbEnableRotary = nullptr;
    QCheckBox *cbReverseDirection = nullptr;
    QCheckBox *cbReturnToStart = nullptr;
    QLabel *lblRotaryImage = nullptr;
    QDoubleSpinBox *sbSplitSize = nullptr;
    QDoubleSpinBox *sbOverlap = nullptr;
    QRadioButton *rb_AxisX = nullptr;
    QRadioButton *rb_AxisY = nullptr;
    QLabel *lblAxisIcon = nullptr;
    QPushButton *pbTest = nullptr;
    QDoubleSpinBox *sbStepsPerRotation = nullptr;
    QLabel *lblStepsPerRot = nullptr;
    QDoubleSpinBox *sbDiameter = nullptr;
    QLabel *lblDiameter = nullptr;
    QLabel *lblRollerDisclaimer = nullptr;
    QDoubleSpinBox *sbDiameter_2 = nullptr;
    QLabel *lblDiameter_2 = nullptr;
    QDoubleSpinBox *sbCircumference = nullptr;
    QDoubleSpinBox *sbMinSpeed = nullptr;
    QDoubleSpinBox *sbMaxSpeed = nullptr;
    QDoubleSpinBox *sbAccelTime = nullptr;
    QDoubleSpinBox *sbReturnSpeed = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_rbChuckRotary_clicked();
    void on_rbRollerRotary_clicked();
    void on_pbTest_clicked();
    void on_rb_AxisX_clicked();
    void on_rb_AxisY_clicked();
    void on_sbDiameter_valueChanged(double);
    void on_sbStepsPerRotation_valueChanged(double value);
    void on_sbDiameter_2_valueChanged(double);
    void on_sbCircumference_valueChanged(double);
    void on_sbMinSpeed_editingFinished();
    void on_sbMaxSpeed_editingFinished();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();
    bool Save();
    float Factor() const;
    RotaryCalculatorFields Calculator() const;

    bool updating = false;
    bool loaded = false;
    bool chuck = true;
    bool rotaryEnabled = false;
    bool diameterMode = true;
    int axis = 0;
    float stepsPerRotation = 5000.0f;
    float diameter = 50.0f;
    float objectDiameter = 50.0f;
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
