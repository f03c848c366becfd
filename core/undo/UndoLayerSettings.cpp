/*
 * Carries out undoable changes to layer settings, the cut order, the material height and the layer
 * that shapes are on. Constructing a command already applies it, unless its checks refuse it, so
 * the old state is saved before the constructor's closing Redo or Swap. Later Undo and Redo calls
 * write saved values back and then send events telling listeners what changed. Settings and shapes
 * are held by raw pointer and must outlive the commands.
 */
#include "core/undo/UndoLayerSettings.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/CutSettingFields.h"
#include "core/document/LayerTables.h"
#include "core/document/LayerInfo.h"
#include "core/document/Project.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>

#include <cmath>

namespace {

// The type is what the constructor's value must match exactly. With layer set, the field belongs
// to the layer as a whole and the sub-layer index is not checked. The name is the untranslated
// text that Name() passes to translate.
struct FieldRow { UndoChangeCutSetting::ValueType type; bool layer; const char *name; };

using VT = UndoChangeCutSetting::ValueType;

// Indexed by field id 0..54.
const FieldRow kRows[] = {
    {VT::Int, false, "Set cut type"},
    {VT::Text, true, "Set cut name"},
    {VT::Float, false, "Set cut min power"},
    {VT::Float, false, "Set cut max power"},
    {VT::Bool, false, "Set cut default power"},
    {VT::Float, false, "Set cut min power 2"},
    {VT::Float, false, "Set cut max power 2"},
    {VT::Bool, false, "Set cut default power 2"},
    {VT::Float, false, "Set cut speed"},
    {VT::Bool, false, "Set cut default speed"},
    {VT::Float, false, "Set cut kerf offset"},
    {VT::Float, false, "Set cut Z Offset"},
    {VT::Float, false, "Set cut U Offset"},
    {VT::Float, false, "Set over-cut distance"},
    {VT::Int, false, "Set scan optimization"},
    {VT::Int, true, "Set cut repeat count"},
    {VT::Bool, true, "Set cut frame flag"},
    {VT::Bool, true, "Set cut output flag"},
    {VT::Bool, true, "Set cut hide flag"},
    {VT::Bool, false, "Set cut run blower flag"},
    {VT::Bool, false, "Set cut automatic blower flag"},
    {VT::Bool, false, "Set cut bidirectional flag"},
    {VT::Bool, false, "Set cut cross-hatch flag"},
    {VT::Bool, false, "Set cut ???"},
    {VT::Float, false, "Set cut overscan percentage"},
    {VT::Float, false, "Set cut dot width"},
    {VT::Bool, false, "Set cut dot correction"},
    {VT::None, false, "Set cut ???"},
    {VT::Bool, false, "Set cut flood-fill flag"},
    {VT::Bool, false, "Set enable laser 1 flag"},
    {VT::Bool, false, "Set enable laser 2 flag"},
    {VT::Int, false, "Set cut passes"},
    {VT::Float, false, "Set cut z-move per pass"},
    {VT::Float, false, "Set cut angle per pass"},
    {VT::Bool, false, "Set auto-rotate flag"},
    {VT::Float, false, "Set scan interval"},
    {VT::Float, false, "Set scan angle"},
    {VT::Bool, true, "Set scan negative flag"},
    {VT::Bool, true, "Set scan pass-through flag"},
    {VT::Int, true, "Set scan mode"},
    {VT::Float, true, "Set scan DPI"},
    {VT::Bool, false, "Set Lead-In"},
    {VT::Bool, false, "Set Lead-Out"},
    {VT::Float, false, "Set Lead Angle"},
    {VT::Float, false, "Set Lead Length"},
    {VT::Int, false, "Set Lead Style"},
    {VT::None, false, "Set cut ???"},
    {VT::None, false, "Set cut ???"},
    {VT::None, false, "Set cut ???"},
    {VT::None, false, "Set cut ???"},
    {VT::None, false, "Set cut ???"},
    {VT::Bool, true, "Set cut ???"},
    {VT::Float, false, "Set Frequency"},
    {VT::Float, false, "Set Q-Pulse Width"},
    {VT::Text, true, "Link with cut library"},
};
// Taken from the table itself, so the range checks follow its length: 55 rows make ids 0 to 54
// valid. A row inserted in the middle would shift the ids after it, including the two constants
// below.
constexpr int kRowCount = int(sizeof(kRows) / sizeof(kRows[0]));
constexpr int kFrequencyId = 52;
constexpr int kLinkPathId = 54;

const char *TypeWord(VT t)
{
    switch (t) {
    case VT::Text: return "string";
    case VT::Int: return "int";
    case VT::Float: return "float";
    case VT::Bool: return "bool";
    default: return "none";
    }
}

// Layers out of the cut order (priority -1) stay out, whatever the range.
void ShiftPriorities(int low, int high, int d)
{
    LayerTables &t = LayerTables::Current();
    // Both bounds are inclusive, so the layer being moved is shifted as well; the caller must set
    // its final priority afterwards.
    for (bool image : {false, true})
        for (CutSetting *cs : t.Table(image))
            if (cs && cs->priority >= 0 && cs->priority >= low && cs->priority <= high)
                cs->priority += d;
}

void SendOrderChanged()
{
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEvent(LE_LayersInUseChanged);
}

} // namespace

