/*
 * Keeps a number behind a free-form text and evaluates that text whenever the number is needed.
 * RewriteUnitSuffixes turns the typed text into a plain expression, EvaluateText compiles and runs
 * it, and Clamp limits the result to the range of the current unit mode. SetValue goes the other
 * way, from number to rounded text. Value updates the stored number, the valid flag and the error
 * display, while value(), stepEnabled and the evaluation itself leave them alone. The unit
 * variables must match the unit mode before a text is evaluated.
 */
#include "ui/widgets/QNumEntry.h"

#include "core/base/ExprEval.h"
#include "core/base/LocaleSeparators.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kMmPerInch = 25.4f;

bool IsLength(int units) { return units == 0 || units == 1; }

} // namespace

QNumEntry::QNumEntry(QWidget *parent) : QAbstractSpinBox(parent)
{
    setKeyboardTracking(false);
    // Fires for SetValue as well as for typing, because setText emits textChanged whenever the
    // text differs.
    connect(lineEdit(), &QLineEdit::textChanged, this, &QNumEntry::lineEdit_textChanged);
    // The field says at once when what was typed does not evaluate.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { Value(false); });
}

void QNumEntry::lineEdit_textChanged(const QString &text)
{
    emit textChanged(text);
}

void QNumEntry::SetRange(float minimum, float maximum, float step, int decimals, int mode)
{
    if (mode == 0 || mode == 2)
        mm = {minimum, maximum, step, decimals};
    else if (mode == 1)
        inch = {minimum, maximum, step, decimals};
    else
        return;
    UpdateMinimumWidth();
}

void QNumEntry::UpdateMinimumWidth()
{
    const QFontMetrics metrics(lineEdit()->font());
    int widest = 0;
    for (const ModeSet *set : {&mm, &inch})
        for (float bound : {set->minimum, set->maximum})
            widest = qMax(widest, metrics.horizontalAdvance(QString::number(double(bound), 'f', set->decimals)));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(widest + 4, lineEdit()->sizeHint().height());
    setMinimumWidth(style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this).width());
}

float QNumEntry::Clamp(float v) const
{
    const ModeSet &set = Current();
    if (v < set.minimum)
        return set.minimum;
    if (v > set.maximum)
        return set.maximum;
    return v;
}

void QNumEntry::SetValue(float value)
{
    // NaN compares false with both bounds, so Clamp would let it through.
    if (!std::isfinite(value))
        value = stored; // never shown, never stored
    stored = Clamp(value);
    valid = true;
    ClearError();
    // Only the text is rounded; stored keeps the full value until the text is next evaluated. With
    // 2 decimals 0.3333 is shown as 0.33, and the next Value call makes stored 0.33.
    shownText = QString::number(double(stored), 'f', Current().decimals);
    lineEdit()->setText(shownText);
}

// On a bad text the caller gets the last good number, so IsValid must be asked to tell the two
// cases apart.
float QNumEntry::Value(bool writeBack)
{
    valid = false;
    float result = 0;
    QString why;
    if (!EvaluateText(&result, &why)) {
        ShowError(why);
        return stored;
    }
    stored = result;
    valid = true;
    ClearError();
    const float clamped = Clamp(result);
    // In a range of 0 to 99 a typed 120 is returned and stored as 99, but the text still reads 120
    // unless writeBack is set. An excess of up to 1e-7 does not count as clamped and leaves the
    // text alone.
    if (std::fabs(double(clamped) - double(result)) > 1e-7) {
        stored = clamped;
        if (writeBack)
            SetValue(clamped);
    }
    return clamped;
}

// A pure query: unlike Value it neither stores the result nor changes the error display.
double QNumEntry::value() const
{
    float result = 0;
    if (!EvaluateText(&result))
        return double(stored);
    return double(Clamp(result));
}

void QNumEntry::SetValueInUnits(double value, int given)
{
    float v = float(value);
    // Two different length units leave one direction each: a field in inches was given
    // millimetres, so 50.8 becomes 2.
    if (IsLength(given) && IsLength(units) && given != units)
        v = units == 1 ? v / kMmPerInch : v * kMmPerInch;
    SetValue(v);
}

