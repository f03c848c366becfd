#pragma once

// Shared set-up of the benchmark programs.

#include "core/document/CutSetting.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchsupport {

// A plain vertex: no handles in use.
inline Vert V(float x, float y)
{
    Vert v;
    v.pos = Point2(x, y);
    v.out = v.in = Point2(1, 0);
    return v;
}

// A closed square of four lines on the layer, its corner at (x, y). The caller owns it.
inline PathShape *Square(float x, float y, float size, CutSetting *layer)
{
    auto *p = new PathShape;
    for (const Point2 &c : {Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)})
        p->verts.append(V(c.x, c.y));
    for (int i = 0; i < 4; ++i)
        p->prims.append({PRIM_LINE, i, (i + 1) % 4});
    p->cutSetting = layer;
    return p;
}

// Rows of perRow grayscale pixels of 0.1 mm, every pixel its own power, each row run
// backwards from the last, as the raster scanner leaves them.
inline void BuildRaster(PathShape &path, int rows, int perRow)
{
    path.verts.reserve(rows * (perRow + 1));
    path.prims.reserve(rows * perRow);
    for (int r = 0; r < rows; ++r) {
        const bool back = r & 1;
        for (int i = 0; i <= perRow; ++i) {
            Vert v;
            const int col = back ? perRow - i : i;
            v.pos = {float(col) * 0.1f, float(r) * 0.1f};
            const float power = float((col * 7 + r * 3) % 11) / 10.0f;
            v.out = v.in = {power, 0.0f};
            v.flag = i == 0 ? 1 : 0;
            path.verts.append(v);
            if (i > 0) {
                const int at = path.verts.size() - 1;
                path.prims.append({PRIM_LINE, at - 1, at});
            }
        }
    }
}

// The grayscale image layer of the raster job benchmarks: 200 mm/s, 60% power.
inline void SetRasterLayer(CutSetting &layer)
{
    layer.name = QStringLiteral("C01");
    layer.Primary().type = CutType_Image;
    layer.ditherMode = Dither_Grayscale;
    layer.Primary().speed = 200.0f;
    layer.Primary().maxPower = 60.0f;
}

// A photo-like grey image: a diagonal gradient with ripples.
inline QImage Photo(int side)
{
    QImage img(side, side, QImage::Format_Grayscale8);
    for (int y = 0; y < side; ++y) {
        uchar *row = img.scanLine(y);
        for (int x = 0; x < side; ++x) {
            const double v = 127.5 * (double(x + y) / double(2 * side))
                             + 60.0 * std::sin(x * 0.05) * std::cos(y * 0.03) + 64.0;
            row[x] = uchar(std::min(255.0, std::max(0.0, v)));
        }
    }
    return img;
}

// Photo sides of about 160 000, 1.6 million and 16 million pixels.
inline void Sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(400)->Arg(1265)->Arg(4000)->Unit(benchmark::kMillisecond);
}

// Resident memory of the process in bytes, from /proc/self/statm; 0 where it can't be read.
inline double ResidentBytes()
{
    long pages = 0, resident = 0;
    FILE *f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? double(resident) * 4096.0 : 0.0;
}

// Heap bytes in use (small blocks and mapped ones).
inline double HeapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks) + double(m.hblkhd);
}

// Runs work (writing a file, say) in a child process, so that the memory it took is not
// counted against what is measured after it.
template <class Work>
inline void InChildProcess(Work work)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    else
        work();
}

// A closed ring of count line prims about (cx, cy), vertices in local coordinates.
inline void BuildRing(PathShape &path, float cx, float cy, float radius, int count)
{
    path.verts.reserve(count);
    path.prims.reserve(count);
    for (int i = 0; i < count; ++i) {
        const double a = 6.283185307179586 * i / count;
        path.verts.append(V(cx + radius * float(std::cos(a)), cy + radius * float(std::sin(a))));
        path.prims.append({PRIM_LINE, i, (i + 1) % count});
    }
}

// Runs the benchmarks under a GUI application (offscreen unless a platform is set), for shapes
// that hold pixmaps. Called from main, so the application goes before Qt's own globals do.
// Widget benchmarks pass QApplication.
template <class Application = QGuiApplication>
inline int RunWithGuiApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A hash of the geometry of a shape tree: every path's vertices (handles too) and prims in tree
// order. Reported as a counter (its last six decimal digits), it shows that a change left a result exactly as it was.
inline quint32 GeometryDigest(const Shape *shape)
{
    quint32 h = 2166136261u;
    auto mix = [&](quint32 v) {
        for (int k = 0; k < 4; ++k) {
            h ^= (v >> (8 * k)) & 0xffu;
            h *= 16777619u;
        }
    };
    auto bits = [](float f) {
        quint32 u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    auto walk = [&](const Shape *s, auto &self) -> void {
        if (!s)
            return;
        if (s->IsGroup()) {
            for (const Shape *c = static_cast<const GroupShape *>(s)->FirstChild(); c;
                 c = GroupShape::NextSibling(c))
                self(c, self);
            return;
        }
        if (s->Type() != Shape::Type_Path)
            return;
        const auto *p = static_cast<const PathShape *>(s);
        mix(quint32(p->verts.size()));
        for (int i = 0; i < p->verts.size(); ++i) {
            const Vert &v = p->verts[i];
            for (const float f : {v.pos.x, v.pos.y, v.in.x, v.in.y, v.out.x, v.out.y})
                mix(bits(f));
        }
        for (int i = 0; i < p->prims.size(); ++i) {
            mix(quint32(p->prims[i].kind));
            mix(quint32(p->prims[i].start));
            mix(quint32(p->prims[i].end));
        }
    };
    walk(shape, walk);
    return h;
}

} // namespace benchsupport
