/*
 * Rescales one value by the ratio of a requested to a measured size. Edits of either size land in
 * a member and go through Recompute, which also runs when SetLength supplies the starting value.
 * The members hold the full precision, while the boxes show rounded copies.
 */
#include "ui/galvo/CalibrateSingleAxisDialog.h"

#include "ui/galvo/GalvoDialogParts_p.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

CalibrateSingleAxisDialog::CalibrateSingleAxisDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CalibrateSingleAxisDialog"));
    setWindowTitle(tr("Calibrate Axis"));
    auto *outer = new QVBoxLayout(this);
    lblTitle = new QLabel(tr("Title:"));
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    outer->addWidget(lblTitle);
    // Decimals and range come before the value, because the spin box rounds and clamps what it is
    // given to the settings in force.
    auto box = [](const char *name, int decimals, double high, double value, bool enabled) {
        auto *b = new QDoubleSpinBox;
        b->setObjectName(QLatin1String(name));
        b->setDecimals(decimals);
        b->setRange(0, high);
        b->setValue(value);
        b->setEnabled(enabled);
        return b;
    };
    sbRequested = box("sbRequested", 4, 10000, 100, true);
    sbMeasured = box("sbMeasured", 4, 10000, 100, true);
    sbCurrent = box("sbCurrent", 2, 10000000, 0, false);
    sbAdjusted = box("sbAdjusted", 2, 10000000, 0, false);
    auto *form = new QFormLayout;
    form->addRow(tr("Requested size:"), sbRequested);
    form->addRow(tr("Measured size:"), sbMeasured);
    form->addRow(galvo_ui::HorizontalLine());
    form->addRow(tr("Current:"), sbCurrent);
    form->addRow(tr("Adjusted:"), sbAdjusted);
    outer->addLayout(form);
    buttonBox = galvo_ui::AddOkCancel(this, outer);
    // Connected after the boxes have their starting values, so no slot runs during construction;
    // the two size members are therefore set by hand below.
    QMetaObject::connectSlotsByName(this);
    requestedSize = measuredSize = 100;
    lblTitle->clear();
}

void CalibrateSingleAxisDialog::SetAxisLabel(const QString &text)
{
    lblTitle->setText(text);
}

void CalibrateSingleAxisDialog::SetLength(double value)
{
    currentValue = value;
    sbCurrent->setValue(value);
    Recompute();
}

void CalibrateSingleAxisDialog::on_sbRequested_valueChanged(double value)
{
    requestedSize = value;
    Recompute();
}

void CalibrateSingleAxisDialog::on_sbMeasured_valueChanged(double value)
{
    measuredSize = value;
    Recompute();
}

void CalibrateSingleAxisDialog::Recompute()
{
    // Requested 100, measured 98 and current 80 give about 81.6327, shown as 81.63. A measured
    // size of 0 gives 0 instead of a division by zero.
    adjustedValue = measuredSize == 0.0 ? 0.0 : requestedSize / measuredSize * currentValue;
    sbAdjusted->setValue(adjustedValue);
}

bool CalibrateSingleAxisDialog::Run(QWidget *parent, int galvo, bool isX, double &scalePercent)
{
    CalibrateSingleAxisDialog dialog(parent);
    const QString axis = isX ? tr("X axis") : tr("Y axis");
    dialog.SetAxisLabel(galvo == 2 ? tr("Calibrate Galvo 2 (%1)").arg(axis)
                                   : tr("Calibrate Galvo 1 (%1)").arg(axis));
    // Both sizes start at 100, so OK without an edit returns the scale it was given.
    dialog.SetLength(scalePercent);
    // A result of 0 is handled like cancel, so scalePercent is never overwritten with 0.
    if (dialog.exec() != QDialog::Accepted || dialog.Adjusted() == 0.0)
        return false;
    scalePercent = dialog.Adjusted();
    return true;
}
