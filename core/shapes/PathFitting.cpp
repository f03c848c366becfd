#include "core/shapes/PathFitting.h"

#include "core/base/Prefetch.h"
#include "core/geometry/Arcs.h"
#include "core/geometry/CubicCurve.h"
#include "core/geometry/Distance.h"
#include "core/shapes/ArcRunFit.h"
#include "core/shapes/ChordRun.h"
#include "core/shapes/PathFitting_p.h"
#include "core/shapes/PathShape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <deque>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace pathfit {

bool IndicesValid(const QVector<Prim> &prims, int vertexCount)
{
    // Branch-free within a chunk, so that the compiler can vectorise it.
    const unsigned limit = unsigned(std::max(vertexCount, 0));
    const Prim *p = prims.constData();
    const int n = prims.size();
    for (int i = 0; i < n; i += 1024) {
        const int end = std::min(n, i + 1024);
        // A negative index turns into a large unsigned one: the largest decides.
        unsigned hi = 0;
        for (int j = i; j < end; ++j)
            hi = std::max(hi, std::max(unsigned(p[j].start), unsigned(p[j].end)));
        if (hi >= limit)
            return false;
    }
    return true;
}

namespace {

// The dot of the unit directions from c to the first and last of pts[0..n).
float EndDot(const Point2 *pts, int n, const Point2 &c)
{
    const Point2 a = Point2::Normalized(pts[0] - c);
    const Point2 b = Point2::Normalized(pts[n - 1] - c);
    return Point2::Dot(a, b);
}

} // namespace

CircleFit FitCircle(const Point2 *pts, int n)
{
    CircleFit f;
    float deviation = 0.0f;
    f.error = FitCircleToPoints(pts, n, f.centre, f.radius, deviation);
    if (f.error < kNoFit)
        f.dot = EndDot(pts, n, f.centre);
    return f;
}

namespace {

#ifdef __SSE2__
// The smallest float whose square Point2::Length counts as a length: double(s) < 1e-11
// exactly when s < kLengthCut.
const float kLengthCut = [] {
    float t = float(1e-11);
    while (double(t) < 1e-11)
        t = std::nextafter(t, 1.0f);
    while (double(std::nextafter(t, 0.0f)) >= 1e-11)
        t = std::nextafter(t, 0.0f);
    return t;
}();

// Points [0, 4) of p as x and y lanes.
inline void LoadFour(const Point2 *p, __m128 &x, __m128 &y)
{
    const __m128 a = _mm_loadu_ps(&p[0].x), b = _mm_loadu_ps(&p[2].x);
    x = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
    y = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
}

// Point2::Length of (x, y) in each lane.
inline __m128 LengthFour(__m128 x, __m128 y)
{
    const __m128 s = _mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y));
    return _mm_andnot_ps(_mm_cmplt_ps(s, _mm_set1_ps(kLengthCut)), _mm_sqrt_ps(s));
}

inline float LargestLane(__m128 v)
{
    v = _mm_max_ps(v, _mm_movehl_ps(v, v));
    v = _mm_max_ss(v, _mm_shuffle_ps(v, v, 1));
    return _mm_cvtss_f32(v);
}
#endif

// The turning test of FitCircleToPoints for the segment p-q around c.
inline float TurnAround(const Point2 &p, const Point2 &q, const Point2 &c)
{
    return (q.y - p.y) * (p.x - c.x) - (q.x - p.x) * (p.y - c.y);
}

} // namespace

float PolylineCircleDeviation(const Point2 *pts, int n, const Point2 &c, float r)
{
    float worst = 0.0f;
    int i = 0;
#ifdef __SSE2__
    // Four points a step: each point's |d - r|, and r - d for each segment whose closest
    // approach to c lies inside it. Where PointSegmentDistance measures from an end, r less
    // that end's distance stays within the end's own term, so the largest is the same; NaN
    // terms are left out as std::max leaves them.
    if (n >= 5) {
        const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), vr = _mm_set1_ps(r);
        const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), tiny = _mm_set1_ps(FLT_MIN);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 acc = zero;
        worst = std::max(worst, std::fabs(Point2::Length(pts[0] - c) - r));
        for (i = 1; i + 4 <= n; i += 4) {
            __m128 ax, ay, bx, by;
            LoadFour(pts + i - 1, ax, ay);
            LoadFour(pts + i, bx, by);
            const __m128 lb = LengthFour(_mm_sub_ps(bx, cx), _mm_sub_ps(by, cy));
            acc = _mm_max_ps(_mm_and_ps(_mm_sub_ps(lb, vr), magnitude), acc);
            const __m128 abx = _mm_sub_ps(bx, ax), aby = _mm_sub_ps(by, ay);
            const __m128 len2 = _mm_add_ps(_mm_mul_ps(abx, abx), _mm_mul_ps(aby, aby));
            const __m128 t = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cx, ax), abx), _mm_mul_ps(_mm_sub_ps(cy, ay), aby)),
                                        len2);
            const __m128 cross = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(ax, cx), aby), _mm_mul_ps(_mm_sub_ps(ay, cy), abx));
            const __m128 d = _mm_mul_ps(_mm_div_ps(_mm_and_ps(cross, magnitude), len2), _mm_sqrt_ps(len2));
            const __m128 across = _mm_and_ps(_mm_cmpgt_ps(len2, tiny),
                                             _mm_and_ps(_mm_cmpnlt_ps(t, zero), _mm_cmpngt_ps(t, one)));
            acc = _mm_max_ps(_mm_and_ps(across, _mm_sub_ps(vr, d)), acc);
        }
        worst = std::max(worst, LargestLane(acc));
    }
#endif
    for (; i < n; ++i) {
        worst = std::max(worst, std::fabs(Point2::Length(pts[i] - c) - r));
        if (i > 0)
            worst = std::max(worst, r - PointSegmentDistance(c, pts[i - 1], pts[i]));
    }
    return worst;
}

RunStep DecideLiteralStep(const Point2 *pts, int n, float tol, bool wantAccept,
                          std::vector<float> &lengths)
{
    RunStep step;
    Point2 c;
    if (!FitCircleCentre(pts, n, c))
        return step;
    if (lengths.size() < size_t(n))
        lengths.resize(size_t(n));
    float *len = lengths.data();

    // The distances from the centre, summed in order as FitCircleToPoints sums them, and the
    // turning of every segment against the first one's.
    float sum = 0.0f;
    const bool positive = TurnAround(pts[0], pts[1], c) >= 0.0f;
    bool turns = true;
    int i = 0;
#ifdef __SSE2__
    const __m128 cx = _mm_set1_ps(c.x), cy = _mm_set1_ps(c.y), zero = _mm_setzero_ps();
    const int sideBits = positive ? 0xf : 0;
    for (; i + 4 <= n; i += 4) {
        __m128 x, y;
        LoadFour(pts + i, x, y);
        _mm_storeu_ps(len + i, LengthFour(_mm_sub_ps(cx, x), _mm_sub_ps(cy, y)));
        sum += len[i];
        sum += len[i + 1];
        sum += len[i + 2];
        sum += len[i + 3];
    }
    int k = 1;
    for (; k + 4 <= n; k += 4) {
        __m128 px, py, qx, qy;
        LoadFour(pts + k - 1, px, py);
        LoadFour(pts + k, qx, qy);
        const __m128 t = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(qy, py), _mm_sub_ps(px, cx)),
                                    _mm_mul_ps(_mm_sub_ps(qx, px), _mm_sub_ps(py, cy)));
        turns &= _mm_movemask_ps(_mm_cmpge_ps(t, zero)) == sideBits;
    }
#else
    int k = 1;
#endif
    for (; i < n; ++i) {
        len[i] = Point2::Length(c - pts[i]);
        sum += len[i];
    }
    for (; k < n; ++k)
        turns &= (TurnAround(pts[k - 1], pts[k], c) >= 0.0f) == positive;
    if (!turns)
        return step;
    const float r = sum / float(n);

    // The deviation over the points and the segments' midpoints; for accept also how far the
    // segments come inside the circle (PointSegmentDistance from the centre).
    float dev = 0.0f, inside = 0.0f;
    i = 1;
