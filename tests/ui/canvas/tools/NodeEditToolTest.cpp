#include "ToolTestFixture.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/ShapeList.h"
#include "ui/canvas/tools/NodeEditTool.h"

namespace {

class NodeEditToolTest : public ToolTest
{
protected:
    NodeEditTool &Tool() { return *static_cast<NodeEditTool *>(canvas->Tool()); }
    PathShape *Open(const std::vector<Point2> &points)
    {
        PathShape *p = pathtest::Polyline(points, false).release();
        p->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(p, true);
        return p;
    }
    // The key at the design point, as the user hovers there first.
    void KeyAt(const Point2 &p, int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Move(p, false);
        Key(key, m);
    }
};

TEST_F(NodeEditToolTest, DraggingANodeIsOneStepAndHoverPushesNothing)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    for (float x = 90; x < 150; x += 7)
        Move(Point2(x, 120), false);
    EXPECT_EQ(UndoCount(), 0);
    const QByteArray before = SavedBytes();
    Drag(Point2(140, 140), Point2(150, 145));
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(a->verts[2].pos, At({150, 145}));
    ExpectUndoRedo(before, QStringLiteral("Edit Vertices"));
}

TEST_F(NodeEditToolTest, RubberBandSelectsNodesShiftAddsAndTheyMoveTogether)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    Drag(Point2(90, 90), Point2(110, 110)); // vertex 0
    ASSERT_EQ(Tool().Nodes().size(), 1);
    Drag(Point2(130, 90), Point2(150, 110), Qt::ShiftModifier); // vertex 1 added
    Drag(Point2(130, 90), Point2(150, 110), Qt::ShiftModifier); // not twice
    ASSERT_EQ(Tool().Nodes().size(), 2);
    Drag(Point2(100, 100), Point2(100, 90));
    const float dy = At({100, 90}).y - At({100, 100}).y;
    EXPECT_NEAR(a->verts[0].pos.y, 100 + dy, 1e-3);
    EXPECT_NEAR(a->verts[1].pos.y, 100 + dy, 1e-3);
    EXPECT_EQ(a->verts[2].pos.y, 140.0f);
}

TEST_F(NodeEditToolTest, CtrlOnASegmentInsertsANodeAndDragsIt)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    const QByteArray before = SavedBytes();
    Press(Point2(120, 100), Qt::ControlModifier);
    EXPECT_EQ(a->verts.size(), 5);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Insert shape vertex"));
    Modifiers(Qt::NoModifier);
    Move(Point2(120, 95));
    Move(Point2(120, 90));
    Release(Point2(120, 90));
    EXPECT_EQ(UndoCount(), 2);
    Stack().Undo();
    Stack().Undo();
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(NodeEditToolTest, SegmentDragBendsALineThroughThePointer)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    const QByteArray before = SavedBytes();
    Drag(Point2(120, 100), Point2(120, 90));
    EXPECT_EQ(a->prims[0].kind, PRIM_CUBIC);
    EXPECT_EQ(UndoCount(), 1);
    // The grabbed curve point followed the pointer.
    const Point2 mid = CubicPoint(PrimCubic(a->verts[0], a->verts[1]), 0.5f);
    EXPECT_NEAR(mid.y, At({120, 90}).y - At({120, 100}).y + 100, 0.05);
    ExpectUndoRedo(before, QStringLiteral("Edit Line"));
}

TEST_F(NodeEditToolTest, NodeSelectionNeverPointsAtVerticesAnUndoRemoved)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    KeyAt(Point2(120, 100), Qt::Key_M); // a node in the middle of the bottom edge
    ASSERT_EQ(a->verts.size(), 5);
    Drag(Point2(110, 90), Point2(150, 110)); // it and the corner at (140, 100)
    ASSERT_EQ(Tool().Nodes().size(), 2);
    Stack().Undo();
    ASSERT_EQ(a->verts.size(), 4);
    // The inserted node is gone; the corner's entry follows its renumbered vertex.
    ASSERT_EQ(Tool().Nodes().size(), 1);
    const int corner = Tool().Nodes()[0].vertex;
    EXPECT_EQ(a->verts[corner].pos, Point2(140, 100));
    Key(Qt::Key_Right); // nudges that corner alone
    EXPECT_EQ(a->verts[corner].pos, Point2(140 + prefs.NormalMoveIncrement, 100));
    Stack().Undo();
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Tool().Nodes().isEmpty());
}

TEST_F(NodeEditToolTest, DeleteSmoothAndStraightenKeys)
{
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    QByteArray before = SavedBytes();
    KeyAt(Point2(140, 140), Qt::Key_S);
    EXPECT_EQ(a->verts[2].flag, 1);
    EXPECT_EQ(a->prims[1].kind, PRIM_CUBIC);
    ExpectUndoRedo(before, QStringLiteral("Smooth Point"));

    before = SavedBytes();
    KeyAt(CubicPoint(PrimCubic(a->verts[1], a->verts[2]), 0.5f), Qt::Key_L);
    EXPECT_EQ(a->prims[1].kind, PRIM_LINE);
    ExpectUndoRedo(before, QStringLiteral("Edit Prims"));

    Click(Point2(100, 140));
    before = SavedBytes();
    Key(Qt::Key_D); // the selected node
    EXPECT_EQ(a->verts.size(), 3);
    EXPECT_TRUE(Tool().Nodes().isEmpty());
    ExpectUndoRedo(before, QStringLiteral("Delete Vertex"));
}

TEST_F(NodeEditToolTest, BreakAnOpenPathMakesTwoPathsInOneStep)
{
    PathShape *a = Open({{100, 100}, {120, 100}, {140, 100}, {160, 100}});
    window.SetSelection({a});
    UseTool(11);
    const QByteArray before = SavedBytes();
    KeyAt(Point2(120, 100), Qt::Key_B);
    ASSERT_EQ(project->ShapeCount(), 2);
    ASSERT_EQ(window.Selection().Count(), 2);
    auto *first = static_cast<PathShape *>(window.Selection().Shapes()[0]);
    auto *second = static_cast<PathShape *>(window.Selection().Shapes()[1]);
    EXPECT_EQ(first->prims.size() + second->prims.size(), 3);
    ExpectUndoRedo(before, QStringLiteral("Break Shape"));
}

TEST_F(NodeEditToolTest, DraggingTheEndNodeOntoTheStartClosesThePath)
{
    PathShape *a = Open({{100, 100}, {140, 100}, {140, 140}, {110, 140}});
    window.SetSelection({a});
    prefs.SetObjSnapEnabled(true);
    UseTool(11);
    const QByteArray before = SavedBytes();
    Press(Point2(110, 140));
    Move(Point2(105, 120));
    Move(Point2(100.2f, 100.2f));
    EXPECT_EQ(Tool().snap.type, SnapResult::Node) << Tool().snap.index;
    Release(Point2(100.2f, 100.2f));
    EXPECT_EQ(a->verts[3].pos, Point2(100, 100));
    EXPECT_TRUE(a->IsClosed());
    EXPECT_EQ(UndoCount(), 1);
    Stack().Undo();
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(NodeEditToolTest, AlignKeyTurnsTheSelectionSoTheSegmentLiesOnFortyFiveDegrees)
{
    PathShape *a = Open({{100, 100}, {140, 103}});
    window.SetSelection({a});
    UseTool(11);
    KeyAt(Point2(120, 101.5f), Qt::Key_A);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Rotate Selection"));
    const Rect2 b = a->Bounds();
    EXPECT_NEAR(b.height, 0.0f, 1e-3);
}

} // namespace
