#include "core/shapes/Shape.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/shapes/GroupShape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

void Shape::AddUses(CutSetting *setting, int uses)
{
    if (!setting || uses <= 0)
        return;
    // As in UpdateRefCounts, the first add lifts a count found below zero to zero; from there
    // the others add one each.
    const auto add = [uses](int &count, const char *below) {
        if (++count < 0) {
            qCDebug(lcKerfXpert) << below;
            count = 0;
        }
        count += uses - 1;
    };
    add(setting->useCount, "Cut RefCount < 0");
    if (LayerInfo *layer = setting->layer)
        add(layer->useCount, "Layer RefCount < 0");
}

void Shape::DropUses(CutSetting *setting, int uses)
{
    if (!setting || uses <= 0)
        return;
    // Each step that would go below zero is reported and stops at zero.
    const auto drop = [uses](int &count, const char *below) {
        if (count >= uses) {
            count -= uses;
            return;
        }
        for (int k = count > 0 ? count : 0; k < uses; ++k)
            qCDebug(lcKerfXpert) << below;
        count = 0;
    };
    drop(setting->useCount, "Cut RefCount < 0");
    if (setting->useCount == 0)
        setting->priority = -1;
    if (LayerInfo *layer = setting->layer)
        drop(layer->useCount, "Layer RefCount < 0");
}

LayerInfo *Shape::LayerOf() const
{
    return cutSetting ? cutSetting->layer : nullptr;
}

void Shape::CopyBaseFrom(const Shape &source)
{
    constexpr quint8 kStateTaken = State_BoundsDirty | State_ControlBoundsDirty | State_InverseDirty;
    xform = source.xform;
    inverseXForm = source.inverseXForm;
    bounds = source.bounds;
    controlBounds = source.controlBounds;
    stateFlags = quint8((stateFlags & ~kStateTaken) | (source.stateFlags & kStateTaken));

    // List B's manual bit follows the source's list A: a copy starts from list A.
    const bool locked = source.editFlags & Edit_Locked;
    const bool aManual = source.editFlags & Edit_TabsAManual;
    editFlags &= quint8(~(Edit_Locked | Edit_TabsAManual | Edit_TabsBManual));
    if (locked)
        editFlags |= Edit_Locked;
    if (aManual)
        editFlags |= Edit_TabsAManual | Edit_TabsBManual;

    cutSetting = source.cutSetting;
    originTag = source.originTag;
    orderNumber = source.orderNumber;
    orderGroup = source.orderGroup;
    groupLink = source.groupLink;
    cutOrderPriority = source.cutOrderPriority;
    powerScale = source.powerScale;
    tabs = source.tabs;
    altTabs = source.altTabs;
}

void Shape::UpdateRefCounts(int delta)
{
    if (Type() == Type_Group) {
        const GroupShape *group = static_cast<const GroupShape *>(this);
        for (MinNode *n = group->children.head; n; n = n->next)
            static_cast<Shape *>(n)->UpdateRefCounts(delta);
        return;
    }
    if (!cutSetting)
        return;
    // A count below zero means a remove without its add; it is corrected to 0 so that the
    // layer reads as unused instead of staying negative.
    cutSetting->useCount += delta;
    if (cutSetting->useCount < 0) {
        qCDebug(lcKerfXpert) << "Cut RefCount < 0";
        cutSetting->useCount = 0;
    }
    if (delta < 0 && cutSetting->useCount == 0)
        cutSetting->priority = -1;
    if (LayerInfo *layer = cutSetting->layer) {
        layer->useCount += delta;
        if (layer->useCount < 0) {
            qCDebug(lcKerfXpert) << "Layer RefCount < 0";
            layer->useCount = 0;
        }
    }
}