#ifdef __SSE2__
    {
        const __m128 vr = _mm_set1_ps(r), half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f);
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        const __m128 tiny = _mm_set1_ps(FLT_MIN);
        __m128 worst = _mm_set1_ps(std::max(0.0f, std::fabs(len[0] - r)));
        __m128 in = zero;
        for (; i + 4 <= n; i += 4) {
            __m128 ax, ay, bx, by;
            LoadFour(pts + i - 1, ax, ay);
            LoadFour(pts + i, bx, by);
            const __m128 lb = _mm_loadu_ps(len + i);
            worst = _mm_max_ps(_mm_and_ps(_mm_sub_ps(lb, vr), magnitude), worst);
            const __m128 mx = _mm_mul_ps(_mm_add_ps(ax, bx), half), my = _mm_mul_ps(_mm_add_ps(ay, by), half);
            const __m128 lm = LengthFour(_mm_sub_ps(cx, mx), _mm_sub_ps(cy, my));
            worst = _mm_max_ps(_mm_and_ps(_mm_sub_ps(lm, vr), magnitude), worst);
            if (wantAccept) {
                // PointSegmentDistance's steps. Where it measures from an end (the closest
                // point lies past one, or the segment is too short for a direction), r less
                // that end's distance lies within dev: only the other segments count.
                const __m128 abx = _mm_sub_ps(bx, ax), aby = _mm_sub_ps(by, ay);
                const __m128 len2 = _mm_add_ps(_mm_mul_ps(abx, abx), _mm_mul_ps(aby, aby));
                const __m128 t = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cx, ax), abx),
                                                       _mm_mul_ps(_mm_sub_ps(cy, ay), aby)),
                                            len2);
                const __m128 cross = _mm_sub_ps(_mm_mul_ps(_mm_sub_ps(ax, cx), aby),
                                                _mm_mul_ps(_mm_sub_ps(ay, cy), abx));
                const __m128 d = _mm_mul_ps(_mm_div_ps(_mm_and_ps(cross, magnitude), len2), _mm_sqrt_ps(len2));
                const __m128 across = _mm_and_ps(_mm_cmpgt_ps(len2, tiny),
                                                 _mm_and_ps(_mm_cmpnlt_ps(t, zero), _mm_cmpngt_ps(t, one)));
                in = _mm_max_ps(_mm_and_ps(across, _mm_sub_ps(vr, d)), in);
            }
        }
        dev = LargestLane(worst);
        inside = LargestLane(in);
    }
#else
    dev = std::max(0.0f, std::fabs(len[0] - r));
#endif
    for (; i < n; ++i) {
        dev = std::max(dev, std::fabs(len[i] - r));
        dev = std::max(dev, std::fabs(Point2::Length(c - (pts[i - 1] + pts[i]) * 0.5f) - r));
        if (wantAccept)
            inside = std::max(inside, r - PointSegmentDistance(c, pts[i - 1], pts[i]));
    }
    if (!(dev < kNoFit) || !std::isfinite(r))
        return step;
    const float dot = EndDot(pts, n, c);
    step.good = dev <= tol && dot >= 0.0f;
    // The polyline within tol of the circle: the points' own distances are within dev already.
    step.accept = wantAccept && step.good && r > kMinArcRadius && inside <= tol;
    return step;
}

float ReducedAngle(const Point2 &v)
{
    float a = std::atan2(v.y, v.x);
    if (a < 0.0f)
        a += kTwoPi;
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

float CubicsCircleDeviation(const QVector<Point2> &cp, const Point2 &c, float r)
{
    static const float samples[] = {0.1f, 0.2113f, 0.35f, 0.5f, 0.65f, 0.7887f, 0.9f};
    float worst = 0.0f;
    for (int k = 0; k + 3 < cp.size(); k += 4) {
        for (float t : samples) {
            const Point2 p = CubicPoint(cp[k], cp[k + 1], cp[k + 2], cp[k + 3], t);
            worst = std::max(worst, std::fabs(Point2::Length(p - c) - r));
        }
    }
    return worst;
}

bool IsKey(const Point2 &p, const Point2 &lastKey, float tol)
{
    const double dx = double(p.x) - lastKey.x, dy = double(p.y) - lastKey.y;
    return !(std::sqrt(dx * dx + dy * dy) < double(tol));
}

void KeyView(const Point2 *pts, int m, RunKeys keys, QVector<Point2> &out)
{
    out.clear();
    const int *end = std::lower_bound(keys.keys, keys.keys + keys.count, m);
    for (const int *k = keys.keys; k != end; ++k)
        out.append(pts[*k]);
    if (out.isEmpty())
        out.append(pts[0]);
    out.first() = pts[0];
    if (end == keys.keys || *(end - 1) < m - 1) {
        if (out.size() == 1)
            out.append(pts[m - 1]);
        else
            out.last() = pts[m - 1];
    }
}

bool ArcPieces(const Point2 *view, int viewN, const Point2 *pts, int n, const CircleFit &f,
               float tol, bool longRun, QVector<Point2> &cp)
{
    const Point2 c = f.centre;
    float a0 = ReducedAngle(view[0] - c);
    float a1 = ReducedAngle(view[1] - c);
    for (int i = 2; std::fabs(a1 - a0) < kSameAngle && i <= viewN - 2; ++i)
        a1 = ReducedAngle(view[i] - c);
    float a2 = ReducedAngle(pts[n - 1] - c);
    float d = a1 - a0;
    if (d > kPi)
        d -= kTwoPi;
    else if (d < -kPi)
        d += kTwoPi;
    if (d >= 0.0f) {
        if (a2 < a0)
            a2 += kTwoPi;
    } else if (a0 < a2) {
        a0 += kTwoPi;
    }
    // A run never turns more than a quarter; a wider sweep means the direction was misread.
    if (std::fabs(a2 - a0) > kQuarterTurn + 0.001f)
        return false;

    cp.clear();
    if (ArcToCubics(c, f.radius, a0, a2, cp) == 0) {
        qCDebug(lcKerfXpert) << "oops";
        return false;
    }
    cp.first() = pts[0];
    cp.last() = pts[n - 1];
    const double cubicDev = CubicsCircleDeviation(cp, c, f.radius);
    if (longRun)
        return PolylineCircleDeviationD(pts, n, Point2D(c), double(f.radius)) + cubicDev <= double(tol);
    const float polyDev = PolylineCircleDeviation(pts, n, c, f.radius);
    return polyDev + float(cubicDev) <= tol;
}

void BuildArc(ListBuilder &out, const QVector<Vert> &verts, int oldFirst, int oldLast,
              const QVector<Point2> &cp)
{
    int cur = out.Need(oldFirst);
    const int pieces = cp.size() / 4;
    for (int k = 0; k < pieces; ++k) {
        cur = out.ClaimOut(cur, cp[4 * k + 1]);
        int next = -1;
        if (k == pieces - 1 && out.Mapped(oldLast) >= 0) {
            next = out.ClaimIn(out.Mapped(oldLast), cp[4 * k + 2]);
        } else {
            Vert v;
            v.pos = cp[4 * k + 3];
            v.in = cp[4 * k + 2];
            v.out = v.pos;
            v.flag = 0;
            next = out.ClaimIn(out.AddVert(v), v.in);
            if (k == pieces - 1) {
                out.OfferOut(next, verts[oldLast].out);
                out.SetMapped(oldLast, next);
            }
        }
        out.Append(PRIM_CUBIC, cur, next);
        cur = next;
    }
}

LongFit FitLongRun(const Point2 *pts, RunKeys keys, int &len, float tol, QVector<Point2> &cp,
                   int literalRun)
{
    bool radiusOk = false;
    QVector<Point2> view;
    auto probe = [&](int m) {
        KeyView(pts, m, keys, view);
        const RunCircle f = FitRunCircle(view.constData(), view.size());
        radiusOk = f.ok && f.radius > double(kMinArcRadius) && f.radius < double(kMaxArcRadius);
        if (!radiusOk)
            return false;
        CircleFit c;
        c.centre = f.centre.ToPoint2();
        c.radius = float(f.radius);
        c.error = float(f.error);
        c.dot = float(f.dot);
        return ArcPieces(view.constData(), view.size(), pts, m, c, tol, true, cp);
    };
    if (probe(len))
        return LongFit::Arc;
    if (!radiusOk)
        return LongFit::Skip;
    int hi = len; // fails
    int lo = -1;  // fits
    for (int step = 1;; step *= 2) {
        const int m = std::max(len - step, literalRun + 1);
        if (m >= hi)
            break;
        if (probe(m)) {
            lo = m;
            break;
        }
        hi = m;
    }
    if (lo < 0) {
        len = literalRun;
        return LongFit::Shorter;
    }
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (probe(mid))
            lo = mid;
        else
            hi = mid;
    }
    probe(lo);
    len = lo;
    return LongFit::Arc;
}

