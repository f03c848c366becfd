#include "jobs/CutOrderIndex_p.h"

#include "core/base/Prefetch.h"
#include "core/base/RadixSort.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <unordered_map>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double KindBand = 100.0;

// The float at or below v, and at or above.
float Down(double v)
{
    const float f = float(v);
    return double(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float Up(double v)
{
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// By the signs a head's offset can have along each axis (0: only -1, 1: any, 2: only 1), the
// least count over them: the first nine; the next nine the same with any leaving out the sign 0.
std::array<unsigned char, 18> RangeTables(const std::array<unsigned char, 9> &pen)
{
    // Along x first: m[r][sy] for the ranges -1, any, any but 0, 1.
    unsigned char m[4][3];
    for (int sy = 0; sy < 3; ++sy) {
        const unsigned char a = pen[size_t(sy)], z = pen[size_t(3 + sy)], b = pen[size_t(6 + sy)];
        m[0][sy] = a;
        m[1][sy] = std::min({a, z, b});
        m[2][sy] = std::min(a, b);
        m[3][sy] = b;
    }
    std::array<unsigned char, 18> t{};
    const int rows[2][3] = {{0, 1, 3}, {0, 2, 3}};
    for (int off = 0; off < 2; ++off) {
        for (int ix = 0; ix < 3; ++ix) {
            const unsigned char *r = m[rows[off][ix]];
            unsigned char *to = &t[size_t(9 * off + 3 * ix)];
            to[0] = r[0];
            to[1] = off ? std::min(r[0], r[2]) : std::min({r[0], r[1], r[2]});
            to[2] = r[2];
        }
    }
    return t;
}

void TakeLeast(std::array<unsigned char, 18> &to, const std::array<unsigned char, 18> &from)
{
    // Eight counts (below 128) at a time: a byte's top bit of (a | H) - b is set where a >= b.
    constexpr std::uint64_t H = 0x8080808080808080ull;
    for (size_t i = 0; i < 16; i += 8) {
        std::uint64_t a, b;
        std::memcpy(&a, &to[i], 8);
        std::memcpy(&b, &from[i], 8);
        const std::uint64_t m = ((((a | H) - b) & H) >> 7) * 0xFF;
        a = (b & m) | (a & ~m);
        std::memcpy(&to[i], &a, 8);
    }
    to[16] = std::min(to[16], from[16]);
    to[17] = std::min(to[17], from[17]);
}

// a == b, in three loads each rather than a call.
bool SamePens(const std::array<unsigned char, 18> &a, const std::array<unsigned char, 18> &b)
{
    std::uint64_t a0, a1, b0, b1;
    std::uint16_t a2, b2;
    std::memcpy(&a0, &a[0], 8);
    std::memcpy(&a1, &a[8], 8);
    std::memcpy(&a2, &a[16], 2);
    std::memcpy(&b0, &b[0], 8);
    std::memcpy(&b1, &b[8], 8);
    std::memcpy(&b2, &b[16], 2);
    return a0 == b0 && a1 == b1 && a2 == b2;
}

// A node's box and offsets taken over its boxes or children one by one.
struct Cover
{
    float x0 = std::numeric_limits<float>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    double offA = CutOrderIndex::Inf, offBL = CutOrderIndex::Inf, offPlain = CutOrderIndex::Inf;
    // A leaf box: its offset is of one kind or the other.
    template <typename B> void TakeBox(const B &b)
    {
        TakeExtent(b);
        if (b.offPlain == CutOrderIndex::Inf) {
            offA = std::min(offA, b.off);
        } else {
            offBL = std::min(offBL, b.off);
            offPlain = std::min(offPlain, b.offPlain);
        }
    }
    template <typename N> void TakeNode(const N &k)
    {
        TakeExtent(k);
        offA = std::min(offA, k.offA);
        offBL = std::min(offBL, k.offBL);
        offPlain = std::min(offPlain, k.offPlain);
    }
    template <typename N> void Into(N &n) const
    {
        n.x0 = x0;
        n.y0 = y0;
        n.x1 = x1;
        n.y1 = y1;
        n.offA = offA;
        n.offBL = offBL;
        n.offPlain = offPlain;
    }

private:
    template <typename B> void TakeExtent(const B &b)
    {
        x0 = std::min(x0, b.x0);
        y0 = std::min(y0, b.y0);
        x1 = std::max(x1, b.x1);
        y1 = std::max(y1, b.y1);
    }
};

// The least and greatest centre coordinates of n items. Where two are equal either may be
// taken, which only matters for the sign of a zero, and the spreads compare the same.
template <typename Item>
void Spread(const Item *items, int n, double &x0, double &y0, double &x1, double &y1)
{
#if defined(__SSE2__)
    static_assert(offsetof(Item, ky) == offsetof(Item, kx) + sizeof(double),
                  "the centre's coordinates are loaded as a pair");
    // Two of each, so that the items alternate between two dependency chains.
    __m128d lo = _mm_set1_pd(CutOrderIndex::Inf), hi = _mm_set1_pd(-CutOrderIndex::Inf);
    __m128d lo2 = lo, hi2 = hi;
    int i = 0;
    for (; i + 1 < n; i += 2) {
        const __m128d a = _mm_loadu_pd(&items[i].kx), b = _mm_loadu_pd(&items[i + 1].kx);
        lo = _mm_min_pd(lo, a);
        hi = _mm_max_pd(hi, a);
        lo2 = _mm_min_pd(lo2, b);
        hi2 = _mm_max_pd(hi2, b);
    }
    if (i < n) {
        const __m128d a = _mm_loadu_pd(&items[i].kx);
        lo = _mm_min_pd(lo, a);
        hi = _mm_max_pd(hi, a);
    }
    lo = _mm_min_pd(lo, lo2);
    hi = _mm_max_pd(hi, hi2);
    double l[2], h[2];
    _mm_storeu_pd(l, lo);
    _mm_storeu_pd(h, hi);
    x0 = l[0];
    y0 = l[1];
    x1 = h[0];
    y1 = h[1];
#else
    x0 = y0 = CutOrderIndex::Inf;
    x1 = y1 = -CutOrderIndex::Inf;
    for (int i = 0; i < n; ++i) {
        x0 = std::min(x0, items[i].kx);
        y0 = std::min(y0, items[i].ky);
        x1 = std::max(x1, items[i].kx);
        y1 = std::max(y1, items[i].ky);
    }
#endif
}

} // namespace

bool CutOrderIndex::InLineMatters(int candidate) const
{
    return candidate >= 0 && size_t(candidate) < inLine.size() && inLine[size_t(candidate)];
}

void CutOrderIndex::Build(std::vector<Box> boxes, int candidateCount, double wx, double wy,
                          bool byPlace)
{
    this->wx = std::fabs(wx);
    this->wy = std::fabs(wy);
    unitWeights = this->wx == 1.0 && this->wy == 1.0;
    boxes_ = std::move(boxes);
    inLine.assign(size_t(candidateCount), 0);
    pensUsed = false;
    // Without a least weight the weighted distance bounds no plain one: the bounds keep both.
    const double least = std::min(this->wx, this->wy);
    plainUsed = !unitWeights && !(least > 0.0);
    wdToPd = unitWeights || plainUsed ? 1.0 : 1.0 / least;
    for (Box &b : boxes_) {
        plainUsed = plainUsed || b.offPlain != Inf;
        // Without backlash counts every table is 0, as the boxes came.
        if (std::all_of(b.pen.begin(), b.pen.end(), [](unsigned char c) { return c == 0; })) {
            b.pens.fill(0);
            continue;
        }
        pensUsed = true;
        b.pens = RangeTables(b.pen);
        if (!std::equal(b.pens.begin(), b.pens.begin() + 9, b.pens.begin() + 9))
            inLine[size_t(b.candidate)] = 1;
    }
    nodes.clear();
    spans.clear();
    order.resize(boxes_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    leafOf.assign(boxes_.size(), -1);
    active.assign(size_t(candidateCount), 0);
    // Boxes of one kind (the same backlash counts, the same sort of bound and offsets in one
    // band) share the nodes below the first splits, so that a node's bound is close to that of
    // each of its boxes.
    {
        struct Key
        {
            unsigned long long code;   // the backlash counts, two bits each, and whether
                                       // offPlain is set
            double off, offPlain;
            int box;
            bool operator<(const Key &k) const
            {
                if (code != k.code)
                    return code < k.code;
                if (off != k.off)
                    return off < k.off;
                return offPlain != k.offPlain ? offPlain < k.offPlain : box < k.box;
            }
            bool SameKind(const Key &k) const
            {
                return code == k.code && off == k.off && offPlain == k.offPlain;
            }
        };
        std::vector<Key> keys(boxes_.size());
        for (size_t i = 0; i < boxes_.size(); ++i) {
            const Box &b = boxes_[i];
            Key &k = keys[i];
            k.code = b.offPlain == Inf ? 0u : 1u;
            if (pensUsed) {
                for (size_t j = 0; j < 18; ++j)
                    k.code = k.code << 2 | std::min<unsigned>(b.pens[j], 3u);
            } else {
                k.code <<= 36;
            }
            k.off = std::isfinite(b.off) ? std::floor(b.off / KindBand) : 0.0;
            k.offPlain = std::isfinite(b.offPlain) ? std::floor(b.offPlain / KindBand) : 0.0;
            k.box = int(i);
        }
        // Often one kind, which leaves the boxes in id order.
        if (!std::is_sorted(keys.begin(), keys.end()))
            std::sort(keys.begin(), keys.end());
        // Kinds in key order, where the build reads them.
        kind.assign(boxes_.size(), 0);
        for (size_t i = 0; i < keys.size(); ++i) {
            order[i] = keys[i].box;
            kind[i] = i == 0 ? 0 : kind[i - 1] + (keys[i].SameKind(keys[i - 1]) ? 0 : 1);
        }
    }
    if (!boxes_.empty()) {
        // The build reads what it needs of each box in its current order, not through ids.
        building.resize(boxes_.size());
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + 16 < order.size())
                Prefetch(&boxes_[size_t(order[i + 16])]);
            const Box &b = boxes_[size_t(order[i])];
            building[i] = {b.x0 + b.x1, b.y0 + b.y1, kind[i], order[i]};
        }
        const size_t made = NodeCount();
        nodes.reserve(made);
        spans.reserve(made);
        Partition(0, int(boxes_.size()), 0);
        BuildNode(0, int(boxes_.size()), -1);
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = building[i].id;
        std::vector<BuildItem>().swap(building);
    }
    // The boxes in leaf order, gathered a few ahead of their use.
    constexpr size_t Ahead = 16;
    posOf.assign(boxes_.size(), 0);
    leafBoxes.clear();
    leafBoxes.reserve(boxes_.size());
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + Ahead < order.size()) {
            const Box *b = &boxes_[size_t(order[i + Ahead])];
            Prefetch(b);
            Prefetch(reinterpret_cast<const char *>(b) + 64);
            Prefetch(&posOf[size_t(order[i + Ahead])]);
        }
        posOf[size_t(order[i])] = int(i);
        const Box &b = boxes_[size_t(order[i])];
        leafBoxes.push_back({Down(b.x0), Down(b.y0), Up(b.x1), Up(b.y1), b.off, b.offPlain,
                             b.pens, false, b.candidate, -1});
    }
    // The candidates by their first box in leaf order, then those without boxes.
    slotOf.assign(size_t(candidateCount), -1);
    candidateAt.clear();
    candidateAt.reserve(size_t(candidateCount));
    if (byPlace) {
        for (const LeafBox &b : leafBoxes) {
            int &s = slotOf[size_t(b.candidate)];
            if (s < 0) {
                s = int(candidateAt.size());
                candidateAt.push_back(b.candidate);
            }
        }
    }
    for (size_t c = 0; c < slotOf.size(); ++c) {
        if (slotOf[c] < 0) {
            slotOf[c] = int(candidateAt.size());
            candidateAt.push_back(int(c));
        }
    }
    for (LeafBox &b : leafBoxes)
        b.slot = slotOf[size_t(b.candidate)];
    BoundAll();
    firstBoxOf.assign(size_t(candidateCount) + 1, 0);
    for (const Box &b : boxes_)
        ++firstBoxOf[size_t(slotOf[size_t(b.candidate)]) + 1];
    for (size_t c = 0; c < size_t(candidateCount); ++c)
        firstBoxOf[c + 1] += firstBoxOf[c];
    boxesOf.assign(boxes_.size(), {});
    std::vector<int> fill(firstBoxOf.begin(), firstBoxOf.end() - 1);
    for (size_t i = 0; i < boxes_.size(); ++i) {
        BoxPlace &b = boxesOf[size_t(fill[size_t(slotOf[size_t(boxes_[i].candidate)])]++)];
        b.box = int(i);
        b.place = posOf[i];
        b.leaf = leafOf[i];
    }
    held.assign(nodes.size(), Held{});
    holderAt.assign(boxes_.size(), -1);
    holding = false;
}

