#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

// Changes the galvo field size and scales both galvo scale factors with it, up to the
// field at which the larger scale reaches 100 %. Only computes: the opener sets the
// members, runs the dialog and takes the results after OK.
class CalibrateGalvoFieldDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalibrateGalvoFieldDialog(QWidget *parent = nullptr);

    // The opener's set-up from its field (display units) and scales (percent): the three
    // size fields in the display distance unit, the maximum field computed and shown.
    void Prepare(double field, double galvo1Percent, double galvo2Percent);
    void Refresh();
    // The galvo device settings' "Adjust Galvo Field Size": runs the dialog on its field size
    // and scales (percent) and, on OK, answers the new field and scales through them.
    static bool Run(QWidget *parent, double &field, double &galvo1Percent, double &galvo2Percent);

    float currentField = 0, newField = 0, maximumField = 0;
    float galvo1Scale = 1, adjustedGalvo1Scale = 1;
    float galvo2Scale = 1, adjustedGalvo2Scale = 1;

    QDoubleSpinBox *sbNewField = nullptr, *sbCurrentField = nullptr, *sbMaximumField = nullptr;
    QDoubleSpinBox *sbG1Scale = nullptr, *sbG2Scale = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_sbNewField_valueChanged(double value);
};
