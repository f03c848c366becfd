/*
 * Shows the selected layer in the quick edit boxes and turns edits there into undo commands.
 * RedrawQuickCutSettings() fills the widgets with quickRefresh raised; the widget slots convert
 * display units back to stored ones and mostly go through PushLayerValue(), which ignores calls
 * made during such a refresh. currentSubLayer ties the tab bar to the sublayer being shown and
 * edited, while tabMovePending and tabChange keep the bar from being rebuilt during its own
 * signals. Copy and paste use two caches, one for image layers and one for the others.
 */
#include "ui/layers/LayerListPanel.h"
#include "ui/widgets/QNumEntry.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutFieldIds.h"
#include "core/document/CutLibrary.h"
#include "core/document/CutSettingFields.h"
#include "core/document/LayerInfo.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoStack.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>

#include <cmath>
#include <memory>

namespace {

// Sets a box only when it shows something else, so an edit in progress is not disturbed.
void SetIfDifferent(QDoubleSpinBox *box, double value)
{
    // The tolerance absorbs rounding by the box: a box at 20.0 is left alone for 20.00005 but set
    // for 20.01. A null box is accepted and skipped.
    if (box && std::fabs(box->value() - value) > 0.0001)
        box->setValue(value);
}

// Both low bits of the mask must be set: a mask of 2 gives 2 & 3 = 2 and fails, while 7 gives 3
// and passes. A null device counts as not having two lasers.
bool TwoLasers(Protocol *d)
{
    return d && d->GetLaserCount() > 1 && (d->GetLaserMask() & 3) == 3;
}

} // namespace

