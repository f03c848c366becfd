// The layer editors: tab rules, their preview on the canvas and the clearing of tabs.
#include "ui/layers/CutSettingEditBase.h"
#include "ui/layers/CutSettingEditBase_p.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutLibrary.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "ui/layers/CutSettingEditFormCommon.h"
#include "ui/layers/LayerPaletteIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace cutsettingedit_p;

// --- tabs -------------------------------------------------------------------------------------

void CutSettingEditBase::NotifyLayerShapes()
{
    // Does nothing without an open project or a record. The handlers call it after they have
    // written the snapshot, so the shapes are marked changed once the new rule is in place.
    Project *project = CurrentProject();
    const CutSetting *record = SourceRecord();
    if (project && record)
        project->MarkLayerShapesChanged(record->layer);
}

void CutSettingEditBase::Repaint()
{
    SendLaserEvent(LE_Redraw);
}

void CutSettingEditBase::TabsUpdateLimitsFor(float tabSizeMm)
{
    // The spacing has to stay at least 1 mm above the tab size, so a 3 mm tab gives bounds of 4
    // and 2000.
    ConfigureDistanceSpinBox(f->sbTabSpacing, tabSizeMm + 1.0f, 2000.0f, 1.0f, 2);
}

void CutSettingEditBase::TabsUpdateLimits()
{
    // The box holds display units; dividing by DistanceUnitScale gives the millimetres that the
    // limit is worked out in.
    TabsUpdateLimitsFor(float(f->sbTabSize->value() / DistanceUnitScale));
}

void CutSettingEditBase::on_sbTabSize_valueChanged(double value)
{
    // Values put into the box under the loading flag are not edits and must not be written back to
    // the snapshot.
    if (loading)
        return;
    if (CutSetting *src = SourceRecord())
        src->tabSnapshot.tabSize = float(value / DistanceUnitScale);
    TabsUpdateLimits();
    Repaint();
}

void CutSettingEditBase::on_sbTabSpacing_valueChanged(double value)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord())
        src->tabSnapshot.tabSpacing = float(value / DistanceUnitScale);
    NotifyLayerShapes();
    Repaint();
}

void CutSettingEditBase::on_sbTabCount_valueChanged(int n)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.tabCount = n;
        // With the limit on, the maximum may not lie below the count: raising the count to 8 over
        // a maximum of 6 lifts the maximum to 8. Its box is set under the loading flag, so
        // on_sbTabCountMax_valueChanged returns at once.
        if (src->tabSnapshot.limitMaxTabs && src->tabSnapshot.tabCountMax < n) {
            src->tabSnapshot.tabCountMax = n;
            WithFlag(loading, [&] { f->sbTabCountMax->setValue(n); });
        }
    }
    NotifyLayerShapes();
    Repaint();
}

void CutSettingEditBase::on_sbTabCountMax_valueChanged(int n)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.tabCountMax = n;
        if (n < src->tabSnapshot.tabCount) {
            src->tabSnapshot.tabCount = n;
            // No loading flag here, so on_sbTabCount_valueChanged runs inside this call. Lowering
            // the maximum from 5 to 3 has already made both snapshot values 3, so that handler
            // finds nothing to lift and the exchange ends.
            f->sbTabCount->setValue(n);
        }
    }
    NotifyLayerShapes();
    Repaint();
}

void CutSettingEditBase::on_cbTabsLimitMax_clicked(bool checked)
{
    if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.limitMaxTabs = checked;
        // A maximum left over from earlier may be too small when the limit is switched on: a count
        // of 7 with a maximum of 4 becomes 7 and 7.
        if (checked && src->tabSnapshot.tabCount >= src->tabSnapshot.tabCountMax) {
            src->tabSnapshot.tabCountMax = src->tabSnapshot.tabCount;
            WithFlag(loading, [&] { f->sbTabCountMax->setValue(src->tabSnapshot.tabCount); });
        }
    }
    NotifyLayerShapes();
    UpdateTabsUI();
    Repaint();
}

// Writes the rule widgets to the snapshot together. limitMaxTabs goes the other way, from snapshot
// to check box, because on_cbTabsLimitMax_clicked is where that flag is written.
void CutSettingEditBase::TabsTypeChanged()
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord()) {
        CutSetting::TabSnapshot &t = src->tabSnapshot;
        t.skipInnerTabs = f->cbSkipInner->isChecked();
        t.tabsUseSpacing = f->rbTabUseSpacing->isChecked();
        t.tabCount = f->sbTabCount->value();
        t.tabCountMax = f->sbTabCountMax->value();
        t.tabSpacing = float(f->sbTabSpacing->value() / DistanceUnitScale);
        QSignalBlocker block(f->cbTabsLimitMax);
        f->cbTabsLimitMax->setChecked(t.limitMaxTabs);
    }
    NotifyLayerShapes();
    UpdateTabsUI();
    Repaint();
}

void CutSettingEditBase::on_rbTabUseSpacing_clicked() { TabsTypeChanged(); }
void CutSettingEditBase::on_rbTabUseCount_clicked() { TabsTypeChanged(); }
void CutSettingEditBase::on_cbSkipInner_clicked(bool) { TabsTypeChanged(); }
// The state is inverted because the second argument of TabGenChanged means manual.
void CutSettingEditBase::on_rbTabsAuto_clicked(bool checked) { TabGenChanged(true, !checked); }
void CutSettingEditBase::on_rbTabsManual_clicked(bool checked) { TabGenChanged(true, checked); }

