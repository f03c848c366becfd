/*
 * Tests the undo commands that edit vector paths: vertex and prim edits, added points, splits,
 * deletions, breaks, closes, reversals and rounded corners. A command does its edit in its
 * constructor, so the tests build one, check the path's vertex and prim lists, then undo it
 * directly or through the document's stack. Whole-document checks compare saved bytes taken before
 * and after. Many expectations concern renumbering, since prims refer to vertices by index and an
 * inserted or removed vertex shifts the indices after it.
 */
#include "UndoDocFixture.h"

#include "core/undo/UndoCorners.h"
#include "core/undo/UndoPathEdit.h"
#include "core/undo/UndoVertexEdit.h"

#include <cmath>

using pathtest::B;
using pathtest::C;
using pathtest::L;
using pathtest::V;

namespace {

// Adds path helpers to the clocked document fixture. Tests set clockNow themselves, so the time
// between two pushed commands is exact and does not depend on how fast the test runs.
class UndoPathCommands : public UndoClockedDocTest<struct PathCommandsClock>
{
protected:
    PathShape *Add(std::unique_ptr<PathShape> p)
    {
        // Ownership leaves the unique_ptr here and the shape goes to the project; the returned raw
        // pointer is for inspection and for building commands, not for deleting.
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
        // Taken before Push because constructing the command has already changed the document.
        // Push itself must not apply the edit a second time, or the comparison after Redo would
        // differ.
        const QByteArray after = SavedBytes();
        // Without this check a command that did nothing would pass the whole round trip.
        EXPECT_FALSE(after == before) << name;
        EXPECT_EQ(command->Name(), QString::fromLatin1(name));
        Stack().Push(command);
        for (int i = 0; i < 2; ++i) {
            Stack().Undo();
            EXPECT_TRUE(SavedBytes() == before) << name << FirstDifference(SavedBytes(), before);
            Stack().Redo();
            EXPECT_TRUE(SavedBytes() == after) << name << FirstDifference(SavedBytes(), after);
        }
        // Leaves the document as it was found, so consecutive calls on one path can all use
        // indices of the unedited path.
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
    // The first record is valid and only the second is out of range (index 2 of two vertices). The
    // whole command must be refused, so vertex 0 may not be moved either.
    auto *verts = new UndoEditVerts({{V(1, 1), 0, p}, {V(5, 5), 2, p}});
    auto *negative = new UndoEditVerts({{V(1, 1), -1, p}});
    auto *prims = new UndoEditPrims({{L(0, 1), 1, p}});
    // The prim index is valid here, but the new end vertex 7 does not exist; writing it would
    // leave the prim pointing outside the vertex list.
    auto *badEnd = new UndoEditPrims({{L(0, 7), 0, p}});
    auto *split = new UndoSplitPrimitive(p, 3, 0.5f);
    // A path without vertices has no last point for a new line to start from. It is not added to
    // the project, so the test deletes it, after the command built on it.
    auto *empty = new PathShape;
    auto *add = new UndoAddLinePoint(empty, {1, 1});
    for (bool r : {verts->Refused(), negative->Refused(), prims->Refused(), badEnd->Refused(),
                   split->Refused(), add->Refused()})
        EXPECT_TRUE(r);
    EXPECT_TRUE(SavedBytes() == before);
    for (UndoNode *c : std::initializer_list<UndoNode *>{verts, negative, prims, badEnd, split, add}) {
        // Undo and Redo of a refused command must write nothing either. These commands were not
        // pushed, so the test deletes them.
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
        // Clock readings in milliseconds for the two edits. The counter wraps at midnight: from
        // 86399900 to 50 is 100 ms up to 86400000 plus 50 ms after it, a gap of 150, which still
        // merges.
        qint32 first, second;
        // Vertices named by the second edit. A merge needs the same indices in the same order as
        // the first edit's 0, 1; a different order or a shorter list stays a separate command.
        QVector<int> secondIndices;
        // Commands expected on the stack afterwards: 1 if the edits merged, 2 if not.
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
        // An empty stack gives the next case a count from zero and leaves no earlier edit for its
        // first command to merge with.
        Stack().Clear();
    }
    // Both prim edits happen at the same clock reading and name the same prim, yet remain two
    // commands: the time window applies to vertex edits, not to these.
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
    // The clicked point equals vertex 0, so the new line runs from vertex 2 back to index 0
    // instead of to a fourth vertex.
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
    // Handles are stored as points in path coordinates, not as offsets, so a handle lying on its
    // vertex has the vertex's own position, here (10, 10).
    EXPECT_EQ(p->verts[2].out, Point2(10, 10));
    EXPECT_EQ(p->verts[3].out, Point2(1, 0));
    // Must be undone before the next case, which again expects vertex 2 to be last and the new
    // point to get index 3.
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
    // Vertex 0 gets a flag and handles unlike the defaults, so that copying them to the new vertex
    // can be seen.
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
    // Taken before the split, because splitting rewrites the handles of both end vertices.
    const CubicBezier whole = PrimCubic(curve->verts[0], curve->verts[1]);
    UndoSplitPrimitive b(curve, 0, 0.3f);
    EXPECT_EQ(curve->verts[1].flag, 1);
    // SplitAt gives seven points, with q[3] shared: it ends the left half and starts the right
    // one. The path must hold the same two halves, with the old end vertex moved from index 1 to
    // 2.
    const auto q = CubicBezier::SplitAt(whole, 0.3f);
    const CubicBezier left = PrimCubic(curve->verts[0], curve->verts[1]);
    const CubicBezier right = PrimCubic(curve->verts[1], curve->verts[2]);
    EXPECT_EQ(left, CubicBezier(q[0], q[1], q[2], q[3]));
    EXPECT_EQ(right, CubicBezier(q[3], q[4], q[5], q[6]));

    // The closing prim of a loop ends at vertex 0: the new vertex becomes vertex 0.
    PathShape *loop = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, true));
    const QByteArray before = SavedBytes();
    // Prim 2 runs from (10, 10) to (0, 0), so its midpoint is (5, 5). Inserting that at index 0
    // raises every old index by one: prims 0->1, 1->2 and 2->0 become 1->2, 2->3 and 3->0, and the
    // second half follows as 0->1.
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

TEST_F(UndoPathCommands, DeletionsBreaksClosesAndReversalsRoundTrip)
{
    PathShape *chain = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false));
    PathShape *loop = Add(pathtest::Polyline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, true));
    PathShape *two = Add(pathtest::Polyline({{40, 0}, {44, 0}, {44, 4}}, true));
    // The second triangle makes this one path with two separate loops. Prim 4 and vertex 4, used
    // below, belong to the second loop, so their edits must leave the first one's numbering
    // intact.
    two->AppendFrom(*pathtest::Polyline({{50, 0}, {54, 0}, {54, 4}}, true));
    PathShape *curve = Add(pathtest::MakePath(
        {V(0, 20), C(5, 20, {6, 25}, {4, 25}), V(10, 20)}, {L(0, 1), B(1, 2)}));
    chain->startVertex = 2;
    // Covers the first, middle and last line of an open chain, which are handled differently: an
    // end line takes its free vertex with it, a middle line does not.
    for (int k = 0; k < 3; ++k)
        RoundTrip([&] { return new UndoDeletePrim(chain, k, 2); }, "Delete Line");
    for (int k = 0; k < 4; ++k)
        RoundTrip([&] { return new UndoDeletePrim(loop, k, -1); }, "Delete Line");
    RoundTrip([&] { return new UndoDeletePrim(two, 4, -1); }, "Delete Line");
    RoundTrip([&] { return new UndoDeleteVertex(curve, 1, -1); }, "Delete Vertex");
    RoundTrip([&] { return new UndoDeleteVertex(chain, 0, 2); }, "Delete Vertex");
    for (int k : {0, 2, 3})
        RoundTrip([&] { return new UndoBreakPath(loop, k); }, "Break path");
    for (int k : {1, 4})
        RoundTrip([&] { return new UndoBreakPath(two, k); }, "Break path");
    RoundTrip([&] { return new UndoBreakPath(chain, 1); }, "Break path");
    RoundTrip([&] { return new UndoReversePath(curve); }, "Reverse path");
    RoundTrip([&] { return new UndoReversePath(two); }, "Reverse path");
    // The last point is 0.3 from the first, within the tolerance of 0.5, so closing adds a line.
    PathShape *gap = Add(pathtest::Polyline({{0, 30}, {10, 30}, {10, 40}, {0, 30.3f}}, false));
    RoundTrip([&] { return new UndoClosePath(gap, 0.5f); }, "Close path");
    // With only 0.0005 between the ends, closing welds them instead. The point is moved directly,
    // without a command, which is fine because RoundTrip takes its starting bytes afterwards.
    gap->verts.At(3).pos = Point2(0, 30.0005f);
    RoundTrip([&] { return new UndoClosePath(gap, 0.5f); }, "Close path");
}