// There are four outcomes: no layer disables the box, a layer linked to a known library entry
// shows the link page, a tool layer is disabled, and the rest have their values filled in. Widgets
// and the device may be null throughout.
void LayerListPanel::RedrawQuickCutSettings()
{
    CutSetting *layer = SelectedCutSetting();
    const auto showPage = [this](int page) {
        if (w.stackCutInfo)
            w.stackCutInfo->setCurrentIndex(page);
    };
    if (!layer) {
        if (w.tabCuts)
            w.tabCuts->hide();
        showPage(0);
        if (w.gbCutInfoBox)
            w.gbCutInfoBox->setEnabled(false);
        // With no device the minimum power is shown, as if the device used it.
        const bool minPower = !device || device->UsesMinPower();
        if (w.lblMinPower)
            w.lblMinPower->setVisible(minPower);
        if (w.sbMinPower)
            w.sbMinPower->setVisible(minPower);
        return;
    }
    // Owns the temporary copy that shown may point to, so it must live until the end of the
    // method.
    std::unique_ptr<CutSetting> single;
    const CutSetting *shown = layer;
    // Only a link that resolves and whose entry is found reaches page 1 and returns. If the entry
    // is missing, the ordinary page is shown and the boxes are filled from the layer; a link that
    // does not resolve is treated like an unlinked layer.
    if (!layer->LinkPath.isEmpty() && layer->ResolveLibraryLink()) {
        if (w.tabCuts)
            w.tabCuts->hide();
        if (const CutLibraryEntry *e = CutLibrary::Current().FindEntry(layer->LinkPath)) {
            QString thickness;
            // -1 marks an entry without a thickness, so it is compared exactly and replaced by a
            // title instead of being converted to display units.
            if (e->thickness == -1.0f)
                thickness = e->noThicknessTitle.isEmpty() ? QCoreApplication::translate("MainWindow", "no thickness") : e->noThicknessTitle;
            else
                thickness = QString::number(double(e->thickness) * DistanceUnitScale, 'f', 4) + DistanceUnitLabel;
            if (w.lblLinkPath)
                w.lblLinkPath->setText(QCoreApplication::translate("MainWindow", "Linked to: ")
                                       + QStringLiteral("%1 > %2 > %3").arg(e->material, thickness, e->desc));
            showPage(1);
            return;
        }
        showPage(0);
    } else {
        if (layer->subLayers.size() > 1) {
            ReloadQuickCutTabs(layer);
            // The tabs are reloaded first because that can clamp currentSubLayer. For any sublayer
            // but the first, a clone made for that index is shown, so the code below can read
            // Primary() in both cases.
            if (currentSubLayer != 0) {
                single.reset(layer->Clone(currentSubLayer));
                shown = single.get();
            }
        } else if (w.tabCuts) {
            w.tabCuts->hide();
        }
        showPage(0);
    }
    if (w.gbCutInfoBox)
        w.gbCutInfoBox->setEnabled(true);
    if (w.lblCutColor && layer->layer) {
        // Each channel is padded to two hex digits; 255, 128, 0 becomes #ff8000. Without the
        // padding a zero channel would shorten the string and change the colour.
        const QColor c = layer->layer->color;
        w.lblCutColor->setStyleSheet(QStringLiteral("QLabel { background-color : #%1%2%3; }")
                                         .arg(c.red(), 2, 16, QLatin1Char('0'))
                                         .arg(c.green(), 2, 16, QLatin1Char('0'))
                                         .arg(c.blue(), 2, 16, QLatin1Char('0')));
    }
    const SubLayer &p = shown->Primary();
    // Leaves before quickRefresh is raised, so the flag cannot stay set on this path.
    if (p.type == CutType_Tool) {
        if (w.gbCutInfoBox)
            w.gbCutInfoBox->setEnabled(false);
        return;
    }
    // Setting the boxes fires their change slots, and this flag makes PushLayerValue() drop those
    // calls instead of recording undo steps. Nothing may return between here and the reset at the
    // end, or later edits would be ignored.
    quickRefresh = true;
    bool minShown = true, minEnabled = true;
    // Image layers keep the minimum power visible and only grey it out when neither the device nor
    // grayscale dithering uses it. Other layers hide it when the device has no minimum power.
    if (p.type == CutType_Image) {
        minEnabled = !device || device->UsesMinPower() || layer->ditherMode == Dither_Grayscale;
    } else {
        minShown = !device || device->UsesMinPower();
    }
    if (w.lblMinPower)
        w.lblMinPower->setVisible(minShown);
    if (w.sbMinPower) {
        w.sbMinPower->setVisible(minShown);
        w.sbMinPower->setEnabled(minEnabled);
    }
    if (device && w.sbMaxPower) {
        if (device->PowerAdjustable()) {
            // When the device's default power applies, both power boxes are locked. This comes
            // after the minimum box was enabled above, so it has the last word.
            const bool def = p.defaultPower1 && device->SupportsDefaultPower();
            w.sbMaxPower->setEnabled(!def);
            if (def && w.sbMinPower)
                w.sbMinPower->setEnabled(false);
        } else {
            w.sbMaxPower->setEnabled(false);
        }
    }
    const bool laser2 = TwoLasers(device) && w.rbLaser2 && w.rbLaser2->isChecked();
    SetIfDifferent(w.sbMinPower, laser2 ? p.minPower2 : p.minPower);
    SetIfDifferent(w.sbMaxPower, laser2 ? p.maxPower2 : p.maxPower);
    if (w.cbLaserEnabled)
        w.cbLaserEnabled->setChecked(w.rbLaser1 && w.rbLaser1->isChecked() ? p.enableLaser1 : p.enableLaser2);
    SetIfDifferent(w.sbSpeed, double(p.speed) * SpeedUnitScale);
    if (w.sbSpeed)
        w.sbSpeed->setEnabled(!(p.defaultSpeed && device && device->SupportsDefaultSpeed()));
    if (w.sbNumberOfPasses && w.sbNumberOfPasses->value() != p.numPasses)
        w.sbNumberOfPasses->setValue(p.numPasses);
    const bool line = shown->HasCut();
    if (w.sbInterval) {
        // Layers with a cut have no use for a scan interval here: the box and its label are greyed
        // out and the old number is left in place.
        w.sbInterval->setEnabled(!line);
        if (w.lblInterval)
            w.lblInterval->setEnabled(!line);
        if (!line) {
            // Inches where distances are inches, except that 4 and 5 keep intervals in mm.
            SetSpinBoxUnits(w.sbInterval, DisplayUnitIndex == 2 || DisplayUnitIndex == 3 ? 1 : 0);
            w.sbInterval->SetValueInUnits(p.interval, 0);
        }
    }
    if (device && device->IsGalvo()) {
        // The stored value is a thousand times the displayed one: 20000 is shown as 20. It is
        // clamped to the box's range, and on_sbFrequency_valueChanged() multiplies it back.
        if (w.sbFrequency)
            w.sbFrequency->setValue(std::min(std::max(p.frequency / 1000.0, w.sbFrequency->minimum()),
                                             w.sbFrequency->maximum()));
        if (device->SupportsPulseWidth() && w.sbQPulseWidth)
            w.sbQPulseWidth->setValue(p.QPulseWidth);
    }
    quickRefresh = false;
}

