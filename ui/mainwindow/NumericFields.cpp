/*
 * Shows numbers in millimetres or inches, reports finished edits to an owner and keeps a choice
 * among nine origin points. QNumEntry carries the unit, where 0 is millimetres, 1 is inches and 2
 * is never converted, and QXYControl pairs two such fields and reports their lengths in
 * millimetres. QXYControl and QNumEdit raise a changing flag while code writes to a field and
 * remember the text last shown, so an owner hears only of edits that altered the text. Code that
 * changes a value, range or precision must therefore renew that text too, or the next loss of
 * focus may look like an edit.
 */
#include "ui/mainwindow/NumericFields.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include <cmath>

QNumEntry::QNumEntry(QWidget *parent) : QDoubleSpinBox(parent)
{
    // The value follows when editing ends and not at each key, so half-typed numbers are not
    // announced.
    setKeyboardTracking(false);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
}

// Inches become millimetres, so 2 in an inch field gives 50.8; units 0 and 2 return the number as
// shown.
float QNumEntry::ValueInUnits() const
{
    return unit == 1 ? float(value() * 25.4) : float(value());
}

// Stores the range for one unit mode and applies it only if that mode is showing; the others wait
// for SwitchUnits. Modes outside 0 to 2 share the nearest slot.
void QNumEntry::SetRange(double minimum, double maximum, double step, int decimals, int mode)
{
    ModeRange &r = ranges[qBound(0, mode, 2)];
    r = {minimum, maximum, step, decimals, true};
    if (mode == unit)
        ApplyModeRange();
    // The width fits the longest limit of all stored modes, so a change of units does not cut off
    // digits. With limits of 1000 at one decimal and 40 at three, both "-1000.0" and "-40.000" are
    // measured. The minimum width can grow here but not shrink.
    int widest = 0;
    const QFontMetrics metrics(font());
    for (const ModeRange &m : ranges) {
        if (!m.set)
            continue;
        for (double v : {m.minimum, m.maximum})
            widest = qMax(widest, metrics.horizontalAdvance(QString::number(v, 'f', m.decimals)));
    }
    setMinimumWidth(qMax(minimumWidth(), widest + 16));
}

void QNumEntry::ApplyModeRange()
{
    const ModeRange &r = ranges[qBound(0, unit, 2)];
    if (!r.set)
        return;
    // Decimals come first, because the spin box rounds its limits to the current precision: a
    // limit of 0.125 set at one decimal would lose its last digits.
    setDecimals(r.decimals);
    setRange(r.minimum, r.maximum);
    setSingleStep(r.step);
}

// The second argument is the unit of v, not of the field. 10 given in millimetres to an inch field
// becomes 10 / 25.4, about 0.394, before the field rounds it. If either side is unit 2, the number
// goes in unconverted.
void QNumEntry::SetValueInUnits(double v, int units)
{
    if (units != unit && (units == 0 || units == 1) && (unit == 0 || unit == 1))
        v = unit == 1 ? v / 25.4 : v * 25.4;
    setValue(v);
}

void QNumEntry::SwitchUnits(int mode)
{
    if (mode == unit)
        return;
    // The value is read before the new range applies, which could clamp it. 1000 mm is 39.37 in
    // and fits a limit of 40, but clamping the 1000 first would leave 40 to convert.
    double v = value();
    if ((mode == 0 || mode == 1) && (unit == 0 || unit == 1))
        v = mode == 1 ? v / 25.4 : v * 25.4;
    unit = mode;
    ApplyModeRange();
    setValue(v);
}

void SetSpinBoxUnits(QNumEntry *entry, int mode)
{
    if (entry)
        entry->SwitchUnits(mode);
}

// --- QXYControl ---

QXYControl::QXYControl(QXYControlChange *o, QWidget *parent) : QWidget(parent), owner(o)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    for (int i = 0; i < 2; ++i) {
        labels[i] = new QLabel(this);
        entries[i] = new QNumEntry(this);
        entries[i]->setDecimals(3);
        entries[i]->setMinimumWidth(70);
        layout->addWidget(labels[i]);
        layout->addWidget(entries[i]);
        connect(entries[i], &QAbstractSpinBox::editingFinished, this, [this, i] { EntryEdited(i); });
    }
    unitLabel = new QLabel(QStringLiteral("mm"), this);
    layout->addWidget(unitLabel);
    ApplyRange();
}