TEST_F(UndoPathCommands, DeletingPrimsOfChainsAndLoops)
{
    auto chain = [] { return pathtest::Polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false); };
    {
        auto p = chain();
        p->startVertex = 1;
        UndoDeletePrim d(p.get(), 0, 1);
        EXPECT_EQ(p->verts.size(), 3);
        EXPECT_EQ(p->verts[0].pos, Point2(1, 0));
        // Deleting the line also clears startVertex, so the command has to remember it. SameLists
        // below does not replace the separate check for its return to 1.
        EXPECT_EQ(p->startVertex, -1);
        EXPECT_EQ(p->prims[0].start, 0);
        d.Undo();
        EXPECT_EQ(p->startVertex, 1);
        EXPECT_TRUE(pathtest::SameLists(*p, *chain()));
    }
    {
        auto p = chain();
        UndoDeletePrim d(p.get(), 2, -1);
        EXPECT_EQ(p->verts.size(), 3);
        EXPECT_EQ(p->verts.last().pos, Point2(2, 0));
    }
    {
        // A middle line: no vertex goes, the second part comes first.
        auto p = chain();
        UndoDeletePrim d(p.get(), 1, -1);
        EXPECT_EQ(p->verts.size(), 4);
        ASSERT_EQ(p->prims.size(), 2);
        // The prims left are 0->1 and 2->3, and their order is swapped: the list now begins with
        // 2->3 while the vertices keep their indices.
        EXPECT_EQ(p->prims[0].start, 2);
        d.Undo();
        EXPECT_TRUE(pathtest::SameLists(*p, *chain()));
    }
    for (int k = 0; k < 4; ++k) {
        auto p = pathtest::Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
        // Read before the command, which reorders the vertices. The opened loop starts at the
        // vertex after the deleted line: for k = 1 that is old vertex 2 at (1, 1), and for k = 3
        // the modulo leads back to vertex 0.
        const Point2 next = p->verts[(k + 1) % 4].pos;
        UndoDeletePrim d(p.get(), k, -1);
        EXPECT_TRUE(d.Simple());
        ASSERT_EQ(p->prims.size(), 3);
        EXPECT_EQ(p->verts.size(), 4);
        EXPECT_EQ(p->verts[0].pos, next) << k;
        // After the reordering the three lines run 0->1->2->3, so each prim's start equals its own
        // index.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p->prims[i].start, i) << k;
    }
    // Deleting a vertex between a line and a cubic leaves one line.
    auto p = pathtest::MakePath({V(0, 0), C(5, 0, {6, 5}, {4, 5}), V(10, 0)}, {L(0, 1), B(1, 2)});
    UndoDeleteVertex d(p.get(), 1, -1);
    ASSERT_EQ(p->prims.size(), 1);
    EXPECT_EQ(p->prims[0].kind, PRIM_LINE);
    EXPECT_EQ(p->prims[0].end, 1);
    // Stale indices are refused.
    for (UndoNode *c : std::initializer_list<UndoNode *>{
             new UndoDeleteVertex(p.get(), 5, -1), new UndoDeletePrim(p.get(), 1, -1),
             new UndoBreakPath(p.get(), -1)}) {
        // Only two vertices and one prim remain at this point, so vertex 5, prim 1 and vertex -1
        // are all out of range.
        c->Redo();
        c->Undo();
        delete c;
    }
    EXPECT_EQ(p->verts.size(), 2);
    EXPECT_EQ(p->prims.size(), 1);
}

