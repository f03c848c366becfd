// Reading plotter and cutter files of n strokes: each stroke becomes a shape of the group
// the reader fills, so the time per stroke must stay the same at every size.
#include "core/shapes/Shape.h"
#include "translators/dsp/SCProTranslator.h"
#include "translators/plot/HPGLTranslator.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// n strokes of four points each, as sign software writes them, in two pens.
QByteArray Plot(int n)
{
    QByteArray plot("IN;SP1;");
    for (int i = 0; i < n; ++i) {
        const int x = (i * 37) % 40000, y = (i / 1000) * 40;
        if (i % 500 == 0)
            plot += i % 1000 ? "SP2;" : "SP1;";
        plot += "PU" + QByteArray::number(x) + ',' + QByteArray::number(y) + ";PD"
                + QByteArray::number(x + 30) + ',' + QByteArray::number(y) + ','
                + QByteArray::number(x + 30) + ',' + QByteArray::number(y + 30) + ','
                + QByteArray::number(x) + ',' + QByteArray::number(y + 30) + ";";
    }
    return plot + "PU;";
}

void BM_HpglImport(benchmark::State &state)
{
    const QByteArray plot = Plot(int(state.range(0)));
    for (auto _ : state) {
        HPGLTranslator translator;
        std::unique_ptr<Shape> result(translator.Import(plot.constData(), plot.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// A SignCut Pro document of n paths of four nodes.
QByteArray Document(int n)
{
    QByteArray doc("<SignCut Version=\"2\"><Image><Scale x=\"1\" y=\"1\"/><Paths>");
    for (int i = 0; i < n; ++i) {
        const QByteArray x = QByteArray::number((i * 7) % 1000), x1 = QByteArray::number((i * 7) % 1000 + 5);
        const QByteArray y = QByteArray::number(i / 100), y1 = QByteArray::number(i / 100 + 5);
        doc += "<Path><Nodes>";
        for (const QByteArray &p : {x + ';' + y, x1 + ';' + y, x1 + ';' + y1, x + ';' + y1})
            doc += "<Node status=\"16384\" point=\"" + p + "\"/>";
        doc += "</Nodes></Path>";
    }
    return doc + "</Paths></Image></SignCut>";
}

void BM_SCProImport(benchmark::State &state)
{
    const QByteArray doc = Document(int(state.range(0)));
    for (auto _ : state) {
        SCProTranslator translator;
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_HpglImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SCProImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
