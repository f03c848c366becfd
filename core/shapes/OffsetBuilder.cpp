#include "core/shapes/OffsetBuilder.h"

#include "core/base/GlobalFlags.h"
#include "core/base/ProgressSink.h"
#include "core/base/ThreadedBlocks.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathFitting.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHash>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace ClipperLib;

namespace {

float FlattenTolerance(bool coarse)
{
    return coarse ? 0.125f : qMin(OutputTolerance(), 0.03125f);
}

// Calls sink(run, closed) for every run of the straight prims of path in integer units. A
// run is closed by index, or by ending exactly where it started (the repeated point dropped).
template <class Sink>
void ForEachRun(const PathShape &path, double scale, Sink sink)
{
    Path run;
    int previousEnd = -1;
    int runStart = -1;
    auto flush = [&](bool closed) {
        if (run.size() > 2 && run.front() == run.back()) {
            run.pop_back();
            closed = true;
        }
        if (!run.empty())
            sink(run, closed);
        run.clear();
    };
    auto point = [&](int v) {
        const Point2 p = path.verts[v].pos;
        return IntPoint(cInt(std::llround(double(p.x) * scale)),
                        cInt(std::llround(double(p.y) * scale)));
    };
    for (int i = 0; i < path.prims.size(); ++i) {
        const Prim &p = path.prims[i];
        if (p.kind != PRIM_LINE)
            continue;
        if (p.start != previousEnd) {
            flush(previousEnd == runStart && runStart >= 0);
            runStart = p.start;
            run.push_back(point(p.start));
        }
        if (p.end != runStart)
            run.push_back(point(p.end));
        previousEnd = p.end;
    }
    flush(previousEnd == runStart && runStart >= 0);
}

// A closed polygon as the offset's input keeps it: a tail repeating the first point and
// consecutive repeats dropped. False for fewer than three points left.
bool NormalizeClosed(Path &poly)
{
    while (poly.size() > 1 && poly.front() == poly.back())
        poly.pop_back();
    auto last = std::unique(poly.begin(), poly.end());
    poly.erase(last, poly.end());
    return poly.size() >= 3;
}

// Fills an empty output path with a line vertex per point, closed back to the first, and with
// fit, runs on a circle replaced by arcs. Touches nothing but the path, so that paths fill on
// threads; true when arcs were fitted, for the caller to mark the path changed (as
// PathShape::FitArcs does) afterwards.
bool FillFromPoints(PathShape &path, const Path &points, double scale, bool fit, float fitTolerance)
{
    QVector<Vert> verts;
    QVector<Prim> prims;
    verts.reserve(int(points.size()));
    prims.reserve(int(points.size()));
    for (const IntPoint &ip : points) {
        Vert v;
        v.pos = Point2(float(double(ip.X) / scale), float(double(ip.Y) / scale));
        v.out = Point2(1.0f, 0.0f);
        v.in = Point2(1.0f, 0.0f);
        verts.append(v);
    }
    for (int i = 0; i + 1 < verts.size(); ++i)
        prims.append({PRIM_LINE, i, i + 1});
    if (!prims.isEmpty())
        prims.append({PRIM_LINE, verts.size() - 1, 0});
    path.verts = verts;
    path.prims = prims;
    if (!fit || path.prims.size() < 3)
        return false;
    QVector<Vert> fittedVerts;
    QVector<Prim> fittedPrims;
    QVector<int> vertexMap;
    if (!FitArcRuns(path.verts.Data(), path.prims.Data(), path.IsClosed(), fitTolerance, fittedVerts,
                    fittedPrims, &vertexMap))
        return false;
    path.verts = VertexArray(fittedVerts);
    path.prims = PrimitiveArray(fittedPrims);
    path.startVertex = MappedVertex(vertexMap, path.startVertex);
    return true;
}

// Clusters of at least this many polygons are united strip by strip.
const size_t kStripCluster = 256;

// Bounds of a polygon, in integer units.
struct IntBox
{
    cInt left, top, right, bottom;
};

IntBox BoxOf(const Path &poly)
{
    IntBox b{poly[0].X, poly[0].Y, poly[0].X, poly[0].Y};
    for (const IntPoint &p : poly) {
        b.left = std::min(b.left, p.X);
        b.right = std::max(b.right, p.X);
        b.top = std::min(b.top, p.Y);
        b.bottom = std::max(b.bottom, p.Y);
    }
    return b;
}

bool Touch(const IntBox &a, const IntBox &b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Clusters of polygons whose bounds touch, directly or through others, each listed in input
// order, the clusters ordered by their first member. A grid of cells about the size of a
// typical polygon finds the neighbours, so the cost follows the number of polygons.
std::vector<std::vector<int>> TouchingClusters(const std::vector<IntBox> &boxes)
{
    const int n = int(boxes.size());
    std::vector<int> parent(boxes.size());
    for (int i = 0; i < n; ++i)
        parent[size_t(i)] = i;
    auto find = [&](int i) {
        while (parent[size_t(i)] != i) {
            parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
            i = parent[size_t(i)];
        }
        return i;
    };
    std::vector<double> sizes;
    sizes.reserve(size_t(n));
    for (const IntBox &b : boxes)
        sizes.push_back(double(std::max(b.right - b.left, b.bottom - b.top)));
    std::nth_element(sizes.begin(), sizes.begin() + n / 2, sizes.end());
    const double cell = std::max(sizes[size_t(n / 2)], 1.0);
    const double originX = double(boxes[0].left);
    const double originY = double(boxes[0].top);
    auto cellOf = [&](cInt v, double origin) { return qint64(std::floor((double(v) - origin) / cell)); };
    std::unordered_map<quint64, std::vector<int>> grid;
    std::vector<int> wide; // polygons spanning too many cells to enter
    const qint64 maxCells = 64;
    for (int i = 0; i < n; ++i) {
        const IntBox &b = boxes[size_t(i)];
        for (int j : wide) {
            if (Touch(b, boxes[size_t(j)]))
                parent[size_t(find(i))] = find(j);
        }
        const qint64 c0 = cellOf(b.left, originX), c1 = cellOf(b.right, originX);
        const qint64 r0 = cellOf(b.top, originY), r1 = cellOf(b.bottom, originY);
        const bool isWide = double(c1 - c0 + 1) * double(r1 - r0 + 1) > double(maxCells);
        if (isWide) {
            for (int j = 0; j < i; ++j) {
                if (Touch(b, boxes[size_t(j)]))
                    parent[size_t(find(i))] = find(j);
            }
            wide.push_back(i);
            continue;
        }
        for (qint64 r = r0; r <= r1; ++r) {
            for (qint64 c = c0; c <= c1; ++c) {
                std::vector<int> &members =
                    grid[(quint64(quint32(qint32(r))) << 32) | quint32(qint32(c))];
                for (int j : members) {
                    if (Touch(b, boxes[size_t(j)]))
                        parent[size_t(find(i))] = find(j);
                }
                members.push_back(i);
            }
        }
    }
    std::vector<std::vector<int>> clusters;
    std::vector<int> slot(size_t(n), -1);
    for (int i = 0; i < n; ++i) {
        const int root = find(i);
        if (slot[size_t(root)] < 0) {
            slot[size_t(root)] = int(clusters.size());
            clusters.emplace_back();
        }
        clusters[size_t(slot[size_t(root)])].push_back(i);
    }
    return clusters;
}

// A closed run as ClipperOffset keeps it: a tail repeating the first point and consecutive
// repeats dropped. Empty for fewer than three points left (the offset drops it too).
Path OffsetContour(const Path &run)
{
    size_t high = run.size();
    while (high > 1 && run[0] == run[high - 1])
        --high;
    Path contour;
    contour.reserve(high);
    for (size_t i = 0; i < high; ++i) {
        if (contour.empty() || contour.back() != run[i])
            contour.push_back(run[i]);
    }
    if (contour.size() < 3)
        contour.clear();
    return contour;
}

// The lowest point of a contour as the offset picks it: largest y, then smallest x.
bool LowerThan(const IntPoint &a, const IntPoint &b)
{
    return a.Y > b.Y || (a.Y == b.Y && a.X < b.X);
}

IntPoint LowestPoint(const Path &contour)
{
    IntPoint low = contour[0];
    for (const IntPoint &p : contour) {
        if (LowerThan(p, low))
            low = p;
    }
    return low;
}

// A box around every point the offset by delta (0 or less) makes of a contour in its final
// orientation: at each vertex the vertex, the two points along its edges' normals and their
// miter point, or a square of half-side sqrt(2) |delta| where the corner is too sharp for
// the miter to bound the join. Outlines whose boxes stay apart never meet in the union.
IntBox OffsetReach(const Path &contour, double delta, JoinType join, double miterLimit)
{
    IntBox box = BoxOf(contour);
    if (delta == 0.0)
        return box;
    const size_t n = contour.size();
    std::vector<DoublePoint> normals(n);
    for (size_t j = 0; j < n; ++j) {
        const IntPoint &a = contour[j], &b = contour[(j + 1) % n];
        const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
        const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
        normals[j] = DoublePoint(dy * f, -dx * f);
    }
    // The offset's own miter limit, and the corner a round or square join stays inside.
    const double limit = join == jtMiter ? (miterLimit > 2.0 ? 2.0 / (miterLimit * miterLimit) : 0.5)
                                         : 1.0;
    double left = double(box.left), right = double(box.right);
    double top = double(box.top), bottom = double(box.bottom);
    auto include = [&](double x, double y, double radius) {
        left = std::min(left, x - radius);
        right = std::max(right, x + radius);
        top = std::min(top, y - radius);
        bottom = std::max(bottom, y + radius);
    };
    for (size_t j = 0; j < n; ++j) {
        const DoublePoint &nk = normals[(j + n - 1) % n], &nj = normals[j];
        const double x = double(contour[j].X), y = double(contour[j].Y);
        include(x + nk.X * delta, y + nk.Y * delta, 0.0);
        include(x + nj.X * delta, y + nj.Y * delta, 0.0);
        const double r = 1.0 + nk.X * nj.X + nk.Y * nj.Y;
        if (r >= limit)
            include(x + (nk.X + nj.X) * delta / r, y + (nk.Y + nj.Y) * delta / r, 0.0);
        else
            include(x, y, std::sqrt(2.0) * std::fabs(delta));
    }
    // Rounding to integers and a margin.
    return {cInt(std::floor(left)) - 2, cInt(std::floor(top)) - 2, cInt(std::ceil(right)) + 2,
            cInt(std::ceil(bottom)) + 2};
}


// The positive union of the member polygons in one call.
void UniteAtOnce(Clipper &clipper, const Paths &polys, const std::vector<int> &members,
                 Paths &out)
{
    clipper.Clear();
    for (int i : members)
        clipper.AddPath(polys[size_t(i)], ptSubject, true);
    Paths part;
    clipper.Execute(ctUnion, part, pftPositive, pftPositive);
    for (Path &p : part)
        out.push_back(std::move(p));
}

bool Collinear(const IntPoint &a, const IntPoint &b, const IntPoint &c)
{
    return __int128(a.Y - b.Y) * (b.X - c.X) == __int128(a.X - b.X) * (b.Y - c.Y);
}

// Drops repeated points and points on the line through their neighbours, as the clipper
// leaves its own output.
void DropCollinear(Path &loop)
{
    bool changed = true;
    while (changed && loop.size() >= 3) {
        changed = false;
        Path kept;
        kept.reserve(loop.size());
        const size_t n = loop.size();
        for (size_t i = 0; i < n; ++i) {
            const IntPoint &prev = kept.empty() ? loop[n - 1] : kept.back();
            const IntPoint &next = loop[(i + 1) % n];
            if (loop[i] == prev || Collinear(prev, loop[i], next))
                changed = true;
            else
                kept.push_back(loop[i]);
        }
        loop.swap(kept);
    }
}

// The union of a long cluster (a chain of overlapping outlines), strip by strip: a strip of
// the cluster's width cut at x positions that no vertex has is intersected with the union
// of the outlines reaching into it, and the pieces are joined where their outlines cross
// the cuts. A crossing point lies on an edge of the whole union and goes again. False,
// leaving out unchanged, when the pieces do not join up cleanly.
bool UniteInStrips(const Paths &polys, const std::vector<IntBox> &boxes,
                   const std::vector<int> &members, Paths &out)
{
    const size_t perStrip = 64;
    std::vector<int> order = members;
    auto centre = [&](int i) { return boxes[size_t(i)].left / 2 + boxes[size_t(i)].right / 2; };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return centre(a) < centre(b); });
    IntBox all = boxes[size_t(order[0])];
    std::unordered_set<cInt> vertexX;
    for (int i : order) {
        const IntBox &b = boxes[size_t(i)];
        all.left = std::min(all.left, b.left);
        all.right = std::max(all.right, b.right);
        all.top = std::min(all.top, b.top);
        all.bottom = std::max(all.bottom, b.bottom);
        for (const IntPoint &p : polys[size_t(i)])
            vertexX.insert(p.X);
    }
    std::vector<cInt> cuts;
    for (size_t k = perStrip; k < order.size(); k += perStrip) {
        cInt c = centre(order[k - 1]) / 2 + centre(order[k]) / 2;
        while (vertexX.count(c))
            ++c;
        if (c > all.left && c < all.right && (cuts.empty() || c > cuts.back()))
            cuts.push_back(c);
    }
    if (cuts.empty())
        return false;
    const size_t strips = cuts.size() + 1;
    std::vector<std::vector<int>> inStrip(strips);
    for (int i : order) {
        const IntBox &b = boxes[size_t(i)];
        const size_t first = size_t(std::lower_bound(cuts.begin(), cuts.end(), b.left) - cuts.begin());
        const size_t last = size_t(std::lower_bound(cuts.begin(), cuts.end(), b.right) - cuts.begin());
        for (size_t s = first; s <= last; ++s)
            inStrip[s].push_back(i);
    }
    const std::unordered_set<cInt> cutSet(cuts.begin(), cuts.end());

