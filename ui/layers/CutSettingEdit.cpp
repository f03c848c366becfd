#include "ui/layers/CutSettingEdit.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/document/LayerInfo.h"
#include "core/prefs/Prefs.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "ui/layers/CutSettingEditFields_p.h"
#include "ui/layers/CutSettingEditForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

using namespace editorform;

namespace {

bool ProfileBool(DeviceProfile *p, const char *key)
{
    bool v = false;
    return p && p->GetBool(key, v) && v;
}

bool IsFillType(int t) { return t == CutType_Scan || t == CutType_Offset; }

} // namespace

CutSettingEdit::CutSettingEdit(QWidget *parent)
    : CutSettingEditBase(parent), ui(std::make_unique<Ui_CutSettingEdit>())
{
    ui->setupUi(this);
    InitCommon(ui.get(),
               {QStringLiteral("swTypePane"), QStringLiteral("rbLaser1"), QStringLiteral("rbLaser2"),
                QStringLiteral("sbSpeed"), QStringLiteral("cbDefaultSpeed"), QStringLiteral("sbMaxPower"),
                QStringLiteral("sbMaxPower_L2"), QStringLiteral("cbAirAssist"),
                QStringLiteral("cbAutoAirAssist"), QStringLiteral("sbMinPower"),
                QStringLiteral("sbMinPower_L2"), QStringLiteral("cbAirAssistPowerOverride"),
                QStringLiteral("swPowerMode"), QStringLiteral("cbCutMode"),
                QStringLiteral("sbAirAssistPower"), QStringLiteral("tabCuts"),
                QStringLiteral("btnAddSubLayer"), QStringLiteral("btnCloneSubLayer"),
                QStringLiteral("btnRemoveSubLayer"), QStringLiteral("lblSubLayerName"),
                QStringLiteral("txtSubLayerName"), QStringLiteral("cbSubOutput"),
                QStringLiteral("sbPulseFrequency"), QStringLiteral("sbQPulseWidth")},
               {QStringLiteral(":/res/icons/type_cut.png"), QStringLiteral(":/res/icons/type_fill.png"),
                QStringLiteral(":/res/icons/type_offset_fill.png")});
}

CutSettingEdit::~CutSettingEdit() = default;

bool CutSettingEdit::IsVantorex3() const
{
    return device && device->GetName() == QLatin1String("Vantorex 3");
}

QWidget *CutSettingEdit::ScanPatternPaletteSource() { return ui->groupBox_2; }

// --- loading ----------------------------------------------------------------------------------

