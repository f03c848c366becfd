#include "jobs/CutBuilder.h"

#include "core/base/PointerSet.h"
#include "core/document/CutSetting.h"
#include "core/geometry/Rect2.h"
#include "core/platform/DebugLog.h"
#include "core/base/Prefetch.h"
#include "core/base/ProgressSink.h"
#include "core/base/RadixSort.h"
#include "core/base/ThreadedBlocks.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "jobs/CutOptimizer.h"
#include "jobs/CutOrderIndex_p.h"
#include "jobs/ShapeLinkGraph.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <climits>
#include <cstring>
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

// The groups are read once into an array: the sort then touches no shape. The stages number
// their groups from 0 to below the item count, so a counting sort does it in linear time.
void StableSortByOrderGroup(std::vector<Shape *> &items)
{
    const size_t n = items.size();
    std::vector<qint32> group(n);
    bool sorted = true;
    bool small = true;
    // Each shape's group fetched a few shapes ahead.
    constexpr size_t Ahead = 16;
    for (size_t i = 0; i < n; ++i) {
        if (i + Ahead < n)
            Prefetch(&items[i + Ahead]->orderGroup);
        const qint32 g = items[i]->orderGroup;
        group[i] = g;
        sorted = sorted && (i == 0 || group[i - 1] <= g);
        small = small && g >= 0 && size_t(g) < n;
    }
    if (sorted)
        return;
    std::vector<Shape *> out(n);
    if (small) {
        std::vector<size_t> at(n + 1, 0);
        for (qint32 g : group)
            ++at[size_t(g) + 1];
        for (size_t g = 0; g < n; ++g)
            at[g + 1] += at[g];
        for (size_t i = 0; i < n; ++i)
            out[at[size_t(group[i])]++] = items[i];
    } else {
        std::vector<size_t> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&group](size_t a, size_t b) { return group[a] < group[b]; });
        for (size_t i = 0; i < n; ++i)
            out[i] = items[order[i]];
    }
    std::copy(out.begin(), out.end(), items.begin());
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

// Candidate index by shape.
using CandidateIndex = PointerIndexMap;

// A set of the numbers 0 to n - 1 in bits, a bit per word of the level below above them: the
// least member from a number on is found in a few words.
class OrderedBits
{
public:
    void Reset(size_t n)
    {
        levels.clear();
        size_t m = n;
        do {
            m = (m + 63) / 64;
            levels.emplace_back(std::max<size_t>(m, 1), 0);
        } while (m > 1);
    }
    void Insert(int k)
    {
        size_t i = size_t(k);
        for (auto &l : levels) {
            quint64 &w = l[i >> 6];
            const bool had = w != 0;
            w |= quint64(1) << (i & 63);
            if (had)
                return;
            i >>= 6;
        }
    }
    void Erase(int k)
    {
        size_t i = size_t(k);
        for (auto &l : levels) {
            quint64 &w = l[i >> 6];
            w &= ~(quint64(1) << (i & 63));
            if (w)
                return;
            i >>= 6;
        }
    }
    bool Empty() const { return levels.empty() || levels.back()[0] == 0; }
    // The least member at or above from, or -1.
    int Next(size_t from) const
    {
        size_t i = from;
        size_t level = 0;
        for (;; ++level) {
            if (level == levels.size())
                return -1;
            const size_t w = i >> 6;
            if (w >= levels[level].size())
                return -1;
            const quint64 bits = levels[level][w] & (~quint64(0) << (i & 63));
            if (bits) {
                i = w * 64 + size_t(__builtin_ctzll(bits));
                break;
            }
            i = w + 1;
        }
        while (level-- > 0)
            i = i * 64 + size_t(__builtin_ctzll(levels[level][i]));
        return int(i);
    }

private:
    std::vector<std::vector<quint64>> levels;
};

// The state of one score-stage call.
struct ScoreRun
{
    CutOptimizer &o;
    std::vector<Shape *> cand;             // items [first, end)
    std::vector<char> available;
    std::vector<char> placed;
    std::vector<char> isPath;              // per candidate

    // What the run reads of a candidate path, gathered once in list order, with its lines'
    // end points in one array: a choice then reads no shape.
    struct alignas(64) Facts
    {
        PathShape *path = nullptr;
        Rect2 bounds;
        qint32 serial = -1;       // of its graph node, -1: none
        qint32 prims = 0;
        qint32 rank = -1;         // its place once placed
        qint32 placing = 0;       // once placed: 2 * its entry, + 1 reversed
        qint32 svPrim = -1;       // the first line from the start vertex, -1: none
        quint32 seg = 0;          // its first line in segs
        quint32 dir = 0;          // its first entry in dirs
        bool svLastEnd = false;   // the start vertex ends the last line
        bool turned = false;      // direction set
        bool fill = false;
        bool closed = false;      // the path's own
        bool manyVerts = false;   // more than 10
        quint8 node = 0;          // its tree node: 1 none, 2 open, 3 closed; 0: ask the tree
        bool ownNode = false;     // with node set: the tree node is of this path
        bool noStart = true;      // no start vertex
        bool linked = false;      // its graph node was ever linked
        bool cornersKept = true;  // its corner tests are kept in corners
        bool childless = false;   // its kept tree node had no children: it never gets any
    };
    static_assert(sizeof(Facts) == 64, "a candidate's facts fill one cache line");
    using Seg = CutBuilder::LineEnds;
    std::vector<Facts> facts;     // at each candidate's slot
    std::vector<Seg> segs;
    // Without the entry search and the backlash terms a score reads only a path's first and
    // last line, the line from its start vertex and the one before: segs keeps those four,
    // and reach the box of the path's line ends.
    bool sparse = false;
    static constexpr size_t SparseLines = 4;
    struct Reach
    {
        float x0, y0, x1, y1;
    };
    std::vector<Reach> reach;     // per candidate, with sparse
    size_t KeptLines(const Facts &p) const
    {
        return sparse ? (p.prims > 0 ? SparseLines : 0) : size_t(p.prims);
    }
    // Line j of candidate p (whose facts are current).
    Seg Line(const Facts &p, int j) const
    {
        const Seg *g = segs.data() + p.seg;
        if (!sparse)
            return g[j];
        if (j == 0)
            return g[0];
        if (j == p.prims - 1)
            return g[1];
        if (j == p.svPrim)
            return g[2];
        if (j == p.svPrim - 1)
            return g[3];
        const Prim &r = p.path->prims[j];
        return {p.path->verts[r.start].pos, p.path->verts[r.end].pos};
    }
    std::vector<int> slot;        // per candidate: where its facts are (list order at first)
    Facts &Of(int k) { return facts[size_t(slot[size_t(k)])]; }
    const Facts &Of(int k) const { return facts[size_t(slot[size_t(k)])]; }

    // The facts moved to new slots (to, per candidate), each candidate's lines and direction
    // entries with them: the candidates the spatial search reads together then sit together.
    // Paths of many lines fill cache lines of their own: their lines stay where they are.
    void LayOut(const std::vector<int> &to)
    {
        const size_t n = facts.size();
        std::vector<int> at(n);
        for (size_t k = 0; k < n; ++k)
            at[size_t(to[k])] = int(k);
        std::vector<Facts> laid;
        laid.reserve(n);
        if (segs.size() > 16 * n) {
            for (size_t s = 0; s < n; ++s)
                laid.push_back(Of(at[s]));
            facts.swap(laid);
            slot = to;
            return;
        }
        std::vector<Seg> laidSegs;
        laidSegs.reserve(segs.size());
        std::vector<unsigned char> laidDirs;
        laidDirs.reserve(dirs.size());
        std::vector<unsigned char> laidCorners;
        laidCorners.reserve(corners.size());
        constexpr size_t Ahead = 8;
        for (size_t s = 0; s < n; ++s) {
            if (s + 2 * Ahead < n)
                Prefetch(&Of(at[s + 2 * Ahead]));
            if (s + Ahead < n) {
                const Facts &f = Of(at[s + Ahead]);
                Prefetch(segs.data() + f.seg);
                Prefetch(dirs.data() + f.dir);
                if (!corners.empty())
                    Prefetch(corners.data() + f.dir);
            }
            Facts f = Of(at[s]);
            const size_t m = KeptLines(f);
            laidSegs.insert(laidSegs.end(), segs.begin() + f.seg, segs.begin() + f.seg + m);
            f.seg = quint32(laidSegs.size() - m);
            if (f.path && !sparse) {
                laidDirs.insert(laidDirs.end(), dirs.begin() + f.dir, dirs.begin() + f.dir + m);
                if (!corners.empty())
                    laidCorners.insert(laidCorners.end(), corners.begin() + f.dir,
                                       corners.begin() + f.dir + m);
                f.dir = quint32(laidDirs.size() - m);
            }
            laid.push_back(f);
        }
        facts.swap(laid);
        segs.swap(laidSegs);
        dirs.swap(laidDirs);
        if (!corners.empty())
            corners.swap(laidCorners);
        slot = to;
    }
    std::vector<int> twin;        // the next candidate of the same shape, -1; empty: none