float QNumEntry::ValueInUnits(int wanted, bool writeBack)
{
    const float v = Value(writeBack);
    if (IsLength(wanted) && IsLength(units) && wanted != units)
        return units == 1 ? v * kMmPerInch : v / kMmPerInch;
    return v;
}

void QNumEntry::SetUnits(int newUnits)
{
    if (newUnits == units)
        return;
    float v = stored;
    if (IsLength(units) && IsLength(newUnits)) {
        // Evaluated while units still names the old mode, since the text, its range and its unit
        // variables belong to that mode. A bad text yields the last good value, which is then
        // converted.
        v = Value(true);
        v = units == 1 ? v * kMmPerInch : v / kMmPerInch;
    }
    units = newUnits;
    // Comes before SetValue, whose textChanged signal may lead a receiver to evaluate the new
    // text.
    UpdateUnitVariables();
    SetValue(v);
}

void QNumEntry::SetUnit(int u)
{
    units = u;
    UpdateUnitVariables();
}

void SetSpinBoxUnits(QNumEntry *entry, int units)
{
    if (entry)
        entry->SetUnits(units);
}

// Each variable holds how many of the field's units one metric or imperial unit makes. So 3cm +
// 2mm gives 3 * 10 + 2 * 1 = 32 in a millimetre field and about 1.26 in an inch field.
void QNumEntry::UpdateUnitVariables()
{
    if (units == 0) {
        unitM = 1;
        unitC = 10;
        unitI = double(kMmPerInch);
        unitF = 12 * double(kMmPerInch);
    } else if (units == 1) {
        unitM = 1 / double(kMmPerInch);
        unitC = 10 / double(kMmPerInch);
        unitI = 1;
        unitF = 12;
    }
}

void QNumEntry::setRange(double minimum, double maximum)
{
    Current().minimum = float(minimum);
    Current().maximum = float(maximum);
    UpdateMinimumWidth();
}

void QNumEntry::setMinimum(double minimum)
{
    Current().minimum = float(minimum);
    UpdateMinimumWidth();
}

void QNumEntry::setMaximum(double maximum)
{
    Current().maximum = float(maximum);
    UpdateMinimumWidth();
}

void QNumEntry::setDecimals(int decimals)
{
    Current().decimals = decimals;
    UpdateMinimumWidth();
}

void QNumEntry::setSingleStep(double step)
{
    Current().step = float(step);
}

// Turns 3cm + 2mm into 3*c + 2*m. The replacement for "in" keeps the length of the text, so the
// search can go on at k + 2; an "in" at the very start has no number before it and stays.
QString QNumEntry::RewriteUnitSuffixes(const QString &typed, int units)
{
    if (units == 2)
        return typed;
    QString t = typed;
    t.replace(QLatin1String("mm"), QLatin1String("*m"));
    t.replace(QLatin1String("cm"), QLatin1String("*c"));
    t.replace(QLatin1String("ft"), QLatin1String("*f"));
    t.replace(QLatin1Char('\''), QLatin1String("*f"));
    t.replace(QLatin1Char('"'), QLatin1String("*i"));
    // "in" after a non-letter; "sin" and "asin" stay.
    for (int k = t.indexOf(QLatin1String("in")); k >= 0; k = t.indexOf(QLatin1String("in"), k + 2)) {
        if (k > 0 && !t.at(k - 1).isLetter()) {
            t[k] = QLatin1Char('*');
            t[k + 1] = QLatin1Char('i');
        }
    }
    const QChar point = LocaleSeparators::DecimalPoint;
    const QChar group = LocaleSeparators::GroupSeparator;
    if (point != QLatin1Char('.') || group != QLatin1Char(',')) {
        // Both separators are exchanged in one pass, so a character already converted is not
        // converted again: with a decimal comma and a grouping point, 1.234,5 becomes 1,234.5.
        for (QChar &c : t) {
            if (c == point)
                c = QLatin1Char('.');
            else if (c == group)
                c = QLatin1Char(',');
        }
    }
    return t;
}

