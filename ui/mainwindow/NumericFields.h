#pragma once

#include <QDoubleSpinBox>
#include <QFrame>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QLabel;
class QNumEdit;
class QGroupBox;
class QRadioButton;
class QXYControl;

// Owners told of the user's edits (never of values set by the program).
class QXYControlChange
{
public:
    virtual ~QXYControlChange() = default;
    // value: millimetres for distance entries, percent for percent entries.
    virtual void OnXYChanged(QXYControl *control, bool first, float value) = 0;
};

class QNumEditChange
{
public:
    virtual ~QNumEditChange() = default;
    virtual void OnNumEditChanged(QNumEdit *edit, float value) = 0;
};

// A number field with a unit: 0 millimetres, 1 inches, 2 percent.
class QNumEntry : public QDoubleSpinBox
{
public:
    explicit QNumEntry(QWidget *parent = nullptr);
    int Unit() const { return unit; }
    void SetUnit(int u) { unit = u; }
    // Millimetres or percent for the value shown.
    float ValueInUnits() const;
    // Range, step and decimals of one mode (0 millimetres, 1 inches, 2 unit-less); applied at
    // once when the entry is in that mode, then the entry is widened to fit its bounds.
    void SetRange(double minimum, double maximum, double step, int decimals, int mode);
    // Shows a value given in units (0 millimetres, 1 inches, 2 none), converted between the
    // two length units and clamped to the entry's range.
    void SetValueInUnits(double value, int units);
    // Switches the mode, converting the shown value between the length units; applies the
    // mode's range. Nothing happens when the mode is unchanged.
    void SwitchUnits(int mode);

private:
    struct ModeRange
    {
        double minimum = 0, maximum = 99.99, step = 1;
        int decimals = 2;
        bool set = false;
    };
    void ApplyModeRange();

    int unit = 0;
    ModeRange ranges[3];
};

// Switches a QNumEntry between millimetres (0), inches (1) and unit-less (2).
void SetSpinBoxUnits(QNumEntry *entry, int mode);

// Two entries (X or width, Y or height) with labels and a unit text.
class QXYControl : public QWidget
{
public:
    QXYControl(QXYControlChange *owner, QWidget *parent = nullptr);

    QNumEntry *FirstEntry() const { return entries[0]; }
    QNumEntry *SecondEntry() const { return entries[1]; }
    // Shows a and b given in unit (converted to each entry's unit); reports nothing.
    void SetValues(float a, float b, int unit);
    // Sets one entry as given, without conversion.
    void SetValue(float value, bool second);
    float Value(bool second) const { return values[second ? 1 : 0]; }
    void SetLabels(const QString &first, const QString &second);
    void SetUnitLabel(const QString &text);
    // Unit 1 switches both entries to inches, otherwise millimetres, with their ranges.
    void SetUnits(int unit);
    void SetRange(double minimum, double maximum);
    void SetMillimetreRange(double minimum, double maximum, double inchMinimum, double inchMaximum);

private:
    void EntryEdited(int index);
    void ApplyRange();

    QXYControlChange *owner;
    QNumEntry *entries[2];
    QLabel *labels[2];
    QLabel *unitLabel;
    float values[2] = {0.0f, 0.0f};
    double mmRange[2] = {-9000, 9000};
    double inchRange[2] = {-354, 354};
    bool changing = false;
};

// A labelled spin box (the rotate field).
class QNumEdit : public QWidget
{
public:
    QNumEdit(QNumEditChange *owner, QWidget *parent = nullptr);

    void SetDecimals(int decimals);
    void SetRange(double minimum, double maximum);
    void SetValue(double value);
    void SetLabel(const QString &text);
    double Value() const;
    QDoubleSpinBox *SpinBox() const { return spin; }

private:
    QNumEditChange *owner;
    QDoubleSpinBox *spin;
    QLabel *label;
    QString lastText;
    bool changing = false;
};

// The nine-point anchor picker: a corner, an edge middle or the centre of a rectangle.
// h: 0 left, 1 centre, 2 right column; v: 0 top, 1 middle, 2 bottom row.
class OriginWidget : public QFrame
{
    Q_OBJECT

public:
    explicit OriginWidget(QWidget *parent = nullptr);
    // Stores the pair and checks its button; a value outside 0 to 2 checks none. Emits nothing.
    void SetOrigin(int h, int v);
    void GetOrigin(int &h, int &v) const;
    // No title and no frame, for a tool bar or a dock.
    void SetCompact();
    // Sets the texts again in the current language.
    void Retranslate();

signals:
    void originChanged(int h, int v);

public slots:
    void on_rb_UR_clicked() { Clicked(2, 0); }
    void on_rb_UM_clicked() { Clicked(1, 0); }
    void on_rb_UL_clicked() { Clicked(0, 0); }
    void on_rb_MR_clicked() { Clicked(2, 1); }
    void on_rb_MM_clicked() { Clicked(1, 1); }
    void on_rb_ML_clicked() { Clicked(0, 1); }
    void on_rb_BR_clicked() { Clicked(2, 2); }
    void on_rb_BM_clicked() { Clicked(1, 2); }
    void on_rb_BL_clicked() { Clicked(0, 2); }

private:
    void Clicked(int h, int v);

    QGroupBox *grpOrigin;
    bool compact = false;
    QRadioButton *buttons[9];
    int alignH = 0;
    int alignV = 2;
};
