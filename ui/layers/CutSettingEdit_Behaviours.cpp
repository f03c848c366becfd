// The standard layer editor: how its own controls follow each other, the DPI question and
// the image mode description.
#include "ui/layers/CutSettingEdit.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/document/LayerInfo.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "ui/layers/CutSettingEditForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

// --- behaviours -------------------------------------------------------------------------------

void CutSettingEdit::done(int result)
{
    // Only accepting an image layer is checked; cancelling, or any other type, goes straight to
    // the base class.
    if (result == QDialog::Accepted && working.IsImage()) {
        const int dpi = ui->sbImgDPI->value();
        const int mode = ui->cbImgMode->currentIndex();
        const Prefs *prefs = Prefs::Singleton();
        const bool simple = prefs && prefs->SimpleMode;
        // Modes 0, 6 and 7 allow up to 1000 outside simple mode, everything else 600. A DPI of 800
        // therefore passes in mode 7 but raises the question in mode 9, and in simple mode it
        // raises it in both.
        const int limit = (!simple && (mode == 0 || mode == 6 || mode == 7)) ? 1000 : 600;
        if (dpi > limit) {
            AskYesNoOptions ask;
            ask.escapeYes = true;
            ask.parent = this;
            // Answering no returns before the base class receives the result, so the dialog stays
            // open with its edits and the DPI can be changed.
            if (!AskYesNo(QCoreApplication::translate("CutSettingEdit", "Setting sanity check"),
                          QCoreApplication::translate("CutSettingEdit", "Your DPI setting is over %1, and very few lasers are physically capable of this.\n500 DPI is the highest most CO2 lasers are able to achieve without customized lenses.\nDid you intend to set it this high?").arg(limit),
                          false, ask))
                return;
        }
    }
    CutSettingEditBase::done(result);
}

void CutSettingEdit::UpdateDitherPreview()
{
    const int mode = ui->cbImgMode->currentIndex();
    const QPixmap preview = DitherPreview(mode, false);
    if (!preview.isNull())
        ui->lblDitherPreview->setPixmap(preview);
    ui->lblDitherDesc->setText(DitherDescription(mode, false));
    for (QRadioButton *r : {ui->rbMergeAll_Image, ui->rbMergeGroups_Image, ui->rbIndependent_Image})
        r->setEnabled(mode != 9);
    // Pass-through disables the halftone values even in mode 7, so both conditions are needed.
    const bool halftone = mode == 7 && !ui->cbPassThrough->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(ui->lblHalftoneCells), static_cast<QWidget *>(ui->sbHalftoneCells),
                       static_cast<QWidget *>(ui->lblHalftoneAngle), static_cast<QWidget *>(ui->sbHalftoneAngle)})
        w->setEnabled(halftone);
}

void CutSettingEdit::on_cbImgMode_currentIndexChanged(int index)
{
    UpdateDitherPreview();
    ui->lblRampLength_Image->setEnabled(index == 0);
    ui->sbRampLength_Image->setEnabled(index == 0);
    if (device && !device->UsesMinPower()) {
        ui->lblMinPower->setEnabled(index == 9);
        ui->sbMinPower->setEnabled(index == 9);
    }
}

void CutSettingEdit::PerforationChecked()
{
    ui->cbDotMode->setChecked(false);
}

void CutSettingEdit::on_cbDotMode_clicked(bool checked)
{
    ui->sbDotTime->setEnabled(checked);
    ui->sbDotSpacing->setEnabled(checked);
    // Dot mode and perforation exclude each other, and PerforationChecked clears the opposite box.
    // setChecked does not emit clicked, so clearing a box from code does not start a handler that
    // listens for clicks.
    if (checked)
        ui->cbPerforationMode->setChecked(false);
}

void CutSettingEdit::on_cbCutThroughStart_clicked(bool checked)
{
    UpdateCutThrough(ui->label_startPause, ui->sbStartPause, checked);
}

void CutSettingEdit::on_cbCutThroughEnd_clicked(bool checked)
{
    UpdateCutThrough(ui->label_endPause, ui->sbEndPause, checked);
}

void CutSettingEdit::UpdateCutThrough(QWidget *pauseLabel, QWidget *pause, bool checked)
{
    // Without start and end pauses of its own, a device pauses only to cut through.
    if (device && device->SupportsCutThrough() && !device->SupportsStartEndPause()) {
        pauseLabel->setEnabled(checked);
        pause->setEnabled(checked);
    }
    // The through power is shared by the start and end options. Both boxes are read, not just the
    // one clicked, so that clearing one does not disable the power while the other still needs it.
    const bool any = ui->cbCutThroughStart->isChecked() || ui->cbCutThroughEnd->isChecked();
    ui->label_throughPower->setEnabled(any);
    ui->sbThroughPower->setEnabled(any);
}

void CutSettingEdit::on_cbOverscan_clicked(bool checked)
{
    ui->sbOverscan->setEnabled(checked);
    UpdateOverscanLabels();
}

void CutSettingEdit::on_cbOverscan_Image_clicked(bool checked)
{
    ui->sbOverscan_Image->setEnabled(checked);
    UpdateOverscanLabels();
}

void CutSettingEdit::on_sbOverscan_valueChanged(double) { UpdateOverscanLabels(); }
void CutSettingEdit::on_sbOverscan_Image_valueChanged(double) { UpdateOverscanLabels(); }
// Overscan is a percentage of the speed, so the distance shown changes with the speed as well.
void CutSettingEdit::on_sbSpeed_valueChanged(double) { UpdateOverscanLabels(); }