int LongestArcPrefix(const Point2 *pts, int count, RunKeys keys, float tol, QVector<Point2> &cp,
                     int literalRun)
{
    QVector<Point2> view;
    // The prefixes ending on a key, of three keys or more.
    std::vector<int> ends;
    for (int i = 2; i < keys.count && keys.keys[i] < count - 1; ++i)
        ends.push_back(keys.keys[i] + 1);
    auto probe = [&](int m) {
        KeyView(pts, m, keys, view);
        CircleFit c;
        if (view.size() > literalRun) {
            const RunCircle f = FitRunCircle(view.constData(), view.size());
            if (!f.ok)
                return false;
            c.centre = f.centre.ToPoint2();
            c.radius = float(f.radius);
            c.error = float(f.error);
            c.dot = float(f.dot);
        } else {
            c = FitCircle(view.constData(), view.size());
        }
        if (!(c.error < kNoFit && c.radius > kMinArcRadius && c.radius < kMaxArcRadius))
            return false;
        return ArcPieces(view.constData(), view.size(), pts, m, c, tol, view.size() > literalRun, cp);
    };
    // Back from the longest by doubling steps, then halving between a fit and a miss.
    const int top = int(ends.size()) - 1;
    int hi = top + 1, lo = -1;
    for (int step = 1; top - step + 1 >= 0; step *= 2) {
        const int at = top - step + 1;
        if (probe(ends[size_t(at)])) {
            lo = at;
            break;
        }
        hi = at;
        if (at == 0)
            break;
    }
    if (lo < 0)
        return 0;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (probe(ends[size_t(mid)]))
            lo = mid;
        else
            hi = mid;
    }
    probe(ends[size_t(lo)]);
    return ends[size_t(lo)];
}

RunEnd EndRun(ListBuilder &out, const QVector<Vert> &verts, const QVector<Prim> &prims,
              QBitArray &primDone, int first, int &last, const Point2 *pts, int count,
              RunKeys keys, float tol, QVector<Point2> &cp, int literalRun)
{
    const int n = prims.size();
    auto markDone = [&]() {
        for (int i = first;; i = (i + 1) % n) {
            primDone.setBit(i);
            if (i == last)
                break;
        }
    };
    auto shortenTo = [&](int m) {
        while (count > m) {
            --count;
            last = (last + n - 1) % n;
        }
    };
    QVector<Point2> view;
    KeyView(pts, count, keys, view);
    bool skipRun = false;
    if (first != last && view.size() > literalRun) {
        int len = count;
        const LongFit r = FitLongRun(pts, keys, len, tol, cp, literalRun);
        if (r == LongFit::Skip) {
            skipRun = true;
        } else {
            shortenTo(len);
            if (r == LongFit::Arc) {
                BuildArc(out, verts, prims[first].start, prims[last].end, cp);
                markDone();
                return RunEnd::Arc;
            }
        }
    }
    while (!skipRun && first != last) {
        KeyView(pts, count, keys, view);
        const CircleFit fit = FitCircle(view.constData(), view.size());
        if (!(fit.error < kNoFit && fit.radius > kMinArcRadius && fit.radius < kMaxArcRadius)) {
            // Retrying from the next prim would meet the same radius again and again.
            skipRun = true;
            break;
        }
        if (ArcPieces(view.constData(), view.size(), pts, count, fit, tol, false, cp)) {
            BuildArc(out, verts, prims[first].start, prims[last].end, cp);
            markDone();
            return RunEnd::Arc;
        }
        // Within tol only without the cubics' own error: shorter by one key (one prim when
        // every point is a key).
        const int *k = std::lower_bound(keys.keys, keys.keys + keys.count, count - 1);
        const int previous = k != keys.keys ? *(k - 1) : 0;
        shortenTo(previous > 0 ? previous + 1 : count - 1);
    }
    if (!skipRun)
        return RunEnd::None;
    // No usable radius for the whole run: a curve running into a straight stretch still gives
    // the arc of its longest fitting prefix (ending on a key), the rest starting a new run.
    if (first != last) {
        const int m = LongestArcPrefix(pts, count, keys, tol, cp, literalRun);
        if (m > 0) {
            shortenTo(m);
            BuildArc(out, verts, prims[first].start, prims[last].end, cp);
            markDone();
            return RunEnd::Arc;
        }
    }
    for (int i = first;; i = (i + 1) % n) {
        out.Copy(prims[i]);
        primDone.setBit(i);
        if (i == last)
            break;
    }
    return RunEnd::Copied;
}

int CountUses(const QVector<Prim> &prims, int v, bool asStart, bool asEnd)
{
    int n = 0;
    for (const Prim &p : prims) {
        if (asStart && p.start == v)
            ++n;
        if (asEnd && p.end == v)
            ++n;
    }
    return n;
}

int CloseOntoFirstVertex(QVector<Vert> &verts, QVector<Prim> &prims)
{
    const int last = verts.size() - 1;
    if (last < 1 || prims.isEmpty() || verts[last].pos != verts[0].pos)
        return -1;
    if (CountUses(prims, 0, false, true) != 0)
        return -1; // vertex 0 already ends a prim; its incoming handle is taken
    Prim &lp = prims.last();
    if (lp.end == last && CountUses(prims, last, true, true) == 1) {
        lp.end = 0;
        verts[0].in = verts[last].in;
        verts.removeLast();
        return last;
    }
    if (lp.start == last && lp.end == 0 && prims.size() >= 2
               && prims[prims.size() - 2].end == last && CountUses(prims, last, true, true) == 2) {
        prims.removeLast();
        prims.last().end = 0;
        verts[0].in = verts[last].in;
        verts.removeLast();
        return last;
    }
    return -1;
}

} // namespace pathfit

using namespace pathfit;

