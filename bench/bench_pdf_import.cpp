/*
 * Times the PDF import on documents generated in memory: many small compressed pages, or one long
 * plain page with or without a clip. The translator is run whole, or for its object scan alone.
 * When KX_BENCH_MUPDF is defined, MuPDF reads the same bytes through a device that collects path
 * points, as a yardstick. Both sides report paths, points and a digest of the last result, taken
 * after the timed loop, so that a change in what was read shows beside the times.
 */
#include "bench/BenchSupport.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "tests/translators/pdf/Compress.h"
#include "translators/pdf/AITranslator.h"

#include <QByteArray>

#include <benchmark/benchmark.h>


#include <cstring>
#include <memory>
#include <vector>

#ifdef KX_BENCH_MUPDF
#include <mupdf/fitz.h>
#endif

namespace {


// A document of n pages of vector art as drawing programs write it: every page one
// compressed content stream of 200 paths in four colours, lines and cubics, under a
// transform; the page tree in one Kids array.
QByteArray Document(int pages)
{
    static const char *colours[] = {"0 0 0", "1 0 0", "0 0 1", "0 0.6 0"};
    QByteArray content("q 1 0 0 1 10 10 cm\n");
    for (int i = 0; i < 200; ++i) {
        // Paths step 7 to the right and wrap at 500, and y rises by 9 after every 70: path 150
        // starts at x = 1050 % 500 = 50, y = 18.
        const int x = (i * 7) % 500, y = (i / 70 * 9) % 700;
        content += QByteArray(colours[i % 4]) + " RG\n" + QByteArray::number(x) + ' '
                   + QByteArray::number(y) + " m " + QByteArray::number(x + 5) + ' '
                   + QByteArray::number(y) + " l " + QByteArray::number(x + 8) + ' '
                   + QByteArray::number(y + 2) + ' ' + QByteArray::number(x + 8) + ' '
                   + QByteArray::number(y + 6) + ' ' + QByteArray::number(x + 5) + ' '
                   + QByteArray::number(y + 8) + " c h S\n";
    }
    content += "Q\n";
    // Packed once and repeated for all pages, so the pages differ only in their object numbers.
    const QByteArray packed = kxtest::Deflate(content);

    QByteArray doc("%PDF-1.5\n");
    doc += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    QByteArray kids;
    // Objects 1 and 2 are the catalog and the page tree; page p is object 3 + 2p and its content 4
    // + 2p. Ten pages thus fill objects 3 to 22, and the trailer's Size is 23, one above the
    // highest number. The three places that use this numbering must change together.
    for (int p = 0; p < pages; ++p)
        kids += QByteArray::number(3 + 2 * p) + " 0 R ";
    doc += "2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages)
           + " >>\nendobj\n";
    for (int p = 0; p < pages; ++p) {
        const int page = 3 + 2 * p;
        doc += QByteArray::number(page) + " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 "
               "612 792] /Contents "
               + QByteArray::number(page + 1) + " 0 R >>\nendobj\n";
        doc += QByteArray::number(page + 1) + " 0 obj\n<< /Length "
               + QByteArray::number(packed.size()) + " /Filter /FlateDecode >>\nstream\n"
               + packed + "\nendstream\nendobj\n";
    }
    return doc + "trailer\n<< /Root 1 0 R /Size " + QByteArray::number(3 + 2 * pages)
           + " >>\n%%EOF\n";
}

// One uncompressed page of n paths as a drawing program writes them: a colour, a move, lines
// and a cubic with decimals, closed and stroked, each on its own line; with clip, all of it
// under a clip to the artboard, as Illustrator writes its pages.
QByteArray SinglePage(int paths, bool clip = false)
{
    static const char *colours[] = {"0 0 0", "1 0 0", "0 0 1", "0 0.6 0"};
    // The clip is set before the q below, outside the saved state, so it holds for all the paths.
    // W takes the rectangle as clip and n ends it without painting.
    QByteArray content(clip ? "0 0 612 792 re W n\n" : "");
    content += "q 0.75 0 0 0.75 10.5 10.25 cm\n";
    // Room for about 96 bytes a path up front, to spare regrowing the buffer while appending.
    content.reserve(paths * 96);
    for (int i = 0; i < paths; ++i) {
        // The fractions are eighths, and the largest values, such as 507.625, have six significant
        // digits, which is what QByteArray::number writes by default; no coordinate is rounded.
        const double x = (i * 7) % 500 + 0.125, y = (i / 70 * 9) % 700 + 0.5;
        content += QByteArray(colours[i % 4]) + " RG\n" + QByteArray::number(x) + ' '
                   + QByteArray::number(y) + " m\n" + QByteArray::number(x + 5.25) + ' '
                   + QByteArray::number(y) + " l\n" + QByteArray::number(x + 8.5) + ' '
                   + QByteArray::number(y + 2.75) + ' ' + QByteArray::number(x + 8.5) + ' '
                   + QByteArray::number(y + 6.125) + ' ' + QByteArray::number(x + 5.25) + ' '
                   + QByteArray::number(y + 8.375) + " c\nh S\n";
    }
    content += "Q\n";
    QByteArray doc("%PDF-1.5\n");
    doc += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    doc += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
    doc += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>\n"
           "endobj\n";
    // Length is taken from the finished content, so nothing may be appended to content after this.
    doc += "4 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
           + "\nendstream\nendobj\n";
    return doc + "trailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n";
}

// The paths and vertices an import made, for a reader to set beside the peer's counts.
void CountPaths(const Shape *shape, double &paths, double &points)
{
    // An import that gave no shape counts as zero paths and zero points.
    if (!shape)
        return;
    // A group is not counted itself; its children are walked, to any depth.
    if (shape->IsGroup()) {
        for (const Shape *c = static_cast<const GroupShape *>(shape)->FirstChild(); c;
             c = GroupShape::NextSibling(c))
            CountPaths(c, paths, points);
        return;
    }
    // Shapes of other types are passed over.
    if (shape->Type() == Shape::Type_Path) {
        paths += 1;
        points += static_cast<const PathShape *>(shape)->verts.size();
    }
}

void ReportPaths(benchmark::State &state, const Shape *result)
{
    double paths = 0, points = 0;
    CountPaths(result, paths, points);
    state.counters["paths"] = paths;
    state.counters["points"] = points;
}

// A fixed yes, so that the benchmark runs without anyone to ask.
bool TakeNextPage()
{
    return true;
}

// The whole import: every object read, the last page chosen and drawn.
void BM_PdfImportLastPage(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QByteArray doc = Document(pages);
    // The query is set outside the translator and would stay in force for later benchmarks, hence
    // the reset to null after the loop.
    SetPdfNextPageQuery(&TakeNextPage);
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        // Written before each import, so that all start from the same page whatever the previous
        // one left there. Pages count from 0: of 10 pages the last is 9.
        PdfRememberedPage() = pages - 1;
        AITranslator translator;
        result.reset(translator.Import(doc.constData(), doc.size()));
    }
    // The remainder keeps the digest to six digits, short enough to compare by eye between runs.
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
    ReportPaths(state, result.get());
    SetPdfNextPageQuery(nullptr);
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.counters["pages"] = pages;
}

