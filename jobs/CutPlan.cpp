/*
 * Frees what a cutting job owns and keeps the records that tie its settings to their shapes.
 * Deletion goes through one helper that takes several pointer lists together, because a shape may
 * stand in more than one of them, or inside a group that does. The lookup maps use plain pointers
 * as keys, so Clear empties them along with the objects they point to. Records per setting and per
 * repeated output are made on first use. The remaining methods sort settings and output, and
 * measure or slice the output.
 */
#include "jobs/CutPlan.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "jobs/AddressOrder.h"
#include "jobs/BandSlice.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

namespace {

// Goes down through nested groups too, since deleting the outermost group takes every level with
// it.
void CollectMembers(const GroupShape *group, std::unordered_set<const Shape *> &members)
{
    for (Shape *c = group->FirstChild(); c; c = GroupShape::NextSibling(c)) {
        members.insert(c);
        if (c->Type() == Shape::Type_Group)
            CollectMembers(static_cast<const GroupShape *>(c), members);
    }
}

// Deletes every distinct shape of the lists once; members of an owned group go with it. The
// repeats are found by one sort of the pointers, not a table. Without repeats or groups the
// shapes go in the order of their addresses, each next to the one freed before it; otherwise
// in the order they first come.
void DeleteOwned(std::initializer_list<std::vector<Shape *> *> lists)
{
    std::vector<Shape *> all;
    size_t total = 0;
    for (std::vector<Shape *> *list : lists)
        total += list->size();
    all.reserve(total);
    bool groups = false;
    for (std::vector<Shape *> *list : lists) {
        for (Shape *s : *list) {
            if (s) {
                all.push_back(s);
                groups = groups || s->Type() == Shape::Type_Group;
            }
        }
        // The lists are emptied before the first delete, so none of them is left with dangling
        // pointers; the working copy carries on alone.
        list->clear();
    }
    std::vector<const Shape *> sorted(all.begin(), all.end());
    SortByAddress(sorted);
    const bool repeats = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
    if (!repeats && !groups) {
        for (const Shape *s : sorted)
            delete s;
        return;
    }
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Per distinct shape: 1 once deleted or left to its group.
    std::vector<char> done(sorted.size(), 0);
    auto place = [&sorted](const Shape *s) {
        return size_t(std::lower_bound(sorted.begin(), sorted.end(), s) - sorted.begin());
    };
    // Members are gathered before anything is deleted, because a freed group can no longer be
    // asked for its type or children. If the lists hold group G and its child A, A is marked done
    // here and goes when G is deleted.
    if (groups) {
        std::unordered_set<const Shape *> members;
        for (Shape *s : all) {
            if (s->Type() == Shape::Type_Group)
                CollectMembers(static_cast<const GroupShape *>(s), members);
        }
        for (const Shape *m : members) {
            const size_t at = place(m);
            // lower_bound gives the place where m would stand, so the comparison rejects members
            // that are in none of the lists.
            if (at < sorted.size() && sorted[at] == m)
                done[at] = 1;
        }
    }
    for (Shape *s : all) {
        char &d = done[place(s)];
        if (!d) {
            d = 1;
            delete s;
        }
    }
}

} // namespace

RepeatOutputs::~RepeatOutputs()
{
    DeleteOwned({&shapes});
}

CutPlan::~CutPlan()
{
    Clear();
    linkGraph.Clear();
}

void CutPlan::SetOption(quint32 bit, bool on)
{
    if (on)
        options |= bit;
    else
        options &= ~bit;
}

Rect2 CutPlan::GetBounds() const
{
    Rect2 r;
    bool first = true;
    for (Shape *s : output) {
        if (!s)
            continue;
        // The first shape replaces r; uniting with the initial rectangle would pull the origin
        // into the bounds.
        if (first)
            r = s->Bounds();
        else
            Rect2::Unite(r, s->Bounds());
        first = false;
    }
    return r;
}

void CutPlan::Clear()
{
    ClearGeneratedShapes();
    // Repeat records own their shapes apart from these lists.
    repeatOutputs.clear();
    DeleteOwned({&output, &orderedShapes, &pendingShapes, &looseShapes});
    ClearLayerShapes();
    for (CutSetting *cs : cutSettings)
        delete cs;
    cutSettings.clear();
    sourceSettings.clear();
    warnings.clear();
    sourceOf.clear();
    layerHasTabs.clear();
    settingsByLayer.clear();
    designLayerOf.clear();
    keptSubLayers.clear();
}