    // Facts of candidate k from its path as it is now, in two steps: what the path holds
    // (where its lines and vertices are kept, and its first line's place in segs), then its
    // lines. Its direction entries stay where they are once placed.
    struct Lines
    {
        const Prim *prims;
        const Vert *verts;
        int vertCount;
        int startVertex;
    };
    Lines ReadHead(int k)
    {
        auto *path = static_cast<PathShape *>(cand[size_t(k)]);
        Facts &p = Of(k);
        p.path = path;
        p.bounds = path->Bounds();
        p.prims = path->prims.size();
        p.manyVerts = path->verts.size() > 10;
        p.noStart = path->startVertex == -1;
        p.turned = path->direction != 0;
        p.fill = IsFill(*path);
        p.closed = path->IsClosed();
        return {path->prims.constData(), path->verts.constData(), path->verts.size(),
                path->startVertex};
    }
    Lines GatherHead(int k, bool newDirs)
    {
        const Lines l = ReadHead(k);
        Facts &p = Of(k);
        p.seg = quint32(segs.size());
        segs.resize(segs.size() + KeptLines(p));
        if (newDirs) {
            p.dir = quint32(dirs.size());
            if (!sparse)
                dirs.resize(dirs.size() + size_t(p.prims), 0xFF);
        } else {
            p.cornersKept = false;
        }
        return l;
    }
    void GatherLines(int k, const Lines &l)
    {
        Facts &p = Of(k);
        const int sv = l.startVertex;
        p.svPrim = -1;
        if (sv != -1 && sv < l.vertCount) {
            for (int j = 0; j < p.prims; ++j) {
                if (l.prims[j].start == sv) {
                    p.svPrim = j;
                    break;
                }
            }
        }
        p.svLastEnd = p.prims > 0 && sv == l.prims[p.prims - 1].end;
        Seg *g = segs.data() + p.seg;
        auto line = [&](int j) -> Seg {
            return {l.verts[l.prims[j].start].pos, l.verts[l.prims[j].end].pos};
        };
        if (!sparse) {
            for (int j = 0; j < p.prims; ++j)
                g[j] = line(j);
            return;
        }
        if (p.prims == 0)
            return;
        g[0] = line(0);
        g[1] = line(p.prims - 1);
        g[2] = line(std::max(p.svPrim, 0));
        g[3] = line(std::max(p.svPrim - 1, 0));
        Reach &r = reach[size_t(k)];
        r = {g[0].start.x, g[0].start.y, g[0].start.x, g[0].start.y};
        for (int j = 0; j < p.prims; ++j) {
            const Seg e = line(j);
            for (const Point2 &q : {e.start, e.end}) {
                r.x0 = std::min(r.x0, q.x);
                r.x1 = std::max(r.x1, q.x);
                r.y0 = std::min(r.y0, q.y);
                r.y1 = std::max(r.y1, q.y);
            }
        }
    }

    // Without a graph, the candidates of one shape are found by the table.
    void FindTwins()
    {
        indexMade = true;
        indexOf.Reserve(cand.size());
        for (int k = int(cand.size()); k-- > 0;) {
            const int c = indexOf.Exchange(cand[size_t(k)], k);
            if (c >= 0 && isPath[size_t(k)]) {
                if (twin.empty())
                    twin.assign(cand.size(), -1);
                twin[size_t(k)] = c;
            }
        }
    }
    // Candidate k's path changed: the facts of its other candidates follow it.
    void Changed(int k, int head)
    {
        if (twin.empty() || head < 0)
            return;
        for (int t = head; t >= 0; t = twin[size_t(t)]) {
            if (t != k)
                GatherLines(t, GatherHead(t, false));
        }
    }

    // The tree node of candidate k (its facts p): there, and closed.
    void NodeState(int k, const Facts &p, bool &has, bool &closed) const
    {
        const quint8 c = p.node;
        if (c) {
            has = c != 1;
            closed = c == 3;
            return;
        }
        const PathTreeNode *n = NodeOf(k);
        has = n;
        closed = n && n->IsClosed();
    }

    // Where candidate k's score starts before any search: its first vertex forward, or its
    // start vertex in its own direction, or the end of an open outline whose start vertex is
    // there.
    Point2 StartAt(const Facts &p, bool hasNode, bool nodeClosed, int &entry, bool &reversed) const
    {
        entry = 0;
        reversed = false;
        Point2 s = Line(p, 0).start;
        if (p.svPrim >= 0) {
            entry = p.svPrim;
            s = Line(p, p.svPrim).start;
            reversed = p.turned;
        }
        if (hasNode && !nodeClosed && p.svLastEnd) {
            s = Line(p, p.prims - 1).end;
            entry = 0;
            reversed = true;
        }
        return s;
    }
    mutable CandidateIndex indexOf;
    mutable bool indexMade = false;
    float w = 0.1f;
    bool blockedLeftOut = false;   // the caller scores no blocked outline

    explicit ScoreRun(CutOptimizer &opt) : o(opt) {}

    // The candidate of shape s (its first), or -1; the table is made on first use.
    int IndexOf(const Shape *s) const
    {
        if (!indexMade) {
            indexMade = true;
            indexOf.Reserve(cand.size());
            for (size_t k = 0; k < cand.size(); ++k)
                indexOf.Insert(cand[k], int(k));
        }
        return indexOf.Find(s);
    }
    bool IsAvailable(const Shape *s) const
    {
        const int k = IndexOf(s);
        return k >= 0 && available[size_t(k)];
    }

    PathTreeNode *NodeOf(Shape *s) const { return o.tree ? o.tree->NodeOf(s) : nullptr; }
    // The tree node of candidate k: read once where the run leaves every other path's node
    // as it is (nothing removed, or only single-path nodes detached).
    PathTreeNode *NodeOf(int k) const
    {
        return treeNodes.empty() ? NodeOf(cand[size_t(k)]) : treeNodes[size_t(k)];
    }
    void KeepTreeNodes() { o.tree->NodesOf(cand, treeNodes); }
    std::vector<PathTreeNode *> treeNodes;   // per candidate; empty: looked up each time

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

    // Candidate k is an outline with an inner path still waiting, inside out only.
    bool Blocked(int k, const Facts &p) const
    {
        if (!(o.flags & CutOptimizer::InnerToOuter) || p.fill || p.childless)
            return false;
        const PathTreeNode *node = NodeOf(k);
        if (!node)
            return false;
        for (const PathTreeNode *child : node->children) {
            if (child->shape && IsAvailable(child->shape))
                return true;
        }
        return false;
    }

    // Score of candidate k, whose facts are at slot at; false when the candidate is skipped.
    bool Score(int k, int at, float best, float &score, int &entry, bool &reversed) const;

