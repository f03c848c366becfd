/*
 * Finds geometry that would be processed twice, at two levels: whole shapes with matching
 * outlines, and single prims that coincide with or lie on prims of other shapes. FindDuplicates
 * sorts the shapes by bounds and compares near neighbours. FindOverlaps and RemoveOverlaps use a
 * grid to pick candidates and then compare prim by prim; the first only lists what it finds, the
 * second edits the paths. List position decides which partner of an equal pair is kept, so the
 * order of shapes affects the result.
 */
#include "geometry/vector/OverlapFinder.h"

#include "core/base/ProgressSink.h"
#include "core/geometry/Distance.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeGrid.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace {

// Squared, so callers compare it with the squared tolerance and need no root.
float DistSq(const Point2 &a, const Point2 &b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// One shape's entry in the duplicate sweep: the bounds are read once for sorting, and position
// settles ties between equal bounds.
struct BoundsRecord
{
    Rect2 bounds;
    Shape *shape;
    int position;
};

// Positions of the shapes in the input list; a shape listed twice keeps its last position.
QMap<Shape *, int> PositionMap(const QVector<Shape *> &shapes)
{
    QMap<Shape *, int> map;
    for (int i = 0; i < shapes.size(); ++i)
        map[shapes[i]] = i;
    return map;
}

void ReportProgress(ProgressSink *progress, int from, int to, int done, int total)
{
    // Integer steps between from and to: 3 of 8 shapes on a scale of 0 to 100 gives 37. The
    // callers pass the index of the shape just handled, so the value stays short of to.
    if (progress && total > 0)
        progress->SetValue(from + done * (to - from) / total);
}

// The projection test of the overlap search: the point lies closer than tol to the line
// through o and m with its projection on the segment. A zero-length segment never matches.
bool OnSegment(const Point2 &p, const Point2 &o, const Point2 &m, float tol)
{
    if (o == m)
        return false;
    float t = 0.0f;
    const float d = PointLineProjection(p, o, m, t);
    return d < tol && t >= 0.0f && t <= 1.0f;
}

// Shapes whose bounds meet the shape's bounds grown by the tolerance.
QVector<Shape *> Candidates(const ShapeGrid &grid, Shape *shape, float tolerance)
{
    // Growing one of the two bounds by the tolerance is enough to catch shapes that lie that
    // close. The shape's own bounds are in the grid as well, so callers have to skip the shape
    // itself.
    Rect2 area = shape->Bounds();
    Rect2::Inflate(area, tolerance);
    QVector<Shape *> candidates;
    grid.QueryIntersecting(area, candidates);
    return candidates;
}

} // namespace

