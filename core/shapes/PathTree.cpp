#include "core/shapes/PathTree.h"

#include "core/base/ProgressSink.h"
#include "core/base/RadixSort.h"
#include "core/base/ThreadedBlocks.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/PathShape.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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



bool Finite(const Rect2 &r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width)
           && std::isfinite(r.height) && std::isfinite(r.x + r.width)
           && std::isfinite(r.y + r.height);
}

// The 16 low bits of v on the even bits.
quint32 SpreadBits(quint32 v)
{
    v &= 0xFFFFu;
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

// The indices of the rectangles along a Z curve through their lower corners over the extent
// of those corners: rectangles next to each other in the order mostly lie near each other.
// Corners that are not finite come last, in index order.
std::vector<qint32> ZOrder(const std::vector<Rect2> &rects)
{
    double x0 = std::numeric_limits<double>::max(), y0 = x0;
    double x1 = -x0, y1 = -x0;
    for (const Rect2 &r : rects) {
        if (!std::isfinite(r.x) || !std::isfinite(r.y))
            continue;
        x0 = std::min(x0, double(r.x));
        y0 = std::min(y0, double(r.y));
        x1 = std::max(x1, double(r.x));
        y1 = std::max(y1, double(r.y));
    }
    const double sx = x1 > x0 ? 65535.0 / (x1 - x0) : 0.0;
    const double sy = y1 > y0 ? 65535.0 / (y1 - y0) : 0.0;
    std::vector<KeyedIndex> keys(rects.size());
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect2 &r = rects[i];
        quint64 z = 0xFFFFFFFFull + 1; // past every curve position
        if (std::isfinite(r.x) && std::isfinite(r.y)) {
            const auto cell = [](double v) { return quint32(std::min(std::max(v, 0.0), 65535.0)); };
            z = SpreadBits(cell((double(r.x) - x0) * sx))
                | SpreadBits(cell((double(r.y) - y0) * sy)) << 1;
        }
        keys[i] = {z, qint32(i)};
    }
    RadixSortByKey(keys);
    std::vector<qint32> out(rects.size());
    for (size_t i = 0; i < keys.size(); ++i)
        out[i] = keys[i].index;
    return out;
}

// Rectangles filed by size in a pyramid of grids over their common extent: each one in the
// finest level whose cells are no smaller than it, where it meets at most 2 x 2 cells. Every
// rectangle holding a point is then in the cell under the point of its level; rectangles
// with coordinates that are not finite are listed apart and always returned.
class BoundsPyramid
{
public:
    void Build(const std::vector<Rect2> &rects)
    {
        double x0 = std::numeric_limits<double>::max(), y0 = x0;
        double x1 = -x0, y1 = -x0;
        size_t filed = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect2 &r = rects[i];
            if (!Finite(r)) {
                rest.push_back(int(i));
                continue;
            }
            x0 = std::min(x0, double(r.x));
            y0 = std::min(y0, double(r.y));
            x1 = std::max(x1, double(r.x) + double(r.width));
            y1 = std::max(y1, double(r.y) + double(r.height));
            ++filed;
        }
        if (filed == 0)
            return;
        originX = x0;
        originY = y0;
        const double w = std::max(x1 - x0, 0.0), h = std::max(y1 - y0, 0.0);
        // About as many cells as rectangles in the finest level.
        double cell = std::max({std::sqrt(w * h / double(filed)), std::max(w, h) / double(filed),
                                1e-30});
        for (;;) {
            Level l;
            l.cell = cell;
            l.columns = int(std::min(w / cell + 1.0, 1e6));
            l.rows = int(std::min(h / cell + 1.0, 1e6));
            levels.push_back(l);
            if (l.columns <= 1 && l.rows <= 1)
                break;
            cell *= 2.0;
        }
        std::vector<int> levelOf(rects.size(), -1);
        for (Level &l : levels)
            l.start.assign(size_t(l.columns) * size_t(l.rows) + 1, 0);
        auto eachCell = [&](size_t i, auto f) {
            const Rect2 &r = rects[i];
            Level &l = levels[size_t(levelOf[i])];
            const int c0 = Column(l, r.x), c1 = Column(l, r.x + r.width);
            const int r0 = Row(l, r.y), r1 = Row(l, r.y + r.height);
            for (int row = r0; row <= r1; ++row)
                for (int c = c0; c <= c1; ++c)
                    f(l, size_t(row) * size_t(l.columns) + size_t(c));
        };
        for (size_t i = 0; i < rects.size(); ++i) {
            const Rect2 &r = rects[i];
            if (!Finite(r))
                continue;
            const double size = std::max(double(r.width), double(r.height));
            int at = 0;
            while (at + 1 < int(levels.size()) && levels[size_t(at)].cell < size)
                ++at;
            levelOf[i] = at;
            eachCell(i, [](Level &l, size_t c) { ++l.start[c + 1]; });
        }
        for (Level &l : levels) {
            for (size_t c = 1; c < l.start.size(); ++c)
                l.start[c] += l.start[c - 1];
            l.ids.resize(size_t(l.start.back()));
        }
        std::vector<std::vector<int>> fill(levels.size());
        for (size_t k = 0; k < levels.size(); ++k)
            fill[k].assign(levels[k].start.begin(), levels[k].start.end() - 1);
        for (size_t i = 0; i < rects.size(); ++i) {
            if (levelOf[i] < 0)
                continue;
            std::vector<int> &next = fill[size_t(levelOf[i])];
            eachCell(i, [&](Level &l, size_t c) { l.ids[size_t(next[c]++)] = int(i); });
        }
    }

    // Calls f with the id of every rectangle that may hold the point, each id once.
    template <typename F>
    void ForEachAt(float x, float y, F f) const
    {
        for (const Level &l : levels) {
            const size_t c = size_t(Row(l, y)) * size_t(l.columns) + size_t(Column(l, x));
            for (int k = l.start[c]; k < l.start[c + 1]; ++k)
                f(l.ids[size_t(k)]);
        }
        for (int id : rest)
            f(id);
    }

