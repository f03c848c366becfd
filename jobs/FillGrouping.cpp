#include "jobs/FillGrouping.h"

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"

#include <QMap>

#include <set>

namespace {

bool HasPriority(const Shape *shape, int priority)
{
    return shape && shape->cutSetting && shape->cutSetting->priority == priority;
}

bool IsPath(const Shape *shape)
{
    return shape && shape->Type() == Shape::Type_Path;
}

// A path of the record, on the record's setting, filled by its layer.
bool IsLayerFillPath(const Shape *shape, const FillLayerShapes &r)
{
    return IsPath(shape) && shape->cutSetting == r.cutSetting
           && FillGrouping::IsFillShape(shape);
}

void EraseNullSlots(QVector<Shape *> &shapes)
{
    shapes.erase(std::remove(shapes.begin(), shapes.end(), nullptr), shapes.end());
}

// PathTree::RemoveNode on the working copy, without its search of the node list: the node
// leaves the links and the map (its children move up to its parent) but stays in the list,
// so the copy still deletes it. Nothing here reads the copy's node list.
void Unlink(PathTree &tree, PathTreeNode *node)
{
    if (!node)
        return;
    PathTreeNode *up = node->parent;
    if (up)
        up->children.removeOne(node);
    for (PathTreeNode *c : qAsConst(node->children)) {
        c->parent = up;
        if (up)
            up->children.append(c);
    }
    node->children.clear();
    node->parent = nullptr;
    if (node->shape && tree.map.value(node->shape) == node)
        tree.map.remove(node->shape);
}

void Forget(FillLayerShapes &r, Shape *shape)
{
    const auto it = r.batchShapeOf.find(shape);
    if (it == r.batchShapeOf.end())
        return;
    if (r.shapeOfBatch.value(it.value()) == shape)
        r.shapeOfBatch.remove(it.value());
    r.batchShapeOf.erase(it);
}

// Holes (odd depth among the layer's own paths, or in the whole tree by layer) are appended
// to the nearest enclosing path of the layer.
void MergeHoles(FillLayerShapes &r, PathTree &tree, int priority, bool byLayer)
{
    struct Note
    {
        Shape *hole;   // batch shapes
        Shape *target;
        int slot;
    };
    QVector<Note> notes;
    for (int j = 0; j < r.shapes.size(); ++j) {
        Shape *p = r.shapes[j];
        if (!IsPath(p))
            continue;
        const PathTreeNode *n = tree.NodeOf(r.batchShapeOf.value(p, nullptr));
        if (!n || !n->shape || !HasPriority(p, priority))
            continue;
        int depth = 0;
        if (byLayer) {
            depth = n->depth;
        } else {
            for (const PathTreeNode *a = n->parent; a; a = a->parent)
                depth += HasPriority(a->shape, priority) ? 1 : 0;
        }
        if (depth % 2 == 0)
            continue;
        const PathTreeNode *target = n->parent;
        while (target && !HasPriority(target->shape, priority))
            target = target->parent;
        if (target)
            notes.append({n->shape, target->shape, j});
    }
    QSet<Shape *> deleted;
    for (const Note &note : qAsConst(notes)) {
        Shape *h = r.shapeOfBatch.value(note.hole, nullptr);
        Shape *o = r.shapeOfBatch.value(note.target, nullptr);
        // A target that is not a live path of the record keeps the hole as a path of its own.
        if (!IsPath(h) || !IsPath(o) || deleted.contains(o) || h == o)
            continue;
        static_cast<PathShape *>(o)->AppendFrom(*static_cast<PathShape *>(h));
        Unlink(tree, tree.NodeOf(note.hole));
        r.shapes[note.slot] = nullptr;
        Forget(r, h);
        deleted.insert(h);
        delete h;
    }
    EraseNullSlots(r.shapes);
}

// Whether the shape at a slot may be merged into its parent's path now; parent gets that.
bool LeafMergeable(const FillLayerShapes &r, const PathTree &tree, Shape *p, int priority,
                   PathTreeNode *&node, Shape *&parent)
{
    if (!IsPath(p) || !HasPriority(p, priority) || !FillGrouping::IsFillShape(p))
        return false;
    node = tree.NodeOf(r.batchShapeOf.value(p, nullptr));
    if (!node || !node->shape || !node->parent)
        return false;
    const int own = node->shape->cutSetting ? node->shape->cutSetting->priority : 0;
    for (const PathTreeNode *c : qAsConst(node->children))
        if (c->shape && node->shape->cutSetting && HasPriority(c->shape, own))
            return false; // not innermost among its layer's paths
    parent = r.shapeOfBatch.value(node->parent->shape, nullptr);
    return IsPath(parent) && parent != p && HasPriority(parent, priority);
}

// Every path of the layer inside another of the layer ends up in the outermost one. Merges
// happen lowest slot first, as a rescan from the front after every merge would find them:
// a merge changes only the status of the removed node's parent and children.
void MergeLeaves(FillLayerShapes &r, PathTree &tree, int priority)
{
    const int count = r.shapes.size();
    QHash<Shape *, int> slotOf;
    for (int j = 0; j < count; ++j)
        if (r.shapes[j])
            slotOf.insert(r.shapes[j], j);
    std::set<int> pending;
    for (int j = 0; j < count; ++j)
        pending.insert(j);
    auto requeue = [&](const PathTreeNode *n) {
        if (!n || !n->shape)
            return;
        const int j = slotOf.value(r.shapeOfBatch.value(n->shape, nullptr), -1);
        if (j >= 0)
            pending.insert(j);
    };
    while (!pending.empty()) {
        const int j = *pending.begin();
        pending.erase(pending.begin());
        Shape *p = r.shapes[j];
        PathTreeNode *node = nullptr;
        Shape *q = nullptr;
        if (!LeafMergeable(r, tree, p, priority, node, q))
            continue;
        static_cast<PathShape *>(q)->AppendFrom(*static_cast<PathShape *>(p));
        PathTreeNode *up = node->parent;
        const QVector<PathTreeNode *> lifted = node->children;
        Unlink(tree, node);
        requeue(up);
        for (const PathTreeNode *c : lifted)
            requeue(c);
        r.shapes[j] = nullptr;
        slotOf.remove(p);
        Forget(r, p);
        delete p;
    }
    EraseNullSlots(r.shapes);
}

// Fill paths of one key (a top group, or the whole layer) gathered at the first one's slot.
void Gather(FillLayerShapes &r, bool groupMode, bool byGroup, QSet<GroupShape *> &fillGroups)
{
    QHash<Shape *, int> firstOfKey; // key -> slot of its group or collector
    QMap<int, QVector<Shape *>> members;
    QVector<Shape *> merged;
    for (int j = 0; j < r.shapes.size(); ++j) {
        Shape *s = r.shapes[j];
        if (!IsLayerFillPath(s, r))
            continue;
        Shape *key = byGroup ? FillGrouping::TopGroup(s) : nullptr;
        if (byGroup && !key)
            continue;
        const auto it = firstOfKey.constFind(key);
        if (it == firstOfKey.constEnd()) {
            firstOfKey.insert(key, j);
            members[j].append(s);
            continue;
        }
        const int first = it.value();
        if (groupMode) {
            members[first].append(s);
        } else {
            static_cast<PathShape *>(r.shapes[first])->AppendFrom(*static_cast<PathShape *>(s));
            merged.append(s);
        }
        r.shapes[j] = nullptr;
    }
    if (groupMode) {
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            const QVector<Shape *> &list = it.value();
            auto *group = new GroupShape;
            group->orderNumber = list.front()->orderNumber;
            group->cutSetting = list.front()->cutSetting;
            // One notification at the last child invalidates them all.
            for (int i = 0; i < list.size(); ++i)
                group->AddChild(list[i], i + 1 == list.size());
            r.shapes[it.key()] = group;
            fillGroups.insert(group);
        }
    }
    for (Shape *s : qAsConst(merged)) {
        Forget(r, s);
        delete s;
    }
    EraseNullSlots(r.shapes);
}

} // namespace

