#pragma once

// The main window with a large design in its project for the window benchmarks: n closed
// wavy rings of 100 vertices over a 1200 x 800 mm work area, on four layers.
#include "bench/BenchSupport.h"
#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowHost.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cmath>
#include <random>

namespace windowbench {

constexpr float AreaW = 1200.0f;
constexpr float AreaH = 800.0f;

inline MainWindow &Window()
{
    // Never destroyed: the widgets must not outlive the application, which main ends first.
    static Prefs *prefs = [] {
        auto *p = new Prefs;
        Prefs::SetSingleton(p);
        return p;
    }();
    static MainWindow *window = [] {
        auto *w = new MainWindow;
        w->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        w->resize(1200, 800);
        w->show();
        return w;
    }();
    (void)prefs;
    return *window;
}

// A key pressed and let go on a widget, as the user types it.
inline void SendKey(QWidget &widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

inline void EmptyProject()
{
    Project *project = CurrentProject();
    while (Shape *s = project->FirstShape()) {
        project->RemoveShape(s, true);
        delete s;
    }
}

// Puts a design of n closed wavy rings of 100 vertices into the window's project.
inline void FillDesign(int n)
{
    EmptyProject();
    Project *project = CurrentProject();
    std::mt19937 rng{unsigned(n)};
    std::uniform_real_distribution<float> x(5, AreaW - 5), y(5, AreaH - 5), r(0.5f, 3.0f);
    for (int i = 0; i < n; ++i) {
        auto *p = new PathShape;
        p->verts.reserve(100);
        p->prims.reserve(100);
        const float cx = x(rng), cy = y(rng), radius = r(rng);
        for (int k = 0; k < 100; ++k) {
            const float a = float(2 * M_PI) * k / 100;
            const float rr = radius * (1.0f + 0.15f * std::sin(7 * a));
            p->verts.append(benchsupport::V(cx + rr * std::cos(a), cy + rr * std::sin(a)));
            p->prims.append(Prim{PRIM_LINE, k, (k + 1) % 100});
        }
        p->cutSetting = CutSettingForLayer(i % 4, false);
        project->AddShape(p, true);
    }
    // Pooled as an imported or opened design is.
    project->UpdatePathShapeRefs();
}

} // namespace windowbench