namespace {

const float kCollinearLimit = 0.001f;

// ---- straight runs ----------------------------------------------------------------------

bool WasCubic(const QBitArray &straightened, int i)
{
    return i < straightened.size() && straightened.testBit(i);
}

// Points a prim adds after its start: the controls of a straightened cubic, then its end.
int PrimPointsAfterStart(Point2 *pts, const QVector<Vert> &verts, const Prim &p, bool cubic)
{
    int n = 0;
    if (cubic) {
        pts[n++] = verts[p.start].out;
        pts[n++] = verts[p.end].in;
    }
    pts[n++] = verts[p.end].pos;
    return n;
}

// Points a prim adds before its end, in order: its start, then the controls of a
// straightened cubic.
int PrimPointsBeforeEnd(Point2 *pts, const QVector<Vert> &verts, const Prim &p, bool cubic)
{
    int n = 0;
    pts[n++] = verts[p.start].pos;
    if (cubic) {
        pts[n++] = verts[p.start].out;
        pts[n++] = verts[p.end].in;
    }
    return n;
}

// The points of a run, growing at either end without moving what it holds.
class RunWindow
{
public:
    explicit RunWindow(int prims) : m_buf(std::size_t(2 * prims + 4)), m_mid(prims + 2) {}
    void Clear() { m_head = m_tail = m_mid; }
    void PushBack(const Point2 &p) { m_buf[std::size_t(m_tail++)] = p; }
    void PushFront(const Point2 &p) { m_buf[std::size_t(--m_head)] = p; }
    void PopBack() { --m_tail; }
    void PopFront() { ++m_head; }
    int Size() const { return m_tail - m_head; }
    int Head() const { return m_head; }
    const Point2 *Data() const { return m_buf.data() + m_head; }

private:
    std::vector<Point2> m_buf;
    int m_mid = 0, m_head = 0, m_tail = 0;
};

// Largest distance between the points that span a prim: its chord, and for a cubic also its
// control points (a cubic loop with equal ends is not short).
float PrimExtent(const Prim &p, const QVector<Vert> &verts)
{
    const Point2 s = verts[p.start].pos, e = verts[p.end].pos;
    float extent = Point2::Length(e - s);
    if (p.kind == PRIM_CUBIC) {
        const Point2 c1 = verts[p.start].out, c2 = verts[p.end].in;
        for (const float d : {Point2::Length(c1 - s), Point2::Length(c2 - s), Point2::Length(c1 - e),
                              Point2::Length(c2 - e), Point2::Length(c2 - c1)})
            extent = std::max(extent, d);
    }
    return extent;
}

// How many cubics use each vertex's outgoing and incoming handle, so that a handle is changed
// only where no other cubic would bend with it.
struct HandleUses
{
    HandleUses(const QVector<Prim> &prims, int vertexCount) : out(vertexCount, 0), in(vertexCount, 0)
    {
        for (const Prim &p : prims)
            Count(p, 1);
    }
    void Count(const Prim &p, int delta)
    {
        if (p.kind == PRIM_CUBIC) {
            out[p.start] += delta;
            in[p.end] += delta;
        }
    }
    // v itself when no cubic uses the handle, else a new copy of v (appended to verts).
    int Free(QVector<Vert> &verts, int v, bool asOut)
    {
        if ((asOut ? out[v] : in[v]) == 0)
            return v;
        verts.append(verts[v]);
        out.append(0);
        in.append(0);
        return verts.size() - 1;
    }
    QVector<int> out, in;
};

} // namespace

int MappedVertex(const QVector<int> &vertexMap, int oldIndex)
{
    if (oldIndex < 0 || oldIndex >= vertexMap.size())
        return -1;
    return vertexMap[oldIndex];
}

bool StraightenFlatCubics(QVector<Prim> &prims, const QVector<Vert> &verts, const XForm &xf,
                          float tol, QBitArray &straightened)
{
    straightened = QBitArray(prims.size());
    if (!IndicesValid(prims, verts.size()))
        return false;
    bool changed = false;
    // Read through a const view: the list is copied only once a prim changes.
    const QVector<Prim> &view = prims;
    for (int i = 0; i < view.size(); ++i) {
        if (view[i].kind != PRIM_CUBIC)
            continue;
        const Vert &s = verts[view[i].start];
        const Vert &e = verts[view[i].end];
        const Point2 p0 = xf.Map(s.pos), c1 = xf.Map(s.out), c2 = xf.Map(e.in), p3 = xf.Map(e.pos);
        if (PointSegmentDistance(c1, p0, p3) <= tol && PointSegmentDistance(c2, p0, p3) <= tol) {
            prims[i].kind = PRIM_LINE;
            straightened.setBit(i);
            changed = true;
        }
    }
    return changed;
}

namespace {

// Asks for the cache lines of list[from, from + count) (within [0, size)) ahead of their use.
// Always in line: gcc drops the calls of a function that only prefetches.
template <typename T>
inline __attribute__((always_inline)) void FetchAhead(const T *list, int from, int size, int count)
{
    if (from >= size)
        return;
    const char *p = reinterpret_cast<const char *>(list + from);
    const int lines = (std::min(size - from, count) * int(sizeof(T)) + 63) / 64;
    for (int k = 0; k < lines; ++k)
        Prefetch(p + 64 * k);
}

// Asks for the cache line the given number of bytes past p (which may lie past the list).
inline __attribute__((always_inline)) void FetchPast(const void *p, uintptr_t bytes)
{
    Prefetch(reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(p) + bytes));
}

// Whether every prim's indices lie in [0, vertexCount), whether some prim is a cubic, and
// whether every prim starts where the one before it ends, in one pass.
struct PrimScan
{
    bool valid = true;
    bool anyCubic = false;
    bool chained = true;
};

#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PATH_FIT_WIDE 1
__attribute__((target("avx2"))) inline bool AnyBitWide(__m256i v)
{
    return _mm256_testz_si256(v, v) == 0;
}

// The SSE2 steps of ScanPrims eight prims (24 fields, three loads) a step, for processors with
// AVX2: from prim i (at least 1) while eight remain. Sets bad, cubic and unlinked when a step
// found an index out of range, a cubic, or a prim not starting where the one before ends;
// answers where it ended.
__attribute__((target("avx2"))) int ScanPrimsWide(const Prim *p, int i, int n, unsigned limit, bool &bad,
                                                  bool &cubic, bool &unlinked)
{
    const __m256i flip = _mm256_set1_epi32(int(0x80000000u));
    const __m256i top = _mm256_xor_si256(_mm256_set1_epi32(int(limit - 1)), flip);
    const __m256i cubicKind = _mm256_set1_epi32(PRIM_CUBIC);
    __m256i bad0 = _mm256_setzero_si256(), bad1 = bad0, bad2 = bad0;
    __m256i cubic0 = bad0, cubic1 = bad0, cubic2 = bad0;
    __m256i unlinked0 = bad0, unlinked1 = bad0, unlinked2 = bad0;
    for (; i + 8 <= n; i += 8) {
        FetchPast(p + i, 2048);
        const __m256i *q = reinterpret_cast<const __m256i *>(p + i);
        const __m256i v0 = _mm256_loadu_si256(q), v1 = _mm256_loadu_si256(q + 1), v2 = _mm256_loadu_si256(q + 2);
        const __m256i *back = reinterpret_cast<const __m256i *>(&p[i - 1].start);
        const __m256i w0 = _mm256_loadu_si256(back), w1 = _mm256_loadu_si256(back + 1),
                      w2 = _mm256_loadu_si256(back + 2);
        bad0 = _mm256_or_si256(bad0, _mm256_cmpgt_epi32(_mm256_xor_si256(v0, flip), top));
        bad1 = _mm256_or_si256(bad1, _mm256_cmpgt_epi32(_mm256_xor_si256(v1, flip), top));
        bad2 = _mm256_or_si256(bad2, _mm256_cmpgt_epi32(_mm256_xor_si256(v2, flip), top));
        cubic0 = _mm256_or_si256(cubic0, _mm256_cmpeq_epi32(v0, cubicKind));
        cubic1 = _mm256_or_si256(cubic1, _mm256_cmpeq_epi32(v1, cubicKind));
        cubic2 = _mm256_or_si256(cubic2, _mm256_cmpeq_epi32(v2, cubicKind));
        unlinked0 = _mm256_or_si256(unlinked0, _mm256_xor_si256(v0, w0));
        unlinked1 = _mm256_or_si256(unlinked1, _mm256_xor_si256(v1, w1));
        unlinked2 = _mm256_or_si256(unlinked2, _mm256_xor_si256(v2, w2));
    }
    // Of the 24 fields, field 3 j + k is a kind for k = 0, a start for 1, an end for 2.
    const __m256i index0 = _mm256_setr_epi32(0, -1, -1, 0, -1, -1, 0, -1),
                  index1 = _mm256_setr_epi32(-1, 0, -1, -1, 0, -1, -1, 0),
                  index2 = _mm256_setr_epi32(-1, -1, 0, -1, -1, 0, -1, -1);
    const __m256i start0 = _mm256_setr_epi32(0, -1, 0, 0, -1, 0, 0, -1),
                  start1 = _mm256_setr_epi32(0, 0, -1, 0, 0, -1, 0, 0),
                  start2 = _mm256_setr_epi32(-1, 0, 0, -1, 0, 0, -1, 0);
    bad = AnyBitWide(_mm256_or_si256(_mm256_or_si256(_mm256_and_si256(bad0, index0), _mm256_and_si256(bad1, index1)),
                              _mm256_and_si256(bad2, index2)));
    cubic = AnyBitWide(_mm256_or_si256(_mm256_or_si256(_mm256_andnot_si256(index0, cubic0), _mm256_andnot_si256(index1, cubic1)),
                                _mm256_andnot_si256(index2, cubic2)));
    unlinked = AnyBitWide(_mm256_or_si256(_mm256_or_si256(_mm256_and_si256(unlinked0, start0), _mm256_and_si256(unlinked1, start1)),
                                   _mm256_and_si256(unlinked2, start2)));
    return i;
}
#endif