// Rebuilds the bar from scratch, with one tab per cut, scan or offset sublayer. It does nothing
// while a tab is being moved or switched, because the bar is then in the middle of its own signal
// and must keep its tabs.
void LayerListPanel::ReloadQuickCutTabs(CutSetting *layer)
{
    QTabBar *bar = w.tabCuts;
    if (!bar || !layer || tabMovePending || tabChange)
        return;
    // Removing and adding tabs changes the current index; unblocked, that would call
    // on_tabCuts_currentChanged() and overwrite currentSubLayer halfway through the rebuild.
    QSignalBlocker block(bar);
    const int count = int(layer->subLayers.size());
    // Keeps the choice inside the new layer: index 5 with 3 sublayers becomes 2. With no sublayers
    // the inner result is -1 and the outer max makes it 0.
    currentSubLayer = std::max(0, std::min(currentSubLayer, count - 1));
    while (bar->count() > 0)
        bar->removeTab(bar->count() - 1);
    if (count > 0 && !layer->IsImage()) {
        for (int i = 0; i < count; ++i) {
            const SubLayer &s = layer->subLayers[size_t(i)];
            if (s.type != CutType_Cut && s.type != CutType_Scan && s.type != CutType_Offset)
                continue;
            const int t = bar->addTab(QStringLiteral("%1 %2").arg(i + 1).arg(
                s.subname.isEmpty() ? CutTypeName(s.type) : s.subname));
            const char *icon = s.type == CutType_Scan     ? ":/res/icons/type_fill.png"
                               : s.type == CutType_Offset ? ":/res/icons/type_offset_fill.png"
                                                          : ":/res/icons/type_cut.png";
            bar->setTabIcon(t, QIcon(QString::fromLatin1(icon)));
            // Red text marks a sublayer whose output is switched off.
            if (!s.suboutput)
                bar->setTabTextColor(t, QColor(Qt::red));
        }
        bar->setShape(QTabBar::RoundedNorth);
        bar->setMovable(true);
        bar->setCurrentIndex(currentSubLayer);
        bar->show();
    } else {
        bar->hide();
    }
}

void LayerListPanel::on_tabCuts_currentChanged(int index)
{
    currentSubLayer = index;
    // A pending move has already been dealt with by on_quickCutTabMoved(), so this only takes over
    // the index and clears the flag.
    if (tabMovePending) {
        tabMovePending = false;
        return;
    }
    // Raised around the redraw so that ReloadQuickCutTabs() leaves the bar alone while it is still
    // emitting this signal.
    tabChange = true;
    RedrawQuickCutSettings();
    tabChange = false;
    tabMovePending = false;
}