private:
    struct Level
    {
        double cell = 1.0;
        int columns = 1;
        int rows = 1;
        std::vector<int> start; // first entry of each cell in ids, row by row, and the end
        std::vector<int> ids;
    };

    // Clamped into the grid, so that every value maps to a cell, in the order of the values.
    static int Clamped(double v, int count)
    {
        if (!(v > 0.0))
            return 0;
        return v >= double(count - 1) ? count - 1 : int(v);
    }
    int Column(const Level &l, float x) const { return Clamped((double(x) - originX) / l.cell, l.columns); }
    int Row(const Level &l, float y) const { return Clamped((double(y) - originY) / l.cell, l.rows); }

    double originX = 0.0;
    double originY = 0.0;
    std::vector<Level> levels;
    std::vector<int> rest;
};
} // namespace

const ShapeNodeMap::Slot *ShapeNodeMap::Find(const Shape *key) const
{
    if (table.empty())
        return nullptr;
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        const Slot &s = table[i];
        if (s.key == key)
            return &s;
        if (!s.key)
            return nullptr;
    }
}

void ShapeNodeMap::insert(Shape *key, PathTreeNode *node)
{
    if (!key) {
        hasNull = true;
        nullValue = node;
        return;
    }
    if (2 * (count + 1) > table.size())
        Rehash(std::max<size_t>(16, 2 * table.size()));
    for (size_t i = Home(key);; i = (i + 1) & mask) {
        Slot &s = table[i];
        if (s.key == key) {
            s.node = node;
            return;
        }
        if (!s.key) {
            s = {key, node};
            ++count;
            return;
        }
    }
}

int ShapeNodeMap::remove(const Shape *key)
{
    if (!key) {
        const bool had = hasNull;
        hasNull = false;
        nullValue = nullptr;
        return had ? 1 : 0;
    }
    const Slot *found = Find(key);
    if (!found)
        return 0;
    // The entries after the gap that could sit in it move back into it, so that every entry
    // stays reachable from its home without a marker for removed entries.
    size_t gap = size_t(found - table.data());
    for (size_t j = (gap + 1) & mask; table[j].key; j = (j + 1) & mask) {
        const size_t home = Home(table[j].key);
        // Whether home lies cyclically in (gap, j]: then the entry stays.
        const bool stays = gap < j ? (home > gap && home <= j) : (home > gap || home <= j);
        if (!stays) {
            table[gap] = table[j];
            gap = j;
        }
    }
    table[gap] = {nullptr, nullptr};
    --count;
    return 1;
}

