#pragma once

#include "core/geometry/PathRecords.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/UITool.h"

#include <QVector>

#include <memory>
#include <unordered_map>

class PathShape;
class UndoGroup;
class UndoNode;

// Mode 11: edits the nodes, curve handles and segments of the selected paths. Nodes are
// selected by click or rubber band and dragged (all selected ones together), handles and
// segments are dragged, Ctrl on a segment inserts a node, and one-letter keys delete,
// break, smooth, straighten, insert, trim and extend. A drag's result is held by a command
// that is applied but not pushed until the release.
class NodeEditTool : public UITool
{
public:
    explicit NodeEditTool(EditWindow *canvas);
    ~NodeEditTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return pressed; }
    bool AcceptsCommands() override { return !pressed; }
    bool Cancel() override;
    void Paint(QPainter &painter) override;
    bool KeyPress(QKeyEvent *event) override;
    const char *Name() const override { return "NodeEdit"; }

    void RefreshSavedNodes();
    void DeselectNodesOf(Shape *shape, int vertex);
    // Entries whose shape left the selection or whose vertex no longer exists are
    // dropped, the others refreshed: an undo or another tool may have changed the paths.
    void ValidateNodes();
    // Notes the vertex counts of the entries' paths after the tool changed the entries.
    void NodesChanged();
    const QVector<SelectedNode> &Nodes();

    // A straight primitive becomes a cubic with handles a quarter of the way in. With a
    // group requested the commands go into a new unpushed group; else they are pushed.
    static bool ConvertLineToCurve(PathShape *shape, int primitive, UndoGroup **group);
    static float SegmentDragWeight(float t);

    enum DragMode { Idle = 0, Band = 1, NodeDrag = 2, SegmentDrag = 3 };
    int Mode() const { return mode; }

private:
    void NodeDragStep();
    void SegmentDragStep();
    void DropLive();
    bool ContainsNode(const SelectedNode &n) const;
    void ClickSelect(const Point2 &point);
    void NudgeNodes(int key);
    bool Command(QKeyEvent *event);
    // E: the open end under the point, or the ends of the segment under it.
    void ExtendAt(const Point2 &at, QVector<UndoNode *> &commands);
    // A dragged end node dropped on another path's end: one new path replaces both.
    void JoinPaths(PathShape *path, PathShape *target);
    Vert DraggedVertex(const SelectedNode &n, const Vert &current, const Point2 &d) const;

    Point2 pressPoint, anchor, current;
    bool pressed = false;
    bool dragStarted = false;
    int mode = Idle;
    Shape *joinShape = nullptr;
    int joinVertex = -1;
    std::unique_ptr<UndoNode> live;
    QVector<SelectedNode> nodes;
    SegmentHit segmentHit;
    float weight = 0.0f;
    quint64 validatedSerial = ~quint64(0);
    // Vertex counts of the paths with entries, as last validated.
    std::unordered_map<const Shape *, int> knownCounts;
};
