/*
 * Builds DXF documents, MTEXT strings and a spline in memory and times how the DXF translator and
 * its helpers process them. The documents are strung together from code and value pairs, then
 * imported by a translator made anew in each pass. The block, text and spline benchmarks come in
 * twos that run the same input with one switch on or off, so the difference in time belongs to
 * that switch. The plain import is likewise paired with one that reads the same bytes from a file.
 * Input is prepared before the timing loop in each case.
 */
#include "core/shapes/Shape.h"
#include "translators/dxf/DXFTranslator.h"
#include "translators/dxf/DxfNurbs.h"
#include "translators/dxf/DxfTextCodes.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Writes one DXF group: the code right-aligned in three columns on its own line, then the value on
// the next. Code 0 gets two leading spaces, while code 100 fills the field.
QByteArray Pair(int code, const QByteArray &value)
{
    return QByteArray::number(code).rightJustified(3, ' ') + '\n' + value + '\n';
}

// Up to ten significant digits with no trailing zeros, so a whole number such as 3 prints as "3".
// That lets the same helper write coordinates and the integer colour numbers of the layer table.
QByteArray N(double v)
{
    return QByteArray::number(v, 'g', 10);
}

// A drawing of n entities as CAD programs write them: layers in three colours, lines,
// circles, arcs and bulged polylines in turn.
QByteArray Drawing(int n)
{
    QByteArray doc = Pair(0, "SECTION") + Pair(2, "HEADER") + Pair(9, "$ACADVER")
                     + Pair(1, "AC1009") + Pair(9, "$INSUNITS") + Pair(70, "4")
                     + Pair(0, "ENDSEC") + Pair(0, "SECTION") + Pair(2, "TABLES");
    // Entities refer to their layer by name, so the layer table and the group 8 pairs below must
    // both draw on this array.
    const char *layers[] = {"CUT", "MARK", "SCORE"};
    doc += Pair(0, "TABLE") + Pair(2, "LAYER") + Pair(70, "3");
    for (int i = 0; i < 3; ++i)
        doc += Pair(0, "LAYER") + Pair(2, layers[i]) + Pair(70, "0") + Pair(62, N(i + 1));
    doc += Pair(0, "ENDTAB") + Pair(0, "ENDSEC") + Pair(0, "SECTION") + Pair(2, "ENTITIES");
    for (int i = 0; i < n; ++i) {
        // x advances by 7 and wraps at 480; y rises by 3 after every 70 entities, because i / 70
        // is an integer division. Entity 100 sits at x = 700 % 480 = 220 and y = 3.
        const double x = (i * 7) % 480, y = (i / 70 * 3) % 480;
        // Layers cycle by 3 and entity kinds by 4. As these share no factor, every kind meets
        // every layer within 12 entities.
        const QByteArray layer = Pair(8, layers[i % 3]);
        switch (i % 4) {
        case 0:
            doc += Pair(0, "LINE") + layer + Pair(10, N(x)) + Pair(20, N(y)) + Pair(11, N(x + 3))
                   + Pair(21, N(y + 2));
            break;
        case 1:
            doc += Pair(0, "CIRCLE") + layer + Pair(10, N(x)) + Pair(20, N(y)) + Pair(40, "1.5");
            break;
        case 2:
            doc += Pair(0, "ARC") + layer + Pair(10, N(x)) + Pair(20, N(y)) + Pair(40, "2")
                   + Pair(50, "15") + Pair(51, "200");
            break;
        default:
            // A closed outline of four vertices. The bulge in group 42 belongs to the vertex
            // written just before it, so order matters here: it curves the side from (x + 3, y) to
            // (x + 3, y + 2). A bulge is the tangent of a quarter of the arc's angle, so 0.5 means
            // about 106 degrees.
            doc += Pair(0, "LWPOLYLINE") + Pair(100, "AcDbEntity") + layer
                   + Pair(100, "AcDbPolyline") + Pair(90, "4") + Pair(70, "1") + Pair(10, N(x))
                   + Pair(20, N(y)) + Pair(10, N(x + 3)) + Pair(20, N(y)) + Pair(42, "0.5")
                   + Pair(10, N(x + 3)) + Pair(20, N(y + 2)) + Pair(10, N(x)) + Pair(20, N(y + 2));
            break;
        }
    }
    return doc + Pair(0, "ENDSEC") + Pair(0, "EOF");
}

