/*
 * Supplies the steps that turn source shapes into resampled or remapped replacements. MapSources
 * reduces the sources to unlocked top-level shapes and runs a caller's mapping on them, for which
 * MapShapeTree can walk groups and subpaths. For bitmaps, ImageCorners, NewTarget, InvertBilinear
 * and RunBands cover placement, target size, pixel lookup and threading, and MakeBitmap wraps the
 * finished image. CommitResults then moves the results into one undo step.
 */
#include "geometry/vector/QuadResample_p.h"

#include "core/geometry/DebugFlag.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "geometry/vector/ResultCommit.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

namespace quadresample {

// Solves for t first, then gets s from it. For the unit square and p = (0.25, 0.75), g is zero, so
// a = 0, b = 1 and c = -0.75, giving t = 0.75 and s = 0.25. s and t are left untouched on failure,
// and s is not limited to [0, 1].
bool InvertBilinear(const Point2 &q00, const Point2 &q10, const Point2 &q01, const Point2 &q11,
                    const Point2 &p, float &s, float &t)
{
    // p = q00 + s e + t f + s t g
    const double ex = double(q10.x) - q00.x, ey = double(q10.y) - q00.y;
    const double fx = double(q01.x) - q00.x, fy = double(q01.y) - q00.y;
    const double gx = double(q00.x) - q10.x - q01.x + q11.x;
    const double gy = double(q00.y) - q10.y - q01.y + q11.y;
    const double hx = double(p.x) - q00.x, hy = double(p.y) - q00.y;
    // Eliminating s: (f x g) t^2 + (e x f + h x g) t + (h x e) = 0 with a x b = ax by - ay bx.
    const double a = fx * gy - fy * gx;
    const double b = ex * fy - ey * fx + hx * gy - hy * gx;
    const double c = hx * ey - hy * ex;
    auto sFor = [&](double tt, double &ss) {
        const double dx = ex + gx * tt, dy = ey + gy * tt;
        // Divides by the larger component of e + g t, which keeps the division stable. If the
        // larger one is zero both are, and s has no solution.
        if (std::fabs(dx) >= std::fabs(dy)) {
            if (dx == 0.0)
                return false;
            ss = (hx - fx * tt) / dx;
        } else {
            ss = (hy - fy * tt) / dy;
        }
        return std::isfinite(ss);
    };
    double tt = 0.0, ss = 0.0;
    // For a parallelogram g is zero and so is a; the quadratic formula would then divide by zero,
    // so the linear equation b t + c = 0 is solved instead.
    if (std::fabs(a) < 0.001) {
        if (b == 0.0)
            return false;
        tt = -c / b;
    } else {
        const double disc = b * b - 4.0 * a * c;
        if (disc < 0.0)
            return false;
        const double r = std::sqrt(disc);
        // The quadratic can have two roots; the second is taken when the first falls outside the
        // quad's range for t.
        tt = (-b - r) / (2.0 * a);
        if (tt < 0.0 || tt > 1.0)
            tt = (-b + r) / (2.0 * a);
    }
    if (!std::isfinite(tt) || !sFor(tt, ss))
        return false;
    s = float(ss);
    t = float(tt);
    return true;
}

// The work is always cut into four bands, threaded or not, so a band function can derive its rows
// from k alone. Workers get copies of the callable, but whatever it captures by reference is
// shared between them.
void RunBands(const std::function<void(int band)> &band, bool threaded)
{
    if (!threaded) {
        for (int k = 0; k < 4; ++k)
            band(k);
        return;
    }
    std::vector<std::thread> workers;
    for (int k = 1; k < 4; ++k)
        workers.emplace_back(band, k);
    // The caller does its own share before joining, so three threads serve four bands.
    band(0);
    for (std::thread &w : workers)
        w.join();
}

bool ImageCorners(BitmapShape *bitmap, Point2 (&corners)[4])
{
    PathShape *outline = bitmap->OutlinePath();
    if (!outline || outline->verts.size() != 4)
        return false;
    // Taking the extremes in local coordinates makes the corner order independent of the order in
    // which the outline stores its vertices. Rotation or skew enters afterwards through the full
    // transform.
    float minX = outline->verts[0].pos.x, maxX = minX;
    float minY = outline->verts[0].pos.y, maxY = minY;
    for (const Vert &v : outline->verts) {
        minX = std::min(minX, v.pos.x);
        maxX = std::max(maxX, v.pos.x);
        minY = std::min(minY, v.pos.y);
        maxY = std::max(maxY, v.pos.y);
    }
    const XForm t = bitmap->FullTransform();
    corners[0] = t.Map(Point2(minX, minY));
    corners[1] = t.Map(Point2(maxX, minY));
    corners[2] = t.Map(Point2(minX, maxY));
    corners[3] = t.Map(Point2(maxX, maxY));
    return true;
}

QImage SourceArgb(BitmapShape *bitmap)
{
    if (!bitmap->sourceImage || bitmap->sourceImage->isNull())
        return QImage();
    // RowAccess reads rows as QRgb, which needs this 32-bit layout whatever format the source
    // image has.
    return bitmap->sourceImage->convertToFormat(QImage::Format_ARGB32);
}

// Writes the resolution into the caller's image before handing it to the new shape. The caller
// owns the returned pointer.
BitmapShape *MakeBitmap(const Shape *source, QImage &image, float minX, float minY, float maxX,
                        float maxY)
{
    const float spanX = maxX - minX, spanY = maxY - minY;
    // Tiny spans would overflow the int resolution.
    auto dpm = [](double pixels, float span) {
        // Spans are divided by 1000 to get metres: 200 pixels over a span of 50 give 200 / 0.05 =
        // 4000 dots per metre.
        return int(std::min(std::round(pixels / (double(span) / 1000.0)), 2.0e9));
    };
    if (spanX > 0.0f)
        image.setDotsPerMeterX(dpm(image.width(), spanX));
    if (spanY > 0.0f)
        image.setDotsPerMeterY(dpm(image.height(), spanY));
    auto out = std::make_unique<BitmapShape>();
    out->cutSetting = source->cutSetting;
    if (!out->SetImage(image, false, true, false))
        return nullptr;
    // The translation puts the shape at the centre of the target rectangle.
    out->SetXForm(XForm::FromTranslation(Point2((minX + maxX) * 0.5f, (minY + maxY) * 0.5f)));
    return out.release();
}

std::unique_ptr<Shape>
MapShapeTree(Shape *s, bool bitmaps,
             const std::function<std::unique_ptr<Shape>(PathShape *, const Shape *)> &mapPath,
             const std::function<std::unique_ptr<Shape>(BitmapShape *)> &mapBitmap)
{
    // Arrays give null at any depth, so one inside a group is left out while its siblings are
    // still mapped.
    if (!s || s->IsArray())
        return nullptr;
    if (s->IsGroup()) {
        auto group = std::make_unique<GroupShape>();
        for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c;
             c = GroupShape::NextSibling(c)) {
            if (auto r = MapShapeTree(c, bitmaps, mapPath, mapBitmap))
                group->AddChild(r.release(), false);
        }
        // Returned even when no child gave a result; MapSources drops such a group when it is the
        // top-level result.
        return group;
    }
    if (s->Type() == Shape::Type_Bitmap)
        return bitmaps ? mapBitmap(static_cast<BitmapShape *>(s)) : nullptr;
    PathShape *path = s->OutlinePath();
    if (!path)
        return nullptr;
    if (path->prims.size() > 1 && path->HasBreaks()) {
        QVector<Shape *> runs;
        path->SplitSubpaths(runs);
        auto group = std::make_unique<GroupShape>();
        const XForm full = path->FullTransform();
        // The split runs are temporaries owned here and freed after mapping. They are given the
        // original's full transform, and the original is passed as the source.
        for (Shape *r : runs) {
            std::unique_ptr<Shape> run(r);
            run->SetXForm(full);
            if (auto m = mapPath(static_cast<PathShape *>(run.get()), s))
                group->AddChild(m.release(), false);
        }
        return group;
    }
    return mapPath(path, s);
}