TEST_F(UndoPathCommands, BreakingClosingAndReversingPaths)
{
    auto p = pathtest::Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    // One cubic among the lines makes it possible to follow a prim through the renumbering.
    p->prims.At(1).kind = PRIM_CUBIC;
    const auto original = pathtest::Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    original->prims.At(1).kind = PRIM_CUBIC;
    {
        // Breaking a loop at vertex 2 duplicates that vertex: the path now starts and ends at (1,
        // 1) with five vertices. The prims rotate to old order 2, 3, 0, 1, which puts the cubic
        // that arrived at the break last, at index 3.
        UndoBreakPath b(p.get(), 2);
        ASSERT_EQ(p->verts.size(), 5);
        const Point2 want[] = {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(p->verts[i].pos, want[i]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(p->prims[i].start, i);
            EXPECT_EQ(p->prims[i].kind, i == 3 ? PRIM_CUBIC : PRIM_LINE);
        }
        b.Undo();
        EXPECT_TRUE(pathtest::SameLists(*p, *original));
    }
    {
        auto c = pathtest::Polyline({{0, 0}, {1, 0}, {2, 0}}, false);
        // Breaking an open chain at an inner vertex gives each side its own copy: the lines become
        // 0->1 and 2->3, with vertices 1 and 2 at the same place.
        UndoBreakPath b(c.get(), 1);
        EXPECT_EQ(c->verts.size(), 4);
        EXPECT_EQ(c->prims[0].end, 1);
        EXPECT_EQ(c->prims[1].start, 2);
        // Vertex 0 is already a free end, so there is nothing to separate and no vertex is added.
        UndoBreakPath first(c.get(), 0);
        EXPECT_EQ(c->verts.size(), 4);
    }
    // Closing: tolerance decides whether the 0.3 gap is bridged; a parent's scale counts.
    struct Case
    {
        float scale, tolerance;
        int lines;
    };
    // The gap is measured after the group's scale. At scale 2 the 0.3 gap counts as 0.6, too wide
    // for a tolerance of 0.5 but bridged at 0.6, so a gap equal to the tolerance is still closed.
    for (const Case &c : {Case{1, 0.5f, 1}, Case{1, 0.2f, 0}, Case{2, 0.5f, 0}, Case{2, 0.6f, 1}}) {
        auto *path = pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0.3f}}, false).release();
        path->cutSetting = CutSettingForLayer(0, false);
        auto *group = new GroupShape;
        group->xform = XForm::FromScale(c.scale);
        group->AddChild(path, false);
        project->AddShape(group, true);
        UndoClosePath close(path, c.tolerance);
        EXPECT_EQ(close.LineCount(), c.lines) << c.scale << " " << c.tolerance;
        EXPECT_FALSE(close.Welded());
    }
    {
        auto w = pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0.0005f}}, false);
        w->verts.At(3).in = Point2(3, 3);
        UndoClosePath close(w.get(), 0.5f);
        EXPECT_TRUE(close.Welded());
        EXPECT_EQ(w->verts.size(), 3);
        EXPECT_EQ(w->prims.last().end, 0);
        // The last vertex is dropped and its prim now ends at vertex 0, so its incoming handle
        // must move there too; otherwise a cubic arriving at that end would change shape.
        EXPECT_EQ(w->verts[0].in, Point2(3, 3));
        auto single = pathtest::Polyline({{0, 0}, {10, 0}}, false);
        // A path of one line cannot become a loop, even though the tolerance of 100 far exceeds
        // the 10 between its ends.
        UndoClosePath none(single.get(), 100);
        EXPECT_EQ(none.LineCount(), 0);
    }
    {
        auto c = pathtest::MakePath({C(0, 0, {0, 5}, {1, 0}), C(10, 0, {1, 0}, {10, 5})}, {B(0, 1)});
        const CubicBezier before = PrimCubic(c->verts[0], c->verts[1]);
        UndoReversePath r(c.get());
        // Looked up through the prim's own start and end, since reversing may renumber the
        // vertices. The same curve run backwards has its four control points in reverse order.
        const CubicBezier after = PrimCubic(c->verts[c->prims[0].start], c->verts[c->prims[0].end]);
        EXPECT_EQ(after, CubicBezier(before.p3, before.c2, before.c1, before.p0));
        r.Undo();
        EXPECT_EQ(PrimCubic(c->verts[0], c->verts[1]), before);
    }
}

namespace {

// n cubic pieces from (10 - r, 0) round to (10, r), as the fillet tool would give them.
QVector<Point2> Pieces(int n, float r = 2)
{
    QVector<Point2> pts;
    Point2 from(10 - r, 0);
    for (int q = 0; q < n; ++q) {
        // Angle at the end of piece q along the quarter circle, whose centre is (10 - r, r).
        const float a = float(M_PI / 2) * float(q + 1) / float(n);
        // For n = 1 and r = 2 this gives (10, 2). For n = 3 the first joint is at 30 degrees,
        // about (9, 0.27).
        const Point2 to(10 - r + r * std::sin(a), r - r * std::cos(a));
        // Each piece takes four points and repeats the previous end as its start. The handles lie
        // on the chord, so the pieces are really straight; the tests check only end points, counts
        // and flags.
        pts << from << Point2::Lerp(from, to, 0.3f) << Point2::Lerp(from, to, 0.7f) << to;
        from = to;
    }
    return pts;
}

} // namespace

TEST_F(UndoPathCommands, RoundingCornersAndTakingThemBack)
{
    PathShape *p = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    RoundTrip([&] { return new UndoFilletCorner(p, 0, Pieces(1)); }, "Radius corner");
    RoundTrip([&] { return new UndoFilletCorner(p, 0, Pieces(3)); }, "Radius corner");
    {
        UndoFilletCorner three(p, 0, Pieces(3));
        // Three pieces have four end points, which replace the corner vertex: 3 - 1 + 4 = 6
        // vertices. The two lines and three cubics make 5 prims.
        ASSERT_EQ(p->verts.size(), 6);
        ASSERT_EQ(p->prims.size(), 5);
        // Joints between two cubics are smooth (1); the points where the arc meets a straight
        // line, and the path's ends, stay corners (0).
        const quint8 flags[] = {0, 0, 1, 1, 0, 0};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(p->verts[i].flag, flags[i]) << i;
        EXPECT_EQ(p->prims[4].start, 4);
        EXPECT_EQ(p->verts[4].pos, Point2(10, 2));
        EXPECT_EQ(p->verts[1].pos, Point2(8, 0));

        // Taking the rounded run back restores the sharp corner at (10, 0).
        const QByteArray rounded = SavedBytes();
        // Names the lines on either side of the rounded run, prims 0 and 4. The corner is found
        // where they would meet, y = 0 with x = 10, hence the small tolerance below.
        auto *remove = new UndoRemoveFillet(p, 0, 4);
        ASSERT_EQ(p->prims.size(), 2);
        ASSERT_EQ(p->verts.size(), 3);
        EXPECT_NEAR(p->verts[1].pos.x, 10, 1e-5);
        EXPECT_NEAR(p->verts[1].pos.y, 0, 1e-5);
        EXPECT_EQ(remove->Name(), QStringLiteral("Remove Radiused Corner"));
        remove->Undo();
        EXPECT_TRUE(SavedBytes() == rounded);
        remove->Redo();
        remove->Undo();
        delete remove;
        // Comes after the removal was undone, since this command's indices refer to the rounded
        // path. It brings back the plain corner.
        three.Undo();
    }
    // The corner at vertex 0 of a closed path: the cubics go to the front of the prim list.
    PathShape *loop = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, true));
    RoundTrip([&] { return new UndoFilletCorner(loop, 2, {{2, 2}, {1, 1}, {0.5f, 0}, {2, 0}}); },
              "Radius corner");
    {
        // Prim 2 ends at vertex 0, the corner being rounded. Its two replacements become vertices
        // 0 at (2, 2) and 1 at (2, 0), which moves (10, 0) to index 2 and makes the new cubic
        // 0->1.
        UndoFilletCorner c(loop, 2, {{2, 2}, {1, 1}, {0.5f, 0}, {2, 0}});
        EXPECT_EQ(loop->prims[0].kind, PRIM_CUBIC);
        EXPECT_EQ(loop->prims[0].start, 0);
        EXPECT_EQ(loop->prims[0].end, 1);
        EXPECT_EQ(loop->prims[1].start, 1);
        EXPECT_EQ(loop->verts[2].pos, Point2(10, 0));
    }
    // A sheared path: the corner lies on the extended lines in document space.
    PathShape *sheared = Add(pathtest::MakePath(
        {V(0, 0), V(8, 0), C(10, 2, {1, 0}, {10, 1}), V(10, 10)}, {L(0, 1), B(1, 2), L(2, 3)}));
    sheared->xform = XForm(2, 0, 0.5f, 1, 3, 0);
    // The transform was assigned directly to the field, so anything cached from the old one has to
    // be dropped before the command uses the shape.
    sheared->InvalidateAll();
    UndoRemoveFillet r(sheared, 0, 2);
    ASSERT_EQ(sheared->verts.size(), 3);
    // A shear keeps lines straight and their crossing in place, so back in path coordinates the
    // corner is still (10, 0).
    EXPECT_NEAR(sheared->verts[1].pos.x, 10, 1e-4);
    EXPECT_NEAR(sheared->verts[1].pos.y, 0, 1e-4);
    // Parallel lines change nothing; stale indices are refused.
    PathShape *parallel = Add(pathtest::MakePath(
        {V(0, 0), V(8, 0), C(8, 2, {9, 0}, {9, 2}), V(0, 2)}, {L(0, 1), B(1, 2), L(2, 3)}));
    const QByteArray before = SavedBytes();
    UndoRemoveFillet none(parallel, 0, 2);
    EXPECT_TRUE(SavedBytes() == before);
    UndoFilletCorner stale(parallel, 7, Pieces(1));
    // A piece needs four points; three do not form a complete cubic.
    UndoFilletCorner notCorner(parallel, 0, Pieces(1).mid(0, 3));
    UndoRemoveFillet staleRemove(parallel, 0, 9);
    EXPECT_TRUE(stale.Refused() && notCorner.Refused() && staleRemove.Refused());
    stale.Undo();
    staleRemove.Undo();
    EXPECT_TRUE(SavedBytes() == before);
}

