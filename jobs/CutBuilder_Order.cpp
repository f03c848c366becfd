#include "jobs/CutBuilder.h"

#include "core/document/CutSetting.h"
#include "core/geometry/Rect2.h"
#include "core/platform/DebugLog.h"
#include "core/base/ProgressSink.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutOptimizer.h"
#include "jobs/ShapeLinkGraph.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <set>
#include <cmath>
#include <unordered_map>

namespace {

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

Point2 Signs(const Point2 &v)
{
    return Point2(Sign(v.x), Sign(v.y));
}

int AxesDiffering(const Point2 &a, const Point2 &b)
{
    return (a.x != b.x ? 1 : 0) + (a.y != b.y ? 1 : 0);
}

float Weighted(const CutOptimizer &o, const Point2 &d)
{
    const float x = d.x * o.weightX;
    const float y = d.y * o.weightY;
    return std::sqrt(x * x + y * y);
}

float Snap(float v, float grid)
{
    return grid > 0.0f ? grid * std::round(v / grid) : v;
}

float DirectionTerm(const CutOptimizer &o, const Point2 &p)
{
    return (o.target.x - Snap(p.x, o.grid)) * o.mirroredDirection.x
           + (o.target.y - Snap(p.y, o.grid)) * o.mirroredDirection.y;
}

bool IsFill(const PathShape &p)
{
    return (p.jobMarks & (PathShape::Mark_FillShape | PathShape::Mark_OffsetFill)) != 0;
}

Point2 NormalizedCopy(Point2 v)
{
    Point2::Normalize(v);
    return v;
}

void StableSortByOrderGroup(std::vector<Shape *> &items)
{
    std::stable_sort(items.begin(), items.end(), [](const Shape *a, const Shape *b) {
        return a->orderGroup < b->orderGroup;
    });
}

// Ranks of a key per item: the distinct keys ascending, numbered from first upwards.
template <typename KeyOf>
void NumberByKey(CutOptimizer &o, int first, int end, KeyOf keyOf)
{
    std::vector<qint64> keys;
    for (int i = first; i < end; ++i)
        keys.push_back(keyOf(o.items[size_t(i)]));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int i = first; i < end; ++i) {
        const qint64 k = keyOf(o.items[size_t(i)]);
        const auto it = std::lower_bound(keys.begin(), keys.end(), k);
        o.items[size_t(i)]->orderGroup = first + int(it - keys.begin());
    }
}

// The state of one score-stage call.
struct ScoreRun
{
    CutOptimizer &o;
    std::vector<Shape *> cand;             // items [first, end)
    std::vector<char> available;
    std::vector<char> placed;
    std::unordered_map<const Shape *, int> indexOf;
    float w = 0.1f;

    explicit ScoreRun(CutOptimizer &opt) : o(opt) {}

    bool IsAvailable(const Shape *s) const
    {
        const auto it = indexOf.find(s);
        return it != indexOf.end() && available[size_t(it->second)];
    }

    PathTreeNode *NodeOf(Shape *s) const { return o.tree ? o.tree->NodeOf(s) : nullptr; }

    // i and m of the direction-change term from point v.
    void DirChange(const Point2 &v, Point2 &i, float &m) const
    {
        const Point2 d = v - o.position;
        if (Point2::LengthSquared(d) > 0.01f) {
            i = NormalizedCopy(d);
            m = Point2::LengthSquared(o.exitDirection) > 0.01f
                    ? -Point2::Dot(o.exitDirection, i) * w
                    : 0.0f;
        } else {
            i = o.exitDirection;
            m = 0.0f;
        }
    }

    // Score of candidate k; false when the candidate is skipped.
    bool Score(int k, float best, float &score, int &entry, bool &reversed) const;
};

