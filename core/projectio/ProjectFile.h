#pragma once

#include "core/document/Project.h"

#include <QString>

#include <functional>
#include <memory>

// Opening and saving project files as the user sees them.

// 0 "kxpt", 1 "kxpt2", 2 "kxptx" by the suffix (any case); anything else 0.
int ProjectFormatForPath(const QString &path);

struct ProjectOpenOptions
{
    // Asked when the file was written by a newer version; false refuses the file.
    std::function<bool(const QString &fileVersion)> acceptNewer;
    // Called once the file is known to be a readable project, just before it is read
    // (the opener resets the layer tables and the variable-text settings here).
    std::function<void()> beforeRead;
};

// Reads the file into a new project. The file is checked first, so that a file that is
// empty, not a project, cut short or from a newer version is refused with *error and
// nothing else changes. Load warnings are in the project's loadWarnings.
std::unique_ptr<Project> OpenProjectFile(const QString &path, QString *error,
                                         const ProjectOpenOptions &options = {});

// Builds the thumbnail (when a renderer is given), then writes the project to a temporary
// file beside path and puts it in place only when everything was written; a failed save
// leaves the previous file as it was.
bool SaveProjectFile(Project &project, const QString &path, QString *error,
                     const Project::ThumbnailRenderer &thumbnail = {});
