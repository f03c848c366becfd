/*
 * Turns a list of shapes into a table of scan-line crossings and hands that table to the output
 * stage. Scan drives the run: BuildCrossings calls Setup to fix the frame, interval and line
 * range, then sizes the table and sends each shape through CollectCrossings. Paths become edges
 * that CrossEdges intersects with the lines, while bitmaps write their pixel runs straight into
 * the same table through InsertCrossing. The lines are sorted by x only after the last shape, and
 * WriteOutput runs after that. The members filled by Setup and the table are shared by these
 * steps, so one scanner can run only one scan at a time.
 */
#include "geometry/raster/RasterScanner.h"

#include "core/base/ProgressSink.h"
#include "core/document/CutSetting.h"
#include "core/geometry/DebugFlag.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/SpatialGrid.h"
#include "core/shapes/ShapeList.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kDegToRad = 0.017453292f;
// More lines than this would take gigabytes of crossing tables: refused.
constexpr qint64 kMaxLines = 8000000;

// Orders edges by lower end, then by x. CrossEdges depends on the y0 order twice: the front edge
// gives the first line to visit, and the cursor may stop at the first edge that starts above the
// line.
bool CompareScanEdges(const ScanEdge &a, const ScanEdge &b)
{
    if (a.y0 != b.y0)
        return a.y0 < b.y0;
    return a.x0 < b.x0;
}

} // namespace

RasterScanner::RasterScanner() = default;

RasterScanner::~RasterScanner() = default;

void RasterScanner::SetProgress(ProgressSink *sink, int base, int span)
{
    progress = sink;
    progressBase = base;
    progressSpan = span;
}

// Leaves output null, so a second call returns null until another Scan has written a path.
PathShape *RasterScanner::TakeOutput()
{
    return output.release();
}

// Maps done/total into the caller's share of the bar: with base 20 and span 50, 3 of 4 gives 20 +
// 150 / 4 = 57. The product is formed in 64 bits before the division, and a zero total reports
// nothing.
void RasterScanner::ReportProgress(qint64 done, qint64 total)
{
    if (progress && total > 0)
        progress->SetValue(int(progressBase + (done * progressSpan) / total));
}

// Fills the per-scan members that the crossing code reads. The pass-through case comes first
// because it may replace both the angle and the interval, from which everything below is derived.
void RasterScanner::Setup(const QVector<Shape *> &list, float angleDegrees, float lineInterval,
                          float overscanLength, float join)
{
    // A lone pass-through bitmap is scanned along its pixel rows: the nearest quarter turn,
    // one line per row.
    if (list.size() == 1 && list.front()->Type() == Shape::Type_Bitmap
        && list.front()->cutSetting && list.front()->cutSetting->passThrough) {
        Shape *bitmap = list.front();
        // 50 degrees becomes 90 and 44 becomes 0; lround takes halves away from zero, so 45 also
        // becomes 90.
        angleDegrees = float(std::lround(angleDegrees / 90.0f) * 90);
        XForm t = bitmap->FullTransform();
        XForm::Rotate(t, angleDegrees * kDegToRad);
        if (PathShape *outline = bitmap->OutlinePath()) {
            Rect2 r;
            bool found = false;
            // The first vertex starts the rectangle and the others extend it, so the origin is not
            // drawn into the bounds.
            for (int i = 0; i < outline->verts.size(); ++i) {
                const Point2 p = t.Map(outline->verts[i].pos);
                if (!found)
                    r = {p.x, p.y, 0.0f, 0.0f};
                else
                    Rect2::Include(r, p);
                found = true;
            }
            float rotation = 0.0f, shear = 0.0f;
            Point2 translation, scale;
            XForm::Decompose(t, rotation, translation, scale, shear);
            const float degrees = rotation / kDegToRad;
            const QImage *source = static_cast<BitmapShape *>(bitmap)->sourceImage;
            // After a quarter turn the image's columns lie along the scan rows, so its width is
            // the row count. A 300 x 200 image turned by 90 degrees and 30 mm high in the scan
            // frame gets 30 / 300 = 0.1 mm. Without a source image the caller's interval stays.
            const int rows = !source ? 0
                             : std::fabs(std::fabs(degrees) - 90.0f) <= 0.0001f ? source->width()
                                                                                 : source->height();
            if (rows > 0)
                lineInterval = r.height / float(rows);
        }
    }

    horizontal = angleDegrees == 0.0f || std::fabs(angleDegrees) == 180.0f;
    vertical = std::fabs(angleDegrees) == 90.0f || std::fabs(angleDegrees) == 270.0f;
    scanDegrees = angleDegrees;
    angle = angleDegrees * kDegToRad;
    interval = lineInterval;
    overscan = overscanLength;
    joinDistance = join;
    shapes = list;
    rowOffset = 0.0f;

    const Rect2 united = ShapesBounds(list);
    centre = {united.x + united.width * 0.5f, united.y + united.height * 0.5f};

    // Moves the centre of the shapes to the origin and then rotates about it. Scan coordinates are
    // therefore centred on 0, which the bitmap rows count on when they place their columns.
    forward = XForm();
    XForm::Translate(forward, {-centre.x, -centre.y});
    XForm::Rotate(forward, angle);
    inverse = XForm::Inverse(forward);

    const Point2 corners[4] = {{united.x, united.y},
                               {united.x + united.width, united.y},
                               {united.x + united.width, united.y + united.height},
                               {united.x, united.y + united.height}};
    // The rotated corners enclose the rotated rectangle: a 10 x 10 box at 45 degrees gives bounds
    // about 14.14 wide and high.
    for (int i = 0; i < 4; ++i) {
        const Point2 p = forward.Map(corners[i]);
        if (i == 0)
            scanBounds = {p.x, p.y, 0.0f, 0.0f};
        else
            Rect2::Include(scanBounds, p);
    }
    topLimit = scanBounds.y;
    bottomLimit = topLimit + scanBounds.height + interval;
}

