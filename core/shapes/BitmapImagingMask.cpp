/*
 * Paints shapes onto a raster the size of a texture with the texture as the brush, so the picture
 * shows only where the shapes lie. RenderShapesToMaskImage sets up a BitmapData, then
 * CollectShapes lists the leaf shapes and FillShapes joins their outlines into one path.
 * FlattenCubic and SubdivideCubic append curve points to the shared points list, which AddPoints
 * drains into the path. The setup has to come first, because flattening works in pixels and reads
 * clipRect and toleranceSq.
 */
#include "core/shapes/BitmapImagingMask.h"

#include "core/base/GlobalFlags.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/geometry/DebugFlag.h"

#include <QBrush>
#include <QColorSpace>
#include <QDebug>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// 4096 chords per cubic are far finer than any texture; bounds the work for a zero tolerance.
constexpr int kMaxSubdivision = 12;

QPointF Mid(const QPointF &a, const QPointF &b)
{
    return (a + b) * 0.5;
}

// Draws the pending points as lines from the path's current position and empties the list, so the
// next subpath starts with none left over.
void AddPoints(QPainterPath &path, std::vector<QPointF> &points)
{
    for (const QPointF &p : points)
        path.lineTo(p);
    points.clear();
}

} // namespace

void BitmapData::CollectShapes(const std::vector<Shape *> &list)
{
    for (Shape *shape : list) {
        if (!shape)
            continue;
        if (shape->IsGroup()) {
            std::vector<Shape *> children;
            const auto *group = static_cast<GroupShape *>(shape);
            for (MinNode *n = group->children.head; n; n = n->next)
                children.push_back(static_cast<Shape *>(n));
            CollectShapes(children);
        } else {
            records.emplace_back(shape, shape->FullTransform());
        }
    }
}

void BitmapData::FillShapes(QImage &target)
{
    QPainterPath path; // odd-even by default
    for (const auto &record : records) {
        Shape *shape = record.first;
        if (!shape->IsClosed())
            continue;
        PathShape *outline = shape->OutlinePath();
        if (!outline)
            continue;
        shapeTransform = XForm::MulQTransform(record.second, imageTransform);
        const auto &verts = outline->verts;
        const auto &prims = outline->prims;
        for (int i = 0; i < prims.size(); ++i) {
            const Prim &p = prims[i];
            if (p.start < 0 || p.end < 0 || p.start >= verts.size() || p.end >= verts.size())
                continue;
            // A prim that does not start where the previous one ended opens a new subpath: prims
            // 0-1, 1-2, 3-4 give a moveTo at vertex 0 and at vertex 3. Pending points are flushed
            // first, since they belong to the subpath before.
            if (i == 0 || p.start != prims[i - 1].end) {
                AddPoints(path, points);
                const Point2 s = verts[p.start].pos;
                path.moveTo(shapeTransform.map(QPointF(s.x, s.y)));
            }
            const Vert &a = verts[p.start];
            const Vert &b = verts[p.end];
            if (p.kind == PRIM_CUBIC) {
                FlattenCubic(shapeTransform.map(QPointF(a.pos.x, a.pos.y)),
                             shapeTransform.map(QPointF(a.out.x, a.out.y)),
                             shapeTransform.map(QPointF(b.in.x, b.in.y)),
                             shapeTransform.map(QPointF(b.pos.x, b.pos.y)));
            } else {
                points.push_back(shapeTransform.map(QPointF(b.pos.x, b.pos.y)));
            }
        }
        AddPoints(path, points);
    }
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(texture));
    // The shapes share one odd-even path, so a spot inside two of them stays unpainted: a shape
    // within another cuts a hole.
    painter.drawPath(path);
}

// A cubic stays inside the box of its four control points. When that box misses the raster, the
// chord to p3 replaces the curve; both lie inside the box, so the fill within the raster does not
// change.
void BitmapData::FlattenCubic(const QPointF &p0, const QPointF &c1, const QPointF &c2,
                              const QPointF &p3)
{
    const double minX = std::min({p0.x(), c1.x(), c2.x(), p3.x()});
    const double maxX = std::max({p0.x(), c1.x(), c2.x(), p3.x()});
    const double minY = std::min({p0.y(), c1.y(), c2.y(), p3.y()});
    const double maxY = std::max({p0.y(), c1.y(), c2.y(), p3.y()});
    const bool meets = maxX >= clipRect.x && minX <= clipRect.Right() && maxY >= clipRect.y
                       && minY <= clipRect.Top();
    if (meets) {
        points.push_back(p0);
        SubdivideCubic(p0, c1, c2, p3, true);
    }
    points.push_back(p3);
}

