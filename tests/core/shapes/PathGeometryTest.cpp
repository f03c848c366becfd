/*
 * Checks what a path answers about itself without being restructured: closedness, index checks,
 * bounds, hits, snaps, area, length and cloning. Each test builds a small path, asks, and compares
 * with values worked out by hand or by a plain reference loop. Answers are cached in the path, so
 * a test that edits the lists after asking calls SetFormMarks, and one that then changes the
 * transform calls SetPlacementMarks, before it relies on a new answer.
 */
#include "PathFixtures.h"

#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pathtest;

namespace {

// A cubic from (0, 0) to (10, 0) bulging up to y = 7.5, controls at y = 10.
std::unique_ptr<PathShape> Arch()
{
    // Only the start's out handle and the end's in handle shape the curve; the two (1, 0) handles
    // belong to no prim. Halfway along, y is 3/8 of 10 twice, which is 7.5.
    return MakePath({C(0, 0, Point2(0, 10), Point2(1, 0)), C(10, 0, Point2(1, 0), Point2(10, 10))},
                    {B(0, 1)});
}

int CountKind(const QVector<SnapPoint> &pts, int kind)
{
    int n = 0;
    for (const SnapPoint &s : pts)
        n += s.kind == kind;
    return n;
}

} // namespace

TEST(PathClosed, ByIndexPerRun)
{
    // One path with the answers expected of it; closed stands for both IsClosed and IsClosedArea.
    struct Case
    {
        const char *name;
        std::unique_ptr<PathShape> path;
        bool closed;
        bool breaks;
    };
    // Closing goes by index, so a last vertex that merely lies on the first leaves the path open.
    // The lone cubic with equal ends is the exception, and a lone line gets no such treatment. One
    // open run makes the whole path open. Breaks go by record instead: prims 0-1 and 2-3 do not
    // break where vertices 1 and 2 are equal.
    Case cases[] = {
        {"empty", MakePath({}, {}), false, false},
        {"one line", MakePath({V(0, 0), V(1, 0)}, {L(0, 1)}), false, false},
        {"one line onto itself", MakePath({V(0, 0), V(0, 0)}, {L(0, 1)}), false, false},
        {"one cubic, equal ends", MakePath({C(0, 0, Point2(5, 5), Point2(1, 0)),
                                            C(0, 0, Point2(1, 0), Point2(-5, 5))},
                                           {B(0, 1)}),
         true, false},
        {"triangle", Polyline({{0, 0}, {1, 0}, {0, 1}}, true), true, false},
        {"open polyline", Polyline({{0, 0}, {1, 0}, {0, 1}}, false), false, false},
        {"two closed runs",
         MakePath({V(0, 0), V(1, 0), V(0, 1), V(5, 5), V(6, 5), V(5, 6)},
                  {L(0, 1), L(1, 2), L(2, 0), L(3, 4), L(4, 5), L(5, 3)}),
         true, true},
        {"open run then closed run",
         MakePath({V(0, 0), V(1, 0), V(5, 5), V(6, 5), V(5, 6)},
                  {L(0, 1), L(2, 3), L(3, 4), L(4, 2)}),
         false, true},
        {"touching equal records",
         MakePath({V(0, 0), V(1, 0), V(1, 0), V(2, 2)}, {L(0, 1), L(2, 3)}), false, false},
        {"last vertex at first's place",
         MakePath({V(0, 0), V(1, 0), V(0, 1), V(0, 0)}, {L(0, 1), L(1, 2), L(2, 3)}), false,
         false},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.path->IsClosed(), c.closed);
        EXPECT_EQ(c.path->IsClosedArea(), c.closed);
        EXPECT_EQ(c.path->HasBreaks(), c.breaks);
        // Asking must have settled the cached answer, also when that answer is false or the path
        // is empty.
        EXPECT_FALSE(c.path->stateFlags & Shape::State_ClosedDirty);
        if (c.closed) {
            // Expected for the two closed runs as well, so this bit follows the closed answer and
            // not the number of runs.
            EXPECT_TRUE(c.path->stateFlags & Shape::State_SingleLoop);
        }
    }
}

TEST(PathClosed, AnswerIsCachedUntilMarked)
{
    auto p = Polyline({{0, 0}, {1, 0}, {0, 1}}, true);
    EXPECT_TRUE(p->IsClosed());
    // The closing prim 2-0 becomes 2-2, so the ring no longer returns to vertex 0. Writing into
    // the list sets no mark, which is why the next question still gets the old answer.
    p->prims.At(2).end = 2;
    EXPECT_TRUE(p->IsClosed());
    p->SetFormMarks();
    EXPECT_FALSE(p->IsClosed());
}

TEST(PathQueries, IndexCheckForOutsideData)
{
    EXPECT_TRUE(MakePath({}, {})->HasValidIndices());
    EXPECT_TRUE(MakePath({V(0, 0), V(1, 0)}, {L(0, 1), B(1, 0)})->HasValidIndices());
    EXPECT_FALSE(MakePath({V(0, 0), V(1, 0)}, {L(0, 2)})->HasValidIndices());
    EXPECT_FALSE(MakePath({V(0, 0), V(1, 0)}, {L(-1, 1)})->HasValidIndices());
    // Both ends are valid here; the kind alone makes the prim unacceptable.
    EXPECT_FALSE(MakePath({V(0, 0), V(1, 0)}, {Prim{2, 0, 1}})->HasValidIndices());
    // Without vertices even index 0 is out of range.
    EXPECT_FALSE(MakePath({}, {L(0, 0)})->HasValidIndices());

    // Whole trees: a bad path anywhere below a group spoils it.
    GroupShape outer;
    auto *inner = new GroupShape;
    inner->AddChild(MakePath({V(0, 0), V(1, 0)}, {L(0, 1)}).release(), false);
    outer.AddChild(inner, false);
    outer.AddChild(new EllipseShape, false);
    EXPECT_TRUE(PathIndicesValid(&outer));
    EXPECT_TRUE(PathIndicesValid(nullptr));
    // Added after the first check and two levels below outer, so the second check has to walk the
    // tree again. The first prim of the new path is fine; the second names vertex 5 of 2.
    inner->AddChild(MakePath({V(0, 0), V(1, 0)}, {L(1, 0), L(0, 5)}).release(), false);
    EXPECT_FALSE(PathIndicesValid(&outer));
}

TEST(PathQueries, TheDocumentTakesNoPathWithMissingVertices)
{
#ifdef QT_NO_DEBUG
    // Qt compiles its assertions out in this configuration, so the statement below would not end
    // the process.
    GTEST_SKIP() << "asserted in debug builds only";
#else
    // This style runs the test binary again for the child process instead of continuing from a
    // bare fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            Project p;
            p.AddShape(MakePath({V(0, 0)}, {L(0, 1)}).release(), false);
        },
        "prims name vertices");
#endif
}

TEST(PathQueries, EmptyPath)
{
    PathShape p;
    EXPECT_EQ(p.Bounds(), Rect2());
    EXPECT_FALSE(p.HitTestPoint(Point2(0, 0), 1.0f, nullptr, true));
    EXPECT_FALSE(p.HitTestRect(Rect2(-1, -1, 2, 2), true));
    QVector<SnapPoint> snaps;
    p.FindSnapPoints(Point2(0.1f, 0), 1.0f, snaps, 0);
    // The centre is the one snap that needs neither vertices nor prims; it comes from the default
    // rectangle and names no shape.
    ASSERT_EQ(snaps.size(), 1);
    EXPECT_EQ(snaps[0].kind, SnapPoint::Centre);
    EXPECT_EQ(snaps[0].shape, nullptr);
    EXPECT_EQ(p.SignedArea(), 0.0f);
    EXPECT_EQ(p.Length(), 0.0);
    int first = 5, prev = 5;
    EXPECT_FALSE(p.FindOpenStart(first, prev));
    EXPECT_FALSE(p.HasBreaks());
    // With no corner to refuse, the answer is yes.
    EXPECT_TRUE(p.AllCornersRightOrSharper());
}

TEST(PathQueries, SingleVertexWithoutPrims)
{
    auto p = MakePath({V(3, 4)}, {});
    p->xform = XForm::FromTranslation(Point2(1, 0));
    EXPECT_FALSE(p->IsClosed());
    EXPECT_EQ(p->Bounds(), Rect2::FromPoint(Point2(4, 4)));
    // A point hits prims, and there are none. The rectangle test below succeeds because it also
    // accepts a vertex that lies inside it.
    EXPECT_FALSE(p->HitTestPoint(Point2(4, 4), 1.0f, nullptr, true));
    EXPECT_TRUE(p->HitTestRect(Rect2(3.5f, 3.5f, 1, 1), true));
    QVector<SnapPoint> snaps;
    // Centre and vertex both lie at (4, 4), 0.1 away, and are offered as two separate snaps.
    p->FindSnapPoints(Point2(4.1f, 4), 0.5f, snaps, 0);
    EXPECT_EQ(CountKind(snaps, SnapPoint::Centre), 1);
    EXPECT_EQ(CountKind(snaps, SnapPoint::Vertex), 1);
    EXPECT_EQ(p->SignedArea(), 0.0f);
    EXPECT_EQ(p->Length(), 0.0);
    int first = -1, prev = -1;
    EXPECT_FALSE(p->FindOpenStart(first, prev));
    EXPECT_FALSE(p->JoinGaps(1.0f, false));
    QVector<Shape *> pieces;
    p->SplitSubpaths(pieces);
    EXPECT_TRUE(pieces.isEmpty());
    // Rebuild keeps only vertices that some prim names, so the single one goes.
    p->Rebuild();
    EXPECT_TRUE(p->verts.isEmpty());
}

TEST(PathQueries, OpenStartAreaAndLength)
{
    auto square = Polyline({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true);
    EXPECT_FLOAT_EQ(square->SignedArea(), 1.0f);
    EXPECT_DOUBLE_EQ(square->Length(), 4.0);
    int first = -1, prev = -1;
    EXPECT_FALSE(square->FindOpenStart(first, prev));
    EXPECT_TRUE(square->AllCornersRightOrSharper());

    square->Reverse();
    square->SetFormMarks();
    EXPECT_FLOAT_EQ(square->SignedArea(), -1.0f);

    // An open run adds its closing edge; the transform given wins over the full one.
    auto open = Polyline({{0, 0}, {2, 0}, {2, 2}}, false);
    // The edges 0-1 and 1-2 with the added edge 2-0 enclose a right triangle with legs of 2, so
    // the area is 2. Doubling the scale multiplies it by four, to 8.
    EXPECT_FLOAT_EQ(open->SignedArea(), 2.0f);
    const XForm twice = XForm::FromScale(2.0f);
    EXPECT_FLOAT_EQ(open->SignedArea(&twice), 8.0f);
    // Length leaves the closing edge out: 2 + 2 doubled is 8, while the missing diagonal would add
    // about 5.66.
    EXPECT_DOUBLE_EQ(open->Length(&twice), 8.0);
    EXPECT_TRUE(open->FindOpenStart(first, prev));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(prev, 1);

    // At (0, 0) the edges leave along (2, 0) and (-1, 1.5). Their dot product is -2, so that
    // corner is wider than a right angle, and one such corner is enough for a no. The square
    // passes with dot products of 0.
    auto pentagon = Polyline({{0, 0}, {2, 0}, {3, 1.5f}, {1, 3}, {-1, 1.5f}}, true);
    EXPECT_FALSE(pentagon->AllCornersRightOrSharper());

    // A quarter circle of radius 10 as one cubic.
    const float k = 10.0f * 0.5522847f;
    auto quarter = MakePath({C(10, 0, Point2(10, k), Point2(1, 0)),
                             C(0, 10, Point2(1, 0), Point2(k, 10))},
                            {B(0, 1)});
    EXPECT_NEAR(quarter->Length(), 10.0 * M_PI / 2.0, 0.01);
    EXPECT_FALSE(quarter->AllCornersRightOrSharper());
    // One prim has no area; with a line down to the centre (and the closing edge along the
    // x axis) the flattened quarter disc.
    EXPECT_EQ(quarter->SignedArea(), 0.0f);
    // This vertex gets index 2, which the line below names. The area has been asked for already,
    // so the marks have to be set before it is asked for again.
    quarter->verts.append(V(0, 0));
    quarter->prims.append(L(1, 2));
    quarter->SetFormMarks();
    EXPECT_NEAR(quarter->SignedArea(), 25.0 * M_PI, 0.2);
}

TEST(PathBounds, CubicBulgeFlattensOnlyIntoBounds)
{
    auto arch = Arch();
    const Rect2 &b = arch->Bounds();
    EXPECT_FLOAT_EQ(b.x, 0.0f);
    EXPECT_FLOAT_EQ(b.width, 10.0f);
    // Flattened points lie on the curve, so the top may stay a little short of 7.5 but may pass it
    // only by rounding. Bounds taken from the control points would give 10.
    EXPECT_NEAR(b.Top(), 7.5f, 0.05f);
    EXPECT_LE(b.Top(), 7.5f + 1e-4f);
    EXPECT_FLOAT_EQ(arch->ControlBounds().Top(), 10.0f);

    // Under the full transform; unused vertices other than vertex 0 do not count.
    auto moved = Arch();
    // No prim names this vertex. If it counted, the right side checked below would be 105 after
    // the move instead of 10 + 5.
    moved->verts.append(V(100, 100));
    moved->xform = XForm::FromTranslation(Point2(5, -5));
    moved->SetPlacementMarks();
    EXPECT_FLOAT_EQ(moved->Bounds().x, 5.0f);
    EXPECT_FLOAT_EQ(moved->Bounds().y, -5.0f);
    EXPECT_FLOAT_EQ(moved->ControlBounds().Right(), 15.0f);

    // Control points inside the bounds built so far need no flattening.
    auto boxed = MakePath({V(0, 0), V(10, 10), C(10, 0, Point2(2, 5), Point2(1, 0)),
                           C(0, 10, Point2(1, 0), Point2(8, 5))},
                          {L(0, 1), B(2, 3)});
    // The line already spans the whole square before the cubic is reached, and the controls (2, 5)
    // and (8, 5) lie inside it. The comparison can therefore be exact, without a tolerance for
    // flattening.
    EXPECT_EQ(boxed->Bounds(), Rect2(0, 0, 10, 10));
}

TEST(PathBounds, OutputBoundsFollowTheLayerFlags)
{
    auto arch = Arch();
    CutSetting cs;
    arch->cutSetting = &cs;
    Rect2 r;
    // Goes in as well as out: true means that the rectangle already holds something to grow. It is
    // therefore reset before each call whose own contribution is being tested.
    bool found = false;
    arch->AddOutputBounds(XForm::FromTranslation(Point2(0, 1)), r, found, false, false);
    ASSERT_TRUE(found);
    EXPECT_FLOAT_EQ(r.y, 1.0f);
    EXPECT_NEAR(r.Top(), 8.5f, 0.05f);

    cs.frame = false;
    found = false;
    arch->AddOutputBounds(XForm(), r, found, false, false);
    EXPECT_FALSE(found);
    // The last argument overrides a cleared frame flag; the same call with false found nothing.
    arch->AddOutputBounds(XForm(), r, found, false, true);
    EXPECT_TRUE(found);

    cs.frame = true;
    // The frame flag is on again, so only the cleared doOutput can keep the path out.
    cs.doOutput = false;
    found = false;
    arch->AddOutputBounds(XForm(), r, found, false, false);
    EXPECT_FALSE(found);

    found = false;
    arch->AddOutputBoundsFor(nullptr, XForm(), r, found, true, true);
    EXPECT_FALSE(found);
}

// Bounds of runs that share their joints, of runs that break, and of a cubic whose controls
// lie inside: the same rectangles, to the bit, as every prim's two ends and the controls
// give one after the other, under a turning transform and grown from a rectangle found before.
TEST(PathBounds, EveryPrimEndCountsOnceWhateverTheRuns)
{
    struct Case
    {
        const char *name;
        std::unique_ptr<PathShape> path;
    };
    // Three cases put an extreme point where no prim starts: (40.9, 33.3), (30.7, -30.9) and
    // (-30.1, 2.3) are reached only as ends. Bounds that read just the starts of prims would miss
    // them.
    Case cases[] = {
        {"closed ring", Polyline({{0.1f, 0.3f}, {7.7f, -2.9f}, {9.3f, 4.1f}, {-3.3f, 6.7f}}, true)},
        {"open run ending far out",
         Polyline({{0.1f, 0.3f}, {2.2f, 1.9f}, {3.1f, -0.7f}, {40.9f, 33.3f}}, false)},
        {"unchained prims",
         MakePath({V(0.3f, 0.1f), V(1.7f, 2.9f), V(-5.1f, 8.3f), V(9.9f, -4.3f), V(30.7f, -30.9f)},
                  {L(0, 1), L(2, 4), L(1, 2), L(3, 0)})},
        {"two runs",
         MakePath({V(0, 0), V(1, 1), V(-30.1f, 2.3f), V(20.3f, 20.7f), V(21.1f, -19.9f)},
                  {L(0, 1), L(1, 2), L(3, 4), L(4, 3)})},
        {"cubic inside its run",
         MakePath({V(0, 0), V(10.3f, 0.1f), C(10.1f, 10.3f, Point2(7, 6), Point2(1, 0)),
                   C(0.2f, 9.9f, Point2(1, 0), Point2(3, 6))},
                  {L(0, 1), L(1, 2), B(2, 3), L(3, 0)})},
    };
    // None of these entries is exact in binary, so a different order of arithmetic can show in the
    // last bits, which the exact comparisons below would catch.
    const XForm turn(0.93f, -0.37f, 0.37f, 0.93f, 3.3f, -1.1f);
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathShape &p = *c.path;
        p.xform = turn;
        p.SetPlacementMarks();
        // The path's bounds start from vertex 0 in the same way. The output rectangle starts from
        // an earlier one instead.
        Rect2 bounds = Rect2::FromPoint(turn.Map(p.verts[0].pos));
        Rect2 controls = bounds;
        const Rect2 before(-0.7f, 0.9f, 1.3f, 0.5f);
        Rect2 output = before;
        for (const Prim &r : p.prims) {
            for (int v : {r.start, r.end}) {
                // Two ends per prim are enough even for the cubic, since its controls lie inside
                // and nothing has to be flattened.
                Rect2::Include(bounds, turn.Map(p.verts[v].pos));
                Rect2::Include(controls, turn.Map(p.verts[v].pos));
                Rect2::Include(output, turn.Map(p.verts[v].pos));
            }
            if (r.kind == PRIM_CUBIC) {
                Rect2::Include(controls, turn.Map(p.verts[r.start].out));
                Rect2::Include(controls, turn.Map(p.verts[r.end].in));
            }
        }
        EXPECT_EQ(p.Bounds(), bounds);
        EXPECT_EQ(p.ControlBounds(), controls);
        CutSetting cs;
        p.cutSetting = &cs;
        Rect2 found = before;
        // Says that found already holds a rectangle, so the path must grow it and not replace it.
        bool started = true;
        p.AddOutputBounds(XForm(), found, started, false, false);
        EXPECT_EQ(found, output);
    }
}

TEST(PathHit, PointsNearLinesAndCubics)
{
    auto path = MakePath({V(0, 0), V(10, 0), C(0, 20, Point2(0, 30), Point2(1, 0)),
                          C(10, 20, Point2(1, 0), Point2(10, 30))},
                         {L(0, 1), B(2, 3)});
    struct Case
    {
        Point2 pt;
        float tol;
        bool hit;
    };
    // The cubic starts at y = 20 and peaks 7.5 higher, so (5, 27.5) hits and (5, 29) does not. The
    // point (0.5, 23) is about 0.14 off the curve, just beyond the tolerance. The points left of x
    // = 0 show that the tolerance also reaches past the end of a line.
    const Case cases[] = {
        {{5, 0.05f}, 0.1f, true},   {{5, 0.2f}, 0.1f, false},  {{-0.05f, 0}, 0.1f, true},
        {{-0.2f, 0}, 0.1f, false},  {{5, 27.5f}, 0.1f, true},  {{5, 29}, 0.1f, false},
        {{0.5f, 23}, 0.1f, false},  {{5, 10}, 1.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
        PathShape *hit = nullptr;
        EXPECT_EQ(path->HitTestPoint(c.pt, c.tol, &hit, false), c.hit);
        EXPECT_EQ(hit, c.hit ? path.get() : nullptr);
    }

    // Document space: the transform moves the targets.
    path->xform = XForm::FromTranslation(Point2(100, 0));
    // The queries above may have cached the old placement; the new transform counts once this is
    // set.
    path->SetPlacementMarks();
    EXPECT_FALSE(path->HitTestPoint(Point2(5, 0), 0.1f, nullptr, false));
    EXPECT_TRUE(path->HitTestPoint(Point2(105, 0), 0.1f, nullptr, false));
}

TEST(PathHit, HiddenLayersAndRectangles)
{
    auto path = MakePath({V(0, 0), V(10, 0), V(50, 50)}, {L(0, 1)});
    CutSetting cs;
    cs.hide = true;
    path->cutSetting = &cs;
    EXPECT_FALSE(path->HitTestPoint(Point2(5, 0), 0.5f, nullptr, false));
    // The last argument lets paths on hidden layers be hit; with false the same point misses.
    EXPECT_TRUE(path->HitTestPoint(Point2(5, 0), 0.5f, nullptr, true));
    EXPECT_FALSE(path->HitTestRect(Rect2(4, -1, 2, 2), false));
    EXPECT_TRUE(path->HitTestRect(Rect2(4, -1, 2, 2), true));
    cs.hide = false;

    struct Case
    {
        Rect2 rect;
        bool hit;
    };
    const Case cases[] = {
        {Rect2(4, -1, 2, 2), true},     // crossed by the line
        {Rect2(49, 49, 2, 2), true},    // holds a vertex no prim uses
        {Rect2(4, 1, 2, 2), false},     // above the line
        {Rect2(2, -0.5f, 1, 1), true},  // wholly around a piece of the segment
    };
    for (const Case &c : cases)
        EXPECT_EQ(path->HitTestRect(c.rect, false), c.hit);

    auto arch = Arch();
    // No vertex lies in this rectangle, so the curve itself has to be found. The next one lies
    // above the peak of 7.5 but below the controls at y = 10, so testing the control box would
    // wrongly hit.
    EXPECT_TRUE(arch->HitTestRect(Rect2(4.5f, 7.3f, 1, 0.4f), false));
    EXPECT_FALSE(arch->HitTestRect(Rect2(4.5f, 8.5f, 1, 1), false));
}

TEST(PathSnap, KindsAndFlags)
{
    auto line = MakePath({V(0, 0), V(10, 0)}, {L(0, 1)});
    QVector<SnapPoint> s;
    // Midpoint and centre both lie at (5, 0), about 0.36 away, and the nearest point is (5.2, 0),
    // 0.3 away. The vertices are too far off.
    line->FindSnapPoints(Point2(5.2f, 0.3f), 0.5f, s, 0);
    EXPECT_EQ(CountKind(s, SnapPoint::Midpoint), 1);
    EXPECT_EQ(CountKind(s, SnapPoint::Nearest), 1);
    EXPECT_EQ(CountKind(s, SnapPoint::Centre), 1);
    EXPECT_EQ(CountKind(s, SnapPoint::Vertex), 0);
    for (const SnapPoint &p : s) {
        EXPECT_EQ(p.parameter, SnapPoint::NoParameter);
        if (p.kind == SnapPoint::Nearest) {
            EXPECT_FLOAT_EQ(p.x, 5.2f);
            EXPECT_FLOAT_EQ(p.y, 0.0f);
            EXPECT_EQ(p.index, 0);
            EXPECT_EQ(p.shape, line.get());
        }
    }

    s.clear();
    line->FindSnapPoints(Point2(9.9f, 0.1f), 0.5f, s, Snap_NoCentre);
    ASSERT_EQ(CountKind(s, SnapPoint::Vertex), 1);
    // With the centre switched off, the vertex snap comes first in the list.
    EXPECT_EQ(s[0].index, 1);
    s.clear();
    line->FindSnapPoints(Point2(9.9f, 0.1f), 0.5f, s, Snap_NoCentre | Snap_NoVertices);
    EXPECT_EQ(CountKind(s, SnapPoint::Vertex), 0);

    // Flag 0x80 alone: nearest points on cubics remain, straight prims offer nothing.
    auto mixed = MakePath({V(0, 0), V(10, 0), C(0, 0, Point2(0, 10), Point2(1, 0)),
                           C(10, 0, Point2(1, 0), Point2(10, 10))},
                          {L(0, 1), B(2, 3)});
    s.clear();
    // The cubic's midpoint (5, 7.5) is just as close, so its absence comes from the flag and not
    // from the distance.
    mixed->FindSnapPoints(Point2(5, 7.4f), 0.5f, s, Snap_NoMidpoints);
    EXPECT_EQ(CountKind(s, SnapPoint::Nearest), 1);
    EXPECT_EQ(CountKind(s, SnapPoint::Midpoint), 0);
    s.clear();
    mixed->FindSnapPoints(Point2(5, 0.1f), 0.5f, s, Snap_NoMidpoints);
    EXPECT_EQ(CountKind(s, SnapPoint::Nearest), 0);

    // Control points, indexed by vertex.
    s.clear();
    // The out control of vertex 2 is (0, 10), about 0.14 away.
    mixed->FindSnapPoints(Point2(0.1f, 9.9f), 0.5f, s, 0);
    ASSERT_EQ(CountKind(s, SnapPoint::OutControl), 1);
    for (const SnapPoint &p : s) {
        if (p.kind == SnapPoint::OutControl) {
            EXPECT_EQ(p.index, 2);
        }
    }
    s.clear();
    mixed->FindSnapPoints(Point2(0.1f, 9.9f), 0.5f, s, Snap_NoControls);
    EXPECT_EQ(CountKind(s, SnapPoint::OutControl), 0);

    // Locked shapes are skipped on request; far points give nothing.
    mixed->SetLocked(true);
    s.clear();
    mixed->FindSnapPoints(Point2(0.1f, 9.9f), 0.5f, s, Snap_SkipLocked);
    EXPECT_TRUE(s.isEmpty());
    // The path is still locked, but the flag is not given, so only the distance keeps the list
    // empty.
    mixed->FindSnapPoints(Point2(50, 50), 0.5f, s, 0);
    EXPECT_TRUE(s.isEmpty());
}

TEST(PathClone, SharesListsAndCopiesTheStatedMembers)
{
    auto p = Polyline({{0, 0}, {1, 0}, {1, 1}}, true);
    p->startVertex = 2;
    p->direction = 1;
    p->jobMarks = 0xFF;
    p->jobWordA = 7;
    p->jobWordB = 8;
    p->jobFlag = 1;
    p->SetTabs({Point2(0.5f, 0)}, true);
    p->SetSelected(true);
    std::unique_ptr<PathShape> c(p->Clone());
    EXPECT_TRUE(c->verts.SharesWith(p->verts));
    EXPECT_TRUE(c->prims.SharesWith(p->prims));
    EXPECT_EQ(c->startVertex, 2);
    EXPECT_EQ(c->direction, 1);
    // Of the eight bits set, the copy keeps 0, 2 and 3: 0x01 + 0x04 + 0x08 is 0x0D. The flag
    // jobFlag and the selection are not carried over at all.
    EXPECT_EQ(c->jobMarks, 0x0D);
    EXPECT_EQ(c->jobWordA, 7);
    EXPECT_EQ(c->jobWordB, 8);
    EXPECT_EQ(c->jobFlag, 0);
    EXPECT_FALSE(c->IsSelected());
    EXPECT_EQ(c->tabs, p->tabs);
    EXPECT_TRUE(c->editFlags & Shape::Edit_TabsAManual);

    // Write access separates the copy's vertices from the shared list first, so the source keeps
    // (0, 0). The prims were not written to and stay shared.
    c->verts.At(0).pos = Point2(-1, -1);
    EXPECT_EQ(p->verts[0].pos, Point2(0, 0));
    EXPECT_FALSE(c->verts.SharesWith(p->verts));
    EXPECT_TRUE(c->prims.SharesWith(p->prims));
}
