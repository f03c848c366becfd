/*
 * Turns a path, taken as straight lines, into job geometry with its tabs left out or marked and
 * its cuts optionally dashed. Tab points are projected onto the lines to get the lengths between
 * them, those lengths become a list of segments, and the path is walked by length while a sink
 * receives the lines of each segment. One sink makes a path per segment; the other gathers them
 * into one path and can dash the cut segments. Plain dashing uses the same walk without segments.
 * The new paths hold document coordinates and belong to the caller.
 */
#include "core/shapes/PathShape.h"

#include "core/geometry/Distance.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/SpatialGrid.h"
#include "core/shapes/TabCutting.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int kGridCells = 64;
// A tab may project past either end of a line by this share of the line's length and still count
// as lying on it: by 0.5 on a line of 10.
constexpr float kParamSlack = 0.05f;
constexpr quint8 kCopiedJobMarks = 0x0D;  // bits 0, 2 and 3
constexpr float kMinDashLength = 0.001f;

double Distance(const Point2 &a, const Point2 &b)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Power factor of a job vert, kept in the x of its handles.
Vert JobVert(const Point2 &pos, float power)
{
    Vert v;
    v.pos = pos;
    v.out = Point2(power, 0.0f);
    v.in = Point2(power, 0.0f);
    return v;
}

// Appends lines to a vert/prim list; a line starts on the last vert of the current piece
// when that vert lies exactly at its start.
struct LineWriter
{
    QVector<Vert> &verts;
    QVector<Prim> &prims;
    int pieceStart = 0;

    // Lines written after this do not connect to verts before it, even at the same position.
    void StartPiece() { pieceStart = verts.size(); }
    void Line(const Point2 &a, const Point2 &b, float power)
    {
        if (a == b)
            return;
        int s = verts.size() - 1;
        if (s < pieceStart || verts[s].pos != a) {
            verts.append(JobVert(a, power));
            s = verts.size() - 1;
        }
        verts.append(JobVert(b, power));
        prims.append(Prim{PRIM_LINE, s, verts.size() - 1});
    }
};

// The prims of a path as lines under a transform, for walking by length.
struct LinePath
{
    const QVector<Vert> &verts;
    const QVector<Prim> &prims;
    XForm xf;

    // Goes through the prims in list order without looking at their kind, so a cubic is walked
    // along its chord. Jumps between sub-paths add no length. The callback returns false to stop
    // early.
    template <typename Fn> void ForEachLine(Fn fn) const
    {
        const bool identity = XForm::IsIdentity(xf);
        for (const Prim &p : prims) {
            const Vert &s = verts[p.start];
            const Vert &e = verts[p.end];
            const Point2 a = identity ? s.pos : xf.Map(s.pos);
            const Point2 b = identity ? e.pos : xf.Map(e.pos);
            // A line of no finite length cannot be stepped along: the walk ends there.
            if (!std::isfinite(Distance(a, b)))
                return;
            // New verts copy the power factor of the end vert of the prim they lie on.
            if (!fn(a, b, e.in.x))
                return;
        }
    }

    bool LengthAtLeast(float length) const
    {
        double sum = 0.0;
        bool reached = false;
        ForEachLine([&](const Point2 &a, const Point2 &b, float) {
            sum += Distance(a, b);
            reached = sum >= double(length);
            return !reached;
        });
        return reached;
    }
};

Point2 PointAt(const Point2 &a, const Point2 &b, double along, double len)
{
    if (len <= 0.0)
        return a;
    const double f = along / len;
    return Point2(float(a.x + (double(b.x) - a.x) * f), float(a.y + (double(b.y) - a.y) * f));
}

