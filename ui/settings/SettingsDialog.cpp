/*
 * Shows the preferences in a dialog and writes them back on OK. Fill copies the Prefs singleton
 * into the controls and gathers a notice for values the controls can't show, which the constructor
 * then displays above the buttons. Icon size, font scale and display units take effect while the
 * dialog is open; Prefs itself stays unchanged until on_buttonBox_accepted, so reject() can
 * restore these previews from it. The callbacks in Host() connect the dialog to the rest of the
 * program and may each be empty.
 */
#include "ui/settings/SettingsDialog.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/fonts/ReloadShxFonts.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/InstanceSettings.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"
#include "ui/widgets/NumericFields.h"
#include "ui/settings/SettingsForm.h"
#include "ui/widgets/QKXFontComboBox.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Ties a check box to a preference through pointers to members. Fill and on_buttonBox_accepted run
// over the same table in opposite directions, so one new row covers both loading and storing.
struct BoolControl
{
    QCheckBox *Ui_SettingsDialog::*box;
    bool Prefs::*member;
};

// The plain check boxes: filled and stored the same way.
const BoolControl kBoolControls[] = {
    {&Ui_SettingsDialog::cbSimpleMode, &Prefs::SimpleMode},
    {&Ui_SettingsDialog::cbAntialias, &Prefs::Antialiasing},
    {&Ui_SettingsDialog::cbFilledRendering, &Prefs::FilledView},
    {&Ui_SettingsDialog::cbReduceMotion, &Prefs::ReduceMotion},
    {&Ui_SettingsDialog::cbDarkBackground, &Prefs::DarkBackground},
    {&Ui_SettingsDialog::cbShowPaletteLabels, &Prefs::ShowPaletteLabels},
    {&Ui_SettingsDialog::cbInvertZoom, &Prefs::InvertMouseZoom},
    {&Ui_SettingsDialog::cbUseSystemClipboard, &Prefs::UseSystemClipboard},
    {&Ui_SettingsDialog::cbFullScreenCursor, &Prefs::ShowFullSpanCursor},
    {&Ui_SettingsDialog::cbShowRotarySettingOnMain, &Prefs::ShowRotaryOnMain},
    {&Ui_SettingsDialog::cbDiscardOutOfBounds, &Prefs::DiscardOutOfBoundsShapes},
    {&Ui_SettingsDialog::cbPlayFailedTransferSound, &Prefs::PlayFailedTransferSound},
    {&Ui_SettingsDialog::cbLoadDefaultLayers, &Prefs::LoadDefaultCutLayers},
    {&Ui_SettingsDialog::cbShowCCSettingOnMain, &Prefs::ShowCylinderCorrectionOnMain},
    {&Ui_SettingsDialog::cbAutoCheckForUpdates, &Prefs::AutoCheckForUpdates},
    {&Ui_SettingsDialog::cbSaveJobLog, &Prefs::SaveJobLog},
    {&Ui_SettingsDialog::cbIgnoreStartIfMonitorOff, &Prefs::IgnoreStartIfMonitorOff},
    {&Ui_SettingsDialog::cbSaveDragHandleEnableState, &Prefs::SaveDragHandleStates},
    {&Ui_SettingsDialog::cbEnableRTL, &Prefs::EnableRTL},
    {&Ui_SettingsDialog::cbAlwaysTextDlg, &Prefs::AlwaysTextDlg},
    {&Ui_SettingsDialog::cbShowCenterCross, &Prefs::ShowCenterCross},
    {&Ui_SettingsDialog::cbDxfAutoDetectUnits, &Prefs::DXFAutoDetectUnits},
    {&Ui_SettingsDialog::cbAutoGroupImportedFiles, &Prefs::GroupImportedShapes},
    {&Ui_SettingsDialog::cbAutoSelectImportedFiles, &Prefs::SelectImportedShapes},
    {&Ui_SettingsDialog::cbImportHiddenAIShapes, &Prefs::ImportHiddenAILayers},
    {&Ui_SettingsDialog::cbMatchToolLayerColors, &Prefs::MatchToolLayerColors},
    {&Ui_SettingsDialog::cbCameraRotate90, &Prefs::CameraRotate90},
    {&Ui_SettingsDialog::cbDefaultCutSelected, &Prefs::Optimize_CutSelected},
    {&Ui_SettingsDialog::cbDefaultCutSelectedOrigin, &Prefs::Optimize_UseSelectedOrigin},
    {&Ui_SettingsDialog::cbSaveSelectionPrefsToProject, &Prefs::SaveSelectionPrefsToProject},
    {&Ui_SettingsDialog::cbSaveJobOriginPrefsToProject, &Prefs::SaveJobOriginPrefsToProject},
};

// Grid contrast items and their shades.
const struct { const char *text; int shade; } kGridShades[] = {
    {"Off", 255}, {"Low Contrast", 224}, {"Medium Contrast", 208}, {"High Contrast", 192}};

// Icon size and curve quality names, by slider position.
const char *const kIconSizes[] = {"Smallest", "Smaller", "Normal", "Larger", "Large", "Very Large", "Largest"};
const char *const kCurveQualities[] = {"Low", "Medium", "High", "Perfect"};

Prefs &P()
{
    return *Prefs::Singleton();
}

// The position in the array is the number stored as the units preference, and the clicked slots
// below pass the same numbers, so the order must not change: 2 is rbInSec, for example. An index
// outside 0 to 5 gives null, which Fill turns into a notice.
QRadioButton *UnitButton(Ui_SettingsDialog &ui, int index)
{
    QRadioButton *buttons[] = {ui.rbMmSec, ui.rbMmMin, ui.rbInSec, ui.rbInMin, ui.rbMixedUnitsSec, ui.rbMixedUnitsMin};
    return index >= 0 && index < 6 ? buttons[index] : nullptr;
}

// As with UnitButton, the array order is the stored DXFUnits number, here 0 to 6; another number
// gives null.
QRadioButton *DxfButton(Ui_SettingsDialog &ui, int index)
{
    QRadioButton *buttons[] = {ui.rb_dxf_mm, ui.rb_dxf_cm, ui.rb_dxf_m, ui.rb_dxf_mics, ui.rb_dxf_in, ui.rb_dxf_ft, ui.rb_dxf_km};
    return index >= 0 && index < 7 ? buttons[index] : nullptr;
}

// Finds the slider position whose tolerance is nearest, the reverse of 2.0 - 0.5 * position used
// on OK. Positions 0 to 3 stand for 2.0, 1.5, 1.0 and 0.5, and the limits lie halfway between. A
// stored 1.6 is above 1.25 but not above 1.75, so it gives position 1, and OK then stores 1.5.
int CurvePosition(float tolerance)
{
    return tolerance > 1.75f ? 0 : tolerance > 1.25f ? 1 : tolerance > 0.75f ? 2 : 3;
}

} // namespace

// One host for all dialogs, created on first use. Its callbacks are tested before each call, so
// the dialog also works with none set.
SettingsDialogHost &SettingsDialog::Host()
{
    static SettingsDialogHost host;
    return host;
}

