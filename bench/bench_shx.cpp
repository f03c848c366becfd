// SHX text: measuring and converting a long string.

#include "core/fonts/KXFont.h"
#include "core/fonts/ShxFont.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include "tests/core/fonts/ShxFixtures.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Printable ASCII, every glyph a mix of vectors, a displacement, an octant arc and bulges.
const ShxFont &BenchFont()
{
    // Built on the first call and shared from then on. The benchmarks reach it before their timed
    // loops, so loading the glyphs is not measured.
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

// n characters; with lineLength > 0 a newline ends every lineLength characters.
QString LongText(int n, int lineLength = 0)
{
    QString s;
    s.reserve(n);
    // 7 and 95 have no common factor, so the text runs through all 95 printable characters before
    // it repeats: codes 32, 39, 46 and so on, with k = 14 wrapping round to 35.
    for (int k = 0; k < n; ++k) {
        // The newline takes the place of a character and counts towards n. With lineLength 100 the
        // newlines fall at k = 100, 201, 302, each after exactly 100 characters.
        if (lineLength > 0 && k % (lineLength + 1) == lineLength)
            s.append(QLatin1Char('\n'));
        else
            s.append(QChar(32 + (k * 7) % 95));
    }
    return s;
}

// Fills in the font record by hand around the glyphs of BenchFont, so no installed font is needed.
KXFont BenchKXFont()
{
    KXFont k;
    k.Flags = KXFont::ShxFlag;
    k.Name = k.Family = QStringLiteral("bench");
    k.Shx = BenchFont();
    return k;
}

// Measures the whole string in one call on the ShxFont itself, without the wrapper. Items are
// characters, so the rates at both lengths can be compared directly.
void BM_TextAdvance(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    const ShxFont &f = BenchFont();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.TextAdvance(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextAdvance)->Arg(100)->Arg(10000);

// What a layout needs: the advance of every prefix, through the wrapper.
void BM_PrefixAdvances(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    // The wrapper is made once, ahead of the loop; BM_WrapperPerCall is the case that pays for
    // making one on each call.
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
        // The sum uses the result of each call. The prefixes asked for add up to n(n + 1) / 2
        // characters, 2001000 for a text of 2000, while the items reported per pass stay at n.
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
        // Made inside the loop on purpose of the measurement: each pass pays for building and
        // destroying the wrapper as well as for one Advance.
        const TextFont t(k);
        benchmark::DoNotOptimize(t.Advance(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WrapperPerCall)->Arg(100);

void BM_BuildTextPath(benchmark::State &state)
{
    const QString text = LongText(int(state.range(0)));
    // A local copy, since BenchFont hands out only a const reference; it is made before the timing
    // starts.
    ShxFont f = BenchFont();
    for (auto _ : state) {
        // The path is freed at the end of each pass, so its destruction is part of the measured
        // time.
        std::unique_ptr<PathShape> path(f.BuildTextPath(text));
        benchmark::DoNotOptimize(path.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildTextPath)->Arg(100)->Arg(10000);

// A whole text shape laid out in the SHX font: one line, and lines of 100 characters.
void TimeShxText(benchmark::State &state, int lineLength)
{
    TextShape t;
    t.font = BenchKXFont();
    t.height = 5.0f;
    t.SetText(LongText(int(state.range(0)), lineLength));
    for (auto _ : state) {
        // Called directly because the text does not change between passes; the font, height and
        // text are all set before the loop.
        t.RebuildOutline();
        benchmark::DoNotOptimize(t.outline);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ShxTextOneLine(benchmark::State &state)
{
    TimeShxText(state, 0);
}
BENCHMARK(BM_ShxTextOneLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ShxTextLines(benchmark::State &state)
{
    // 1000 characters make ten lines: nine newlines, the last at k = 908, and a final line of 91
    // characters.
    TimeShxText(state, 100);
}
BENCHMARK(BM_ShxTextLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