bool ScoreRun::Score(int k, float best, float &score, int &entry, bool &reversed) const
{
    auto *path = static_cast<PathShape *>(cand[size_t(k)]);
    const quint32 f = o.flags;
    const bool fill = IsFill(*path);
    PathTreeNode *node = NodeOf(path);
    const bool inner2outer = f & CutOptimizer::InnerToOuter;

    if (inner2outer && !fill && node) {
        for (const PathTreeNode *child : node->children) {
            if (child->shape && IsAvailable(child->shape))
                return false;
        }
    }
    entry = 0;
    reversed = false;
    score = 0.0f;
    const int primCount = path->prims.size();
    if (primCount == 0)
        return true;

    if (f & CutOptimizer::ByDirection) {
        const Point2 n = Rect2::ClampPoint(path->Bounds(), o.position);
        if (best < (o.target.x - n.x) * o.mirroredDirection.x
                       + (o.target.y - n.y) * o.mirroredDirection.y - 1.5f * o.grid)
            return false;
    }

    const auto &prims = path->prims;
    const auto &verts = path->verts;
    Point2 s = verts[prims[0].start].pos;
    const int sv = path->startVertex;
    if (sv != -1 && sv < verts.size()) {
        int found = -1;
        for (int j = 0; j < primCount; ++j) {
            if (prims[j].start == sv) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            entry = found;
            s = verts[sv].pos;
            reversed = path->direction != 0;
        }
    }
    const bool nodeClosed = node && node->IsClosed();
    if (node && !nodeClosed && sv == prims[primCount - 1].end) {
        s = verts[sv].pos;
        entry = 0;
        reversed = true;
    }

    const bool closedPath = !fill && nodeClosed && path->IsClosed();
    if (f & CutOptimizer::ReduceTravel)
        score = Weighted(o, s - o.position);
    if ((f & CutOptimizer::HideBacklash) && closedPath) {
        Point2 fw, bw;
        CutBuilder::EntryDirections(*path, entry, fw, bw);
        const Point2 a = Signs(s - o.position);
        score += 1500.0f * float(AxesDiffering(a, reversed ? Point2(-fw.x, -fw.y) : bw));
    }

    if ((f & CutOptimizer::ReduceTravel) && sv == -1) {
        if ((f & CutOptimizer::OptimalEntryPoint) && closedPath) {
            if (verts.size() > 10) {
                const Point2 n = Rect2::ClampPoint(path->Bounds(), o.position);
                float bound = Point2::Length(n - o.position);
                if (f & CutOptimizer::ByDirection)
                    bound += DirectionTerm(o, n);
                if (best < bound)
                    return false;
            }
            float b = 1e26f;
            bool corner = false;
            for (int j = 0; j < primCount; ++j) {
                const Point2 v = verts[prims[j].start].pos;
                const Point2 prev = verts[prims[j == 0 ? primCount - 1 : j - 1].start].pos;
                const Point2 next = verts[prims[j].end].pos;
                float e = Weighted(o, v - o.position);
                bool rev = false;
                if ((f & CutOptimizer::ChooseCorners) && e < b) {
                    const Point2 u = NormalizedCopy(v - prev);
                    const Point2 t = NormalizedCopy(next - v);
                    if (Point2::Dot(u, t) < 0.9f)
                        corner = true;
                    else if (Sign(u.x) != Sign(t.x))
                        e += 250.0f;
                    else if (Sign(u.y) != Sign(t.y))
                        e += 250.0f;
                    else
                        e += 500.0f;
                }
                if (f & CutOptimizer::ReduceDirChanges) {
                    Point2 i;
                    float m;
                    DirChange(v, i, m);
                    const Point2 d = next - v;
                    if (Point2::LengthSquared(i) > 0.01f && Point2::LengthSquared(d) > 0.01f)
                        m -= Point2::Dot(i, NormalizedCopy(d)) * w;
                    e += m;
                }
                if (f & CutOptimizer::HideBacklash) {
                    if (!(e < b))
                        continue;
                    if (std::fabs(v.x - o.position.x) < 2.0f
                        || std::fabs(v.y - o.position.y) < 2.0f)
                        e += 50.0f;
                    Point2 fw, bw;
                    CutBuilder::EntryDirections(*path, j, fw, bw);
                    const Point2 a = Signs(v - o.position);
                    const float fs = e + 1500.0f * float(AxesDiffering(a, bw));
                    const float rs = e + 1500.0f * float(AxesDiffering(a, Point2(-fw.x, -fw.y)));
                    rev = rs < fs;
                    e = rev ? rs : fs;
                }
                if (e < b) {
                    b = e;
                    entry = j;
                    reversed = rev;
                    s = v;
                }
            }
            if ((f & CutOptimizer::ChooseCorners) && !corner)
                b -= 500.0f;
            score = b;
        } else if ((f & (CutOptimizer::AllowReverse | CutOptimizer::HideBacklash)) && !fill) {
            const Point2 z = verts[prims[primCount - 1].end].pos;
            float rs = Weighted(o, z - o.position);
            if ((f & CutOptimizer::HideBacklash) && nodeClosed && path->IsClosed()) {
                Point2 fw, bw;
                CutBuilder::EntryDirections(*path, entry, fw, bw);
                rs += 1500.0f * float(AxesDiffering(Signs(z - o.position), Point2(-fw.x, -fw.y)));
            }
            if (rs < score) {
                score = rs;
                entry = 0;
                reversed = true;
                s = z;
            }
        }
    }

    if ((f & CutOptimizer::ReduceDirChanges) && !(f & CutOptimizer::HideBacklash) && !fill
        && nodeClosed) {
        Point2 i;
        float m;
        DirChange(s, i, m);
        if (Point2::LengthSquared(i) > 0.01f) {
            auto along = [&](const Point2 &other) {
                const Point2 d = other - s;
                return Point2::LengthSquared(d) > 0.01f
                           ? Point2::Dot(i, NormalizedCopy(d)) * w
                           : 0.0f;
            };
            const float h = m - along(verts[prims[entry].end].pos);
            if ((f & CutOptimizer::AllowReverse) && sv != -1) {
                const int before = entry == 0 ? primCount - 1 : entry - 1;
                const float r = m - along(verts[prims[before].start].pos);
                if (h > r) {
                    reversed = true;
                    score += r;
                } else {
                    score += h;
                }
            } else {
                score += h;
            }
        }
    }

    if (f & CutOptimizer::ByDirection)
        score += DirectionTerm(o, s);
    return true;
}

} // namespace

