#pragma once

#include "ui/machine/RotaryCalculator.h"

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QRadioButton;

// What the two rotary set-up dialogs share: the chuck or roller choice and the diameter and
// circumference calculator, with its fields, their slots and the lengths they give.
class RotarySetupBase : public QDialog
{
    Q_OBJECT
public:
    QRadioButton *rbChuckRotary = nullptr;
    QRadioButton *rbRollerRotary = nullptr;
    QLabel *lblRotaryImage = nullptr;
    QLabel *lblDiameter = nullptr;
    QLabel *lblRollerDisclaimer = nullptr;
    QLabel *lblDiameter_2 = nullptr;
    QDoubleSpinBox *sbDiameter = nullptr;
    QDoubleSpinBox *sbDiameter_2 = nullptr;
    QDoubleSpinBox *sbCircumference = nullptr;

    // The dialog's values from its fields, the calculator's among them.
    virtual void UpdateDerived() = 0;

public slots:
    void on_rbChuckRotary_clicked();
    void on_rbRollerRotary_clicked();
    void on_sbDiameter_valueChanged(double value);
    void on_sbDiameter_2_valueChanged(double value);
    void on_sbCircumference_valueChanged(double value);

protected:
    using QDialog::QDialog;
    // Display units per mm.
    virtual float Factor() const;
    RotaryCalculatorFields Calculator() const;
    // The fields of the chosen type, shown once the dialog's events run.
    void ShowTypeLater();

    bool updating = false;
    bool chuck = true;
    // The diameters give the circumference; else the circumference gives a diameter.
    bool diameterDriven = true;
    float diameter = 50.0f;
    float objectDiameter = 50.0f;
};
