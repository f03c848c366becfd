/*
 * Declares a dialog for entering one number: the caller sets range, value and label, runs it, and
 * reads Value if it was accepted.
 */
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;

// One labelled decimal value with OK and Cancel.
class EditGenericNumberDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EditGenericNumberDialog(QWidget *parent = nullptr);

    void SetRange(double minimum, double maximum);
    void SetValue(float value);
    void SetLabel(const QString &text);
    float Value() const;

    QLabel *lblNumberLabel;
    QDoubleSpinBox *sbValue;
    QDialogButtonBox *buttonBox;
};
