#include "core/shapes/PathShape.h"

#include "core/base/IdTable.h"
#include "core/base/RadixSort.h"

#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

quint64 FloatBits(float f)
{
    if (f == 0.0f)
        f = 0.0f; // 0.0 and -0.0 are the same coordinate
    quint32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Tag of a vertex record: equal records (SameRecord) have equal tags. Three independent
// mixes, so that the tags of a list do not wait on one another.
quint64 RecordTag(const Vert &v)
{
    const quint64 a = FloatBits(v.pos.x) | FloatBits(v.pos.y) << 32;
    const quint64 b = FloatBits(v.out.x) | FloatBits(v.out.y) << 32;
    const quint64 c = FloatBits(v.in.x) | FloatBits(v.in.y) << 32;
    return IdTable::Mix(a) ^ (IdTable::Mix(b ^ 0x9e3779b97f4a7c15ull) * 3)
           ^ (IdTable::Mix(c + v.flag) * 5);
}

bool HasNaN(const Vert &v)
{
    return std::isnan(v.pos.x) || std::isnan(v.pos.y) || std::isnan(v.out.x)
           || std::isnan(v.out.y) || std::isnan(v.in.x) || std::isnan(v.in.y);
}

} // namespace

void PathShape::Rebuild()
{
    const QVector<Vert> &oldVerts = verts.Data();
    const QVector<Prim> &oldPrims = prims.Data();
    const int n = oldVerts.size();
    // Scratch lists kept between calls: a job rebuilds every flattened path.
    static thread_local std::vector<KeyedIndex> keyed;
    static thread_local std::vector<int> scratch;
    // Equal records share a class, named by its first vertex; a record holding a NaN matches
    // no other and is a class of its own. Long lists sort by tag, which keeps the reads in
    // order.
    scratch.assign(size_t(4) * size_t(n), -1);
    int *classOf = scratch.data();
    int *byIndex = classOf + n;
    int *byClass = byIndex + n;
    int *firstOf = byClass + n; // the old vertex each new one copies
    if (n <= 4096) {
        // Short lists: a table of the first vertex of each record, which fits in the cache.
        static thread_local std::vector<std::pair<quint64, int>> table;
        size_t size = 16;
        while (size < 2 * size_t(n))
            size *= 2;
        table.assign(size, {0, -1});
        const size_t mask = size - 1;
        for (int i = 0; i < n; ++i) {
            classOf[i] = i;
            const Vert &v = oldVerts[i];
            if (HasNaN(v))
                continue;
            const quint64 tag = RecordTag(v);
            for (size_t k = size_t(tag) & mask;; k = (k + 1) & mask) {
                std::pair<quint64, int> &slot = table[k];
                if (slot.second < 0) {
                    slot = {tag, i};
                    break;
                }
                if (slot.first == tag && SameRecord(oldVerts[slot.second], v)) {
                    classOf[i] = slot.second;
                    break;
                }
            }
        }
    } else {
        keyed.clear();
        keyed.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            classOf[i] = i;
            if (!HasNaN(oldVerts[i]))
                keyed.push_back({RecordTag(oldVerts[i]), i});
        }
        RadixSortByKey(keyed);
        std::vector<int> firsts; // the classes met within one run of equal tags
        for (size_t k = 0; k < keyed.size();) {
            size_t e = k + 1;
            while (e < keyed.size() && keyed[e].key == keyed[k].key)
                ++e;
            if (e > k + 1) {
                firsts.clear();
                for (size_t j = k; j < e; ++j) {
                    const int i = keyed[j].index;
                    auto same = std::find_if(firsts.begin(), firsts.end(), [&](int f) {
                        return SameRecord(oldVerts[f], oldVerts[i]);
                    });
                    if (same == firsts.end())
                        firsts.push_back(i);
                    else
                        classOf[i] = *same;
                }
            }
            k = e;
        }
    }
    // New index by old index (also keeps a NaN vertex one vertex), then by class.
    int placed = 0;
    bool same = true; // every vertex keeps its index
    auto place = [&](int old) {
        int &id = byIndex[old];
        if (id >= 0)
            return id;
        int &shared = byClass[classOf[old]];
        if (shared < 0) {
            firstOf[placed] = old;
            shared = placed++;
        }
        id = shared;
        same = same && id == old;
        return id;
    };
    for (const Prim &p : oldPrims) {
        place(p.start);
        place(p.end);
    }
    // The start stays on its vertex; none when that vertex was dropped.
    const int start = startVertex >= 0 && startVertex < n ? byIndex[startVertex] : -1;
    // A private list that keeps every vertex where it is stays as it is.
    auto alone = [](const auto &list) {
        return list.HolderCount() <= 1 && !list.Pool() && list.IsSharable();
    };
    if (same && placed == n && alone(verts) && alone(prims)) {
        startVertex = start;
        return;
    }
    QVector<Vert> newVerts;
    newVerts.reserve(placed);
    for (int k = 0; k < placed; ++k)
        newVerts.append(oldVerts[firstOf[k]]);
    QVector<Prim> newPrims;
    newPrims.reserve(oldPrims.size());
    for (const Prim &p : oldPrims) {
        Prim q;
        q.kind = p.kind;
        q.start = byIndex[p.start];
        q.end = byIndex[p.end];
        newPrims.append(q);
    }
    prims = PrimitiveArray(newPrims);
    verts = VertexArray(newVerts);
    startVertex = start;
}

