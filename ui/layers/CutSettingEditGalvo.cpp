/*
 * Moves layer settings between the working copy and the galvo form, and keeps dependent controls
 * in step. LoadFromSetting fills the widgets from the current sub-layer with the loading flag
 * raised, so handlers that test it do not store a half-filled form; StoreControls carries the
 * values back. The timing boxes follow their own path, because they show either the sub-layer's
 * timings or the device profile's defaults, depending on the override box. UpdateTypePane picks
 * the page from the type. The clean-up step closes a load, as it may add a sub-layer and rebuild
 * the tabs.
 */
#include "ui/layers/CutSettingEditGalvo.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/document/LayerInfo.h"
#include "core/prefs/Prefs.h"
#include "ui/layers/CutSettingEditFields_p.h"
#include "ui/layers/CutSettingEditGalvoForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <cmath>

namespace {

// Plain and offset fill share one page. UpdateTypePane relies on this to choose page 1, and
// LoadFromSetting to decide whether the fill's scan pattern needs refreshing.
bool IsFillType(int t) { return t == CutType_Scan || t == CutType_Offset; }

constexpr int kTimingPage = 3;

} // namespace

CutSettingEditGalvo::CutSettingEditGalvo(QWidget *parent)
    : CutSettingEditBase(parent),
      ui(std::make_unique<Ui_CutSettingEditGalvo>())
{
    ui->setupUi(this);
    // The widgets must exist before the form is handed over here, so setupUi comes first.
    InitCommon(ui.get(),
               {QStringLiteral("swTypePane"), QStringLiteral("sbSpeed"), QStringLiteral("sbMaxPower"),
                QStringLiteral("sbMinPower"), QStringLiteral("cbCutMode"), QStringLiteral("sbFrequency"),
                QStringLiteral("sbQPulseWidth"), QStringLiteral("pbEditTiming"), QStringLiteral("tabCuts"),
                QStringLiteral("btnAddSubLayer"), QStringLiteral("btnCloneSubLayer"),
                QStringLiteral("btnRemoveSubLayer"), QStringLiteral("lblSubLayerName"),
                QStringLiteral("txtSubLayerName"), QStringLiteral("cbSubOutput")},
               {QStringLiteral(":/res/icons/type_cut.png"), QStringLiteral(":/res/icons/type_fill.png"),
                QStringLiteral(":/res/icons/type_offset_fill.png"),
                QStringLiteral(":/res/icons/type_image.png")});
    // The form creates twelve entries, 0 to 11, so this drops the last one and the mode numbers 0
    // to 10 used elsewhere stay valid.
    ui->cbImgMode->removeItem(11);
    // The form is built with the image page in front; start on the line page until a load picks
    // one by type.
    ui->swTypePane->setCurrentIndex(0);
}

// Defaulted here because the form's type is complete in this file. The header only
// forward-declares it, and unique_ptr needs the full type to delete it.
CutSettingEditGalvo::~CutSettingEditGalvo() = default;

