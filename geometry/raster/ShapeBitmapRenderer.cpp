/*
 * Draws shapes into a transparent image at a chosen resolution and can turn the result into a
 * bitmap shape placed over the originals. Render sets up the view first, then either outlines the
 * shapes in list order or collects them by layer and fills, strokes and draws images layer by
 * layer. Groups and arrays are resolved on the way down by multiplying transforms. The drawing
 * methods share two members: current, the shape-to-pixel transform that must be set before each
 * shape, and points, a buffer that each run empties when it ends.
 */
#include "geometry/raster/ShapeBitmapRenderer.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapImaging.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"

#include <QBuffer>
#include <QDebug>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>
#include <new>

namespace {

// Bounds on curve subdivision whatever the display tolerance says: a tolerance of 0 would
// otherwise split until single precision runs out.
constexpr float kMinTolerance = 0.01f; // pixels
// Each call of SubdivideCubic adds one point, so this depth limits a curve to 8191 points between
// its ends.
constexpr int kMaxDepth = 12;
// Up to 16,777,216 pixels the image uses 4 bytes each, 64 MB in all; larger ones use 2 bytes a
// pixel at the cost of colour depth.
constexpr qint64 kFullColourPixels = qint64(4096) * 4096;

QPointF Mapped(const QTransform &t, const Point2 &p)
{
    return t.map(QPointF(p.x, p.y));
}

Point2 ToPoint2(const QPointF &p)
{
    return Point2(float(p.x()), float(p.y()));
}

// The next link is read after f returns, so f must not delete or unlink the child.
template <class F>
void ForEachChild(Shape *group, F f)
{
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c;
         c = static_cast<Shape *>(c->next))
        f(c);
}

// The array's placements after its first (the sources' own place).
std::vector<XForm> CopyPlacements(ArrayShape *array)
{
    // The placements are read after the rebuild, so that they match the array's present state.
    array->Rebuild(false);
    std::vector<XForm> out;
    const XFormGrid grid = array->CellTransforms();
    bool first = true;
    for (const auto &row : grid)
        for (const XForm &cell : row) {
            if (!first)
                out.push_back(cell);
            first = false;
        }
    return out;
}

} // namespace

ShapeBitmapRenderer::ShapeBitmapRenderer()
{
    if (const Prefs *prefs = Prefs::Singleton()) {
        displayTolerance = prefs->DisplayTolerance;
        mirrorX = prefs->MirrorX;
        mirrorY = prefs->MirrorY;
    }
}

// Works out the image size and the design-to-pixel transform. At 254 dpi, 10 pixels per mm, a box
// of 20 by 10.05 mm becomes 200 by 101 pixels. On failure it sets lastError and returns false.
bool ShapeBitmapRenderer::SetupView(const Rect2 &b)
{
    // The comparison in SubdivideCubic is between squared lengths, hence the square. A tolerance
    // that is not finite becomes 1 pixel.
    const float tol = std::isfinite(displayTolerance) ? std::max(displayTolerance, kMinTolerance)
                                                      : 1.0f;
    squaredTolerance = tol * tol;
    width = height = 0.0f;
    const float perMm = float(resolution) / 25.4f;
    // Written as negated comparisons so that a NaN size is refused too. One side may be zero, but
    // not both.
    if (resolution <= 0 || !(b.width >= 0.0f) || !(b.height >= 0.0f)
        || (b.width <= 0.0f && b.height <= 0.0f)) {
        lastError = QStringLiteral("Nothing to render: the selection has no size.");
        return false;
    }
    // A side of no extent (a straight line) still gets one pixel.
    const double w = b.width > 0.0f ? double(std::ceil(perMm * b.width)) : 1.0;
    const double h = b.height > 0.0f ? double(std::ceil(perMm * b.height)) : 1.0;
    // Checked in double before anything becomes an int, so an enormous size is refused here
    // instead of overflowing later.
    if (!(w <= kMaxImageSide && h <= kMaxImageSide && w * h <= double(kMaxImagePixels))) {
        lastError = QStringLiteral("At %1 dpi the bitmap would be %2 x %3 pixels, more than the "
                                   "largest bitmap (%4 pixels a side, %5 pixels in all). Lower "
                                   "the resolution.")
                        .arg(resolution)
                        .arg(w, 0, 'f', 0)
                        .arg(h, 0, 'f', 0)
                        .arg(kMaxImageSide)
                        .arg(kMaxImagePixels);
        return false;
    }
    width = float(w);
    height = float(h);
    // One scale for both axes, the smaller of the two, so nothing is distorted or cut off by the
    // rounding up. A side of no extent has no say.
    float k = 0.0f;
    if (b.width > 0.0f)
        k = width / b.width;
    if (b.height > 0.0f)
        k = k > 0.0f ? std::min(k, height / b.height) : height / b.height;
    // QTransform applies the last call first: the box centre moves to the origin, is scaled, then
    // moves to the image centre. The y scale is negative unless mirrored, because image rows count
    // downwards. With scale 10, centre (50, 30) and a 200 by 100 image, (50, 31) lands on (100,
    // 40).
    view = QTransform();
    view.translate(width / 2.0, height / 2.0);
    view.scale(mirrorX ? -k : k, mirrorY ? k : -k);
    view.translate(-(b.x + b.width / 2.0), -(b.y + b.height / 2.0));
    viewRect = Rect2(0.0f, 0.0f, width, height);
    return true;
}