// Halves the cubic at its middle by repeated midpoints; m lies on the curve. Points are appended
// in curve order, left half, m, right half, without p0 and p3, which FlattenCubic adds.
void BitmapData::SubdivideCubic(const QPointF &p0, const QPointF &p1, const QPointF &p2,
                                const QPointF &p3, bool first, int depth)
{
    const QPointF p01 = Mid(p0, p1), p12 = Mid(p1, p2), p23 = Mid(p2, p3);
    const QPointF p012 = Mid(p01, p12), p123 = Mid(p12, p23);
    const QPointF m = Mid(p012, p123);
    const QPointF chord = Mid(p0, p3);
    const double dx = m.x() - chord.x(), dy = m.y() - chord.y();
    const double ex = p0.x() - p3.x(), ey = p0.y() - p3.y();
    // Flat enough means that m lies within the tolerance of the chord's middle. The first call
    // also looks at the chord's length, because an S-curve can pass through that middle: (0,0),
    // (0,10), (10,-10), (10,0) gives m = (5,0), deviation 0, yet at tolerance 1 its squared length
    // of 100 exceeds 2 and forces a split.
    const bool split = depth < kMaxSubdivision
                       && (toleranceSq < dx * dx + dy * dy
                           || (first && ex * ex + ey * ey > 2.0 * toleranceSq));
    if (!split) {
        points.push_back(m);
        return;
    }
    SubdivideCubic(p0, p01, p012, m, false, depth + 1);
    points.push_back(m);
    SubdivideCubic(m, p123, p23, p3, false, depth + 1);
}

QImage RenderShapesToMaskImage(BitmapData &data, bool crop)
{
    data.width = float(data.texture.width());
    data.height = float(data.texture.height());
    const double s = data.texture.dotsPerMeterX() / 1000.0;
    // Local millimetres become pixels with the bitmap's centre in the middle of the raster: at
    // 10000 dots per metre s is 10, so in a 200 by 100 texture (5,0) maps to (150,50).
    XForm toImage = XForm::FromScale(float(s));
    XForm::Translate(toImage, {data.width * 0.5f, data.height * 0.5f});
    const XForm inverse = data.bitmap ? XForm::Inverse(data.bitmap->FullTransform()) : XForm();
    data.imageTransform = XForm::ToQTransform(XForm::Multiply(inverse, toImage));
    data.clipRect = Rect2(0.0f, 0.0f, data.width, data.height);
    const Prefs *prefs = Prefs::Singleton();
    const float tol = prefs ? prefs->DisplayTolerance : 1.0f;
    data.toleranceSq = tol * tol;

    QImage image;
    if (data.texture.width() > 0 && data.texture.height() > 0) {
        QImage &t = data.target;
        const bool reusable = t.isDetached() && t.size() == data.texture.size()
                              && t.format() == QImage::Format_ARGB32 && t.offset().isNull()
                              && t.devicePixelRatio() == 1.0 && t.textKeys().isEmpty()
                              && !t.colorSpace().isValid();
        image = reusable ? std::move(t)
                         : QImage(data.texture.width(), data.texture.height(), QImage::Format_ARGB32);
    }
    data.target = QImage();
    if (image.isNull()) {
        qCDebug(lcKerfXpert) << "Unable to create bitmap buffer";
        return QImage();
    }
    image.fill(QColor(255, 255, 255, 0));
    // Truncation needs the extra digits: 254 * 39.37008 is just above 10000, while 39.37 would end
    // at 9999.
    const int dpm = int(data.dpi * 39.37008);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);

    std::vector<Shape *> list;
    if (data.shapes && data.shapes->IsGroup()) {
        const auto *group = static_cast<GroupShape *>(data.shapes);
        for (MinNode *n = group->children.head; n; n = n->next)
            list.push_back(static_cast<Shape *>(n));
    } else if (data.shapes) {
        list.push_back(data.shapes);
    }
    data.records.clear();
    data.CollectShapes(list);
    data.FillShapes(image);

    if (crop && data.shapes) {
        const Rect2 b = data.shapes->Bounds();
        const QPointF corners[4] = {
            data.imageTransform.map(QPointF(b.x, b.y)),
            data.imageTransform.map(QPointF(b.Right(), b.y)),
            data.imageTransform.map(QPointF(b.x, b.Top())),
            data.imageTransform.map(QPointF(b.Right(), b.Top()))};
        double x0 = corners[0].x(), x1 = x0, y0 = corners[0].y(), y1 = y0;
        for (const QPointF &c : corners) {
            x0 = std::min(x0, c.x());
            x1 = std::max(x1, c.x());
            y0 = std::min(y0, c.y());
            y1 = std::max(y1, c.y());
        }
        // Where the box reaches beyond the raster, QImage::copy fills in zero pixels, which are
        // transparent.
        image = image.copy(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
    }
    return image;
}