bool PathShape::JoinGaps(float tol, bool average)
{
    if (prims.size() < 2)
        return false;
    const XForm xf = FullTransform();

    // Start of the last run: the wrap-around step must not tear a closed last run open.
    auto lastRunStart = [this]() {
        int r = prims.size() - 1;
        while (r > 0 && prims[r].start == prims[r - 1].end)
            --r;
        return r;
    };
    // Welding onto the start of a closed run would overwrite the in handle its closing prim
    // uses; bridging would make it the tail of an open run. Such a run is left alone.
    auto runClosedFrom = [this](int j) {
        const int n = prims.size();
        int e = j;
        while (e + 1 < n && prims[e + 1].start == prims[e].end)
            ++e;
        return prims[e].end == prims[j].start;
    };

    bool changed = false;
    int b = 0;
    for (int j = 0; j < prims.size(); ++j) {
        const int n = prims.size();
        const int p = (n + j - 1) % n;
        const int t = prims[p].end;
        const int u = prims[j].start;
        if (t == u)
            continue;
        const int runStart = j == 0 ? lastRunStart() : b;
        if (t == prims[runStart].start || runClosedFrom(j)) {
            b = j;
            continue;
        }
        const Point2 a = xf.Map(verts[t].pos);
        const Point2 c = xf.Map(verts[u].pos);
        const float d = Point2::Length(c - a);
        if (!(d <= tol)) {
            b = j; // the gap stays: prim j starts a new run
            continue;
        }
        if (d < 0.00025f || average) {
            QVector<Vert> &vs = verts.Writable();
            if (average)
                vs[u].pos = Point2::Lerp(vs[t].pos, vs[u].pos, 0.5f);
            vs[u].in = vs[t].in;
            prims.At(p).end = u;
        } else {
            Prim bridge;
            bridge.kind = PRIM_LINE;
            bridge.start = t;
            bridge.end = u;
            prims.insert(j, bridge);
        }
        changed = true;
    }
    if (changed)
        Rebuild();
    return changed;
}

bool PathShape::HasGaps() const
{
    for (int i = 1; i < prims.size(); ++i)
        if (prims[i].start != prims[i - 1].end)
            return true;
    return false;
}

void PathShape::SplitSubpaths(QVector<Shape *> &out) const
{
    const int n = prims.size();
    if (n == 0)
        return;
    const int firstNew = out.size();

    // An open run that wraps from the last prim into prim 0 is walked from its own first prim,
    // so that it becomes one piece and prim 0 is not taken twice.
    int s = 0;
    if (n > 1 && prims[0].start == prims[n - 1].end) {
        int r = n - 1;
        while (r > 0 && prims[r].start == prims[r - 1].end)
            --r;
        if (r > 0 && prims[n - 1].end != prims[r].start)
            s = r;
    }

    PathShape *piece = nullptr;
    auto startPiece = [&](int c) {
        piece = new PathShape;
        piece->cutSetting = cutSetting;
        piece->cutOrderPriority = cutOrderPriority;
        piece->powerScale = powerScale;
        piece->originTag = originTag;
        piece->xform = xform;
        // Room for the piece's prims, as the walk below will find them.
        int length = 1;
        for (int k = c, next = (c + 1) % n; next != s && prims[next].start == prims[k].end;
             k = next, next = (next + 1) % n)
            ++length;
        QVector<Vert> &pv = piece->verts.Writable();
        pv.reserve(length + 1);
        piece->prims.Writable().reserve(length);
        pv.append(verts[prims[c].start]);
        pv.append(verts[prims[c].end]);
        Prim p;
        p.kind = prims[c].kind;
        p.start = 0;
        p.end = 1;
        piece->prims.append(p);
        out.append(piece);
    };

    int c = s;
    startPiece(c);
    for (;;) {
        const int next = (c + 1) % n;
        if (next == s)
            break;
        if (prims[next].start == prims[c].end) {
            QVector<Vert> &pv = piece->verts.Writable();
            QVector<Prim> &pp = piece->prims.Writable();
            Prim p;
            p.kind = prims[next].kind;
            p.start = pp.last().end;
            const Vert &e = verts[prims[next].end];
            if (SameRecord(e, pv[0])) {
                p.end = 0;
            } else {
                p.end = pv.size();
                pv.append(e);
            }
            pp.append(p);
        } else {
            startPiece(next);
        }
        c = next;
    }

    const bool manual = (editFlags & Edit_TabsAManual)
                        || (UsesTabListB() && (editFlags & Edit_TabsBManual));
    for (int i = firstNew; i < out.size(); ++i) {
        Shape *sh = out[i];
        if (manual) {
            sh->SetTabs(tabs, true);
            sh->SnapManualTabs(true, 0.0f);
        } else {
            sh->MarkChanged();
        }
    }
}

