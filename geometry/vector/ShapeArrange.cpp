/*
 * Aligns, resizes, distributes, packs, flips, turns, mirrors, reorders and splits the selected
 * shapes, pushing the changes to the given undo stack. The align, size, distribute and pack
 * commands first filter the selection by lock state into a working list, return early if too few
 * shapes remain, measure bounds and push steps with the offsets or factors found. Code shared by
 * both directions takes an axis, 0 for x and 1 for y, so a pair such as AlignShapesX and
 * AlignShapesY differs only in that number. No state is kept here between calls.
 */
#include "geometry/vector/ShapeArrange.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoPathsInThreads.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ShapeArrange {
namespace {

using undo_threads::NoneLocked;

float MinEdge(const Rect2 &r, int axis) { return axis == 0 ? r.x : r.y; }
float Size(const Rect2 &r, int axis) { return axis == 0 ? r.width : r.height; }
float MaxEdge(const Rect2 &r, int axis) { return MinEdge(r, axis) + Size(r, axis); }
float Centre(const Rect2 &r, int axis) { return MinEdge(r, axis) + Size(r, axis) * 0.5f; }

float Edge(const Rect2 &r, int axis, int mode)
{
    return mode == 0 ? MinEdge(r, axis) : mode == 2 ? MaxEdge(r, axis) : Centre(r, axis);
}

Point2 OnAxis(int axis, float value)
{
    return axis == 0 ? Point2(value, 0) : Point2(0, value);
}

void AlignShapes(UndoStack &undo, const QVector<Shape *> &selection, int mode, const QString &variant,
                 int axis)
{
    // None locked: the list is the selection itself, which a long one is moved in threads by.
    const QVector<Shape *> list = NoneLocked(selection) ? selection : CollectAlignShapes(selection);
    if (list.size() < 2)
        return;
    const QString name = QCoreApplication::translate("ShapeArrange", "Align ") + variant;
    UndoGroupScope group(undo, name);
    // Read before anything moves. With a minimum edge of 10 here, a shape at 4 gets the offset 6,
    // and the reference itself gets 0.
    const float target = Edge(list.last()->Bounds(), axis, mode);
    {
        auto threaded = std::make_unique<UndoAlignShapes>(name);
        const auto offsetOf = [&](Shape *s) { return OnAxis(axis, target - Edge(s->Bounds(), axis, mode)); };
        // True means the whole list was handled and the step is ready to push; on false the
        // command is dropped at the end of this block and the loop below does the work.
        if (threaded->MoveInThreads(list, offsetOf, axis == 1)) {
            threaded->SendMoved();
            undo.Push(threaded.release());
            return;
        }
    }
    // Every shape by its own offset, in one step that does not merge; the first move waits
    // for a second, and a move of one shape alone becomes a move step of its own, as any
    // other.
    std::unique_ptr<UndoMoveShape> first;
    std::unique_ptr<UndoAlignShapes> several;
    const int n = list.size();
    const Shape *const *entries = list.constData();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(entries, n, i);
        Shape *s = list.at(i);
        const float offset = target - Edge(s->Bounds(), axis, mode);
        // Along y an exact zero move is left out; along x every shape gets its move.
        if (axis == 1 && offset == 0.0f)
            continue;
        if (!first && !several) {
            first = std::make_unique<UndoMoveShape>(s, OnAxis(axis, offset));
            continue;
        }
        if (first) {
            several = std::make_unique<UndoAlignShapes>(name);
            // Room for the shapes from i on plus the waiting first move: with n = 5 and i = 2 that
            // is 4.
            several->Reserve(n - i + 1);
            several->TakeMove(*first);
            // From here several is the only collector: at most one of the two pointers is set,
            // which the test above and the final push rely on.
            first.reset();
        }
        several->Move(s, OnAxis(axis, offset));
    }
    if (several) {
        several->SendMoved();
        undo.Push(several.release());
    } else if (first) {
        undo.Push(new UndoMoveShapes(*first));
    }
}