QList<Shape *> ShapeNodeMap::keys() const
{
    QList<Shape *> out;
    out.reserve(size());
    if (hasNull)
        out.append(nullptr);
    for (const Slot &s : table)
        if (s.key)
            out.append(s.key);
    std::sort(out.begin(), out.end());
    return out;
}

void ShapeNodeMap::clear()
{
    std::vector<Slot>().swap(table);
    mask = 0;
    count = 0;
    hasNull = false;
    nullValue = nullptr;
}

void ShapeNodeMap::reserve(size_t n)
{
    size_t want = 16;
    while (want < 2 * n)
        want *= 2;
    if (want > table.size())
        Rehash(want);
}

void ShapeNodeMap::Rehash(size_t size)
{
    std::vector<Slot> old(size, Slot{nullptr, nullptr});
    old.swap(table);
    mask = size - 1;
    count = 0;
    for (const Slot &s : old)
        if (s.key)
            insert(s.key, s.node);
}

PathTree::~PathTree()
{
    Clear();
}

void PathTree::Clear()
{
    reusable = false;
    built.clear();
    builtOrder.clear();
    detachedCount = 0;
    nodes.clear();
    map.clear();
    blocks.clear();
    blockUsed = blockSize = 0;
}

void PathTree::ReserveNodes(size_t count)
{
    if (blockSize - blockUsed >= count || count == 0)
        return;
    blocks.emplace_back(new PathTreeNode[count]);
    blockUsed = 0;
    blockSize = count;
}

PathTreeNode *PathTree::NewNode()
{
    if (blockUsed == blockSize)
        ReserveNodes(std::max<size_t>(64, blockSize));
    return &blocks.back()[blockUsed++];
}

void PathTree::DropNode(PathTreeNode *node)
{
    *node = PathTreeNode();
}

