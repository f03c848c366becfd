/*
 * Lets the user add, move and remove tabs on the outlines of shapes whose setting cuts, and select
 * shapes with a band when a press finds no such outline. A press picks the mode, moves update the
 * target or the band, and the release turns the result into undo commands, while removals by
 * modifier key or double click take effect at once. A grabbed tab is taken out of its shape for
 * the length of the drag without an undo step, so each way out of the drag has to put it back
 * before a move is recorded. Target points are kept in shape coordinates and pointer points in
 * document coordinates.
 */
#include "ui/canvas/tools/AddTabsTool.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/geometry/CubicCurve.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTabs.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/DrawShapeTabs.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/ToolCursors.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool CutsLines(const Shape *s)
{
    return s && s->cutSetting && s->cutSetting->HasCut();
}

// A null shape or one without a setting gives 0.5, so MouseRelease can ask for the size before it
// has tested whether its search hit a shape.
float TabSize(const Shape *s)
{
    return s && s->cutSetting ? s->cutSetting->tabSize : 0.5f;
}

// The point at the hit's parameter on its primitive, in shape coordinates.
bool SegmentPoint(Shape *shape, const SegmentHit &hit, Point2 &out)
{
    PathShape *path = shape->OutlinePath();
    if (!path || hit.primitive < 0 || hit.primitive >= path->prims.size())
        return false;
    // A straight primitive takes the parameter as the fraction of the way between its ends: t 0.25
    // from (0, 0) to (8, 0) gives (2, 0).
    const Prim &p = path->prims[hit.primitive];
    const Vert &a = path->verts[p.start];
    const Vert &b = path->verts[p.end];
    if (p.kind == PRIM_CUBIC)
        out = CubicPoint(PrimCubic(a, b), hit.t);
    else
        out = a.pos + (b.pos - a.pos) * hit.t;
    return true;
}

// The shape's tab nearest to point within radius (shape coordinates); extra counts too.
bool NearestTab(Shape *shape, const Point2 &point, float radius, const Point2 *extra,
                Point2 &found)
{
    QVector<Point2> tabs = shape->EffectiveTabs(false, false);
    if (extra)
        tabs.push_back(*extra);
    bool any = false;
    float best = radius;
    for (const Point2 &t : tabs) {
        const float d = Point2::Length(t - point);
        // A tab exactly at the radius counts only while none is found; after that a tab must be
        // strictly nearer, so of two at equal distance the earlier one wins.
        if (d < best || (!any && d <= radius)) {
            best = d;
            found = t;
            any = true;
        }
    }
    return any;
}

// Removal and addition go into one group, so that a single undo takes back the whole move. The tab
// must be back in its shape by then, hence PutBack before each call.
void PushMove(Shape *shape, const Point2 &from, const Point2 &to)
{
    UndoStack &stack = ToolUndoStack();
    stack.BeginGroup();
    stack.SetGroupText(QCoreApplication::translate("AddTabsTool", "Move tab"));
    stack.Push(new UndoChangeTabs(shape, UndoChangeTabs::RemoveTab, from, true));
    stack.Push(new UndoChangeTabs(shape, UndoChangeTabs::AddTab, to, true));
    stack.EndGroup();
}

} // namespace

AddTabsTool::AddTabsTool(EditWindow *c) : UITool(c)
{
    SetArrowCursor();
}

AddTabsTool::~AddTabsTool()
{
    PutBack();
}

// Returns the grabbed tab directly, not through the undo stack. Clearing moving makes a second
// call do nothing, so the destructor may call it in any state.
void AddTabsTool::PutBack()
{
    if (moving && grabbedFrom)
        grabbedFrom->AddTab(grabbedTab, false);
    moving = false;
    grabbedFrom = nullptr;
}