SettingsDialog::SettingsDialog(QWidget *parent) : QDialog(parent), ui(new Ui_SettingsDialog)
{
    ui->setupUi(this);
    rangeNotice = new QLabel(this);
    rangeNotice->setObjectName(QStringLiteral("lblRangeNotice"));
    rangeNotice->setWordWrap(true);
    rangeNotice->setStyleSheet(QStringLiteral("QLabel { color: #b00000; }"));
    // The notice is placed directly above the button box, which needs a vertical outer layout;
    // with another kind the label would not be laid out.
    if (auto *outer = qobject_cast<QVBoxLayout *>(layout()))
        outer->insertWidget(outer->indexOf(ui->buttonBox), rangeNotice);
    // Prepared before Fill, because FillNumber compares each value with the limits and decimals
    // its box has at that moment.
    ConfigureDistanceSpinBox(ui->sbGridSpacing, 0, 100, 1, 2);
    ConfigureDistanceSpinBox(ui->sbGridSnap, 0, 100, 1, 2);
    ui->swPage->setCurrentIndex(0);
    ui->tbImport->setChecked(false);
    Fill();
    // Possible only after Fill, which gathers the notices; with none the label takes no room.
    rangeNotice->setText(notices.join(QLatin1Char('\n')));
    rangeNotice->setVisible(!notices.isEmpty());
    // Connected after Fill on purpose: selecting the stored font there would otherwise count as a
    // choice by the user and let OK replace the stored name.
    connect(ui->fcFont, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { fontPicked = true; });
    setMinimumWidth(minimumSizeHint().width() + 30);
    adjustSize();
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::Notice(const QString &what, const QString &stored, const QString &shown)
{
    // The three texts go into one arg() call, which replaces all places in a single pass, so a
    // percent sign within a label or value is not taken for a place marker.
    notices << QCoreApplication::translate("SettingsDialog", "%1: the stored value %2 is out of range and is shown as %3; OK stores what is shown.")
                   .arg(what, stored, shown);
}

// Sets the value and adds a notice if the box had to clamp it. Rounding to the shown decimals is
// tolerated by half a unit of the last place: with 2 decimals eps is 0.005, so for a maximum of
// 100 the value 100.004 passes and 100.006 is reported.
void SettingsDialog::FillNumber(QDoubleSpinBox *box, double shown, const QString &what)
{
    box->setValue(shown);
    const double eps = 0.5 * std::pow(10.0, -box->decimals());
    if (shown < box->minimum() - eps || shown > box->maximum() + eps)
        Notice(what, QString::number(shown), box->textFromValue(box->value()));
}

void SettingsDialog::Fill()
{
    Prefs &p = P();
    Ui_SettingsDialog &f = *ui;
    for (const BoolControl &c : kBoolControls)
        (f.*(c.box))->setChecked(p.*(c.member));

    const int curve = CurvePosition(p.DisplayTolerance);
    // Called directly, because setValue sends no signal when the slider already stands at that
    // position, and the label would stay unset.
    on_hsCurveQuality_valueChanged(curve);
    f.hsCurveQuality->setValue(curve);
    // The notice names the value the slider is limited to: a stored 9 is reported as shown as 6.
    if (p.ToolButtonSize < 0 || p.ToolButtonSize > 6)
        Notice(f.label_12->text(), QString::number(p.ToolButtonSize), QString::number(qBound(0, p.ToolButtonSize, 6)));
    f.hsIconSize->setValue(p.ToolButtonSize);
    // The fraction is cut off before the test, so 24.6 counts as 24 and gives no notice.
    if (int(p.DisplayFontHeight) > 24)
        Notice(f.label_15->text(), QString::number(int(p.DisplayFontHeight)), QStringLiteral("24"));
    f.hsFontSize->setValue(int(p.DisplayFontHeight));

    // The two flags map to three buttons. Bypassing the system dialogs wins if both flags are set.
    if (p.BypassSystemDialogs)
        f.rbBypassSystemDialogs->setChecked(true);
    else if (p.UseExternalFileDialog)
        f.rbExternalDialogs->setChecked(true);
    else
        f.rbInternalDialogs->setChecked(true);

    const int units = p.Units();
    if (QRadioButton *b = UnitButton(f, units))
        b->setChecked(true);
    else
        Notice(f.grpUnitAndGrids->title(), QString::number(units), f.rbMmSec->text());

    f.cbGridContrast->clear();
    for (const auto &s : kGridShades)
        f.cbGridContrast->addItem(QCoreApplication::translate("SettingsDialog", s.text), s.shade);
    const int shade = p.GridShade();
    const int shadeIndex = f.cbGridContrast->findData(shade);
    // findData gives -1 for a shade not in the table, which falls back to the first item, "Off".
    // So 208 selects item 2, while 200 selects "Off" and adds a notice.
    f.cbGridContrast->setCurrentIndex(shadeIndex > 0 ? shadeIndex : 0);
    if (shadeIndex < 0)
        Notice(f.label_8->text(), QString::number(shade), f.cbGridContrast->currentText());

    // Distances are converted to the display unit here and back on OK. The click tolerance and the
    // object snap are shown unconverted and must be stored the same way.
    FillNumber(f.sbGridSpacing, ToDisplayDistance(p.GridSpacing()), f.label_2->text());
    FillNumber(f.sbClickSelTolerance, p.ClickSelTolerance(), f.label_9->text());
    FillNumber(f.sbGridSnap, ToDisplayDistance(p.GridSnap()), f.label_5->text());
    f.cbGridSnap->setChecked(p.GridSnapEnabled());
    FillNumber(f.sbObjectSnap, p.ObjSnap(), f.label_4->text());
    f.cbObjectSnap->setChecked(p.ObjSnapEnabled());

    // Whole minutes by integer division: 90 seconds gives 1, and OK writes back 1 * 60 = 60.
    f.sbAutoSaveMinutes->setValue(p.AutoSaveSeconds / 60);
    if (p.AutoSaveSeconds < 0 || p.AutoSaveSeconds > 1200)
        Notice(f.label_6->text(), QString::number(p.AutoSaveSeconds / 60), f.sbAutoSaveMinutes->text());

    FillNumber(f.sbControlIncrement, ToDisplayDistance(p.ControlMoveIncrement), f.lblCtrl->text());
    FillNumber(f.sbNormalIncrement, ToDisplayDistance(p.NormalMoveIncrement), f.lblArrow->text());
    FillNumber(f.sbShiftIncrement, ToDisplayDistance(p.ShiftMoveIncrement), f.lblShift->text());

    if (QRadioButton *b = DxfButton(f, p.DXFUnits))
        b->setChecked(true);
    else
        Notice(f.groupBox_3->title(), QString::number(p.DXFUnits), f.rb_dxf_mm->text());
    FillNumber(f.sbAutoClose, p.DXFAutoClose, f.label_3->text());
    (p.DXFExportArcs ? f.rb_dxf_ExportArcs : f.rb_dxf_ExportLines)->setChecked(true);
    (p.Svg96dpi ? f.rb_svg_96dpi : f.rb_svg_72dpi)->setChecked(true);

    SetSpinBoxUnits(f.sbDefaultFontHeight, DisplayUnitIndex > 1 ? 1 : 0);
    // Kept because the font box may be unable to select this name; OK compares it with the box to
    // decide whether the stored name may be replaced.
    storedFontName = p.DefaultFontName;
    f.fcFont->setCurrentFont(p.DefaultFontName);
    f.sbDefaultFontHeight->SetRange(0.01, 2000, 2.5, 2, 0);
    f.sbDefaultFontHeight->SetRange(0.001, 75, 0.0625, 4, 1);
    f.sbDefaultFontHeight->SetValueInUnits(p.DefaultFontHeight, 0);
    // The limits are those of the first range above. The small slack keeps a stored 0.01 from
    // being reported because of float rounding.
    if (p.DefaultFontHeight < 0.01f - 1e-6f || p.DefaultFontHeight > 2000.0f)
        Notice(f.lblDefaultFontHeight->text(), QString::number(p.DefaultFontHeight),
               f.sbDefaultFontHeight->text());

    FillNumber(f.sbOutputCurveTol, p.OutputTolerance, f.lblOutCurveTol->text());
    (p.UseDefaultCameraCapture ? f.rbUseDefaultCapture : f.rbUseCustomCapture)->setChecked(true);
    (p.UseHighestCameraRes ? f.rbUseHighCameraRes : f.rbUseDefaultCameraRes)->setChecked(true);
    // Both buttons show the stored choice but can't be clicked, so OK writes the same setting
    // back.
    f.rbUseHighCameraRes->setEnabled(false);
    f.rbUseDefaultCameraRes->setEnabled(false);
    // The instance settings may be absent; the box is then unticked, and OK skips it.
    const InstanceSettings *instance = App().InstanceSettings;
    f.cbAutoReuseKerfXpert->setChecked(instance && instance->ReuseSingleInstance);
    (p.ColorCameraView ? f.rbCamColor : f.rbCamGray)->setChecked(true);

    // The dialog edits its own copy of the path; Prefs gets it on OK.
    shxPath = p.SHXPath;
    ShowShxPath();
}

void SettingsDialog::ShowShxPath()
{
    ui->lblSHXPath->setText(shxPath.isEmpty() ? QCoreApplication::translate("SettingsDialog", "No SHX Font Path Configured") : shxPath);
    ui->pbClearSHXFonts->setEnabled(!shxPath.isEmpty());
}

// Switches the display units at once and keeps the grid distances the same in the new unit. The
// values and the old scale must be read first, since SetDisplayUnits changes the global scale.
void SettingsDialog::UpdateUnits(int unitIndex)
{
    const double spacing = ui->sbGridSpacing->value();
    const double snap = ui->sbGridSnap->value();
    const double oldScale = DistanceUnitScale;
    SetDisplayUnits(unitIndex);
    ConfigureDistanceSpinBox(ui->sbGridSpacing, 0, 100, 1, 2);
    ConfigureDistanceSpinBox(ui->sbGridSnap, 0, 100, 1, 2);
    // Dividing by the old scale and multiplying by the new one converts the number: 10 at scale 1
    // becomes 5 at scale 0.5. The box is configured for the new unit before this, so the value
    // meets the right limits.
    ui->sbGridSpacing->setValue(spacing / oldScale * DistanceUnitScale);
    ui->sbGridSnap->setValue(snap / oldScale * DistanceUnitScale);
    SetSpinBoxUnits(ui->sbDefaultFontHeight, unitIndex > 1 ? 1 : 0);
    ui->sbDefaultFontHeight->SetValueInUnits(P().DefaultFontHeight, 0);
}

void SettingsDialog::on_rbMmSec_clicked() { UpdateUnits(0); }
void SettingsDialog::on_rbMmMin_clicked() { UpdateUnits(1); }
void SettingsDialog::on_rbInSec_clicked() { UpdateUnits(2); }
void SettingsDialog::on_rbInMin_clicked() { UpdateUnits(3); }

void SettingsDialog::on_hsCurveQuality_valueChanged(int value)
{
    // The last argument is the translation context note. It is part of the lookup, so changing it
    // loses the existing translations of these words.
    ui->lblCurveQuality->setText(value >= 0 && value < 4 ? QCoreApplication::translate("SettingsDialog", kCurveQualities[value], "curve quality") : QString());
}

void SettingsDialog::on_hsIconSize_valueChanged(int value)
{
    ui->lblIconSize->setText(value >= 0 && value < 7 ? QCoreApplication::translate("SettingsDialog", kIconSizes[value], "tool icon size") : QString());
    // The toolbar follows the slider at every step, while the preference changes on OK.
    if (Host().setToolbarIconSize)
        Host().setToolbarIconSize(value);
}

void SettingsDialog::on_hsFontSize_valueChanged(int value)
{
    // Positions up to 7 all read "Default", but the position itself is what gets applied and
    // stored.
    ui->lblFontSize->setText(value <= 7 ? QCoreApplication::translate("SettingsDialog", "Default") : QString::number(value));
}

// The font scale is applied when the slider is let go, not at each step like the icon size; moving
// it by keyboard changes just the label. The flag tells RestorePreviews that there is something to
// undo.
void SettingsDialog::on_hsFontSize_sliderReleased()
{
    const int value = ui->hsFontSize->value();
    on_hsFontSize_valueChanged(value);
    fontScalePreviewed = true;
    if (Host().applyFontScale)
        Host().applyFontScale(value);
}

// The two tool buttons act as tabs. A click on the active one has already unchecked it when this
// runs, and it is checked again so that one tab stays marked. setChecked sends no clicked signal,
// so the two slots don't call each other.
void SettingsDialog::on_tbDisplay_clicked(bool pressed)
{
    if (pressed) {
        ui->swPage->setCurrentIndex(0);
        ui->tbImport->setChecked(false);
    } else if (!ui->tbImport->isChecked()) {
        ui->tbDisplay->setChecked(true);
    }
}

void SettingsDialog::on_tbImport_clicked(bool pressed)
{
    if (pressed) {
        ui->swPage->setCurrentIndex(1);
        ui->tbDisplay->setChecked(false);
    } else if (!ui->tbDisplay->isChecked()) {
        ui->tbImport->setChecked(true);
    }
}

void SettingsDialog::on_pbSetSHXPath_clicked()
{
    // Shift turns the button into a clear command, provided there is a path to clear.
    if (!shxPath.isEmpty() && (QApplication::keyboardModifiers() & Qt::ShiftModifier)) {
        on_pbClearSHXFonts_clicked();
        return;
    }
    const QString title = QCoreApplication::translate("SettingsDialog", "Select SHX Font Directory");
    const QString start = shxPath.isEmpty() ? P().LastImportPath : shxPath;
    QStringList chosen;
    // The host can supply its own folder chooser in place of the Qt dialog.
    if (Host().chooseFolder) {
        chosen = Host().chooseFolder(this, title, start);
    } else {
        QFileDialog dialog(this, title, start, QString());
        dialog.setFileMode(QFileDialog::Directory);
        // Without ShowDirsOnly the dialog also lists files, so the user can see what a folder
        // contains.
        QFileDialog::Options options = dialog.options() & ~QFileDialog::ShowDirsOnly;
        if (P().BypassSystemDialogs)
            options = QFileDialog::DontUseNativeDialog;
        dialog.setOptions(options);
        if (dialog.exec() == QDialog::Accepted)
            chosen = dialog.selectedFiles();
    }
    // Cancelling leaves the list empty, and the previous path then stays.
    if (chosen.size() == 1)
        shxPath = chosen.first();
    ShowShxPath();
}

void SettingsDialog::on_pbClearSHXFonts_clicked()
{
    // The question is asked only when a path is set. A yes clears the dialog's copy; the fonts are
    // reloaded on OK.
    if (!shxPath.isEmpty()
        && AskYesNo(QCoreApplication::translate("SettingsDialog", "Confirm Clear SHX Fonts"), QCoreApplication::translate("SettingsDialog", "Are you sure you want to clear the SHX font directory?"), true, false))
        shxPath.clear();
    ShowShxPath();
}

// Works because Prefs still holds the old values until OK. The font scale is applied again only if
// it was previewed, the icon size and units in every case.
void SettingsDialog::RestorePreviews()
{
    if (Host().setToolbarIconSize)
        Host().setToolbarIconSize(P().ToolButtonSize);
    if (fontScalePreviewed && Host().applyFontScale)
        Host().applyFontScale(int(P().DisplayFontHeight));
    SetDisplayUnits(P().Units());
}

// Escape and the window's close button end up here too, so leaving without OK undoes the previews.
void SettingsDialog::reject()
{
    RestorePreviews();
    QDialog::reject();
}

void SettingsDialog::on_buttonBox_accepted()
{
    Prefs &p = P();
    Ui_SettingsDialog &f = *ui;
    for (const BoolControl &c : kBoolControls)
        p.*(c.member) = (f.*(c.box))->isChecked();
    // Reverse of CurvePosition: position 3 gives 2.0 - 1.5 = 0.5, the finest tolerance.
    p.DisplayTolerance = 2.0f - 0.5f * float(f.hsCurveQuality->value());
    p.ToolButtonSize = f.hsIconSize->value();
    p.DisplayFontHeight = float(f.hsFontSize->value());
    p.BypassSystemDialogs = f.rbBypassSystemDialogs->isChecked();
    p.UseExternalFileDialog = f.rbExternalDialogs->isChecked();
    // The loop index is the stored number. If no button is checked, the stored units stay as they
    // are; the DXF units below work the same way.
    for (int i = 0; i < 6; ++i)
        if (UnitButton(f, i)->isChecked()) {
            p.SetUnits(i);
            break;
        }
    // Reads the shade attached to the item and not its text, which may be translated.
    p.SetGridShade(f.cbGridContrast->currentData().toInt());
    p.SetGridSpacing(float(FromDisplayDistance(f.sbGridSpacing->value())));
    p.SetClickSelTolerance(float(f.sbClickSelTolerance->value()));
    p.SetGridSnap(float(FromDisplayDistance(f.sbGridSnap->value())));
    p.SetGridSnapEnabled(f.cbGridSnap->isChecked());
    p.SetObjSnap(float(f.sbObjectSnap->value()));
    p.SetObjSnapEnabled(f.cbObjectSnap->isChecked());
    p.AutoSaveSeconds = f.sbAutoSaveMinutes->value() * 60;
    p.ControlMoveIncrement = float(FromDisplayDistance(f.sbControlIncrement->value()));
    p.NormalMoveIncrement = float(FromDisplayDistance(f.sbNormalIncrement->value()));
    p.ShiftMoveIncrement = float(FromDisplayDistance(f.sbShiftIncrement->value()));
    for (int i = 0; i < 7; ++i)
        if (DxfButton(f, i)->isChecked()) {
            p.DXFUnits = i;
            break;
        }
    p.DXFExportArcs = f.rb_dxf_ExportArcs->isChecked();
    p.DXFAutoClose = float(f.sbAutoClose->value());
    p.Svg96dpi = f.rb_svg_96dpi->isChecked();
    // A font the library doesn't know keeps its name unless the user picked another.
    const QString picked = f.fcFont->CurrentFont().Name;
    // The name is taken over if the user picked a font, if the box shows the stored one apart from
    // upper and lower case, or if none was stored. Otherwise the box shows a substitute and the
    // stored name stays. An empty pick never erases the stored name.
    if (fontPicked || storedFontName.compare(picked, Qt::CaseInsensitive) == 0 || storedFontName.isEmpty())
        p.DefaultFontName = picked.isEmpty() ? storedFontName : picked;
    p.DefaultFontHeight = f.sbDefaultFontHeight->ValueInUnits();
    p.OutputTolerance = float(f.sbOutputCurveTol->value());
    p.UseDefaultCameraCapture = f.rbUseDefaultCapture->isChecked();
    p.UseHighestCameraRes = f.rbUseHighCameraRes->isChecked();
    p.ColorCameraView = f.rbCamColor->isChecked();
    InstanceSettings *instance = App().InstanceSettings;
    // The event is sent only on a real change, and after the new value is in place, so that its
    // receivers read the new one.
    if (instance && instance->ReuseSingleInstance != f.cbAutoReuseKerfXpert->isChecked()) {
        instance->ReuseSingleInstance = f.cbAutoReuseKerfXpert->isChecked();
        SendLaserEvent(LE_InstanceSettingsChanged);
    }
    // Fonts are reloaded only when the path changed. Neither reload call is given the path, so it
    // has to be stored before.
    if (shxPath != p.SHXPath) {
        p.SHXPath = shxPath;
        if (Host().reloadShxFonts)
            Host().reloadShxFonts();
        else
            ReloadShxFonts();
    }
}