// The object scan alone: streams stay compressed until a page reads them.
void BM_PdfReadAllObjects(benchmark::State &state)
{
    const QByteArray doc = Document(int(state.range(0)));
    for (auto _ : state) {
        AITranslator translator;
        // The scan is called without Import, so the input has to be set by hand. The translator
        // gets a bare pointer into doc, which outlives it.
        translator.data = doc.constData();
        translator.length = doc.size();
        benchmark::DoNotOptimize(translator.ReadAllObjects());
    }
    state.SetBytesProcessed(state.iterations() * doc.size());
}

// One page of many paths: the content interpreter's cost per path.
void BM_PdfImportPaths(benchmark::State &state)
{
    const QByteArray doc = SinglePage(int(state.range(0)));
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        AITranslator translator;
        result.reset(translator.Import(doc.constData(), doc.size()));
    }
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
    ReportPaths(state, result.get());
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same page under a clip to the artboard: the cost of testing every path against it.
void BM_PdfImportClippedPaths(benchmark::State &state)
{
    const QByteArray doc = SinglePage(int(state.range(0)), true);
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        AITranslator translator;
        result.reset(translator.Import(doc.constData(), doc.size()));
    }
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
    ReportPaths(state, result.get());
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#ifdef KX_BENCH_MUPDF
// The peer: MuPDF reading the same bytes to path geometry, each painted or clipping path
// walked into a point array of its own as our import builds a shape per path. Nothing is
// rendered.
struct PeerDevice
{
    // Must stay the first member: MuPDF hands the callbacks a pointer to the base, and they cast
    // it back to the whole struct.
    fz_device base;
    // A pointer and not a vector, because MuPDF allocates and frees the device as raw memory and
    // runs no C++ constructor or destructor.
    std::vector<std::vector<fz_point>> *paths;
    fz_matrix ctm;
};