bool PathTree::Build(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFillParents,
                     bool anyLayer, ProgressSink *progress, int progressFrom, int progressTo)
{
    QElapsedTimer timer;
    timer.start();
    reusable = false;

    QVector<Shape *> candidates;
    for (Shape *s : shapes) {
        if (!IsPathOrBitmap(s))
            continue;
        PathShape *p = s->OutlinePath();
        if (p && p->verts.size() >= 3 && (p->IsClosed() || includeOpen))
            candidates.append(s);
    }
    std::vector<PathTreeNode *> order;
    const int first = nodes.size();
    nodes.reserve(nodes.size() + shapes.size());
    ReserveNodes(size_t(shapes.size()));
    map.reserve(size_t(map.size()) + size_t(shapes.size()));
    for (int i = 0; i < shapes.size(); ++i) {
        PathTreeNode *node = NewNode();
        node->index = i;
        nodes.append(node);
        Shape *s = shapes[i];
        if (!IsPathOrBitmap(s))
            continue;
        PathShape *p = s->OutlinePath();
        if (!p)
            continue;
        p->treeIndex = i;
        // The caches the threads below read are filled here, one path at a time.
        node->flags = p->IsClosed() ? PathTreeNode::Closed : 0;
        p->Bounds();
        node->shape = s;
        node->path = p;
        map.insert(s, node);
        order.push_back(node);
    }
    // Each node's area and kind from its path alone, which no thread changes, and the
    // bounds and area its search reads, in list order.
    std::vector<Rect2> listBounds(order.size());
    std::vector<float> listArea(order.size());
    std::vector<const CutSetting *> listSetting(order.size());
    const auto measure = [&](size_t k) {
        PathTreeNode *node = order[k];
        const bool bitmap = node->shape->Type() == Shape::Type_Bitmap;
        if (!bitmap && node->path->IsAllLines())
            node->flags |= PathTreeNode::Polygon;
        node->area = node->path->SignedArea();
        listBounds[k] = node->path->Bounds();
        listArea[k] = std::fabs(node->area);
        listSetting[k] = SettingOf(node);
    };
    if (!RunInThreadedBlocks(order.size(), 1024, measure))
        for (size_t k = 0; k < order.size(); ++k)
            measure(k);
    std::vector<qint32> rankOf(order.size()); // the place in order of each node in list order
    {
        // Smallest absolute area first, then by list position, on keys copied out of the
        // nodes, read in order.
        struct Keyed
        {
            float area;
            qint32 index;
            PathTreeNode *node;
            qint32 at; // in list order
        };
        std::vector<Keyed> keyed;
        keyed.reserve(order.size());
        bool ordered = true; // no NaN: the bits of the areas (all at least 0) order as they do
        for (PathTreeNode *n : order) {
            keyed.push_back({std::fabs(n->area), n->index, n, qint32(keyed.size())});
            ordered = ordered && !std::isnan(n->area) && n->index >= 0;
        }
        if (ordered) {
            // (area, index) in one key: a sort in linear time.
            std::vector<KeyedIndex> keys;
            keys.reserve(keyed.size());
            for (size_t k = 0; k < keyed.size(); ++k) {
                quint32 bits;
                std::memcpy(&bits, &keyed[k].area, sizeof bits);
                keys.push_back({quint64(bits) << 32 | quint32(keyed[k].index), qint32(k)});
            }
            RadixSortByKey(keys);
            for (size_t k = 0; k < keys.size(); ++k) {
                order[k] = keyed[size_t(keys[k].index)].node;
                rankOf[size_t(keys[k].index)] = qint32(k);
            }
        } else {
            std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
                if (a.area != b.area)
                    return a.area < b.area;
                return a.index < b.index;
            });
            for (size_t k = 0; k < keyed.size(); ++k) {
                order[k] = keyed[k].node;
                rankOf[size_t(keyed[k].at)] = qint32(k);
            }
        }
    }

    // The possible parents, each shape once with the node the map gives it, by its outline's
    // bounds. What the search reads of them sits in arrays, not in the nodes and shapes.
    std::vector<PathTreeNode *> parents;
    std::vector<Rect2> parentBounds;
    std::vector<std::pair<const Shape *, float>> parentArea; // the shape and its absolute area
    // What the layer rules read of a parent, and its place in the list.
    struct Rules
    {
        const CutSetting *setting;
        qint32 layer;
        qint32 subLayer;
        qint32 index;
        bool fill;
    };
    std::vector<Rules> parentRules;
    std::vector<qint32> parentOf(size_t(nodes.size()), -1);
    for (Shape *s : candidates) {
        // The map gives the last node of a shape; for a path, the node at its last position.
        const int at = s->Type() == Shape::Type_Path
                           ? first + static_cast<PathShape *>(s)->treeIndex
                           : -1;
        PathTreeNode *g = at >= first && at < nodes.size() && nodes[at]->shape == s
                              ? nodes[at]
                              : map.value(s, nullptr);
        if (!g || parentOf[size_t(g->index)] >= 0 || g->path->prims.isEmpty())
            continue;
        parentOf[size_t(g->index)] = qint32(parents.size());
        parents.push_back(g);
        parentBounds.push_back(g->path->Bounds());
        parentArea.emplace_back(s, std::fabs(g->area));
        const CutSetting *gcs = SettingOf(g);
        parentRules.push_back({gcs, LayerNumber(gcs), SubLayerNumber(gcs), g->index,
                               skipFillParents && g->path->isFillShape()});
    }
    {
        // Along a Z curve, so that the parents of one place sit together in the arrays.
        const std::vector<qint32> z = ZOrder(parentBounds);
        std::vector<PathTreeNode *> p(z.size());
        std::vector<Rect2> b(z.size());
        std::vector<std::pair<const Shape *, float>> a(z.size());
        std::vector<Rules> r(z.size());
        for (size_t i = 0; i < z.size(); ++i) {
            p[i] = parents[size_t(z[i])];
            b[i] = parentBounds[size_t(z[i])];
            a[i] = parentArea[size_t(z[i])];
            r[i] = parentRules[size_t(z[i])];
        }
        parents.swap(p);
        parentBounds.swap(b);
        parentArea.swap(a);
        parentRules.swap(r);
    }
    BoundsPyramid index;
    index.Build(parentBounds);

    // What the search of a node reads of it, in the order of a Z curve through the nodes'
    // bounds: the searches of a stretch then read the index and the parents in one place.
    struct Query
    {
        Rect2 bounds;
        float area;   // absolute
        qint32 k;     // the node's place in order
        const Shape *shape;
        const CutSetting *setting;
    };
    std::vector<Query> queries(order.size());
    {
        const std::vector<qint32> z = ZOrder(listBounds);
        for (size_t i = 0; i < z.size(); ++i) {
            const size_t at = size_t(z[i]);
            const qint32 k = rankOf[at];
            queries[i] = {listBounds[at], listArea[at], k, order[size_t(k)]->shape,
                          listSetting[at]};
        }
    }

    // The parent of one node. It reads the list, the index and the paths, never what the
    // search of another node found, so the nodes are searched on threads, a stretch at a time.
    const auto search = [&](const Query &q, std::vector<qint32> &found) -> PathTreeNode * {
        const Rect2 &eBounds = q.bounds;
        const float eArea = q.area;
        const CutSetting *ecs = q.setting;
        const int eLayer = LayerNumber(ecs), eSub = SubLayerNumber(ecs);
        found.clear();
        // A parent's bounds hold the child's (the containment tests start with this), its
        // area is larger and the layer rules allow it: the rest could never be taken.
        index.ForEachAt(eBounds.x, eBounds.y, [&](int id) {
            const size_t at = size_t(id);
            if (!Rect2::ContainsRect(parentBounds[at], eBounds) || !(eArea < parentArea[at].second)
                || parentArea[at].first == q.shape)
                return;
            const Rules &g = parentRules[at];
            if (sameLayerOnly && !anyLayer) {
                if (g.layer != eLayer || g.subLayer != eSub)
                    return;
            } else if (g.layer == eLayer && g.subLayer != eSub) {
                return;
            }
            if (g.fill)
                return;
            if (!anyLayer && g.setting && g.setting == ecs && !g.setting->needsNesting)
                return;
            found.push_back(qint32(at));
        });
        if (found.empty())
            return nullptr;
        // Smallest absolute area first; equal areas by list position so every run agrees.
        std::sort(found.begin(), found.end(), [&](qint32 a, qint32 b) {
            const float fa = parentArea[size_t(a)].second, fb = parentArea[size_t(b)].second;
            if (fa != fb)
                return fa < fb;
            return parentRules[size_t(a)].index < parentRules[size_t(b)].index;
        });

        PathTreeNode *e = order[size_t(q.k)];
        for (const qint32 at : found) {
            PathTreeNode *g = parents[size_t(at)];
            const bool inside = e->IsPolygon() && g->IsPolygon() ? g->path->ContainsPolygon(e->path)
                                                                 : g->path->ContainsPath(e->path);
            if (inside)
                return g;
        }
        return nullptr;
    };

    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    constexpr size_t kStretch = 8192;
    std::vector<PathTreeNode *> parentFor(order.size(), nullptr);
    bool cancelled = false;
    for (size_t from = 0; from < queries.size(); from += kStretch) {
        if (progress && sinceUpdate.elapsed() > 250) {
            sinceUpdate.restart();
            const float f = float(from) / float(queries.size());
            progress->SetValue(progressFrom + int(f * float(progressTo - progressFrom)));
            if (progress->WasCancelled()) {
                cancelled = true;
                break;
            }
        }
        const size_t count = std::min(kStretch, queries.size() - from);
        const auto searchOne = [&](size_t i) {
            static thread_local std::vector<qint32> found;
            const Query &q = queries[from + i];
            parentFor[size_t(q.k)] = search(q, found);
        };
        if (!RunInThreadedBlocks(count, 256, searchOne, 16))
            for (size_t i = 0; i < count; ++i)
                searchOne(i);
    }
    // The children in order of area, as a search in that order attaches them.
    for (size_t k = 0; k < order.size(); ++k) {
        if (PathTreeNode *parent = parentFor[k]) {
            PathTreeNode *e = order[k];
            parent->children.append(e);
            e->parent = parent;
        }
    }
    if (cancelled)
        return false;

    SetRootDepths();
    SnapshotBuild(order, sameLayerOnly, skipFillParents, anyLayer);
    if (logTime && DebugLogging)
        qCDebug(lcKerfXpert).noquote() << QStringLiteral("PathTree build: ") + QString::number(timer.elapsed());
    return true;
}

