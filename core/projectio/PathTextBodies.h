#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"

#include <QByteArray>
#include <QChar>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// The texts of the path list elements of a project file, lifted out before the XML reader
// sees the file: the reader then steps over a short stand-in and the lists are parsed from
// the file's bytes. A stand-in is "#", a random token of this read, "." and the body's
// number, followed by the body's line breaks so that line numbers stay as they were; the
// token keeps text typed into a file from passing for a stand-in.
class PathTextBodies
{
public:
    PathTextBodies() = default;
    PathTextBodies(const PathTextBodies &) = delete;
    PathTextBodies &operator=(const PathTextBodies &) = delete;
    ~PathTextBodies() { Clear(); }
    // Stops the threads parsing ahead and forgets the file.
    void Clear();
    // The file with every plain "<VertList>" and "<PrimList>" body replaced by its stand-in;
    // null (nothing lifted) when the file has no such body, or a CDATA section, whose text
    // the lifting could misread.
    QByteArray Lift(const QByteArray &file);
    // Starts parsing the vertex lists among the bodies on a few threads, in file order, while
    // the reader goes on; when there are few, each is parsed as it is taken.
    void ParseVertListsAhead();
    // The body behind a stand-in text, once each; false when text is no stand-in of this
    // file or its body was taken already. index (when given) receives the body's number.
    // Threads may take different bodies at once.
    bool Take(const QChar *text, int size, QByteArray &body, int *index = nullptr);
    // For a vertex list parsed ahead: its vertices (as ParseVertList gives them, with their
    // digest worked out) and whether its text was good, once its batch is parsed (here, when
    // no thread has begun it). False when the body is not parsed ahead. Throws
    // std::bad_alloc when its thread ran out of memory.
    bool TakeParsedVerts(int index, VertexArray &verts, bool &good);
    int Count() const { return int(spans.size()); }
    // The list of the generated prim form ("LineClosed" when closed, else "LineOpen") over m
    // vertices, made once per read (digest included): the paths of one read share its
    // storage, whichever thread reads them.
    const PrimitiveArray &GeneratedPrims(bool closed, int m);

private:
    std::map<std::pair<bool, int>, PrimitiveArray> generated;
    std::mutex generatedMutex;
    QByteArray source;
    QByteArray token;
    std::vector<std::pair<int, int>> spans; // offset, length in source
    std::vector<char> taken; // by body, one byte each so that threads take apart
    std::vector<bool> vertBodies; // the body is a "VertList"
    std::vector<VertexArray> parsed; // by body, when parsed ahead
    std::vector<char> parsedState; // by body: 0 not parsed, 1 good, 2 bad text

    // Parsing ahead: the vertex lists in batches, each batch claimed by one thread.
    enum BatchState { Waiting, Parsing, Parsed, OutOfMemory };
    void ParseBatch(size_t batch);
    void Work();
    std::vector<int> lists;     // body number of each vertex list
    std::vector<int> listOfBody; // by body: position in lists, or -1
    std::unique_ptr<std::atomic<int>[]> batches;
    size_t batchCount = 0;
    std::atomic<size_t> nextBatch{0};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable batchDone;
    std::vector<std::thread> workers;
};
