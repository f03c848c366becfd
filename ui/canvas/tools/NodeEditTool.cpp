/*
 * Edits the vertices, handles and segments of the selected paths with the pointer and with
 * single-key commands. A press chooses a mode from what lies under it (node drag, segment drag or
 * selection band). Moves then rebuild a preview command held in live, and the release hands that
 * command to the undo stack. Each drag step first undoes the previous preview, so it works from
 * the paths as they were at the press and offsets don't add up. Selected nodes are stored as shape
 * and vertex index, so entry points run ValidateNodes before using them and NodesChanged after an
 * edit. While no button is down, anchor follows the pointer and is where the key commands act.
 */
#include "ui/canvas/tools/NodeEditTool.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroup.h"
#include "core/undo/UndoPathEdit.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "core/undo/UndoVertexEdit.h"
#include "ui/canvas/CanvasPrefs.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/PathTrim.h"
#include "ui/canvas/tools/ToolSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>
#include <unordered_set>

namespace {

using NodeKey = std::tuple<const Shape *, int, int>;

// Identifies an entry by shape, vertex and parts, leaving out the saved positions. A vertex and
// one of its handles can therefore both be selected as separate entries.
NodeKey KeyOf(const SelectedNode &n)
{
    return {n.shape, n.vertex, n.parts};
}

// Gives null for a null shape as well as for one of another type, so callers can test the result
// instead of checking the type first.
PathShape *PathOf(Shape *s)
{
    return s && s->Type() == Shape::Type_Path ? static_cast<PathShape *>(s) : nullptr;
}

bool Editable(Shape *s)
{
    return PathOf(s) && !s->IsLocked() && !s->IsLayerHidden();
}

// Places a handle opposite to away, as seen from pos, at the distance keepLengthOf has from pos.
// With pos (0,0), away (3,4) and keepLengthOf (0,-2), the direction is (-0.6,-0.8) and the length
// 2, giving (-1.2,-1.6).
Point2 Aimed(const Point2 &pos, const Point2 &away, const Point2 &keepLengthOf)
{
    Point2 u = pos - away;
    // When away practically coincides with pos there is no direction to normalize; the tiny vector
    // is used as it is and the result stays close to pos.
    if (Point2::Length(u) > 1e-5f)
        u = Point2::Normalized(u);
    return pos + u * Point2::Length(pos - keepLengthOf);
}

} // namespace

NodeEditTool::NodeEditTool(EditWindow *c) : UITool(c)
{
    SetArrowCursor();
}

NodeEditTool::~NodeEditTool()
{
    // A preview that was not committed is taken back, so leaving the tool in the middle of a drag
    // restores the paths. No release will follow to clear the flag, so it is cleared here too.
    DropLive();
    InteractiveEditFlag = false;
}

// Takes the preview out of the document before freeing it. Freeing alone would leave the previewed
// change in the paths with no undo step for it. Once a command is released to the stack, live is
// empty and this does nothing.
void NodeEditTool::DropLive()
{
    if (live) {
        live->Undo();
        live.reset();
    }
}

// Share of a segment drag that goes to the end handle; the start handle gets the rest. It is 0 up
// to t = 1/6, 1 beyond 5/6, and rises along two mirrored cubics that meet at 0.5. For t = 1/3, a
// is 0.5 and the result 0.0625; for t = 2/3 it is 0.9375.
float NodeEditTool::SegmentDragWeight(float t)
{
    if (t <= 1.0f / 6.0f)
        return 0.0f;
    if (t <= 0.5f) {
        const float a = (6.0f * t - 1.0f) / 2.0f;
        return a * a * a / 2.0f;
    }
    if (t <= 5.0f / 6.0f) {
        const float a = (6.0f * (1.0f - t) - 1.0f) / 2.0f;
        return 1.0f - a * a * a / 2.0f;
    }
    return 1.0f;
}

// Validates first, so callers get entries that match the current vertex numbering. The reference
// is to the live list, which later events change.
const QVector<SelectedNode> &NodeEditTool::Nodes()
{
    ValidateNodes();
    return nodes;
}

void NodeEditTool::ValidateNodes()
{
    // The two counters together tell whether shapes or lists were edited since the last check.
    // This keeps the call cheap enough for every event and repaint.
    if (validatedSerial == Shape::editSerial + ShapeList::editSerial)
        return;
    // A path whose vertex count changed has renumbered vertices: an entry follows its
    // vertex by position, or goes when the vertex is gone.
    QVector<SelectedNode> kept;
    // Two entries can end up on the same vertex after being followed by position; the set lets
    // only the first of them through.
    std::set<NodeKey> present;
    for (SelectedNode n : nodes) {
        PathShape *path = PathOf(n.shape);
        if (!path || !n.shape->IsSelected() || !InDocument(n.shape))
            continue;
        const int count = path->verts.size();
        const auto known = knownCounts.find(n.shape);
        // Only a changed count triggers the search. The old index is tried first, so where several
        // vertices share a position the entry stays on its own one; otherwise the first vertex at
        // exactly the saved position is taken. With no match the index becomes -1 and the entry is
        // dropped below.
        if (known != knownCounts.end() && known->second != count) {
            int found = -1;
            if (n.vertex >= 0 && n.vertex < count && path->verts[n.vertex].pos == n.savedPos)
                found = n.vertex;
            for (int i = 0; i < count && found < 0; ++i)
                if (path->verts[i].pos == n.savedPos)
                    found = i;
            n.vertex = found;
        }
        if (n.vertex < 0 || n.vertex >= count || !present.insert(KeyOf(n)).second)
            continue;
        kept.push_back(n);
    }
    nodes = kept;
    knownCounts.clear();
    for (const SelectedNode &n : nodes)
        knownCounts[n.shape] = PathOf(n.shape)->verts.size();
    // During a drag the saved positions are the base that offsets are added to. Refreshing them
    // from previewed vertices would add the offset again at each step.
    if (!pressed)
        RefreshSavedNodes();
    validatedSerial = Shape::editSerial + ShapeList::editSerial;
}