PrimScan ScanPrims(const QVector<Prim> &prims, int vertexCount)
{
    PrimScan scan;
    const unsigned limit = unsigned(std::max(vertexCount, 0));
    const Prim *p = prims.constData();
    const int n = prims.size();
    int i = 0;
#ifdef __SSE2__
    static_assert(sizeof(Prim) == 12, "three fields a prim");
    if (limit > 0 && n > 1) {
        // Prim 0 has no link to check; the steps start at prim 1.
        if (std::max(unsigned(p[0].start), unsigned(p[0].end)) >= limit) {
            scan.valid = false;
            return scan;
        }
        scan.anyCubic = p[0].kind == PRIM_CUBIC;
        i = 1;
        bool wideUnlinked = false;
#ifdef PATH_FIT_WIDE
        if (ChordRun::WideLanes()) {
            bool wideBad = false, wideCubic = false;
            i = ScanPrimsWide(p, i, n, limit, wideBad, wideCubic, wideUnlinked);
            if (wideBad) {
                scan.valid = false;
                return scan;
            }
            scan.anyCubic = scan.anyCubic || wideCubic;
        }
#endif
        // Four prims (twelve fields, three loads) a step: each index compared unsigned (the
        // sign flipped) with the count, each kind with PRIM_CUBIC, and each start with the
        // field two before it, the end of the prim before (the bits that differ are kept).
        const __m128i flip = _mm_set1_epi32(int(0x80000000u));
        const __m128i top = _mm_xor_si128(_mm_set1_epi32(int(limit - 1)), flip);
        const __m128i cubicKind = _mm_set1_epi32(PRIM_CUBIC);
        const __m128i index0 = _mm_setr_epi32(0, -1, -1, 0), index1 = _mm_setr_epi32(-1, -1, 0, -1),
                      index2 = _mm_setr_epi32(-1, 0, -1, -1);
        const __m128i start0 = _mm_setr_epi32(0, -1, 0, 0), start1 = _mm_setr_epi32(-1, 0, 0, -1),
                      start2 = _mm_setr_epi32(0, 0, -1, 0);
        // Every field is compared both ways; which of them are indices is applied at the end.
        __m128i bad0 = _mm_setzero_si128(), bad1 = bad0, bad2 = bad0;
        __m128i cubic0 = bad0, cubic1 = bad0, cubic2 = bad0;
        __m128i unlinked0 = bad0, unlinked1 = bad0, unlinked2 = bad0;
        for (; i + 4 <= n; i += 4) {
            FetchPast(p + i, 2048);
            const __m128i *q = reinterpret_cast<const __m128i *>(p + i);
            const __m128i v0 = _mm_loadu_si128(q), v1 = _mm_loadu_si128(q + 1), v2 = _mm_loadu_si128(q + 2);
            const __m128i *back = reinterpret_cast<const __m128i *>(&p[i - 1].start);
            const __m128i w0 = _mm_loadu_si128(back), w1 = _mm_loadu_si128(back + 1), w2 = _mm_loadu_si128(back + 2);
            bad0 = _mm_or_si128(bad0, _mm_cmpgt_epi32(_mm_xor_si128(v0, flip), top));
            bad1 = _mm_or_si128(bad1, _mm_cmpgt_epi32(_mm_xor_si128(v1, flip), top));
            bad2 = _mm_or_si128(bad2, _mm_cmpgt_epi32(_mm_xor_si128(v2, flip), top));
            cubic0 = _mm_or_si128(cubic0, _mm_cmpeq_epi32(v0, cubicKind));
            cubic1 = _mm_or_si128(cubic1, _mm_cmpeq_epi32(v1, cubicKind));
            cubic2 = _mm_or_si128(cubic2, _mm_cmpeq_epi32(v2, cubicKind));
            unlinked0 = _mm_or_si128(unlinked0, _mm_xor_si128(v0, w0));
            unlinked1 = _mm_or_si128(unlinked1, _mm_xor_si128(v1, w1));
            unlinked2 = _mm_or_si128(unlinked2, _mm_xor_si128(v2, w2));
        }
        const __m128i bad = _mm_or_si128(_mm_or_si128(_mm_and_si128(bad0, index0), _mm_and_si128(bad1, index1)),
                                         _mm_and_si128(bad2, index2));
        const __m128i cubic = _mm_or_si128(_mm_or_si128(_mm_andnot_si128(index0, cubic0), _mm_andnot_si128(index1, cubic1)),
                                           _mm_andnot_si128(index2, cubic2));
        scan.anyCubic = scan.anyCubic || _mm_movemask_epi8(cubic) != 0;
        const __m128i unlinked = _mm_or_si128(_mm_or_si128(_mm_and_si128(unlinked0, start0), _mm_and_si128(unlinked1, start1)),
                                              _mm_and_si128(unlinked2, start2));
        scan.chained = !wideUnlinked && _mm_movemask_epi8(_mm_cmpeq_epi32(unlinked, _mm_setzero_si128())) == 0xffff;
        if (_mm_movemask_epi8(bad) != 0) {
            scan.valid = false;
            return scan;
        }
    }
#endif
    for (; i < n; i += 1024) {
        const int end = std::min(n, i + 1024);
        unsigned hi = 0;
        int cubic = 0, broken = 0;
        for (int j = i; j < end; ++j) {
            hi = std::max(hi, std::max(unsigned(p[j].start), unsigned(p[j].end)));
            cubic |= int(p[j].kind == PRIM_CUBIC);
            broken |= int(j > 0 && p[j].start != p[j - 1].end);
        }
        scan.anyCubic = scan.anyCubic || cubic != 0;
        scan.chained = scan.chained && broken == 0;
        if (hi >= limit) {
            scan.valid = false;
            break;
        }
    }
    return scan;
}

#ifdef __SSE2__
// The positions of two vertices, as the 64-bit halves of one store (Point2 copies field by
// field).
inline __attribute__((always_inline)) void CopyTwoPositions(const Vert *v, Point2 *out)
{
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&v[0].pos));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(&v[1].pos));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi64(a, b));
}

// The straight-run gather over prims laid out in order (prim k a line from vertex k to
// k + 1, as most lists are), four a step from prim k while the step ends at limit at most:
// no vertex index is followed, the end vertices' flags and points lying side by side. The
// twelve fields of a step are compared with those of four such prims at once. Writes the
// steps' end points to out and stops at the first step that is not in order or meets a prim
// done or an end vertex taken; answers where it stopped.
int GatherInOrder(const Prim *prims, const Vert *verts, const unsigned char *done,
                  const unsigned char *seen, int k, int limit, Point2 *out)
{
    __m128i want0 = _mm_setr_epi32(0, k, k + 1, 0);
    __m128i want1 = _mm_setr_epi32(k + 1, k + 2, 0, k + 2);
    __m128i want2 = _mm_setr_epi32(k + 3, 0, k + 3, k + 4);
    const __m128i step0 = _mm_setr_epi32(0, 4, 4, 0), step1 = _mm_setr_epi32(4, 4, 0, 4),
                  step2 = _mm_setr_epi32(4, 0, 4, 4);
    for (; k + 4 <= limit; k += 4, out += 4) {
        const __m128i *w = reinterpret_cast<const __m128i *>(prims + k);
        const __m128i off = _mm_or_si128(_mm_or_si128(_mm_xor_si128(_mm_loadu_si128(w), want0),
                                                      _mm_xor_si128(_mm_loadu_si128(w + 1), want1)),
                                         _mm_xor_si128(_mm_loadu_si128(w + 2), want2));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(off, _mm_setzero_si128())) != 0xffff)
            break;
        // In order, the ends k + 1 .. k + 4 are valid vertex indices.
        uint32_t done4, seen4;
        std::memcpy(&done4, done + k, sizeof(done4));
        std::memcpy(&seen4, seen + k + 1, sizeof(seen4));
        if ((done4 | seen4) != 0)
            break;
        const Vert *v = verts + k + 1;
        CopyTwoPositions(v, out);
        CopyTwoPositions(v + 2, out + 2);
        want0 = _mm_add_epi32(want0, step0);
        want1 = _mm_add_epi32(want1, step1);
        want2 = _mm_add_epi32(want2, step2);
    }
    return k;
}
#endif

