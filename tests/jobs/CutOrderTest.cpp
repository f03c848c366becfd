#include "JobFixtures.h"

#include "core/base/ProgressSink.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutOptimizer.h"
#include "jobs/ShapeLinkGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <unordered_map>
#include <unordered_map>

namespace {

using jobtest::Layer;
using jobtest::Path;
using jobtest::Square;

// The paths of a batch with their graph and index, and the optimiser over them.
struct Batch
{
    std::unique_ptr<CutSetting> layer = Layer(0, 0);
    std::vector<std::unique_ptr<PathShape>> paths;
    ShapeLinkGraph graph;
    PathTree tree;

    // The nesting index over the paths as they are now.
    void BuildTree()
    {
        QVector<Shape *> list;
        for (auto &p : paths)
            list.push_back(p.get());
        tree.Build(list, false, false, true);
    }

    CutOptimizer Optimizer(quint32 flags, bool exhaustive, Point2 workSize)
    {
        CutOptimizer o;
        for (auto &p : paths)
            o.items.push_back(p.get());
        o.stages = {CutOptimizer::ByScore};
        o.graph = &graph;
        o.tree = &tree;
        o.flags = flags;
        o.workSize = workSize;
        o.exhaustive = exhaustive;
        return o;
    }

    // The optimised order as list positions (-1: not of this batch) with each start point.
    std::vector<std::pair<int, Point2>> Order(const CutOptimizer &o) const
    {
        std::unordered_map<const Shape *, int> at;
        for (size_t i = 0; i < paths.size(); ++i)
            at[paths[i].get()] = int(i);
        std::vector<std::pair<int, Point2>> out;
        for (Shape *s : o.items) {
            const auto found = at.find(s);
            out.emplace_back(found == at.end() ? -1 : found->second,
                             static_cast<PathShape *>(s)->StartPoint(0));
        }
        return out;
    }
};

// FNV-1a over 32-bit values, byte by byte.
struct OrderHash
{
    quint64 h = 1469598103934665603ull;
    void Mix(quint32 v)
    {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    // The list positions and first points in cut order.
    void MixOrder(const std::vector<std::pair<int, Point2>> &order)
    {
        for (const auto &e : order) {
            quint32 x, y;
            std::memcpy(&x, &e.second.x, 4);
            std::memcpy(&y, &e.second.y, 4);
            Mix(quint32(e.first));
            Mix(x);
            Mix(y);
        }
    }
};

// A generated batch: squares (some nested), open zig-zags, some with a start vertex, round
// outlines of many vertices (smooth, or a rectangle entered mid-side) of every size, and a
// dependency graph with pass milestones and random shape links.
struct Job : Batch
{

    // area: the side of the square the paths start in; onGrid: on whole millimetres, so that
    // paths coincide and scores tie.
    Job(unsigned seed, int n, float area = 300.0f, bool onGrid = false)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(0.0f, area);
        std::uniform_int_distribution<int> kind(0, 8);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
            float x = pos(rng);
            float y = pos(rng);
            if (onGrid) {
                x = std::round(x);
                y = std::round(y);
            }
            const int k = kind(rng);
            if (k >= 6) {
                std::vector<Point2> ring;
                if (k == 8) {
                    // A rectangle whose first vertex is the middle of a side.
                    const float w = 2.0f + 20.0f * unit(rng), h = 2.0f + 20.0f * unit(rng);
                    ring = {{x, y - h}, {x + w, y - h}, {x + w, y}, {x + w, y + h}, {x, y + h},
                            {x - w, y + h}, {x - w, y}, {x - w, y - h}, {x - w * 0.5f, y - h},
                            {x - w * 0.25f, y - h}, {x - w * 0.1f, y - h}};
                } else {
                    const float r = k == 6 ? 1.0f + 6.0f * unit(rng) : 10.0f + 80.0f * unit(rng);
                    const float a0 = 6.2831853f * unit(rng);
                    const int sides = 12 + int(unit(rng) * 20.0f);
                    for (int j = 0; j < sides; ++j) {
                        const float a = a0 + 6.2831853f * float(j) / float(sides);
                        ring.push_back({x + r * std::cos(a), y + r * std::sin(a)});
                    }
                }
                paths.push_back(Path(layer.get(), {ring}, true));
            } else if (k <= 2) {
                paths.push_back(Square(layer.get(), x, y, 2.0f + float(k)));
                if (k == 0)
                    paths.push_back(Square(layer.get(), x, y, 8.0f));
            } else {
                paths.push_back(Path(layer.get(),
                                     {{{x, y}, {x + 3, y + 5}, {x + 6, y}, {x + 9, y + 4}}},
                                     false));
            }
            if (k == 4)
                paths.back()->startVertex = 3;
            if (k == 1)
                paths.back()->startVertex = 2;
        }
        BuildTree();
        int milestone = 0;
        std::uniform_int_distribution<int> pick(0, 9);
        for (size_t i = 0; i < paths.size(); ++i) {
            graph.AddNode(paths[i].get(), ShapeLinkGraph::ShapeNode);
            // The second half waits for the first through a milestone.
            if (i < paths.size() / 2)
                graph.AddLink(&milestone, 1, paths[i].get(), 0);
            else if (pick(rng) < 3)
                graph.AddLink(paths[i].get(), 0, &milestone, 1);
            if (i > 0 && pick(rng) == 0)
                graph.AddLink(paths[i].get(), 0, paths[i - 1].get(), 0);
        }
        graph.CollectReady();
    }

    CutOptimizer Optimizer(quint32 flags, bool exhaustive)
    {
        return Batch::Optimizer(flags, exhaustive, Point2(300, 300));
    }

    // Positions in the generated list, in cut order, with each path's first point.
};

TEST(CutOrder, SpatialSearchGivesTheOrderOfScoringEveryPath)
{
    // Travel alone, with direction and reversal; the entry search with corners, backlash and
    // direction changes (the hide-backlash set and its companions), each with inner to outer.
    const quint32 flagSets[] = {0x8,   0x108, 0x109, 0x100, 0x1,   0x9,   0xC,   0x10D, 0x4,
                                0x48,  0x49,  0xC8,  0x4C,  0x18,  0x1C,  0x28,  0x68,  0x6C,
                                0xE8,  0x128, 0x1D8, 0x1D9, 0x1DC, 0x1F8, 0x1FD, 0x1E9};
    for (quint32 flags : flagSets) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            Job literal(seed, 160), fast(seed, 160);
            CutOptimizer a = literal.Optimizer(flags, true);
            CutOptimizer b = fast.Optimizer(flags, false);
            const Point2 dirs[4] = {{0, 1}, {0, -1}, {-1, 0}, {1, 0}};
            a.direction = b.direction = dirs[seed % 4];
            // A galvo's even weights; a fine direction grid.
            if (seed == 2)
                a.weightY = b.weightY = 1.0f;
            if (seed == 3)
                a.grid = b.grid = 2.0f;
            ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
            ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
            const auto oa = literal.Order(a), ob = fast.Order(b);
            ASSERT_EQ(oa.size(), ob.size());
            for (size_t i = 0; i < oa.size(); ++i) {
                ASSERT_EQ(oa[i].first, ob[i].first) << "flags " << flags << " seed " << seed
                                                    << " at " << i;
                ASSERT_EQ(oa[i].second, ob[i].second);
            }
            EXPECT_EQ(a.position, b.position);
        }
    }
}

// Weights below one and a zero weight, for travel alone and with direction, reversal, the
// entry search and backlash: the search's bounds then take the plain distance from the
// weighted one, or measure both.
TEST(CutOrder, UnevenWeightsGiveTheOrderOfScoringEveryPath)
{
    const struct
    {
        float x, y;
    } weights[] = {{0.5f, 1.0f}, {1.0f, 0.25f}, {0.0f, 1.5f}, {2.0f, 3.0f}};
    const quint32 flagSets[] = {0x8, 0x108, 0xC, 0x48, 0x68, 0x1D8};
    for (const auto &w : weights) {
        for (quint32 flags : flagSets) {
            for (unsigned seed = 1; seed <= 2; ++seed) {
                Job literal(seed, 160), fast(seed, 160);
                CutOptimizer a = literal.Optimizer(flags, true);
                CutOptimizer b = fast.Optimizer(flags, false);
                a.weightX = b.weightX = w.x;
                a.weightY = b.weightY = w.y;
                ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
                ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
                ASSERT_TRUE(literal.Order(a) == fast.Order(b))
                    << "weights " << w.x << ", " << w.y << " flags " << flags << " seed "
                    << seed;
                EXPECT_EQ(a.position, b.position);
            }
        }
    }
}

// Crowded batches: paths piled on a few millimetres, on whole millimetres (coincident starts,
// equal scores) or not, for every flag set the search takes.
TEST(CutOrder, CrowdedBatchesGiveTheOrderOfScoringEveryPath)
{
    for (quint32 flags = 0; flags <= 0x1FF; ++flags) {
        if (flags & 0x2)
            continue;
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const bool onGrid = seed == 1;
            Job literal(seed, 90, 12.0f, onGrid), fast(seed, 90, 12.0f, onGrid);
            CutOptimizer a = literal.Optimizer(flags, true);
            CutOptimizer b = fast.Optimizer(flags, false);
            a.direction = b.direction = seed == 1 ? Point2(1, 0) : Point2(0, -1);
            ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
            ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
            const auto oa = literal.Order(a), ob = fast.Order(b);
            ASSERT_EQ(oa.size(), ob.size());
            for (size_t i = 0; i < oa.size(); ++i) {
                ASSERT_EQ(oa[i].first, ob[i].first) << "flags " << flags << " seed " << seed
                                                    << " at " << i;
                ASSERT_EQ(oa[i].second, ob[i].second);
            }
            EXPECT_EQ(a.position, b.position);
        }
    }
}