namespace {

quint8 RuleBits(bool sameLayerOnly, bool skipFillParents, bool anyLayer, bool includeOpen)
{
    return quint8((sameLayerOnly ? 1 : 0) | (skipFillParents ? 2 : 0) | (anyLayer ? 4 : 0)
                  | (includeOpen ? 8 : 0));
}

} // namespace

void PathTree::SnapshotBuild(const std::vector<PathTreeNode *> &order, bool sameLayerOnly,
                             bool skipFillParents, bool anyLayer)
{
    built.clear();
    builtOrder = order;
    builtRules = RuleBits(sameLayerOnly, skipFillParents, anyLayer, includeOpen);
    // Only nodes made by this build, in list order, with areas that order well.
    for (int i = 0; i < nodes.size(); ++i) {
        const PathTreeNode *n = nodes[i];
        if (n->index != i || (n->path && std::isnan(n->area)))
            return;
    }
    built.reserve(size_t(nodes.size()));
    for (const PathTreeNode *n : qAsConst(nodes)) {
        Built b{};
        if (n->path) {
            b.setting = SettingOf(n);
            b.parent = n->shape->parent;
            b.path = n->path;
            b.layer = LayerNumber(b.setting);
            b.subLayer = SubLayerNumber(b.setting);
            b.verts = n->path->verts.size();
            b.prims = n->path->prims.size();
            const Rect2 &r = n->path->Bounds();
            b.bounds[0] = r.x;
            b.bounds[1] = r.y;
            b.bounds[2] = r.width;
            b.bounds[3] = r.height;
            b.needsNesting = b.setting && b.setting->needsNesting;
            b.fill = n->path->isFillShape();
        }
        built.push_back(b);
    }
    reusable = true;
}