// Returns a null image on failure, with the reason in lastError. designBounds is left set for
// ConvertShapesToBitmap, which needs it to place the result.
QImage ShapeBitmapRenderer::Render(const QVector<Shape *> &shapes)
{
    lastError.clear();
    designBounds = ShapesBounds(shapes);
    if (shapes.isEmpty()) {
        lastError = QStringLiteral("Nothing to render: no shapes.");
        return QImage();
    }
    if (!SetupView(designBounds))
        return QImage();
    const int w = int(width), h = int(height);
    // Widened before multiplying, as the product of two int sides could overflow.
    const QImage::Format format = qint64(w) * h <= kFullColourPixels
                                      ? QImage::Format_ARGB32_Premultiplied
                                      : QImage::Format_ARGB4444_Premultiplied;
    QImage image;
    try {
        image = QImage(w, h, format);
    } catch (const std::bad_alloc &) {
        image = QImage();
    }
    if (image.isNull()) {
        qWarning() << "Unable to create bitmap buffer";
        lastError = QStringLiteral("Unable to create bitmap buffer");
        return QImage();
    }
    image.fill(QColor(255, 255, 255, 0));
    // Inches to metres: 300 dpi gives 11811 dots per metre after truncation.
    const int dpm = int(std::trunc(resolution * 39.37008));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    if (renderMode == NoFill)
        DrawOutlines(p, shapes, XForm::Identity);
    else
        DrawFilled(p, shapes);
    return image;
}

// The transform a is that of the enclosing groups; each level puts the shape's own in front of it.
void ShapeBitmapRenderer::DrawOutlines(QPainter &p, const QVector<Shape *> &list,
                                       const XForm &a)
{
    for (Shape *s : list) {
        const XForm t = XForm::Multiply(s->xform, a);
        if (s->Type() == Shape::Type_Group) {
            QVector<Shape *> children;
            ForEachChild(s, [&](Shape *c) { children.append(c); });
            DrawOutlines(p, children, t);
        } else if (s->Type() == Shape::Type_Array) {
            // Takes the list and a, not t. The sources are members of the list and are drawn in
            // their own turn, so only the further copies are added here.
            DrawArrayCopies(&p, s, list, a);
        } else {
            current = XForm::ToQTransform(t) * view;
            if (s->Type() == Shape::Type_Bitmap)
                DrawBitmap(p, static_cast<BitmapShape *>(s));
            else
                DrawPathOutline(p, s);
        }
    }
}

