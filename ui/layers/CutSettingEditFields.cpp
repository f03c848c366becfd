// The field table of the layer editor forms: one row per widget, with its place in the
// standard form and in the galvo form. A widget whose range or place order differs between
// the forms has a row for each; a row with one place belongs to that form only.
#include "ui/layers/CutSettingEditFields_p.h"

#include "ui/layers/EditorFormBuild_p.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

namespace editorform {

namespace {

using F = CutSettingEditFormCommon;

constexpr FieldPlace At(FieldBox box, int row = 0, int col = 0, int rowSpan = 1, int colSpan = 1)
{
    return {box, static_cast<signed char>(row), static_cast<signed char>(col),
            static_cast<signed char>(rowSpan), static_cast<signed char>(colSpan)};
}

constexpr FieldPlace kNo{};

#define W(member) #member, &SlotOf<&F::member>

constexpr FormFieldRow Of(FieldKind k, const char *n, FieldSlot s, FieldPlace std, FieldPlace galvo)
{
    FormFieldRow r{k, n, s, {std, galvo}};
    return r;
}
constexpr FormFieldRow FL(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Label, n, s, a, b); }
constexpr FormFieldRow UL(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Unit, n, s, a, b); }
constexpr FormFieldRow CL(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Centred, n, s, a, b); }
constexpr FormFieldRow HR(const char *n, FieldSlot s, FieldPlace a, FieldPlace b) { return Of(FieldKind::Line, n, s, a, b); }

constexpr FormFieldRow DS(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, double min, double max,
                          double step = 1, int decimals = 2, double value = 0)
{
    FormFieldRow r = Of(FieldKind::DSpin, n, s, a, b);
    r.min = min;
    r.max = max;
    r.step = step;
    r.decimals = decimals;
    r.value = value;
    return r;
}

constexpr FormFieldRow IS(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, int min, int max,
                          int step = 1, int value = 0)
{
    FormFieldRow r = DS(n, s, a, b, min, max, step, 0, value);
    r.kind = FieldKind::Spin;
    return r;
}

constexpr FormFieldRow CB(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, bool checked = false,
                          bool rightToLeft = true, int minHeight = 0)
{
    FormFieldRow r = Of(FieldKind::Check, n, s, a, b);
    r.checked = checked;
    r.rightToLeft = rightToLeft;
    r.minHeight = minHeight;
    return r;
}

constexpr FormFieldRow RB(const char *n, FieldSlot s, FieldPlace a, FieldPlace b, bool checked = false,
                          bool rightToLeft = true, int minHeight = 0)
{
    FormFieldRow r = CB(n, s, a, b, checked, rightToLeft, minHeight);
    r.kind = FieldKind::Radio;
    return r;
}

// clang-format off
const FormFieldRow kRows[] = {
    // Speed and power.
    CB(W(rbLaser1), At(Std_Grid, 1, 1), kNo, true, false),
    CB(W(rbLaser2), At(Std_Grid, 1, 2), kNo, false, false),
    FL(W(lblSpeed), At(Std_Grid, 2, 0), At(Gal_Left, 0, 0)),
    DS(W(sbSpeed), At(Std_Grid, 2, 1, 1, 2), At(Gal_Left, 0, 1), 0, 2000, 5, 1),
    CB(W(cbDefaultSpeed), At(Std_Grid, 2, 3), kNo, true, false),
    UL(W(lblSpeed_Unit), kNo, At(Gal_Left, 0, 2)),
    FL(W(lblMaxPower), At(Std_Grid, 3, 0), At(Gal_Left, 1, 0)),
    DS(W(sbMaxPower), At(Std_MaxRow), At(Gal_Left, 1, 1), 0, 100, 2.5),
    UL(W(lblMaxPower_Unit), kNo, At(Gal_Left, 1, 2)),
    DS(W(sbMaxPower_L2), At(Std_MaxRow), kNo, 0, 100, 2.5),
    CB(W(cbAirAssist), At(Std_AirRow), kNo, true, false),
    CB(W(cbAutoAirAssist), At(Std_AirRow), kNo, false, false),
    FL(W(lblMinPower), At(Std_Grid, 4, 0), At(Gal_Left, 2, 0)),
    DS(W(sbMinPower), At(Std_MinRow), At(Gal_Left, 2, 1), 0, 100, 2.5),
    UL(W(lblMinPower_Unit), kNo, At(Gal_Left, 2, 2)),
    FL(W(lblCutMode), kNo, At(Gal_Left, 5, 0)),
    Of(FieldKind::Combo, W(cbCutMode), kNo, At(Gal_Left, 5, 1)),
    DS(W(sbMinPower_L2), At(Std_MinRow), kNo, 0, 100, 2.5),
    CB(W(cbAirAssistPowerOverride), At(Std_Grid, 4, 3), kNo, false, false),
    FL(W(lblPulseFrequency), At(Std_Grid, 5, 0), kNo),
    DS(W(sbPulseFrequency), At(Std_Grid, 5, 1, 1, 2), kNo, 0.1, 4000, 1, 2, 20),
    UL(W(lblPulseFrequency_Unit), At(Std_Grid, 5, 3), kNo),
    FL(W(lblFrequency), kNo, At(Gal_Right, 0, 0)),
    DS(W(sbFrequency), kNo, At(Gal_Right, 0, 1), 0.1, 60, 1, 2, 20),
    UL(W(lblFrequency_Unit), kNo, At(Gal_Right, 0, 2)),
    FL(W(lblQPulseWidth), At(Std_Grid, 6, 0), At(Gal_Right, 1, 0)),
    DS(W(sbQPulseWidth), At(Std_Grid, 6, 1, 1, 2), At(Gal_Right, 1, 1), 1, 10000, 1, 1, 200),
    UL(W(lblQPulseUnit), At(Std_Grid, 6, 3), At(Gal_Right, 1, 2)),
    FL(W(lblNumPasses_global), kNo, At(Gal_Right, 2, 0)),
    IS(W(sbNumPasses_global), kNo, At(Gal_Right, 2, 1), 1, 5000),
    Of(FieldKind::Push, W(pbEditTiming), kNo, At(Gal_Right, 3, 1, 1, 2)),
    CB(W(cbConstantPower), At(Std_PowerPage), kNo, false, false),
    CB(W(cbDefaultPower), At(Std_PowerPage2), kNo, true, false),
    CB(W(cbDefaultPower_L2), At(Std_PowerPage2), kNo, true, false),
    CB(W(cbHighPower), At(Std_ModeRow), kNo, false, false),
    FL(W(label_5), At(Std_ModeRow), kNo),
    Of(FieldKind::Combo, W(cbCutMode), At(Std_Grid, 8, 1, 1, 2), kNo),
    FL(W(lblAirAssistPower), At(Std_AirPowerRow), kNo),
    DS(W(sbAirAssistPower), At(Std_AirPowerRow), kNo, 0, 100, 1, 1, 100),

    // Line page.
    FL(W(label_23), At(Std_Line, 0, 0), kNo),
    IS(W(sbNumPasses), At(Std_Line, 0, 1), kNo, 1, 500),
    FL(W(lblNumPasses), kNo, At(Gal_Line, 3, 0)),
    IS(W(sbNumPasses), kNo, At(Gal_Line, 3, 1), 1, 5000),
    FL(W(lblZOffset), At(Std_Line, 4, 0), kNo),
    DS(W(sbZOffset), At(Std_Line, 4, 1), kNo, -100, 100, 1, 2),
    CL(W(lblZOffsetDir), At(Std_Line, 4, 2), kNo),
    FL(W(lblZPassStep), At(Std_Line, 6, 0), kNo),
    DS(W(sbZPassStep), At(Std_Line, 6, 1), kNo, -10, 10, 0.5),
    CL(W(lblZStepDir), At(Std_Line, 6, 2), kNo),
    FL(W(lblKerf), At(Std_Line, 7, 0), kNo),
    DS(W(sbKerf), At(Std_Line, 7, 1), kNo, -5, 5, 0.025, 3),
    CL(W(lblKerfDir), At(Std_Line, 7, 2), kNo),
    HR(W(line_Perf), At(Std_Line, 8, 0, 1, 3), kNo),
    CB(W(cbPerforationMode), At(Std_Line, 9, 0, 2, 1), At(Gal_Line, 5, 0, 2, 1), false, true, 20),
    DS(W(sbPerfCut), At(Std_Line, 9, 1), At(Gal_Line, 5, 1), 0.01, 1000, 0.1, 2, 1),
    UL(W(lblPerfCut), At(Std_Line, 9, 2), At(Gal_Line, 5, 2)),
    DS(W(sbPerfSkip), At(Std_Line, 10, 1), At(Gal_Line, 6, 1), 0.01, 1000, 0.1, 2, 1),
    UL(W(lblPerfSkip), At(Std_Line, 10, 2), At(Gal_Line, 6, 2)),
    CB(W(cbWobble), kNo, At(Gal_Line, 8, 0, 2, 1), false, true, 20),
    DS(W(sbWobbleStep), kNo, At(Gal_Line, 8, 1), 0.002, 10, 0.001, 4, 0.05),
    UL(W(lblWobbleStep), kNo, At(Gal_Line, 8, 2)),
    DS(W(sbWobbleSize), kNo, At(Gal_Line, 9, 1), 0.01, 10, 0.01, 4, 0.1),
    UL(W(lblWobbleSize), kNo, At(Gal_Line, 9, 2)),
    FL(W(lblKerf), kNo, At(Gal_Line, 10, 0)),
    DS(W(sbKerf), kNo, At(Gal_Line, 10, 1), -5, 5, 0.025, 3),
    UL(W(lblKerfDir), kNo, At(Gal_Line, 10, 2)),

    // Line page, advanced tab.
    FL(W(label_startPause), At(Std_LineAdv, 0, 0), kNo),
    DS(W(sbStartPause), At(Std_LineAdv, 0, 1), kNo, 0, 10000, 50),
    CB(W(cbCutThroughStart), At(Std_LineAdv, 0, 2), kNo, false, false, 20),
    FL(W(label_endPause), At(Std_LineAdv, 1, 0), kNo),
    DS(W(sbEndPause), At(Std_LineAdv, 1, 1), kNo, 0, 10000, 50),
    CB(W(cbCutThroughEnd), At(Std_LineAdv, 1, 2), kNo, false, false, 20),
    FL(W(label_throughPower), At(Std_LineAdv, 3, 0), kNo),
    DS(W(sbThroughPower), At(Std_LineAdv, 3, 1), kNo, 0, 100, 2.5),
    HR("line_3", nullptr, At(Std_LineAdv, 4, 0, 1, 3), kNo),
    FL(W(lblOvercut), At(Std_LineAdv, 5, 0), kNo),
    DS(W(sbOvercut), At(Std_LineAdv, 5, 1), kNo, 0, 50, 0.5),
    CB(W(cbOverrideFrequency), At(Std_LineAdv, 6, 0), kNo),
    DS(W(sbFrequency), At(Std_LineAdv, 6, 1), kNo, 0.1, 100, 1, 3, 20),
    UL(W(lblFrequency), At(Std_LineAdv, 6, 2), kNo),
    CB(W(cbEnablePPI), At(Std_LineAdv, 7, 0), kNo),
    IS(W(sbPPI), At(Std_LineAdv, 7, 1), kNo, 0, 50000, 10, 200),
    UL(W(lblPPI), At(Std_LineAdv, 7, 2), kNo),
    HR("line_4", nullptr, At(Std_LineAdv, 10, 0, 1, 3), kNo),
    CB(W(cbLeadIn), At(Std_LineAdv, 11, 0), kNo, false, true, 20),
    DS(W(sbLeadAngle), At(Std_LineAdv, 11, 1), kNo, -90, 90, 5, 2, 30),
    UL(W(lblLeadAngle), At(Std_LineAdv, 11, 2), kNo),
    CB(W(cbLeadOut), At(Std_LineAdv, 12, 0), kNo, false, true, 20),
    DS(W(sbLeadLength), At(Std_LineAdv, 12, 1), kNo, 0, 50, 0.5, 2, 7.5),
    UL(W(lblLeadLength), At(Std_LineAdv, 12, 2), kNo),
    FL(W(lblLeadStyle), At(Std_LineAdv, 13, 0), kNo),
    RB(W(rbLeadLine), At(Std_LineAdv, 13, 1), kNo, false, false),
    RB(W(rbLeadArc), At(Std_LineAdv, 13, 2), kNo, false, false),
    HR("line_5", nullptr, At(Std_LineAdv, 14, 0, 1, 3), kNo),
    CB(W(cbDotMode), At(Std_LineAdv, 15, 0, 2, 1), kNo),
    DS(W(sbDotTime), At(Std_LineAdv, 15, 1), kNo, 1, 5000, 1, 1),
    UL(W(lblDotTime), At(Std_LineAdv, 15, 2), kNo),
    DS(W(sbDotSpacing), At(Std_LineAdv, 16, 1), kNo, 0.01, 1000, 0.05, 2, 0.1),
    UL(W(lblDotSpacing), At(Std_LineAdv, 16, 2), kNo),
    FL(W(lblUOffset), At(Std_LineAdv, 17, 0), kNo),
    DS(W(sbUOffset), At(Std_LineAdv, 17, 1), kNo, -500, 500, 1, 2),

    // Fill page.
    CL(W(lblScanVecPattern), At(Std_Fill, 0, 0, 8, 1), At(Gal_Fill, 0, 0, 8, 3)),
    CB(W(cbBiDirectional), At(Std_Fill, 0, 1, 1, 2), At(Gal_Fill, 0, 3, 1, 2), true, true, 24),
    CB(W(cbCrossHatch), At(Std_Fill, 0, 3), At(Gal_Fill, 0, 5), false, true, 24),
    CB(W(cbOverscan), At(Std_Fill, 1, 1), kNo),
    DS(W(sbOverscan), At(Std_Fill, 1, 2), kNo, 0, 50, 0.5, 1, 2.5),
    UL(W(lblOverscanSuffix), At(Std_Fill, 1, 3), kNo),
    FL(W(lblLineInterval), At(Std_Fill, 2, 1), At(Gal_Fill, 1, 3)),
    DS(W(sbInterval), At(Std_Fill, 2, 2), kNo, 0.01, 100, 0.01, 3, 0.1),
    // The galvo intervals stop above zero: a zero interval has no lines per inch.
    DS(W(sbInterval), kNo, At(Gal_Fill, 1, 4), 0.001, 100, 0.01, 4, 0.1),
    FL(W(label_9), At(Std_Fill, 3, 1), At(Gal_Fill, 2, 3)),
    DS(W(sbLinesPerInch), At(Std_Fill, 3, 2), kNo, 1, 2540, 1, 2),
    DS(W(sbLinesPerInch), kNo, At(Gal_Fill, 2, 4), 1, 2540, 1, 3),
    FL(W(lblScanAngle), At(Std_Fill, 4, 1), At(Gal_Fill, 3, 3)),
    IS(W(sbAngle), At(Std_Fill, 4, 2), At(Gal_Fill, 3, 4), -180, 180, 5),
    FL(W(label), At(Std_Fill, 5, 1), kNo),
    IS(W(sbNumPasses_Scan), At(Std_Fill, 5, 2), kNo, 1, 50),
    FL(W(lblNumPasses_Scan), kNo, At(Gal_Fill, 4, 3)),
    IS(W(sbNumPasses_Scan), kNo, At(Gal_Fill, 4, 4), 1, 5000),
    FL(W(lblAnglePerPass), kNo, At(Gal_Fill, 5, 3)),
    DS(W(sbAnglePerPass), kNo, At(Gal_Fill, 5, 4), -180, 180, 5, 1),
    FL(W(lblZOffset_Scan), At(Std_Fill, 6, 1), kNo),
    DS(W(sbZOffset_Scan), At(Std_Fill, 6, 2), kNo, -100, 100),
    CL(W(lblScanZOffsetDir), At(Std_Fill, 6, 3), kNo),
    FL(W(lblZPassStep_Scan), At(Std_Fill, 9, 1), kNo),
    DS(W(sbZPassStep_Scan), At(Std_Fill, 9, 2), kNo, -10, 10, 0.5),
    CL(W(lblScanZStepDir), At(Std_Fill, 9, 3), kNo),
    HR(W(line), At(Std_Fill, 11, 0, 1, 4), At(Gal_Fill, 9, 0, 1, 6)),
    CB(W(cbAutoRotate), kNo, At(Gal_Fill, 12, 0, 1, 3), false, true, 24),
    CB(W(cbFloodFill), kNo, At(Gal_Fill, 12, 3, 1, 2), false, true, 24),
    Of(FieldKind::Plain, W(label_3), kNo, At(Gal_Fill, 13, 0)),
    CB(W(cbWobble_Scan), kNo, At(Gal_Fill, 13, 1), false, true, 24),
    RB(W(rbMergeAll), At(Std_Fill, 14, 1, 1, 2), At(Gal_Fill, 13, 3, 1, 2), true, true, 20),
    DS(W(sbWobbleStep_Scan), kNo, At(Gal_Fill, 14, 1), 0.002, 10, 0.001, 4, 0.05),
    UL(W(lblWobbleStep_Scan), kNo, At(Gal_Fill, 14, 2)),
    RB(W(rbMergeGroups), At(Std_Fill, 15, 1, 1, 2), At(Gal_Fill, 14, 3, 1, 2), false, true, 20),
    DS(W(sbWobbleSize_Scan), kNo, At(Gal_Fill, 15, 1), 0, 100, 0.01, 4, 0.1),
    UL(W(lblWobbleSize_Scan), kNo, At(Gal_Fill, 15, 2)),
    RB(W(rbIndependent), At(Std_Fill, 16, 1, 1, 2), At(Gal_Fill, 15, 3, 1, 2), false, true, 20),
    HR(W(lineRamp), kNo, At(Gal_Fill, 16, 0, 1, 6)),
    CB(W(cbEnableDotWidthAdjust_Scan), kNo, At(Gal_Fill, 17, 0, 1, 2), false, true, 24),
    FL(W(lblRampLength), At(Std_FillAdv, 2, 0), At(Gal_Fill, 17, 3)),
    DS(W(sbRampLength), At(Std_FillAdv, 2, 1), At(Gal_Fill, 17, 4), 0, 10, 0.25, 2),
    FL(W(lblDotWidth_Scan), kNo, At(Gal_Fill, 18, 0)),
    DS(W(sbDotWidth_Scan), kNo, At(Gal_Fill, 18, 1), 0, 1, 0.0015, 3, 0.05),
    CB(W(cbRampOuter), At(Std_FillAdv, 3, 0, 1, 2), At(Gal_Fill, 18, 3, 1, 2), false, true, 24),
    HR(W(lineCutAfter), kNo, At(Gal_Fill, 19, 0, 1, 6)),
    HR("line_6", nullptr, At(Std_FillAdv, 4, 0, 1, 3), kNo),
    CB(W(cbEnablePPI_Scan), At(Std_FillAdv, 5, 0), kNo, false, true, 24),
    IS(W(sbPPI_Scan), At(Std_FillAdv, 5, 1), kNo, 0, 50000, 10, 200),
    UL(W(lblPPI_Scan), At(Std_FillAdv, 5, 2), kNo),
    CB(W(cbOverrideFrequency_Scan), At(Std_FillAdv, 6, 0), kNo),
    DS(W(sbFrequency_Scan), At(Std_FillAdv, 6, 1), kNo, 0.1, 100, 1, 3, 20),
    UL(W(lblFrequency_Scan), At(Std_FillAdv, 6, 2), kNo),
    FL(W(lblUOffset_Scan), At(Std_FillAdv, 7, 0), kNo),
    DS(W(sbUOffset_Scan), At(Std_FillAdv, 7, 1), kNo, -500, 500, 1, 2),
    CB(W(cbFloodFill), At(Std_FillAdv, 8, 0), kNo, false, true, 24),

    // Image page.
    CL(W(lblScanImgPattern), At(Std_Image, 0, 0, 6, 1), At(Gal_Image, 0, 0, 8, 1)),
    CB(W(cbImgBiDir), At(Std_Image, 0, 1, 1, 2), At(Gal_Image, 0, 1, 1, 2), true, true, 24),
    CB(W(cbNegative), At(Std_Image, 0, 3), At(Gal_Image, 0, 3), false, true, 24),
    CB(W(cbOverscan_Image), At(Std_Image, 1, 1), kNo, false, true, 24),
    DS(W(sbOverscan_Image), At(Std_Image, 1, 2), kNo, 0, 50, 0.5, 1, 2.5),
    UL(W(lblOverscanSuffix_Image), At(Std_Image, 1, 3), kNo),
    FL(W(lblImgInterval), At(Std_Image, 2, 1), At(Gal_Image, 1, 1)),
    DS(W(sbImgInterval), At(Std_Image, 2, 2), kNo, 0.01, 10, 0.025, 3, 0.1),
    DS(W(sbImgInterval), kNo, At(Gal_Image, 1, 2), 0.001, 10, 0.01, 3, 0.1),
    IS(W(sbImgDPI), At(Std_DpiRow), kNo, 1, 2540, 25, 254),
    IS(W(sbImgDPI), kNo, At(Gal_DpiRow), 1, 254000, 25, 254),
    UL(W(label_21), At(Std_DpiRow), At(Gal_DpiRow)),
    FL(W(lblScanAngle_Img), At(Std_Image, 4, 1), At(Gal_Image, 3, 1)),
    IS(W(sbImgAngle), At(Std_Image, 4, 2), At(Gal_Image, 3, 2), -180, 180, 5),
    FL(W(lblZOffset_Img), At(Std_Image, 5, 1), kNo),
    DS(W(sbZOffset_Img), At(Std_Image, 5, 2), kNo, -100, 100),
    CL(W(lblImgZOffsetDir), At(Std_Image, 5, 3), kNo),
    CB(W(cbDotSizeCorrection_Img), At(Std_Image, 6, 1), kNo, false, true, 24),
    DS(W(sbDotSize_Img), At(Std_Image, 6, 2), kNo, 0, 0.2, 0.01, 3),
    CB(W(cbOverrideFrequency_Img), At(Std_Image, 8, 1), kNo),
    DS(W(sbFrequency_Img), At(Std_Image, 8, 2), kNo, 0.1, 100, 1, 3, 20),
    UL(W(lblFrequency_Img), At(Std_Image, 8, 3), kNo),
    FL(W(lblUOffset_Img), At(Std_URow), kNo),
    DS(W(sbUOffset_Img), At(Std_URow), kNo, -500, 500, 1, 2),
    FL(W(label_22), At(Std_Image, 9, 1), At(Gal_Image, 5, 1)),
    Of(FieldKind::Combo, W(cbImgMode), At(Std_Image, 9, 2), At(Gal_Image, 5, 2)),
    CB(W(cbPassThrough), At(Std_Image, 9, 3), At(Gal_Image, 5, 3), false, true, 24),
    CB(W(cbEnableCleanUpPass), kNo, At(Gal_Image, 6, 1, 1, 2), false, true, 24),
    FL(W(lblHalftoneCells), kNo, At(Gal_Halftone, 0, 0)),
    DS(W(sbHalftoneCells), kNo, At(Gal_Halftone, 0, 1), 10, 500, 5, 1, 50),
    FL(W(lblHalftoneAngle), kNo, At(Gal_Halftone, 1, 0)),
    DS(W(sbHalftoneAngle), kNo, At(Gal_Halftone, 1, 1), -90, 90, 5, 1, 0),
    FL(W(lblMinDotDelay), kNo, At(Gal_DotMode, 0, 0)),
    DS(W(sbMinDotDelay), kNo, At(Gal_DotMode, 0, 1), 0, 200, 0.5, 1),
    FL(W(lblMaxDotDelay), kNo, At(Gal_DotMode, 1, 0)),
    DS(W(sbMaxDotDelay), kNo, At(Gal_DotMode, 1, 1), 0, 200, 0.5, 1),
    FL(W(lblHalftoneCells), At(Std_Image, 10, 1), kNo),
    DS(W(sbHalftoneCells), At(Std_Image, 10, 2), kNo, 10, 200, 5, 1, 50),
    RB(W(rbMergeAll_Image), At(Std_Image, 11, 0), At(Gal_Image, 8, 0), true, true, 20),
    FL(W(lblHalftoneAngle), At(Std_Image, 11, 1), kNo),
    DS(W(sbHalftoneAngle), At(Std_Image, 11, 2), kNo, -90, 90, 5, 1, 0),
    RB(W(rbMergeGroups_Image), At(Std_Image, 12, 0), At(Gal_Image, 9, 0), false, true, 20),
    FL(W(label_8), At(Std_Image, 12, 1), At(Gal_Image, 9, 1)),
    IS(W(sbNumPasses_Image), At(Std_Image, 12, 2), kNo, 1, 50),
    IS(W(sbNumPasses_Image), kNo, At(Gal_Image, 9, 2), 1, 5000),
    RB(W(rbIndependent_Image), At(Std_Image, 13, 0), At(Gal_Image, 10, 0), false, true, 20),
    FL(W(lblRampLength_Image), At(Std_Image, 13, 1), At(Gal_Image, 10, 1)),
    DS(W(sbRampLength_Image), At(Std_Image, 13, 2), At(Gal_Image, 10, 2), 0, 10, 0.25, 2),
    CB(W(cbEnableDotWidthAdjust_Image), kNo, At(Gal_Image, 11, 0), false, true, 24),
    FL(W(lblDotWidth_Image), kNo, At(Gal_Image, 11, 1)),
    DS(W(sbDotWidth_Image), kNo, At(Gal_Image, 11, 2), 0, 1, 0.005, 3, 0.05),

    // Galvo timing page: the jump values at the left, the laser delays at the right.
    CB(W(cbOverrideTiming), kNo, At(Gal_TimingTop)),
    IS(W(sbJumpSpeed), kNo, At(Gal_TimingAdv, 0, 1), 10, 20000, 100),
    FL(W(lblJumpSpeed), kNo, At(Gal_TimingAdv, 0, 0)),
    UL(W(lblJumpSpeed_Unit), kNo, At(Gal_TimingAdv, 0, 2)),
    IS(W(sbMinJumpDelay), kNo, At(Gal_TimingAdv, 1, 1), 0, 10000, 10),
    FL(W(lblMinJumpDelay), kNo, At(Gal_TimingAdv, 1, 0)),
    UL(W(lblMinJumpDelay_Unit), kNo, At(Gal_TimingAdv, 1, 2)),
    IS(W(sbMaxJumpDelay), kNo, At(Gal_TimingAdv, 2, 1), 0, 200000, 10),
    FL(W(lblMaxJumpDelay), kNo, At(Gal_TimingAdv, 2, 0)),
    UL(W(lblMaxJumpDelay_Unit), kNo, At(Gal_TimingAdv, 2, 2)),
    DS(W(sbJumpDistLimit), kNo, At(Gal_TimingAdv, 3, 1), 0, 1000, 5, 2, 200),
    FL(W(lblJumpDistLimit), kNo, At(Gal_TimingAdv, 3, 0)),
    UL(W(lblJumpDistLimit_Unit), kNo, At(Gal_TimingAdv, 3, 2)),
    IS(W(sbLaserOnTC), kNo, At(Gal_TimingBasic, 0, 1), -20000, 20000),
    FL(W(lblLaserOnTC), kNo, At(Gal_TimingBasic, 0, 0)),
    UL(W(lblLaserOnTC_Unit), kNo, At(Gal_TimingBasic, 0, 2)),
    IS(W(sbLaserOffTC), kNo, At(Gal_TimingBasic, 1, 1), 0, 30000),
    FL(W(lblLaserOffTC), kNo, At(Gal_TimingBasic, 1, 0)),
    UL(W(lblLaserOffTC_Unit), kNo, At(Gal_TimingBasic, 1, 2)),
    IS(W(sbEndTC), kNo, At(Gal_TimingBasic, 2, 1), 0, 30000),
    FL(W(lblEndTC), kNo, At(Gal_TimingBasic, 2, 0)),
    UL(W(lblEndTC_Unit), kNo, At(Gal_TimingBasic, 2, 2)),
    IS(W(sbPolyTC), kNo, At(Gal_TimingBasic, 3, 1), 0, 30000),
    FL(W(lblPolyTC), kNo, At(Gal_TimingBasic, 3, 0)),
    UL(W(lblPolyTC_Unit), kNo, At(Gal_TimingBasic, 3, 2)),
};
// clang-format on

