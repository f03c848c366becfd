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
    for (auto _ : state) {
        PdfRememberedPage() = pages - 1;
        AITranslator translator;
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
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

} // namespace

BENCHMARK(BM_PdfImportLastPage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfReadAllObjects)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