void CutBuilder::EntryDirections(const PathShape &path, int j, Point2 &forward,
                                 Point2 &backward)
{
    forward = backward = Point2(0.0f, 0.0f);
    const int n = path.prims.size();
    if (n == 0 || j < 0 || j >= n)
        return;
    const Point2 s = path.StartPoint(j);
    Point2 v = s;
    for (int step = 0; step < n; ++step) {
        v = path.EndPoint((j + step) % n);
        if (std::fabs(v.x - s.x) >= 2.0f && std::fabs(v.y - s.y) >= 2.0f)
            break;
    }
    forward = Signs(v - s);
    v = s;
    for (int step = 1; step <= n; ++step) {
        v = path.StartPoint(((j - step) % n + n) % n);
        if (std::fabs(s.x - v.x) >= 2.0f && std::fabs(s.y - v.y) >= 2.0f)
            break;
    }
    backward = Signs(s - v);
}

void CutBuilder::OrderByGroup(CutOptimizer &o, int first, int end)
{
    // Top groups in order of first appearance; null stands for the shapes without one.
    std::vector<Shape *> groups;
    std::unordered_map<const Shape *, int> number;
    std::vector<Shape *> topOf(size_t(end - first), nullptr);
    for (int i = first; i < end; ++i) {
        Shape *g = o.items[size_t(i)]->groupLink;
        while (g && g->parent)
            g = g->parent;
        topOf[size_t(i - first)] = g;
        if (number.emplace(g, -1).second)
            groups.push_back(g);
    }
    Point2 p = o.position;
    std::vector<char> done(groups.size(), 0);
    for (size_t k = 0; k < groups.size(); ++k) {
        int chosen = -1;
        float best = 0.0f;
        Point2 chosenCentre;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (done[g])
                continue;
            const Point2 c = groups[g] ? groups[g]->Bounds().Centre()
                                       : Point2(o.workSize.x / 2, o.workSize.y / 2);
            float score = 0.0f;
            if (o.flags & CutOptimizer::ReduceTravel)
                score = Weighted(o, c - p);
            if (o.flags & CutOptimizer::ByDirection)
                score += DirectionTerm(o, c);
            if (chosen < 0 || score < best) {
                chosen = int(g);
                best = score;
                chosenCentre = c;
            }
        }
        done[size_t(chosen)] = 1;
        number[groups[size_t(chosen)]] = first + int(k);
        p = chosenCentre;
    }
    for (int i = first; i < end; ++i) {
        const int n = number[topOf[size_t(i - first)]];
        if (n < 0)
            AppendToDebugLog("Couldn't assign shape order in group - this shouldn't be possible\n");
        else
            o.items[size_t(i)]->orderGroup = n;
    }
    o.position = p;
}