void MakeSameSize(UndoStack &undo, const QVector<Shape *> &selection, bool proportional, int axis)
{
    const QVector<Shape *> list = CollectAlignShapes(selection);
    if (list.size() < 2)
        return;
    UndoGroupScope group(undo, axis == 0 ? QCoreApplication::translate("ShapeArrange", "Make same width") : QCoreApplication::translate("ShapeArrange", "Make same height"));
    const float reference = Size(list.last()->Bounds(), axis);
    for (Shape *s : list) {
        const float size = Size(s->Bounds(), axis);
        // A size near zero would make the factor explode, so such a shape keeps its size.
        // Otherwise a reference of 20 over a size of 10 gives 2.
        const float f = std::fabs(size) < 0.0001f ? 1.0f : reference / size;
        const float other = proportional ? f : 1.0f;
        const float sx = axis == 0 ? f : other;
        const float sy = axis == 0 ? other : f;
        // The reference is divided by its own size, gets 1 and needs no step.
        if (sx != 1.0f || sy != 1.0f)
            undo.Push(new UndoScaleShapes(s, sx, sy));
    }
}

} // namespace

QVector<Shape *> CollectAlignShapes(const QVector<Shape *> &selection)
{
    QVector<Shape *> list, locked;
    list.reserve(selection.size() + 1);
    const int n = selection.size();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(selection.constData(), n, i);
        Shape *s = selection.at(i);
        (s->IsLocked() ? locked : list).push_back(s);
    }
    // Placed last, a single locked shape becomes the reference, so the others come to it and it
    // keeps its place. A, locked B, C gives A, C, B.
    if (locked.size() == 1)
        list.push_back(locked.first());
    return list;
}

QVector<Shape *> CollectMovableShapes(const QVector<Shape *> &selection, bool lockedFirst, bool lockedLast)
{
    QVector<Shape *> list;
    if (selection.isEmpty())
        return list;
    list.reserve(selection.size());
    if (lockedFirst && selection.first()->IsLocked())
        list.push_back(selection.first());
    const int n = selection.size();
    for (int i = 0; i < n; ++i) {
        PrefetchShapeAhead(selection.constData(), n, i);
        if (!selection.at(i)->IsLocked())
            list.push_back(selection.at(i));
    }
    // The size check keeps a lone locked shape, already added as the first when both flags are
    // set, from being added again. Locked shapes between the ends are left out.
    if (lockedLast && selection.size() > 1 && selection.last()->IsLocked())
        list.push_back(selection.last());
    return list;
}

QVector<Shape *> CollectUnlockedShapes(const QVector<Shape *> &selection)
{
    return CollectMovableShapes(selection, false, false);
}

void AlignShapesX(UndoStack &undo, const QVector<Shape *> &selection, int mode, const QString &variant)
{
    AlignShapes(undo, selection, mode, variant, 0);
}

void AlignShapesY(UndoStack &undo, const QVector<Shape *> &selection, int mode, const QString &variant)
{
    AlignShapes(undo, selection, mode, variant, 1);
}

void AlignShapeCenters(UndoStack &undo, const QVector<Shape *> &selection)
{
    const QVector<Shape *> list = CollectAlignShapes(selection);
    if (list.size() < 2)
        return;
    UndoGroupScope group(undo, QCoreApplication::translate("ShapeArrange", "Align centers"));
    const Point2 target = list.last()->Bounds().Centre();
    for (Shape *s : list)
        undo.Push(new UndoMoveShapes(s, target - s->Bounds().Centre()));
}