#ifdef PATH_FIT_WIDE
// GatherInOrder eight prims a step (24 fields, three loads), for processors with AVX2: stops
// at the first step of eight that holds the first failing step of four, for GatherInOrder to
// go on from, so that both stop where GatherInOrder alone does.
__attribute__((target("avx2"))) int GatherInOrderWide(const Prim *prims, const Vert *verts,
                                                      const unsigned char *done,
                                                      const unsigned char *seen, int k, int limit,
                                                      Point2 *out)
{
    // The fields of eight such prims from k: each index k plus its offset, each kind zero.
    const __m256i step0 = _mm256_setr_epi32(0, 8, 8, 0, 8, 8, 0, 8),
                  step1 = _mm256_setr_epi32(8, 0, 8, 8, 0, 8, 8, 0),
                  step2 = _mm256_setr_epi32(8, 8, 0, 8, 8, 0, 8, 8);
    const __m256i base = _mm256_set1_epi32(k);
    const __m256i index0 = _mm256_setr_epi32(0, -1, -1, 0, -1, -1, 0, -1),
                  index1 = _mm256_setr_epi32(-1, 0, -1, -1, 0, -1, -1, 0),
                  index2 = _mm256_setr_epi32(-1, -1, 0, -1, -1, 0, -1, -1);
    __m256i want0 = _mm256_and_si256(_mm256_add_epi32(base, _mm256_setr_epi32(0, 0, 1, 0, 1, 2, 0, 2)), index0);
    __m256i want1 = _mm256_and_si256(_mm256_add_epi32(base, _mm256_setr_epi32(3, 0, 3, 4, 0, 4, 5, 0)), index1);
    __m256i want2 = _mm256_and_si256(_mm256_add_epi32(base, _mm256_setr_epi32(5, 6, 0, 6, 7, 0, 7, 8)), index2);
    for (; k + 8 <= limit; k += 8, out += 8) {
        const __m256i *w = reinterpret_cast<const __m256i *>(prims + k);
        const __m256i off = _mm256_or_si256(
            _mm256_or_si256(_mm256_xor_si256(_mm256_loadu_si256(w), want0),
                            _mm256_xor_si256(_mm256_loadu_si256(w + 1), want1)),
            _mm256_xor_si256(_mm256_loadu_si256(w + 2), want2));
        if (!_mm256_testz_si256(off, off))
            break;
        // In order, the ends k + 1 .. k + 8 are valid vertex indices.
        uint64_t done8, seen8;
        std::memcpy(&done8, done + k, sizeof(done8));
        std::memcpy(&seen8, seen + k + 1, sizeof(seen8));
        if ((done8 | seen8) != 0)
            break;
        const Vert *v = verts + k + 1;
        CopyTwoPositions(v, out);
        CopyTwoPositions(v + 2, out + 2);
        CopyTwoPositions(v + 4, out + 4);
        CopyTwoPositions(v + 6, out + 6);
        want0 = _mm256_add_epi32(want0, step0);
        want1 = _mm256_add_epi32(want1, step1);
        want2 = _mm256_add_epi32(want2, step2);
    }
    return k;
}
#endif

