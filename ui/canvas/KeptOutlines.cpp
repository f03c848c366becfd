#include "ui/canvas/KeptOutlines.h"

#include "core/base/Prefetch.h"
#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

bool OutlineBandsOff = false;
bool OutlinesAheadOff = false;
bool WalkAheadOff = false;

namespace {

// Fewer points than this are drawn on this thread alone: starting threads would cost more.
constexpr size_t MinPointsForBands = 20000;
// Pixels an outline's drawing may reach past its points (antialiasing, rounding).
constexpr double BandMargin = 2.0;
// How far the points of a kept outline may lie from the lines drawn in their place (pixels,
// squared): a quarter of the tolerance curves are flattened to, from a tenth of a pixel, which
// seldom moves a pixel of a plain line and barely shades antialiased ones, up to a quarter of
// one. Small outlines of many short lines draw far fewer points so.
constexpr double MinStraightToleranceSquared = 0.01;
constexpr double MaxStraightToleranceSquared = 0.0625;
// The bands' threads: the raster work of a frame of many points takes all the cores there are.
constexpr unsigned MaxBandThreads = 64;
// Bands for each thread: a few, so that a thread started late leaves its share to others.
constexpr int BandsPerThread = 2;
// The first band's share of the work over the average is 1 + this, the last's 1 - this, and
// those between step down evenly.
constexpr double BandWorkSlope = 0.5;
// The work of drawing one run besides its points', in points.
constexpr double RunWork = 16.0;
// Runs a thread sorts into the bands, at least.
constexpr size_t RunsPerSlice = 8192;
// Runs ahead whose points a band asks for while it draws.
constexpr int PointsPrefetchDistance = 8;
// Outlines made ahead on threads: each thread is given at least this many, and no more
// threads than this are started (the work waits mostly for the shapes' memory).
constexpr size_t MinOutlinesPerThread = 512;
constexpr unsigned MaxMakeThreads = 16;
// Outlines to be made ahead, at least, for which the last frame's are looked through for
// some to share: the look reads every one of them.
constexpr size_t MinOutlinesToShare = 512;
// Entries looked up or added ahead, or the last frame's lists tabled, on threads: at least
// this many for each.
constexpr size_t MinEntriesPerThread = 2048;
// Marking an outline drawn is a store or two: threads take many each.
constexpr size_t MinMarksPerThread = 2048;
// Blocks of entries each thread looks through for those to let go, at least.
constexpr size_t MinSweptBlocksPerThread = 8;
// Slots ahead whose memory the table's filling asks for.
constexpr size_t SlotPrefetchDistance = 16;
// The room for points an outline's scratch keeps between outlines.
constexpr size_t MaxScratchPoints = 65536;
// The outlines' points are kept in blocks of this many bytes; an outline that would take more
// than a quarter of one has a block of its own.
constexpr size_t RunsBlockBytes = 65536;
// Entries are added in blocks of this many.
constexpr size_t EntriesPerBlock = 512;
// Outlines of new lists that MakeAhead keeps copies of for the next making, at most, and
// their points (held once the shapes' entries let go).
constexpr size_t MaxOutlinesApart = 65536;
constexpr size_t MaxPointsApart = size_t(1) << 22;

} // namespace

struct KeptRuns::Block
{
    std::atomic<size_t> users; // the outlines in it, and the thread that fills it
    size_t size, used;         // bytes after the header
    unsigned char *Bytes() { return reinterpret_cast<unsigned char *>(this + 1); }
};

namespace {

static_assert(sizeof(KeptRuns::Block) % alignof(QPointF) == 0, "points follow the header");

KeptRuns::Block *NewRunsBlock(size_t size)
{
    void *memory = std::malloc(sizeof(KeptRuns::Block) + size);
    if (!memory)
        throw std::bad_alloc();
    auto *block = new (memory) KeptRuns::Block;
    block->users.store(1, std::memory_order_relaxed);
    block->size = size;
    block->used = 0;
    return block;
}

// Blocks given back so far, on any thread.
std::atomic<quint64> blocksGivenBack{0};

void LetGo(KeptRuns::Block *block)
{
    if (block && block->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        std::free(block);
        blocksGivenBack.fetch_add(1, std::memory_order_relaxed);
    }
}

// The block this thread fills; let go when the thread ends.
struct FilledBlock
{
    KeptRuns::Block *block = nullptr;
    ~FilledBlock() { LetGo(block); }
};
thread_local FilledBlock filled;

// Bytes (a whole number of points) in a block this thread fills, or in one of their own
// when they are many; into is the block, with one user more.
unsigned char *TakeRoom(size_t bytes, KeptRuns::Block *&into)
{
    if (bytes > RunsBlockBytes / 4) {
        into = NewRunsBlock(bytes);
    } else {
        if (!filled.block || filled.block->size - filled.block->used < bytes) {
            LetGo(filled.block);
            filled.block = nullptr;
            filled.block = NewRunsBlock(RunsBlockBytes);
        }
        into = filled.block;
        into->users.fetch_add(1, std::memory_order_relaxed);
    }
    unsigned char *at = into->Bytes() + into->used;
    into->used += bytes;
    return at;
}

} // namespace

// What Make makes of an outline, as KeptOutline holds it.
struct FormerOutline::State
{
    quint64 verts, vertWrites, prims, primWrites;
    double m11, m12, m21, m22, dx, dy;
    float toleranceSquared;
    bool subdivide, culled;
    QRectF visible, box;
    KeptRuns runs;
};

FormerOutline &FormerOutline::operator=(FormerOutline &&other) noexcept
{
    if (this != &other) {
        Clear();
        state = other.state;
        block = other.block;
        other.state = nullptr;
        other.block = nullptr;
    }
    return *this;
}

void FormerOutline::Clear()
{
    if (state)
        state->~State();
    LetGo(block);
    state = nullptr;
    block = nullptr;
}

