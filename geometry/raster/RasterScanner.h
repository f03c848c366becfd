#pragma once

#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QImage>
#include <QVector>

#include <memory>
#include <vector>

class BitmapShape;
class PathShape;
class ProgressSink;
class Shape;
class SpatialGrid;

// One edge of a shape in the scan frame, lower end (smaller y) first.
struct ScanEdge
{
    float x0 = 0.0f, y0 = 0.0f; // lower end
    float x1 = 0.0f, y1 = 0.0f; // upper end
    Shape *shape = nullptr;
    float value = 1.0f;
    qint32 winding = 1; // +1 when the path runs towards increasing y
};

// Where a scan line meets an edge or a run of bitmap pixels starts or ends.
struct ScanCrossing
{
    float x = 0.0f;
    qint32 winding = 1;
    float value = 1.0f;
};

// Turns filled shapes and bitmaps of one layer into scan lines at an angle and interval:
// crossings of every line with every edge (even-odd pairs make burn spans), written as one
// output path of spans and lone points with the power in each vertex's handles and flag 1
// on the first vertex of a line. One scanner serves many scans.
class RasterScanner
{
public:
    RasterScanner();
    ~RasterScanner();
    RasterScanner(const RasterScanner &) = delete;
    RasterScanner &operator=(const RasterScanner &) = delete;

    void SetProgress(ProgressSink *sink, int base, int span);
    // Replaces output by a new path of the shapes' scan lines (no vertices when nothing
    // crosses a line); output is null after a memory failure. An empty list changes nothing.
    void Scan(const QVector<Shape *> &shapes, float angleDegrees, float interval,
              float overscan, bool bidirectional, bool grouped, float joinDistance);
    // The processed 1-bit (or grey) image of one bitmap as the scanner would engrave it.
    void RenderProcessedBitmap(BitmapShape *bitmap, QImage &image);
    // Setup and the crossing stage of Scan: fills crossings and linePositions. False, with
    // lastError, for an interval that is not above 0 or that needs too many lines.
    bool BuildCrossings(const QVector<Shape *> &shapes, float angleDegrees, float interval,
                        float overscan, float joinDistance);
    // Takes the output path; the caller owns it.
    PathShape *TakeOutput();

    // --- set by the caller before a scan ---
    float lineShift = 0.0f;       // mm, alternating sign on bidirectional lines
    float startAdjust = 0.0f;     // mm, added to every span
    float endTrim = 0.0f;         // mm, taken off both ends of every span
    std::unique_ptr<PathShape> output; // until taken
    // --- per scan ---
    XForm forward;  // design -> scan frame
    XForm inverse;  // scan frame -> design
    Point2 centre;
    bool vertical = false;
    bool horizontal = false;
    float angle = 0.0f; // radians
    float interval = 0.0f;
    float overscan = 0.0f;
    float joinDistance = 0.0f;
    float topLimit = 0.0f;
    float bottomLimit = 0.0f;
    float rowOffset = 0.0f;
    qint32 firstLine = 0;
    qint32 lastLine = 0;
    qint32 lineCount = 0;
    QVector<Shape *> shapes;
    std::vector<std::vector<ScanCrossing>> crossings;
    std::vector<float> linePositions;
    Rect2 scanBounds;
    bool bitmapOnly = false;
    bool snakeOrder = false;
    ProgressSink *progress = nullptr;
    int progressBase = 0;
    int progressSpan = 1;
    int threshold = 128;

    // The last scan's failure, empty when it worked ("Bad alloc in RasterScanner").
    QString lastError;

    // Distance in pixels from (x, y) to the nearest set pixel of a 1-bit image within
    // radius (the radius when there is none).
    static int NearestWhiteDistance(const QImage &image, int x, int y, int radius);

private:
    // Adds a crossing to its line. Each line comes out sorted by x, an equal x after those
    // added before it: the lines are put in that order once all crossings are in, which is
    // what sorted insertion gives at a fraction of its cost. A line outside the table logs
    // "boom" and adds nothing.
    void InsertCrossing(float x, int winding, float value, int line);
    void Setup(const QVector<Shape *> &list, float angleDegrees, float interval, float overscan,
               float joinDistance);
    void CollectCrossings(Shape *shape);
    void CollectEdges(Shape *shape, std::vector<ScanEdge> &edges);
    void AddPathEdges(PathShape *path, Shape *owner, std::vector<ScanEdge> &edges);
    void CrossEdges(std::vector<ScanEdge> &edges);
    void AddBitmapRows(BitmapShape *bitmap);
    void AddGrayscaleRows(BitmapShape *bitmap);
    void AddRampImageRows(const QImage &mono, float pitch, float value, int radius);
    void GrayRowsToCrossings(const QImage &gray, float pitch, float value, bool dots);
    void ReportProgress(qint64 done, qint64 total);

    // --- output (RasterScanner_Output.cpp) ---
    void WriteOutput(bool bidirectional, bool grouped);
    std::unique_ptr<PathShape> NewOutputPath() const;
    void BuildRampIndex();
    void EmitLines(PathShape *path, float u, bool bidirectional, bool ramp, float rampLength);
    void EmitRampSpan(const Point2 &from, const Point2 &to, const Point2 &offset, float value,
                      float rampLength, PathShape *path);
    void EmitGroups(float u, bool bidirectional, bool ramp, float rampLength);
    void EmitSnake(float u, bool connect);
    void EmitDots(PathShape *path, float u, bool bidirectional);
    int NearestSpanLine(int line, int step, float x) const;
    int NextLineWithSpans(int line, int step) const;
    Point2 LinePoint(float x, float v, float snapX, float snapY) const;

    float scanDegrees = 0.0f; // the angle written into the output path
    std::unique_ptr<SpatialGrid> rampIndex;
    std::vector<std::unique_ptr<PathShape>> splitPaths; // temporary runs of paths with breaks
    QImage processedBitmap;
};
