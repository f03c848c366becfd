#include "core/shapes/OffsetBuilder.h"

#include "core/base/GlobalFlags.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/base/ProgressSink.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/PathShape.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>

using namespace ClipperLib;

namespace {

float FlattenTolerance(bool coarse)
{
    return coarse ? 0.125f : qMin(OutputTolerance(), 0.03125f);
}

// Links the shapes at the end of group. One notification at the last child invalidates them
// all, as one per child would, without walking the children once per child.
void AddChildren(GroupShape *group, const QVector<Shape *> &shapes)
{
    for (int i = 0; i < shapes.size(); ++i)
        group->AddChild(shapes[i], i + 1 == shapes.size());
}

} // namespace

OffsetBuilder::OffsetBuilder() : m_offset(std::make_unique<ClipperOffset>(2.0, 0.25)) {}

OffsetBuilder::OffsetBuilder(float dist, int corners, const QVector<Shape *> &shapes)
    : OffsetBuilder()
{
    distance = dist;
    cornerStyle = corners;
    sources = shapes;
}

OffsetBuilder::~OffsetBuilder()
{
    Clear();
}

void OffsetBuilder::Clear()
{
    qDeleteAll(collected);
    collected.clear();
    m_tree.reset();
}

void OffsetBuilder::CountLayer(CutSetting *setting)
{
    const int layer = setting && setting->layer ? qMax(setting->layer->index, 0) : 0;
    if (layerCounts.size() <= layer) {
        layerCounts.resize(layer + 1);
        layerCuts.resize(layer + 1);
    }
    ++layerCounts[layer];
    layerCuts[layer] = setting;
}

CutSetting *OffsetBuilder::OutputCutSetting() const
{
    int best = -1;
    for (int i = 0; i < layerCounts.size(); ++i) {
        if (layerCounts[i] > 0 && (best < 0 || layerCounts[i] > layerCounts[best]))
            best = i;
    }
    if (best >= 0)
        return layerCuts[best];
    for (CutSetting *c : layerCuts) {
        if (c)
            return c;
    }
    return nullptr;
}

void OffsetBuilder::Prepare()
{
    const float tol = FlattenTolerance(coarse);
    const int join = cornerStyle == Offset_Round    ? jtRound
                     : cornerStyle == Offset_Square ? jtSquare
                                                    : jtMiter;
    if (collected.isEmpty() || tol != cachedTolerance) {
        Clear();
        QVector<Shape *> flat;
        for (Shape *s : sources)
            if (s)
                s->CollectPaths(flat, tol);
        for (Shape *s : flat)
            collected.append(static_cast<PathShape *>(s));
        if (!quiet) {
            if (progress) {
                progress->SetLabelText(QCoreApplication::translate(
                    "CutBuilder", "Computing Inner/Outer shapes..."));
                progress->SetValue(0);
            }
            m_tree = std::make_unique<PathTree>();
            m_tree->markPaths = true;
            m_tree->Build(flat, false, false, true, progress, 0, 1000);
            // Outer boundaries end counter-clockwise, holes clockwise, so that holes shrink
            // the material when the outline grows.
            for (PathShape *p : qAsConst(collected)) {
                const PathTreeNode *node = m_tree->NodeOf(p);
                if (!node)
                    continue;
                const float area = p->SignedArea();
                const bool odd = node->depth % 2 != 0;
                if ((odd && area >= 0.0f) || (!odd && area < 0.0f))
                    p->Reverse();
            }
            if (progress)
                progress->SetValue(1000);
        }
        cachedTolerance = tol;
    } else if (m_loadedJoin == join && m_loadedOuterOnly == outerOnly) {
        return;
    }
    m_loadedJoin = join;
    m_loadedOuterOnly = outerOnly;
    m_offset->Clear();
    layerCounts.clear();
    layerCuts.clear();
    for (PathShape *path : qAsConst(collected)) {
        if (outerOnly && m_tree) {
            const PathTreeNode *node = m_tree->NodeOf(path);
            if (node && node->depth > 0)
                continue;
        }
        AddShape(path);
    }
}

void OffsetBuilder::AddShape(Shape *shape)
{
    if (!shape)
        return;
    if (shape->IsGroup()) {
        auto *group = static_cast<GroupShape *>(shape);
        for (MinNode *n = group->children.head; n; n = n->next)
            AddShape(static_cast<Shape *>(n));
        return;
    }
    if (PathShape *path = shape->OutlinePath())
        AddPath(path);
}

