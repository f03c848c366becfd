/*
 * Checks the point snapping, the guide lines and the node and segment hit tests on small
 * hand-placed shapes. The Snapping fixture fixes the scale and the snap settings, so that each
 * distance in a test can be worked out in millimetres and held against a radius in pixels.
 * HitTests builds on it and searches the current selection, so its tests call SetSelection before
 * they look for anything. Modifier keys come from a global override that TearDown switches off.
 */
#include "CanvasFixture.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/UIToolWithGuides.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// 10 pixels per millimetre, grid snap 1 mm, object snap 10 pixels (1 mm).
class Snapping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MmPerPixel = 0.1f;
        PixelsPerMm = 10.0f;
        env.prefs.SetGridSnap(1.0f);
        env.prefs.SetObjSnap(10.0f);
    }
    void TearDown() override { SetToolModifiersOverride(false); }

    SnapResult Snap(Point2 p, int options = 0, Shape *excluded = nullptr, int node = -1,
                    int segment = -1)
    {
        SnapResult r;
        UITool::SnapPoint(p, true, true, excluded, node, segment, &r, options, false);
        // SnapPoint moves p itself, and on a snap it must land on the reported point. Without a
        // snap the check compares p with itself and always passes.
        EXPECT_EQ(p, r.type == SnapResult::None ? p : r.point);
        return r;
    }
    PathShape *Line(Point2 a, Point2 b)
    {
        auto *p = new PathShape;
        p->AddLine(a, b);
        return env.Add(p, &env.cut);
    }

    CanvasEnvironment env;
};

class ProbeGuides : public UIToolWithGuides
{
public:
    // Has no canvas, so it serves only for calls such as SnapToGuides that the tests make on it
    // directly.
    ProbeGuides() : UIToolWithGuides(nullptr) {}
    void MousePress(const Point2 &) override {}
    void Update() override {}
    void MouseMove(const Point2 &) override {}
    void MouseRelease(const Point2 &) override {}
    void Paint(QPainter &) override {}
    const char *Name() const override { return "Guides"; }
};

} // namespace

TEST_F(Snapping, GridWithinTwelvePixelsCarriesAPenaltyThatANearerNodeBeats)
{
    SnapResult grid = Snap(Point2(10.3f, 10.0f));
    EXPECT_EQ(grid.type, SnapResult::Grid);
    EXPECT_EQ(grid.point, Point2(10, 10));
    // The grid point is 0.3 mm away and carries a penalty of 4 pixels, 0.4 mm, for a total of 0.7.
    EXPECT_NEAR(grid.distance, 0.3f + 0.4f, 1e-5);
    EXPECT_EQ(grid.shape, nullptr);
    EXPECT_EQ(grid.index, -1);
    env.prefs.SetGridSnap(5.0f);
    EXPECT_EQ(Snap(Point2(2.4f, 2.4f)).type, SnapResult::None); // 3.4 mm > 12 pixels
    env.prefs.SetGridSnap(1.0f);

    // The corner at 10.9 is 0.6 mm away, twice as far as the grid point, yet it wins because 0.6
    // is less than the grid's 0.7.
    Shape *square = env.Add(CanvasEnvironment::Square(10.9f, 10.0f, 10), &env.cut);
    const SnapResult node = Snap(Point2(10.3f, 10.0f));
    EXPECT_EQ(node.type, SnapResult::Node);
    EXPECT_EQ(node.shape, square);
    EXPECT_EQ(node.target, square);
    EXPECT_EQ(node.index, 0);
    EXPECT_NEAR(node.distance, 0.6f, 1e-5);
    // Grid off by the option bit: the node again.
    EXPECT_EQ(Snap(Point2(10.3f, 10.0f), SnapOpt_NoGrid).type, SnapResult::Node);
}

TEST_F(Snapping, AltWidensTheObjectRadiusAndTheGridPenalty)
{
    env.Add(CanvasEnvironment::Square(11.8f, 9.0f, 10), &env.cut);
    const Point2 p(10.3f, 10.0f);
    // Its nearest node lies 1.8 mm away: beyond 10 pixels, within 30.
    EXPECT_EQ(Snap(p).type, SnapResult::Grid);
    SetToolModifiersOverride(true, Qt::AltModifier);
    const SnapResult wide = Snap(p);
    EXPECT_EQ(wide.type, SnapResult::OnSegment); // the left edge, 1.5 + 0.2 mm < 0.3 + 1.6 mm
    // With this option Alt leaves the radius at 10 pixels, 1 mm, so the edge 1.5 mm away is out of
    // reach again.
    EXPECT_EQ(Snap(p, SnapOpt_AltDoesNotWiden).type, SnapResult::Grid);
}