struct PeerWalk
{
    // Points at the last element of the path list, so it is valid only until another path is
    // added; a walk object lives for one path.
    std::vector<fz_point> *points;
    fz_matrix ctm;
    // Points are stored after the transform, in the page's coordinates.
    void Add(float x, float y) { points->push_back(fz_transform_point_xy(x, y, ctm)); }
};

void PeerMove(fz_context *, void *arg, float x, float y)
{
    // Serves as the line callback too, as both add one point.
    static_cast<PeerWalk *>(arg)->Add(x, y);
}

void PeerCurve(fz_context *, void *arg, float x1, float y1, float x2, float y2, float x3,
               float y3)
{
    auto *w = static_cast<PeerWalk *>(arg);
    // A curve adds its two control points and its end. A generated path of a move, a line and a
    // cubic therefore gives 1 + 1 + 3 = 5 points.
    w->Add(x1, y1);
    w->Add(x2, y2);
    w->Add(x3, y3);
}

// Closing adds no point, but the walker needs a callback for it.
void PeerClose(fz_context *, void *) {}

void PeerTake(fz_context *ctx, fz_device *dev, const fz_path *path, fz_matrix ctm)
{
    static const fz_path_walker walker = [] {
        // The callbacks not set here stay null, and MuPDF then breaks the special segments, such
        // as rectangles, down into moves, lines and curves.
        fz_path_walker w{};
        w.moveto = PeerMove;
        w.lineto = PeerMove;
        w.curveto = PeerCurve;
        w.closepath = PeerClose;
        return w;
    }();
    auto *peer = reinterpret_cast<PeerDevice *>(dev);
    // The new list has to exist before its address is taken for the walk.
    peer->paths->emplace_back();
    PeerWalk walk{&peer->paths->back(), ctm};
    fz_walk_path(ctx, path, &walker, &walk);
}

void PeerFill(fz_context *ctx, fz_device *dev, const fz_path *path, int, fz_matrix ctm,
              fz_colorspace *, const float *, float, fz_color_params)
{
    PeerTake(ctx, dev, path, ctm);
}

void PeerStroke(fz_context *ctx, fz_device *dev, const fz_path *path, const fz_stroke_state *,
                fz_matrix ctm, fz_colorspace *, const float *, float, fz_color_params)
{
    PeerTake(ctx, dev, path, ctm);
}

void PeerClip(fz_context *ctx, fz_device *dev, const fz_path *path, int, fz_matrix ctm, fz_rect)
{
    // A clip path is recorded like a painted one, so the artboard clip adds to the path count.
    PeerTake(ctx, dev, path, ctm);
}

void PeerQuiet(void *, const char *) {}

fz_context *PeerContext()
{
    // Made on the first call and kept until the process ends, so later imports do not pay for it.
    // It is created without locks and must stay on one thread.
    static fz_context *ctx = [] {
        fz_context *c = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_register_document_handlers(c);
        // Our documents have no cross-reference table; MuPDF says so on every open.
        fz_set_warning_callback(c, PeerQuiet, nullptr);
        // Errors are silenced as well, so a failed import shows only as zero paths in the
        // counters.
        fz_set_error_callback(c, PeerQuiet, nullptr);
        return c;
    }();
    return ctx;
}

