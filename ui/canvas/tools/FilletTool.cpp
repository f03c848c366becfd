/*
 * Rounds the corner of a shape under a click, or makes a rounded one sharp again, and selects
 * shapes when the press hits neither. Pointer moves classify the nearby corner and leave the
 * result in cornerState; the press just remembers a target and the release acts on both, so a
 * hover has to come before the click. Corners between two lines are solved by StraightCorner,
 * while a curved edge leads on to FindCurvedCorner and RoundCurved. The geometry is worked out in
 * document coordinates, and changes to paths go through the undo stack.
 */
#include "ui/canvas/tools/FilletTool.h"

#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/geometry/Arcs.h"
#include "core/geometry/Distance.h"
#include "core/geometry/LineIntersect.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoCorners.h"
#include "core/undo/UndoCreateShapes.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/ToolCursors.h"
#include "ui/canvas/tools/ToolSelection.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// Both limits are screen pixels. The finders take them as they are but answer in document units,
// so their results are compared with the limit times MmPerPixel.
constexpr float SearchPixels = 6.0f;
constexpr float PickPixels = 4.0f;
constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

bool Fillettable(const Shape *s)
{
    const int t = s->Type();
    return t == Shape::Type_Path || t == Shape::Type_Rect || t == Shape::Type_Polygon;
}

// The sign tells on which side of u the vector v lies, which decides the direction the arc sweeps.
float Cross(const Point2 &u, const Point2 &v)
{
    return u.x * v.y - u.y * v.x;
}

Point2D D(const Point2 &p)
{
    return Point2D(p.x, p.y);
}

} // namespace

FilletTool::FilletTool(EditWindow *c) : UITool(c)
{
    canvas->Host().SetToolPanelsValue(true);
    SetArrowCursor();
}

FilletTool::~FilletTool()
{
    // Pairs with the call in the constructor, so the host's setting lasts as long as the tool
    // does.
    canvas->Host().SetToolPanelsValue(false);
}

float FilletTool::Radius() const
{
    // Read from the host at each use, so a changed radius counts from the next hover or click.
    return canvas->Host().FilletRadius();
}

// The index v refers to the outline path. Every early return before the curved-edge test leaves
// state at 1, so a bad index, a zero radius or a missing outline all read as not applicable.
FilletTool::Corner FilletTool::StraightCorner(Shape *shape, int v, float r)
{
    Corner c;
    if (!shape || !Fillettable(shape) || r == 0.0f)
        return c;
    PathShape *path = shape->OutlinePath();
    if (!path || path->prims.size() < 2 || path->verts.size() <= 2 || v < 0 ||
        v >= path->verts.size())
        return c;
    const int n = path->prims.size();
    // If no primitive ends at v, as at the start of an open path, the last one stands in and the
    // joint test below turns it away.
    int in = n - 1;
    for (int i = 0; i < n; ++i)
        if (path->prims[i].end == v) {
            in = i;
            break;
        }
    const int out = (in + 1) % n;
    // On an open path the last and first primitives share no vertex, so its two ends are no
    // corners.
    if (path->prims[out].start != path->prims[in].end)
        return c;
    c.incoming = in;
    c.outgoing = out;
    if (path->prims[in].kind == PRIM_CUBIC || path->prims[out].kind == PRIM_CUBIC) {
        c.state = 3;
        return c;
    }
    const XForm xf = shape->FullTransform();
    const Point2 P0 = xf.Map(path->StartPoint(in));
    const Point2 C = xf.Map(path->EndPoint(in));
    const Point2 P2 = xf.Map(path->EndPoint(out));
    c.u1 = Point2::Normalized(P0 - C);
    c.u2 = Point2::Normalized(P2 - C);
    const float cosine = Point2::Dot(c.u1, c.u2);
    // Refuses edges within about 0.8 degrees of straight on, where there is nothing to round, or
    // of folded back, where dividing by the sine and tangent of a tiny half angle would blow up.
    if (std::fabs(cosine) >= 0.9999f)
        return c;
    const float theta = std::acos(cosine);
    if (r > 0.0f) {
        // At a right angle with r = 5 the centre lies 5 / sin 45 = 7.07 along the bisector and the
        // tangent points 5 / tan 45 = 5 along the edges. At 60 degrees the tangent points move out
        // to 8.66.
        c.centre = C + Point2::Normalized(c.u1 + c.u2) * (r / std::sin(theta * 0.5f));
        const float along = r / std::tan(theta * 0.5f);
        c.t1 = C + c.u1 * along;
        c.t2 = C + c.u2 * along;
    } else {
        // A cove is centred on the corner itself, so its ends lie at distance -r along the edges
        // whatever the angle.
        c.centre = C;
        c.t1 = C + c.u1 * -r;
        c.t2 = C + c.u2 * -r;
    }
    float s1 = 0, s2 = 0;
    PointLineProjection(c.t1, P0, C, s1);
    PointLineProjection(c.t2, P2, C, s2);
    // The parameter is 0 at an edge's far end and 1 at the corner. A tangent point 5 from the
    // corner on an edge 4 long gives 1 - 5/4 = -0.25: no room.
    c.state = (s1 < 0 || s1 > 1 || s2 < 0 || s2 > 1) ? 2 : 0;
    return c;
}