namespace {

// The box of the finite points; an empty one when there are none.
QRectF BoxOf(const QPointF *points, size_t count)
{
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (size_t i = 0; i < count; ++i) {
        const double x = points[i].x(), y = points[i].y();
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (x0 > x1)
        return QRectF(0, 0, -1, -1);
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// k was made from outline's lists as they are, under t but for its offset, with the same
// flattening.
bool SameForm(const KeptOutline &k, const PathShape &outline, const QTransform &t,
              float toleranceSquared, bool subdivide)
{
    const PathListStorage *verts = outline.verts.Storage(), *prims = outline.prims.Storage();
    return k.verts == (verts ? verts->id : 0) && k.vertWrites == (verts ? verts->writes : 0)
           && k.prims == (prims ? prims->id : 0) && k.primWrites == (prims ? prims->writes : 0)
           && k.m11 == t.m11() && k.m12 == t.m12() && k.m21 == t.m21() && k.m22 == t.m22()
           && k.toleranceSquared == toleranceSquared && k.subdivide == subdivide;
}

// Makes k the outline of outline under t. The points are flattened into scratch, whose room
// is that of the outline's every vertex, and k keeps a copy just their size: most outlines
// thin to a few points.
// Swaps what k was made from and of with former's.
void SwapMade(KeptOutline &k, FormerOutline::State &former)
{
    std::swap(k.verts, former.verts);
    std::swap(k.vertWrites, former.vertWrites);
    std::swap(k.prims, former.prims);
    std::swap(k.primWrites, former.primWrites);
    std::swap(k.m11, former.m11);
    std::swap(k.m12, former.m12);
    std::swap(k.m21, former.m21);
    std::swap(k.m22, former.m22);
    std::swap(k.dx, former.dx);
    std::swap(k.dy, former.dy);
    std::swap(k.toleranceSquared, former.toleranceSquared);
    std::swap(k.subdivide, former.subdivide);
    std::swap(k.culled, former.culled);
    std::swap(k.visible, former.visible);
    std::swap(k.box, former.box);
    std::swap(k.runs, former.runs);
}

// Gives k its former outline when Make would make that one again (or, for one that culled
// nothing, one that differs from it by a move, which is shifted): the current one becomes
// the former. What was taken, if anything.
enum class Taken { None, AsItLay, Shifted };
Taken TakeFormer(KeptOutline &k, const PathShape &outline, const QTransform &t,
                 float toleranceSquared, bool subdivide, const QRectF &visible)
{
    FormerOutline::State *f = k.former.state;
    if (!f)
        return Taken::None;
    const PathListStorage *verts = outline.verts.Storage(), *prims = outline.prims.Storage();
    const bool sameForm = f->verts == (verts ? verts->id : 0) && f->vertWrites == (verts ? verts->writes : 0)
                          && f->prims == (prims ? prims->id : 0) && f->primWrites == (prims ? prims->writes : 0)
                          && f->m11 == t.m11() && f->m12 == t.m12() && f->m21 == t.m21()
                          && f->m22 == t.m22() && f->toleranceSquared == toleranceSquared
                          && f->subdivide == subdivide;
    const bool samePlace = f->dx == t.dx() && f->dy == t.dy();
    if (!sameForm || (f->culled && !(samePlace && f->visible == visible)))
        return Taken::None;
    SwapMade(k, *f);
    if (samePlace)
        return Taken::AsItLay;
    KeptOutlines::ShiftNow(k, t);
    return Taken::Shifted;
}

// Keeps what k was made of as its former outline.
void KeepFormer(KeptOutline &k)
{
    if (k.verts == ~quint64(0))
        return;
    if (!k.former.state) {
        KeptRuns::Block *block = nullptr;
        void *room = TakeRoom((sizeof(FormerOutline::State) + sizeof(QPointF) - 1) / sizeof(QPointF)
                                  * sizeof(QPointF),
                              block);
        k.former.state = new (room) FormerOutline::State{};
        k.former.block = block;
    }
    SwapMade(k, *k.former.state);
}

// to takes what from was made of and for, at from's place.
template <class From> void TakeForm(KeptOutline &to, const From &from)
{
    to.verts = from.verts;
    to.vertWrites = from.vertWrites;
    to.prims = from.prims;
    to.primWrites = from.primWrites;
    to.m11 = from.m11;
    to.m12 = from.m12;
    to.m21 = from.m21;
    to.m22 = from.m22;
    to.dx = from.dx;
    to.dy = from.dy;
    to.toleranceSquared = from.toleranceSquared;
    to.subdivide = from.subdivide;
    to.culled = from.culled;
    to.visible = from.visible;
}

// For an outline Judge shifts to t: its former one is what Make would make under t (the
// same lists and flattening, at t's place).
bool FormerLiesAt(const KeptOutline &k, const QTransform &t, const QRectF &visible)
{
    const FormerOutline::State *f = k.former.state;
    return f && f->verts == k.verts && f->vertWrites == k.vertWrites && f->prims == k.prims
           && f->primWrites == k.primWrites && f->m11 == k.m11 && f->m12 == k.m12
           && f->m21 == k.m21 && f->m22 == k.m22 && f->toleranceSquared == k.toleranceSquared
           && f->subdivide == k.subdivide && f->dx == t.dx() && f->dy == t.dy()
           && (!f->culled || f->visible == visible);
}

// Keeps k's outline as its former one and makes k that outline moved to t's place, in room
// of its own; the points are written now, or with write false left to WriteShifted with
// k.shift.
void KeepShifted(KeptOutline &k, const QTransform &t, bool write)
{
    KeepFormer(k);
    const FormerOutline::State &f = *k.former.state;
    TakeForm(k, f);
    const QPointF d(t.dx() - f.dx, t.dy() - f.dy);
    k.dx = t.dx();
    k.dy = t.dy();
    k.box = f.box.translated(d);
    if (write) {
        k.runs.AssignShifted(f.runs, d);
    } else {
        k.runs.TakeRoomOf(f.runs);
        k.shift = d;
        k.shiftPending = true;
    }
}

// Writes the points KeepShifted left to be written, if any.
void WritePendingShift(KeptOutline &k)
{
    if (!k.shiftPending)
        return;
    k.runs.WriteShifted(k.former.state->runs, k.shift);
    k.shift = QPointF();
    k.shiftPending = false;
}

// True when k took its former outline back as it lay: no point was written or let go.
bool Make(KeptOutline &k, const PathShape &outline, const QTransform &t, float toleranceSquared,
          bool subdivide, const QRectF &visible, OutlineRuns &scratch)
{
    const Taken taken = TakeFormer(k, outline, t, toleranceSquared, subdivide, visible);
    if (taken != Taken::None)
        return taken == Taken::AsItLay;
    KeepFormer(k);
    scratch.Clear();
    ScreenOutliner outliner(&scratch);
    outliner.transform = t;
    outliner.toleranceSquared = toleranceSquared;
    outliner.straightToleranceSquared = StraightToleranceSquared(toleranceSquared);
    outliner.visible = visible;
    outliner.Outline(outline, subdivide, true);
    k.runs.Assign(scratch);
    // A scratch a large outline grew lets its room go.
    if (scratch.points.capacity() > MaxScratchPoints) {
        std::vector<QPointF>().swap(scratch.points);
        std::vector<int>().swap(scratch.ends);
    }
    const PathListStorage *verts = outline.verts.Storage(), *prims = outline.prims.Storage();
    k.verts = verts ? verts->id : 0;
    k.vertWrites = verts ? verts->writes : 0;
    k.prims = prims ? prims->id : 0;
    k.primWrites = prims ? prims->writes : 0;
    k.m11 = t.m11();
    k.m12 = t.m12();
    k.m21 = t.m21();
    k.m22 = t.m22();
    k.dx = t.dx();
    k.dy = t.dy();
    k.toleranceSquared = toleranceSquared;
    k.subdivide = subdivide;
    k.culled = outliner.culledCurves;
    k.visible = visible;
    k.box = BoxOf(k.runs.points.data(), k.runs.points.size());
    return false;
}

} // namespace

double StraightToleranceSquared(float toleranceSquared)
{
    return std::min(MaxStraightToleranceSquared,
                    std::max(MinStraightToleranceSquared, double(toleranceSquared) / 16.0));
}

namespace {

// Asks for every line a kept outline's entry lies on.
void PrefetchEntry(const KeptOutline *k)
{
    const char *bytes = reinterpret_cast<const char *>(k);
    for (size_t at = 0; at < sizeof(KeptOutline); at += 64)
        Prefetch(bytes + at);
    Prefetch(bytes + sizeof(KeptOutline) - 1);
}

// Asks for every line a run's points lie on: the stroker reads the last point first.
void PrefetchPoints(const QPointF *points, int count)
{
    const char *first = reinterpret_cast<const char *>(points);
    const char *last = reinterpret_cast<const char *>(points + count) - 1;
    for (const char *at = first; at <= last; at += 64)
        Prefetch(at);
    Prefetch(last);
}

void DrawRun(QPainter &painter, const QPointF *points, int count)
{
    if (count == 1)
        painter.drawPoint(points[0]);
    else
        painter.drawPolyline(points, count);
}

void Begin(QPainter &painter, const PenSets &pen)
{
    painter.setRenderHint(QPainter::Antialiasing, pen.antialiased);
    painter.setPen(pen.pen);
    painter.setBrush(Qt::NoBrush);
}

// The pen for one band's painter, with a dash pattern of its own: the raster engine copies
// the pattern at every polyline, and a pattern shared by the bands would have its count
// bounce between their threads.
PenSets BandPen(const PenSets &shared)
{
    PenSets own = shared;
    if (shared.pen.style() == Qt::CustomDashLine) {
        const QVector<qreal> dashes = shared.pen.dashPattern();
        own.pen.setDashPattern(QVector<qreal>(dashes.cbegin(), dashes.cend()));
    }
    return own;
}

} // namespace

KeptRuns &KeptRuns::operator=(KeptRuns &&other) noexcept
{
    if (this != &other) {
        Clear();
        points = other.points;
        ends = other.ends;
        block = other.block;
        shared.store(other.shared.load(std::memory_order_relaxed), std::memory_order_relaxed);
        other.points = View<QPointF>();
        other.ends = View<int>();
        other.block = nullptr;
        other.shared.store(false, std::memory_order_relaxed);
    }
    return *this;
}

void KeptRuns::Clear()
{
    LetGo(block);
    block = nullptr;
    shared.store(false, std::memory_order_relaxed);
    points = View<QPointF>();
    ends = View<int>();
}

void KeptRuns::Share(KeptRuns &with)
{
    if (&with == this)
        return;
    Clear();
    if (with.block)
        with.block->users.fetch_add(1, std::memory_order_relaxed);
    block = with.block;
    points = with.points;
    ends = with.ends;
    shared.store(true, std::memory_order_relaxed);
    with.shared.store(true, std::memory_order_relaxed);
}

void KeptRuns::Shift(const QPointF &by)
{
    if (!shared.load(std::memory_order_relaxed) || points.empty()) {
        for (QPointF &p : points)
            p += by;
        return;
    }
    KeptRuns moved;
    moved.AssignShifted(*this, by);
    *this = std::move(moved);
}

void KeptRuns::AssignShifted(const KeptRuns &from, const QPointF &by)
{
    if (&from == this) {
        Shift(by);
        return;
    }
    TakeRoomOf(from);
    WriteShifted(from, by);
}

void KeptRuns::TakeRoomOf(const KeptRuns &from)
{
    TakeRuns(from.points.size(), from.ends.data(), from.ends.size());
}

void KeptRuns::WriteShifted(const KeptRuns &from, const QPointF &by)
{
    QPointF *to = points.data();
    for (size_t i = 0; i < from.points.size(); ++i)
        to[i] = from.points[i] + by;
}

void KeptRuns::Assign(const OutlineRuns &from)
{
    QPointF *to = TakeRuns(from.points.size(), from.ends.data(), from.ends.size());
    if (!from.points.empty())
        std::memcpy(to, from.points.data(), from.points.size() * sizeof(QPointF));
}

QPointF *KeptRuns::TakeRuns(size_t pointCount, const int *endsFrom, size_t endCount)
{
    Clear();
    const size_t pointBytes = pointCount * sizeof(QPointF);
    const size_t endBytes = endCount * sizeof(int);
    // Whole points, so that the next outline's points start aligned.
    const size_t bytes = (pointBytes + endBytes + sizeof(QPointF) - 1) / sizeof(QPointF) * sizeof(QPointF);
    if (bytes == 0)
        return nullptr;
    unsigned char *at = TakeRoom(bytes, block);
    if (endBytes)
        std::memcpy(at + pointBytes, endsFrom, endBytes);
    points.first = reinterpret_cast<QPointF *>(at);
    points.count = pointCount;
    ends.first = reinterpret_cast<int *>(at + pointBytes);
    ends.count = endCount;
    return points.first;
}

namespace {

size_t HashOf(const Shape *shape, unsigned bits)
{
    return size_t((quint64(reinterpret_cast<quintptr>(shape)) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

} // namespace

KeptOutline *KeptOutlines::Lookup(const Shape *shape) const
{
    if (table.empty())
        return nullptr;
    const size_t mask = table.size() - 1;
    for (size_t i = HashOf(shape, tableBits);; i = (i + 1) & mask) {
        const Slot &slot = table[i];
        if (slot.shape == shape)
            return slot.outline;
        if (!slot.shape)
            return nullptr;
    }
}

void KeptOutlines::Insert(KeptOutline *outline)
{
    Insert(Slot{outline->shape, outline});
}

void KeptOutlines::Insert(const Slot &slot)
{
    const size_t mask = table.size() - 1;
    size_t i = HashOf(slot.shape, tableBits);
    while (table[i].shape)
        i = (i + 1) & mask;
    table[i] = slot;
}

void KeptOutlines::Rebuild(size_t more)
{
    SizeTable(more);
    for (const std::unique_ptr<KeptOutline[]> &block : entries)
        for (size_t i = 0; i < EntriesPerBlock; ++i)
            if (block[i].shape)
                Insert(&block[i]);
}

void KeptOutlines::SizeTable(size_t more)
{
    unsigned bits = 10;
    while ((size_t(1) << bits) < 2 * (live + more))
        ++bits;
    // A table emptied of entries let go of keeps its size down to a quarter full: the next
    // frame may add as many again (a paste after its undo), and would make it anew.
    if (more == 0 && bits < tableBits && bits + 2 >= tableBits)
        bits = tableBits;
    if (bits == tableBits && more == 0 && !table.empty()) {
        // The same size: only the entries let go of leave.
        std::fill(table.begin(), table.end(), Slot{nullptr, nullptr});
    } else {
        tableBits = bits;
        table.assign(size_t(1) << bits, Slot{nullptr, nullptr});
    }
}

KeptOutline *KeptOutlines::SpareEntry()
{
    if (spare.empty()) {
        // A block let go of before, when there is one: its memory is the process's already.
        if (emptyBlocks.empty()) {
            entries.emplace_back(new KeptOutline[EntriesPerBlock]);
        } else {
            entries.push_back(std::move(emptyBlocks.back()));
            emptyBlocks.pop_back();
        }
        KeptOutline *block = entries.back().get();
        for (size_t i = EntriesPerBlock; i-- > 0;)
            spare.push_back(&block[i]);
    }
    KeptOutline *k = spare.back();
    spare.pop_back();
    return k;
}

KeptOutline &KeptOutlines::Entry(Shape *shape)
{
    if (KeptOutline *found = Lookup(shape))
        return *found;
    if (2 * (live + 1) > table.size())
        Rebuild(live + 1);
    KeptOutline *k = SpareEntry();
    k->shape = shape;
    Insert(k);
    ++live;
    return *k;
}

const KeptOutline *KeptOutlines::Get(Shape *shape, const PathShape &outline,
                                     const QTransform &t, float toleranceSquared, bool subdivide,
                                     const QRectF &visible)
{
    KeptOutline *found;
    if (next < lastOrder.size() && lastOrder[next]->shape == shape) {
        found = lastOrder[next++];
        PrefetchAhead();
    } else {
        found = &Entry(shape);
        if (found->frame == lastFrame)
            next = found->position + 1;
    }
    KeptOutline &k = *found;
    const Use use = Judge(k, outline, t, toleranceSquared, subdivide, visible);
    if (use == Keep) {
        ++reused;
    } else if (k.frame == frame) {
        return nullptr;
    } else if (use == Shift) {
        // Still listed from a frame that wrote no points: they are written first.
        const bool listed = k.shiftPending;
        WritePendingShift(k);
        if (FormerLiesAt(k, t, visible)) {
            SwapMade(k, *k.former.state);
            ++takenBack;
            ++made;
        } else {
            // Thinning and flattening in pixels do not change under a move by whole or part
            // pixels: the points move by the same offset (written in ApplyShifts).
            KeepShifted(k, t, false);
            if (!listed)
                shifting.push_back(&k);
            ++shifted;
        }
    } else {
        if (Make(k, outline, t, toleranceSquared, subdivide, visible, scratch))
            ++takenBack;
        ++made;
    }
    if (k.frame != frame) {
        k.frame = frame;
        k.position = order.size();
        order.push_back(&k);
    }
    return &k;
}

KeptOutline *KeptOutlines::Find(const Shape *shape, size_t &position)
{
    if (AtLast(shape, position))
        return lastOrder[position++];
    KeptOutline *found = Lookup(shape);
    return found ? PlacedAfter(*found, position) : nullptr;
}

KeptOutline *KeptOutlines::Found(KeptOutline &known, size_t &position) const
{
    if (AtLast(known.shape, position))
        return lastOrder[position++];
    return PlacedAfter(known, position);
}

KeptOutline *KeptOutlines::PlacedAfter(KeptOutline &k, size_t &position) const
{
    if (k.frame == lastFrame)
        position = k.position + 1;
    return &k;
}

KeptOutlines::Use KeptOutlines::Judge(const KeptOutline &k, const PathShape &outline,
                                      const QTransform &t, float toleranceSquared,
                                      bool subdivide, const QRectF &visible)
{
    const bool sameForm = SameForm(k, outline, t, toleranceSquared, subdivide);
    const double ddx = t.dx() - k.dx, ddy = t.dy() - k.dy;
    if (sameForm && ddx == 0.0 && ddy == 0.0 && (!k.culled || k.visible == visible))
        return Keep;
    return sameForm && !k.culled ? Shift : Remake;
}

bool KeptOutlines::MakeAgain(KeptOutline &k, const PathShape &outline, const QTransform &t,
                             float toleranceSquared, bool subdivide, const QRectF &visible)
{
    static thread_local OutlineRuns own;
    return Make(k, outline, t, toleranceSquared, subdivide, visible, own);
}

bool KeptOutlines::MoveNow(KeptOutline &k, const QTransform &t, const QRectF &visible)
{
    if (FormerLiesAt(k, t, visible)) {
        SwapMade(k, *k.former.state);
        return true;
    }
    KeepShifted(k, t, true);
    return false;
}

void KeptOutlines::ShiftNow(KeptOutline &k, const QTransform &t)
{
    const QPointF d(t.dx() - k.dx, t.dy() - k.dy);
    k.runs.Shift(d);
    k.box.translate(d);
    k.dx = t.dx();
    k.dy = t.dy();
}

void KeptOutlines::PrefetchLast(size_t position) const
{
    if (position < lastOrder.size())
        PrefetchEntry(lastOrder[position]);
}

void KeptOutlines::PrefetchSlot(const Shape *shape) const
{
    if (!table.empty())
        Prefetch(&table[HashOf(shape, tableBits)]);
}

void KeptOutlines::PrefetchFound(const Shape *shape) const
{
    if (const KeptOutline *k = Lookup(shape))
        PrefetchEntry(k);
}

void KeptOutlines::MakeAhead(const std::vector<Ahead> &wanted, float toleranceSquared,
                             const QRectF &visible, std::vector<KeptOutline *> *found)
{
    // The entries are found or added first, then their outlines are made on threads.
    if (2 * (live + wanted.size()) > table.size())
        Rebuild(wanted.size());
    const size_t count = wanted.size();
    std::vector<KeptOutline *> own;
    std::vector<KeptOutline *> &entryOf = found ? *found : own;
    entryOf.assign(count, nullptr);
    std::vector<char> kept(count, 0);
    // On threads, the table only read: each shape's entry where it has one, and whether it
    // is what Get keeps, or shifts, as it is (a new entry was made for no lists). The
    // table's slots lie apart: those of the shapes some places on are asked for ahead.
    const size_t mask = table.size() - 1;
    const auto look = [&](size_t i) {
        if (i + PrefetchDistance < count)
            Prefetch(&table[HashOf(wanted[i + PrefetchDistance].shape, tableBits) & mask]);
        const Ahead &a = wanted[i];
        KeptOutline *k = Lookup(a.shape);
        entryOf[i] = k;
        kept[i] = k && k->verts != ~quint64(0) && SameForm(*k, *a.outline, a.transform, toleranceSquared, a.subdivide)
                  && (!k->culled || (k->dx == a.transform.dx() && k->dy == a.transform.dy() && k->visible == visible));
    };
    if (!RunInThreadedBlocks(count, MinEntriesPerThread, look, 256, MaxMakeThreads))
        for (size_t i = 0; i < count; ++i)
            look(i);
    // The new ones take spare entries in order.
    std::vector<size_t> fresh;
    for (size_t i = 0; i < count; ++i) {
        if (entryOf[i])
            continue;
        entryOf[i] = SpareEntry();
        fresh.push_back(i);
    }
    live += fresh.size();
    // On threads, each new entry is given its shape and claims the first free slot of its
    // shape's run. A shape wanted twice claims one: the entry of the other goes back.
    std::vector<KeptOutline *> freshEntry(fresh.size());
    std::atomic<bool> twice{false};
    const auto enter = [&](size_t j) {
        const size_t i = fresh[j];
        KeptOutline *k = entryOf[i];
        freshEntry[j] = k;
        const Shape *shape = wanted[i].shape;
        k->shape = shape;
        for (size_t at = HashOf(shape, tableBits);; at = (at + 1) & mask) {
            const Shape *held = nullptr;
            if (__atomic_compare_exchange_n(&table[at].shape, &held, shape, false, __ATOMIC_RELAXED,
                                            __ATOMIC_RELAXED)) {
                table[at].outline = k;
                return;
            }
            if (held == shape) {
                k->shape = nullptr;
                entryOf[i] = nullptr;
                twice.store(true, std::memory_order_relaxed);
                return;
            }
        }
    };
    if (!RunInThreadedBlocks(fresh.size(), MinEntriesPerThread, enter, 256, MaxMakeThreads))
        for (size_t j = 0; j < fresh.size(); ++j)
            enter(j);
    if (twice.load(std::memory_order_relaxed))
        for (size_t j = 0; j < fresh.size(); ++j)
            if (!entryOf[fresh[j]]) {
                spare.push_back(freshEntry[j]);
                --live;
                entryOf[fresh[j]] = Lookup(wanted[fresh[j]].shape);
            }
    std::vector<std::pair<KeptOutline *, const Ahead *>> making;
    making.reserve(count);
    for (size_t i = 0; i < count; ++i)
        if (!kept[i])
            making.emplace_back(entryOf[i], &wanted[i]);
    std::vector<KeptOutline *> newLists;
    const bool many = making.size() >= MinOutlinesToShare;
    formsTabled = false;
    const bool apartStays = many && !lastOrder.empty() && ShareMade(making, toleranceSquared, visible, newLists);
    std::atomic<int> taken{0};
    const auto make = [&](size_t i) {
        static thread_local OutlineRuns own;
        const Ahead &a = *making[i].second;
        if (Make(*making[i].first, *a.outline, a.transform, toleranceSquared, a.subdivide, visible, own))
            taken.fetch_add(1, std::memory_order_relaxed);
    };
    if (!RunInThreadedBlocks(making.size(), MinOutlinesPerThread, make, 64, MaxMakeThreads))
        for (size_t i = 0; i < making.size(); ++i)
            if (Make(*making[i].first, *making[i].second->outline, making[i].second->transform,
                     toleranceSquared, making[i].second->subdivide, visible, scratch))
                taken.fetch_add(1, std::memory_order_relaxed);
    made += int(making.size());
    takenBack += taken.load(std::memory_order_relaxed);
    // Many made for no new list (a zoom) leave the copies kept before of no use: they go.
    // Those that took some of them as they are, and nothing else, would keep part of them as
    // they are.
    apartRemade = many && !apartStays;
    if (apartRemade)
        KeepApart(newLists);
}

namespace {

// What TakeForm takes, from's box and its points.
void TakeOutline(KeptOutline &to, KeptOutline &from)
{
    TakeForm(to, from);
    to.box = from.box;
    to.runs.Share(from.runs);
}

} // namespace

void KeptOutlines::KeepApart(const std::vector<KeptOutline *> &outlines)
{
    apart.clear();
    if (outlines.size() > MaxOutlinesApart)
        return;
    size_t points = 0;
    for (const KeptOutline *k : outlines)
        points += k->runs.points.size();
    if (points > MaxPointsApart)
        return;
    apart.resize(outlines.size());
    for (size_t i = 0; i < outlines.size(); ++i)
        TakeOutline(apart[i], *outlines[i]);
}

void KeptOutlines::KeepApartToo(const std::vector<KeptOutline *> &outlines)
{
    if (!apartRemade || outlines.empty() || apart.empty())
        return;
    if (!lastOrder.empty() && !formsTabled)
        TableForms(FormBits());
    size_t points = 0;
    for (const KeptOutline &k : apart)
        points += k.runs.points.size();
    std::vector<KeptOutline *> more;
    for (KeptOutline *k : outlines) {
        if (k->shiftPending || (!lastOrder.empty() && LastFrameHas(k->verts)))
            continue;
        points += k->runs.points.size();
        more.push_back(k);
    }
    if (more.empty() || apart.size() + more.size() > MaxOutlinesApart || points > MaxPointsApart)
        return;
    size_t at = apart.size();
    apart.resize(at + more.size());
    for (KeptOutline *k : more)
        TakeOutline(apart[at++], *k);
}

namespace {

// The first slot of a list's run in a table of 2^bits.
size_t FormSlot(quint64 id, unsigned bits)
{
    return size_t((id * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

} // namespace

void KeptOutlines::TableForms(unsigned bits)
{
    const size_t size = size_t(1) << bits;
    if (formsSize != size) {
        forms.reset(new std::atomic<quint32>[size]);
        formsSize = size;
    }
    const size_t count = lastOrder.size() + apart.size();
    formIds.resize(count);
    formsTabled = true;
    const size_t mask = size - 1;
    for (size_t at = 0; at < size; ++at)
        forms[at].store(0, std::memory_order_relaxed);
    // A slot goes from empty to a list's first place, then only to an earlier place of the
    // same list: each list ends in the first slot of its probe run that it reached, holding
    // its earliest place, whatever order the threads came in.
    const auto enter = [&](size_t i) {
        if (i < lastOrder.size() && i + PrefetchDistance < lastOrder.size())
            Prefetch(lastOrder[i + PrefetchDistance]);
        const quint64 id = i < lastOrder.size() ? lastOrder[i]->verts : apart[i - lastOrder.size()].verts;
        formIds[i] = id;
        const quint32 place = quint32(i + 1);
        size_t at = FormSlot(id, bits);
        // A place is stored after its id is written (release), and read before its id is
        // (acquire).
        quint32 held = forms[at].load(std::memory_order_acquire);
        for (;;) {
            if (held == 0) {
                if (forms[at].compare_exchange_weak(held, place, std::memory_order_release, std::memory_order_acquire))
                    return;
                continue;
            }
            if (formIds[held - 1] != id) {
                at = (at + 1) & mask;
                held = forms[at].load(std::memory_order_acquire);
                continue;
            }
            if (held <= place
                || forms[at].compare_exchange_weak(held, place, std::memory_order_release, std::memory_order_acquire))
                return;
        }
    };
    if (!RunInThreadedBlocks(count, MinEntriesPerThread, enter, 256, MaxMakeThreads))
        for (size_t i = 0; i < count; ++i)
            enter(i);
}

bool KeptOutlines::ShareMade(std::vector<std::pair<KeptOutline *, const Ahead *>> &making,
                             float toleranceSquared, const QRectF &visible,
                             std::vector<KeptOutline *> &newLists)
{
    // The vertex lists of the new entries (and of those MayShareInto lets take another
    // outline), on threads; a list made since the last frame ended (a paste's) is none that
    // its outlines were made of.
    std::vector<quint64> ids(making.size(), ~quint64(0));
    std::atomic<bool> maybe{false};
    const auto idOf = [&](size_t i) {
        if (making[i].first->verts != ~quint64(0) && !MayShareInto(*making[i].first, *making[i].second->outline))
            return;
        const PathListStorage *verts = making[i].second->outline->verts.Storage();
        ids[i] = verts ? verts->id : 0;
        if (ids[i] <= newestBefore && !maybe.load(std::memory_order_relaxed))
            maybe.store(true, std::memory_order_relaxed);
    };
    if (!RunInThreadedBlocks(making.size(), MinOutlinesPerThread, idOf, 256, MaxMakeThreads))
        for (size_t i = 0; i < making.size(); ++i)
            idOf(i);
    if (!maybe.load(std::memory_order_relaxed))
        return false;
    const unsigned bits = FormBits();
    TableForms(bits);
    const size_t mask = formsSize - 1;
    // On threads: each new entry is written by one, the outlines it takes from are only read
    // (but for their runs' count of users and mark of being shared).
    std::vector<char> taken(making.size(), 0);
    // The place of the outline taken as it is (not moved), else none.
    constexpr quint32 Moved = ~quint32(0);
    std::vector<quint32> takenFrom(making.size(), Moved);
    const auto share = [&](size_t i) {
        KeptOutline &k = *making[i].first;
        const quint64 id = ids[i];
        if (id > newestBefore)
            return;
        const Ahead &a = *making[i].second;
        size_t at = FormSlot(id, bits);
        quint32 held;
        while ((held = forms[at].load(std::memory_order_relaxed)) != 0 && formIds[held - 1] != id)
            at = (at + 1) & mask;
        KeptOutline *from = held ? FormOutline(held - 1) : nullptr;
        // The outline as it is, or moved as Get would move it (not one whose move waits).
        if (!from || from->shiftPending
            || Judge(*from, *a.outline, a.transform, toleranceSquared, a.subdivide, visible) == Remake)
            return;
        const QPointF by(a.transform.dx() - from->dx, a.transform.dy() - from->dy);
        if (by.isNull()) {
            TakeOutline(k, *from);
            takenFrom[i] = held - 1;
        } else {
            TakeForm(k, *from);
            k.dx = a.transform.dx();
            k.dy = a.transform.dy();
            k.box = from->box.translated(by);
            k.runs.AssignShifted(from->runs, by);
        }
        taken[i] = held - 1 >= lastOrder.size() ? 2 : 1;
    };
    if (!RunInThreadedBlocks(making.size(), MinOutlinesPerThread, share, 64, MaxMakeThreads))
        for (size_t i = 0; i < making.size(); ++i)
            share(i);
    // The outlines of lists the last frame did not draw are kept apart once made.
    size_t left = 0, apartTaken = 0;
    std::vector<char> apartUsed(apart.size(), 0);
    bool onlyApart = true;
    for (size_t i = 0; i < making.size(); ++i) {
        if (taken[i] != 1 && ids[i] != ~quint64(0)) {
            newLists.push_back(making[i].first);
            if (taken[i] == 2 && takenFrom[i] != Moved && !apartUsed[takenFrom[i] - lastOrder.size()]) {
                apartUsed[takenFrom[i] - lastOrder.size()] = 1;
                ++apartTaken;
            } else {
                onlyApart = false;
            }
        }
        if (!taken[i])
            making[left++] = making[i];
    }
    shared += int(making.size() - left);
    making.resize(left);
    // A paste again that draws part of its shapes, or finds some of them under entries
    // still kept (a freed shape's place), takes part of apart: the rest stays for the next.
    return onlyApart && apartTaken > 0;
}

unsigned KeptOutlines::FormBits() const
{
    // One outline for each vertex list: many shapes may share one (a pooled list), and
    // their slots would make long runs.
    unsigned bits = 10;
    while ((size_t(1) << bits) < 2 * (lastOrder.size() + apart.size()))
        ++bits;
    return bits;
}

bool KeptOutlines::LastFrameHas(quint64 id) const
{
    const size_t mask = formsSize - 1;
    size_t at = FormSlot(id, unsigned(__builtin_ctzll(formsSize)));
    quint32 held;
    while ((held = forms[at].load(std::memory_order_relaxed)) != 0 && formIds[held - 1] != id)
        at = (at + 1) & mask;
    // Each list holds its slot with its first place, and the last frame's come first.
    return held != 0 && held - 1 < lastOrder.size();
}

bool KeptOutlines::MayShareInto(const KeptOutline &k, const PathShape &outline) const
{
    if (k.verts == ~quint64(0))
        return false;
    const PathListStorage *verts = outline.verts.Storage();
    const quint64 id = verts ? verts->id : 0;
    // Not drawn by the last two frames, nor in the order looked through: no picture kept and
    // no outline shared from points to its runs.
    return id != k.verts && id <= newestBefore && k.frame < lastFrame && k.frame + 2 < frame;
}

quint64 KeptOutlines::NewestListId()
{
    return PathListStorage().id;
}

void KeptOutlines::PrefetchAhead() const
{
    if (next + 2 * PrefetchDistance < lastOrder.size())
        PrefetchEntry(lastOrder[next + 2 * PrefetchDistance]);
    if (next + PrefetchDistance < lastOrder.size()) {
        const KeptRuns &runs = lastOrder[next + PrefetchDistance]->runs;
        Prefetch(runs.points.data());
        Prefetch(runs.ends.data());
    }
}

void KeptOutlines::ApplyShifts()
{
    const auto shift = [this](size_t i) { WritePendingShift(*shifting[i]); };
    if (!RunInThreadedBlocks(shifting.size(), 2048, shift))
        for (size_t i = 0; i < shifting.size(); ++i)
            shift(i);
    shifting.clear();
}

void KeptOutlines::EndFrame(bool undrawnMayComeBack)
{
    newestBefore = NewestListId();
    ApplyShifts();
    if (reusedUnmarked) {
        // The outlines lie apart: those some places on are asked for ahead. An outline this
        // frame drew twice (the source of an array) is marked from both places: either one
        // serves as a place to look on from.
        const size_t count = order.size();
        const auto mark = [this, count](size_t i) {
            if (i + PrefetchDistance < count)
                Prefetch(&order[i + PrefetchDistance]->frame);
            KeptOutline &k = *order[i];
            __atomic_store_n(&k.frame, frame, __ATOMIC_RELAXED);
            __atomic_store_n(&k.position, i, __ATOMIC_RELAXED);
        };
        if (!RunInThreadedBlocks(count, MinMarksPerThread, mark, 1024, MaxMakeThreads))
            for (size_t i = 0; i < count; ++i)
                mark(i);
        reusedUnmarked = false;
    }
    // The undo of a delete, soon after it, finds the outlines of the shapes it puts back.
    const quint32 oldest = undrawnMayComeBack ? frame - 1 : frame;
    dropped = false;
    pointsLetGo = false;
    if (live > 2 * order.size() + 1024 && (!undrawnMayComeBack || live > order.size() + lastDrawn))
        DropOlderThan(oldest);
}

void KeptOutlines::DropOlderThan(quint32 oldest)
{
    dropped = true;
    const quint64 givenBackBefore = blocksGivenBack.load(std::memory_order_relaxed);
    // Block by block, on threads when there are many: each block's entries let go, with the
    // slots of those left in order and those let go (or no shape's) from the last.
    const size_t blocks = entries.size();
    if (sweptSlots.size() < blocks * EntriesPerBlock) {
        sweptSlots.resize(blocks * EntriesPerBlock);
        sweptSpare.resize(blocks * EntriesPerBlock);
    }
    std::vector<unsigned> left(blocks);
    const auto sweep = [&](size_t b) {
        KeptOutline *block = entries[b].get();
        Slot *stay = sweptSlots.data() + b * EntriesPerBlock;
        KeptOutline **unused = sweptSpare.data() + b * EntriesPerBlock;
        unsigned n = 0;
        for (size_t i = 0; i < EntriesPerBlock; ++i) {
            KeptOutline &k = block[i];
            if (k.shape && k.frame < oldest)
                k = KeptOutline();
            if (k.shape)
                stay[n++] = Slot{k.shape, &k};
            else
                unused[EntriesPerBlock - 1 - (i - n)] = &k;
        }
        left[b] = n;
    };
    if (!RunInThreadedBlocks(blocks, MinSweptBlocksPerThread, sweep, 1, MaxMakeThreads))
        for (size_t b = 0; b < blocks; ++b)
            sweep(b);
    // In the order the entries lie: a block none of whose entries is left goes, the last
    // taking its place.
    std::vector<size_t> place(blocks);
    for (size_t b = 0; b < blocks; ++b)
        place[b] = b;
    spare.clear();
    size_t kept = 0;
    for (size_t b = 0; b < entries.size();) {
        const size_t swept = place[b];
        if (left[swept] == 0) {
            emptyBlocks.push_back(std::move(entries[b]));
            entries[b] = std::move(entries.back());
            entries.pop_back();
            place[b] = place[entries.size()];
            continue;
        }
        KeptOutline *const *unused = sweptSpare.data() + swept * EntriesPerBlock + left[swept];
        spare.insert(spare.end(), unused, unused + (EntriesPerBlock - left[swept]));
        kept += left[swept];
        ++b;
    }
    live = kept;
    // The outlines let go mostly shared their points with others (copies of a shape, the copies
    // kept apart of a paste's): those stay where they are.
    pointsLetGo = blocksGivenBack.load(std::memory_order_relaxed) != givenBackBefore;
    // No more empty blocks are kept than there are blocks in use.
    if (emptyBlocks.size() > entries.size())
        emptyBlocks.resize(entries.size());
    // The table anew, from the slots the sweep left; the memory of those some places on is
    // asked for ahead.
    SizeTable(0);
    for (size_t b = 0; b < entries.size(); ++b) {
        const Slot *stay = sweptSlots.data() + place[b] * EntriesPerBlock;
        const size_t n = left[place[b]];
        for (size_t j = 0; j < n; ++j) {
            if (j + SlotPrefetchDistance < n)
                Prefetch(&table[HashOf(stay[j + SlotPrefetchDistance].shape, tableBits)]);
            Insert(stay[j]);
        }
    }
}

void OutlineSets::PutRuns(const KeptOutline &outline, Run *at)
{
    const KeptRuns &runs = outline.runs;
    const float top = float(outline.box.top()), bottom = float(outline.box.bottom());
    int start = 0;
    for (int end : runs.ends) {
        *at++ = Run{runs.points.data() + start, end - start, top, bottom};
        start = end;
    }
}

void OutlineSets::Add(const KeptOutline &outline)
{
    const size_t at = kept.size();
    kept.resize(at + outline.runs.ends.size());
    PutRuns(outline, kept.data() + at);
    keptPoints += outline.runs.points.size();
}

namespace {

// The picture painter draws onto when it draws plainly (identity transform, no clip, full
// opacity, source over), or null.
QImage *PlainPicture(QPainter &painter)
{
    QPaintDevice *device = painter.device();
    QImage *image = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device)
                                                                    : nullptr;
    const bool plain = image && !image->isNull() && image->devicePixelRatio() == 1.0
                       && painter.transform().isIdentity() && !painter.hasClipping()
                       && painter.opacity() == 1.0
                       && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    return plain ? image : nullptr;
}

} // namespace

void DrawOutlineSets(QPainter &painter, const std::vector<PenSets> &pens)
{
    size_t points = 0;
    for (const PenSets &p : pens)
        points += p.sets->Points();
    if (points == 0)
        return;
    QImage *image = PlainPicture(painter);
    const unsigned threads = std::min(MaxBandThreads, std::max(1u, std::thread::hardware_concurrency()));
    if (!image || OutlineBandsOff || threads < 2 || points < MinPointsForBands) {
        const bool was = painter.testRenderHint(QPainter::Antialiasing);
        for (const PenSets &p : pens) {
            Begin(painter, p);
            p.sets->own.Draw(painter);
            for (const OutlineSets::Run &run : p.sets->kept)
                DrawRun(painter, run.points, run.count);
        }
        painter.setRenderHint(QPainter::Antialiasing, was);
        return;
    }

    // Each band draws, pen by pen in order, what reaches into its rows, clipped to them.
    std::vector<OutlineSets::Runs> ownRuns(pens.size());
    for (size_t i = 0; i < pens.size(); ++i) {
        const OutlineRuns &own = pens[i].sets->own;
        int start = 0;
        for (int end : own.ends) {
            const QRectF box = BoxOf(own.points.data() + start, size_t(end - start));
            if (box.width() >= 0)
                ownRuns[i].push_back(OutlineSets::Run{own.points.data() + start, end - start,
                                                      float(box.top()), float(box.bottom())});
            start = end;
        }
    }
    const int w = image->width(), h = image->height();

    // The runs of all pens in drawing order, cut into slices; each slice is sorted into the
    // bands on a thread of its own (a count, then the entries), so that a band reads only
    // the runs that reach into it, and in their order.
    struct Segment
    {
        const OutlineSets::Run *runs;
        size_t count, first; // first: the index of its first run among all
        unsigned pen;
    };
    std::vector<Segment> segments;
    size_t total = 0;
    for (size_t p = 0; p < pens.size(); ++p) {
        const OutlineSets::Runs *lists[] = {&ownRuns[p], &pens[p].sets->kept};
        for (const OutlineSets::Runs *list : lists) {
            if (list->empty())
                continue;
            segments.push_back({list->data(), list->size(), total, unsigned(p)});
            total += list->size();
        }
    }
    struct Entry
    {
        const QPointF *points;
        int count;
        unsigned pen;
    };
    struct Slice
    {
        std::vector<size_t> starts; // per band, where its entries begin; one more at the end
        std::vector<Entry> entries;
        // Per run, the first and last bands it reaches (none when first is after last).
        struct Span
        {
            quint16 first, last;
        };
        std::vector<Span> spans;
    };
    // Sorting is light work: threads with some thousands of runs each (waking one costs more
    // than its share of a small frame).
    const size_t slices = std::max<size_t>(1, std::min<size_t>(threads, total / RunsPerSlice + 1));
    // Calls visit(run, pen) for the runs from begin to end of all, in order.
    const auto forRuns = [&](size_t begin, size_t end, auto visit) {
        size_t s = 0;
        while (s + 1 < segments.size() && segments[s + 1].first <= begin)
            ++s;
        for (size_t i = begin; i < end; ++i) {
            while (i >= segments[s].first + segments[s].count)
                ++s;
            visit(segments[s].runs[i - segments[s].first], segments[s].pen);
        }
    };

    // Bands of rows with about the same work: each run's points, and a share for the run
    // itself, spread over its rows (counted in the slices on several threads), so that a
    // design that fills part of the picture still keeps every thread busy with few bands.
    const int bands = std::min(h, int(threads) * BandsPerThread);
    std::vector<std::vector<double>> rowWork(slices);
    const auto countSlice = [&](size_t index) {
        std::vector<double> &work = rowWork[index];
        work.assign(size_t(h) + 1, 0.0);
        forRuns(total * index / slices, total * (index + 1) / slices,
                [&](const OutlineSets::Run &run, unsigned) {
                    if (!(run.bottom >= run.top) || run.bottom < 0.0f || run.top >= float(h))
                        return;
                    const int r0 = int(std::max(0.0, std::floor(double(run.top))));
                    const int r1 = int(std::min(double(h - 1), std::floor(double(run.bottom))));
                    const double share = (double(run.count) + RunWork) / double(r1 - r0 + 1);
                    work[size_t(r0)] += share;
                    work[size_t(r1) + 1] -= share;
                });
    };
    if (!RunInThreadedBlocks(slices, 1, countSlice, 1, threads))
        for (size_t i = 0; i < slices; ++i)
            countSlice(i);
    std::vector<double> cumulative(size_t(h) + 1, 0.0); // the work of the rows above each
    double density = 0.0;
    for (int r = 0; r < h; ++r) {
        for (size_t i = 0; i < slices; ++i)
            density += rowWork[i][size_t(r)];
        cumulative[size_t(r) + 1] = cumulative[size_t(r)] + std::max(0.0, density);
    }
    std::vector<int> bandStart(size_t(bands) + 1, h), bandOfRow(size_t(h), bands - 1);
    bandStart[0] = 0;
    // The bands are taken in order: the first have the most work, the last the least, so
    // that threads started late or slowed by others still end about together.
    for (int b = 1, r = 0; b < bands; ++b) {
        const double before = b + BandWorkSlope * b * double(bands - b) / double(bands - 1);
        const double target = cumulative[size_t(h)] * before / bands;
        r = std::max(r, bandStart[size_t(b) - 1] + 1);
        while (r < h - (bands - b) && cumulative[size_t(r)] < target)
            ++r;
        bandStart[size_t(b)] = std::min(r, h - (bands - b));
    }
    for (int b = 0; b < bands; ++b)
        for (int r = bandStart[size_t(b)]; r < bandStart[size_t(b) + 1]; ++r)
            bandOfRow[size_t(r)] = b;
    // The rows a run may reach a band from.
    std::vector<float> bandTop(static_cast<size_t>(bands)), bandBottom(static_cast<size_t>(bands));
    for (int b = 0; b < bands; ++b) {
        bandTop[size_t(b)] = float(bandStart[size_t(b)]) - float(BandMargin);
        bandBottom[size_t(b)] = float(bandStart[size_t(b) + 1]) + float(BandMargin);
    }
    const auto reaches = [&](const OutlineSets::Run &run, int b) {
        return run.bottom >= run.top && run.bottom >= bandTop[size_t(b)]
               && run.top <= bandBottom[size_t(b)];
    };

    // Kept between frames; a reference, since the threads would each see their own.
    thread_local std::vector<Slice> keptSlices;
    std::vector<Slice> &sorted = keptSlices;
    if (sorted.size() < slices)
        sorted.resize(slices);
    const auto sortSlice = [&](size_t index) {
        Slice &slice = sorted[index];
        const size_t begin = total * index / slices, end = total * (index + 1) / slices;
        slice.starts.assign(size_t(bands) + 1, 0);
        // The bands a run may reach: those of its rows and a row more than the margins on
        // either side; reaches has the last word.
        const auto range = [&](const OutlineSets::Run &run, int &b0, int &b1) {
            if (!(run.bottom >= run.top)) {
                b0 = 1;
                b1 = 0;
                return;
            }
            const double t = std::floor(double(run.top) - BandMargin) - 1;
            const double u = std::floor(double(run.bottom) + BandMargin) + 1;
            b0 = bandOfRow[size_t(std::max(0.0, std::min(t, double(h - 1))))];
            b1 = bandOfRow[size_t(std::max(0.0, std::min(u, double(h - 1))))];
        };
        // The bands a run reaches are one after another: they are found once, counted, and
        // the run then put into each.
        slice.spans.resize(end - begin);
        size_t k = 0;
        forRuns(begin, end, [&](const OutlineSets::Run &run, unsigned) {
            int b0, b1;
            range(run, b0, b1);
            int first = b1 + 1, last = b1;
            for (int b = b0; b <= b1; ++b)
                if (reaches(run, b)) {
                    first = std::min(first, b);
                    last = b;
                    ++slice.starts[size_t(b) + 1];
                }
            slice.spans[k++] = first <= last ? Slice::Span{quint16(first), quint16(last)}
                                             : Slice::Span{1, 0};
        });
        for (size_t b = 1; b <= size_t(bands); ++b)
            slice.starts[b] += slice.starts[b - 1];
        slice.entries.resize(slice.starts[size_t(bands)]);
        std::vector<size_t> at(slice.starts.begin(), slice.starts.end() - 1);
        k = 0;
        forRuns(begin, end, [&](const OutlineSets::Run &run, unsigned pen) {
            const Slice::Span span = slice.spans[k++];
            for (int b = span.first; b <= span.last; ++b)
                slice.entries[at[size_t(b)]++] = Entry{run.points, run.count, pen};
        });
    };
    if (!RunInThreadedBlocks(slices, 1, sortSlice, 1, threads))
        for (size_t i = 0; i < slices; ++i)
            sortSlice(i);

    uchar *bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const QImage::Format format = image->format();
    const auto work = [&](size_t index) {
        const int b = int(index);
        const int y0 = bandStart[size_t(b)];
        const int y1 = bandStart[size_t(b) + 1];
        if (y1 <= y0)
            return;
        // A clip, not a picture of the band's rows alone: Qt's stroker clips lines to
        // the picture's edges, which moves their pixels and their dashes.
        QImage whole(bits, w, h, int(bytesPerLine), format);
        QPainter band(&whole);
        band.setClipRect(QRect(0, y0, w, y1 - y0));
        unsigned begun = ~0u;
        for (size_t s = 0; s < slices; ++s) {
            const Slice &slice = sorted[s];
            const Entry *entries = slice.entries.data() + slice.starts[size_t(b)];
            const size_t n = slice.starts[size_t(b) + 1] - slice.starts[size_t(b)];
            // The points of each run lie apart from the others': those of the runs the band
            // draws next are asked for ahead.
            for (size_t i = 0; i < n && i < size_t(PointsPrefetchDistance); ++i)
                PrefetchPoints(entries[i].points, entries[i].count);
            for (size_t i = 0; i < n; ++i) {
                if (i + PointsPrefetchDistance < n)
                    PrefetchPoints(entries[i + PointsPrefetchDistance].points,
                                   entries[i + PointsPrefetchDistance].count);
                const Entry &e = entries[i];
                if (e.pen != begun) {
                    begun = e.pen;
                    Begin(band, BandPen(pens[e.pen]));
                }
                DrawRun(band, e.points, e.count);
            }
        }
    };
    // A band at a time: the bands are few and their costs differ.
    if (!RunInThreadedBlocks(size_t(bands), 1, work, 1, threads))
        for (int b = 0; b < bands; ++b)
            work(size_t(b));
}

namespace {

// Pictures smaller than this are copied, filled and drawn over on this thread alone.
constexpr size_t MinBytesForPictureBands = 1 << 20;
// Rows of bytes a thread copies or fills at a time, about.
constexpr size_t PictureBandBytes = 128 * 1024;
constexpr unsigned MaxPictureThreads = 8;

// Calls rows(y0, y1) for bands of picture's rows that together make all of them, on several
// threads when the picture is large; false when it was left to the caller.
template <class Rows> bool InPictureBands(const QImage &picture, const Rows &rows)
{
    const size_t bytes = size_t(picture.sizeInBytes());
    const int h = picture.height();
    if (OutlineBandsOff || bytes < MinBytesForPictureBands || h < 2)
        return false;
    const int perBand = std::max(1, int(PictureBandBytes / size_t(picture.bytesPerLine())));
    const size_t bands = size_t((h + perBand - 1) / perBand);
    return RunInThreadedBlocks(bands, 1, [&](size_t b) {
        const int y0 = int(b) * perBand;
        rows(y0, std::min(h, y0 + perBand));
    }, 1, MaxPictureThreads);
}

} // namespace

void CopyPictureBytes(QImage &to, const QImage &from)
{
    uchar *into = to.bits();
    const uchar *bits = from.constBits();
    const size_t line = size_t(from.bytesPerLine());
    if (!InPictureBands(from, [&](int y0, int y1) {
            std::memcpy(into + size_t(y0) * line, bits + size_t(y0) * line, size_t(y1 - y0) * line);
        }))
        std::memcpy(into, bits, size_t(from.sizeInBytes()));
}

void FillPicture(QImage &picture, quint32 value)
{
    uchar *bits = picture.bits();
    const size_t line = size_t(picture.bytesPerLine());
    const int w = picture.width();
    if (picture.depth() != 32 || !InPictureBands(picture, [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y)
                std::fill_n(reinterpret_cast<quint32 *>(bits + size_t(y) * line), w, value);
        }))
        picture.fill(value);
}

void DrawPictureOver(QPainter &painter, const QImage &over)
{
    QImage *onto = PlainPicture(painter);
    if (onto && onto->size() == over.size() && over.devicePixelRatio() == 1.0) {
        uchar *bits = onto->bits();
        const int w = onto->width(), h = onto->height();
        const qsizetype line = onto->bytesPerLine();
        const QImage::Format format = onto->format();
        if (InPictureBands(*onto, [&](int y0, int y1) {
                // The whole picture, as the outlines' bands.
                QImage whole(bits, w, h, int(line), format);
                QPainter band(&whole);
                band.drawImage(QPoint(0, y0), over, QRect(0, y0, w, y1 - y0));
            }))
            return;
    }
    painter.drawImage(0, 0, over);
}

namespace {

bool SameRuns(const OutlineSets::Runs &a, const OutlineSets::Runs &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].points != b[i].points || a[i].count != b[i].count || a[i].top != b[i].top
            || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

bool SamePicture(const QImage &a, const QImage &b)
{
    return a.size() == b.size() && a.format() == b.format() && a.bytesPerLine() == b.bytesPerLine()
           && std::memcmp(a.constBits(), b.constBits(), size_t(a.sizeInBytes())) == 0;
}

// Makes to a copy of from (unless it is from), in its own memory while that has the size.
void CopyPicture(QImage &to, const QImage &from)
{
    if (&to == &from)
        return;
    if (to.size() != from.size() || to.format() != from.format()
        || to.bytesPerLine() != from.bytesPerLine())
        to = QImage(from.size(), from.format());
    if (!to.isNull())
        CopyPictureBytes(to, from);
}

} // namespace

bool KeptPicture::SamePens(const std::vector<PenSets> &drawn, size_t drawnFrom, size_t keptFrom,
                           size_t count) const
{
    for (size_t n = 0; n < count; ++n) {
        const size_t i = keptFrom + n;
        const PenSets &d = drawn[drawnFrom + n];
        const OutlineSets &a = *d.sets, &b = sets[i];
        if (d.antialiased != antialiased[i] || !(d.pen == pens[i])
            || a.keptPoints != b.keptPoints || a.own.ends != b.own.ends
            || a.own.points != b.own.points || !SameRuns(a.kept, b.kept))
            return false;
    }
    return true;
}

bool KeptPicture::Same(const std::vector<PenSets> &drawn, bool drawnLayered, size_t drawnSplit,
                       const QImage &picture) const
{
    if (drawnLayered != layered || drawnSplit != split || drawn.size() != pens.size() || over.isNull())
        return false;
    return SamePens(drawn, 0, 0, drawn.size()) && SamePicture(picture, under);
}

size_t KeptPicture::SameFirst(const std::vector<PenSets> &drawn, const QImage &picture) const
{
    if (split == 0 || drawn.size() < split || over.isNull()
        || (split < pens.size() && (!middleMade || middle.isNull())))
        return 0;
    for (size_t i = 0; i < split; ++i)
        if (drawn[i].sets->changed)
            return 0;
    return SamePens(drawn, 0, 0, split) && SamePicture(picture, under) ? split : 0;
}

bool KeptPicture::SameLast(const std::vector<PenSets> &drawn, size_t drawnSplit) const
{
    if (!selectionLayer || drawnSplit > drawn.size() || drawn.size() - drawnSplit != pens.size() - split)
        return false;
    for (size_t i = drawnSplit; i < drawn.size(); ++i)
        if (drawn[i].sets->changed)
            return false;
    return SamePens(drawn, drawnSplit, split, drawn.size() - drawnSplit);
}

void KeptPicture::Keep(const std::vector<PenSets> &drawn, bool drawnLayered, size_t drawnSplit,
                       const QImage &picture)
{
    valid = false;
    middleMade = false;
    selectionLayer = false;
    layered = drawnLayered;
    split = drawnSplit;
    pens.clear();
    antialiased.clear();
    sets.resize(drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
        pens.push_back(drawn[i].pen);
        antialiased.push_back(drawn[i].antialiased);
        sets[i].own.points = drawn[i].sets->own.points;
        sets[i].own.ends = drawn[i].sets->own.ends;
        sets[i].kept = drawn[i].sets->kept;
        sets[i].keptPoints = drawn[i].sets->keptPoints;
    }
    CopyPicture(under, picture);
}

void KeptPicture::MadeFirst(const QImage &picture)
{
    CopyPicture(middle, picture);
    middleMade = !middle.isNull();
}

void KeptPicture::RestoreFirst(QImage &picture) const
{
    const QImage &first = split < pens.size() ? middle : over;
    CopyPictureBytes(picture, first);
}

void KeptPicture::Made(const QImage &picture)
{
    CopyPicture(over, picture);
    valid = !over.isNull() && !under.isNull();
}

void KeptPicture::Restore(QImage &picture) const
{
    CopyPictureBytes(picture, over);
}

void KeptPicture::Drop()
{
    valid = false;
    under = QImage();
    over = QImage();
    middle = QImage();
    middleMade = false;
    selectionLayer = false;
    pens.clear();
    antialiased.clear();
    std::vector<OutlineSets>().swap(sets);
}
