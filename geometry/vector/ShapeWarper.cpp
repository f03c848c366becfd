/*
 * Maps paths and bitmaps from a rectangle onto a quadrilateral through one bilinear formula,
 * MapPoint, and builds new shapes from the outcome. The rectangle and its corners are set directly
 * or filled in by SetTaper, and must be in place before Rebuild. Rebuild runs the sources through
 * WarpShape, which hands paths to WarpPath and images to WarpBitmap, and fills the paired results
 * and replaced lists. Commit and PreviewStep use those lists up, so a further commit needs another
 * Rebuild.
 */
#include "geometry/vector/ShapeWarper.h"

#include "core/geometry/DebugFlag.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "geometry/vector/QuadResample_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

QString ShapeWarper::UndoName()
{
    return QStringLiteral("Warp shapes");
}

// The fractions u and v place p along the width and height of sourceArea; v picks a point on the u
// = 0 and u = 1 edges, and u blends the two. In a 100 by 50 area at the origin, (25, 25) gives u
// 0.25 and v 0.5. Nothing is clamped, so points outside the area extrapolate.
Point2 ShapeWarper::MapPoint(const Point2 &p) const
{
    const float u = (p.x - sourceArea.x) / sourceArea.width;
    const float v = (p.y - sourceArea.y) / sourceArea.height;
    const Point2 left = corner00 + (corner01 - corner00) * v;
    const Point2 right = corner10 + (corner11 - corner10) * v;
    return left + (right - left) * u;
}

bool ShapeWarper::Rebuild(bool bitmaps)
{
    warpBitmaps = bitmaps;
    // Emptied ahead of the area check, so that a refused rebuild leaves no earlier results for
    // Commit to push.
    results.clear();
    replaced.clear();
    error.clear();
    const Point2 corners[4] = {corner00, corner01, corner10, corner11};
    if (!quadresample::UsableArea(sourceArea, corners, 4)) {
        error = QCoreApplication::translate(
            "Warp", "The area to warp needs a finite width and height above zero.");
        return false;
    }
    return quadresample::MapSources(
        sources, [this](Shape *s) { return WarpShape(s); }, results, replaced, error,
        QCoreApplication::translate("Warp", "A shape to warp has invalid coordinates."),
        QCoreApplication::translate(
            "Warp", "The warped shapes would lie beyond the range of coordinates."));
}

bool ShapeWarper::Commit(UndoStack &stack)
{
    return quadresample::CommitResults(UndoName(), results, replaced, stack);
}

std::unique_ptr<UndoNode> ShapeWarper::PreviewStep()
{
    // The group forms on a stack of its own and is taken off it again.
    UndoStack scratch;
    if (!Commit(scratch))
        return nullptr;
    // The group is taken off before scratch goes out of scope, and the caller becomes its owner.
    return std::unique_ptr<UndoNode>(
        static_cast<UndoNode *>(scratch.undoList.Remove(scratch.undoList.head)));
}

bool ShapeWarper::SetTaper(const Rect2 &box, int side, float top, float bottom, float length,
                           bool mirrorX, bool mirrorY, float *correction)
{
    error.clear();
    auto positive = [](float v) { return v > 0.0f && std::isfinite(v); };
    if (side < Taper_Top || side > Taper_Right || !positive(top) || !positive(bottom) ||
        !positive(length) || !positive(box.width) || !positive(box.height) ||
        !std::isfinite(box.x) || !std::isfinite(box.y)) {
        error = QCoreApplication::translate("Warp", "The taper needs sizes above zero.");
        return false;
    }
    const bool alongY = side == Taper_Top;
    const float along = alongY ? box.height : box.width;
    const float across = alongY ? box.width : box.height;
    // The design covers only along / length of the object, so it gets that share of the change in
    // diameter. Top 60, bottom 80, along 50 and length 100 give (0.75 - 1) * 0.5 + 1 = 0.875. Top
    // 20 with along 200 gives -0.5, which would swap the ends of the edge and is refused.
    const float c = (top / bottom - 1.0f) * (along / length) + 1.0f;
    if (!positive(c)) {
        error = QCoreApplication::translate("Warp", "The taper is too steep for this design.");
        return false;
    }
    const float half = c * across * 0.5f;
    const float x = box.x, y = box.y, w = box.width, h = box.height;
    // The area and corners are written only after both refusals, so a failed call keeps the
    // previous warp.
    sourceArea = box;
    corner00 = Point2(x, y);
    corner01 = Point2(x, y + h);
    corner10 = Point2(x + w, y);
    corner11 = Point2(x + w, y + h);
    if (alongY) {
        Point2 &a = mirrorY ? corner01 : corner00;
        Point2 &b = mirrorY ? corner11 : corner10;
        // With w 100 and c 0.875, half is 43.75 and the ends land at x + 6.25 and x + 93.75.
        a.x = x + w / 2 - half;
        b.x = x + w / 2 + half;
    } else {
        // Left moves the edge at x + w, right the edge at x; a mirrored X swaps them.
        const bool farEdge = (side == Taper_Left) != mirrorX;
        Point2 &a = farEdge ? corner10 : corner00;
        Point2 &b = farEdge ? corner11 : corner01;
        a.y = y + h / 2 - half;
        b.y = y + h / 2 + half;
    }
    if (correction)
        *correction = c;
    return true;
}

