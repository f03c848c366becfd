/*
 * Bends paths and bitmaps through a 4 x 4 Bezier patch laid over a source area. Run checks the
 * area, then hands the sources to shared helpers that call back into DeformShape, which leads to
 * DeformPath for outlines and to DeformBitmap for images. Both place their points with MapPoint.
 * Paths are first cut into short cubics, so that they have enough vertices to bend; bitmaps are
 * redrawn cell by cell over a mapped mesh. Commit works on the lists that Run filled, so it comes
 * after it.
 */
#include "geometry/vector/ShapeDeformer.h"

#include "core/geometry/CubicBezier.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/DebugFlag.h"
#include "core/geometry/Distance.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/vector/QuadResample_p.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

// Cells along each side of the bitmap mesh, which makes 33 x 33 mesh points. Inside a cell the
// patch is taken as bilinear, so a larger value follows the bend more closely and costs more
// cells.
constexpr int kGrid = 32;

Vert Plain(const Point2 &p)
{
    Vert v;
    v.pos = p;
    v.out = v.in = Point2(1.0f, 0.0f);
    return v;
}

// Length as a sum of chords. The step starts at a third and is halved, at most 16 times, until the
// point at one step lies within 0.01 of the line from the start to the point at two steps. That
// step then serves the whole curve.
float CubicLengthEstimate(const Point2 &a, const Point2 &c0, const Point2 &c1, const Point2 &b)
{
    float step = 0.33333334f;
    for (int k = 0; k < 16; ++k) {
        const Point2 far = CubicPoint(a, c0, c1, b, 2.0f * step);
        if (PointLineDistance(CubicPoint(a, c0, c1, b, step), a, far) < 0.01f)
            break;
        step *= 0.5f;
    }
    double sum = 0.0;
    Point2 prev = a;
    for (float t = step;; t += step) {
        const float c = std::min(t, 1.0f);
        const Point2 q = CubicPoint(a, c0, c1, b, c);
        sum += Point2::Length(q - prev);
        prev = q;
        if (c >= 1.0f)
            break;
    }
    return float(sum);
}

// Twice the signed area: a unit square gives 2 or -2, by its winding. The caller takes the
// absolute value, so cells the patch has mirrored still add to the sum.
double Shoelace(const Point2 (&q)[4])
{
    double s = 0;
    for (int k = 0; k < 4; ++k)
        s += double(q[k].x) * q[(k + 1) % 4].y - double(q[(k + 1) % 4].x) * q[k].y;
    return s;
}

} // namespace

QString ShapeDeformer::UndoName()
{
    return QStringLiteral("Deform shapes");
}

// Spaces the control points at thirds, i along x and j along y; x = 10 and width = 30 give columns
// at 10, 20, 30 and 40. Evenly spaced Bernstein control points reproduce their input, so MapPoint
// then returns its argument, up to rounding. It reads sourceArea, so it has to run again once the
// area has changed.
void ShapeDeformer::Reset()
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            P(i, j) = Point2(sourceArea.x + sourceArea.width * float(i) / 3.0f,
                             sourceArea.y + sourceArea.height * float(j) / 3.0f);
}

// u and v are not clamped: a point outside the area is carried on by the same polynomials. Width
// and height are divisors and must not be zero, which is why Run checks the area first.
Point2 ShapeDeformer::MapPoint(const Point2 &p) const
{
    const float u = (p.x - sourceArea.x) / sourceArea.width;
    const float v = (p.y - sourceArea.y) / sourceArea.height;
    const float w = 1.0f - u;
    const float b[4] = {w * w * w, 3 * w * w * u, 3 * w * u * u, u * u * u};
    Point2 q[4];
    for (int j = 0; j < 4; ++j) {
        q[j] = Point2(0, 0);
        for (int i = 0; i < 4; ++i)
            q[j] += P(i, j) * b[i];
    }
    return CubicPoint(q[0], q[1], q[2], q[3], v);
}

bool ShapeDeformer::Run(bool bitmaps)
{
    deformBitmaps = bitmaps;
    // Cleared before the check, so a refused area leaves no results of an earlier run for Commit
    // to push.
    results.clear();
    replaced.clear();
    error.clear();
    if (!quadresample::UsableArea(sourceArea, controlPoints, 16)) {
        error = QCoreApplication::translate(
            "Deform", "The area to deform needs a finite width and height above zero.");
        return false;
    }
    return quadresample::MapSources(
        sources, [this](Shape *s) { return DeformShape(s); }, results, replaced, error,
        QCoreApplication::translate("Deform", "A shape to deform has invalid coordinates."),
        QCoreApplication::translate(
            "Deform", "The deformed shapes would lie beyond the range of coordinates."));
}

