#include "core/shapes/Shape.h"
#include "translators/svg/SVGTranslator.h"

#include <QByteArray>
#include <QSvgRenderer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An SVG of n paths in groups of ten, as drawing programs write them: a layer with a
// transform, four stroke colours, lines, cubics and arcs, absolute and relative.
QByteArray Document(int n)
{
    static const char *colours[] = {"#000000", "#ff0000", "#0000ff", "#00a000"};
    QByteArray doc("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"500mm\" "
                   "viewBox=\"0 0 500 500\"><g transform=\"translate(5,5)\">\n");
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0)
            doc += "<g>\n";
        const int x = (i * 7) % 480, y = (i / 70 * 3) % 480;
        doc += QByteArray("<path style=\"fill:none;stroke:") + colours[i % 4]
               + ";stroke-width:0.1\" d=\"M " + QByteArray::number(x) + ","
               + QByteArray::number(y)
               + " l 3,0 c 1,1 1,2 0,3 a 1.5,1.5 0 0 1 -3,0 z\"/>\n";
        if (i % 10 == 9 || i == n - 1)
            doc += "</g>\n";
    }
    return doc + "</g></svg>\n";
}

// The same drawing as Illustrator writes it: a style sheet of class rules, and every path
// styled by two of its classes (a colour and a line).
QByteArray ClassDocument(int n)
{
    static const int kColours = 8;
    QByteArray doc("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"500mm\" "
                   "viewBox=\"0 0 500 500\"><defs><style>\n");
    for (int c = 0; c < kColours; ++c)
        doc += ".cls-" + QByteArray::number(c + 1) + "{fill:none;stroke:#"
               + QByteArray::number(0x100000 + c * 0x1f2f3f, 16).right(6) + "}\n";
    doc += ".thin{stroke-width:0.1}\n.wide{stroke-width:0.5}\n</style></defs>"
           "<g transform=\"translate(5,5)\">\n";
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0)
            doc += "<g>\n";
        const int x = (i * 7) % 480, y = (i / 70 * 3) % 480;
        doc += "<path class=\"cls-" + QByteArray::number(i % kColours + 1)
               + (i % 3 ? " thin" : " wide") + "\" d=\"M " + QByteArray::number(x) + ","
               + QByteArray::number(y) + " l 3,0 c 1,1 1,2 0,3 a 1.5,1.5 0 0 1 -3,0 z\"/>\n";
        if (i % 10 == 9 || i == n - 1)
            doc += "</g>\n";
    }
    return doc + "</g></svg>\n";
}

void BM_SvgImport(benchmark::State &state)
{
    const QByteArray doc = Document(int(state.range(0)));
    for (auto _ : state) {
        SVGTranslator translator;
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SvgImportClassRules(benchmark::State &state)
{
    const QByteArray doc = ClassDocument(int(state.range(0)));
    for (auto _ : state) {
        SVGTranslator translator;
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Qt's own SVG parser loading the same bytes into its render tree.
void BM_QSvgRendererLoad(benchmark::State &state)
{
    const QByteArray doc = Document(int(state.range(0)));
    for (auto _ : state) {
        QSvgRenderer renderer;
        benchmark::DoNotOptimize(renderer.load(doc));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QSvgRendererLoadClassRules(benchmark::State &state)
{
    const QByteArray doc = ClassDocument(int(state.range(0)));
    for (auto _ : state) {
        QSvgRenderer renderer;
        benchmark::DoNotOptimize(renderer.load(doc));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_SvgImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSvgRendererLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgImportClassRules)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSvgRendererLoadClassRules)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
