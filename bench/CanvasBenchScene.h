#pragma once

// Large designs on a real canvas for the canvas benchmarks: n closed wavy rings of 100
// vertices spread over a 1200 x 800 mm work area, one design per size for the whole run.
#include "BenchSupport.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "ui/canvas/EditWindow.h"

#include <QImage>

#include <cmath>
#include <map>
#include <memory>
#include <random>

namespace canvasbench {

constexpr float AreaW = 1200.0f;
constexpr float AreaH = 800.0f;

// The rings of the design of n, one after another: each closed, wavy, of 100 vertices, at
// a random place and size on the work area.
struct RingMaker
{
    explicit RingMaker(int n) : rng{unsigned(n)} {}
    void Next(PathShape &p)
    {
        QVector<Vert> verts;
        QVector<Prim> prims;
        const float cx = x(rng), cy = y(rng), radius = r(rng);
        for (int k = 0; k < 100; ++k) {
            const float a = float(2 * M_PI) * k / 100;
            const float rr = radius * (1.0f + 0.15f * std::sin(7 * a));
            verts.append(benchsupport::V(cx + rr * std::cos(a), cy + rr * std::sin(a)));
            prims.append(Prim{PRIM_LINE, k, (k + 1) % 100});
        }
        p.verts = verts;
        p.prims = prims;
    }
    std::mt19937 rng;
    std::uniform_real_distribution<float> x{5, AreaW - 5}, y{5, AreaH - 5}, r{0.5f, 3.0f};
};

// A design of n closed wavy rings of 100 vertices, spread over the work area.
struct Design
{
    explicit Design(int n)
    {
        layer.color = QColor(255, 0, 0);
        layer.owned = false;
        cut.SetLayer(&layer);
        RingMaker rings(n);
        for (int i = 0; i < n; ++i) {
            auto *p = new PathShape;
            rings.Next(*p);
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

inline Prefs &BenchPrefs()
{
    static Prefs prefs;
    prefs.SetGridShade(224);
    Prefs::SetSingleton(&prefs);
    return prefs;
}

inline Scene &SceneOf(int n)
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

} // namespace canvasbench