// The order of a few thousand paths, pinned: the spatial search gives the order of scoring
// every path, and a change to either must not move a single path.
TEST(CutOrder, LargeBatchKeepsItsExactOrder)
{
    const struct
    {
        quint32 flags;
        quint64 hash;
    } cases[] = {{0x0, 0x2D0A816D62DF34B8ull},
                   {0xC, 0xD7346E7ABFFE331Cull},
                   {0x48, 0x2CB8EF7D8F46CAE1ull},
                   {0x108, 0x572F3F636988E4D7ull},
                   {0x1D8, 0x042512EDF8B41413ull},
                   {0x1D9, 0xEAB4175738A9B3A1ull},
                   {0x1FD, 0x880BAC7FC99FC83Cull}};
    for (const auto &c : cases) {
        Job fast(11, 3000), literal(11, 3000);
        CutOptimizer b = fast.Optimizer(c.flags, false);
        b.direction = Point2(0, -1);
        ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
        const auto ob = fast.Order(b);
        OrderHash hash;
        hash.MixOrder(ob);
        EXPECT_EQ(hash.h, c.hash) << "flags " << c.flags;
        CutOptimizer a = literal.Optimizer(c.flags, true);
        a.direction = b.direction;
        ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
        const auto oa = literal.Order(a);
        ASSERT_EQ(oa.size(), ob.size());
        for (size_t i = 0; i < oa.size(); ++i) {
            ASSERT_EQ(oa[i].first, ob[i].first) << "flags " << c.flags << " at " << i;
            ASSERT_EQ(oa[i].second, ob[i].second);
        }
    }
}

// Enough boxes that the index orders the halves of its first split on threads: the order is
// still that of scoring every path.
TEST(CutOrder, BatchSplitOnThreadsGivesTheOrderOfScoringEveryPath)
{
    Job fast(5, 9000, 600.0f), literal(5, 9000, 600.0f);
    CutOptimizer b = fast.Optimizer(0x108, false);
    ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
    CutOptimizer a = literal.Optimizer(0x108, true);
    ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
    const auto ob = fast.Order(b), oa = literal.Order(a);
    ASSERT_EQ(oa.size(), ob.size());
    for (size_t i = 0; i < oa.size(); ++i) {
        ASSERT_EQ(oa[i].first, ob[i].first) << "at " << i;
        ASSERT_EQ(oa[i].second, ob[i].second) << "at " << i;
    }
}

// Outlines and strokes of many lines (the order keeps only the lines a score reads where
// no entry search or backlash term reads them all): rings of 24 to 64 sides, some around
// another, entered at a start vertex (the first, a middle or the last one) or turned, and
// open strokes of 20 vertices, some starting at their last vertex.
struct ManyLineJob : Batch
{
    ManyLineJob(unsigned seed, int n)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(0.0f, 300.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
            const float x = pos(rng), y = pos(rng);
            const int kind = i % 5;
            std::vector<Point2> pts;
            if (kind == 4) {
                for (int j = 0; j < 20; ++j)
                    pts.push_back({x + 0.7f * float(j), y + 2.0f * unit(rng)});
                paths.push_back(Path(layer.get(), {pts}, false));
                if (i % 10 == 4)
                    paths.back()->startVertex = 19;
            } else {
                const int sides = 24 + int(unit(rng) * 40.0f);
                const float r = 1.0f + 6.0f * unit(rng), a0 = 6.2831853f * unit(rng);
                for (int ring = 0; ring < (kind == 0 ? 2 : 1); ++ring) {
                    pts.clear();
                    for (int j = 0; j < sides; ++j) {
                        const float a = a0 + 6.2831853f * float(j) / float(sides);
                        const float rr = r * (ring ? 2.5f : 1.0f);
                        pts.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
                    }
                    paths.push_back(Path(layer.get(), {pts}, true));
                }
                if (kind == 1)
                    paths.back()->startVertex = sides / 3;
                if (kind == 2)
                    paths.back()->startVertex = 0;
                if (kind == 3)
                    paths.back()->direction = 1;
            }
        }
        BuildTree();
        for (size_t i = 0; i < paths.size(); ++i) {
            graph.AddNode(paths[i].get(), ShapeLinkGraph::ShapeNode);
            if (i > 0 && i % 9 == 0)
                graph.AddLink(paths[i].get(), 0, paths[i - 1].get(), 0);
        }
        graph.CollectReady();
    }
};