int CutOrderIndex::LeafNear(int near, double px, double py) const
{
    if (near < 0 || size_t(near) + 1 >= firstBoxOf.size())
        return -1;
    int leaf = -1;
    double least = Inf;
    for (int i = firstBoxOf[size_t(near)], end = firstBoxOf[size_t(near) + 1]; i < end; ++i) {
        const BoxPlace &bp = boxesOf[size_t(i)];
        const LeafBox &b = leafBoxes[size_t(bp.place)];
        const double dx = std::max({0.0, b.x0 - px, px - b.x1});
        const double dy = std::max({0.0, b.y0 - py, py - b.y1});
        const double d = dx * dx + dy * dy;
        if (leaf < 0 || d < least) {
            least = d;
            leaf = bp.leaf;
        }
    }
    return leaf;
}

int CutOrderIndex::KindSplit(int first, int count) const
{
    int at = -1;
    for (int i = first + 1; i < first + count; ++i) {
        if (building[size_t(i)].kind != building[size_t(i - 1)].kind
            && (at < 0 || std::abs(i - first - count / 2) < std::abs(at - first - count / 2)))
            at = i;
    }
    return at;
}

void CutOrderIndex::Partition(int first, int count, int depth)
{
    int at;
    if (building[size_t(first)].kind != building[size_t(first + count - 1)].kind) {
        at = KindSplit(first, count);
    } else if (count > LeafSize && count <= SortedItems) {
        PartitionSorted(first, count);
        return;
    } else if (count > LeafSize) {
        // Along the wider spread of the centres.
        double cx0, cy0, cx1, cy1;
        Spread(&building[size_t(first)], count, cx0, cy0, cx1, cy1);
        const int half = count / 2;
        const auto from = building.begin() + first;
        // One comparison per axis, so that the selection does not test the axis each time.
        if (cx1 - cx0 >= cy1 - cy0)
            std::nth_element(from, from + half, from + count,
                             [](const BuildItem &a, const BuildItem &b) { return a.kx < b.kx; });
        else
            std::nth_element(from, from + half, from + count,
                             [](const BuildItem &a, const BuildItem &b) { return a.ky < b.ky; });
        at = first + half;
    } else {
        return;
    }
    // Each half is ordered by itself alone: the large ones near the top on a thread each.
    constexpr int ThreadDepth = 3;
    constexpr int ThreadItems = 1 << 14;
    if (depth < ThreadDepth && count >= ThreadItems) {
        try {
            std::thread left([this, first, at, depth] { Partition(first, at - first, depth + 1); });
            Partition(at, first + count - at, depth + 1);
            left.join();
            return;
        } catch (const std::system_error &) {
            // No thread to be had: both halves here, the left one first.
        }
    }
    Partition(first, at - first, depth + 1);
    Partition(at, first + count - at, depth + 1);
}

