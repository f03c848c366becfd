/*
 * Runs the cut settings editor for a double-clicked layer and turns its result into undo steps.
 * The editor gets all non-tool layers of the list and hands back copies, so the layers themselves
 * change only after it is accepted. ApplyEditedCopies then compares each layer with its copy and
 * picks small per-field commands or a replacement of the whole setting, with extra commands for
 * the tabs on shapes. Layers and copies are matched by index, so both vectors must keep the same
 * order.
 */
#include "ui/layers/LayerListPanel.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutFieldIds.h"
#include "core/document/CutSettingFields.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTabs.h"
#include "ui/layers/CutSettingEditBase.h"
#include "ui/layers/CutSettingEditors.h"
#include "ui/layers/LayerListCells.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

bool Has(const std::vector<int> &ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Gives an empty list when there is no project or no layer, so callers can loop without checks.
std::vector<Shape *> ShapesOn(const CutSetting *layer)
{
    Project *p = CurrentProject();
    return p && layer ? p->ShapesOfLayer(layer->layer) : std::vector<Shape *>();
}

// The single-field command of an id with a value taken from a setting.
void PushField(CutSetting *target, int id, const CutSetting &from, int sub)
{
    // An invalid value means that the field cannot be read from this setting, and no command is
    // made.
    const QVariant v = CutFields::FieldValueById(from, id, sub);
    if (!v.isValid())
        return;
    UndoNode *command = nullptr;
    // The value is converted to the field's own type so that the matching constructor is chosen;
    // an id of another type pushes nothing.
    switch (UndoChangeCutSetting::TypeOf(id)) {
    case UndoChangeCutSetting::Int: command = new UndoChangeCutSetting(target, id, qint32(v.toInt()), sub); break;
    case UndoChangeCutSetting::Float: command = new UndoChangeCutSetting(target, id, v.toFloat(), sub); break;
    case UndoChangeCutSetting::Bool: command = new UndoChangeCutSetting(target, id, v.toBool(), sub); break;
    case UndoChangeCutSetting::Text: command = new UndoChangeCutSetting(target, id, v.toString(), sub); break;
    default: return;
    }
    ProgramUndoStack().Push(command);
}

// Fills the copies even when the dialog is cancelled, so the caller must check the returned flag
// before using them.
bool DefaultRunEditor(const std::vector<CutSetting *> &layers, int index, Protocol *device,
                      std::vector<CutSetting> &copies)
{
    std::unique_ptr<CutSettingEditBase> editor = MakeCutSettingEditor(device, nullptr);
    editor->SetLayerList(layers, index, device);
    const bool accepted = editor->exec() == QDialog::Accepted;
    copies = editor->EditedCopies();
    return accepted;
}

} // namespace

void LayerListPanel::on_tvCutSettings_doubleClicked(QTreeWidgetItem *item)
{
    if (!device) {
        AskYesNo(QCoreApplication::translate("MainWindow", "No device selected"),
                 QCoreApplication::translate("MainWindow",
                                             "You cannot change layer settings without a device selected"),
                 false, true);
        return;
    }
    CutSetting *clicked = CutSettingTreeItem::SettingOf(item);
    if (!clicked || clicked->IsTool() || !w.tvCutSettings)
        return;
    std::vector<CutSetting *> layers;
    std::vector<Shape *> shapes;
    int current = 0;
    for (int i = 0; i < w.tvCutSettings->topLevelItemCount(); ++i) {
        CutSetting *s = CutSettingTreeItem::SettingOf(w.tvCutSettings->topLevelItem(i));
        if (!s || s->IsTool())
            continue;
        // The index counts layers handed to the editor, not rows. With the rows tool, A, B and a
        // click on B, current becomes 1.
        if (s == clicked)
            current = int(layers.size());
        layers.push_back(s);
        for (Shape *shape : ShapesOn(s))
            shapes.push_back(shape);
    }
    const Prefs *prefs = Prefs::Singleton();
    // Without preferences the tabs are selected as in the normal mode; only SimpleMode skips it.
    if (!(prefs && prefs->SimpleMode))
        for (Shape *s : shapes)
            s->SelectTabList(true, true);
    std::vector<CutSetting> copies;
    const bool accepted = runEditor ? runEditor(layers, current, device, copies)
                                    : DefaultRunEditor(layers, current, device, copies);
    // This and the loop below run after Cancel too, since the tab selection was made before the
    // dialog opened.
    for (CutSetting *s : layers)
        s->ResetTabRulesSnapshot();
    for (Shape *s : shapes) {
        s->SelectTabList(false, false);
        s->MarkChanged();
    }
    // A replaced runEditor may return any number of copies; a count that differs from the layers
    // is ignored as a whole.
    if (accepted && !layers.empty() && copies.size() == layers.size())
        ApplyEditedCopies(layers, copies);
    // The clear-tabs request has been turned into undo steps, or dropped with Cancel.
    for (CutSetting *s : layers)
        s->clearAllTabs = false;
    SendLaserEvent(LE_Redraw);
}