    Paths closed;
    std::vector<Path> chains; // each from one crossing to the next, both ends included
    // Chain starts by cut and y. The two strips beside a cut may round a crossing apart by
    // a unit or two, so an end joins the nearest start on its cut within that.
    std::unordered_map<cInt, std::map<cInt, size_t>> chainFrom;
    const cInt slack = 2;
    for (size_t s = 0; s < strips; ++s) {
        const cInt left = s == 0 ? all.left - 10 : cuts[s - 1];
        const cInt right = s + 1 == strips ? all.right + 10 : cuts[s];
        Clipper clipper;
        for (int i : inStrip[s])
            clipper.AddPath(polys[size_t(i)], ptSubject, true);
        const Path rect = {IntPoint(left, all.top - 10), IntPoint(right, all.top - 10),
                           IntPoint(right, all.bottom + 10), IntPoint(left, all.bottom + 10)};
        clipper.AddPath(rect, ptClip, true);
        Paths part;
        clipper.Execute(ctIntersection, part, pftPositive, pftNonZero);
        for (Path &contour : part) {
            // Edges along a cut are dropped; the rest falls into chains from one run of
            // them to the next.
            const size_t n = contour.size();
            std::vector<bool> along(n);
            size_t start = n;
            for (size_t j = 0; j < n; ++j) {
                const IntPoint &a = contour[j], &b = contour[(j + 1) % n];
                along[j] = a.X == b.X && cutSet.count(a.X) > 0;
            }
            for (size_t j = 0; j < n && start == n; ++j) {
                if (along[(j + n - 1) % n] && !along[j])
                    start = j;
            }
            if (start == n) {
                if (std::find(along.begin(), along.end(), true) != along.end())
                    return false; // all along the cuts: nothing of the outline
                closed.push_back(std::move(contour));
                continue;
            }
            Path chain;
            for (size_t k = 0; k < n; ++k) {
                const size_t j = (start + k) % n;
                if (chain.empty() && along[j])
                    continue; // inside a run along a cut
                chain.push_back(contour[j]);
                if (along[j]) {
                    if (!chainFrom[chain.front().X].emplace(chain.front().Y, chains.size()).second)
                        return false;
                    chains.push_back(std::move(chain));
                    chain.clear();
                }
            }
            if (!chain.empty())
                return false;
        }
    }
    std::vector<bool> used(chains.size(), false);
    for (size_t first = 0; first < chains.size(); ++first) {
        if (used[first])
            continue;
        Path loop;
        std::vector<bool> crossing;
        for (size_t c = first;;) {
            used[c] = true;
            const Path &chain = chains[c];
            for (size_t k = 0; k + 1 < chain.size(); ++k) {
                loop.push_back(chain[k]);
                crossing.push_back(k == 0);
            }
            const IntPoint end = chain.back();
            const auto cut = chainFrom.find(end.X);
            if (cut == chainFrom.end())
                return false;
            size_t next = chains.size();
            cInt best = slack + 1;
            for (auto it = cut->second.lower_bound(end.Y - slack);
                 it != cut->second.end() && it->first <= end.Y + slack; ++it) {
                const cInt d = std::abs(it->first - end.Y);
                if (d < best && (!used[it->second] || it->second == first)) {
                    best = d;
                    next = it->second;
                }
            }
            if (next == first)
                break;
            if (next == chains.size())
                return false;
            c = next;
        }
        // A crossing point sits on an edge of the union, within rounding.
        Path joined;
        const size_t n = loop.size();
        for (size_t k = 0; k < n; ++k) {
            if (crossing[k] && n > 2) {
                const IntPoint &a = loop[(k + n - 1) % n], &b = loop[(k + 1) % n], &p = loop[k];
                const double dx = double(b.X - a.X), dy = double(b.Y - a.Y);
                const double cross = dx * double(p.Y - a.Y) - dy * double(p.X - a.X);
                if (cross * cross <= double(slack * slack) * (dx * dx + dy * dy))
                    continue;
            }
            joined.push_back(loop[k]);
        }
        DropCollinear(joined);
        if (joined.size() >= 3)
            closed.push_back(std::move(joined));
    }
    for (Path &p : closed)
        out.push_back(std::move(p));
    return true;
}

} // namespace

