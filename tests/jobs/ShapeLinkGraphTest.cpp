#include "jobs/ShapeLinkGraph.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using Graph = ShapeLinkGraph;

// Distinct keys; the graph never dereferences them.
struct Keys
{
    int k[8] = {};
    const void *operator[](int i) const { return &k[i]; }
};

bool Mirrored(const Graph &g)
{
    bool ok = true;
    g.ForEachNode([&ok](Graph::Node *n) {
        for (Graph::Node *p : n->prerequisites)
            ok = ok && p->dependents.count(n) && p->live;
        for (Graph::Node *d : n->dependents)
            ok = ok && d->prerequisites.count(n) && d->live;
    });
    return ok;
}

TEST(ShapeLinkGraph, LinksCreateNodesOnceAndMirrorBothSides)
{
    Keys k;
    Graph g;
    g.AddLink(k[0], Graph::SettingNode, k[1], Graph::ShapeNode);
    ASSERT_EQ(g.NodeCount(), 2);
    EXPECT_EQ(g.FindNode(k[0])->kind, Graph::SettingNode);
    EXPECT_EQ(g.FindNode(k[1])->kind, Graph::ShapeNode);
    // Known keys keep their kinds; a repeated link changes nothing; no node waits on itself.
    g.AddLink(k[0], Graph::ShapeNode, k[1], Graph::SettingNode);
    g.AddLink(k[1], Graph::ShapeNode, k[1], Graph::ShapeNode);
    EXPECT_EQ(g.FindNode(k[0])->kind, Graph::SettingNode);
    EXPECT_EQ(g.FindNode(k[0])->prerequisites.size(), 1u);
    EXPECT_TRUE(g.FindNode(k[1])->prerequisites.empty());
    EXPECT_TRUE(Mirrored(g));
    // A second AddNode for a key gives the same node back instead of orphaning it.
    EXPECT_EQ(g.AddNode(k[0], Graph::ShapeNode), g.FindNode(k[0]));
    EXPECT_EQ(g.NodeCount(), 2);
}

TEST(ShapeLinkGraph, MergeReplaceAndUnlinkKeepTheLinksConsistent)
{
    Keys k;
    Graph g;
    // 2 after 0, 3 after 1, 1 after 2: merging 1 into 2 must not make 2 wait on itself.
    g.AddLink(k[2], 0, k[0], 0);
    g.AddLink(k[3], 0, k[1], 0);
    g.AddLink(k[1], 0, k[2], 0);
    g.MergeNodes(k[1], k[2]);
    EXPECT_EQ(g.FindNode(k[1]), nullptr);
    Graph::Node *n2 = g.FindNode(k[2]);
    EXPECT_EQ(n2->prerequisites, Graph::NodeSet({g.FindNode(k[0])}));
    EXPECT_EQ(n2->dependents, Graph::NodeSet({g.FindNode(k[3])}));
    EXPECT_TRUE(Mirrored(g));

    g.ReplaceShape(k[2], k[5]);
    EXPECT_EQ(g.FindNode(k[2]), nullptr);
    EXPECT_EQ(g.FindNode(k[5]), n2);
    EXPECT_EQ(n2->key, k[5]);
    // Onto a key that has a node: both nodes' links survive in one node.
    g.AddLink(k[6], 0, k[4], 0);
    g.ReplaceShape(k[4], k[0]);
    Graph::Node *n0 = g.FindNode(k[0]);
    EXPECT_EQ(n0->dependents.size(), 2u); // 5 and 6
    EXPECT_EQ(g.NodeCount(), 4);
    EXPECT_TRUE(Mirrored(g));

    g.Unlink(k[5]);
    EXPECT_TRUE(n0->dependents.count(g.FindNode(k[6])));
    EXPECT_EQ(n0->dependents.size(), 1u);
    EXPECT_TRUE(g.FindNode(k[3])->prerequisites.empty());
    EXPECT_TRUE(Mirrored(g));

    // Keys without a node change nothing.
    const int before = g.NodeCount();
    g.Unlink(k[7]);
    g.MergeNodes(k[7], k[0]);
    g.MergeNodes(k[0], k[7]);
    g.ReplaceShape(k[7], k[0]);
    EXPECT_EQ(g.NodeCount(), before);
    g.Clear();
    g.Clear();
    EXPECT_EQ(g.NodeCount(), 0);
}

