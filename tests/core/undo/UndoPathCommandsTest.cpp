#include "UndoDocFixture.h"

#include "core/undo/UndoVertexEdit.h"

#include <cmath>

using pathtest::B;
using pathtest::C;
using pathtest::L;
using pathtest::V;

namespace {

class UndoPathCommands : public UndoClockedDocTest<struct PathCommandsClock>
{
protected:
    PathShape *Add(std::unique_ptr<PathShape> p)
    {
        PathShape *raw = p.release();
        raw->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(raw, true);
        return raw;
    }

    // Pushes the command made by make; Undo and Redo twice must give back the document
    // exactly as it was before and after.
    void RoundTrip(const std::function<UndoNode *()> &make, const char *name)
    {
        const QByteArray before = SavedBytes();
        UndoNode *command = make();
        const QByteArray after = SavedBytes();
        EXPECT_FALSE(after == before) << name;
        EXPECT_EQ(command->Name(), QString::fromLatin1(name));
        Stack().Push(command);
        for (int i = 0; i < 2; ++i) {
            Stack().Undo();
            EXPECT_TRUE(SavedBytes() == before) << name << FirstDifference(SavedBytes(), before);
            Stack().Redo();
            EXPECT_TRUE(SavedBytes() == after) << name << FirstDifference(SavedBytes(), after);
        }
        Stack().Undo();
    }
};

} // namespace

TEST_F(UndoPathCommands, VertexAndPrimEditsSwapAndRoundTrip)
{
    PathShape *p = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    RoundTrip([&] { return new UndoEditVerts({{V(3, 4, 1), 1, p}, {V(7, 7), 2, p}}); },
              "Edit Vertices");
    RoundTrip([&] { return new UndoEditPrims({{B(0, 1), 0, p}}); }, "Edit Prims");
    RoundTrip([&] { return new UndoAddLinePoint(p, {20, 0}); }, "Add line");
    RoundTrip([&] { return new UndoAddLinePoint(p, {20, 5}, {21, 6}, {19, 4}); }, "Add line");
    RoundTrip([&] { return new UndoSplitPrimitive(p, 1, 0.25f); }, "Insert shape vertex");
}

TEST_F(UndoPathCommands, StaleIndicesAreRefusedWithoutWriting)
{
    PathShape *p = Add(pathtest::Polyline({{0, 0}, {10, 0}}, false));
    const QByteArray before = SavedBytes();
    auto *verts = new UndoEditVerts({{V(1, 1), 0, p}, {V(5, 5), 2, p}});
    auto *negative = new UndoEditVerts({{V(1, 1), -1, p}});
    auto *prims = new UndoEditPrims({{L(0, 1), 1, p}});
    auto *badEnd = new UndoEditPrims({{L(0, 7), 0, p}});
    auto *split = new UndoSplitPrimitive(p, 3, 0.5f);
    auto *empty = new PathShape;
    auto *add = new UndoAddLinePoint(empty, {1, 1});
    for (bool r : {verts->Refused(), negative->Refused(), prims->Refused(), badEnd->Refused(),
                   split->Refused(), add->Refused()})
        EXPECT_TRUE(r);
    EXPECT_TRUE(SavedBytes() == before);
    for (UndoNode *c : std::initializer_list<UndoNode *>{verts, negative, prims, badEnd, split, add}) {
        c->Undo();
        c->Redo();
        delete c;
    }
    EXPECT_TRUE(SavedBytes() == before);
    EXPECT_EQ(empty->verts.size(), 0);
    delete empty;
}

TEST_F(UndoPathCommands, VertexEditsMergeWithinThreeHundredMilliseconds)
{
    PathShape *p = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    struct Case
    {
        qint32 first, second;
        QVector<int> secondIndices;
        int commands;
    };
    const std::vector<Case> cases = {
        {1000, 1250, {0, 1}, 1},
        {1000, 1350, {0, 1}, 2},
        {86399900, 50, {0, 1}, 1}, // just after midnight
        {1000, 1100, {1, 0}, 2},   // other order
        {1000, 1100, {0}, 2},
    };
    for (const Case &c : cases) {
        const QByteArray start = SavedBytes();
        clockNow = c.first;
        Stack().Push(new UndoEditVerts({{V(1, 1), 0, p}, {V(2, 2), 1, p}}));
        clockNow = c.second;
        QVector<VertEdit> second;
        for (int i : c.secondIndices)
            second.append({V(5, float(i)), i, p});
        Stack().Push(new UndoEditVerts(second));
        EXPECT_EQ(UndoCount(), c.commands) << c.first << " " << c.second;
        Stack().Undo();
        // One undo of a merged edit goes back to before the first drag.
        EXPECT_EQ(SavedBytes() == start, c.commands == 1);
        while (Stack().CanUndo())
            Stack().Undo();
        EXPECT_TRUE(SavedBytes() == start);
        Stack().Clear();
    }
    clockNow = 0;
    Stack().Push(new UndoEditPrims({{B(0, 1), 0, p}}));
    Stack().Push(new UndoEditPrims({{L(0, 1), 0, p}}));
    EXPECT_EQ(UndoCount(), 2);
}

