#include "core/shapes/PathShape.h"
#include "core/shapes/PathBounds.h"

#include "core/base/Prefetch.h"
#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Grows rect by the flattened cubic unless both controls already lie inside it; the
// tolerance is read once, on the first cubic that needs it.
inline void IncludeCubic(Rect2 &rect, const Point2 &p0, const Point2 &c0, const Point2 &c1,
                         const Point2 &p1, float &tol, QVector<Point2> &flat)
{
    if (Rect2::ContainsPoint(rect, c0) && Rect2::ContainsPoint(rect, c1))
        return;
    if (tol < 0.0f)
        tol = OutputTolerance();
    flat.clear();
    FlattenCubic(p0, c0, c1, p1, tol, flat);
    for (const Point2 &q : qAsConst(flat))
        Rect2::Include(rect, q);
}

} // namespace

void PathShape::RefreshBounds()
{
    if (stateFlags & (State_BoundsDirty | State_ControlBoundsDirty)) {
        UpdateBounds();
        stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
    }
}

void PathShape::UpdateBounds()
{
    ComputePathBounds(*this, bounds, controlBounds);
}

namespace {

// Rect2::Include to the last bit, with the choice made by selects instead of a jump: the
// points of a path leave the rectangle too irregularly for a branch to be foreseen.
inline void IncludeSelect(Rect2 &r, const Point2 &p)
{
    const float right = r.x + r.width;
    const float bottom = r.y + r.height;
    const bool inside = (r.x <= p.x) & (p.x <= right) & (r.y <= p.y) & (p.y <= bottom);
    const float nx = std::min(r.x, p.x);
    const float ny = std::min(r.y, p.y);
    const float nw = std::max(p.x, right) - nx;
    const float nh = std::max(p.y, bottom) - ny;
    r.x = inside ? r.x : nx;
    r.y = inside ? r.y : ny;
    r.width = inside ? r.width : nw;
    r.height = inside ? r.height : nh;
}

} // namespace

namespace {

#if defined(__SSE2__)

// Whether every width the walk in order can work out from floats between lo and hi is
// exact: the floats of one sign from lo to hi are whole multiples of the gap above the one
// nearest to zero, and a multiple below 2^24 gaps is a float.
bool ExactSpan(float lo, float hi)
{
    float nearest;
    if (lo > 0.0f)
        nearest = lo;
    else if (hi < 0.0f)
        nearest = -hi;
    else
        return false;
    const float gap = std::nextafter(nearest, std::numeric_limits<float>::infinity()) - nearest;
    // The difference in double only ever rounds towards the limit, never below it.
    return double(hi) - double(lo) < double(gap) * 16777216.0;
}

// Both coordinates at once, each lane as XForm::Map works it out.
struct MapBoth
{
    explicit MapBoth(const XForm &xf)
        : m1(_mm_setr_ps(xf.m11, xf.m12, 0.0f, 0.0f)), m2(_mm_setr_ps(xf.m21, xf.m22, 0.0f, 0.0f)),
          d(_mm_setr_ps(xf.dx, xf.dy, 0.0f, 0.0f))
    {
    }
    __m128 operator()(const Point2 &p) const
    {
        static_assert(sizeof(Point2) == 2 * sizeof(float), "two floats, loaded as one double");
        double both;
        std::memcpy(&both, &p, sizeof both);
        const __m128 q = _mm_castpd_ps(_mm_set_sd(both));
        const __m128 x = _mm_shuffle_ps(q, q, 0x00), y = _mm_shuffle_ps(q, q, 0x55);
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, m1), _mm_mul_ps(y, m2)), d);
    }
    __m128 m1, m2, d;
};