// Pinned orders of many-line paths, the same as scoring every path; with some paths listed
// twice (without a graph) the copies follow the first placement.
TEST(CutOrder, PathsOfManyLinesKeepTheirExactOrder)
{
    const struct
    {
        quint32 flags;
        bool twice;
        quint64 hash;
    } cases[] = {{0x0, false, 0x681051BC0431081Bull},   {0x8, false, 0x32AA34DC97484B8Full},
                 {0x9, false, 0x4164FC6D76C3575Full},   {0xC, false, 0x39927A75AE81BC6Bull},
                 {0x108, false, 0xFCDAF61188667D71ull}, {0x109, false, 0x9EBF41ADABD68B22ull},
                 {0x128, false, 0xD1F61A3B80A06266ull}, {0x12C, false, 0x3626FE68F65FCBECull},
                 {0x28, false, 0x086D7D30D88FC7EFull},  {0x108, true, 0x46077F84A97A828Cull},
                 {0x128, true, 0x8CF42B9D6CA06417ull}};
    for (const auto &c : cases) {
        ManyLineJob fast(5, 600), literal(5, 600);
        CutOptimizer b = fast.Optimizer(c.flags, false, Point2(300, 300));
        CutOptimizer a = literal.Optimizer(c.flags, true, Point2(300, 300));
        b.direction = a.direction = Point2(-1, 0);
        if (c.twice) {
            a.graph = b.graph = nullptr;
            for (size_t i = 0; i < fast.paths.size(); i += 37) {
                b.items.push_back(fast.paths[i].get());
                a.items.push_back(literal.paths[i].get());
            }
        }
        ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
        ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
        OrderHash hash;
        hash.MixOrder(fast.Order(b));
        for (const auto &p : fast.paths)
            hash.Mix(quint32(p->orderGroup));
        EXPECT_EQ(hash.h, c.hash) << "flags " << c.flags << " twice " << c.twice;
        const auto oa = literal.Order(a), ob = fast.Order(b);
        ASSERT_EQ(oa.size(), ob.size());
        for (size_t i = 0; i < oa.size(); ++i) {
            ASSERT_EQ(oa[i].first, ob[i].first) << "flags " << c.flags << " at " << i;
            ASSERT_EQ(oa[i].second, ob[i].second);
        }
        EXPECT_EQ(a.position, b.position);
    }
}

// Small squares, circles of 24 sides and open strokes at an even density, some waiting for
// the path before them. The circles have no corner: their scores fall below their bounds,
// so the order follows the list-order scan with its prunes.
struct RoundBatch : Batch
{
    float side;

    RoundBatch(unsigned seed, int n) : side(10.0f * std::sqrt(float(n)))
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> pos(0.0f, side);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < n; ++i) {
            const float x = pos(rng);
            const float y = pos(rng);
            std::vector<Point2> pts = {{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}};
            if (i % 3 == 1) {
                pts.clear();
                const float r = 1.0f + 3.0f * unit(rng);
                const float a0 = 6.2831853f * unit(rng);
                for (int k = 0; k < 24; ++k) {
                    const float a = a0 + 6.2831853f * float(k) / 24.0f;
                    pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
                }
            }
            paths.push_back(Path(layer.get(), {pts}, i % 3 != 0));
        }
        BuildTree();
        for (size_t i = 0; i < paths.size(); ++i) {
            graph.AddNode(paths[i].get(), ShapeLinkGraph::ShapeNode);
            if (i > 0 && i % 7 == 0)
                graph.AddLink(paths[i].get(), 0, paths[i - 1].get(), 0);
        }
        graph.CollectReady();
    }

    CutOptimizer Optimizer(quint32 flags, bool exhaustive)
    {
        return Batch::Optimizer(flags, exhaustive, Point2(side, side));
    }

    quint64 Digest(const CutOptimizer &o) const
    {
        OrderHash hash;
        hash.MixOrder(Order(o));
        return hash.h;
    }
};

// The round batch in the hide-backlash sets: the same order as scoring every path, and at
// a larger size a pinned order.
TEST(CutOrder, RoundBatchKeepsTheListOrderScansOrder)
{
    const quint32 flagSets[] = {0x1D8, 0x1D9, 0x1FD};
    for (quint32 flags : flagSets) {
        RoundBatch literal(5, 2000), fast(5, 2000);
        CutOptimizer a = literal.Optimizer(flags, true);
        CutOptimizer b = fast.Optimizer(flags, false);
        ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done);
        ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done);
        EXPECT_EQ(literal.Digest(a), fast.Digest(b)) << "flags " << flags;
        EXPECT_EQ(a.position, b.position) << "flags " << flags;
    }
    const struct
    {
        quint32 flags;
        quint64 hash;
    } cases[] = {{0x1D8, 0xD42547C8D407C417ull},
                   {0x1D9, 0xC9D30CE94C1262A6ull},
                   {0x1FD, 0x9EC4AD5AD337D6B7ull}};
    for (const auto &c : cases) {
        RoundBatch batch(9, 30000);
        CutOptimizer o = batch.Optimizer(c.flags, false);
        ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
        EXPECT_EQ(batch.Digest(o), c.hash) << "flags " << c.flags;
    }
}

