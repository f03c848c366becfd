// SHX text: measuring and converting a long string.

#include "core/fonts/KXFont.h"
#include "core/fonts/ShxFont.h"
#include "core/shapes/PathShape.h"

#include "tests/core/fonts/ShxFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Printable ASCII, every glyph a mix of vectors, a displacement, an octant arc and bulges.
const ShxFont &BenchFont()
{
    static const ShxFont font = [] {
        QVector<shxfix::Glyph> glyphs;
        for (int c = 32; c < 127; ++c)
            glyphs.append({quint16(c),
                           shxfix::Bytes({1, 0x34, 0x22, 8, 3, -4, 10, 2, 0x12, 12, 4, -2, 60,
                                          13, 2, 2, 30, -2, 2, -30, 0, 0, 2, 8, 10 - (c % 5), 0,
                                          0}),
                           "g"});
        glyphs.append({'X', shxfix::Bytes({1, 8, 10, 10, 2, 8, -10, 0, 1, 8, 10, -10, 2, 8, 4, 0}),
                       "X"});
        ShxFont f;
        f.Load(shxfix::Shapes(glyphs));
        f.SetSize(100);
        return f;
    }();
    return font;
}

QString LongText(int n)
{
    QString s;
    s.reserve(n);
    for (int k = 0; k < n; ++k)
        s.append(QChar(32 + (k * 7) % 95));
    return s;
}

KXFont BenchKXFont()
{
    KXFont k;
    k.Flags = KXFont::ShxFlag;
    k.Name = k.Family = QStringLiteral("bench");
    k.Shx = BenchFont();
    return k;
}

void BM_MeasureAdvance(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    const ShxFont &f = BenchFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.MeasureAdvance(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MeasureAdvance)->Arg(100)->Arg(10000);

// What a layout needs: the advance of every prefix, through the wrapper.
void BM_PrefixAdvances(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    const TextFontF tf(BenchKXFont());
    for (auto _ : state)
        benchmark::DoNotOptimize(tf.PrefixAdvances(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrefixAdvances)->Arg(100)->Arg(10000);

// A layout that asks for the first j + 1 characters for every j.
void BM_LayoutPrefixLoop(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    const TextFontF tf(BenchKXFont());
    for (auto _ : state) {
        qreal sum = 0;
        for (int j = 0; j < text.size(); ++j)
            sum += tf.Advance(text, j + 1);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutPrefixLoop)->Arg(100)->Arg(2000);

void BM_WrapperPerCall(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    const KXFont k = BenchKXFont();
    for (auto _ : state) {
        const TextFont t(k);
        benchmark::DoNotOptimize(t.Advance(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapperPerCall)->Arg(100);

void BM_BuildTextPath(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    ShxFont f = BenchFont();
    for (auto _ : state) {
        std::unique_ptr<PathShape> path(f.BuildTextPath(text));
        benchmark::DoNotOptimize(path.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTextPath)->Arg(100)->Arg(10000);

} // namespace