TEST_F(Snapping, CrossingsWinWithinEightPixelsButNotAmongThirtyCandidates)
{
    Line(Point2(9.5f, 9.5f), Point2(20, 20));
    Line(Point2(0, 20), Point2(20, 0));
    // The end at (9.5, 9.5) is nearer, about 0.32 mm against 0.39 mm for the crossing at (10, 10),
    // but a crossing within 8 pixels goes first.
    const SnapResult r = Snap(Point2(9.7f, 9.75f), SnapOpt_NoGrid);
    EXPECT_EQ(r.type, SnapResult::Crossing);
    EXPECT_NEAR(r.point.x, 10, 1e-4);
    EXPECT_NEAR(r.point.y, 10, 1e-4);
}

TEST_F(Snapping, ThirtyLineCandidatesGiveNoCrossing)
{
    for (int lines : {29, 30}) {
        // A new environment for each round, so the 29 lines of the first do not add to the 30 of
        // the second.
        CanvasEnvironment fresh;
        std::vector<PathShape *> made;
        for (int i = 0; i < lines; ++i) {
            // The angles spread over half a turn, so no two lines are parallel and all of them
            // cross at (10, 10) alone.
            const float a = float(M_PI) * i / lines + 0.01f;
            auto *p = new PathShape;
            // Through (10, 10), with its midpoint and ends far from there.
            p->AddLine(Point2(10 - 2 * std::cos(a), 10 - 2 * std::sin(a)),
                       Point2(10 + 18 * std::cos(a), 10 + 18 * std::sin(a)));
            fresh.Add(p, &fresh.cut);
        }
        Point2 at(10.05f, 10.02f);
        SnapResult r;
        UITool::SnapPoint(at, true, false, nullptr, -1, -1, &r, SnapOpt_NoCentres, false);
        EXPECT_EQ(r.type, lines < 30 ? SnapResult::Crossing : SnapResult::OnSegment) << lines;
    }
}

TEST_F(Snapping, TheExcludedShapeOffersItsOtherNodesOnly)
{
    PathShape *square = env.Add(CanvasEnvironment::Square(10, 10, 1.2f), &env.cut);
    const Point2 p(10.05f, 10.05f);
    EXPECT_EQ(Snap(p, SnapOpt_NoGrid).index, 0);
    // The neighbouring corners are 1.15 mm away, beyond the 1 mm radius. What remains is the end
    // of the closing line, a second vertex at (10, 10) with another index.
    const SnapResult other = Snap(p, SnapOpt_NoGrid | SnapOpt_NoOnSegment, square, 0, -1);
    EXPECT_EQ(other.type, SnapResult::Node);
    EXPECT_NE(other.index, 0);
    // With neither a node nor a segment named, the whole shape is left out.
    EXPECT_EQ(Snap(p, SnapOpt_NoGrid, square, -1, -1).type, SnapResult::None);
}

TEST_F(Snapping, HiddenSelectedAndLockedShapesAreSkipped)
{
    Shape *hidden = env.Add(CanvasEnvironment::Square(10.5f, 10, 5), &env.hidden);
    Shape *locked = env.Add(CanvasEnvironment::Square(10.5f, 10, 5), &env.cut);
    locked->SetLocked(true);
    EXPECT_EQ(Snap(Point2(10.4f, 10), SnapOpt_NoGrid).shape, locked);
    EXPECT_EQ(Snap(Point2(10.4f, 10), SnapOpt_NoGrid | SnapOpt_SkipLocked).type, SnapResult::None);
    Q_UNUSED(hidden);
    env.core.SetSelection({locked});
    Point2 p(10.4f, 10);
    SnapResult r;
    // Here the locked shape is skipped for being selected, as no option bit is set. The grid is
    // switched off by the second flag; otherwise (10, 10), 0.4 mm away, would catch the point.
    UITool::SnapPoint(p, true, false, nullptr, -1, -1, &r, 0, true);
    EXPECT_EQ(r.type, SnapResult::None);
}

