#pragma once

#include <QString>
#include <QWidget>

class ClickableLabel;
class QGridLayout;
class QNumEntry;
class QXYControl;

// Told of the user's edits (never of values set by the program).
class QXYControlChange
{
public:
    virtual ~QXYControlChange() = default;
    // isX: the first field (X or width); value in millimetres (unit-less fields as shown).
    virtual void OnXYChanged(QXYControl *control, bool isX, float value) = 0;
};

// Two number fields, X and Y, with labels and unit postfixes.
class QXYControl : public QWidget
{
    Q_OBJECT

public:
    explicit QXYControl(QWidget *parent = nullptr, QXYControlChange *listener = nullptr);
    QXYControl(QXYControlChange *listener, QWidget *parent) : QXYControl(parent, listener) {}
    ~QXYControl() override;

    QNumEntry *FirstEntry() const { return sbX; }
    QNumEntry *SecondEntry() const { return sbY; }

    // QNumEntry::SetRange on both fields; their edits are ignored meanwhile.
    void SetRange(float minimum, float maximum, float step, int decimals, int mode);
    void SetPostfix(const QString &text);
    void SetLabels(const QString &x, const QString &y);
    // Both fields to the units (postfix "mm" for 0, "in" otherwise); unit-less fields stay.
    void SetUnits(int units);
    // Shows x and y given in units, converted into each field's unit; reports nothing.
    void SetValues(float x, float y, int units);
    // Shows the value as given in one field; reports nothing.
    void SetValue(float value, bool isY);
    float Value(bool isY) const { return isY ? lastY : lastX; }

    // Older names: the postfix, and the same range in both modes.
    void SetUnitLabel(const QString &text) { SetPostfix(text); }
    void SetRange(double minimum, double maximum);
    void SetMillimetreRange(double minimum, double maximum, double inchMinimum, double inchMaximum);

public slots:
    void XClicked();
    void YClicked();
    void on_sbX_editingFinished() { Report(true); }
    void on_sbY_editingFinished() { Report(false); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Report(bool isX);
    void Shown(QNumEntry *entry);

    QGridLayout *gridLayout;
    ClickableLabel *lblX, *lblXPostfix, *lblY, *lblYPostfix;
    QNumEntry *sbX, *sbY;
    float lastX = 0.0f, lastY = 0.0f;
    bool updating = false;
    bool firstShow = true;
    QXYControlChange *listener;
};
