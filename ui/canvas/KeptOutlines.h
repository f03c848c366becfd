#pragma once

#include "ui/canvas/ScreenOutliner.h"

#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class PathShape;
class QImage;
class QPainter;
class Shape;

// The points and run ends of a kept outline, in blocks of memory shared by the outlines made
// after one another on a thread and given back when the last of them lets go: outlines made
// and dropped by the hundred thousand cost few allocations and frees.
class KeptRuns
{
public:
    template <class T> struct View
    {
        T *first = nullptr;
        size_t count = 0;
        T *data() const { return first; }
        size_t size() const { return count; }
        bool empty() const { return count == 0; }
        T *begin() const { return first; }
        T *end() const { return first + count; }
        T &operator[](size_t i) const { return first[i]; }
    };
    View<QPointF> points;
    View<int> ends; // the end of each run in points

    KeptRuns() = default;
    KeptRuns(const KeptRuns &) = delete;
    KeptRuns &operator=(const KeptRuns &) = delete;
    KeptRuns(KeptRuns &&other) noexcept { *this = std::move(other); }
    KeptRuns &operator=(KeptRuns &&other) noexcept;
    ~KeptRuns() { Clear(); }
    // A copy of from's points and ends, in room taken on this thread.
    void Assign(const OutlineRuns &from);
    // The points and ends of with, not copied: both hold them until one is moved (Shift).
    void Share(KeptRuns &with);
    // Adds by to every point; shared points are copied into room taken on this thread first.
    void Shift(const QPointF &by);
    // A copy of from's points moved by by, and its ends, in room taken on this thread.
    void AssignShifted(const KeptRuns &from, const QPointF &by);
    // Room for as many points as from has, and a copy of its ends, taken on this thread;
    // the points are left to WriteShifted.
    void TakeRoomOf(const KeptRuns &from);
    // Writes from's points moved by by into the room TakeRoomOf(from) took.
    void WriteShifted(const KeptRuns &from, const QPointF &by);
    void Clear();

    struct Block;

private:
    // Room for pointCount points (left to the caller) and a copy of the ends, taken on this
    // thread in place of what this held; null when both are empty.
    QPointF *TakeRuns(size_t pointCount, const int *endsFrom, size_t endCount);

    Block *block = nullptr;
    std::atomic<bool> shared{false}; // another outline may hold the same points
};

// The outline a shape had before its last one was made, and what it was made for: taken back
// when the shape comes back to it (an undo of a turn, a zoom back), instead of being made again.
class FormerOutline
{
public:
    struct State;
    FormerOutline() = default;
    FormerOutline(const FormerOutline &) = delete;
    FormerOutline &operator=(const FormerOutline &) = delete;
    FormerOutline(FormerOutline &&other) noexcept { *this = std::move(other); }
    FormerOutline &operator=(FormerOutline &&other) noexcept;
    ~FormerOutline() { Clear(); }
    void Clear();

    State *state = nullptr;          // in the room of block
    KeptRuns::Block *block = nullptr;
};

// A shape's outline in widget pixels as the canvas last drew it, and what it was made for.
struct KeptOutline
{
    // The outline's vertex and primitive lists as they were (PathListStorage's id and writes;
    // no list has the id of a new entry).
    quint64 verts = ~quint64(0), vertWrites = 0, prims = 0, primWrites = 0;
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0; // the paint transform
    float toleranceSquared = 0.0f;
    bool subdivide = false;
    bool culled = false; // some curve was left out for lying off screen
    bool shiftPending = false; // the points are still to be written (ApplyShifts)
    QRectF visible;      // the widget rectangle culled against
    QRectF box;          // of the points
    const Shape *shape = nullptr; // whose outline it is
    quint32 frame = 0;   // the last frame that drew it
    size_t position = 0; // in that frame's order
    QPointF shift;       // to be added to the former's points, while shiftPending
    KeptRuns runs;
    FormerOutline former;
};

