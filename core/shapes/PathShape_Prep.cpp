#include "core/shapes/PathShape.h"

#include <algorithm>
#include <cmath>

bool PathShape::UpdateClosed()
{
    if (!(stateFlags & State_SingleLoopDirty))
        return stateFlags & State_SingleLoop;

    const int n = prims.size();
    if (n < 2) {
        stateFlags |= State_ClosedDirty;
        return IsClosed();
    }

    const Prim *p = prims.constData();
    const Vert *v = verts.Data().constData();
    int start = p[0].start;
    for (int i = 1; i < n; ++i) {
        if (SameRecord(v[p[i].start], v[p[i - 1].end]))
            continue;
        // A new run begins: the one before must have come back to its start. Not cached,
        // so the next call looks again.
        if (!SameRecord(v[p[i - 1].end], v[start]))
            return false;
        start = p[i].start;
    }
    const Point2 &e = v[p[n - 1].end].pos;
    const Point2 &s = v[start].pos;
    if (e.x == s.x && e.y == s.y)
        stateFlags |= State_SingleLoop;
    else
        stateFlags &= quint8(~State_SingleLoop);
    stateFlags &= quint8(~State_SingleLoopDirty);
    return stateFlags & State_SingleLoop;
}

void PathShape::SetStartPrim(int index)
{
    const int n = prims.size();
    if (index <= 0 || index >= n)
        return;
    QVector<Prim> &list = prims.Writable();
    std::rotate(list.begin(), list.begin() + index, list.end());
    // Runs are found from the prim order, so a cached closed answer may no longer hold.
    stateFlags |= State_ClosedDirty | State_SingleLoopDirty;
}

int PathShape::NearestPrimStart(const Point2 &point)
{
    const int n = prims.size();
    if (n == 0)
        return 0;
    const XForm xf = FullTransform();
    const Prim *p = prims.constData();
    const Vert *v = verts.Data().constData();
    int best = 0;
    double bestDist = 1e26 * 1e26; // squared
    for (int i = 0; i < n; ++i) {
        const Point2 q = xf.Map(v[p[i].start].pos);
        const double dx = double(q.x) - point.x, dy = double(q.y) - point.y;
        const double d = dx * dx + dy * dy;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

int PathShape::SubdivideLines(float maxLength)
{
    // Not above 0 (or NaN) would ask for endless pieces.
    if (!(maxLength > 0.0f))
        return 0;
    const int n = prims.size();
    const QVector<Prim> &oldPrims = prims.Data();
    QVector<Vert> newVerts;
    QVector<Prim> newPrims;
    bool split = false;
    for (int i = 0; i < n; ++i) {
        const Prim &pr = oldPrims[i];
        const Vert a = verts[pr.start];
        const Vert b = verts[pr.end];
        const double dx = double(b.pos.x) - a.pos.x, dy = double(b.pos.y) - a.pos.y;
        const double len = std::sqrt(dx * dx + dy * dy);
        // A cubic is not a line: cutting it along its chord would lose the curve.
        if (pr.kind != PRIM_LINE || !(len > maxLength) || !std::isfinite(len)) {
            if (split)
                newPrims.append(pr);
            continue;
        }
        if (!split) {
            split = true;
            newVerts = verts.Data();
            newPrims.reserve(n + 16);
            for (int j = 0; j < i; ++j)
                newPrims.append(oldPrims[j]);
        }
        const double pieces = std::ceil(len / maxLength);
        // Float positions cannot part more finely than this anyway.
        const int count = pieces > 1e7 ? 10000000 : int(pieces);
        Vert mid;
        mid.out = Point2(a.out.x, 0.0f);
        mid.in = mid.out;
        mid.flag = 0;
        int prev = pr.start;
        for (int k = 1; k < count; ++k) {
            const double t = double(k) / count;
            mid.pos = Point2(float(a.pos.x + dx * t), float(a.pos.y + dy * t));
            const int id = newVerts.size();
            newVerts.append(mid);
            newPrims.append(Prim{PRIM_LINE, prev, id});
            prev = id;
        }
        newPrims.append(Prim{PRIM_LINE, prev, pr.end});
    }
    if (split) {
        prims = PrimitiveArray(newPrims);
        verts = VertexArray(newVerts);
        Rebuild();
    }
    return 0;
}