// Outlines nested three deep, and outlines around two inner paths, in a grid: an outline
// waiting for its inner paths is left out of the search until one is cut, and comes back
// while another still waits. The order is that of scoring every path.
TEST(CutOrder, NestedOutlinesWaitForEveryInnerPath)
{
    struct Nests : Batch
    {
        Nests()
        {
            for (int i = 0; i < 12; ++i) {
                for (int j = 0; j < 12; ++j) {
                    const float x = 40.0f * float(i), y = 40.0f * float(j);
                    if ((i + j) % 2 == 0) {
                        for (float half : {15.0f, 9.0f, 3.0f})
                            paths.push_back(Square(layer.get(), x, y, half));
                    } else {
                        paths.push_back(Square(layer.get(), x, y, 15.0f));
                        paths.push_back(Square(layer.get(), x - 7.0f, y, 4.0f));
                        paths.push_back(Square(layer.get(), x + 7.0f, y + 2.0f, 4.0f));
                    }
                }
            }
            BuildTree();
            for (auto &p : paths)
                graph.AddNode(p.get(), ShapeLinkGraph::ShapeNode);
            graph.CollectReady();
        }
    };
    for (quint32 flags : {0x9u, 0x1D9u, 0x1FDu}) {
        Nests literal, fast;
        CutOptimizer a = literal.Optimizer(flags, true, Point2(480, 480));
        CutOptimizer b = fast.Optimizer(flags, false, Point2(480, 480));
        a.position = b.position = Point2(230, 230);
        ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done) << flags;
        ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done) << flags;
        const auto oa = literal.Order(a), ob = fast.Order(b);
        ASSERT_EQ(oa, ob) << "flags " << flags;
        std::vector<size_t> placeOf(fast.paths.size());
        for (size_t i = 0; i < ob.size(); ++i) {
            ASSERT_GE(ob[i].first, 0);
            placeOf[size_t(ob[i].first)] = i;
        }
        // Each group of three lists its outline first: it is cut after both others.
        for (size_t g = 0; g < placeOf.size(); g += 3) {
            EXPECT_GT(placeOf[g], placeOf[g + 1]) << flags;
            EXPECT_GT(placeOf[g], placeOf[g + 2]) << flags;
        }
    }
}

// Paths too small for a direction (under 2 mm) spare a backlash when entered in line with
// the head. Small squares on a grid share exact coordinates, so the head, at a corner, is
// often in line with other corners: with few or many paths on those lines (rows and columns
// left partly empty), with small round outlines (read in list order) or without, and open
// strokes among them, the order is that of scoring every path.
TEST(CutOrder, PathsInLineWithTheHeadKeepTheOrderOfScoringEveryPath)
{
    struct Grid : Batch
    {
        explicit Grid(unsigned seed)
        {
            std::mt19937 rng(seed);
            std::uniform_int_distribution<int> pick(0, 9);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            for (int i = 0; i < 26; ++i) {
                // Some columns are nearly empty, some full.
                const int fill = pick(rng);
                for (int j = 0; j < 26; ++j) {
                    if (pick(rng) >= fill)
                        continue;
                    const float x = 10.0f * float(i), y = 10.0f * float(j);
                    const int k = pick(rng);
                    if (k < 8 || (k == 8 && seed == 2)) {
                        paths.push_back(Square(layer.get(), x, y, k % 2 ? 0.5f : 0.75f));
                    } else if (k == 8) {
                        std::vector<Point2> ring;
                        const float r = 0.6f + 0.3f * unit(rng), a0 = 6.2831853f * unit(rng);
                        for (int v = 0; v < 16; ++v) {
                            const float a = a0 + 6.2831853f * float(v) / 16.0f;
                            ring.push_back({x + r * std::cos(a), y + r * std::sin(a)});
                        }
                        paths.push_back(Path(layer.get(), {ring}, true));
                    } else {
                        paths.push_back(Path(layer.get(), {{{x - 0.5f, y}, {x + 0.5f, y}}}, false));
                    }
                }
            }
            BuildTree();
            for (auto &p : paths)
                graph.AddNode(p.get(), ShapeLinkGraph::ShapeNode);
            graph.CollectReady();
        }
    };
    for (quint32 flags : {0x1D8u, 0x1D9u, 0x1DCu, 0x1F8u, 0x1FDu}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            Grid literal(seed), fast(seed);
            CutOptimizer a = literal.Optimizer(flags, true, Point2(260, 260));
            CutOptimizer b = fast.Optimizer(flags, false, Point2(260, 260));
            // On a grid line, or off every line.
            a.position = b.position = seed == 3 ? Point2(97.0f, 130.25f) : Point2(0.5f, -3.0f);
            ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done) << flags;
            ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done) << flags;
            EXPECT_EQ(literal.Order(a), fast.Order(b)) << "flags " << flags << " seed " << seed;
            EXPECT_EQ(a.position, b.position);
        }
    }
}