// --- replace -------------------------------------------------------------------------------

UndoReplaceCutSetting::UndoReplaceCutSetting(CutSetting *target_, const CutSetting &newSettings,
                                             bool valuesOnly_)
    : target(target_), stored(std::make_unique<CutSetting>()), valuesOnly(valuesOnly_)
{
    // Swap copies by the same method as here, so whatever one kind of copy leaves out is left out
    // in both directions.
    if (valuesOnly)
        stored->CopyFrom(newSettings, -1);
    else
        stored->Assign(newSettings);
    // Until this call stored holds the new settings; from here on it holds those the target had.
    Swap();
}

// Defined here because the header only forward-declares CutSetting, and unique_ptr needs the
// complete type to delete it.
UndoReplaceCutSetting::~UndoReplaceCutSetting() = default;

QString UndoReplaceCutSetting::Name() const
{
    return QCoreApplication::translate("UndoReplaceCutSetting", "Change cut settings");
}

// The exchange is its own inverse, so Undo and Redo can share it, provided that they alternate. A
// null target makes it do nothing.
void UndoReplaceCutSetting::Swap()
{
    if (!target)
        return;
    if (valuesOnly) {
        // The target's settings are set aside first, since the next copy overwrites them and they
        // must end up in stored.
        CutSetting temp;
        temp.CopyFrom(*target, -1);
        target->CopyFrom(*stored, -1);
        stored->CopyFrom(temp, -1);
    } else {
        CutSetting temp(*target);
        target->Assign(*stored);
        stored->Assign(temp);
    }
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEventArg(LE_CutSettingChanged, target);
}

// --- one field -----------------------------------------------------------------------------

UndoChangeCutSetting::ValueType UndoChangeCutSetting::TypeOf(int id)
{
    // An id outside the table gives None, which no constructor passes, so Init refuses it.
    return id >= 0 && id < kRowCount ? kRows[id].type : None;
}

bool UndoChangeCutSetting::IsLayerField(int id)
{
    return id >= 0 && id < kRowCount && kRows[id].layer;
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *s, int id, const QString &value, int sub)
    : setting(s), fieldId(id), subIndex(sub)
{
    Init(Text, value);
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *s, int id, qint32 value, int sub)
    : setting(s), fieldId(id), subIndex(sub)
{
    Init(Int, value);
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *s, int id, float value, int sub)
    : setting(s), fieldId(id), subIndex(sub)
{
    // The frequency field is a Float row but its value is kept as a whole number, cut toward zero:
    // 20.9 becomes 20. The type check still sees Float, as the row demands.
    Init(Float, id == kFrequencyId ? QVariant(qint32(std::trunc(value))) : QVariant(value));
}

UndoChangeCutSetting::UndoChangeCutSetting(CutSetting *s, int id, bool value, int sub)
    : setting(s), fieldId(id), subIndex(sub)
{
    Init(Bool, value);
}

// Checks the request, saves the old value and applies the new one. Each early return leaves valid
// false, which turns later Undo and Redo calls into no-ops. The new value is stored before the
// checks because Name() reads it even for a refused command.
void UndoChangeCutSetting::Init(ValueType given, const QVariant &value)
{
    newValue = value;
    // There is no conversion between types: an int given for field 8, a Float row, is refused.
    if (TypeOf(fieldId) != given) {
        qCDebug(lcKerfXpert).noquote() << QStringLiteral("UndoCutSetting constructor invalid %1 of type")
                                  .arg(QLatin1String(TypeWord(given)))
                           << fieldId;
        return;
    }
    if (!setting)
        return;
    // With three sub-layers, indexes 0 to 2 pass; with none, every sub-layer field is refused.
    if (!IsLayerField(fieldId) &&
        (subIndex < 0 || subIndex >= int(setting->subLayers.size()))) {
        // Refused: another sub-layer is never changed in its place.
        qCDebug(lcKerfXpert).noquote() << "Sub layer " << subIndex << " specified, but max is "
                           << int(setting->subLayers.size()) - 1;
        return;
    }
    // Must be read before Redo overwrites the field. If no value comes back, the command stays
    // inert.
    oldValue = CutFields::FieldValueById(*setting, fieldId, subIndex);
    valid = oldValue.isValid();
    Redo();
}

QString UndoChangeCutSetting::Name() const
{
    // An empty path in this field means that the link is being removed, so the command gets a name
    // of its own.
    if (fieldId == kLinkPathId && newValue.toString().isEmpty())
        return QCoreApplication::translate("UndoChangeCutSetting", "Unlink from cut library");
    const char *name =
        fieldId >= 0 && fieldId < kRowCount ? kRows[fieldId].name : "Set cut ???";
    return QCoreApplication::translate("UndoChangeCutSetting", name);
}

void UndoChangeCutSetting::Apply(const QVariant &value)
{
    // valid is set only after Init has found a non-null setting, so testing it first also guards
    // the dereference. If the field cannot be set, no events are sent.
    if (!valid || !CutFields::SetFieldValueById(*setting, fieldId, subIndex, value))
        return;
    SendLaserEvent(LE_ShapesChanged);
    SendLaserEventArg(LE_CutSettingChanged, setting);
    if (TypeOf(fieldId) == Text)
        SendLaserEvent(LE_LayersInUseChanged);
}

void UndoChangeCutSetting::Undo() { Apply(oldValue); }
void UndoChangeCutSetting::Redo() { Apply(newValue); }

// --- priority ------------------------------------------------------------------------------

UndoChangeCutPriority::UndoChangeCutPriority(CutSetting *s, qint32 np)
    : setting(s), oldPriority(s ? s->priority : 0), newPriority(np)
{
    // Taken once, before the first move; Redo does not take it again, so Undo returns to the order
    // found at construction.
    before.Capture();
    Redo();
}

QString UndoChangeCutPriority::Name() const
{
    return QCoreApplication::translate("UndoChangeCutPriority", "Change cut priority");
}

void UndoChangeCutPriority::Redo()
{
    if (!setting)
        return;
    // Moving a layer from 1 to 3 turns priorities 1, 2, 3 into 0, 1, 2, and the moved layer then
    // gets 3. Moving from 4 to 1 turns 1, 2, 3 into 2, 3, 4, and the moved layer gets 1. With
    // equal priorities nothing shifts.
    if (newPriority > oldPriority)
        ShiftPriorities(oldPriority, newPriority, -1);
    else if (newPriority < oldPriority)
        ShiftPriorities(newPriority, oldPriority, +1);
    setting->priority = newPriority;
    SendOrderChanged();
}

void UndoChangeCutPriority::Undo()
{
    if (!setting)
        return;
    // Shifting back is not enough: a layer moved onto or past a gap would not return.
    before.Restore();
    // Also covers a setting that is in neither layer table, which Restore passes over.
    setting->priority = oldPriority;
    SendOrderChanged();
}

UndoChangeCutPriority_Bulk::UndoChangeCutPriority_Bulk(const std::vector<CutSetting *> &s,
                                                       const std::vector<qint32> &np)
    : settings(s), newPriorities(np)
{
    // Set reads the values by the index of the setting, so both lists must be equally long:
    // missing priorities become 0 and surplus ones are dropped.
    newPriorities.resize(settings.size(), 0);
    // A null setting still gets an entry, which keeps the old priorities in step with the
    // settings.
    for (CutSetting *cs : settings)
        oldPriorities.push_back(cs ? cs->priority : 0);
    Redo();
}

QString UndoChangeCutPriority_Bulk::Name() const
{
    return QCoreApplication::translate("UndoChangeCutPriority_Bulk", "Sort Layer Order");
}

void UndoChangeCutPriority_Bulk::Set(const std::vector<qint32> &values)
{
    // Values are written as given; layers outside the list are not shifted to make room.
    for (size_t i = 0; i < settings.size(); ++i)
        if (settings[i])
            settings[i]->priority = values[i];
    SendOrderChanged();
}

void UndoChangeCutPriority_Bulk::Undo() { Set(oldPriorities); }
void UndoChangeCutPriority_Bulk::Redo() { Set(newPriorities); }

// --- material height -----------------------------------------------------------------------