TEST_F(Snapping, GuidesLineUpWithOtherShapesAndBeatTheGridButNotANode)
{
    env.Add(CanvasEnvironment::Square(50, 50, 20), &env.cut); // x 50..70, y 50..70
    SnapResult guide;
    UIToolWithGuides::FindGuides(false, Point2(60.4f, 100), guide); // centre x 60
    EXPECT_EQ(guide.type, SnapResult::GuideVertical);
    EXPECT_EQ(guide.subIndex, 2 + 0xA0);
    EXPECT_NEAR(guide.point.x, 60, 1e-5);
    // The same result object is used for the next search, so the first guide is cleared from it.
    guide.Reset();
    UIToolWithGuides::FindGuides(false, Point2(69.5f, 50.6f), guide); // right edge, bottom
    EXPECT_EQ(guide.type, SnapResult::GuideBoth);
    EXPECT_EQ(guide.subIndex, 3 + 4 + 0xA0);
    EXPECT_EQ(guide.point, Point2(70, 50));

    ProbeGuides tool;
    Point2 p(60.4f, 100.2f);
    SnapResult s;
    UITool::SnapPoint(p, true, true, nullptr, -1, -1, &s, 0, false);
    ASSERT_EQ(s.type, SnapResult::Grid);
    // The guide replaces the grid snap only in x, where it holds 60; the y of 100 is still the
    // grid's.
    tool.SnapToGuides(true, false, s, p);
    EXPECT_TRUE(tool.guideActive && tool.guideVertical && !tool.guideHorizontal);
    EXPECT_EQ(p, Point2(60, 100));
    EXPECT_TRUE(tool.changed);

    // On a corner (an object snap at distance 0) the guide stays off.
    Point2 onNode(70, 70);
    SnapResult n;
    UITool::SnapPoint(onNode, true, true, nullptr, -1, -1, &n, 0, false);
    ASSERT_NE(n.type, SnapResult::Grid);
    ASSERT_EQ(n.point, onNode);
    tool.SnapToGuides(true, false, n, onNode);
    EXPECT_FALSE(tool.guideActive);
    // The call before turned an active guide off, which counts as a change. Cleared here, the flag
    // shows that switching off a guide that is already off changes nothing.
    tool.changed = false;
    tool.SnapToGuides(false, false, n, onNode);
    EXPECT_FALSE(tool.changed);
}

// Node and segment hit tests over the selection.
class HitTests : public Snapping
{
protected:
    // A path whose vertex 1 and the outgoing handle of vertex 0 lie 2 mm from (5, 2).
    PathShape *Curve()
    {
        auto *p = new PathShape;
        QVector<Vert> v(2);
        v[0].pos = Point2(0, 0);
        v[0].out = Point2(5, 4);
        v[0].in = Point2(1, 0);
        v[1].pos = Point2(5, 0);
        v[1].in = Point2(4, -3);
        v[1].out = Point2(1, 0);
        p->verts = v;
        p->prims = QVector<Prim>{Prim{PRIM_CUBIC, 0, 1}};
        p->InvalidateAll();
        return env.Add(p, &env.cut);
    }
};

TEST_F(HitTests, ANodeBeatsAHandleAtTheSameDistance)
{
    PathShape *c = Curve();
    env.core.SetSelection({c});
    SelectedNode n;
    // The radius of 30 pixels is 3 mm, so both candidates at 2 mm are within reach and only their
    // kind decides.
    const float d = FindNearestNode(Point2(5, 2), n, 30, false);
    EXPECT_NEAR(d, 2.0f, 1e-5);
    EXPECT_EQ(n.shape, c);
    EXPECT_EQ(n.vertex, 1);
    EXPECT_EQ(n.parts, SelectedNode::WholeNode);
    SelectedNode h;
    FindNearestNode(Point2(5, 4.2f), h, 30, false);
    EXPECT_EQ(h.parts, SelectedNode::OutHandle);
    EXPECT_EQ(h.vertex, 0);
    EXPECT_EQ(h.savedOut, Point2(5, 4));
}

