/*
 * Exercises cutting a piece out of a path where other shapes cross it, and extending a path's end
 * onto the shape ahead. The trim tests put paths in the project, pick a spot on one of them and
 * compare what is left with end points worked out by hand. Extending works in two stages:
 * ExtendPathEnd fills a list of commands and the test pushes them onto the undo stack itself.
 * Where an edit succeeds and is to be undone, the bytes saved beforehand go to ExpectUndoRedo. The
 * random test calls the crossing search directly on shapes that never enter the project.
 */
#include "ToolTestFixture.h"

#include "core/geometry/CubicCurve.h"
#include "core/geometry/DebugFlag.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/PathTrim.h"

#include <QRandomGenerator>

namespace {

// The document-space end points of every primitive of a path, in order.
std::vector<std::pair<Point2, Point2>> Segments(Shape *s)
{
    // The cast is unchecked, so the caller must pass a path.
    auto *p = static_cast<PathShape *>(s);
    const XForm xf = p->FullTransform();
    std::vector<std::pair<Point2, Point2>> out;
    for (int i = 0; i < p->prims.size(); ++i)
        out.push_back({xf.Map(p->StartPoint(i)), xf.Map(p->EndPoint(i))});
    return out;
}

void ExpectNear(const Point2 &a, const Point2 &b)
{
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

} // namespace

class PathTrimTest : public ToolTest
{
protected:
    // Trims at a document point on the path, as the node editor's T does on its hit.
    bool TrimAt(PathShape *path, const Point2 &p)
    {
        // The path has to be selected before this is called. Both checks are EXPECTs, so a wrong
        // hit is reported and the trim still runs; the return value says whether anything was cut.
        EXPECT_TRUE(window.Selection().Contains(path));
        SegmentHit hit;
        FindNearestSegment(p, hit, 6, true, false);
        EXPECT_EQ(hit.shape, path);
        return TrimSegment(hit);
    }
};

TEST_F(PathTrimTest, LineBetweenTwoCrossingsIsCutOutAndTheRestSplit)
{
    PathShape *line = Line({{0, 50}, {100, 50}});
    Line({{30, 0}, {30, 100}});
    Line({{60, 0}, {60, 100}});
    window.SetSelection({line});
    const QByteArray before = SavedBytes();
    // The pick at x = 45 lies between the crossings at 30 and 60, so that span goes while 0 to 30
    // and 60 to 100 stay as two new paths.
    ASSERT_TRUE(TrimAt(line, {45, 50}));
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 4u);
    EXPECT_FALSE(project->ContainsShape(line));
    // The two cutters hold indexes 0 and 1; the pieces come after them, the one from the line's
    // start first.
    const auto a = Segments(shapes[2]), b = Segments(shapes[3]);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ExpectNear(a[0].first, {0, 50});
    ExpectNear(a[0].second, {30, 50});
    ExpectNear(b[0].first, {60, 50});
    ExpectNear(b[0].second, {100, 50});
    EXPECT_EQ(window.Selection().Count(), 2);
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}

TEST_F(PathTrimTest, OpenPathCrossedOnceLosesTheFarSide)
{
    PathShape *path = Line({{0, 50}, {40, 50}, {80, 50}});
    Line({{20, 0}, {20, 100}});
    window.SetSelection({path});
    const QByteArray before = SavedBytes();
    // The single crossing is at x = 20 on the first segment and the pick is on the second. The cut
    // therefore drops the whole second segment and shortens the first to end at (20, 50).
    ASSERT_TRUE(TrimAt(path, {70, 50}));
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 2u);
    const auto s = Segments(shapes[1]);
    ASSERT_EQ(s.size(), 1u);
    ExpectNear(s[0].first, {0, 50});
    ExpectNear(s[0].second, {20, 50});
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}

TEST_F(PathTrimTest, ClosedRectangleBecomesOneOpenPathFromTheEndCut)
{
    PathShape *rect = Line({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, true);
    Line({{-10, 10}, {50, 10}});
    window.SetSelection({rect});
    const QByteArray before = SavedBytes();
    // The line y = 10 crosses the right side at (40, 10) and the left side at (0, 10). The pick on
    // the side y = 20 removes the run between them on that side. What stays goes from (0, 10)
    // through (0, 0) and (40, 0) to (40, 10), hence three segments.
    ASSERT_TRUE(TrimAt(rect, {20, 20}));
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 2u);
    const auto s = Segments(shapes[1]);
    ASSERT_EQ(s.size(), 3u);
    ExpectNear(s.front().first, {0, 10});
    ExpectNear(s.back().second, {40, 10});
    EXPECT_FALSE(static_cast<PathShape *>(shapes[1])->IsClosed());
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}

