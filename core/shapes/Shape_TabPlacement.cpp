#include "core/shapes/Shape.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/TabGenerator.h"

namespace {

// False when the layer gives its shapes no tabs (its disabled ones counted as given when
// evenWhenDisabled); else the rules of list B when useB, of list A otherwise.
bool LayerTabRules(const CutSetting &layer, bool useB, bool evenWhenDisabled,
                   CutSetting::TabSnapshot &rules)
{
    if (!layer.tabSnapshotValid && !layer.HasCutSubLayer())
        return false;
    rules = TabRulesOf(layer, useB);
    return evenWhenDisabled || rules.tabsEnabled;
}

} // namespace

bool Shape::LayerGivesNoTabs() const
{
    CutSetting::TabSnapshot rules;
    return cutSetting && !LayerTabRules(*cutSetting, UsesTabListB(), false, rules);
}

QVector<Point2> Shape::EffectiveTabs(bool forceListA, bool evenWhenDisabled)
{
    const bool useB = !forceListA && UsesTabListB();
    // forceListA: list A is the active list for this call only.
    const quint8 keptB = editFlags & Edit_UseTabsB;
    if (forceListA)
        editFlags &= quint8(~Edit_UseTabsB);
    struct Restore
    {
        Shape *s;
        quint8 bit;
        ~Restore() { s->editFlags |= bit; }
    } restore{this, keptB};

    if (CutSetting *layer = cutSetting) {
        CutSetting::TabSnapshot rules;
        if (!LayerTabRules(*layer, useB, evenWhenDisabled, rules))
            return {};
        if (rules.manualTabs != ActiveTabsManual()) {
            SetActiveTabsManual(rules.manualTabs);
            MarkChanged();
        }
    }
    const bool stale = IsChanged() || (cutSetting && cutSetting->changed);
    if (stale) {
        if (!ActiveTabsManual())
            RegenerateAutoTabs();
        else if (!ActiveTabs().isEmpty())
            SnapManualTabs(false, 0.0f);
        ClearChanged();
    }
    return useB ? altTabs : tabs;
}

void Shape::RegenerateAutoTabs()
{
    if (!cutSetting)
        return;
    TabGenerator gen;
    gen.layer = cutSetting;
    gen.skipInner = TabRulesOf(*cutSetting, cutSetting->tabSnapshotValid).skipInnerTabs;
    if (const Project *project = CurrentProject()) {
        for (Shape *s : project->ShapesOfLayer(LayerOf()))
            gen.shapes.append(s);
    }
    gen.Generate();
    gen.Clear();
}
