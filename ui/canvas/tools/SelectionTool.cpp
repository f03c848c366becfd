/*
 * Selects shapes and edits the selection through handles placed around its bounds, and pulls guide
 * lines in from the canvas edges. A press chooses the mode from the nearest handle or the shape
 * under the pointer. Each drag step then undoes the previous preview and builds a new command from
 * the press position and the bounds at the press, and the release pushes the last one. Text bend,
 * corner radius and polygon sides push their commands during the drag instead. Handles and bounds
 * are cached and rebuilt when the shape or list edit serials have moved on.
 */
#include "ui/canvas/tools/SelectionTool.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/ShapePrefetch.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoModel.h"
#include "core/undo/UndoScale.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoText.h"
#include "core/undo/UndoTransform.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/EditWindowHost.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/ToolCursors.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QTimerEvent>

#include <cmath>

namespace {

// Measured on screen, so handles are equally easy to hit at every zoom.
constexpr float HandleRadiusPixels = 8.0f;
constexpr int GuideLayerSlot = 30;

// Ctrl inverts the preference: snapping runs when it is enabled and Ctrl is up, or disabled and
// Ctrl is down.
bool SnappingActive()
{
    const bool ctrl = ToolModifiers() & Qt::ControlModifier;
    return CanvasPrefs().ObjSnapEnabled() != ctrl;
}

// A snap onto a shape of a hidden layer counts as none.
void DropHiddenSnap(SnapResult &snap)
{
    if (snap.shape && snap.shape->IsLayerHidden())
        snap.Reset();
}

} // namespace

// Compares both sides and the centre of the moved box with those of nearby shapes, separately for
// x and y, so the two guides may come from different shapes. With a snap distance of 10 and 0.1 mm
// per pixel, the tolerance is 1.5 mm. Each guide reports the line found and the edge of the moved
// box that matched it.
AlignmentGuide FindAlignmentGuides(const Rect2 &moved)
{
    AlignmentGuide g;
    Prefs &prefs = CanvasPrefs();
    if (!CurrentProject() || !prefs.ObjSnapEnabled() || prefs.ObjSnap() == 0.0f)
        return g;
    const float tolerance = prefs.ObjSnap() * MmPerPixel * 1.5f;
    const float xs[] = {moved.x, moved.x + moved.width / 2, moved.x + moved.width};
    const float ys[] = {moved.y, moved.y + moved.height / 2, moved.y + moved.height};
    // Only shapes with an edge or centre within the tolerance of one of the six can count.
    std::vector<Shape *> candidates;
    UIToolWithGuides::ShapesLinedUpWith({xs[0], xs[1], xs[2]}, {ys[0], ys[1], ys[2]}, tolerance,
                                        candidates);
    float bestX = 1e26f, bestY = 1e26f;
    for (Shape *s : candidates) {
        // Selected shapes are the ones being moved, so they can't serve as their own guides.
        if (s->IsSelected() || s->IsLayerHidden())
            continue;
        const Rect2 &b = s->Bounds();
        // The centre comes first, so a moved edge equally far from a centre and a side takes the
        // centre.
        const float others[] = {b.x + b.width / 2, b.x, b.x + b.width};
        const float othersY[] = {b.y + b.height / 2, b.y, b.y + b.height};
        // Strictly nearer candidates replace, so ties keep the earlier one.
        auto axis = [&](const float(&edges)[3], const float(&lines)[3], float &best, bool &found,
                        float &line, float &edge) {
            for (float e : edges)
                for (float l : lines) {
                    const float d = std::fabs(e - l);
                    if (d < tolerance && d < best) {
                        best = d;
                        found = true;
                        line = l;
                        edge = e;
                    }
                }
        };
        axis(xs, others, bestX, g.foundX, g.x, g.edgeX);
        axis(ys, othersY, bestY, g.foundY, g.y, g.edgeY);
    }
    g.distance = std::min(bestX, bestY);
    return g;
}

SelectionTool::SelectionTool(EditWindow *c) : UIToolWithGuides(c)
{
    SetArrowCursor();
    RebuildHandles();
}

// A drag cut short by the tool's end leaves no change behind, because its preview is undone and
// never pushed.
SelectionTool::~SelectionTool()
{
    if (autoScrollTimer)
        killTimer(autoScrollTimer);
    DropPreview();
    InteractiveEditFlag = false;
}

// Commands held here are already in effect: DragStep only constructs them, with no separate step
// to apply them. Discarding one therefore means undoing it before deleting it.
void SelectionTool::DropPreview()
{
    if (preview) {
        preview->Undo();
        preview.reset();
    }
}

// Works only while Alt is down and runs after the ordinary snap, whose result in snap it may
// replace. It adds the delta to bounds, so bounds must still describe the selection as it was at
// the press.
void SelectionTool::SnapToAlignmentGuides(const Point2 &delta, const Point2 &pointer)
{
    // Remembering the earlier state makes the step that loses a guide count as a change too, not
    // just the one that finds it.
    const bool was = guideActive;
    guideActive = false;
    if (ToolModifiers() & Qt::AltModifier) {
        Rect2 moved = bounds;
        moved.x += delta.x;
        moved.y += delta.y;
        const AlignmentGuide g = FindAlignmentGuides(moved);
        if ((g.foundX || g.foundY)
            && (snap.type == SnapResult::None || snap.type == SnapResult::Grid
                || Point2::LengthSquared(pointer - snap.point) > g.distance)) {
            guideActive = true;
            guideVertical = g.foundX;
            guideHorizontal = g.foundY;
            guidePosition = Point2(g.foundX ? g.x : 0.0f, g.foundY ? g.y : 0.0f);
            snap.point = pointer;
            // Shifts the pointer by the gap between edge and guide. If the box's edge is at 101
            // and the guide at 100, the point moves 1 to the left, which brings the edge onto the
            // line.
            if (g.foundX)
                snap.point.x -= g.edgeX - g.x;
            if (g.foundY)
                snap.point.y -= g.edgeY - g.y;
            // DragStep uses snap.point only when the type isn't None, so a guide found without
            // another snap needs a type of its own.
            snap.type = snap.type == SnapResult::None ? SnapResult::GuideBoth : snap.type;
        }
    }
    if (guideActive || was)
        changed = true;
}

// Passes on the present Ctrl state, so a rebuild caused by an edit doesn't drop the extra handles.
void SelectionTool::RebuildIfStale()
{
    if (builtShapeSerial != Shape::editSerial || builtListSerial != ShapeList::editSerial)
        RebuildHandles(ctrlHandles);
}

void SelectionTool::RebuildHandles(bool withCtrl)
{
    ctrlHandles = withCtrl;
    handles.clear();
    const QVector<Shape *> selection = ToolSelection();
    // Stored before the early return below, so an empty selection isn't rebuilt on every hover.
    builtShapeSerial = Shape::editSerial;
    builtListSerial = ShapeList::editSerial;
    bounds = ToolSelectionBounds();
    if (selection.isEmpty()) {
        status.clear();
        statusShown = false;
        return;
    }
    builtShapeSerial = Shape::editSerial; // bounds brought up to date may count
    const float x = bounds.x, y = bounds.y, w = bounds.width, h = bounds.height;
    if (ToolShowsInches()) {
        const float k = 0.03937008f;
        status = QString::asprintf("  Min (%1.3fx, %1.3fy) to Max (%1.3fx, %1.3fy)  %d objects",
                                   double(x * k), double(y * k), double((x + w) * k),
                                   double((y + h) * k), int(selection.size()));
    } else {
        status = QString::asprintf("  Min (%1.1fx, %1.1fy) to Max (%1.1fx, %1.1fy)  %d objects",
                                   double(x), double(y), double(x + w), double(y + h),
                                   int(selection.size()));
    }
    statusShown = true;

    // One unlocked shape is enough for the full set of handles. A fully locked selection gets
    // corner marks only, and MousePress treats those as plain clicks.
    bool movable = false;
    const int count = selection.size();
    for (int i = 0; i < count && !movable; ++i) {
        PrefetchShapeAhead(selection.constData(), count, i);
        movable = !selection.at(i)->IsLocked();
    }
    if (!movable) {
        const Point2 corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        const int codes[] = {5, 6, 10, 9};
        for (int k = 0; k < 4; ++k)
            handles.push_back({corners[k], SelectionHandle::Corner, codes[k]});
        return;
    }
    Prefs &prefs = CanvasPrefs();
    const float p = MmPerPixel;
    const bool oneModel = selection.size() == 1 && selection.first()->Type() == Shape::Type_Model;
    const int rightColumn = prefs.MirrorX ? -1 : 1;
    const int topRow = prefs.MirrorY ? -1 : 1;
    for (int i = -1; i <= 1; ++i) {
        for (int j = -1; j <= 1; ++j) {
            // Gives the left, middle or right of the bounds for j = -1, 0, 1, pushed g pixels
            // outwards. With x = 0, w = 100 and 0.1 mm per pixel, X(10) at j = 1 is 50 + 50 + 1 =
            // 101. Y does the same with i.
            auto X = [&](float g) { return x + w / 2 + j * w / 2 + j * g * p; };
            auto Y = [&](float g) { return y + h / 2 + i * h / 2 + i * g * p; };
            if (i == 0 && j == 0) {
                if (prefs.ShowMoveHandles)
                    handles.push_back({{X(0), Y(0)}, SelectionHandle::Move, 0});
            } else if (prefs.ShowScaleHandles) {
                // The code is a set of bits for the sides being dragged: 1 for the larger x, 2 for
                // the smaller x, 4 for the smaller y, 8 for the larger y. Corners add two of them,
                // so j = -1 with i = 1 gives 10. DragStep and Hover both depend on this coding.
                const int code = (j == -1 ? 2 : j == 1 ? 1 : 0) + (i == -1 ? 4 : i == 1 ? 8 : 0);
                // A flat selection can't be scaled across its missing extent. A horizontal line
                // keeps only handles 1 and 2.
                const bool flatY = (code & 12) && std::fabs(h) < 1e-5f;
                const bool flatX = (code & 3) && std::fabs(w) < 1e-5f;
                if (!flatX && !flatY) {
                    handles.push_back({{X(10), Y(10)}, SelectionHandle::Scale, code});
                    if (oneModel)
                        handles.push_back({{X(28), Y(28)}, SelectionHandle::ModelScale, code});
                }
            }
            // This pair of i and j occurs once in the nine passes, so each shear handle is added
            // once. Its position doesn't depend on i or j.
            if (j == rightColumn && i == topRow && prefs.ShowShearHandles) {
                if (std::fabs(w) >= 1e-5f)
                    handles.push_back(
                        {{x + w + 10 * p, y + h / 2 + h / 4 + 5 * p}, SelectionHandle::Shear, 2});
                if (std::fabs(h) >= 1e-5f)
                    handles.push_back(
                        {{x + w / 2 + w / 4 + 5 * p, y + h + 10 * p}, SelectionHandle::Shear, 4});
            }
            if (j == rightColumn && i == topRow && oneModel) {
                if (std::fabs(w) >= 1e-5f)
                    handles.push_back({{x + w + 54 * p, y + h / 2}, SelectionHandle::ModelRotate, 2});
                if (std::fabs(h) >= 1e-5f)
                    handles.push_back({{x + w / 2, y + h + 54 * p}, SelectionHandle::ModelRotate, 4});
            }
        }
    }
    // The 18 pixel offset puts these outside the corner scale handles, which sit at 10. Where the
    // grab areas overlap, HandleAt takes the nearer one.
    if (prefs.ShowRotateHandles) {
        for (int k = -1; k <= 1; k += 2)
            for (int l = -1; l <= 1; l += 2) {
                const int code = ((l == rightColumn) ? 2 : 1) + ((k == topRow) ? 4 : 8);
                handles.push_back({{x + w / 2 + l * w / 2 + 18 * l * p,
                                    y + h / 2 + k * h / 2 + 18 * k * p},
                                   SelectionHandle::Rotate, code});
            }
    }
    if (selection.size() != 1)
        return;
    Shape *single = selection.first();
    // The handles below are worked out in the shape's own coordinates, so they have to pass
    // through its transform to follow rotation and scaling.
    const XForm xf = single->FullTransform();
    if (single->Type() == Shape::Type_Text) {
        auto *text = static_cast<TextShape *>(single);
        if (!text->FollowsPath())
            handles.push_back({xf.Map(Point2(text->bendHandleX, text->bendHandleY)),
                               SelectionHandle::TextBend, 0});
    }
    if (!withCtrl)
        return;
    if (single->Type() == Shape::Type_Rect) {
        const auto *rect = static_cast<const RectShape *>(single);
        const float a = rect->halfWidth, b = rect->halfHeight, r = rect->cornerRadius;
        // The handle lies on the top edge for a positive radius and on the right edge for a
        // negative one. With half sizes 50 and 30, radius 10 gives (40, 30) and radius -10 gives
        // (50, 20). The minimum keeps an oversized radius from pushing the handle past the middle.
        const float m = std::min(std::fabs(r), std::min(a, b));
        const Point2 q = r >= 0.0f ? Point2(a - m, b) : Point2(a, b - m);
        handles.push_back({xf.Map(q), SelectionHandle::CornerRadius, 0});
    } else if (single->Type() == Shape::Type_Polygon) {
        const auto *polygon = static_cast<const PolygonShape *>(single);
        // The factor is a quarter turn divided by 17, so 3 sides put the handle at (0, R) and 20
        // sides at (R, 0), before mirroring. The PolygonSides case in DragStep reverses this, so
        // the two must change together.
        const float t = (polygon->sides - 3) * 0.09239978f;
        const float R = std::max(polygon->radiusX, polygon->radiusY);
        const Point2 q = prefs.MirrorPoint(Point2(std::sin(t) * R, std::cos(t) * R));
        handles.push_back({xf.Map(q), SelectionHandle::PolygonSides, 0});
    }
}