// Keeps the pixel count per unit of area: 200 x 100 pixels mapped onto a 50 x 25 rectangle have
// twice = 2500, so scale = sqrt(20000 / 1250) = 4 and the target is again 200 x 100. The sign of
// twice, which depends on winding, does not matter.
QImage NewTarget(int W, int H, double twice, float minX, float minY, float maxX, float maxY,
                 double &scale)
{
    // Larger results would not fit in memory as one image.
    constexpr double kMaxPixels = 400.0e6;
    const double area = std::fabs(twice) * 0.5;
    if (!(area > 1e-12))
        return QImage();
    scale = std::sqrt(double(W) * H / area);
    const double dw = std::round((double(maxX) - minX) * scale);
    const double dh = std::round((double(maxY) - minY) * scale);
    qCDebug(lcKerfXpert) << "Src area:" << W * H << "Dest area:" << twice << "scale:" << scale
             << "srcSize:" << W << "x" << H << "dstSize:" << dw << "x" << dh;
    // Checked as doubles before the casts to int, which could otherwise overflow. A thin slanted
    // outline has a small area but wide bounds, so the target can need far more pixels than the
    // source.
    if (!std::isfinite(scale) || !std::isfinite(dw) || !std::isfinite(dh) || dw < 1 || dh < 1 ||
        dw * dh > kMaxPixels)
        return QImage();
    QImage dst(int(dw), int(dh), QImage::Format_ARGB32);
    if (dst.isNull())
        return QImage();
    // A new QImage holds uninitialised pixels; clearing it leaves those outside the mapped outline
    // transparent.
    dst.fill(Qt::transparent);
    return dst;
}