// Copies after the first, of the sources that are in the list; drawn, or collected by layer.
void ShapeBitmapRenderer::DrawArrayCopies(QPainter *p, Shape *shape, const QVector<Shape *> &list,
                                          const XForm &a)
{
    // Without a painter the same walk files the copies by layer for DrawFilled, so both modes
    // expand arrays alike.
    const bool collect = !p;
    auto *array = static_cast<ArrayShape *>(shape);
    const std::vector<XForm> copies = CopyPlacements(array);
    if (copies.empty())
        return;
    QVector<Shape *> drawn;
    // A source that was not passed in for rendering gets no copies either.
    for (Shape *src : qAsConst(array->sources))
        if (list.contains(src))
            drawn.append(src);
    for (const XForm &cell : copies) {
        for (Shape *src : qAsConst(drawn)) {
            // Own transform first, then the enclosing groups, and the cell's placement last, so a
            // copy is the finished source moved as a whole.
            const XForm t = XForm::Multiply(XForm::Multiply(src->xform, a), cell);
            if (src->Type() == Shape::Type_Group) {
                QVector<Shape *> children;
                ForEachChild(src, [&](Shape *c) { children.append(c); });
                if (collect)
                    CollectByLayer(children, t, 1);
                else
                    DrawOutlines(*p, children, t);
            } else if (collect) {
                Collect(src, t);
            } else {
                current = XForm::ToQTransform(t) * view;
                if (src->Type() == Shape::Type_Bitmap)
                    DrawBitmap(*p, static_cast<BitmapShape *>(src));
                else
                    DrawPathOutline(*p, src);
            }
        }
    }
}

void ShapeBitmapRenderer::DrawPathOutline(QPainter &p, Shape *shape)
{
    PathShape *path = shape->OutlinePath();
    if (!path || (shape->cutSetting && shape->cutSetting->hide))
        return;
    QColor colour = grey;
    if (!shape->cutSetting)
        colour = QColor(255, 255, 0);
    else if (useLayerColours && shape->cutSetting->layer)
        colour = shape->cutSetting->layer->color;
    QPen pen(colour);
    pen.setWidth(1);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    const QVector<Vert> &vs = path->verts.Data();
    int prevEnd = -1;
    // Primitives that share a vertex form one polyline, and a jump starts a new one: 0-1, 1-2, 5-6
    // gives the runs 0, 1, 2 and 5, 6.
    for (const Prim &q : path->prims.Data()) {
        if (q.start != prevEnd) {
            FlushPolyline(p);
            points.append(Mapped(current, vs[q.start].pos));
        }
        if (q.kind == PRIM_CUBIC)
            AddCurveOutline(p, Mapped(current, vs[q.start].pos), Mapped(current, vs[q.start].out),
                            Mapped(current, vs[q.end].in), Mapped(current, vs[q.end].pos));
        else
            points.append(Mapped(current, vs[q.end].pos));
        prevEnd = q.end;
    }
    FlushPolyline(p);
}

void ShapeBitmapRenderer::FlushPolyline(QPainter &p)
{
    if (points.isEmpty())
        return;
    // A polyline of one point would draw nothing, so a lone point is drawn as such.
    if (points.size() == 1)
        p.drawPoint(points[0]);
    else
        p.drawPolyline(points.constData(), points.size());
    points.clear();
}

// A cubic lies within the hull of its four control points, so if their box misses the image, the
// curve does too. The reverse does not hold: a curve reported visible may still be outside.
bool ShapeBitmapRenderer::CurveVisible(const QPointF &a, const QPointF &c0, const QPointF &c1,
                                       const QPointF &b) const
{
    Rect2 box = Rect2::FromCorners(ToPoint2(a), ToPoint2(b));
    Rect2::Include(box, ToPoint2(c0));
    Rect2::Include(box, ToPoint2(c1));
    return Rect2::Intersects(box, viewRect);
}

void ShapeBitmapRenderer::AddCurveOutline(QPainter &p, const QPointF &a, const QPointF &c0,
                                          const QPointF &c1, const QPointF &b)
{
    if (!AddCurveFilled(a, c0, c1, b)) {
        // Off the image: leave a gap.
        points.removeLast();
        FlushPolyline(p);
        points.append(b);
    }
}

// Appends the curve's points after a (already in the buffer); only b when it lies wholly
// outside the image, then false.
bool ShapeBitmapRenderer::AddCurveFilled(const QPointF &a, const QPointF &c0, const QPointF &c1,
                                         const QPointF &b)
{
    // The straight line to b keeps a filled outline connected. It lies in the same box as the
    // curve, so it changes no pixel of the image.
    if (!CurveVisible(a, c0, c1, b)) {
        points.append(b);
        return false;
    }
    // The start a may be a reference into points, as in DrawFilled. It is converted to a copy
    // before the first append, which could move the buffer.
    SubdivideCubic(ToPoint2(a), ToPoint2(c0), ToPoint2(c1), ToPoint2(b), 0);
    points.append(b);
    return true;
}