void CutSettingEditGalvo::LoadFromSetting()
{
    // A reload requested by a handler while the widgets are being filled ends here instead of
    // starting a second load inside the first.
    if (loading)
        return;
    Ui_CutSettingEditGalvo &u = *ui;
    bool linked = false;
    // The values shown come from the sub-layer returned here, while the primary sub-layer's type
    // decides whether the layer as a whole counts as an image.
    const SubLayer &s = BeginLoad(linked);
    const SubLayer &p = working.Primary();
    const bool image = p.type == CutType_Image;
    // An image layer offers no change of type. StoreControls matches this: given the image type,
    // it does not read the mode box.
    for (QWidget *w : {static_cast<QWidget *>(u.lblCutMode), static_cast<QWidget *>(u.cbCutMode),
                       static_cast<QWidget *>(u.lblNumPasses_global), static_cast<QWidget *>(u.sbNumPasses_global)})
        w->setVisible(!image);

    // Stays raised until just before the final call. Without it, on_cbOverrideTiming_stateChanged
    // and similar handlers could store widgets that are only partly filled.
    loading = true;
    const Prefs *prefs = Prefs::Singleton();
    const bool simple = prefs && prefs->SimpleMode;
    Protocol *dev = device;
    DeviceProfile *profile = Profile();
    const QString dl = DistanceUnitLabel;

    LoadLayerColour();
    u.lblSpeed_Unit->setText(SpeedUnitLabel);
    ConfigureSpeedSpinBox(u.sbSpeed, 0.1f, 15000.0f, 5.0f, 1);
    if (DisplayUnitIndex != 4 && DisplayUnitIndex != 5) {
        u.lblLineInterval->setText(QCoreApplication::translate("CutSettingEditGalvo", "Line Interval (%1)").arg(dl));
        u.lblImgInterval->setText(QCoreApplication::translate("CutSettingEditGalvo", "Line Interval (%1)").arg(dl));
        ConfigureDistanceSpinBox(u.sbInterval, 0.001f, 100.0f, 0.01f, 4);
        ConfigureDistanceSpinBox(u.sbImgInterval, 0.001f, 100.0f, 0.01f, 4);
    }
    u.sbLinesPerInch->setDecimals(3);
    // The upper limit mirrors the smallest interval allowed above: 25.4 mm to the inch divided by
    // 0.001 gives about 25400 lines.
    u.sbLinesPerInch->setRange(1.0, double(25.4f / 0.001f));
    u.sbLinesPerInch->setSingleStep(20);

    if (dev && dev->SupportsFrequency()) {
        float lo = 20.0f, hi = 80.0f;
        if (profile) {
            profile->GetFloat("Laser_MinFreq", lo);
            profile->GetFloat("Laser_MaxFreq", hi);
        }
        // The range goes in before the value, because a spin box clamps a new value to the limits
        // it has at that moment. 20 to 80 applies when there is no profile.
        u.sbFrequency->setRange(lo, hi);
        LoadFrequencyBox(u.sbFrequency, s.frequency, true);
    } else {
        ShowRowsNeeding(editorform::Need_Frequency, false);
    }
    if (!dev || dev->PowerAdjustable()) {
        u.sbMinPower->setEnabled(true);
        u.sbMaxPower->setEnabled(true);
    } else {
        u.sbMaxPower->setEnabled(false);
        u.lblMaxPower->setEnabled(false);
        u.lblMaxPower_Unit->setEnabled(false);
    }
    if (dev && dev->SupportsPulseWidth()) {
        const bool fine = dev->HasFinePulseWidth();
        // Decimals are set before minimum and value, since the box rounds both to its current
        // precision: with 0 decimals, a minimum of 0.05 would turn into 0.
        u.sbQPulseWidth->setDecimals(fine ? 2 : 0);
        u.sbQPulseWidth->setMinimum(fine ? 0.05 : 1.0);
        u.sbQPulseWidth->setValue(s.QPulseWidth);
    } else {
        ShowRowsNeeding(editorform::Need_QPulse, false);
    }
    {
        // The signal is held back so that nothing connected to the box takes the load for a click.
        QSignalBlocker block(u.cbOverrideTiming);
        u.cbOverrideTiming->setChecked(s.OverrideGalvoTimings);
    }
    // Reads the override box to choose its source, so it has to follow the lines that set it.
    UpdateTimingFields(false);
    u.lblKerf->setText(QCoreApplication::translate("CutSettingEditGalvo", "Kerf offset (%1)").arg(dl));
    ConfigureDistanceSpinBox(u.sbKerf, -5.0f, 5.0f, 0.025f, 3);
    LoadBoundFields(s);
    // Takes the value from the box, not from the setting, so the direction text agrees with the
    // number on show even after rounding or clamping.
    UpdateKerfLabel(float(u.sbKerf->value()));
    u.sbSpeed->setEnabled(!s.defaultSpeed);

    ConfigureDistanceSpinBox(u.sbPerfCut, 0.01f, 1000.0f, 0.1f, 2);
    ConfigureDistanceSpinBox(u.sbPerfSkip, 0.01f, 1000.0f, 0.1f, 2);
    u.lblTabSize->setText(QCoreApplication::translate("CutSettingEditGalvo", "Tab Size (%1)").arg(dl));
    ConfigureDistanceSpinBox(u.sbTabSize, 0.1f, 100.0f, 0.1f, 2);
    LoadTabControls();
    u.grp_Tabs->setChecked(s.tabsEnabled);

    u.lblMinPower_Unit->setVisible(LoadModeBox(s));
    if (s.type != CutType_Image)
        u.cbAutoRotate->setChecked(s.autoRotate);
    // An open timing page stays open across a reload, so moving to another sub-layer does not
    // throw the user back to the type page.
    if (u.swTypePane->currentIndex() != kTimingPage)
        UpdateTypePane();
    u.cbOutput->setVisible(!libraryEntryMode);
    u.pbResetToDefault->setVisible(!libraryEntryMode);
    u.pbMakeDefault->setVisible(!libraryEntryMode);
    u.pbMakeDefaultForAll->setVisible(!libraryEntryMode);
    u.cbOutput->setChecked(working.doOutput);

    u.sbAngle->setEnabled(s.type != CutType_Offset);
    u.sbAnglePerPass->setEnabled(s.type != CutType_Offset);
    LoadScanOrder(s);
    if (simple)
        HideSimpleModeRows();
    if (s.isCleanup) {
        for (QWidget *w : {static_cast<QWidget *>(u.line), static_cast<QWidget *>(u.lineRamp),
                           static_cast<QWidget *>(u.lineCutAfter), static_cast<QWidget *>(u.rbIndependent),
                           static_cast<QWidget *>(u.rbMergeGroups), static_cast<QWidget *>(u.rbMergeAll),
                           static_cast<QWidget *>(u.lblRampLength), static_cast<QWidget *>(u.sbRampLength),
                           static_cast<QWidget *>(u.cbRampOuter), static_cast<QWidget *>(u.cbWobble_Scan),
                           static_cast<QWidget *>(u.sbWobbleSize_Scan), static_cast<QWidget *>(u.sbWobbleStep_Scan),
                           static_cast<QWidget *>(u.lblWobbleSize_Scan), static_cast<QWidget *>(u.lblWobbleStep_Scan),
                           static_cast<QWidget *>(u.cbEnableDotWidthAdjust_Scan),
                           static_cast<QWidget *>(u.sbDotWidth_Scan), static_cast<QWidget *>(u.lblDotWidth_Scan)})
            w->hide();
        // These widgets are shared with ordinary fills; for a clean-up sub-layer only their
        // wording changes here.
        u.cbFloodFill->setText(QCoreApplication::translate("CutSettingEditGalvo", "Clean whole image"));
        u.cbFloodFill->setToolTip(QCoreApplication::translate("CutSettingEditGalvo", "When enabled, cleans the entire image instead of just the recent passes"));
        u.lblNumPasses_Scan->setText(QCoreApplication::translate("CutSettingEditGalvo", "Clean after # passes"));
    }
    LoadIntervalAndRamp(s);

    LoadImageFields(s);
    on_cbPassThrough_clicked(working.passThrough);
    if (s.type == CutType_Image) {
        UpdateScanPattern(true, false);
        // Called by hand because a combo box signals only a change of index, and a reload may
        // bring the same mode again. With loading still set, the handler leaves out the clean-up
        // step, which follows at the end.
        on_cbImgMode_currentIndexChanged(working.ditherMode);
    } else if (IsFillType(s.type)) {
        UpdateScanPattern(false, s.type == CutType_Offset);
    }
    EnableGroup(editorform::Group_Wobble, s.wobbleEnable);
    TabsUpdateLimitsFor(working.tabSize);
    UpdateTabsUI();
    // Has to come after the calls above that enable widgets by type or mode, or they could switch
    // linked controls back on.
    if (linked)
        SetLinkedControlsEnabled(false);
    LoadSubLayerOutput();
    u.cbSubOutput->setVisible(!image);
    // Image layers normally have no tab strip. 3D slicing is the exception, since its clean-up
    // pass is a second sub-layer that needs a tab.
    const bool strip = image && working.ditherMode == Dither_3DSlice;
    if (image || p.type == CutType_Tool) {
        for (QWidget *w : {static_cast<QWidget *>(u.btnAddSubLayer), static_cast<QWidget *>(u.btnRemoveSubLayer),
                           static_cast<QWidget *>(u.btnCloneSubLayer), static_cast<QWidget *>(u.txtSubLayerName),
                           static_cast<QWidget *>(u.lblSubLayerName)})
            w->hide();
        u.tabCuts->setVisible(strip);
    } else {
        for (QWidget *w : {static_cast<QWidget *>(u.btnAddSubLayer), static_cast<QWidget *>(u.btnRemoveSubLayer),
                           static_cast<QWidget *>(u.btnCloneSubLayer), static_cast<QWidget *>(u.txtSubLayerName),
                           static_cast<QWidget *>(u.lblSubLayerName), static_cast<QWidget *>(u.tabCuts)})
            w->show();
    }
    loading = false;
    // Runs once the widgets it reads hold their final values. It can append to working.subLayers,
    // so the references s and p must not be used after it.
    on_cbEnableCleanUpPass_clicked();
}