bool UsableArea(const Rect2 &area, const Point2 *handles, int n)
{
    // The negated comparisons reject NaN as well as zero and negative sizes; infinite values need
    // the explicit tests.
    if (!(area.width > 0.0f) || !(area.height > 0.0f) || !std::isfinite(area.x) ||
        !std::isfinite(area.y) || !std::isfinite(area.width) || !std::isfinite(area.height))
        return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(handles[i].x) || !std::isfinite(handles[i].y))
            return false;
    return true;
}

bool MapSources(const std::vector<Shape *> &sources,
                const std::function<std::unique_ptr<Shape>(Shape *source)> &map,
                std::vector<std::unique_ptr<Shape>> &results, std::vector<Shape *> &replaced,
                QString &error, const QString &badSource, const QString &outOfRange)
{
    results.clear();
    replaced.clear();
    // A shape inside a group stands for its top-level group: only top-level shapes can be
    // replaced, each once, and a locked one cannot be deleted for its result.
    std::vector<Shape *> tops;
    std::unordered_set<Shape *> seen;
    for (Shape *s : sources) {
        if (!s)
            continue;
        while (s->parent)
            s = s->parent;
        // Two children of one group climb to the same top, and the second insert fails, so the
        // group is mapped once.
        if (seen.insert(s).second && !s->IsLocked())
            tops.push_back(s);
    }
    // Checked for the whole list before any mapping starts, so a bad source ends the call without
    // work done.
    for (Shape *s : tops) {
        if (!HasFiniteCoordinates(s)) {
            error = badSource;
            return false;
        }
    }
    for (Shape *s : tops) {
        std::unique_ptr<Shape> r = map(s);
        // A group of nothing (say, of arrays only) is no result.
        if (!r || (r->IsGroup() && !static_cast<GroupShape *>(r.get())->FirstChild()))
            continue;
        if (!HasFiniteCoordinates(r.get())) {
            results.clear();
            replaced.clear();
            error = outOfRange;
            return false;
        }
        // Both lists grow together, so results[i] replaces replaced[i].
        results.push_back(std::move(r));
        replaced.push_back(s);
    }
    return true;
}

// results and replaced are empty afterwards whatever the return value.
bool CommitResults(const QString &name, std::vector<std::unique_ptr<Shape>> &results,
                   std::vector<Shape *> &replaced, UndoStack &stack)
{
    ResultCommit commit;
    commit.name = name;
    // The raw pointers must be collected before results is moved from on the way into
    // commit.added.
    commit.selection = RawShapes(results);
    commit.removed = QVector<Shape *>(replaced.begin(), replaced.end());
    commit.added = std::move(results);
    results.clear();
    replaced.clear();
    if (commit.added.empty())
        return false;
    return commit.Push(stack);
}

} // namespace quadresample