// Finds the nearest handle first and tests its distance afterwards. Exactly 8 pixels away is
// already a miss, and with equal distances the handle added earlier wins. The index holds only
// until the next rebuild.
int SelectionTool::HandleAt(const Point2 &point) const
{
    int best = -1;
    float bestD = 0.0f;
    for (int i = 0; i < handles.size(); ++i) {
        const float d = Point2::LengthSquared(handles[i].position - point);
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    if (best < 0 || std::sqrt(bestD) / MmPerPixel >= HandleRadiusPixels)
        return -1;
    return best;
}

// While a button is down and a status is shown, handles and bounds stay frozen, so edits made by
// the drag itself don't move the reference that the guides are measured from.
void SelectionTool::SelectionChanged()
{
    if (pressed && statusShown)
        return;
    RebuildHandles();
}

bool SelectionTool::Cancel()
{
    RebuildHandles();
    return true;
}

bool SelectionTool::CancelChangesView() const
{
    // Cancel builds the handles anew, without the Ctrl ones.
    if (ctrlHandles)
        return true;
    if (builtShapeSerial == Shape::editSerial && builtListSerial == ShapeList::editSerial)
        return false;
    // With nothing built and nothing selected, a rebuild would give the same empty set, stale
    // serials or not.
    return !handles.isEmpty() || !ToolSelection().isEmpty();
}

// Decides what the coming drag will do. A handle has first claim, then the strip along the canvas
// edge, then a shape under the pointer, which is moved by way of the Move handle. If none applies,
// the mode stays None and the drag draws a selection rectangle.
void SelectionTool::MousePress(const Point2 &point)
{
    // Has to come before HandleAt, which would otherwise search handles left over from before an
    // edit.
    RebuildIfStale();
    mode = None;
    guideActive = false;
    pressPoint = currentPoint = point;
    pressed = true;
    dragStarted = false;
    originSwapped = false;
    ignoreRelease = false;
    InteractiveEditFlag = true;
    int h = HandleAt(point);
    boundsAtPress = bounds;
    Prefs &prefs = CanvasPrefs();
    const Qt::KeyboardModifiers mods = ToolModifiers();
    // In pixels; it is converted to millimetres where the shapes are collected.
    const float tolerance =
        (mods & Qt::AltModifier) ? 3.0f * prefs.ObjSnap() : prefs.ClickSelTolerance();
    pressSnap.Reset();
    if (h < 0) {
        // With Shift or Ctrl the selection isn't touched yet. The mode stays None, and
        // MouseRelease combines the picked shapes with the selection according to the modifiers.
        if ((mods & (Qt::ShiftModifier | Qt::ControlModifier)) || !CurrentProject())
            return;
        const QPointF v = canvas->WorldToScreen(point);
        if (v.x() < 8 || v.y() < 8) {
            canvas->setCursor(Qt::SizeAllCursor);
            mode = GuidePull;
            // The nearer edge decides the direction. A press at (200, 3) pulls a horizontal guide,
            // one at (3, 200) a vertical guide, and an equal distance counts as horizontal.
            guideIsHorizontal = v.y() <= v.x();
            return;
        }
        std::vector<Shape *> hits;
        CurrentProject()->CollectShapesAt(point, tolerance * MmPerPixel, hits, false, true);
        // In filled view, a shape found by PickShape takes the place of everything collected
        // within the tolerance.
        if (prefs.FilledView) {
            int best = -1;
            if (Shape *filled = CurrentProject()->PickShape(point, best, false)) {
                hits.clear();
                hits.push_back(filled);
            }
        }
        if (!hits.empty()) {
            Shape *hit = hits.front();
            // An unselected shape is selected at once, so the same press can go on to move it. The
            // handles must be rebuilt before the search below, as they still belong to the old
            // selection.
            if (!hit->IsSelected()) {
                PushCommand(new UndoChangeSelection(hit));
                RebuildHandles();
                boundsAtPress = bounds;
                mode = Clicked;
            }
            Point2 snapped = point;
            SnapPoint(snapped, prefs.ObjSnapEnabled(), prefs.GridSnapEnabled(), nullptr, -1, -1,
                      &pressSnap, 0, false);
            DropHiddenSnap(pressSnap);
            h = -1;
            // With no Move handle, because it is switched off or the selection is locked, h stays
            // -1 and the press remains a click.
            for (int i = 0; i < handles.size(); ++i)
                if (handles[i].kind == SelectionHandle::Move) {
                    h = i;
                    break;
                }
        }
    }
    // A move snaps by the centre of the selection, whether the Move handle was grabbed itself or
    // chosen for a pressed shape.
    if (h >= 0 && handles[h].kind == SelectionHandle::Move) {
        pressSnap.Reset();
        pressSnap.type = SnapResult::Centre;
        pressSnap.point = Point2(boundsAtPress.x + boundsAtPress.width / 2,
                                 boundsAtPress.y + boundsAtPress.height / 2);
    }
    if (h >= 0) {
        handleOffset = handles[h].position - point;
        // A copy, since a later rebuild replaces the list that h points into.
        grabbed = handles[h];
        mode = grabbed.kind == SelectionHandle::Corner ? Clicked : grabbed.kind;
        if (grabbed.kind == SelectionHandle::Rotate || grabbed.kind == SelectionHandle::ModelRotate)
            canvas->setCursor(Qt::ArrowCursor);
    } else if (mode != GuidePull) {
        mode = mode == Clicked ? Clicked : None;
    }
}

void SelectionTool::MouseMove(const Point2 &point)
{
    if (!pressed) {
        currentPoint = point;
        Hover();
        return;
    }
    // Small jitters don't start a drag, but once started it stays one, even when the pointer
    // returns to where it was pressed.
    if (!dragStarted) {
        if (Point2::Length(point - pressPoint) / MmPerPixel < CanvasPrefs().DragSelThreshold)
            return;
        dragStarted = true;
    }
    currentPoint = point;
    screenPoint = canvas->WorldToScreen(point);
    // A pointer resting outside the canvas sends no moves, so a timer keeps the view scrolling
    // until it comes back inside.
    if (!canvas->rect().contains(screenPoint.toPoint())) {
        if (!autoScrollTimer)
            autoScrollTimer = startTimer(30);
    } else if (autoScrollTimer) {
        killTimer(autoScrollTimer);
        autoScrollTimer = 0;
    }
    DragStep();
    changed = true;
}

void SelectionTool::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == autoScrollTimer)
        AutoScrollStep();
}

