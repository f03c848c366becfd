#include "geometry/vector/HullBuilder.h"

#include <algorithm>

namespace {

double IsLeft(const Point2 &a, const Point2 &b, const Point2 &c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
}

} // namespace

void HullBuilder::Init()
{
    hull.clear();
    points.clear();
    output = XForm::Identity;
}

void HullBuilder::AddPoints(const VertexArray &verts)
{
    for (const Vert &v : verts)
        points.append(v.pos);
}

void HullBuilder::Compute()
{
    hull.clear();
    const int n = points.size();
    if (n == 0)
        return;
    // Equal points are interchangeable, so the order is fully defined.
    std::sort(points.begin(), points.end(), [](const Point2 &a, const Point2 &b) {
        return a.x != b.x ? a.x > b.x : a.y > b.y;
    });
    const QVector<Point2> &p = points;
    int a = 0;
    while (a + 1 < n && p[a + 1].x == p[0].x)
        ++a;
    int b = n - 1;
    while (b > 0 && p[b - 1].x == p[n - 1].x)
        --b;
    if (a == n - 1) {
        hull.append(p[0]);
        if (p[a].y != p[0].y)
            hull.append(p[a]);
        hull.append(p[0]);
    } else {
        hull.append(p[0]);
        for (int i = a + 1; i <= b; ++i) {
            if (IsLeft(p[0], p[b], p[i]) >= 0 && i < b)
                continue;
            while (hull.size() >= 2 && IsLeft(hull[hull.size() - 2], hull.last(), p[i]) <= 0)
                hull.removeLast();
            hull.append(p[i]);
        }
        if (b != n - 1)
            hull.append(p[n - 1]);
        const int floor = hull.size();
        for (int i = b - 1; i >= a; --i) {
            if (IsLeft(p[n - 1], p[a], p[i]) >= 0 && i > a)
                continue;
            while (hull.size() > floor && IsLeft(hull[hull.size() - 2], hull.last(), p[i]) <= 0)
                hull.removeLast();
            hull.append(p[i]);
        }
        if (a != 0)
            hull.append(p[0]);
    }
    for (Point2 &q : hull)
        q = output.Map(q);
}