bool PathTree::Reindex(const QVector<Shape *> &shapes, bool sameLayerOnly, bool skipFillParents,
                       bool anyLayer)
{
    if (!reusable || detachedCount || shapes.size() != nodes.size()
        || RuleBits(sameLayerOnly, skipFillParents, anyLayer, includeOpen) != builtRules
        || map.size() != int(builtOrder.size()))
        return false;
    // Every entry a path or bitmap with a node of its own, read as the build read it. The
    // shapes are unique (the map holds one per node with a path): the node at the path's
    // last position, when it has the shape, is the one the map gives.
    std::vector<PathTreeNode *> placed(size_t(nodes.size()), nullptr);
    std::vector<int> newIndex(size_t(nodes.size()), -1);
    for (int i = 0; i < shapes.size(); ++i) {
        Shape *s = shapes[i];
        PathShape *p = IsPathOrBitmap(s) ? s->OutlinePath() : nullptr;
        PathTreeNode *n = nullptr;
        if (p && p->treeIndex >= 0 && p->treeIndex < nodes.size()
            && nodes[p->treeIndex]->shape == s)
            n = nodes[p->treeIndex];
        else if (IsPathOrBitmap(s))
            n = map.value(s, nullptr);
        if (!n || n->index < 0 || n->index >= nodes.size() || nodes[n->index] != n
            || newIndex[size_t(n->index)] >= 0)
            return false;
        const Built &b = built[size_t(n->index)];
        const CutSetting *cs = p ? SettingOf(n) : nullptr;
        if (p != b.path || p != n->path || cs != b.setting || static_cast<const void *>(s->parent) != b.parent
            || LayerNumber(cs) != b.layer || SubLayerNumber(cs) != b.subLayer
            || (cs && cs->needsNesting) != b.needsNesting || p->isFillShape() != b.fill
            || p->verts.size() != b.verts || p->prims.size() != b.prims)
            return false;
        const Rect2 &r = p->Bounds();
        if (!(r.x == b.bounds[0] && r.y == b.bounds[1] && r.width == b.bounds[2]
              && r.height == b.bounds[3]))
            return false;
        newIndex[size_t(n->index)] = i;
        placed[size_t(i)] = n;
    }
    // The build goes through the nodes by area, equal areas by position: with the new
    // positions it must go the same way, so that every step picks the same parent.
    for (size_t k = 1; k < builtOrder.size(); ++k) {
        const PathTreeNode *a = builtOrder[k - 1], *b = builtOrder[k];
        if (std::fabs(a->area) == std::fabs(b->area)
            && newIndex[size_t(a->index)] > newIndex[size_t(b->index)])
            return false;
    }
    std::vector<Built> reordered(built.size());
    for (int i = 0; i < shapes.size(); ++i) {
        PathTreeNode *n = placed[size_t(i)];
        reordered[size_t(i)] = built[size_t(n->index)];
        n->index = i;
        n->path->treeIndex = i;
        nodes[i] = n;
    }
    built.swap(reordered);
    SetRootDepths();
    return true;
}

