// The trace preview on large traces: counting the points of a new list, and drawing the
// whole list slice by slice (each slice at most about 100 ms).
#include "BenchSupport.h"

#include "core/shapes/PathShape.h"
#include "ui/design/TracePreviewWidget.h"

#include <QApplication>
#include <QImage>

#include <memory>
#include <vector>

namespace {

// n closed squares of four cubic prims each, on a grid.
struct Scene
{
    explicit Scene(int n)
    {
        const int perRow = 100;
        for (int i = 0; i < n; ++i) {
            auto path = std::make_unique<PathShape>();
            // Squares of side 8 on a pitch of 10, 100 to a row: i = 250 lands at x = 500, y = 20.
            const float x = float(i % perRow) * 10.0f, y = float(i / perRow) * 10.0f;
            const Point2 c[4] = {{x, y}, {x + 8, y}, {x + 8, y + 8}, {x, y + 8}};
            for (int k = 0; k < 4; ++k) {
                Vert v = benchsupport::V(c[k].x, c[k].y);
                v.out = Point2(c[k].x + 1, c[k].y + 1);
                v.in = Point2(c[k].x - 1, c[k].y - 1);
                path->verts.append(v);
            }
            // The modulo closes the outline: prim 3 runs from vertex 3 back to vertex 0.
            for (int k = 0; k < 4; ++k)
                path->prims.append({PRIM_CUBIC, k, (k + 1) % 4});
            // The raw pointer is taken before the move empties path; the shape itself keeps its
            // address.
            list.push_back(path.get());
            paths.push_back(std::move(path));
        }
        widget.resize(800, 600);
        widget.SetShapes(&list, true);
    }
    // paths owns the shapes, list only points at them. Members are destroyed in reverse order, so
    // the widget goes before the list and the shapes it was given.
    std::vector<std::unique_ptr<PathShape>> paths;
    QVector<Shape *> list;
    PreviewWidget widget;
    QImage target{800, 600, QImage::Format_ARGB32_Premultiplied};
};

void BM_TracePreviewSetShapes(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        scene.widget.SetShapes(&scene.list, false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One iteration is a complete drawing: render is repeated until PointsDrawn reaches TotalPoints,
// so the loop ends only if the renders keep advancing that count.
void BM_TracePreviewFullDrawing(benchmark::State &state)
{
    Scene scene(int(state.range(0)));
    for (auto _ : state) {
        scene.widget.RestartDrawing();
        do
            scene.widget.render(&scene.target);
        while (scene.widget.PointsDrawn() < scene.widget.TotalPoints());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_TracePreviewSetShapes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TracePreviewFullDrawing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application starts, so that Qt's messages during start-up are dropped too.
    qInstallMessageHandler(Quiet);
    return benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
}