// Grows a run of equal arcs both ways from prim, then tests the lines around it. first and last
// are written before those tests, so use them only when the result is true.
bool FilletTool::IsRemovableArc(PathShape *path, int prim, int &first, int &last)
{
    if (!path || path->Type() != Shape::Type_Path || prim < 0 || prim >= path->prims.size())
        return false;
    const XForm xf = path->FullTransform();
    const int n = path->prims.size();
    auto arc = [&](int i, Point2 &centre, float &radius) {
        const Prim &p = path->prims[i];
        if (p.kind != PRIM_CUBIC)
            return false;
        const Vert &a = path->verts[p.start], &b = path->verts[p.end];
        return CubicIsArc(xf.Map(a.pos), xf.Map(a.out), xf.Map(b.in), xf.Map(b.pos), centre,
                          radius);
    };
    Point2 centre;
    float radius = 0;
    if (!arc(prim, centre, radius))
        return false;
    auto same = [&](int i) {
        Point2 c2;
        float r2 = 0;
        return arc(i, c2, r2) && std::fabs(r2 - radius) < 0.001f &&
               Point2::Length(c2 - centre) < 0.001f;
    };
    first = last = prim;
    int length = 1;
    // The bound on length ends the walk on a path made wholly of one arc, such as a circle, which
    // is then refused because no straight neighbours remain.
    while (length < n && same((last + 1) % n)) {
        last = (last + 1) % n;
        ++length;
    }
    while (length < n && same((first - 1 + n) % n)) {
        first = (first - 1 + n) % n;
        ++length;
    }
    if (length >= n)
        return false;
    const int before = (first - 1 + n) % n, after = (last + 1) % n;
    if (path->prims[before].kind != PRIM_LINE || path->prims[after].kind != PRIM_LINE)
        return false;
    const Point2D a0 = D(xf.Map(path->StartPoint(before))), a1 = D(xf.Map(path->EndPoint(before)));
    const Point2D b0 = D(xf.Map(path->StartPoint(after))), b1 = D(xf.Map(path->EndPoint(after)));
    Point2D x;
    if (!LineIntersectionD(a0, a1, b0, b1, x))
        return false;
    double ta = 0, tb = 0;
    PointLineProjectionD(x, a0, a1, ta);
    PointLineProjectionD(x, b0, b1, tb);
    // The lines must meet past the end of the first and ahead of the start of the second. Lines
    // (0,0)-(5,0) and (10,5)-(10,10) meet at (10,0), so ta = 2 and tb = -1 and the corner can be
    // restored.
    return ta >= 1.0 - 1e-6 && tb <= 1e-6;
}

void FilletTool::MouseMove(const Point2 &point)
{
    hoverPoint = point;
    Hover();
}

