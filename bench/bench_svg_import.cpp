#include "bench/BenchSupport.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "translators/svg/SVGTranslator.h"

#ifdef KX_BENCH_RSVG
#include "bench/peer/RsvgPeer.h"
#endif

#include <QByteArray>
#include <QSvgRenderer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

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

// n copies of one definition through "use" in one group, as a repeat tool writes them.
QByteArray UseDocument(int n)
{
    QByteArray doc("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                   "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"500mm\" height=\"500mm\" "
                   "viewBox=\"0 0 500 500\"><defs><path id=\"p\" d=\"M0,0 l 3,0 c 1,1 1,2 0,3 z\" "
                   "fill=\"none\" stroke=\"#ff0000\"/></defs><g>\n");
    for (int i = 0; i < n; ++i) {
        const QByteArray x = QByteArray::number((i * 7) % 480), y = QByteArray::number((i / 70 * 3) % 480);
        doc += "<use xlink:href=\"#p\" x=\"" + x + "\" y=\"" + y + "\"/>\n";
    }
    return doc + "</g></svg>\n";
}

// The imported tree in one number: the paths' geometry, and every shape's kind, transform,
// colour tag and place in the tree. Made of one more import, outside the timing.
double TreeDigest(const QByteArray &doc, int *shapes)
{
    SVGTranslator translator;
    std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
    quint32 h = benchsupport::GeometryDigest(result.get());
    int count = 0;
    auto mix = [&](quint32 v) { h = (h ^ v) * 16777619u; };
    auto walk = [&](const Shape *s, auto &self) -> void {
        ++count;
        mix(quint32(s->Type()));
        for (const float f : {s->xform.m11, s->xform.m12, s->xform.m21, s->xform.m22,
                              s->xform.dx, s->xform.dy}) {
            quint32 u;
            std::memcpy(&u, &f, sizeof u);
            mix(u);
        }
        mix(quint32(s->originTag));
        if (s->IsGroup()) {
            for (const Shape *c = static_cast<const GroupShape *>(s)->FirstChild(); c;
                 c = GroupShape::NextSibling(c))
                self(c, self);
            mix(0xffffffffu); // the group's end
        }
    };
    if (result)
        walk(result.get(), walk);
    *shapes = count;
    return double(h % 1000000u);
}

void Label(benchmark::State &state, const QByteArray &doc)
{
    int shapes = 0;
    state.counters["digest"] = TreeDigest(doc, &shapes);
    state.counters["shapes"] = shapes;
}

void BM_SvgImportUses(benchmark::State &state)
{
    const QByteArray doc = UseDocument(int(state.range(0)));
    for (auto _ : state) {
        SVGTranslator translator;
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Label(state, doc);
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
    Label(state, doc);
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
    Label(state, doc);
}

// One figure of /proc/self/status in bytes ("VmRSS", "VmHWM"), -1 when unreadable.
long long StatusBytes(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    const size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0 && line[n] == ':')
            kb = std::atoll(line + n + 1);
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

// The memory one import takes at its peak beyond what the process held before (the
// document's bytes already there), measured in a child process of its own: its high-water
// mark is reset just before the import; and what its shapes keep. -1 where the system
// cannot tell.
struct ImportMemory
{
    long long peak = -1;   // the process's high-water mark during the import, beyond before
    long long result = -1; // heap bytes the imported shapes hold once the translator is gone
};

ImportMemory MeasureImport(const QByteArray &doc)
{
    ImportMemory m;
    int fds[2];
    if (pipe(fds) != 0)
        return m;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        ImportMemory found;
        const long long before = StatusBytes("VmRSS");
        const size_t heapBefore = mallinfo2().uordblks;
        FILE *reset = std::fopen("/proc/self/clear_refs", "w");
        if (reset && std::fputs("5", reset) >= 0 && std::fclose(reset) == 0 && before >= 0) {
            std::unique_ptr<Shape> result;
            {
                SVGTranslator translator;
                result.reset(translator.Import(doc.constData(), doc.size()));
                benchmark::DoNotOptimize(result.get());
            }
            found.peak = StatusBytes("VmHWM") - before;
            found.result = (long long)(mallinfo2().uordblks) - (long long)(heapBefore);
        }
        if (write(fds[1], &found, sizeof found) != ssize_t(sizeof found))
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    if (child < 0 || read(fds[0], &m, sizeof m) != ssize_t(sizeof m))
        m = ImportMemory();
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return m;
}

// Peak memory per imported path, for both drawings.
void BM_SvgImportPeakMemory(benchmark::State &state)
{
    const int n = int(state.range(0));
    const QByteArray doc = state.range(1) ? ClassDocument(n) : Document(n);
    ImportMemory m;
    for (auto _ : state)
        m = MeasureImport(doc);
    if (m.peak < 0) {
        state.SkipWithError("the peak memory of a process cannot be read here");
        return;
    }
    state.counters["peak_bytes_per_path"] = double(m.peak) / n;
    state.counters["shape_bytes_per_path"] = double(m.result) / n;
    state.counters["file_bytes_per_path"] = double(doc.size()) / n;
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

#ifdef KX_BENCH_RSVG
// The peer: librsvg reading the same bytes, alone and with every path's geometry built on a
// recording surface (what our import's shapes hold).
template <typename Read>
void RunRsvg(benchmark::State &state, Read read)
{
    const QByteArray doc = Document(int(state.range(0)));
    for (auto _ : state) {
        if (!read(doc)) {
            state.SkipWithError("librsvg refused the document");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RsvgParse(benchmark::State &state)
{
    RunRsvg(state, [](const QByteArray &doc) { return rsvgpeer::Parse(doc.constData(), size_t(doc.size())); });
}

void BM_RsvgParseGeometry(benchmark::State &state)
{
    RunRsvg(state, [](const QByteArray &doc) {
        return rsvgpeer::ParseAndBuild(doc.constData(), size_t(doc.size()), 500.0, 500.0);
    });
}
#endif

} // namespace

BENCHMARK(BM_SvgImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgImportUses)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One import per size in a child process: its memory, not its time, is the figure.
BENCHMARK(BM_SvgImportPeakMemory)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSvgRendererLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SvgImportClassRules)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSvgRendererLoadClassRules)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
#ifdef KX_BENCH_RSVG
BENCHMARK(BM_RsvgParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RsvgParseGeometry)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif
