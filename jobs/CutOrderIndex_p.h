#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <algorithm>
#include <functional>
#include <vector>

// The boxes (or points) a cut-order choice measures its candidates from, in a static
// bounding-volume tree. Each box carries lower bounds of its candidate's score beyond the
// distance from the head to the box: off is added to the weighted distance (the per-call
// slack ds is taken off as well), offPlain, where finite, to the plain distance (a
// candidate's entry-search bound). pen holds the least backlash count (0 to 2) of a score
// measured from the box, by the signs of the head's offset from it (x, y in -1, 0, 1: index
// 3 (x + 1) + y + 1); each counts 1500 on the weighted side. The bound of a box is the larger
// of the two sides, that of a node the least over its active boxes, which it counts. Inside,
// boxes and nodes keep pens: the least over the signs the offset from a head can have, then
// the same without the sign 0 where both others can occur. With SetOffLines on, the
// bounds hold only for scores measured from points off the head's horizontal and vertical
// lines (the caller reads the candidates with a point on them apart).
class CutOrderIndex
{
public:
    static constexpr double Inf = std::numeric_limits<double>::infinity();

    struct Box
    {
        double x0, y0, x1, y1;
        int candidate;
        double off;
        double offPlain;   // Inf: none
        std::array<unsigned char, 9> pen{};
        std::array<unsigned char, 18> pens{};   // set by Build
    };

    // Most boxes a leaf holds.
    static constexpr int LeafSize = 4;

    // byPlace: the candidates' places (Slots) follow the leaves; otherwise each candidate's
    // place is its number.
    void Build(std::vector<Box> boxes, int candidateCount, double wx, double wy,
               bool byPlace = true);
    void SetActive(int candidate, bool on);
    // The same for the candidate at a place of Slots(), without looking it up.
    void SetSlotActive(int slot, bool on);
    // SetActive(c, true) for every c with on[c], in one bottom-up refit; before the first scan.
    void ActivateAll(const std::vector<char> &on);
    // Whether a box of the candidate is bounded higher off the head's lines.
    bool InLineMatters(int candidate) const;
    bool IsActive(int candidate) const
    {
        return candidate >= 0 && size_t(candidate) < slotOf.size()
               && active[size_t(slotOf[size_t(candidate)])];
    }
    // Bounds for points off the head's lines only (see above); kept until set again.
    void SetOffLines(bool on) { offLines = on; }
    // Each candidate's place among the candidates in leaf order (by its first box; those
    // without boxes follow in candidate order), unless built otherwise: what a caller keeps
    // per candidate in this order is read where the walks read, near the head.
    const std::vector<int> &Slots() const { return slotOf; }

    // Lower bound of every score measured from a box of the node (or of box b) at p.
    double NodeBound(int node, double px, double py, double ds) const;
    double BoxBound(const Box &b, double px, double py, double ds) const;
    // The least bound over the boxes of one candidate (Inf without boxes).
    double CandidateBound(int candidate, double px, double py, double ds) const;

    // Best-first walk: visit(candidate, slot) for every active box whose bound is at or below
    // the best score so far, which visit returns; stops once no box left can reach it.
    // near: the place of a candidate with a box by the head, or -1. The walk then starts at
    // that box's leaf and climbs to the root, entering each other child on the way where its
    // bound is within the best, rather than going down from the root.
    template <typename Visit>
    void Nearest(double px, double py, double ds, double best, int near, Visit visit) const;