// Sweeps the records in order of falling x. Each surviving record is compared with those after it,
// and matches are reported and taken out. twins, when given, receives the kept partner at the same
// index as the duplicate; it is appended to, not cleared.
void OverlapFinder::FindDuplicates(float tolerance, QVector<Shape *> *twins)
{
    duplicates.clear();
    // A tolerance that is not positive (or NaN) matches nothing.
    if (!(tolerance > 0.0f))
        return;
    std::vector<BoundsRecord> records;
    records.reserve(size_t(shapes.size()));
    for (int i = 0; i < shapes.size(); ++i)
        records.push_back({shapes[i]->Bounds(), shapes[i], i});
    // Larger x, y, width, height first; list position breaks ties so runs repeat exactly.
    std::sort(records.begin(), records.end(), [](const BoundsRecord &a, const BoundsRecord &b) {
        if (a.bounds.x != b.bounds.x)
            return a.bounds.x > b.bounds.x;
        if (a.bounds.y != b.bounds.y)
            return a.bounds.y > b.bounds.y;
        if (a.bounds.width != b.bounds.width)
            return a.bounds.width > b.bounds.width;
        if (a.bounds.height != b.bounds.height)
            return a.bounds.height > b.bounds.height;
        return a.position < b.position;
    });
    if (duplicateProgress) {
        duplicateProgress->SetLabelText(
            QCoreApplication::translate("OverlapFinder", "Comparing shapes..."));
        duplicateProgress->SetValue(0);
    }
    // With a tolerance of 0.025 the reach is 0.05: bounds at x = 10.00 and 9.96 are compared
    // further, while 9.94 ends the inner sweep.
    const float reach = 2.0f * tolerance;
    // Written as j + 1 < size because size - 1 would wrap round for an empty list. The size is
    // read anew each round since matches shrink the vector.
    for (size_t j = 0; j + 1 < records.size(); ++j) {
        PathShape *outlineJ = records[j].shape->OutlinePath();
        for (size_t i = j + 1; i < records.size();) {
            const Rect2 &bj = records[j].bounds, &bi = records[i].bounds;
            // Later records have an x as small or smaller, so none of them can come back into
            // reach. The negated test also stops on NaN.
            if (!(std::fabs(bj.x - bi.x) < reach))
                break;
            const float dw = bj.width - bi.width, dh = bj.height - bi.height;
            // y and size are not ordered across different x values, so a mismatch here skips one
            // record and does not end the sweep.
            if (!(std::fabs(bj.y - bi.y) < reach) || !(std::sqrt(dw * dw + dh * dh) < reach)) {
                ++i;
                continue;
            }
            PathShape *outlineI = records[i].shape->OutlinePath();
            if (outlineJ && outlineI && outlineJ->MatchesPath(outlineI, tolerance)) {
                duplicates.append(records[i].shape);
                if (twins)
                    twins->append(records[j].shape);
                // Removing the match keeps it from being reported again or becoming a reference
                // itself. i stays put because the next record has moved into its slot. Three equal
                // shapes A, B, C in list order report B and C, both with twin A.
                records.erase(records.begin() + std::ptrdiff_t(i));
                continue;
            }
            ++i;
        }
        if (duplicateProgress && (j + 1) % 16 == 0)
            duplicateProgress->SetValue(int((j + 1) >> 3));
    }
    if (duplicateProgress)
        duplicateProgress->SetValue(int(records.size() >> 3));
}

void OverlapFinder::TakeDuplicates(QVector<Shape *> &list)
{
    FindDuplicates(0.025f, nullptr);
    list = duplicates;
}

// Lists, per shape, the prims that another shape already covers, compared in mapped coordinates.
// Of two coinciding prims the one from the earlier shape is listed; a line lying within a longer
// line is listed whichever shape comes first.
void OverlapFinder::FindOverlaps(float tolerance, ProgressSink *progress, int from, int to)
{
    overlaps.clear();
    ShapeGrid grid;
    grid.BuildQuiet(shapes, ShapeGridMode::Bounds);
    const QMap<Shape *, int> positions = PositionMap(shapes);
    const float tolSq = tolerance * tolerance;
    for (int s = 0; s < shapes.size(); ++s) {
        Shape *shape = shapes[s];
        PathShape *outline = shape->OutlinePath();
        if (!outline)
            continue;
        const XForm t = shape->FullTransform();
        const QVector<Shape *> candidates = Candidates(grid, shape, tolerance);
        OverlapEntry entry;
        entry.shape = shape;
        for (int k = 0; k < outline->prims.size(); ++k) {
            const Prim &pk = outline->prims[k];
            const Vert &ks = outline->verts[pk.start], &ke = outline->verts[pk.end];
            const Point2 a = t.Map(ks.pos), b = t.Map(ke.pos);
            bool matched = false;
            for (Shape *candidate : candidates) {
                if (matched)
                    break;
                if (candidate == shape)
                    continue;
                PathShape *other = candidate->OutlinePath();
                if (!other)
                    continue;
                const int c = positions.value(candidate, -1);
                const XForm u = candidate->FullTransform();
                for (int l = 0; l < other->prims.size() && !matched; ++l) {
                    const Prim &pl = other->prims[l];
                    const Vert &ls = other->verts[pl.start], &le = other->verts[pl.end];
                    const Point2 o = u.Map(ls.pos), m = u.Map(le.pos);
                    if (DistSq(a, o) < tolSq && DistSq(b, m) < tolSq) {
                        if (pk.kind != pl.kind)
                            continue;
                        // Equal ends do not make equal curves, so the handles have to agree too,
                        // each with the handle at the same end.
                        if (pk.kind == PRIM_CUBIC
                            && !(DistSq(t.Map(ks.out), u.Map(ls.out)) < tolSq
                                 && DistSq(t.Map(ke.in), u.Map(le.in)) < tolSq))
                            continue;
                        // Only a partner later in the list counts, which keeps both halves of an
                        // equal pair from being listed. The continue matters as well: the segment
                        // test below would accept the same pair without looking at the order.
                        matched = c > s;
                        continue;
                    }
                    if (DistSq(a, m) < tolSq && DistSq(b, o) < tolSq) {
                        if (pk.kind != pl.kind)
                            continue;
                        // The other prim runs the opposite way, so its in handle is compared with
                        // this one's out handle and the reverse.
                        if (pk.kind == PRIM_CUBIC
                            && !(DistSq(t.Map(ks.out), u.Map(le.in)) < tolSq
                                 && DistSq(t.Map(ke.in), u.Map(ls.out)) < tolSq))
                            continue;
                        matched = c > s;
                        continue;
                    }
                    // A line from 2 to 5 on one from 0 to 10 has t = 0.2 and 0.5 and matches. The
                    // long line tested against the short one gets t below 0 and above 1 and does
                    // not.
                    if (pk.kind == PRIM_LINE)
                        matched = OnSegment(a, o, m, tolerance) && OnSegment(b, o, m, tolerance);
                }
            }
            // k rises through the loop, so prims ends up in ascending order, which RemovePrims
            // relies on.
            if (matched)
                entry.prims.append(k);
        }
        if (!entry.prims.isEmpty())
            overlaps.append(entry);
        ReportProgress(progress, from, to, s, shapes.size());
    }
}

