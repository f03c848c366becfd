// Exporting n shapes (closed squares, every tenth a circle) as SVG, DXF R12 and Illustrator
// into memory: the cost must grow linearly with n.

#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "translators/dxf/DxfR12Exporter.h"
#include "translators/pdf/AIExporter.h"
#include "translators/svg/SVGTranslator.h"

#include <benchmark/benchmark.h>

#include <QBuffer>

#include <memory>
#include <vector>

namespace {

struct Scene
{
    explicit Scene(int n)
    {
        for (int i = 0; i < n; ++i) {
            const float x = float(i % 300), y = float(i / 300);
            // Hits i = 9, 19, 29 and so on: 1000 shapes are 900 squares and 100 circles.
            if (i % 10 == 9) {
                auto *e = new EllipseShape;
                e->radiusX = e->radiusY = 0.4f;
                e->SetXForm(XForm::FromTranslation({x, y}));
                e->MarkOutlineDirty();
                owned.emplace_back(e);
            } else {
                auto *p = new PathShape;
                p->AddLine({x, y}, {x + 0.8f, y});
                p->AddLine({x + 0.8f, y}, {x + 0.8f, y + 0.8f});
                p->AddLine({x + 0.8f, y + 0.8f}, {x, y + 0.8f});
                // The fourth line ends on the first one's start point, which closes the square.
                p->AddLine({x, y + 0.8f}, {x, y});
                p->Rebuild();
                owned.emplace_back(p);
            }
            // The raw pointer stays valid as owned grows, because reallocation moves the
            // unique_ptrs and not the shapes they point to.
            shapes.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<Shape>> owned;
    std::vector<Shape *> shapes;
};

// Works for a default-constructible T whose Export takes the shape list and a device. Exporter and
// buffer are new in each pass, so output doesn't pile up; the size from the last pass is reported
// as the bytes counter.
template <class T>
void BM_Export(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        T t;
        benchmark::DoNotOptimize(t.Export(scene.shapes, &buffer));
        bytes = out.size();
    }
    state.counters["bytes"] = double(bytes);
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK_TEMPLATE(BM_Export, SVGTranslator)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_Export, DxfR12Exporter)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_Export, AIExporter)->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
