/*
 * Tests node editing (mode 11) with drags on nodes, segments and empty canvas, and with letter
 * keys that act on what lies under the pointer. The tool works on the selected paths, so a path is
 * selected before the tool is chosen. Selected nodes are held as entries that name a vertex by its
 * index, so they have to be kept in step when an edit or an undo adds, removes or renumbers
 * vertices. Some edits change a path in place while others replace it with new ones, and the tests
 * check which of the two happened.
 */
#include "ToolTestFixture.h"

#include "core/geometry/CubicCurve.h"
#include "core/shapes/ShapeList.h"
#include "ui/canvas/tools/NodeEditTool.h"

namespace {

class NodeEditToolTest : public ToolTest
{
protected:
    // The cast is unchecked, so this may be called only while mode 11 is active.
    NodeEditTool &Tool() { return *static_cast<NodeEditTool *>(canvas->Tool()); }
    PathShape *Open(const std::vector<Point2> &points)
    {
        // The helper returns a smart pointer; release() gives up its hold, since the raw pointer
        // is passed on to the project.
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
    // The vertices of this box run (100, 100), (140, 100), (140, 140), (100, 140), and primitive 0
    // joins the first two. The tests below rely on these indices.
    PathShape *a = Box(100, 100, 40);
    window.SetSelection({a});
    UseTool(11);
    // The pointer crosses the left side at x 100 and the right side at x 140 with no button held.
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
    // Only vertex 0 is grabbed, but every selected node moves by the same amount.
    Drag(Point2(100, 100), Point2(100, 90));
    // The distance is taken between the two mapped pointer positions, so that it matches the
    // movement the tool really saw.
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
    // The press alone inserts the vertex, before any movement, which takes the box from 4 to 5
    // vertices.
    Press(Point2(120, 100), Qt::ControlModifier);
    EXPECT_EQ(a->verts.size(), 5);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Insert shape vertex"));
    // Ctrl comes up in the middle of the drag, which must go on moving the new node all the same.
    Modifiers(Qt::NoModifier);
    Move(Point2(120, 95));
    Move(Point2(120, 90));
    Release(Point2(120, 90));
    // The insertion and the move are separate steps, so it takes two undos to get back to the
    // start.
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
    // A line has no handles to bend with, so it is turned into a curve first, within the same undo
    // step.
    EXPECT_EQ(a->prims[0].kind, PRIM_CUBIC);
    EXPECT_EQ(UndoCount(), 1);
    // The grabbed curve point followed the pointer.
    const Point2 mid = CubicPoint(PrimCubic(a->verts[0], a->verts[1]), 0.5f);
    // The line was grabbed at its middle, t 0.5. That point moves by as much as the pointer did,
    // about 10, and ends near y 90.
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
    // The band covers x 110 to 150 and y 90 to 110, so it catches the nodes at (120, 100) and
    // (140, 100) and no others.
    Drag(Point2(110, 90), Point2(150, 110)); // it and the corner at (140, 100)
    ASSERT_EQ(Tool().Nodes().size(), 2);
    Stack().Undo();
    ASSERT_EQ(a->verts.size(), 4);
    // The inserted node is gone; the corner's entry follows its renumbered vertex.
    ASSERT_EQ(Tool().Nodes().size(), 1);
    // The index is read from the entry, because the undo changed the numbering. An entry left as
    // it was could name another vertex or one past the end.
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
    // Vertex 2 gets flag 1 for smooth. The side leading to it becomes a curve, as only a curve has
    // handles to be smooth with.
    KeyAt(Point2(140, 140), Qt::Key_S);
    EXPECT_EQ(a->verts[2].flag, 1);
    EXPECT_EQ(a->prims[1].kind, PRIM_CUBIC);
    ExpectUndoRedo(before, QStringLiteral("Smooth Point"));

    before = SavedBytes();
    // After smoothing, the side no longer runs straight, so the place to hover is worked out from
    // the curve itself.
    KeyAt(CubicPoint(PrimCubic(a->verts[1], a->verts[2]), 0.5f), Qt::Key_L);
    EXPECT_EQ(a->prims[1].kind, PRIM_LINE);
    ExpectUndoRedo(before, QStringLiteral("Edit Prims"));

    Click(Point2(100, 140));
    before = SavedBytes();
    // No hover over another place comes first: the key acts on the node selected by the click just
    // before.
    Key(Qt::Key_D); // the selected node
    EXPECT_EQ(a->verts.size(), 3);
    // The selected node was the deleted one, so its entry has to go with it.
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
    // The path had three segments and is cut at its second vertex. The pieces hold three between
    // them, and the test does not depend on which piece comes first.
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
    // Checked while the button is still down, so a failure here points at the snapping and not at
    // the closing that follows the release.
    EXPECT_EQ(Tool().snap.type, SnapResult::Node) << Tool().snap.index;
    Release(Point2(100.2f, 100.2f));
    // The node takes the exact position of the start, not the pointer's (100.2, 100.2).
    EXPECT_EQ(a->verts[3].pos, Point2(100, 100));
    EXPECT_TRUE(a->IsClosed());
    // Moving the node and closing the path form a single step, so one undo reopens the path and
    // puts the node back.
    EXPECT_EQ(UndoCount(), 1);
    Stack().Undo();
    EXPECT_EQ(SavedBytes(), before);
}

TEST_F(NodeEditToolTest, DraggingAnEndNodeOntoAnotherPathsEndJoinsThemInOneStep)
{
    PathShape *a = Open({{100, 100}, {140, 100}});
    PathShape *b = Open({{150, 110}, {150, 140}, {120, 140}});
    PathShape *other = Open({{200, 100}, {200, 140}});
    // The first two paths are on layer 0 and this one is on layer 1, which is what keeps it from
    // being joined further down.
    other->cutSetting = CutSettingForLayer(1, false);
    window.SetSelection({a, b, other});
    prefs.SetObjSnapEnabled(true);
    UseTool(11);
    const QByteArray before = SavedBytes();
    Drag(Point2(140, 100), Point2(150.2f, 110.2f));
    EXPECT_FALSE(project->ContainsShape(a));
    EXPECT_FALSE(project->ContainsShape(b));
    ASSERT_EQ(project->ShapeCount(), 2);
    ASSERT_EQ(window.Selection().Count(), 1);
    auto *joined = static_cast<PathShape *>(window.Selection().Shapes()[0]);
    EXPECT_TRUE(project->ContainsShape(joined));
    // One segment from a and two from b. The ends that did not meet stay free, so the joined path
    // is still open.
    ASSERT_EQ(joined->prims.size(), 3);
    EXPECT_FALSE(joined->IsClosed());
    const Point2 ends[] = {joined->StartPoint(0), joined->EndPoint(2)};
    // Either direction is accepted, as the join may run the path from one free end or from the
    // other.
    EXPECT_TRUE((ends[0] == Point2(100, 100) && ends[1] == Point2(120, 140))
                || (ends[0] == Point2(120, 140) && ends[1] == Point2(100, 100)));
    // The dragged node belonged to a path that has left the project, so no entry may remain for
    // it.
    EXPECT_TRUE(Tool().Nodes().isEmpty());
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QString());