void OffsetBuilder::AddPath(PathShape *path)
{
    CountLayer(path->cutSetting);
    const int join = m_loadedJoin;
    const EndType openEnd = cornerStyle == Offset_Round    ? etOpenRound
                            : cornerStyle == Offset_Square ? etOpenSquare
                                                           : etOpenButt;
    Path run;
    int previousEnd = -1;
    int runStart = -1;
    // A run is closed by index, or by ending exactly where it started.
    auto flush = [&](bool closed) {
        if (run.size() > 2 && run.front() == run.back()) {
            run.pop_back();
            closed = true;
        }
        if (!run.empty())
            m_offset->AddPath(run, JoinType(join), closed ? etClosedPolygon : openEnd);
        run.clear();
    };
    auto point = [&](int v) {
        const Point2 p = path->verts[v].pos;
        return IntPoint(cInt(std::llround(double(p.x) * scale)),
                        cInt(std::llround(double(p.y) * scale)));
    };
    for (int i = 0; i < path->prims.size(); ++i) {
        const Prim &p = path->prims[i];
        if (p.kind != PRIM_LINE)
            continue;
        if (p.start != previousEnd) {
            flush(previousEnd == runStart && runStart >= 0);
            runStart = p.start;
            run.push_back(point(p.start));
        }
        if (p.end != runStart)
            run.push_back(point(p.end));
        previousEnd = p.end;
    }
    flush(previousEnd == runStart && runStart >= 0);
}

void OffsetBuilder::Run(bool runCoarse, bool runFitArcs)
{
    coarse = runCoarse;
    fitArcs = runFitArcs;
    result = nullptr;
    // Shapes made so far and not yet handed out, freed when memory runs out on the way.
    QVector<Shape *> rings;
    GroupShape *group = nullptr;
    QVector<Shape *> members; // not yet linked into group
    PathShape *single = nullptr;
    GroupShape *all = nullptr;
    try {
        QElapsedTimer timer;
        timer.start();
        Prepare();
        const qint64 prep = timer.restart();
        m_offset->ArcTolerance =
            arcTolerance != 0.0 ? arcTolerance : (distance < 0.2f ? 0.8 : 2.0);
        m_offset->MiterLimit = 3.0;
        qint64 compute = 0;
        qint64 build = 0;
        // Rings of a distance of 0 or more never run out: such a repeat runs once.
        const bool ringMode = repeat && distance < 0.0f;
        QElapsedTimer sinceUpdate;
        sinceUpdate.start();
        for (int n = ringMode ? 0 : 1;; ++n) {
            if (progress && sinceUpdate.elapsed() > 200) {
                progress->SetValue(n % 4 + progressBase); // a moving indicator
                sinceUpdate.restart();
            }
            Paths solution;
            timer.restart();
            try {
                m_offset->Execute(solution, double(float(n) * distance * float(scale)));
            } catch (const std::bad_alloc &) {
                throw;
            } catch (const std::exception &) {
                solution.clear(); // coordinates beyond the clipper's range: nothing to offset
            }
            compute += timer.restart();
            CutSetting *cut = OutputCutSetting();
            group = solution.size() >= 2 ? new GroupShape : nullptr;
            single = nullptr;
            members.clear();
            for (const Path &points : solution) {
                if (points.empty())
                    continue;
                auto *path = new PathShape;
                if (group)
                    members.append(path);
                else
                    single = path;
                path->cutSetting = cut;
                QVector<Vert> verts;
                QVector<Prim> prims;
                verts.reserve(int(points.size()));
                for (const IntPoint &ip : points) {
                    Vert v;
                    v.pos = Point2(float(double(ip.X) / scale), float(double(ip.Y) / scale));
                    v.out = Point2(1.0f, 0.0f);
                    v.in = Point2(1.0f, 0.0f);
                    verts.append(v);
                }
                for (int i = 0; i + 1 < verts.size(); ++i)
                    prims.append({PRIM_LINE, i, i + 1});
                if (!prims.isEmpty())
                    prims.append({PRIM_LINE, verts.size() - 1, 0});
                path->verts = verts;
                path->prims = prims;
                if (!coarse && fitArcs)
                    path->FitArcs(OutputTolerance() * 0.25f);
            }
            if (group) {
                AddChildren(group, members);
                members.clear();
            }
            build += timer.restart();
            Shape *out = group ? static_cast<Shape *>(group) : single;
            group = nullptr;
            single = nullptr;
            if (!ringMode) {
                result = out;
                break;
            }
            if (out) {
                rings.append(out);
                continue;
            }
            if (!rings.isEmpty()) {
                all = new GroupShape;
                std::reverse(rings.begin(), rings.end());
                AddChildren(all, rings);
                rings.clear();
                PostSort(all);
                if (reverseRings) {
                    QVector<Shape *> order;
                    while (auto *c = all->FirstChild()) {
                        all->RemoveChild(c, false);
                        order.append(c);
                    }
                    std::reverse(order.begin(), order.end());
                    AddChildren(all, order);
                }
                result = all;
                all = nullptr;
            }
            break;
        }
        if (DebugLogging)
            qDebug() << "Offset prep:" << prep << "compute:" << compute << "build:" << build;
    } catch (const std::bad_alloc &) {
        qDeleteAll(rings);
        qDeleteAll(members);
        delete group;
        delete single;
        delete all;
        delete result;
        result = nullptr;
        qWarning() << "Bad alloc in OffsetBuilder::Run";
    }
}