bool QNumEntry::EvaluateText(float *result, QString *why) const
{
    const QString typed = lineEdit()->text();
    const QByteArray text = RewriteUnitSuffixes(typed, units).toLatin1();
    const ExprVariable variables[] = {{"m", &unitM}, {"c", &unitC}, {"i", &unitI}, {"f", &unitF}};
    int position = 0;
    ExprError error = ExprError::None;
    ExprNode *root = ExprCompile(text.constData(), variables, 4, &position, &error);
    double v = 0;
    bool ok = root && ExprEvaluateFinite(root, &v);
    ExprFree(root);
    // A null root keeps the compiler's own error; a root that gave no finite number has none yet.
    // After ExprFree the pointer is only tested, not followed.
    if (root && !ok)
        error = ExprError::NotFinite;
    // A finite double beyond the float the field keeps is still only a value above (or
    // below) the field's range: it clamps like any other.
    if (ok)
        v = std::clamp(v, -double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
    if (!ok) {
        if (why) {
            const QString reason = QCoreApplication::translate("QNumEntry", ExprErrorText(error));
            *why = error == ExprError::NotFinite || error == ExprError::TooLong || position < 1
                       ? QCoreApplication::translate("QNumEntry", "Not a number: %1").arg(reason)
                       : QCoreApplication::translate("QNumEntry", "Not a number: %1 at character %2")
                             .arg(reason)
                             .arg(position);
        }
        return false;
    }
    *result = float(v);
    return true;
}

void QNumEntry::ShowError(const QString &why)
{
    errorText = why;
    // The owner's tool tip is saved on the first error only; a second error in a row would
    // otherwise save the first error's message in its place.
    if (!showingError) {
        ownerToolTip = toolTip();
        showingError = true;
        QPalette p = lineEdit()->palette();
        p.setColor(QPalette::Text, Qt::red);
        lineEdit()->setPalette(p);
    }
    setToolTip(why);
}

void QNumEntry::ClearError()
{
    errorText.clear();
    if (!showingError)
        return;
    showingError = false;
    // An empty palette drops the red and lets the editor inherit its colours again.
    lineEdit()->setPalette(QPalette());
    setToolTip(ownerToolTip);
}

// Accepts every text, because a half-typed expression such as 2*( must not be refused while
// typing; the evaluation judges it later.
QValidator::State QNumEntry::validate(QString &, int &) const
{
    return QValidator::Acceptable;
}

void QNumEntry::fixup(QString &) const {}

void QNumEntry::stepBy(int steps)
{
    float v = 0;
    if (!EvaluateText(&v))
        return;
    // Steps from the number the text evaluates to, so the expression is replaced by its result:
    // 1/2 in an inch field with step 0.0625 becomes 0.5625.
    SetValue(Clamp(v + float(steps) * Current().step));
    // Makes an arrow step count as a finished edit, so receivers treat it like typing followed by
    // Enter.
    emit editingFinished();
}

QAbstractSpinBox::StepEnabled QNumEntry::stepEnabled() const
{
    // Uses the unclamped number: with 120 typed in a range of 0 to 99 only the down step is
    // enabled, and it lands on 99.
    float v = 0;
    if (!EvaluateText(&v))
        return StepNone;
    StepEnabled flags = StepNone;
    if (v > Current().minimum)
        flags |= StepDownEnabled;
    if (v < Current().maximum)
        flags |= StepUpEnabled;
    return flags;
}

bool QNumEntry::event(QEvent *e)
{
    // Handled here because QWidget's own event handling would otherwise move the focus along the
    // usual tab order. The QPointer turns null when the target is destroyed, and the usual order
    // applies again.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Backtab && backTab) {
        backTab->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (e->type() == QEvent::ShortcutOverride) {
        // Keys the text editor takes (typing, Delete, undo of typing, copy and paste) stay in
        // the field: Delete must never delete the selected shapes. Every other shortcut of
        // the window stays live while the field has the focus.
        if (lineEdit()->event(e) && e->isAccepted())
            return true;
        e->ignore();
        return false;
    }
    return QAbstractSpinBox::event(e);
}