void CutSettingEditGalvo::UpdateTypePane()
{
    Ui_CutSettingEditGalvo &u = *ui;
    // A type that matches none of the branches leaves the current page in front.
    const int type = CurrentSub().type;
    if (type == CutType_Image) {
        u.swTypePane->setCurrentIndex(2);
        UpdateDitherPreview();
    } else if (type == CutType_Cut) {
        u.swTypePane->setCurrentIndex(0);
    } else if (IsFillType(type)) {
        u.swTypePane->setCurrentIndex(1);
        EnableScanFillRows(type == CutType_Scan);
        u.lineCutAfter->setEnabled(false);
    }
    u.pbEditTiming->setText(QCoreApplication::translate("CutSettingEditGalvo", "Show Timings"));
}

void CutSettingEditGalvo::StoreControls(SubLayer &s, int t)
{
    Ui_CutSettingEditGalvo &u = *ui;
    Protocol *dev = device;
    // Comes first so that the lines below have the last word: for an image, the Z and angle steps
    // per pass end at 0 whatever the bound fields stored.
    StoreBoundFields(s, t);
    s.suboutput = u.cbSubOutput->isChecked();
    if (t == CutType_Image) {
        s.zPerPass = 0.0f;
        s.anglePerPass = 0.0f;
    } else {
        // The box index is used directly as the type, so its entries must keep the order of the
        // type values. An index of -1, nothing selected, keeps the present type.
        s.type = u.cbCutMode->currentIndex() >= 0 ? u.cbCutMode->currentIndex() : s.type;
    }
    working.doOutput = u.cbOutput->isChecked();
    // LoadFromSetting fills the frequency and pulse width boxes just for devices that support
    // them. For other devices the sub-layer's own values are kept, not replaced by whatever the
    // boxes hold.
    if (dev && dev->SupportsFrequency())
        s.frequency = RoundHertz(u.sbFrequency->value());
    if (dev && dev->SupportsPulseWidth())
        s.QPulseWidth = float(u.sbQPulseWidth->value());
    // With the override off the boxes show profile defaults, which an ordinary store must not copy
    // over the sub-layer's timings. timingSwitch lifts that rule for the single store made when
    // the override box is toggled.
    if (s.OverrideGalvoTimings || timingSwitch) {
        s.LaserOn_TC = u.sbLaserOnTC->value();
        s.LaserOff_TC = u.sbLaserOffTC->value();
        s.End_TC = u.sbEndTC->value();
        s.Polygon_TC = u.sbPolyTC->value();
        s.JumpSpeed = float(u.sbJumpSpeed->value());
        s.MinJumpDelay = u.sbMinJumpDelay->value();
        s.MaxJumpDelay = u.sbMaxJumpDelay->value();
        s.JumpDistLimit = float(u.sbJumpDistLimit->value());
    }
    StoreRampAndScanOrder(s, t);
    StoreTabsAndPerforation(s);
}