void LayerListPanel::on_quickCutTabMoved(int from, int to)
{
    // Set before the push, so a redraw triggered by the new setting does not rebuild the bar under
    // the user's drag.
    tabMovePending = true;
    CutSetting *layer = SelectedCutSetting();
    if (!layer)
        return;
    const int n = int(layer->subLayers.size());
    if (from >= n || to >= n || from < 0 || to < 0)
        return;
    // The reorder is done on a copy, and the undo command applies it to the layer. Moving from 0
    // to 2 in A, B, C erases A to leave B, C and then inserts it at 2, giving B, C, A; the target
    // needs no correction for the erased element.
    CutSetting copy(*layer);
    SubLayer moved = copy.subLayers[size_t(from)];
    copy.subLayers.erase(copy.subLayers.begin() + from);
    copy.subLayers.insert(copy.subLayers.begin() + to, moved);
    // The bar has moved the tab itself, but the numbers in the texts follow position and have to
    // be written again.
    if (w.tabCuts)
        for (int i = 0; i < w.tabCuts->count() && i < n; ++i) {
            const SubLayer &s = copy.subLayers[size_t(i)];
            w.tabCuts->setTabText(i, QStringLiteral("%1 %2").arg(i + 1).arg(
                                         s.subname.isEmpty() ? CutTypeName(s.type) : s.subname));
        }
    ProgramUndoStack().Push(new UndoReplaceCutSetting(layer, copy, false));
}

// Swaps only the power and enable widgets to the chosen laser, with quickRefresh raised so that
// showing the values does not store them.
void LayerListPanel::ShowLaserValues(bool second)
{
    CutSetting *layer = SelectedCutSetting();
    if (!layer)
        return;
    quickRefresh = true;
    const SubLayer &s = layer->subLayers[size_t(std::min(currentSubLayer, int(layer->subLayers.size()) - 1))];
    if (w.cbLaserEnabled)
        w.cbLaserEnabled->setChecked(second ? s.enableLaser2 : s.enableLaser1);
    SetIfDifferent(w.sbMinPower, second ? s.minPower2 : s.minPower);
    SetIfDifferent(w.sbMaxPower, second ? s.maxPower2 : s.maxPower);
    quickRefresh = false;
}

void LayerListPanel::on_rbLaser1_clicked(bool checked)
{
    if (checked)
        ShowLaserValues(false);
}

void LayerListPanel::on_rbLaser2_clicked(bool checked)
{
    if (checked)
        ShowLaserValues(true);
}

// One undo step for one quick field, only when the value really changes.
void LayerListPanel::PushLayerValue(int id, const QVariant &value)
{
    CutSetting *layer = SelectedCutSetting();
    // Values that arrive while the widgets are being filled are not user edits and must not reach
    // the undo stack.
    if (windowUpdateGuard || quickRefresh || !layer)
        return;
    const int sub = std::min(currentSubLayer, int(layer->subLayers.size()) - 1);
    const QVariant old = CutFields::FieldValueById(*layer, id, sub);
    UndoNode *command = nullptr;
    switch (UndoChangeCutSetting::TypeOf(id)) {
    case UndoChangeCutSetting::Float:
        // Frequencies are compared as whole numbers, so 20000.4 against a stored 20000 counts as
        // unchanged and adds no step.
        if (id == CutField_Frequency) {
            if (old.toInt() == int(value.toFloat()))
                return;
        } else if (old.toFloat() == value.toFloat()) {
            return;
        }
        command = new UndoChangeCutSetting(layer, id, value.toFloat(), sub);
        break;
    case UndoChangeCutSetting::Int:
        if (old.toInt() == value.toInt())
            return;
        command = new UndoChangeCutSetting(layer, id, qint32(value.toInt()), sub);
        break;
    case UndoChangeCutSetting::Bool:
        command = new UndoChangeCutSetting(layer, id, value.toBool(), sub);
        break;
    // Fields of other types are not handled here; the link path, for one, is pushed directly by
    // on_pbUnlinkLayer_clicked().
    default:
        return;
    }
    ProgramUndoStack().Push(command);
}

