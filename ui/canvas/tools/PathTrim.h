#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>

#include <map>
#include <vector>

class PathShape;
class Shape;
class UndoNode;
struct SegmentHit;
struct SelectedNode;

// Trimming a path back to its crossings with the other shapes, and prolonging an open end
// to the nearest shape: the node editor's T and E keys. Crossings are found in document
// coordinates; results are written in the path's own coordinates.

// Grows the search area of cutting shapes; an open straight cutting end reaches this much
// further.
constexpr float TrimMargin = 0.2f;

struct Crossing
{
    qint32 prim = 0; // of the trimmed path
    float t = 0.0f;
    Point2 point;    // document coordinates
};
using CrossingTable = std::map<int, std::vector<Crossing>>;

// Appends the crossings of primitive prim of trimmed with every primitive of cutter; returns
// how many. Primitive pairs whose boxes are apart are skipped unless literal is set (the
// answer is the same either way; tests compare).
int CollectCrossings(Shape *cutter, PathShape *trimmed, int prim, CrossingTable &table,
                     bool literal = false);

// The current project's shapes inside or crossing area, in document order, found through
// the document's shape index.
void CollectTrimCutters(const Rect2 &area, std::vector<Shape *> &out);

// Cuts away the stretch of the hit path around the hit, up to the nearest crossing on each
// side; pushes one "Trim Path" undo group. False when nothing changed.
bool TrimSegment(const SegmentHit &hit);

// Prolongs the open end at the node's vertex along its end direction to the nearest shape.
// Appends the commands (already applied) to commands without pushing them; false when
// nothing changed.
bool ExtendPathEnd(const SelectedNode &node, QVector<UndoNode *> &commands);
