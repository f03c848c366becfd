#include "PathFixtures.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathTree.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

using namespace pathtest;

namespace {

std::unique_ptr<PathShape> Square(float x, float y, float side, CutSetting *cs = nullptr)
{
    auto p = Polyline({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, true);
    p->cutSetting = cs;
    return p;
}

// Owns the shapes of one build and hands the tree their raw pointers.
struct Fixture
{
    std::vector<std::unique_ptr<Shape>> owned;
    QVector<Shape *> list;

    template <typename T> T *Add(std::unique_ptr<T> s)
    {
        T *raw = s.get();
        owned.push_back(std::move(s));
        list.append(raw);
        return raw;
    }
};

int DepthOf(const PathTree &t, Shape *s)
{
    const PathTreeNode *n = t.NodeOf(s);
    return n ? n->depth : -1;
}

Shape *ParentOf(const PathTree &t, Shape *s)
{
    const PathTreeNode *n = t.NodeOf(s);
    return n && n->parent ? n->parent->shape : nullptr;
}

} // namespace

TEST(PathTree, ConcentricSquaresNestByDepthAndMarkOddDepths)
{
    CutSetting cs;
    Fixture f;
    PathShape *small = f.Add(Square(40, 40, 20, &cs));
    PathShape *outer = f.Add(Square(0, 0, 100, &cs));
    PathShape *twin = f.Add(Square(0, 0, 100, &cs)); // equal area: never nests with outer
    PathShape *middle = f.Add(Square(20, 20, 60, &cs));
    PathTree tree;
    tree.markPaths = tree.includeOpen = true;
    ASSERT_TRUE(tree.Build(f.list, false, false, true));

    ASSERT_EQ(tree.nodes.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tree.nodes[i]->index, i);
        EXPECT_EQ(static_cast<PathShape *>(f.list[i])->treeIndex, i);
    }
    EXPECT_EQ(ParentOf(tree, small), middle);
    EXPECT_TRUE(ParentOf(tree, middle) == outer || ParentOf(tree, middle) == twin);
    EXPECT_EQ(ParentOf(tree, outer), nullptr);
    EXPECT_EQ(ParentOf(tree, twin), nullptr);
    EXPECT_EQ(DepthOf(tree, small), 2);
    EXPECT_EQ(DepthOf(tree, middle), 1);
    EXPECT_EQ(DepthOf(tree, outer), 0);
    EXPECT_FLOAT_EQ(tree.NodeOf(outer)->area, 10000.0f);
    for (PathShape *p : {small, outer, twin})
        EXPECT_FALSE(p->oddDepth() || p->oddClosedDepth());
    EXPECT_TRUE(middle->oddDepth());
    EXPECT_TRUE(middle->oddClosedDepth());
    // Equal areas tie-break by list position, the same on every run.
    EXPECT_EQ(ParentOf(tree, middle), outer);
}

// The build takes the nodes smallest area first, equal areas by list position: an outline's
// children come in that order, whichever way round each path runs (its area's sign) and
// wherever equal or empty areas fall in the list.
TEST(PathTree, ChildrenComeSmallestAreaFirstThenByPosition)
{
    struct Inner
    {
        float side;      // 0: a flat triangle, of no area
        bool clockwise;
    };
    const std::vector<Inner> inners = {{4, false}, {2, true},  {4, true}, {0, false}, {1, false},
                                       {2, false}, {3, true},  {1, true}, {0, true},  {4, false},
                                       {2.5f, true}, {2.5f, false}};
    CutSetting cs;
    Fixture f;
    PathShape *outer = f.Add(Square(0, 0, 1000, &cs));
    std::vector<std::pair<float, int>> expected; // (|area|, position)
    for (size_t i = 0; i < inners.size(); ++i) {
        const float x = 10.0f + 20.0f * float(i), y = 500.0f, s = inners[i].side;
        std::vector<Point2> pts;
        if (s == 0.0f)
            pts = {{x, y}, {x + 2, y + 2}, {x + 4, y + 4}};
        else
            pts = {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}};
        if (inners[i].clockwise)
            std::reverse(pts.begin(), pts.end());
        PathShape *p = f.Add(Polyline(pts, true));
        p->cutSetting = &cs;
        expected.emplace_back(s * s, int(i) + 1);
    }
    std::sort(expected.begin(), expected.end());
    PathTree tree;
    tree.includeOpen = true;
    ASSERT_TRUE(tree.Build(f.list, false, false, true));
    const PathTreeNode *o = tree.NodeOf(outer);
    ASSERT_TRUE(o);
    std::vector<std::pair<float, int>> got;
    for (const PathTreeNode *c : o->children)
        got.emplace_back(std::fabs(c->area), c->index);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].second, expected[k].second) << "child " << k;
        EXPECT_NEAR(got[k].first, expected[k].first, 1e-3f) << "child " << k;
    }
    EXPECT_LT(tree.NodeOf(f.list[1])->area * tree.NodeOf(f.list[2])->area, 0.0f);
}