// The bounds of a path of lines from the least and the greatest of its points' coordinates.
// Where ExactSpan holds on both axes, the walk in order keeps the rectangle's corner at the
// least so far and its far edge at the greatest so far, every width and the sum of corner
// and width exact: it ends at these same four floats. False, with nothing written, for a
// cubic, a point that is not a number, or a span that is not exact.
bool LineBoundsFromExtremes(const XForm &xf, const Vert *v, const Prim *pr, int n, Rect2 &out)
{
    const MapBoth map(xf);
    const __m128 first = map(v[0].pos);
    __m128 lo = first, hi = first, nan = _mm_cmpunord_ps(first, first);
    for (int i = 0; i < n; ++i) {
        const Prim &p = pr[i];
        if (p.kind == PRIM_CUBIC)
            return false;
        const __m128 a = map(v[p.start].pos);
        lo = _mm_min_ps(lo, a);
        hi = _mm_max_ps(hi, a);
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(a, a));
        // The walk takes this end too; taken again, as the next start, it changes nothing.
        if (i + 1 < n && pr[i + 1].start == p.end)
            continue;
        const __m128 b = map(v[p.end].pos);
        lo = _mm_min_ps(lo, b);
        hi = _mm_max_ps(hi, b);
        nan = _mm_or_ps(nan, _mm_cmpunord_ps(b, b));
    }
    if (_mm_movemask_ps(nan) & 3)
        return false;
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, lo);
    _mm_store_ps(high, hi);
    if (!ExactSpan(low[0], high[0]) || !ExactSpan(low[1], high[1]))
        return false;
    out = Rect2(low[0], low[1], high[0] - low[0], high[1] - low[1]);
    return true;
}

#endif

} // namespace

struct PathExtremes
{
    static constexpr int Kept = 3;
    // The primitive list they were found with, by block and count of writes (0 for none).
    quint64 primsId = 0, primsWrites = 0;
    float largestX = 0.0f, largestY = 0.0f; // the greatest |x| and |y|
    // Edge e ranks the points by the key -x, x, -y or y: its Kept points of the greatest
    // keys, the greatest key, and the greatest key of the rest (-inf when there is none).
    struct Edge
    {
        Point2 points[Kept];
        int count = 0;
        float best = 0.0f;
        float rest = -std::numeric_limits<float>::infinity();
    };
    Edge edges[4];
};

#if defined(__SSE2__)