void CutBuilder::OrderByLayer(CutOptimizer &o, int first, int end)
{
    NumberByKey(o, first, end, [](const Shape *s) {
        return qint64(s->cutSetting ? s->cutSetting->priority : -1);
    });
}

void CutBuilder::OrderByPriority(CutOptimizer &o, int first, int end)
{
    NumberByKey(o, first, end, [](const Shape *s) { return qint64(s->cutOrderPriority); });
}

namespace {

// Start and end points of the available paths in weighted coordinates, bucketed in a grid,
// for a nearest-first search whenever the score is a plain weighted distance to one of them.
class StartPointGrid
{
public:
    void Build(const Rect2 &area, int expected, float wx, float wy)
    {
        this->wx = wx;
        this->wy = wy;
        x0 = double(area.x) * wx;
        y0 = double(area.y) * wy;
        const double w = std::max(1e-3, double(area.width) * wx);
        const double h = std::max(1e-3, double(area.height) * wy);
        const double cellsWanted = std::max(1.0, double(expected));
        cell = std::max(1e-3, std::sqrt(w * h / cellsWanted));
        nx = std::max(1, std::min(4096, int(w / cell) + 1));
        ny = std::max(1, std::min(4096, int(h / cell) + 1));
        cell = std::max(w / nx, h / ny) * (1.0 + 1e-9);
        cells.assign(size_t(nx) * size_t(ny), {});
        points_.clear();
        firstOf.clear();
        biases.clear();
        live = 0;
    }

    // Few points left in many cells: searches would mostly walk empty cells.
    bool Sparse() const { return cells.size() > 64 && size_t(live) * 4 < cells.size(); }

    // bias: the part of the score that depends on the point alone (the direction term).
    void Add(int candidate, const Point2 &p, float bias = 0.0f)
    {
        const int c = CellOf(p);
        points_.push_back({candidate, c, int(cells[size_t(c)].size()), -1, bias});
        biases.insert(bias);
        const int id = int(points_.size() - 1);
        cells[size_t(c)].push_back(id);
        ++live;
        if (size_t(candidate) >= firstOf.size())
            firstOf.resize(size_t(candidate) + 1, -1);
        points_[size_t(id)].next = firstOf[size_t(candidate)];
        firstOf[size_t(candidate)] = id;
    }

    void Remove(int candidate)
    {
        if (size_t(candidate) >= firstOf.size())
            return;
        for (int id = firstOf[size_t(candidate)]; id >= 0; id = points_[size_t(id)].next) {
            Slot &s = points_[size_t(id)];
            std::vector<int> &list = cells[size_t(s.cell)];
            const int moved = list.back();
            list[size_t(s.pos)] = moved;
            points_[size_t(moved)].pos = s.pos;
            list.pop_back();
            biases.erase(biases.find(s.bias));
            --live;
        }
        firstOf[size_t(candidate)] = -1;
    }

    // Visits candidates ring by ring around p; visit(candidate) returns the best score so
    // far (or a huge value). Stops once no further ring can hold a score at or below it.
    template <typename Visit>
    void Search(const Point2 &p, Visit visit) const
    {
        int cx, cy;
        CellXY(p, cx, cy);
        const int maxRing = std::max({cx, cy, nx - 1 - cx, ny - 1 - cy});
        double best = 1e30;
        const double minBias = biases.empty() ? 0.0 : double(*biases.begin());
        for (int r = 0; r <= maxRing; ++r) {
            // Every point of ring r lies at least (r - 1) cells away from p; the margin
            // covers the rounding of the float scores.
            const double travel = (r - 1) * cell;
            const double bound =
                travel + minBias - 1e-3 - 1e-5 * (std::fabs(travel) + std::fabs(minBias));
            if (r > 1 && bound > best)
                return;
            for (int y = cy - r; y <= cy + r; ++y) {
                if (y < 0 || y >= ny)
                    continue;
                const bool edge = (y == cy - r || y == cy + r);
                for (int x = cx - r; x <= cx + r; x += (edge || r == 0) ? 1 : 2 * r) {
                    if (x < 0 || x >= nx)
                        continue;
                    for (int slot : cells[size_t(y) * size_t(nx) + size_t(x)])
                        best = std::min(best, double(visit(points_[size_t(slot)].candidate)));
                }
            }
        }
    }

private:
    struct Slot
    {
        int candidate;
        int cell;
        int pos;    // index in its cell's list
        int next;   // the candidate's previous point, or -1
        float bias;
    };

