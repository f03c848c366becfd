#include "core/shapes/OffsetBuilder.h"

#include "core/base/GlobalFlags.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/geometry/CubicCurve.h"

#include <exception>
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"

#include <QDebug>
#include <QElapsedTimer>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace ClipperLib;

namespace {

// A flattened copy of path in its full transform: straight prims only, runs kept.
PathShape *FlattenedCopy(PathShape &path, float tol)
{
    auto *flat = new PathShape;
    flat->cutSetting = path.cutSetting;
    const XForm t = path.FullTransform();
    QVector<Vert> verts;
    QVector<Prim> prims;
    int previousEnd = -1;
    int lastIndex = -1;
    QVector<Point2> points;
    auto addVertex = [&](const Point2 &p) {
        Vert v;
        v.pos = p;
        v.out = Point2(1.0f, 0.0f);
        v.in = Point2(1.0f, 0.0f);
        verts.append(v);
        return verts.size() - 1;
    };
    int runStartSource = -1;
    int runStartFlat = -1;
    for (int i = 0; i < path.prims.size(); ++i) {
        const Prim &p = path.prims[i];
        if (p.start != previousEnd) {
            lastIndex = addVertex(t.Map(path.verts[p.start].pos));
            runStartSource = p.start;
            runStartFlat = lastIndex;
        }
        points.clear();
        if (p.kind == PRIM_CUBIC) {
            const Vert &a = path.verts[p.start];
            const Vert &b = path.verts[p.end];
            FlattenCubic(t.Map(a.pos), t.Map(a.out), t.Map(b.in), t.Map(b.pos), tol, points);
            if (!points.isEmpty())
                points.removeFirst();
        } else {
            points.append(t.Map(path.verts[p.end].pos));
        }
        for (int k = 0; k < points.size(); ++k) {
            const bool closing = k == points.size() - 1 && p.end == runStartSource;
            const int next = closing ? runStartFlat : addVertex(points[k]);
            prims.append({PRIM_LINE, lastIndex, next});
            lastIndex = next;
        }
        previousEnd = p.end;
    }
    flat->verts = verts;
    flat->prims = prims;
    return flat;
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

// One output path: a line vertex per point, closed back to the first.
PathShape *PathFromPoints(const Path &points, double scale, CutSetting *cut, bool fit)
{
    auto *path = new PathShape;
    path->cutSetting = cut;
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
    path->verts = verts;
    path->prims = prims;
    if (fit)
        path->FitArcs(OutputTolerance() * 0.25f);
    return path;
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
    const float tol = coarse ? 0.125f : qMin(OutputTolerance(), 0.03125f);
    if (!collected.isEmpty() && tol == cachedTolerance)
        return false;
    layerCounts.clear();
    layerCuts.clear();
    Clear();
    for (Shape *s : sources)
        AddShape(s);
    // Orientation by nesting depth needs the nesting tree, which callers here never
    // ask for (quiet use): the paths keep their own orientation.
    cachedTolerance = tol;
    for (PathShape *p : collected)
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
    const EndType openEnd = cornerStyle == Offset_Round    ? etOpenRound
                            : cornerStyle == Offset_Square ? etOpenSquare
                                                           : etOpenButt;
    for (PathShape *path : collected) {
        ForEachRun(*path, scale, [&](const Path &run, bool closed) {
            m_offset->AddPath(run, JoinType(join), closed ? etClosedPolygon : openEnd);
        });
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
    PathShape *path = shape->OutlinePath();
    if (!path || path->prims.isEmpty())
        return;
    const float tol = coarse ? 0.125f : qMin(OutputTolerance(), 0.03125f);
    collected.append(FlattenedCopy(*path, tol));
}

void OffsetBuilder::Run(bool runCoarse, bool runFitArcs)
{
    coarse = runCoarse;
    fitArcs = runFitArcs;
    QElapsedTimer timer;
    timer.start();
    Prepare();
    const qint64 prep = timer.restart();
    m_offset->ArcTolerance = arcTolerance != 0.0 ? arcTolerance : (distance < 0.2f ? 0.8 : 2.0);
    m_offset->MiterLimit = 3.0;
    result = nullptr;
    QVector<Shape *> rings;
    qint64 compute = 0;
    qint64 build = 0;
    // Rings of a distance of 0 or more never run out: such a repeat runs once.
    const bool ringMode = repeat && distance < 0.0f;
    for (int n = ringMode ? 0 : 1;; ++n) {
        Paths solution;
        timer.restart();
        try {
            m_offset->Execute(solution, double(float(n) * distance * float(scale)));
        } catch (const std::exception &) {
            solution.clear(); // coordinates beyond the clipper's range: nothing to offset
        }
        compute += timer.restart();
        Shape *out = BuildOutput(solution);
        build += timer.restart();
        if (!ringMode) {
            result = out;
            break;
        }
        if (out) {
            rings.append(out);
            continue;
        }
        if (!rings.isEmpty()) {
            auto *all = new GroupShape;
            std::reverse(rings.begin(), rings.end());
            all->AddChildren(rings, true);
            result = all;
        }
        break;
    }
    if (DebugLogging)
        qDebug() << "Offset prep:" << prep << "compute:" << compute << "build:" << build;
}

Shape *OffsetBuilder::BuildOutput(const Paths &solution) const
{
    CutSetting *cut = OutputCutSetting();
    const bool fit = !coarse && fitArcs;
    QVector<Shape *> paths;
    for (const Path &points : solution) {
        if (!points.empty())
            paths.append(PathFromPoints(points, scale, cut, fit));
    }
    if (solution.size() < 2)
        return paths.isEmpty() ? nullptr : paths.first();
    auto *group = new GroupShape;
    group->AddChildren(paths, true);
    return group;
}

void OffsetBuilder::RunLocalUnion(bool runFitArcs)
{
    coarse = false;
    fitArcs = runFitArcs;
    result = nullptr;
    Collect();
    Paths polys;
    for (PathShape *path : collected) {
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
    Paths solution;
    Clipper clipper; // one for all clusters: its storage is reused
    try {
        // The clipper's cost grows with the square of a cluster's width: long clusters
        // are united in strips.
        for (const std::vector<int> &cluster : TouchingClusters(boxes)) {
            if (cluster.size() < kStripCluster || !UniteInStrips(polys, boxes, cluster, solution))
                UniteAtOnce(clipper, polys, cluster, solution);
        }
    } catch (const std::exception &) {
        return; // coordinates beyond the clipper's range: nothing to unite
    }
    result = BuildOutput(solution);
}