// Stage B of LineFit on lists of three prims or more whose indices are valid: merges chains
// of straight prims whose chord deviation stays within tol. Prims flagged in straightened
// were cubics: their control points count in the deviation too; anyStraightened tells whether
// a bit is set. Fills outVerts/outPrims and answers true only when a run was merged;
// startVertex becomes its new index (-1 dropped).
bool MergeRuns(const QVector<Vert> &verts, const QVector<Prim> &prims, bool closed, float tol,
               const QBitArray &straightened, bool anyStraightened, QVector<Vert> &outVerts,
               QVector<Prim> &outPrims, int &startVertex)
{
    const int n = prims.size();
    ListBuilder out(verts, outVerts, outPrims);
    // One byte a flag: read and set once or twice for every prim.
    std::vector<unsigned char> vertexSeen(size_t(verts.size()), 0), primDone(size_t(n), 0);
    ChordRun run;
    run.Reserve(n + 1);
    Point2 added[4];
    const int kFirstBatch = 32, kBatch = 256;
    // Records beyond about a megabyte are fetched ahead, the run taking each batch in slices.
    const bool fetch = (double(n) * sizeof(Prim) + double(verts.size()) * sizeof(Vert)) > double(1 << 20);
    const int slice = fetch ? 128 : kBatch, kAhead = kBatch;
    std::vector<Point2> batchEnds(kBatch);
    int batch = kFirstBatch;
    bool changed = false;
    bool firstRun = true;

    auto copyPrim = [&](int i) {
        out.Copy(prims[i]);
        vertexSeen[size_t(prims[i].start)] = 1;
        primDone[size_t(i)] = 1;
    };
    auto isLine = [&](int i) { return prims[i].kind == PRIM_LINE; };
    // The per-prim loops read the lists directly.
    const Prim *primData = prims.constData();
    const Vert *vertData = verts.constData();
    const int vertexCount = verts.size();
    const unsigned char *done = primDone.data(), *seen = vertexSeen.data();
#ifdef PATH_FIT_WIDE
    const bool wide = ChordRun::WideLanes();
#endif
    // Mostly no cubic was straightened: then no prim needs the bit looked up.
    auto wasCubic = [&](int i) { return anyStraightened && WasCubic(straightened, i); };

    int f = 0;
    for (;;) {
        int last = f; // C: the last prim of the run
        if (!isLine(f)) {
            copyPrim(f);
        } else {
            added[0] = verts[prims[f].start].pos;
            const int initial = 1 + PrimPointsAfterStart(added + 1, verts, prims[f], wasCubic(f));
            run.Reset(added, added + initial);
            batch = kFirstBatch;
            // Whether each prim i of the run starts at vertex i, as far as the steps that took
            // them saw: then the run's start vertices are flagged at once when it is done.
            bool startsInOrder = prims[f].start == f;
            int e = prims[f].end;
            for (int i = f + 1;; ++i) {
                if (i >= n) {
                    if (!closed)
                        break;
                    i -= n;
                }
                // Plain straight prims ahead are handed over in batches; the first one the
                // batch leaves undecided takes the single step below. The batch's prims follow
                // i one by one, wrapping once at most (a batch stops short of f).
                auto batchPrim = [&](int k) { return i + k < n ? i + k : i + k - n; };
                int m = 0;
                for (int j = i, ej = e; m < batch && j != f;) {
                    // Up to the batch's size, f or the list's end, whichever comes first.
                    const int limit = std::min(j + (batch - m), j < f ? f : n);
                    Point2 *ends = batchEnds.data();
                    int k = j;
                    auto gather = [&](auto straightenedAny) {
                        // Four prims a step while all four pass, with one branch; the first
                        // four that do not are gone over one by one below.
                        int kk = k, mm = m, e4 = ej;
                        Point2 *out = ends + mm;
#ifdef __SSE2__
                        if (!straightenedAny && e4 == kk) {
                            int from = kk;
#ifdef PATH_FIT_WIDE
                            if (wide)
                                from = GatherInOrderWide(primData, vertData, done, seen, kk, limit, out);
#endif
                            const int to = GatherInOrder(primData, vertData, done, seen, from, limit,
                                                         out + (from - kk));
                            out += to - kk;
                            kk = to;
                            e4 = kk;
                        }
#endif
                        for (; !straightenedAny && kk + 4 <= limit; kk += 4, out += 4) {
                            const Prim *q = primData + kk;
                            uint32_t done4;
                            std::memcpy(&done4, done + kk, sizeof(done4));
                            const int bad = (q[0].kind | q[1].kind | q[2].kind | q[3].kind)
                                            | ((q[0].start ^ e4) | (q[1].start ^ q[0].end)
                                               | (q[2].start ^ q[1].end) | (q[3].start ^ q[2].end))
                                            | int(done4 != 0)
                                            | (seen[q[0].end] | seen[q[1].end] | seen[q[2].end] | seen[q[3].end]);
                            if (bad != 0)
                                break;
                            out[0] = vertData[q[0].end].pos;
                            out[1] = vertData[q[1].end].pos;
                            out[2] = vertData[q[2].end].pos;
                            out[3] = vertData[q[3].end].pos;
                            e4 = q[3].end;
                            startsInOrder = false;
                        }
                        m = mm + (kk - k);
                        k = kk;
                        ej = e4;
                        for (; k < limit; ++k) {
                            const Prim &pk = primData[k];
                            // Not done, a line, joined to the run's end, ending at a vertex
                            // not yet taken: all four as one test.
                            static_assert(PRIM_LINE == 0, "a line's kind is zero");
                            if ((int(pk.kind) | (pk.start ^ ej) | int(done[k]) | int(seen[pk.end])) != 0)
                                break;
                            if (straightenedAny && WasCubic(straightened, k))
                                break;
                            startsInOrder = startsInOrder && pk.start == k;
                            ej = pk.end;
                            ends[m++] = vertData[ej].pos;
                        }
                    };
                    if (anyStraightened)
                        gather(std::true_type());
                    else
                        gather(std::false_type());
                    if (k < limit || (k == n && !closed))
                        break;
                    j = k == n ? 0 : k;
                }
                if (m > 0) {
                    // Before each slice the run takes, the records a batch past it (mostly the
                    // prims and vertices that follow) are asked for, so that the fetches spread
                    // over the run's work and the next gather finds them. The run decides every
                    // end as FitsAppended would, so the slices take what the whole batch would.
                    bool rejected = false;
                    int took = 0;
                    for (;;) {
                        const int len = std::min(slice, m - took);
                        if (fetch) {
                            FetchAhead(primData, i + took + kAhead, n, len);
                            FetchAhead(vertData, e + 1 + took + kAhead, vertexCount, len);
                        }
                        const int t = run.AppendFitting(batchEnds.data() + took, len, tol, &rejected);
                        took += t;
                        if (t < len || took == m)
                            break;
                    }
                    if (took > 0) {
                        last = batchPrim(took - 1);
                        e = prims[last].end;
                    }
                    if (rejected)
                        break;
                    if (took == m) {
                        // All taken: the next batch is larger, up to the buffer.
                        batch = std::min(2 * batch, kBatch);
                        i = last;
                        continue;
                    }
                    batch = kFirstBatch;
                    if (took > 0) {
                        i = batchPrim(took);
                    }
                }
                if (i == f || primDone[size_t(i)] || !isLine(i) || prims[i].start != e)
                    break;
                const int count = PrimPointsAfterStart(added, verts, prims[i], wasCubic(i));
                const int next = prims[i].end;
                if (!vertexSeen[size_t(next)] && run.FitsAppended(added, count, tol)) {
                    run.Append(added, count);
                    startsInOrder = startsInOrder && prims[i].start == i;
                    e = next;
                    last = i;
                } else {
                    break;
                }
            }

            int first = f;
            if (firstRun && closed) {
                for (;;) {
                    const int k = (first + n - 1) % n;
                    if (k == last || !isLine(k) || prims[k].end != prims[first].start)
                        break;
                    const int count = PrimPointsBeforeEnd(added, verts, prims[k], wasCubic(k));
                    if (run.FitsPrepended(added, count, tol)) {
                        run.Prepend(added, count);
                        startsInOrder = startsInOrder && prims[k].start == k;
                        first = k;
                    } else {
                        break;
                    }
                }
            }

            if (first == last) {
                copyPrim(f);
            } else {
                const int d = prims[first].start;
                const int e2 = prims[last].end;
                if (d == e2) {
                    // A run closing on itself keeps its prims: nothing is dropped.
                    qCDebug(lcKerfXpert) << "LineFit: How did we get here?";
                    for (int i = first;; i = (i + 1) % n) {
                        copyPrim(i);
                        if (i == last)
                            break;
                    }
                } else {
                    // The run's prims, from first to last and wrapping at most once.
                    auto markDone = [&](int from, int to) {
                        std::fill(primDone.begin() + from, primDone.begin() + to + 1, 1);
                        if (startsInOrder) {
                            std::fill(vertexSeen.begin() + from, vertexSeen.begin() + to + 1, 1);
                            return;
                        }
                        for (int i = from; i <= to; ++i)
                            vertexSeen[size_t(primData[i].start)] = 1;
                    };
                    if (first <= last) {
                        markDone(first, last);
                    } else {
                        markDone(first, n - 1);
                        markDone(0, last);
                    }
                    const int a = out.Need(d);
                    const int b = out.Need(e2);
                    out.Append(PRIM_LINE, a, b);
                    changed = true;
                }
            }
        }
        firstRun = false;
        f = (last + 1) % n;
        if (primDone[size_t(f)])
            break;
    }
    startVertex = startVertex >= 0 && startVertex < verts.size() ? out.Mapped(startVertex) : -1;
    return changed;
}

} // namespace

bool FitArcRuns(const QVector<Vert> &verts, const QVector<Prim> &prims, bool closed, float tol,
                QVector<Vert> &outVerts, QVector<Prim> &outPrims, QVector<int> *vertexMap)
{
    const int n = prims.size();
    if (n < 3 || !IndicesValid(prims, verts.size()))
        return false;

    ListBuilder out(verts, outVerts, outPrims);
    QBitArray primDone(n);
    RunWindow pts(n), keyPts(n);
    std::deque<int> keyAt; // window positions of the keys
    std::vector<int> keys;
    ArcRunTracker tracker(tol);
    QVector<Point2> cp;
    std::vector<float> lengths; // scratch of the literal steps
    bool changed = false;
    bool firstRun = true;
    auto isLine = [&](int i) { return prims[i].kind == PRIM_LINE; };

    int w = 0;
    for (;;) {
        const int begin = w;
        int last = w; // b
        bool made = false;
        if (isLine(w)) {
            pts.Clear();
            keyPts.Clear();
            keyAt.clear();
            tracker.Reset();
            pts.PushBack(verts[prims[w].start].pos);
            pts.PushBack(verts[prims[w].end].pos);
            keyPts.PushBack(pts.Data()[0]);
            keyAt.push_back(pts.Head());
            if (IsKey(pts.Data()[1], keyPts.Data()[0], tol)) {
                keyPts.PushBack(pts.Data()[1]);
                keyAt.push_back(pts.Head() + 1);
            }
            const bool backward = firstRun && closed;
            bool lastFitGood = false;
            int end = prims[w].end;
            for (int i = (w + 1) % n; i != w; i = (i + 1) % n) {
                // A run follows the prims' links; it never bridges a break between runs.
                if (!isLine(i) || prims[i].start != end)
                    break;
                const Point2 p = verts[prims[i].end].pos;
                pts.PushBack(p);
                RunStep step;
                const bool key = IsKey(p, keyPts.Data()[keyPts.Size() - 1], tol);
                if (key)
                    keyPts.PushBack(p);
                if (keyPts.Size() < 3 || !key) {
                    // Within tol of the last key, or too few keys for a circle: no fit yet.
                    step.good = true;
                    step.accept = !primDone.testBit(i);
                } else {
                    if (keyPts.Size() <= kLiteralArcRun) {
                        step = DecideLiteralStep(keyPts.Data(), keyPts.Size(), tol, !primDone.testBit(i),
                                                 lengths);
                    } else {
                        step = tracker.Step(keyPts.Data(), keyPts.Size(), true, primDone.testBit(i),
                                            backward);
                    }
                }
                lastFitGood = step.good;
                if (step.accept) {
                    if (key)
                        keyAt.push_back(pts.Head() + pts.Size() - 1);
                    last = i;
                    end = prims[i].end;
                } else {
                    pts.PopBack();
                    if (key)
                        keyPts.PopBack();
                    break;
                }
            }
            int first = w;
            if (backward && lastFitGood) {
                for (;;) {
                    const int k = (first + n - 1) % n;
                    if (k == last || !isLine(k) || prims[k].end != prims[first].start)
                        break;
                    const Point2 p = verts[prims[k].start].pos;
                    pts.PushFront(p);
                    bool accept = true;
                    const bool key = IsKey(p, keyPts.Data()[0], tol);
                    if (key)
                        keyPts.PushFront(p);
                    if (key && keyPts.Size() >= 3) {
                        if (keyPts.Size() <= kLiteralArcRun)
                            accept = DecideLiteralStep(keyPts.Data(), keyPts.Size(), tol, true, lengths).accept;
                        else
                            accept = tracker.Step(keyPts.Data(), keyPts.Size(), false, false, false).accept;
                    }
                    if (accept) {
                        if (key)
                            keyAt.push_front(pts.Head());
                        first = k;
                    } else {
                        pts.PopFront();
                        if (key)
                            keyPts.PopFront();
                        break;
                    }
                }
            }

            keys.clear();
            for (int at : keyAt)
                keys.push_back(at - pts.Head());
            const RunEnd e = EndRun(out, verts, prims, primDone, first, last, pts.Data(), pts.Size(),
                                    {keys.data(), int(keys.size())}, tol, cp);
            made = e != RunEnd::None;
            changed = changed || e == RunEnd::Arc;
        }
        if (!made) {
            // Cubics, single prims and runs that gave no arc are kept as they were.
            out.Copy(prims[begin]);
            primDone.setBit(begin);
            last = begin;
        }
        firstRun = false;
        w = (last + 1) % n;
        if (primDone.testBit(w))
            break;
    }

    if (vertexMap)
        *vertexMap = out.Map();
    if (changed) {
        const int dropped = CloseOntoFirstVertex(outVerts, outPrims);
        if (vertexMap && dropped >= 0)
            std::replace(vertexMap->begin(), vertexMap->end(), dropped, 0);
    }
    return changed;
}

