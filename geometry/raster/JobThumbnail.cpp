#include "geometry/raster/JobThumbnail.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

void JobThumbnail::SetSize(int w, int h)
{
    width = w;
    height = h;
    image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_ARGB32_Premultiplied);
    margin = 0.99f;
}

void JobThumbnail::SetShapes(const std::vector<Shape *> &list)
{
    shapes = list;
    bool first = true;
    bounds = Rect2();
    for (Shape *s : shapes) {
        if (!s)
            continue;
        const Rect2 &b = s->Bounds();
        if (first)
            bounds = b;
        else
            Rect2::Unite(bounds, b);
        first = false;
    }
}

void JobThumbnail::Render(bool antialias, bool bitmaps)
{
    drawBitmaps = bitmaps;
    image.fill(Qt::white);
    centre = bounds.Centre();
    const double fx = bounds.width > 0 ? width / double(bounds.width) : 0.0;
    const double fy = bounds.height > 0 ? height / double(bounds.height) : 0.0;
    double s = (fx > 0 && fy > 0) ? std::min(fx, fy) : std::max(fx, fy);
    if (!(s > 0))
        s = 1.0;
    s *= margin;
    const Prefs *prefs = Prefs::Singleton();
    const double sx = (prefs && prefs->MirrorX) ? -s : s;
    const double sy = (prefs && prefs->MirrorY) ? s : -s;
    view = QTransform(sx, 0, 0, sy, width / 2.0 - centre.x * sx, height / 2.0 - centre.y * sy);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, antialias);
    for (Shape *shape : shapes)
        DrawShape(painter, shape);
}

void JobThumbnail::Resize(int w, int h)
{
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    width = w;
    height = h;
}

void JobThumbnail::DrawShape(QPainter &painter, Shape *shape)
{
    if (!shape)
        return;
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            DrawShape(painter, static_cast<Shape *>(n));
        return;
    }
    if (shape->Type() == Shape::Type_Array)
        return;
    const XForm t = shape->FullTransform();
    const QTransform local(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    if (shape->Type() == Shape::Type_Bitmap) {
        auto *bitmap = static_cast<BitmapShape *>(shape);
        if (drawBitmaps && bitmap->sourceImage && !bitmap->sourceImage->isNull()) {
            painter.save();
            // Image rows run downwards; the design's y runs upwards.
            painter.setTransform(QTransform(1, 0, 0, -1, 0, 0) * local * view);
            painter.drawImage(QRectF(-bitmap->halfWidth, -bitmap->halfHeight,
                                     2 * bitmap->halfWidth, 2 * bitmap->halfHeight),
                              *bitmap->sourceImage);
            painter.restore();
            return;
        }
    }
    PathShape *outline = shape->OutlinePath();
    if (!outline)
        return;
    QPainterPath path;
    int lastEnd = -1;
    for (const Prim &p : outline->prims) {
        if (p.start < 0 || p.end < 0 || p.start >= outline->verts.size() || p.end >= outline->verts.size())
            continue;
        const Vert &a = outline->verts[p.start];
        const Vert &b = outline->verts[p.end];
        if (p.start != lastEnd)
            path.moveTo(a.pos.x, a.pos.y);
        if (p.kind == PRIM_CUBIC)
            path.cubicTo(a.out.x, a.out.y, b.in.x, b.in.y, b.pos.x, b.pos.y);
        else
            path.lineTo(b.pos.x, b.pos.y);
        lastEnd = p.end;
    }
    QColor colour(Qt::black);
    if (shape->cutSetting && shape->cutSetting->layer && shape->cutSetting->layer->color.isValid())
        colour = shape->cutSetting->layer->color;
    painter.save();
    painter.setTransform(local * view);
    QPen pen(colour);
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QImage RenderProjectThumbnail(const std::vector<Shape *> &shapes, int width, int height)
{
    JobThumbnail thumb;
    thumb.SetSize(width, height);
    thumb.SetShapes(shapes);
    thumb.Render(true, true);
    return thumb.Image();
}