TEST_F(HitTests, SegmentsAreHitOnlyBetweenTheirEnds)
{
    PathShape *line = Line(Point2(0, 0), Point2(10, 0));
    env.core.SetSelection({line});
    SegmentHit hit;
    EXPECT_NEAR(FindNearestSegment(Point2(4, 0.3f), hit, 6, false, false), 0.3f, 1e-5);
    EXPECT_EQ(hit.shape, line);
    // t runs from 0 to 1 along the segment: 4 mm of 10 gives 0.4.
    EXPECT_NEAR(hit.t, 0.4f, 1e-5);
    SegmentHit beyond;
    // The point is 0.3 mm past the end, within the 0.6 mm radius, but its foot on the line lies
    // outside the segment. A search that finds nothing returns 1e26f and leaves the shape null.
    EXPECT_EQ(FindNearestSegment(Point2(10.3f, 0), beyond, 6, false, false), 1e26f);
    EXPECT_EQ(beyond.shape, nullptr);
}

TEST_F(HitTests, RadiusZeroMeansSixPixels)
{
    PathShape *line = Line(Point2(0, 0), Point2(10, 0));
    env.core.SetSelection({line});
    SegmentHit hit;
    // Six pixels are 0.6 mm here, so 0.55 is found and 0.65 is not. The negative radius in the
    // next call is treated like zero.
    EXPECT_LT(FindNearestSegment(Point2(5, 0.55f), hit, 0, false, false), 1.0f);
    EXPECT_EQ(FindNearestSegment(Point2(5, 0.65f), hit, -1, false, false), 1e26f);
    SelectedNode n;
    EXPECT_LT(FindNearestNode(Point2(0.55f, 0), n, 0, false), 1.0f);
    EXPECT_EQ(FindNearestNode(Point2(0.65f, 0), n, 0, false), 1e26f);
}

TEST_F(HitTests, LockedHiddenAndBitmapShapesAreNeverFound)
{
    PathShape *locked = env.Add(CanvasEnvironment::Square(0, 0, 5), &env.cut);
    locked->SetLocked(true);
    PathShape *hidden = env.Add(CanvasEnvironment::Square(0, 0, 5), &env.hidden);
    auto *bitmap = new BitmapShape;
    QImage img(10, 10, QImage::Format_Grayscale8);
    img.fill(0);
    bitmap->SetImage(img, false, false, false);
    // Half sizes of 2.5 around a centre at (2.5, 2.5) put the picture on the same 5 mm square as
    // the two paths, so each of the three would be hit if it were not passed over.
    bitmap->halfWidth = bitmap->halfHeight = 2.5f;
    bitmap->SetXForm(XForm::FromTranslation(Point2(2.5f, 2.5f)));
    env.Add(bitmap, &env.image);
    env.core.SetSelection({locked, hidden, bitmap});
    SelectedNode n;
    SegmentHit s;
    EXPECT_EQ(FindNearestNode(Point2(0, 0), n, 30, true), 1e26f);
    EXPECT_EQ(FindNearestSegment(Point2(2, 0), s, 30, false, true), 1e26f);
    QVector<SelectedNode> nodes;
    CollectNodesInRect(Rect2(-1, -1, 10, 10), nodes);
    EXPECT_TRUE(nodes.isEmpty());
    // The selection stays as it is; unlocking alone makes the square's nodes available, which
    // shows that the lock had kept them out.
    locked->SetLocked(false);
    CollectNodesInRect(Rect2(-1, -1, 3, 10), nodes);
    EXPECT_EQ(nodes.size(), 3); // (0, 0), (0, 5) and the closing line's end at (0, 0)
}

TEST_F(HitTests, GroupMembersAreSearchedOnlyWithTheOption)
{
    auto *group = new GroupShape;
    PathShape *member = CanvasEnvironment::Square(0, 0, 5);
    member->cutSetting = &env.cut;
    group->AddChild(member, true);
    env.Add(group, &env.cut);
    env.core.SetSelection({group});
    SegmentHit hit;
    EXPECT_EQ(FindNearestSegment(Point2(2, 0.1f), hit, 6, false, false), 1e26f);
    // The last flag opens groups to the search. The hit then names the member whose edge lies 0.1
    // mm away, not the selected group.
    EXPECT_NEAR(FindNearestSegment(Point2(2, 0.1f), hit, 6, false, true), 0.1f, 1e-5);
    EXPECT_EQ(hit.shape, member);
}