void LayerListPanel::on_cbLaserEnabled_stateChanged(int state)
{
    // The same check box serves both lasers, and the radio buttons decide which field is written.
    // With neither checked, nothing is stored.
    if (w.rbLaser1 && w.rbLaser1->isChecked())
        PushLayerValue(CutField_EnableLaser1, state != 0);
    else if (w.rbLaser2 && w.rbLaser2->isChecked())
        PushLayerValue(CutField_EnableLaser2, state != 0);
}

void LayerListPanel::on_sbSpeed_valueChanged(double value)
{
    // Undoes the scaling of RedrawQuickCutSettings(): with a scale of 60, a box value of 600 is
    // stored as 10.
    PushLayerValue(CutField_Speed, float(value / SpeedUnitScale));
}

void LayerListPanel::on_sbSpeed_editingFinished()
{
    // Sends the final value once more. If the change slot already stored it, PushLayerValue()
    // finds it equal and drops it.
    if (w.sbSpeed)
        on_sbSpeed_valueChanged(w.sbSpeed->value());
}

void LayerListPanel::on_sbMinPower_valueChanged(double value)
{
    const bool l2 = w.rbLaser2 && w.rbLaser2->isChecked();
    PushLayerValue(l2 ? CutField_MinPower2 : CutField_MinPower, float(value));
}

void LayerListPanel::on_sbMaxPower_valueChanged(double value)
{
    const bool l2 = w.rbLaser2 && w.rbLaser2->isChecked();
    PushLayerValue(l2 ? CutField_MaxPower2 : CutField_MaxPower, float(value));
}

// Stores the finished value and then drags the opposite limit along so that minimum does not
// exceed maximum. The value just typed wins over the older one.
void LayerListPanel::ApplyPowerLimit(bool minimum)
{
    CutSetting *layer = SelectedCutSetting();
    QDoubleSpinBox *box = minimum ? w.sbMinPower : w.sbMaxPower;
    if (!layer || !box)
        return;
    const bool l2 = w.rbLaser2 && w.rbLaser2->isChecked();
    const float v = float(box->value());
    PushLayerValue(minimum ? (l2 ? CutField_MinPower2 : CutField_MinPower)
                           : (l2 ? CutField_MaxPower2 : CutField_MaxPower), v);
    const int sub = std::min(currentSubLayer, int(layer->subLayers.size()) - 1);
    const SubLayer &s = layer->subLayers[size_t(sub)];
    // The limits are compared after the first push. A minimum of 30 against a maximum of 20 raises
    // the maximum to 30; a maximum of 10 against a minimum of 20 lowers the minimum to 10.
    if (minimum && v > (l2 ? s.maxPower2 : s.maxPower))
        PushLayerValue(l2 ? CutField_MaxPower2 : CutField_MaxPower, v);
    else if (!minimum && v < (l2 ? s.minPower2 : s.minPower))
        PushLayerValue(l2 ? CutField_MinPower2 : CutField_MinPower, v);
}

void LayerListPanel::on_sbMinPower_editingFinished() { ApplyPowerLimit(true); }
void LayerListPanel::on_sbMaxPower_editingFinished() { ApplyPowerLimit(false); }

void LayerListPanel::on_sbNumberOfPasses_valueChanged(int value)
{
    PushLayerValue(CutField_NumPasses, value);
}