// The canvas's outlines of the shapes it drew, kept from frame to frame: a shape whose
// outline lists are unchanged and whose paint transform differs only by a translation gets
// its outline shifted instead of mapped and thinned again; a change of style (selection,
// layer colour) reuses it as it is.
class KeptOutlines
{
public:
    void BeginFrame()
    {
        ++frame;
        lastDrawn = order.size();
        // After a frame that drew far fewer (a delete of most shapes), the order before it
        // stays the one looked through while its outlines are all kept: an undo draws them
        // in it again.
        if (dropped || 2 * order.size() >= lastOrder.size()) {
            lastOrder.swap(order);
            lastFrame = frame - 1;
        }
        order.clear();
        next = 0;
    }
    // The outline of shape (drawn through outline) under transform; null when the shape was
    // already drawn this frame under another transform, so that its kept points stay as the
    // waiting outlines point to them.
    const KeptOutline *Get(Shape *shape, const PathShape &outline, const QTransform &transform,
                           float toleranceSquared, bool subdivide, const QRectF &visible);
    // Between frames' Gets, on any thread: shape's kept outline, or null; the last frame's
    // outline at position in its order (or in that of the frame before it, when the last drew
    // far fewer) is looked at first, and position is left at the one after the outline found
    // there or elsewhere. Only reads.
    KeptOutline *Find(const Shape *shape, size_t &position);
    // What Find gives for the shape whose entry is known, without looking it up.
    KeptOutline *Found(KeptOutline &known, size_t &position) const;
    // Between frames' Gets, on any thread: whether kept, an outline of another vertex list
    // than outline's, that no frame of the last two drew, may take the outline of a shape of
    // outline's list in MakeAhead (a copy made where a deleted shape lay). Only reads.
    bool MayShareInto(const KeptOutline &kept, const PathShape &outline) const;
    // What Get does with a kept outline for these arguments.
    enum Use { Keep, Shift, Remake };
    static Use Judge(const KeptOutline &kept, const PathShape &outline, const QTransform &transform,
                     float toleranceSquared, bool subdivide, const QRectF &visible);
    // Makes kept anew as Get would; on any thread, for an outline no other thread touches
    // meanwhile. Not counted in made. True when it took its former outline back as it lay.
    static bool MakeAgain(KeptOutline &kept, const PathShape &outline, const QTransform &transform,
                          float toleranceSquared, bool subdivide, const QRectF &visible);
    // Moves kept's points in place by the change of transform's offset (a former outline
    // taken back for another place). Not counted in shifted.
    static void ShiftNow(KeptOutline &kept, const QTransform &transform);
    // What Get does with an outline Judge shifts, on any thread, as MakeAgain: the shape
    // moved back to where its former outline lay (an undo of a move) takes that one back as
    // it lay, and true; otherwise the outline is kept as the former and kept gets a moved
    // copy of its points, so that the points a picture shows stay as they are. Counted in
    // neither made nor shifted.
    static bool MoveNow(KeptOutline &kept, const QTransform &transform, const QRectF &visible);
    // Asks for the memory of the last frame's outline at position ahead of Find.
    void PrefetchLast(size_t position) const;
    // Whether Find finds shape at position of the last frame's order, without a lookup.
    bool AtLast(const Shape *shape, size_t position) const
    {
        return position < lastOrder.size() && lastOrder[position]->shape == shape;
    }
    // Ahead of a Find that looks shape up: asks for its slot of the table, or (when the slot
    // has come) for the outline it names.
    void PrefetchSlot(const Shape *shape) const;
    void PrefetchFound(const Shape *shape) const;
    // What Get does with an outline Judge keeps, for this frame, but for the outline's own
    // record of the frame, which EndFrame writes: for an outline no other Get of the frame
    // asks for (a shape the frame draws once).
    void Reuse(KeptOutline &outline)
    {
        ++reused;
        order.push_back(&outline);
        reusedUnmarked = true;
    }
    // The same for each of outlines, in order.
    void Reuse(const std::vector<KeptOutline *> &outlines)
    {
        reused += int(outlines.size());
        order.insert(order.end(), outlines.begin(), outlines.end());
        reusedUnmarked = reusedUnmarked || !outlines.empty();
    }
    // A shape whose outline a frame will ask for, with what Get will be given for it.
    struct Ahead
    {
        Shape *shape;
        const PathShape *outline;
        QTransform transform;
        bool subdivide;
        size_t step = 0; // the caller's, left as it is
    };
    // Makes the outlines of wanted that Get would make, on several threads when there are
    // many (a first frame of a large design, a new zoom), so that the frame's Gets find them
    // made. The outlines are only read meanwhile. With found, it is given the entry of each
    // shape of wanted, in its order (what Find would give for it until the frame ends).
    void MakeAhead(const std::vector<Ahead> &wanted, float toleranceSquared, const QRectF &visible,
                   std::vector<KeptOutline *> *found = nullptr);
    // After a MakeAhead that kept its new lists' outlines apart: those of outlines, which the
    // frame keeps as they are though the last did not draw them (shapes made where freed ones
    // of the same lists lay), are kept apart too where their lists are new to it.
    void KeepApartToo(const std::vector<KeptOutline *> &outlines);
    bool ApartRemade() const { return apartRemade; }
    // Whether the last frame drew kept (during a frame, before EndFrame).
    bool DrawnLast(const KeptOutline &kept) const { return kept.frame + 1 >= frame; }
    // Room for a caller's list of wanted, kept from frame to frame: it may be written in place
    // on threads, and a list of as many is not made again.
    std::vector<Ahead> wantedRoom;
    size_t Count() const { return live; }
    // The last EndFrame let go of some outlines and of some of their points: an outline it let
    // go of was the last to hold them.
    bool PointsLetGo() const { return pointsLetGo; }
    // Writes the points of the outlines Get shifted, on several threads when there are many:
    // before anything reads them.
    void ApplyShifts();
    // Drops the outlines not drawn, once they outnumber those drawn: those the last frame
    // drew stay through this one when undrawn may come back (an undo could put their
    // shapes back).
    void EndFrame(bool undrawnMayComeBack = false);

    // What Get did, for tests and benchmarks; shared: outlines MakeAhead took from another
    // shape's kept one (not counted in made). takenBack: of those made, the outlines that
    // took their former one back as it lay, writing and letting go of no points.
    int made = 0, shifted = 0, reused = 0, shared = 0, takenBack = 0;

private:
    // Frames mostly draw the outlines of the last in its order: the memory of those the next
    // Gets will read is asked for ahead (the entries first, then the points they hold).
    static constexpr size_t PrefetchDistance = 16;
    void PrefetchAhead() const;
    // Gives the new entries of making that a last frame's outline of the same lists serves as
    // it is or moved (a paste, a duplicate) that outline's points, and leaves them out.
    // Also from apart; newLists is given those left with lists no outline of the last frame
    // had, and those taken from apart. True when newLists is some of apart's outlines, each
    // taken by one entry: apart kept from them would be part of what it is.
    bool ShareMade(std::vector<std::pair<KeptOutline *, const Ahead *>> &making,
                   float toleranceSquared, const QRectF &visible, std::vector<KeptOutline *> &newLists);
    // The last frame's outlines by vertex list (ShareMade): an open table of numbers, each
    // one more than a place in formIds (lastOrder's lists, then apart's), 0 for none.
    std::unique_ptr<std::atomic<quint32>[]> forms;
    size_t formsSize = 0;
    std::vector<quint64> formIds;
    // Fills forms from lastOrder and apart on threads; the first of each list in that order
    // holds its slot, as one thread filling them in order would leave it.
    void TableForms(unsigned bits);
    bool formsTabled = false; // by the MakeAhead under way
    unsigned FormBits() const;
    // After TableForms: whether an outline of the last frame was of list id.
    bool LastFrameHas(quint64 id) const;
    // The outline of a place in formIds.
    KeptOutline *FormOutline(quint32 place)
    {
        return place < lastOrder.size() ? lastOrder[place] : &apart[place - lastOrder.size()];
    }
    // Copies of the outlines of lists no outline of the frame before had, as the last
    // MakeAhead of many left them (a paste's, which an undo takes away and a paste again
    // puts back): they stay while their shapes' entries are let go.
    std::vector<KeptOutline> apart;
    bool apartRemade = false; // by the last MakeAhead
    void KeepApart(const std::vector<KeptOutline *> &outlines);
    // No list made after the last frame ended has an id as low as newestBefore (ids only grow).
    static quint64 NewestListId();
    quint64 newestBefore = 0;