// Dashes of on, off apart along the lines into out. Lengths not above 0 (or not finite)
// give one continuous cut.
void PerforateInto(const LinePath &src, float on, float off, float first, LineWriter &out)
{
    const bool dashed = on > 0.0f && off > 0.0f && std::isfinite(on) && std::isfinite(off);
    // Shorter dashes would not advance along a long float line and never end.
    const double onLen = dashed ? std::max(on, kMinDashLength) : 0.0;
    const double offLen = dashed ? std::max(off, kMinDashLength) : 0.0;
    bool isOn = true;
    double remaining = std::numeric_limits<double>::infinity();
    // The path length picks the first stretch. With on 3 and off 1, a path of 10 is cut from 0 to
    // 3, 4 to 7 and 8 to 10. With on 10 and off 2, a path of 5 is shorter than 12 but not than 4,
    // so it starts with a gap and is cut from 2 to 5. Anything shorter starts with a normal dash,
    // and first is not used.
    if (dashed) {
        if (src.LengthAtLeast(float(onLen + offLen))) {
            remaining = first > 0.0f ? double(first) : onLen;
        } else if (src.LengthAtLeast(float(2.0 * offLen))) {
            isOn = false;
            remaining = offLen;
        } else {
            remaining = onLen;
        }
    }
    out.StartPiece();
    src.ForEachLine([&](const Point2 &a, const Point2 &b, float power) {
        const double len = Distance(a, b);
        double left = len;
        Point2 cur = a;
        while (left > 0.0) {
            if (remaining >= left) {
                if (isOn)
                    out.Line(cur, b, power);
                remaining -= left;
                left = 0.0;
                // A stretch that ends exactly with the line switches here; otherwise what remains
                // of it runs on round the corner into the next line.
                if (remaining == 0.0) {
                    isOn = !isOn;
                    remaining = isOn ? onLen : offLen;
                }
            } else {
                // Measured from a rather than from cur, so the float rounding of earlier splits
                // does not pile up. With len 10, left 6 and remaining 2 the split lies at 6.
                const Point2 split = PointAt(a, b, len - (left - remaining), len);
                if (isOn)
                    out.Line(cur, split, power);
                left -= remaining;
                isOn = !isOn;
                remaining = isOn ? onLen : offLen;
                cur = split;
            }
        }
        return true;
    });
}

// Receives the pieces of a path cut along a segment list.
struct PieceSink
{
    // Begin and End enclose each segment that is entered, including those of kind Tab or without
    // length, for which no Line comes.
    virtual ~PieceSink() = default;
    virtual void Begin(int kind) = 0;
    virtual void Line(const Point2 &a, const Point2 &b, float power) = 0;
    virtual void End() = 0;
};

void CutAlongSegments(const LinePath &src, const QVector<TabSegment> &segments, PieceSink &sink)
{
    if (segments.isEmpty())
        return;
    // Segments of 4 (cut), 2 (tab) and 4 (cut) over a line of 10 send 0 to 4 to the first piece
    // and 6 to 10 to the third, while the second receives no line. Segments not reached before the
    // path ends are never begun.
    int si = 0;
    double remaining = segments[0].length;
    sink.Begin(segments[0].kind);
    bool done = false;
    auto nextSegment = [&]() {
        sink.End();
        if (++si == segments.size()) {
            done = true;
            return;
        }
        remaining = segments[si].length;
        sink.Begin(segments[si].kind);
    };
    // Segments without length end where they begin.
    while (!done && remaining <= 0.0)
        nextSegment();
    src.ForEachLine([&](const Point2 &a, const Point2 &b, float power) {
        const double len = Distance(a, b);
        double left = len;
        Point2 cur = a;
        while (left > 0.0 && !done) {
            const bool lit = segments[si].kind != TabSegment::Tab;
            if (remaining >= left) {
                if (lit)
                    sink.Line(cur, b, power);
                remaining -= left;
                left = 0.0;
            } else {
                const Point2 split = PointAt(a, b, len - (left - remaining), len);
                if (lit)
                    sink.Line(cur, split, power);
                left -= remaining;
                remaining = 0.0;
                cur = split;
            }
            // A loop rather than a single test, since several segments in a row may have no
            // length.
            while (!done && remaining <= 0.0)
                nextSegment();
        }
        // The rest of a closed path behind the last segment (a wrapped tab) is dropped.
        return !done;
    });
    if (!done)
        sink.End();
}

// One new path per piece.
struct PathPieces : PieceSink
{
    QVector<PathShape *> pieces;
    PathShape *current = nullptr;
    QVector<Vert> verts;
    QVector<Prim> prims;
    // Bound to the two lists of this object, so a copy of the sink would still write into the
    // lists of the one it was copied from.
    LineWriter writer{verts, prims, 0};

