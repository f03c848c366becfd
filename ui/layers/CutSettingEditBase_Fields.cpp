// The layer editors: the fields the form's table rows bind, stored and loaded by key.
#include "ui/layers/CutSettingEditBase.h"

#include "core/base/DisplayUnits.h"
#include "core/document/CutSettingFields.h"
#include "ui/layers/CutSettingEditFields_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>

using namespace editorform;

namespace {

// The layer row or the sub-layer row of a key; one of them is null.
struct BoundField
{
    const FieldDef<CutSetting> *layer = nullptr;
    const FieldDef<SubLayer> *sub = nullptr;
};

// Looks among the layer fields first and tries the sub-layer fields only on a miss, so a key
// present in both tables would bind to the layer. A key in neither stops a debug build at the
// assertion.
BoundField FindBound(const char *key)
{
    BoundField b;
    b.layer = FindFieldByKey(CutFields::LayerFields(), QLatin1String(key));
    if (!b.layer)
        b.sub = FindFieldByKey(CutFields::SubLayerFields(), QLatin1String(key));
    Q_ASSERT(b.layer || b.sub);
    return b;
}

// Numbers and combo indexes come back as double and buttons as bool. StoreBoundFields relies on
// this difference to decide what to convert from display units. A widget of another kind gives an
// invalid QVariant.
QVariant ShownValue(QWidget *w)
{
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        return d->value();
    if (auto *i = qobject_cast<QSpinBox *>(w))
        return double(i->value());
    if (auto *c = qobject_cast<QAbstractButton *>(w))
        return c->isChecked();
    if (auto *b = qobject_cast<QComboBox *>(w))
        return double(b->currentIndex());
    return QVariant();
}

// The counterpart of ShownValue. The scale applies to double boxes and to spin boxes fed a
// non-integer value, where the product is truncated, so 2.9 shows as 2. An Int value goes in
// unscaled, as do check states and combo indexes.
void Show(QWidget *w, const QVariant &v, double scale)
{
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(v.toDouble() * scale);
    else if (auto *i = qobject_cast<QSpinBox *>(w))
        i->setValue(v.type() == QVariant::Int ? v.toInt() : int(v.toDouble() * scale));
    else if (auto *c = qobject_cast<QAbstractButton *>(w))
        c->setChecked(v.toBool());
    else if (auto *b = qobject_cast<QComboBox *>(w))
        b->setCurrentIndex(v.toInt());
}

// The widgets of the form's rows that pick chooses, in table order.
template <class Pick>
std::vector<QWidget *> RowWidgets(CutSettingEditFormCommon &f, Pick pick)
{
    std::vector<QWidget *> widgets;
    int count = 0;
    const FormFieldRow *rows = FormFieldRows(count);
    for (int i = 0; i < count; ++i) {
        const FormFieldRow &r = rows[i];
        // The tests run in this order so that slot is not called when it is null or when the row
        // has no widget on this form.
        if (r.slot && r.at[int(f.form)].box != Box_None && pick(r))
            widgets.push_back(r.slot(f, nullptr));
    }
    return widgets;
}

} // namespace

// Factor from stored value to shown value: loading multiplies by it and storing divides. With a
// speed scale of 60, a stored 100 shows as 6000 and goes back as 100. Unitless fields use 1.0.
double CutSettingEditBase::UnitScale(int unit)
{
    switch (FieldUnit(unit)) {
    case FieldUnit::None: break;
    case FieldUnit::Distance: return DistanceUnitScale;
    case FieldUnit::Speed: return SpeedUnitScale;
    case FieldUnit::Interval: return IntervalScale();
    }
    return 1.0;
}

// Copies the widgets of one pane into the data. Layer fields go into working and sub-layer fields
// into sub, so sub has to be the sub-layer the form is showing.
void CutSettingEditBase::StoreBoundFields(SubLayer &sub, int t)
{
    int count = 0;
    const FormFieldRow *rows = FormFieldRows(count);
    // Rows outside the pane for type t are skipped, so values left in the controls of another pane
    // don't overwrite the data.
    const unsigned pane = PaneOf(t);
    for (int i = 0; i < count; ++i) {
        const FormFieldRow &r = rows[i];
        if (!r.key || r.at[int(f->form)].box == Box_None || !(r.panes & pane))
            continue;
        QVariant v = ShownValue(r.slot(*f, nullptr));
        // A bool from a check box or radio button is not a Double and passes through unconverted.
        if (v.type() == QVariant::Double)
            v = v.toDouble() / UnitScale(int(r.unit));
        const BoundField b = FindBound(r.key);
        if (b.layer)
            SetFieldValue(*b.layer, working, v);
        else if (b.sub)
            SetFieldValue(*b.sub, sub, v);
    }
}