TEST(ShapeLinkGraph, ReadyNodesComeInCreationOrderAndBrokenGraphsAreErrors)
{
    // Keys at falling addresses: the ready order must follow creation, not the pointers.
    std::vector<int> store(6);
    std::vector<const void *> key;
    for (int i = 5; i >= 0; --i)
        key.push_back(&store[size_t(i)]);
    Graph g;
    for (const void *p : key)
        g.AddNode(p, 0);
    g.AddLink(key[1], 0, key[0], 0);
    g.CollectReady();
    std::vector<const void *> ready;
    for (Graph::Node *n : g.ready)
        ready.push_back(n->key);
    EXPECT_EQ(ready, (std::vector<const void *>{key[0], key[2], key[3], key[4], key[5]}));

    QString error;
    EXPECT_TRUE(g.Verify({}, &error));
    // A shape of the job without a node.
    EXPECT_FALSE(g.Verify({nullptr}, &error));
    EXPECT_FALSE(error.isEmpty());
    // A cycle: nothing of it is ever ready, and the check says so.
    g.AddLink(key[0], 0, key[2], 0);
    g.AddLink(key[2], 0, key[1], 0);
    g.CollectReady();
    EXPECT_EQ(g.ready.size(), 3u);
    error.clear();
    EXPECT_FALSE(g.Verify({}, &error));
    EXPECT_TRUE(error.contains(QLatin1String("3")));
}

// A swapped graph's ready set reads its new store: the nodes come out of the other graph's
// set, and finishing one frees its dependents there, while the emptied graph starts anew.
TEST(ShapeLinkGraph, SwapMovesNodesLinksAndTheReadySet)
{
    Keys k;
    Graph a, b;
    a.AddLink(k[1], Graph::ShapeNode, k[0], Graph::SettingNode);
    a.AddLink(k[2], Graph::ShapeNode, k[0], Graph::SettingNode);
    a.AddNode(k[3], Graph::ShapeNode);
    a.CollectReady();
    b.AddNode(k[7], Graph::ShapeNode);
    b.Swap(a);
    EXPECT_EQ(b.NodeCount(), 4);
    EXPECT_EQ(a.NodeCount(), 1);
    EXPECT_EQ(b.FindNode(k[7]), nullptr);
    ASSERT_NE(a.FindNode(k[7]), nullptr);
    std::vector<const void *> ready;
    for (Graph::Node *n : b.ready)
        ready.push_back(n->key);
    EXPECT_EQ(ready, (std::vector<const void *>{k[0], k[3]}));
    std::vector<Graph::Node *> fresh;
    b.RemoveDone(k[0], fresh);
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0]->key, k[1]);
    EXPECT_EQ(fresh[1]->key, k[2]);
    EXPECT_TRUE(b.IsReady(b.FindNode(k[2])));
    EXPECT_TRUE(Mirrored(b));
    a.CollectReady();
    ready.clear();
    for (Graph::Node *n : a.ready)
        ready.push_back(n->key);
    EXPECT_EQ(ready, (std::vector<const void *>{k[7]}));
}