namespace {

// A double's key in the order of the values (both zeros apart, which no split minds).
quint64 OrderedKey(double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits >> 63 ? ~bits : bits | (quint64(1) << 63);
}

} // namespace

// The same splits as the selections of Partition, the median along the wider spread of the
// centres, from the items sorted along each axis once: a split takes the first half of the
// list along its axis and divides the other list by it, keeping both in order, without a
// comparison whose outcome the processor has to guess.
void CutOrderIndex::PartitionSorted(int first, int count)
{
    const BuildItem *items = &building[size_t(first)];
    std::vector<BuildItem> from(items, items + count);
    const size_t n = static_cast<size_t>(count);
    std::vector<KeyedIndex> keyed(n);
    std::vector<int> byX(n), byY(n), spare(n);
    for (int axis = 0; axis < 2; ++axis) {
        for (int i = 0; i < count; ++i)
            keyed[size_t(i)] = {OrderedKey(axis ? from[size_t(i)].ky : from[size_t(i)].kx), i};
        RadixSortByKey(keyed);
        std::vector<int> &to = axis ? byY : byX;
        for (int i = 0; i < count; ++i)
            to[size_t(i)] = keyed[size_t(i)].index;
    }
    std::vector<unsigned char> right(n);
    // Ranges of both lists still to split, last in first out.
    struct Range
    {
        int lo, n;
    };
    std::vector<Range> todo{{0, count}};
    BuildItem *out = &building[size_t(first)];
    while (!todo.empty()) {
        const Range r = todo.back();
        todo.pop_back();
        if (r.n <= LeafSize) {
            for (int i = r.lo; i < r.lo + r.n; ++i)
                out[i] = from[size_t(byX[size_t(i)])];
            continue;
        }
        const int end = r.lo + r.n - 1;
        const bool alongX = from[size_t(byX[size_t(end)])].kx - from[size_t(byX[size_t(r.lo)])].kx
                            >= from[size_t(byY[size_t(end)])].ky - from[size_t(byY[size_t(r.lo)])].ky;
        std::vector<int> &along = alongX ? byX : byY;
        std::vector<int> &across = alongX ? byY : byX;
        const int half = r.n / 2;
        for (int i = r.lo; i < r.lo + r.n; ++i)
            right[size_t(along[size_t(i)])] = i >= r.lo + half;
        int l = r.lo, h = r.lo + half;
        for (int i = r.lo; i < r.lo + r.n; ++i) {
            const int id = across[size_t(i)];
            const int side = right[size_t(id)];
            spare[size_t(side ? h : l)] = id;
            h += side;
            l += 1 - side;
        }
        std::copy(spare.begin() + r.lo, spare.begin() + r.lo + r.n, across.begin() + r.lo);
        todo.push_back({r.lo + half, r.n - half});
        todo.push_back({r.lo, half});
    }
}

// BuildNode splits a range of kinds at a change of kind until one kind is left, and a range
// of one kind in halves down to leaves: R runs of kinds take R - 1 nodes above their own.
size_t CutOrderIndex::NodeCount() const
{
    std::unordered_map<int, size_t> known;
    std::function<size_t(int)> halving = [&](int count) -> size_t {
        if (count <= LeafSize)
            return 1;
        const auto it = known.find(count);
        if (it != known.end())
            return it->second;
        const size_t n = 1 + halving(count / 2) + halving(count - count / 2);
        known.emplace(count, n);
        return n;
    };
    size_t total = 0;
    for (size_t i = 0; i < kind.size();) {
        size_t end = i + 1;
        while (end < kind.size() && kind[end] == kind[i])
            ++end;
        total += (total ? 1 : 0) + halving(int(end - i));
        i = end;
    }
    return total;
}

int CutOrderIndex::BuildNode(int first, int count, int parent)
{
    const int id = int(nodes.size());
    nodes.emplace_back();
    Span span;
    span.parent = parent;
    span.first = first;
    spans.push_back(span);
    Node n;
    const int k0 = building[size_t(first)].kind;
    const int k1 = building[size_t(first + count - 1)].kind;
    if (k0 != k1 || count > LeafSize) {
        // Sorted by kind: split at the change of kind nearest the middle; else at the middle
        // of the order Partition left.
        const int at = k0 != k1 ? KindSplit(first, count) : first + count / 2;
        BuildNode(first, at - first, id);
        n.link = BuildNode(at, first + count - at, id);
        spans[size_t(id + 1)].other = n.link;
        spans[size_t(n.link)].other = id + 1;
    } else {
        n.count = (unsigned char)count;
        n.link = first;
    }
    nodes[size_t(id)] = n;
    return id;
}

// Children come after their parent: from the back, each node's children are done. The
// leaves' boxes are rounded outwards from the boxes', and rounding keeps the order, so that
// their least and greatest are those of the boxes rounded.
void CutOrderIndex::BoundAll()
{
    for (size_t id = nodes.size(); id-- > 0;) {
        Node &n = nodes[id];
        Cover cover;
        if (n.IsLeaf()) {
            for (int i = n.link; i < n.link + n.count; ++i) {
                leafOf[size_t(order[size_t(i)])] = int(id);
                cover.TakeBox(leafBoxes[size_t(i)]);
            }
        } else {
            for (size_t c : {id + 1, size_t(n.link)})
                cover.TakeNode(nodes[c]);
        }
        cover.Into(n);
    }
}

void CutOrderIndex::SetActive(int candidate, bool on)
{
    if (candidate >= 0 && size_t(candidate) < slotOf.size())
        SetSlotActive(slotOf[size_t(candidate)], on);
}

void CutOrderIndex::SetSlotActive(int slot, bool on)
{
    if (slot < 0 || size_t(slot) >= active.size() || bool(active[size_t(slot)]) == on)
        return;
    active[size_t(slot)] = on ? 1 : 0;
    // A node's box, offsets and whether it counts follow from its children's: once a refit
    // leaves them as they were, the nodes above keep theirs.
    auto same = [](const Node &a, const Node &b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 && a.offA == b.offA
               && a.offBL == b.offBL && a.offPlain == b.offPlain && SamePens(a.pens, b.pens)
               && a.on == b.on;
    };
    const int first = firstBoxOf[size_t(slot)], end = firstBoxOf[size_t(slot) + 1];
    for (int i = first; i < end; ++i)
        leafBoxes[size_t(boxesOf[size_t(i)].place)].on = on;
    for (int i = first; i < end; ++i) {
        const BoxPlace &b = boxesOf[size_t(i)];
        if (holding && on)
            Hold(b.box);
        else if (holding)
            Release(b.box);
        for (int n = b.leaf; n >= 0; n = spans[size_t(n)].parent) {
            Node &node = nodes[size_t(n)];
            const Node before = node;
            Refit(n);
            if (same(before, node))
                break;
        }
    }
}

void CutOrderIndex::ActivateAll(const std::vector<char> &on)
{
    if (holding) {
        for (size_t c = 0; c < on.size(); ++c) {
            if (on[c])
                SetActive(int(c), true);
        }
        return;
    }
    // The nodes with a box made active below them.
    std::vector<char> changed(nodes.size(), 0);
    bool any = false;
    for (size_t s = 0; s < candidateAt.size(); ++s) {
        const size_t c = size_t(candidateAt[s]);
        if (c >= on.size() || !on[c] || active[s])
            continue;
        any = true;
        active[s] = 1;
        for (int i = firstBoxOf[s]; i < firstBoxOf[s + 1]; ++i) {
            leafBoxes[size_t(boxesOf[size_t(i)].place)].on = true;
            changed[size_t(boxesOf[size_t(i)].leaf)] = 1;
        }
    }
    if (!any)
        return;
    // Children come after their parent: one pass from the back sees each node's children
    // done. The other nodes keep what they had, as after single calls.
    for (size_t id = nodes.size(); id-- > 0;) {
        const Node &n = nodes[id];
        if (!n.IsLeaf())
            changed[id] = changed[id + 1] | changed[size_t(n.link)];
        if (changed[id])
            Refit(int(id));
    }
}

// A node's box and offsets cover its active boxes only, so that paths already placed do not
// widen the bounds.
void CutOrderIndex::Refit(int id)
{
    Node &n = nodes[size_t(id)];
    Cover cover;
    // Without backlash counts the nodes keep theirs at 0, as built.
    if (pensUsed)
        n.pens.fill(2);
    n.on = false;
    if (n.IsLeaf()) {
        for (int i = n.link; i < n.link + n.count; ++i) {
            const LeafBox &b = leafBoxes[size_t(i)];
            if (!b.on)
                continue;
            n.on = true;
            cover.TakeBox(b);
            if (pensUsed)
                TakeLeast(n.pens, b.pens);
        }
    } else {
        for (int c : {id + 1, n.link}) {
            const Node &k = nodes[size_t(c)];
            if (!k.on)
                continue;
            n.on = true;
            cover.TakeNode(k);
            if (pensUsed)
                TakeLeast(n.pens, k.pens);
        }
    }
    cover.Into(n);
}