TEST(CutOrder, EveryFlagSetPlacesEveryPathAfterItsPrerequisites)
{
    const quint32 flagSets[] = {0x1D9, 0x1FD, 0x29, 0xC, 0x1D8 | 0x20};
    for (quint32 flags : flagSets) {
        Job job(7, 120);
        // Links recorded before the graph is consumed.
        std::vector<std::pair<Shape *, Shape *>> after;
        for (size_t i = 1; i < job.paths.size(); ++i) {
            auto *n = job.graph.FindNode(job.paths[i].get());
            for (auto *p : n->prerequisites)
                if (p->kind == 0)
                    after.emplace_back(job.paths[i].get(), (Shape *)p->key);
        }
        CutOptimizer o = job.Optimizer(flags, true);
        ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done) << flags;
        std::unordered_map<Shape *, size_t> at;
        for (size_t i = 0; i < o.items.size(); ++i) {
            at[o.items[i]] = i;
            EXPECT_EQ(o.items[i]->orderGroup, int(i));
        }
        for (auto &l : after)
            EXPECT_GT(at[l.first], at[l.second]) << flags;
        EXPECT_EQ(job.graph.NodeCount(), 0);
    }
}

TEST(CutOrder, InnerPathsComeBeforeTheirOutline)
{
    auto layer = Layer(0, 0);
    auto outer = Square(layer.get(), 50, 50, 20);
    auto inner = Square(layer.get(), 50, 50, 5);
    auto far = Square(layer.get(), 200, 50, 5);
    for (quint32 flags : {0x1u, 0x9u, 0x1D9u}) {
        PathTree tree;
        ASSERT_TRUE(tree.Build({outer.get(), far.get(), inner.get()}, false, false, true));
        CutOptimizer o;
        o.items = {outer.get(), far.get(), inner.get()};
        o.stages = {CutOptimizer::ByScore};
        o.tree = &tree;
        o.flags = flags;
        o.position = Point2(30, 30);
        ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
        const auto inAt = std::find(o.items.begin(), o.items.end(), inner.get());
        const auto outAt = std::find(o.items.begin(), o.items.end(), outer.get());
        EXPECT_LT(inAt, outAt) << flags;
    }
}

// Nests of three squares whose outline and innermost wait for a far path, which waits for
// the middle ones: the middle ones are cut first, each innermost moves up under its outline,
// and once the far path is cut each outline waits for its innermost and must be freed by
// it, not by the middle one it sat in when the walk began.
TEST(CutOrder, OutlineIsFreedByAnInnerPathThatMovedUpToIt)
{
    struct Nest : Batch
    {
        Nest()
        {
            for (int g = 0; g < 3; ++g) {
                const float x = 30.0f + 60.0f * float(g);
                for (float half : {20.0f, 12.0f, 4.0f})
                    paths.push_back(Square(layer.get(), x, 30.0f, half));
            }
            paths.push_back(Square(layer.get(), 280.0f, 280.0f, 3.0f));
            BuildTree();
            const PathShape *far = paths.back().get();
            for (auto &p : paths)
                graph.AddNode(p.get(), ShapeLinkGraph::ShapeNode);
            for (size_t g = 0; g + 1 < paths.size(); g += 3) {
                graph.AddLink(far, 0, paths[g + 1].get(), 0);
                graph.AddLink(paths[g].get(), 0, far, 0);
                graph.AddLink(paths[g + 2].get(), 0, far, 0);
            }
            graph.CollectReady();
        }
    };
    for (quint32 flags : {0x9u, 0x1D9u, 0x1FDu}) {
        Nest literal, fast;
        CutOptimizer a = literal.Optimizer(flags, true, Point2(300, 300));
        CutOptimizer b = fast.Optimizer(flags, false, Point2(300, 300));
        a.position = b.position = Point2(30, 30);
        ASSERT_EQ(CutBuilder::OptimizePlan(a), CutOptimizer::Done) << flags;
        ASSERT_EQ(CutBuilder::OptimizePlan(b), CutOptimizer::Done) << flags;
        const auto ob = fast.Order(b);
        ASSERT_EQ(literal.Order(a), ob) << flags;
        std::vector<size_t> placeOf(fast.paths.size());
        for (size_t i = 0; i < ob.size(); ++i)
            placeOf[size_t(ob[i].first)] = i;
        const size_t far = fast.paths.size() - 1;
        for (size_t g = 0; g < far; g += 3) {
            EXPECT_LT(placeOf[g + 1], placeOf[far]) << flags;
            EXPECT_LT(placeOf[far], placeOf[g + 2]) << flags;
            EXPECT_LT(placeOf[g + 2], placeOf[g]) << flags;
        }
    }
}