void CutSettingEdit::UpdateOverscanLabels()
{
    if (device && !device->SupportsOverscan())
        return;
    // The box shows the speed in display units; dividing by the scale undoes that before the
    // distance is worked out.
    const double speed = ui->sbSpeed->value() / SpeedUnitScale;
    // Value signals can arrive while there is no sub-layer yet; the check avoids asking for a
    // current one then.
    const int mode = working.subLayers.empty() ? 0 : CurrentSub().type;
    // With both unit scales at 1, an overscan of 2.5 percent at a speed of 200 gives 2.5 * 200 /
    // 100, shown as 5.00 followed by the unit.
    const auto text = [&](double percent) {
        return QString::asprintf("%2.2f", percent * speed / 100.0 * DistanceUnitScale) + DistanceUnitLabel;
    };
    if (ui->cbOverscan->isChecked() && mode == CutType_Scan) {
        ui->lblOverscanSuffix->setText(text(ui->sbOverscan->value()));
    } else if (ui->cbOverscan_Image->isChecked() && mode == CutType_Image) {
        ui->lblOverscanSuffix_Image->setText(text(ui->sbOverscan_Image->value()));
    } else {
        ui->lblOverscanSuffix->clear();
        ui->lblOverscanSuffix_Image->clear();
    }
}

void CutSettingEdit::on_sbMaxPower_L2_editingFinished()
{
    // The edited box comes first and its partner second, and the member pointers follow the same
    // order. The flag is true when the maximum is the one edited; mixing these up would write a
    // power into the wrong member.
    PowerEdited(ui->sbMaxPower_L2, ui->sbMinPower_L2, true, &SubLayer::maxPower2, &SubLayer::minPower2);
}

void CutSettingEdit::on_sbMinPower_L2_editingFinished()
{
    PowerEdited(ui->sbMinPower_L2, ui->sbMaxPower_L2, false, &SubLayer::minPower2, &SubLayer::maxPower2);
}

void CutSettingEdit::UpdateZOffsetLabel(double value, QLabel *label)
{
    // Only the sign matters, so offsets and per-pass steps can share this. The third argument is a
    // disambiguation that takes part in the translation lookup, so changing it detaches existing
    // translations.
    if (value < 0)
        label->setText(QCoreApplication::translate("CutSettingEdit", "Out", "Z axis (vertical) offset is out of material"));
    else if (value > 0)
        label->setText(QCoreApplication::translate("CutSettingEdit", "In", "Z axis (vertical) offset is into material"));
    else
        label->setText(QCoreApplication::translate("CutSettingEdit", "(none)", "no Z offset"));
}

void CutSettingEdit::on_sbZOffset_valueChanged(double v) { UpdateZOffsetLabel(v, ui->lblZOffsetDir); }
void CutSettingEdit::on_sbZOffset_Scan_valueChanged(double v) { UpdateZOffsetLabel(v, ui->lblScanZOffsetDir); }
void CutSettingEdit::on_sbZOffset_Img_valueChanged(double v) { UpdateZOffsetLabel(v, ui->lblImgZOffsetDir); }
void CutSettingEdit::on_sbZPassStep_valueChanged(double v) { UpdateZOffsetLabel(v, ui->lblZStepDir); }
void CutSettingEdit::on_sbZPassStep_Scan_valueChanged(double v) { UpdateZOffsetLabel(v, ui->lblScanZStepDir); }

void CutSettingEdit::on_cbAirAssist_stateChanged(int state)
{
    const bool on = state != 0;
    ui->cbAutoAirAssist->setEnabled(on);
    ui->cbAirAssistPowerOverride->setEnabled(on);
    // The power value needs both boxes: with air assist on but the override unticked, it stays
    // disabled.
    const bool power = on && ui->cbAirAssistPowerOverride->isChecked();
    ui->lblAirAssistPower->setEnabled(power);
    ui->sbAirAssistPower->setEnabled(power);
}

void CutSettingEdit::on_cbAirAssistPowerOverride_stateChanged(int state)
{
    // Looks only at its own box. on_cbAirAssist_stateChanged disables that box while air assist is
    // off, so a user can tick it only with air assist on.
    ui->lblAirAssistPower->setEnabled(state != 0);
    ui->sbAirAssistPower->setEnabled(state != 0);
}

void CutSettingEdit::on_cbDefaultSpeed_stateChanged(int state)
{
    // State 0 is unchecked, so the speed can be edited only while the default is not in use. On a
    // device without a default speed the box is left as it is.
    if (device && device->SupportsDefaultSpeed())
        ui->sbSpeed->setEnabled(state == 0);
}

void CutSettingEdit::on_cbDefaultPower_stateChanged(int state)
{
    // Minimum and maximum follow the default together, as the device's own power replaces the
    // pair.
    if (device && device->SupportsDefaultPower()) {
        ui->sbMinPower->setEnabled(state == 0);
        ui->sbMaxPower->setEnabled(state == 0);
    }
}

void CutSettingEdit::on_cbDefaultPower_L2_stateChanged(int state)
{
    if (device && device->SupportsDefaultPower()) {
        ui->sbMinPower_L2->setEnabled(state == 0);
        ui->sbMaxPower_L2->setEnabled(state == 0);
    }
}

void CutSettingEdit::EnableLeadControls(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->sbLeadAngle), static_cast<QWidget *>(ui->sbLeadLength),
                       static_cast<QWidget *>(ui->rbLeadArc), static_cast<QWidget *>(ui->rbLeadLine)})
        w->setEnabled(on);
}

// Lead-in and lead-out share one angle, length and shape, so these stay enabled while either box
// is ticked.
void CutSettingEdit::on_cbLeadIn_clicked() { EnableLeadControls(ui->cbLeadIn->isChecked() || ui->cbLeadOut->isChecked()); }
// The lead-in handler reads both boxes itself, so it gives the right answer whichever one was
// clicked.
void CutSettingEdit::on_cbLeadOut_clicked() { on_cbLeadIn_clicked(); }