TEST(PathTree, OpenPathsGetParentsButNeverChildren)
{
    Fixture f;
    PathShape *rect = f.Add(Square(0, 0, 100));
    // An open U around the small square; a two-vertex line; the square.
    PathShape *cup = f.Add(Polyline({{10, 90}, {10, 10}, {90, 10}, {90, 90}}, false));
    PathShape *line = f.Add(Polyline({{5, 5}, {6, 6}}, false));
    PathShape *inCup = f.Add(Square(40, 40, 10));
    for (bool includeOpen : {false, true}) {
        SCOPED_TRACE(includeOpen);
        for (Shape *s : f.list)
            static_cast<PathShape *>(s)->jobMarks = 0;
        PathTree tree;
        tree.markPaths = true;
        tree.includeOpen = includeOpen;
        tree.Build(f.list, false, false, true);
        EXPECT_EQ(ParentOf(tree, cup), rect);
        EXPECT_EQ(ParentOf(tree, line), rect);
        EXPECT_TRUE(tree.NodeOf(line)->children.isEmpty());
        if (!includeOpen) {
            EXPECT_TRUE(tree.NodeOf(cup)->children.isEmpty());
            EXPECT_EQ(ParentOf(tree, inCup), rect);
            EXPECT_EQ(DepthOf(tree, inCup), 1);
            EXPECT_TRUE(inCup->oddClosedDepth());
        } else {
            // Inside an open and a closed path: depth 2, one closed ancestor.
            EXPECT_EQ(ParentOf(tree, inCup), cup);
            EXPECT_EQ(DepthOf(tree, inCup), 2);
            EXPECT_FALSE(inCup->oddDepth());
            EXPECT_TRUE(inCup->oddClosedDepth());
        }
    }

    // An open parent alone: depth 1, odd depth, but inside no closed path.
    Fixture g;
    g.Add(Polyline({{10, 90}, {10, 10}, {90, 10}, {90, 90}}, false));
    PathShape *sq = g.Add(Square(40, 40, 10));
    PathTree tree;
    tree.markPaths = tree.includeOpen = true;
    tree.Build(g.list, false, false, true);
    EXPECT_EQ(DepthOf(tree, sq), 1);
    EXPECT_TRUE(sq->oddDepth());
    EXPECT_FALSE(sq->oddClosedDepth());
}