#undef W

QWidget *Make(const FormFieldRow &r, QWidget *parent)
{
    switch (r.kind) {
    case FieldKind::Label: return FieldLabel(parent, r.name);
    case FieldKind::Unit: return UnitLabel(parent, r.name);
    case FieldKind::Centred: return CentredLabel(parent, r.name);
    case FieldKind::Plain: {
        auto *l = new QLabel(parent);
        l->setObjectName(QString::fromLatin1(r.name));
        return l;
    }
    case FieldKind::DSpin: return DSpin(parent, r.name, r.min, r.max, r.step, r.decimals, r.value);
    case FieldKind::Spin:
        return Spin(parent, r.name, int(r.min), int(r.max), int(r.step), int(r.value));
    case FieldKind::Check: return Check(parent, r.name, r.checked, r.rightToLeft, r.minHeight);
    case FieldKind::Radio: return Radio(parent, r.name, r.checked, r.rightToLeft, r.minHeight);
    case FieldKind::Combo: {
        auto *c = new QComboBox(parent);
        c->setObjectName(QString::fromLatin1(r.name));
        return c;
    }
    case FieldKind::Push: {
        auto *b = new QPushButton(parent);
        b->setObjectName(QString::fromLatin1(r.name));
        return b;
    }
    case FieldKind::Line: return HLine(parent, r.name);
    }
    return nullptr;
}

} // namespace

