#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/FillGrouping.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <memory>
#include <vector>

namespace {

// A closed square, counter-clockwise, closed by index.
PathShape *Square(float x, float y, float size)
{
    auto *p = new PathShape;
    const Point2 corners[] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    for (const Point2 &c : corners) {
        Vert v;
        v.pos = c;
        v.out = v.in = {1.0f, 0.0f};
        p->verts.append(v);
    }
    for (int i = 0; i < 4; ++i)
        p->prims.append({PRIM_LINE, i, (i + 1) % 4});
    return p;
}

// One batch: the design-side shapes that the tree knows, and the record of one layer whose
// shapes are copies of them.
struct Batch
{
    ~Batch()
    {
        qDeleteAll(record.shapes);
    }
    CutSetting *Layer(int type, int priority, bool flood = false, int scanOpt = 0)
    {
        layers.push_back(std::make_unique<CutSetting>());
        CutSetting *c = layers.back().get();
        c->priority = priority;
        c->Primary().type = type;
        c->Primary().floodFill = flood;
        c->Primary().scanOpt = scanOpt;
        return c;
    }
    // A square of the batch; with a record layer, its copy goes into the record.
    PathShape *Add(CutSetting *layer, float x, float y, float size, Shape *group = nullptr,
                   bool inRecord = true)
    {
        PathShape *b = Square(x, y, size);
        b->cutSetting = layer;
        batch.emplace_back(b);
        if (!inRecord || layer != record.cutSetting)
            return nullptr;
        PathShape *copy = b->Clone();
        copy->cutSetting = layer;
        copy->originTag = reinterpret_cast<quintptr>(group);
        record.shapes.append(copy);
        record.batchShapeOf.insert(copy, b);
        record.shapeOfBatch.insert(b, copy);
        return copy;
    }
    void Run(bool byLayer = false)
    {
        QVector<Shape *> list;
        for (auto &s : batch)
            list.append(s.get());
        tree.Build(list, false, false, true);
        QVector<CutSetting *> settings;
        for (auto &l : layers)
            settings.append(l.get());
        FillGrouping::GroupFillShapes(settings, {{record.cutSetting, &record}}, byLayer, tree,
                                      fillGroups);
    }
    std::vector<int> PrimCounts() const
    {
        std::vector<int> counts;
        for (Shape *s : record.shapes)
            counts.push_back(s->IsGroup() ? -static_cast<GroupShape *>(s)->CountDeep()
                                          : static_cast<PathShape *>(s)->prims.size());
        return counts;
    }

    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<Shape>> batch;
    FillLayerShapes record;
    PathTree tree;
    QSet<GroupShape *> fillGroups;
};

} // namespace

TEST(FillGrouping, FloodFillMergesHolesIntoTheirOutlines)
{
    struct Case
    {
        const char *name;
        bool otherMiddle; // the middle square on another layer
        bool byLayer;
        std::vector<int> prims;
    };
    const Case cases[] = {
        // Outer (depth 0) takes the middle (1); the innermost (2) stays a path of its own.
        {"same layer", false, false, {8, 4}},
        // The other layer's square does not count: the innermost is a hole of the outer.
        {"other layer", true, false, {8}},
        // By layer the tree's own depth counts: the innermost is at depth 2.
        {"by layer", true, true, {4, 4}},
    };
    for (const Case &c : cases) {
        Batch b;
        CutSetting *fill = b.Layer(CutType_Scan, 1, true);
        CutSetting *other = b.Layer(CutType_Cut, 2);
        b.record.cutSetting = fill;
        b.Add(fill, 0, 0, 30);
        b.Add(c.otherMiddle ? other : fill, 5, 5, 20);
        b.Add(fill, 10, 10, 10);
        b.Run(c.byLayer);
        EXPECT_EQ(b.PrimCounts(), c.prims) << c.name;
        EXPECT_TRUE(b.fillGroups.isEmpty());
    }
}

TEST(FillGrouping, ScanOptionsMergeOrGroup)
{
    struct Case
    {
        const char *name;
        int type;
        bool flood;
        int scanOpt;
        std::vector<int> result; // prims of paths, minus the leaf count of groups
        int groups;
    };
    // A square in a square in a square and a lone square in one top group (the first three
    // through a subgroup), and a lone square in another.
    const Case cases[] = {
        // Without flood fill every nested path joins the outermost; apart shapes stay apart.
        {"individual", CutType_Scan, false, 0, {12, 4, 4}, 0},
        // mergeAll on an offset layer: one path of every outline.
        {"mergeAll merge", CutType_Offset, false, 2, {20}, 0},
        // Flood fill: the middle square is a hole of the outer one; then one group per top
        // group, or one for the whole layer.
        {"byGroup flood", CutType_Scan, true, 1, {-3, -1}, 2},
        {"mergeAll flood", CutType_Scan, true, 2, {-4}, 1},
    };
    for (const Case &c : cases) {
        Batch b;
        CutSetting *fill = b.Layer(c.type, 1, c.flood, c.scanOpt);
        b.record.cutSetting = fill;
        GroupShape g1, g2, inner;
        g1.AddChild(&inner, false);
        b.Add(fill, 0, 0, 30, &inner);
        b.Add(fill, 5, 5, 20, &inner);
        b.Add(fill, 10, 10, 10, &inner);
        b.Add(fill, 50, 0, 5, &g1);
        b.Add(fill, 70, 0, 5, &g2);
        b.Run();
        EXPECT_EQ(b.PrimCounts(), c.result) << c.name;
        EXPECT_EQ(b.fillGroups.size(), c.groups) << c.name;
        for (GroupShape *g : qAsConst(b.fillGroups)) {
            EXPECT_TRUE(b.record.shapes.contains(g));
            EXPECT_EQ(g->cutSetting, fill);
        }
        g1.RemoveChild(&inner, false);
    }
}