// Pans by a quarter of the distance the pointer is outside, up to a cap. At 20 pixels past the
// right edge, ex is -20 and each tick pans by 5 pixels. A mirrored axis reverses the sign.
void SelectionTool::AutoScrollStep()
{
    const QRect r = canvas->rect();
    const double vx = screenPoint.x(), vy = screenPoint.y();
    double ex = 0.0, ey = 0.0;
    if (vx < r.left())
        ex = std::min(r.left() - vx, 54.0);
    else if (vx > r.right())
        ex = -std::min(vx - r.right(), 50.0);
    if (vy < r.top())
        ey = std::min(r.top() - vy, 50.0);
    else if (vy > r.bottom())
        ey = -std::min(vy - r.bottom(), 50.0);
    if (ex == 0.0 && ey == 0.0)
        return;
    Prefs &prefs = CanvasPrefs();
    canvas->PanByPixels(QPointF(ex * 0.25 * (prefs.MirrorX ? -1 : 1),
                                ey * 0.25 * (prefs.MirrorY ? -1 : 1)));
    // The pointer hasn't moved on screen, but the view has moved under it, so its document
    // position must be worked out again before the drag step.
    currentPoint = canvas->View().ScreenToWorldF(screenPoint);
    DragStep();
    canvas->update();
}

void SelectionTool::Update()
{
    if (pressed)
        DragStep();
    else
        Hover();
}