void LayerListPanel::ApplyEditedCopies(const std::vector<CutSetting *> &layers,
                                       const std::vector<CutSetting> &copies)
{
    // Counts the differences first, so that accepting the dialog without edits opens no undo
    // group.
    size_t changed = 0;
    for (size_t i = 0; i < layers.size() && i < copies.size(); ++i)
        if (!layers[i]->DiffFieldIds(copies[i]).empty())
            ++changed;
    if (changed == 0)
        return;
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, QCoreApplication::translate("MainWindow", "Change cut settings"));
    for (size_t i = 0; i < layers.size() && i < copies.size(); ++i) {
        CutSetting *o = layers[i];
        // A local copy, because UpdateTabsEnabled may adjust it below and the caller's copies are
        // const.
        CutSetting e(copies[i]);
        // Taken before any command is pushed; the tab and event decisions further down rely on
        // this first comparison.
        const std::vector<int> d = o->DiffFieldIds(e);
        if (d.empty())
            continue;
        const std::vector<Shape *> shapes = ShapesOn(o);
        for (Shape *s : shapes)
            s->MarkChanged();
        // Read before the commands and Assign can change the layer, as the tab type command needs
        // the previous mode.
        const bool wasManual = o->manualTabs;
        const bool structural = Has(d, CutField_Other) || Has(d, CutField_ManualTabs)
                                || Has(d, CutField_TabGeometry) || Has(d, CutField_TabsEnabled);
        // Up to six changed fields without a structural one become single commands. Seven fields,
        // or one structural field such as the tab geometry, lead to one replacement of the whole
        // setting.
        if (!structural && d.size() <= 6) {
            // Field by field, each sub-layer field on the sub-layer where it changed.
            for (int id : d)
                if (UndoChangeCutSetting::IsLayerField(id))
                    PushField(o, id, e, 0);
            // Compares sub-layers pair by pair, so a speed changed only on the second one is
            // pushed with sub = 1. Layer-wide fields are skipped here because the loop above has
            // pushed them.
            for (size_t sub = 0; sub < o->subLayers.size() && sub < e.subLayers.size(); ++sub)
                for (int id : SubLayer::DiffFieldIds(o->subLayers[sub], e.subLayers[sub]))
                    if (!UndoChangeCutSetting::IsLayerField(id))
                        PushField(o, id, e, int(sub));
        } else {
            // Must come before the push and Assign, which both take their values from this copy.
            e.UpdateTabsEnabled();
            stack.Push(new UndoReplaceCutSetting(o, e, false));
        }
        if (Has(d, CutField_ClearAllTabs))
            for (Shape *s : shapes)
                stack.Push(new UndoChangeTabs(s, UndoChangeTabs::RemoveAll, Point2(), false));
        if (Has(d, CutField_ManualTabs)) {
            stack.Push(new UndoChangeTabType(QVector<Shape *>(shapes.begin(), shapes.end()), wasManual));
        } else if (Has(d, CutField_TabGeometry)) {
            for (Shape *s : shapes)
                s->MarkChanged();
        }
        // Assign brings the layer to the edited state whichever branch ran. The clear request is
        // kept out of it by restoring the layer's own flag, since the request has already become
        // commands above.
        const bool clear = o->clearAllTabs;
        o->Assign(e);
        o->clearAllTabs = clear;
        // A different number of sub-layers is announced as a change to the layers in use; other
        // edits name just this layer.
        if (Has(d, CutField_SubLayerCount))
            SendLaserEvent(LE_LayersInUseChanged);
        else
            SendLaserEventArg(LE_CutSettingChanged, o);
    }
}
