/*
 * Draws shapes through one design-to-pixel transform into an image held by the object, then
 * optionally rescales it or converts it to 1-bit or indexed colour. Size and shapes have to be set
 * before Render, which derives scale and centring from both and then walks groups and arrays
 * recursively. The conversions work on whatever the image holds at that moment and replace it, so
 * they come after Render. Shape pointers are kept between calls and must stay valid until drawing
 * is done.
 */
#include "geometry/raster/JobThumbnail.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageTables.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <unordered_map>

// The image is at least 1 x 1 even for a zero or negative size, while width and height keep the
// values given.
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
        // The first shape's bounds are copied, not united, so the default rectangle takes no part
        // in the result. Null entries stay in the list and are skipped again when drawing.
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
    // A flat drawing, such as a horizontal line, has a factor of 0 on one axis and is fitted by
    // the other; if both are 0 the scale is 1. A 200 x 100 image with 50 x 50 bounds gives factors
    // 4 and 2, so the scale is 2, or 1.98 after the margin.
    double s = (fx > 0 && fy > 0) ? std::min(fx, fy) : std::max(fx, fy);
    if (!(s > 0))
        s = 1.0;
    s *= margin;
    const Prefs *prefs = Prefs::Singleton();
    const double sx = (prefs && prefs->MirrorX) ? -s : s;
    // Image rows run downwards, so y is negated unless the preference mirrors it.
    const double sy = (prefs && prefs->MirrorY) ? s : -s;
    // The offsets put the centre of the bounds on the middle of the image, whatever the signs of
    // the scales.
    view = QTransform(sx, 0, 0, sy, width / 2.0 - centre.x * sx, height / 2.0 - centre.y * sy);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialias);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, antialias);
    for (Shape *shape : shapes)
        DrawShape(painter, shape);
}

// Only the existing pixels are scaled; the view transform still fits the old size until the next
// Render.
void JobThumbnail::Resize(int w, int h)
{
    image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    width = w;
    height = h;
}

void JobThumbnail::ToMonochrome()
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    ImageTables tables;
    // Exponent 1 gives a linear ramp and is always accepted, so the result needs no check.
    InitImageTables(tables, 1.0f);
    image = DitherStucki(tables, grey, 128);
}

namespace {

QRgb Quantised(QRgb pixel)
{
    // Drops the alpha and the low four bits of each channel: 0x80123456 becomes 0xFF103050.
    return (pixel & 0xF0F0F0u) | 0xFF000000u;
}

constexpr QRgb kQuantisedWhite = 0xFFF0F0F0u;

// Every pixel through map (quantised colour -> index); new colours from add.
template <typename Add>
QImage Indexed(const QImage &source, std::unordered_map<QRgb, int> &map, Add add)
{
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(argb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *line = out.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb c = Quantised(in[x]);
            auto it = map.find(c);
            // The add callback runs once per distinct colour; a colour already in the map, such as
            // a preset white, never reaches it.
            if (it == map.end())
                it = map.emplace(c, add(c)).first;
            line[x] = uchar(it->second);
        }
    }
    return out;
}

} // namespace

int JobThumbnail::ReduceColours(int whiteIndex)
{
    std::unordered_map<QRgb, int> map;
    if (whiteIndex != -1)
        map[kQuantisedWhite] = whiteIndex;
    QVector<QRgb> palette;
    int found = 0;
    // Colours past the 8-bit range share the last index.
    QImage out = Indexed(image, map, [&](QRgb c) {
        // With white index 3, colours take 0 to 2, and a fourth one gets index 2 without being
        // counted in found.
        if (palette.size() >= 255 || (whiteIndex >= 0 && palette.size() >= whiteIndex))
            return std::max(0, int(palette.size()) - 1);
        palette.append(c);
        ++found;
        return int(palette.size()) - 1;
    });
    if (whiteIndex != -1) {
        // White has to sit exactly at its index: one colour and white index 3 give a palette of
        // that colour followed by three whites.
        while (palette.size() < whiteIndex)
            palette.append(kQuantisedWhite);
        palette.append(kQuantisedWhite);
    }
    out.setColorTable(palette);
    image = out;
    return found;
}

void JobThumbnail::MapToPalette(const QVector<QRgb> &palette, int whiteIndex)
{
    // Presetting white here makes it win over an equal entry elsewhere in the palette.
    std::unordered_map<QRgb, int> map;
    if (whiteIndex != -1)
        map[kQuantisedWhite] = whiteIndex;
    QImage out = Indexed(image, map, [&](QRgb c) {
        // The colour looked up is already quantised, so a palette entry matches only if it is
        // opaque with zero low bits in each channel, as the entries made by ReduceColours are.
        const int at = palette.indexOf(c);
        return at < 0 ? 0 : at;
    });
    QVector<QRgb> table = palette;
    // Unmatched colours use index 0, so the table needs at least one entry.
    if (table.isEmpty())
        table.append(kQuantisedWhite);
    while (whiteIndex >= table.size())
        table.append(kQuantisedWhite);
    out.setColorTable(table);
    image = out;
}

void JobThumbnail::DrawShape(QPainter &painter, Shape *shape)
{
    if (!shape)
        return;
    // Containers return before the hide check below, so hiding is decided by each member's own cut
    // setting.
    if (shape->Type() == Shape::Type_Group) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            DrawShape(painter, static_cast<Shape *>(n));
        return;
    }
    if (shape->Type() == Shape::Type_Array) {
        const std::vector<Shape *> copies = static_cast<ArrayShape *>(shape)->TakeGeneratedShapes();
        for (Shape *copy : copies)
            DrawShape(painter, copy);
        // The generated copies belong to this call and are deleted once drawn.
        GridArrayBuilder::DeleteCopies(copies);
        return;
    }
    if (shape->cutSetting && shape->cutSetting->hide)
        return;
    const XForm t = shape->FullTransform();
    const QTransform local(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    if (shape->Type() == Shape::Type_Bitmap) {
        auto *bitmap = static_cast<BitmapShape *>(shape);
        // A bitmap that is not to be drawn, or has no source image, falls through to its outline.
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
        // A new subpath starts only where a primitive does not continue the previous one: 0-1,
        // 1-2, 2-0 form one contour, and 3-4 then starts another. The initial -1 matches no valid
        // start, so the first primitive always moves.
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
    // A cosmetic pen keeps its width in pixels; otherwise the transform would scale the line with
    // the drawing.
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
    // Returned by value, so the image outlives the local object.
    return thumb.Image();
}