TEST_F(PathTrimTest, NothingToCutOrOneCrossingOnAClosedPathChangesNothing)
{
    PathShape *alone = Line({{0, 50}, {100, 50}});
    PathShape *square = Line({{120, 0}, {160, 0}, {160, 40}, {120, 40}}, true);
    window.SetSelection({alone, square});
    const QByteArray before = SavedBytes();
    EXPECT_FALSE(TrimAt(alone, {45, 50}));
    // On a closed path one crossing does not bound a piece, as there is no second cut at which the
    // removed run could end.
    Line({{140, 40}, {140, 60}}); // touches the square at one point only
    // Saved anew after the third line is added, so that the addition is not mistaken for a change
    // made by the trim. The last check shows that the saved bytes do react to such an addition.
    const QByteArray touched = SavedBytes();
    EXPECT_FALSE(TrimAt(square, {160, 20}));
    EXPECT_EQ(SavedBytes(), touched);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_NE(before, touched);
}

TEST_F(PathTrimTest, OpenCuttingEndsReachTheMarginOnlyWhereTheyMay)
{
    struct Case
    {
        std::vector<Point2> cutter;
        bool cuts;
    };
    // The path to trim lies on y = 50, so the y of the cutter's near end gives the gap: 50.1
    // leaves 0.1, which is bridged, and 50.3 leaves 0.3, which is not. The last two cases use the
    // same segment in opposite directions.
    const Case cases[] = {
        {{{20, 80}, {30, 70}, {30, 50.1f}}, true},   // last of two segments 0.1 short
        {{{20, 80}, {30, 70}, {30, 50.3f}}, false},  // 0.3 short
        {{{30, 50.1f}, {30, 70}}, true},             // a single segment, short before its start
        {{{30, 70}, {30, 50.1f}}, false},            // ... but not beyond its end
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cutter.back().y);
        PathShape *line = Line({{0, 50}, {100, 50}});
        auto *cutter = new PathShape;
        // Neighbouring points are joined, so three points give two segments and two points give
        // one.
        for (size_t i = 0; i + 1 < c.cutter.size(); ++i)
            cutter->AddLine(c.cutter[i], c.cutter[i + 1]);
        cutter->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(cutter, true);
        window.SetSelection({line});
        // A cut falls near x = 30, left of the pick at 60; without one the line has no crossing
        // and the trim returns false.
        EXPECT_EQ(TrimAt(line, {60, 50}), c.cuts);
        // The selection and the undo stack may still point at this round's shapes, so both are
        // emptied before the shapes are deleted.
        window.SetSelection({});
        Stack().Clear();
        for (Shape *s : TopShapes()) {
            project->RemoveShape(s, true);
            delete s;
        }
    }
}

TEST_F(PathTrimTest, SelfCrossingLoopCountsAsACut)
{
    // A cubic that loops over itself, crossed by nothing else.
    auto *loop = new PathShape;
    // The controls (60, 40) and (-20, 40) pass each other, which makes the curve loop. It is at x
    // = 20 for t near 0.17, 0.5 and 0.83, and the first and last of these are the same point.
    loop->verts.append(pathtest::C(0, 0, {60, 40}, {1, 0}));
    loop->verts.append(pathtest::C(40, 0, {1, 0}, {-20, 40}));
    loop->prims.append(pathtest::B(0, 1));
    loop->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(loop, true);
    window.SetSelection({loop});
    const QByteArray before = SavedBytes();
    // The hit is filled in by hand: primitive 0 at t = 0.5, which is on the loop between the two
    // passes through the crossing point.
    SegmentHit hit{0, 0.5f, loop};
    ASSERT_TRUE(TrimSegment(hit));
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}