TEST(PathTree, LayerRulesAndFillParents)
{
    CutSetting layer1, layer2, pass2;
    layer1.layer->index = 1;
    layer2.layer->index = 2;
    pass2.layer->index = 1;
    pass2.subLayerNumber = 2;

    struct Case
    {
        const char *name;
        CutSetting *inner, *outer;
        bool sameLayerOnly, skipFill, anyLayer, fillOuter, needsNesting;
        bool nests;
    } const cases[] = {
        {"other layer, same-layer rule", &layer1, &layer2, true, false, false, false, true, false},
        {"other layer, no rule", &layer1, &layer2, false, false, false, false, true, true},
        {"other layer, any layer", &layer1, &layer2, true, false, true, false, true, true},
        {"same layer, other pass", &layer1, &pass2, false, false, true, false, true, false},
        {"same setting, no nesting need", &layer1, &layer1, false, false, false, false, false, false},
        {"same setting, nesting needed", &layer1, &layer1, false, false, false, false, true, true},
        {"same setting, any layer", &layer1, &layer1, false, false, true, false, false, true},
        {"fill parent skipped", &layer1, &layer1, false, true, true, true, true, false},
        {"fill parent kept", &layer1, &layer1, false, false, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        layer1.needsNesting = c.needsNesting;
        Fixture f;
        PathShape *in = f.Add(Square(10, 10, 10, c.inner));
        PathShape *out = f.Add(Square(0, 0, 50, c.outer));
        out->SetJobMark(PathShape::Mark_FillShape, c.fillOuter);
        PathTree tree;
        tree.Build(f.list, c.sameLayerOnly, c.skipFill, c.anyLayer);
        EXPECT_EQ(ParentOf(tree, in), c.nests ? out : nullptr);
    }
}

TEST(PathTree, BitmapsAndOtherShapes)
{
    Fixture f;
    auto bmp = std::make_unique<BitmapShape>();
    bmp->halfWidth = bmp->halfHeight = 5.0f;
    bmp->SetXForm(XForm::FromTranslation({500, 500}));
    BitmapShape *b = f.Add(std::move(bmp));
    PathShape *frame = f.Add(Square(450, 450, 100));
    GroupShape *group = f.Add(std::make_unique<GroupShape>());
    PathTree tree;
    tree.Build(f.list, false, false, true);
    ASSERT_EQ(tree.nodes.size(), 3);
    EXPECT_EQ(ParentOf(tree, b), frame); // by its outline frame under its transform
    EXPECT_FALSE(tree.NodeOf(b)->IsPolygon());
    EXPECT_TRUE(tree.NodeOf(frame)->IsPolygon());
    EXPECT_EQ(tree.nodes[2]->shape, nullptr);
    EXPECT_EQ(tree.NodeOf(group), nullptr);
}

TEST(PathTree, RemoveReplaceAndCopy)
{
    Fixture f;
    PathShape *outer = f.Add(Square(0, 0, 100));
    PathShape *middle = f.Add(Square(10, 10, 80));
    PathShape *a = f.Add(Square(20, 20, 10));
    PathShape *b = f.Add(Square(50, 50, 10));
    PathShape *side = f.Add(Square(70, 20, 10));
    PathTree tree;
    tree.Build(f.list, false, false, true);
    ASSERT_EQ(ParentOf(tree, a), middle);
    ASSERT_EQ(ParentOf(tree, side), middle);

    PathTree copy;
    copy.Copy(tree);
    ASSERT_EQ(copy.nodes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(copy.nodes[i], tree.nodes[i]);
        EXPECT_EQ(copy.nodes[i]->shape, f.list[i]);
    }
    EXPECT_EQ(copy.NodeOf(a)->parent, copy.NodeOf(middle));
    EXPECT_EQ(copy.NodeOf(middle)->children.size(), 3);

    // Removing the middle lifts its children to the end of outer's list, depths kept.
    PathTreeNode *keep = tree.NodeOf(outer);
    EXPECT_TRUE(tree.Remove(middle));
    EXPECT_EQ(tree.nodes.size(), 4);
    EXPECT_EQ(tree.NodeOf(middle), nullptr);
    ASSERT_EQ(keep->children.size(), 3);
    EXPECT_EQ(keep->children[0]->shape, a);
    EXPECT_EQ(keep->children[2]->shape, side);
    EXPECT_EQ(DepthOf(tree, a), 2);
    EXPECT_FALSE(tree.Remove(middle));
    EXPECT_FALSE(tree.RemoveNode(copy.NodeOf(a)));

    auto fresh = Square(20, 20, 10);
    EXPECT_FALSE(tree.ReplaceShape(fresh.get(), a));
    EXPECT_EQ(tree.NodeOf(fresh.get()), nullptr);
    PathTreeNode *na = tree.NodeOf(a);
    EXPECT_TRUE(tree.ReplaceShape(a, fresh.get()));
    EXPECT_EQ(tree.NodeOf(fresh.get()), na);
    EXPECT_EQ(tree.NodeOf(a), nullptr);
    EXPECT_EQ(na->path, fresh.get());
    EXPECT_EQ(na->depth, 2);

    // The copy is untouched by all this.
    EXPECT_EQ(copy.NodeOf(a)->parent->shape, middle);
    EXPECT_EQ(copy.NodeOf(b)->depth, 2);
    tree.Clear();
    EXPECT_TRUE(tree.nodes.isEmpty());
    EXPECT_TRUE(tree.map.isEmpty());
}

// The copy's map leads to the copy's nodes only, and changing either map leaves the other.
TEST(PathTree, CopyOwnsItsMap)
{
    Fixture f;
    for (int i = 0; i < 40; ++i)
        f.Add(Square(float(i % 2) * 2.0f, float(i % 2) * 2.0f, 200.0f - float(i) * 4.0f));
    PathTree tree;
    tree.Build(f.list, false, false, true);
    PathTree copy;
    copy.Copy(tree);
    ASSERT_EQ(copy.map.keys(), tree.map.keys());
    for (Shape *s : f.list) {
        const PathTreeNode *mine = copy.NodeOf(s), *theirs = tree.NodeOf(s);
        ASSERT_TRUE(mine && theirs);
        EXPECT_TRUE(copy.nodes.contains(const_cast<PathTreeNode *>(mine)));
        EXPECT_EQ(mine->index, theirs->index);
        EXPECT_EQ(mine->depth, theirs->depth);
        EXPECT_EQ(mine->parent ? mine->parent->shape : nullptr,
                  theirs->parent ? theirs->parent->shape : nullptr);
    }
    EXPECT_TRUE(copy.Remove(f.list[3]));
    EXPECT_EQ(copy.NodeOf(f.list[3]), nullptr);
    EXPECT_EQ(tree.NodeOf(f.list[3]), tree.nodes[3]);
    EXPECT_TRUE(tree.Remove(f.list[5]));
    EXPECT_NE(copy.NodeOf(f.list[5]), nullptr);
    EXPECT_EQ(copy.map.size(), 39);
    EXPECT_EQ(tree.map.size(), 39);
}

TEST(PathTree, EmptyListBuildsEmptyTree)
{
    PathTree empty;
    empty.logTime = true;
    EXPECT_TRUE(empty.Build({}, false, false, true));
    EXPECT_TRUE(empty.nodes.isEmpty());
    EXPECT_TRUE(empty.map.isEmpty());
}

// Removing shapes at once, or detaching them one by one and purging once, leaves the tree
// that removing them one by one leaves.
TEST(PathTree, RemovingManyShapesAtOnceMatchesRemovingThemOneByOne)
{
    for (bool detaching : {false, true}) {
        SCOPED_TRACE(detaching ? "detached one by one, purged once" : "all at once");
        Fixture f;
        PathShape *outer = f.Add(Square(0, 0, 100));
        PathShape *middle = f.Add(Square(10, 10, 80));
        PathShape *inner = f.Add(Square(20, 20, 40));
        f.Add(Square(25, 25, 10));
        f.Add(Square(45, 45, 10));
        PathShape *side = f.Add(Square(70, 20, 10));
        f.Add(Square(200, 0, 10));
        PathTree one, many;
        one.Build(f.list, false, false, true);
        many.Copy(one);
        const std::vector<Shape *> gone = {inner, middle, side, outer, inner};
        for (Shape *s : gone)
            one.Remove(s);
        if (detaching) {
            EXPECT_TRUE(many.ShapesUnique());
            QSet<Shape *> done;
            for (Shape *s : gone) {
                if (!done.contains(s))
                    many.DetachNode(many.NodeOf(s));
                done.insert(s);
            }
            many.PurgeDetached();
        } else {
            many.RemoveShapes(gone);
        }

        ASSERT_EQ(many.nodes.size(), one.nodes.size());
        EXPECT_EQ(many.map.size(), one.map.size());
        for (int i = 0; i < one.nodes.size(); ++i) {
            SCOPED_TRACE(i);
            const PathTreeNode *a = one.nodes[i], *b = many.nodes[i];
            EXPECT_EQ(b->shape, a->shape);
            EXPECT_EQ(b->parent ? b->parent->shape : nullptr, a->parent ? a->parent->shape : nullptr);
            ASSERT_EQ(b->children.size(), a->children.size());
            for (int k = 0; k < a->children.size(); ++k)
                EXPECT_EQ(b->children[k]->shape, a->children[k]->shape);
        }
    }
}

// Nodes picked by list position, detached (some twice) and purged, leave the nodes, nesting
// and map that removing each node once leaves, also where one shape is on two nodes.
TEST(PathTree, PurgingDetachedNodesMatchesRemovingEachNode)
{
    struct Case
    {
        const char *what;
        std::vector<int> detach;
        int sharedFrom = -1; // this node takes the shape of the node before it
    };
    const Case cases[] = {
        {"every node", {6, 0, 1, 2, 3, 4, 5}},
        {"some, one twice", {2, 5, 2, 0}},
        {"the shape's other node", {3, 1}, 4},
        {"the map's node of a shape on two", {4, 6}, 4},
        {"both nodes of a shape", {4, 3, 0}, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Add(Square(0, 0, 100));
        f.Add(Square(10, 10, 80));
        f.Add(Square(20, 20, 40));
        f.Add(Square(25, 25, 10));
        f.Add(Square(45, 45, 10));
        f.Add(Square(70, 20, 10));
        f.Add(Square(200, 0, 10));
        PathTree one, many;
        one.Build(f.list, false, false, true);
        if (c.sharedFrom >= 0) {
            ASSERT_TRUE(one.ReplaceShape(f.list[c.sharedFrom], f.list[c.sharedFrom - 1]));
        }
        many.Copy(one);
        std::vector<PathTreeNode *> removing;
        for (int i : c.detach) {
            if (std::find(removing.begin(), removing.end(), one.nodes[i]) == removing.end())
                removing.push_back(one.nodes[i]);
        }
        for (PathTreeNode *n : removing)
            ASSERT_TRUE(one.RemoveNode(n));
        std::vector<PathTreeNode *> detaching;
        for (int i : c.detach)
            detaching.push_back(many.nodes[i]);
        for (PathTreeNode *n : detaching)
            many.DetachNode(n);
        many.PurgeDetached();

        ASSERT_EQ(many.nodes.size(), one.nodes.size());
        for (int i = 0; i < one.nodes.size(); ++i) {
            SCOPED_TRACE(i);
            const PathTreeNode *a = one.nodes[i], *b = many.nodes[i];
            EXPECT_EQ(b->shape, a->shape);
            EXPECT_FALSE(b->detached);
            EXPECT_EQ(b->parent ? b->parent->shape : nullptr, a->parent ? a->parent->shape : nullptr);
            ASSERT_EQ(b->children.size(), a->children.size());
            for (int k = 0; k < a->children.size(); ++k)
                EXPECT_EQ(b->children[k]->shape, a->children[k]->shape);
        }
        ASSERT_EQ(many.map.keys(), one.map.keys());
        for (Shape *s : one.map.keys())
            EXPECT_EQ(many.nodes.indexOf(many.map.value(s)), one.nodes.indexOf(one.map.value(s)));
        // The purged tree goes on as any other.
        if (!many.nodes.isEmpty()) {
            many.DetachNode(many.nodes.first());
            many.PurgeDetached();
            EXPECT_EQ(many.nodes.size(), one.nodes.size() - 1);
        }
    }
}

// Detached nodes removed before the purge no longer count as detached: the purge still keeps
// every node left undetached, and a purge of all nodes empties the tree and its map.
TEST(PathTree, PurgeAfterRemovingDetachedNodesKeepsTheOthers)
{
    for (const bool many : {false, true}) {
        SCOPED_TRACE(many ? "RemoveShapes" : "RemoveNode");
        Fixture f;
        f.Add(Square(0, 0, 100));
        f.Add(Square(10, 10, 80));
        f.Add(Square(20, 20, 40));
        f.Add(Square(200, 0, 10));
        PathTree t;
        t.Build(f.list, false, false, true);
        t.DetachNode(t.NodeOf(f.list[0]));
        if (many)
            t.RemoveShapes({f.list[0]});
        else
            ASSERT_TRUE(t.RemoveNode(t.NodeOf(f.list[0])));
        t.DetachNode(t.NodeOf(f.list[1]));
        t.DetachNode(t.NodeOf(f.list[2]));
        t.PurgeDetached();
        ASSERT_EQ(t.nodes.size(), 1);
        EXPECT_EQ(t.nodes[0]->shape, f.list[3]);
        EXPECT_EQ(t.map.keys(), QList<Shape *>{f.list[3]});
        t.DetachNode(t.nodes[0]);
        t.PurgeDetached();
        EXPECT_TRUE(t.nodes.isEmpty());
        EXPECT_TRUE(t.map.isEmpty());
        // The emptied tree builds anew.
        t.Build(f.list, false, false, true);
        EXPECT_EQ(ParentOf(t, f.list[2]), f.list[1]);
    }
}

// Many overlapping squares crowd each cell of the tree's grid: every parent is still the
// smallest square that holds the child, as a search over all pairs finds it.
TEST(PathTree, CrowdedSquaresNestAsASearchOfAllPairsFindsThem)
{
    Fixture f;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> at(0, 100), side(0.5f, 30.0f);
    struct Box
    {
        float x, y, s;
    };
    std::vector<Box> boxes;
    for (int i = 0; i < 2000; ++i) {
        const Box b{at(rng), at(rng), side(rng)};
        boxes.push_back(b);
        f.Add(Square(b.x, b.y, b.s));
    }
    PathTree tree;
    ASSERT_TRUE(tree.Build(f.list, false, false, false));
    int nested = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box &e = boxes[i];
        int best = -1;
        for (size_t j = 0; j < boxes.size(); ++j) {
            const Box &g = boxes[j];
            const bool holds = g.s > e.s && g.x < e.x && g.y < e.y && g.x + g.s > e.x + e.s
                               && g.y + g.s > e.y + e.s;
            if (holds && (best < 0 || g.s < boxes[size_t(best)].s))
                best = int(j);
        }
        Shape *expected = best < 0 ? nullptr : f.list[best];
        nested += best >= 0;
        ASSERT_EQ(ParentOf(tree, f.list[int(i)]), expected) << "square " << i;
    }
    EXPECT_GT(nested, 200);
}

namespace {

// The nesting rule searched over all pairs: the nodes in order of area (then position), and
// each one's parent the first larger closed path, in the same order, whose layer rules allow
// it and whose outline holds it; a node with a parent is no longer one.
std::vector<Shape *> ParentsByAllPairs(const QVector<Shape *> &list, bool sameLayerOnly,
                                       bool skipFill, bool anyLayer, bool includeOpen)
{
    struct Entry
    {
        PathShape *path;
        float area;
        int index;
        bool registered;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < list.size(); ++i) {
        auto *p = static_cast<PathShape *>(list[i]);
        entries.push_back({p, p->SignedArea(), i,
                           p->verts.size() >= 3 && !p->prims.isEmpty()
                               && (p->IsClosed() || includeOpen)});
    }
    auto smaller = [](const Entry *a, const Entry *b) {
        const float fa = std::fabs(a->area), fb = std::fabs(b->area);
        return fa != fb ? fa < fb : a->index < b->index;
    };
    std::vector<Entry *> order;
    for (Entry &e : entries)
        order.push_back(&e);
    std::sort(order.begin(), order.end(), smaller);
    auto layerOf = [](const CutSetting *cs) { return cs && cs->layer ? cs->layer->index : -1; };
    auto subOf = [](const CutSetting *cs) { return cs ? cs->subLayerNumber : 0; };
    std::vector<Shape *> parents(size_t(list.size()), nullptr);
    for (Entry *e : order) {
        std::vector<Entry *> found;
        for (Entry &g : entries)
            if (g.registered && &g != e && std::fabs(e->area) < std::fabs(g.area)
                && Rect2::ContainsRect(g.path->Bounds(), e->path->Bounds()))
                found.push_back(&g);
        std::sort(found.begin(), found.end(), smaller);
        const CutSetting *ecs = e->path->cutSetting;
        for (Entry *g : found) {
            const CutSetting *gcs = g->path->cutSetting;
            if (sameLayerOnly && !anyLayer) {
                if (layerOf(gcs) != layerOf(ecs) || subOf(gcs) != subOf(ecs))
                    continue;
            } else if (layerOf(gcs) == layerOf(ecs) && subOf(gcs) != subOf(ecs)) {
                continue;
            }
            if (skipFill && g->path->isFillShape())
                continue;
            if (!anyLayer && gcs && gcs == ecs && !gcs->needsNesting)
                continue;
            const bool polygons = e->path->IsAllLines() && g->path->IsAllLines();
            if (polygons ? g->path->ContainsPolygon(e->path) : g->path->ContainsPath(e->path)) {
                parents[size_t(e->index)] = g->path;
                e->registered = false;
                break;
            }
        }
    }
    return parents;
}

// Wavy rings from specks to frames over the whole design, some open, some repeated, on four
// settings in turn.
void AddCrowdedRings(Fixture &f, CutSetting *const (&settings)[4])
{
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> at(0, 400), logRadius(std::log(0.2f), std::log(250.0f)),
        unit(0, 1);
    for (int i = 0; i < 2500; ++i) {
        if (i > 0 && unit(rng) < 0.04f) {
            f.Add(std::unique_ptr<PathShape>(
                static_cast<PathShape *>(f.list[int(unit(rng) * float(i - 1))]->Clone())));
            continue;
        }
        const float cx = at(rng), cy = at(rng), r = std::exp(logRadius(rng));
        const int n = 6 + int(unit(rng) * 40);
        const bool open = unit(rng) < 0.08f;
        std::vector<Point2> pts;
        for (int k = 0; k < n; ++k) {
            const float a = float(2 * M_PI) * float(k) / float(n);
            const float rr = r * (1.0f + 0.2f * std::sin(5 * a));
            pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
        }
        PathShape *p = f.Add(Polyline(pts, !open));
        p->cutSetting = settings[i % 4];
        p->SetJobMark(PathShape::Mark_FillShape, unit(rng) < 0.1f);
    }
}

} // namespace

// Crowded rings on layers and passes with and without nesting: every rule of the search
// picks the parents that a search of all pairs picks.
TEST(PathTree, CrowdedRingsOfEveryRuleNestAsASearchOfAllPairs)
{
    CutSetting cut, engrave, secondPass, plain;
    cut.layer->index = 1;
    cut.needsNesting = true;
    secondPass.layer->index = 1;
    secondPass.subLayerNumber = 1;
    secondPass.needsNesting = true;
    engrave.layer->index = 2;
    engrave.needsNesting = true;
    plain.layer->index = 3;
    CutSetting *settings[] = {&cut, &engrave, &secondPass, &plain};

    Fixture f;
    AddCrowdedRings(f, settings);

    int nested = 0;
    for (int rules = 0; rules < 16; ++rules) {
        const bool sameLayerOnly = rules & 1, skipFill = rules & 2, anyLayer = rules & 4,
                   includeOpen = rules & 8;
        SCOPED_TRACE(rules);
        PathTree tree;
        tree.includeOpen = includeOpen;
        ASSERT_TRUE(tree.Build(f.list, sameLayerOnly, skipFill, anyLayer));
        const std::vector<Shape *> expected =
            ParentsByAllPairs(f.list, sameLayerOnly, skipFill, anyLayer, includeOpen);
        for (int i = 0; i < f.list.size(); ++i) {
            ASSERT_EQ(tree.nodes[i]->shape, f.list[i]);
            const PathTreeNode *parent = tree.nodes[i]->parent;
            ASSERT_EQ(parent ? parent->shape : nullptr, expected[size_t(i)]) << "ring " << i;
            nested += parent != nullptr;
        }
    }
    EXPECT_GT(nested, 3000);
}

// More rings than the search takes in one stretch, spread so that the nodes searched next
// to each other are far apart in the list: every node gets the parent a search of all pairs
// gives it, and each parent lists its children smallest area first, then by position.
TEST(PathTree, RingsOverManyStretchesNestAndListChildrenAsASearchOfAllPairs)
{
    for (const int count : {1, 2, 9000}) {
        SCOPED_TRACE(count);
        Fixture f;
        std::mt19937 rng(23);
        std::uniform_real_distribution<float> at(0, 300), logRadius(std::log(0.2f), std::log(60.0f)),
            unit(0, 1);
        for (int i = 0; i < count; ++i) {
            const float cx = at(rng), cy = at(rng), r = std::exp(logRadius(rng));
            std::vector<Point2> pts;
            for (int k = 0; k < 8; ++k) {
                const float a = float(2 * M_PI) * float(k) / 8.0f;
                pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
            }
            f.Add(Polyline(pts, true));
        }
        PathTree tree;
        ASSERT_TRUE(tree.Build(f.list, false, false, false));
        const std::vector<Shape *> expected = ParentsByAllPairs(f.list, false, false, false, false);
        std::map<const Shape *, std::vector<int>> childrenOf;
        int nested = 0;
        for (int i = 0; i < f.list.size(); ++i) {
            const PathTreeNode *parent = tree.nodes[i]->parent;
            ASSERT_EQ(parent ? parent->shape : nullptr, expected[size_t(i)]) << "ring " << i;
            if (parent) {
                childrenOf[parent->shape].push_back(i);
                ++nested;
            }
        }
        for (auto &[parent, children] : childrenOf) {
            std::sort(children.begin(), children.end(), [&](int a, int b) {
                const float fa = std::fabs(tree.nodes[a]->area), fb = std::fabs(tree.nodes[b]->area);
                return fa != fb ? fa < fb : a < b;
            });
            const PathTreeNode *node = tree.NodeOf(const_cast<Shape *>(parent));
            ASSERT_EQ(node->children.size(), int(children.size()));
            for (size_t c = 0; c < children.size(); ++c) {
                ASSERT_EQ(node->children[int(c)], tree.nodes[children[c]]) << "child " << c;
            }
        }
        if (count > 8192) {
            EXPECT_GT(nested, 2000);
        }
    }
}

// A tree taken over for the same shapes in another order is the tree a new build makes: the
// same parents, children in the same order, depths, positions and marks. It refuses what a
// build could tell apart: an order that swaps equal areas, a changed pass, a missing shape.
TEST(PathTree, ReindexedTreeIsTheTreeANewBuildMakes)
{
    CutSetting cut, engrave, secondPass, plain;
    cut.layer->index = 1;
    cut.needsNesting = true;
    secondPass.layer->index = 1;
    secondPass.subLayerNumber = 1;
    secondPass.needsNesting = true;
    engrave.layer->index = 2;
    engrave.needsNesting = true;
    plain.layer->index = 3;
    CutSetting *settings[] = {&cut, &engrave, &secondPass, &plain};
    Fixture f;
    AddCrowdedRings(f, settings);

    auto describe = [](const PathTree &t) {
        std::vector<std::vector<const void *>> rows;
        for (const PathTreeNode *n : t.nodes) {
            std::vector<const void *> row{n->shape, n->parent ? n->parent->shape : nullptr,
                                          reinterpret_cast<const void *>(quintptr(n->depth)),
                                          reinterpret_cast<const void *>(quintptr(n->index)),
                                          reinterpret_cast<const void *>(
                                              quintptr(n->path->treeIndex)),
                                          reinterpret_cast<const void *>(
                                              quintptr(n->path->jobMarks))};
            for (const PathTreeNode *c : n->children)
                row.push_back(c->shape);
            rows.push_back(row);
        }
        return rows;
    };
    // Orders of the list: reversed (equal areas swap), and shuffled with the repeated rings
    // (the equal areas) kept in their order.
    QVector<Shape *> reversed(f.list.rbegin(), f.list.rend());
    QVector<Shape *> shuffled = f.list;
    std::mt19937 rng(5);
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    {
        std::map<float, std::vector<int>> places;
        for (int i = 0; i < shuffled.size(); ++i)
            places[std::fabs(static_cast<PathShape *>(shuffled[i])->SignedArea())].push_back(i);
        std::map<float, std::vector<Shape *>> inListOrder;
        for (Shape *s : f.list)
            inListOrder[std::fabs(static_cast<PathShape *>(s)->SignedArea())].push_back(s);
        for (auto &[area, at] : places)
            for (size_t k = 0; k < at.size(); ++k)
                shuffled[at[k]] = inListOrder[area][k];
    }

    int taken = 0;
    for (bool sameLayerOnly : {false, true}) {
        for (const QVector<Shape *> *order : {&shuffled, &reversed, &f.list}) {
            PathTree tree;
            tree.markPaths = tree.includeOpen = true;
            ASSERT_TRUE(tree.Build(f.list, sameLayerOnly, true, false));
            const bool kept = tree.Reindex(*order, sameLayerOnly, true, false);
            EXPECT_EQ(kept, order != &reversed);
            if (!kept) {
                tree.Clear();
                ASSERT_TRUE(tree.Build(*order, sameLayerOnly, true, false));
            }
            for (Shape *s : f.list)
                static_cast<PathShape *>(s)->jobMarks = 0;
            PathTree fresh;
            fresh.markPaths = fresh.includeOpen = true;
            // Marks as the new build leaves them, then as the reindexed tree wrote them.
            ASSERT_TRUE(fresh.Build(*order, sameLayerOnly, true, false));
            const auto want = describe(fresh);
            for (Shape *s : f.list)
                static_cast<PathShape *>(s)->jobMarks = 0;
            PathTree again;
            again.markPaths = again.includeOpen = true;
            ASSERT_TRUE(again.Build(f.list, sameLayerOnly, true, false));
            ASSERT_EQ(again.Reindex(*order, sameLayerOnly, true, false), kept);
            if (!kept)
                continue;
            ++taken;
            EXPECT_TRUE(describe(again) == want);
        }
    }
    EXPECT_EQ(taken, 4);

    // What the search reads changed since the build: no reindex.
    PathTree tree;
    tree.includeOpen = true;
    ASSERT_TRUE(tree.Build(f.list, false, true, false));
    EXPECT_FALSE(tree.Reindex(shuffled, true, true, false)); // other rules
    QVector<Shape *> fewer = shuffled;
    fewer.removeLast();
    EXPECT_FALSE(tree.Reindex(fewer, false, true, false));
    static_cast<PathShape *>(shuffled[7])->cutSetting = &plain == shuffled[7]->cutSetting
                                                            ? &cut : &plain;
    EXPECT_FALSE(tree.Reindex(shuffled, false, true, false));
    tree.Clear();
    ASSERT_TRUE(tree.Build(f.list, false, true, false));
    tree.Remove(f.list[3]);
    EXPECT_FALSE(tree.Reindex(f.list, false, true, false));
}

// NodesOf gives what NodeOf gives for each shape of a list: in node order, shuffled, with
// shapes the tree lacks, after removals and detaching, and with a shape on two nodes.
TEST(PathTree, NodesOfAnyListIsNodeOfEachShape)
{
    Fixture f;
    for (int i = 0; i < 40; ++i)
        f.Add(Square(float(i % 8) * 20.0f, float(i / 8) * 20.0f, i % 3 == 0 ? 15.0f : 5.0f));
    auto stranger = Square(500, 500, 5);
    PathTree tree;
    tree.Build(f.list, false, false, true);
    auto check = [&tree](const std::vector<Shape *> &shapes, const char *what) {
        std::vector<PathTreeNode *> out;
        tree.NodesOf(shapes, out);
        ASSERT_EQ(out.size(), shapes.size()) << what;
        for (size_t i = 0; i < shapes.size(); ++i)
            EXPECT_EQ(out[i], tree.NodeOf(shapes[i])) << what << " at " << i;
    };
    std::vector<Shape *> inOrder(f.list.begin(), f.list.end());
    check(inOrder, "in order");
    std::vector<Shape *> mixed = inOrder;
    std::mt19937 rng(7);
    std::shuffle(mixed.begin(), mixed.end(), rng);
    mixed.insert(mixed.begin() + 5, stranger.get());
    mixed.push_back(nullptr);
    check(mixed, "shuffled");
    std::vector<Shape *> part(inOrder.begin() + 10, inOrder.begin() + 30);
    part.insert(part.begin() + 4, stranger.get());
    check(part, "a run");

    tree.Remove(inOrder[3]);
    tree.DetachNode(tree.NodeOf(inOrder[12]));
    check(inOrder, "after a removal and a detach");
    tree.PurgeDetached();
    check(inOrder, "after the purge");

    // A shape given to another node: the map decides.
    ASSERT_TRUE(tree.ReplaceShape(inOrder[21], inOrder[20]));
    ASSERT_FALSE(tree.ShapesUnique());
    check(inOrder, "with a shape on two nodes");
}

// The shape-to-node table against std::map through runs of inserts, replacements and
// removals: keys packed close together (many sharing a home slot), few keys at many places
// (a table of 16 slots, whose runs often wrap round its end) and the null key, with removals
// from the middle of runs.
TEST(ShapeNodeMap, AgreesWithAnOrderedMapThroughInsertsAndRemovals)
{
    struct Run
    {
        int keys;       // distinct shape addresses used
        size_t stride;  // bytes between them
        size_t offset;  // of the first
        int steps;
    };
    std::vector<Run> runs = {{24, 1, 0, 2000}, {300, 8, 0, 3000}, {3000, 64, 0, 20000},
                             {5000, 4096, 0, 20000}};
    for (size_t at = 0; at < 64; ++at)
        runs.push_back({2 + int(at % 7), 1 + 8 * (at % 3), 4096 * at, 300});
    static std::vector<char> space(5000 * 4096 + 1);
    unsigned seed = 1;
    for (const Run &r : runs) {
        SCOPED_TRACE(testing::Message() << r.keys << " keys from " << r.offset);
        ShapeNodeMap map;
        std::map<Shape *, PathTreeNode *> want;
        std::mt19937 rng(seed++);
        auto key = [&](int i) -> Shape * {
            return i == 0 ? nullptr
                          : reinterpret_cast<Shape *>(space.data() + r.offset + size_t(i) * r.stride);
        };
        auto node = [&](int i) { return reinterpret_cast<PathTreeNode *>(space.data() + size_t(i)); };
        for (int step = 0; step < r.steps; ++step) {
            const int k = int(rng() % unsigned(r.keys + 1));
            // Mostly inserts at first, then mostly removals, so that the table fills and empties.
            const bool grow = rng() % 100 < (step < r.steps / 2 ? 70u : 30u);
            if (grow) {
                map.insert(key(k), node(step));
                want[key(k)] = node(step);
            } else {
                ASSERT_EQ(map.remove(key(k)), int(want.erase(key(k))));
            }
            if (r.keys < 100 || step % 97 == 0 || step == r.steps - 1) {
                ASSERT_EQ(map.size(), int(want.size()));
                QList<Shape *> keys;
                for (const auto &kv : want) {
                    keys.append(kv.first);
                    ASSERT_TRUE(map.contains(kv.first));
                    ASSERT_EQ(map.value(kv.first), kv.second);
                }
                ASSERT_EQ(map.keys(), keys);
                for (int i = 0; i <= r.keys; ++i)
                    ASSERT_EQ(map.value(key(i), node(1)), want.count(key(i)) ? want[key(i)] : node(1));
            }
        }
        map.clear();
        EXPECT_TRUE(map.isEmpty());
        EXPECT_EQ(map.value(key(1)), nullptr);
    }
}