void QXYControl::EntryEdited(int index)
{
    // Writes made by this class raise the changing flag, and without an owner there is nobody to
    // tell.
    if (changing || !owner)
        return;
    QNumEntry *entry = entries[index];
    // Leaving a field that was not changed reports nothing.
    if (entry->text() == entry->property("shownText").toString())
        return;
    // Stored before the owner is called, so a second editingFinished for the same text, as when
    // Enter is followed by a loss of focus, is not reported again.
    entry->setProperty("shownText", entry->text());
    owner->OnXYChanged(this, index == 0, entry->ValueInUnits());
}

// The unit describes a and b, and each field converts to its own: 25.4 given in millimetres shows
// as 1 in an inch field. The values array keeps the numbers as given, before conversion and
// rounding.
void QXYControl::SetValues(float a, float b, int unit)
{
    changing = true;
    const float given[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const int shown = entries[i]->Unit();
        double v = given[i];
        // Equal units, or unit 2 on either side, need no conversion, hence the empty statement.
        if (unit == shown || unit == 2 || shown == 2)
            ;
        else if (unit == 0 && shown == 1)
            v = given[i] / 25.4;
        else if (unit == 1 && shown == 0)
            v = given[i] * 25.4;
        entries[i]->setValue(v);
        // Read back after setValue, so it holds the rounded and clamped text that EntryEdited will
        // compare with.
        entries[i]->setProperty("shownText", entries[i]->text());
        values[i] = given[i];
    }
    changing = false;
}

// Unlike SetValues, this takes the number in the unit the field already shows and does not convert
// it.
void QXYControl::SetValue(float value, bool second)
{
    changing = true;
    QNumEntry *entry = entries[second ? 1 : 0];
    entry->setValue(value);
    entry->setProperty("shownText", entry->text());
    values[second ? 1 : 0] = value;
    changing = false;
}

void QXYControl::SetLabels(const QString &first, const QString &second)
{
    labels[0]->setText(first);
    labels[1]->setText(second);
}

void QXYControl::SetUnitLabel(const QString &text)
{
    unitLabel->setText(text);
}

// Shows the same lengths in the other unit, so 50.8 mm turns into 2 in. Fields of unit 2 are left
// alone.
void QXYControl::SetUnits(int unit)
{
    changing = true;
    for (QNumEntry *entry : entries) {
        if (entry->Unit() == 2)
            continue;
        // Taken while the old unit is still set, because ValueInUnits depends on it.
        const double mm = entry->ValueInUnits();
        entry->SetUnit(unit == 1 ? 1 : 0);
        // The limits of the new unit must be in place before the value is written, or the old ones
        // could clamp it.
        ApplyRange();
        entry->setValue(unit == 1 ? mm / 25.4 : mm);
        entry->setProperty("shownText", entry->text());
    }
    // The caption follows the first field and is kept when that field has no length unit.
    if (entries[0]->Unit() != 2)
        unitLabel->setText(unit == 1 ? QStringLiteral("in") : QStringLiteral("mm"));
    changing = false;
}

// The same numbers serve both units, so a maximum of 100 allows 100 mm or 100 in.
void QXYControl::SetRange(double minimum, double maximum)
{
    SetMillimetreRange(minimum, maximum, minimum, maximum);
}

void QXYControl::SetMillimetreRange(double minimum, double maximum, double inchMinimum,
                                    double inchMaximum)
{
    mmRange[0] = minimum;
    mmRange[1] = maximum;
    inchRange[0] = inchMinimum;
    inchRange[1] = inchMaximum;
    ApplyRange();
}

void QXYControl::ApplyRange()
{
    // SetUnits calls this with the flag already raised. Restoring the earlier state, and not
    // simply clearing it, keeps reports off until that caller is done.
    const bool was = changing;
    changing = true;
    for (QNumEntry *entry : entries) {
        const bool inches = entry->Unit() == 1;
        // Fields of unit 2 use the millimetre limits, decimals and step.
        entry->setRange(inches ? inchRange[0] : mmRange[0], inches ? inchRange[1] : mmRange[1]);
        entry->setDecimals(inches ? 4 : 3);
        entry->setSingleStep(inches ? 0.0625 : 1.0);
    }
    changing = was;
}

// --- QNumEdit ---

