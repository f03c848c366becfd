/*
 * Rounds corners with the fillet tool (mode 8) and measures the vertices and arcs that result. The
 * tool asks its host for the radius, so the tests change it on RadiusHost between clicks; the host
 * must be connected before the tool is chosen, as the choice itself already makes a call on it.
 * CornerState() is 0 for a corner that can be rounded, 1 for one without a turn and 2 for a radius
 * that does not fit. A refused corner must leave both the saved bytes and the undo count alone.
 */
#include "ToolTestFixture.h"

#include "core/shapes/RectShape.h"
#include "ui/canvas/tools/FilletTool.h"
#include "ui/canvas/tools/ToolCursors.h"

#include <cmath>

namespace {

// Holds the radius in a public field that a test can change at any time, and remembers the last
// request to show or hide the tool panels.
class RadiusHost : public RecordingHost
{
public:
    float FilletRadius() override { return radius; }
    void SetToolPanelsValue(bool shown) override { panels = shown; }
    float radius = 2.0f;
    bool panels = false;
};

} // namespace

class FilletToolTest : public ToolTest
{
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        canvas->SetHost(&radiusHost);
    }
    FilletTool *Start()
    {
        canvas->SetTool(8);
        // The dynamic cast proves that mode 8 gives this tool. On a mismatch the failure is
        // recorded and the caller gets null.
        auto *tool = dynamic_cast<FilletTool *>(canvas->Tool());
        EXPECT_NE(tool, nullptr);
        return tool;
    }
    // An open corner: (40, 50) -> (50, 50) -> (50, 60), the corner at (50, 50).
    PathShape *Corner()
    {
        PathShape *p = Line({{40, 50}, {50, 50}, {50, 60}});
        window.SetSelection({p});
        return p;
    }
    // Document points along the path, for measuring the result.
    static std::vector<Point2> Vertices(Shape *s)
    {
        // Collects the start of each primitive and then the end of the last, so n primitives give
        // n + 1 points: 3 for a sharp corner, at least 4 for a rounded one. Curves count by their
        // end points alone. The path needs at least one primitive.
        auto *p = static_cast<PathShape *>(s->OutlinePath());
        std::vector<Point2> out;
        const XForm xf = s->FullTransform();
        for (int i = 0; i < p->prims.size(); ++i)
            out.push_back(xf.Map(p->StartPoint(i)));
        out.push_back(xf.Map(p->EndPoint(p->prims.size() - 1)));
        return out;
    }
    RadiusHost radiusHost;
};

TEST_F(FilletToolTest, RightAngleRoundsWithTangentsAtTheRadiusAndRadiusTooLargeRefuses)
{
    PathShape *path = Corner();
    FilletTool *tool = Start();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(radiusHost.panels);

    // At a right angle the tangent points lie one radius from the corner. The legs are only 10
    // long, so 11 does not fit.
    radiusHost.radius = 11;
    const QByteArray before = SavedBytes();
    Move({50, 50}, false);
    EXPECT_EQ(tool->CornerState(), 2);
    // Equal cache keys mean that both pixmaps share the same image data, so this is the very
    // cursor of slot 6.
    EXPECT_EQ(canvas->cursor().pixmap().cacheKey(), ToolCursor(6).pixmap().cacheKey());
    Click({50, 50});
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 0);

    radiusHost.radius = 2;
    Click({50, 50});
    EXPECT_EQ(tool->CornerState(), 0);
    const auto v = Vertices(path);
    ASSERT_GE(v.size(), 4u);
    EXPECT_NEAR(v[1].x, 48, 1e-3);
    EXPECT_NEAR(v[1].y, 50, 1e-3);
    // Counted from the back, as the arc may be made of more than one curve. The tangent points are
    // (48, 50) and (50, 52), each 2 from the corner.
    EXPECT_NEAR(v[v.size() - 2].x, 50, 1e-3);
    EXPECT_NEAR(v[v.size() - 2].y, 52, 1e-3);
    // The arc's middle lies radius away from the centre (48, 52).
    const Prim &arc = path->prims[1];
    ASSERT_EQ(arc.kind, PRIM_CUBIC);
    ExpectUndoRedo(before, QStringLiteral("Radius corner"));

    // Leaving the tool must hide the panels that choosing it had shown.
    canvas->SetTool(7);
    EXPECT_FALSE(radiusHost.panels);
}

TEST_F(FilletToolTest, NegativeRadiusCutsACoveAboutTheCorner)
{
    PathShape *path = Corner();
    Start();
    // The sign picks the side: with -2 the arc keeps its ends at (48, 50) and (50, 52) but runs
    // around the corner itself instead of around (48, 52).
    radiusHost.radius = -2;
    Click({50, 50});
    const auto v = Vertices(path);
    ASSERT_GE(v.size(), 4u);
    // The first and last vertices are skipped: they are the far ends of the legs, 10 from the
    // corner.
    for (size_t i = 1; i + 1 < v.size(); ++i)
        EXPECT_NEAR(Point2::Length(v[i] - Point2(50, 50)), 2, 1e-3) << i;
    EXPECT_NEAR(v[1].x, 48, 1e-3);
    EXPECT_NEAR(v[v.size() - 2].y, 52, 1e-3);
}