void OffsetBuilder::PostSort(GroupShape *group)
{
    QElapsedTimer timer;
    timer.start();
    // Leaves in order: the group's own paths, then those of its subgroups breadth-first.
    QVector<Shape *> paths;
    std::deque<GroupShape *> queue;
    auto takeChildren = [&](GroupShape *g) {
        while (Shape *c = g->FirstChild()) {
            g->RemoveChild(c, false);
            if (c->IsGroup())
                queue.push_back(static_cast<GroupShape *>(c));
            else
                paths.append(c);
        }
    };
    takeChildren(group);
    while (!queue.empty()) {
        GroupShape *g = queue.front();
        queue.pop_front();
        takeChildren(g);
        delete g;
    }

    PathTree tree;
    tree.logTime = true;
    tree.markPaths = true;
    tree.includeOpen = true;
    tree.Build(paths, false, false, true, progress, progressBase, progressBase + 3);

    // Nodes by depth, deepest first and in list order among equals: the node taken next is
    // the first of this order not yet emitted. Depths are fixed at the build, and a node is
    // only ever removed once it has no children left, so counting them stands in for the
    // tree's own removal.
    const QVector<PathTreeNode *> &nodes = tree.nodes;
    QVector<int> order(nodes.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return nodes[a]->depth > nodes[b]->depth; });
    QHash<const PathTreeNode *, int> slot;
    slot.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        slot.insert(nodes[i], i);
    QVector<int> childrenLeft(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        childrenLeft[i] = nodes[i]->children.size();
    QVector<bool> done(nodes.size(), false);
    QVector<bool> placed(paths.size(), false);

    QVector<Shape *> sorted;
    bool havePrevious = false;
    Point2 lastEnd;
    Point2 lastDir;
    auto emitPath = [&](PathShape *path) {
        if (path->prims.isEmpty()) {
            delete path;
            return;
        }
        if (havePrevious) {
            int best = 0;
            double bestScore = 1e26;
            for (int i = 0; i < path->prims.size(); ++i) {
                const Point2 s = path->StartPoint(i);
                const double dx = double(s.x) - lastEnd.x, dy = double(s.y) - lastEnd.y;
                const double sq = dx * dx + dy * dy;
                const double len = sq < 1e-11 ? 0.0 : std::sqrt(sq);
                const double score =
                    len > 1e-5 ? len * (1.025 - (lastDir.x * dx + lastDir.y * dy) / len) : len;
                if (score < bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            if (best != 0)
                path->SetStartPrim(best);
        }
        const Prim &last = path->prims[path->prims.size() - 1];
        const Point2 a = path->verts[last.start].pos, b = path->verts[last.end].pos;
        lastEnd = b;
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        lastDir = len > 0.0f ? Point2(dx / len, dy / len) : Point2(0.0f, 0.0f);
        havePrevious = true;
        sorted.append(path);
    };

    for (int k : qAsConst(order)) {
        int at = k;
        while (at >= 0 && !done[at]) {
            PathTreeNode *node = nodes[at];
            done[at] = true;
            if (node->shape && node->index >= 0 && node->index < paths.size()) {
                placed[node->index] = true;
                emitPath(static_cast<PathShape *>(node->shape));
            }
            PathTreeNode *up = node->parent;
            at = -1;
            if (up) {
                const int u = slot.value(up, -1);
                if (u >= 0 && --childrenLeft[u] == 0)
                    at = u;
            }
        }
    }
    // Entries that the tree left out (no outline) keep their place at the end.
    for (int i = 0; i < paths.size(); ++i)
        if (!placed[i])
            emitPath(static_cast<PathShape *>(paths[i]));
    AddChildren(group, sorted);
    if (DebugLogging)
        qDebug() << "Offset post-sort took:" << timer.elapsed();
}
