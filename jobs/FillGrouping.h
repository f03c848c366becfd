#pragma once

#include <QHash>
#include <QSet>
#include <QVector>

class CutSetting;
class GroupShape;
class PathTree;
class Shape;

// The shapes of one plan cut setting in a batch, as fill grouping reads and rewrites them.
struct FillLayerShapes
{
    CutSetting *cutSetting = nullptr;     // not owned
    QVector<Shape *> shapes;              // owned by the plan; entries may be null
    QHash<Shape *, Shape *> batchShapeOf; // shape of the vector -> the batch shape (tree key)
    QHash<Shape *, Shape *> shapeOfBatch; // batch shape -> shape of the vector
};

namespace FillGrouping {

// Filled by a scan or offset fill: the primary sub-layer is a Scan, Offset or Image, or a
// Scan+Cut and the shape is a path marked as a fill shape.
bool IsFillShape(const Shape *shape);

// A fill layer, the only kind GroupFillShapes changes: Scan, Offset or Scan+Cut with output on.
bool GroupsLayer(const CutSetting *layer);

// For every fill layer (Scan, Offset or Scan+Cut with output on), last setting first: holes
// of a flood fill are merged into the path around them; without flood fill every nested path
// of the layer is merged into the outermost one (unless the layer merges all). Then, by the
// layer's scan option, fill paths of one top group (byGroup) or of the whole layer (mergeAll)
// are gathered: into new groups for a flood-filled Scan (added to fillGroups and owned by the
// vector), else into the first path. Merged paths are deleted. The batch tree is unchanged.
void GroupFillShapes(const QVector<CutSetting *> &cutSettings,
                     const QHash<CutSetting *, FillLayerShapes *> &records, bool byLayer,
                     const PathTree &tree, QSet<GroupShape *> &fillGroups);

// The top group of a flattened shape: its group link (the group it was flattened from)
// followed up through the parents; null without a link.
Shape *TopGroup(const Shape *shape);

} // namespace FillGrouping