// One command naming a vertex or prim twice: undo gives back the value from before the
// first edit.
TEST_F(UndoPathCommands, RecordsNamedTwiceComeBackToTheirFirstValue)
{
    PathShape *p = Add(pathtest::Polyline({{0, 0}, {10, 0}, {10, 10}}, false));
    const QByteArray before = SavedBytes();
    // Records are applied in order, so the second value wins. Undo has to go back past both: the
    // second record replaced (1, 1) and only the first replaced (10, 0), so restoring them in
    // forward order would end at (1, 1).
    Stack().Push(new UndoEditVerts({{V(1, 1), 1, p}, {V(2, 2), 1, p}}));
    EXPECT_EQ(p->verts[1].pos, Point2(2, 2));
    Stack().Push(new UndoEditPrims({{B(0, 1), 0, p}, {L(0, 2), 0, p}}));
    EXPECT_EQ(p->prims[0].end, 2);
    Stack().Undo();
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
    EXPECT_EQ(p->verts[1].pos, Point2(10, 0));
    Stack().Redo();
    EXPECT_EQ(p->verts[1].pos, Point2(2, 2));

    // The same vertex twice also in a merged drag.
    clockNow += 1000;
    Stack().Push(new UndoEditVerts({{V(3, 3), 2, p}, {V(4, 4), 2, p}}));
    clockNow += 100;
    Stack().Push(new UndoEditVerts({{V(5, 5), 2, p}, {V(6, 6), 2, p}}));
    Stack().Undo();
    // One Undo has to pass four writes, (6, 6), (5, 5), (4, 4) and (3, 3), to reach the point from
    // before the drag.
    EXPECT_EQ(p->verts[2].pos, Point2(10, 10));
}