void DistributeShapes(UndoStack &undo, int variant, const QVector<Shape *> &selection,
                      const QString &variantText, int axis)
{
    const QVector<Shape *> list = CollectMovableShapes(selection, true, true);
    // The two outermost shapes keep their place, so a third is needed for anything to move.
    if (list.size() < 3)
        return;
    UndoGroupScope group(undo, QCoreApplication::translate("ShapeArrange", "Distribute ") + variantText);
    struct Entry
    {
        Shape *shape;
        Rect2 bounds;
        float key;
    };
    std::vector<Entry> entries;
    for (Shape *s : list) {
        const Rect2 b = s->Bounds();
        entries.push_back({s, b, variant == 0 ? Centre(b, axis) : MinEdge(b, axis)});
    }
    // The order along the axis replaces the selection order; shapes with equal keys may come out
    // in either order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.key < b.key; });
    const int n = int(entries.size());
    QVector<Shape *> moved;
    QVector<Point2> offsets;
    if (variant == 0) {
        // Centres at 0, 3 and 10 give a step of 5, so the middle one moves by 2.
        const float step = (entries.back().key - entries.front().key) / float(n - 1);
        float p = entries.front().key;
        for (int i = 1; i < n - 1; ++i) {
            p += step;
            moved << entries[i].shape;
            offsets << OnAxis(axis, p - Centre(entries[i].bounds, axis));
        }
    } else {
        // The space left after all sizes is shared out: three widths of 2 across 0 to 12 leave two
        // gaps of 3, and the middle shape starts at 2 + 3 = 5. Sizes that add up to more than the
        // extent give a negative gap, an even overlap.
        const float extent = Size(ShapesBounds(selection), axis);
        float total = 0.0f;
        for (const Entry &e : entries)
            total += Size(e.bounds, axis);
        const float gap = (extent - total) / float(n - 1);
        float edge = MaxEdge(entries.front().bounds, axis);
        for (int i = 1; i < n - 1; ++i) {
            edge += gap;
            moved << entries[i].shape;
            offsets << OnAxis(axis, edge - MinEdge(entries[i].bounds, axis));
            edge += Size(entries[i].bounds, axis);
        }
    }
    undo.Push(new UndoSetShapePositions(moved, offsets));
}

void MakeSameWidth(UndoStack &undo, const QVector<Shape *> &selection, bool proportional)
{
    MakeSameSize(undo, selection, proportional, 0);
}

void MakeSameHeight(UndoStack &undo, const QVector<Shape *> &selection, bool proportional)
{
    MakeSameSize(undo, selection, proportional, 1);
}

void MoveShapesTogether(UndoStack &undo, const QVector<Shape *> &selection, char axisLetter)
{
    const QVector<Shape *> list = CollectMovableShapes(selection, false, true);
    if (list.size() < 2)
        return;
    const int axis = axisLetter == 'h' ? 0 : 1;
    UndoGroupScope group(undo, QCoreApplication::translate("ShapeArrange", "Move together ") + (axis == 0 ? QCoreApplication::translate("ShapeArrange", "horizontally") : QCoreApplication::translate("ShapeArrange", "vertically")));
    const Rect2 ref = list.last()->Bounds();
    const float a = MinEdge(ref, axis), b = MaxEdge(ref, axis), c = (a + b) * 0.5f;
    struct Item
    {
        Shape *shape;
        float centre;
    };
    // Both lists run from the shape nearest the reference outwards, so the packing below keeps the
    // present order on each side.
    QVector<Item> before, after;
    for (Shape *s : list) {
        const float g = Centre(s->Bounds(), axis);
        if (g < c) {
            // Stops at the first centre below g, which keeps before in descending order; after is
            // filled the same way in ascending order. Equal centres stay in list order.
            int i = 0;
            while (i < before.size() && !(before[i].centre < g))
                ++i;
            before.insert(i, {s, g});
        } else if (g > c) {
            int i = 0;
            while (i < after.size() && !(after[i].centre > g))
                ++i;
            after.insert(i, {s, g});
        }
    }
    // With every centre on c there is no side to choose, so the list is halved by position: of
    // five shapes, 0 and 1 go before, 2 stays, and 3 and 4 go after.
    if (before.isEmpty() && after.isEmpty()) {
        const int h = list.size() / 2;
        for (int i = 0; i < list.size(); ++i) {
            if (i < h)
                before.push_back({list[i], c});
            else if (i > h)
                after.push_back({list[i], c});
        }
    }
    // sum is the length already packed. With a = 10 and widths of 3 and 2, the first shape's
    // maximum edge goes to 10 and the second's to 7.
    float sum = 0.0f;
    for (const Item &item : before) {
        const Rect2 r = item.shape->Bounds();
        undo.Push(new UndoMoveShapes(item.shape, OnAxis(axis, a - MaxEdge(r, axis) - sum)));
        sum += Size(r, axis);
    }
    sum = 0.0f;
    for (const Item &item : after) {
        const Rect2 r = item.shape->Bounds();
        undo.Push(new UndoMoveShapes(item.shape, OnAxis(axis, b - MinEdge(r, axis) + sum)));
        sum += Size(r, axis);
    }
}