TEST(ShapeLinkGraph, NodeSetsFollowAnOrderedSetThroughMixedInsertsAndRemovals)
{
    // Links made out of creation order, repeated, taken out and made again, in sets small
    // and large (where most of the list empties and is compacted): the walk, the size and
    // the membership stay those of a set ordered by creation. Serials made one after
    // another, and serials spread unevenly (runs, gaps and a far jump), where a search by
    // the even spread guesses far off.
    std::vector<Graph::Node> nodes(3000);
    for (const bool uneven : {false, true})
    for (const size_t span : {size_t(5), size_t(60), nodes.size()}) {
        for (size_t i = 0; i < nodes.size(); ++i)
            nodes[i].serial = uneven ? quint64(i * i / 3 + i) + (i > 2000 ? 1000000000ull : 0)
                                     : quint64(i);
        std::mt19937 rng{unsigned(span)};
        Graph::NodeSet set;
        std::set<size_t> model;
        for (int step = 0; step < 20000; ++step) {
            const size_t i = rng() % span;
            // Growing in creation order most of the time, as the graph's links are made.
            const size_t rising = std::min(span - 1, model.empty() ? 0 : *model.rbegin() + 1);
            const int op = int(rng() % 10);
            if (op < 4) {
                EXPECT_EQ(set.insert(&nodes[rising]), model.insert(rising).second);
            } else if (op < 6) {
                EXPECT_EQ(set.insert(&nodes[i]), model.insert(i).second);
            } else {
                EXPECT_EQ(set.erase(&nodes[i]), model.erase(i));
            }
            EXPECT_EQ(set.count(&nodes[i]), model.count(i));
            ASSERT_EQ(set.size(), model.size());
            ASSERT_EQ(set.empty(), model.empty());
            if (step % 97 == 0) {
                std::vector<size_t> walked;
                for (Graph::Node *n : set)
                    walked.push_back(size_t(n - nodes.data()));
                ASSERT_EQ(walked, std::vector<size_t>(model.begin(), model.end()));
            }
        }
        Graph::NodeSet copy;
        for (size_t i : model)
            copy.insert(&nodes[i]);
        EXPECT_EQ(copy, set);
        set.clear();
        EXPECT_TRUE(set.empty());
        EXPECT_EQ(set.begin(), set.end());
    }
}

TEST(ShapeLinkGraph, CrowdedReadySetFollowsCreationThroughRemovals)
{
    // Keys at falling addresses, each linked after up to three earlier ones, with a pass node
    // now and then that every later shape waits for.
    const int n = 600;
    std::vector<int> store(size_t(n) + 1);
    std::vector<const void *> created;
    for (int i = 0; i < n; ++i)
        created.push_back(&store[size_t(n - i)]);
    std::mt19937 rng(7);
    Graph g;
    const void *pass = nullptr;
    for (int i = 0; i < n; ++i) {
        const bool isPass = i % 97 == 13;
        g.AddNode(created[size_t(i)], isPass ? 1 : 0);
        for (int l = 0; l < 3 && i > 0; ++l) {
            if (rng() % 2)
                g.AddLink(created[size_t(i)], 0, created[rng() % size_t(i)], 0);
        }
        if (pass && !isPass)
            g.AddLink(created[size_t(i)], 0, pass, 1);
        if (isPass)
            pass = created[size_t(i)];
    }
    g.CollectReady();
    auto readyKeys = [&g]() {
        std::vector<const void *> keys;
        for (Graph::Node *node : g.ready)
            keys.push_back(node->key);
        return keys;
    };
    auto expected = [&g, &created]() {
        std::vector<const void *> keys;
        for (const void *k : created) {
            const Graph::Node *node = g.FindNode(k);
            if (node && node->prerequisites.empty())
                keys.push_back(k);
        }
        return keys;
    };
    ASSERT_TRUE(g.Verify({}, nullptr));
    int removed = 0;
    while (!g.ready.empty()) {
        const std::vector<const void *> before = readyKeys();
        ASSERT_EQ(before, expected());
        ASSERT_EQ(g.ready.size(), before.size());
        // Any ready node, by key or by node.
        const void *key = before[rng() % before.size()];
        std::vector<Graph::Node *> fresh;
        if (removed % 2)
            g.RemoveDone(key, fresh);
        else
            g.RemoveDone(g.FindNode(key), fresh);
        ++removed;
        EXPECT_EQ(g.FindNode(key), nullptr);
        for (size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_TRUE(fresh[i]->prerequisites.empty());
            EXPECT_TRUE(g.IsReady(fresh[i]));
            if (i > 0) {
                EXPECT_LT(fresh[i - 1]->serial, fresh[i]->serial);
            }
        }
        EXPECT_EQ(g.NodeCount(), n - removed);
        ASSERT_TRUE(Mirrored(g));
    }
    EXPECT_EQ(removed, n);
    EXPECT_EQ(g.NodeCount(), 0);

    // A removed key gets a new node, last in creation order.
    g.AddNode(created[5], 0);
    g.AddNode(created[2], 0);
    g.AddLink(created[2], 0, created[5], 0);
    EXPECT_EQ(g.NodeCount(), 2);
    g.CollectReady();
    EXPECT_EQ(readyKeys(), std::vector<const void *>{created[5]});
    std::vector<Graph::Node *> fresh;
    g.RemoveDone(created[5], fresh);
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(fresh[0]->key, created[2]);
    EXPECT_EQ(g.FindNode(created[7]), nullptr);
}

