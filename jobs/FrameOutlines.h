#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "jobs/FramePath.h"

#include <QSet>
#include <QVector>

#include <array>
#include <memory>

class CylinderWarp;
class ProgressSink;
class Shape;

// The seven live-framing outlines of a job, computed in one pass so that changing the
// framing mode only picks another list. Owns the flattened copies it frames.
class FrameOutlines
{
public:
    enum List {
        JobBounds,
        IndividualBounds,
        JobHull,
        IndividualHulls,
        OuterContours,
        AllContours,
        ToolContours,
        ListCount
    };

    // Cylinder correction of the device, as the protocol reports it.
    struct Correction
    {
        bool enabled = false;
        bool galvo = false;
        int axis = 0;
        float diameter = 50.0f;
        float mirrorDistance = 100.0f;
        bool convex = true;
        float fieldSize = 0.0f; // galvo: the larger work-area side
    };

    FrameOutlines();
    ~FrameOutlines();
    FrameOutlines(const FrameOutlines &) = delete;
    FrameOutlines &operator=(const FrameOutlines &) = delete;

    void SetCorrection(const Correction &c);
    // Rebuilds everything from the sources (not owned); skipped shapes are framed but not
    // moved. Lists and bounds come out shifted by -moveOffset. Nothing happens without sources.
    // imageBounds: bitmaps are framed by the traced outline of what they engrave.
    void Compute(const QVector<Shape *> &sources, const QSet<Shape *> &skip,
                 const Point2 &moveOffset, bool imageBounds = false,
                 ProgressSink *progress = nullptr);
    void Clear();

    // The list for the dialog's options, or -1 for a mode outside 1 to 3.
    static int SelectList(bool toolLayersOnly, int mode, bool individually, bool outsideOnly);
    // Flattened copies of what a shape frames, appended to out (owned by the caller).
    static void CollectFrameShapes(Shape *shape, QVector<Shape *> &out, bool imageBounds);
    // The dark content of a bitmap as engraved, traced and placed on it; false when there
    // is none or tracing fails.
    static bool TraceBitmapContent(Shape *bitmap, QVector<Shape *> &out);
    // Nearest neighbour from the origin, by each shape's first and last point.
    static void OrderFrameShapes(QVector<Shape *> &shapes);
    // Bounds of rect turned by angle (radians) and scaled by scale about centre.
    static Rect2 TransformedBounds(const Rect2 &rect, const Point2 &centre, float scale,
                                   float angle);

    const FramePath &Get(int list) const;
    // Centre of the union of the top-level shapes' bounds.
    Point2 TopLevelCentre() const;

    QVector<Shape *> topLevel;    // design shapes that nudges act on; not owned
    QVector<Shape *> frameShapes; // owned, in framing order
    Rect2 frameBounds;
    bool boundsValid = false;

private:
    std::array<FramePath, ListCount> lists;
    Correction correction;
    std::unique_ptr<CylinderWarp> warp;
};
