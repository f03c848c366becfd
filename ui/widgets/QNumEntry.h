#pragma once

#include <QAbstractSpinBox>
#include <QPointer>
#include <QString>

// A number field whose text is an arithmetic expression with unit suffixes (12.5, 1in,
// 3cm + 2mm, 2*pi*10). Units: 0 millimetres, 1 inches, 2 none. Each length unit has its own
// range, step and decimals (modes 0 and 2 share the millimetre set). The value is a float
// in the field's own unit. A text that does not evaluate leaves the last good value in place
// and the field shows why (red text and a tool tip) until a value is set or evaluates.
class QNumEntry : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit QNumEntry(QWidget *parent = nullptr);

    // Mode 0 or 2 sets the millimetre set, 1 the inch set, other modes nothing; then the
    // minimum width fits the widest bound. The current value is clamped at the next
    // SetValue or Value.
    void SetRange(float minimum, float maximum, float step, int decimals, int mode);
    // Clamps into the current mode's range, stores, and shows with the mode's decimals.
    void SetValue(float value);
    // Evaluates the text: the result clamped into the range, or the last good value when
    // the text does not evaluate. With writeBack a clamped result is shown.
    float Value(bool writeBack = false);
    // A value in millimetres (0) or inches (1), converted into the field's unit; no
    // conversion when either side is unit-less (2).
    void SetValueInUnits(double value, int units);
    // Value, converted from the field's unit into units by the same rule.
    float ValueInUnits(int units = 0, bool writeBack = true);

    int Units() const { return units; }
    // Switches the unit mode, converting the shown value between millimetres and inches.
    void SetUnits(int newUnits);
    // The unit variables m, c, i and f for the current mode; mode 2 keeps them.
    void UpdateUnitVariables();

    // Receives the focus on Shift+Tab; null: the usual order.
    void SetBackTabTarget(QWidget *target) { backTab = target; }
    QWidget *BackTabTarget() const { return backTab; }

    // Whether the last evaluation succeeded, and why not.
    bool IsValid() const { return valid; }
    QString ErrorText() const { return errorText; }

    // The text as the evaluator reads it: unit suffixes as products with the unit variables
    // and the locale's separators as "." and ","; unchanged in mode 2.
    static QString RewriteUnitSuffixes(const QString &text, int units);

    // Conveniences for code written against a plain spin box; they act on the current mode.
    int Unit() const { return units; }
    void SetUnit(int u); // without converting the value
    void SwitchUnits(int mode) { SetUnits(mode); }
    double value() const;
    void setValue(double v) { SetValue(float(v)); }
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setDecimals(int decimals);
    void setSingleStep(double step);
    double minimum() const { return Current().minimum; }
    double maximum() const { return Current().maximum; }
    double singleStep() const { return Current().step; }
    int decimals() const { return Current().decimals; }

    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;

signals:
    void textChanged(const QString &text);

private slots:
    void lineEdit_textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;
    bool event(QEvent *event) override;

private:
    struct ModeSet
    {
        float minimum, maximum, step;
        int decimals;
    };
    const ModeSet &Current() const { return units == 1 ? inch : mm; }
    ModeSet &Current() { return units == 1 ? inch : mm; }
    float Clamp(float v) const;
    // Evaluates the text; false when it does not, with the reason in *why.
    bool EvaluateText(float *result, QString *why = nullptr) const;
    void UpdateMinimumWidth();
    void ShowError(const QString &why);
    void ClearError();

    ModeSet mm{0.0f, 10000000.0f, 1.0f, 2};
    ModeSet inch{0.0f, 1000000.0f, 0.0625f, 4};
    float stored = 0.0f;
    bool valid = false;
    QString shownText;
    int units = 0;
    double unitM = 1, unitC = 10, unitI = 25.4, unitF = 304.8;
    QPointer<QWidget> backTab;
    QString errorText;
    QString ownerToolTip;
    bool showingError = false;
};

// Switches a field between millimetres (0), inches (1) and unit-less (2).
void SetSpinBoxUnits(QNumEntry *entry, int units);
