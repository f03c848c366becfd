/*
 * Cuts the leaves of an imported group to a clip area, and works out what a fill rule makes of a
 * shape. ImportClipArea first merges the clip shapes into one outline with its bounds and a flag
 * for a plain rectangle. ClipToArea then tests the leaves against these, from cheap bounds checks
 * to the boolean cut, and keeps, drops, masks or replaces them; a leaf left whole by a failed cut
 * is noted in the report. NonZeroArea and FillRulesAgree stand apart from this and work on integer
 * runs filled by Clipper.
 */
#include "translators/ImportClip.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "geometry/vector/BooleanBuilder.h"
#include "translators/Translator.h"

#include <QColor>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Clip outlines are flattened this finely (millimetres).
constexpr float kClipTolerance = 0.005f;

// Shared edges count as inside, and there is no tolerance: a box from 0 to 10 lies within 0 to 10,
// but one reaching 10.001 does not.
bool Within(const Rect2 &inner, const Rect2 &outer)
{
    return inner.x >= outer.x && inner.y >= outer.y
           && inner.x + inner.width <= outer.x + outer.width
           && inner.y + inner.height <= outer.y + outer.height;
}

// Whether the flat path lies wholly inside one of the areas (touching counts as inside).
bool InsideOneOf(PathShape *flat, const std::vector<PathShape *> &areas)
{
    for (PathShape *area : areas) {
        PathShape *in = nullptr, *out = nullptr;
        const bool split = flat->SplitByCutter(area, in, out);
        // A split means the path crosses this area's edge. The two halves are new shapes that
        // belong to the caller and are not wanted here; another area may still hold the whole
        // path.
        if (split) {
            delete in;
            delete out;
            continue;
        }
        if (in == flat)
            return true;
    }
    return false;
}

// The pieces of a path's outline inside the union of the areas, in the path's own space. Of
// a closed path, the stretch through its start is one piece.
std::vector<std::unique_ptr<Shape>> OpenPieces(PathShape *path,
                                               const std::vector<PathShape *> &areas)
{
    // Asked of the untouched path, since the pieces cut from it are open and could no longer tell.
    const bool closed = path->IsClosed() && !path->HasBreaks();
    std::vector<std::unique_ptr<Shape>> kept;
    std::unique_ptr<PathShape> rest(static_cast<PathShape *>(path->Clone()));
    rest->parent = nullptr;
    // The clone has no parent to place it, so it takes over the full transform of the original.
    rest->SetXForm(path->FullTransform());
    // Each area takes its part and only the remainder goes on to the next, so a stretch covered by
    // two areas is kept once. A remainder that lies wholly inside is moved to kept and ends the
    // loop; one wholly outside is tried against the next area.
    for (PathShape *area : areas) {
        if (!rest)
            break;
        PathShape *in = nullptr, *out = nullptr;
        if (rest->SplitByCutter(area, in, out)) {
            kept.emplace_back(in);
            rest.reset(out);
        } else if (in == rest.get()) {
            kept.push_back(std::move(rest));
        }
    }
    // Pieces with breaks are split into one path per run.
    std::vector<std::unique_ptr<Shape>> out;
    for (auto &piece : kept) {
        auto *p = static_cast<PathShape *>(piece.get());
        if (p->prims.size() > 1 && p->HasBreaks()) {
            QVector<Shape *> parts;
            p->SplitSubpaths(parts);
            for (Shape *part : parts)
                out.emplace_back(part);
        } else {
            out.push_back(std::move(piece));
        }
    }
    // A closed path whose start is visible comes out cut there: with a length of 10 and the area
    // covering 8 to 10 and 0 to 2, the first piece is 0 to 2 and the last 8 to 10. The first is
    // appended to the last, giving one stretch through the start. With a single piece, first and
    // last would be the same path. The points compared are local ones, hence the test for equal
    // transforms.
    if (closed && out.size() >= 2) {
        auto *first = static_cast<PathShape *>(out.front().get());
        auto *last = static_cast<PathShape *>(out.back().get());
        if (!first->prims.isEmpty() && !last->prims.isEmpty()
            && Point2::Length(first->StartPoint(0) - last->EndPoint(last->prims.size() - 1))
                   < 1e-4f
            && first->xform == last->xform) {
            last->AppendFrom(*first);
            last->JoinGaps(1e-4f, false);
            // Only now, as first points into this element and was still being read.
            out.erase(out.begin());
        }
    }
    return out;
}