namespace {

void ListKey(const PathListStorage *block, quint64 &id, quint64 &writes)
{
    id = block ? block->id : 0;
    writes = block ? block->writes : 0;
}

bool KeptFor(const PathExtremes &e, const PathShape &path)
{
    quint64 primsId, primsWrites;
    ListKey(path.prims.Storage(), primsId, primsWrites);
    return e.primsId == primsId && e.primsWrites == primsWrites;
}

// The extremes the path's vertex block keeps, for whatever primitive list.
const PathExtremes *KeptExtremes(const PathShape &path)
{
    const PathListStorage *block = path.verts.Storage();
    return block ? block->extremes.load(std::memory_order_acquire) : nullptr;
}

// Calls take(i) for each point the walk of ComputePathBounds takes: the first vertex, every
// start, and every end that the next prim does not start from. False for a cubic or an index
// out of the list.
template <class Take>
bool TakeLinePoints(const Prim *pr, int n, int count, const Take &take)
{
    take(0);
    for (int i = 0; i < n; ++i) {
        const Prim &p = pr[i];
        if (p.kind == PRIM_CUBIC || p.start < 0 || p.start >= count || p.end < 0 || p.end >= count)
            return false;
        take(p.start);
        if (i + 1 < n && pr[i + 1].start == p.end)
            continue;
        take(p.end);
    }
    return true;
}

// The keys -x, x, -y, y of a point, one to a lane.
inline __m128 Keys(const Point2 &p)
{
    const __m128 q = _mm_setr_ps(p.x, p.x, p.y, p.y);
    return _mm_xor_ps(q, _mm_setr_ps(-0.0f, 0.0f, -0.0f, 0.0f));
}

// The points the walk of ComputePathBounds takes, ranked on every edge: a first pass finds
// each edge's greatest key, a second keeps the points within a small window below it and
// the greatest key of the rest. An edge with more points in its window than it keeps takes
// the window's lower end as its rest instead (window 0: ties alone), and none when that
// fails too. Null for a path with a cubic, an index out of its list or a point that is not
// a finite number.
std::unique_ptr<PathExtremes> FindExtremes(const PathShape &path)
{
    const int count = path.verts.size();
    const int n = path.prims.size();
    if (count == 0)
        return nullptr;
    const Vert *v = path.verts.constData();
    const Prim *pr = path.prims.constData();
    const float inf = std::numeric_limits<float>::infinity();
    __m128 best = _mm_set1_ps(-inf);
    __m128 bad = _mm_setzero_ps();
    if (!TakeLinePoints(pr, n, count, [&](int i) {
            const __m128 k = Keys(v[i].pos);
            best = _mm_max_ps(best, k);
            // Not finite: k - k is not zero.
            bad = _mm_or_ps(bad, _mm_cmpneq_ps(_mm_sub_ps(k, k), _mm_setzero_ps()));
        }))
        return nullptr;
    if (_mm_movemask_ps(bad))
        return nullptr;
    alignas(16) float top[4];
    _mm_store_ps(top, best);
    auto made = std::make_unique<PathExtremes>();
    PathExtremes &e = *made;
    ListKey(path.prims.Storage(), e.primsId, e.primsWrites);
    e.largestX = std::max(top[0], top[1]);
    e.largestY = std::max(top[2], top[3]);
    for (const double share : {0x1p-12, 0.0}) {
        // The window of each edge: a small share of the span across. Whatever it rounds to,
        // every point in it is kept and the rest's greatest key is found exactly.
        alignas(16) float floor[4];
        for (int edge = 0; edge < 4; ++edge) {
            const double span = double(top[edge]) + double(top[edge ^ 1]);
            floor[edge] = float(double(top[edge]) - span * share);
        }
        const __m128 low = _mm_load_ps(floor);
        __m128 rest = _mm_set1_ps(-inf);
        int index[4][PathExtremes::Kept];
        bool full[4] = {false, false, false, false};
        for (PathExtremes::Edge &edge : e.edges)
            edge.count = 0;
        TakeLinePoints(pr, n, count, [&](int i) {
            const __m128 k = Keys(v[i].pos);
            const __m128 in = _mm_cmpge_ps(k, low);
            rest = _mm_max_ps(rest, _mm_or_ps(_mm_andnot_ps(in, k), _mm_and_ps(in, _mm_set1_ps(-inf))));
            const int mask = _mm_movemask_ps(in);
            if (!mask)
                return;
            for (int edge = 0; edge < 4; ++edge) {
                if (!(mask & (1 << edge)))
                    continue;
                PathExtremes::Edge &kept = e.edges[edge];
                bool known = false;
                for (int j = 0; j < kept.count; ++j)
                    known = known || index[edge][j] == i;
                if (known)
                    continue;
                if (kept.count == PathExtremes::Kept) {
                    full[edge] = true;
                    continue;
                }
                index[edge][kept.count] = i;
                kept.points[kept.count++] = v[i].pos;
            }
        });
        alignas(16) float below[4];
        _mm_store_ps(below, rest);
        bool overflow = false;
        for (int edge = 0; edge < 4; ++edge) {
            PathExtremes::Edge &kept = e.edges[edge];
            kept.best = top[edge];
            kept.rest = below[edge];
            overflow = overflow || full[edge];
            if (full[edge])
                kept.count = 0;
        }
        if (!overflow)
            break;
    }
    return made;
}

// Whether the points an edge keeps hold every point where a lane of the map is greatest,
// the lane being fl(fl(t + u) + d) with t the term of the edge's coordinate (|factor| lead,
// coordinates up to largestA in size) and u that of the other (other, largestB). Each term
// is within half a unit of its last place of the exact product; a point left out, whose t
// lies below that of the edge's best point by more than twice the greatest |u|, maps no
// higher, for both sums round in order.
bool EdgeLeads(const PathExtremes::Edge &edge, double lead, double largestA, double other, double largestB)
{
    if (edge.count == 0)
        return false;
    const double gap = double(edge.best) - double(edge.rest);
    return lead * gap * (1.0 - 0x1p-20) > 2.0 * other * largestB * (1.0 + 0x1p-20) + lead * largestA * 0x1p-22 + 1e-37;
}

// The edge that holds the points where the lane a*x + b*y (+ d) is greatest (sign 1) or
// least (sign -1), the larger term leading; null when neither does.
const PathExtremes::Edge *LeadingEdge(const PathExtremes &e, float a, float b, float sign)
{
    if (a != 0.0f) {
        const PathExtremes::Edge &edge = e.edges[a * sign > 0.0f ? 1 : 0];
        if (EdgeLeads(edge, std::fabs(double(a)), e.largestX, std::fabs(double(b)), e.largestY))
            return &edge;
    }
    if (b != 0.0f) {
        const PathExtremes::Edge &edge = e.edges[b * sign > 0.0f ? 3 : 2];
        if (EdgeLeads(edge, std::fabs(double(b)), e.largestY, std::fabs(double(a)), e.largestX))
            return &edge;
    }
    return nullptr;
}

bool Finite(float f)
{
    return f - f == 0.0f;
}

} // namespace

