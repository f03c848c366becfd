#include "bench/BenchSupport.h"
#include "core/shapes/Shape.h"
#include "tests/translators/pdf/Compress.h"
#include "translators/pdf/AITranslator.h"

#include <QByteArray>

#include <benchmark/benchmark.h>


#include <memory>

namespace {


// A document of n pages of vector art as drawing programs write it: every page one
// compressed content stream of 200 paths in four colours, lines and cubics, under a
// transform; the page tree in one Kids array.
QByteArray Document(int pages)
{
    static const char *colours[] = {"0 0 0", "1 0 0", "0 0 1", "0 0.6 0"};
    QByteArray content("q 1 0 0 1 10 10 cm\n");
    for (int i = 0; i < 200; ++i) {
        const int x = (i * 7) % 500, y = (i / 70 * 9) % 700;
        content += QByteArray(colours[i % 4]) + " RG\n" + QByteArray::number(x) + ' '
                   + QByteArray::number(y) + " m " + QByteArray::number(x + 5) + ' '
                   + QByteArray::number(y) + " l " + QByteArray::number(x + 8) + ' '
                   + QByteArray::number(y + 2) + ' ' + QByteArray::number(x + 8) + ' '
                   + QByteArray::number(y + 6) + ' ' + QByteArray::number(x + 5) + ' '
                   + QByteArray::number(y + 8) + " c h S\n";
    }
    content += "Q\n";
    const QByteArray packed = kxtest::Deflate(content);

    QByteArray doc("%PDF-1.5\n");
    doc += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    QByteArray kids;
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
    QByteArray content(clip ? "0 0 612 792 re W n\n" : "");
    content += "q 0.75 0 0 0.75 10.5 10.25 cm\n";
    content.reserve(paths * 96);
    for (int i = 0; i < paths; ++i) {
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
    doc += "4 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
           + "\nendstream\nendobj\n";
    return doc + "trailer\n<< /Root 1 0 R /Size 5 >>\n%%EOF\n";
}

bool TakeNextPage()
{
    return true;
}

// The whole import: every object read, the last page chosen and drawn.
void BM_PdfImportLastPage(benchmark::State &state)
{
    const int pages = int(state.range(0));
    const QByteArray doc = Document(pages);
    SetPdfNextPageQuery(&TakeNextPage);
    std::unique_ptr<Shape> result;
    for (auto _ : state) {
        PdfRememberedPage() = pages - 1;
        AITranslator translator;
        result.reset(translator.Import(doc.constData(), doc.size()));
    }
    state.counters["digest"] = double(benchsupport::GeometryDigest(result.get()) % 1000000u);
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
    state.SetBytesProcessed(state.iterations() * doc.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_PdfImportPaths)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfImportClippedPaths)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfImportLastPage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfReadAllObjects)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