void PathTree::SetRootDepths()
{
    for (PathTreeNode *n : qAsConst(nodes)) {
        if (n->parent)
            continue;
        if (n->path && markPaths) {
            n->path->SetJobMark(PathShape::Mark_OddDepth, false);
            n->path->SetJobMark(PathShape::Mark_OddClosedDepth, false);
        }
        SetDepths(n);
    }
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
    ReserveNodes(size_t(source.nodes.size()));
    for (const PathTreeNode *s : source.nodes) {
        PathTreeNode *n = NewNode();
        *n = *s;
        n->detached = false;
        nodes.append(n);
        twin.insert(s, n);
    }
    for (PathTreeNode *n : qAsConst(nodes)) {
        n->parent = twin.value(n->parent, nullptr);
        for (PathTreeNode *&c : n->children)
            c = twin.value(c, nullptr);
    }
    // A copy of the source map keeps its slots; only the nodes change.
    map = source.map;
    map.ForEachNode([&](PathTreeNode *&n) { n = twin.value(n, nullptr); });
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("PathTree::Copy: << ")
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
    reusable = false;
    const int at = nodes.indexOf(node);
    if (at < 0)
        return false;
    Unlink(node);
    nodes.remove(at);
    if (node->shape)
        map.remove(node->shape);
    if (node->detached)
        --detachedCount;
    DropNode(node);
    return true;
}

void PathTree::DetachNode(PathTreeNode *node)
{
    reusable = false;
    Unlink(node);
    if (!node->detached) {
        node->detached = true;
        ++detachedCount;
    }
}

void PathTree::PurgeDetached()
{
    if (!detachedCount)
        return;
    if (detachedCount == size_t(nodes.size())) {
        // Every node goes, and with it every entry of the map, each of which names its node's
        // own shape (one under no shape stays, as below): no node is left in the blocks, which
        // go whole without reading the nodes, and the list is emptied where it is.
        const bool keep = map.contains(nullptr);
        PathTreeNode *kept = map.value(nullptr);
        map.clear();
        if (keep)
            map.insert(nullptr, kept);
        nodes.clear();
        blocks.clear();
        blockUsed = blockSize = 0;
        detachedCount = 0;
        return;
    }
    // One pass over the list: what stays closes up, what goes is taken in list order.
    std::vector<PathTreeNode *> detached;
    detached.reserve(detachedCount);
    PathTreeNode **list = nodes.data();
    const int count = nodes.size();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        PathTreeNode *n = list[i];
        if (!n->detached) {
            list[kept++] = n;
            continue;
        }
        detached.push_back(n);
    }
    nodes.resize(kept);
    DropShapes(detached);
    for (PathTreeNode *n : detached)
        DropNode(n);
    detachedCount = 0;
}

void PathTree::DropShapes(const std::vector<PathTreeNode *> &gone)
{
    // The key of each gone node's shape goes, also where a shape on two nodes names the other.
    for (const PathTreeNode *n : gone) {
        if (n->shape)
            map.remove(n->shape);
    }
}

bool PathTree::ShapesUnique() const
{
    int withShape = 0;
    for (const PathTreeNode *n : nodes)
        withShape += n->shape ? 1 : 0;
    return withShape == map.size();
}

void PathTree::NodesOf(const std::vector<Shape *> &shapes, std::vector<PathTreeNode *> &out) const
{
    out.assign(shapes.size(), nullptr);
    // With every shape once, a node holding the shape is the one the map gives.
    const bool unique = ShapesUnique();
    const int count = nodes.size();
    int at = 0;
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape *s = shapes[i];
        PathTreeNode *n = nullptr;
        if (unique && s && at < count && nodes[at]->shape == s)
            n = nodes[at++];
        else if ((n = NodeOf(s)) && n->index >= 0 && n->index < count && nodes[n->index] == n)
            at = n->index + 1;
        out[i] = n;
    }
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
    reusable = false;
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
    for (const PathTreeNode *n : qAsConst(removed))
        detachedCount -= n->detached ? 1 : 0;
    for (PathTreeNode *n : qAsConst(removed))
        DropNode(n);
}

bool PathTree::ReplaceShape(Shape *oldShape, Shape *newShape)
{
    reusable = false;
    PathTreeNode *node = map.value(oldShape, nullptr);
    if (!node)
        return false;
    map.remove(oldShape);
    map.insert(newShape, node);
    node->shape = newShape;
    node->path = newShape ? newShape->OutlinePath() : nullptr;
    return true;
}