bool PathBoundsFromExtremes(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
    const PathExtremes *e = KeptExtremes(path);
    if (!e || !KeptFor(*e, path))
        return false;
    const XForm xf = path.FullTransform();
    if (!Finite(xf.m11) || !Finite(xf.m12) || !Finite(xf.m21) || !Finite(xf.m22) || !Finite(xf.dx)
        || !Finite(xf.dy))
        return false;
    // No sum comes near the float range: the walk meets no infinity and nothing that is not
    // a number.
    const double range = 1e37;
    if (std::fabs(double(xf.m11)) * e->largestX + std::fabs(double(xf.m21)) * e->largestY
                + std::fabs(double(xf.dx)) > range
        || std::fabs(double(xf.m12)) * e->largestX + std::fabs(double(xf.m22)) * e->largestY
                   + std::fabs(double(xf.dy)) > range)
        return false;
    const MapBoth map(xf);
    float low[2], high[2];
    for (int lane = 0; lane < 2; ++lane) {
        const float a = lane == 0 ? xf.m11 : xf.m12;
        const float b = lane == 0 ? xf.m21 : xf.m22;
        for (const float sign : {-1.0f, 1.0f}) {
            const PathExtremes::Edge *edge = LeadingEdge(*e, a, b, sign);
            if (!edge)
                return false;
            alignas(16) float mapped[4];
            _mm_store_ps(mapped, map(edge->points[0]));
            float best = mapped[lane];
            for (int k = 1; k < edge->count; ++k) {
                _mm_store_ps(mapped, map(edge->points[k]));
                best = sign > 0.0f ? std::max(best, mapped[lane]) : std::min(best, mapped[lane]);
            }
            // The walk's zero may be either sign, as its points come.
            if (best == 0.0f)
                return false;
            (sign > 0.0f ? high : low)[lane] = best;
        }
    }
    if (!ExactSpan(low[0], high[0]) || !ExactSpan(low[1], high[1]))
        return false;
    bounds = Rect2(low[0], low[1], high[0] - low[0], high[1] - low[1]);
    controlBounds = bounds;
    return true;
}

void ComputePathBoundsKeepingExtremes(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
    ComputePathBounds(path, bounds, controlBounds);
    const PathListStorage *block = path.verts.Storage();
    if (!block)
        return;
    const PathExtremes *kept = block->extremes.load(std::memory_order_acquire);
    if (kept && KeptFor(*kept, path))
        return;
    // Stale extremes are let go only by the block's one holder: no other thread reads them.
    const bool alone = block->ref.loadRelaxed() == 1;
    if (kept && !alone)
        return;
    std::unique_ptr<PathExtremes> found = FindExtremes(path);
    if (!kept) {
        const PathExtremes *none = nullptr;
        // A path sharing the block may have kept its own meanwhile, on another thread.
        if (found && block->extremes.compare_exchange_strong(none, found.get(), std::memory_order_acq_rel))
            found.release();
        return;
    }
    block->extremes.store(found.release(), std::memory_order_release);
    delete kept;
}

void FreePathExtremes(const PathExtremes *extremes)
{
    delete extremes;
}

void PrefetchPathLists(const PathShape &path)
{
    Prefetch(path.verts.Storage());
    Prefetch(path.prims.Storage());
}

void PrefetchPathExtremes(const PathShape &path)
{
    if (const PathExtremes *e = KeptExtremes(path)) {
        const char *at = reinterpret_cast<const char *>(e);
        for (size_t line = 0; line < sizeof(PathExtremes); line += 64)
            Prefetch(at + line);
        Prefetch(at + sizeof(PathExtremes) - 1);
    }
}

#else

void FreePathExtremes(const PathExtremes *extremes)
{
    delete extremes;
}

void PrefetchPathLists(const PathShape &)
{
}

void PrefetchPathExtremes(const PathShape &)
{
}

// Without the walk's shortcut there is nothing for extremes to stand in for.
bool PathBoundsFromExtremes(const PathShape &, Rect2 &, Rect2 &)
{
    return false;
}

void ComputePathBoundsKeepingExtremes(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
    ComputePathBounds(path, bounds, controlBounds);
}

#endif

