/*
 * Keeps the rotary setup fields consistent: diameter, object diameter and circumference, plus the
 * texts that depend on the rotary type. Stored values are in millimetres and the widgets show them
 * multiplied by scale, so reading a widget divides by it.
 */
#include "ui/machine/RotaryCalculator.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr float kPi = 3.1415927f;
// A kind code for ShowRotationUnit to compare with, not a number of degrees.
constexpr int kDegreesPerRotation = 1;

} // namespace

void RotaryCalculatorFields::ShowType(bool chuck, float objectMm, float scale, bool &updating) const
{
    diameterLabel->setText(chuck ? QCoreApplication::translate("RotarySetupDialog", "Object Diameter") : QCoreApplication::translate("RotarySetupDialog", "Roller Diameter"));
    rollerNote->setVisible(!chuck);
    objectLabel->setText(chuck ? QCoreApplication::translate("RotarySetupDialog", "-- unused --") : QCoreApplication::translate("RotarySetupDialog", "Object Diameter"));
    objectLabel->setVisible(!chuck);
    objectDiameter->setVisible(!chuck);
    if (chuck) {
        // The flag marks the change as made by code. Its earlier value is put back instead of
        // false, so a caller that had already set it keeps it set.
        const bool was = updating;
        updating = true;
        objectDiameter->setValue(double(objectMm * scale));
        updating = was;
    }
    image->setPixmap(QPixmap(chuck ? QStringLiteral(":/res/graphics/ChuckRotary.png")
                                   : QStringLiteral(":/res/graphics/RollerRotary.png")));
    image->update();
}

void RotaryCalculatorFields::Derive(bool chuck, bool diameterDriven, float scale, float &diameterMm,
                                    float &objectMm) const
{
    // The circumference belongs to the turning object: a chuck uses the main diameter, a roller
    // the object's own. An object of 50 mm at scale 1 gives about 157.08.
    if (diameterDriven) {
        diameterMm = float(diameter->value()) / scale;
        if (!chuck)
            objectMm = float(objectDiameter->value()) / scale;
        circumference->setValue(double((chuck ? diameterMm : objectMm) * kPi * scale));
        return;
    }
    const float d = float(circumference->value()) / scale / kPi;
    if (chuck) {
        diameterMm = d;
        diameter->setValue(double(d * scale));
    } else {
        // With a roller, an entered circumference determines the object's diameter; the roller's
        // diameter is only read.
        diameterMm = float(diameter->value()) / scale;
        objectDiameter->setValue(double(d * scale));
        objectMm = d;
    }
}

void ShowRotationUnit(int kind, QLabel *label, QDoubleSpinBox *steps, bool otherKindsAreSteps)
{
    // Degrees are fixed at 360 per rotation, so the box is locked for that kind. An unknown kind
    // keeps the old label unless otherKindsAreSteps is set.
    steps->setEnabled(kind != kDegreesPerRotation);
    if (kind == 0) {
        label->setText(QCoreApplication::translate("RotarySetupDialog", "mm per rotation"));
    } else if (kind == kDegreesPerRotation) {
        label->setText(QCoreApplication::translate("RotarySetupDialog", "degrees per rotation"));
        steps->setValue(360.0);
    } else if (kind == 2 || otherKindsAreSteps) {
        label->setText(QCoreApplication::translate("RotarySetupDialog", "steps per rotation"));
    }
}
