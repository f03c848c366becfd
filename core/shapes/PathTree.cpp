#include "core/shapes/PathTree.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeGrid.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool IsPathOrBitmap(const Shape *s)
{
    return s && (s->Type() == Shape::Type_Path || s->Type() == Shape::Type_Bitmap);
}

const CutSetting *SettingOf(const PathTreeNode *n)
{
    return n->path->cutSetting ? n->path->cutSetting : n->shape->cutSetting;
}

int LayerNumber(const CutSetting *cs)
{
    return cs && cs->layer ? cs->layer->index : -1;
}

int SubLayerNumber(const CutSetting *cs)
{
    return cs ? cs->subLayerNumber : 0;
}

// Smallest absolute area first; equal areas by list position so every run agrees.
bool SmallerArea(const PathTreeNode *a, const PathTreeNode *b)
{
    const float fa = std::fabs(a->area), fb = std::fabs(b->area);
    if (fa != fb)
        return fa < fb;
    return a->index < b->index;
}

} // namespace

PathTree::~PathTree()
{
    Clear();
}

void PathTree::Clear()
{
    detached.clear();
    qDeleteAll(nodes);
    nodes.clear();
    map.clear();
}

bool PathTree::Build(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFillParents,
                     bool anyLayer, ProgressSink *progress, int progressFrom, int progressTo)
{
    QElapsedTimer timer;
    timer.start();

    QVector<Shape *> candidates;
    for (Shape *s : shapes) {
        if (!IsPathOrBitmap(s))
            continue;
        PathShape *p = s->OutlinePath();
        if (p && p->verts.size() >= 3 && (p->IsClosed() || includeOpen))
            candidates.append(s);
    }
    ShapeGrid grid;
    grid.debug = logTime;
    grid.Build(candidates, ShapeGridMode::Bounds);

    std::vector<PathTreeNode *> order;
    nodes.reserve(nodes.size() + shapes.size());
    for (int i = 0; i < shapes.size(); ++i) {
        auto *node = new PathTreeNode;
        node->index = i;
        nodes.append(node);
        Shape *s = shapes[i];
        if (!IsPathOrBitmap(s))
            continue;
        PathShape *p = s->OutlinePath();
        if (!p)
            continue;
        p->treeIndex = i;
        const bool bitmap = s->Type() == Shape::Type_Bitmap;
        node->flags = quint8((p->IsClosed() ? PathTreeNode::Closed : 0)
                             | (!bitmap && p->IsAllLines() ? PathTreeNode::Polygon : 0));
        node->area = p->SignedArea();
        node->shape = s;
        node->path = p;
        map.insert(s, node);
        order.push_back(node);
    }
    std::sort(order.begin(), order.end(), SmallerArea);

    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    QVector<Shape *> near;
    std::vector<PathTreeNode *> found;
    for (size_t k = 0; k < order.size(); ++k) {
        PathTreeNode *e = order[k];
        if (progress && sinceUpdate.elapsed() > 250) {
            sinceUpdate.restart();
            const float f = float(k) / float(order.size());
            progress->SetValue(progressFrom + int(f * float(progressTo - progressFrom)));
            if (progress->WasCancelled())
                return false;
        }
        const Rect2 eBounds = e->path->Bounds();
        grid.QueryEnclosing(eBounds, near);
        found.clear();
        for (Shape *s : qAsConst(near)) {
            if (s == e->shape)
                continue;
            // A parent's bounds hold the child's (the containment tests start with this), so
            // the cell neighbours that do not are dropped before the lookup and the sort.
            if (!Rect2::ContainsRect(s->OutlinePath()->Bounds(), eBounds))
                continue;
            if (PathTreeNode *g = map.value(s, nullptr))
                found.push_back(g);
        }
        std::sort(found.begin(), found.end(), SmallerArea);

        const CutSetting *ecs = SettingOf(e);
        const int eLayer = LayerNumber(ecs), eSub = SubLayerNumber(ecs);
        const float eArea = std::fabs(e->area);
        PathTreeNode *parent = nullptr;
        for (PathTreeNode *g : found) {
            if (!(eArea < std::fabs(g->area)))
                continue;
            const CutSetting *gcs = SettingOf(g);
            const int gLayer = LayerNumber(gcs), gSub = SubLayerNumber(gcs);
            if (sameLayerOnly && !anyLayer) {
                if (gLayer != eLayer || gSub != eSub)
                    continue;
            } else if (gLayer == eLayer && gSub != eSub) {
                continue;
            }
            if (skipFillParents && g->path->isFillShape())
                continue;
            if (!anyLayer && gcs && gcs == ecs && !gcs->needsNesting)
                continue;
            const bool inside = e->IsPolygon() && g->IsPolygon() ? g->path->ContainsPolygon(e->path)
                                                                 : g->path->ContainsPath(e->path);
            if (inside) {
                parent = g;
                break;
            }
        }
        if (parent) {
            parent->children.append(e);
            e->parent = parent;
            grid.Remove(e->shape);
        }
    }

    for (PathTreeNode *n : qAsConst(nodes)) {
        if (n->parent)
            continue;
        if (n->path && markPaths) {
            n->path->SetJobMark(PathShape::Mark_OddDepth, false);
            n->path->SetJobMark(PathShape::Mark_OddClosedDepth, false);
        }
        SetDepths(n);
    }
    if (logTime && DebugLogging)
        qDebug().noquote() << QStringLiteral("PathTree build: ") + QString::number(timer.elapsed());
    return true;
}

