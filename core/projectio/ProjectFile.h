#pragma once

#include "core/document/Project.h"

#include <QDeadlineTimer>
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
    // Called once the file is known to be a readable project, just before its layer
    // settings and variable text are applied (the opener resets the layer tables and the
    // variable-text settings here).
    std::function<void()> beforeRead;
    // Told how far the read has come, in bytes of the file (done of total), while the shapes
    // are read; the current project is the one open before.
    std::function<void(qint64 done, qint64 total)> progress;
};

// Reads the file into a new project in one pass that checks it as it goes: a file that is
// empty, not a project, cut short, damaged or from a newer version is refused with *error
// and nothing else changes (beforeRead is not called, the layer tables and the variable
// text keep their values, the current project stays). Load warnings are in the project's
// loadWarnings.
std::unique_ptr<Project> OpenProjectFile(const QString &path, QString *error,
                                         const ProjectOpenOptions &options = {});

// Reads the project file at path now (on the GUI thread, like any open), for the next
// OpenProjectFile of the same path to take while the file is unchanged (its size and time):
// a file named at start is read while the splash stays up. That open then only calls
// beforeRead and applies what the file says of the layer tables and the variable text.
// prepare is run on the project read while there is time. Nothing is read for a file too
// large to be read whole, nothing kept when the read would fail or ask (a newer version)
// or its shapes are not read by the deadline (past it, a read goes on only while it looks to
// end within twice the time it had): the open then reads the file itself.
// One read is held at a time; any other open drops it.
void ReadProjectAhead(const QString &path, const std::function<void(Project &)> &prepare = {},
                      const QDeadlineTimer &deadline = QDeadlineTimer(QDeadlineTimer::Forever));
// Starts reading the bytes of the project file at path (kxpt, kxpt2, small enough to be read
// whole) on a thread of its own, lifting its path lists and splitting out its runs as a read
// does first: the next ReadProjectAhead of the unchanged file takes them (a file named at
// start is read so while the window is built). Any other read lets them go.
void ReadProjectBytesAhead(const QString &path);
// The number of shapes of the read held for path, or 0.
int ShapesReadAhead(const QString &path);
// True when a read is held for path (unchanged) whose open has nothing to say: no load
// warnings and no notes to show.
bool ReadAheadOpensQuietly(const QString &path);

// Builds the thumbnail (when a renderer is given), then writes the project to a temporary
// file beside path and puts it in place only when everything was written; a failed save
// leaves the previous file as it was.
bool SaveProjectFile(Project &project, const QString &path, QString *error,
                     const Project::ThumbnailRenderer &thumbnail = {});
