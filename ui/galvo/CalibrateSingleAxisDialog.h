#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

// Corrects one galvo's scale from a measured test mark: adjusted = current × requested ÷
// measured (0 when nothing was measured, which the opener ignores).
class CalibrateSingleAxisDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalibrateSingleAxisDialog(QWidget *parent = nullptr);

    void SetAxisLabel(const QString &text);
    void SetLength(double value);
    double Adjusted() const { return adjustedValue; }
    // The galvo device settings' calibrate button of galvo 1 or 2 (isX: the galvo drives X):
    // on OK with a result, the scale (percent) becomes it.
    static bool Run(QWidget *parent, int galvo, bool isX, double &scalePercent);

    double requestedSize = 100, measuredSize = 100;
    double currentValue = 0, adjustedValue = 0;

    QLabel *lblTitle = nullptr;
    QDoubleSpinBox *sbRequested = nullptr, *sbMeasured = nullptr, *sbCurrent = nullptr,
                   *sbAdjusted = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_sbRequested_valueChanged(double value);
    void on_sbMeasured_valueChanged(double value);

private:
    void Recompute();
};
