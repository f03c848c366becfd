#pragma once

// Project files of many paths, written for the benchmarks that open them.

#include "bench/BenchSupport.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/projectio/ProjectFile.h"
#include "core/shapes/PathShape.h"

#include <functional>
#include <memory>

namespace benchsupport {

// Saves count paths, each made by make(i) and put on one of 30 layers in turn, as the project
// file path; the current project is as it was after.
inline void SaveProjectOfPaths(const QString &path, int count, const std::function<void(PathShape &, int)> &make)
{
    auto p = std::make_unique<Project>();
    Project *previous = CurrentProject();
    CurrentProject() = p.get();
    for (int i = 0; i < count; ++i) {
        auto *s = new PathShape;
        make(*s, i);
        s->cutSetting = CutSettingForLayer(i % 30, false);
        p->AddShape(s, true);
    }
    QString error;
    SaveProjectFile(*p, path, &error);
    CurrentProject() = previous;
}

// count closed rings of 100 distinct vertices each, in rows of 300.
inline void SaveRingProject(const QString &path, int count)
{
    SaveProjectOfPaths(path, count, [](PathShape &s, int i) {
        BuildRing(s, float(i % 300) * 3.0f, float(i / 300) * 3.0f, 1.2f, 100);
    });
}

} // namespace benchsupport