PathShape *PathShape::JoinEnds(const PathShape &other, int aPrim, int aEnd, int bPrim, int bEnd,
                               float closeTol) const
{
    PathShape *r = Clone();
    r->BakeTransform(0);
    const int n = prims.size();
    int k = verts.size();
    int f;
    if (aEnd == 1) {
        if (aPrim != 0 && aPrim != n - 1) {
            QVector<Prim> &ps = r->prims.Writable();
            QVector<Prim> rotated;
            rotated.reserve(n);
            rotated.append(ps.mid(aPrim + 1));
            rotated.append(ps.mid(0, aPrim + 1));
            ps = rotated;
            f = n - 1;
        } else {
            f = aPrim;
        }
    } else {
        r->Reverse();
        r->Rebuild();
        k = r->verts.size();
        f = n - aPrim - 1;
    }

    // The other path's full transform either way: its reversed clone has no parent, and its
    // own xform alone would misplace a path inside a group.
    std::unique_ptr<PathShape> temp;
    const PathShape *src = &other;
    const XForm bxf = other.FullTransform();
    if (bEnd == 1) {
        temp.reset(other.Clone());
        temp->Reverse();
        temp->Rebuild();
        bPrim = temp->prims.size() - bPrim - 1;
        src = temp.get();
    }

    const int m = src->prims.size();
    QVector<Vert> &rv = r->verts.Writable();
    rv.reserve(k + src->verts.size());
    for (const Vert &v : src->verts) {
        Vert w = v;
        w.pos = bxf.Map(v.pos);
        w.out = bxf.Map(v.out);
        w.in = bxf.Map(v.in);
        rv.append(w);
    }
    QVector<Prim> &rp = r->prims.Writable();
    const int firstAppended = rp.size();
    for (int i = 0; i < m; ++i) {
        Prim p = src->prims[(bPrim + i) % m];
        p.start += k;
        p.end += k;
        rp.append(p);
    }
    if (m > 0 && f >= 0 && f < firstAppended) {
        const int joint = rp[f].end;
        const int bStart = rp[firstAppended].start;
        rv[joint].out = rv[bStart].out;
        rp[firstAppended].start = joint;
    }
    temp.reset();
    r->Rebuild();

    if (!r->prims.isEmpty()) {
        const int first = r->prims.first().start;
        const int last = r->prims.last().end;
        const float d = Point2::Length(r->verts[first].pos - r->verts[last].pos);
        if (d <= closeTol) {
            const Point2 in = r->verts[last].in;
            r->prims.At(r->prims.size() - 1).end = first;
            r->verts.At(first).in = in;
            r->Rebuild();
        }
    }
    r->InvalidateAll();
    return r;
}

PathShape *JoinNearestPathEnds(PathShape *a, PathShape *b, float tol, float closeTol)
{
    if (!a || !b || a == b || a->prims.isEmpty() || b->prims.isEmpty())
        return nullptr;
    if (!Rect2::IntersectsExpanded(a->Bounds(), b->Bounds(), tol + 1e-6f))
        return nullptr;
    int i = 0, d = 0, j = 0, g = 0;
    if (!a->FindOpenStart(i, d) || !b->FindOpenStart(j, g))
        return nullptr;

    const XForm ax = a->FullTransform();
    const XForm bx = b->FullTransform();
    const Point2 aStart = ax.Map(a->verts[a->prims[i].start].pos);
    const Point2 aEnd = ax.Map(a->verts[a->prims[d].end].pos);
    const Point2 bStart = bx.Map(b->verts[b->prims[j].start].pos);
    const Point2 bEnd = bx.Map(b->verts[b->prims[g].end].pos);
    struct Candidate
    {
        Point2 p, q;
        int aPrim, aSide, bPrim, bSide;
    };
    const Candidate candidates[] = {
        {aStart, bStart, i, 0, j, 0},
        {aStart, bEnd, i, 0, g, 1},
        {aEnd, bStart, d, 1, j, 0},
        {aEnd, bEnd, d, 1, g, 1},
    };
    const Candidate *best = nullptr;
    float bestDist = 0.0f;
    for (const Candidate &c : candidates) {
        const float dist = Point2::Length(c.p - c.q);
        if (dist <= tol && (!best || dist < bestDist)) {
            best = &c;
            bestDist = dist;
        }
    }
    if (!best)
        return nullptr;
    return a->JoinEnds(*b, best->aPrim, best->aSide, best->bPrim, best->bSide, closeTol);
}
