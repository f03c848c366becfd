#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QVector>
#include <QtGlobal>

class Shape;

// One entry of the node selection: a vertex of a selected shape's outline path and which
// of its parts are taken (1 position, 2 outgoing handle, 4 incoming handle; 7 whole node).
struct SelectedNode
{
    enum Part { Position = 1, OutHandle = 2, InHandle = 4, WholeNode = 7 };

    qint32 vertex = -1;
    qint32 parts = 0;
    Shape *shape = nullptr; // not owned
    // The vertex when the entry was made or last refreshed, in shape coordinates.
    Point2 savedPos;
    Point2 savedOut;
    Point2 savedIn;

    bool operator==(const SelectedNode &o) const
    {
        return shape == o.shape && vertex == o.vertex && parts == o.parts;
    }
};

// A point on a primitive of a shape's outline; no shape means no hit.
struct SegmentHit
{
    qint32 primitive = -1;
    float t = 0.0f;
    Shape *shape = nullptr;
};

class PathShape;
struct XForm;

// Distance from point to primitive prim of path under xf, with the parameter of the nearest
// point; a line counts only where the foot lies between its ends (else 1e26).
float DistanceToPrimitive(const PathShape &path, const XForm &xf, int prim, const Point2 &point,
                          float &t);

// Hit tests over the selected shapes (in selection order; locked shapes and hidden layers
// skipped), in document millimetres. Radii in pixels go through MmPerPixel; 0 or less
// means 6 pixels. Nothing found gives 1e26.

// The nearest node or curve handle of one shape within sqrt(bestSquared); a node wins a
// tie with a handle. Updates result and bestSquared when something strictly closer is found.
void NearestNodeOnShape(const Point2 &point, Shape *shape, SelectedNode &result,
                        float &bestSquared);
// The nearest point on a primitive of the shape's outline within best; true when found.
bool NearestSegmentOnShape(const Point2 &point, Shape *shape, SegmentHit &result, float &best);
// Paths only, or also rectangles and polygons (their outline paths).
float FindNearestNode(const Point2 &point, SelectedNode &result, float radiusPixels,
                      bool withRectanglesAndPolygons);
// Any kind but bitmaps, or paths only; intoGroups also searches the editable paths inside
// selected groups.
float FindNearestSegment(const Point2 &point, SegmentHit &result, float radiusPixels,
                         bool pathsOnly, bool intoGroups);
// Appends a whole-node entry for every vertex of a selected path that lies in rect.
void CollectNodesInRect(const Rect2 &rect, QVector<SelectedNode> &list);