struct OffsetBuilder::RingContours
{
    std::vector<Path> contours; // closed runs of three points or more, in the offset's turn
    std::vector<int> runOf;     // the closed run each contour came from
    std::vector<IntPoint> lows; // each contour's lowest point
    // Contours in a cluster whose offset came out empty at an earlier step of this run: a
    // deeper inward offset of them alone gives nothing either.
    std::vector<char> spent;
};

OffsetBuilder::OffsetBuilder() : m_offset(std::make_unique<ClipperOffset>(2.0, 0.25)) {}

OffsetBuilder::OffsetBuilder(float dist, int corners, const QVector<Shape *> &shapes)
    : OffsetBuilder()
{
    distance = dist;
    cornerStyle = corners;
    sources = shapes;
}

OffsetBuilder::~OffsetBuilder()
{
    Clear();
}

void OffsetBuilder::Clear()
{
    qDeleteAll(collected);
    collected.clear();
    m_tree.reset();
}

void OffsetBuilder::CountLayer(CutSetting *setting)
{
    const int layer = setting && setting->layer ? qMax(setting->layer->index, 0) : 0;
    if (layerCounts.size() <= layer) {
        layerCounts.resize(layer + 1);
        layerCuts.resize(layer + 1);
    }
    ++layerCounts[layer];
    layerCuts[layer] = setting;
}