    // The active candidates with a box whose bound is at or below a best score that only
    // falls, in list order. Each inner node holds the active box of least candidate below it
    // that no node above holds (the other boxes wait in their leaves), so that a walk by the
    // least held candidate meets each candidate at the highest node that can still qualify
    // instead of going down to its leaf.
    struct Scan
    {
        struct Item
        {
            int key;        // the least candidate under a node, or a box's candidate
            int ref;        // node id, or -1 - box id
            double bound;
        };
        std::vector<Item> heap;
        double px = 0.0, py = 0.0, ds = 0.0;
        int last = -1;
        double prunedAt = Inf;
    };
    void StartScan(Scan &s, double px, double py, double ds);
    // The next candidate, or -1 once none is left.
    int Next(Scan &s, double best) const;

private:
    // What the walks read of a node, in one cache line; the box holds its boxes' coordinates
    // rounded outwards (they are floats, so exactly).
    struct alignas(64) Node
    {
        float x0, y0, x1, y1;
        double offA = Inf;       // least off over the boxes without offPlain
        double offBL = Inf;      // least off over the boxes with offPlain
        double offPlain = Inf;   // least offPlain
        std::array<unsigned char, 18> pens{};
        unsigned char count = 0;   // leaf: its boxes, order[link, link + count); 0: inner
        bool on = false;           // an active box below
        int link = -1;             // leaf: its first box's place; inner: the right child (the
                                   // left one is the next node)
        bool IsLeaf() const { return count > 0; }
    };
    static_assert(sizeof(Node) == 64, "a node fills one cache line");
    // The rest of a node: its parent, the parent's other child and its first box's place in
    // order.
    struct Span
    {
        int parent = -1;
        int other = -1;
        int first = 0;
    };
    // A box as the leaves read it, in one cache line.
    struct alignas(64) LeafBox
    {
        float x0, y0, x1, y1;
        double off, offPlain;
        std::array<unsigned char, 18> pens;
        bool on;   // its candidate is active
        int candidate;
        int slot;  // the candidate's place in Slots()
    };
    static_assert(sizeof(LeafBox) == 64, "a leaf's box fills one cache line");

    // The leaf of the box of the candidate at place near closest to p, or -1.
    int LeafNear(int near, double px, double py) const;
    // The boxes [first, first + count) of building in the order the splits below a node
    // leave them (the splits by kind, then halves along the wider spread of the centres);
    // BuildNode then makes the nodes of those splits.
    void Partition(int first, int count, int depth);
    // Partition of a range of one kind, of at most SortedItems boxes.
    void PartitionSorted(int first, int count);
    static constexpr int SortedItems = 1 << 14;
    // The change of kind nearest the middle of a range holding more than one kind.
    int KindSplit(int first, int count) const;
    int BuildNode(int first, int count, int parent);
    // The nodes BuildNode makes for the boxes of kind.
    size_t NodeCount() const;
    // Each node's box and offsets over all its boxes, once the leaves hold them.
    void BoundAll();
    void Refit(int node);
    // What a node holds: a box with its candidate and its place in order, so that the scan
    // keys and bounds it without reading the box elsewhere.
    struct Held
    {
        int box = -1;   // -1: none
        int candidate = -1;
        int place = -1;
    };
    Held HeldBox(int box) const;
    // Box a goes before box b in list order (by candidate, then box id).
    static bool Before(const Held &a, const Held &b)
    {
        return a.candidate != b.candidate ? a.candidate < b.candidate : a.box < b.box;
    }
    // Finds a leaf's least waiting box again.
    void UpdateLeaf(int leaf);
    // A box enters or leaves the boxes the nodes hold.
    void Hold(int box);
    void Release(int box);
    static double Finite(double v) { return std::isfinite(v) ? std::fabs(v) : 0.0; }
    // Plain: a box may have offPlain; Pens: a box may have a backlash count. Without either
    // the bound leaves out its side: the plain distance is then only in the margin, taken as
    // at most wdToPd times the weighted one.
    template <bool Plain = true, bool Pens = true>
    double Bound(double x0, double y0, double x1, double y1, double offA, double offBL,
                 double offPlain, double offSum, const std::array<unsigned char, 18> &pens,
                 double px, double py, double ds) const;
    template <bool Plain = true, bool Pens = true>
    double NodeBoundAs(int node, double px, double py, double ds) const;
    template <bool Plain = true, bool Pens = true>
    double LeafBound(const LeafBox &b, double px, double py, double ds) const;
    // A box's or a leaf box's bound: the same fields in either.
    template <bool Plain = true, bool Pens = true, typename B>
    double OneBoxBound(const B &b, double px, double py, double ds) const;
    template <bool Plain, bool Pens, typename Visit>
    void NearestAs(double px, double py, double ds, double best, int near, Visit visit) const;