// Sets of every size on both sides of what a node keeps in itself, swapped with each other:
// each takes the other's members, and both go on taking inserts and removals.
TEST(ShapeLinkGraph, NodeSetsSwapWhateverTheirSizes)
{
    std::vector<Graph::Node> nodes(64);
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].serial = quint64(i);
    const size_t sizes[] = {0, 1, 2, 3, 40};
    for (size_t a : sizes)
    for (size_t b : sizes) {
        Graph::NodeSet x, y;
        std::vector<Graph::Node *> inX, inY;
        for (size_t i = 0; i < a; ++i)
            inX.push_back(&nodes[i]);
        for (size_t i = 0; i < b; ++i)
            inY.push_back(&nodes[20 + i]);
        for (Graph::Node *n : inX)
            x.insert(n);
        for (Graph::Node *n : inY)
            y.insert(n);
        x.swap(y);
        EXPECT_EQ(std::vector<Graph::Node *>(x.begin(), x.end()), inY) << a << " " << b;
        EXPECT_EQ(std::vector<Graph::Node *>(y.begin(), y.end()), inX) << a << " " << b;
        x.insert(&nodes[63]);
        y.insert(&nodes[62]);
        EXPECT_EQ(x.size(), b + 1);
        EXPECT_EQ(y.size(), a + 1);
        EXPECT_EQ(x.erase(&nodes[63]), 1u);
        EXPECT_EQ(y.erase(&nodes[62]), 1u);
        if (a > 0) {
            EXPECT_EQ(y.erase(&nodes[0]), 1u);
            EXPECT_EQ(y.count(&nodes[0]), 0u);
        }
        Graph::NodeSet().swap(x);
        EXPECT_TRUE(x.empty());
    }
}

// Thousands of keys filed, moved to other keys (onto free ones and onto ones with a node),
// unlinked and filed again, with the null key among them: every key finds the node a map
// of the same steps names, and the nodes keep their keys.
TEST(ShapeLinkGraph, KeysFindTheirNodesThroughMovesAndRemovals)
{
    std::vector<int> store(5000);
    auto key = [&store](size_t i) -> const void * { return i == 0 ? nullptr : &store[i]; };
    std::mt19937 rng(11);
    Graph g;
    std::map<const void *, Graph::Node *> model;
    for (int step = 0; step < 30000; ++step) {
        const void *a = key(rng() % store.size());
        const void *b = key(rng() % store.size());
        const int op = int(rng() % 10);
        if (op < 5) {
            Graph::Node *n = g.AddNode(a, 0);
            if (!model.count(a))
                model[a] = n;
        } else if (op < 8) {
            // A node already at b is merged into a's and goes.
            g.ReplaceShape(a, b);
            if (model.count(a) && a != b) {
                model[b] = model[a];
                model.erase(a);
            }
        } else {
            g.Unlink(a);
            model.erase(a);
        }
        for (const void *k : {a, b}) {
            Graph::Node *n = g.FindNode(k);
            ASSERT_EQ(n != nullptr, model.count(k) == 1) << step;
            if (n) {
                EXPECT_EQ(n, model[k]);
                EXPECT_EQ(n->key, k);
            }
        }
    }
    EXPECT_EQ(size_t(g.NodeCount()), model.size());
    for (const auto &kv : model)
        EXPECT_EQ(g.FindNode(kv.first), kv.second);
}

} // namespace