void CutSettingEditGalvo::UpdateTimingFields(bool fromCheckBox)
{
    Ui_CutSettingEditGalvo &u = *ui;
    const bool on = u.cbOverrideTiming->isChecked();
    QWidget *fields[] = {u.sbLaserOnTC, u.sbLaserOffTC, u.sbEndTC, u.sbPolyTC,
                         u.sbJumpSpeed, u.sbMinJumpDelay, u.sbMaxJumpDelay, u.sbJumpDistLimit};
    for (QWidget *w : fields)
        w->setEnabled(on);
    // This runs both inside a load and on its own after a toggle. Restoring the old flag, rather
    // than clearing it, keeps an outer load guarded until it has finished.
    const bool was = loading;
    loading = true;
    if (on) {
        // An index past the end of the list falls back to the primary sub-layer.
        const SubLayer &s = currentSub < int(working.subLayers.size())
                                ? working.subLayers[size_t(currentSub)] : working.Primary();
        u.sbLaserOnTC->setValue(s.LaserOn_TC);
        u.sbLaserOffTC->setValue(s.LaserOff_TC);
        u.sbEndTC->setValue(s.End_TC);
        u.sbPolyTC->setValue(s.Polygon_TC);
        // The speed is stored as a float but shown as a whole number, with the fraction cut off:
        // 1999.9 appears as 1999.
        u.sbJumpSpeed->setValue(int(s.JumpSpeed));
        u.sbMinJumpDelay->setValue(s.MinJumpDelay);
        u.sbMaxJumpDelay->setValue(s.MaxJumpDelay);
        u.sbJumpDistLimit->setValue(s.JumpDistLimit);
    } else if (DeviceProfile *p = device ? Profile() : nullptr) {
        int v = 0;
        float fv = 0.0f;
        // A default is applied only if the profile returns it; otherwise the box keeps what it
        // showed before.
        if (p->GetInt("Default_LaserOn_TC", v)) u.sbLaserOnTC->setValue(v);
        if (p->GetInt("Default_LaserOff_TC", v)) u.sbLaserOffTC->setValue(v);
        if (p->GetInt("Default_End_TC", v)) u.sbEndTC->setValue(v);
        if (p->GetInt("Default_Polygon_TC", v)) u.sbPolyTC->setValue(v);
        if (p->GetInt("Default_MinJumpDelay", v)) u.sbMinJumpDelay->setValue(v);
        if (p->GetInt("Default_MaxJumpDelay", v)) u.sbMaxJumpDelay->setValue(v);
        if (p->GetFloat("Default_JumpSpeed", fv)) u.sbJumpSpeed->setValue(int(fv));
        if (p->GetFloat("Default_MaxJumpDistance", fv)) u.sbJumpDistLimit->setValue(fv);
    }
    loading = was;
    (void)fromCheckBox;
}