void PathTree::SetDepths(PathTreeNode *top)
{
    // (node, number of its ancestors and itself that are open); iterative for deep nests.
    std::vector<std::pair<PathTreeNode *, int>> stack;
    stack.emplace_back(top, top->IsClosed() || !top->path ? 0 : 1);
    while (!stack.empty()) {
        const auto [n, open] = stack.back();
        stack.pop_back();
        for (int i = n->children.size() - 1; i >= 0; --i) {
            PathTreeNode *c = n->children[i];
            c->depth = n->depth + 1;
            if (c->path && markPaths) {
                const bool odd = c->depth & 1;
                c->path->SetJobMark(PathShape::Mark_OddDepth, odd);
                c->path->SetJobMark(PathShape::Mark_OddClosedDepth, odd != bool(open & 1));
            }
            stack.emplace_back(c, open + (c->IsClosed() ? 0 : 1));
        }
    }
}

void PathTree::Copy(const PathTree &source)
{
    QElapsedTimer timer;
    timer.start();
    Clear();
    logTime = source.logTime;
    markPaths = source.markPaths;
    includeOpen = source.includeOpen;
    QHash<const PathTreeNode *, PathTreeNode *> twin;
    twin.reserve(source.nodes.size());
    nodes.reserve(source.nodes.size());
    for (const PathTreeNode *s : source.nodes) {
        auto *n = new PathTreeNode(*s);
        nodes.append(n);
        twin.insert(s, n);
    }
    for (PathTreeNode *n : qAsConst(nodes)) {
        n->parent = twin.value(n->parent, nullptr);
        for (PathTreeNode *&c : n->children)
            c = twin.value(c, nullptr);
    }
    // A copy of the source map keeps its shape; only the values change (no rebalancing).
    map = source.map;
    for (auto it = map.begin(); it != map.end(); ++it)
        it.value() = twin.value(it.value(), nullptr);
    qDebug().noquote() << QStringLiteral("PathTree::Copy: << ")
                              + QString::number(double(timer.nsecsElapsed() / 1000) / 1000.0)
                              + QStringLiteral("ms");
}

void PathTree::Unlink(PathTreeNode *node)
{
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
}

bool PathTree::RemoveNode(PathTreeNode *node)
{
    const int at = nodes.indexOf(node);
    if (at < 0)
        return false;
    Unlink(node);
    nodes.remove(at);
    if (node->shape)
        map.remove(node->shape);
    delete node;
    return true;
}

void PathTree::DetachNode(PathTreeNode *node)
{
    Unlink(node);
    detached.push_back(node);
}

void PathTree::PurgeDetached()
{
    if (detached.empty())
        return;
    const QSet<PathTreeNode *> gone(detached.begin(), detached.end());
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [&](PathTreeNode *n) { return gone.contains(n); }),
                nodes.end());
    for (PathTreeNode *n : gone) {
        if (n->shape)
            map.remove(n->shape);
        delete n;
    }
    detached.clear();
}

bool PathTree::ShapesUnique() const
{
    int withShape = 0;
    for (const PathTreeNode *n : nodes)
        withShape += n->shape ? 1 : 0;
    return withShape == map.size();
}

bool PathTree::Remove(Shape *shape)
{
    for (PathTreeNode *n : qAsConst(nodes)) {
        if (n->shape == shape)
            return RemoveNode(n);
    }
    return false;
}

void PathTree::RemoveShapes(const std::vector<Shape *> &shapes)
{
    if (shapes.empty())
        return;
    QHash<Shape *, PathTreeNode *> first;
    for (Shape *s : shapes)
        first.insert(s, nullptr);
    for (PathTreeNode *n : qAsConst(nodes)) {
        auto it = first.find(n->shape);
        if (it != first.end() && !it.value())
            it.value() = n;
    }
    // Removed nodes are only marked in their parents' lists, which are compacted at the end:
    // the order of what stays is that of removing them one by one.
    QSet<PathTreeNode *> removed;
    QSet<PathTreeNode *> touched;
    for (Shape *s : shapes) {
        PathTreeNode *node = first.value(s, nullptr);
        if (!node || removed.contains(node))
            continue;
        removed.insert(node);
        PathTreeNode *up = node->parent;
        if (up)
            touched.insert(up);
        for (PathTreeNode *c : qAsConst(node->children)) {
            if (removed.contains(c))
                continue;
            c->parent = up;
            if (up)
                up->children.append(c);
        }
        if (node->shape)
            map.remove(node->shape);
    }
    auto gone = [&](PathTreeNode *n) { return removed.contains(n); };
    for (PathTreeNode *up : qAsConst(touched)) {
        if (!removed.contains(up))
            up->children.erase(std::remove_if(up->children.begin(), up->children.end(), gone),
                               up->children.end());
    }
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(), gone), nodes.end());
    qDeleteAll(removed);
}

bool PathTree::ReplaceShape(Shape *oldShape, Shape *newShape)
{
    PathTreeNode *node = map.value(oldShape, nullptr);
    if (!node)
        return false;
    map.remove(oldShape);
    map.insert(newShape, node);
    node->shape = newShape;
    node->path = newShape ? newShape->OutlinePath() : nullptr;
    return true;
}