// A closed shape's outline as a path of its own, placed where the shape is.
std::unique_ptr<PathShape> PlacedOutline(Shape *shape)
{
    // Null for a shape without an outline, which the caller has to handle. The outline is cloned,
    // so the shape's own stays as it was.
    PathShape *outline = shape->OutlinePath();
    if (!outline)
        return nullptr;
    std::unique_ptr<PathShape> path(static_cast<PathShape *>(outline->Clone()));
    path->parent = nullptr;
    path->SetXForm(shape->FullTransform());
    return path;
}

} // namespace

namespace {

// One millimetre is 4096 units, so 2.5 becomes 10240 and rounding moves a point by at most 1/8192
// millimetre per axis.
constexpr double kRuleScale = 4096.0; // as the boolean operations

// The shape flattened as clip areas are, as integer runs; false for coordinates out of range.
bool FlatRuns(Shape *shape, ClipperLib::Paths &runs)
{
    using namespace ClipperLib;
    std::unique_ptr<PathShape> flat(shape->ToFlatPath(kClipTolerance, XForm::Identity));
    const double limit = double(hiRange) / 2.0;
    Path run;
    int previousEnd = -1;
    for (const Prim &p : flat->prims) {
        for (int v : {p.start, p.end}) {
            // An edge that starts where the previous one ended continues the run, and its start is
            // already in it. Edges 0-1, 1-2, 4-5 give the runs 0, 1, 2 and 4, 5.
            if (v == p.start && p.start == previousEnd)
                continue;
            if (v == p.start && !run.empty()) {
                runs.push_back(run);
                run.clear();
            }
            const Point2 pos = flat->verts[v].pos;
            const double x = double(pos.x) * kRuleScale, y = double(pos.y) * kRuleScale;
            // Checked before rounding, because converting an infinite or too large double to an
            // integer has no defined result. Half of Clipper's range is left as headroom.
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > limit
                || std::fabs(y) > limit)
                return false;
            run.push_back(IntPoint(cInt(std::llround(x)), cInt(std::llround(y))));
        }
        previousEnd = p.end;
    }
    if (!run.empty())
        runs.push_back(run);
    return true;
}

// The area the runs fill by the rule, as loops (not strictly simple: they may touch).
bool Filled(const ClipperLib::Paths &runs, ClipperLib::PolyFillType rule, ClipperLib::Paths &out)
{
    ClipperLib::Clipper clipper;
    clipper.AddPaths(runs, ClipperLib::ptSubject, true);
    return clipper.Execute(ClipperLib::ctUnion, out, rule, rule);
}

// Clipper gives holes the opposite orientation to outer loops, so their signed areas subtract in
// the sum. Dividing by the scale squared returns to square millimetres: a 1 by 1 square is 4096 by
// 4096 units and yields 1.
double NetArea(const ClipperLib::Paths &loops)
{
    double sum = 0.0;
    for (const ClipperLib::Path &loop : loops)
        sum += ClipperLib::Area(loop);
    return std::fabs(sum) / (kRuleScale * kRuleScale);
}

} // namespace