void SelectionTool::Hover()
{
    RebuildIfStale();
    const int h = HandleAt(currentPoint);
    if (h < 0) {
        snap.Reset();
        Point2 p = currentPoint;
        SnapPointByPrefs(p, nullptr, -1, -1, &snap, 0, false);
        if (snap.type != SnapResult::None) {
            SetCursorForSnap(snap.type);
        } else {
            const QPointF v = canvas->WorldToScreen(currentPoint);
            // Near the left or top edge the cursor announces the strip where MousePress starts a
            // guide.
            if (v.x() < 8 || v.y() < 8)
                SetCursorForSnap(SnapResult::OnSegment);
            else
                SetArrowCursor();
        }
        return;
    }
    const SelectionHandle &handle = handles[h];
    // Mirroring a single axis swaps the two diagonals on screen, while mirroring both leaves them
    // as they were.
    const bool sameMirror = CanvasPrefs().MirrorX == CanvasPrefs().MirrorY;
    switch (handle.kind) {
    case SelectionHandle::Move: canvas->setCursor(Qt::SizeAllCursor); break;
    case SelectionHandle::Scale:
        if (handle.sides == 1 || handle.sides == 2)
            canvas->setCursor(Qt::SizeHorCursor);
        else if (handle.sides == 4 || handle.sides == 8)
            canvas->setCursor(Qt::SizeVerCursor);
        else if (handle.sides == 5 || handle.sides == 10)
            canvas->setCursor(sameMirror ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
        else
            canvas->setCursor(sameMirror ? Qt::SizeBDiagCursor : Qt::SizeFDiagCursor);
        break;
    case SelectionHandle::Rotate: canvas->setCursor(Qt::CrossCursor); break;
    case SelectionHandle::ModelRotate:
    case SelectionHandle::Shear:
        canvas->setCursor(handle.sides == 2 ? Qt::SizeVerCursor : Qt::SizeHorCursor);
        break;
    case SelectionHandle::TextBend: canvas->setCursor(ToolCursor(8)); break;
    case SelectionHandle::CornerRadius:
    case SelectionHandle::PolygonSides: canvas->setCursor(Qt::CrossCursor); break;
    default: break;
    }
}

void SelectionTool::DragStep()
{
    // Must come first. The new command covers the whole movement since the press, so applying it
    // on top of the old preview would count the earlier part twice.
    DropPreview();
    const Qt::KeyboardModifiers mods = ToolModifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const QVector<Shape *> selection = ToolSelection();
    Prefs &prefs = CanvasPrefs();
    Point2 P = currentPoint;
    const Rect2 &S = boundsAtPress;
    const Point2 centre(S.x + S.width / 2, S.y + S.height / 2);
    switch (mode) {
    case SelectionHandle::Move: {
        Point2 d = P - pressPoint;
        // Shift constrains the direction and skips all snapping, alignment guides included.
        if (shift) {
            d = ConstrainDelta(d);
        } else if (SnappingActive()) {
            // Once the pointer has moved far enough, the start of the move changes from the
            // pressed point to the snap origin, once per drag. With the centre at (50, 50) and a
            // snap to (58, 50), the selection moves by exactly (8, 0), wherever it was grabbed.
            if (!originSwapped && Point2::Length(d) >= prefs.ClickSelTolerance() * MmPerPixel
                && pressSnap.type != SnapResult::None && pressSnap.type != SnapResult::Grid) {
                pressPoint = pressSnap.point;
                originSwapped = true;
            }
            snap.Reset();
            if (pressSnap.type != SnapResult::None) {
                SnapPoint(P, true, prefs.GridSnapEnabled(), pressSnap.shape, -1, -1, &snap, 0,
                          true);
                DropHiddenSnap(snap);
                // Puts back the plain pointer position in case P was adjusted towards a snap that
                // was then dropped.
                if (snap.type == SnapResult::None)
                    P = currentPoint;
            }
            SnapToAlignmentGuides(P - pressPoint, P);
            SetCursorForSnap(snap.type);
            if (snap.type != SnapResult::None)
                P = snap.point;
            d = P - pressPoint;
        }
        status = ToolShowsInches()
                     ? QString::asprintf("%1.2fx, %1.2fy", double(d.x / 25.4f), double(d.y / 25.4f))
                     : QString::asprintf("%1.1fx, %1.1fy", double(d.x), double(d.y));
        statusShown = true;
        preview.reset(new UndoMoveShapes(selection, d));
        break;
    }
    // A is the point that stays fixed and M the opposite corner, which follows the pointer. For
    // bounds of 100 by 50 at the origin, dragging handle 9 by (20, 5) gives ex = 120 and ey = 55,
    // so the factors are 1.2 and 1.1.
    case SelectionHandle::Scale: {
        const int c = grabbed.sides;
        Point2 A, M;
        if (c == 2 || c == 4 || c == 6) {
            A = {S.x + S.width, S.y + S.height};
            M = {S.x, S.y};
        } else if (c == 1 || c == 8 || c == 9) {
            A = {S.x, S.y};
            M = {S.x + S.width, S.y + S.height};
        } else if (c == 5) {
            A = {S.x, S.y + S.height};
            M = {S.x + S.width, S.y};
        } else {
            A = {S.x + S.width, S.y};
            M = {S.x, S.y + S.height};
        }
        // Scaling about the centre doubles the effect: in the example above, the x factor becomes
        // (120 - 50) / 50 = 1.4.
        if (ctrl)
            A = centre;
        // A side handle leaves the other axis alone, as its factor then works out as 1.
        const float fx = (c & 3) ? 1.0f : 0.0f;
        const float fy = (c & 12) ? 1.0f : 0.0f;
        const float ex = M.x + fx * (P.x - pressPoint.x) - A.x;
        const float ey = M.y + fy * (P.y - pressPoint.y) - A.y;
        const float ox = M.x - A.x, oy = M.y - A.y;
        // An extent close to zero can't be divided by, so that axis keeps its size.
        float sx = std::fabs(ox) <= 1e-4f ? 1.0f : ex / ox;
        float sy = std::fabs(oy) <= 1e-4f ? 1.0f : ey / oy;
        // Corners keep the proportions unless Shift is held. The larger factor wins, but each axis
        // keeps its own sign, so -0.5 and 1.2 become -1.2 and 1.2 and a flip survives.
        if ((c == 5 || c == 6 || c == 9 || c == 10) && !shift) {
            const float s = std::max(std::fabs(sx), std::fabs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        preview.reset(new UndoScaleShapes(selection, sx, sy, A));
        break;
    }
    case SelectionHandle::Rotate: {
        float a = std::atan2(pressPoint.y - centre.y, pressPoint.x - centre.x)
                  - std::atan2(P.y - centre.y, P.x - centre.x);
        // Shift and Ctrl together round to 45 degrees, Shift to 15, Ctrl to 5. The factors are
        // steps per radian: 0.5 rad with Shift gives 1.91, rounds to 2 and comes back as 30
        // degrees.
        if (shift && ctrl)
            a = std::round(a * 1.2732395f) / 1.2732395f;
        else if (shift)
            a = std::round(a * 3.8197184f) / 3.8197184f;
        else if (ctrl)
            a = std::round(a * 11.459155f) / 11.459155f;
        // Affects only the text shown. Going from 170 to -170 degrees gives 340, which is
        // displayed as -20, and -180 is displayed as 180.
        double deg = std::remainder(double(a) * 57.29577951308232, 360.0);
        if (deg <= -180.0)
            deg += 360.0;
        status = QString::asprintf("%1.1f deg", deg);
        statusShown = true;
        preview.reset(new UndoRotateShapes(selection, a, centre));
        break;
    }
    case SelectionHandle::Shear: {
        float kx = 0.0f, ky = 0.0f;
        // The shear is half the drag relative to the press point's distance from the centre: 6 mm
        // from a press 30 mm out gives 6 / 30 * 0.5 = 0.1. The tests prevent a division by zero,
        // and without any shear no preview is made.
        if (grabbed.sides == 4 && std::fabs(pressPoint.x - centre.x) > 1e-5f)
            kx = (P.x - pressPoint.x) / (pressPoint.x - centre.x) * 0.5f;
        else if (grabbed.sides == 2 && std::fabs(pressPoint.y - centre.y) > 1e-4f)
            ky = (P.y - pressPoint.y) / (pressPoint.y - centre.y) * 0.5f;
        if (kx * kx + ky * ky > 0.0f)
            preview.reset(new UndoShearShapes(selection, kx, ky, centre));
        break;
    }
    case SelectionHandle::ModelScale:
        if (selection.size() == 1 && selection.first()->Type() == Shape::Type_Model) {
            const int c = grabbed.sides;
            // The factor compares distances from the centre, so a press 40 mm out dragged to 60 mm
            // gives 1.5. Side handles reset the other axis to 1, and corners scale the two axes
            // independently.
            float sx = std::fabs(pressPoint.x - centre.x) > 1e-6f
                           ? (P.x - centre.x) / (pressPoint.x - centre.x) : 1.0f;
            float sy = std::fabs(pressPoint.y - centre.y) > 1e-6f
                           ? (P.y - centre.y) / (pressPoint.y - centre.y) : 1.0f;
            if (c == 1 || c == 2)
                sy = 1.0f;
            if (c == 4 || c == 8)
                sx = 1.0f;
            preview.reset(new UndoScaleModel(static_cast<ModelShape *>(selection.first()),
                                             Point3{sx, sy, 1.0f}));
        }
        break;
    case SelectionHandle::ModelRotate:
        if (selection.size() == 1 && selection.first()->Type() == Shape::Type_Model) {
            const float step = shift && ctrl ? 45.0f : shift ? 15.0f : ctrl ? 5.0f : 1.0f;
            // Rounding before multiplying by the step keeps the angle a whole number of steps. A
            // drag of 2 mm gives 11.46, rounded to 11: 11 degrees without modifiers, 55 with Ctrl.
            const float ux = std::round((P.x - pressPoint.x) / 10.0f * 57.295776f);
            const float uy = std::round((P.y - pressPoint.y) / 10.0f * 57.295776f);
            const float ax = -ux * step / 57.295776f, ay = uy * step / 57.295776f;
            auto degrees = [](float radians) {
                double d = std::remainder(double(radians) * 57.29577951308232, 360.0);
                return d <= -180.0 ? d + 360.0 : d;
            };
            if (ax != 0.0f && ay != 0.0f)
                status = QString::asprintf("%1.1f xdeg, %1.1f ydeg", degrees(ax), degrees(ay));
            else
                status = QString::asprintf("%1.1f deg", degrees(ax != 0.0f ? ax : ay));
            statusShown = true;
            // The axes cross over: horizontal drag goes into the second component of the rotation,
            // vertical drag into the first.
            preview.reset(new UndoRotateModel(static_cast<ModelShape *>(selection.first()),
                                              Point3{ay, ax, 0.0f}));
        }
        break;
    case SelectionHandle::TextBend:
        if (selection.size() == 1 && selection.first()->Type() == Shape::Type_Text) {
            auto *text = static_cast<TextShape *>(selection.first());
            const Point2 q = XForm::Inverse(text->FullTransform()).Map(P);
            // Pushed at each step and not kept as a preview, so MouseRelease has nothing left to
            // commit. The same holds for the corner radius and polygon sides below.
            PushCommand(new UndoChangeTextBend(text, true, {q.x, q.y}));
        }
        break;
    case SelectionHandle::CornerRadius:
        if (selection.size() == 1 && selection.first()->Type() == Shape::Type_Rect) {
            auto *rect = static_cast<RectShape *>(selection.first());
            const Point2 q = XForm::Inverse(rect->FullTransform()).Map(P);
            // Reads the radius back from the handle position. For half sizes 50 and 30, (40, 30)
            // gives da = 10 and db = 0, so the radius is 10; (50, 20) gives -10. Positions outside
            // the rectangle count as distance 0.
            const float da = std::max(0.0f, rect->halfWidth - q.x);
            const float db = std::max(0.0f, rect->halfHeight - q.y);
            PushCommand(new UndoChangeRectCornerRadius(rect, da >= db ? da : -db));
        }
        break;
    case SelectionHandle::PolygonSides:
        if (selection.size() == 1 && selection.first()->Type() == Shape::Type_Polygon) {
            auto *polygon = static_cast<PolygonShape *>(selection.first());
            const Point2 q =
                prefs.MirrorPoint(XForm::Inverse(polygon->FullTransform()).Map(P));
            // The angle from the y axis chooses the count: 45 degrees gives 8.5 + 3 = 11.5, cut
            // down to 11. The bounds hold it between 3 and 20.
            const float n = std::atan2(q.x, q.y) / float(M_PI / 2) * 17.0f + 3.0f;
            PushCommand(new UndoChangePolygonSides(polygon, int(qBound(3.0f, n, 20.0f))));
        }
        break;
    // Only the position is tracked here. Paint draws the line, and the shape itself isn't created
    // until the release.
    case GuidePull:
        if (SnappingActive()) {
            snap.Reset();
            SnapPoint(currentPoint, true, prefs.GridSnapEnabled(), nullptr, -1, -1, &snap, 0,
                      false);
            DropHiddenSnap(snap);
            if (snap.type != SnapResult::None)
                currentPoint = snap.point;
        }
        break;
    default: break;
    }
}

void SelectionTool::MouseRelease(const Point2 &point)
{
    InteractiveEditFlag = false;
    guideActive = false;
    // DoubleClick has already dealt with this press, so its release must not count as another
    // click on the selection.
    if (ignoreRelease) {
        ignoreRelease = false;
        pressed = false;
        return;
    }
    // Also catches a release far from the press with no move in between. The extra step makes the
    // committed result match the release point and the modifiers held now.
    if (dragStarted || Point2::Length(point - pressPoint) / MmPerPixel
                           >= CanvasPrefs().DragSelThreshold) {
        dragStarted = true;
        currentPoint = point;
        DragStep();
    }
    pressed = false;
    if (autoScrollTimer) {
        killTimer(autoScrollTimer);
        autoScrollTimer = 0;
    }
    switch (mode) {
    case SelectionHandle::Move:
    case SelectionHandle::Scale:
    case SelectionHandle::Rotate:
    case SelectionHandle::Shear:
    case SelectionHandle::ModelScale:
    case SelectionHandle::ModelRotate:
        // There is no preview after a click without a drag, or after a shear that came to nothing.
        // Otherwise ownership passes to the pushed command.
        if (preview)
            PushCommand(preview.release());
        break;
    case GuidePull: {
        const QPointF v = canvas->WorldToScreen(currentPoint);
        // Letting go inside the 8 pixel edge strip abandons the guide, as does a missing guide
        // layer.
        const bool ok = guideIsHorizontal ? v.y() >= 8 : v.x() >= 8;
        CutSetting *layer = CutSettingForLayer(GuideLayerSlot, false);
        if (ok && layer) {
            auto *guide = new PathShape;
            const Point2 a = guideIsHorizontal ? Point2(-40000.0f, currentPoint.y)
                                               : Point2(currentPoint.x, -40000.0f);
            const Point2 b = guideIsHorizontal ? Point2(40000.0f, currentPoint.y)
                                               : Point2(currentPoint.x, 40000.0f);
            guide->AddLine(a, b);
            for (int i = 0; i < guide->verts.size(); ++i) {
                Vert &v = guide->verts.At(i);
                v.out = v.in = Point2(1.0f, 0.0f);
                v.flag = 0;
            }
            guide->cutSetting = layer;
            PushCommand(new UndoImportShape(
                guide, QCoreApplication::translate("SelectionTool", "Add Guide Line"), nullptr));
        }
        break;
    }
    case None:
    case Clicked:
        if (CurrentProject()) {
            // The distance in pixels is handed over with both points, so a click and a dragged
            // rectangle go through the same picking call.
            const float dragPixels = Point2::Length(point - pressPoint) / MmPerPixel;
            const QVector<Shape *> picked = CollectPickedShapes(dragPixels, pressPoint, point);
            const CombinedSelection combined =
                CombineSelection(ToolSelection(), picked, ToolModifiers());
            if (combined.stop)
                return;
            if (combined.changed)
                PushCommand(new UndoChangeSelection(combined.shapes));
        }
        break;
    default: break;
    }
    // The edit has moved the bounds, and the rebuild also replaces the drag's status text with the
    // selection's extent.
    RebuildHandles();
    mode = Clicked;
}

bool SelectionTool::DoubleClick(const Point2 &point)
{
    if (autoScrollTimer) {
        killTimer(autoScrollTimer);
        autoScrollTimer = 0;
    }
    const QVector<Shape *> selection = ToolSelection();
    if (selection.size() != 1)
        return false;
    const int h = HandleAt(point);
    // The bend handle is tested before the general text case, which would otherwise open the
    // editor for it. Bending is switched off, but the handle's position is kept.
    if (selection.first()->Type() == Shape::Type_Text && h >= 0
        && handles[h].kind == SelectionHandle::TextBend) {
        auto *text = static_cast<TextShape *>(selection.first());
        if (text->bend) {
            ignoreRelease = true;
            PushCommand(new UndoChangeTextBend(text, false, {text->bendHandleX, text->bendHandleY}));
            return true;
        }
    }
    // The editors open once the double click's events are through.
    EditWindow *window = canvas;
    if (selection.first()->Type() == Shape::Type_Text) {
        ignoreRelease = true;
        // The lambda holds the window and not this tool, so it still works if the tool has been
        // replaced by then. As the timer's context object, the window also cancels the call if it
        // is destroyed first.
        QTimer::singleShot(1, window, [window] { window->Host().EditSelectedText(*window); });
        return true;
    }
    if (selection.first()->Type() == Shape::Type_QrCode) {
        ignoreRelease = true;
        QTimer::singleShot(1, window, [window] { window->Host().EditSelectedQrCode(*window); });
        return true;
    }
    if (selection.first()->Type() == Shape::Type_Rect && h >= 0
        && handles[h].kind == SelectionHandle::CornerRadius) {
        auto *rect = static_cast<RectShape *>(selection.first());
        // A corner that is already square isn't changed, and the double click counts as unused.
        if (rect->cornerRadius != 0.0f) {
            ignoreRelease = true;
            PushCommand(new UndoChangeRectCornerRadius(rect, 0.0f));
            return true;
        }
    }
    return false;
}

bool SelectionTool::StatusText(QString &text)
{
    if (!statusShown)
        return false;
    text = status;
    return true;
}

bool SelectionTool::KeyPress(QKeyEvent *event)
{
    // Shows the corner radius and polygon handles while Ctrl is held. Returning false leaves the
    // key available to others.
    if (event->key() == Qt::Key_Control && !pressed) {
        RebuildHandles(true);
        return false;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier, ctrl = mods & Qt::ControlModifier;
    // The comma and period keys themselves, or the characters "<" and ">".
    int sign = 0;
    bool physical = false;
    switch (event->key()) {
    case Qt::Key_Comma: sign = -1; physical = true; break;
    case Qt::Key_Period: sign = 1; physical = true; break;
    case Qt::Key_Less: sign = -1; break;
    case Qt::Key_Greater: sign = 1; break;
    default: break;
    }
    if (sign != 0) {
        if (mods & Qt::AltModifier)
            return false;
        // The characters "<" and ">" count as shifted even when Shift isn't reported. Comma alone
        // turns by -90 degrees and with Shift by -45; period with Ctrl turns by 15, with both by
        // 1.5.
        const bool shifted = shift || !physical;
        const float angle = ctrl ? (shifted ? 1.5f : 15.0f) : (shifted ? 45.0f : 90.0f);
        canvas->Host().RotateSelection(*canvas, sign * angle);
        return physical;
    }
    // The letter keys need Ctrl and Alt up; Shift makes no difference to them.
    if (ctrl || (mods & Qt::AltModifier))
        return false;
    using Action = EditWindowHost::SelectionAction;
    Action action;
    switch (event->key()) {
    case Qt::Key_B: action = Action::AlignBottom; break;
    case Qt::Key_C: action = Action::AlignVerticalCentres; break;
    case Qt::Key_E: action = Action::AlignHorizontalCentres; break;
    case Qt::Key_H: action = Action::FlipHorizontal; break;
    case Qt::Key_L: action = Action::AlignLeft; break;
    case Qt::Key_P: action = Action::MoveToPageCentre; break;
    case Qt::Key_R: action = Action::AlignRight; break;
    case Qt::Key_T: action = Action::AlignTop; break;
    case Qt::Key_V: action = Action::FlipVertical; break;
    default: return false;
    }
    canvas->Host().RunSelectionAction(*canvas, action);
    return true;
}

bool SelectionTool::KeyRelease(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        RebuildHandles();
    return false;
}

// Positions are mapped to the screen first and the sizes given in pixels, so handles don't grow
// with the zoom. During a press, what is drawn depends on the mode.
void SelectionTool::Paint(QPainter &painter)
{
    const QTransform &view = canvas->ViewTransform();
    if (pressed) {
        if (mode == GuidePull) {
            const QPointF v = canvas->WorldToScreen(currentPoint);
            painter.setPen(QPen(QColor(243, 105, 38), 0));
            if (guideIsHorizontal)
                painter.drawLine(QPointF(0, v.y()), QPointF(10000, v.y()));
            else
                painter.drawLine(QPointF(v.x(), 0), QPointF(v.x(), 10000));
        } else if (mode == None || mode == Clicked) {
            if (dragStarted)
                DrawSelectionRect(painter, pressPoint, currentPoint);
        } else if (mode == SelectionHandle::Move || mode == SelectionHandle::Scale) {
            DrawGuides(painter);
        } else if (mode == SelectionHandle::TextBend) {
            const QVector<Shape *> selection = ToolSelection();
            if (selection.size() == 1 && selection.first()->Type() == Shape::Type_Text) {
                auto *text = static_cast<TextShape *>(selection.first());
                const float a = text->bendHandleX, b = text->bendHandleY;
                // Radius of the circle that touches the text's x axis at the origin and passes
                // through the bend handle. A handle at (30, 10) gives (100 + 900) / 20 = 50. The
                // sign tells which side the centre lies on, and a zero or huge radius isn't drawn.
                const float r = b != 0.0f ? (b * b + a * a) / (2.0f * b) : 0.0f;
                if (std::fabs(r) > 0.001f && std::fabs(r) < 10000000.0f) {
                    const XForm xf = text->FullTransform();
                    QPolygonF circle;
                    for (int i = 0; i <= 64; ++i) {
                        const float t = float(i) * float(2 * M_PI) / 64.0f;
                        const Point2 q = xf.Map(Point2(std::fabs(r) * std::cos(t),
                                                       r + std::fabs(r) * std::sin(t)));
                        circle << view.map(QPointF(q.x, q.y));
                    }
                    painter.setPen(QPen(QColor(0, 0, 255, 96), 0));
                    painter.drawPolyline(circle);
                }
            }
        }
        // Handles are hidden while one is in use, since they would still stand at their positions
        // from the press.
        if (mode != None && mode != Clicked)
            return;
    }
    painter.save();
    painter.setPen(QPen(Qt::white, 0));
    for (const SelectionHandle &h : handles) {
        const QPointF c = view.map(QPointF(h.position.x, h.position.y));
        switch (h.kind) {
        case SelectionHandle::Corner:
            painter.setBrush(QColor(50, 50, 50, 128));
            painter.drawRect(QRectF(c.x() - 6, c.y() - 2, 12, 4));
            painter.drawRect(QRectF(c.x() - 2, c.y() - 6, 4, 12));
            break;
        case SelectionHandle::Move:
        case SelectionHandle::Scale:
            painter.setBrush(QColor(50, 50, 50, 128));
            painter.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
            break;
        case SelectionHandle::Rotate:
            painter.setBrush(QColor(50, 50, 50, 128));
            painter.drawEllipse(c, 6, 6);
            break;
        case SelectionHandle::Shear:
            painter.setBrush(QColor(40, 40, 60, 128));
            painter.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
            break;
        case SelectionHandle::TextBend:
        case SelectionHandle::CornerRadius:
            painter.setBrush(QColor(0, 0, 255, 128));
            painter.drawEllipse(c, 5, 5);
            break;
        case SelectionHandle::PolygonSides:
            painter.setBrush(QColor(128, 0, 255, 128));
            painter.drawEllipse(c, 5, 5);
            break;
        case SelectionHandle::ModelScale:
            // The colour shows the axes affected: red for y, green for x, and both together make
            // the corners yellow.
            painter.setBrush(QColor((h.sides & 12) ? 255 : 128, (h.sides & 3) ? 255 : 128, 128));
            painter.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
            break;
        case SelectionHandle::ModelRotate:
            painter.setBrush(h.sides == 2 ? QColor(255, 0, 0) : QColor(0, 255, 0));
            painter.drawEllipse(c, 6, 6);
            break;
        default: break;
        }
    }
    painter.restore();
}
