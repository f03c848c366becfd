// The layer palette: its icons and check marks, and putting the selection on a layer.
#include "ui/layers/LayerListPanel.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutFieldIds.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoTabs.h"
#include "core/undo/UndoStack.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "ui/canvas/EditWindow.h"
#include "ui/layers/LayerListCells.h"
#include "ui/layers/LayerPaletteIcons.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

// --- palette ----------------------------------------------------------------------------------

void LayerListPanel::BuildPaletteActions()
{
    paletteActions.clear();
    if (!w.tbCutPalette)
        return;
    // Separators are skipped so that an action's position in paletteActions equals its layer slot.
    // The other palette methods index this list by slot, so a changed toolbar needs the list
    // rebuilt before they run.
    for (QAction *a : w.tbCutPalette->actions())
        if (!a->isSeparator())
            paletteActions.push_back(a);
}

// The icon set is redrawn first and then handed out by slot, since Button() returns images made by
// the last rebuild. Labels are drawn when there are no preferences to consult.
void LayerListPanel::UpdatePaletteIcons()
{
    const Prefs *prefs = Prefs::Singleton();
    LayerPaletteIcons::Rebuild(prefs ? prefs->ShowPaletteLabels : true, QApplication::font());
    for (int i = 0; i < paletteActions.size(); ++i)
        paletteActions[i]->setIcon(LayerPaletteIcons::Button(i));
}

void LayerListPanel::UpdatePaletteActions()
{
    for (int i = 0; i < paletteActions.size(); ++i)
        UpdatePaletteActionTooltip(i);
}

// The text is set on the toolbar's button rather than on the action, so an action without a button
// is passed over. A slot that has no cut setting gets an empty tooltip, which clears the name it
// showed before.
void LayerListPanel::UpdatePaletteActionTooltip(int slot)
{
    if (slot < 0 || slot >= paletteActions.size() || !w.tbCutPalette)
        return;
    CutSetting *s = CutSettingForLayer(slot, false);
    if (QWidget *button = w.tbCutPalette->widgetForAction(paletteActions[slot]))
        button->setToolTip(s ? s->name : QString());
}

void LayerListPanel::SetCurrentPaletteIndex(int slot)
{
    // The undo command has already moved the tables' index; the checked action is ours.
    int &checked = App().CurrentPaletteSlot;
    // The old action is unchecked before the stored slot changes, because checked is a reference
    // into the application state and the old number is lost once it is assigned.
    if (slot != checked) {
        if (checked >= 0 && checked < paletteActions.size())
            paletteActions[checked]->setChecked(false);
        checked = slot;
    }
    LayerTables::Current().currentLayerIndex = slot;
    // This runs even when the slot did not change: clicking a checkable button that is already
    // checked turns it off, and this turns it on again.
    if (slot >= 0 && slot < paletteActions.size())
        paletteActions[slot]->setChecked(true);
}

