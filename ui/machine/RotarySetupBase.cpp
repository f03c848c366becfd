/*
 * Joins the chuck and roller choice and the length fields of a rotary dialog to their calculator.
 * An edited diameter or circumference first records in diameterDriven which side leads, then calls
 * the dialog's own UpdateDerived; edits that arrive while updating is set are ignored.
 */
#include "ui/machine/RotarySetupBase.h"

#include "core/base/DisplayUnits.h"

#include <QTimer>

float RotarySetupBase::Factor() const
{
    return DistanceUnitScale;
}

RotaryCalculatorFields RotarySetupBase::Calculator() const
{
    return {lblDiameter, lblRollerDisclaimer, lblDiameter_2, lblRotaryImage, sbDiameter, sbDiameter_2,
            sbCircumference};
}

void RotarySetupBase::ShowTypeLater()
{
    // chuck is read now, but the slot runs from the event loop, after the caller has returned.
    QTimer::singleShot(0, this, chuck ? &RotarySetupBase::on_rbChuckRotary_clicked
                                      : &RotarySetupBase::on_rbRollerRotary_clicked);
}

void RotarySetupBase::on_rbChuckRotary_clicked()
{
    Calculator().ShowType(true, objectDiameter, Factor(), updating);
}

void RotarySetupBase::on_rbRollerRotary_clicked()
{
    Calculator().ShowType(false, objectDiameter, Factor(), updating);
}

void RotarySetupBase::on_sbDiameter_valueChanged(double)
{
    if (updating)
        return;
    diameterDriven = true;
    UpdateDerived();
}

void RotarySetupBase::on_sbDiameter_2_valueChanged(double value)
{
    on_sbDiameter_valueChanged(value);
}

void RotarySetupBase::on_sbCircumference_valueChanged(double)
{
    if (updating)
        return;
    diameterDriven = false;
    UpdateDerived();
}
