#pragma once

#include "core/base/MinList.h"
#include "core/document/IdMapPair.h"
#include "core/shapes/PathDataCache.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <unordered_map>
#include <vector>

class CutSetting;
class PathShape;
class Shape;
struct LayerInfo;

// The design document: the top-level shapes in drawing order (head drawn first, lowest),
// the links between texts and their paths and bitmaps and their masks, the shared path
// pools, and the state that travels with a design in its file.
class Project
{
public:
    Project();
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;
    // Deletes the top-level shapes, then empties the primitive and vertex pools.
    ~Project();

    // Shape list. The project owns a shape from add/insert until it is removed. With count
    // set the layer use counts follow (Shape::UpdateRefCounts). The shape must be in no list.
    void AddShape(Shape *shape, bool count);
    // After `after`, or at the head (lowest) when after is null.
    void InsertShape(Shape *shape, bool count, Shape *after);
    // Unlinks a top-level shape, which the caller then owns; returns its setting.
    CutSetting *RemoveShape(Shape *shape, bool count);
    bool ContainsShape(const Shape *shape) const;
    Shape *FirstShape() const;
    Shape *LastShape() const;
    // Top-level shapes plus everything nested in groups, groups included.
    int ShapeCount() const;
    // No shapes, not modified and never saved.
    bool IsEmpty() const;

    // Queries over the shape tree.
    // Shapes with an outline path whose layer is `layer`, groups replaced by their leaves.
    std::vector<Shape *> ShapesOnLayer(const LayerInfo *layer) const;
    std::vector<Shape *> ShapesOfLayer(const LayerInfo *layer) const { return ShapesOnLayer(layer); }
    // Top-level shapes, groups replaced by their leaves (preceded by the group when withGroups).
    std::vector<Shape *> LeafShapes(bool withGroups) const;
    // Rebuilds every text and QR code shape whose content comes from variable text.
    void RefreshTextShapes();

    // Links: both directions of text/path and bitmap/mask pairs.
    void AddShapeLink(Shape *a, Shape *b);
    void RemoveShapeLink(Shape *shape);
    // For a link target with a recorded partner, drops both entries; groups recurse.
    void RemoveShapeLinks(Shape *shape);
    Shape *LinkedShape(const Shape *shape) const;

    // Path pools. With sharing on every path shape's lists are registered; off empties both.
    void SetPoolSharing(bool on);
    bool PoolSharing() const { return poolSharing; }
    void UpdatePathShapeRefs();
    // Registers one path's primitive and vertex lists when sharing is on.
    void PoolPathLists(PathShape *path);
    void RegisterPathShape(PathShape *path) { PoolPathLists(path); }

    void SetNotes(const QString &text) { notes = text; }
    void SetShowOnLoad(int show) { showNotesOnLoad = show; }

    int FormatVersion = 0; // 0 "kxpt", 1 "kxpt2", 2 "kxptx"
    QStringList loadWarnings;
    bool modified = false;
    QString filePath;
    bool hasMirrorSettings = false; // the file read carried mirror flags
    bool mirrorX = false;
    bool mirrorY = false;
    float materialHeight = 0.0f;
    IdMapPair idMap;
    PathDataCache primPool;
    PathDataCache vertPool;
    MinList shapes{true};
    QByteArray thumbnail; // PNG
    QString notes;
    QString AppVersion;
    int showNotesOnLoad = 0;
    bool imageSharingState = false;
    int nextShapeNumber = 0;

private:
    bool poolSharing = false;
    std::unordered_map<const Shape *, Shape *> links;
};