QNumEdit::QNumEdit(QNumEditChange *o, QWidget *parent) : QWidget(parent), owner(o)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    label = new QLabel(this);
    spin = new QDoubleSpinBox(this);
    spin->setKeyboardTracking(false);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    layout->addWidget(label);
    layout->addWidget(spin);
    // Starting from the text now shown means that leaving an untouched field reports nothing.
    lastText = spin->text();
    connect(spin, &QAbstractSpinBox::editingFinished, this, [this] {
        if (changing || !owner || spin->text() == lastText)
            return;
        // Saved before the report, so the owner may call SetValue from its handler and the text
        // that leaves behind stays the one compared next.
        lastText = spin->text();
        owner->OnNumEditChanged(this, float(spin->value()));
    });
}

void QNumEdit::SetDecimals(int decimals)
{
    // New decimals can turn "5.00" into "5.0" with the number unchanged; without the renewed
    // lastText that would count as an edit.
    changing = true;
    spin->setDecimals(decimals);
    lastText = spin->text();
    changing = false;
}

void QNumEdit::SetRange(double minimum, double maximum)
{
    changing = true;
    // A narrower range can clamp the value. The owner is not told, so a caller that needs the
    // result reads Value().
    spin->setRange(minimum, maximum);
    lastText = spin->text();
    changing = false;
}

void QNumEdit::SetValue(double value)
{
    if (value == spin->value())
        return;
    changing = true;
    spin->setValue(value);
    lastText = spin->text();
    changing = false;
}

void QNumEdit::SetLabel(const QString &text)
{
    label->setText(text);
}

double QNumEdit::Value() const
{
    return spin->value();
}

// --- OriginWidget ---

OriginWidget::OriginWidget(QWidget *parent) : QFrame(parent)
{
    // The names run row by row, so the index is v * 3 + h, the formula SetOrigin uses.
    static const char *const names[9] = {"rb_UL", "rb_UM", "rb_UR", "rb_ML", "rb_MM",
                                         "rb_MR", "rb_BL", "rb_BM", "rb_BR"};
    setObjectName(QStringLiteral("OriginWidget"));
    setWindowTitle(tr("Frame"));
    resize(53, 56);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(2, 0, 2, 0);
    grpOrigin = new QGroupBox(tr("Origin"), this);
    grpOrigin->setObjectName(QStringLiteral("grpOrigin"));
    row->addWidget(grpOrigin);
    auto *grid = new QGridLayout(grpOrigin);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    for (int i = 0; i < 9; ++i) {
        buttons[i] = new QRadioButton(grpOrigin);
        buttons[i]->setObjectName(QLatin1String(names[i]));
        // Index 7 lands in row 2, column 1, which is rb_BM.
        grid->addWidget(buttons[i], i / 3, i % 3);
    }
    buttons[6]->setChecked(true);
    // Slots are matched by object name, so this has to follow the naming of the buttons.
    QMetaObject::connectSlotsByName(this);
}

// Checks the button for column h and row v, so (2, 0) gives index 2, rb_UR. A pair outside 0 to 2
// is stored as well but leaves no button checked. The originChanged signal is not emitted here.
void OriginWidget::SetOrigin(int h, int v)
{
    alignH = h;
    alignV = v;
    if (h < 0 || h > 2 || v < 0 || v > 2) {
        // Unchecking needs the buttons non-exclusive for a moment.
        for (QRadioButton *b : buttons)
            b->setAutoExclusive(false);
        for (QRadioButton *b : buttons)
            b->setChecked(false);
        for (QRadioButton *b : buttons)
            b->setAutoExclusive(true);
        return;
    }
    buttons[v * 3 + h]->setChecked(true);
}

// Returns the stored pair and not the button state, so a pair outside 0 to 2 comes back as it was
// set.
void OriginWidget::GetOrigin(int &h, int &v) const
{
    h = alignH;
    v = alignV;
}

void OriginWidget::Retranslate()
{
    setWindowTitle(tr("Frame"));
    // A compact widget keeps no title.
    grpOrigin->setTitle(compact ? QString() : tr("Origin"));
}

void OriginWidget::SetCompact()
{
    // The flag lasts, so a later Retranslate does not bring the title back.
    compact = true;
    grpOrigin->setTitle(QString());
    setFrameShape(QFrame::NoFrame);
    // Only the nine buttons take room in a bar.
    grpOrigin->setFlat(true);
    grpOrigin->setStyleSheet(QStringLiteral("QGroupBox { border: 0; margin: 0; padding: 0; }"));
    layout()->setContentsMargins(0, 0, 0, 0);
}

void OriginWidget::Clicked(int h, int v)
{
    // Stored before the signal, so a receiver that calls GetOrigin already reads the new pair.
    alignH = h;
    alignV = v;
    emit originChanged(h, v);
}
