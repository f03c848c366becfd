/*
 * Carries out the layer list changes that reach beyond a single field: output, visibility and air
 * for all rows, priority order, and deletion of a layer's shapes. The menu slots only choose a
 * switch and a mode for SwitchAll, which walks the rows of the tree and pushes undo commands for
 * the settings behind them. Sorting takes its order from the layer tables instead, and deletion
 * goes through the current project.
 */
#include "ui/layers/LayerListPanel.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutFieldIds.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoStack.h"
#include "ui/layers/LayerListCells.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTreeWidget>

// Groups the commands under groupText, with one command for each layer whose state differs from
// the wanted one.
void LayerListPanel::SwitchAll(Switch what, Mode mode, const QString &groupText)
{
    if (!w.tvCutSettings)
        return;
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, groupText);
    for (int i = 0; i < w.tvCutSettings->topLevelItemCount(); ++i) {
        CutSetting *s = CutSettingTreeItem::SettingOf(w.tvCutSettings->topLevelItem(i));
        // Tool layers can be shown and hidden, but their output and air are left alone.
        if (!s || (what != Switch::Hide && s->IsTool()))
            continue;
        const bool now = what == Switch::Output ? s->doOutput
                         : what == Switch::Hide ? s->hide
                                                : s->Primary().runBlower;
        // For Hide, "On" means shown.
        bool next = mode == Mode::Invert ? !now : (mode == Mode::On);
        // The field stores "hidden", so On and Off swap while Invert needs no swap. Show all on a
        // layer with hide = true: the line above gives next = true, this turns it to false, and
        // the command is pushed.
        if (what == Switch::Hide && mode != Mode::Invert)
            next = mode == Mode::Off;
        if (next == now)
            continue;
        const int id = what == Switch::Output ? CutField_DoOutput
                       : what == Switch::Hide ? CutField_Hide
                                              : CutField_RunBlower;
        stack.Push(new UndoChangeCutSetting(s, id, next, 0));
    }
}

void LayerListPanel::on_actionEnable_all_cut_layers_triggered()
{
    SwitchAll(Switch::Output, Mode::On, QCoreApplication::translate("MainWindow", "Enable all cut layers"));
}
void LayerListPanel::on_actionDisable_all_cut_layers_triggered()
{
    SwitchAll(Switch::Output, Mode::Off, QCoreApplication::translate("MainWindow", "Disable all cut layers"));
}
void LayerListPanel::on_actionInvert_enabled_cut_layers_triggered()
{
    SwitchAll(Switch::Output, Mode::Invert, QCoreApplication::translate("MainWindow", "Invert enabled cut layers"));
}
void LayerListPanel::on_actionShow_all_cut_layers_triggered()
{
    SwitchAll(Switch::Hide, Mode::On, QCoreApplication::translate("MainWindow", "Show all cut layers"));
}
void LayerListPanel::on_actionHide_all_cut_layers_triggered()
{
    SwitchAll(Switch::Hide, Mode::Off, QCoreApplication::translate("MainWindow", "Hide all cut layers"));
}
void LayerListPanel::on_actionInvert_visible_cut_layers_triggered()
{
    SwitchAll(Switch::Hide, Mode::Invert, QCoreApplication::translate("MainWindow", "Invert visible cut layers"));
}
void LayerListPanel::on_actionEnable_all_air_triggered()
{
    SwitchAll(Switch::Air, Mode::On, QCoreApplication::translate("MainWindow", "Enable all air assist"));
}
void LayerListPanel::on_actionDisable_all_air_triggered()
{
    SwitchAll(Switch::Air, Mode::Off, QCoreApplication::translate("MainWindow", "Disable all air assist"));
}
void LayerListPanel::on_actionInvert_all_air_triggered()
{
    SwitchAll(Switch::Air, Mode::Invert, QCoreApplication::translate("MainWindow", "Invert all air assist"));
}

// Makes each priority equal to the layer's position in the sorted order. If the order is A, B, C
// with priorities 0, 2, 1, A is left out and one command sets B to 1 and C to 2.
void LayerListPanel::SortCutsLast()
{
    const std::vector<CutSetting *> order = LayerTables::Current().SortedLayerOrder();
    std::vector<CutSetting *> noted;
    std::vector<qint32> priorities;
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i]->priority != int(i)) {
            noted.push_back(order[i]);
            priorities.push_back(qint32(i));
        }
    }
    // An order that is already right adds no undo step.
    if (!noted.empty())
        ProgramUndoStack().Push(new UndoChangeCutPriority_Bulk(noted, priorities));
}

void LayerListPanel::on_pbDeleteLayer_clicked()
{
    CutSetting *s = SelectedCutSetting();
    Project *p = CurrentProject();
    if (!s || !p)
        return;
    // Holding Shift skips the question entirely, because the second operand is then not evaluated.
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier)
        && !AskYesNo(QCoreApplication::translate("MainWindow", "Delete Layer"),
                     QCoreApplication::translate("MainWindow", "Are you sure you want to delete this layer and all its objects?\n(Hold Shift when clicking the delete button to bypass this)"),
                     true, false))
        return;
    // Shapes go first, so receivers of the selection event find them already deleted.
    p->DeleteLayerShapes(s->layer);
    SendLaserEvent(LE_SelectionChanged);
}