double CutOrderIndex::BoxBound(const Box &b, double px, double py, double ds) const
{
    return OneBoxBound(b, px, py, ds);
}

double CutOrderIndex::CandidateBound(int candidate, double px, double py, double ds) const
{
    double lb = Inf;
    if (candidate < 0 || size_t(candidate) >= slotOf.size())
        return lb;
    for (int i = FirstBox(candidate), end = EndBox(candidate); i < end; ++i)
        lb = std::min(lb, BoxBound(boxes_[size_t(boxesOf[size_t(i)].box)], px, py, ds));
    return lb;
}

CutOrderIndex::Held CutOrderIndex::HeldBox(int box) const
{
    return {box, boxes_[size_t(box)].candidate, posOf[size_t(box)]};
}

void CutOrderIndex::UpdateLeaf(int leaf)
{
    const Node &n = nodes[size_t(leaf)];
    Held v;
    for (int i = n.link; i < n.link + n.count; ++i) {
        const LeafBox &b = leafBoxes[size_t(i)];
        const Held h{order[size_t(i)], b.candidate, i};
        if (b.on && holderAt[size_t(i)] < 0 && (v.box < 0 || Before(h, v)))
            v = h;
    }
    held[size_t(leaf)] = v;
}

// Down the path to the box's leaf, it takes the place of the first node holding a later box
// or none; a box it displaces goes on down towards its own leaf.
void CutOrderIndex::Hold(int box)
{
    Held carry = HeldBox(box);
    int n = 0;
    while (!nodes[size_t(n)].IsLeaf()) {
        Held &h = held[size_t(n)];
        if (h.box < 0) {
            h = carry;
            holderAt[size_t(carry.place)] = n;
            return;
        }
        if (Before(carry, h)) {
            std::swap(carry, h);
            holderAt[size_t(h.place)] = n;
            holderAt[size_t(carry.place)] = -1;
        }
        const int right = nodes[size_t(n)].link;
        n = carry.place < spans[size_t(right)].first ? n + 1 : right;
    }
    holderAt[size_t(carry.place)] = -1;
    Held &least = held[size_t(n)];
    if (least.box < 0 || Before(carry, least))
        least = carry;
}