// Rebuilds the shape as straight-edged loops covering its nonzero fill. Null means the coordinates
// were out of range, Clipper failed or nothing was filled, so callers must test the result.
std::unique_ptr<PathShape> NonZeroArea(Shape *shape)
{
    ClipperLib::Paths runs, filled;
    if (!FlatRuns(shape, runs) || !Filled(runs, ClipperLib::pftNonZero, filled))
        return nullptr;
    auto out = std::make_unique<PathShape>();
    for (const ClipperLib::Path &loop : filled) {
        if (loop.size() < 3)
            continue;
        const int first = out->verts.size();
        for (size_t i = 0; i < loop.size(); ++i) {
            Vert v;
            v.pos = Point2(float(double(loop[i].X) / kRuleScale),
                           float(double(loop[i].Y) / kRuleScale));
            v.out = v.in = Point2(1.0f, 0.0f);
            out->verts.append(v);
            Prim prim;
            prim.kind = PRIM_LINE;
            prim.start = first + int(i);
            // The last edge returns to the loop's first vertex: a second loop of four starting at
            // vertex 4 gets 4-5, 5-6, 6-7 and 7-4.
            prim.end = i + 1 < loop.size() ? first + int(i) + 1 : first;
            out->prims.append(prim);
        }
    }
    if (out->prims.isEmpty())
        return nullptr;
    out->InvalidateAll();
    return out;
}

bool FillRulesAgree(Shape *shape)
{
    // The nonzero fill holds the even-odd one: the same area is the same fill.
    ClipperLib::Paths runs, nonZero, evenOdd;
    // Where the areas cannot be worked out the rules count as agreeing, so false always means a
    // measured difference.
    if (!FlatRuns(shape, runs) || !Filled(runs, ClipperLib::pftNonZero, nonZero)
        || !Filled(runs, ClipperLib::pftEvenOdd, evenOdd))
        return true;
    const double a = NetArea(nonZero), b = NetArea(evenOdd);
    // The tolerance grows with the area but not below that of 1. Two 10 by 10 squares drawn the
    // same way and overlapping by half fill 150 by nonzero and 100 by even-odd; 50 is far above
    // 0.015, so the rules differ.
    return a - b <= 1e-4 * std::max(1.0, a);
}

// A null area, or one without a path that has edges, leaves pieces empty, and ClipToArea then
// drops the leaves as lying outside.
ImportClipArea::ImportClipArea(Shape *area)
{
    std::unique_ptr<Shape> tree(area ? Shape::ToPaths(area, kClipTolerance) : nullptr);
    if (!tree)
        return;
    std::vector<Shape *> parts;
    for (ShapeTreeIterator it(tree.get()); it.Current(); it.Next(true))
        if (it.Current()->Type() == Shape::Type_Path
            && !static_cast<PathShape *>(it.Current())->prims.isEmpty())
            parts.push_back(it.Current());
    if (parts.empty())
        return;
    // The area is the union of its shapes (each by the even-odd rule); where the union cannot
    // be made, their outlines together by the even-odd rule.
    Shape *united = parts[0];
    // Owns the latest union, while united only points at it, at the first part or at the whole
    // tree. Parts belong to tree, which therefore has to live until the outline is copied.
    std::unique_ptr<Shape> held;
    for (size_t i = 1; i < parts.size() && united; ++i) {
        BooleanBuilder unite;
        unite.subject = united;
        unite.clip = parts[i];
        if (!unite.Run(Boolean_Union, false, false)) {
            // Pointing united at the tree makes the loop below append the outlines of all the
            // parts, in place of a half-finished union.
            united = tree.get();
            held.reset();
            break;
        }
        std::unique_ptr<Shape> next = unite.TakeResult();
        held = std::move(next);
        united = held.get();
    }
    outline = std::make_unique<PathShape>();
    // Null when a union gave no result; the outline then stays empty and is dropped below.
    if (united) {
        for (ShapeTreeIterator it(united); it.Current(); it.Next(true))
            if (it.Current()->Type() == Shape::Type_Path)
                outline->AppendFrom(*static_cast<PathShape *>(it.Current()));
    }
    if (outline->prims.isEmpty()) {
        outline.reset();
        return;
    }
    outline->InvalidateAll();
    // A borrowed pointer: outline owns the path, so pieces is valid only as long as outline is
    // kept.
    pieces.push_back(outline.get());
    bounds = outline->Bounds();
    // One loop of straight edges along the bounds' sides, every corner a corner of the bounds.
    if (outline->prims.size() <= 5 && !outline->HasBreaks()) {
        const float tol = 1e-4f;
        box = true;
        for (const Vert &v : outline->verts) {
            const bool onX = std::fabs(v.pos.x - bounds.x) < tol
                             || std::fabs(v.pos.x - (bounds.x + bounds.width)) < tol;
            const bool onY = std::fabs(v.pos.y - bounds.y) < tol
                             || std::fabs(v.pos.y - (bounds.y + bounds.height)) < tol;
            box = box && onX && onY;
        }
        // Every edge along a side: a right triangle's corners are corners of its bounds too.
        for (const Prim &prim : outline->prims) {
            const Point2 a = outline->verts[prim.start].pos, b = outline->verts[prim.end].pos;
            // With corners (0,0), (10,0) and (0,10), the edge between the last two differs by 10
            // on both axes and clears the flag.
            box = box && prim.kind == PRIM_LINE
                  && (std::fabs(a.x - b.x) < tol || std::fabs(a.y - b.y) < tol);
        }
    }
}