bool ShapeDeformer::Commit(UndoStack &stack)
{
    return quadresample::CommitResults(UndoName(), results, replaced, stack);
}

std::unique_ptr<Shape> ShapeDeformer::DeformShape(Shape *s) const
{
    return quadresample::MapShapeTree(
        s, deformBitmaps,
        [this](PathShape *path, const Shape *source) { return DeformPath(path, source); },
        [this](BitmapShape *bitmap) { return DeformBitmap(bitmap); });
}

std::unique_ptr<Shape> ShapeDeformer::DeformPath(PathShape *path, const Shape *source) const
{
    // A tenth of width plus height, but at least 0.5: an area of 100 x 60 gives 16, one of 2 x 1
    // gives 0.5.
    const float maxLength = std::max(0.5f, (sourceArea.width + sourceArea.height) / 10.0f);
    std::unique_ptr<PathShape> d = BuildDensePath(path, maxLength);
    d->cutSetting = source->cutSetting;
    d->powerScale = source->powerScale;
    d->cutOrderPriority = source->cutOrderPriority;
    QVector<Vert> &verts = d->verts.Writable();
    // Handles no cubic uses keep their (1, 0) marker.
    std::vector<quint8> used(size_t(verts.size()), 0);
    // Bit 1 marks a vertex whose out handle is in use, bit 2 one whose in handle is; side + 1
    // below picks the matching bit.
    for (const Prim &pr : d->prims) {
        if (pr.kind == PRIM_CUBIC) {
            used[size_t(pr.start)] |= 1;
            used[size_t(pr.end)] |= 2;
        }
    }
    for (int k = 0; k < verts.size(); ++k) {
        Vert &v = verts[k];
        const Point2 p = v.pos;
        const Point2 mapped = MapPoint(p);
        for (int side = 0; side < 2; ++side) {
            if (!(used[size_t(k)] & (side + 1)))
                continue;
            // Mapping only the handle's end would not keep the tangent, since the patch bends the
            // stretch up to it. A probe of 0.125 along the handle finds how far the patch turns
            // that direction at the vertex, the mapped handle end gives the length, and the old
            // direction is rotated by the turn. For a quarter turn c = 0 and sn = 1, so (L, 0)
            // becomes (0, L).
            Point2 *h = side == 0 ? &v.out : &v.in;
            const Point2 e = *h - p;
            const Point2 s = Point2::ScaledTo(e, 0.125f);
            const float aSrc = std::atan2(s.y, s.x);
            const Point2 m = MapPoint(p + s);
            const float aDst = std::atan2(m.y - mapped.y, m.x - mapped.x);
            const float length = Point2::Length(MapPoint(*h) - mapped);
            const Point2 r = Point2::ScaledTo(e, length);
            const float turn = aDst - aSrc, c = std::cos(turn), sn = std::sin(turn);
            *h = mapped + Point2(r.x * c - r.y * sn, r.x * sn + r.y * c);
        }
        v.pos = mapped;
    }
    return d;
}