void FilletTool::Hover()
{
    SelectedNode node;
    SegmentHit hit;
    const float a = FindNearestNode(hoverPoint, node, SearchPixels, true);
    const float d = FindNearestSegment(hoverPoint, hit, SearchPixels, true, false);
    int first = -1, last = -1;
    // At an arc's end the node is as near as the segment. The strict comparison then prefers the
    // node.
    if (a > d && hit.shape &&
        IsRemovableArc(static_cast<PathShape *>(hit.shape), hit.primitive, first, last)) {
        canvas->setCursor(ToolCursor(7));
        return;
    }
    if (a >= SearchPixels * MmPerPixel || !node.shape) {
        SetArrowCursor();
        return;
    }
    const Corner c = StraightCorner(node.shape, node.vertex, Radius());
    cornerState = c.state;
    // Only a corner with a curved edge is searched for a curved rounding: two straight
    // edges that do not fit (collinear, no room) stay refused.
    if (c.state == 3) {
        curved = FindCurvedCorner(node.shape, node.vertex, Radius());
        cornerState = curved.state;
    }
    canvas->setCursor(cornerState == 0 ? ToolCursor(4)
                                       : cornerState == 2 ? ToolCursor(6) : ToolCursor(14));
}

void FilletTool::MousePress(const Point2 &p)
{
    hoverPoint = pressPoint = p;
    targetShape = nullptr;
    targetNode = targetPrim = -1;
    SelectedNode node;
    SegmentHit hit;
    const float a = FindNearestNode(p, node, SearchPixels, true);
    const float d = FindNearestSegment(p, hit, SearchPixels, true, false);
    // A press has to be within 4 pixels although hovering answers from 6; farther off it begins a
    // selection.
    if (a > d && d < PickPixels * MmPerPixel && hit.shape &&
        IsRemovableArc(static_cast<PathShape *>(hit.shape), hit.primitive, arcFirst, arcLast)) {
        targetShape = hit.shape;
        targetPrim = hit.primitive;
        return;
    }
    if (a <= PickPixels * MmPerPixel && node.shape) {
        targetShape = node.shape;
        targetNode = node.vertex;
    }
}

void FilletTool::MouseRelease(const Point2 &q)
{
    releasePoint = q;
    Shape *shape = targetShape;
    const int node = targetNode, prim = targetPrim;
    // Cleared before anything acts, so a release without a new press finds no old target.
    targetShape = nullptr;
    targetNode = targetPrim = -1;
    // cornerState dates from the last hover that reached a corner. A corner that does not fit
    // falls through to the selection below.
    if (shape && node >= 0 && cornerState == 0) {
        Round(shape, node);
        Hover();
        return;
    }
    if (shape && prim >= 0) {
        auto *path = static_cast<PathShape *>(shape);
        const int n = path->prims.size();
        // The command gets the lines on both sides of the arc, not the arc. The modulo wraps: with
        // 8 primitives and arcFirst 0 the line before is 7.
        ProgramUndoStack().Push(
            new UndoRemoveFillet(path, (arcFirst - 1 + n) % n, (arcLast + 1) % n));
        Hover();
        return;
    }
    std::vector<Shape *> hits;
    Project *project = CurrentProject();
    Prefs &prefs = CanvasPrefs();
    if (!project)
        return;
    // Measured in screen pixels, so telling a click from a drag does not depend on the zoom.
    if (Point2::Length(q - pressPoint) / MmPerPixel < prefs.DragSelThreshold)
        project->CollectShapesAt(pressPoint, prefs.ClickSelTolerance() * MmPerPixel, hits, false,
                                 true);
    else
        project->CollectShapesInRect(Rect2::FromCorners(pressPoint, q), hits, false);
    ApplyToolSelection(hits, ToolModifiers(), Fillettable);
}