void ComputePathBounds(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
#if defined(__SSE2__)
    if (!path.verts.isEmpty()) {
        Rect2 r;
        if (LineBoundsFromExtremes(path.FullTransform(), path.verts.constData(), path.prims.constData(),
                                   path.prims.size(), r)) {
            bounds = r;
            controlBounds = r;
            return;
        }
    }
#endif
    ComputePathBoundsInOrder(path, bounds, controlBounds);
}

void ComputePathBoundsInOrder(const PathShape &path, Rect2 &bounds, Rect2 &controlBounds)
{
    const XForm xf = path.FullTransform();
    const VertexArray &verts = path.verts;
    Rect2 b = verts.isEmpty() ? Rect2() : Rect2::FromPoint(xf.Map(verts[0].pos));
    const Vert *v = verts.constData();
    const Prim *pr = path.prims.constData();
    const int n = path.prims.size();
    // Up to the first cubic both rectangles take the same points: one is worked out.
    int i = 0;
    for (; i < n; ++i) {
        const Prim &p = pr[i];
        if (p.kind == PRIM_CUBIC)
            break;
        IncludeSelect(b, xf.Map(v[p.start].pos));
        // A line's end that the next prim starts from is included by that prim, next.
        if (i + 1 < n && pr[i + 1].start == p.end)
            continue;
        IncludeSelect(b, xf.Map(v[p.end].pos));
    }
    Rect2 c = b;
    float tol = -1.0f;
    QVector<Point2> flat;
    for (; i < n; ++i) {
        const Prim &p = pr[i];
        const Point2 p0 = xf.Map(v[p.start].pos);
        Rect2::Include(b, p0);
        Rect2::Include(c, p0);
        if (p.kind != PRIM_CUBIC && i + 1 < n && pr[i + 1].start == p.end)
            continue;
        const Point2 p1 = xf.Map(v[p.end].pos);
        Rect2::Include(b, p1);
        Rect2::Include(c, p1);
        if (p.kind != PRIM_CUBIC)
            continue;
        const Point2 c0 = xf.Map(v[p.start].out);
        const Point2 c1 = xf.Map(v[p.end].in);
        Rect2::Include(c, c0);
        Rect2::Include(c, c1);
        IncludeCubic(b, p0, c0, c1, p1, tol, flat);
    }
    bounds = b;
    controlBounds = c;
}

void PathShape::AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                                bool ignoreFrame)
{
    AddOutputBoundsFor(cutSetting, extra, rect, found, ignoreOutput, ignoreFrame);
}

void PathShape::AddOutputBoundsFor(const CutSetting *setting, const XForm &extra, Rect2 &rect,
                                   bool &found, bool ignoreOutput, bool ignoreFrame)
{
    if (!setting || !(ignoreFrame || setting->frame) || !(ignoreOutput || setting->doOutput))
        return;
    const XForm xf = FullTransform() * extra;
    const Vert *v = verts.constData();
    const Prim *pr = prims.constData();
    const int n = prims.size();
    float tol = -1.0f;
    QVector<Point2> flat;
    for (int i = 0; i < n; ++i) {
        const Prim &p = pr[i];
        const Point2 p0 = xf.Map(v[p.start].pos);
        // A line's end that the next prim starts from is included by that prim, next.
        if (found && p.kind != PRIM_CUBIC && i + 1 < n && pr[i + 1].start == p.end) {
            Rect2::Include(rect, p0);
            continue;
        }
        const Point2 p1 = xf.Map(v[p.end].pos);
        if (!found) {
            rect = Rect2::FromCorners(p0, p1);
            found = true;
        } else {
            Rect2::Include(rect, p0);
            Rect2::Include(rect, p1);
        }
        if (p.kind != PRIM_CUBIC)
            continue;
        const Point2 c0 = xf.Map(v[p.start].out);
        const Point2 c1 = xf.Map(v[p.end].in);
        IncludeCubic(rect, p0, c0, c1, p1, tol, flat);
    }
}

bool PathShape::HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                             bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    RefreshBounds();
    if (!Rect2::ContainsWithin(bounds, pt, tolerance))
        return false;
    const XForm xf = FullTransform();
    const Vert *v = verts.constData();
    for (const Prim &p : prims) {
        const Point2 p0 = xf.Map(v[p.start].pos);
        const Point2 p1 = xf.Map(v[p.end].pos);
        bool near;
        if (p.kind == PRIM_CUBIC) {
            int counter = 0;
            const CubicBezier c(p0, xf.Map(v[p.start].out), xf.Map(v[p.end].in), p1);
            near = PointNearCubic(pt, c, tolerance, counter);
        } else {
            near = PointSegmentDistance(pt, p0, p1) < tolerance;
        }
        if (near) {
            if (hit)
                *hit = this;
            return true;
        }
    }
    return false;
}