// Records the present vertex counts after the tool's own edits, so that the next ValidateNodes
// doesn't take them for a renumbering. Entries whose indices an edit made stale must be removed
// before this runs.
void NodeEditTool::NodesChanged()
{
    for (const SelectedNode &n : nodes)
        if (PathShape *path = PathOf(n.shape))
            knownCounts[n.shape] = path->verts.size();
}

// Takes position and handles in the shape's own coordinates. They serve both as the base for drags
// and nudges and as the key by which ValidateNodes finds a renumbered vertex.
void NodeEditTool::RefreshSavedNodes()
{
    for (SelectedNode &n : nodes) {
        PathShape *path = PathOf(n.shape);
        if (!path || n.vertex < 0 || n.vertex >= path->verts.size())
            continue;
        const Vert &v = path->verts[n.vertex];
        n.savedPos = v.pos;
        n.savedOut = v.out;
        n.savedIn = v.in;
    }
}

// A negative vertex removes the entries of the whole shape. The shape is only compared by address
// here, not accessed.
void NodeEditTool::DeselectNodesOf(Shape *shape, int vertex)
{
    nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                               [&](const SelectedNode &n) {
                                   return n.shape == shape && (vertex < 0 || n.vertex == vertex);
                               }),
                nodes.end());
}

bool NodeEditTool::ContainsNode(const SelectedNode &n) const
{
    return std::find(nodes.begin(), nodes.end(), n) != nodes.end();
}

// Returns false when no node was selected, which tells the caller that there was nothing to
// cancel.
bool NodeEditTool::Cancel()
{
    if (nodes.isEmpty())
        return false;
    nodes.clear();
    return true;
}