    // The entries, in blocks that stay where they are (the orders and the walk point into
    // them), with those no shape has; and an open table from shapes to entries.
    struct Slot
    {
        const Shape *shape;
        KeptOutline *outline;
    };
    KeptOutline *Lookup(const Shape *shape) const;
    KeptOutline &Entry(Shape *shape); // found or added
    KeptOutline *SpareEntry(); // an entry no shape has, taken out of spare
    // Makes the table room for live entries and more, and fills it with them.
    void Rebuild(size_t more);
    // Only the room, left empty.
    void SizeTable(size_t more);
    void Insert(KeptOutline *outline);
    void Insert(const Slot &slot);
    // EndFrame's letting go of the entries no frame from oldest on drew.
    void DropOlderThan(quint32 oldest);
    // k, found away from position: position goes on after k's place in the last frame.
    KeptOutline *PlacedAfter(KeptOutline &k, size_t &position) const;
    std::vector<std::unique_ptr<KeptOutline[]>> entries;
    std::vector<KeptOutline *> spare;
    // Blocks whose entries were all let go, kept for new entries (a paste after its undo
    // adds as many as the undo left).
    std::vector<std::unique_ptr<KeptOutline[]>> emptyBlocks;
    std::vector<Slot> table; // a power of two in size, at most half full
    // The slots of the entries left and the entries let go, block by block, as the last
    // EndFrame to let some go found them (room kept for the next).
    std::vector<Slot> sweptSlots;
    std::vector<KeptOutline *> sweptSpare;
    unsigned tableBits = 0;
    size_t live = 0;
    std::vector<KeptOutline *> shifting;
    // The outlines in the order this frame and the last drew them: frames mostly draw the
    // same shapes in the same order, so the next outline is found without a lookup.
    std::vector<KeptOutline *> order, lastOrder;
    size_t next = 0;
    quint32 frame = 0;
    quint32 lastFrame = 0;   // the frame that drew lastOrder
    size_t lastDrawn = 0;    // outlines the last frame drew
    bool dropped = false;    // the last EndFrame let some outlines go
    bool pointsLetGo = false; // and some of the points they held
    bool reusedUnmarked = false; // some outline of order has not been told its frame yet
    OutlineRuns scratch; // the points of the outline being made on this thread
};

// An allocator that leaves the elements a resize adds as they come, for lists of many whose
// every element is written before it is read.
template <class T>
struct UnsetAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        using other = UnsetAllocator<U>;
    };
    UnsetAllocator() = default;
    template <class U>
    UnsetAllocator(const UnsetAllocator<U> &) noexcept
    {
    }
    template <class U>
    void construct(U *at) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void *>(at)) U;
    }
    template <class U, class... Args>
    void construct(U *at, Args &&...args)
    {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};

// Polylines of one pen waiting to be drawn: runs of kept outlines, and points of their own.
struct OutlineSets
{
    // One run of a kept outline and the rows of that outline's box.
    struct Run
    {
        const QPointF *points;
        int count;
        float top, bottom;
    };
    // Every element is written after the resize that adds it.
    using Runs = std::vector<Run, UnsetAllocator<Run>>;
    OutlineRuns own;
    Runs kept;
    size_t keptPoints = 0;
    // Some kept outline of these was made or shifted this frame: its points may lie where
    // another's did.
    bool changed = false;
    void Add(const KeptOutline &outline);
    // Writes the outline's runs, one entry each, from at on.
    static void PutRuns(const KeptOutline &outline, Run *at);
    // A kept outline of one run, of count points within the rows top to bottom.
    void Add(const QPointF *points, int count, float top, float bottom)
    {
        kept.push_back(Run{points, count, top, bottom});
        keptPoints += size_t(count);
    }
    bool Empty() const { return own.Empty() && kept.empty(); }
    void Clear()
    {
        own.Clear();
        kept.clear();
        keptPoints = 0;
        changed = false;
    }
    size_t Points() const { return own.points.size() + keptPoints; }
};

