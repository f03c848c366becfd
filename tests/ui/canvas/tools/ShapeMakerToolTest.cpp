/*
 * Drives the region-joining canvas tool through real mouse moves and compares its two search
 * shortcuts with their plain counterparts. A test selects shapes, saves the document's bytes and
 * only then calls Start(), because starting takes the selected shapes out of the project and cuts
 * them into regions. Dragging across regions joins them, and switching to another tool writes the
 * result back as one undo step. The last kind of test needs no drag: it runs the fast and the
 * literal search on the same random input and demands identical output.
 */
#include "ToolTestFixture.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "ui/canvas/tools/ShapeMakerTool.h"

#include <QRandomGenerator>

#include <cmath>

class ShapeMakerToolTest : public ToolTest
{
protected:
    // The selection has to be set before this call, since the regions are expected to be there as
    // soon as the tool is active. A failed cast is reported with EXPECT because ASSERT cannot be
    // used in a function that returns a value, so callers must check the pointer themselves.
    ShapeMakerTool *Start()
    {
        canvas->SetTool(17);
        auto *tool = dynamic_cast<ShapeMakerTool *>(canvas->Tool());
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    // The sign of the area depends on the direction of the outline, so only its size is compared.
    // The cast is unchecked: pass nothing but a PathShape.
    static float Area(Shape *s) { return std::fabs(static_cast<PathShape *>(s)->SignedArea()); }
};

TEST_F(ShapeMakerToolTest, OverlappingSquaresGiveThreeRegionsAndADragJoinsTwo)
{
    // Two 40 by 40 squares share the 20 by 20 corner from (20, 20) to (40, 40). That gives an
    // overlap of 400 and two L-shaped pieces of 1600 - 400 = 1200 each.
    PathShape *a = Line({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, true);
    PathShape *b = Line({{20, 20}, {60, 20}, {60, 60}, {20, 60}}, true);
    window.SetSelection({a, b});
    const QByteArray before = SavedBytes();

    ShapeMakerTool *tool = Start();
    ASSERT_TRUE(tool);
    ASSERT_EQ(tool->Regions().size(), 3u);
    // While the tool is active its regions stand in for the source shapes, which are out of the
    // project.
    EXPECT_FALSE(project->ContainsShape(a));
    EXPECT_FALSE(project->ContainsShape(b));
    std::vector<float> areas;
    for (const auto &r : tool->Regions())
        areas.push_back(std::fabs(r.shape->SignedArea()));
    // Sorting frees the checks from the order in which regions are traced.
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 400, 0.01);
    EXPECT_NEAR(areas[1], 1200, 0.01);
    EXPECT_NEAR(areas[2], 1200, 0.01);

    // Hover alone picks nothing permanent; a drag over the lower piece and the overlap joins.
    Move({50, 50}, false);
    Move({10, 10}, false);
    canvas->repaint(); // the hovered region filled
    // The press lies in the piece belonging to the first square alone and the move ends in the
    // overlap, so 1200 + 400 = 1600 rebuilds the first square.
    Press({10, 10});
    Move({30, 30});
    Move({30, 30}); // the same region twice in one drag
    Release({30, 30});
    ASSERT_EQ(tool->Regions().size(), 2u);
    Shape *joined = nullptr;
    // The result flag tells a joined region from the piece that was left alone.
    for (const auto &r : tool->Regions())
        if (r.result)
            joined = r.shape;
    ASSERT_TRUE(joined);
    EXPECT_NEAR(Area(joined), 1600, 0.01);
    // The crossings at (40, 20) and (20, 40) had cut two sides of the first square. Without
    // merging the halves again the outline would have six primitives instead of four.
    EXPECT_EQ(static_cast<PathShape *>(joined)->prims.size(), 4);

    // Releasing over empty canvas with nothing picked changes nothing.
    Move({150, 150}, false);
    Press({150, 150});
    Release({150, 150});
    EXPECT_EQ(tool->Regions().size(), 2u);

    // Leaving the tool commits. Just the joined square reaches the project; the remaining 1200
    // piece was never picked and is dropped.
    canvas->SetTool(7);
    const auto shapes = TopShapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(Area(shapes[0]), 1600, 0.01);
    EXPECT_TRUE(window.Selection().Contains(shapes[0]));
    ExpectUndoRedo(before, QStringLiteral("Shape Maker"));
}

TEST_F(ShapeMakerToolTest, NoCrossingsNoRegionsAndTheShapesComeBackUntouched)
{
    // The squares lie 40 apart, so there is nothing to cut and no region to pick.
    PathShape *a = Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    PathShape *b = Line({{50, 0}, {60, 0}, {60, 10}, {50, 10}}, true);
    Line({{100, 0}, {110, 0}}); // not selected
    window.SetSelection({a, b});
    const QByteArray before = SavedBytes();
    ShapeMakerTool *tool = Start();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(tool->Regions().empty());
    // Even without regions the two selected squares are out of the project for now; the one shape
    // left is the unselected line.
    EXPECT_EQ(TopShapes().size(), 1u);
    // This point is inside the first square, yet with no region there the click must have no
    // effect.
    Click({5, 5});
    canvas->SetTool(7);
    // Leaving the tool has to restore the document byte for byte, and without an undo step, as
    // nothing was made.
    EXPECT_EQ(SavedBytes(), before) << FirstDifference(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 0);
}

TEST_F(ShapeMakerToolTest, CrossingSearchByBoxesMatchesTheLiteralPairWalk)
{
    // A fixed seed repeats the same sequence in each run, so a mismatch can be reproduced.
    QRandomGenerator rng(17);
    auto rnd = [&](float span) { return float(rng.bounded(span)); };
    // These paths never enter the project, so this vector owns them. The raw pointers handed to
    // the search stay valid when it grows, because just the unique_ptrs move.
    std::vector<std::unique_ptr<PathShape>> owned;
    std::vector<PathShape *> paths;
    for (int k = 0; k < 24; ++k) {
        // Spread out, so that some pairs of paths lie apart.
        const Point2 offset(rnd(200), rnd(200));
        auto p = std::make_unique<PathShape>();
        Point2 at = offset + Point2(rnd(100), rnd(100));
        p->verts.append(pathtest::V(at.x, at.y));
        // Each path gets 26 vertices and 25 primitives, a random mix of lines and Bezier curves.
        for (int i = 0; i < 25; ++i) {
            const Point2 next = offset + Point2(rnd(100), rnd(100));
            Vert v = pathtest::V(next.x, next.y);
            if (rng.bounded(2)) {
                // The new vertex is not appended yet, so the last one in the list is still the
                // start of this curve. Handles are stored as absolute positions, hence the added
                // vertex position.
                p->verts.At(p->verts.size() - 1).out = at + Point2(rnd(20) - 10, rnd(20) - 10);
                v.in = next + Point2(rnd(20) - 10, rnd(20) - 10);
                p->prims.append(pathtest::B(i, i + 1));
            } else {
                p->prims.append(pathtest::L(i, i + 1));
            }
            p->verts.append(v);
            at = next;
        }
        paths.push_back(p.get());
        owned.push_back(std::move(p));
    }
    const auto fast = ShapeMakerTool::FindCrossings(paths);
    // The second argument selects the plain walk over the pairs, which serves as the reference.
    const auto literal = ShapeMakerTool::FindCrossings(paths, true);
    ASSERT_EQ(fast.size(), literal.size());
    // Two empty lists would also be equal; this makes sure that there was something to compare.
    EXPECT_GT(fast.size(), 20u);
    // Parameters and points are compared exactly and index by index: the box search may skip work,
    // but must neither reorder crossings nor compute them differently.
    for (size_t k = 0; k < fast.size(); ++k) {
        EXPECT_EQ(fast[k].a, literal[k].a);
        EXPECT_EQ(fast[k].b, literal[k].b);
        EXPECT_EQ(fast[k].primA, literal[k].primA);
        EXPECT_EQ(fast[k].primB, literal[k].primB);
        EXPECT_EQ(fast[k].tA, literal[k].tA);
        EXPECT_EQ(fast[k].point, literal[k].point);
    }
}

TEST_F(ShapeMakerToolTest, TwoCirclesGiveCrescentsAndALensAndBitmapsStayOut)
{
    auto circle = [&](float x) {
        auto *e = new EllipseShape;
        e->radiusX = e->radiusY = 20;
        e->xform = XForm::FromTranslation(Point2(x, 50));
        e->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(e, true);
        return e;
    };
    // With radius 20 and centres at x = 40 and 60, the circles cross at x = 50, about 17.3 above
    // and below y = 50.
    Shape *a = circle(40), *b = circle(60);
    auto *bitmap = new BitmapShape;
    bitmap->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(bitmap, true);
    window.SetSelection({a, b, bitmap});
    const QByteArray before = SavedBytes();
    ShapeMakerTool *tool = Start();
    ASSERT_TRUE(tool);
    EXPECT_EQ(tool->Crossings().size(), 2u);
    ASSERT_EQ(tool->Regions().size(), 3u);
    // The bitmap is selected too, but it is not taken out of the project and adds neither
    // crossings nor regions.
    EXPECT_TRUE(project->ContainsShape(bitmap));
    // The lens: two circular segments of a 20 mm circle whose centres lie 20 mm apart.
    const double lens = 2 * (20.0 * 20.0 * std::acos(0.5) - 10.0 * std::sqrt(300.0));
    // The lens measures about 491 and each crescent about 765, so a tolerance of 0.5 cannot
    // confuse them.
    bool foundLens = false;
    for (const auto &r : tool->Regions())
        foundLens |= std::fabs(std::fabs(r.shape->SignedArea()) - lens) < 0.5;
    EXPECT_TRUE(foundLens);
    Move({50, 50}, false);
    // (50, 50) is 10 from both centres and so in the lens; (75, 50) is 15 from the right centre
    // but 35 from the left one, so in the right crescent.
    Press({50, 50});
    Move({75, 50});
    Release({75, 50});
    canvas->SetTool(7);
    // The lens and the right crescent make the right circle again.
    Shape *made = nullptr;
    // The bitmap is still a top-level shape and has to be passed over to find the joined one.
    for (Shape *s : TopShapes())
        if (s != bitmap)
            made = s;
    ASSERT_TRUE(made);
    EXPECT_NEAR(std::fabs(static_cast<PathShape *>(made)->SignedArea()), M_PI * 400, 2.0);
    ExpectUndoRedo(before, QStringLiteral("Shape Maker"));
}

TEST_F(ShapeMakerToolTest, SortedCrossingSearchTracesWhatTheScanTraces)
{
    // Overlapping rings and open zigzags, so that walks wrap, turn and end at open ends.
    QRandomGenerator rng(5);
    auto rnd = [&](float span) { return float(rng.bounded(span)); };
    QVector<Shape *> shapes;
    for (int k = 0; k < 8; ++k) {
        const Point2 c(40 + rnd(60), 40 + rnd(60));
        const float r = 10 + rnd(20);
        std::vector<Point2> ring;
        // Nine steps of 0.698 rad, about 40 degrees, go once round the centre; the factor from 0.8
        // to 1.2 makes the ring uneven.
        for (int i = 0; i < 9; ++i) {
            const float a = float(i) * 0.698f;
            ring.push_back(c + Point2(std::cos(a), std::sin(a)) * (r * (0.8f + rnd(0.4f))));
        }
        auto *p = new PathShape;
        for (size_t i = 0; i < ring.size(); ++i)
            p->AddLine(ring[i], ring[(i + 1) % ring.size()]);
        // Ends the last line on the first line's own start vertex, so that the ring is closed by
        // index and not merely by equal coordinates.
        p->prims.At(p->prims.size() - 1).end = p->prims[0].start;
        p->Rebuild();
        p->cutSetting = CutSettingForLayer(0, false);
        project->AddShape(p, true);
        shapes.append(p);
    }
    shapes.append(Line({{20, 30}, {120, 60}, {30, 90}, {110, 120}}));
    auto regionsOf = [&](bool literal) {
        // The flag is static and must be set before the tool starts, because starting does the
        // tracing. It is cleared again below so that it does not leak into other tests.
        ShapeMakerTool::literalTrace = literal;
        window.SetSelection(shapes);
        canvas->SetTool(17);
        auto *tool = dynamic_cast<ShapeMakerTool *>(canvas->Tool());
        std::vector<std::vector<int>> out;
        for (const auto &r : tool->Regions()) {
            // Each step becomes four integers: path 2 from crossing 5 to crossing 7, walked
            // forward, gives 2, 5, 7, 1. Comparing the flat lists also compares the order of steps
            // and regions.
            std::vector<int> steps;
            for (const auto &s : r.steps)
                steps.insert(steps.end(), {s.path, s.startCrossing, s.endCrossing, int(s.forward)});
            out.push_back(steps);
        }
        // Nothing was picked, and the second run relies on getting the same shapes back here.
        canvas->SetTool(7);
        ShapeMakerTool::literalTrace = false;
        return out;
    };
    const auto fast = regionsOf(false);
    const auto literal = regionsOf(true);
    EXPECT_GT(fast.size(), 10u);
    EXPECT_EQ(fast, literal);
}