CutSetting *OffsetBuilder::OutputCutSetting() const
{
    int best = -1;
    for (int i = 0; i < layerCounts.size(); ++i) {
        if (layerCounts[i] > 0 && (best < 0 || layerCounts[i] > layerCounts[best]))
            best = i;
    }
    if (best >= 0)
        return layerCuts[best];
    for (CutSetting *c : layerCuts) {
        if (c)
            return c;
    }
    return nullptr;
}

bool OffsetBuilder::Collect()
{
    const float tol = FlattenTolerance(coarse);
    if (!collected.isEmpty() && tol == cachedTolerance)
        return false;
    Clear();
    QVector<Shape *> flat;
    for (Shape *s : sources)
        if (s)
            s->CollectPaths(flat, tol);
    collected.reserve(flat.size());
    for (Shape *s : flat)
        collected.append(static_cast<PathShape *>(s));
    if (!quiet) {
        if (progress) {
            progress->SetLabelText(QCoreApplication::translate(
                "CutBuilder", "Computing Inner/Outer shapes..."));
            progress->SetValue(0);
        }
        m_tree = std::make_unique<PathTree>();
        m_tree->markPaths = true;
        m_tree->Build(flat, false, false, true, progress, 0, 1000);
        // Outer boundaries end counter-clockwise, holes clockwise, so that holes shrink
        // the material when the outline grows.
        for (PathShape *p : qAsConst(collected)) {
            const PathTreeNode *node = m_tree->NodeOf(p);
            if (!node)
                continue;
            const float area = p->SignedArea();
            const bool odd = node->depth % 2 != 0;
            if ((odd && area >= 0.0f) || (!odd && area < 0.0f))
                p->Reverse();
        }
        if (progress)
            progress->SetValue(1000);
    }
    cachedTolerance = tol;
    layerCounts.clear();
    layerCuts.clear();
    for (PathShape *p : qAsConst(collected))
        CountLayer(p->cutSetting);
    m_loadedJoin = -1; // the loaded offset input came from the old copies
    return true;
}