void CutSettingEditGalvo::on_cbOverrideTiming_stateChanged(int)
{
    if (loading)
        return;
    // Stored with the switch flag, the sub-layer keeps the values last shown.
    timingSwitch = true;
    // Both flags cover just the next call. If timingSwitch stayed set, later stores would write
    // profile defaults into sub-layers whose override is off.
    subSwitching = true;
    on_buttonBox_accepted();
    subSwitching = false;
    timingSwitch = false;
    // Refills the boxes, so it must follow the store. Say the override is turned on while the
    // laser-on box shows a default of 100: the store puts 100 into the sub-layer and this call
    // reads 100 back, so editing starts from the values on show.
    UpdateTimingFields(true);
}

void CutSettingEditGalvo::on_pbEditTiming_clicked()
{
    if (ui->swTypePane->currentIndex() == kTimingPage) {
        ui->pbEditTiming->setText(QCoreApplication::translate("CutSettingEditGalvo", "Show Timings"));
        // The earlier page is not remembered; it is worked out again from the current type, which
        // also holds if the sub-layer changed while timings were open.
        UpdateTypePane();
    } else {
        ui->pbEditTiming->setText(QCoreApplication::translate("CutSettingEditGalvo", "Hide Timings"));
        ui->swTypePane->setCurrentIndex(kTimingPage);
    }
}