void BM_DxfImport(benchmark::State &state)
{
    const QByteArray doc = Drawing(int(state.range(0)));
    // The same file for timing another reader: KX_DXF_BENCH_DIR=/tmp writes it there.
    const QByteArray dir = qgetenv("KX_DXF_BENCH_DIR");
    if (!dir.isEmpty()) {
        QFile out(QString::fromLocal8Bit(dir) + QStringLiteral("/bench_%1.dxf").arg(state.range(0)));
        // If the file can't be opened, the copy is left out and the benchmark still runs.
        if (out.open(QIODevice::WriteOnly))
            out.write(doc);
    }
    for (auto _ : state) {
        DXFTranslator translator;
        // The result is freed at the end of each pass, inside the timing.
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same drawing read from a file as the reader goes, against the bytes in memory above.
void BM_DxfImportFromFile(benchmark::State &state)
{
    const QByteArray doc = Drawing(int(state.range(0)));
    QTemporaryFile file;
    // A short write counts as a failure too, and the flush moves buffered bytes out to the file
    // before reading starts. SkipWithError doesn't leave the function, hence the return.
    if (!file.open() || file.write(doc) != doc.size() || !file.flush()) {
        state.SkipWithError("the drawing could not be written");
        return;
    }
    for (auto _ : state) {
        // Writing left the position at the end of the data, and so does reading through it, so
        // each pass must rewind first.
        file.seek(0);
        DXFTranslator translator;
        std::unique_ptr<Shape> result(translator.ImportFrom(file));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// n blocks, each inserting the one after it twice: resolution is one ordered pass with the
// index and a rescan of every key per step without it.
QByteArray Blocks(int n)
{
    QByteArray doc = Pair(0, "SECTION") + Pair(2, "BLOCKS");
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "B" + QByteArray::number(i);
        doc += Pair(0, "BLOCK") + Pair(2, name) + Pair(10, "0") + Pair(20, "0") + Pair(0, "LINE")
               + Pair(10, "0") + Pair(20, "0") + Pair(11, "1") + Pair(21, "1");
        // The last block has no successor and holds just its line. Fully expanded, the chain
        // doubles at each level: for n = 3, B0 would come to 1 + 2 * (1 + 2) = 7 lines, and in
        // general 2^n - 1, which is why BlockResolution sets a copy limit that grows only with n.
        if (i + 1 < n)
            for (int k = 0; k < 2; ++k)
                doc += Pair(0, "INSERT") + Pair(2, "B" + QByteArray::number(i + 1))
                       + Pair(10, N(k)) + Pair(20, "0");
        doc += Pair(0, "ENDBLK");
    }
    // The entities section has a single line and inserts none of the blocks.
    return doc + Pair(0, "ENDSEC") + Pair(0, "SECTION") + Pair(2, "ENTITIES") + Pair(0, "LINE")
           + Pair(10, "0") + Pair(20, "0") + Pair(11, "1") + Pair(21, "1") + Pair(0, "ENDSEC");
}

void BlockResolution(benchmark::State &state, bool indexed)
{
    const QByteArray doc = Blocks(int(state.range(0)));
    for (auto _ : state) {
        DXFTranslator translator;
        translator.blockIndex = indexed;
        translator.insertCopyLimit = 4 * state.range(0); // the copies themselves stay small
        std::unique_ptr<Shape> result(translator.Import(doc.constData(), doc.size()));
        benchmark::DoNotOptimize(result.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_DxfBlocksIndexed(benchmark::State &state)
{
    BlockResolution(state, true);
}

void BM_DxfBlocksLiteral(benchmark::State &state)
{
    BlockResolution(state, false);
}

// Repeats a 45-character fragment of format codes and words until at least n characters are there,
// so the text can run over by up to 44: n = 1000 gives 23 fragments, 1035 characters.
QString MText(int n)
{
    QString text;
    while (text.size() < n)
        text += QStringLiteral("\\W0.9;\\H2.5;word \\C1;more\\Ppara \\A1;\\Q15;x\\\\ ");
    return text;
}

void MTextClean(benchmark::State &state, bool streaming)
{
    const QString text = MText(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(DxfCleanMText(text, streaming));
    // A QString character takes two bytes.
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

void BM_DxfMTextStreaming(benchmark::State &state)
{
    MTextClean(state, true);
}

void BM_DxfMTextLiteral(benchmark::State &state)
{
    MTextClean(state, false);
}

// A spline of degree 7 flattened: the memoised basis against the plain recursion.
void SplineFlatten(benchmark::State &state, bool memoised)
{
    const int n = int(state.range(0));
    DxfNurbs base;
    base.degree = 7;
    for (int i = 0; i < n; ++i)
        base.points.emplace_back(i * 2.0, (i % 2) * 5.0);
    // A clamped knot vector of n + degree + 1 values: degree + 1 zeros, steps of 1, then degree +
    // 1 copies of n - degree. For n = 10 that is eight 0s, then 1 and 2, then eight 3s, 18 in all.
    // n must be greater than degree, or the end value is no longer above the zeros.
    for (int i = 0; i < n + base.degree + 1; ++i)
        base.knots.push_back(i <= base.degree ? 0 : i >= n ? n - base.degree : i - base.degree);
    base.Prepare(false);
    for (auto _ : state) {
        // Flatten leaves its result in the object, so each pass works on a fresh copy of the
        // prepared spline. The copy is timed in both variants alike.
        DxfNurbs nurbs = base;
        nurbs.memoised = memoised;
        nurbs.Flatten(0.01, false);
        benchmark::DoNotOptimize(nurbs.flat.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_DxfSplineMemoised(benchmark::State &state)
{
    SplineFlatten(state, true);
}

void BM_DxfSplineRecursive(benchmark::State &state)
{
    SplineFlatten(state, false);
}

} // namespace

BENCHMARK(BM_DxfImport)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfImportFromFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// Paired benchmarks are registered with equal sizes, so their rows can be compared directly.
BENCHMARK(BM_DxfBlocksIndexed)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfBlocksLiteral)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfMTextStreaming)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DxfMTextLiteral)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DxfSplineMemoised)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfSplineRecursive)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