// Fills the widgets from working and sub. Unlike storing, it takes no notice of panes, so controls
// of other panes are filled too. Rows without the loads mark are passed over and need their own
// code.
void CutSettingEditBase::LoadBoundFields(const SubLayer &sub)
{
    int count = 0;
    const FormFieldRow *rows = FormFieldRows(count);
    for (int i = 0; i < count; ++i) {
        const FormFieldRow &r = rows[i];
        if (!r.key || !r.loads || r.at[int(f->form)].box == Box_None)
            continue;
        const BoundField b = FindBound(r.key);
        const QVariant v = b.layer ? FieldValue(*b.layer, working) : FieldValue(*b.sub, sub);
        Show(r.slot(*f, nullptr), v, UnitScale(int(r.unit)));
    }
}


// rule is a bit mask, and a row is picked if it shares at least one bit with it. RowsNeeding
// instead compares need for equality.
std::vector<QWidget *> CutSettingEditBase::RowsFollowing(unsigned rule) const
{
    return RowWidgets(*f, [rule](const FormFieldRow &r) { return (r.rules & rule) != 0; });
}

std::vector<QWidget *> CutSettingEditBase::RowsNeeding(int need) const
{
    return RowWidgets(*f, [need](const FormFieldRow &r) { return r.need == need; });
}

// Switches a whole group of rows. ConnectEnableGroups ties this to the button that governs the
// group.
void CutSettingEditBase::EnableGroup(int group, bool on)
{
    for (QWidget *w : RowWidgets(*f, [group](const FormFieldRow &r) { return r.group == group; }))
        w->setEnabled(on);
}

void CutSettingEditBase::HideSimpleModeRows()
{
    for (QWidget *w : RowsFollowing(Rule_HideSimple))
        w->hide();
}

void CutSettingEditBase::EnableScanFillRows(bool scan)
{
    for (QWidget *w : RowsFollowing(Rule_ScanFillOnly))
        w->setEnabled(scan);
}

// Sets the image controls directly, without the key lookup of LoadBoundFields.
void CutSettingEditBase::LoadImageFields(const SubLayer &s)
{
    f->cbImgMode->setCurrentIndex(working.ditherMode);
    f->sbImgDPI->setValue(int(working.dpi));
    // Called explicitly because the handler of sbImgDPI returns early while loading is set, which
    // would leave the interval showing its previous value. It also covers a DPI equal to the one
    // already shown, for which Qt sends no valueChanged.
    UpdateResolutionFromDpi(int(working.dpi));
    f->sbImgAngle->setValue(int(s.angle));
    f->sbHalftoneCells->setValue(working.cellsPerInch);
    f->sbHalftoneAngle->setValue(working.halftoneAngle);
}


// Links each button that governs a group to the rows of that group. Toggled is sent on a change,
// so connecting does not apply the state the button already has; that must be set separately.
void CutSettingEditBase::ConnectEnableGroups()
{
    int count = 0;
    const FormFieldRow *rows = FormFieldRows(count);
    for (int i = 0; i < count; ++i) {
        const FormFieldRow &r = rows[i];
        if (r.enables == Group_None || r.at[int(f->form)].box == Box_None)
            continue;
        // A row with an enables group must hold a check box or another button, as the connection
        // needs its toggled signal.
        auto *box = qobject_cast<QAbstractButton *>(r.slot(*f, nullptr));
        // Copied to a local so the lambda holds the number itself and not a reference into the
        // loop.
        const int group = r.enables;
        connect(box, &QAbstractButton::toggled, this, [this, group](bool on) { EnableGroup(group, on); });
    }
}


void CutSettingEditBase::ShowRowsNeeding(int need, bool shown)
{
    for (QWidget *w : RowsNeeding(need))
        w->setVisible(shown);
}