// The node holding the box takes the lesser of what its children hold, and so on down.
void CutOrderIndex::Release(int box)
{
    const int place = posOf[size_t(box)];
    int n = holderAt[size_t(place)];
    holderAt[size_t(place)] = -1;
    if (n < 0 && held[size_t(leafOf[size_t(box)])].box == box)
        UpdateLeaf(leafOf[size_t(box)]);
    while (n >= 0) {
        const int left = n + 1, right = nodes[size_t(n)].link;
        const Held &a = held[size_t(left)], &b = held[size_t(right)];
        const int c = a.box < 0 ? right : (b.box < 0 || Before(a, b) ? left : right);
        const Held take = held[size_t(c)];
        held[size_t(n)] = take;
        if (take.box < 0)
            return;
        holderAt[size_t(take.place)] = n;
        if (nodes[size_t(c)].IsLeaf()) {
            UpdateLeaf(c);
            return;
        }
        n = c;
    }
}

namespace {

struct Later
{
    bool operator()(const CutOrderIndex::Scan::Item &a, const CutOrderIndex::Scan::Item &b) const
    {
        return a.key > b.key;
    }
};

} // namespace

void CutOrderIndex::StartScan(Scan &s, double px, double py, double ds)
{
    if (!holding && !nodes.empty()) {
        holding = true;
        for (size_t b = 0; b < boxes_.size(); ++b) {
            if (active[size_t(slotOf[size_t(boxes_[b].candidate)])])
                Hold(int(b));
        }
    }
    s.heap.clear();
    s.px = px;
    s.py = py;
    s.ds = ds;
    s.last = -1;
    s.prunedAt = Inf;
    if (!nodes.empty()) {
        const Held &l = held[0];
        if (l.box >= 0)
            s.heap.push_back({l.candidate, 0, NodeBound(0, px, py, ds)});
    }
}

int CutOrderIndex::Next(Scan &s, double best) const
{
    // Items the best has fallen below leave the heap at once when it has grown.
    if (best < s.prunedAt && s.heap.size() > 16) {
        s.heap.erase(std::remove_if(s.heap.begin(), s.heap.end(),
                                    [best](const Scan::Item &i) { return i.bound > best; }),
                     s.heap.end());
        std::make_heap(s.heap.begin(), s.heap.end(), Later());
        s.prunedAt = best;
    }
    auto push = [&](const Scan::Item &item) {
        s.heap.push_back(item);
        std::push_heap(s.heap.begin(), s.heap.end(), Later());
    };
    while (!s.heap.empty()) {
        std::pop_heap(s.heap.begin(), s.heap.end(), Later());
        const Scan::Item top = s.heap.back();
        s.heap.pop_back();
        if (top.bound > best)
            continue;
        if (top.ref < 0) {
            // A candidate's other box comes right after it, with the same key.
            if (top.key == s.last)
                continue;
            s.last = top.key;
            return top.key;
        }
        const Node &n = nodes[size_t(top.ref)];
        if (n.IsLeaf()) {
            for (int i = n.link; i < n.link + n.count; ++i) {
                const LeafBox &b = leafBoxes[size_t(i)];
                if (!b.on || holderAt[size_t(i)] >= 0)
                    continue;
                const double lb = LeafBound(b, s.px, s.py, s.ds);
                if (lb <= best)
                    push({b.candidate, -1 - order[size_t(i)], lb});
            }
            continue;
        }
        for (int c : {top.ref + 1, n.link}) {
            const Held &l = held[size_t(c)];
            if (l.box < 0)
                continue;
            const double lb = NodeBound(c, s.px, s.py, s.ds);
            if (lb > best)
                continue;
            push({l.candidate, c, lb});
        }
        // What the node holds comes before everything below it.
        const Held &h = held[size_t(top.ref)];
        if (h.candidate != s.last
            && LeafBound(leafBoxes[size_t(h.place)], s.px, s.py, s.ds) <= best) {
            s.last = h.candidate;
            return h.candidate;
        }
    }
    return -1;
}