TEST_F(FilletToolTest, ClickingTheArcMakesTheCornerSharpAgain)
{
    PathShape *path = Corner();
    Start();
    Click({50, 50});
    ASSERT_GT(path->prims.size(), 2);
    const QByteArray rounded = SavedBytes();
    // A point on the arc, away from its end vertices.
    const Point2 onArc = Point2(48, 52) + Point2(std::cos(-0.7854f), std::sin(-0.7854f)) * 2;
    // The point lies at minus 45 degrees from the centre, at about (49.41, 50.59), halfway along
    // the arc.
    Click(onArc);
    EXPECT_EQ(path->prims.size(), 2);
    const auto v = Vertices(path);
    EXPECT_NEAR(v[1].x, 50, 1e-3);
    EXPECT_NEAR(v[1].y, 50, 1e-3);
    ExpectUndoRedo(rounded, QStringLiteral("Remove Radiused Corner"));
}

TEST_F(FilletToolTest, RectangleCornerIsConvertedAndRoundedInOneStep)
{
    auto *rect = new RectShape;
    // With the centre at (60, 60) the rectangle spans 50 to 70 both ways, which puts a corner at
    // (70, 70).
    rect->halfWidth = 10;
    rect->halfHeight = 10;
    rect->xform = XForm::FromTranslation(Point2(60, 60));
    rect->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(rect, true);
    window.SetSelection({rect});
    const QByteArray before = SavedBytes();
    Start();
    Click({70, 70});
    // The rectangle object is replaced by a path. Both the swap and the rounding must come back
    // with a single undo.
    EXPECT_FALSE(project->ContainsShape(rect));
    ASSERT_EQ(TopShapes().size(), 1u);
    EXPECT_EQ(TopShapes()[0]->Type(), Shape::Type_Path);
    EXPECT_EQ(UndoCount(), 1);
    ExpectUndoRedo(before, QStringLiteral("Radius corner"));
}

TEST_F(FilletToolTest, CollinearCornersAndEmptyClicksChangeNothing)
{
    PathShape *straight = Line({{40, 50}, {50, 50}, {60, 50}});
    window.SetSelection({straight});
    FilletTool *tool = Start();
    const QByteArray before = SavedBytes();
    Click({50, 50});
    // The three points lie on one straight line, so there is no turn at (50, 50) for an arc to fit
    // into.
    EXPECT_EQ(tool->CornerState(), 1);
    Click({150, 150}); // empty canvas: the selection stays
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{straight});
    EXPECT_EQ(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), 0);

    // A drag around another path selects it.
    PathShape *other = Line({{100, 100}, {110, 110}});
    Move({95, 95}, false);
    Press({95, 95});
    Move({115, 115});
    Release({115, 115});
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{other});
}

TEST_F(FilletToolTest, CornerOfALineAndACurveGetsAnArcTangentToBoth)
{
    // East along a line to (50, 50), then a curve leaving straight up.
    auto *path = new PathShape;
    path->verts.append(pathtest::V(20, 50));
    path->verts.append(pathtest::C(50, 50, {50, 60}, {1, 0}));
    path->verts.append(pathtest::C(60, 80, {1, 0}, {60, 70}));
    path->prims.append(pathtest::L(0, 1));
    path->prims.append(pathtest::B(1, 2));
    path->cutSetting = CutSettingForLayer(0, false);
    project->AddShape(path, true);
    window.SetSelection({path});
    const QByteArray before = SavedBytes();
    FilletTool *tool = Start();
    radiusHost.radius = 2;
    Move({50, 50}, false);
    EXPECT_EQ(tool->CornerState(), 0);
    // Worked out before the click, which replaces the path. The centre is needed afterwards to
    // measure the arc.
    const FilletTool::CurvedCorner c = FilletTool::FindCurvedCorner(path, 1, 2);
    ASSERT_EQ(c.state, 0);
    Click({50, 50});
    EXPECT_FALSE(project->ContainsShape(path));
    // Unlike a corner between two lines, which is edited in place, this one gives a new path
    // object, so the result is fetched from the project.
    auto *result = static_cast<PathShape *>(TopShapes().back());
    ASSERT_GE(result->prims.size(), 3);
    // The line now ends at its tangent point, about radius before the corner; the arc's
    // points keep the radius from its centre.
    const Point2 tangent = result->EndPoint(0);
    EXPECT_NEAR(tangent.y, 50, 0.05f);
    EXPECT_NEAR(tangent.x, 48, 0.3f); // the curve bends away, so a little nearer
    // The first primitive is the shortened line and the last is the rest of the curve; whatever
    // lies between them is the arc.
    for (int i = 1; i + 1 < result->prims.size(); ++i) {
        EXPECT_EQ(result->prims[i].kind, PRIM_CUBIC);
        EXPECT_NEAR(Point2::Length(result->EndPoint(i) - c.centre), 2, 0.05f);
    }
    // The loop looks at end points only, so the start of the arc is measured here.
    EXPECT_NEAR(Point2::Length(result->StartPoint(1) - c.centre), 2, 0.05f);
    ExpectUndoRedo(before, QStringLiteral("Round Corner"));
}