void LayerListPanel::on_sbInterval_editingFinished()
{
    CutSetting *layer = SelectedCutSetting();
    // The guards are tested here as well as in PushLayerValue(), because the image branch below
    // also pushes a command directly.
    if (!layer || !w.sbInterval || windowUpdateGuard || quickRefresh)
        return;
    const float mm = w.sbInterval->ValueInUnits(0, true);
    if (!w.sbInterval->IsValid())
        return; // the field shows why
    const int sub = std::min(currentSubLayer, int(layer->subLayers.size()) - 1);
    // An unchanged interval adds no step. Zero and negative values stop here, which also protects
    // the division by mm below.
    if (layer->subLayers[size_t(sub)].interval == mm || mm <= 0.0f)
        return;
    // An image layer stores the interval and the matching dots per inch, and the group lets one
    // undo take both back. An interval of 0.1 mm gives 25.4 / 0.1 = 254.
    if (layer->IsImage()) {
        UndoGroupScope group(ProgramUndoStack(), QCoreApplication::translate("MainWindow", "Set scan interval"));
        PushLayerValue(CutField_Interval, mm);
        ProgramUndoStack().Push(new UndoChangeCutSetting(layer, CutField_Dpi, 25.4f / mm, 0));
    } else {
        PushLayerValue(CutField_Interval, mm);
    }
}

void LayerListPanel::on_sbFrequency_valueChanged(double value)
{
    // Rounding removes the fraction that floating-point multiplication can leave, so the stored
    // value is a whole number.
    PushLayerValue(CutField_Frequency, float(std::lround(value * 1000.0)));
}

void LayerListPanel::on_sbQPulseWidth_valueChanged(double value)
{
    PushLayerValue(CutField_QPulseWidth, float(value));
}

void LayerListPanel::on_sbMaterialHeight_valueChanged(double value)
{
    Project *p = CurrentProject();
    if (windowUpdateGuard || !p)
        return;
    const float h = float(value / DistanceUnitScale);
    // The command gets the new height and the one still in the project, so it can go both ways.
    // Both are in stored units, hence the division by the display scale.
    if (h != p->materialHeight)
        ProgramUndoStack().Push(new UndoEditMaterialHeight(h, p->materialHeight));
}

void LayerListPanel::on_sbSupportHeight_valueChanged(double value)
{
    if (windowUpdateGuard)
        return;
    // This is a preference rather than project data, so it is written directly and makes no undo
    // step.
    if (Prefs *prefs = Prefs::Singleton())
        prefs->SupportHeight = float(value / DistanceUnitScale);
}

void LayerListPanel::on_pbCopyCut_clicked()
{
    CutSetting *layer = SelectedCutSetting();
    const auto say = [this](const QString &text) {
        if (notice)
            notice(text);
        else
            AskYesNo(QCoreApplication::translate("MainWindow", "Copy"), text, false, true);
    };
    // The null test must come first: the messages below read the layer's name and kind.
    if (!layer || layer->IsTool()) {
        say(QCoreApplication::translate("MainWindow", "Select a layer in the list to copy its settings; tool layers have none to copy."));
        return;
    }
    (layer->IsImage() ? imageCache : vectorCache).Assign(*layer);
    say(layer->IsImage() ? QCoreApplication::translate("MainWindow", "The settings of %1 are copied: Paste gives them to another image layer.").arg(layer->name)
                         : QCoreApplication::translate("MainWindow", "The settings of %1 are copied: Paste gives them to another vector layer.").arg(layer->name));
}

void LayerListPanel::on_pbPasteCut_clicked()
{
    CutSetting *layer = SelectedCutSetting();
    if (!layer || layer->IsTool())
        return;
    // The cache is picked by the kind of the target, so settings copied from an image layer are
    // not pasted onto a vector layer or the reverse.
    ProgramUndoStack().Push(new UndoReplaceCutSetting(layer, layer->IsImage() ? imageCache : vectorCache, true));
}

void LayerListPanel::on_pbUnlinkLayer_clicked()
{
    CutSetting *layer = SelectedCutSetting();
    if (!layer)
        return;
    // Unlinking goes through the undo stack, so it can be taken back. The redraw follows the push
    // so that it reads the changed setting, starting again at the first sublayer.
    ProgramUndoStack().Push(new UndoChangeCutSetting(layer, CutField_LinkPath, QString(), 0));
    currentSubLayer = 0;
    RedrawQuickCutSettings();
}
