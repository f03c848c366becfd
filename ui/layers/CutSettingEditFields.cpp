// The field table of the layer editor forms: one row per widget, with its place in the
// standard form and in the galvo form. A widget whose range or place order differs between
// the forms has a row for each; a row with one place belongs to that form only.
#include "ui/layers/CutSettingEditFields_p.h"

#include "ui/layers/EditorFormBuild_p.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>

namespace editorform {

namespace {

using F = CutSettingEditFormCommon;

// Names one cell of one box. Row and column default to 0 and both spans to 1, so a plain cell
// needs three arguments. Rows such as At(Std_MaxRow) give the box alone: where the box's layout is
// not a grid, BuildFields ignores the four numbers and the order of the table decides the
// position.
constexpr FieldPlace At(FieldBox box, int row = 0, int col = 0, int rowSpan = 1, int colSpan = 1)
{
    // The casts are needed because brace initialisation refuses to narrow an int that is not a
    // constant. They also silence the compiler for a number that does not fit, so rows, columns
    // and spans must stay within -128 to 127. The table is far below that: its highest row is 19
    // and its longest span is 8 rows.
    return {box, static_cast<signed char>(row), static_cast<signed char>(col),
            static_cast<signed char>(rowSpan), static_cast<signed char>(colSpan)};
}

// Stands for the form in which a widget has no place. Its box has to compare equal to Box_None,
// the value that BuildFields and RetranslateFields test for. lblSpeed shows the use: one row has a
// standard place and kNo, the next has kNo and a galvo place, and the two carry different
// captions.
constexpr FieldPlace kNo{};

// Expands to two arguments, the object name and the slot function, so W(sbSpeed) becomes
// "sbSpeed", &SlotOf<&F::sbSpeed>. That is why the calls in the table seem to be one argument
// short. Name and member come from the same token and cannot drift apart; a misspelt member fails
// to compile. The macro is undefined again after the table because such a short name could clash
// with other code.
#define W(member) #member, &SlotOf<&F::member>

// The base of the other row builders, and used directly for kinds that need no numbers, such as
// Combo, Push and Plain. The standard place comes first and the galvo place second. Both are plain
// FieldPlace values, so exchanging them by mistake still compiles and shows up as a widget in the
// wrong form.
constexpr FormFieldRow Of(FieldKind k, const char *n, FieldSlot s, FieldPlace std, FieldPlace galvo)
{
    // The values are matched by position: kind, name, slot, then the two places. These members
    // must stay first and in this order in FormFieldRow. What is not listed keeps the struct's
    // default until another builder, or a chained call such as Says or Binds, fills it in.
    FormFieldRow r{k, n, s, {std, galvo}};
    return r;
}
// This builder and the next three differ just in the kind they store, which selects the helper in
// Make. The caption is not an argument here; it is chained on with Says and reaches the label in
// RetranslateFields.
constexpr FormFieldRow FL(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Label, n, s, a, b); }
// Used for the text to the right of a field: units such as "mm/s", but also words such as "Cut"
// and "Step". The kind belongs to the row and not to the member: lblFrequency is a caption reading
// "Frequency" in the galvo form and a unit label reading "kHz" in the standard form.
constexpr FormFieldRow UL(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Unit, n, s, a, b); }
// Serves two uses in the table: the direction notes that begin as "(none)" or "(off)", and the two
// pattern labels, lblScanVecPattern and lblScanImgPattern. The pattern labels have no text in
// their rows and span 6 or 8 grid rows, so they stand beside the fields instead of stretching one
// line.
constexpr FormFieldRow CL(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Centred, n, s, a, b); }
// Separators have to span the columns of their box, which is why their rows spell out all four
// numbers: 1, 3 on the line page, 1, 6 on the galvo fill page. Those called line_3 to line_6 pass
// a null slot, so the form object keeps no pointer to them.
constexpr FormFieldRow HR(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Line, n, s, a, b); }

// The numbers after the places are minimum, maximum, step, decimals and start value. A start value
// can therefore be given only together with step and decimals. In sbSpeed, 0, 2000, 5, 1 the last
// number is one decimal, not a speed of 1; in sbFrequency, 0.1, 60, 1, 2, 20 the box has two
// decimals and starts at 20.
constexpr FormFieldRow DS(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, double min, double max,
                          double step = 1, int decimals = 2, double value = 0)
{
    // The kind set here is what IS later replaces. Everything below fills number fields that Of
    // leaves at their defaults, so the order of these assignments does not matter.
    FormFieldRow r = Of(FieldKind::DSpin, n, s, a, b);
    r.min = min;
    r.max = max;
    // One press of an arrow moves the value by this much: with the 2.5 of sbMaxPower, 50 becomes
    // 52.5. It does not restrict typing, so 51 can still be entered.
    r.step = step;
    // Qt rounds the range and the value of a double spin box to this many decimals, so the number
    // has to suit the minimum and the step. sbWobbleStep has a minimum of 0.002 and a step of
    // 0.001 and asks for 4 decimals; with the default 2 the minimum would round to 0 and a step
    // would have no effect.
    r.decimals = decimals;
    // The default of 0 can lie outside the range. Qt keeps a spin box within its bounds, so
    // sbLinesPerInch, with a range of 1 to 2540 and no start value, begins at 1. Rows that should
    // begin elsewhere say so, such as the 0.1 of sbInterval.
    r.value = value;
    return r;
}

// Takes minimum, maximum, step and start value, with no decimals in between as in DS. Take care
// when turning a DS row into an IS row: -100, 100, 1, 2 means two decimals there, but here it
// compiles and starts the box at 2. A fractional step would be cut to a whole number, 2.5 to 2, as
// the parameters are int.
constexpr FormFieldRow IS(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, int min, int max,
                          int step = 1, int value = 0)
{
    // The whole numbers travel in the same fields as those of a double spin box, so the row type
    // needs no second set. The 0 is the count of decimals, which Make does not pass on for this
    // kind.
    FormFieldRow r = DS(n, s, a, b, min, max, step, 0, value);
    // Has to follow the call to DS, which has just stored DSpin. Without it Make would build a
    // double spin box where the form expects one for whole numbers.
    r.kind = FieldKind::Spin;
    return r;
}

// The two flags sit side by side and have the same type, so exchanging them compiles: true, false
// means ticked and left to right, false, true means unticked and right to left. Go by the builder
// and not by the prefix of a name: rbLaser1 and rbLaser2 are made here, so they are check boxes
// and can both be ticked.
constexpr FormFieldRow CB(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, bool checked = false,
                          bool rightToLeft = true, int minHeight = 0)
{
    FormFieldRow r = Of(FieldKind::Check, n, s, a, b);
    // The state the box is created with, before anything else sets it. cbBiDirectional and
    // cbDefaultSpeed begin ticked, for example, and cbWobble does not.
    r.checked = checked;
    // True unless a row says otherwise. The rows in Std_Grid and in the small rows beside it pass
    // false, while most boxes on the fill and image pages keep true.
    r.rightToLeft = rightToLeft;
    // In pixels, 20 or 24 where a row gives it. It is the last parameter, so a row that wants a
    // height must also spell out both flags, even when they equal the defaults.
    r.minHeight = minHeight;
    return r;
}

// Radio buttons under one parent exclude each other by default in Qt, so those that belong
// together need boxes registered with the same parent. rbMergeAll, rbMergeGroups and rbIndependent
// share a box in each form, and just the first begins checked. rbLeadLine and rbLeadArc both begin
// unchecked, so that pair shows no choice until one is set.
constexpr FormFieldRow RB(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, bool checked = false,
                          bool rightToLeft = true, int minHeight = 0)
{
    // Reuses the check box row because a radio button needs the same three settings; a default
    // changed in CB has to be changed in the signature above as well, since all three are passed
    // on explicitly.
    FormFieldRow r = CB(n, s, a, b, checked, rightToLeft, minHeight);
    // Replaces the Check that CB stored. Left out, the button would become a check box and lose
    // its exclusion of the others.
    r.kind = FieldKind::Radio;
    return r;
}