const FormFieldRow *FormFieldRows(int &count)
{
    count = int(std::size(kRows));
    return kRows;
}

} // namespace editorform

void CutSettingEditFormCommon::AddBox(int box, QLayout *layout, QWidget *parent)
{
    Q_ASSERT(box > editorform::Box_None && box < kBoxes);
    boxLayout[box] = layout;
    boxParent[box] = parent;
}

void CutSettingEditFormCommon::BuildFields()
{
    static_assert(editorform::Box_Count <= kBoxes, "room for every box");
    int count = 0;
    const editorform::FormFieldRow *rows = editorform::FormFieldRows(count);
    built.resize(size_t(count), false);
    const int f = int(form);
    for (int i = 0; i < count; ++i) {
        const editorform::FormFieldRow &r = rows[i];
        const editorform::FieldPlace &at = r.at[f];
        if (built[size_t(i)] || at.box == editorform::Box_None || !boxLayout[at.box])
            continue;
        built[size_t(i)] = true;
        QWidget *w = editorform::Make(r, boxParent[at.box]);
        if (r.slot)
            r.slot(*this, w);
        if (auto *g = qobject_cast<QGridLayout *>(boxLayout[at.box]))
            g->addWidget(w, at.row, at.col, at.rowSpan, at.colSpan);
        else
            boxLayout[at.box]->addWidget(w);
    }
}
