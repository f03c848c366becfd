/*
 * Builds small paths for the tests directly from vertex and prim lists. The vertex and prim makers
 * feed MakePath, which stores the lists as given without looking at the indices, so a test can
 * also build prims that name missing vertices. Polyline chains its points by index, while
 * AddSquare goes through the path's own AddLine.
 */
#pragma once

#include "core/shapes/PathShape.h"

#include <initializer_list>
#include <memory>
#include <vector>

namespace pathtest {

// The handles get the same value in every such vertex, so equal places and flags give equal
// records.
inline Vert V(float x, float y, quint8 flag = 0)
{
    Vert v;
    v.pos = Point2(x, y);
    v.out = Point2(1.0f, 0.0f);
    v.in = Point2(1.0f, 0.0f);
    v.flag = flag;
    return v;
}

inline Vert C(float x, float y, Point2 out, Point2 in)
{
    Vert v = V(x, y);
    v.out = out;
    v.in = in;
    return v;
}

inline Prim L(int a, int b) { return Prim{PRIM_LINE, a, b}; }
inline Prim B(int a, int b) { return Prim{PRIM_CUBIC, a, b}; }

inline std::unique_ptr<PathShape> MakePath(std::initializer_list<Vert> vs,
                                           std::initializer_list<Prim> ps)
{
    auto p = std::make_unique<PathShape>();
    p->verts = QVector<Vert>(vs);
    p->prims = QVector<Prim>(ps);
    return p;
}

// Straight run through the points, closed by index onto vertex 0 when asked.
inline std::unique_ptr<PathShape> Polyline(const std::vector<Point2> &pts, bool closed);
// Needs the declaration above, or the call below would find only this overload, which takes no
// vector.
inline std::unique_ptr<PathShape> Polyline(std::initializer_list<Point2> pts, bool closed)
{
    return Polyline(std::vector<Point2>(pts), closed);
}

// The same from a vector of points.
inline std::unique_ptr<PathShape> Polyline(const std::vector<Point2> &pts, bool closed)
{
    auto p = std::make_unique<PathShape>();
    QVector<Vert> vs;
    for (const Point2 &q : pts)
        vs.append(V(q.x, q.y));
    QVector<Prim> ps;
    for (int i = 0; i + 1 < vs.size(); ++i)
        ps.append(L(i, i + 1));
    // Three points give 0-1, 1-2 and then 2-0. At least one point is needed, or the prim would
    // start at -1.
    if (closed)
        ps.append(L(vs.size() - 1, 0));
    p->verts = vs;
    p->prims = ps;
    return p;
}

// Adds a closed square of four lines, corner (x, y), through AddLine.
inline void AddSquare(PathShape &p, float x, float y, float size)
{
    p.AddLine({x, y}, {x + size, y});
    p.AddLine({x + size, y}, {x + size, y + size});
    p.AddLine({x + size, y + size}, {x, y + size});
    p.AddLine({x, y + size}, {x, y});
}

inline bool SameLists(const PathShape &a, const PathShape &b)
{
    return a.verts == b.verts && a.prims == b.prims;
}

} // namespace pathtest