    void Begin(int kind) override
    {
        current = new PathShape;
        if (kind != TabSegment::Cut)
            current->jobFlag |= 1;
        verts.clear();
        prims.clear();
    }
    void Line(const Point2 &a, const Point2 &b, float power) override
    {
        writer.Line(a, b, power);
    }
    void End() override
    {
        current->verts = verts;
        current->prims = prims;
        pieces.append(current);
        current = nullptr;
    }
};

// Pieces appended straight into one result as sub-paths; cut pieces dashed when asked.
struct JoinedPieces : PieceSink
{
    QVector<Vert> &verts;
    QVector<Prim> &prims;
    LineWriter writer;
    bool perforate = false;
    float on = 0.0f, off = 0.0f, first = 0.0f;
    bool dashing = false;
    QVector<Vert> pieceVerts;
    QVector<Prim> piecePrims;
    LineWriter pieceWriter{pieceVerts, piecePrims, 0};

    JoinedPieces(QVector<Vert> &v, QVector<Prim> &p) : verts(v), prims(p), writer{v, p, 0} {}

    void Begin(int kind) override
    {
        // Dashing picks its first stretch by the full length of the piece, so a cut piece is
        // collected first and dashed in End. The others go straight to the result.
        dashing = perforate && kind == TabSegment::Cut;
        pieceVerts.clear();
        piecePrims.clear();
        writer.StartPiece();
    }
    void Line(const Point2 &a, const Point2 &b, float power) override
    {
        (dashing ? pieceWriter : writer).Line(a, b, power);
    }
    void End() override
    {
        if (!dashing || piecePrims.isEmpty())
            return;
        const LinePath piece{pieceVerts, piecePrims, XForm::Identity};
        PerforateInto(piece, on, off, first, writer);
    }
};

PathShape *NewJobResult(const PathShape &source)
{
    PathShape *result = new PathShape;
    result->CopyBaseFrom(source);
    // The geometry is in document coordinates.
    result->xform = XForm::Identity;
    result->inverseXForm = XForm::Identity;
    result->stateFlags |= Shape::PlacementMarks | Shape::FormMarks;
    result->jobMarks = source.jobMarks & kCopiedJobMarks;
    result->jobWordA = source.jobWordA;
    result->jobWordB = source.jobWordB;
    return result;
}

} // namespace

// Returns the lengths before, between and after the tabs, with tabSize taken out for each tab. One
// line of length 100 with tabs of size 4 at 25 and 75 gives 23, 46 and 23, which together with the
// two tabs adds up to 100. There is one entry more than there are hits, so a path that no tab
// lands on gives a single entry.
static QVector<float> GapsOf(PathShape &path, const QVector<Point2> &tabs, float tabSize)
{
    const float half = tabSize / 2.0f;
    const QVector<Vert> &vs = path.verts.Data();
    const QVector<Prim> &ps = path.prims.Data();
    std::vector<std::pair<int, float>> hits;
    if (!tabs.isEmpty() && !ps.isEmpty()) {
        SpatialGrid grid(kGridCells);
        grid.BuildQuiet(QVector<Shape *>{&path}, SpatialGrid::Segments);
        const XForm xf = path.FullTransform();
        const float radius = 0.5f * OutputTolerance() + half;
        std::vector<SpatialGridItem> near;
        hits.reserve(size_t(tabs.size()));
        for (const Point2 &tab : tabs) {
            const Point2 p = xf.Map(tab);
            grid.QueryItems(p, radius, near);
            // Also the limit: a tab farther than tabSize from the lines found gets no hit and is
            // left out of the gaps.
            float best = tabSize;
            int bestPrim = -1;
            float bestT = 0.0f;
            // Ascending prim order: a later prim wins at equal distance.
            for (const SpatialGridItem &item : near) {
                const Prim &prim = ps[item.index];
                float t = 0.0f;
                const float d = PointLineProjection(p, vs[prim.start].pos, vs[prim.end].pos, t);
                if (t >= -kParamSlack && t <= 1.0f + kParamSlack && d <= best) {
                    best = d;
                    bestPrim = item.index;
                    bestT = t;
                }
            }
            if (bestPrim >= 0)
                hits.emplace_back(bestPrim, bestT);
        }
        // Path order, by prim and then along it. The loop below only moves h forwards and would
        // pass over hits that came out of order.
        std::sort(hits.begin(), hits.end());
    }

    QVector<float> gaps;
    gaps.reserve(int(hits.size()) + 1);
    double run = 0.0;
    size_t h = 0;
    for (int i = 0; i < ps.size(); ++i) {
        const double len = Distance(vs[ps[i].start].pos, vs[ps[i].end].pos);
        if (h == hits.size() || hits[h].first != i) {
            run += len;
            continue;
        }
        float prevT = hits[h].second;
        gaps.append(float(run + prevT * len - half));
        for (++h; h < hits.size() && hits[h].first == i; ++h) {
            // Both tabs take half their size from the stretch between them, so the gap turns
            // negative when they overlap.
            gaps.append(float((hits[h].second - prevT) * len - 2.0 * half));
            prevT = hits[h].second;
        }
        run = (1.0 - prevT) * len - half;
    }
    gaps.append(float(run));
    return gaps;
}