// Switches between automatic and manual tabs. Going to automatic may ask first, since hand-placed
// tabs would be lost. With forceManual just the two radio buttons change, and the snapshot and
// shapes keep what they had.
void CutSettingEditBase::TabGenChanged(bool enabled, bool manual, bool forceManual)
{
    const std::vector<Shape *> shapes = ShapesOf(SourceRecord());
    if (!manual && !loading) {
        bool handPlaced = false;
        for (Shape *s : shapes)
            if (s->ActiveTabsManual() && !s->EffectiveTabs(false, false).isEmpty())
                handPlaced = true;
        if (handPlaced
            && !AskQuestion(this, QCoreApplication::translate("CutSettingEdit", "Switch to Automatic Tabs"),
                            QCoreApplication::translate("CutSettingEdit",
                                "You already have manually placed tabs. Switching to automatic will remove them. Are you sure?"))) {
            // On a refusal nothing has been written yet, so putting the radio button back is
            // enough. Both buttons are blocked because checking one also toggles the other.
            QSignalBlocker a(f->rbTabsAuto), m(f->rbTabsManual);
            f->rbTabsManual->setChecked(true);
            return;
        }
        TabsTypeChanged();
    }
    if (loading)
        return;
    if (forceManual) {
        QSignalBlocker a(f->rbTabsAuto), m(f->rbTabsManual);
        f->rbTabsAuto->setChecked(false);
        f->rbTabsManual->setChecked(true);
    } else if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.manualTabs = manual;
        src->tabSnapshot.tabsEnabled = enabled;
        // Only the shapes' preview lists follow; their own tabs change on OK, as undo steps.
        for (Shape *s : shapes)
            if (s->UsesTabListB())
                s->SetTabsAuto(!manual);
    }
    UpdateTabsUI();
    Repaint();
}

// Manual mode disables the whole automatic rule. In automatic mode the count box stays usable for
// both rules and changes its meaning: a minimum with spacing, the exact number with count. The
// maximum also needs its limit box ticked.
void CutSettingEditBase::UpdateTabsUI()
{
    if (!f->grp_Tabs->isChecked())
        return;
    const bool manual = f->rbTabsManual->isChecked();
    const bool spacing = f->rbTabUseSpacing->isChecked();
    f->sbTabSpacing->setEnabled(!manual && spacing);
    f->cbTabsLimitMax->setEnabled(!manual && spacing);
    for (QWidget *w : {static_cast<QWidget *>(f->sbTabCount), static_cast<QWidget *>(f->rbTabUseSpacing),
                       static_cast<QWidget *>(f->rbTabUseCount), static_cast<QWidget *>(f->cbSkipInner)})
        w->setEnabled(!manual);
    f->sbTabCountMax->setEnabled(!manual && spacing && f->cbTabsLimitMax->isChecked());
    f->lblMinTabs->setText(spacing ? QCoreApplication::translate("CutSettingEdit", "Min Tabs")
                                   : QCoreApplication::translate("CutSettingEdit", "Tab Count"));
}

void CutSettingEditBase::on_grp_Tabs_clicked(bool)
{
    if (loading)
        return;
    on_buttonBox_accepted();
    // The state is read back from CurrentSub() after the call above, not taken from the signal's
    // argument.
    const bool on = CurrentSub().tabsEnabled;
    // Written before TabGenChanged, because that method returns without storing the flag if the
    // user refuses the switch to automatic.
    if (CutSetting *src = SourceRecord())
        src->tabSnapshot.tabsEnabled = on;
    UpdateTabsUI();
    TabGenChanged(on, f->rbTabsManual->isChecked());
    UpdateTabPreview();
    Repaint();
}

// Returns false when the user refuses, and true when the tabs were cleared or there was nothing to
// clear, so a caller can go on after true.
bool CutSettingEditBase::ClearTabs()
{
    CutSetting *layer = SourceRecord();
    if (!layer)
        return true;
    const std::vector<Shape *> shapes = ShapesOf(layer);
    bool any = false;
    for (Shape *s : shapes)
        if (!s->EffectiveTabs(false, false).isEmpty())
            any = true;
    if (!any)
        return true;
    if (!AskQuestion(this, QCoreApplication::translate("CutSettingEdit", "Clear All Tabs"),
                     QCoreApplication::translate("CutSettingEdit",
                         "This will clear all existing tabs on this layer. Are you sure?")))
        return false;
    // The request reaches the shapes on OK, as one undo step per shape; until then only
    // their preview lists are emptied, so Cancel leaves every tab where it was.
    layer->clearAllTabs = true;
    layer->tabSnapshot.manualTabs = true;
    for (Shape *s : shapes)
        if (s->UsesTabListB())
            s->ClearTabs();
    // During loading the record and the preview lists still change, but the radio buttons are left
    // to the code that is filling the form.
    if (!loading) {
        QSignalBlocker a(f->rbTabsAuto), m(f->rbTabsManual);
        f->rbTabsManual->setChecked(true);
        f->rbTabsAuto->setChecked(false);
        UpdateTabsUI();
        Repaint();
    }
    return true;
}