TEST(CutOrder, BrokenGraphIsAnErrorNotAPartialPlan)
{
    auto layer = Layer(0, 0);
    auto a = Square(layer.get(), 10, 10, 2);
    auto b = Square(layer.get(), 20, 10, 2);
    auto c = Square(layer.get(), 30, 10, 2);
    ShapeLinkGraph g;
    g.AddNode(c.get(), 0);
    g.AddLink(a.get(), 0, b.get(), 0);
    g.AddLink(b.get(), 0, a.get(), 0);
    g.CollectReady();
    for (bool exhaustive : {true, false}) {
        CutOptimizer o;
        o.items = {a.get(), b.get(), c.get()};
        o.stages = {CutOptimizer::ByScore};
        o.graph = &g;
        o.flags = 0x8;
        o.exhaustive = exhaustive;
        EXPECT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::BrokenGraph);
        EXPECT_FALSE(o.error.isEmpty());
    }
    // A shape the graph does not know.
    ShapeLinkGraph partial;
    partial.AddNode(a.get(), 0);
    partial.CollectReady();
    CutOptimizer o;
    o.items = {a.get(), b.get()};
    o.stages = {CutOptimizer::ByScore};
    o.graph = &partial;
    EXPECT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::BrokenGraph);

    // A prerequisite outside the batch is never placed: b can never follow it.
    ShapeLinkGraph outside;
    int elsewhere = 0;
    outside.AddNode(a.get(), 0);
    outside.AddLink(b.get(), 0, &elsewhere, 0);
    outside.CollectReady();
    for (quint32 flags : {0x0u, 0x8u}) {
        CutOptimizer w;
        w.items = {b.get(), a.get()};
        w.stages = {CutOptimizer::ByScore};
        w.graph = &outside;
        w.flags = flags;
        EXPECT_EQ(CutBuilder::OptimizePlan(w), CutOptimizer::BrokenGraph);
        EXPECT_FALSE(w.error.isEmpty());
        outside.Clear();
        outside.AddNode(a.get(), 0);
        outside.AddLink(b.get(), 0, &elsewhere, 0);
        outside.CollectReady();
    }
}

TEST(CutOrder, WithoutFlagsListOrderAsDependenciesAllow)
{
    auto pass0 = Layer(0, 0);
    auto first = Square(pass0.get(), 10, 10, 2);
    auto second = Square(pass0.get(), 90, 10, 2);
    auto hatch = Square(pass0.get(), 50, 10, 2);
    ShapeLinkGraph g;
    int milestone = 0;
    // hatch follows the milestone of first and second.
    g.AddLink(&milestone, 1, first.get(), 0);
    g.AddLink(&milestone, 1, second.get(), 0);
    g.AddLink(hatch.get(), 0, &milestone, 1);
    g.CollectReady();
    CutOptimizer o;
    o.items = {hatch.get(), second.get(), first.get()};
    o.stages = {CutOptimizer::ByScore};
    o.graph = &g;
    ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
    EXPECT_EQ(o.items, (std::vector<Shape *>{second.get(), first.get(), hatch.get()}));
    EXPECT_EQ(o.position, Point2(48, 8));   // back at the start of the last square
    EXPECT_EQ(g.NodeCount(), 0);
}

TEST(CutOrder, LayerAndPriorityStagesAreStableAndOverflowFree)
{
    auto low = Layer(0, 1), high = Layer(1, 5);
    std::vector<std::unique_ptr<PathShape>> s;
    const struct { CutSetting *layer; qint32 priority; } rows[] = {
        {high.get(), 0}, {low.get(), 2000000000}, {low.get(), -2000000001},
        {high.get(), -3}, {low.get(), 2000000000}, {high.get(), 0},
    };
    CutOptimizer o;
    for (const auto &r : rows) {
        s.push_back(Square(r.layer, 0, 0, 1));
        s.back()->cutOrderPriority = r.priority;
        o.items.push_back(s.back().get());
    }
    o.stages = {CutOptimizer::ByLayer, CutOptimizer::ByPriority};
    ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
    const std::vector<Shape *> want = {s[2].get(), s[1].get(), s[4].get(),
                                       s[3].get(), s[0].get(), s[5].get()};
    EXPECT_EQ(o.items, want);
}

TEST(CutOrder, EntryPointsCornersAndOpenEnds)
{
    auto layer = Layer(0, 0);
    // A square entered at the corner nearest the head.
    auto sq = Square(layer.get(), 50, 50, 10);
    PathTree tree;
    ASSERT_TRUE(tree.Build({sq.get()}, false, false, true));
    CutOptimizer o;
    o.items = {sq.get()};
    o.stages = {CutOptimizer::ByScore};
    o.tree = &tree;
    o.flags = 0x8 | 0x40 | 0x80;
    o.position = Point2(70, 70);
    ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
    EXPECT_EQ(sq->StartPoint(0), Point2(60, 60));

    // An open path whose start vertex is its last one is cut from that end.
    auto open = Path(layer.get(), {{{0, 0}, {10, 0}, {20, 5}}}, false);
    open->startVertex = 2;
    PathTree t2;
    ASSERT_TRUE(t2.Build({open.get()}, false, false, true));
    CutOptimizer p;
    p.items = {open.get()};
    p.stages = {CutOptimizer::ByScore};
    p.tree = &t2;
    ASSERT_EQ(CutBuilder::OptimizePlan(p), CutOptimizer::Done);
    EXPECT_EQ(open->StartPoint(0), Point2(20, 5));
    EXPECT_EQ(p.position, Point2(0, 0));

    Point2 fw, bw;
    auto tri = Path(layer.get(), {{{0, 0}, {1, 0}, {10, 10}, {0, 10}}}, true);
    std::vector<CutBuilder::LineEnds> lines;
    for (int j = 0; j < tri->prims.size(); ++j)
        lines.push_back({tri->StartPoint(j), tri->EndPoint(j)});
    CutBuilder::EntryDirections(lines.data(), int(lines.size()), 0, fw, bw);
    EXPECT_EQ(fw, Point2(1, 1));    // looks past the 1 mm step
    EXPECT_EQ(bw, Point2(-1, -1));  // past (0, 10), which moved on one axis only
}