// Compares two ways of running CollectCrossings, the second with its last argument set to true, on
// random paths. The fixed seed repeats the same paths in each run.
TEST_F(PathTrimTest, BoundsFilterFindsWhatTheLiteralPairWalkFinds)
{
    QRandomGenerator rng(30);
    auto rnd = [&](float span) { return float(rng.bounded(span)); };
    for (int round = 0; round < 20; ++round) {
        // Builds a chain of n primitives, each a line or a cubic at random, where primitive i
        // joins vertices i and i + 1.
        auto make = [&](int n) {
            auto *p = new PathShape;
            Point2 at(rnd(100), rnd(100));
            p->verts.append(pathtest::V(at.x, at.y));
            for (int i = 0; i < n; ++i) {
                const Point2 next(rnd(100), rnd(100));
                Vert v = pathtest::V(next.x, next.y);
                if (rng.bounded(2)) {
                    // The out control belongs to the previous vertex and must be set before v is
                    // appended, because size() - 1 would then name the new vertex. Each control
                    // lies within 10 units of its vertex in x and y.
                    p->verts.At(p->verts.size() - 1).out = at + Point2(rnd(20) - 10, rnd(20) - 10);
                    v.in = next + Point2(rnd(20) - 10, rnd(20) - 10);
                    p->verts.append(v);
                    p->prims.append(pathtest::B(i, i + 1));
                } else {
                    p->verts.append(v);
                    p->prims.append(pathtest::L(i, i + 1));
                }
                at = next;
            }
            return std::unique_ptr<PathShape>(p);
        };
        auto trimmed = make(12), cutter = make(30);
        int total = 0;
        for (int prim = 0; prim < trimmed->prims.size(); ++prim) {
            CrossingTable fast, literal;
            const int a = CollectCrossings(cutter.get(), trimmed.get(), prim, fast);
            const int b = CollectCrossings(cutter.get(), trimmed.get(), prim, literal, true);
            // The counts must agree before the entries are read, since the loop indexes both
            // tables up to a.
            ASSERT_EQ(a, b);
            for (int k = 0; k < a; ++k) {
                // Compared exactly and by position, so the faster search has to give the same
                // values in the same order.
                EXPECT_EQ(fast[prim][size_t(k)].t, literal[prim][size_t(k)].t);
                EXPECT_EQ(fast[prim][size_t(k)].point, literal[prim][size_t(k)].point);
            }
            total += a;
        }
        // Without a crossing the round would have compared nothing and passed without proving
        // anything.
        EXPECT_GT(total, 0);
    }
}

TEST_F(PathTrimTest, ExtendMovesAStraightEndOntoTheShapeAhead)
{
    PathShape *path = Line({{0, 50}, {20, 50}});
    Line({{70, 0}, {70, 100}});
    window.SetSelection({path});
    const QByteArray before = SavedBytes();
    QVector<UndoNode *> commands;
    SelectedNode node;
    node.shape = path;
    node.vertex = path->prims[0].end;
    // The end at (20, 50) points right, towards the upright line at x = 70. One command is enough
    // here because the path itself stays and its end vertex moves.
    ASSERT_TRUE(ExtendPathEnd(node, commands));
    ASSERT_EQ(commands.size(), 1);
    {
        // The inner block closes the group before the result and the undo step are checked.
        UndoGroupScope group(Stack(), QStringLiteral("Extend Path"));
        for (UndoNode *c : commands)
            Stack().Push(c);
    }
    ExpectNear(path->EndPoint(0), {70, 50});
    // A group of one command stands as that command.
    ExpectUndoRedo(before, QString());

    // Pointing at nothing within reach.
    node.vertex = path->prims[0].start;
    // Emptied first, so that the check below sees just what the second call adds. The start at (0,
    // 50) points left, away from the upright line.
    commands.clear();
    EXPECT_FALSE(ExtendPathEnd(node, commands));
    EXPECT_TRUE(commands.isEmpty());
}

TEST_F(PathTrimTest, ExtendACurvedEndAddsAStraightPieceOnANewPath)
{
    // The last control (15, 50) and the end (20, 50) share y = 50, so the curve leaves its end
    // level and the added piece runs straight to (70, 50).
    PathShape *curve = Curve({0, 50}, {5, 60}, {15, 50}, {20, 50});
    Line({{70, 0}, {70, 100}});
    window.SetSelection({curve});
    const QByteArray before = SavedBytes();
    QVector<UndoNode *> commands;
    SelectedNode node;
    node.shape = curve;
    node.vertex = 1;
    ASSERT_TRUE(ExtendPathEnd(node, commands));
    ASSERT_EQ(commands.size(), 3);
    {
        UndoGroupScope group(Stack(), QStringLiteral("Extend Path"));
        for (UndoNode *c : commands)
            Stack().Push(c);
    }
    // Unlike a straight end, a curved one is not moved: a new path holding the cubic and a line
    // takes the old path's place.
    EXPECT_FALSE(project->ContainsShape(curve));
    auto *result = static_cast<PathShape *>(TopShapes().back());
    ASSERT_EQ(result->prims.size(), 2);
    EXPECT_EQ(result->prims[1].kind, PRIM_LINE);
    ExpectNear(result->EndPoint(1), {70, 50});
    ExpectUndoRedo(before, QStringLiteral("Extend Path"));
}