// Each failure returns before the table is sized, so crossings and linePositions are empty then.
// Success does not mean that anything was crossed.
bool RasterScanner::BuildCrossings(const QVector<Shape *> &list, float angleDegrees,
                                   float lineInterval, float overscanLength, float join)
{
    crossings.clear();
    linePositions.clear();
    lastError.clear();
    // Written as a negated comparison so that NaN is refused too.
    if (!(lineInterval > 0.0f) || !std::isfinite(lineInterval)) {
        lastError = QCoreApplication::translate("RasterScanner",
                                                "The scan interval must be above 0.");
        return false;
    }
    Setup(list, angleDegrees, lineInterval, overscanLength, join);
    // Checked again because Setup may have replaced the interval: a pass-through bitmap with an
    // outline of no height gives 0, which would be divided by below.
    if (!(interval > 0.0f) || !std::isfinite(interval) || !std::isfinite(topLimit)
        || !std::isfinite(bottomLimit)) {
        lastError = QCoreApplication::translate("RasterScanner",
                                                "The scan interval must be above 0.");
        return false;
    }
    // Line numbers are multiples of the interval. With topLimit -5, bottomLimit 5.5 and interval
    // 0.5 they run from -10 to 11, so 22 lines lie at -4.75, -4.25 and so on up to 5.75. The count
    // is tested as a double, before it is narrowed to 32 bits.
    const double first = std::floor(double(topLimit) / interval);
    const double last = std::ceil(double(bottomLimit) / interval);
    if (last - first + 1 > double(kMaxLines)) {
        lastError = QCoreApplication::translate(
            "RasterScanner", "The shapes need too many scan lines at this interval.");
        return false;
    }
    firstLine = qint32(first);
    lastLine = qint32(last);
    lineCount = lastLine - firstLine + 1;
    crossings.resize(size_t(lineCount));
    linePositions.resize(size_t(lineCount));
    for (qint32 i = 0; i < lineCount; ++i)
        linePositions[size_t(i)] = (float(first) + 0.5f + float(i)) * interval;

    for (Shape *shape : list)
        CollectCrossings(shape);
    // Crossings were appended in the order found; a stable sort puts an equal x after
    // those found before it.
    for (auto &line : crossings)
        std::stable_sort(line.begin(), line.end(),
                         [](const ScanCrossing &a, const ScanCrossing &b) { return a.x < b.x; });
    return true;
}

void RasterScanner::InsertCrossing(float x, int winding, float value, int line)
{
    // The index counts from 0 within the table, not from firstLine. Edges pass a position in
    // linePositions, bitmaps pass their image row.
    if (line < 0 || line >= int(crossings.size())) {
        qCDebug(lcKerfXpert) << "boom";
        return;
    }
    crossings[size_t(line)].push_back({x, winding, value});
}

// The edges of a whole group are crossed together. Bitmaps inside it have already added their
// crossings during collection, so at an equal x they come before the group's paths.
void RasterScanner::CollectCrossings(Shape *shape)
{
    std::vector<ScanEdge> edges;
    CollectEdges(shape, edges);
    if (!edges.empty())
        CrossEdges(edges);
}

void RasterScanner::CollectEdges(Shape *shape, std::vector<ScanEdge> &edges)
{
    if (!shape)
        return;
    switch (shape->Type()) {
    case Shape::Type_Group: {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->FirstChild(); c; c = GroupShape::NextSibling(c))
            CollectEdges(c, edges);
        break;
    }
    case Shape::Type_Bitmap: {
        auto *bitmap = static_cast<BitmapShape *>(shape);
        const CutSetting *cut = bitmap->cutSetting;
        // A bitmap without a layer may take either branch: both row functions return early when
        // there is no cutSetting.
        const int mode = cut ? cut->ditherMode : 0;
        if (mode == Dither_Grayscale || mode == Dither_DotMode)
            AddGrayscaleRows(bitmap);
        else
            AddBitmapRows(bitmap);
        break;
    }
    case Shape::Type_Path:
        AddPathEdges(static_cast<PathShape *>(shape), shape, edges);
        break;
    default:
        break;
    }
}