// Halves the curve until its midpoint is within tolerance of the chord's midpoint. The midpoint is
// added between the two halves, which keeps the points in order; the ends are left to the caller.
void ShapeBitmapRenderer::SubdivideCubic(const Point2 &p0, const Point2 &c0, const Point2 &c1,
                                         const Point2 &p1, int depth)
{
    const Point2 p01 = (p0 + c0) * 0.5f, p12 = (c0 + c1) * 0.5f, p23 = (c1 + p1) * 0.5f;
    const Point2 p012 = (p01 + p12) * 0.5f, p123 = (p12 + p23) * 0.5f;
    const Point2 m = (p012 + p123) * 0.5f;
    const Point2 d = m - (p0 + p1) * 0.5f;
    const Point2 chord = p0 - p1;
    // The first split is forced on longer curves because an S-shape can pass through the middle of
    // its chord. With (0,0), (0,10), (10,-10), (10,0) both midpoints are (5,0), and the curve
    // would be taken for a straight line.
    const bool split = depth < kMaxDepth
                       && (d.x * d.x + d.y * d.y > squaredTolerance
                           || (depth == 0
                               && chord.x * chord.x + chord.y * chord.y > 2.0f * squaredTolerance));
    if (split) {
        SubdivideCubic(p0, p01, p012, m, depth + 1);
        points.append(QPointF(m.x, m.y));
        SubdivideCubic(m, p123, p23, p1, depth + 1);
    } else {
        points.append(QPointF(m.x, m.y));
    }
}

void ShapeBitmapRenderer::DrawBitmap(QPainter &p, BitmapShape *bitmap)
{
    if (!bitmap->OutlinePath() || (bitmap->cutSetting && bitmap->cutSetting->hide))
        return;
    const QImage image = bitmap->AdjustedImage();
    if (image.isNull())
        return;
    // Pixel (0, 0) sits at (-a, -b) of the frame.
    QTransform pixels;
    pixels.translate(-bitmap->halfWidth, -bitmap->halfHeight);
    // Stretches the pixel grid over the frame: a halfWidth of 20 and 400 pixels give 0.1 units per
    // pixel.
    pixels.scale(2.0 * bitmap->halfWidth / image.width(), 2.0 * bitmap->halfHeight / image.height());
    p.save();
    // This replaces the painter's transform, so it is saved and restored around the image.
    // Outlines are mapped to pixels beforehand and need the painter without one.
    p.setTransform(pixels * current);
    p.setOpacity(1.0);
    p.drawImage(QRectF(0, 0, image.width(), image.height()), image);
    p.restore();
}

// Files the shape under its layer and lists each layer once. Shapes without a layer are kept under
// null and are not listed, so DrawFilled strokes them last.
void ShapeBitmapRenderer::Collect(Shape *shape, const XForm &t)
{
    CutSetting *layer = shape->cutSetting;
    entries[layer].push_back({shape, t});
    if (!layer)
        return;
    // Searched by pointer, as the key is a priority, which does not identify a layer.
    for (const auto &kv : layersByPriority)
        if (kv.second == layer)
            return;
    layersByPriority.emplace(layer->priority, layer);
}

void ShapeBitmapRenderer::CollectByLayer(const QVector<Shape *> &list, const XForm &a, int depth)
{
    for (Shape *s : list) {
        const XForm t = XForm::Multiply(s->xform, a);
        if (s->Type() == Shape::Type_Group) {
            QVector<Shape *> children;
            ForEachChild(s, [&](Shape *c) { children.append(c); });
            CollectByLayer(children, t, depth + 1);
        } else if (s->Type() == Shape::Type_Array) {
            DrawArrayCopies(nullptr, s, list, a);
        } else {
            Collect(s, t);
        }
    }
}

// Closes the run even if its last point is not its first, since a fill needs a closed outline.
void ShapeBitmapRenderer::AddBufferTo(QPainterPath &path)
{
    if (points.isEmpty())
        return;
    path.moveTo(points[0]);
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    points.clear();
}