bool FillGrouping::IsFillShape(const Shape *shape)
{
    if (!shape || !shape->cutSetting)
        return false;
    switch (shape->cutSetting->Primary().type) {
    case CutType_Scan:
    case CutType_Offset:
    case CutType_Image:
        return true;
    case CutType_ScanCut:
        return IsPath(shape) && static_cast<const PathShape *>(shape)->isFillShape();
    default:
        return false;
    }
}

Shape *FillGrouping::TopGroup(const Shape *shape)
{
    Shape *top = shape ? reinterpret_cast<Shape *>(shape->originTag) : nullptr;
    while (top && top->parent)
        top = top->parent;
    return top;
}

bool FillGrouping::GroupsLayer(const CutSetting *layer)
{
    if (!layer)
        return false;
    const SubLayer primary = layer->PrimaryCopy();
    return (primary.type == CutType_Scan || primary.type == CutType_Offset
            || primary.type == CutType_ScanCut)
           && primary.suboutput;
}

void FillGrouping::GroupFillShapes(const QVector<CutSetting *> &cutSettings,
                                   const QHash<CutSetting *, FillLayerShapes *> &records,
                                   bool byLayer, const PathTree &tree,
                                   QSet<GroupShape *> &fillGroups)
{
    for (int i = cutSettings.size() - 1; i >= 0; --i) {
        CutSetting *layer = cutSettings[i];
        if (!GroupsLayer(layer))
            continue;
        const SubLayer primary = layer->PrimaryCopy();
        FillLayerShapes *r = records.value(layer, nullptr);
        if (!r)
            continue;
        PathTree copy;
        copy.Copy(tree);
        if (primary.floodFill)
            MergeHoles(*r, copy, layer->priority, byLayer);
        else if (primary.scanOpt != 2)
            MergeLeaves(*r, copy, layer->priority);
        if (primary.scanOpt == 1 || primary.scanOpt == 2)
            Gather(*r, primary.type == CutType_Scan && primary.floodFill, primary.scanOpt == 1,
                   fillGroups);
    }
}
