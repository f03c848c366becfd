#pragma once

class QDoubleSpinBox;
class QLabel;

// The diameter and circumference fields of the rotary set-up dialogs: the roller's or
// object's diameter, the object's diameter on a roller, and the circumference.
struct RotaryCalculatorFields
{
    QLabel *diameterLabel = nullptr;
    QLabel *rollerNote = nullptr;
    QLabel *objectLabel = nullptr;
    QLabel *image = nullptr;
    QDoubleSpinBox *diameter = nullptr;
    QDoubleSpinBox *objectDiameter = nullptr;
    QDoubleSpinBox *circumference = nullptr;

    // Chuck: one diameter, the object's field hidden and set to objectMm without a derive
    // (updating is held meanwhile); roller: both diameters and the calculator's note.
    void ShowType(bool chuck, float objectMm, float scale, bool &updating) const;
    // From the diameters the circumference (diameterDriven), or from the circumference the
    // diameter of the object: the chuck's, or on a roller the object's. Lengths in mm;
    // scale: display units per mm.
    void Derive(bool chuck, bool diameterDriven, float scale, float &diameterMm, float &objectMm) const;
};

// What one rotation of an axis of this kind counts (0 mm, 1 degrees, 2 steps): the steps
// field's label, and for degrees the fixed 360. Other kinds count steps when otherKindsAreSteps.
void ShowRotationUnit(int kind, QLabel *label, QDoubleSpinBox *steps, bool otherKindsAreSteps);
