#pragma once

#include "ui/machine/RotarySetupBase.h"

#include <functional>

class DeviceProfile;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;

// Sets up a rotary attachment: type, axis, value per rotation and diameter, with a test
// frame of one rotation and a diameter / circumference calculator.
class RotarySetupDialog : public RotarySetupBase
{
    Q_OBJECT
public:
    explicit RotarySetupDialog(QWidget *parent = nullptr);

    DeviceProfile *deviceProfile = nullptr;
    Protocol *protocol = nullptr;
    // The window's rotary mirror switch (on a successful store).
    std::function<void(bool on)> setRotaryMirror;

    void done(int result) override;
    int AxisFromButtons() const;
    void SelectAxis(int axis);
    void UpdateDerived() override;

    // The dialog's values (lengths in mm).
    bool readOk = false;
    bool enabled = false, mirror = false;
    using RotarySetupBase::chuck;
    using RotarySetupBase::diameterDriven;
    int axis = 1;
    float steps = 360.0f;
    using RotarySetupBase::diameter;
    using RotarySetupBase::objectDiameter;

    QCheckBox *cbEnableRotary = nullptr, *cbMirrorOutput = nullptr;
    QLabel *lblStepsPerRot = nullptr, *lblCircumference = nullptr;
    QLabel *lblStatus = nullptr;
    QRadioButton *rb_AxisY = nullptr, *rb_AxisZ = nullptr, *rb_AxisAU = nullptr, *rb_AxisBV = nullptr;
    QPushButton *pbTest = nullptr, *pbReadSettings = nullptr;
    QDoubleSpinBox *sbStepsPerRotation = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbTest_clicked();
    void on_buttonBox_accepted();
    void on_rb_AxisY_clicked() { SelectAxis(1); }
    void on_rb_AxisZ_clicked() { SelectAxis(2); }
    void on_rb_AxisAU_clicked() { SelectAxis(3); }
    void on_rb_AxisBV_clicked() { SelectAxis(4); }
    void on_sbStepsPerRotation_valueChanged(double value);
    void on_pbReadSettings_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool accepting = false;
};