bool PathShape::HitTestRect(const Rect2 &rect, bool includeHidden)
{
    if (!includeHidden && IsHidden())
        return false;
    const XForm xf = FullTransform();
    for (const Vert &v : verts) {
        if (Rect2::ContainsPoint(rect, xf.Map(v.pos)))
            return true;
    }
    const Vert *v = verts.constData();
    float tol = -1.0f;
    QVector<Point2> flat;
    for (const Prim &p : prims) {
        const Point2 p0 = xf.Map(v[p.start].pos);
        const Point2 p1 = xf.Map(v[p.end].pos);
        if (p.kind != PRIM_CUBIC) {
            if (SegmentCrossesRect(p0, p1, rect))
                return true;
            continue;
        }
        if (tol < 0.0f)
            tol = OutputTolerance();
        flat.clear();
        FlattenCubic(p0, xf.Map(v[p.start].out), xf.Map(v[p.end].in), p1, tol, flat);
        for (int i = 1; i < flat.size(); ++i) {
            if (SegmentCrossesRect(flat[i - 1], flat[i], rect))
                return true;
        }
    }
    return false;
}

void PathShape::FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                               int flags)
{
    if (IsLocked() && (flags & Snap_SkipLocked))
        return;
    RefreshBounds();
    if (!Rect2::ContainsWithin(controlBounds, pt, tolerance))
        return;

    const float tol2 = tolerance * tolerance;
    auto offer = [&](const Point2 &q, int kind, int index, Shape *shape) {
        if (Point2::LengthSquared(q - pt) < tol2) {
            SnapPoint s;
            s.x = q.x;
            s.y = q.y;
            s.kind = kind;
            s.index = index;
            s.shape = shape;
            out.append(s);
        }
    };

    if (!(flags & Snap_NoCentre))
        offer(bounds.Centre(), SnapPoint::Centre, -1, nullptr);
    const XForm xf = FullTransform();
    if (!(flags & Snap_NoVertices)) {
        for (int i = 0; i < verts.size(); ++i)
            offer(xf.Map(verts[i].pos), SnapPoint::Vertex, i, this);
    }

    const Vert *v = verts.constData();
    for (int i = 0; i < prims.size(); ++i) {
        const Prim &p = prims[i];
        const Point2 p0 = xf.Map(v[p.start].pos);
        const Point2 p1 = xf.Map(v[p.end].pos);
        Rect2 box = Rect2::FromCorners(p0, p1);
        if (p.kind == PRIM_CUBIC) {
            const Point2 c0 = xf.Map(v[p.start].out);
            const Point2 c1 = xf.Map(v[p.end].in);
            Rect2::Include(box, c0);
            Rect2::Include(box, c1);
            if (!Rect2::ContainsWithin(box, pt, tolerance))
                continue;
            if (!(flags & Snap_NoMidpoints))
                offer(CubicPoint(p0, c0, c1, p1, 0.5f), SnapPoint::Midpoint, i, this);
            if (!(flags & Snap_NoNearest)) {
                float t = 0.0f;
                const float d = DistanceToCubic(pt, p0, c0, c1, p1, t);
                if (t >= 0.0f && t <= 1.0f && d < tolerance)
                    offer(CubicPoint(p0, c0, c1, p1, t), SnapPoint::Nearest, i, this);
            }
            if (!(flags & Snap_NoControls)) {
                offer(c0, SnapPoint::OutControl, p.start, this);
                offer(c1, SnapPoint::InControl, p.end, this);
            }
        } else {
            if ((flags & (Snap_NoNearest | Snap_NoMidpoints))
                || !Rect2::ContainsWithin(box, pt, tolerance))
                continue;
            offer(Point2::Lerp(p0, p1, 0.5f), SnapPoint::Midpoint, i, this);
            float t = 0.0f;
            const float d = PointLineProjection(pt, p0, p1, t);
            if (t >= 0.0f && t <= 1.0f && d < tolerance)
                offer(Point2::Lerp(p0, p1, t), SnapPoint::Nearest, i, this);
        }
    }
}