// Opens the document from memory, loads the page and runs its contents through the device.
void PeerImport(const QByteArray &doc, int pageIndex, std::vector<std::vector<fz_point>> &paths)
{
    fz_context *ctx = PeerContext();
    paths.clear();
    fz_stream *stream = nullptr;
    fz_document *document = nullptr;
    fz_page *page = nullptr;
    fz_device *dev = nullptr;
    // fz_try rests on setjmp, and a local changed inside it may lose its value when an error jumps
    // out. fz_var guards the four pointers, which the cleanup reads.
    fz_var(stream);
    fz_var(document);
    fz_var(page);
    fz_var(dev);
    fz_try(ctx)
    {
        // The stream reads doc's bytes in place, so doc must live until the stream is dropped.
        stream = fz_open_memory(ctx, reinterpret_cast<const unsigned char *>(doc.constData()),
                                size_t(doc.size()));
        document = fz_open_document_with_stream(ctx, "application/pdf", stream);
        page = fz_load_page(ctx, document, pageIndex);
        // The size asked for covers the whole PeerDevice, leaving room for the fields behind the
        // base.
        dev = fz_new_device_of_size(ctx, sizeof(PeerDevice));
        auto *peer = reinterpret_cast<PeerDevice *>(dev);
        // Needed before the page runs, as the callbacks write through this pointer.
        peer->paths = &paths;
        dev->fill_path = PeerFill;
        dev->stroke_path = PeerStroke;
        dev->clip_path = PeerClip;
        fz_run_page_contents(ctx, page, dev, fz_identity, nullptr);
        // Closing ends the device's work properly and can still raise an error, so it belongs
        // inside the try, before the drop.
        fz_close_device(ctx, dev);
    }
    fz_always(ctx)
    {
        // Runs after success and failure alike. The drop functions accept null, so an error
        // halfway releases just what had been opened.
        fz_drop_device(ctx, dev);
        fz_drop_page(ctx, page);
        fz_drop_document(ctx, document);
        fz_drop_stream(ctx, stream);
    }
    fz_catch(ctx)
    {
        // A page that failed midway reports nothing rather than part of its paths.
        paths.clear();
    }
}

void ReportPeer(benchmark::State &state, const std::vector<std::vector<fz_point>> &paths)
{
    quint32 h = 2166136261u;
    double points = 0;
    for (const std::vector<fz_point> &path : paths) {
        points += double(path.size());
        for (const fz_point &p : path)
            for (const float f : {p.x, p.y}) {
                quint32 u;
                // Copies the float's bits into an integer, so the digest reacts to the smallest
                // change in a coordinate; a pointer cast would break the aliasing rules.
                std::memcpy(&u, &f, sizeof u);
                h = (h ^ u) * 16777619u;
            }
    }
    state.counters["paths"] = double(paths.size());
    state.counters["points"] = points;
    state.counters["digest"] = double(h % 1000000u);
}

void PeerOnOnePage(benchmark::State &state, bool clip)
{
    const QByteArray doc = SinglePage(int(state.range(0)), clip);
    std::vector<std::vector<fz_point>> paths;
    // The list is cleared and refilled by each import, so the report below describes the last one.
    for (auto _ : state)
        PeerImport(doc, 0, paths);
    ReportPeer(state, paths);
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MupdfPaths(benchmark::State &state) { PeerOnOnePage(state, false); }

void BM_MupdfClippedPaths(benchmark::State &state) { PeerOnOnePage(state, true); }

void BM_MupdfLastPage(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QByteArray doc = Document(pages);
    std::vector<std::vector<fz_point>> paths;
    for (auto _ : state)
        PeerImport(doc, pages - 1, paths);
    ReportPeer(state, paths);
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.counters["pages"] = pages;
}
#endif

} // namespace

BENCHMARK(BM_PdfImportPaths)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfImportClippedPaths)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfImportLastPage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
#ifdef KX_BENCH_MUPDF
// The sizes match those of our own import benchmarks, so the rows can be read in pairs.
BENCHMARK(BM_MupdfPaths)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MupdfClippedPaths)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MupdfLastPage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_PdfReadAllObjects)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