UndoEditMaterialHeight::UndoEditMaterialHeight(float nh, float oh) : oldHeight(oh), newHeight(nh)
{
    // The constructor takes the new height first, while the members are declared old first; both
    // are floats, so swapped arguments would compile unnoticed.
    Redo();
}

QString UndoEditMaterialHeight::Name() const
{
    return QCoreApplication::translate("UndoEditMaterialHeight", "Set Material Height");
}

static void SetMaterialHeight(float h)
{
    // Without a current project no height is stored, but the event is still sent.
    if (Project *p = CurrentProject())
        p->materialHeight = h;
    SendLaserEvent(LE_MaterialHeightChanged);
}

void UndoEditMaterialHeight::Undo() { SetMaterialHeight(oldHeight); }
void UndoEditMaterialHeight::Redo() { SetMaterialHeight(newHeight); }

// --- layer of shapes -----------------------------------------------------------------------

UndoChangeCutIndex::UndoChangeCutIndex(qint32 oi, qint32 ni, const QVector<Shape *> &s,
                                       bool keep)
    : oldIndex(oi), newIndex(ni), keepBitmaps(keep), shapes(s)
{
    Redo();
}

QString UndoChangeCutIndex::Name() const
{
    return QCoreApplication::translate("UndoChangeCutIndex", "Select new cut index");
}

void UndoChangeCutIndex::Apply(bool forward)
{
    // Taken again on each forward run, and before the reference counts below drop, since a layer
    // left without shapes loses its priority.
    if (forward)
        before.Capture();
    LayerTables::Current().currentLayerIndex = forward ? newIndex : oldIndex;
    // Numbers the handled shapes in walk order. Undo finds each shape's old layer by the same
    // number, so it must meet the same shapes in the same order as the forward run.
    size_t counter = 0;
    toolChange = false;
    handled.clear();
    for (Shape *s : shapes) {
        // Skipped shapes take no number, so a shape locked between Redo and Undo would shift the
        // numbers of those after it.
        if (!s || s->IsLocked() || s->IsArray())
            continue;
        // The counts are released under the old cut setting and taken again under the new one;
        // changing the setting outside this pair would leave the counts of both layers wrong.
        s->UpdateRefCounts(-1);
        Handle(s, forward, counter);
        s->UpdateRefCounts(+1);
    }
    handled.clear();
    if (!forward)
        before.Restore(); // the layers emptied forward lost their priorities
    SendLaserEvent(LE_LayerIndexChanged);
    if (toolChange)
        SendLaserEvent(LE_SelectionChanged);
    if (!shapes.isEmpty()) {
        SendLaserEvent(LE_ShapesChanged);
        SendLaserEvent(LE_LayersInUseChanged);
    }
}

void UndoChangeCutIndex::Handle(Shape *s, bool forward, size_t &counter)
{
    const bool wasTool = s->cutSetting && s->cutSetting->IsTool();
    s->MarkChanged();
    if (s->IsGroup()) {
        // Only arrays are passed over here; the lock is tested on the listed shapes alone, so a
        // locked child moves with its group.
        for (MinNode *n = static_cast<GroupShape *>(s)->children.head; n; n = n->next) {
            Shape *child = static_cast<Shape *>(n);
            if (!child->IsArray())
                Handle(child, forward, counter);
        }
    } else if (handled.insert(s).second) {
        int index = newIndex;
        if (forward) {
            if (previousIndices.size() <= counter)
                previousIndices.resize(counter + 1, 0);
            // For a group with children on layers 2 and 3 followed by a lone shape on layer 0, the
            // list becomes 2, 3, 0. Undo reads the entries back in that order; a shape without a
            // layer is noted as 0.
            previousIndices[counter] =
                s->cutSetting && s->cutSetting->layer ? s->cutSetting->layer->index : 0;
        } else {
            index = counter < previousIndices.size() ? previousIndices[counter] : oldIndex;
        }
        const bool bitmap = s->Type() == Shape::Type_Bitmap;
        if (!(keepBitmaps && bitmap)) {
            s->cutSetting = CutSettingForLayer(index, bitmap);
            // The outline path carries its own cut setting and would otherwise stay on the former
            // layer.
            if (PathShape *outline = s->OutlinePath())
                outline->cutSetting = s->cutSetting;
        }
        // Bitmaps left in place are counted too, so the numbering does not depend on keepBitmaps.
        ++counter;
    }
    const bool isTool = s->cutSetting && s->cutSetting->IsTool();
    if (isTool != wasTool)
        toolChange = true;
    s->MarkChanged();
}