void OffsetBuilder::Prepare()
{
    const int join = cornerStyle == Offset_Round    ? jtRound
                     : cornerStyle == Offset_Square ? jtSquare
                                                    : jtMiter;
    if (!Collect() && m_loadedJoin == join && m_loadedOuterOnly == outerOnly)
        return;
    m_loadedJoin = join;
    m_loadedOuterOnly = outerOnly;
    m_offset->Clear();
    m_closedRuns.clear();
    m_rings.reset();
    // The output's setting comes from the paths offset, not those left out.
    layerCounts.clear();
    layerCuts.clear();
    for (PathShape *path : qAsConst(collected)) {
        if (outerOnly && m_tree) {
            const PathTreeNode *node = m_tree->NodeOf(path);
            if (node && node->depth > 0)
                continue;
        }
        AddShape(path);
    }
}

void OffsetBuilder::AddShape(Shape *shape)
{
    if (!shape)
        return;
    if (shape->IsGroup()) {
        auto *group = static_cast<GroupShape *>(shape);
        for (MinNode *n = group->children.head; n; n = n->next)
            AddShape(static_cast<Shape *>(n));
        return;
    }
    if (PathShape *path = shape->OutlinePath())
        AddPath(path);
}

void OffsetBuilder::AddPath(PathShape *path)
{
    CountLayer(path->cutSetting);
    const JoinType join = JoinType(m_loadedJoin);
    const EndType openEnd = cornerStyle == Offset_Round    ? etOpenRound
                            : cornerStyle == Offset_Square ? etOpenSquare
                                                           : etOpenButt;
    ForEachRun(*path, scale, [&](const Path &run, bool closed) {
        m_offset->AddPath(run, join, closed ? etClosedPolygon : openEnd);
        if (closed)
            m_closedRuns.push_back(run);
    });
}