void CutSettingEdit::LoadFromSetting()
{
    if (loading)
        return;
    Ui_CutSettingEdit &u = *ui;
    bool linked = false;
    const SubLayer &s = BeginLoad(linked);

    loading = true;
    const Prefs *prefs = Prefs::Singleton();
    const bool simple = prefs && prefs->SimpleMode;
    Protocol *dev = device;
    DeviceProfile *profile = Profile();
    const double D = DistanceUnitScale;
    const QString dl = DistanceUnitLabel;

    LoadLayerColour();
    u.lblSpeed->setText(QCoreApplication::translate("CutSettingEdit", "Speed (%1)").arg(SpeedUnitLabel));
    ConfigureSpeedSpinBox(u.sbSpeed, 0.02f, 15000.0f, 5.0f, 2);
    const bool metricIntervals = DisplayUnitIndex == 4 || DisplayUnitIndex == 5;
    if (!metricIntervals) {
        u.lblLineInterval->setText(QCoreApplication::translate("CutSettingEdit", "Line Interval (%1)").arg(dl));
        u.lblImgInterval->setText(QCoreApplication::translate("CutSettingEdit", "Line Interval (%1)").arg(dl));
        ConfigureDistanceSpinBox(u.sbInterval, 0.01f, 100.0f, 0.01f, 4);
        ConfigureDistanceSpinBox(u.sbImgInterval, 0.01f, 100.0f, 0.01f, 4);
    }

    // Step 9: Z and Q-pulse keys of the device profile.
    const bool enableZ = ProfileBool(profile, "EnableZ");
    const bool qPulse = ProfileBool(profile, "EnableQPulse");
    const std::vector<QWidget *> zControls = RowsNeeding(Need_ZAxis);
    for (QWidget *w : zControls)
        w->setEnabled(enableZ);
    ShowRowsNeeding(Need_QPulse, qPulse);
    if (qPulse) {
        LoadFrequencyBox(u.sbPulseFrequency, s.frequency, true);
        u.sbQPulseWidth->setValue(s.QPulseWidth);
    }

    // Step 10: Z and U labels and ranges.
    u.lblZOffset->setText(QCoreApplication::translate("CutSettingEdit", "Z Offset (%1)").arg(dl));
    u.lblZOffset_Scan->setText(QCoreApplication::translate("CutSettingEdit", "Z Offset (%1)").arg(dl));
    u.lblZOffset_Img->setText(QCoreApplication::translate("CutSettingEdit", "Z Offset (%1)").arg(dl));
    for (QDoubleSpinBox *b : {u.sbZOffset, u.sbZOffset_Scan, u.sbZOffset_Img})
        ConfigureDistanceSpinBox(b, -100.0f, 100.0f, 1.0f, 2);
    u.lblZPassStep->setText(QCoreApplication::translate("CutSettingEdit", "Z step per pass (%1)").arg(dl));
    u.lblZPassStep_Scan->setText(QCoreApplication::translate("CutSettingEdit", "Z step per pass (%1)").arg(dl));
    ConfigureDistanceSpinBox(u.sbZPassStep, -10.0f, 10.0f, 0.5f, 2);
    ConfigureDistanceSpinBox(u.sbZPassStep_Scan, -10.0f, 10.0f, 0.5f, 2);
    for (QDoubleSpinBox *b : {u.sbUOffset, u.sbUOffset_Scan, u.sbUOffset_Img})
        ConfigureDistanceSpinBox(b, -500.0f, 500.0f, 1.0f, 2);

    // Step 11: the Advanced tabs.
    const auto setAdvanced = [simple](QTabWidget *tw, QWidget *tab) {
        const int i = tw->indexOf(tab);
        if (simple && i >= 0)
            tw->removeTab(i);
        else if (!simple && i < 0)
            tw->addTab(tab, QCoreApplication::translate("CutSettingEdit", "Advanced"));
    };
    setAdvanced(u.twLine, u.tab_LineAdvanced);
    setAdvanced(u.twFill, u.tab_FillAdvanced);

    // Step 12: frequency; only the box of the sub-layer's pane is stored.
    QCheckBox *freqChecks[] = {u.cbOverrideFrequency, u.cbOverrideFrequency_Scan, u.cbOverrideFrequency_Img};
    QDoubleSpinBox *freqBoxes[] = {u.sbFrequency, u.sbFrequency_Scan, u.sbFrequency_Img};
    const int pane = s.type == CutType_Image ? 2 : IsFillType(s.type) ? 1 : 0;
    const bool freq = dev && dev->SupportsFrequency();
    ShowRowsNeeding(Need_Frequency, freq);
    for (int i = 0; i < 3; ++i) {
        if (freq) {
            freqChecks[i]->setChecked(s.overrideFrequency);
            LoadFrequencyBox(freqBoxes[i], s.frequency, i == pane && !qPulse);
            freqBoxes[i]->setEnabled(s.overrideFrequency);
        }
    }

    // Step 13: pulses per inch.
    const bool ppi = !dev || dev->SupportsPPI();
    ShowRowsNeeding(Need_PPI, ppi);
    if (ppi) {
        u.cbEnablePPI->setChecked(s.enablePPI);
        u.cbEnablePPI_Scan->setChecked(s.enablePPI);
        u.sbPPI->setValue(s.PPI);
        u.sbPPI_Scan->setValue(s.PPI);
    }

    // Step 14: kerf and overcut.
    if (simple) {
        u.lblKerf->hide();
        u.lblKerfDir->hide();
        u.sbKerf->hide();
    } else {
        u.lblKerf->setText(QCoreApplication::translate("CutSettingEdit", "Kerf offset (%1)").arg(dl));
        ConfigureDistanceSpinBox(u.sbKerf, -5.0f, 5.0f, 0.025f, 3);
        u.lblOvercut->setText(QCoreApplication::translate("CutSettingEdit", "Overcut (%1)", "over-cut - cut past the end of a shape").arg(dl));
        ConfigureDistanceSpinBox(u.sbOvercut, 0.0f, 50.0f, 0.05f, 2);
    }

    // Step 15: defaults, speed, powers, passes.
    const bool defSpeed = !dev || dev->SupportsDefaultSpeed();
    const bool defPower = !dev || dev->SupportsDefaultPower();
    if (!defSpeed)
        u.cbDefaultSpeed->hide();
    if (!defPower) {
        u.cbDefaultPower->hide();
        u.cbDefaultPower_L2->hide();
    }
    u.sbSpeed->setEnabled(!(defSpeed && s.defaultSpeed));
    if (defPower) {
        u.sbMinPower->setEnabled(!s.defaultPower1);
        u.sbMaxPower->setEnabled(!s.defaultPower1);
        u.sbMinPower_L2->setEnabled(!s.defaultPower2);
        u.sbMaxPower_L2->setEnabled(!s.defaultPower2);
    }

    // Steps 16, 17.
    if (dev && !dev->SupportsZAxis())
        for (QWidget *w : zControls)
            w->hide();
    const bool uAxis = dev && dev->SupportsUAxis();
    ShowRowsNeeding(Need_UAxis, uAxis);
    if (uAxis)
        for (QDoubleSpinBox *b : {u.sbUOffset, u.sbUOffset_Scan, u.sbUOffset_Img})
            b->setValue(s.uOffset * D);

    // Steps 18 to 20: perforation and tabs.
    ConfigureDistanceSpinBox(u.sbPerfCut, 0.01f, 1000.0f, 0.1f, 2);
    ConfigureDistanceSpinBox(u.sbPerfSkip, 0.01f, 1000.0f, 0.1f, 2);
    ConfigureDistanceSpinBox(u.sbDotSpacing, 0.01f, 1000.0f, 0.05f, 2);
    u.lblTabSize->setText(QCoreApplication::translate("CutSettingEdit", "Tab Size (%1)").arg(dl));
    ConfigureDistanceSpinBox(u.sbTabSize, 0.1f, 100.0f, 0.1f, 2);
    if (simple) {
        for (QWidget *w : {static_cast<QWidget *>(u.line_Perf), static_cast<QWidget *>(u.cbPerforationMode),
                           static_cast<QWidget *>(u.sbPerfCut), static_cast<QWidget *>(u.sbPerfSkip),
                           static_cast<QWidget *>(u.lblPerfCut), static_cast<QWidget *>(u.lblPerfSkip),
                           static_cast<QWidget *>(u.grp_Tabs)})
            w->hide();
    } else {
        LoadTabControls();
    }
    u.grp_Tabs->setChecked(s.tabsEnabled);

    // Step 21: dot mode.
    const bool dot = dev && dev->SupportsDotMode();
    ShowRowsNeeding(Need_DotMode, dot);
    if (dev) {
        u.cbDotMode->setChecked(s.dotMode);
        u.sbDotTime->setValue(s.dotTime);
        if (dot && double(s.dotTime) != u.sbDotTime->value()) {
            const float stored = s.dotTime;
            MarkAdjusted(u.sbDotTime, QString::number(double(stored)),
                         [stored](CutSetting &, SubLayer &x) { x.dotTime = stored; }, false);
        }
        u.sbDotSpacing->setValue(s.dotSpacing * D);
        u.sbDotTime->setEnabled(s.dotMode);
        u.sbDotSpacing->setEnabled(s.dotMode);
        if (s.dotMode)
            u.cbPerforationMode->setChecked(false);
    }

    // Step 22: leads.
    ConfigureDistanceSpinBox(u.sbLeadLength, 0.0f, 50.0f, 0.1f, 1);
    LoadBoundFields(s);
    EnableLeadControls(s.leadIn || s.leadOut);
    u.rbLeadLine->setChecked(s.leadStyle == 0);
    u.rbLeadArc->setChecked(s.leadStyle == 1);

    // Step 23.
    u.sbDotSize_Img->setEnabled(s.useDotCorrection);

    // Step 24: the mode box.
    u.sbMinPower_L2->setVisible(LoadModeBox(s));

    // Step 25: constant or high power, power mode page.
    const bool vantorex = IsVantorex3();
    u.cbHighPower->setVisible(vantorex);
    u.cbConstantPower->setVisible(!vantorex && dev && dev->SupportsConstantPower());
    (vantorex ? u.cbHighPower : u.cbConstantPower)->setChecked(s.forceConstantPower);
    u.swPowerMode->setCurrentIndex(dev && dev->SupportsDefaultPower() ? 1 : 0);

    UpdateTypePane();

    // Steps 27 to 31.
    const bool entryMode = libraryEntryMode;
    for (QWidget *w : {static_cast<QWidget *>(u.cbOutput), static_cast<QWidget *>(u.pbResetToDefault),
                       static_cast<QWidget *>(u.pbMakeDefault), static_cast<QWidget *>(u.pbMakeDefaultForAll)})
        w->setVisible(!entryMode);
    u.cbOutput->setChecked(working.doOutput);
    auto *ruida = qobject_cast<Protocol_Ruida *>(dev);
    if (ruida && dev->GetName() == QLatin1String("Ruida")
        && (ruida->ModelIndex() == 6 || ruida->ModelIndex() == 7)) {
        u.cbAirAssist->setText(QCoreApplication::translate("CutSettingEdit", "High Air", "enable high air output"));
        u.cbAirAssist->setToolTip(QCoreApplication::translate("CutSettingEdit", "Choose between high or low air assist output"));
    }
    u.cbAutoAirAssist->setVisible(dev && dev->SupportsAutoAirAssist());
    const bool airPower = dev && dev->SupportsAirAssistPower() && !simple;
    ShowRowsNeeding(Need_AirPower, airPower);
    if (airPower) {
        u.cbAirAssistPowerOverride->setEnabled(s.runBlower);
        u.cbAirAssistPowerOverride->setChecked(s.blowerSpeedOverride);
        u.lblAirAssistPower->setEnabled(s.runBlower && s.blowerSpeedOverride);
        u.sbAirAssistPower->setEnabled(s.runBlower && s.blowerSpeedOverride);
        u.sbAirAssistPower->setValue(s.blowerSpeedPercent);
    }
    const bool twoLasers = dev && dev->GetLaserCount() > 1 && dev->GetLaserMask() != 1;
    ShowRowsNeeding(Need_TwoLasers, twoLasers);
    if (twoLasers) {
        u.rbLaser1->setChecked(s.enableLaser1);
        u.rbLaser2->setChecked(s.enableLaser2);
    } else {
        u.rbLaser1->setChecked(true);
        u.rbLaser2->setChecked(false);
    }
    const bool cutThrough = dev && dev->SupportsCutThrough();
    const bool pauses = dev && (dev->SupportsStartEndPause() || dev->SupportsCutThrough());
    ShowRowsNeeding(Need_CutThrough, cutThrough);
    ShowRowsNeeding(Need_Pauses, pauses);

    // Steps 32 to 35: fill page.
    if (dev && !dev->SupportsFloodFill())
        u.cbFloodFill->hide();
    if (dev && !dev->SupportsOverscan())
        ShowRowsNeeding(Need_Overscan, false);
    if (s.type == CutType_Offset)
        u.sbAngle->setEnabled(false);
    LoadScanOrder(s);
    if (simple)
        HideSimpleModeRows();
    LoadIntervalAndRamp(s);
    LoadImageFields(s);

    // Steps 39 to 42.
    on_cbPassThrough_clicked(working.passThrough);
    on_cbCutThroughStart_clicked(s.enableCutThroughStart);
    on_cbCutThroughEnd_clicked(s.enableCutThroughEnd);
    u.sbOverscan->setEnabled(s.overscan);
    u.sbOverscan_Image->setEnabled(s.overscan);
    UpdateOverscanLabels();
    if (s.type == CutType_Image) {
        UpdateScanPattern(true, false);
        on_cbImgMode_currentIndexChanged(working.ditherMode);
    } else if (IsFillType(s.type)) {
        UpdateScanPattern(false, s.type == CutType_Offset);
    }
    UpdateOverscanLabels();
    on_sbKerf_valueChanged(u.sbKerf->value());
    UpdateZOffsetLabel(u.sbZOffset->value(), u.lblZOffsetDir);
    UpdateZOffsetLabel(u.sbZOffset_Scan->value(), u.lblScanZOffsetDir);
    UpdateZOffsetLabel(u.sbZOffset_Img->value(), u.lblImgZOffsetDir);
    UpdateZOffsetLabel(u.sbZPassStep->value(), u.lblZStepDir);
    UpdateZOffsetLabel(u.sbZPassStep_Scan->value(), u.lblScanZStepDir);
    TabsUpdateLimitsFor(working.tabSize);
    UpdateTabsUI();

    if (linked)
        SetLinkedControlsEnabled(false);
    LoadSubLayerOutput();
    loading = false;
}