TEST(CutOrder, GroupsByTravelFromThePosition)
{
    auto layer = Layer(0, 0);
    // Group outlines at x 100, 10 and 50; loose shapes count as one group at the work centre.
    auto g100 = Square(layer.get(), 100, 0, 1), g10 = Square(layer.get(), 10, 0, 1),
         g50 = Square(layer.get(), 50, 0, 1);
    std::vector<std::unique_ptr<PathShape>> s;
    Shape *groupOf[] = {g100.get(), nullptr, g10.get(), g50.get(), g100.get(), g10.get()};
    CutOptimizer o;
    for (Shape *g : groupOf) {
        s.push_back(Square(layer.get(), 0, 0, 1));
        s.back()->groupLink = g;
        o.items.push_back(s.back().get());
    }
    o.stages = {CutOptimizer::ByGroup};
    o.flags = CutOptimizer::ReduceTravel;
    o.workSize = Point2(140, 0);   // loose shapes at (70, 0)
    ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
    const std::vector<Shape *> want = {s[2].get(), s[5].get(), s[3].get(),
                                       s[1].get(), s[0].get(), s[4].get()};
    EXPECT_EQ(o.items, want);
    EXPECT_EQ(o.position, Point2(100, 0));

    // Without travel or direction every score ties: first appearance wins.
    o.flags = 0;
    o.position = Point2();
    ASSERT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
    EXPECT_EQ(o.items, want);
}

TEST(CutOrder, MirroredDirectionStartsOnTheMirroredSide)
{
    auto layer = Layer(0, 0);
    auto bottom = Square(layer.get(), 50, 10, 2);
    auto top = Square(layer.get(), 50, 90, 2);
    auto run = [&](Point2 dir, bool mirrorY) {
        CutOptimizer o;
        o.items = {bottom.get(), top.get()};
        o.stages = {CutOptimizer::ByScore};
        o.flags = CutOptimizer::ByDirection | CutOptimizer::ReduceTravel;
        o.direction = dir;
        o.mirrorY = mirrorY;
        o.workSize = Point2(100, 100);
        EXPECT_EQ(CutBuilder::OptimizePlan(o), CutOptimizer::Done);
        return o.items.front();
    };
    EXPECT_EQ(run(Point2(0, 1), false), top.get());
    EXPECT_EQ(run(Point2(0, -1), true), top.get());
    EXPECT_EQ(run(Point2(0, -1), false), bottom.get());
}

} // namespace

// A path listed twice in one batch is scored from its lines as they are when each copy is
// read: a copy placed first turns or starts the path elsewhere, and the other copy follows.
// With a graph, a copy that waits is never freed (its node frees the first copy only): the
// batch is then reported broken. Orders, places and results are pinned.
TEST(CutOrder, PathListedTwiceFollowsItsFirstPlacement)
{
    const struct
    {
        quint32 flags;
        bool graph;
        quint64 hash;
    } cases[] = {{0x0, true, 0xD3317AD15DD9CC61ull},    {0x108, true, 0xA2E213C6ED93FC93ull},
                 {0x1D8, true, 0xAF75C9C1929AC054ull},  {0x1FD, true, 0x4B298DA5AD118295ull},
                 {0x48, false, 0x33FEE4DFD7995522ull},  {0x1D8, false, 0xAE6657C683AC69D6ull}};
    for (const auto &c : cases) {
        Job job(3, 400);
        CutOptimizer o = job.Optimizer(c.flags, false);
        if (!c.graph)
            o.graph = nullptr;
        for (size_t i = 0; i < job.paths.size(); i += 37)
            o.items.push_back(job.paths[i].get());
        const int result = CutBuilder::OptimizePlan(o);
        OrderHash hash;
        hash.MixOrder(job.Order(o));
        for (const auto &p : job.paths)
            hash.Mix(quint32(p->orderGroup));
        hash.Mix(quint32(result));
        EXPECT_EQ(hash.h, c.hash) << "flags " << c.flags << " graph " << c.graph;
    }
}