    // A path on another layer is not joined: the node only moves onto its end.
    Stack().Undo();
    // The undo brought back the same path objects, so the pointers a and b can still be used.
    const QByteArray moved = SavedBytes();
    Drag(Point2(140, 100), Point2(200.2f, 100.2f));
    EXPECT_TRUE(project->ContainsShape(a));
    EXPECT_TRUE(project->ContainsShape(other));
    EXPECT_EQ(a->EndPoint(0), Point2(200, 100));
    ExpectUndoRedo(moved, QStringLiteral("Edit Vertices"));
}

TEST_F(NodeEditToolTest, AlignKeyTurnsTheSelectionSoTheSegmentLiesOnFortyFiveDegrees)
{
    PathShape *a = Open({{100, 100}, {140, 103}});
    window.SetSelection({a});
    UseTool(11);
    // The segment climbs 3 over 40, about 4.3 degrees. The nearest multiple of 45 is 0, so it ends
    // up level and its bounds have no height.
    KeyAt(Point2(120, 101.5f), Qt::Key_A);
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Rotate Selection"));
    const Rect2 b = a->Bounds();
    EXPECT_NEAR(b.height, 0.0f, 1e-3);
}

TEST_F(NodeEditToolTest, TrimKeyCutsTheSegmentBackToItsCrossings)
{
    PathShape *a = Open({{100, 100}, {200, 100}});
    // The crossing paths are not selected; they cut the trimmed segment all the same.
    Open({{130, 80}, {130, 120}});
    Open({{170, 80}, {170, 120}});
    window.SetSelection({a});
    UseTool(11);
    const QByteArray before = SavedBytes();
    KeyAt(Point2(120, 140), Qt::Key_T); // nothing under the point
    EXPECT_EQ(UndoCount(), 0);
    // The pointer is between the crossings at x 130 and 170, so that stretch is removed and 100 to
    // 130 and 170 to 200 remain.
    KeyAt(Point2(150, 100), Qt::Key_T);
    EXPECT_FALSE(project->ContainsShape(a));
    // The two crossing paths and the two remaining pieces.
    ASSERT_EQ(project->ShapeCount(), 4);
    std::vector<float> ends;
    for (Shape *s : window.Selection().Shapes()) {
        auto *p = static_cast<PathShape *>(s);
        ASSERT_EQ(p->prims.size(), 1);
        ends.push_back(p->StartPoint(0).x);
        ends.push_back(p->EndPoint(0).x);
    }
    // Sorted because neither the order of the pieces nor the direction of each one matters here.
    std::sort(ends.begin(), ends.end());
    const std::vector<float> expected{100, 130, 170, 200};
    ASSERT_EQ(ends.size(), expected.size());
    for (size_t i = 0; i < ends.size(); ++i)
        EXPECT_NEAR(ends[i], expected[i], 1e-3f);
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}

TEST_F(NodeEditToolTest, ExtendKeyOnAStraightNodeOrSegmentReachesTheWalls)
{
    // Where E is pressed along the line: which ends reach the walls at x 50 and 250.
    struct Case
    {
        float x; // on the line from (100, 100) to (200, 100)
        float start, end;
    } cases[] = {
        {100, 50, 200},  // the start node
        {200, 100, 250}, // the end node
        {120, 50, 200},  // t 0.2: the start only
        {150, 50, 250},  // t 0.5: both ends in one step
        {185, 100, 250}, // t 0.85: the end only
    };
    // The walls are left out of the selection, yet they stop the extension.
    Open({{50, 0}, {50, 200}});
    Open({{250, 0}, {250, 200}});
    PathShape *a = Open({{100, 100}, {200, 100}});
    window.SetSelection({a});
    UseTool(11);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.x);
        const QByteArray before = SavedBytes();
        const int undos = UndoCount();
        KeyAt(Point2(c.x, 100), Qt::Key_E);
        // One step even at x 150, where both ends move.
        EXPECT_EQ(UndoCount(), undos + 1);
        EXPECT_NEAR(a->StartPoint(0).x, c.start, 1e-3f);
        EXPECT_NEAR(a->EndPoint(0).x, c.end, 1e-3f);
        // The name is taken from the stack itself, so this checks only that the bytes go back and
        // forth correctly.
        ExpectUndoRedo(before, Stack().UndoName());
        // Puts the line back to 100 to 200, which each case starts from.
        Stack().Undo();
    }
}