// Deleting the outline needs the complete PathShape, which is included here.
ImportClipArea::~ImportClipArea() = default;

void ClipToArea(Translator &translator, GroupShape *content, const ImportClipArea &area,
                const ImportClipHooks &hooks, ImportClipReport &report)
{
    const std::vector<PathShape *> &areas = area.pieces;
    const Rect2 &areaBounds = area.bounds;
    Shape *flatArea = area.outline.get();

    for (Shape *leaf : content->CollectLeaves()) {
        if (leaf->owner)
            continue; // a picture's mask goes with its picture
        GroupShape *holder = leaf->parent;
        // Only this leaf: a walk from it would go on to its siblings.
        auto unfile = [&]() {
            const int bucket = translator.BucketOf(leaf);
            if (bucket >= 0) {
                const ColorBucket &b = translator.Buckets()[size_t(bucket)];
                translator.RemoveShapeColor(QColor(b.red, b.green, b.blue), leaf);
            }
        };
        auto drop = [&]() {
            unfile();
            // The hook runs while the leaf is still alive and in its group, so it can look at
            // both.
            if (hooks.dropped)
                hooks.dropped(leaf);
            holder->RemoveChild(leaf, false);
            delete leaf;
        };
        if (areas.empty() || !Rect2::Intersects(leaf->Bounds(), areaBounds)) {
            if (leaf->Type() == Shape::Type_Bitmap) {
                auto *picture = static_cast<BitmapShape *>(leaf);
                if (Shape *mask = picture->mask) {
                    picture->ClearMask();
                    if (hooks.forget)
                        hooks.forget(picture);
                    if (mask->parent)
                        mask->parent->RemoveChild(mask, false);
                    delete mask;
                }
            }
            drop(); // nothing of it shows
            continue;
        }
        if (leaf->Type() == Shape::Type_Bitmap) {
            auto *picture = static_cast<BitmapShape *>(leaf);
            if (picture->mask) {
                report.maskedPictures = true;
                continue;
            }
            PathShape *outline = picture->OutlinePath();
            if (!outline) {
                report.pictures = true;
                continue;
            }
            std::unique_ptr<PathShape> frame(static_cast<PathShape *>(outline->Clone()));
            frame->parent = nullptr;
            frame->SetXForm(picture->FullTransform());
            std::unique_ptr<PathShape> flatFrame(frame->ToFlatPath(kClipTolerance, XForm::Identity));
            // A picture wholly inside needs no mask.
            if (InsideOneOf(flatFrame.get(), areas))
                continue;
            // Pixels are not cut: the visible part of the frame becomes a mask. An empty
            // intersection means that only the bounds met, so the picture goes.
            BooleanBuilder crop;
            crop.subject = frame.get();
            crop.clip = flatArea;
            if (!crop.Run(Boolean_Intersection, false, true)) {
                report.failed = true;
                continue;
            }
            std::unique_ptr<Shape> mask = crop.TakeResult();
            if (!mask) {
                drop();
                continue;
            }
            if (!hooks.attach) {
                report.pictures = true;
                continue;
            }
            // The mask is released to the hook, which has to take ownership of it.
            hooks.attach(picture, mask.release(), holder);
            continue;
        }
        // Bounds within the area's bounds prove containment only when the area fills them, so
        // other outlines need the full test below.
        if (area.box && Within(leaf->Bounds(), areaBounds))
            continue; // inside a rectangle: nothing to test further
        std::unique_ptr<PathShape> flat(leaf->ToFlatPath(kClipTolerance, XForm::Identity));
        if (!flat || flat->prims.isEmpty())
            continue;
        if (InsideOneOf(flat.get(), areas))
            continue; // kept as it is, curves and all
        if (leaf->Type() == Shape::Type_Text) {
            report.text = true; // glyphs are not cut
            continue;
        }
        // Read before unfile below takes the leaf out of its bucket, because the pieces are filed
        // under the same colour. A leaf in no bucket gives black pieces.
        const int bucket = translator.BucketOf(leaf);
        const QColor colour = bucket >= 0 ? QColor(translator.Buckets()[size_t(bucket)].red,
                                                   translator.Buckets()[size_t(bucket)].green,
                                                   translator.Buckets()[size_t(bucket)].blue)
                                          : QColor(0, 0, 0);
        std::vector<std::unique_ptr<Shape>> pieces;
        // Intersecting the closed shape would add stretches of the area's edge to the outline, and
        // these would show as strokes.
        if (leaf->IsClosed() && hooks.outlineOnly && hooks.outlineOnly(leaf)) {
            // A stroke alone: the visible stretches of it, and no edge of the area.
            std::unique_ptr<PathShape> outline = leaf->Type() == Shape::Type_Path
                                                     ? nullptr
                                                     : PlacedOutline(leaf);
            PathShape *path = outline ? outline.get()
                              : leaf->Type() == Shape::Type_Path
                                  ? static_cast<PathShape *>(leaf)
                                  : nullptr;
            if (!path) {
                report.failed = true;
                continue;
            }
            pieces = OpenPieces(path, areas);
        } else if (leaf->IsClosed()) {
            BooleanBuilder cut;
            cut.subject = leaf;
            cut.clip = flatArea;
            if (!cut.Run(Boolean_Intersection, false, true)) {
                report.failed = true;
                continue;
            }
            if (std::unique_ptr<Shape> r = cut.TakeResult()) {
                if (r->Type() == Shape::Type_Group) {
                    auto *g = static_cast<GroupShape *>(r.get());
                    // The children are taken out one by one, since the group is freed at the end
                    // of this block while the pieces live on.
                    while (Shape *c = g->FirstChild()) {
                        g->RemoveChild(c, false);
                        pieces.emplace_back(c);
                    }
                } else {
                    pieces.push_back(std::move(r));
                }
            }
        } else if (leaf->Type() == Shape::Type_Path) {
            pieces = OpenPieces(static_cast<PathShape *>(leaf), areas);
        } else {
            report.failed = true;
            continue;
        }
        // Up to here each failure left the leaf in place; from here on it is replaced. No pieces
        // at all simply means that it disappears.
        unfile();
        Shape *after = leaf;
        for (auto &piece : pieces) {
            Shape *p = piece.release();
            p->cutSetting = leaf->cutSetting;
            translator.AddShapeColor(colour, p);
            p->InvalidateAll();
            holder->InsertChildAfter(p, after, false);
            // Inserting each piece after the one before keeps them in order at the leaf's place in
            // the stack; inserting each directly after the leaf would reverse them.
            after = p;
        }
        if (hooks.dropped)
            hooks.dropped(leaf);
        holder->RemoveChild(leaf, false);
        delete leaf;
    }
    // Groups the clip emptied go as well.
    bool removed = true;
    // Deleting a group invalidates the iterator, so the walk starts again after each removal. That
    // also catches a parent emptied by losing its last subgroup. The content group itself stays
    // even when empty.
    while (removed) {
        removed = false;
        for (ShapeTreeIterator it(content); it.Current(); it.Next(true)) {
            Shape *s = it.Current();
            if (s != content && s->Type() == Shape::Type_Group
                && !static_cast<GroupShape *>(s)->FirstChild()) {
                s->parent->RemoveChild(s, false);
                delete s;
                removed = true;
                break;
            }
        }
    }
}