namespace {

// Lets the flip and turn commands leave the stack alone when no shape would change; null entries
// are passed over.
bool AnyUnlocked(const QVector<Shape *> &selection)
{
    for (const Shape *s : selection)
        if (s && !s->IsLocked())
            return true;
    return false;
}

} // namespace

// The turn and flip steps pass over the locked shapes themselves: they are given the whole
// selection, with no list of the others made for them.
bool FlipShapes(UndoStack &undo, const QVector<Shape *> &selection, bool horizontal,
                const Rect2 *selectionBounds)
{
    if (!AnyUnlocked(selection))
        return false;
    const Point2 pivot = (selectionBounds ? *selectionBounds : ShapesBounds(selection)).Centre();
    undo.Push(new UndoScaleShapes(selection, horizontal ? -1.0f : 1.0f, horizontal ? 1.0f : -1.0f, pivot));
    return true;
}

bool RotateShapes(UndoStack &undo, const QVector<Shape *> &selection, float radians, bool mirrorX,
                  bool mirrorY, const Rect2 *selectionBounds)
{
    if (!AnyUnlocked(selection))
        return false;
    const Point2 pivot = (selectionBounds ? *selectionBounds : ShapesBounds(selection)).Centre();
    undo.Push(new UndoRotateShapes(selection, mirrorX != mirrorY ? -radians : radians, pivot));
    return true;
}

bool MirrorLineTransform(Shape *line, XForm &reflection)
{
    if (!line || line->Type() != Shape::Type_Path)
        return false;
    auto *path = static_cast<PathShape *>(line);
    if (path->prims.size() != 1)
        return false;
    const Prim &prim = path->prims.first();
    if (prim.start < 0 || prim.end < 0 || prim.start >= path->verts.size() || prim.end >= path->verts.size())
        return false;
    const XForm &xf = path->xform;
    const Vert &v0 = path->verts[prim.start], &v1 = path->verts[prim.end];
    // The points are mapped first, so the bend limit applies to the line as placed, not to its own
    // units.
    const Point2 a = xf.Map(v0.pos), b = xf.Map(v1.pos);
    if (prim.kind == PRIM_CUBIC) {
        const Point2 c1 = xf.Map(v0.out), c2 = xf.Map(v1.in);
        const Point2 d = b - a;
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        for (float t : {0.25f, 0.5f, 0.75f}) {
            const Point2 p = CubicPoint(a, c1, c2, b, t);
            const Point2 e = p - a;
            // Distance from the chord by the cross product: for d = (10, 0) and e = (5, 0.2) it is
            // 2 / 10 = 0.2, which passes. Coincident ends have no chord, so the distance from a is
            // used.
            const float off = length > 0.0f ? std::fabs(d.x * e.y - d.y * e.x) / length
                                             : std::sqrt(e.x * e.x + e.y * e.y);
            if (off > 0.25f)
                return false;
        }
    }
    // The steps below bring the line onto the x axis, flip y there and undo the turn and the shift
    // in reverse order. For the line y = 5 with a = (0, 5), the point (3, 8) goes through (3, 3)
    // and (3, -3) to (3, 2).
    const float theta = std::atan2(b.y - a.y, b.x - a.x);
    XForm m;
    XForm::Translate(m, Point2(-a.x, -a.y));
    XForm::Rotate(m, theta);
    XForm::ScaleXY(m, 1.0f, -1.0f);
    XForm::Rotate(m, -theta);
    XForm::Translate(m, a);
    reflection = m;
    return true;
}