    void CellXY(const Point2 &p, int &cx, int &cy) const
    {
        const double fx = (double(p.x) * wx - x0) / cell;
        const double fy = (double(p.y) * wy - y0) / cell;
        cx = std::isfinite(fx) ? int(std::clamp(std::floor(fx), 0.0, double(nx - 1))) : 0;
        cy = std::isfinite(fy) ? int(std::clamp(std::floor(fy), 0.0, double(ny - 1))) : 0;
    }
    int CellOf(const Point2 &p) const
    {
        int cx, cy;
        CellXY(p, cx, cy);
        return cy * nx + cx;
    }

    double x0 = 0.0, y0 = 0.0, cell = 1.0;
    float wx = 1.0f, wy = 1.0f;
    int nx = 1, ny = 1;
    std::vector<std::vector<int>> cells;
    std::vector<Slot> points_;
    std::vector<int> firstOf;   // candidate -> its newest point, or -1
    int live = 0;
    std::multiset<float> biases;   // of the live points
};

// A pass left without shapes (its fills came out empty) is finished before anything is cut,
// so that the passes after it become free.
void ReleaseEmptyMilestones(ShapeLinkGraph &graph)
{
    std::vector<ShapeLinkGraph::Node *> done;
    for (ShapeLinkGraph::Node *n : graph.ready) {
        if (n->kind == ShapeLinkGraph::SettingNode)
            done.push_back(n);
    }
    for (size_t i = 0; i < done.size(); ++i) {
        if (done[i]->kind == ShapeLinkGraph::SettingNode)
            graph.RemoveDone(done[i]->key, done);
    }
}

} // namespace