std::unique_ptr<PathShape> ShapeDeformer::BuildDensePath(PathShape *path, float m)
{
    auto out = std::make_unique<PathShape>();
    const XForm t = path->FullTransform();
    QVector<Vert> verts;
    QVector<Prim> prims;
    if (!(m > 0.0f))
        m = 0.5f;
    if (path->prims.isEmpty()) {
        // A lone point (no prims) stays a point.
        QVector<Vert> points = path->verts.Data();
        for (Vert &v : points)
            v = Plain(t.Map(v.pos));
        out->verts = points;
        return out;
    }
    // Reuses the last vertex when the new piece starts within about 0.03 of it (0.001 is a squared
    // distance); otherwise a new vertex starts a separate run.
    auto startAt = [&](const Point2 &a) {
        if (!verts.isEmpty()) {
            const Point2 d = verts.last().pos - a;
            if (d.x * d.x + d.y * d.y <= 0.001f)
                return verts.size() - 1;
        }
        verts.append(Plain(a));
        return verts.size() - 1;
    };
    auto addCubic = [&](int from, const Point2 &c0, const Point2 &c1, const Point2 &b) {
        verts[from].out = c0;
        Vert v = Plain(b);
        v.in = c1;
        verts.append(v);
        prims.append({PRIM_CUBIC, from, verts.size() - 1});
        return verts.size() - 1;
    };
    for (const Prim &p : path->prims) {
        const Point2 a = t.Map(path->verts[p.start].pos);
        const Point2 b = t.Map(path->verts[p.end].pos);
        int from = startAt(a);
        if (p.kind == PRIM_CUBIC) {
            const Point2 c0 = t.Map(path->verts[p.start].out);
            const Point2 c1 = t.Map(path->verts[p.end].in);
            const float length = CubicLengthEstimate(a, c0, c1, b);
            // Written this way round so that a NaN length stays unsplit and does not reach the
            // cast to int below.
            if (!(length > m)) {
                addCubic(from, c0, c1, b);
                continue;
            }
            const int k = int(std::min(std::ceil(length / m), 100000.0f));
            CubicBezier rest{a, c0, c1, b};
            for (int j = 1; j < k; ++j) {
                // rest is what remains after j - 1 cuts, so the cut at j / k has to be restated in
                // its own range. With k = 4 the local values are 1/4, 1/3 and 1/2, which gives
                // four pieces of equal parameter width.
                const float done = float(j - 1) / float(k);
                const float local = (float(j) / float(k) - done) / (1.0f - done);
                CubicBezier left, right;
                CubicBezier::SplitAt(rest, local, left, right);
                from = addCubic(from, left.c1, left.c2, left.p3);
                rest = right;
            }
            addCubic(from, rest.c1, rest.c2, rest.p3);
        } else {
            const float length = Point2::Length(b - a);
            // A line shorter than a quarter of m stays a line and only its ends get mapped; a
            // longer one becomes cubics, whose handles let it bend. With m = 16, a length of 3
            // stays a line, 10 makes one cubic and 50 makes four.
            if (length < m * 0.25f) {
                verts.append(Plain(b));
                prims.append({PRIM_LINE, from, verts.size() - 1});
                continue;
            }
            const int k = length > m ? int(std::min(std::ceil(length / m), 100000.0f)) : 1;
            for (int j = 0; j < k; ++j) {
                const Point2 s = Point2::Lerp(a, b, float(j) / float(k));
                const Point2 e = Point2::Lerp(a, b, float(j + 1) / float(k));
                from = addCubic(from, Point2::Lerp(s, e, 0.33f), Point2::Lerp(s, e, 0.66f), e);
            }
        }
    }
    // When the path ends where it began, the last vertex is folded into the first: its in handle
    // moves over and the last prim ends at 0. Otherwise the joint would be two separate vertices.
    if (verts.size() > 1 && !prims.isEmpty()) {
        const Point2 d = verts.first().pos - verts.last().pos;
        if (std::fabs(d.x) <= 0.0001f && std::fabs(d.y) <= 0.0001f &&
            prims.last().end == verts.size() - 1) {
            verts.first().in = verts.last().in;
            prims.last().end = 0;
            verts.removeLast();
        }
    }
    out->verts = verts;
    out->prims = prims;
    return out;
}

// Goes from target to source: each target pixel is traced back through its cell to a source pixel,
// which leaves no holes where the patch stretches the image. Null when the corners, the source
// pixels or the target cannot be had.
std::unique_ptr<Shape> ShapeDeformer::DeformBitmap(BitmapShape *b) const
{
    Point2 c[4];
    if (!quadresample::ImageCorners(b, c))
        return nullptr;
    const QImage src = quadresample::SourceArgb(b);
    if (src.isNull())
        return nullptr;
    const int W = src.width(), H = src.height();
    std::vector<Point2> grid(size_t((kGrid + 1) * (kGrid + 1)));
    auto at = [&](int gx, int gy) -> Point2 & { return grid[size_t(gy * (kGrid + 1) + gx)]; };
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int gy = 0; gy <= kGrid; ++gy) {
        const float v = float(gy) / kGrid;
        const Point2 left = Point2::Lerp(c[0], c[2], v), right = Point2::Lerp(c[1], c[3], v);
        for (int gx = 0; gx <= kGrid; ++gx) {
            const Point2 p = MapPoint(Point2::Lerp(left, right, float(gx) / kGrid));
            at(gx, gy) = p;
            if (gx == 0 && gy == 0) {
                minX = maxX = p.x;
                minY = maxY = p.y;
            }
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    double twice = 0.0;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx) {
            const Point2 q[4] = {at(gx, gy), at(gx + 1, gy), at(gx + 1, gy + 1), at(gx, gy + 1)};
            twice += std::fabs(Shoelace(q));
        }
    double scale = 0.0;
    QImage dst = quadresample::NewTarget(W, H, twice, minX, minY, maxX, maxY, scale);
    if (dst.isNull())
        return nullptr;
    std::vector<Point2> pix(grid.size());
    for (size_t k = 0; k < grid.size(); ++k)
        pix[k] = Point2(float((double(grid[k].x) - minX) * scale),
                        float((double(grid[k].y) - minY) * scale));
    auto q = [&](int gx, int gy) { return pix[size_t(gy * (kGrid + 1) + gx)]; };
    const int w = dst.width(), h = dst.height();
    QElapsedTimer timer;
    timer.start();
    // Each band owns the pixel rows y = band (mod 4): cells meeting at a border never have
    // two threads write the same pixel, and the last row and column are reached.
    const quadresample::RowAccess rows(dst);
    quadresample::RunBands([&](int band) {
        static const float offsets[4][2] = {{0.33f, 0.33f}, {0.66f, 0.33f}, {0.33f, 0.66f},
                                            {0.66f, 0.66f}};
        for (int gy = 0; gy < kGrid; ++gy)
            for (int gx = 0; gx < kGrid; ++gx) {
                const Point2 q00 = q(gx, gy), q10 = q(gx + 1, gy), q01 = q(gx, gy + 1),
                             q11 = q(gx + 1, gy + 1);
                const float x0 = std::min({q00.x, q10.x, q01.x, q11.x});
                const float x1 = std::max({q00.x, q10.x, q01.x, q11.x});
                const float y0 = std::min({q00.y, q10.y, q01.y, q11.y});
                const float y1 = std::max({q00.y, q10.y, q01.y, q11.y});
                const int xs = std::max(0, int(std::floor(x0)));
                const int xe = std::min(int(std::ceil(x1)), w);
                int ys = std::max(0, int(std::floor(y0)));
                const int ye = std::min(int(std::ceil(y1)), h);
                // Moves ys up to the first row of this band: ys = 5 in band 2 gives (-3 % 4 + 4) %
                // 4 = 1, so row 6. The + 4 is needed because % keeps the sign of a negative left
                // side.
                ys += ((band - ys) % 4 + 4) % 4;
                for (int y = ys; y < ye; y += 4) {
                    QRgb *row = rows.Row(y);
                    for (int x = xs; x < xe; ++x) {
                        int count = 0, a = 0, r = 0, g = 0, bl = 0;
                        for (const auto &o : offsets) {
                            float s = 0, t = 0;
                            if (!quadresample::InvertBilinear(q00, q10, q01, q11,
                                                              Point2(x + o[0], y + o[1]), s, t))
                                continue;
                            // Half open, so a sample on the edge shared by two cells is not taken
                            // by both.
                            if (s < 0.0f || s >= 1.0f || t < 0.0f || t >= 1.0f)
                                continue;
                            // Takes one source pixel without blending: with W = 640, gx = 3 and s
                            // = 0.5 the column is 3.5 / 32 * 640 = 70.
                            const int sx = int((gx + s) / kGrid * W);
                            const int sy = int((gy + t) / kGrid * H);
                            if (sx < 0 || sy < 0 || sx >= W || sy >= H)
                                continue;
                            const QRgb p =
                                reinterpret_cast<const QRgb *>(src.constScanLine(sy))[sx];
                            a += qAlpha(p);
                            r += qRed(p);
                            g += qGreen(p);
                            bl += qBlue(p);
                            ++count;
                        }
                        // Divides by the samples that hit, so a pixel on the rim does not fade;
                        // with no hit it stays as it was. Where cells share a pixel the later one
                        // overwrites it, and each band visits the cells in the same order, so
                        // threading does not change the picture.
                        if (count)
                            row[x] = qRgba(r / count, g / count, bl / count, a / count);
                    }
                }
            }
    }, threadedBitmaps);
    qCDebug(lcKerfXpert) << "uSec:" << timer.nsecsElapsed() / 1000;
    return std::unique_ptr<Shape>(quadresample::MakeBitmap(b, dst, minX, minY, maxX, maxY));
}