LayerKey CutPlan::LayerKeyOf(const CutSetting *copy) const
{
    const auto it = designLayerOf.find(copy);
    return {copy->priority, it == designLayerOf.end() ? nullptr : it->second};
}

// Repeats are found within one DeleteOwned call, so a shape must not stand both here and in the
// lists that Clear frees in its second call.
void CutPlan::ClearGeneratedShapes()
{
    DeleteOwned({&generatedShapes});
}

Shape *ShapePairs::at(const Shape *key) const
{
    // Walks from the back so the newest entry is met first: after (A, X) and (A, Y), A gives Y.
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    throw std::out_of_range("ShapePairs::at");
}

// The order list points at records the map owns, so both are emptied together.
void CutPlan::ClearLayerShapes()
{
    layerShapes.clear();
    layerShapesOrder.clear();
}

CutSetting *CutPlan::AddCutSetting(std::unique_ptr<CutSetting> setting)
{
    // The pointer is stored before the release, so the setting is still deleted if push_back
    // throws.
    cutSettings.push_back(setting.get());
    return setting.release();
}

void CutPlan::AddSourceSetting(CutSetting *setting)
{
    if (setting && !HasSourceSetting(setting))
        sourceSettings.push_back(setting);
}

bool CutPlan::HasSourceSetting(const CutSetting *setting) const
{
    return std::find(sourceSettings.begin(), sourceSettings.end(), setting)
           != sourceSettings.end();
}

LayerShapes *CutPlan::FindLayerShapes(const CutSetting *setting) const
{
    auto it = layerShapes.find(setting);
    return it == layerShapes.end() ? nullptr : it->second.get();
}

// An existing record is returned as it is; lastSubLayer matters just when the record is made. The
// reference stays valid while the map grows, because each record is its own allocation.
LayerShapes &CutPlan::LayerShapesFor(CutSetting *setting, bool lastSubLayer)
{
    if (LayerShapes *found = FindLayerShapes(setting))
        return *found;
    auto record = std::make_unique<LayerShapes>();
    record->setting = setting;
    record->lastSubLayer = lastSubLayer;
    LayerShapes *raw = record.get();
    layerShapes.emplace(setting, std::move(record));
    layerShapesOrder.push_back(raw);
    return *raw;
}

// With kept passes {0, 2}, position 1 gives 2. Without an entry for the setting, or with a
// position outside its list, the position comes back unchanged.
int CutPlan::OriginalSubLayer(const CutSetting *setting, int position) const
{
    auto it = keptSubLayers.find(setting);
    if (it == keptSubLayers.end() || position < 0 || position >= int(it->second.size()))
        return position;
    return it->second[size_t(position)];
}

void CutPlan::SortCutSettingsByPriority()
{
    std::stable_sort(cutSettings.begin(), cutSettings.end(),
                     [](const CutSetting *a, const CutSetting *b) {
                         return (a ? a->priority : 0) < (b ? b->priority : 0);
                     });
}

// A null entry sorts as -1 and still takes up a position: null, 7, 3 becomes null, 3, 7, and the
// two shapes are renumbered 1 and 2.
void CutPlan::SortOutputBySequence()
{
    std::stable_sort(output.begin(), output.end(), [](const Shape *a, const Shape *b) {
        return (a ? a->orderNumber : -1) < (b ? b->orderNumber : -1);
    });
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i])
            output[i]->orderNumber = qint32(i);
    }
}

void CutPlan::SliceOutputToBand(float lo, float hi, bool axisIsX, QVector<Shape *> &out) const
{
    QVector<Shape *> shapes;
    shapes.reserve(int(output.size()));
    for (Shape *s : output)
        if (s)
            shapes.append(s);
    SliceShapesToBand(shapes, lo, hi, axisIsX, out);
}

void CutPlan::AddRepeatOutput(Shape *first, CutSetting *setting, Shape *shape)
{
    auto it = repeatOutputs.find(first);
    // The multimap would accept several records for one key; looking first keeps it to one, whose
    // setting stays that of the first call.
    if (it == repeatOutputs.end()) {
        auto record = std::make_unique<RepeatOutputs>();
        record->first = first;
        record->setting = setting;
        it = repeatOutputs.emplace(first, std::move(record));
    }
    it->second->shapes.push_back(shape);
}