void OffsetBuilder::Run(bool runCoarse, bool runFitArcs)
{
    coarse = runCoarse;
    fitArcs = runFitArcs;
    result.reset();
    // Shapes made so far and not yet handed out, freed when memory runs out on the way.
    QVector<Shape *> rings;
    try {
        QElapsedTimer timer;
        timer.start();
        Prepare();
        const qint64 prep = timer.restart();
        m_offset->ArcTolerance =
            arcTolerance != 0.0 ? arcTolerance : (distance < 0.2f ? 0.8 : 2.0);
        m_offset->MiterLimit = 3.0;
        qint64 compute = 0;
        qint64 build = 0;
        // Rings of a distance of 0 or more never run out: such a repeat runs once.
        const bool ringMode = repeat && distance < 0.0f;
        if (m_rings) // spent at the steps of an earlier run
            std::fill(m_rings->spent.begin(), m_rings->spent.end(), 0);
        QElapsedTimer sinceUpdate;
        sinceUpdate.start();
        for (int n = ringMode ? 0 : 1;; ++n) {
            if (progress && sinceUpdate.elapsed() > 200) {
                progress->SetValue(n % 4 + progressBase); // a moving indicator
                sinceUpdate.restart();
            }
            Paths solution;
            timer.restart();
            try {
                const double delta = double(float(n) * distance * float(scale));
                if (!ringMode || !clusterRings || !OffsetInClusters(solution, delta))
                    m_offset->Execute(solution, delta);
            } catch (const std::bad_alloc &) {
                throw;
            } catch (const std::exception &) {
                solution.clear(); // coordinates beyond the clipper's range: nothing to offset
            }
            compute += timer.restart();
            std::unique_ptr<Shape> out(BuildOutput(solution));
            build += timer.restart();
            if (!ringMode) {
                result = std::move(out);
                break;
            }
            if (out) {
                rings.append(out.release());
                continue;
            }
            if (!rings.isEmpty()) {
                auto all = std::make_unique<GroupShape>();
                std::reverse(rings.begin(), rings.end());
                all->AddChildren(rings, true);
                rings.clear();
                PostSort(all.get());
                if (reverseRings) {
                    QVector<Shape *> order;
                    for (Shape *c = all->FirstChild(); c; c = GroupShape::NextSibling(c))
                        order.append(c);
                    for (Shape *c : qAsConst(order))
                        all->RemoveChild(c, false);
                    std::reverse(order.begin(), order.end());
                    all->AddChildren(order, true);
                }
                result = std::move(all);
            }
            break;
        }
        qCDebug(lcKerfXpert) << "Offset prep:" << prep << "compute:" << compute << "build:" << build;
    } catch (const std::bad_alloc &) {
        qDeleteAll(rings);
        result.reset();
        qWarning() << "Bad alloc in OffsetBuilder::Run";
    }
}

bool OffsetBuilder::OffsetInClusters(std::vector<std::vector<IntPoint>> &solution, double delta)
{
    // Open runs drop out of an inward offset; only the closed ones can give rings.
    if (delta > 0.0)
        return false;
    const JoinType join = JoinType(m_loadedJoin);
    if (!m_rings) {
        m_rings = std::make_unique<RingContours>();
        RingContours &r = *m_rings;
        for (size_t i = 0; i < m_closedRuns.size(); ++i) {
            Path c = OffsetContour(m_closedRuns[i]);
            if (c.empty())
                continue;
            r.contours.push_back(std::move(c));
            r.runOf.push_back(int(i));
        }
        // The offset turns every closed contour round when the one holding the lowest point
        // runs clockwise; a cluster decides the same only when its own lowest contour agrees
        // (checked at every step, against the contours as turned here).
        r.lows.resize(r.contours.size());
        size_t lowest = 0;
        for (size_t i = 0; i < r.contours.size(); ++i) {
            r.lows[i] = LowestPoint(r.contours[i]);
            if (LowerThan(r.lows[i], r.lows[lowest]))
                lowest = i;
        }
        if (!r.contours.empty() && !Orientation(r.contours[lowest])) {
            for (Path &c : r.contours)
                ReversePath(c);
        }
        r.spent.assign(r.contours.size(), 0);
    }
    RingContours &r = *m_rings;
    if (r.contours.size() < 2)
        return false;
    std::vector<IntBox> reach;
    reach.reserve(r.contours.size());
    for (const Path &c : r.contours)
        reach.push_back(OffsetReach(c, delta, join, m_offset->MiterLimit));
    const std::vector<std::vector<int>> clusters = TouchingClusters(reach);
    if (clusters.size() < 2)
        return false;
    for (const std::vector<int> &cluster : clusters) {
        size_t first = size_t(cluster[0]);
        for (int i : cluster) {
            if (LowerThan(r.lows[size_t(i)], r.lows[first]))
                first = size_t(i);
        }
        // Turned round above when the layer's lowest was not upright.
        if (Orientation(r.contours[first]) != true)
            return false;
    }
    std::vector<size_t> live;
    for (size_t k = 0; k < clusters.size(); ++k) {
        const std::vector<int> &cluster = clusters[k];
        if (!std::all_of(cluster.begin(), cluster.end(), [&](int i) { return r.spent[size_t(i)] != 0; }))
            live.push_back(k);
    }
    // The clusters are offset on their own, on a few threads when there are many; what a
    // cluster throws is thrown here, the first in cluster order, as a loop over them would.
    std::vector<Paths> parts(live.size());
    std::vector<std::exception_ptr> failed(live.size());
    const double miterLimit = m_offset->MiterLimit, arcTolerance = m_offset->ArcTolerance;
    const auto offsetCluster = [&](size_t k) {
        try {
            ClipperOffset offset(miterLimit, arcTolerance);
            for (int i : clusters[live[k]])
                offset.AddPath(m_closedRuns[size_t(r.runOf[size_t(i)])], join, etClosedPolygon);
            offset.Execute(parts[k], delta);
        } catch (...) {
            failed[k] = std::current_exception();
        }
    };
    if (!RunInThreadedBlocks(live.size(), 16, offsetCluster, 2)) {
        for (size_t k = 0; k < live.size() && !failed[k]; ++k)
            offsetCluster(k);
    }
    for (const std::exception_ptr &e : failed) {
        if (e)
            std::rethrow_exception(e);
    }
    solution.clear();
    for (size_t k = 0; k < live.size(); ++k) {
        if (parts[k].empty()) {
            for (int i : clusters[live[k]])
                r.spent[size_t(i)] = 1;
        }
        for (Path &p : parts[k])
            solution.push_back(std::move(p));
    }
    return true;
}