// Draws waiting outlines, pen by pen in order, straight into a picture: in horizontal bands
// on several threads when there are many points and the painter draws plainly onto the
// picture (identity transform, no clip, full opacity, source over), else through painter.
struct PenSets
{
    QPen pen;
    bool antialiased;
    const OutlineSets *sets;
};
void DrawOutlineSets(QPainter &painter, const std::vector<PenSets> &pens);
// A frame's whole-picture steps, on several threads in bands of rows when the picture is
// large: to becomes a copy of from (of the same size, format and row length); picture is
// filled with one premultiplied value; painter draws over at the origin (in bands when it
// draws plainly onto a picture, as DrawOutlineSets).
void CopyPictureBytes(QImage &to, const QImage &from);
void FillPicture(QImage &picture, quint32 value);
void DrawPictureOver(QPainter &painter, const QImage &over);

// The picture a frame's last outlines made, and the picture and outlines it was made from:
// a frame that draws the same outlines (the same points, in the same places, none made or
// moved since) with the same pens over the same picture takes it instead of drawing them.
struct KeptPicture
{
    bool valid = false;
    QImage under, over;
    // The picture once the first split pens were drawn over under, when they are not all.
    QImage middle;
    bool middleMade = false;
    // The pens drawn: the first split plainly, the others (when layered) on a layer of
    // their own.
    bool layered = false;
    std::vector<QPen> pens;
    std::vector<bool> antialiased;
    size_t split = 0;
    std::vector<OutlineSets> sets;
    // Whether pens, split so, would draw what the kept ones did over a picture equal to under.
    bool Same(const std::vector<PenSets> &pens, bool layered, size_t split,
              const QImage &picture) const;
    // Keeps pens and their outlines, and under a copy of picture (before they are drawn).
    void Keep(const std::vector<PenSets> &pens, bool layered, size_t split, const QImage &picture);
    // How many first pens of pens, none of them changed, draw what the kept split did over
    // a picture equal to under: the kept split, or 0.
    size_t SameFirst(const std::vector<PenSets> &pens, const QImage &picture) const;
    // Whether the pens of drawn from split on, none of them changed, are the kept ones from
    // the kept split on, and those were drawn alone onto a layer (selectionLayer).
    bool SameLast(const std::vector<PenSets> &drawn, size_t split) const;
    // The kept pens from split on were drawn alone onto a clear layer, which holds them still.
    bool selectionLayer = false;
    // Keeps a copy of picture as what the first split pens made.
    void MadeFirst(const QImage &picture);
    // Puts what the first split pens made into picture.
    void RestoreFirst(QImage &picture) const;
    // Keeps a copy of picture as what the kept pens made; valid from then on.
    void Made(const QImage &picture);
    // Puts what the kept pens made into picture.
    void Restore(QImage &picture) const;
    void Drop();

private:
    // Whether count pens of drawn from drawnFrom on are the kept ones from keptFrom on.
    bool SamePens(const std::vector<PenSets> &drawn, size_t drawnFrom, size_t keptFrom,
                  size_t count) const;
};
// How far (pixels, squared) the points of an outline kept for a curve tolerance of
// toleranceSquared may lie from the lines drawn in their place.
double StraightToleranceSquared(float toleranceSquared);
// Turns the threaded bands off (tests compare both ways).
extern bool OutlineBandsOff;
// Leaves every outline to be made as the frame draws it (tests compare both ways).
extern bool OutlinesAheadOff;
// Leaves the wire view's walk to look at every shape itself, none found ahead on threads
// (tests compare both ways).
extern bool WalkAheadOff;
