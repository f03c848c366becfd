// Fill grouping of a batch: glyph-like outlines with holes on a flood-filled scan layer.
#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/FillGrouping.h"

#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using benchsupport::Square;

// The tree is built once over the batch, while each pass groups fresh clones of it. The capture
// names at the registrations stand for the flood flag: holes is true, leaves is false.
void BM_GroupFillShapes(benchmark::State &state, bool flood)
{
    const int n = int(state.range(0));
    CutSetting layer;
    layer.priority = 1;
    layer.Primary().type = CutType_Scan;
    layer.Primary().floodFill = flood;
    layer.Primary().scanOpt = 0;
    // Outline and hole of each glyph, in rows of 100.
    std::vector<std::unique_ptr<Shape>> batch;
    QVector<Shape *> list;
    for (int g = 0; g < n; ++g) {
        const float x = float(g % 100) * 6.0f, y = float(g / 100) * 6.0f;
        batch.emplace_back(Square(x, y, 5.0f, &layer));
        batch.emplace_back(Square(x + 1.0f, y + 1.0f, 3.0f, &layer));
        // Taken after both squares are in the batch, so the list runs outline, hole, outline, hole
        // in batch order.
        list << batch[batch.size() - 2].get() << batch.back().get();
    }
    PathTree tree;
    tree.Build(list, false, false, true);
    for (auto _ : state) {
        state.PauseTiming();
        // GroupFillShapes gets this record by pointer, so it is rebuilt each pass and no pass
        // starts from an earlier one's result.
        FillLayerShapes record;
        record.cutSetting = &layer;
        for (auto &s : batch) {
            Shape *copy = static_cast<PathShape *>(s.get())->Clone();
            copy->cutSetting = &layer;
            record.shapes.append(copy);
            // The tree knows the batch shapes and the record holds their clones; the two maps link
            // them in both directions.
            record.batchShapeOf.insert(copy, s.get());
            record.shapeOfBatch.insert(s.get(), copy);
        }
        QSet<GroupShape *> groups;
        state.ResumeTiming();
        FillGrouping::GroupFillShapes({&layer}, {{&layer, &record}}, false, tree, groups);
        state.PauseTiming();
        // The shapes the record then holds are freed with the clock stopped, as they were cloned.
        qDeleteAll(record.shapes);
        state.ResumeTiming();
    }
    // Items are glyphs, each of two shapes.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK_CAPTURE(BM_GroupFillShapes, holes, true)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GroupFillShapes, leaves, false)
    ->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