TEST_F(UndoPathCommands, LinePointsCloseOnTheFirstVertexAndSetHandles)
{
    PathShape *p = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    // Clicking the first vertex closes: no vertex added, Undo removes only the prim.
    auto *close = new UndoAddLinePoint(p, {0, 0});
    EXPECT_EQ(p->verts.size(), 3);
    EXPECT_EQ(p->prims.last().end, 0);
    EXPECT_EQ(p->prims.last().kind, PRIM_LINE);
    close->Undo();
    EXPECT_EQ(p->prims.size(), 2);
    EXPECT_EQ(p->verts.size(), 3);
    delete close;

    // After a corner: a line, the corner's outgoing handle moves onto the corner.
    UndoAddLinePoint corner(p, {20, 10});
    EXPECT_EQ(p->prims.last().kind, PRIM_LINE);
    EXPECT_EQ(p->verts[2].out, Point2(10, 10));
    EXPECT_EQ(p->verts[3].out, Point2(1, 0));
    corner.Undo();
    EXPECT_EQ(p->verts[2].out, Point2(1, 0));

    // After a smooth point: a cubic whose new end handle lies on the new point.
    p->verts.At(2).flag = 1;
    UndoAddLinePoint smooth(p, {20, 10});
    EXPECT_EQ(p->prims.last().kind, PRIM_CUBIC);
    EXPECT_EQ(p->verts[3].in, Point2(20, 10));
    EXPECT_EQ(p->verts[3].flag, 0);
}

TEST_F(UndoPathCommands, SplittingPrimsKeepsShapeAndNumbering)
{
    // A line: midpoint with the start vertex's handles and flag.
    PathShape *line = Add(pathtest::MakePath({C(0, 0, {3, 3}, {4, 4}), V(10, 0)}, {L(0, 1)}));
    line->verts.At(0).flag = 1;
    UndoSplitPrimitive a(line, 0, 0.5f);
    ASSERT_EQ(line->verts.size(), 3);
    EXPECT_EQ(line->verts[1].pos, Point2(5, 0));
    EXPECT_EQ(line->verts[1].out, Point2(3, 3));
    EXPECT_EQ(line->verts[1].flag, 1);

    // A cubic keeps its curve; the new vertex is smooth.
    PathShape *curve =
        Add(pathtest::MakePath({C(0, 0, {0, 10}, {1, 0}), C(10, 0, {1, 0}, {10, 10})},
                               {B(0, 1)}));
    const CubicBezier whole = PrimCubic(curve->verts[0], curve->verts[1]);
    UndoSplitPrimitive b(curve, 0, 0.3f);
    EXPECT_EQ(curve->verts[1].flag, 1);
    const auto q = CubicBezier::SplitAt(whole, 0.3f);
    const CubicBezier left = PrimCubic(curve->verts[0], curve->verts[1]);
    const CubicBezier right = PrimCubic(curve->verts[1], curve->verts[2]);
    EXPECT_EQ(left, CubicBezier(q[0], q[1], q[2], q[3]));
    EXPECT_EQ(right, CubicBezier(q[3], q[4], q[5], q[6]));

    // The closing prim of a loop ends at vertex 0: the new vertex becomes vertex 0.
    PathShape *loop = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, true));
    const QByteArray before = SavedBytes();
    UndoSplitPrimitive c(loop, 2, 0.5f);
    ASSERT_EQ(loop->verts.size(), 4);
    EXPECT_EQ(loop->verts[0].pos, Point2(5, 5));
    EXPECT_EQ(loop->verts[1].pos, Point2(0, 0));
    EXPECT_EQ(loop->prims[0].start, 1);
    EXPECT_EQ(loop->prims[2].end, 0);
    EXPECT_EQ(loop->prims[3].start, 0);
    EXPECT_EQ(loop->prims[3].end, 1);
    c.Undo();
    EXPECT_TRUE(SavedBytes() == before);
}