// Works in three stages: collect the unlocked shapes, settle what happens to bitmaps and
// hand-placed tabs, then push the undo commands and move the check mark. Until the last stage
// nothing is pushed, so a refusal only has to put the check marks back.
void LayerListPanel::AssignSelectionToLayer(int slot)
{
    // Set while refuse() is switching check marks, so that a signal from those changes cannot
    // start a second assignment.
    if (paletteReset)
        return;
    LayerTables &tables = LayerTables::Current();
    LayerInfo *record = tables.LayerEntry(unsigned(slot));
    CutSetting *target = CutSettingForLayer(slot, false);
    if (!record || !target)
        return;
    const bool tool = record->kind == LayerInfo::ToolLayer;
    QVector<Shape *> shapes;
    // Locked shapes keep their layer. The list may end up empty, and the change is still pushed,
    // so choosing a layer with nothing selected makes it the current one.
    if (MainWindowCore *core = MainWindowCore::Current())
        for (Shape *s : core->Selection().Shapes())
            if (!s->IsLocked())
                shapes.push_back(s);

    // Restores the check marks to the slot that was current before the click. With slot 2 current
    // and slot 5 clicked, 5 is unchecked and 2 is checked. The order matters when both are the
    // same slot, which must end up checked.
    const auto refuse = [&] {
        paletteReset = true;
        if (slot >= 0 && slot < paletteActions.size())
            paletteActions[slot]->setChecked(false);
        const int current = App().CurrentPaletteSlot;
        if (current >= 0 && current < paletteActions.size())
            paletteActions[current]->setChecked(true);
        paletteReset = false;
    };
    // Looks through nested groups and stops at the first child that has manual tabs in effect. It
    // is a std::function because a lambda held in auto cannot call itself; it captures itself by
    // reference, so it must not outlive this call.
    std::function<bool(Shape *)> handPlaced = [&handPlaced](Shape *s) {
        if (s->IsGroup()) {
            for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = static_cast<Shape *>(c->next))
                if (handPlaced(c))
                    return true;
            return false;
        }
        return s->ActiveTabsManual() && !s->EffectiveTabs(false, false).isEmpty();
    };
    std::function<bool(Shape *)> hasBitmap = [&hasBitmap](Shape *s) {
        if (s->IsGroup()) {
            for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = static_cast<Shape *>(c->next))
                if (hasBitmap(c))
                    return true;
            return false;
        }
        return s->Type() == Shape::Type_Bitmap;
    };

    std::vector<std::unique_ptr<UndoChangeTabs>> backups;
    if (tool) {
        for (Shape *s : shapes) {
            if (hasBitmap(s)) {
                const QString why = QCoreApplication::translate("MainWindow", "A bitmap cannot go on a tool layer: T1 and T2 take vector shapes only.");
                // Without a notice callback the reason appears in a message box instead; its
                // answer is not used.
                if (notice)
                    notice(why);
                else
                    AskYesNo(QCoreApplication::translate("MainWindow", "Switch to Tool layer"), why, false, true);
                return refuse();
            }
            if (handPlaced(s)
                && !AskYesNo(QCoreApplication::translate("MainWindow", "Switch to Tool layer"),
                             QCoreApplication::translate("MainWindow", "You have manually placed tabs on the selected shapes and switching to a Tool layer will cause those tabs to be lost. Are you sure?"),
                             true, false))
                return refuse();
        }
    } else if (!target->manualTabs) {
        std::vector<CutSetting *> previews;
        for (Shape *s : shapes) {
            // Shapes that have no tabs in effect lose nothing in the move and need no backup.
            if (s->EffectiveTabs(false, false).isEmpty())
                continue;
            backups.push_back(std::make_unique<UndoChangeTabs>(s, UndoChangeTabs::Backup, Point2(), false));
            if (handPlaced(s) && s->cutSetting)
                previews.push_back(s->cutSetting);
        }
        if (!previews.empty()) {
            // The tab settings of the affected layers are committed before the question and their
            // snapshots reset after it. The reset stands ahead of the test of the answer, so it
            // happens for yes and no alike.
            for (CutSetting *cs : previews)
                cs->CommitTabSettings(false);
            const bool yes = AskYesNo(QCoreApplication::translate("MainWindow", "Switch to Automatic Tabs"),
                                      QCoreApplication::translate("MainWindow", "You already have manually placed tabs in the selected shapes and the new cut layer uses automatic tabs. You will lose the manually placed tabs. Are you sure?"),
                                      true, false);
            for (CutSetting *cs : previews)
                cs->ResetTabRulesSnapshot();
            // On a no, the backups are still owned by their unique_ptrs and are freed on return
            // without reaching the undo stack.
            if (!yes)
                return refuse();
        }
    }
    // Built after the last possible refusal, so no early return can leak it. It takes the old
    // index from the tables, which SetCurrentPaletteIndex() overwrites further down.
    auto *change = new UndoChangeCutIndex(tables.currentLayerIndex, slot, shapes, tool);
    UndoStack &stack = ProgramUndoStack();
    if (backups.empty()) {
        stack.Push(change);
    } else {
        // The group makes the tab backups and the layer change one undo step under the change's
        // own name. The backups go in ahead of the change, and release() passes each one to the
        // stack.
        UndoGroupScope group(stack, change->Name());
        for (auto &b : backups)
            stack.Push(b.release());
        stack.Push(change);
    }
    SetCurrentPaletteIndex(slot);
    SelectionCutSetting();
}