Shape *OffsetBuilder::BuildOutput(const Paths &solution) const
{
    CutSetting *cut = OutputCutSetting();
    const bool fit = !coarse && fitArcs;
    const float fitTolerance = OutputTolerance() * 0.25f;
    QVector<Shape *> paths;
    GroupShape *group = nullptr;
    try {
        // The paths are made here and filled on a few threads when there are many (many
        // more without the arc fit, whose filling is a copy).
        std::vector<const Path *> points;
        points.reserve(solution.size());
        for (const Path &p : solution) {
            if (!p.empty())
                points.push_back(&p);
        }
        paths.reserve(int(points.size()));
        for (size_t k = 0; k < points.size(); ++k) {
            auto *path = new PathShape;
            path->cutSetting = cut;
            paths.append(path);
        }
        std::vector<char> fitted(points.size(), 0);
        std::vector<std::exception_ptr> failed(points.size());
        const auto fill = [&](size_t k) {
            try {
                fitted[k] = FillFromPoints(*static_cast<PathShape *>(paths[int(k)]), *points[k],
                                           scale, fit, fitTolerance);
            } catch (...) {
                failed[k] = std::current_exception();
            }
        };
        if (!RunInThreadedBlocks(points.size(), fit ? 64 : 2048, fill, 16)) {
            for (size_t k = 0; k < points.size() && !failed[k]; ++k)
                fill(k);
        }
        for (const std::exception_ptr &e : failed) {
            if (e)
                std::rethrow_exception(e);
        }
        for (size_t k = 0; k < points.size(); ++k) {
            if (fitted[k])
                paths[int(k)]->InvalidateAll(); // what the arc fit marks
        }
        if (solution.size() < 2)
            return paths.isEmpty() ? nullptr : paths.first();
        group = new GroupShape;
        group->AddChildren(paths, true);
        return group;
    } catch (const std::bad_alloc &) {
        for (Shape *p : qAsConst(paths)) {
            if (!group || p->parent != group)
                delete p;
        }
        delete group;
        throw;
    }
}

void OffsetBuilder::RunLocalUnion(bool runFitArcs)
{
    coarse = false;
    fitArcs = runFitArcs;
    result.reset();
    try {
        Collect();
        if (m_loadedJoin >= 0 && m_loadedOuterOnly && m_tree) {
            // The counts of an outer-only load: count every collected path, and load the
            // offset input again at the next Run.
            layerCounts.clear();
            layerCuts.clear();
            for (PathShape *p : qAsConst(collected))
                CountLayer(p->cutSetting);
            m_loadedJoin = -1;
        }
        Paths polys;
        for (PathShape *path : qAsConst(collected)) {
            ForEachRun(*path, scale, [&](const Path &run, bool closed) {
                Path poly = run;
                if (closed && NormalizeClosed(poly))
                    polys.push_back(std::move(poly));
            });
        }
        if (polys.empty())
            return;
        // Coordinates beyond the clipper's range: nothing to unite (as a Run gives).
        const cInt range = 0x3FFFFFFFFFFFFFFFLL;
        for (const Path &poly : polys) {
            for (const IntPoint &p : poly) {
                if (p.X > range || p.X < -range || p.Y > range || p.Y < -range)
                    return;
            }
        }
        // The polygon holding the lowest point (largest y, then smallest x) sets the
        // orientation of the outer boundaries, for the whole set at once.
        size_t lowest = 0;
        IntPoint low = polys[0][0];
        for (size_t i = 0; i < polys.size(); ++i) {
            for (const IntPoint &p : polys[i]) {
                if (p.Y > low.Y || (p.Y == low.Y && p.X < low.X)) {
                    low = p;
                    lowest = i;
                }
            }
        }
        if (!Orientation(polys[lowest])) {
            for (Path &poly : polys)
                ReversePath(poly);
        }
        std::vector<IntBox> boxes;
        boxes.reserve(polys.size());
        for (const Path &poly : polys)
            boxes.push_back(BoxOf(poly));
        // The clipper's cost grows with the square of a cluster's width: long clusters are
        // united in strips. The clusters go in batches, each with one clipper whose storage
        // is reused, on a few threads when there are many; the first failure in cluster order
        // counts, as in a loop over them.
        const std::vector<std::vector<int>> clusters = TouchingClusters(boxes);
        const size_t perBatch = 32;
        const size_t batches = (clusters.size() + perBatch - 1) / perBatch;
        std::vector<Paths> parts(clusters.size());
        std::vector<std::exception_ptr> failed(batches);
        const auto unite = [&](size_t b) {
            try {
                Clipper clipper;
                for (size_t k = b * perBatch; k < std::min(clusters.size(), (b + 1) * perBatch); ++k) {
                    const std::vector<int> &cluster = clusters[k];
                    if (cluster.size() < kStripCluster || !UniteInStrips(polys, boxes, cluster, parts[k]))
                        UniteAtOnce(clipper, polys, cluster, parts[k]);
                }
            } catch (...) {
                failed[b] = std::current_exception();
            }
        };
        if (!RunInThreadedBlocks(batches, 2, unite, 1)) {
            for (size_t b = 0; b < batches && !failed[b]; ++b)
                unite(b);
        }
        for (const std::exception_ptr &e : failed) {
            if (!e)
                continue;
            try {
                std::rethrow_exception(e);
            } catch (const std::bad_alloc &) {
                throw;
            } catch (const std::exception &) {
                return; // coordinates beyond the clipper's range: nothing to unite
            }
        }
        Paths solution;
        for (Paths &part : parts) {
            for (Path &p : part)
                solution.push_back(std::move(p));
        }
        result.reset(BuildOutput(solution));
    } catch (const std::bad_alloc &) {
        result.reset();
        qWarning() << "Bad alloc in OffsetBuilder::RunLocalUnion";
    }
}

