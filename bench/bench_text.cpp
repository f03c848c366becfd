// Text layout of a long string: straight, bent glyph by glyph and along a path. Each case
// runs at two lengths; the time per character should stay flat.

#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void EnsureApp()
{
    static std::unique_ptr<QGuiApplication> app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_text";
        static char *argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

// n characters; with lineLength > 0 a newline ends every lineLength characters.
QString LongText(int n, int lineLength = 0)
{
    const QString words = QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    QString s;
    s.reserve(n);
    while (s.size() < n) {
        if (lineLength > 0 && s.size() % (lineLength + 1) == lineLength)
            s += QLatin1Char('\n');
        else
            s += words.at(s.size() % words.size());
    }
    return s;
}

std::unique_ptr<TextShape> MakeText(int n, bool weld = false, int lineLength = 0)
{
    EnsureApp();
    auto t = std::make_unique<TextShape>();
    t->font.Font = QFont(QStringLiteral("DejaVu Sans"));
    t->height = 5.0f;
    t->weld = weld;
    t->SetText(LongText(n, lineLength));
    return t;
}

// Times rebuilding the outline; items are characters.
void TimeLayout(benchmark::State &state, TextShape &t)
{
    for (auto _ : state) {
        t.RebuildOutline();
        benchmark::DoNotOptimize(t.outline);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StraightLayout(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)));
    TimeLayout(state, *t);
}
BENCHMARK(BM_StraightLayout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BentLayout(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)));
    t->bend = true;
    t->bendHandleX = 50.0f;
    t->bendHandleY = 10.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_BentLayout)->Arg(500)->Arg(5000);

void BM_PathLayout(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)));
    PathShape guide;
    guide.AddLine({0, 0}, {1e6f, 0});
    t->followedPath = &guide;
    TimeLayout(state, *t);
    t->followedPath = nullptr;
}
BENCHMARK(BM_PathLayout)->Arg(500)->Arg(5000);

} // namespace

namespace {

// Welding glyphs drawn together by a negative spacing: one long line, and lines of 100
// characters.
void BM_WeldOneLine(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)), true);
    t->letterSpacing = -15.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_WeldOneLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WeldManyLines(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)), true, 100);
    t->letterSpacing = -15.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_WeldManyLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Glyphs so close that every line is one chain of overlapping outlines.
void BM_WeldChainedLine(benchmark::State &state)
{
    auto t = MakeText(int(state.range(0)), true);
    t->letterSpacing = -40.0f;
    TimeLayout(state, *t);
}
BENCHMARK(BM_WeldChainedLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