void OverlapFinder::TakeOverlaps(QVector<OverlapEntry> &list, float tolerance,
                                 ProgressSink *progress, int from, int to)
{
    FindOverlaps(tolerance, progress, from, to);
    list = overlaps;
}

// Edits the paths so that overlapping stretches remain once. Each prim k of a shape is tested
// against the prims l of later candidates: a covered l is removed, a k lying inside l is removed
// itself, and a partial overlap shortens l. Positions are compared as stored, without a transform,
// so the paths must share one coordinate space.
void OverlapFinder::RemoveOverlaps(float tolerance, ProgressSink *progress, int from, int to)
{
    overlaps.clear();
    ShapeGrid grid;
    grid.BuildQuiet(shapes, ShapeGridMode::Bounds);
    const QMap<Shape *, int> positions = PositionMap(shapes);
    const float tolSq = tolerance * tolerance;
    for (int s = 0; s < shapes.size(); ++s) {
        Shape *shape = shapes[s];
        PathShape *own = shape->OutlinePath();
        if (!own)
            continue;
        const QVector<Shape *> candidates = Candidates(grid, shape, tolerance);
        for (int k = 0; k < own->prims.size(); ++k) {
            const Point2 a = own->verts[own->prims[k].start].pos;
            const Point2 b = own->verts[own->prims[k].end].pos;
            bool ownRemoved = false;
            for (Shape *candidate : candidates) {
                // Restricting the partners to later positions handles each pair of shapes once,
                // from the earlier one's side.
                if (candidate == shape || positions.value(candidate, -1) <= s)
                    continue;
                PathShape *other = candidate->OutlinePath();
                if (!other)
                    continue;
                OverlapEntry removal;
                removal.shape = candidate;
                for (int l = 0; l < other->prims.size(); ++l) {
                    // A copy, because trim writes to the prim list while the old indices are still
                    // needed.
                    const Prim pl = other->prims[l];
                    const Point2 o = other->verts[pl.start].pos, m = other->verts[pl.end].pos;
                    if ((DistSq(a, o) < tolSq && DistSq(b, m) < tolSq)
                        || (DistSq(a, m) < tolSq && DistSq(b, o) < tolSq)) {
                        removal.prims.append(l);
                        break;
                    }
                    if (o == m)
                        continue;
                    float ta = 0.0f, tb = 0.0f;
                    const float da = PointLineProjection(a, o, m, ta);
                    const float db = PointLineProjection(b, o, m, tb);
                    if (!(da < tolerance && db < tolerance))
                        continue;
                    // k reaches past both ends of l, in either direction. The search goes on
                    // because a long k may cover several prims of the same path; they are
                    // collected and removed together.
                    if ((ta <= 0.0f && tb >= 1.0f) || (ta >= 1.0f && tb <= 0.0f)) {
                        removal.prims.append(l);
                        continue;
                    }
                    // k lies wholly within l. Removals already collected have to be carried out
                    // now, since the break for ownRemoved below leaves before the usual call.
                    if (ta >= 0.0f && ta <= 1.0f && tb >= 0.0f && tb <= 1.0f) {
                        if (!removal.prims.isEmpty()) {
                            RemovePrims(removal);
                            removal.prims.clear();
                        }
                        RemovePrims({shape, {qint32(k)}});
                        ownRemoved = true;
                        break;
                    }
                    // Removing prims shifts the numbering, so l and pl no longer fit the path and
                    // the scan of this candidate ends.
                    if (!removal.prims.isEmpty()) {
                        RemovePrims(removal);
                        removal.prims.clear();
                        break;
                    }
                    // Partial overlap: the covered end of l moves onto a fresh vertex.
                    auto trim = [&](bool startEnd, float tt) {
                        // The vertex may be shared with the neighbouring prim, and moving it in
                        // place would drag that one along; a copy moves only this end.
                        Vert v = other->verts[startEnd ? pl.start : pl.end];
                        v.pos = o + (m - o) * tt;
                        other->verts.append(v);
                        Prim changed = pl;
                        (startEnd ? changed.start : changed.end) = other->verts.size() - 1;
                        other->prims.At(l) = changed;
                    };
                    // With l from 0 to 10, ta = -0.5 and tb = 0.3 mean that k covers the first 3
                    // units, so l now starts at 3. With ta = 0.7 and tb = 1.4 its end moves back
                    // to 7. The last two cases are the same for a k running the other way. A k
                    // lying wholly before or after l changes nothing.
                    if (ta < 0.0f && tb >= 0.0f && tb <= 1.0f)
                        trim(true, tb);
                    else if (ta >= 0.0f && ta <= 1.0f && tb > 1.0f)
                        trim(false, ta);
                    else if (tb < 0.0f && ta >= 0.0f && ta <= 1.0f)
                        trim(true, ta);
                    else if (tb >= 0.0f && tb <= 1.0f && ta > 1.0f)
                        trim(false, tb);
                }
                if (ownRemoved)
                    break;
                if (!removal.prims.isEmpty())
                    RemovePrims(removal);
            }
            // Removal renumbers the path's prims and may change its start prim, so k cannot simply
            // continue. The loop's increment turns -1 into 0.
            if (ownRemoved)
                k = -1; // the own primitives start over
        }
        if (progress && !shapes.isEmpty())
            progress->SetValue(s * (to - from) / shapes.size() + from);
    }
}

