/*
 * Turns the shapes recorded per pass into the plan's output list and a graph of what must be cut
 * before what. A link runs from the node that waits to the node it waits for. LinkLayerShapes
 * empties and refills both the output and the graph, so LinkNesting, which reads that output and
 * adds links from outlines to their inner shapes, has to run after it.
 */
#include "jobs/CutBuilder.h"

#include "core/base/PointerSet.h"
#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutPlan.h"

#include <QVector>

#include <algorithm>

namespace {

using Graph = ShapeLinkGraph;

// The shapes a record entry stands for in the graph: a group's children, else the shape.
template <typename F>
void ForMembers(Shape *shape, F f)
{
    if (shape->Type() == Shape::Type_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            f(c);
    } else {
        f(shape);
    }
}

// Goes through nested groups at every depth, unlike ForMembers, which stops at a group's direct
// children. A shape buried in a recorded group therefore counts as held.
void CollectDeep(Shape *shape, PointerSet &held)
{
    held.Insert(shape);
    if (shape->Type() == Shape::Type_Group) {
        for (Shape *c = static_cast<GroupShape *>(shape)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            CollectDeep(c, held);
    }
}

bool HasShapes(const LayerShapes *record)
{
    // A missing record and one holding only null entries both count as having no shapes.
    return record
           && std::any_of(record->shapes.begin(), record->shapes.end(),
                          [](const Shape *s) { return s != nullptr; });
}

} // namespace

void CutBuilder::LinkLayerShapes(CutPlan &plan)
{
    // Entries that no record takes stay owned by the plan.
    PointerSet held;
    size_t recorded = 0;
    for (LayerShapes *record : plan.layerShapesOrder)
        recorded += record->shapes.size();
    held.Reserve(recorded);
    plan.output.reserve(recorded);
    for (LayerShapes *record : plan.layerShapesOrder) {
        for (Shape *t : record->shapes) {
            if (t)
                CollectDeep(t, held);
        }
    }
    // Has to run before the output is cleared below: an entry that no record reaches would
    // otherwise be in no list.
    for (Shape *s : plan.output) {
        if (s && !held.Contains(s))
            plan.looseShapes.push_back(s);
    }
    plan.output.clear();
    plan.linkGraph.Clear();
    Graph &graph = plan.linkGraph;

    for (LayerShapes *record : plan.layerShapesOrder) {
        CutSetting *setting = record->setting;
        // The node may exist already, made when a later pass named this setting as its previous
        // one.
        Graph::Node *settingNode = graph.FindOrAddNode(setting, Graph::SettingNode);
        // The nearest earlier pass with shapes in this batch: a pass without any would
        // never be finished.
        CutSetting *previous = nullptr;
        if (setting->subLayerNumber >= 1) {
            auto layer = plan.settingsByLayer.find(plan.LayerKeyOf(setting));
            if (layer != plan.settingsByLayer.end()) {
                // Walks down to the nearest usable pass: for sublayer 3, with 2 empty and 1
                // holding shapes, k = 2 is passed over and k = 1 is taken.
                for (int k = setting->subLayerNumber - 1; k >= 0 && !previous; --k) {
                    auto it = layer->second.find(k);
                    if (it != layer->second.end() && it->second != setting
                        && HasShapes(plan.FindLayerShapes(it->second)))
                        previous = it->second;
                }
            }
        }
        Graph::Node *previousNode = nullptr;
        if (previous) {
            previousNode = graph.FindOrAddNode(previous, Graph::SettingNode);
            graph.AddLink(settingNode, previousNode);
        }
        for (Shape *t : record->shapes) {
            if (!t)
                continue;
            plan.output.push_back(t);
            // A group is one output entry but gets a node per direct child, so its children can be
            // ordered separately.
            ForMembers(t, [&](Shape *m) {
                Graph::Node *node = graph.AddNode(m, Graph::ShapeNode);
                // The shape itself must wait too, since the link between the settings only delays
                // the end of this pass. With A in pass 0 and B in pass 1, the order is A, pass 0
                // done, B, pass 1 done.
                if (previousNode)
                    graph.AddLink(node, previousNode);
                graph.AddLink(settingNode, node);
            });
        }
    }

    // The loose pass copies now sit in output.
    std::vector<Shape *> loose;
    if (plan.looseShapes.empty())
        return;
    PointerSet inOutput(plan.output.size());
    for (const Shape *s : plan.output)
        inOutput.Insert(s);
    // A shape that went back into the output is dropped here, so it is not listed in both places.
    for (Shape *s : plan.looseShapes) {
        if (!inOutput.Contains(s))
            loose.push_back(s);
    }
    plan.looseShapes.swap(loose);
}

bool CutBuilder::LinkNesting(CutPlan &plan, PathTree &tree, bool sameLayerOnly,
                             ProgressSink *progress, int progressFrom, int progressTo)
{
    size_t recorded = 0;
    for (const LayerShapes *record : plan.layerShapesOrder)
        recorded += record->lastSubLayer ? record->shapes.size() : 0;
    PointerSet last(recorded);
    // Nesting is worked out on the shapes of records marked lastSubLayer only; earlier passes get
    // no nesting links.
    for (LayerShapes *record : plan.layerShapesOrder) {
        if (!record->lastSubLayer)
            continue;
        for (Shape *t : record->shapes)
            last.Insert(t);
    }
    QVector<Shape *> list;
    // Taken from the output rather than the records, so the list follows output order; the null
    // test matters because null record entries also went into the set.
    for (Shape *s : plan.output) {
        if (s && last.Contains(s))
            ForMembers(s, [&](Shape *m) { list.append(m); });
    }
    // The batch's tree of the same shapes serves when they and their passes are unchanged.
    if (!tree.Reindex(list, sameLayerOnly, true, false)) {
        tree.Clear();
        // On failure the links made per layer stay in the graph, and no nesting link has been
        // added.
        if (!tree.Build(list, sameLayerOnly, true, false, progress, progressFrom, progressTo))
            return false;
    }
    // The outline waits for the shape inside it. Nodes without a parent, or with no shape on
    // either side, add nothing.
    for (PathTreeNode *node : qAsConst(tree.nodes)) {
        if (node->parent && node->shape && node->parent->shape)
            plan.linkGraph.AddLink(node->parent->shape, Graph::ShapeNode, node->shape,
                                   Graph::ShapeNode);
    }
    return true;
}