QVector<float> PathShape::TabGaps(float tabSize)
{
    return GapsOf(*this, EffectiveTabs(false, false), tabSize);
}

static bool SegmentsOf(PathShape &path, float tabSize, const TabPulse &pulse,
                       QVector<TabSegment> &segments)
{
    const QVector<Point2> tabs = path.EffectiveTabs(false, false);
    if (tabs.isEmpty())
        return false;
    const QVector<float> gaps = GapsOf(path, tabs, tabSize);
    if (gaps.size() < 2)
        return false;
    segments = BuildTabSegments(gaps, path.UpdateClosed(), tabSize, pulse);
    return true;
}

// Gives an empty list when no tab lies on the path, not the whole path as one piece. The pieces
// take over only geometry and get a jobFlag bit if they are not plain cuts; nothing else is copied
// from this path.
QVector<PathShape *> PathShape::SplitAtTabs(float tabSize, float tabCutPower, float pulseWidth)
{
    const TabPulse pulse(tabSize, tabCutPower, pulseWidth);
    QVector<TabSegment> segments;
    if (!SegmentsOf(*this, tabSize, pulse, segments))
        return {};
    PathPieces sink;
    CutAlongSegments(LinePath{verts.Data(), prims.Data(), FullTransform()}, segments, sink);
    return sink.pieces;
}

static PathShape *JoinTabPieces(PathShape &path, float tabSize, float tabCutPower,
                                float pulseWidth, bool perforate, float on, float off,
                                float first)
{
    // Made before the tabs are looked up, so the result is never null; without a tab on the path
    // it comes back with no lines written to it.
    PathShape *result = NewJobResult(path);
    const TabPulse pulse(tabSize, tabCutPower, pulseWidth);
    QVector<TabSegment> segments;
    if (!SegmentsOf(path, tabSize, pulse, segments))
        return result;
    QVector<Vert> vs;
    QVector<Prim> ps;
    JoinedPieces sink(vs, ps);
    sink.perforate = perforate;
    sink.on = on;
    sink.off = off;
    sink.first = first;
    CutAlongSegments(LinePath{path.verts.Data(), path.prims.Data(), path.FullTransform()},
                     segments, sink);
    result->verts = vs;
    result->prims = ps;
    return result;
}

PathShape *PathShape::ApplyTabs(float tabSize, float tabCutPower, float pulseWidth)
{
    return JoinTabPieces(*this, tabSize, tabCutPower, pulseWidth, false, 0, 0, 0);
}

// The dash pattern restarts with each cut piece, so first applies again in each one that is at
// least on plus off long.
PathShape *PathShape::ApplyTabsAndPerforate(float tabSize, float tabCutPower, float pulseWidth,
                                            float on, float off, float first)
{
    return JoinTabPieces(*this, tabSize, tabCutPower, pulseWidth, true, on, off, first);
}

// Tabs play no part here. The pattern runs on across sub-paths, so a dash begun at the end of one
// is finished in the next.
PathShape *PathShape::Perforate(float on, float off, float first) const
{
    PathShape *result = NewJobResult(*this);
    QVector<Vert> vs;
    QVector<Prim> ps;
    LineWriter writer{vs, ps, 0};
    PerforateInto(LinePath{verts.Data(), prims.Data(), FullTransform()}, on, off, first, writer);
    result->verts = vs;
    result->prims = ps;
    return result;
}

// Measured under the full transform. A path without prims gives false even for length 0.
bool PathShape::LengthAtLeast(float length) const
{
    return LinePath{verts.Data(), prims.Data(), FullTransform()}.LengthAtLeast(length);
}