// Welding an end that another prim also leaves from: that prim now leaves the vertex the
// end was welded to, and undo gives back every prim as it was.
TEST_F(UndoPathCommands, WeldingABranchVertexKeepsTheBranchAndUndoesExactly)
{
    // 0 -> 1 -> 2, a branch 2 -> 4, and a run 3 -> 0 whose start lies on vertex 2.
    PathShape *p = Add(pathtest::MakePath(
        {V(0, 0), V(10, 0), V(10, 10), V(10, 10.0004f), V(20, 10)},
        {L(0, 1), L(1, 2), L(3, 0), L(2, 4)}));
    const QByteArray before = SavedBytes();
    auto *close = new UndoClosePath(p, 0.5f);
    ASSERT_TRUE(close->Welded());
    // One of the two coinciding vertices is gone, so old vertex 4 is now index 3. A prim left with
    // the old number would point past the end of the list.
    ASSERT_EQ(p->verts.size(), 4);
    EXPECT_TRUE(p->HasValidIndices());
    // The branch still starts where the first run ends.
    EXPECT_EQ(p->prims[3].start, p->prims[1].end);
    // Checked by position because the branch's end index has changed while its point must not.
    EXPECT_EQ(p->EndPoint(3), Point2(20, 10));
    Stack().Push(close);
    Stack().Undo();
    EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
    Stack().Redo();
    EXPECT_EQ(p->prims[3].start, p->prims[1].end);
}
