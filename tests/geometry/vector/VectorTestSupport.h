#pragma once

#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"

#include <QImage>

#include <initializer_list>
#include <memory>

namespace vectortest {

inline Vert V(Point2 p)
{
    Vert v;
    v.pos = p;
    v.out = v.in = Point2(1.0f, 0.0f);
    return v;
}

// An open polyline through the points, or closed back to the first.
inline std::unique_ptr<PathShape> Poly(std::initializer_list<Point2> pts, bool closed = false)
{
    auto p = std::make_unique<PathShape>();
    for (const Point2 &q : pts)
        p->verts.append(V(q));
    const int n = p->verts.size();
    for (int i = 0; i + 1 < n; ++i)
        p->prims.append({PRIM_LINE, i, i + 1});
    if (closed && n > 2)
        p->prims.append({PRIM_LINE, n - 1, 0});
    return p;
}

inline std::unique_ptr<PathShape> Line(Point2 a, Point2 b)
{
    return Poly({a, b});
}

inline std::unique_ptr<PathShape> Rect(float x0, float y0, float x1, float y1)
{
    return Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// Positions of the path's prims in order, under its full transform.
inline QVector<Point2> Trace(PathShape &p)
{
    QVector<Point2> out;
    const XForm t = p.FullTransform();
    for (int i = 0; i < p.prims.size(); ++i) {
        if (i == 0)
            out.append(t.Map(p.verts[p.prims[i].start].pos));
        out.append(t.Map(p.verts[p.prims[i].end].pos));
    }
    return out;
}

// Opaque pseudo-random noise, the same for the same seed: any pixel two workers write
// differently shows.
inline QImage NoiseImage(int width, int height, quint32 seed)
{
    QImage img(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, seed | 0xff000000u);
        }
    return img;
}

// The image of a bitmap result as 32-bit ARGB.
inline QImage ResultImage(const std::unique_ptr<Shape> &result)
{
    return static_cast<BitmapShape *>(result.get())->sourceImage->convertToFormat(
        QImage::Format_ARGB32);
}

} // namespace vectortest