// Takes the listed prims out of a path and brings its derived state up to date. entry.prims must
// be in ascending order; shapes of another type and empty lists are ignored.
void OverlapFinder::RemovePrims(const OverlapEntry &entry)
{
    if (!entry.shape || entry.shape->Type() != Shape::Type_Path || entry.prims.isEmpty())
        return;
    auto *path = static_cast<PathShape *>(entry.shape);
    int b = 0;
    bool first = true;
    // Going from the highest index down keeps the smaller indices valid while prims disappear.
    for (int i = entry.prims.size() - 1; i >= 0; --i) {
        const int c = entry.prims[i];
        if (c < 0 || c >= path->prims.size())
            continue;
        path->prims.remove(c);
        if (path->startVertex >= c)
            --path->startVertex;
        // b ends up as the new index of the prim that followed the highest one removed. Taking 1
        // and 4 out of six prims sets b to 4 and then 3; the list is now 0, 2, 3, 5, and index 3
        // is the old prim 5.
        b = first ? c : b - 1;
        first = false;
    }
    // Starting there puts the gap between the end and the start of the path. At 0 or at the list's
    // end it already lies there.
    if (b != path->prims.size() && b != 0)
        path->SetStartPrim(b);
    path->Rebuild();
    // Losing prims can open a loop or split it, so both cached answers are marked for renewal.
    path->stateFlags |= Shape::State_ClosedDirty | Shape::State_SingleLoopDirty;
    path->MarkChanged();
    path->NotifyOwner();
}