    // CutBuilder::EntryDirections of a candidate (its facts p) at primitive j, kept: a path's
    // lines do not change while it waits, and the signs fit in a byte.
    void Directions(const Facts &p, int j, Point2 &fw, Point2 &bw) const
    {
        const Seg *g = segs.data() + p.seg;
        auto compute = [&]() { CutBuilder::EntryDirections(g, p.prims, j, fw, bw); };
        if (j < 0 || j >= p.prims) {
            compute();
            return;
        }
        unsigned char &c = dirs[p.dir + size_t(j)];
        if (c == 0xFF) {
            compute();
            c = (unsigned char)(int(fw.x + 1) + 3 * int(fw.y + 1) + 9 * int(bw.x + 1)
                                + 27 * int(bw.y + 1));
            return;
        }
        const SignPairs &d = Decoded().at[c];
        fw = d.fw;
        bw = d.bw;
    }
    // The directions of each code Directions keeps, read back without a division.
    struct SignPairs
    {
        Point2 fw, bw;
    };
    struct DecodeTable
    {
        SignPairs at[81];
    };
    static const DecodeTable &Decoded()
    {
        static const DecodeTable table = [] {
            DecodeTable t;
            for (int c = 0; c < 81; ++c)
                t.at[c] = {Point2(float(c % 3 - 1), float(c / 3 % 3 - 1)),
                           Point2(float(c / 9 % 3 - 1), float(c / 27 - 1))};
            return t;
        }();
        return table;
    }
    mutable std::vector<unsigned char> dirs;   // per line of each candidate, 0xFF: unknown

    // The entry search's corner test at the start of candidate k's line j, kept as its
    // directions are: 0 a corner, else 1 or 2 for a bias of 250 or 500.
    int CornerClass(const Facts &p, int j) const
    {
        unsigned char *kept =
            p.cornersKept && !corners.empty() ? &corners[p.dir + size_t(j)] : nullptr;
        if (kept && *kept != 0xFF)
            return *kept;
        const Seg *g = segs.data() + p.seg;
        const Point2 v = g[j].start;
        const Point2 prev = g[j == 0 ? p.prims - 1 : j - 1].start;
        const Point2 u = NormalizedCopy(v - prev);
        const Point2 t = NormalizedCopy(g[j].end - v);
        int c = 2;
        if (Point2::Dot(u, t) < 0.9f)
            c = 0;
        else if (Sign(u.x) != Sign(t.x) || Sign(u.y) != Sign(t.y))
            c = 1;
        if (kept)
            *kept = (unsigned char)c;
        return c;
    }
    // Per entry of dirs once the run has them all, 0xFF: unknown; empty: not kept.
    mutable std::vector<unsigned char> corners;
};