void CutSettingEditGalvo::UpdateKerfLabel(float value)
{
    // Uses the spin box's own handler, so loading and editing produce the same text.
    on_sbKerf_valueChanged(double(value));
}

void CutSettingEditGalvo::on_cbImgMode_currentIndexChanged(int index)
{
    UpdateDitherPreview();
    ui->cbEnableCleanUpPass->setVisible(index == Dither_3DSlice);
    ui->lblRampLength_Image->setEnabled(index == 0);
    ui->sbRampLength_Image->setEnabled(index == 0);
    // On a device that does not use minimum power, modes 9 and 11 still need it, so the mode
    // decides here. For other devices the controls are left alone.
    if (device && !device->UsesMinPower()) {
        ui->lblMinPower->setEnabled(index == 9 || index == 11);
        ui->sbMinPower->setEnabled(index == 9 || index == 11);
    }
    // A load runs the clean-up step itself when it is done, so here it only follows a change made
    // outside a load.
    if (!loading)
        on_cbEnableCleanUpPass_clicked();
}

void CutSettingEditGalvo::UpdateDitherPreview()
{
    Ui_CutSettingEditGalvo &u = *ui;
    const int mode = u.cbImgMode->currentIndex();
    const QPixmap preview = DitherPreview(mode, true);
    // A mode without a picture leaves the previous one in place, while the description below is
    // replaced regardless.
    if (!preview.isNull())
        u.lblDitherPreview->setPixmap(preview);
    u.lblDitherDesc->setText(DitherDescription(mode, true));
    for (QRadioButton *r : {u.rbMergeAll_Image, u.rbMergeGroups_Image, u.rbIndependent_Image})
        r->setEnabled(mode != 9 && mode != 11);
    const bool pass = u.cbPassThrough->isChecked();
    const bool halftone = mode == 7 && !pass;
    for (QWidget *w : {static_cast<QWidget *>(u.lblHalftoneCells), static_cast<QWidget *>(u.sbHalftoneCells),
                       static_cast<QWidget *>(u.lblHalftoneAngle), static_cast<QWidget *>(u.sbHalftoneAngle)})
        w->setEnabled(halftone);
    const bool dots = mode == 11 && !pass;
    // Pass-through turns both flags off. The stack then stays on its last page, with the controls
    // of both pages disabled.
    if (halftone)
        u.swHalftoneOrDot->setCurrentIndex(0);
    else if (dots)
        u.swHalftoneOrDot->setCurrentIndex(1);
    for (QWidget *w : {static_cast<QWidget *>(u.lblMinDotDelay), static_cast<QWidget *>(u.lblMaxDotDelay),
                       static_cast<QWidget *>(u.sbMinDotDelay), static_cast<QWidget *>(u.sbMaxDotDelay)})
        w->setEnabled(dots);
}

void CutSettingEditGalvo::on_cbEnableCleanUpPass_clicked()
{
    if (!working.IsImage())
        return;
    auto &subs = working.subLayers;
    if (ui->cbImgMode->currentIndex() == Dither_3DSlice && ui->cbEnableCleanUpPass->isChecked()) {
        // Sub-layer 0 is the image and sub-layer 1 the clean-up pass. The pass is created only if
        // there is no second sub-layer, so turning the option off and on again keeps its settings.
        if (subs.size() < 2) {
            SubLayer clean;
            clean.subname = QCoreApplication::translate("CutSettingEditGalvo", "Cleanup");
            clean.type = CutType_Scan;
            clean.isCleanup = true;
            subs.push_back(clean);
        }
        subs[1].suboutput = true;
        // Fills in a name only where there is none, so one that was already given survives.
        if (subs[0].subname.isEmpty())
            subs[0].subname = QStringLiteral("3D Slice");
        ui->tabCuts->show();
        RebuildSubLayerTabs(-1);
    } else {
        // Turning the pass off stops its output but keeps the sub-layer. The isCleanup test
        // protects an ordinary second sub-layer from being silenced.
        if (subs.size() >= 2 && subs[1].isCleanup)
            subs[1].suboutput = false;
        ui->tabCuts->hide();
    }
}
