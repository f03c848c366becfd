/*
 * Times the first steps of building a cut plan from a synthetic design: flattening grouped shapes
 * into paths, expanding them by the sublayers of their layer, and linking the results. One
 * benchmark runs these steps alone, the other also builds a nesting tree between flattening and
 * expansion. The design is built once per run and read by every pass, while plan and tree start
 * empty each time. Both put a digest of the first pass's result in the label, so a change in
 * output shows next to the timings.
 */
#include "bench/PlanDigest.h"
#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/RectShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// n shapes in groups of ten over three layers (a line layer, a fill-then-line layer and a
// fill layer): rectangles, and every fourth an open stroke, which a fill layer drops.
struct Design
{
    // Declared before the shapes so that it is destroyed after them: each shape keeps a raw
    // pointer to its layer.
    std::vector<std::unique_ptr<CutSetting>> layers;
    std::vector<std::unique_ptr<Shape>> shapes;

    explicit Design(int n)
    {
        // One row per layer, sublayers in order; -1 means no second sublayer and is skipped below.
        const int kinds[3][2] = {{CutType_Cut, -1}, {CutType_Scan, CutType_Cut}, {CutType_Scan, -1}};
        for (int i = 0; i < 3; ++i) {
            auto cs = std::make_unique<CutSetting>();
            cs->layer->index = i;
            cs->priority = i;
            // Leaves only the sublayers listed in the row above.
            cs->subLayers.clear();
            for (int t : kinds[i]) {
                if (t >= 0) {
                    SubLayer sub;
                    sub.type = t;
                    cs->subLayers.push_back(sub);
                }
            }
            layers.push_back(std::move(cs));
        }
        GroupShape *group = nullptr;
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 0) {
                // Only the groups go into this list. The shapes made below are reached through
                // their group, so 1000 shapes give 100 entries here.
                shapes.emplace_back(group = new GroupShape);
            }
            // Rows of 300 at a pitch of 5: shape 301 lands at (5, 5).
            const Point2 at(float(i % 300) * 5.0f, float(i / 300) * 5.0f);
            Shape *s;
            // The stroke cycle of four and the layer cycle of three share no factor, so each layer
            // gets strokes: shapes 3, 7 and 11 fall on layers 0, 1 and 2.
            if (i % 4 == 3) {
                auto *p = new PathShape;
                p->AddLine(at, at + Point2(3, 0));
                p->AddLine(at + Point2(3, 0), at + Point2(3, 2));
                s = p;
            } else {
                auto *r = new RectShape;
                r->halfWidth = 2.0f;
                r->halfHeight = 1.0f + float(i % 7) * 0.1f;
                r->xform = XForm::FromTranslation(at);
                s = r;
            }
            s->cutSetting = layers[size_t(i % 3)].get();
            group->AddChild(s, false);
        }
    }
    QVector<Shape *> List() const
    {
        QVector<Shape *> list;
        for (const auto &s : shapes)
            list.append(s.get());
        return list;
    }
};

// The parent of each node by list position, and each node's depth.
std::string TreeDigest(const PathTree &tree)
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    for (const PathTreeNode *n : tree.nodes) {
        // A root is written as -1. The child count is hashed as well, and the order of the nodes
        // counts.
        const qint32 v[3] = {n->parent ? n->parent->index : -1, n->depth, qint32(n->children.size())};
        md5.addData(reinterpret_cast<const char *>(v), int(sizeof v));
    }
    return md5.result().toHex().left(16).toStdString();
}

void BM_FlattenAndExpand(benchmark::State &state)
{
    Design design(int(state.range(0)));
    size_t out = 0;
    std::string digest;
    for (auto _ : state) {
        CutPlan plan;
        CutBuilder::FlattenShape(plan, design.List(), XForm::Identity, 0.05f);
        CutBuilder::ExpandSubLayers(plan, nullptr);
        CutBuilder::LinkLayerShapes(plan);
        out = plan.output.size();
        benchmark::DoNotOptimize(out);
        // Taken on the first pass only and with the clock stopped, so hashing doesn't count as
        // plan work.
        if (digest.empty()) {
            state.PauseTiming();
            digest = benchsupport::PlanDigest(plan);
            state.ResumeTiming();
        }
    }
    state.counters["cut paths"] = double(out);
    state.SetLabel(digest);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlattenAndExpand)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the batch's nesting tree, which loses the dropped shapes.
void BM_FlattenNestAndExpand(benchmark::State &state)
{
    Design design(int(state.range(0)));
    std::string digest;
    for (auto _ : state) {
        CutPlan plan;
        CutBuilder::FlattenShape(plan, design.List(), XForm::Identity, 0.05f);
        PathTree tree;
        // The tree is built over the flattened paths, so it must come after flattening, and before
        // the expansion that takes shapes out of it.
        tree.Build({plan.output.begin(), plan.output.end()}, true, true, false);
        CutBuilder::ExpandSubLayers(plan, &tree);
        CutBuilder::LinkLayerShapes(plan);
        benchmark::DoNotOptimize(plan.output.size());
        if (digest.empty()) {
            state.PauseTiming();
            // The tree is hashed after expansion, so the label also shows which nodes were
            // dropped.
            digest = benchsupport::PlanDigest(plan) + " tree " + TreeDigest(tree);
            state.ResumeTiming();
        }
    }
    state.SetLabel(digest);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FlattenNestAndExpand)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