bool ScoreRun::Score(int k, int at, float best, float &score, int &entry, bool &reversed) const
{
    const Facts &p = facts[size_t(at)];
    const quint32 f = o.flags;
    const bool fill = p.fill;
    if (!blockedLeftOut && Blocked(k, p))
        return false;
    entry = 0;
    reversed = false;
    score = 0.0f;
    const int primCount = p.prims;
    if (primCount == 0)
        return true;

    if (f & CutOptimizer::ByDirection) {
        const Point2 n = Rect2::ClampPoint(p.bounds, o.position);
        if (best < (o.target.x - n.x) * o.mirroredDirection.x
                       + (o.target.y - n.y) * o.mirroredDirection.y - 1.5f * o.grid)
            return false;
    }

    const Seg *g = segs.data() + p.seg;
    bool hasNode, nodeClosed;
    NodeState(k, p, hasNode, nodeClosed);
    Point2 s = StartAt(p, hasNode, nodeClosed, entry, reversed);

    const bool closedPath = !fill && nodeClosed && p.closed;
    if (f & CutOptimizer::ReduceTravel)
        score = Weighted(o, s - o.position);
    if ((f & CutOptimizer::HideBacklash) && closedPath) {
        Point2 fw, bw;
        Directions(p, entry, fw, bw);
        const Point2 a = Signs(s - o.position);
        score += 1500.0f * float(AxesDiffering(a, reversed ? Point2(-fw.x, -fw.y) : bw));
    }

    if ((f & CutOptimizer::ReduceTravel) && p.noStart) {
        if ((f & CutOptimizer::OptimalEntryPoint) && closedPath) {
            if (p.manyVerts) {
                const Point2 n = Rect2::ClampPoint(p.bounds, o.position);
                float bound = Point2::Length(n - o.position);
                if (f & CutOptimizer::ByDirection)
                    bound += DirectionTerm(o, n);
                if (best < bound)
                    return false;
            }
            float b = 1e26f;
            bool corner = false;
            for (int j = 0; j < primCount; ++j) {
                const Point2 v = g[j].start;
                const Point2 next = g[j].end;
                float e = Weighted(o, v - o.position);
                bool rev = false;
                if ((f & CutOptimizer::ChooseCorners) && e < b) {
                    const int c = CornerClass(p, j);
                    if (c == 0)
                        corner = true;
                    else
                        e += c == 1 ? 250.0f : 500.0f;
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
                    Directions(p, j, fw, bw);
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
            const Point2 z = Line(p, primCount - 1).end;
            float rs = Weighted(o, z - o.position);
            if ((f & CutOptimizer::HideBacklash) && nodeClosed && p.closed) {
                Point2 fw, bw;
                Directions(p, entry, fw, bw);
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
            const float h = m - along(Line(p, entry).end);
            if ((f & CutOptimizer::AllowReverse) && !p.noStart) {
                const int before = entry == 0 ? primCount - 1 : entry - 1;
                const float r = m - along(Line(p, before).start);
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

void CutBuilder::EntryDirections(const LineEnds *lines, int n, int j, Point2 &forward,
                                 Point2 &backward)
{
    forward = backward = Point2(0.0f, 0.0f);
    if (n == 0 || j < 0 || j >= n)
        return;
    // Round the path from line j each way, the index wrapped by hand rather than by a
    // division per step.
    const Point2 s = lines[j].start;
    Point2 v = s;
    for (int step = 0, i = j; step < n; ++step) {
        v = lines[i].end;
        if (std::fabs(v.x - s.x) >= 2.0f && std::fabs(v.y - s.y) >= 2.0f)
            break;
        i = i + 1 == n ? 0 : i + 1;
    }
    forward = Signs(v - s);
    v = s;
    for (int step = 1, i = j; step <= n; ++step) {
        i = i == 0 ? n - 1 : i - 1;
        v = lines[i].start;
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

// How many values of each rank (0 to n - 1) are held, and the highest rank held, through a
// bit per rank and a bit per word of those.
class RankCounts
{
public:
    void Reset(size_t n)
    {
        counts.assign(n, 0);
        bits.assign((n + 63) / 64, 0);
        words.assign((bits.size() + 63) / 64, 0);
    }

    void Add(int rank, int d)
    {
        int &c = counts[size_t(rank)];
        const bool was = c > 0;
        c += d;
        if (was == (c > 0))
            return;
        const size_t w = size_t(rank) / 64;
        bits[w] ^= 1ull << (rank % 64);
        const quint64 bit = 1ull << (w % 64);
        words[w / 64] = bits[w] ? words[w / 64] | bit : words[w / 64] & ~bit;
    }

    // -1: none held.
    int Highest() const
    {
        for (size_t i = words.size(); i-- > 0;) {
            if (words[i]) {
                const size_t w = i * 64 + 63 - size_t(__builtin_clzll(words[i]));
                return int(w * 64 + 63 - size_t(__builtin_clzll(bits[w])));
            }
        }
        return -1;
    }

private:
    std::vector<int> counts;
    std::vector<quint64> bits, words;
};

// What the spatial search knows of the waiting paths: their boxes and points in an index,
// lower bounds of their scores, and whether a prune of the scorer (the direction prune, the
// entry-search bound) could skip one that would have won. While no such path waits, the
// best score is found nearest-first; otherwise the list-order scan is followed choice by
// choice (its running best decides those prunes), reading only the paths the index cannot
// rule out.
class ScoreSearch
{
public:
    ScoreSearch(ScoreRun &r) : run(r), o(r.o) {}

    // False when the search cannot bound the scores (no travel term, or far-out numbers).
    bool Build()
    {
        const quint32 f = o.flags;
        if (!(f & CutOptimizer::ReduceTravel))
            return false;
        const int count = int(run.cand.size());
        byDir = f & CutOptimizer::ByDirection;
        const bool dirChanges = f & CutOptimizer::ReduceDirChanges;
        const bool backlash = f & CutOptimizer::HideBacklash;
        const bool entry = f & CutOptimizer::OptimalEntryPoint;
        const bool corners = f & CutOptimizer::ChooseCorners;
        const bool unitWeights = std::fabs(o.weightX) >= 1.0f && std::fabs(o.weightY) >= 1.0f;
        dirMax = dirChanges ? (entry ? 1 : 0) + (backlash ? 0 : 1) : 0;
        if (!Fine(o.position) || !Fine(o.target) || !Fine(o.exitDirection)
            || !std::isfinite(o.grid) || !std::isfinite(o.weightX) || !std::isfinite(o.weightY))
            return false;
        info.assign(size_t(count), {});
        std::vector<CutOrderIndex::Box> boxes;
        boxes.reserve(2 * size_t(count));
        for (int k = 0; k < count; ++k) {
            if (!run.isPath[size_t(k)])
                continue;
            const ScoreRun::Facts &p = run.Of(k);
            Info &in = info[size_t(k)];
            const int n = p.prims;
            if (n == 0) {
                in.empty = true;
                continue;
            }
            // The box of the vertices a score can start from, and the path's bounds.
            float x0, x1, y0, y1;
            if (run.sparse) {
                const ScoreRun::Reach &r = run.reach[size_t(k)];
                x0 = r.x0, y0 = r.y0, x1 = r.x1, y1 = r.y1;
            } else {
                const ScoreRun::Seg *g = run.segs.data() + p.seg;
                x0 = x1 = g[0].start.x;
                y0 = y1 = g[0].start.y;
                for (int j = 0; j < n; ++j) {
                    for (const Point2 &q : {g[j].start, g[j].end}) {
                        x0 = std::min(x0, q.x);
                        x1 = std::max(x1, q.x);
                        y0 = std::min(y0, q.y);
                        y1 = std::max(y1, q.y);
                    }
                }
            }
            const Rect2 &b = p.bounds;
            if (!Fine({x0, y0}) || !Fine({x1, y1}) || !Fine({b.x, b.y})
                || !Fine({b.Right(), b.Top()}))
                return false;
            const bool contained = x0 >= b.x && x1 <= b.x + b.width && y0 >= b.y
                                   && y1 <= b.y + b.height;
            const bool fill = p.fill;
            bool hasNode, nodeClosed;
            run.NodeState(k, p, hasNode, nodeClosed);
            const bool closedPath = !fill && nodeClosed && p.closed;
            const bool boxed = entry && p.noStart && closedPath;
            const bool precheck = boxed && p.manyVerts;
            float slack = 0.0f;
            if (boxed && corners) {
                // The first vertex is always tried: a corner there is always seen, so the
                // no-corner bonus never applies.
                const Point2 v = run.Line(p, 0).start;
                const Point2 u = NormalizedCopy(v - run.Line(p, n - 1).start);
                const Point2 t = NormalizedCopy(run.Line(p, 0).end - v);
                if (!(Point2::Dot(u, t) < 0.9f))
                    slack = dirChanges ? 500.0f : 250.0f;
            }
            in.dirCount = dirChanges ? (boxed ? 1 : 0) + (!backlash && !fill && nodeClosed ? 1 : 0)
                                     : 0;
            in.risky = (precheck && (byDir || slack > 0.0f || in.dirCount > 0 || !unitWeights
                                     || !contained))
                       || (byDir && (!(o.grid > 0.0f) || !unitWeights || !contained));
            in.xNeed = slack + 1e-3f
                       + 1e-5f * (std::fabs(o.target.x) + std::fabs(o.target.y) + std::fabs(b.x)
                                  + std::fabs(b.y) + std::fabs(b.Right()) + std::fabs(b.Top()));
            in.indexed = true;
            if (boxed) {
                CutOrderIndex::Box box{std::min(double(x0), double(b.x)),
                                       std::min(double(y0), double(b.y)),
                                       std::max(double(x1), double(b.Right())),
                                       std::max(double(y1), double(b.Top())), k,
                                       double(CornerBias(x0, y0, x1, y1)) - slack,
                                       CutOrderIndex::Inf};
                if (precheck)
                    box.offPlain = CornerBias(b.x, b.y, b.x + b.width, b.y + b.height);
                if (backlash) {
                    // The least backlash count over every entry, either way: over the sign
                    // pairs the entries have, each taken once.
                    unsigned seen = 0;
                    for (int j = 0; j < n; ++j) {
                        Point2 fw, bw;
                        run.Directions(p, j, fw, bw);
                        seen |= SignPairBit(bw) | SignPairBit(Point2(-fw.x, -fw.y));
                    }
                    box.pen.fill(2);
                    for (int d = 0; d < 9; ++d) {
                        if (seen & (1u << d))
                            TakeBacklash(box.pen, Point2(float(d / 3 - 1), float(d % 3 - 1)));
                    }
                }
                boxes.push_back(box);
                continue;
            }
            // The points a score measures from: the start (with its backlash when closed)
            // and, where the path may be cut backwards from its end, that end.
            int entry0;
            bool rev0;
            const Point2 s0 = run.StartAt(p, hasNode, nodeClosed, entry0, rev0);
            Point2 fw, bw;
            if (backlash && closedPath)
                run.Directions(p, entry0, fw, bw);
            CutOrderIndex::Box start{s0.x, s0.y, s0.x, s0.y, k, double(Bias(s0)),
                                     CutOrderIndex::Inf};
            if (backlash && closedPath) {
                start.pen.fill(2);
                TakeBacklash(start.pen, rev0 ? Point2(-fw.x, -fw.y) : bw);
            }
            boxes.push_back(start);
            if (p.noStart && (f & (CutOptimizer::AllowReverse | CutOptimizer::HideBacklash))
                && !fill) {
                const Point2 z = run.Line(p, n - 1).end;
                CutOrderIndex::Box end{z.x, z.y, z.x, z.y, k, double(Bias(z)), CutOrderIndex::Inf};
                if (backlash && closedPath) {
                    end.pen.fill(2);
                    TakeBacklash(end.pen, Point2(-fw.x, -fw.y));
                }
                boxes.push_back(end);
            }
        }
        // From here on what is kept per candidate sits at its slot, in the index's leaf order,
        // unless a path is risky: the list-order scan then decides many choices, and reads in
        // list order.
        bool anyRisky = false;
        for (const Info &in : info)
            anyRisky = anyRisky || (in.indexed && in.risky);
        index.Build(std::move(boxes), count, o.weightX, o.weightY, !anyRisky);
        if (!anyRisky) {
            run.LayOut(index.Slots());
            std::vector<Info> laid(info.size());
            for (size_t k = 0; k < info.size(); ++k)
                laid[size_t(run.slot[k])] = info[k];
            info.swap(laid);
        }
        // Each value's rank among the distinct values, from one sort of (value, slot); only
        // the direction prune reads them.
        std::vector<KeyedIndex> byNeed;
        if (byDir) {
            byNeed.reserve(info.size());
            for (size_t at = 0; at < info.size(); ++at) {
                if (info[at].indexed)
                    byNeed.push_back({OrderedKey(info[at].xNeed), qint32(at)});
            }
            RadixSortByKey(byNeed);
        }
        slackValues.clear();
        for (size_t i = 0; i < byNeed.size(); ++i) {
            Info &in = info[size_t(byNeed[i].index)];
            if (i == 0 || byNeed[i].key != byNeed[i - 1].key)
                slackValues.push_back(in.xNeed);
            in.slackRank = int(slackValues.size()) - 1;
        }
        for (RankCounts &r : xSlack)
            r.Reset(slackValues.size());
        // The paths bounded higher off the head's lines, by the exact coordinates of their
        // points: they are read apart when the head is in line with one.
        lineX.clear();
        lineY.clear();
        for (int k = 0; k < count; ++k) {
            const Info &in = info[size_t(run.slot[size_t(k)])];
            if (!in.indexed || in.empty || !index.InLineMatters(k))
                continue;
            for (const Vert &v : static_cast<const PathShape *>(run.cand[size_t(k)])->verts) {
                lineX.push_back({Key(v.pos.x), k});
                lineY.push_back({Key(v.pos.y), k});
            }
        }
        std::vector<KeyedIndex> keyed;
        // Filled by candidate: ordered by key, equal keys keep the candidates' order.
        for (auto *line : {&lineX, &lineY}) {
            SortByKey(*line, keyed);
            line->erase(std::unique(line->begin(), line->end()), line->end());
        }
        seen.assign(size_t(count), 0);
        nearAt = -1;
        return true;
    }

    void SetAvailable(int k, bool on) { SetAvailable(k, run.slot[size_t(k)], on); }
    // The same for candidate k at slot at.
    void SetAvailable(int k, int at, bool on)
    {
        const Info &in = info[size_t(at)];
        if (in.empty) {
            if (on)
                emptyReady.insert(k);
            else
                emptyReady.erase(k);
            return;
        }
        if (!in.indexed)
            return;
        index.SetSlotActive(at, on);
        const int d = on ? 1 : -1;
        if (in.risky)
            riskyCount += d;
        else if (byDir) {
            xSlack[size_t(std::min(in.dirCount, 2))].Add(in.slackRank, d);
        }
    }

    // SetAvailable(k, true) for every k with on[k], the index refit once for all.
    void SetAllAvailable(const std::vector<char> &on)
    {
        std::vector<char> indexed(on.size(), 0);
        for (size_t k = 0; k < on.size(); ++k) {
            if (!on[k])
                continue;
            const Info &in = info[size_t(run.slot[k])];
            if (in.empty) {
                emptyReady.insert(int(k));
                continue;
            }
            if (!in.indexed)
                continue;
            indexed[k] = 1;
            if (in.risky)
                ++riskyCount;
            else if (byDir)
                xSlack[size_t(std::min(in.dirCount, 2))].Add(in.slackRank, 1);
        }
        index.ActivateAll(indexed);
    }

    // An outline waiting for its inner paths cannot be chosen: with parking on, the search
    // leaves it out until one of its inner paths is cut (Unpark), instead of reading it on
    // every choice nearby. Only with one tree node per path, whose parent is then known.
    void SetParking(bool on)
    {
        parking = on;
        run.blockedLeftOut = on;
        parked.assign(run.cand.size(), 0);
    }

    void Unpark(int k)
    {
        if (k >= 0 && size_t(k) < parked.size() && parked[size_t(k)]) {
            parked[size_t(k)] = 0;
            SetAvailable(k, true);
        }
    }

    // One choice: consider(k, at) scores candidate k (its facts at slot at) against the
    // running best, best() reads it.
    template <typename Consider, typename Best>
    void Choose(Consider consider, Best best)
    {
        // The index is not changed while it is walked: blocked outlines are parked after.
        toPark.clear();
        auto read = [&](int k, int at) {
            if (parking && run.Blocked(k, run.facts[size_t(at)])) {
                toPark.push_back(k);
                return;
            }
            const double before = best();
            consider(k, at);
            // The head moves to the path chosen: the next walk starts by it.
            if (best() < before)
                nearAt = at;
        };
        Walk(read, best);
        for (int k : toPark) {
            if (!parked[size_t(k)]) {
                parked[size_t(k)] = 1;
                SetAvailable(k, false);
            }
        }
    }

private:
    template <typename Consider, typename Best>
    void Walk(Consider consider, Best best)
    {
        ++stamp;
        const double ds = dirMax * 2.001 * double(run.w);
        const double px = o.position.x, py = o.position.y;
        // The waiting paths with a point in line with the head, if few: the index then bounds
        // the others without the backlash the lines may spare.
        onLine.clear();
        const auto inX = InLine(lineX, o.position.x), inY = InLine(lineY, o.position.y);
        const bool offLines = size_t(inX.second - inX.first) + size_t(inY.second - inY.first)
                              <= MaxInLine;
        if (offLines) {
            for (const auto &in : {inX, inY}) {
                for (auto it = in.first; it != in.second; ++it) {
                    if (index.IsActive(it->second))
                        onLine.push_back(it->second);
                }
            }
            std::sort(onLine.begin(), onLine.end());
            onLine.erase(std::unique(onLine.begin(), onLine.end()), onLine.end());
        }
        index.SetOffLines(offLines);
        auto considerAt = [&](int k) { consider(k, run.slot[size_t(k)]); };
        if (!AnyRisky()) {
            for (int k : emptyReady)
                considerAt(k);
            for (int k : onLine) {
                const int at = run.slot[size_t(k)];
                seen[size_t(at)] = stamp;
                consider(k, at);
            }
            index.Nearest(
                px, py, ds, best(), nearAt,
                [&](int k, int at) {
                    if (seen[size_t(at)] != stamp) {
                        seen[size_t(at)] = stamp;
                        consider(k, at);
                    }
                    return best();
                });
            return;
        }
        // The list-order scan over the paths that can still beat the running best, with
        // the paths without lines and those in line with the head (which always can) merged
        // in.
        index.StartScan(scan, px, py, ds);
        auto e = emptyReady.begin();
        size_t l = 0;
        int k = index.Next(scan, best());
        for (;;) {
            // k qualified before the paths ahead of it lowered the best: test it again.
            bool lowered = false;
            for (;;) {
                const bool takeEmpty =
                    e != emptyReady.end() && (l == onLine.size() || *e < onLine[l]);
                if (!takeEmpty && l == onLine.size())
                    break;
                const int m = takeEmpty ? *e : onLine[size_t(l)];
                if (k >= 0 && m >= k)
                    break;
                if (takeEmpty)
                    ++e;
                else
                    ++l;
                considerAt(m);
                lowered = true;
            }
            if (k < 0)
                break;
            const bool inLineToo = l < onLine.size() && onLine[l] == k;
            if (inLineToo)
                ++l;
            if (inLineToo || !lowered || index.CandidateBound(k, px, py, ds) <= best())
                considerAt(k);
            k = index.Next(scan, best());
        }
    }

    struct Info
    {
        bool empty = false;
        bool indexed = false;
        bool risky = false;   // a prune may skip it while it scores below the running best
        int dirCount = 0;     // direction-change terms its score may carry
        float xNeed = 0.0f;   // slack to hold below the direction prune's margin
        int slackRank = 0;    // of xNeed among the paths' values
    };

    // The bit of the signs d (each -1, 0 or 1) among the nine pairs.
    static unsigned SignPairBit(const Point2 &d)
    {
        return 1u << (3 * (int(d.x) + 1) + int(d.y) + 1);
    }

    // pen[a] = least of itself and the axes where a differs from the signs d.
    static void TakeBacklash(std::array<unsigned char, 9> &pen, const Point2 &d)
    {
        for (int sx = -1; sx <= 1; ++sx) {
            for (int sy = -1; sy <= 1; ++sy) {
                const int c = AxesDiffering(Point2(float(sx), float(sy)), d);
                unsigned char &v = pen[size_t(3 * (sx + 1) + sy + 1)];
                v = std::min<unsigned char>(v, (unsigned char)c);
            }
        }
    }

    using Line = std::vector<std::pair<quint32, int>>;   // (coordinate's key, candidate), sorted

    // A coordinate's bits, with both zeros as one.
    static quint32 Key(float v)
    {
        quint32 bits = 0;
        if (v != 0.0f)
            std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }

    // A float's key in the order of the values (both zeros one key); not for NaN.
    static quint32 OrderedKey(float v)
    {
        const quint32 bits = Key(v);
        return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    }

    // Sorts by key, equal keys in the order they come (keyed: scratch).
    static void SortByKey(Line &v, std::vector<KeyedIndex> &keyed)
    {
        keyed.clear();
        keyed.reserve(v.size());
        for (const auto &e : v)
            keyed.push_back({e.first, e.second});
        RadixSortByKey(keyed);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = {quint32(keyed[i].key), keyed[i].index};
    }

    static std::pair<Line::const_iterator, Line::const_iterator> InLine(const Line &line, float v)
    {
        const quint32 key = Key(v);
        return {std::lower_bound(line.begin(), line.end(), std::make_pair(key, INT_MIN)),
                std::upper_bound(line.begin(), line.end(), std::make_pair(key, INT_MAX))};
    }

    static bool Fine(const Point2 &p)
    {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e12f
               && std::fabs(p.y) < 1e12f;
    }

    float Bias(const Point2 &p) const { return byDir ? DirectionTerm(o, p) : 0.0f; }

    // The direction term is monotone in each coordinate: its least over a box is at a corner.
    float CornerBias(float x0, float y0, float x1, float y1) const
    {
        return std::min({Bias({x0, y0}), Bias({x1, y0}), Bias({x0, y1}), Bias({x1, y1})});
    }

    // A waiting path the direction prune or the entry-search bound may skip though it wins.
    bool AnyRisky() const
    {
        if (riskyCount > 0)
            return true;
        if (!byDir)
            return false;
        for (int d = 0; d < 3; ++d) {
            const int r = xSlack[size_t(d)].Highest();
            if (r >= 0
                && double(slackValues[size_t(r)]) + d * 2.001 * double(run.w) > 0.75 * double(o.grid))
                return true;
        }
        return false;
    }

    ScoreRun &run;
    CutOptimizer &o;
    bool byDir = false;
    int dirMax = 0;
    std::vector<Info> info;           // at each candidate's slot once the index is built
    CutOrderIndex index;
    std::set<int> emptyReady;
    int riskyCount = 0;
    RankCounts xSlack[3];             // the xNeed of waiting paths by direction-change count
    std::vector<float> slackValues;   // the distinct xNeed, ascending
    std::vector<int> seen;            // by slot
    int stamp = 0;
    int nearAt = -1;                  // the slot of the last choice's best path, -1: none
    CutOrderIndex::Scan scan;
    // Beyond this many paths in line with the head the index bounds them all with the lines.
    static constexpr size_t MaxInLine = 16;
    Line lineX, lineY;
    std::vector<int> onLine;
    bool parking = false;
    std::vector<char> parked;
    std::vector<int> toPark;
};

// A pass left without shapes (its fills came out empty) is finished before anything is cut,
// so that the passes after it become free.
void ReleaseEmptyMilestones(ShapeLinkGraph &graph)
{
    std::vector<ShapeLinkGraph::Node *> done;
    graph.ReadySettings(done);
    for (size_t i = 0; i < done.size(); ++i) {
        if (done[i]->kind == ShapeLinkGraph::SettingNode)
            graph.RemoveDone(done[i], done);
    }
}

// One call of the score stage over the items [first, end): the paths are placed one at a
// time, each the available path of least score from where the head stands. Run goes through
// the phases in order: Gather, LinkNodes, MarkAvailable and PrepareSearch set up what the
// choices read; PlaceAll then chooses and places every path; WriteBack and Finish leave the
// order in the shapes, the graph and the tree.
class ScoreOrder
{
public:
    ScoreOrder(CutOptimizer &optimizer, int firstItem, int endItem)
        : o(optimizer), first(firstItem), end(endItem), run(optimizer), search(run)
    {
    }

    // The stage's result, also left in o.result.
    int Run()
    {
        Gather();
        if (o.graph && !LinkNodes())
            return o.result = CutOptimizer::BrokenGraph;
        MarkAvailable();
        PrepareSearch();
        const int result = PlaceAll();
        WriteBack();
        if (result == CutOptimizer::Done)
            AppendToDebugLog("Optimize by score: " + QByteArray::number(timer.elapsed()) + " ms\n");
        Finish();
        return o.result = CutOptimizer::Result(result);
    }

private:
    // A candidate chosen, where its cut starts and which way it runs.
    struct Choice
    {
        int k = -1;            // the candidate, -1: none
        int at = -1;           // its slot
        float score = 1e23f;
        int entry = 0;
        bool reversed = false;
    };

    // Each candidate's facts read once, in list order, with its graph node: placing a path
    // then needs no lookup by key. The nodes are looked for where the last one was made.
    void Gather()
    {
        run.cand.assign(o.items.begin() + first, o.items.begin() + end);
        count = int(run.cand.size());
        run.available.assign(size_t(count), 0);
        run.placed.assign(size_t(count), 0);
        run.isPath.assign(size_t(count), 0);
        run.facts.assign(size_t(count), {});
        run.slot.resize(size_t(count));
        for (int k = 0; k < count; ++k)
            run.slot[size_t(k)] = k;
        std::vector<int> paths;
        std::vector<ScoreRun::Lines> lines;
        size_t lineCount = 0;
        for (int k = 0; k < count; ++k) {
            Shape *s = run.cand[size_t(k)];
            const bool isPath = s && s->Type() == Shape::Type_Path;
            run.isPath[size_t(k)] = isPath;
            if (!isPath)
                continue;
            paths.push_back(k);
            lines.push_back(run.ReadHead(k));
            lineCount += size_t(run.Of(k).prims);
        }
        // Paths of many lines keep only the lines a score reads, where that is all it reads.
        const quint32 allLines = CutOptimizer::OptimalEntryPoint | CutOptimizer::HideBacklash;
        run.sparse = !(o.flags & allLines) && lineCount > 16 * paths.size();
        if (run.sparse)
            run.reach.resize(size_t(count));
        // Every path's part of the lists, which are sized once; the lines are then read on a
        // few threads where there are many, each path's into its own part.
        size_t segCount = 0, dirCount = 0;
        for (int k : paths) {
            ScoreRun::Facts &p = run.Of(k);
            p.seg = quint32(segCount);
            p.dir = quint32(dirCount);
            segCount += run.KeptLines(p);
            if (!run.sparse)
                dirCount += size_t(p.prims);
        }
        run.segs.resize(segCount);
        run.dirs.assign(dirCount, 0xFF);
        const auto gatherLines = [&](size_t i) { run.GatherLines(paths[i], lines[i]); };
        if (lineCount < (size_t(1) << 18) || !RunInThreadedBlocks(paths.size(), 1024, gatherLines))
            for (size_t i = 0; i < paths.size(); ++i)
                gatherLines(i);
        if (!o.graph)
            return;
        quint64 hint = 0;
        for (int k = 0; k < count; ++k) {
            Shape *s = run.cand[size_t(k)];
            const bool isPath = run.isPath[size_t(k)];
            ShapeLinkGraph::Node *n = s ? o.graph->FindNode(s, hint) : nullptr;
            if (n) {
                hint = n->serial + 1;
                run.Of(k).serial = qint32(n->serial);
                run.Of(k).linked = o.graph->IsLinked(n->serial);
                topSerial = std::max(topSerial, qint64(n->serial));
            }
            if (isPath && !n)
                missing.push_back(n);
        }
    }

    // With a graph: the first candidate of each node, the candidates of one shape chained,
    // and the graph checked. False (o.error set) when it cannot be ordered.
    bool LinkNodes()
    {
        candOfSerial.assign(size_t(topSerial + 1), -1);
        for (int k = count; k-- > 0;) {
            if (run.Of(k).serial < 0)
                continue;
            int &c = candOfSerial[size_t(run.Of(k).serial)];
            if (c >= 0 && run.isPath[size_t(k)]) {
                // The same shape twice: one node.
                if (run.twin.empty())
                    run.twin.assign(size_t(count), -1);
                run.twin[size_t(k)] = c;
            }
            c = k;
        }
        QString why;
        if (!o.graph->Verify(missing, &why)) {
            AppendToDebugLog("Nothing removed - this is bad (broken dependency graph)\n");
            o.error = why;
            return false;
        }
        ReleaseEmptyMilestones(*o.graph);
        return true;
    }

    // Which candidates may be cut first: every one without a graph, else those the graph
    // has ready.
    void MarkAvailable()
    {
        // The entry search tests corners: it keeps them with the directions.
        const quint32 cornerFlags = CutOptimizer::OptimalEntryPoint | CutOptimizer::ChooseCorners;
        if ((o.flags & cornerFlags) == cornerFlags)
            run.corners.assign(run.dirs.size(), 0xFF);
        if (!o.graph) {
            std::fill(run.available.begin(), run.available.end(), 1);
            run.FindTwins();
        } else {
            for (int k = 0; k < count; ++k) {
                const qint64 serial = run.Of(k).serial;
                run.available[size_t(k)] = serial >= 0 && o.graph->IsReadyShape(quint64(serial));
            }
        }
    }

    // How the choices are made: with all scores 0 (no flag, or only inner to outer and
    // reverse) the first available path in list order; otherwise, with travel, the spatial
    // search; else every candidate is scored.
    void PrepareSearch()
    {
        const quint32 scoreless = CutOptimizer::InnerToOuter | CutOptimizer::AllowReverse;
        zeroScores = o.flags == 0 || (o.flags & ~scoreless) == 0;
        detach = (o.flags & CutOptimizer::InnerToOuter) && o.tree && o.tree->ShapesUnique();
        if (o.tree && (detach || !(o.flags & CutOptimizer::InnerToOuter)))
            run.KeepTreeNodes();
        // Where the nodes stay, their kinds go with the facts.
        for (int k = 0; k < count; ++k) {
            if (!o.tree)
                run.Of(k).node = 1;
            else if (!run.treeNodes.empty()) {
                const PathTreeNode *n = run.treeNodes[size_t(k)];
                run.Of(k).node = !n ? 1 : (n->IsClosed() ? 3 : 2);
                run.Of(k).ownNode = n && n->shape && n->shape == run.cand[size_t(k)];
                // A node gains children only from a child that leaves.
                run.Of(k).childless = !n || n->children.isEmpty();
            }
        }
        spatial = !o.exhaustive && !zeroScores && search.Build();
        if (spatial)
            search.SetAllAvailable(run.available);
        if (o.graph)
            unlinkedDone.assign(candOfSerial.size(), 0);
        if (spatial)
            search.SetParking(detach);
        if (spatial && detach)
            KeepOutlines();
        // The places are written into the shapes at the end, in list order, and so are the
        // entries and reversals: nothing reads a placed path's lines again. The same shape
        // twice takes each place at once, as the later one must win.
        deferGroups = run.twin.empty();
        // Available paths in list order, where the choice is the first of them.
        firstReady = o.flags == 0 || (zeroScores && !o.exhaustive);
        if (firstReady) {
            ready.Reset(size_t(count));
            for (int k = 0; k < count; ++k) {
                if (run.available[size_t(k)] && run.isPath[size_t(k)])
                    ready.Insert(k);
            }
        }
    }

    // Every candidate chosen and placed in turn; Done, Cancelled or BrokenGraph.
    int PlaceAll()
    {
        timer.start();
        sinceUpdate.start();
        remaining = count;
        placedCount = 0;
        while (remaining > 0) {
            if (ProgressCancelled())
                return CutOptimizer::Cancelled;
            const Choice c = Choose();
            if (c.k < 0) {
                AppendToDebugLog("Nothing removed - this is bad (broken dependency graph)\n");
                o.error = QCoreApplication::translate(
                    "CutBuilder", "The cut order of the job could not be completed: %n shape(s) "
                                  "wait for shapes that are never cut.",
                    nullptr, remaining);
                return CutOptimizer::BrokenGraph;
            }
            Place(c);
        }
        return CutOptimizer::Done;
    }

    // Progress shown every quarter second; whether the user cancelled.
    bool ProgressCancelled()
    {
        if (!o.dialog || sinceUpdate.elapsed() <= 250)
            return false;
        sinceUpdate.restart();
        o.dialog->SetValue(o.progressBase
                           + int(qint64(o.progressSpan) * (end - remaining)
                                 / std::max<qint64>(1, qint64(o.items.size()))));
        return o.dialog->WasCancelled();
    }

    // The available path of least score from the head, none when nothing is available.
    Choice Choose()
    {
        Choice c;
        // The spatial search visits out of list order: an equal score then wins when its
        // path comes first in the list, as it would in the list-order scan.
        auto consider = [&](int k, int at) {
            float sc;
            int entry;
            bool rev;
            if (!run.Score(k, at, c.score, sc, entry, rev))
                return;
            if (sc < c.score || (spatial && sc == c.score && c.k >= 0 && k < c.k)) {
                c.score = sc;
                c.k = k;
                c.at = at;
                c.entry = entry;
                c.reversed = rev;
            }
        };
        if (o.flags == 0) {
            if (!ready.Empty()) {
                float sc;
                c.k = ready.Next(0);
                c.at = run.slot[size_t(c.k)];
                run.Score(c.k, c.at, c.score, sc, c.entry, c.reversed);
            }
        } else if (zeroScores && !o.exhaustive) {
            for (int k = ready.Next(0); k >= 0 && c.k < 0; k = ready.Next(size_t(k) + 1))
                consider(k, run.slot[size_t(k)]);
        } else if (spatial) {
            search.Choose(consider, [&]() { return double(c.score); });
        } else {
            for (int k = 0; k < count; ++k) {
                if (!run.placed[size_t(k)] && run.available[size_t(k)] && run.isPath[size_t(k)])
                    consider(k, run.slot[size_t(k)]);
            }
        }
        return c;
    }

    // The path chosen takes the next place: it leaves the search and the tree, the head moves
    // to its end, and what waited for it becomes available.
    void Place(const Choice &c)
    {
        ScoreRun::Facts &facts = run.facts[size_t(c.at)];
        PathShape *path = facts.path;
        const bool changed = (c.entry > 0 || c.reversed) && !deferGroups;
        const bool linked = facts.linked;
        // The graph node is read last: fetched while the search and the tree let the path go.
        const bool release = o.graph && linked && facts.serial >= 0;
        if (release)
            o.graph->PrefetchNode(quint64(facts.serial));
        if (!outlines.empty()) {
            Prefetch(outlines[size_t(c.at)].node);
            Prefetch(outlines[size_t(c.at)].parent);
        }
        if (spatial)
            search.SetAvailable(c.k, c.at, false);
        if (release)
            o.graph->PrefetchLinks(quint64(facts.serial));
        if (!deferGroups && c.entry > 0)
            path->SetStartPrim(c.entry);
        if (!deferGroups && c.reversed)
            path->Reverse();
        if (o.flags & CutOptimizer::ReduceDirChanges)
            SetDirectionWeight(c, facts, changed);
        if ((o.flags & CutOptimizer::InnerToOuter) && o.tree)
            LeaveTree(c, path);
        MoveHead(c, facts, changed);
        if (deferGroups) {
            facts.rank = placedCount;
            facts.placing = 2 * (c.entry > 0 ? c.entry : 0) + (c.reversed ? 1 : 0);
        } else {
            path->orderGroup = first + placedCount;
        }
        ++placedCount;
        --remaining;
        run.placed[size_t(c.k)] = 1;
        run.available[size_t(c.k)] = 0;
        if (firstReady)
            ready.Erase(c.k);
        if (o.graph && !linked) {
            if (facts.serial >= 0)
                unlinkedDone[size_t(facts.serial)] = 1;
        } else if (o.graph) {
            ReleaseDependents(facts.serial);
        }
    }

    // The direction-change weight from the size of the chosen path's outline (where the
    // node is its own, its bounds are the path's).
    void SetDirectionWeight(const Choice &c, const ScoreRun::Facts &facts, bool changed)
    {
        if (facts.node > 1 && facts.ownNode) {
            const Rect2 &b = changed ? facts.path->Bounds() : facts.bounds;
            run.w = std::min(200.0f, 2.0f * std::max(b.width, b.height));
        } else if (facts.node != 1) {
            PathTreeNode *node = run.NodeOf(c.k);
            if (node && node->shape) {
                const Rect2 &b = node->shape->Bounds();
                run.w = std::min(200.0f, 2.0f * std::max(b.width, b.height));
            }
        }
    }

    // Inner to outer: the chosen path leaves the nesting, which may free its outline.
    void LeaveTree(const Choice &c, PathShape *path)
    {
        if (!detach) {
            o.tree->Remove(path);
            return;
        }
        PathTreeNode *n = outlines.empty() ? run.NodeOf(c.k) : outlines[size_t(c.at)].node;
        if (!n)
            return;
        if (spatial && n->parent && n->parent->shape) {
            // The outline found before the walk, unless a node left between them.
            const Outline &kept = outlines[size_t(c.at)];
            const int outline = kept.parent == n->parent ? kept.candidate
                                                         : run.IndexOf(n->parent->shape);
            if (outline >= 0)
                search.Unpark(outline);
        }
        o.tree->DetachNode(n);
    }

    // Each candidate's tree node, its outline's node and the outline's candidate, at its
    // slot: worked out on a few threads before the walk, so that a choice follows no chain
    // of pointers to let its path go.
    void KeepOutlines()
    {
        outlines.assign(size_t(count), {});
        run.IndexOf(nullptr); // the table is made here, read on the threads
        const auto keep = [&](size_t k) {
            PathTreeNode *n = run.treeNodes[k];
            Outline &out = outlines[size_t(run.slot[k])];
            out.node = n;
            if (n && n->parent && n->parent->shape) {
                out.parent = n->parent;
                out.candidate = run.IndexOf(n->parent->shape);
            }
        };
        if (size_t(count) < 4096 || !RunInThreadedBlocks(size_t(count), 1024, keep))
            for (size_t k = 0; k < size_t(count); ++k)
                keep(k);
    }

    // The head goes to the end of the chosen path's last line, facing along it.
    void MoveHead(const Choice &c, const ScoreRun::Facts &facts, bool changed)
    {
        if (changed) {
            // The path was turned in place: read it, and refresh the facts of its twins.
            const PathShape *path = facts.path;
            if (!path->prims.isEmpty()) {
                const int last = path->prims.size() - 1;
                o.position = path->EndPoint(last);
                o.exitDirection = NormalizedCopy(path->EndPoint(last) - path->StartPoint(last));
            }
            if (o.graph)
                run.Changed(c.k, candOfSerial[size_t(facts.serial)]);
            else
                run.Changed(c.k, run.IndexOf(path));
        } else if (facts.prims > 0) {
            // The last line once the path starts at its entry, and turned when reversed.
            const int n = facts.prims;
            const int e = c.entry > 0 && c.entry < n ? c.entry : 0;
            const ScoreRun::Seg at = run.Line(facts, e), before = run.Line(facts, (e + n - 1) % n);
            const Point2 a = c.reversed ? at.end : before.start;
            const Point2 b = c.reversed ? at.start : before.end;
            o.position = b;
            o.exitDirection = NormalizedCopy(b - a);
        }
    }

    // A linked node done: the nodes it freed (passes finished on the way) become available.
    void ReleaseDependents(qint32 serial)
    {
        std::vector<ShapeLinkGraph::Node *> fresh;
        o.graph->RemoveDone(o.graph->NodeAt(quint64(serial)), fresh);
        for (size_t i = 0; i < fresh.size(); ++i) {
            ShapeLinkGraph::Node *n = fresh[i];
            if (n->kind == ShapeLinkGraph::SettingNode) {
                o.graph->RemoveDone(n, fresh);
                continue;
            }
            const int k = n->serial < candOfSerial.size() ? candOfSerial[size_t(n->serial)] : -1;
            if (k >= 0 && !run.placed[size_t(k)] && !run.available[size_t(k)]) {
                run.available[size_t(k)] = 1;
                if (spatial)
                    search.SetAvailable(k, true);
                if (firstReady && run.isPath[size_t(k)])
                    ready.Insert(k);
            }
        }
    }

    // The places, entries and reversals kept in the facts, written into the paths in list
    // order.
    void WriteBack()
    {
        if (!deferGroups)
            return;
        for (int k = 0; k < count; ++k) {
            FetchAheadOfWrite(k);
            const ScoreRun::Facts &p = run.Of(k);
            if (p.rank < 0)
                continue;
            p.path->orderGroup = first + p.rank;
            if (p.placing >= 2)
                p.path->SetStartPrim(p.placing / 2);
            if (p.placing & 1)
                p.path->Reverse();
        }
    }

    // The paths WriteBack reaches next, fetched in steps, each reading only what the one
    // before fetched: their facts, the shapes, then for a path started elsewhere or turned
    // the blocks of its lists, then their items.
    void FetchAheadOfWrite(int k)
    {
        constexpr int Step = 4;
        if (k + 4 * Step < count)
            Prefetch(&run.Of(k + 4 * Step));
        if (k + 3 * Step < count) {
            const ScoreRun::Facts &p = run.Of(k + 3 * Step);
            if (p.rank >= 0) {
                Prefetch(&p.path->orderGroup);
                if (p.placing > 0) {
                    Prefetch(&p.path->prims);
                    Prefetch(&p.path->verts);
                }
            }
        }
        if (k + 2 * Step < count) {
            const ScoreRun::Facts &p = run.Of(k + 2 * Step);
            if (p.rank >= 0 && p.placing > 0) {
                Prefetch(p.path->prims.Storage());
                Prefetch(&p.path->prims.Data());
                if (p.placing & 1) {
                    Prefetch(p.path->verts.Storage());
                    Prefetch(&p.path->verts.Data());
                }
            }
        }
        if (k + Step < count) {
            const ScoreRun::Facts &p = run.Of(k + Step);
            if (p.rank >= 0 && p.placing > 0) {
                Prefetch(p.path->prims.constData());
                if (p.placing & 1)
                    Prefetch(p.path->verts.constData());
            }
        }
    }

    // Placed paths whose nodes were never linked leave the graph, in the order the nodes were
    // made: their removal frees no other node, and no choice read their state. Placed paths
    // left the tree's nesting at once and leave its node list now: one removal from the list
    // per path would make the ordering quadratic.
    void Finish()
    {
        if (o.graph) {
            std::vector<ShapeLinkGraph::Node *> none;
            for (size_t s = 0; s < unlinkedDone.size(); ++s) {
                if (unlinkedDone[s])
                    o.graph->RemoveDone(o.graph->NodeAt(s), none);
            }
        }
        if (detach)
            o.tree->PurgeDetached();
    }

    CutOptimizer &o;
    const int first, end;
    ScoreRun run;
    ScoreSearch search;
    int count = 0;
    std::vector<ShapeLinkGraph::Node *> missing;   // null per path without a node
    qint64 topSerial = -1;                          // the highest node serial found
    std::vector<int> candOfSerial;                  // the first candidate of a node, by serial
    std::vector<char> unlinkedDone;                 // by serial: placed, never linked
    struct Outline
    {
        PathTreeNode *node = nullptr;
        PathTreeNode *parent = nullptr;   // the node's parent before the walk
        int candidate = -1;               // the parent's candidate, -1: none
    };
    std::vector<Outline> outlines;                  // by slot, where detached and spatial
    bool zeroScores = false;
    bool detach = false;     // placed paths' nodes leave the tree one by one
    bool spatial = false;
    bool deferGroups = false;
    bool firstReady = false;
    OrderedBits ready;
    int remaining = 0;
    int placedCount = 0;
    QElapsedTimer timer, sinceUpdate;
};

} // namespace

int CutBuilder::OptimizeByScore(CutOptimizer &o, int first, int end)
{
    return ScoreOrder(o, first, end).Run();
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
    // The first stage takes the whole list as one group: every group is 0.
    bool oneGroup = true;
    for (qint32 stage : o.stages) {
        const int n = int(o.items.size());
        for (int first = 0; first < n;) {
            int end = oneGroup ? n : first + 1;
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
        oneGroup = false;
        StableSortByOrderGroup(o.items);
        if (o.dialog && o.dialog->WasCancelled())
            return o.result = CutOptimizer::Cancelled;
    }
    return o.result;
}