void NodeEditTool::MousePress(const Point2 &p)
{
    ValidateNodes();
    const float px = MmPerPixel;
    mode = Idle;
    pressPoint = anchor = current = p;
    pressed = true;
    dragStarted = false;
    joinShape = nullptr;
    joinVertex = -1;
    const Qt::KeyboardModifiers mods = ToolModifiers();
    SelectedNode hit;
    // The search reaches 12 pixels although a node is grabbed only within 6, because the zone from
    // 6 to 9 pixels is handled separately below.
    const float dn = FindNearestNode(p, hit, 12.0f, false);
    SegmentHit seg;
    const float ds = FindNearestSegment(p, seg, 6.0f, true, false);
    if (dn <= 6.0f * px) {
        // Pressing a node that is already selected keeps the others, so the whole set can be
        // dragged. Pressing another one without Shift starts a new selection.
        if (!(mods & Qt::ShiftModifier) && !ContainsNode(hit))
            nodes.clear();
        // Moves the pressed node to the end of the list; MouseMove takes the last entry as the one
        // to keep out of its own snapping.
        nodes.erase(std::remove(nodes.begin(), nodes.end(), hit), nodes.end());
        nodes.push_back(hit);
        RefreshSavedNodes();
        // Dragging starts from the vertex itself, not from the press a few pixels beside it, so a
        // snapped pointer puts the vertex exactly on the snap point. A handle keeps the press
        // point as its anchor.
        if (hit.parts & SelectedNode::Position)
            anchor = current =
                hit.shape->FullTransform().Map(PathOf(hit.shape)->verts[hit.vertex].pos);
        mode = NodeDrag;
        InteractiveEditFlag = true;
    } else if (dn <= 9.0f * px || ds >= 6.0f * px) {
        mode = Band;
    } else if ((mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
               == Qt::ControlModifier) {
        Point2 at = anchor;
        SnapResult r;
        SnapPointByPrefs(at, nullptr, -1, -1, &r, 0x6000, false);
        if (r.type == SnapResult::None)
            at = anchor;
        // The snapped point may lie on another segment, or at another t, than the press did, so
        // the segment is looked up again before the split.
        SegmentHit again;
        FindNearestSegment(at, again, 6.0f, true, false);
        if (PathShape *path = PathOf(again.shape))
            PushCommand(new UndoSplitPrimitive(path, again.primitive, again.t));
        // The new vertex is found by position, since the split command doesn't report its index
        // here. If none is near enough the mode stays Idle and moves until the release do nothing.
        SelectedNode made;
        if (FindNearestNode(at, made, 6.0f, false) < 6.0f * px) {
            nodes = {made};
            anchor = current =
                made.shape->FullTransform().Map(PathOf(made.shape)->verts[made.vertex].pos);
            mode = NodeDrag;
            InteractiveEditFlag = true;
        }
    } else {
        mode = SegmentDrag;
        segmentHit = seg;
        InteractiveEditFlag = true;
        // Fixed for the whole drag, because the grabbed t doesn't change while the pointer moves.
        weight = SegmentDragWeight(seg.t);
    }
    NodesChanged();
}

void NodeEditTool::MouseMove(const Point2 &p)
{
    // Follows three courses: with the button up it snaps the hover point into anchor; in a node
    // drag it snaps into current; band and segment drags use the raw pointer and return early.
    ValidateNodes();
    Shape *excluded = nullptr;
    int excludedVertex = -1;
    int options = 0;
    bool draggingHandle = false;
    // A drag needs twice the selection threshold, so a slightly shaky click on a node or segment
    // doesn't edit the path.
    const float threshold = 2.0f * CanvasPrefs().DragSelThreshold * MmPerPixel;
    if (pressed) {
        switch (mode) {
        case NodeDrag: {
            if (nodes.isEmpty())
                return;
            const SelectedNode &last = nodes.last();
            excluded = last.shape;
            excludedVertex = last.vertex;
            if (last.parts == SelectedNode::OutHandle)
                options |= SnapOpt_SkipExcludedOutHandle;
            else if (last.parts == SelectedNode::InHandle)
                options |= SnapOpt_SkipExcludedInHandle;
            draggingHandle = !(last.parts & SelectedNode::Position);
            if (!dragStarted) {
                // Measured from the press, not from anchor: anchor sits on the vertex, so a press
                // 5 pixels off its centre would otherwise count as movement already made. Once
                // started, a drag goes on even when the pointer comes back.
                if (Point2::Length(p - pressPoint) < threshold)
                    return;
                dragStarted = true;
            }
            current = p;
            // The snap looks at the paths as they were at the press, not at the dragged
            // node's own segments.
            DropLive();
            break;
        }
        case Band:
            current = p;
            Update();
            return;
        case SegmentDrag:
            if (!dragStarted) {
                if (Point2::Length(p - pressPoint) < threshold)
                    return;
                dragStarted = true;
            }
            current = p;
            Update();
            return;
        default: return;
        }
    } else {
        // The hover position is stored in anchor because Command reads it from there; the snapped
        // point replaces it further down.
        anchor = p;
        options = SnapOpt_NoGroups;
    }
    // Cleared before each query, so that with Ctrl held, which turns snapping off, no old hit
    // remains to be used as a join target or insertion point.
    snap.Reset();
    Point2 q = p;
    if (!(ToolModifiers() & Qt::ControlModifier)) {
        if (draggingHandle)
            options |= SnapOpt_NoOnSegment;
        else if (!pressed)
            options |= SnapOpt_SkipLocked | SnapOpt_NoCentres;
        SnapPointByPrefs(q, excluded, excludedVertex, -1, &snap, options, false);
        // A hit on a hidden or locked shape is discarded along with the point it moved, since the
        // pointer must not be drawn to shapes that can't be edited.
        if (snap.shape && (snap.shape->IsLayerHidden() || snap.shape->IsLocked())) {
            snap.Reset();
            q = p;
        }
    }
    if (pressed)
        current = q;
    else
        anchor = q;
    SetCursorForSnap(snap.type);
    Update();
}

void NodeEditTool::Update()
{
    if (!pressed)
        return;
    if (mode == NodeDrag && dragStarted)
        NodeDragStep();
    else if (mode == SegmentDrag && dragStarted)
        SegmentDragStep();
    changed = true;
}

// Computes the vertex from its saved state plus the whole offset d, given in the shape's
// coordinates. Moving the position carries both handles along. Moving one handle of a smooth
// vertex (low byte of flag not zero) turns the other to the opposite side at its own length; at a
// corner the other handle stays put.
Vert NodeEditTool::DraggedVertex(const SelectedNode &n, const Vert &now, const Point2 &d) const
{
    Vert v = now;
    if (n.parts & SelectedNode::Position) {
        v.pos = n.savedPos + d;
        v.out = n.savedOut + d;
        v.in = n.savedIn + d;
    } else if (n.parts & SelectedNode::OutHandle) {
        v.out = n.savedOut + d;
        if (v.flag & 0xFF)
            v.in = Aimed(v.pos, v.out, now.in);
    } else if (n.parts & SelectedNode::InHandle) {
        v.in = n.savedIn + d;
        if (v.flag & 0xFF)
            v.out = Aimed(v.pos, v.in, now.out);
    }
    return v;
}

void NodeEditTool::NodeDragStep()
{
    Point2 target = current;
    if (ToolModifiers() & Qt::ShiftModifier)
        target = anchor + ConstrainDelta(current - anchor);
    if (nodes.isEmpty())
        return;
    // Must come before the vertices are read: DraggedVertex takes the position and the opposite
    // handle from the path, and these have to be the values from before the drag.
    DropLive();
    QVector<VertEdit> edits;
    Shape *last = nullptr;
    XForm inverse;
    for (const SelectedNode &n : nodes) {
        PathShape *path = PathOf(n.shape);
        if (!path || n.vertex >= path->verts.size())
            continue;
        if (n.shape != last) {
            // Worked out once per run of entries from the same shape; neighbouring entries often
            // share one.
            inverse = XForm::Inverse(n.shape->FullTransform());
            last = n.shape;
        }
        // Both points are mapped and then subtracted, so the shape's translation cancels out and
        // only rotation and scale affect the offset.
        const Point2 d = inverse.Map(target) - inverse.Map(anchor);
        edits.push_back({DraggedVertex(n, path->verts[n.vertex], d), n.vertex, path});
    }
    // A join is considered for a single node snapped to another node. The pair is set again or
    // cleared at each step, so the release sees the state of the last one.
    if (nodes.size() == 1 && snap.type == SnapResult::Node) {
        joinShape = snap.shape;
        joinVertex = snap.index;
    } else {
        joinShape = nullptr;
        joinVertex = -1;
    }
    live.reset(new UndoEditVerts(edits));
    SendLaserEvent(LE_Redraw);
}

// Turns a line into a cubic without changing how it looks: the handles go on the line, a quarter
// of its length from each end. A line from (0,0) to (8,0) gets handles at (2,0) and (6,0). With
// group, the commands are returned for a preview and the caller owns them; without it, they go to
// the undo stack as one step. If the primitive isn't a line, it returns false and leaves *group
// alone.
bool NodeEditTool::ConvertLineToCurve(PathShape *shape, int primitive, UndoGroup **group)
{
    if (!shape || primitive < 0 || primitive >= shape->prims.size()
        || shape->prims[primitive].kind != PRIM_LINE)
        return false;
    Prim prim = shape->prims[primitive];
    Vert a = shape->verts[prim.start];
    Vert b = shape->verts[prim.end];
    a.out = a.pos + (b.pos - a.pos) / 4.0f;
    b.in = b.pos - (b.pos - a.pos) / 4.0f;
    prim.kind = PRIM_CUBIC;
    const QVector<PrimEdit> primEdits{{prim, primitive, shape}};
    const QVector<VertEdit> vertEdits{{a, prim.start, shape}, {b, prim.end, shape}};
    if (group) {
        auto *g = new UndoGroup;
        g->text = QCoreApplication::translate("NodeEditTool", "Edit Line");
        g->commands.AddHead(new UndoEditPrims(primEdits));
        g->commands.AddHead(new UndoEditVerts(vertEdits));
        *group = g;
        return true;
    }
    UndoStack &stack = ToolUndoStack();
    stack.BeginGroup();
    stack.SetGroupText(QCoreApplication::translate("NodeEditTool", "Smooth Line"));
    stack.Push(new UndoEditPrims(primEdits));
    stack.Push(new UndoEditVerts(vertEdits));
    stack.EndGroup();
    return true;
}

void NodeEditTool::SegmentDragStep()
{
    DropLive();
    PathShape *path = PathOf(segmentHit.shape);
    if (!path || segmentHit.primitive < 0 || segmentHit.primitive >= path->prims.size())
        return;
    // Stays null when the segment is already a curve; the preview is then just the vertex edit.
    UndoGroup *group = nullptr;
    ConvertLineToCurve(path, segmentHit.primitive, &group);
    // Read after the conversion, so a former line already has its quarter-point handles here.
    const Prim &prim = path->prims[segmentHit.primitive];
    Vert a = path->verts[prim.start];
    Vert b = path->verts[prim.end];
    const XForm xf = path->FullTransform();
    const XForm inverse = XForm::Inverse(xf);
    const Point2 delta = current - anchor;
    // Away from the very ends, where the curve point does not move with the handles.
    const float t = std::min(std::max(segmentHit.t, 0.01f), 0.99f);
    const float w = weight;
    // A cubic's point at t moves by 3t(1-t)² times the first handle's shift plus 3t²(1-t) times
    // the second's. Dividing by these factors makes the shares add up to delta, so the grabbed
    // point follows the pointer. At t = 0.5 and w = 0.5, each handle moves 0.5 / 0.375 = 4/3 of
    // delta, and 0.375 × 4/3 × 2 = 1.
    const Point2 p1 = xf.Map(a.out) + delta * ((1.0f - w) / (3.0f * t * (1 - t) * (1 - t)));
    const Point2 p2 = xf.Map(b.in) + delta * (w / (3.0f * t * t * (1 - t)));
    const Point2 oldAIn = a.in, oldBOut = b.out;
    a.out = inverse.Map(p1);
    b.in = inverse.Map(p2);
    // Smooth ends keep both handles in line, so bending this segment also bends the neighbouring
    // curve.
    if (a.flag & 0xFF)
        a.in = Aimed(a.pos, a.out, oldAIn);
    if (b.flag & 0xFF)
        b.out = Aimed(b.pos, b.in, oldBOut);
    auto *edit = new UndoEditVerts({{a, prim.start, path}, {b, prim.end, path}});
    // For a former line, conversion and bend go into one group, so that dropping the preview takes
    // both back and committing it makes one undo step.
    if (group) {
        group->commands.AddHead(edit);
        live.reset(group);
    } else {
        live.reset(edit);
    }
    SendLaserEvent(LE_Redraw);
}

void NodeEditTool::MouseRelease(const Point2 &p)
{
    current = p;
    const float px = MmPerPixel;
    Prefs &prefs = CanvasPrefs();
    // A band shorter than the selection threshold counts as a click and goes on to ClickSelect.
    if (pressed && mode == Band && Point2::Length(anchor - p) < prefs.DragSelThreshold * px)
        pressed = false;
    if (pressed) {
        // Runs a last step at the release point while pressed is still set, so the preview, the
        // snap and the join target belong to where the button came up.
        MouseMove(p);
        pressed = false;
        InteractiveEditFlag = false;
        UndoStack &stack = ToolUndoStack();
        switch (mode) {
        case NodeDrag:
            if (dragStarted && live && PathOf(joinShape) && nodes.size() == 1) {
                PathShape *target = PathOf(joinShape);
                const SelectedNode n = nodes.first();
                PathShape *path = PathOf(n.shape);
                // The move and the join that may follow share a group, so a single undo takes back
                // both. release() passes ownership to the stack; if live kept the command, the
                // next DropLive would undo it.
                stack.BeginGroup();
                stack.Push(live.release());
                // Joins need equal cut settings, and a node can't be joined to itself.
                if (path && path->cutSetting == target->cutSetting && joinVertex >= 0
                    && joinVertex < target->verts.size()
                    && (path != target || joinVertex != n.vertex)) {
                    const Point2 a = path->FullTransform().Map(path->verts[n.vertex].pos);
                    const Point2 b = target->FullTransform().Map(target->verts[joinVertex].pos);
                    // Compared in document coordinates, since the paths may have different
                    // transforms. Being snapped isn't enough: with Shift held, the constrained
                    // move can leave the node away from the snap point.
                    if (Point2::Length(a - b) < 0.005f) {
                        nodes.clear();
                        // Meeting a node of the same path closes it; two different paths are
                        // joined only when neither has a parent.
                        if (path == target)
                            stack.Push(new UndoClosePath(path, 0.006f));
                        else if (!path->parent && !target->parent)
                            JoinPaths(path, target);
                    }
                }
                stack.EndGroup();
            } else if (live) {
                stack.Push(live.release());
            }
            break;
        case SegmentDrag:
            if (live)
                stack.Push(live.release());
            break;
        case Band: {
            QVector<SelectedNode> collected;
            CollectNodesInRect(Rect2::FromCorners(anchor, current), collected);
            // With Shift the band adds nodes that aren't selected yet; without it the band's
            // content replaces the selection, even when it is empty.
            if (ToolModifiers() & Qt::ShiftModifier) {
                std::set<NodeKey> present;
                for (const SelectedNode &n : nodes)
                    present.insert(KeyOf(n));
                for (const SelectedNode &n : collected)
                    if (present.insert(KeyOf(n)).second)
                        nodes.push_back(n);
            } else {
                nodes = collected;
            }
            break;
        }
        default: break;
        }
        live.reset();
    } else {
        ClickSelect(p);
    }
    NodesChanged();
    mode = Idle;
    changed = true;
}

void NodeEditTool::ClickSelect(const Point2 &p)
{
    Project *project = CurrentProject();
    if (!project)
        return;
    Prefs &prefs = CanvasPrefs();
    // After a short band the distance is below the threshold, so shapes are picked at the point.
    // The rectangle is for a release that arrived without a press.
    const float d = Point2::Length(anchor - current);
    std::vector<Shape *> hits;
    if (d < prefs.DragSelThreshold * MmPerPixel)
        project->CollectShapesAt(anchor, prefs.ClickSelTolerance() * MmPerPixel, hits, false,
                                 true);
    else
        project->CollectShapesInRect(Rect2::FromCorners(anchor, p), hits, false);
    const Qt::KeyboardModifiers mods = ToolModifiers();
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    const QVector<Shape *> selection = ToolSelection();
    QVector<Shape *> next;
    // With a modifier, a click that hits nothing leaves shapes and nodes as they are.
    if (ctrl || shift) {
        if (hits.empty())
            return;
        QVector<Shape *> picked(hits.begin(), hits.end());
        const CombinedSelection c = CombineSelection(selection, picked, mods);
        if (!c.changed)
            return;
        // Shapes leaving the selection lose their selected nodes; nodes of the remaining shapes
        // stay selected.
        const std::unordered_set<const Shape *> kept(c.shapes.begin(), c.shapes.end());
        for (Shape *s : selection)
            if (!kept.count(s))
                DeselectNodesOf(s, -1);
        next = c.shapes;
    } else {
        nodes.clear();
        // No undo step is recorded when the click would select what is selected already.
        if ((selection.isEmpty() && hits.empty())
            || (selection.size() == 1 && hits.size() == 1 && hits[0] == selection[0]))
            return;
        next = QVector<Shape *>(hits.begin(), hits.end());
    }
    // An empty result isn't pushed, so a plain click on empty canvas clears the nodes but leaves
    // the shapes selected.
    if (!next.isEmpty())
        PushCommand(new UndoChangeSelection(next));
}

bool NodeEditTool::KeyPress(QKeyEvent *event)
{
    ValidateNodes();
    const bool taken = Command(event);
    NodesChanged();
    return taken;
}

// Returns true for each key it knows, even if nothing was in reach, and false for others. Apart
// from the arrows and D with nodes selected, commands act on what is nearest to the hover point.
bool NodeEditTool::Command(QKeyEvent *event)
{
    const int key = event->key();
    const float px = MmPerPixel;
    const Point2 at = anchor;
    UndoStack &stack = ToolUndoStack();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        NudgeNodes(key);
        return true;
    case Qt::Key_A: {
        SegmentHit seg;
        if (FindNearestSegment(at, seg, 6.0f, false, true) < 6.0f * px) {
            PathShape *outline = seg.shape->OutlinePath();
            if (outline && outline->prims[seg.primitive].kind == PRIM_LINE) {
                const XForm xf = seg.shape->FullTransform();
                const Point2 a = xf.Map(outline->StartPoint(seg.primitive));
                const Point2 b = xf.Map(outline->EndPoint(seg.primitive));
                const float deg = std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
                // The signed remainder to the nearest multiple of 45 degrees, at most 22.5 either
                // way: a line at 50 degrees gives 5, one at 80 gives -10. The whole selection is
                // then rotated by it around the pointer.
                const float r = deg - 45.0f * std::round(deg / 45.0f);
                PushCommand(new UndoRotateShapes(ToolSelection(), r * 0.017453292f, at));
            }
        }
        return true;
    }
    case Qt::Key_B: {
        SelectedNode n;
        if (FindNearestNode(at, n, 6.0f, false) >= 6.0f * px)
            return true;
        PathShape *path = PathOf(n.shape);
        if (path->IsClosed()) {
            PushCommand(new UndoBreakPath(path, n.vertex));
            DeselectNodesOf(path, -1);
            return true;
        }
        const int count = path->prims.size();
        int f = 0;
        // Looks for the primitive that doesn't continue the one before it, wrapping round at the
        // start of the list. That is where an open path begins, which need not be index 0.
        for (int i = 0; i < count; ++i) {
            const int before = (i + count - 1) % count;
            if (path->prims[i].start != path->prims[before].end) {
                f = i;
                break;
            }
        }
        int e = 0;
        for (int i = 0; i < count; ++i)
            if (path->prims[i].start == n.vertex) {
                e = i;
                break;
            }
        // One piece gets primitives lo to hi-1, the other all the rest. With 5 primitives, the
        // path starting at 3 and the break at 1, lo is 1 and hi is 3: second keeps 1 and 2, first
        // keeps 0, 3 and 4, which run on as 3, 4, 0.
        const int lo = std::min(f, e), hi = std::max(f, e);
        if (lo == hi)
            return true; // breaking at an end leaves the path as it is
        auto *first = static_cast<PathShape *>(path->Clone());
        auto *second = static_cast<PathShape *>(path->Clone());
        first->prims.remove(lo, hi - lo);
        // The tail goes first; removing the front before it would shift the index hi.
        second->prims.remove(hi, count - hi);
        second->prims.remove(0, lo);
        for (PathShape *c : {first, second}) {
            c->startVertex = -1;
            c->Rebuild();
            c->InvalidateAll();
        }
        QVector<Shape *> selection = ToolSelection();
        // This at is an index in the selection and hides the pointer position of the same name.
        // The two pieces take the old path's place, so the order of the selection is kept.
        const int at = selection.indexOf(path);
        if (at >= 0) {
            selection[at] = first;
            selection.insert(at + 1, second);
        }
        DeselectNodesOf(path, -1);
        UndoGroupScope group(stack, QCoreApplication::translate("NodeEditTool", "Break Shape"));
        stack.Push(new UndoAddNewShapes({first, second}, nullptr));
        stack.Push(new UndoChangeSelection(selection));
        stack.Push(new UndoDeleteShapes(path));
        return true;
    }
    case Qt::Key_C: {
        SelectedNode n;
        if (FindNearestNode(at, n, 6.0f, false) < 4.0f * px) {
            PathShape *path = PathOf(n.shape);
            Vert v = path->verts[n.vertex];
            if ((n.parts & SelectedNode::Position) && (v.flag & 0xFF)) {
                // Clears only the low byte that marks the vertex as smooth. The handles stay where
                // they are, so the curve keeps its shape but each handle can now be moved alone.
                v.flag &= ~0xFFu;
                PushCommand(new UndoEditVerts({{v, n.vertex, path}}));
            }
            SendLaserEvent(LE_Redraw);
        }
        return true;
    }
    case Qt::Key_D: {
        if (!nodes.isEmpty()) {
            QVector<SelectedNode> sorted = nodes;
            // Within a shape, higher vertices are deleted first, as a deletion may shift the
            // indices after it: removing 5 and then 2 leaves 2 valid, the other order would not.
            std::sort(sorted.begin(), sorted.end(), [](const SelectedNode &a, const SelectedNode &b) {
                return a.shape != b.shape ? a.shape < b.shape : a.vertex > b.vertex;
            });
            stack.BeginGroup();
            int lastVertex = -1;
            const Shape *lastShape = nullptr;
            for (const SelectedNode &n : sorted) {
                if (n.shape == lastShape && n.vertex == lastVertex)
                    continue; // a node and its handle: one deletion
                lastShape = n.shape;
                lastVertex = n.vertex;
                PathShape *path = PathOf(n.shape);
                stack.Push(new UndoDeleteVertex(path, n.vertex, path->startVertex));
            }
            stack.EndGroup();
            nodes.clear();
            return true;
        }
        SelectedNode n;
        SegmentHit seg;
        if (FindNearestNode(at, n, 6.0f, false) < 6.0f * px) {
            PathShape *path = PathOf(n.shape);
            PushCommand(new UndoDeleteVertex(path, n.vertex, path->startVertex));
            DeselectNodesOf(path, -1);
        } else if (FindNearestSegment(at, seg, 6.0f, true, false) < 6.0f * px) {
            PathShape *path = PathOf(seg.shape);
            DeselectNodesOf(path, -1);
            const int i = seg.primitive, count = path->prims.size();
            // Removing a segment from a closed path, or from the end of an open one, leaves one
            // piece. Inside an open path it leaves two: with 5 segments and i = 2, first keeps 0
            // and 1, second keeps 3 and 4.
            if (path->IsClosed() || i == 0 || i == count - 1) {
                if (count == 1)
                    PushCommand(new UndoDeleteShapes(path));
                else
                    PushCommand(new UndoDeletePrim(path, i, path->startVertex));
            } else {
                auto *first = static_cast<PathShape *>(path->Clone());
                auto *second = static_cast<PathShape *>(path->Clone());
                first->prims.remove(i, count - i);
                second->prims.remove(0, i + 1);
                for (PathShape *c : {first, second}) {
                    c->Rebuild();
                    c->InvalidateAll();
                }
                QVector<Shape *> selection = ToolSelection();
                const int place = selection.indexOf(path);
                if (place >= 0) {
                    selection[place] = first;
                    selection.insert(place + 1, second);
                }
                UndoGroupScope group(stack, QCoreApplication::translate("NodeEditTool", "Delete line"));
                stack.Push(new UndoAddNewShapes({first, second}, nullptr));
                stack.Push(new UndoChangeSelection(selection));
                stack.Push(new UndoDeleteShapes(path));
            }
        }
        return true;
    }
    case Qt::Key_E: {
        QVector<UndoNode *> commands;
        ExtendAt(at, commands);
        // Checked before the group is opened, so a key press that extends nothing leaves no empty
        // undo step.
        if (!commands.isEmpty()) {
            UndoGroupScope group(stack, QCoreApplication::translate("NodeEditTool", "Extend Path"));
            for (UndoNode *c : commands)
                stack.Push(c);
        }
        return true;
    }
    case Qt::Key_I:
    case Qt::Key_M: {
        Point2 point = at;
        if (key == Qt::Key_I && snap.type != SnapResult::None)
            point = snap.point;
        SegmentHit seg;
        if (FindNearestSegment(point, seg, 6.0f, true, false) < 4.0f * px) {
            PathShape *path = PathOf(seg.shape);
            DeselectNodesOf(path, -1);
            PushCommand(new UndoSplitPrimitive(path, seg.primitive,
                                               key == Qt::Key_I ? seg.t : 0.5f));
        }
        return true;
    }
    case Qt::Key_L: {
        SegmentHit seg;
        if (FindNearestSegment(at, seg, 6.0f, true, false) < 4.0f * px) {
            PathShape *path = PathOf(seg.shape);
            Prim prim = path->prims[seg.primitive];
            if (prim.kind == PRIM_CUBIC) {
                // Only the kind changes; the handle positions stay stored in the vertices.
                prim.kind = PRIM_LINE;
                PushCommand(new UndoEditPrims({{prim, seg.primitive, path}}));
                SendLaserEvent(LE_Redraw);
            }
        }
        return true;
    }
    case Qt::Key_S: {
        SelectedNode n;
        SegmentHit seg;
        if (FindNearestNode(at, n, 6.0f, false) < 6.0f * px) {
            if (!(n.parts & SelectedNode::Position))
                return true;
            PathShape *path = PathOf(n.shape);
            int incoming = -1, outgoing = -1;
            // Takes the first primitive ending at the vertex and the first one starting there; at
            // the end of an open path one of them stays -1.
            for (int i = 0; i < path->prims.size(); ++i) {
                if (path->prims[i].end == n.vertex && incoming < 0)
                    incoming = i;
                if (path->prims[i].start == n.vertex && outgoing < 0)
                    outgoing = i;
            }
            QVector<VertEdit> verts;
            QVector<PrimEdit> prims;
            Vert v = path->verts[n.vertex];
            const Point2 P = v.pos;
            if (incoming >= 0 && outgoing >= 0) {
                const Point2 A = path->verts[path->prims[incoming].start].pos;
                const Point2 B = path->verts[path->prims[outgoing].end].pos;
                const Point2 u = P - B, w = A - P;
                // D averages the unit directions B to P and P to A, so both handles lie on one
                // line through P, each scaled by half the distance to its neighbour. With A (0,0),
                // P (4,0) and B (4,4), D is (-0.5,-0.5), out becomes (5,1) and in becomes (3,-1).
                // The sharper the corner, the shorter the handles.
                const Point2 D = (Point2::Normalized(u) + Point2::Normalized(w)) / 2.0f;
                v.flag = 1;
                v.out = P - D * (Point2::Length(u) / 2.0f);
                v.in = P + D * (Point2::Length(w) / 2.0f);
            } else if (incoming >= 0) {
                const Point2 A = path->verts[path->prims[incoming].start].pos;
                // An end has one neighbour and nothing to be in line with, so it stays a corner
                // with its handle halfway to that neighbour.
                v.flag = 0;
                v.in = P + (A - P) / 2.0f;
            } else if (outgoing >= 0) {
                const Point2 B = path->verts[path->prims[outgoing].end].pos;
                v.flag = 0;
                v.out = P - (P - B) / 2.0f;
            } else {
                return true;
            }
            verts.push_back({v, n.vertex, path});
            // Adjoining lines must become curves for the new handles to show. The far vertex gets
            // a handle 15 percent of the way to P: from (0,0) towards (20,0) it lies at (3,0).
            // Segments that are curves already keep their far handle.
            for (int i : {incoming, outgoing}) {
                if (i < 0 || path->prims[i].kind != PRIM_LINE)
                    continue;
                Prim prim = path->prims[i];
                const int far = i == incoming ? prim.start : prim.end;
                if (far == n.vertex)
                    continue;
                Vert f = path->verts[far];
                if (i == incoming)
                    f.out = f.pos + (P - f.pos) * 0.15f;
                else
                    f.in = f.pos + (P - f.pos) * 0.15f;
                verts.push_back({f, far, path});
                prim.kind = PRIM_CUBIC;
                prims.push_back({prim, i, path});
            }
            {
                UndoGroupScope group(stack,
                                     QCoreApplication::translate("NodeEditTool", "Smooth Point"));
                stack.Push(new UndoEditVerts(verts));
                if (!prims.isEmpty())
                    stack.Push(new UndoEditPrims(prims));
            }
            path->InvalidateAll();
            SendLaserEvent(LE_Redraw);
        } else if (FindNearestSegment(at, seg, 6.0f, true, false) < 6.0f * px) {
            if (ConvertLineToCurve(PathOf(seg.shape), seg.primitive, nullptr))
                SendLaserEvent(LE_Redraw);
        }
        return true;
    }
    case Qt::Key_T: {
        SegmentHit seg;
        if (FindNearestSegment(at, seg, 6.0f, true, false) < 6.0f * px) {
            // The shape is remembered before the trim and used afterwards only to find its entries
            // by address.
            Shape *trimmed = seg.shape;
            if (TrimSegment(seg))
                DeselectNodesOf(trimmed, -1);
        }
        return true;
    }
    default: return false;
    }
}