    std::vector<Box> boxes_;
    std::vector<int> order;          // box ids in leaf order
    std::vector<int> kind;           // per place in key order, numbered in that order; build only
    // What the splits read of a box: twice its centre, its kind and id.
    struct BuildItem
    {
        double kx, ky;
        int kind, id;
    };
    std::vector<BuildItem> building;  // the boxes in order while the nodes are built
    std::vector<int> leafOf;         // box id -> leaf node
    std::vector<int> slotOf;         // candidate -> its place in leaf order
    std::vector<int> candidateAt;    // the candidates by place
    std::vector<int> firstBoxOf;     // place -> its boxes [firstBoxOf[s], firstBoxOf[s + 1])
    struct BoxPlace
    {
        int box = 0;     // its id
        int place = 0;   // in order
        int leaf = 0;
    };
    std::vector<BoxPlace> boxesOf;   // by candidate place, each candidate's by id
    // The range of a candidate's boxes in boxesOf.
    int FirstBox(int candidate) const { return firstBoxOf[size_t(slotOf[size_t(candidate)])]; }
    int EndBox(int candidate) const { return firstBoxOf[size_t(slotOf[size_t(candidate)]) + 1]; }
    std::vector<char> active;        // per candidate place
    std::vector<char> inLine;        // per candidate: InLineMatters
    std::vector<Node> nodes;
    std::vector<Span> spans;         // per node
    std::vector<int> posOf;          // box id -> its place in order
    std::vector<Held> held;          // per inner node: the box it holds; per leaf: its least
                                     // waiting box
    std::vector<int> holderAt;       // per place in order: the node holding its box, -1: none
    std::vector<LeafBox> leafBoxes;  // the boxes in leaf order, read in one sweep per leaf
    bool holding = false;            // held and holder are kept (from the first scan on)
    double wx = 1.0, wy = 1.0;
    bool unitWeights = true;   // the weighted distance is the plain one
    bool offLines = false;
    bool pensUsed = false;     // a box has a backlash count; otherwise every table stays 0
    bool plainUsed = false;    // a box has offPlain
    double wdToPd = 1.0;       // the plain distance over the weighted one, at most
    using Entry = std::pair<double, int>;
    mutable std::vector<Entry> heapStore;   // of Nearest, kept between calls
};

// Each bound of a walk is this one: inlined where it is taken.
template <bool Plain, bool Pens>
__attribute__((always_inline)) inline double
CutOrderIndex::Bound(double x0, double y0, double x1, double y1, double offA, double offBL,
                     double offPlain, double offSum, const std::array<unsigned char, 18> &pens,
                     double px, double py, double ds) const
{
    const double dx = std::max({0.0, x0 - px, px - x1});
    const double dy = std::max({0.0, y0 - py, py - y1});
    double backlash = 0.0;
    if constexpr (Pens) {
        // The signs the offset from the head to a point of the box can have.
        const int ix = px < x0 ? 2 : (px > x1 ? 0 : 1);
        const int iy = py < y0 ? 2 : (py > y1 ? 0 : 1);
        backlash = 1500.0 * pens[size_t((offLines ? 9 : 0) + 3 * ix + iy)];
    }
    if constexpr (!Plain) {
        // offBL and offPlain are Inf: the plain side is Inf, and the least is the weighted.
        const double wd = unitWeights ? std::sqrt(dx * dx + dy * dy)
                                      : std::sqrt(dx * wx * dx * wx + dy * wy * dy * wy);
        const double margin =
            1e-3 + 1e-5 * (std::fabs(px) + std::fabs(py) + wd + wd * wdToPd + offSum + ds);
        return wd + offA - ds + backlash - margin;
    }
    const double pd = std::sqrt(dx * dx + dy * dy);
    const double wd = unitWeights ? pd : std::sqrt(dx * wx * dx * wx + dy * wy * dy * wy);
    const double a = wd + offA - ds + backlash;
    const double b = std::max(pd + offPlain, wd + offBL - ds + backlash);
    const double lb = std::min(a, b);
    // Room for the rounding of the float scores this bounds.
    const double margin =
        1e-3 + 1e-5 * (std::fabs(px) + std::fabs(py) + wd + pd + offSum + ds);
    return lb - margin;
}

template <bool Plain, bool Pens>
__attribute__((always_inline)) inline double
CutOrderIndex::NodeBoundAs(int node, double px, double py, double ds) const
{
    const Node &n = nodes[size_t(node)];
    if constexpr (!Plain)
        return Bound<false, Pens>(n.x0, n.y0, n.x1, n.y1, n.offA, Inf, Inf, Finite(n.offA),
                                  n.pens, px, py, ds);
    const double offSum = Finite(n.offA) + Finite(n.offBL) + Finite(n.offPlain);
    return Bound<true, Pens>(n.x0, n.y0, n.x1, n.y1, n.offA, n.offBL, n.offPlain, offSum,
                             n.pens, px, py, ds);
}

__attribute__((always_inline)) inline double
CutOrderIndex::NodeBound(int node, double px, double py, double ds) const
{
    return NodeBoundAs(node, px, py, ds);
}