bool FilletTool::Round(Shape *shape, int vertex)
{
    if (shape->Type() == Shape::Type_Path)
        return RoundPath(static_cast<PathShape *>(shape), vertex);
    UndoStack &stack = ProgramUndoStack();
    bool done = false;
    {
        // Conversion and rounding form one undo step. The scope must close before the Undo()
        // below, which takes back the whole group.
        UndoGroupScope group(stack, QStringLiteral("Radius corner"));
        auto *convert = new UndoConvertToPath(shape);
        stack.Push(convert);
        if (convert->newPaths.size() == 1)
            done = RoundPath(convert->newPaths[0], vertex);
    }
    if (!done)
        stack.Undo(); // the shape comes back unconverted
    return done;
}

bool FilletTool::RoundPath(PathShape *path, int vertex)
{
    const float r = Radius();
    const Corner c = StraightCorner(path, vertex, r);
    if (c.state != 0) {
        if (c.state != 3 || r <= 0.0f)
            return false;
        // Found afresh: the path may be the one a conversion just made.
        CurvedCorner solution = FindCurvedCorner(path, vertex, r);
        return RoundCurved(path, solution);
    }
    float a = std::atan2(c.t1.y - c.centre.y, c.t1.x - c.centre.x);
    float b = std::atan2(c.t2.y - c.centre.y, c.t2.x - c.centre.x);
    // With u1 = (1,0), u2 = (0,1) and r = 5 the centre is (5,5) from the corner, a is -90 degrees
    // and b is 180. The product is -1, so the sweep goes down, b becomes -180 and the arc is the
    // short quarter.
    const bool s = Cross(c.u2, c.u1) >= 0.0f;
    QVector<Point2> points;
    if (r > 0.0f) {
        OrderArcAngles(a, b, s);
        ArcToCubics(c.centre, r, a, b, points);
    } else {
        // A cove bends the other way. It is generated from b to a and then reversed, so the points
        // still run from t1 to t2.
        OrderArcAngles(a, b, !s);
        ArcToCubics(c.centre, -r, b, a, points);
        std::reverse(points.begin(), points.end());
    }
    const XForm inverse = XForm::Inverse(path->FullTransform());
    for (Point2 &p : points)
        p = inverse.Map(p);
    // A refused command is freed here by the unique_ptr; an accepted one is released to the stack.
    auto command = std::make_unique<UndoFilletCorner>(path, c.incoming, points);
    if (command->Refused())
        return false;
    ProgramUndoStack().Push(command.release());
    return true;
}

// Sweeping up from 3 to -3 radians, first becomes -3.28, which leaves an arc of 0.28 instead of a
// backward sweep of 6.
void FilletTool::OrderArcAngles(float &first, float &second, bool up)
{
    if (up) {
        if (second > Pi)
            second -= TwoPi;
        if (first > second)
            first -= TwoPi;
    } else {
        if (first > Pi)
            first -= TwoPi;
        if (second > first)
            second -= TwoPi;
    }
}

bool FilletTool::KeyPress(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F: {
        SelectedNode node;
        // This path does not look at cornerState, because RoundPath checks the corner afresh. The
        // key counts as handled even with no corner near.
        if (FindNearestNode(hoverPoint, node, SearchPixels, true) < SearchPixels * MmPerPixel &&
            node.shape)
            Round(node.shape, node.vertex);
        return true;
    }
    case Qt::Key_D:
    case Qt::Key_T:
        return true;
    default:
        return false;
    }
}

void FilletTool::Paint(QPainter &painter)
{
    std::vector<Shape *> shapes;
    SelectedShapesNear(canvas->View().VisibleRect(canvas->width(), canvas->height()), shapes);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(64, 0, 0, 128));
    for (Shape *s : shapes) {
        if (s->Type() != Shape::Type_Path)
            continue;
        auto *path = static_cast<PathShape *>(s);
        const XForm xf = s->FullTransform();
        for (int v = 0; v < path->verts.size(); ++v) {
            // Mapped to the screen before drawing, so the squares stay 6 pixels wide at any zoom.
            const QPointF p = canvas->WorldToScreen(xf.Map(path->verts[v].pos));
            painter.drawRect(QRectF(p.x() - 3, p.y() - 3, 6, 6));
        }
    }
    painter.restore();
}
