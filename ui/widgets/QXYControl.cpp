/*
 * Shows an X and a Y number field with clickable labels and unit postfixes, and reports user edits
 * to one listener, lengths in millimetres. Values set by the program pass through Shown, which
 * records the resulting text on the field; Report compares against that record to tell a user's
 * edit from a value merely displayed. The updating flag also silences reports while the program
 * changes the fields. Each new path that sets a field's text from the program has to call Shown
 * afterwards, or leaving the field would report it as an edit.
 */
#include "ui/widgets/QXYControl.h"

#include "ui/widgets/ClickableLabel.h"
#include "ui/widgets/QNumEntry.h"

#include <QFontMetrics>
#include <QGridLayout>

namespace {

constexpr float kMmPerInch = 25.4f;

// Mode 2 has no unit, so a number going to or from it is unchanged; otherwise 50.8 millimetres
// become 2 inches and back.
float Convert(float v, int from, int to)
{
    if (from == to || from == 2 || to == 2)
        return v;
    return to == 1 ? v / kMmPerInch : v * kMmPerInch;
}

} // namespace

QXYControl::QXYControl(QWidget *parent, QXYControlChange *l) : QWidget(parent), listener(l)
{
    setObjectName(QStringLiteral("QXYControl"));
    resize(123, 37);
    setWindowTitle(tr("Form"));
    gridLayout = new QGridLayout(this);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setHorizontalSpacing(2);
    gridLayout->setVerticalSpacing(1);
    gridLayout->setContentsMargins(2, 0, 0, 0);
    auto makeLabel = [this](const char *name, const QString &text, bool postfix) {
        auto *label = new ClickableLabel(text, this);
        label->setObjectName(QLatin1String(name));
        if (postfix)
            label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        else
            label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        return label;
    };
    auto makeEntry = [this](const char *name) {
        auto *entry = new QNumEntry(this);
        entry->setObjectName(QLatin1String(name));
        // Only the height of 18 lasts: the field sets its own minimum width as soon as a range
        // arrives.
        entry->setMinimumSize(0, 18);
        entry->setKeyboardTracking(false);
        return entry;
    };
    lblX = makeLabel("lblX", tr("X Label"), false);
    sbX = makeEntry("sbX");
    lblXPostfix = makeLabel("lblXPostfix", QString(), true);
    lblY = makeLabel("lblY", tr("Y Label"), false);
    sbY = makeEntry("sbY");
    lblYPostfix = makeLabel("lblYPostfix", QString(), true);
    gridLayout->addWidget(lblX, 0, 0);
    gridLayout->addWidget(sbX, 0, 1);
    gridLayout->addWidget(lblXPostfix, 0, 2);
    gridLayout->addWidget(lblY, 1, 0);
    gridLayout->addWidget(sbY, 1, 1);
    gridLayout->addWidget(lblYPostfix, 1, 2);
    setTabOrder(sbX, sbY);
    connect(lblX, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    connect(lblXPostfix, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    connect(lblY, &ClickableLabel::clicked, this, &QXYControl::YClicked);
    connect(lblYPostfix, &ClickableLabel::clicked, this, &QXYControl::YClicked);
    // The field connected its own evaluation to this signal in its constructor, and Qt calls slots
    // in connection order, so a bad text is already marked when this slot runs.
    connect(sbX, &QAbstractSpinBox::editingFinished, this, &QXYControl::on_sbX_editingFinished);
    connect(sbY, &QAbstractSpinBox::editingFinished, this, &QXYControl::on_sbY_editingFinished);
}

// The fields outlive this part of the object: their last focus-out must not report.
QXYControl::~QXYControl()
{
    sbX->disconnect(this);
    sbY->disconnect(this);
}

void QXYControl::SetRange(float minimum, float maximum, float step, int decimals, int mode)
{
    updating = true;
    sbX->SetRange(minimum, maximum, step, decimals, mode);
    sbY->SetRange(minimum, maximum, step, decimals, mode);
    updating = false;
}

// Both unit sets get the same two numbers without conversion; use SetMillimetreRange where the
// inch bounds differ.
void QXYControl::SetRange(double minimum, double maximum)
{
    SetMillimetreRange(minimum, maximum, minimum, maximum);
}

void QXYControl::SetMillimetreRange(double minimum, double maximum, double inchMinimum, double inchMaximum)
{
    SetRange(float(minimum), float(maximum), 1.0f, 3, 0);
    SetRange(float(inchMinimum), float(inchMaximum), 0.0625f, 4, 1);
}

void QXYControl::SetPostfix(const QString &text)
{
    lblXPostfix->setText(text);
    lblYPostfix->setText(text);
}

void QXYControl::SetLabels(const QString &x, const QString &y)
{
    lblX->setText(x);
    lblY->setText(y);
}

void QXYControl::SetUnits(int units)
{
    updating = true;
    for (QNumEntry *entry : {sbX, sbY}) {
        // A unit-less field keeps its number and its mode when the lengths around it change units.
        if (entry->Units() == 2)
            continue;
        SetSpinBoxUnits(entry, units);
        // The conversion writes a new text, for example 25.4 becomes 1.0000; without a new record,
        // leaving the field would report that as an edit.
        Shown(entry);
    }
    SetPostfix(units != 0 ? QStringLiteral("in") : QStringLiteral("mm"));
    updating = false;
}

void QXYControl::SetValues(float x, float y, int units)
{
    updating = true;
    // Each field converts to its own mode, since one may be unit-less while the other holds a
    // length.
    sbX->SetValue(Convert(x, units, sbX->Units()));
    sbY->SetValue(Convert(y, units, sbY->Units()));
    Shown(sbX);
    Shown(sbY);
    lastX = x;
    lastY = y;
    updating = false;
}

// The value is taken in the field's own unit and is not converted, unlike in SetValues.
void QXYControl::SetValue(float value, bool isY)
{
    updating = true;
    QNumEntry *entry = isY ? sbY : sbX;
    entry->SetValue(value);
    Shown(entry);
    (isY ? lastY : lastX) = value;
    updating = false;
}

void QXYControl::Shown(QNumEntry *entry)
{
    // Reads the text back from the field, so the record includes rounding and clamping: 12.3456
    // with 3 decimals is kept as 12.346.
    entry->setProperty("kxShownText", entry->text());
}

void QXYControl::XClicked()
{
    sbX->setFocus(Qt::OtherFocusReason);
    // With the old text selected, typing replaces it at once.
    sbX->selectAll();
}

void QXYControl::YClicked()
{
    sbY->setFocus(Qt::OtherFocusReason);
    sbY->selectAll();
}

void QXYControl::Report(bool isX)
{
    if (updating || !listener)
        return;
    QNumEntry *entry = isX ? sbX : sbY;
    // Leaving a field whose text the program set reports nothing: its shown value is rounded
    // and would nudge the selection. A text that does not evaluate shows its error instead.
    if (entry->text() == entry->property("kxShownText").toString())
        return;
    // Writes a clamped result back, so the field shows the number that is reported.
    float v = entry->Value(true);
    // After a failed evaluation v is the last good value, which must not go out as a new edit.
    if (!entry->IsValid())
        return;
    // A typed 2 in an inch field is reported as 50.8; a unit-less number goes out as it is.
    if (entry->Units() == 1)
        v *= kMmPerInch;
    (isX ? lastX : lastY) = v;
    // Comes last, so that values the listener sets in response are not overwritten here.
    listener->OnXYChanged(this, isX, v);
}

void QXYControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    const QFontMetrics metrics(font());
    // Reserves room for "mm" plus whatever the label adds around its text, so the fields do not
    // shift when the postfix changes to "in". If the label is 14 wide, its text 10 and "mm" 16,
    // the result is 16 + 14 - 10 = 20.
    const int width = metrics.horizontalAdvance(QStringLiteral("mm")) + lblXPostfix->width()
                      - metrics.horizontalAdvance(lblXPostfix->text());
    lblXPostfix->setMinimumWidth(width);
    lblYPostfix->setMinimumWidth(width);
}
