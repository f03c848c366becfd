#pragma once

// Internal: the field table of the layer editor forms.

#include "core/document/SubLayer.h"
#include "ui/layers/CutSettingEditFormCommon.h"

#include <QWidget>

#include <type_traits>

namespace editorform {

// The boxes a row can stand in; each form registers the layouts of its own.
enum FieldBox : unsigned char {
    Box_None,
    // Standard form.
    Std_Grid, Std_MaxRow, Std_AirRow, Std_MinRow, Std_ModeRow, Std_AirPowerRow, Std_PowerPage,
    Std_PowerPage2, Std_Line, Std_LineAdv, Std_Fill, Std_FillAdv, Std_Image, Std_DpiRow, Std_URow,
    // Galvo form.
    Gal_Left, Gal_Right, Gal_Line, Gal_Fill, Gal_Image, Gal_DpiRow, Gal_Halftone, Gal_DotMode,
    Gal_TimingTop, Gal_TimingAdv, Gal_TimingBasic,
    Box_Count
};

enum class FieldKind : unsigned char {
    Label,   // right-aligned label left of a field
    Unit,    // left-aligned label right of a field
    Centred, // centred label
    Plain,   // label as Qt makes it
    DSpin,
    Spin,
    Check,
    Radio,
    Combo,
    Push,
    Line,    // horizontal rule
};

// The sub-layer kinds a bound row stores for (a bit each); a row stores only while the
// sub-layer being stored is of one of its kinds.
enum FieldPane : unsigned char {
    Pane_Cut = 1,
    Pane_Scan = 2,
    Pane_Offset = 4,
    Pane_Image = 8,
    Pane_Other = 16, // tools and any kind not named
    Pane_Fill = Pane_Scan | Pane_Offset,
    Pane_Line = Pane_Cut | Pane_Other,
    Pane_NotImage = Pane_Line | Pane_Fill,
    Pane_All = Pane_NotImage | Pane_Image,
};

inline unsigned PaneOf(int cutType)
{
    switch (cutType) {
    case CutType_Cut: return Pane_Cut;
    case CutType_Scan: return Pane_Scan;
    case CutType_Offset: return Pane_Offset;
    case CutType_Image: return Pane_Image;
    default: return Pane_Other;
    }
}

// How a bound field's stored value is shown: as it is, in display distance or speed
// units, or in display interval units.
enum class FieldUnit : unsigned char { None, Distance, Speed, Interval };

// Rules a row's widget follows: hidden in simple mode; enabled on a fill sub-layer only
// when it is a scan fill (an offset fill has no scan direction, order or ramp).
enum FieldRule : unsigned char {
    Rule_HideSimple = 1,
    Rule_ScanFillOnly = 2,
};

// Groups of rows a check box enables: when a row that enables a group is toggled, every
// row in the group takes its state.
enum FieldGroup : unsigned char {
    Group_None,
    Group_Frequency,
    Group_FrequencyScan,
    Group_FrequencyImage,
    Group_DotSize,
    Group_Wobble,
};

// What a row's widget needs of the device or its profile to be shown (or, for the Z
// controls, to be enabled); the editor asks, a need at a time.
enum FieldNeed : unsigned char {
    Need_None,
    Need_QPulse,
    Need_Frequency,
    Need_PPI,
    Need_ZAxis,
    Need_UAxis,
    Need_DotMode,
    Need_AirPower,
    Need_TwoLasers,
    Need_CutThrough,
    Need_Pauses,
    Need_Overscan,
};

// A cell of a box: grid row and column with spans; a row box takes its fields in order.
struct FieldPlace
{
    unsigned char box = Box_None;
    signed char row = 0, col = 0, rowSpan = 1, colSpan = 1;
};

// Reads the record's member of a row and, given a widget, sets it first; a widget of
// another class than the member's leaves the member null.
using FieldSlot = QWidget *(*)(CutSettingEditFormCommon &, QWidget *);

template <auto Member>
QWidget *SlotOf(CutSettingEditFormCommon &f, QWidget *w)
{
    using Ptr = std::remove_reference_t<decltype(f.*Member)>;
    if (w)
        f.*Member = qobject_cast<Ptr>(w);
    return f.*Member;
}

// One widget of the forms: its kind, object name and member, its place in each form (a
// form without the widget has no box), its starting range and state, and its texts.
struct FormFieldRow
{
    FieldKind kind;
    const char *name;
    FieldSlot slot;
    FieldPlace at[2]; // by EditorForm
    double min = 0, max = 0, step = 1;
    int decimals = 2;
    double value = 0;
    bool checked = false, rightToLeft = true;
    int minHeight = 0;
    // Text and tool tip, translated in the form's context.
    const char *text = nullptr;
    const char *tip = nullptr;
    // The layer or sub-layer field key the widget edits, the kinds it stores for, its
    // unit; a store-only row is loaded by the editor's own code.
    const char *key = nullptr;
    unsigned char panes = 0;
    FieldUnit unit = FieldUnit::None;
    bool loads = false;
    unsigned char rules = 0;
    unsigned char enables = Group_None; // the group this check box enables
    unsigned char group = Group_None;   // the group whose check box enables this row
    unsigned char need = Need_None;

    constexpr FormFieldRow Says(const char *t, const char *toolTip = nullptr) const
    {
        FormFieldRow r = *this;
        r.text = t;
        r.tip = toolTip;
        return r;
    }
    constexpr FormFieldRow Binds(const char *field, unsigned char kinds = Pane_All,
                                 FieldUnit u = FieldUnit::None) const
    {
        FormFieldRow r = *this;
        r.key = field;
        r.panes = kinds;
        r.unit = u;
        r.loads = true;
        return r;
    }
    constexpr FormFieldRow Follows(unsigned char r) const { return With(&FormFieldRow::rules, r); }
    constexpr FormFieldRow Enables(unsigned char g) const { return With(&FormFieldRow::enables, g); }
    constexpr FormFieldRow EnabledBy(unsigned char g) const { return With(&FormFieldRow::group, g); }
    constexpr FormFieldRow Needs(unsigned char n) const { return With(&FormFieldRow::need, n); }
    constexpr FormFieldRow StoreOnly() const { return With(&FormFieldRow::loads, false); }

    template <class T>
    constexpr FormFieldRow With(T FormFieldRow::*member, T value) const
    {
        FormFieldRow r = *this;
        r.*member = value;
        return r;
    }
};

const FormFieldRow *FormFieldRows(int &count);

} // namespace editorform
