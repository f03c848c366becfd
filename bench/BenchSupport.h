#pragma once

// Shared set-up of the benchmark programs.

#include "core/shapes/PathShape.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace benchsupport {

// A plain vertex: no handles in use.
inline Vert V(float x, float y)
{
    Vert v;
    v.pos = Point2(x, y);
    v.out = v.in = Point2(1, 0);
    return v;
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

} // namespace benchsupport
