/*
 * Creates ellipses, polygons, rectangles and lines, and replaces a shape by the paths of its
 * outline. Creation commands build their shape, then let the shared Redo and Undo move that one
 * object in and out of the document. Conversion prepares its new paths once in the constructor;
 * Redo and Undo then exchange them with the original, carrying over links, array membership,
 * selection and drawing order. Whatever is out of the document belongs to the command, and the
 * ownership flags flip with each exchange.
 */
#include "core/undo/UndoCreateShapes.h"

#include "core/base/GlobalFlags.h"
#include "core/document/LayerTables.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoLinks_p.h"
#include "core/undo/UndoSupport_p.h"

#include <memory>

using namespace undo_p;

// --- creation -------------------------------------------------------------------------------

UndoCreateShape::~UndoCreateShape()
{
    // True only while the creation is undone; otherwise the document holds the shape.
    if (owned)
        delete shape;
}

void UndoCreateShape::Place(Shape *made, int layer, const Point2 &centre)
{
    shape = made;
    // The layer is clamped to 0 to 31, so -3 becomes 0 and 40 becomes 31.
    shape->cutSetting = CutSettingForLayer(qBound(0, layer, 31), false);
    shape->SetXForm(XForm::FromTranslation(centre));
}

void UndoCreateShape::Redo()
{
    AddShape(shape, true);
    owned = false;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

void UndoCreateShape::Undo()
{
    // The object is kept rather than deleted, so Redo brings back the same pointer that other
    // commands may hold.
    RemoveShape(shape, true);
    owned = true;
    Send(LE_ShapesChanged, LE_LayersInUseChanged);
}

UndoCreateEllipse::UndoCreateEllipse(const Point2 &centre, const Point2 &size, int layer)
{
    auto *e = new EllipseShape;
    Place(e, layer, centre);
    // The size is the full extent and the radii are halves: 40 by 20 gives 20 and 10. The geometry
    // lies around the local origin, as Place has put the centre into the transform.
    e->radiusX = size.x * 0.5f;
    e->radiusY = size.y * 0.5f;
    e->MarkOutlineDirty();
    Redo();
}

QString UndoCreateEllipse::Name() const
{
    return QStringLiteral("Create Ellipse");
}

UndoCreatePolygon::UndoCreatePolygon(const Point2 &centre, const Point2 &size, int layer,
                                     qint32 sides)
{
    auto *p = new PolygonShape;
    Place(p, layer, centre);
    p->radiusX = size.x * 0.5f;
    p->radiusY = size.y * 0.5f;
    p->sides = sides;
    p->MarkOutlineDirty();
    Redo();
}

QString UndoCreatePolygon::Name() const
{
    return QStringLiteral("Create Polygon");
}

UndoCreateRect::UndoCreateRect(const Point2 &centre, const Point2 &size, int layer, float radius)
{
    auto *r = new RectShape;
    Place(r, layer, centre);
    r->halfWidth = size.x * 0.5f;
    r->halfHeight = size.y * 0.5f;
    r->cornerRadius = radius;
    r->MarkOutlineDirty();
    Redo();
}

QString UndoCreateRect::Name() const
{
    return QStringLiteral("Create Rect");
}

UndoNewLine::UndoNewLine(const Point2 &start, const Point2 &startHandle, const Point2 &end,
                         const Point2 &endHandle, int layer)
{
    // Place is not used here: the end points go straight into the vertices and no transform is
    // set.
    auto *path = new PathShape;
    shape = path;
    path->cutSetting = CutSettingForLayer(qBound(0, layer, 31), false);
    Vert a;
    a.pos = start;
    a.out = startHandle;
    // Handles are positions, not offsets, so the opposite one is a reflection through the vertex:
    // start (10, 0) with handle (14, 2) gives (6, -2).
    a.in = start * 2.0f - startHandle;
    a.flag = 1;
    Vert b;
    b.pos = end;
    b.out = endHandle;
    // The curve arrives through this reflected handle, not through endHandle itself: end (50, 0)
    // with handle (60, 0) is approached from (40, 0).
    b.in = end * 2.0f - endHandle;
    b.flag = 1;
    path->verts.append(a);
    path->verts.append(b);
    path->prims.append(Prim{PRIM_CUBIC, 0, 1});
    path->InvalidateAll();
    Redo();
}

UndoNewLine::UndoNewLine(const Point2 &start, const Point2 &end, int layer)
{
    auto *path = new PathShape;
    shape = path;
    path->cutSetting = CutSettingForLayer(qBound(0, layer, 31), false);
    Vert a;
    a.pos = start;
    a.out = a.in = Point2{1.0f, 0.0f};
    Vert b;
    b.pos = end;
    b.out = b.in = Point2{1.0f, 0.0f};
    path->verts.append(a);
    path->verts.append(b);
    path->prims.append(Prim{PRIM_LINE, 0, 1});
    path->InvalidateAll();
    Redo();
}

QString UndoNewLine::Name() const
{
    return QStringLiteral("New Line shape");
}

// --- convert to path ------------------------------------------------------------------------

namespace {

// Neighbouring primitives count as joined when they share a vertex index or their two vertices are
// equal records. The step from the last primitive back to the first is not compared, so an open
// path has no break on that account.
bool HasBreak(const PathShape &path)
{
    for (int i = 1; i < path.prims.size(); ++i) {
        const Prim &a = path.prims[i - 1];
        const Prim &b = path.prims[i];
        if (a.end != b.start && !SameRecord(path.verts[a.end], path.verts[b.start]))
            return true;
    }
    return false;
}

// Sets both pointers, both flags and the project link together; UnlinkPair takes the same set
// apart.
void LinkText(TextShape *text, Shape *path)
{
    text->followedPath = path;
    text->editFlags |= Shape::Edit_HasLinked;
    path->owner = text;
    path->editFlags |= Shape::Edit_Linked;
    AddLink(text, path);
}

void UnlinkPair(Shape *holder, Shape *target)
{
    RemoveLink(target);
    // The holder's own pointer depends on its type: a text follows a path, a bitmap has a mask.
    // The flags and the owner are cleared for either.
    if (holder->Type() == Shape::Type_Text)
        static_cast<TextShape *>(holder)->followedPath = nullptr;
    else if (holder->Type() == Shape::Type_Bitmap)
        static_cast<BitmapShape *>(holder)->ClearMask();
    holder->editFlags &= quint8(~Shape::Edit_HasLinked);
    target->owner = nullptr;
    target->editFlags &= quint8(~Shape::Edit_Linked);
}

} // namespace

UndoConvertToPath::UndoConvertToPath(Shape *shape)
    : converted(shape), pred(Prev(shape)), cutSetting(shape->cutSetting)
{
    // The shape can stand on either side of a link: as a text that follows a path, or as the
    // target of another shape. Both partners are remembered, because Redo cuts these links and
    // Undo has to find them again.
    if (shape->Type() == Shape::Type_Text && (shape->editFlags & Shape::Edit_HasLinked))
        textPath = static_cast<TextShape *>(shape)->followedPath;
    if ((shape->editFlags & Shape::Edit_Linked) && shape->owner)
        linkOwner = shape->owner;

    // A variable text is converted as it would be cut: its current expanded content.
    const bool expand = shape->Type() == Shape::Type_Text
                        && static_cast<TextShape *>(shape)->variableKind != 0
                        && !EvaluateVariableText;
    // Expansion is a global switch, turned on only if it was off, so setting it to false
    // afterwards restores it. The outline is invalidated on both sides of the switch, so that
    // neither state sees the other's text.
    if (expand) {
        EvaluateVariableText = true;
        shape->InvalidateAll();
        shape->MarkOutlineDirty();
    }
    PathShape *outline = shape->OutlinePath();
    if (outline) {
        // The command needs paths of its own, apart from the shape's outline. If the copy is
        // split, only the parts are kept and the copy is freed at the end of this block.
        std::unique_ptr<PathShape> copy(static_cast<PathShape *>(outline->Clone()));
        const QVector<Point2> tabs = shape->EffectiveTabs(false, false);
        copy->SetTabs(tabs, shape->ActiveTabsManual() && !tabs.isEmpty());
        copy->MarkChanged();
        if (HasBreak(*copy)) {
            QVector<Shape *> parts;
            copy->SplitSubpaths(parts);
            for (Shape *p : parts)
                newPaths.append(static_cast<PathShape *>(p));
        } else {
            newPaths.append(copy.release());
        }
    }
    if (expand) {
        EvaluateVariableText = false;
        shape->InvalidateAll();
        shape->MarkOutlineDirty();
        // Builds the unexpanded outline again; the expanded one has been cloned by now.
        shape->OutlinePath();
    }
    Redo();
}

UndoConvertToPath::~UndoConvertToPath()
{
    // After Redo the original is out of the document, after Undo the new paths are, so at most one
    // side is freed here.
    if (ownsConverted)
        delete converted;
    if (ownsNewPaths)
        qDeleteAll(newPaths);
}

QString UndoConvertToPath::Name() const
{
    return QStringLiteral("Convert to Path");
}

void UndoConvertToPath::Redo()
{
    // A shape without an outline gives no paths; Undo makes the same test, so the command then
    // does nothing either way.
    if (newPaths.isEmpty())
        return; // nothing to put in its place
    for (PathShape *p : newPaths) {
        p->cutSetting = cutSetting;
        p->InvalidateAll();
    }
    if (textPath)
        UnlinkPair(converted, textPath);
    if (linkOwner) {
        UnlinkPair(linkOwner, converted);
        // A text follows a single path, so the link passes on only if the conversion gave exactly
        // one. A bitmap owner stays without its mask until Undo.
        if (linkOwner->Type() == Shape::Type_Text && newPaths.size() == 1)
            LinkText(static_cast<TextShape *>(linkOwner), newPaths.first());
    }
    array = converted->arrayUser;
    if (array) {
        // The snapshot and the index are taken before the sources change; Undo needs both.
        arrayBefore = SnapshotArray(array);
        arrayIndex = array->sources.indexOf(converted);
        array->RemoveSource(converted, true);
        converted->arrayUser = nullptr;
        for (PathShape *p : newPaths)
            array->AddSource(p, true, false);
        array->ClaimSources();
    }
    ShapeList *selection = SelectionList();
    // Stays -1 if there is no selection list or the shape is not in it. Otherwise the new paths
    // take over its place: index 2 and three paths fill 2, 3 and 4, and the shape that was at 3
    // moves to 5.
    selectionIndex = selection ? selection->shapes.indexOf(converted) : -1;
    if (selectionIndex >= 0) {
        ShapeVectorRemoveAt(selection->shapes, selectionIndex);
        converted->SetSelected(false);
    }
    Project *doc = Doc();
    // Read while the original is still in the document. Each path is inserted after this same
    // predecessor, so the last of newPaths ends up directly behind it.
    pred = Prev(converted);
    for (int i = 0; i < newPaths.size(); ++i) {
        if (doc && doc->PoolSharing())
            doc->PoolPathLists(newPaths[i]);
        InsertShape(newPaths[i], true, pred);
        if (selectionIndex >= 0) {
            ShapeVectorInsert(selection->shapes, selectionIndex + i, newPaths[i]);
            newPaths[i]->SetSelected(true);
        }
    }
    // Removed last, once its replacements are in place.
    RemoveShape(converted, true);
    ownsConverted = true;
    ownsNewPaths = false;
    Send(LE_GeometryEdited, LE_SelectionChanged);
}

void UndoConvertToPath::Undo()
{
    if (newPaths.isEmpty())
        return;
    // The last new path sits directly after the original's old predecessor, so this finds the old
    // place. It has to be read before the loop takes the paths out.
    InsertShape(converted, true, Prev(newPaths.last()));
    ShapeList *selection = SelectionList();
    for (PathShape *p : newPaths) {
        if (selection)
            selection->Remove(p);
        RemoveShape(p, true);
        if (array) {
            array->RemoveSource(p, true);
            p->arrayUser = nullptr;
        }
    }
    // The saved index is valid again only now that the new paths have left the selection.
    if (selection && selectionIndex >= 0) {
        ShapeVectorInsert(selection->shapes, selectionIndex, converted);
        converted->SetSelected(true);
    }
    if (textPath)
        LinkText(static_cast<TextShape *>(converted), textPath);
    if (linkOwner) {
        // The single new path's link leaves with it, so no entry points at a shape that is
        // out of the document.
        if (linkOwner->Type() == Shape::Type_Text && newPaths.size() == 1)
            UnlinkPair(linkOwner, newPaths.first());
        if (linkOwner->Type() == Shape::Type_Text) {
            LinkText(static_cast<TextShape *>(linkOwner), converted);
        } else if (linkOwner->Type() == Shape::Type_Bitmap) {
            // A mask link is put back by hand: pointer, owner, both flags and the project link,
            // the counterpart of what UnlinkPair cleared.
            static_cast<BitmapShape *>(linkOwner)->mask = converted;
            linkOwner->editFlags |= Shape::Edit_HasLinked;
            converted->owner = linkOwner;
            converted->editFlags |= Shape::Edit_Linked;
            AddLink(linkOwner, converted);
        }
    }
    if (array) {
        array->AddSource(converted, true, false);
        RestoreSourceIndex(array, converted, arrayIndex);
        array->ClaimSources();
        // The snapshot is applied last, so it settles the sources and their users after the single
        // steps above.
        RestoreArray(arrayBefore);
    }
    ownsConverted = false;
    ownsNewPaths = true;
    Send(LE_GeometryEdited, LE_SelectionChanged);
}