int CutBuilder::OptimizeByScore(CutOptimizer &o, int first, int end)
{
    ScoreRun run(o);
    run.cand.assign(o.items.begin() + first, o.items.begin() + end);
    const int count = int(run.cand.size());
    run.available.assign(size_t(count), 0);
    run.placed.assign(size_t(count), 0);
    for (int k = 0; k < count; ++k)
        run.indexOf.emplace(run.cand[size_t(k)], k);

    if (o.graph) {
        std::vector<Shape *> paths;
        for (Shape *s : run.cand) {
            if (s && s->Type() == Shape::Type_Path)
                paths.push_back(s);
        }
        QString why;
        if (!o.graph->Verify(paths, &why)) {
            AppendToDebugLog("Nothing removed - this is bad (broken dependency graph)\n");
            o.error = why;
            return o.result = CutOptimizer::BrokenGraph;
        }
        ReleaseEmptyMilestones(*o.graph);
    }
    for (int k = 0; k < count; ++k) {
        Shape *s = run.cand[size_t(k)];
        if (!o.graph) {
            run.available[size_t(k)] = 1;
            continue;
        }
        ShapeLinkGraph::Node *n = o.graph->FindNode(s);
        run.available[size_t(k)] = n && n->kind == ShapeLinkGraph::ShapeNode
                                   && o.graph->ready.count(n) != 0;
    }

    // Scores that are a weighted distance to a fixed start (or end) point, or all zero, are
    // found nearest-first; everything else scores every candidate.
    // The direction term depends on the start point alone, and its bounds prune never skips
    // a path that could win, so with travel it joins the point search as a per-point bias.
    const quint32 pointFlags = CutOptimizer::InnerToOuter | CutOptimizer::ReduceTravel
                               | CutOptimizer::AllowReverse | CutOptimizer::ByDirection;
    const bool travelOnly = (o.flags & CutOptimizer::ReduceTravel) != 0;
    const bool byDirection = (o.flags & CutOptimizer::ByDirection) != 0;
    const bool useGrid = !o.exhaustive && o.flags != 0 && (o.flags & ~pointFlags) == 0
                         && (travelOnly || !byDirection);
    auto bias = [&](const Point2 &p) { return byDirection ? DirectionTerm(o, p) : 0.0f; };
    StartPointGrid grid;
    int emptyAvailable = 0;   // available paths without prims: they score 0 from anywhere
    auto addToGrid = [&](int k) {
        Shape *s = run.cand[size_t(k)];
        if (s->Type() != Shape::Type_Path)
            return;
        auto *p = static_cast<PathShape *>(s);
        if (p->prims.isEmpty()) {
            ++emptyAvailable;
            return;
        }
        // Every point a score can measure from: the first start, the start vertex, the end.
        grid.Add(k, p->StartPoint(0), bias(p->StartPoint(0)));
        const int sv = p->startVertex;
        if (sv >= 0 && sv < p->verts.size())
            grid.Add(k, p->verts[sv].pos, bias(p->verts[sv].pos));
        const Point2 z = p->EndPoint(p->prims.size() - 1);
        grid.Add(k, z, bias(z));
    };
    Rect2 area = Rect2::FromPoint(o.position);
    auto rebuildGrid = [&]() {
        int expected = 0;
        for (int k = 0; k < count; ++k)
            expected += run.available[size_t(k)] ? 1 : 0;
        grid.Build(area, expected, o.weightX, o.weightY);
        emptyAvailable = 0;
        for (int k = 0; k < count; ++k) {
            if (run.available[size_t(k)])
                addToGrid(k);
        }
    };
    if (useGrid) {
        for (Shape *s : run.cand) {
            if (s->Type() == Shape::Type_Path && !static_cast<PathShape *>(s)->prims.isEmpty()) {
                const Rect2 &b = s->Bounds();
                Rect2::Include(area, Point2(b.x, b.y));
                Rect2::Include(area, Point2(b.Right(), b.Top()));
            }
        }
        rebuildGrid();
    }

    QElapsedTimer timer, sinceUpdate;
    timer.start();
    sinceUpdate.start();
    int remaining = count;
    int placedCount = 0;
    // Available paths in list order, for the searches where every score is 0.
    std::set<int> ready;
    for (int k = 0; k < count; ++k) {
        if (run.available[size_t(k)] && run.cand[size_t(k)]->Type() == Shape::Type_Path)
            ready.insert(k);
    }
    while (remaining > 0) {
        if (o.dialog && sinceUpdate.elapsed() > 250) {
            sinceUpdate.restart();
            o.dialog->SetValue(o.progressBase
                               + int(qint64(o.progressSpan) * (end - remaining)
                                     / std::max<qint64>(1, qint64(o.items.size()))));
            if (o.dialog->WasCancelled())
                return o.result = CutOptimizer::Cancelled;
        }
        int chosen = -1;
        float best = 1e23f;
        int bestEntry = 0;
        bool bestRev = false;
        auto consider = [&](int k) {
            float sc;
            int entry;
            bool rev;
            if (!run.Score(k, best, sc, entry, rev))
                return;
            if (sc < best || (useGrid && sc == best && chosen >= 0 && k < chosen)) {
                best = sc;
                chosen = k;
                bestEntry = entry;
                bestRev = rev;
            }
        };
        if (o.flags == 0 || (useGrid && !travelOnly)) {
            // Every score is 0: the first available path in list order.
            for (auto it = ready.begin(); it != ready.end() && chosen < 0; ++it) {
                if (o.flags == 0) {
                    float sc;
                    run.Score(*it, best, sc, bestEntry, bestRev);
                    chosen = *it;
                } else {
                    consider(*it);
                }
            }
        } else if (useGrid && emptyAvailable == 0) {
            if (grid.Sparse())
                rebuildGrid();
            grid.Search(o.position, [&](int k) {
                consider(k);
                return chosen >= 0 ? best : 1e30f;
            });
        } else {
            for (int k = 0; k < count; ++k) {
                if (!run.placed[size_t(k)] && run.available[size_t(k)]
                    && run.cand[size_t(k)]->Type() == Shape::Type_Path)
                    consider(k);
            }
        }
        if (chosen < 0) {
            AppendToDebugLog("Nothing removed - this is bad (broken dependency graph)\n");
            o.error = QCoreApplication::translate(
                "CutBuilder", "The cut order of the job could not be completed: %n shape(s) "
                              "wait for shapes that are never cut.",
                nullptr, remaining);
            return o.result = CutOptimizer::BrokenGraph;
        }

        auto *path = static_cast<PathShape *>(run.cand[size_t(chosen)]);
        if (bestEntry > 0)
            path->SetStartPrim(bestEntry);
        if (bestRev)
            path->Reverse();
        PathTreeNode *node = run.NodeOf(path);
        if ((o.flags & CutOptimizer::ReduceDirChanges) && node && node->shape) {
            const Rect2 &b = node->shape->Bounds();
            run.w = std::min(200.0f, 2.0f * std::max(b.width, b.height));
        }
        if ((o.flags & CutOptimizer::InnerToOuter) && o.tree)
            o.tree->Remove(path);
        if (!path->prims.isEmpty()) {
            const int last = path->prims.size() - 1;
            o.position = path->EndPoint(last);
            o.exitDirection = NormalizedCopy(path->EndPoint(last) - path->StartPoint(last));
        }
        path->orderGroup = first + placedCount;
        ++placedCount;
        --remaining;
        run.placed[size_t(chosen)] = 1;
        run.available[size_t(chosen)] = 0;
        ready.erase(chosen);
        if (useGrid) {
            grid.Remove(chosen);
            if (path->prims.isEmpty())
                --emptyAvailable;
        }
        if (o.graph) {
            std::vector<ShapeLinkGraph::Node *> fresh;
            o.graph->RemoveDone(path, fresh);
            for (size_t i = 0; i < fresh.size(); ++i) {
                ShapeLinkGraph::Node *n = fresh[i];
                if (n->kind == ShapeLinkGraph::SettingNode) {
                    o.graph->RemoveDone(n->key, fresh);
                    continue;
                }
                const auto it = run.indexOf.find(static_cast<const Shape *>(n->key));
                if (it != run.indexOf.end() && !run.placed[size_t(it->second)]
                    && !run.available[size_t(it->second)]) {
                    run.available[size_t(it->second)] = 1;
                    if (useGrid)
                        addToGrid(it->second);
                    if (run.cand[size_t(it->second)]->Type() == Shape::Type_Path)
                        ready.insert(it->second);
                }
            }
        }
    }
    AppendToDebugLog("Optimize by score: " + QByteArray::number(timer.elapsed()) + " ms\n");
    return o.result = CutOptimizer::Done;
}