// Only straight primitives give edges; other kinds are skipped. The power of an edge comes from
// the x of its start vertex's out handle, whichever end is lower.
void RasterScanner::AddPathEdges(PathShape *path, Shape *owner, std::vector<ScanEdge> &edges)
{
    const int n = path->prims.size();
    if (n < 2)
        return;
    const XForm toScan = XForm::Multiply(path->FullTransform(), forward);
    edges.reserve(edges.size() + size_t(n));
    for (int i = 0; i < n; ++i) {
        const Prim &prim = path->prims[i];
        if (prim.kind != PRIM_LINE)
            continue;
        const Vert &sv = path->verts[prim.start];
        const Point2 a = toScan.Map(sv.pos);
        const Point2 b = toScan.Map(path->verts[prim.end].pos);
        // An edge parallel to the scan lines has no single crossing and would make CrossEdges
        // divide by nearly zero.
        if (std::fabs(a.y - b.y) < 1e-10f)
            continue;
        ScanEdge e;
        e.shape = owner;
        e.value = sv.out.x;
        // A line from (0, 5) to (2, 1) is stored as (2, 1) to (0, 5) with winding -1, so y0 is
        // below y1 in each stored edge.
        if (a.y < b.y) {
            e.x0 = a.x, e.y0 = a.y, e.x1 = b.x, e.y1 = b.y;
            e.winding = 1;
        } else {
            e.x0 = b.x, e.y0 = b.y, e.x1 = a.x, e.y1 = a.y;
            e.winding = -1;
        }
        edges.push_back(e);
    }
}

// Edges sorted by lower end; an active list kept in that order holds exactly the edges a
// forward-only cursor would test on each line, so the crossings come in the same order.
void RasterScanner::CrossEdges(std::vector<ScanEdge> &edges)
{
    std::stable_sort(edges.begin(), edges.end(), CompareScanEdges);
    float top = edges.front().y1;
    for (const ScanEdge &e : edges)
        top = std::max(top, e.y1);
    const auto firstPos = std::lower_bound(linePositions.begin(), linePositions.end(),
                                           edges.front().y0);
    std::vector<int> active;
    size_t next = 0;
    for (size_t line = size_t(firstPos - linePositions.begin()); line < linePositions.size();
         ++line) {
        const float ly = linePositions[line];
        if (ly > top)
            break;
        // The cursor never moves back, which works because linePositions rises and the edges are
        // sorted by y0.
        while (next < edges.size() && edges[next].y0 <= ly)
            active.push_back(int(next++));
        // Compacts the list in place and keeps its order, so edges that have ended are not tested
        // again.
        size_t kept = 0;
        for (size_t k = 0; k < active.size(); ++k) {
            const ScanEdge &e = edges[size_t(active[k])];
            if (e.y1 < ly)
                continue; // finished below this line
            active[kept++] = active[k];
            // The lower end does not count but the upper end does. Where edges 0 to 2 and 2 to 4
            // meet on a line at y = 2, only the first gives a crossing, which keeps the even-odd
            // pairing intact.
            if (ly - e.y0 < 1e-10f)
                continue;
            // For an edge from (0, 0) to (4, 2) and a line at 0.5, t is 0.25 and the crossing lies
            // at x = 1.
            const float t = (ly - e.y0) / (e.y1 - e.y0);
            if (t >= 0.0f && t <= 1.0f)
                InsertCrossing(e.x0 + t * (e.x1 - e.x0), e.winding, e.value, int(line));
        }
        active.resize(kept);
    }
}

void RasterScanner::Scan(const QVector<Shape *> &list, float angleDegrees, float lineInterval,
                         float overscanLength, bool bidirectional, bool grouped, float join)
{
    if (list.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    qint64 crossingTime = 0, outputTime = 0;
    // The old path goes before the build, so output is null after a refused interval as well.
    output.reset();
    bool built = false;
    try {
        built = BuildCrossings(list, angleDegrees, lineInterval, overscanLength, join);
    } catch (const std::bad_alloc &) {
        qWarning() << "Bad alloc in RasterScanner";
        lastError = QStringLiteral("Bad alloc in RasterScanner");
    }
    // A bitmapOnly scan has left its result in processedBitmap, which the cleanup below does not
    // touch.
    if (built && !bitmapOnly) {
        crossingTime = timer.restart();
        WriteOutput(bidirectional, grouped);
        outputTime = timer.elapsed();
    }
    // clear alone would keep the outer table's capacity allocated until the next scan.
    crossings.clear();
    crossings.shrink_to_fit();
    linePositions.clear();
    splitPaths.clear();
    if (DebugLogging && (crossingTime > 0 || outputTime > 0))
        qCDebug(lcKerfXpert) << "Crossing time:" << crossingTime << "Output time:" << outputTime;
}