TEST_F(PathTrimTest, CurvesKeepTheirShapeOnBothSidesOfTheCut)
{
    // An arch from (0, 50) to (100, 50), cut by two upright lines; T on its top.
    auto *arch = new PathShape;
    arch->verts.append(pathtest::C(0, 50, {0, 90}, {1, 0}));
    arch->verts.append(pathtest::C(100, 50, {1, 0}, {100, 90}));
    arch->prims.append(pathtest::B(0, 1));
    arch->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(arch, true);
    Line({{30, 0}, {30, 100}});
    Line({{70, 0}, {70, 100}});
    window.SetSelection({arch});
    const QByteArray before = SavedBytes();
    // Taken before the trim, as the reference that both remaining pieces are measured against.
    const CubicBezier original = PrimCubic(arch->verts[0], arch->verts[1]);
    // At t = 0.5 the arch is at (50, 80), between the cuts at x = 30 and x = 70.
    ASSERT_TRUE(TrimSegment(SegmentHit{0, 0.5f, arch}));
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 4u);
    for (Shape *s : {shapes[2], shapes[3]}) {
        auto *p = static_cast<PathShape *>(s);
        ASSERT_EQ(p->prims.size(), 1);
        ASSERT_EQ(p->prims[0].kind, PRIM_CUBIC);
        const CubicBezier piece = PrimCubic(p->verts[p->prims[0].start], p->verts[p->prims[0].end]);
        // Its middle lies on the arch.
        const Point2 mid = CubicPoint(piece, 0.5f);
        const float t = CubicNearestParam(mid, original.p0, original.c1, original.c2, original.p3);
        EXPECT_LT(Point2::Length(CubicPoint(original, t) - mid), 1e-2f);
        // Tells the pieces apart by where they start, near 0 or near 70. The left one must keep
        // the arch's start and end at x = 30; the right one must start at x = 70 and keep the
        // arch's end.
        const bool left = piece.p0.x < 50;
        ExpectNear(left ? piece.p0 : piece.p3, left ? Point2(0, 50) : Point2(100, 50));
        EXPECT_NEAR((left ? piece.p3 : piece.p0).x, left ? 30 : 70, 1e-3f);
    }
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}

TEST_F(PathTrimTest, ClosedPathCutTwiceOnOneCurveKeepsThePieceBetweenTheCuts)
{
    // A square whose left side bulges out as a cubic, crossed twice by the line x = -10.
    auto *shape = new PathShape;
    shape->verts.append(pathtest::V(0, 0));
    shape->verts.append(pathtest::V(40, 0));
    shape->verts.append(pathtest::V(40, 40));
    shape->verts.append(pathtest::C(0, 40, {-30, 30}, {1, 0}));
    // Vertex 0 was made as a plain corner, but the closing cubic from vertex 3 ends there and
    // needs an in control.
    shape->verts.At(0).in = Point2(-30, 10);
    shape->prims.append(pathtest::L(0, 1));
    shape->prims.append(pathtest::L(1, 2));
    shape->prims.append(pathtest::L(2, 3));
    shape->prims.append(pathtest::B(3, 0));
    shape->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(shape, true);
    Line({{-10, -20}, {-10, 60}});
    window.SetSelection({shape});
    const QByteArray before = SavedBytes();
    // The pick is on the right side, so the removed run takes in the three straight sides and both
    // ends of the cubic up to the cuts. Only the middle of the bulge stays, as one open cubic.
    ASSERT_TRUE(TrimAt(shape, {40, 20}));
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 2u);
    auto *p = static_cast<PathShape *>(shapes[1]);
    ASSERT_EQ(p->prims.size(), 1);
    const CubicBezier piece = PrimCubic(p->verts[p->prims[0].start], p->verts[p->prims[0].end]);
    EXPECT_NEAR(piece.p0.x, -10, 1e-2f);
    EXPECT_NEAR(piece.p3.x, -10, 1e-2f);
    // The bulge reaches x = -22.5 at its middle, so a piece lying left of the cutting line is the
    // right one.
    EXPECT_LT(CubicPoint(piece, 0.5f).x, -10);
    ExpectUndoRedo(before, QStringLiteral("Trim Path"));
}