bool MirrorAcrossLine(UndoStack &undo, const QVector<Shape *> &selection)
{
    QVector<Shape *> list = CollectMovableShapes(selection, false, true);
    if (list.isEmpty())
        return false;
    // The line leaves the list, so it is not mirrored itself. A lone locked shape never gets here,
    // as CollectMovableShapes returns nothing for it.
    Shape *line = list.takeLast();
    XForm reflection;
    if (!MirrorLineTransform(line, reflection))
        return false;
    undo.Push(new UndoMirrorShapes(list, reflection));
    return true;
}

bool ChangeDrawOrder(UndoStack &undo, const QVector<Shape *> &selection, bool forward, bool toEnd)
{
    const QVector<Shape *> list = CollectUnlockedShapes(selection);
    if (list.isEmpty())
        return false;
    undo.Push(new UndoChangeDrawOrder(list, forward, toEnd));
    return true;
}

void BreakApartShapes(UndoStack &undo, const QVector<Shape *> &selection)
{
    UndoGroupScope group(undo, QCoreApplication::translate("ShapeArrange", "Break apart"));
    QVector<Shape *> allPieces;
    for (Shape *s : selection) {
        if (s->IsLocked())
            continue;
        PathShape *outline = s->OutlinePath();
        if (!outline)
            continue;
        QVector<Shape *> pieces;
        for (const Prim &prim : outline->prims) {
            if (prim.start < 0 || prim.end < 0 || prim.start >= outline->verts.size()
                || prim.end >= outline->verts.size())
                continue;
            auto *piece = new PathShape;
            piece->CopyBaseFrom(*s);
            piece->verts.append(outline->verts[prim.start]);
            piece->verts.append(outline->verts[prim.end]);
            // Curves survive the split because their handles are stored in the two copied
            // vertices; the prim only needs its indices rewritten to 0 and 1.
            piece->prims.append(Prim{prim.kind, 0, 1});
            piece->InvalidateAll();
            pieces << piece;
        }
        allPieces << pieces;
        if (!pieces.isEmpty())
            undo.Push(new UndoAddNewShapes(pieces, s->arrayUser));
    }
    // The originals go only after their pieces have been read and added, and the selection comes
    // last since it names the new pieces.
    undo.Push(new UndoDeleteShapes(selection, false));
    undo.Push(new UndoChangeSelection(allPieces));
}

PageAnchors ComputePageAnchors(const Rect2 &box, const Rect2 &page, float hx, float vy, bool mirrorX,
                               bool mirrorY)
{
    // Mirrors the offset from the centre, not the position: a box from (0, 0) to (10, 4) with hx =
    // 1 and vy = 0 has its anchor at (10, 2), and at (0, 2) when x is mirrored.
    const auto mirror = [&](Point2 p) {
        if (mirrorX)
            p.x = -p.x;
        if (mirrorY)
            p.y = -p.y;
        return p;
    };
    PageAnchors anchors;
    anchors.selection = box.Centre() + mirror(Point2(box.width * 0.5f * hx, box.height * 0.5f * vy));
    // Moving the selection by page - selection brings the two anchors together; with hx = -1 and
    // no mirroring the minimum x edges then line up.
    anchors.page = page.Centre() + mirror(Point2(page.width * 0.5f * hx, page.height * 0.5f * vy));
    return anchors;
}

bool MoveUnlocked(UndoStack &undo, const QVector<Shape *> &selection, const Point2 &offset)
{
    const QVector<Shape *> list = CollectUnlockedShapes(selection);
    if (list.isEmpty())
        return false;
    undo.Push(new UndoMoveShapes(list, offset));
    return true;
}

} // namespace ShapeArrange