TEST_F(NodeEditToolTest, ExtendKeyOnACurveExtendsBothEndsInOneExtendPathStep)
{
    // A bow from (100, 100) to (140, 100) whose ends point down and out, over a floor at y 80.
    PathShape *bow = Curve({100, 100}, {110, 110}, {130, 110}, {140, 100});
    Open({{0, 80}, {300, 80}});
    window.SetSelection({bow});
    UseTool(11);
    const QByteArray before = SavedBytes();
    // The middle of the bow is at (120, 107.5), so the key acts on the curve there and not on one
    // of its end nodes.
    KeyAt(CubicPoint(PrimCubic(bow->verts[0], bow->verts[1]), 0.5f), Qt::Key_E);
    EXPECT_FALSE(project->ContainsShape(bow));
    ASSERT_EQ(window.Selection().Count(), 1);
    auto *result = static_cast<PathShape *>(window.Selection().Shapes()[0]);
    EXPECT_TRUE(project->ContainsShape(result));
    // The bow itself stays a curve. Each end grows by a straight line, and the result is a new
    // path that replaces the old one.
    ASSERT_EQ(result->prims.size(), 3);
    EXPECT_EQ(result->prims[0].kind, PRIM_LINE);
    EXPECT_EQ(result->prims[1].kind, PRIM_CUBIC);
    EXPECT_EQ(result->prims[2].kind, PRIM_LINE);
    // The added lines follow the end tangents. From (100, 100) going back along (10, 10) the floor
    // at y 80 is reached at x 80, and from (140, 100) along (10, -10) at x 160.
    const Point2 from = result->StartPoint(0), to = result->EndPoint(2);
    EXPECT_NEAR(from.x, 80, 1e-3f);
    EXPECT_NEAR(from.y, 80, 1e-3f);
    EXPECT_NEAR(to.x, 160, 1e-3f);
    EXPECT_NEAR(to.y, 80, 1e-3f);
    // The added ends are corners.
    EXPECT_EQ(result->verts[result->prims[0].start].flag, 0);
    EXPECT_EQ(result->verts[result->prims[2].end].flag, 0);
    // Just the new path and the floor: the floor was only reached, not joined or cut.
    EXPECT_EQ(project->ShapeCount(), 2);
    ExpectUndoRedo(before, QStringLiteral("Extend Path"));
}

} // namespace