void OffsetBuilder::PostSort(GroupShape *group)
{
    QElapsedTimer timer;
    timer.start();
    // Leaves in order: the group's own paths, then those of its subgroups breadth-first.
    QVector<Shape *> paths;
    std::deque<GroupShape *> queue;
    auto takeChildren = [&](GroupShape *g) {
        while (Shape *c = g->FirstChild()) {
            g->RemoveChild(c, false);
            if (c->IsGroup())
                queue.push_back(static_cast<GroupShape *>(c));
            else
                paths.append(c);
        }
    };
    takeChildren(group);
    while (!queue.empty()) {
        GroupShape *g = queue.front();
        queue.pop_front();
        takeChildren(g);
        delete g;
    }

    PathTree tree;
    tree.logTime = true;
    tree.markPaths = true;
    tree.includeOpen = true;
    tree.Build(paths, false, false, true, progress, progressBase, progressBase + 3);

    // Nodes by depth, deepest first and in list order among equals: the node taken next is
    // the first of this order not yet emitted. Depths are fixed at the build, and a node is
    // only ever removed once it has no children left, so counting them stands in for the
    // tree's own removal.
    const QVector<PathTreeNode *> &nodes = tree.nodes;
    QVector<int> order(nodes.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return nodes[a]->depth > nodes[b]->depth; });
    QHash<const PathTreeNode *, int> slot;
    slot.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        slot.insert(nodes[i], i);
    QVector<int> childrenLeft(nodes.size());
    for (int i = 0; i < nodes.size(); ++i)
        childrenLeft[i] = nodes[i]->children.size();
    QVector<bool> done(nodes.size(), false);
    QVector<bool> placed(paths.size(), false);

    QVector<Shape *> sorted;
    bool havePrevious = false;
    Point2 lastEnd;
    Point2 lastDir;
    auto emitPath = [&](PathShape *path) {
        if (path->prims.isEmpty()) {
            delete path;
            return;
        }
        if (havePrevious) {
            int best = 0;
            double bestScore = 1e26;
            for (int i = 0; i < path->prims.size(); ++i) {
                const Point2 s = path->StartPoint(i);
                const double dx = double(s.x) - lastEnd.x, dy = double(s.y) - lastEnd.y;
                const double sq = dx * dx + dy * dy;
                const double len = sq < 1e-11 ? 0.0 : std::sqrt(sq);
                const double score =
                    len > 1e-5 ? len * (1.025 - (lastDir.x * dx + lastDir.y * dy) / len) : len;
                if (score < bestScore) {
                    bestScore = score;
                    best = i;
                }
            }
            if (best != 0)
                path->SetStartPrim(best);
        }
        const Prim &last = path->prims[path->prims.size() - 1];
        const Point2 a = path->verts[last.start].pos, b = path->verts[last.end].pos;
        lastEnd = b;
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::sqrt(dx * dx + dy * dy);
        lastDir = len > 0.0f ? Point2(dx / len, dy / len) : Point2(0.0f, 0.0f);
        havePrevious = true;
        sorted.append(path);
    };

    for (int k : qAsConst(order)) {
        int at = k;
        while (at >= 0 && !done[at]) {
            PathTreeNode *node = nodes[at];
            done[at] = true;
            if (node->shape && node->index >= 0 && node->index < paths.size()) {
                placed[node->index] = true;
                emitPath(static_cast<PathShape *>(node->shape));
            }
            PathTreeNode *up = node->parent;
            at = -1;
            if (up) {
                const int u = slot.value(up, -1);
                if (u >= 0 && --childrenLeft[u] == 0)
                    at = u;
            }
        }
    }
    // Entries that the tree left out (no outline) keep their place at the end.
    for (int i = 0; i < paths.size(); ++i)
        if (!placed[i])
            emitPath(static_cast<PathShape *>(paths[i]));
    group->AddChildren(sorted, true);
    qCDebug(lcKerfXpert) << "Offset post-sort took:" << timer.elapsed();
}