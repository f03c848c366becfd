/*
 * Measures the XML form of shapes in memory, without files: generated paths are written to a byte
 * array and read back into a new project, in two format versions. Saving and loading share the
 * same helpers, and the layer tables are made current before a project is built. Two narrower
 * benchmarks time just the text form of vertex lists, and one runs the bare XML reader, so that a
 * change in load time can be traced to its part.
 */
#include <benchmark/benchmark.h>

#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/projectio/PathDataText.h"
#include "core/shapes/PathShape.h"

#include <QBuffer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace {

constexpr int kVertsPerPath = 100;

// A project of `count` distinct closed paths of 100 vertices, every fourth prim a cubic.
std::unique_ptr<Project> MakeProject(int count)
{
    auto p = std::make_unique<Project>();
    p->SetPoolSharing(true);
    for (int s = 0; s < count; ++s) {
        auto *path = new PathShape;
        path->cutSetting = CutSettingForLayer(s % 30, false);
        QVector<Vert> verts(kVertsPerPath);
        QVector<Prim> prims(kVertsPerPath);
        // Centres lie 4 apart, 250 to a row, with circles of radius 1.5 around them: s = 251 is
        // centred at (4, 4). No two paths have equal vertex lists, so there is nothing to share
        // among those, whereas the prim list is the same in every path.
        const float cx = float(s % 250) * 4.0f, cy = float(s / 250) * 4.0f;
        for (int i = 0; i < kVertsPerPath; ++i) {
            const float a = 6.2831855f * float(i) / kVertsPerPath;
            Vert &v = verts[i];
            v.pos = Point2(cx + 1.5f * std::cos(a), cy + 1.5f * std::sin(a));
            v.out = v.in = Point2(1, 0);
            prims[i] = Prim{i % 4 == 0 ? PRIM_CUBIC : PRIM_LINE, i, (i + 1) % kVertsPerPath};
        }
        path->verts = verts;
        path->prims = prims;
        p->AddShape(path, true);
    }
    // As after loading or editing: the lists are in the pools before the first save.
    p->UpdatePathShapeRefs();
    return p;
}

QByteArray Save(Project &p, int version)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("Root"));
    p.PrepareSharedLists();
    p.WriteShapesXml(p.shapes.head, version, w);
    w.writeEndElement();
    w.writeEndDocument();
    return buffer.data();
}

int Load(const QByteArray &xml, int version, bool sharing)
{
    Project p;
    p.SetPoolSharing(sharing);
    // Set before reading, and must be the version that Save wrote with.
    p.FormatVersion = version;
    QXmlStreamReader r(xml);
    // Steps into Root; the inner loop then visits its children and ends at its end tag. This
    // relies on ReadShapeXml reading its element to the end, as the next call would otherwise stop
    // inside it. A null shape is neither added nor counted.
    if (r.readNextStartElement()) {
        while (r.readNextStartElement()) {
            if (Shape *s = p.ReadShapeXml(r, nullptr))
                p.AddShape(s, true);
        }
    }
    return p.shapes.count;
}

struct Tables
{
    Tables()
    {
        tables.Build();
        LayerTables::SetCurrent(&tables);
    }
    ~Tables() { LayerTables::SetCurrent(nullptr); }
    LayerTables tables;
};

void BM_SaveShapes(benchmark::State &state)
{
    Tables tables;
    const int count = int(state.range(0));
    const int version = int(state.range(1));
    auto p = MakeProject(count);
    qint64 bytes = 0;
    for (auto _ : state)
        bytes = Save(*p, version).size();
    state.SetItemsProcessed(state.iterations() * qint64(count) * kVertsPerPath);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_LoadShapes(benchmark::State &state)
{
    Tables tables;
    const int count = int(state.range(0));
    const int version = int(state.range(1));
    QByteArray xml;
    {
        // The source project is freed at the end of this block, so just its text stays in memory
        // during the timed loads.
        auto p = MakeProject(count);
        xml = Save(*p, version);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Load(xml, version, state.range(2) != 0));
    state.SetItemsProcessed(state.iterations() * qint64(count) * kVertsPerPath);
    state.SetBytesProcessed(state.iterations() * xml.size());
}

// Three sizes ten times apart; the largest is 50 000 paths with 5 million vertices.
BENCHMARK(BM_SaveShapes)
    ->Args({500, 1})->Args({5000, 1})->Args({50000, 1})
    ->Args({50, 0})->Args({500, 0})->Args({5000, 0})
    ->Unit(benchmark::kMillisecond);
// Cost per number of the 8-digit form that every coordinate takes.
void BM_FormatCoordinates(benchmark::State &state)
{
    QVector<Vert> verts(int(state.range(0)));
    for (int i = 0; i < verts.size(); ++i) {
        // x keeps growing while y repeats every 997 vertices, falling from 250 to about 218.43, so
        // the numbers vary in length and digits.
        verts[i].pos = Point2(float(i) * 0.37f + 0.123f, 250.0f - float(i % 997) * 0.0317f);
        verts[i].out = verts[i].in = Point2(1, 0);
    }
    QByteArray text;
    for (auto _ : state) {
        // clear() gives up the memory as well, so each iteration also pays for allocating the
        // text.
        text.clear();
        AppendVertListText(text, verts);
        benchmark::DoNotOptimize(text.data());
    }
    // Four numbers are counted per vertex, so 10000 vertices make 40000 items an iteration.
    state.SetItemsProcessed(state.iterations() * verts.size() * 4);
}
BENCHMARK(BM_FormatCoordinates)->Arg(10000)->Arg(100000)->Arg(1000000);

// Cost per number of reading the same texts back.
void BM_ParseCoordinates(benchmark::State &state)
{
    QVector<Vert> verts(int(state.range(0)));
    for (int i = 0; i < verts.size(); ++i) {
        verts[i].pos = Point2(float(i) * 0.37f + 0.123f, 250.0f - float(i % 997) * 0.0317f);
        verts[i].out = verts[i].in = Point2(1, 0);
    }
    QByteArray bytes;
    AppendVertListText(bytes, verts);
    // The parser takes a view of UTF-16 text, so the conversion is done once, outside the timing.
    const QString text = QString::fromLatin1(bytes);
    for (auto _ : state) {
        QVector<Vert> back;
        ParseVertList(QStringView(text), back);
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * verts.size() * 4);
}
BENCHMARK(BM_ParseCoordinates)->Arg(10000)->Arg(100000)->Arg(1000000);

// The floor under BM_LoadShapes: the XML reader alone, element texts taken, nothing built.
void BM_XmlTokensOnly(benchmark::State &state)
{
    Tables tables;
    QByteArray xml;
    {
        auto p = MakeProject(int(state.range(0)));
        xml = Save(*p, 1);
    }
    for (auto _ : state) {
        QXmlStreamReader r(xml);
        qint64 chars = 0;
        // atEnd() is also true after a parse error, so the loop ends on malformed text too.
        while (!r.atEnd()) {
            if (r.readNext() == QXmlStreamReader::Characters)
                chars += r.text().size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(state.iterations() * xml.size());
}
BENCHMARK(BM_XmlTokensOnly)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Args: shapes, format version, pool sharing (off: a temporary project, as for imports).
BENCHMARK(BM_LoadShapes)
    ->Args({500, 1, 1})->Args({5000, 1, 1})->Args({50000, 1, 1})
    ->Args({50000, 1, 0})
    ->Args({50, 0, 1})->Args({500, 0, 1})->Args({5000, 0, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace
