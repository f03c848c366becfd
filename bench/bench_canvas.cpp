// The design canvas with large designs: a full repaint, one pan step while zoomed in, and
// the snapping that runs on every pointer move, at 1 000, 10 000 and 100 000 paths of
// 100 vertices each.
#include "BenchSupport.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/UITool.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace {

constexpr float AreaW = 1200.0f;
constexpr float AreaH = 800.0f;

// A design of n closed wavy rings of 100 vertices, spread over the work area.
struct Design
{
    explicit Design(int n)
    {
        layer.color = QColor(255, 0, 0);
        layer.owned = false;
        cut.SetLayer(&layer);
        std::mt19937 rng{unsigned(n)};
        std::uniform_real_distribution<float> x(5, AreaW - 5), y(5, AreaH - 5), r(0.5f, 3.0f);
        for (int i = 0; i < n; ++i) {
            auto *p = new PathShape;
            QVector<Vert> verts;
            QVector<Prim> prims;
            const float cx = x(rng), cy = y(rng), radius = r(rng);
            for (int k = 0; k < 100; ++k) {
                const float a = float(2 * M_PI) * k / 100;
                const float rr = radius * (1.0f + 0.15f * std::sin(7 * a));
                verts.append(benchsupport::V(cx + rr * std::cos(a), cy + rr * std::sin(a)));
                prims.append(Prim{PRIM_LINE, k, (k + 1) % 100});
            }
            p->verts = verts;
            p->prims = prims;
            p->cutSetting = &cut;
            project.AddShape(p, false);
        }
    }
    LayerInfo layer;
    CutSetting cut;
    Project project;
};

// One design per size, kept for the whole run: building 100 000 paths takes a while.
struct Scene
{
    explicit Scene(int n) : design(n)
    {
        CurrentProject() = &design.project;
        ProgramWorkArea().SetSizeA(Point2(AreaW, AreaH));
        canvas.resize(1000, 700);
        canvas.UpdateViewTransform();
        image = QImage(canvas.size(), QImage::Format_ARGB32_Premultiplied);
    }
    Design design;
    EditWindow canvas;
    QImage image;
};

Prefs &BenchPrefs()
{
    static Prefs prefs;
    prefs.SetGridShade(224);
    Prefs::SetSingleton(&prefs);
    return prefs;
}

Scene &SceneOf(int n)
{
    // Never destroyed: the widgets must not outlive the application, which main ends first.
    static auto *scenes = new std::map<int, std::unique_ptr<Scene>>;
    BenchPrefs();
    auto &s = (*scenes)[n];
    if (!s)
        s = std::make_unique<Scene>(n);
    CurrentProject() = &s->design.project;
    return *s;
}

void Render(Scene &s)
{
    s.canvas.render(&s.image);
}

void BM_FullRepaint(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    s.canvas.ZoomToRect(Point2(0, 0), Point2(AreaW, AreaH));
    for (auto _ : state)
        Render(s);
    state.counters["points"] = s.canvas.pointsDrawn;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PanStepZoomedIn(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    s.canvas.ZoomToRect(Point2(500, 300), Point2(560, 340));
    Render(s);
    int step = 0;
    for (auto _ : state) {
        s.canvas.PanByPixels(QPointF((step++ & 1) ? -7 : 7, 3));
        Render(s);
    }
    state.counters["shapes"] = s.canvas.shapesDrawn;
}

void BM_PointerMoveSnap(benchmark::State &state)
{
    Scene &s = SceneOf(int(state.range(0)));
    s.canvas.ZoomToRect(Point2(500, 300), Point2(560, 340));
    s.canvas.UpdateViewTransform();
    DocumentShapeIndex(); // built by the paint before the pointer moves
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(0, AreaW), y(0, AreaH);
    for (auto _ : state) {
        Point2 p(x(rng), y(rng));
        SnapResult r;
        UITool::SnapPoint(p, true, true, nullptr, -1, -1, &r, 0, false);
        benchmark::DoNotOptimize(p);
    }
}

BENCHMARK(BM_FullRepaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanStepZoomedIn)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointerMoveSnap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const int result = benchsupport::RunWithGuiApplication<QApplication>(argc, argv);
    CurrentProject() = nullptr;
    return result;
}