template <bool Plain, bool Pens, typename B>
__attribute__((always_inline)) inline double
CutOrderIndex::OneBoxBound(const B &b, double px, double py, double ds) const
{
    if constexpr (!Plain)
        return Bound<false, Pens>(b.x0, b.y0, b.x1, b.y1, b.off, Inf, Inf, Finite(b.off),
                                  b.pens, px, py, ds);
    const double offSum = Finite(b.off) + Finite(b.offPlain);
    return b.offPlain == Inf
               ? Bound<true, Pens>(b.x0, b.y0, b.x1, b.y1, b.off, Inf, Inf, offSum, b.pens,
                                   px, py, ds)
               : Bound<true, Pens>(b.x0, b.y0, b.x1, b.y1, Inf, b.off, b.offPlain, offSum,
                                   b.pens, px, py, ds);
}

template <bool Plain, bool Pens>
__attribute__((always_inline)) inline double
CutOrderIndex::LeafBound(const LeafBox &b, double px, double py, double ds) const
{
    return OneBoxBound<Plain, Pens>(b, px, py, ds);
}

template <typename Visit>
void CutOrderIndex::Nearest(double px, double py, double ds, double best, int near,
                            Visit visit) const
{
    // The bounds without the sides no box has.
    if (plainUsed && pensUsed)
        NearestAs<true, true>(px, py, ds, best, near, visit);
    else if (plainUsed)
        NearestAs<true, false>(px, py, ds, best, near, visit);
    else if (pensUsed)
        NearestAs<false, true>(px, py, ds, best, near, visit);
    else
        NearestAs<false, false>(px, py, ds, best, near, visit);
}

template <bool Plain, bool Pens, typename Visit>
void CutOrderIndex::NearestAs(double px, double py, double ds, double best, int near,
                              Visit visit) const
{
    if (nodes.empty() || !nodes[0].on)
        return;
    // The bounds first; the candidates within reach are then read least bound first, which
    // lowers the best soonest.
    auto readLeaf = [&](const Node &n) {
        const LeafBox *leaf = &leafBoxes[size_t(n.link)];
        double lbs[LeafSize];
        int at[LeafSize];
        int m = 0;
        for (int i = 0; i < n.count; ++i) {
            if (!leaf[i].on)
                continue;
            const double lb = LeafBound<Plain, Pens>(leaf[i], px, py, ds);
            if (lb > best)
                continue;
            int j = m++;
            for (; j > 0 && lbs[j - 1] > lb; --j) {
                lbs[j] = lbs[j - 1];
                at[j] = at[j - 1];
            }
            lbs[j] = lb;
            at[j] = i;
        }
        for (int j = 0; j < m && lbs[j] <= best; ++j)
            best = visit(leaf[at[j]].candidate, leaf[at[j]].slot);
    };
    std::vector<Entry> &heap = heapStore;
    const auto later = std::greater<Entry>();
    // Best-first below node, whose bound is lb.
    auto descend = [&](int node, double lb) {
        heap.clear();
        heap.emplace_back(lb, node);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            const Entry top = heap.back();
            heap.pop_back();
            if (top.first > best)
                return;
            const Node &n = nodes[size_t(top.second)];
            if (n.IsLeaf()) {
                readLeaf(n);
                continue;
            }
            for (int c : {top.second + 1, n.link}) {
                const Node &w = nodes[size_t(c)];
                if (!w.on)
                    continue;
                const double cb = NodeBoundAs<Plain, Pens>(c, px, py, ds);
                if (cb <= best) {
                    heap.emplace_back(cb, c);
                    std::push_heap(heap.begin(), heap.end(), later);
                }
            }
        }
    };
    const int start = near >= 0 ? LeafNear(near, px, py) : -1;
    if (start < 0) {
        descend(0, NodeBoundAs<Plain, Pens>(0, px, py, ds));
        return;
    }
    // A node's bound is at most its children's: the other child at each step up bounds all
    // of the tree not yet read.
    if (nodes[size_t(start)].on)
        readLeaf(nodes[size_t(start)]);
    for (int n = start; n != 0; n = spans[size_t(n)].parent) {
        const int other = spans[size_t(n)].other;
        if (nodes[size_t(other)].on) {
            const double lb = NodeBoundAs<Plain, Pens>(other, px, py, ds);
            if (lb <= best)
                descend(other, lb);
        }
    }
}