// Replaces both paths by the joined one and selects it. It opens no group of its own; MouseRelease
// calls it inside the group that holds the move. If the ends can't be joined, nothing is pushed.
void NodeEditTool::JoinPaths(PathShape *path, PathShape *target)
{
    PathShape *joined = JoinNearestPathEnds(path, target, 0.0025f, 0.0025f);
    if (!joined)
        return;
    UndoStack &stack = ToolUndoStack();
    stack.Push(new UndoAddNewShapes(joined, nullptr));
    stack.Push(new UndoDeleteShapes({path, target}, false));
    stack.Push(new UndoChangeSelection(joined));
}

// Collects the commands instead of pushing them, so that the caller can group both ends into one
// step. On a node it extends that end; on a segment, t decides: 0.2 extends the start, 0.9 the
// end, and 0.5 both.
void NodeEditTool::ExtendAt(const Point2 &at, QVector<UndoNode *> &commands)
{
    const float px = MmPerPixel;
    SelectedNode n;
    if (FindNearestNode(at, n, 6.0f, false) < 4.0f * px && (n.parts & SelectedNode::Position)) {
        // An extension may put a new path in the place of the old one; entries on a path no longer
        // in the document are dropped.
        if (ExtendPathEnd(n, commands) && !InDocument(n.shape))
            DeselectNodesOf(n.shape, -1);
        return;
    }
    SegmentHit seg;
    if (FindNearestSegment(at, seg, 6.0f, true, false) >= 6.0f * px)
        return;
    PathShape *path = PathOf(seg.shape);
    if (!path)
        return;
    // Copied before the start is extended, since that may change the path or replace it.
    const Prim prim = path->prims[seg.primitive];
    const Point2 endPos = path->verts[prim.end].pos;
    if (seg.t >= 0.0f && seg.t < 0.7f) {
        SelectedNode start;
        start.shape = path;
        start.vertex = prim.start;
        start.parts = SelectedNode::WholeNode;
        const int before = commands.size();
        if (ExtendPathEnd(start, commands) && !InDocument(path)) {
            // A curved end was extended on a new path: the other end goes on from that one.
            DeselectNodesOf(path, -1);
            path = nullptr;
            // Searches only the commands added by the start's extension. If no new shape is among
            // them, path stays null and the end is left alone.
            for (int i = before; i < commands.size() && !path; ++i)
                if (auto *added = dynamic_cast<UndoAddNewShapes *>(commands[i]))
                    if (!added->shapes.isEmpty())
                        path = PathOf(added->shapes.front());
        }
    }
    if (!path || !(seg.t > 0.3f && seg.t <= 1.0f))
        return;
    // The end vertex keeps its place; its index may differ in a new path.
    SelectedNode end;
    end.shape = path;
    end.parts = SelectedNode::WholeNode;
    int endPrim = -1;
    // The old index is accepted only if that vertex still has the old position and is an open end.
    // Otherwise an open end at the same position is searched for, and without one nothing is
    // extended.
    if (prim.end < path->verts.size() && path->verts[prim.end].pos == endPos
        && path->FindOpenEnd(prim.end, endPrim))
        end.vertex = prim.end;
    for (int i = 0; i < path->verts.size() && end.vertex < 0; ++i)
        if (path->verts[i].pos == endPos && path->FindOpenEnd(i, endPrim))
            end.vertex = i;
    if (end.vertex < 0)
        return;
    if (ExtendPathEnd(end, commands) && !InDocument(path))
        DeselectNodesOf(path, -1);
}

