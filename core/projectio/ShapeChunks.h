#pragma once

#include <QByteArray>
#include <QStringRef>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class PathTextBodies;
class Project;
class Shape;

// A random token of this read for stand-in elements, found nowhere in the text's bytes.
QByteArray StandInToken(const char *text, size_t size);

// Runs of plain top-level path elements of a project file, read on a few threads while the
// opener's reader goes through the rest: the text that reader sees holds a stand-in element
// in place of each run ("_", a random token of this read, "." and the run's number), followed
// by the run's line breaks so that line numbers stay as they were. A plain path element names
// no shared list, link or array, so its read touches nothing but its own shape.
class ShapeChunks
{
public:
    ShapeChunks() = default;
    ShapeChunks(const ShapeChunks &) = delete;
    ShapeChunks &operator=(const ShapeChunks &) = delete;
    // Stops the threads; shapes not taken are deleted.
    ~ShapeChunks();

    // The text for the opener's reader: text (a project file in the format of "kxpt2", its
    // path lists lifted) with its runs replaced by stand-ins; null when it has too few plain
    // path elements for the sharing out to pay, or a form this reading does not follow.
    QByteArray Split(const QByteArray &text);
    // Starts reading the runs on a few threads, their path lists taken from bodies; each
    // run that no thread has begun when it is taken is read then.
    void Start(PathTextBodies *bodies);
    // The run behind a stand-in element's name, or -1.
    int RunOf(const QStringRef &name) const;
    // The shapes of a run, in order, each with the layer number its element named, once the
    // run is read; the caller owns them. False, nothing given, when the run did not read as
    // the opener's reader would have read it (a warning, an error): the file is then read
    // again without runs. Throws std::bad_alloc when its thread ran out of memory.
    bool Take(int run, std::vector<std::pair<Shape *, int>> &shapes);
    // Every run was taken, and each as it was read.
    bool AllTaken() const;
    int Count() const { return int(runs.size()); }

private:
    enum RunState { Waiting, Reading, Read, Failed, OutOfMemory };
    struct Run
    {
        int begin = 0; // byte range in the text
        int end = 0;
        int count = 0; // path elements
        std::vector<std::pair<Shape *, int>> shapes;
        bool taken = false;
    };
    int ReadRun(size_t run, Project &scratch);
    void Work(Project *scratch);
    void Stop();

    QByteArray text;
    QByteArray token;
    std::vector<Run> runs;
    PathTextBodies *bodies = nullptr;
    std::unique_ptr<std::atomic<int>[]> states;
    std::atomic<size_t> nextRun{0}; // the threads take runs from the first on
    std::atomic<size_t> lastRun{0};  // the opener, while it waits, from the last back
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable runDone;
    std::vector<std::thread> workers;
    // One project per thread (the opener's last) that the shapes are read against; made and
    // deleted on the opener's thread, never holding a shape.
    std::vector<std::unique_ptr<Project>> scratch;
    bool failed = false;
};
