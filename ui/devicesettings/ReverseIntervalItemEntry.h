/*
 * Declares the entry dialog for a single scanning-offset row, where the caller and the dialog
 * exchange their data through the public Row member.
 */
#pragma once

#include "core/device/DeviceProfile.h"

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;

// Edits one scanning-offset row; the spin boxes show display units, the row holds mm and mm/s.
class ReverseIntervalItemEntry : public QDialog
{
    Q_OBJECT
public:
    explicit ReverseIntervalItemEntry(QWidget *parent = nullptr);

    // Set it before the dialog is shown and read it after OK; it stays unchanged on Cancel. Its
    // values never go through display units outside the dialog.
    ReverseInterval Row{100.0f, 0.0f, 0.0f};

    QGridLayout *gridLayout = nullptr;
    QLabel *lblSpeed = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QLabel *lblSpeedUnits = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *lblReverseAdjust = nullptr;
    QDoubleSpinBox *sbLineShift = nullptr;
    QLabel *lblShiftUnits = nullptr;
    QLabel *lblStartOffset = nullptr;
    QDoubleSpinBox *sbStartOffset = nullptr;
    QLabel *lblStartOffsetUnits = nullptr;
    QLabel *label = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_buttonBox_accepted();

protected:
    void showEvent(QShowEvent *event) override;
};