void ShapeBitmapRenderer::DrawFilled(QPainter &p, const QVector<Shape *> &list)
{
    CollectByLayer(list, XForm::Identity, 0);
    auto stroke = [&](const std::vector<Entry> &es) {
        for (const Entry &e : es) {
            current = XForm::ToQTransform(e.transform) * view;
            DrawPathOutline(p, e.shape);
        }
    };
    for (const auto &kv : layersByPriority) {
        CutSetting *layer = kv.second;
        const std::vector<Entry> &es = entries[layer];
        const bool fillKind = layer->HasFill();
        if ((renderMode == FillAll && !layer->IsImage()) || fillKind) {
            QPainterPath path;
            // All closed shapes of a layer go into one path, so nesting makes holes: a point in a
            // circle inside a square is enclosed twice and stays empty.
            path.setFillRule(Qt::OddEvenFill);
            for (const Entry &e : es) {
                Shape *s = e.shape;
                PathShape *outline = s->OutlinePath();
                // Open shapes have no inside to fill; in a fill layer they still show through the
                // stroke that follows.
                if (!outline || s->Type() == Shape::Type_Bitmap || !s->IsClosed()
                    || (s->cutSetting && s->cutSetting->hide))
                    continue;
                current = XForm::ToQTransform(e.transform) * view;
                const QVector<Vert> &vs = outline->verts.Data();
                int prevEnd = -1;
                for (const Prim &q : outline->prims.Data()) {
                    if (q.start != prevEnd) {
                        AddBufferTo(path);
                        points.append(Mapped(current, vs[q.start].pos));
                    }
                    if (q.kind == PRIM_CUBIC)
                        AddCurveFilled(points.last(), Mapped(current, vs[q.start].out),
                                       Mapped(current, vs[q.end].in), Mapped(current, vs[q.end].pos));
                    else
                        points.append(Mapped(current, vs[q.end].pos));
                    prevEnd = q.end;
                }
                AddBufferTo(path);
            }
            const QColor colour = useLayerColours && layer->layer ? layer->layer->color : grey;
            p.fillPath(path, colour);
            if (fillKind)
                stroke(es);
        }
        if (renderMode != FillAll && layer->HasCut())
            stroke(es);
        // Images come after the strokes of their own layer, so they cover them.
        if (layer->IsImage())
            for (const Entry &e : es)
                if (e.shape->Type() == Shape::Type_Bitmap) {
                    current = XForm::ToQTransform(e.transform) * view;
                    DrawBitmap(p, static_cast<BitmapShape *>(e.shape));
                }
    }
    // Shapes of no layer are outlined as in the outline mode.
    auto orphans = entries.find(nullptr);
    if (orphans != entries.end())
        stroke(orphans->second);
    // Both lists hold plain pointers to the caller's shapes and must not outlive this call; left
    // in place, they would also be drawn again by the next render.
    entries.clear();
    layersByPriority.clear();
}

// Returns a new shape that the caller owns, or null. If rendering failed, the renderer's lastError
// says why; if saving or loading the PNG failed, it is empty.
BitmapShape *ConvertShapesToBitmap(ShapeBitmapRenderer &renderer, const QVector<Shape *> &shapes,
                                   int layerIndex)
{
    const QImage image = renderer.Render(shapes);
    if (image.isNull())
        return nullptr;
    QByteArray png;
    {
        // The buffer goes out of scope before png is read, so writing is finished by then.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return nullptr;
    }
    // A negative index means the current layer, or layer 0 if there is none.
    if (layerIndex < 0) {
        const LayerInfo *entry = CurrentLayerEntry();
        layerIndex = entry ? entry->index : 0;
    }
    auto bitmap = std::make_unique<BitmapShape>();
    bitmap->cutSetting = CutSettingForLayer(layerIndex, true);
    // Oriented like any loaded image, so the frame shows the render the right way up.
    if (!bitmap->LoadImageData(png, true))
        return nullptr;
    // Measured after loading, since the image determines the frame. The shape is then moved so
    // that the x and y of its bounds match those of the rendered shapes.
    const Rect2 placed = bitmap->Bounds();
    bitmap->Translate(Point2(renderer.designBounds.x - placed.x, renderer.designBounds.y - placed.y));
    return bitmap.release();
}