bool RemoveShortPrims(QVector<Prim> &prims, QVector<Vert> &verts, float tol)
{
    const int n = prims.size();
    if (n < 2 || !IndicesValid(prims, verts.size()))
        return false;
    // Nothing changes until a short prim is met: most lists have none, and keep their storage.
    const QVector<Prim> &given = prims;
    const QVector<Vert> &givenVerts = verts;
    bool anyShort = false;
    for (int i = n - 1; i >= 1 && !anyShort; --i)
        anyShort = PrimExtent(given[i], givenVerts) <= tol;
    if (!anyShort)
        return false;
    QBitArray removed(n);
    HandleUses uses(prims, verts.size());
    for (int i = n - 1; i >= 1; --i) {
        const Prim d = prims[i];
        if (!(PrimExtent(d, verts) <= tol))
            continue;
        Prim &before = prims[i - 1];
        if (d.start == before.end) {
            // The previous prim takes over d's end; a cubic keeps its own second control.
            uses.Count(d, -1);
            uses.Count(before, -1);
            if (before.kind == PRIM_CUBIC) {
                const int v = uses.Free(verts, d.end, false);
                verts[v].in = verts[d.start].in;
                before.end = v;
            } else {
                before.end = d.end;
            }
            uses.Count(before, 1);
            removed.setBit(i);
        } else if (i != n - 1 && !removed.testBit(i + 1) && d.end == prims[i + 1].start) {
            Prim &after = prims[i + 1];
            uses.Count(d, -1);
            uses.Count(after, -1);
            if (after.kind == PRIM_CUBIC) {
                const int v = uses.Free(verts, d.start, true);
                verts[v].out = verts[d.end].out;
                after.start = v;
            } else {
                after.start = d.start;
            }
            uses.Count(after, 1);
            removed.setBit(i);
        }
        // A short prim linked to neither neighbour (a lone dot) stays: it is geometry.
    }
    if (removed.count(true) == 0)
        return false;
    QVector<Prim> kept;
    kept.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (!removed.testBit(i))
            kept.append(prims[i]);
    }
    prims = kept;
    return true;
}

int MergeCollinearJoints(QVector<Prim> &prims, const QVector<Vert> &verts, int startVertex)
{
    if (prims.size() < 2 || !IndicesValid(prims, verts.size()))
        return 0;
    int merged = 0;
    bool again = true;
    QBitArray gone;
    // Joints known to stay as they are: looked at in the last pass between the same two
    // prims, which are still neighbours and unchanged, so looking again gives the same.
    std::vector<char> settled, stays;
    while (again) {
        again = false;
        const int n = prims.size();
        // Within a pass prim k+1 is never one that left (k-1 is skipped after a merge), so
        // the pass marks and the list is compacted once at its end.
        gone.fill(false, n);
        stays.assign(size_t(n), 0);
        // Read without detaching: the list is copied only when a joint merges.
        const QVector<Prim> &read = prims;
        for (int k = n - 2; k >= 0; --k) {
            stays[size_t(k)] = 1;
            if (!settled.empty() && settled[size_t(k)])
                continue;
            const Prim a = read[k];
            const Prim b = read[k + 1];
            // Only straight neighbours: merging cubics by their end points would change the curve.
            if (a.end != b.start || a.kind != PRIM_LINE || b.kind != PRIM_LINE || a.end == startVertex)
                continue;
            float t = 0.0f;
            const float dist = PointLineProjection(verts[a.end].pos, verts[a.start].pos,
                                                   verts[b.end].pos, t);
            if (dist < kCollinearLimit && t >= 0.0f && t <= 1.0f) {
                prims[k].end = b.end;
                gone.setBit(k + 1);
                stays[size_t(k)] = 0;
                ++merged;
                again = true;
                --k; // prim k-1 waits for the next pass
            }
        }
        if (again) {
            int kept = 0;
            int previous = -1; // old index of the last kept prim
            settled.assign(size_t(n), 0);
            for (int i = 0; i < n; ++i) {
                if (gone.testBit(i))
                    continue;
                if (previous == i - 1 && previous >= 0 && stays[size_t(previous)])
                    settled[size_t(kept - 1)] = 1;
                prims[kept++] = prims[i];
                previous = i;
            }
            prims.resize(kept);
        }
    }
    return merged;
}

bool LineFit(PathShape *path, float tol)
{
    if (!path)
        return false;
    bool changed = false;

    // One pass over the prims tells whether either stage can run: with an index out of range
    // neither changes anything, and without a cubic there is nothing to straighten.
    const PrimScan scan = ScanPrims(path->prims.Data(), path->verts.size());
    if (!scan.valid)
        return false;
    QVector<Prim> kinds = path->prims.Data();
    QBitArray straightened;
    bool anyStraightened = false;
    if (scan.anyCubic
        && StraightenFlatCubics(kinds, path->verts.Data(), path->xform, tol, straightened)) {
        anyStraightened = true;
        path->prims = kinds;
        path->SetPlacementMarks();
        path->MarkChanged();
        path->InvalidateChildren();
        path->NotifyOwner();
        changed = true;
    }

    if (path->prims.size() >= 3) {
        // A single chain is closed when its last prim ends where the first starts (what
        // IsClosed finds, cached as it caches it); the prims' links did not change above.
        bool closed = false;
        if (scan.chained && (path->stateFlags & Shape::State_ClosedDirty)) {
            const Prim *p = path->prims.Data().constData();
            closed = p[path->prims.size() - 1].end == p[0].start;
            path->stateFlags &= quint8(~(Shape::State_Closed | Shape::State_ClosedDirty));
            if (closed) {
                path->stateFlags |= Shape::State_Closed | Shape::State_SingleLoop;
                path->stateFlags &= quint8(~Shape::State_SingleLoopDirty);
            }
        } else {
            closed = path->IsClosed();
        }
        QVector<Vert> newVerts;
        QVector<Prim> newPrims;
        int startVertex = path->startVertex;
        if (MergeRuns(path->verts.Data(), path->prims.Data(), closed, tol, straightened,
                      anyStraightened, newVerts, newPrims, startVertex)) {
            path->verts = VertexArray(newVerts);
            path->prims = PrimitiveArray(newPrims);
            path->startVertex = startVertex;
            path->SetPlacementMarks();
            path->MarkChanged();
            path->InvalidateChildren();
            path->NotifyOwner();
            changed = true;
        }
    }
    return changed;
}