int CutBuilder::OptimizePlan(CutOptimizer &o)
{
    o.result = CutOptimizer::Done;
    o.error.clear();
    Point2 d = o.direction;
    Point2::Normalize(d);
    o.mirroredDirection = Point2(o.mirrorX ? -d.x : d.x, o.mirrorY ? -d.y : d.y);
    const float W = o.workSize.x, H = o.workSize.y;
    o.target = Point2(W / 2 + o.mirroredDirection.x * W, H / 2 + o.mirroredDirection.y * H);
    if (o.flags & CutOptimizer::ByDirection)
        o.position = o.target;
    for (Shape *s : o.items)
        s->orderGroup = 0;
    for (qint32 stage : o.stages) {
        const int n = int(o.items.size());
        for (int first = 0; first < n;) {
            int end = first + 1;
            while (end < n && o.items[size_t(end)]->orderGroup == o.items[size_t(first)]->orderGroup)
                ++end;
            int r = CutOptimizer::Done;
            switch (stage) {
            case CutOptimizer::ByGroup: OrderByGroup(o, first, end); break;
            case CutOptimizer::ByLayer: OrderByLayer(o, first, end); break;
            case CutOptimizer::ByPriority: OrderByPriority(o, first, end); break;
            case CutOptimizer::ByScore: r = OptimizeByScore(o, first, end); break;
            default: break;
            }
            if (r != CutOptimizer::Done)
                return o.result = CutOptimizer::Result(r);
            first = end;
        }
        StableSortByOrderGroup(o.items);
        if (o.dialog && o.dialog->WasCancelled())
            return o.result = CutOptimizer::Cancelled;
    }
    return o.result;
}