void CutSettingEdit::UpdateTypePane()
{
    Ui_CutSettingEdit &u = *ui;
    const int type = CurrentSub().type;
    const Prefs *prefs = Prefs::Singleton();
    const bool simple = prefs && prefs->SimpleMode;
    if (type == CutType_Image) {
        u.swTypePane->setCurrentIndex(2);
        UpdateDitherPreview();
        u.grp_Tabs->hide();
    } else if (type == CutType_Cut) {
        u.swTypePane->setCurrentIndex(0);
        if (!simple)
            u.grp_Tabs->show();
    } else if (IsFillType(type)) {
        u.swTypePane->setCurrentIndex(1);
        u.grp_Tabs->hide();
        EnableScanFillRows(type == CutType_Scan);
    }
}

// --- storing ----------------------------------------------------------------------------------

void CutSettingEdit::StoreControls(SubLayer &s, int t)
{
    Ui_CutSettingEdit &u = *ui;
    Protocol *dev = device;
    StoreBoundFields(s, t);
    s.suboutput = u.cbSubOutput->isChecked();
    if (t == CutType_Image)
        s.zPerPass = 0.0f;
    else
        s.type = u.cbCutMode->currentIndex() >= 0 ? u.cbCutMode->currentIndex() : s.type;
    s.forceConstantPower = (IsVantorex3() ? u.cbHighPower : u.cbConstantPower)->isChecked();
    working.doOutput = u.cbOutput->isChecked();
    if (dev && dev->SupportsAirAssistPower()) {
        s.blowerSpeedOverride = u.cbAirAssistPowerOverride->isChecked();
        s.blowerSpeedPercent = float(u.sbAirAssistPower->value());
    }
    if (dev && dev->SupportsFrequency()) {
        QCheckBox *check = t == CutType_Image ? u.cbOverrideFrequency_Img
                           : IsFillType(t)    ? u.cbOverrideFrequency_Scan
                                              : u.cbOverrideFrequency;
        QDoubleSpinBox *box = t == CutType_Image ? u.sbFrequency_Img
                              : IsFillType(t)    ? u.sbFrequency_Scan
                                                 : u.sbFrequency;
        s.overrideFrequency = check->isChecked();
        s.frequency = RoundHertz(box->value());
    }
    if (dev && dev->SupportsPPI()) {
        if (t == CutType_Cut) {
            s.enablePPI = u.cbEnablePPI->isChecked();
            s.PPI = u.sbPPI->value();
        } else if (IsFillType(t)) {
            s.enablePPI = u.cbEnablePPI_Scan->isChecked();
            s.PPI = u.sbPPI_Scan->value();
        } else {
            s.enablePPI = false;
        }
    }
    StoreRampAndScanOrder(s, t);
    if (u.rbLeadArc->isChecked())
        s.leadStyle = 1;
    else if (u.rbLeadLine->isChecked())
        s.leadStyle = 0;
    StoreTabsAndPerforation(s);
    if (dev && dev->SupportsDotMode()) {
        s.dotMode = u.cbDotMode->isChecked();
        s.dotTime = float(u.sbDotTime->value());
        s.dotSpacing = float(u.sbDotSpacing->value() / DistanceUnitScale);
    }
    if (ProfileBool(Profile(), "EnableQPulse")) {
        s.QPulseWidth = float(u.sbQPulseWidth->value());
        s.frequency = RoundHertz(u.sbPulseFrequency->value());
    }
}