std::unique_ptr<Shape> ShapeWarper::WarpShape(Shape *s) const
{
    return quadresample::MapShapeTree(
        s, warpBitmaps,
        [this](PathShape *path, const Shape *source) { return WarpPath(path, source); },
        [this](BitmapShape *bitmap) { return WarpBitmap(bitmap); });
}

std::unique_ptr<Shape> ShapeWarper::WarpPath(PathShape *path, const Shape *source) const
{
    auto out = std::make_unique<PathShape>();
    out->cutSetting = source->cutSetting;
    out->powerScale = source->powerScale;
    out->cutOrderPriority = source->cutOrderPriority;
    const XForm t = path->FullTransform();
    QVector<Vert> verts = path->verts.Data();
    for (Vert &v : verts) {
        // The handles go through the same two maps as the position. The vertex count and order
        // stay the same, so the copied prims still index the right vertices.
        v.pos = MapPoint(t.Map(v.pos));
        v.out = MapPoint(t.Map(v.out));
        v.in = MapPoint(t.Map(v.in));
    }
    out->verts = verts;
    out->prims = path->prims;
    return out;
}

std::unique_ptr<Shape> ShapeWarper::WarpBitmap(BitmapShape *b) const
{
    Point2 c[4];
    if (!quadresample::ImageCorners(b, c))
        return nullptr;
    const QImage src = quadresample::SourceArgb(b);
    if (src.isNull())
        return nullptr;
    const Point2 tl = MapPoint(c[0]), tr = MapPoint(c[1]), bl = MapPoint(c[2]),
                 br = MapPoint(c[3]);
    // Walks the corners around the outline, unlike the row order of c, because the shoelace sum
    // needs neighbours in sequence. A 10 by 5 upright image gives twice = 100 or -100, depending
    // on its direction.
    const Point2 ring[4] = {tl, tr, br, bl};
    double twice = 0.0;
    for (int k = 0; k < 4; ++k)
        twice += double(ring[k].x) * ring[(k + 1) % 4].y - double(ring[(k + 1) % 4].x) * ring[k].y;
    const int W = src.width(), H = src.height();
    float minX = tl.x, maxX = tl.x, minY = tl.y, maxY = tl.y;
    for (const Point2 &p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    double scale = 0.0;
    QImage dst = quadresample::NewTarget(W, H, twice, minX, minY, maxX, maxY, scale);
    if (dst.isNull())
        return nullptr;
    auto px = [&](const Point2 &p) {
        return Point2(float((double(p.x) - minX) * scale), float((double(p.y) - minY) * scale));
    };
    const Point2 q00 = px(tl), q10 = px(tr), q01 = px(bl), q11 = px(br);
    QElapsedTimer timer;
    timer.start();
    const int w = dst.width(), h = dst.height();
    const quadresample::RowAccess rows(dst);
    quadresample::RunBands([&](int band) {
        static const float offsets[4][2] = {{0.33f, 0.33f}, {0.66f, 0.33f}, {0.33f, 0.66f},
                                            {0.66f, 0.66f}};
        // Each band takes every fourth row, so no two bands write the same row and they need no
        // lock.
        for (int y = band; y < h; y += 4) {
            QRgb *row = rows.Row(y);
            for (int x = 0; x < w; ++x) {
                int count = 0, a = 0, r = 0, g = 0, bl2 = 0;
                for (const auto &o : offsets) {
                    float s = 0, t = 0;
                    if (!quadresample::InvertBilinear(q00, q10, q01, q11,
                                                      Point2(x + o[0], y + o[1]), s, t))
                        continue;
                    // s, t below 1 first: a far root must not overflow the int conversion.
                    if (s < 0.0f || t < 0.0f || s >= 1.0f || t >= 1.0f || int(s * W) >= W ||
                        int(t * H) >= H)
                        continue;
                    const QRgb p = reinterpret_cast<const QRgb *>(src.constScanLine(int(t * H)))[int(s * W)];
                    a += qAlpha(p);
                    r += qRed(p);
                    g += qGreen(p);
                    bl2 += qBlue(p);
                    ++count;
                }
                // Dividing by the samples that hit, not by four, keeps edge pixels at full
                // strength: two opaque hits sum to alpha 510 and give 255. A pixel without hits is
                // left as NewTarget made it.
                if (count)
                    row[x] = qRgba(r / count, g / count, bl2 / count, a / count);
            }
        }
    }, threadedBitmaps);
    qCDebug(lcKerfXpert) << "uSec:" << timer.nsecsElapsed() / 1000;
    return std::unique_ptr<Shape>(quadresample::MakeBitmap(b, dst, minX, minY, maxX, maxY));
}