void NodeEditTool::NudgeNodes(int key)
{
    if (nodes.isEmpty())
        return;
    const Point2 delta = ArrowKeyNudge(key);
    // DraggedVertex counts from the saved values, so these must be current for repeated nudges to
    // add up.
    RefreshSavedNodes();
    QVector<VertEdit> edits;
    for (const SelectedNode &n : nodes) {
        PathShape *path = PathOf(n.shape);
        if (!path)
            continue;
        // The nudge is a direction, not a point; MapVector brings it into the shape's coordinates
        // without the translation.
        const Point2 d = XForm::Inverse(n.shape->FullTransform()).MapVector(delta);
        edits.push_back({DraggedVertex(n, path->verts[n.vertex], d), n.vertex, path});
    }
    PushCommand(new UndoEditVerts(edits));
}

void NodeEditTool::Paint(QPainter &painter)
{
    ValidateNodes();
    const QTransform &view = canvas->ViewTransform();
    const Rect2 visible = canvas->View().VisibleRect(canvas->width(), canvas->height());
    const bool dark = CanvasPrefs().DarkBackground;
    painter.save();
    for (Shape *s : ToolSelection()) {
        PathShape *path = PathOf(s);
        // Editable also rules out shapes that aren't paths, so path can be used without a null
        // check below.
        if (!Editable(s) || !Rect2::Intersects(s->Bounds(), visible))
            continue;
        const XForm xf = s->FullTransform();
        // Goes from shape to document to screen coordinates. The markers are drawn after this
        // mapping, so their size in pixels doesn't depend on the zoom.
        auto map = [&](const Point2 &q) {
            const Point2 d = xf.Map(q);
            return view.map(QPointF(d.x, d.y));
        };
        const int startNode = path->prims.isEmpty() ? -1 : path->prims.first().start;
        const int endNode = path->prims.isEmpty() ? -1 : path->prims.last().end;
        for (int i = 0; i < path->verts.size(); ++i) {
            const Vert &v = path->verts[i];
            const QPointF c = map(v.pos);
            const bool smooth = v.flag & 0xFF;
            if (i == startNode || i == endNode) {
                // If start and end are the same vertex, the black outline of the start wins.
                painter.setPen(QPen(i == startNode ? Qt::black : Qt::gray, 1));
                painter.setBrush(QColor(0, 128, 0, 128));
                if (smooth)
                    painter.drawEllipse(c, 5, 5);
                else
                    painter.drawRect(QRectF(c.x() - 4, c.y() - 4, 8, 8));
            } else {
                painter.setPen(Qt::NoPen);
                if (smooth) {
                    painter.setBrush(QColor(0, 64, 64, 128));
                    painter.drawEllipse(c, 4, 4);
                } else {
                    painter.setBrush(QColor(64, 0, 0, 128));
                    painter.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
                }
            }
        }
        // Width 0 is a cosmetic pen in Qt: one pixel wide whatever the transform.
        const QPen handlePen(dark ? QColor(0, 0, 192, 128) : QColor(0, 64, 255, 128), 0);
        const QColor handleBrush = dark ? QColor(0, 0, 96, 128) : QColor(0, 0, 128, 128);
        for (const Prim &p : path->prims) {
            if (p.kind != PRIM_CUBIC)
                continue;
            const Vert &a = path->verts[p.start];
            const Vert &b = path->verts[p.end];
            for (const auto &pair : {std::make_pair(a.pos, a.out), std::make_pair(b.pos, b.in)}) {
                // A handle lying on its vertex has no line to show, and its marker would cover the
                // node's own.
                if (pair.first == pair.second)
                    continue;
                const QPointF h = map(pair.second);
                painter.setPen(handlePen);
                painter.drawLine(map(pair.first), h);
                painter.setPen(Qt::NoPen);
                painter.setBrush(handleBrush);
                painter.drawRect(QRectF(h.x() - 3, h.y() - 3, 6, 6));
            }
        }
    }
    // Selected nodes are painted after all the others, so that their red lies on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0, 128));
    for (const SelectedNode &n : nodes) {
        PathShape *path = PathOf(n.shape);
        if (!path || n.vertex >= path->verts.size())
            continue;
        const XForm xf = n.shape->FullTransform();
        const Vert &v = path->verts[n.vertex];
        auto map = [&](const Point2 &q) {
            const Point2 d = xf.Map(q);
            return view.map(QPointF(d.x, d.y));
        };
        if (n.parts & SelectedNode::Position) {
            const QPointF c = map(v.pos);
            if (v.flag & 0xFF)
                painter.drawEllipse(c, 5, 5);
            else
                painter.drawRect(QRectF(c.x() - 3, c.y() - 3, 6, 6));
        } else {
            painter.drawEllipse(map(n.parts == SelectedNode::OutHandle ? v.out : v.in), 3, 3);
        }
    }
    if (pressed && mode == Band) {
        painter.setPen(QPen(QColor(255, 0, 0, dark ? 192 : 128), 0));
        painter.setBrush(Qt::NoBrush);
        const QPointF a = view.map(QPointF(anchor.x, anchor.y));
        const QPointF b = view.map(QPointF(current.x, current.y));
        // The band may be dragged left or up, which gives a negative width or height until it is
        // normalized.
        painter.drawRect(QRectF(a, b).normalized());
    }
    painter.restore();
}
