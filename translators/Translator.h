#pragma once

#include "geometry/vector/SvgValues.h"

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

class GroupShape;
class ImportProgress;
class PathShape;
class QIODevice;
class Shape;
struct XForm;

// Finite numbers throughout: shapes whose numbers are too large for the design are left out
// (FiniteXForm for transforms).
bool FiniteBounds(Shape *shape);

// Deletes the shapes under the group (at any depth) whose numbers are not finite: bounds,
// transform or any path vertex; forget, when given, is told of each before it goes. The
// number of shapes left out.
int LeaveOutNonFinite(GroupShape &group, const std::function<void(Shape *)> &forget = {});
// The note an import shows for shapes left out that way.
QString NonFiniteNote(int count);
// The note for moves of a job or machine file left out for numbers too large.
QString MovesLeftOutNote(int count);

// Closes a path whose last vertex repeats vertex 0: the last prim ends on vertex 0 instead,
// which takes over the copy's in-handle, and the copy goes. The path has a prim and two
// vertices at least.
void EndOnFirstVertex(PathShape &path);

// Shapes of one imported colour and the layer they go to.
struct ColorBucket
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    qint32 layer = -1;           // palette slot, -1 none
    std::vector<Shape *> shapes; // not owned, in the order filed
};

// One file format's importer and exporter, made by the registry's factory for one call and
// deleted by the caller. It also carries the colour buckets with which importers file the
// shapes they make by colour and then give every colour a layer.
class Translator
{
public:
    Translator() = default;
    Translator(const Translator &) = delete;
    Translator &operator=(const Translator &) = delete;
    virtual ~Translator();

    virtual QString DisplayName() const = 0;
    // The bytes of a whole file; a new shape owned by the caller, or null when nothing
    // could be read.
    virtual Shape *Import(const char *data, qint64 length);
    // The same read from a device open for reading, front to back, for the formats that
    // ImportReadsAsItGoes names; null from the others.
    virtual Shape *ImportFrom(QIODevice &device);
    // Writes the shapes (not owned) to a device open for writing; false when nothing was
    // written or the format has no exporter.
    virtual bool Export(const std::vector<Shape *> &shapes, QIODevice *device);
    // Told how far a reader that reports has come (SVG; the readers that take a device
    // report through it); the import gives nothing once it is cancelled. Not owned.
    void SetProgress(ImportProgress *given) { progress = given; }

    // --- colour buckets; a shape's originTag holds its bucket index + 1 while it is filed ---
    // Files the shape under the colour (alpha is not part of the key).
    void AddShapeColor(const QColor &colour, Shape *shape);
    // Takes the shape out of the colour's bucket and out of the shape map.
    void RemoveShapeColor(const QColor &colour, Shape *shape);
    // The same for a shape about to be deleted, whatever its colour; a group's leaves.
    void ForgetShapeColors(Shape *shape);
    // Files a copy by the tags it carries: a group's children one by one, any other shape
    // with a tag into bucket tag - 1.
    void RegisterShapeColors(Shape *shape);
    // Gives every bucket a layer, the nearest free palette colour first, and sets that
    // layer's cut setting on its shapes, clearing their tags. Run once after reading.
    void AssignLayersByColor();

    // The bucket a shape is filed in, -1 none.
    int BucketOf(const Shape *shape) const;
    const std::vector<ColorBucket> &Buckets() const { return buckets; }

protected:
    // Forgets every filed shape and bucket (after the shapes were deleted).
    void ClearShapeColors();

    ImportProgress *progress = nullptr;

    std::map<QRgb, int> colorMap;
    std::map<const Shape *, int> shapeMap;
    std::vector<ColorBucket> buckets;
};