// The kind sets how many pixels the outline may lie from point: 0 for presses and double clicks, 2
// for adding on release, 3 for dropping a moved tab. With a tab size of 0.5 these give 5, 0.5 and
// 0.1 pixels. Callers test the result's shape before using the rest.
AddTabsTool::Target AddTabsTool::FindTabTarget(const Point2 &point, int kind) const
{
    Target r;
    SegmentHit hit;
    const float d = FindNearestSegment(point, hit, 25.0f, false, true);
    if (!hit.shape || !CutsLines(hit.shape))
        return r;
    const float s = TabSize(hit.shape);
    const float p = MmPerPixel;
    float radius = 0.0f;
    switch (kind) {
    case 0: radius = std::max(s, 5.0f); break;
    case 1: radius = 25.0f; break;
    case 2: radius = s; break;
    default: radius = std::min(s, 0.1f); break;
    }
    if (d > radius * p)
        return r;
    Point2 onSegment;
    if (!SegmentPoint(hit.shape, hit, onSegment))
        return r;
    r.shape = hit.shape;
    r.point = onSegment;
    // For a press at 0.1 mm per pixel and a tab size of 0.5, tabs within 1.5 of the outline point
    // can be grabbed.
    const float search = kind == 0 ? std::max(s, 15.0f * p) : 1.1f * radius;
    // During a move the grabbed tab is missing from the shape, so it is passed along to count as
    // if still in place.
    r.nearTab = NearestTab(hit.shape, onSegment, search, moving ? &grabbedTab : nullptr, r.tab);
    return r;
}

void AddTabsTool::MousePress(const Point2 &point)
{
    mode = Idle;
    pressed = true;
    pointer = pressPoint = currentPoint = point;
    ignoreRelease = false;
    moving = false;
    targetShape = nullptr;
    const Target t = FindTabTarget(point, 0);
    if (!t.shape || !t.shape->OutlinePath()) {
        mode = Band;
        return;
    }
    mode = OnOutline;
    const Qt::KeyboardModifiers mods = ToolModifiers();
    if (mods & Qt::ControlModifier) {
        PushCommand(new UndoChangeTabs(t.shape, UndoChangeTabs::RemoveAll, Point2(), true));
        // The release acts on OnOutline and Band only, so this mode, like Idle below, keeps it
        // from adding a tab after a removal.
        mode = AllRemoved;
        return;
    }
    // Shift with no tab near falls through and acts as a plain press.
    if ((mods & Qt::ShiftModifier) && t.nearTab) {
        PushCommand(new UndoChangeTabs(t.shape, UndoChangeTabs::RemoveTab, t.tab, true));
        mode = Idle;
        return;
    }
    targetPoint = t.point;
    targetShape = t.shape;
    if (t.nearTab) {
        grabbedTab = t.tab;
        grabbedFrom = t.shape;
        moving = true;
        // Taken out without a command; the release records the move as a whole, or nothing if the
        // tab ends where it was.
        t.shape->RemoveTab(t.tab, false);
    }
}

void AddTabsTool::MouseMove(const Point2 &point)
{
    pointer = point;
    if (pressed && mode == OnOutline) {
        SegmentHit hit;
        const float d = FindNearestSegment(point, hit, 25.0f, false, true);
        Point2 onSegment;
        if (hit.shape && CutsLines(hit.shape) && d <= 25.0f * MmPerPixel
            && SegmentPoint(hit.shape, hit, onSegment)) {
            // Off the outline the last target stays, and the release falls back on it.
            targetPoint = onSegment;
            targetShape = hit.shape;
        }
        canvas->setCursor(ToolCursor(12));
    } else if (pressed && mode == Band) {
        currentPoint = point;
        SetArrowCursor();
    } else {
        snap.Reset();
        // Snapping serves only to find the shape under the pointer for the cursor; the snapped
        // copy is dropped.
        Point2 p = point;
        SnapPointByPrefs(p, nullptr, -1, -1, &snap, 0, false);
        Shape *over = snap.target ? snap.target : snap.shape;
        if (over && over->cutSetting)
            canvas->setCursor(ToolCursor(CutsLines(over) ? 11 : 10));
        else
            SetArrowCursor();
    }
    Update();
}

void AddTabsTool::Update()
{
    SendLaserEvent(LE_Redraw);
    changed = true;
}

void AddTabsTool::MouseRelease(const Point2 &point)
{
    pointer = currentPoint = point;
    if (ignoreRelease) {
        ignoreRelease = false;
        pressed = false;
        return;
    }
    pressed = false;
    const float p = MmPerPixel;
    if (mode == OnOutline && moving) {
        const Target t = FindTabTarget(point, 3);
        const Point2 from = grabbedTab;
        if (t.shape) {
            PutBack();
            // A tab near the drop point, the grabbed one included, cancels the move: the tab is
            // back in place and no undo step is made.
            if (!t.nearTab)
                PushMove(t.shape, from, t.point);
        } else if (targetShape) {
            SegmentHit hit;
            // The kept target is in shape coordinates, while the segment search takes document
            // ones. The search is repeated because the nearest outline there may belong to another
            // shape.
            const Point2 doc = targetShape->FullTransform().Map(targetPoint);
            const float d = FindNearestSegment(doc, hit, 25.0f, false, true);
            Point2 onSegment, other;
            const float s = std::min(TabSize(hit.shape), 0.1f);
            if (hit.shape && CutsLines(hit.shape) && d <= s * p
                && SegmentPoint(hit.shape, hit, onSegment)
                && !NearestTab(hit.shape, onSegment, 1.1f * s, &from, other)) {
                PutBack();
                PushMove(hit.shape, from, onSegment);
            } else {
                PutBack();
            }
        } else {
            PutBack();
        }
    } else if (mode == OnOutline) {
        const Target t = FindTabTarget(point, 2);
        if (t.shape) {
            PushCommand(new UndoChangeTabs(t.shape, UndoChangeTabs::AddTab, t.point, true));
        } else if (targetShape) {
            SegmentHit hit;
            const Point2 doc = targetShape->FullTransform().Map(targetPoint);
            const float d = FindNearestSegment(doc, hit, 25.0f, false, true);
            Point2 onSegment, other;
            const float s = TabSize(hit.shape);
            if (hit.shape && CutsLines(hit.shape) && d <= s * p
                && SegmentPoint(hit.shape, hit, onSegment)
                && !NearestTab(hit.shape, onSegment, 1.1f * s, nullptr, other))
                PushCommand(new UndoChangeTabs(hit.shape, UndoChangeTabs::AddTab, onSegment, true));
        }
    } else if (mode == Band) {
        const float dragPixels = Point2::Length(point - pressPoint) / p;
        const QVector<Shape *> picked = CollectPickedShapes(dragPixels, pressPoint, point);
        const CombinedSelection combined =
            CombineSelection(ToolSelection(), picked, ToolModifiers());
        if (!combined.stop && combined.changed) {
            QVector<Shape *> list;
            for (Shape *s : combined.shapes)
                if (s->Type() != Shape::Type_Bitmap && s->Type() != Shape::Type_QrCode)
                    list.push_back(s);
            // Bitmaps and QR codes are left out, and if nothing else remains the selection stays
            // as it was.
            if (!list.isEmpty())
                PushCommand(new UndoChangeSelection(list));
        }
    }
    moving = false;
    grabbedFrom = nullptr;
    mode = Idle;
}

bool AddTabsTool::DoubleClick(const Point2 &point)
{
    const Target t = FindTabTarget(point, 0);
    if (t.shape && t.nearTab)
        PushCommand(new UndoChangeTabs(t.shape, UndoChangeTabs::RemoveTab, t.tab, true));
    ignoreRelease = true;
    return true;
}

void AddTabsTool::Paint(QPainter &painter)
{
    const QTransform &view = canvas->ViewTransform();
    painter.save();
    if (pressed && mode == OnOutline && targetShape) {
        // Mapped from shape to document to widget before drawing, so the marker's radius of 5 does
        // not follow the zoom.
        const Point2 d = targetShape->FullTransform().Map(targetPoint);
        painter.setPen(QPen(Qt::black, 0));
        painter.setBrush(QColor(0, 0, 255, 96));
        painter.drawEllipse(view.map(QPointF(d.x, d.y)), 5, 5);
    }
    if (pressed && mode == Band)
        DrawSelectionRect(painter, pressPoint, currentPoint);
    painter.restore();
    const Rect2 visible = canvas->View().VisibleRect(canvas->width(), canvas->height());
    for (Shape *s : ToolSelection())
        DrawShapeTabs(painter, view, visible, s);
}