// clang-format off
const FormFieldRow kRows[] = {
    // Speed and power.
    CB(W(rbLaser1), At(Std_Grid, 1, 1), kNo, true, false).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Laser 1"))
        .Binds("enableLaser1").StoreOnly().Needs(Need_TwoLasers),
    CB(W(rbLaser2), At(Std_Grid, 1, 2), kNo, false, false).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Laser 2"))
        .Binds("enableLaser2").StoreOnly().Needs(Need_TwoLasers),
    FL(W(lblSpeed), At(Std_Grid, 2, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Speed (mm/sec)")),
    FL(W(lblSpeed), kNo, At(Gal_Left, 0, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Speed")),
    DS(W(sbSpeed), At(Std_Grid, 2, 1, 1, 2), At(Gal_Left, 0, 1), 0, 2000, 5, 1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Maximum travel speed for the laser during this cut"))
        .Binds("speed", Pane_All, FieldUnit::Speed),
    CB(W(cbDefaultSpeed), At(Std_Grid, 2, 3), kNo, true, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Default"), QT_TRANSLATE_NOOP("CutSettingEdit", "Use the default speed, set on the control panel")).Binds("defaultSpeed"),
    UL(W(lblSpeed_Unit), kNo, At(Gal_Left, 0, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "mm/s")),
    FL(W(lblMaxPower), At(Std_Grid, 3, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Max Power (%)")),
    FL(W(lblMaxPower), kNo, At(Gal_Left, 1, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Max Power")),
    DS(W(sbMaxPower), At(Std_MaxRow), At(Gal_Left, 1, 1), 0, 100, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Power to use when the laser is traveling at the desired speed"))
        .Binds("maxPower"),
    UL(W(lblMaxPower_Unit), kNo, At(Gal_Left, 1, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "%")),
    DS(W(sbMaxPower_L2), At(Std_MaxRow), kNo, 0, 100, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Power to use when the laser is traveling at the desired speed"))
        .Binds("maxPower2").Needs(Need_TwoLasers),
    CB(W(cbAirAssist), At(Std_AirRow), kNo, true, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Air Assist"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable the air assist, if supported")).Binds("runBlower"),
    CB(W(cbAutoAirAssist), At(Std_AirRow), kNo, false, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Auto"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable the air assist only when cutting")).Binds("autoBlower"),
    FL(W(lblMinPower), At(Std_Grid, 4, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Min Power (%)")),
    FL(W(lblMinPower), kNo, At(Gal_Left, 2, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Min Power")),
    DS(W(sbMinPower), At(Std_MinRow), At(Gal_Left, 2, 1), 0, 100, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Lowest power the laser will use when slowing for corners"))
        .Binds("minPower"),
    UL(W(lblMinPower_Unit), kNo, At(Gal_Left, 2, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "%")),
    FL(W(lblCutMode), kNo, At(Gal_Left, 5, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Mode")),
    Of(FieldKind::Combo, W(cbCutMode), kNo, At(Gal_Left, 5, 1)),
    DS(W(sbMinPower_L2), At(Std_MinRow), kNo, 0, 100, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Lowest power the laser will use when slowing for corners"))
        .Binds("minPower2").Needs(Need_TwoLasers),
    CB(W(cbAirAssistPowerOverride), At(Std_Grid, 4, 3), kNo, false, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Air Assist Speed"), QT_TRANSLATE_NOOP("CutSettingEdit", "Override the air assist speed setting for this layer"))
        .Needs(Need_AirPower),
    FL(W(lblPulseFrequency), At(Std_Grid, 5, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Pulse Frequency")).Needs(Need_QPulse),
    DS(W(sbPulseFrequency), At(Std_Grid, 5, 1, 1, 2), kNo, 0.1, 4000, 1, 2, 20)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Pulse frequency of the laser source")).Needs(Need_QPulse),
    UL(W(lblPulseFrequency_Unit), At(Std_Grid, 5, 3), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "kHz")).Needs(Need_QPulse),
    FL(W(lblFrequency), kNo, At(Gal_Right, 0, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Frequency")).Needs(Need_Frequency),
    DS(W(sbFrequency), kNo, At(Gal_Right, 0, 1), 0.1, 60, 1, 2, 20)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Pulse frequency of the laser source")).Needs(Need_Frequency),
    UL(W(lblFrequency_Unit), kNo, At(Gal_Right, 0, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "kHz")).Needs(Need_Frequency),
    FL(W(lblQPulseWidth), At(Std_Grid, 6, 0), At(Gal_Right, 1, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Q-Pulse Width"))
        .Needs(Need_QPulse),
    DS(W(sbQPulseWidth), At(Std_Grid, 6, 1, 1, 2), At(Gal_Right, 1, 1), 1, 10000, 1, 1, 200)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Length of time each pulse is on for")).Needs(Need_QPulse),
    UL(W(lblQPulseUnit), At(Std_Grid, 6, 3), At(Gal_Right, 1, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "ns")).Needs(Need_QPulse),
    FL(W(lblNumPasses_global), kNo, At(Gal_Right, 2, 0))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Global Passes"), QT_TRANSLATE_NOOP("CutSettingEdit", "Number of times to run all sub-layers, in order\n(requires 'Order by Layer' to be set in optimization settings)")),
    IS(W(sbNumPasses_global), kNo, At(Gal_Right, 2, 1), 1, 5000)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Number of times to run all sub-layers, in order\n(requires 'Order by Layer' to be set in optimization settings)"))
        .Binds("globalRepeat"),
    Of(FieldKind::Push, W(pbEditTiming), kNo, At(Gal_Right, 3, 1, 1, 2))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Show Timings"), QT_TRANSLATE_NOOP("CutSettingEdit", "Show/Hide the galvonometer timing values")),
    CB(W(cbConstantPower), At(Std_PowerPage), kNo, false, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Constant Power Mode"), QT_TRANSLATE_NOOP("CutSettingEdit", "Force the laser power to be constant regardless of current movement speed")),
    CB(W(cbDefaultPower), At(Std_PowerPage2), kNo, true, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Default"), QT_TRANSLATE_NOOP("CutSettingEdit", "Use the default power, set on the control panel")).Binds("defaultPower1"),
    CB(W(cbDefaultPower_L2), At(Std_PowerPage2), kNo, true, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Default"), QT_TRANSLATE_NOOP("CutSettingEdit", "Use the default power, set on the control panel")).Binds("defaultPower2")
        .Needs(Need_TwoLasers),
    CB(W(cbHighPower), At(Std_ModeRow), kNo, false, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "High Power Mode"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enabled = 40w output, disabled = 20w output")),
    FL(W(label_5), At(Std_ModeRow), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Mode")),
    Of(FieldKind::Combo, W(cbCutMode), At(Std_Grid, 8, 1, 1, 2), kNo),
    FL(W(lblAirAssistPower), At(Std_AirPowerRow), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Speed %"), QT_TRANSLATE_NOOP("CutSettingEdit", "Override the air assist power setting for this layer"))
        .Needs(Need_AirPower),
    DS(W(sbAirAssistPower), At(Std_AirPowerRow), kNo, 0, 100, 1, 1, 100)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Override the air assist power setting for this layer")).Needs(Need_AirPower),

    // Line page.
    FL(W(label_23), At(Std_Line, 0, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Number of Passes"), QT_TRANSLATE_NOOP("CutSettingEdit", "Number of times to repeat this cut")),
    IS(W(sbNumPasses), At(Std_Line, 0, 1), kNo, 1, 500)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Number of times to repeat this cut")).Binds("numPasses", Pane_Line),
    FL(W(lblNumPasses), kNo, At(Gal_Line, 3, 0))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Number of Passes"), QT_TRANSLATE_NOOP("CutSettingEdit", "Number of times to repeat this cut")),
    IS(W(sbNumPasses), kNo, At(Gal_Line, 3, 1), 1, 5000)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Number of times to repeat this cut")).Binds("numPasses", Pane_Line),
    FL(W(lblZOffset), At(Std_Line, 4, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Z Offset (mm)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the Z into the material (or out of it) at the start of cutting - useful for deep cutting, or defocusing"))
        .Needs(Need_ZAxis),
    DS(W(sbZOffset), At(Std_Line, 4, 1), kNo, -100, 100, 1, 2)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the Z into the material (or out of it) at the start of cutting.\nUseful for deep cutting, or defocusing"))
        .Binds("zOffset", Pane_Line, FieldUnit::Distance).Needs(Need_ZAxis),
    CL(W(lblZOffsetDir), At(Std_Line, 4, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(none)")).Needs(Need_ZAxis),
    FL(W(lblZPassStep), At(Std_Line, 6, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Z step per pass")).Needs(Need_ZAxis),
    DS(W(sbZPassStep), At(Std_Line, 6, 1), kNo, -10, 10, 0.5)
        .Binds("zPerPass", Pane_Line, FieldUnit::Distance).Needs(Need_ZAxis),
    CL(W(lblZStepDir), At(Std_Line, 6, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(none)")).Needs(Need_ZAxis),
    FL(W(lblKerf), At(Std_Line, 7, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Kerf offset (mm)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset cutting of closed shapes to account for beam thickness")),
    DS(W(sbKerf), At(Std_Line, 7, 1), kNo, -5, 5, 0.025, 3)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset cutting of closed shapes to account for beam thickness"))
        .Binds("kerf", Pane_All, FieldUnit::Distance),
    CL(W(lblKerfDir), At(Std_Line, 7, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(off)")),
    HR(W(line_Perf), At(Std_Line, 8, 0, 1, 3), kNo),
    CB(W(cbPerforationMode), At(Std_Line, 9, 0, 2, 1), At(Gal_Line, 5, 0, 2, 1), false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Perforation Mode"), QT_TRANSLATE_NOOP("CutSettingEdit", "When enabled, creates a dashed cut line")),
    DS(W(sbPerfCut), At(Std_Line, 9, 1), At(Gal_Line, 5, 1), 0.01, 1000, 0.1, 2, 1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line")),
    UL(W(lblPerfCut), At(Std_Line, 9, 2), At(Gal_Line, 5, 2))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Cut"), QT_TRANSLATE_NOOP("CutSettingEdit", "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line")),
    DS(W(sbPerfSkip), At(Std_Line, 10, 1), At(Gal_Line, 6, 1), 0.01, 1000, 0.1, 2, 1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line")),
    UL(W(lblPerfSkip), At(Std_Line, 10, 2), At(Gal_Line, 6, 2))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Skip"), QT_TRANSLATE_NOOP("CutSettingEdit", "When Perforation Mode is enabled, the laser will alternate between cutting and not cutting\nfor the lengths specified by Cut and Skip, creating a dashed line")),
    CB(W(cbWobble), kNo, At(Gal_Line, 8, 0, 2, 1), false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Wobble"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable wobble for this cut")).Binds("wobbleEnable", Pane_Cut)
        .Enables(Group_Wobble),
    DS(W(sbWobbleStep), kNo, At(Gal_Line, 8, 1), 0.002, 10, 0.001, 4, 0.05)
        .Binds("wobbleStep", Pane_Cut).EnabledBy(Group_Wobble),
    UL(W(lblWobbleStep), kNo, At(Gal_Line, 8, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Step")),
    DS(W(sbWobbleSize), kNo, At(Gal_Line, 9, 1), 0.01, 10, 0.01, 4, 0.1)
        .Binds("wobbleSize", Pane_Cut).EnabledBy(Group_Wobble),
    UL(W(lblWobbleSize), kNo, At(Gal_Line, 9, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Size")),
    FL(W(lblKerf), kNo, At(Gal_Line, 10, 0))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Kerf offset (mm)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset cutting of closed shapes to account for beam thickness")),
    DS(W(sbKerf), kNo, At(Gal_Line, 10, 1), -5, 5, 0.025, 3)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset cutting of closed shapes to account for beam thickness"))
        .Binds("kerf", Pane_All, FieldUnit::Distance),
    UL(W(lblKerfDir), kNo, At(Gal_Line, 10, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(off)")),

    // Line page, advanced tab.
    FL(W(label_startPause), At(Std_LineAdv, 0, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Start pause time (ms)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Dwell time at the start of a cut")).Needs(Need_Pauses),
    DS(W(sbStartPause), At(Std_LineAdv, 0, 1), kNo, 0, 10000, 50)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Dwell time at the start of a cut")).Binds("startDelay").Needs(Need_Pauses),
    CB(W(cbCutThroughStart), At(Std_LineAdv, 0, 2), kNo, false, false, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Cut Through"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable 'Cut Through' mode for start pause - pause at a set power when starting/ending a cut to help cut thicker materials"))
        .Binds("enableCutThroughStart").Needs(Need_CutThrough),
    FL(W(label_endPause), At(Std_LineAdv, 1, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "End pause time (ms)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Dwell time at the end of a cut")).Needs(Need_Pauses),
    DS(W(sbEndPause), At(Std_LineAdv, 1, 1), kNo, 0, 10000, 50)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Dwell time at the end of a cut")).Binds("endDelay").Needs(Need_Pauses),
    CB(W(cbCutThroughEnd), At(Std_LineAdv, 1, 2), kNo, false, false, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Cut Through"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable 'Cut Through' mode for end pause - pause at a set power when starting/ending a cut to help cut thicker materials"))
        .Binds("enableCutThroughEnd").Needs(Need_CutThrough),
    FL(W(label_throughPower), At(Std_LineAdv, 3, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Power (%)")).Needs(Need_CutThrough),
    DS(W(sbThroughPower), At(Std_LineAdv, 3, 1), kNo, 0, 100, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Power to apply for dwell times in Cut Through mode")).Binds("throughPower")
        .Needs(Need_CutThrough),
    HR("line_3", nullptr, At(Std_LineAdv, 4, 0, 1, 3), kNo),
    FL(W(lblOvercut), At(Std_LineAdv, 5, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Overcut (mm)"), QT_TRANSLATE_NOOP("CutSettingEdit", "When cutting closed shapes, continue cutting past the end by this amount on the final pass")),
    DS(W(sbOvercut), At(Std_LineAdv, 5, 1), kNo, 0, 50, 0.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "When cutting closed shapes, continue cutting past the end by this amount on the final pass"))
        .Binds("overcut", Pane_Line, FieldUnit::Distance),
    CB(W(cbOverrideFrequency), At(Std_LineAdv, 6, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Override PWM Frequency"))
        .Enables(Group_Frequency).Needs(Need_Frequency),
    DS(W(sbFrequency), At(Std_LineAdv, 6, 1), kNo, 0.1, 100, 1, 3, 20).EnabledBy(Group_Frequency)
        .Needs(Need_Frequency),
    UL(W(lblFrequency), At(Std_LineAdv, 6, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "kHz")).Needs(Need_Frequency),
    CB(W(cbEnablePPI), At(Std_LineAdv, 7, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Enable PPI")).Needs(Need_PPI),
    IS(W(sbPPI), At(Std_LineAdv, 7, 1), kNo, 0, 50000, 10, 200).Needs(Need_PPI),
    UL(W(lblPPI), At(Std_LineAdv, 7, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "PPI")).Needs(Need_PPI),
    HR("line_4", nullptr, At(Std_LineAdv, 10, 0, 1, 3), kNo),
    CB(W(cbLeadIn), At(Std_LineAdv, 11, 0), kNo, false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Add Lead-In"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable an entry line / arc at the beginning of a cut"))
        .Binds("leadIn"),
    DS(W(sbLeadAngle), At(Std_LineAdv, 11, 1), kNo, -90, 90, 5, 2, 30)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "The angle for the entry / exit line, or arc, relative to the cut.\nPositive numbers are outside the shape, negative numbers are inside."))
        .Binds("leadAngle"),
    UL(W(lblLeadAngle), At(Std_LineAdv, 11, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Angle")),
    CB(W(cbLeadOut), At(Std_LineAdv, 12, 0), kNo, false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Add Lead-Out"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable an exit line / arc at the end of a cut")).Binds("leadOut"),
    DS(W(sbLeadLength), At(Std_LineAdv, 12, 1), kNo, 0, 50, 0.5, 2, 7.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "The length of the entry or exit lines."))
        .Binds("leadLength", Pane_All, FieldUnit::Distance),
    UL(W(lblLeadLength), At(Std_LineAdv, 12, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Length")),
    FL(W(lblLeadStyle), At(Std_LineAdv, 13, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Lead In/Out style")),
    RB(W(rbLeadLine), At(Std_LineAdv, 13, 1), kNo, false, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Line"), QT_TRANSLATE_NOOP("CutSettingEdit", "Create a simple line to use as the entry / exit line")),
    RB(W(rbLeadArc), At(Std_LineAdv, 13, 2), kNo, false, false)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Arc"), QT_TRANSLATE_NOOP("CutSettingEdit", "Use an arc as the entry / exit line, which produces a smoother path.")),
    HR("line_5", nullptr, At(Std_LineAdv, 14, 0, 1, 3), kNo),
    CB(W(cbDotMode), At(Std_LineAdv, 15, 0, 2, 1), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Dot Mode")).Needs(Need_DotMode),
    DS(W(sbDotTime), At(Std_LineAdv, 15, 1), kNo, 1, 5000, 1, 1).Needs(Need_DotMode),
    UL(W(lblDotTime), At(Std_LineAdv, 15, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Time (ms)")).Needs(Need_DotMode),
    DS(W(sbDotSpacing), At(Std_LineAdv, 16, 1), kNo, 0.01, 1000, 0.05, 2, 0.1).Needs(Need_DotMode),
    UL(W(lblDotSpacing), At(Std_LineAdv, 16, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing")).Needs(Need_DotMode),
    FL(W(lblUOffset), At(Std_LineAdv, 17, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "U Offset"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the U axis for this layer")).Needs(Need_UAxis),
    DS(W(sbUOffset), At(Std_LineAdv, 17, 1), kNo, -500, 500, 1, 2)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the U axis for this layer"))
        .Binds("uOffset", Pane_Line, FieldUnit::Distance).StoreOnly().Needs(Need_UAxis),

    // Fill page.
    CL(W(lblScanVecPattern), At(Std_Fill, 0, 0, 8, 1), At(Gal_Fill, 0, 0, 8, 3)),
    CB(W(cbBiDirectional), At(Std_Fill, 0, 1, 1, 2), At(Gal_Fill, 0, 3, 1, 2), true, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Bi-directional fill"), QT_TRANSLATE_NOOP("CutSettingEdit", "Scan in both directions")).Binds("bidir", Pane_NotImage)
        .Follows(Rule_HideSimple | Rule_ScanFillOnly),
    CB(W(cbCrossHatch), At(Std_Fill, 0, 3), At(Gal_Fill, 0, 5), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Cross-Hatch"), QT_TRANSLATE_NOOP("CutSettingEdit", "Scan a cross-hatch pattern (horizontal then vertical) - best with a large interval value"))
        .Binds("crossHatch").Follows(Rule_HideSimple | Rule_ScanFillOnly),
    CB(W(cbOverscan), At(Std_Fill, 1, 1), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Overscanning"), QT_TRANSLATE_NOOP("CutSettingEdit", "Inserts extra moves past the end of scanned vectors to prevent edge burning on GCode based motion controllers"))
        .Binds("overscan", Pane_NotImage).Follows(Rule_ScanFillOnly).Needs(Need_Overscan),
    DS(W(sbOverscan), At(Std_Fill, 1, 2), kNo, 0, 50, 0.5, 1, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Distance to overscan, as a percentage of speed"))
        .Binds("overscanPercent", Pane_NotImage).Follows(Rule_ScanFillOnly).Needs(Need_Overscan),
    UL(W(lblOverscanSuffix), At(Std_Fill, 1, 3), kNo).Follows(Rule_ScanFillOnly)
        .Needs(Need_Overscan),
    FL(W(lblLineInterval), At(Std_Fill, 2, 1), At(Gal_Fill, 1, 3))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Line Interval (mm)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing between sucessive lines emitted by the laser")),
    DS(W(sbInterval), At(Std_Fill, 2, 2), kNo, 0.01, 100, 0.01, 3, 0.1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing between sucessive lines emitted by the laser"))
        .Binds("interval", Pane_NotImage, FieldUnit::Interval).StoreOnly(),
    // The galvo intervals stop above zero: a zero interval has no lines per inch.
    DS(W(sbInterval), kNo, At(Gal_Fill, 1, 4), 0.001, 100, 0.01, 4, 0.1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing between sucessive lines emitted by the laser"))
        .Binds("interval", Pane_NotImage, FieldUnit::Interval).StoreOnly(),
    FL(W(label_9), At(Std_Fill, 3, 1), At(Gal_Fill, 2, 3)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Lines per Inch")),
    DS(W(sbLinesPerInch), At(Std_Fill, 3, 2), kNo, 1, 2540, 1, 2),
    DS(W(sbLinesPerInch), kNo, At(Gal_Fill, 2, 4), 1, 2540, 1, 3),
    FL(W(lblScanAngle), At(Std_Fill, 4, 1), At(Gal_Fill, 3, 3))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "<html><head/><body><p>Scan Angle (deg)</p></body></html>"), QT_TRANSLATE_NOOP("CutSettingEdit", "Angle to scan (0 = horizontal, 90 = vertical)"))
        .Follows(Rule_HideSimple | Rule_ScanFillOnly),
    IS(W(sbAngle), At(Std_Fill, 4, 2), At(Gal_Fill, 3, 4), -180, 180, 5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Angle to scan (0 = horizontal, 90 = vertical)"))
        .Binds("angle", Pane_NotImage).StoreOnly().Follows(Rule_HideSimple | Rule_ScanFillOnly),
    FL(W(label), At(Std_Fill, 5, 1), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Number of Passes")),
    IS(W(sbNumPasses_Scan), At(Std_Fill, 5, 2), kNo, 1, 50).Binds("numPasses", Pane_Fill),
    FL(W(lblNumPasses_Scan), kNo, At(Gal_Fill, 4, 3)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Number of Passes")),
    IS(W(sbNumPasses_Scan), kNo, At(Gal_Fill, 4, 4), 1, 5000).Binds("numPasses", Pane_Fill),
    FL(W(lblAnglePerPass), kNo, At(Gal_Fill, 5, 3))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "<html><head/><body><p>Angle Increment</p></body></html>"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to change the scan angle with each pass"))
        .Follows(Rule_ScanFillOnly),
    DS(W(sbAnglePerPass), kNo, At(Gal_Fill, 5, 4), -180, 180, 5, 1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to change the scan angle with each pass"))
        .Binds("anglePerPass", Pane_Scan).Follows(Rule_ScanFillOnly),
    FL(W(lblZOffset_Scan), At(Std_Fill, 6, 1), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "ZOffset (mm)")).Needs(Need_ZAxis),
    DS(W(sbZOffset_Scan), At(Std_Fill, 6, 2), kNo, -100, 100)
        .Binds("zOffset", Pane_Fill, FieldUnit::Distance).Needs(Need_ZAxis),
    CL(W(lblScanZOffsetDir), At(Std_Fill, 6, 3), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(none)")).Needs(Need_ZAxis),
    FL(W(lblZPassStep_Scan), At(Std_Fill, 9, 1), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Z-step per pass")).Needs(Need_ZAxis),
    DS(W(sbZPassStep_Scan), At(Std_Fill, 9, 2), kNo, -10, 10, 0.5)
        .Binds("zPerPass", Pane_Fill, FieldUnit::Distance).Needs(Need_ZAxis),
    CL(W(lblScanZStepDir), At(Std_Fill, 9, 3), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(none)")).Needs(Need_ZAxis),
    HR(W(line), At(Std_Fill, 11, 0, 1, 4), At(Gal_Fill, 9, 0, 1, 6)).Follows(Rule_HideSimple),
    CB(W(cbAutoRotate), kNo, At(Gal_Fill, 12, 0, 1, 3), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Auto-Rotate"), QT_TRANSLATE_NOOP("CutSettingEdit", "Apply the 'Angle Increment' value to the cut setting, so additional runs will be offset.\nUseful when doing continuous runs for deep engraving."))
        .Binds("autoRotate", Pane_Scan).StoreOnly(),
    CB(W(cbFloodFill), kNo, At(Gal_Fill, 12, 3, 1, 2), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Flood Fill"), QT_TRANSLATE_NOOP("CutSettingEdit", "Useful when scanning at lower speeds - avoids long traversals over empty space"))
        .Binds("floodFill", Pane_NotImage).StoreOnly().Follows(Rule_HideSimple | Rule_ScanFillOnly),
    Of(FieldKind::Plain, W(label_3), kNo, At(Gal_Fill, 13, 0)),
    CB(W(cbWobble_Scan), kNo, At(Gal_Fill, 13, 1), false, true, 24).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Wobble"))
        .Binds("wobbleEnable", Pane_Fill).Enables(Group_Wobble),
    RB(W(rbMergeAll), At(Std_Fill, 14, 1, 1, 2), At(Gal_Fill, 13, 3, 1, 2), true, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Fill all shapes at once"), QT_TRANSLATE_NOOP("CutSettingEdit", "The best choice when scanning shapes at higher speeds, unless they are very far apart"))
        .Follows(Rule_HideSimple | Rule_ScanFillOnly),
    DS(W(sbWobbleStep_Scan), kNo, At(Gal_Fill, 14, 1), 0.002, 10, 0.001, 4, 0.05)
        .Binds("wobbleStep", Pane_Fill).EnabledBy(Group_Wobble),
    UL(W(lblWobbleStep_Scan), kNo, At(Gal_Fill, 14, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Step")),
    RB(W(rbMergeGroups), At(Std_Fill, 15, 1, 1, 2), At(Gal_Fill, 14, 3, 1, 2), false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Fill groups together"), QT_TRANSLATE_NOOP("CutSettingEdit", "Fill all shapes in root-level groups at once, independent of other groups"))
        .Follows(Rule_HideSimple | Rule_ScanFillOnly),
    DS(W(sbWobbleSize_Scan), kNo, At(Gal_Fill, 15, 1), 0, 100, 0.01, 4, 0.1)
        .Binds("wobbleSize", Pane_Fill).EnabledBy(Group_Wobble),
    UL(W(lblWobbleSize_Scan), kNo, At(Gal_Fill, 15, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Size")),
    RB(W(rbIndependent), At(Std_Fill, 16, 1, 1, 2), At(Gal_Fill, 15, 3, 1, 2), false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Fill shapes individually"), QT_TRANSLATE_NOOP("CutSettingEdit", "Good for scanning shapes that are spread out from each other, or running at lower speeds"))
        .Follows(Rule_HideSimple | Rule_ScanFillOnly),
    HR(W(lineRamp), kNo, At(Gal_Fill, 16, 0, 1, 6)),
    CB(W(cbEnableDotWidthAdjust_Scan), kNo, At(Gal_Fill, 17, 0, 1, 2), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Enable dot-width adjust"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable this, and enter an amount to reduce the emitted width of lasered dots, to compensate for beam size.\nUse a value lower than the interval."))
        .Binds("useDotCorrection", Pane_NotImage),
    FL(W(lblRampLength), At(Std_FillAdv, 2, 0), At(Gal_Fill, 17, 3))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Length"), QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Length for ramped sides, used for stamps"))
        .Follows(Rule_ScanFillOnly),
    DS(W(sbRampLength), At(Std_FillAdv, 2, 1), At(Gal_Fill, 17, 4), 0, 10, 0.25, 2)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Length for ramped sides, used for stamps")).Follows(Rule_ScanFillOnly),
    FL(W(lblDotWidth_Scan), kNo, At(Gal_Fill, 18, 0))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Dot Width:"), QT_TRANSLATE_NOOP("CutSettingEdit", "How much to reduce the length of emitted dots.\nUse a value lower than the interval.")),
    DS(W(sbDotWidth_Scan), kNo, At(Gal_Fill, 18, 1), 0, 1, 0.0015, 3, 0.05)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "How much to reduce the length of emitted dots.\nUse a value lower than the interval."))
        .Binds("dotWidth", Pane_NotImage),
    CB(W(cbRampOuter), At(Std_FillAdv, 3, 0, 1, 2), At(Gal_Fill, 18, 3, 1, 2), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Outer Edge"), QT_TRANSLATE_NOOP("CutSettingEdit", "Also ramp the outer line (Disable this for stamp making)")),
    HR(W(lineCutAfter), kNo, At(Gal_Fill, 19, 0, 1, 6)),
    HR("line_6", nullptr, At(Std_FillAdv, 4, 0, 1, 3), kNo),
    CB(W(cbEnablePPI_Scan), At(Std_FillAdv, 5, 0), kNo, false, true, 24).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Enable PPI"))
        .Needs(Need_PPI),
    IS(W(sbPPI_Scan), At(Std_FillAdv, 5, 1), kNo, 0, 50000, 10, 200).Needs(Need_PPI),
    UL(W(lblPPI_Scan), At(Std_FillAdv, 5, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "PPI")).Needs(Need_PPI),
    CB(W(cbOverrideFrequency_Scan), At(Std_FillAdv, 6, 0), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Override PWM Frequency"))
        .Enables(Group_FrequencyScan).Needs(Need_Frequency),
    DS(W(sbFrequency_Scan), At(Std_FillAdv, 6, 1), kNo, 0.1, 100, 1, 3, 20)
        .EnabledBy(Group_FrequencyScan).Needs(Need_Frequency),
    UL(W(lblFrequency_Scan), At(Std_FillAdv, 6, 2), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "kHz")).Needs(Need_Frequency),
    FL(W(lblUOffset_Scan), At(Std_FillAdv, 7, 0), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "U Offset"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the U axis for this layer")).Needs(Need_UAxis),
    DS(W(sbUOffset_Scan), At(Std_FillAdv, 7, 1), kNo, -500, 500, 1, 2)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the U axis for this layer"))
        .Binds("uOffset", Pane_Fill, FieldUnit::Distance).StoreOnly().Needs(Need_UAxis),
    CB(W(cbFloodFill), At(Std_FillAdv, 8, 0), kNo, false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Flood Fill"), QT_TRANSLATE_NOOP("CutSettingEdit", "Useful when scanning at lower speeds - avoids long traversals over empty space"))
        .Binds("floodFill", Pane_NotImage).StoreOnly().Follows(Rule_HideSimple | Rule_ScanFillOnly),

    // Image page.
    CL(W(lblScanImgPattern), At(Std_Image, 0, 0, 6, 1), At(Gal_Image, 0, 0, 8, 1)),
    CB(W(cbImgBiDir), At(Std_Image, 0, 1, 1, 2), At(Gal_Image, 0, 1, 1, 2), true, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Bi-directional scanning"), QT_TRANSLATE_NOOP("CutSettingEdit", "Scan in both directions")).Binds("bidir", Pane_Image),
    CB(W(cbNegative), At(Std_Image, 0, 3), At(Gal_Image, 0, 3), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Negative Image"), QT_TRANSLATE_NOOP("CutSettingEdit", "Invert or negate the image. Useful for engraving acrylic, mirrors, or dark surfaces"))
        .Binds("negative"),
    CB(W(cbOverscan_Image), At(Std_Image, 1, 1), kNo, false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Overscanning"), QT_TRANSLATE_NOOP("CutSettingEdit", "Inserts extra moves past the end of scanned vectors to prevent edge burning on GCode based motion controllers"))
        .Binds("overscan", Pane_Image).Needs(Need_Overscan),
    DS(W(sbOverscan_Image), At(Std_Image, 1, 2), kNo, 0, 50, 0.5, 1, 2.5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Distance to overscan, as a percentage of speed"))
        .Binds("overscanPercent", Pane_Image).Needs(Need_Overscan),
    UL(W(lblOverscanSuffix_Image), At(Std_Image, 1, 3), kNo).Needs(Need_Overscan),
    FL(W(lblImgInterval), At(Std_Image, 2, 1), At(Gal_Image, 1, 1))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Line Interval (mm)"), QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing between sucessive lines emitted by the laser")),
    DS(W(sbImgInterval), At(Std_Image, 2, 2), kNo, 0.01, 10, 0.025, 3, 0.1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing between sucessive lines emitted by the laser"))
        .Binds("interval", Pane_Image, FieldUnit::Interval).StoreOnly(),
    DS(W(sbImgInterval), kNo, At(Gal_Image, 1, 2), 0.001, 10, 0.01, 3, 0.1)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Spacing between sucessive lines emitted by the laser"))
        .Binds("interval", Pane_Image, FieldUnit::Interval).StoreOnly(),
    IS(W(sbImgDPI), At(Std_DpiRow), kNo, 1, 2540, 25, 254)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "How many horizontal dots to cut per inch")).Binds("dpi").StoreOnly(),
    IS(W(sbImgDPI), kNo, At(Gal_DpiRow), 1, 254000, 25, 254)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "How many horizontal dots to cut per inch")).Binds("dpi").StoreOnly(),
    UL(W(label_21), At(Std_DpiRow), At(Gal_DpiRow)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "DPI")),
    FL(W(lblScanAngle_Img), At(Std_Image, 4, 1), At(Gal_Image, 3, 1))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "<html><head/><body><p>Scan Angle (deg)</p></body></html>")).Follows(Rule_HideSimple),
    IS(W(sbImgAngle), At(Std_Image, 4, 2), At(Gal_Image, 3, 2), -180, 180, 5)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Angle to scan (0 = horizontal, 90 = vertical)"))
        .Binds("angle", Pane_Image).StoreOnly().Follows(Rule_HideSimple),
    FL(W(lblZOffset_Img), At(Std_Image, 5, 1), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "ZOffset (mm)")).Needs(Need_ZAxis),
    DS(W(sbZOffset_Img), At(Std_Image, 5, 2), kNo, -100, 100)
        .Binds("zOffset", Pane_Image, FieldUnit::Distance).Needs(Need_ZAxis),
    CL(W(lblImgZOffsetDir), At(Std_Image, 5, 3), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "(none)")).Needs(Need_ZAxis),
    CB(W(cbDotSizeCorrection_Img), At(Std_Image, 6, 1), kNo, false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Dot width correction"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable dot size adjustment when scanning images"))
        .Binds("useDotCorrection", Pane_Image).Enables(Group_DotSize),
    DS(W(sbDotSize_Img), At(Std_Image, 6, 2), kNo, 0, 0.2, 0.01, 3)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Estimated size of your laser spot (do not go larger than your interval value)"))
        .Binds("dotWidth", Pane_Image).EnabledBy(Group_DotSize),
    CB(W(cbOverrideFrequency_Img), At(Std_Image, 8, 1), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Override PWM Frequency"))
        .Enables(Group_FrequencyImage).Needs(Need_Frequency),
    DS(W(sbFrequency_Img), At(Std_Image, 8, 2), kNo, 0.1, 100, 1, 3, 20)
        .EnabledBy(Group_FrequencyImage).Needs(Need_Frequency),
    UL(W(lblFrequency_Img), At(Std_Image, 8, 3), kNo).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "kHz")).Needs(Need_Frequency),
    FL(W(lblUOffset_Img), At(Std_URow), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "U Offset"), QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the U axis for this layer")).Needs(Need_UAxis),
    DS(W(sbUOffset_Img), At(Std_URow), kNo, -500, 500, 1, 2)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Amount to offset the U axis for this layer"))
        .Binds("uOffset", Pane_Image, FieldUnit::Distance).StoreOnly().Needs(Need_UAxis),
    FL(W(label_22), At(Std_Image, 9, 1), At(Gal_Image, 5, 1)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Image Mode")),
    Of(FieldKind::Combo, W(cbImgMode), At(Std_Image, 9, 2), At(Gal_Image, 5, 2))
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Threshold is a dumb black & white mode, dithered is better for shaded images"))
        .Binds("ditherMode").StoreOnly(),
    CB(W(cbPassThrough), At(Std_Image, 9, 3), At(Gal_Image, 5, 3), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Pass-Through"), QT_TRANSLATE_NOOP("CutSettingEdit", "Do not resample the image internally - DPI / interval will be directly tied to the size of the image"))
        .Binds("passThrough"),
    CB(W(cbEnableCleanUpPass), kNo, At(Gal_Image, 6, 1, 1, 2), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Enable cleanup pass")).Binds("cleanupPass"),
    FL(W(lblHalftoneCells), kNo, At(Gal_Halftone, 0, 0))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Cells per inch"), QT_TRANSLATE_NOOP("CutSettingEdit", "Number of halftone shading dots to compute per inch")),
    DS(W(sbHalftoneCells), kNo, At(Gal_Halftone, 0, 1), 10, 500, 5, 1, 50)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Number of halftone shading dots to compute per inch"))
        .Binds("cellsPerInch", Pane_Image).StoreOnly(),
    FL(W(lblHalftoneAngle), kNo, At(Gal_Halftone, 1, 0))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Halftone angle"), QT_TRANSLATE_NOOP("CutSettingEdit", "Angle of halftone shading pattern")),
    DS(W(sbHalftoneAngle), kNo, At(Gal_Halftone, 1, 1), -90, 90, 5, 1, 0)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Angle of halftone shading pattern"))
        .Binds("halftoneAngle", Pane_Image).StoreOnly(),
    FL(W(lblMinDotDelay), kNo, At(Gal_DotMode, 0, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Min Delay")),
    DS(W(sbMinDotDelay), kNo, At(Gal_DotMode, 0, 1), 0, 200, 0.5, 1)
        .Binds("startDelay", Pane_Image),
    FL(W(lblMaxDotDelay), kNo, At(Gal_DotMode, 1, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Max Delay")),
    DS(W(sbMaxDotDelay), kNo, At(Gal_DotMode, 1, 1), 0, 200, 0.5, 1).Binds("endDelay", Pane_Image),
    FL(W(lblHalftoneCells), At(Std_Image, 10, 1), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Cells per inch"), QT_TRANSLATE_NOOP("CutSettingEdit", "Number of halftone shading dots to compute per inch")),
    DS(W(sbHalftoneCells), At(Std_Image, 10, 2), kNo, 10, 200, 5, 1, 50)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Number of halftone shading dots to compute per inch"))
        .Binds("cellsPerInch", Pane_Image).StoreOnly(),
    RB(W(rbMergeAll_Image), At(Std_Image, 11, 0), At(Gal_Image, 8, 0), true, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Fill all shapes at once"), QT_TRANSLATE_NOOP("CutSettingEdit", "The best choice when scanning shapes at higher speeds, unless they are very far apart")),
    FL(W(lblHalftoneAngle), At(Std_Image, 11, 1), kNo)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Halftone angle"), QT_TRANSLATE_NOOP("CutSettingEdit", "Angle of halftone shading pattern")),
    DS(W(sbHalftoneAngle), At(Std_Image, 11, 2), kNo, -90, 90, 5, 1, 0)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Angle of halftone shading pattern"))
        .Binds("halftoneAngle", Pane_Image).StoreOnly(),
    RB(W(rbMergeGroups_Image), At(Std_Image, 12, 0), At(Gal_Image, 9, 0), false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Fill groups together"), QT_TRANSLATE_NOOP("CutSettingEdit", "Fill all shapes in root-level groups at once, independent of other groups")),
    FL(W(label_8), At(Std_Image, 12, 1), At(Gal_Image, 9, 1)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Number of Passes")),
    IS(W(sbNumPasses_Image), At(Std_Image, 12, 2), kNo, 1, 50).Binds("numPasses", Pane_Image),
    IS(W(sbNumPasses_Image), kNo, At(Gal_Image, 9, 2), 1, 5000).Binds("numPasses", Pane_Image),
    RB(W(rbIndependent_Image), At(Std_Image, 13, 0), At(Gal_Image, 10, 0), false, true, 20)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Fill shapes individually"), QT_TRANSLATE_NOOP("CutSettingEdit", "Good for scanning shapes that are spread out from each other, or running at lower speeds")),
    FL(W(lblRampLength_Image), At(Std_Image, 13, 1), At(Gal_Image, 10, 1))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Length"), QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Length for ramped sides, used for stamps"))
        .Follows(Rule_HideSimple),
    DS(W(sbRampLength_Image), At(Std_Image, 13, 2), At(Gal_Image, 10, 2), 0, 10, 0.25, 2)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Ramp Length for ramped sides, used for stamps")).Follows(Rule_HideSimple),
    CB(W(cbEnableDotWidthAdjust_Image), kNo, At(Gal_Image, 11, 0), false, true, 24)
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Enable dot-width adjust"), QT_TRANSLATE_NOOP("CutSettingEdit", "Enable this, and enter an amount to reduce the emitted width of lasered dots, to compensate for beam size.\nUse a value lower than the interval."))
        .Binds("useDotCorrection", Pane_Image),
    FL(W(lblDotWidth_Image), kNo, At(Gal_Image, 11, 1))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Dot Width"), QT_TRANSLATE_NOOP("CutSettingEdit", "How much to reduce the length of emitted dots.\nUse a value lower than the interval.")),
    DS(W(sbDotWidth_Image), kNo, At(Gal_Image, 11, 2), 0, 1, 0.005, 3, 0.05)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "How much to reduce the length of emitted dots.\nUse a value lower than the interval."))
        .Binds("dotWidth", Pane_Image),

    // Galvo timing page: the jump values at the left, the laser delays at the right.
    CB(W(cbOverrideTiming), kNo, At(Gal_TimingTop))
        .Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Override Default Timings"), QT_TRANSLATE_NOOP("CutSettingEdit", "If unchecked the timing values in Device Settings will be used."))
        .Binds("OverrideGalvoTimings").StoreOnly(),
    IS(W(sbJumpSpeed), kNo, At(Gal_TimingAdv, 0, 1), 10, 20000, 100)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Travel speed when jumping between marking points")),
    FL(W(lblJumpSpeed), kNo, At(Gal_TimingAdv, 0, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Jump Speed")),
    UL(W(lblJumpSpeed_Unit), kNo, At(Gal_TimingAdv, 0, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "mm/s")),
    IS(W(sbMinJumpDelay), kNo, At(Gal_TimingAdv, 1, 1), 0, 10000, 10)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Minimum time to let the mirror settle before marking")),
    FL(W(lblMinJumpDelay), kNo, At(Gal_TimingAdv, 1, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Min Jump Delay")),
    UL(W(lblMinJumpDelay_Unit), kNo, At(Gal_TimingAdv, 1, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "us")),
    IS(W(sbMaxJumpDelay), kNo, At(Gal_TimingAdv, 2, 1), 0, 200000, 10)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Maximum time to let the mirror settle before marking")),
    FL(W(lblMaxJumpDelay), kNo, At(Gal_TimingAdv, 2, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Max Jump Delay")),
    UL(W(lblMaxJumpDelay_Unit), kNo, At(Gal_TimingAdv, 2, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "us")),
    DS(W(sbJumpDistLimit), kNo, At(Gal_TimingAdv, 3, 1), 0, 1000, 5, 2, 200)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "For jumps longer than this limit, always use the max jump delay")),
    FL(W(lblJumpDistLimit), kNo, At(Gal_TimingAdv, 3, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Jump Distance Limit")),
    UL(W(lblJumpDistLimit_Unit), kNo, At(Gal_TimingAdv, 3, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "mm")),
    IS(W(sbLaserOnTC), kNo, At(Gal_TimingBasic, 0, 1), -20000, 20000)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Delay before turing on the laser once a mark move has started. Value can also be negative.")),
    FL(W(lblLaserOnTC), kNo, At(Gal_TimingBasic, 0, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Laser On TC")),
    UL(W(lblLaserOnTC_Unit), kNo, At(Gal_TimingBasic, 0, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "us")),
    IS(W(sbLaserOffTC), kNo, At(Gal_TimingBasic, 1, 1), 0, 30000)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Delay before turning off the laser after a mark move. Cannot be negative.")),
    FL(W(lblLaserOffTC), kNo, At(Gal_TimingBasic, 1, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Laser Off TC")),
    UL(W(lblLaserOffTC_Unit), kNo, At(Gal_TimingBasic, 1, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "us")),
    IS(W(sbEndTC), kNo, At(Gal_TimingBasic, 2, 1), 0, 30000)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Delay at the end of a series of marking moves")),
    FL(W(lblEndTC), kNo, At(Gal_TimingBasic, 2, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "End TC")),
    UL(W(lblEndTC_Unit), kNo, At(Gal_TimingBasic, 2, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "us")),
    IS(W(sbPolyTC), kNo, At(Gal_TimingBasic, 3, 1), 0, 30000)
        .Says(nullptr, QT_TRANSLATE_NOOP("CutSettingEdit", "Delay between each line marking move ")),
    FL(W(lblPolyTC), kNo, At(Gal_TimingBasic, 3, 0)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "Polygon TC")),
    UL(W(lblPolyTC_Unit), kNo, At(Gal_TimingBasic, 3, 2)).Says(QT_TRANSLATE_NOOP("CutSettingEdit", "us")),
};
// clang-format on

#undef W

// Turns one row into one widget, using the kind, the name and the numbers or flags that belong to
// that kind. Texts, tips, places and bindings are not looked at: BuildFields does the placing and
// RetranslateFields the wording. The parent is handed to the new widget, which makes Qt delete the
// widget along with it, so the caller has nothing to free.
QWidget *Make(const FormFieldRow &r, QWidget *parent)
{
    // There is no default case, so a compiler that checks switches over enums can warn when a new
    // FieldKind has no branch here.
    switch (r.kind) {
    case FieldKind::Label: return FieldLabel(parent, r.name);
    case FieldKind::Unit: return UnitLabel(parent, r.name);
    case FieldKind::Centred: return CentredLabel(parent, r.name);
    // A bare label without the styling of the three label helpers above. label_3 is the one row of
    // this kind; it has no text and takes up the first cell beside cbWobble_Scan on the galvo fill
    // page.
    case FieldKind::Plain: {
        auto *l = new QLabel(parent);
        // Qt finds widgets by this name in findChild, in connectSlotsByName and in style sheets,
        // so it should equal the member's name. Latin-1 is enough because the names are C++
        // identifiers.
        l->setObjectName(QString::fromLatin1(r.name));
        return l;
    }
    // Range, step and decimals all come from the row. Keep the order in step with DS: the last two
    // arguments are both numbers, and exchanging them would turn 2 decimals with a start of 20
    // into 20 decimals with a start of 2.
    case FieldKind::DSpin: return DSpin(parent, r.name, r.min, r.max, r.step, r.decimals, r.value);
    case FieldKind::Spin:
        // The casts lose nothing, because IS took whole numbers in the first place: the 1, 254000,
        // 25, 254 of the galvo sbImgDPI come back unchanged. A Spin row built from fractional
        // numbers would be cut towards zero here.
        return Spin(parent, r.name, int(r.min), int(r.max), int(r.step), int(r.value));
    // Reads the three fields that CB fills. For rows of other kinds they are left at their
    // defaults and have no effect.
    case FieldKind::Check: return Check(parent, r.name, r.checked, r.rightToLeft, r.minHeight);
    case FieldKind::Radio: return Radio(parent, r.name, r.checked, r.rightToLeft, r.minHeight);
    // Made empty: the table holds no entries for combo boxes, so cbCutMode and cbImgMode have to
    // be filled by the code that owns the form.
    case FieldKind::Combo: {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(r.name));
        return c;
    }
    // pbEditTiming is the one push button in the table. It gets its caption the same way as the
    // check boxes, because RetranslateFields works on QAbstractButton, the base class they share.
    case FieldKind::Push: {
        auto *b = new QPushButton(parent);
        b->setObjectName(QString::fromLatin1(r.name));
        return b;
    }
    // Takes no numbers from the row; how far the line reaches is settled by the spans when
    // BuildFields adds it to the grid.
    case FieldKind::Line: return HLine(parent, r.name);
    }
    // Reached just for a kind without a case above. BuildFields passes the result straight to the
    // slot and the layout, so a new kind needs its branch here before a row uses it.
    return nullptr;
}

} // namespace

// Gives other code access to the table, which is itself private to this file through the unnamed
// namespace. The rows are constant and live as long as the program, so the pointer may be kept. A
// row's index is also its identity: BuildFields records finished rows by index, so the order must
// stay the same while a form exists.
const FormFieldRow *FormFieldRows(int &count)
{
    // Counted from the array itself, so rows can be added or removed without a number to update.
    // The cast is there because the callers loop with an int.
    count = int(std::size(kRows));
    return kRows;
}

} // namespace editorform

// Tells the form which layout and which parent widget receive the rows of one box. Call it before
// BuildFields; rows of a box that is not registered yet are passed over and can be built by a
// later call. Registering a box again replaces its entry, which affects the rows still to be built
// and leaves existing widgets where they are.
void CutSettingEditFormCommon::AddBox(int box, QLayout *layout, QWidget *parent)
{
    // Both ends matter. Box_None marks a missing place and can hold no widgets, and an index of
    // kBoxes or more would write past the two arrays. The check is compiled out of release builds,
    // so callers must pass a valid box by themselves.
    Q_ASSERT(box > editorform::Box_None && box < kBoxes);
    // The layout doubles as the sign that the box is registered: BuildFields skips a box whose
    // entry here is null.
    boxLayout[box] = layout;
    // Kept apart from the layout so that a widget gets its parent at the moment it is created. A
    // small row layout nested in a grid can name the page it lies on, which also decides the group
    // of radio buttons a button belongs to.
    boxParent[box] = parent;
}

// Creates the widgets of this form, stores them in their members and places them. It may be called
// several times, for instance after more boxes have been added: finished rows are remembered and
// are not made again. In the standard form sbSpeed lands in Std_Grid at row 2, column 1 over two
// columns, while lblSpeed_Unit has no standard place and is not created. The new widgets have no
// translated texts or tips until RetranslateFields has run.
void CutSettingEditFormCommon::BuildFields()
{
    // The arrays are sized by kBoxes and indexed by the values of the box enum. Adding boxes
    // beyond that size stops the build here, instead of reading outside the arrays below.
    static_assert(editorform::Box_Count <= kBoxes, "room for every box");
    int count = 0;
    const editorform::FormFieldRow *rows = editorform::FormFieldRows(count);
    // resize keeps the flags of an earlier call and adds false for new entries. Clearing the
    // vector instead would make a second call create every widget again, leaving the first ones in
    // the layout with no member pointing at them.
    built.resize(size_t(count), false);
    // Picks the place within a row: Of stores the standard place at index 0 and the galvo place at
    // index 1, so the values of form have to follow that numbering.
    const int f = int(form);
    // Table order has two visible effects: it is the order of widgets in layouts that are not
    // grids, and by default Qt moves the keyboard focus in the order in which widgets were
    // created. Moving a row can therefore change the Tab key's path even when its grid cell stays
    // the same.
    for (int i = 0; i < count; ++i) {
        const editorform::FormFieldRow &r = rows[i];
        const editorform::FieldPlace &at = r.at[f];
        // The order of the tests matters: Box_None must be ruled out before at.box is used as an
        // index. sbFrequency has two rows, and in the standard form the Gal_Right one stops at
        // Box_None while the Std_LineAdv one goes on, so the member is set once. A row stopped by
        // a missing layout is not marked as built and gets another chance on the next call.
        if (built[size_t(i)] || at.box == editorform::Box_None || !boxLayout[at.box])
            continue;
        // Set just for rows that passed the test above, so the flag means that a widget exists,
        // not merely that the row was looked at.
        built[size_t(i)] = true;
        // Uses the parent registered with the same box as the layout, so that both agree on the
        // page the widget belongs to.
        QWidget *w = editorform::Make(r, boxParent[at.box]);
        // The slot stores the widget in the form's member, through which other code reaches it.
        // Rows without a slot, such as line_3, are still placed below; their parent is what keeps
        // track of them.
        if (r.slot)
            r.slot(*this, w);
        // The cast gives null for a layout that is not a grid. Such a layout takes its widgets one
        // after another, so in a row box the spin box sbImgDPI comes before its label "DPI"
        // because its row stands earlier in the table. A row or column number given for such a box
        // has no effect.
        if (auto *g = qobject_cast<QGridLayout *>(boxLayout[at.box]))
            g->addWidget(w, at.row, at.col, at.rowSpan, at.colSpan);
        else
            boxLayout[at.box]->addWidget(w);
    }
}

// Sets the texts and tips of the form in the current language. It changes existing widgets and
// creates none, so it can run again whenever the language changes. Call it after BuildFields has
// made all rows placed in this form, because it works on the stored widgets directly.
void CutSettingEditFormCommon::RetranslateFields()
{
    int count = 0;
    const editorform::FormFieldRow *rows = editorform::FormFieldRows(count);
    for (int i = 0; i < count; ++i) {
        const editorform::FormFieldRow &r = rows[i];
        // Rows for the other form must be skipped because two rows can share one member. lblSpeed
        // has "Speed (mm/sec)" for the standard form and, further down, "Speed" for the galvo
        // form; without the test the later row would win in both. Separators without a slot have
        // nothing to translate and no pointer to fetch.
        if (!r.slot || r.at[int(form)].box == editorform::Box_None)
            continue;
        // Called with no widget, the slot hands back the one BuildFields stored. The same function
        // thus serves for writing and for reading, and the table needs one entry per member.
        QWidget *w = r.slot(*this, nullptr);
        // A row without text leaves the widget's wording alone. That holds for spin boxes, whose
        // rows pass nullptr and a tip, and for lblOverscanSuffix, whose text is set by other code
        // and would be lost if an empty one were written here.
        if (r.text) {
            // The context has to equal the one in the QT_TRANSLATE_NOOP marks of the table. Those
            // marks just make the strings known to the translation tools; the lookup happens here,
            // at run time. With another context, or no translation loaded, the English source text
            // comes back.
            const QString text = QCoreApplication::translate("CutSettingEdit", r.text);
            // Labels and buttons share no setText in a common base class, hence the two casts.
            // Check boxes, radio buttons and push buttons all take the second one. A text on a
            // spin or combo box row would match neither and be dropped. The captions with HTML
            // tags, such as lblScanAngle, work because a QLabel detects rich text by default.
            if (auto *l = qobject_cast<QLabel *>(w))
                l->setText(text);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                b->setText(text);
        }
        // Independent of the text above: a field often has a tip but no caption, and its label
        // repeats the tip so that it appears over both. A row without a tip leaves the one the
        // widget has.
        if (r.tip)
            w->setToolTip(QCoreApplication::translate("CutSettingEdit", r.tip));
    }
}