namespace {

// Random nesting of squares on the record's layer (priority 1) and another (priority 2),
// listed in random order.
void Forest(Batch &b, quint32 seed, bool flood = false, int trees = 3)
{
    CutSetting *fill = b.Layer(CutType_Scan, 1, flood);
    CutSetting *other = b.Layer(CutType_Cut, 2);
    b.record.cutSetting = fill;
    QRandomGenerator rng(seed);
    struct Box { float x, y, size; };
    std::vector<Box> boxes;
    std::function<void(Box, int)> grow = [&](Box box, int depth) {
        boxes.push_back(box);
        if (depth == 0)
            return;
        const float h = box.size / 2.0f;
        for (int q = 0; q < 4; ++q)
            if (rng.bounded(3) != 0)
                grow({box.x + h * float(q % 2) + h * 0.1f, box.y + h * float(q / 2) + h * 0.1f,
                      h * 0.8f},
                     depth - 1);
    };
    for (int t = 0; t < trees; ++t)
        grow({float(t) * 200.0f, 0.0f, 160.0f}, 4);
    for (size_t i = boxes.size(); i > 1; --i)
        std::swap(boxes[i - 1], boxes[size_t(rng.bounded(int(i)))]);
    for (const Box &box : boxes)
        b.Add(rng.bounded(4) ? fill : other, box.x, box.y, box.size);
}

// Merging as stated: after every merge, start again from the first slot.
void MergeLeavesByRescan(Batch &b)
{
    QVector<Shape *> list;
    for (auto &s : b.batch)
        list.append(s.get());
    b.tree.Build(list, false, false, true);
    PathTree c;
    c.Copy(b.tree);
    FillLayerShapes &r = b.record;
    for (bool again = true; again;) {
        again = false;
        for (int j = 0; j < r.shapes.size() && !again; ++j) {
            Shape *p = r.shapes[j];
            PathTreeNode *n = c.NodeOf(r.batchShapeOf.value(p));
            if (!n || !n->shape || p->cutSetting->priority != 1 || !n->parent)
                continue;
            bool inner = true;
            for (PathTreeNode *k : qAsConst(n->children))
                inner = inner && k->shape->cutSetting->priority != n->shape->cutSetting->priority;
            Shape *q = r.shapeOfBatch.value(n->parent->shape);
            if (!inner || !q || q->cutSetting->priority != 1)
                continue;
            static_cast<PathShape *>(q)->AppendFrom(*static_cast<PathShape *>(p));
            c.RemoveNode(n);
            r.shapes.remove(j);
            delete p;
            again = true;
        }
    }
}

} // namespace

TEST(FillGrouping, LeafMergingMatchesARescanAfterEveryMerge)
{
    for (quint32 seed = 1; seed <= 30; ++seed) {
        Batch fast, plain;
        Forest(fast, seed);
        Forest(plain, seed);
        const int before = fast.record.shapes.size();
        fast.Run();
        EXPECT_LT(fast.record.shapes.size() * 2, before) << seed; // most paths merged
        MergeLeavesByRescan(plain);
        ASSERT_EQ(fast.record.shapes.size(), plain.record.shapes.size()) << seed;
        for (int i = 0; i < fast.record.shapes.size(); ++i) {
            auto *a = static_cast<PathShape *>(fast.record.shapes[i]);
            auto *p = static_cast<PathShape *>(plain.record.shapes[i]);
            ASSERT_EQ(a->verts.size(), p->verts.size()) << seed << ' ' << i;
            for (int v = 0; v < a->verts.size(); ++v)
                ASSERT_EQ(a->verts[v].pos, p->verts[v].pos) << seed << ' ' << i;
        }
    }
}

// A digest of the record after grouping: every shape's kind, prims and vertex positions in
// slot order, and the pairing that is left.
quint64 RecordDigest(const FillLayerShapes &r)
{
    quint64 h = 1469598103934665603ull;
    auto mix = [&h](quint64 v) { h = (h ^ v) * 1099511628211ull; };
    for (Shape *s : r.shapes) {
        mix(quint64(s->Type()));
        const auto *p = static_cast<const PathShape *>(s);
        for (const Prim &prim : p->prims)
            mix(quint64(prim.kind) << 40 ^ quint64(prim.start) << 20 ^ quint64(prim.end));
        for (const Vert &v : p->verts)
            mix(quint64(qRound(v.pos.x * 8.0f)) << 32 ^ quint64(qRound(v.pos.y * 8.0f)));
        mix(r.batchShapeOf.contains(s) ? 1 : 2);
    }
    mix(quint64(r.batchShapeOf.size()));
    mix(quint64(r.shapeOfBatch.size()));
    return h;
}

// A few hundred nested paths, holes and leaves, give what they gave before the grouping
// and the tree copy were made faster.
TEST(FillGrouping, MediumForestKeepsItsResult)
{
    struct Case
    {
        bool flood, byLayer;
        int shapes;
        quint64 digest;
    };
    const Case cases[] = {
        {true, false, 478, 0x48a77b728389a16dull},
        {true, true, 702, 0x50a6e8c0ef10f9bdull},
        {false, false, 250, 0x417589c60ece10e5ull},
    };
    for (const Case &c : cases) {
        Batch b;
        Forest(b, 7, c.flood, 12);
        b.Run(c.byLayer);
        EXPECT_EQ(b.record.shapes.size(), c.shapes) << c.flood << c.byLayer;
        EXPECT_EQ(RecordDigest(b.record), c.digest) << c.flood << c.byLayer;
    }
}
