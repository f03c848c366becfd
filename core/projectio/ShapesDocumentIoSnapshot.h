#pragma once

#include "core/geometry/PathRecords.h"
#include "core/geometry/XForm.h"
#include "core/shapes/PathBounds.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"

#include <QByteArray>
#include <QVector>

#include <memory>
#include <unordered_map>
#include <vector>

class PathShape;
class Project;
class Shape;

// Copies of a selection whose shapes document depends on the shapes alone (paths and groups
// of them at the top level, without links, arrays or a power scale, in a "kxpt" project)
// and their tabs as the writer works them out, taken when they are copied: the document is
// written from them when first asked for, and a paste in the program takes the shapes a read
// of that document would give without writing or parsing it.
class ShapesSnapshot
{
public:
    // Null when the shapes' document would carry more than the shapes. The shapes' tabs are
    // worked out as a write of their document works them out.
    static std::unique_ptr<ShapesSnapshot> Take(const Project &project, const std::vector<Shape *> &shapes);
    ShapesSnapshot(const ShapesSnapshot &) = delete;
    ShapesSnapshot &operator=(const ShapesSnapshot &) = delete;
    ~ShapesSnapshot();

    // WriteShapesDocumentBytes of the shapes as they were when taken; written once.
    const QByteArray &Bytes();
    bool HasBytes() const { return written; }
    // The written document, for the caller to let go of (empty when not written).
    QByteArray TakeBytes()
    {
        written = false;
        return std::move(bytes);
    }
    // Whether TakeShapes gives what a read of the document would (false for paths whose
    // prims name vertices they lack, which the reader drops); worked out once.
    bool Readable();
    // What TakeShapesFromDocument(Bytes(), target, out) gives, with the layer and mirror
    // settings of the time of the call; false, out untouched, when not Readable().
    bool TakeShapes(Project &target, std::vector<Shape *> &out);

private:
    ShapesSnapshot() = default;
    // The lists and transforms of the clones as a read of their text gives them.
    void PrepareRead();
    // A new path with the lists and outline keys a read gives the source, the clone at
    // place `at` of the pre-order; on any thread. The holder of the shared primitive block
    // is counted in owed.
    PathShape *BuildPathLists(const PathShape *source, size_t at, OwedHolders &owed) const;
    // The steps of the read that concern a new shape alone, source being the clone at place
    // own: on any thread.
    void ReadOwnSteps(Shape &shape, const Shape &source, bool top, size_t own) const;
    // The steps of the read of source's element, on a new shape or on made (from
    // BuildPathLists, its own steps and marks done); at is source's place in the pre-order,
    // moved past its tree.
    Shape *BuildRead(Project &temp, const Shape *source, bool top, Shape *made, size_t &at);

    std::vector<Shape *> clones; // owned, in document order
    std::unordered_map<const Shape *, QVector<Point2>> tabs; // of the clones, as the writer takes them
    bool mirrorX = false, mirrorY = false;
    QByteArray bytes;
    bool written = false;
    bool prepared = false;
    bool readable = false;
    // Lists a read leaves as they were share the source's block, the others one made here:
    // every take hands out the same blocks, which the canvas knows by their ids.
    struct ReadForm
    {
        VertexArray verts;
        PrimitiveArray prims;
    };
    // By place in the pre-order of the clones' trees (forms empty for groups), and the place
    // of each top-level clone.
    std::vector<ReadForm> readForms;
    std::vector<XForm> readXForms;
    std::vector<size_t> topPlaces;
    // The bounds and loop state of the top-level shapes of the last take, with the transform
    // they were worked out for and the mirror settings of that take: a later take under the
    // same settings gives the same shapes, which take them over instead of walking their
    // vertices again.
    struct KeptShape
    {
        XForm xform;
        KeptBounds bounds;
    };
    std::vector<KeptShape> kept;
    bool keptMirrorX = false, keptMirrorY = false;
    // Works the bounds and loop state of the shapes out, or takes those kept for them.
    void BoundShapes(Shape *const *shapes, size_t count);
};

namespace shapesdocument {
// A number of the "kxpt" text as the reader takes it back: 8 significant digits, a value
// that is not finite (or becomes so) read as 0.
float ReadBackG8(float value);
} // namespace shapesdocument
