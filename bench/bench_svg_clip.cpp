#include "core/shapes/Shape.h"
#include "translators/svg/SVGTranslator.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// An SVG of n stroked squares without fill in groups of ten, each group cut by a clip path
// of the default nonzero rule (a circle and a star) that crosses some of its squares.
QByteArray ClippedDocument(int n)
{
    QByteArray doc("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" height=\"500mm\" "
                   "viewBox=\"0 0 500 500\"><defs><clipPath id=\"c\">"
                   "<circle cx=\"250\" cy=\"250\" r=\"200\"/>"
                   "<path d=\"M250 0 L400 480 L10 180 H490 L100 480 Z\"/></clipPath></defs>\n");
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 0)
            doc += "<g clip-path=\"url(#c)\">\n";
        const int x = (i * 7) % 480, y = (i / 70 * 3) % 480;
        doc += "<rect fill=\"none\" stroke=\"red\" x=\"" + QByteArray::number(x) + "\" y=\""
               + QByteArray::number(y) + "\" width=\"6\" height=\"6\"/>\n";
        if (i % 10 == 9 || i == n - 1)
            doc += "</g>\n";
    }
    return doc + "</svg>\n";
}

void BM_SvgImportClippedStrokes(benchmark::State &state)
{
    const QByteArray doc = ClippedDocument(int(state.range(0)));
    for (auto _ : state) {
        SVGTranslator translator;
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_SvgImportClippedStrokes)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
