/*
 * Checks that lookups through the shape index give the same answers as a plain walk over the
 * shapes. The fixture fills a project with a seeded random design and a list of probe points; most
 * tests then run one operation twice, with LiteralShapeWalk off and on, and demand equal results.
 * Others build the expected list themselves from the bounds or the project's linked list, and
 * watch the builds and moves counters to see when the index is made anew. LiteralShapeWalk is
 * global state, so each use must switch it off again before the next indexed call.
 */
#include "CanvasFixture.h"

#include "core/shapes/GroupShape.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/ShapeIndex.h"
#include "ui/canvas/tools/NodeHitTests.h"
#include "ui/canvas/tools/PathTrim.h"
#include "ui/canvas/tools/UIToolWithGuides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace {

// A random design: squares, lines and curves of all sizes, clusters, groups, a few shapes
// spanning everything, some locked, some on a hidden layer.
void Generate(CanvasEnvironment &env, int count, unsigned seed)
{
    // The fixed seed makes a failure repeatable. Adding, removing or reordering a draw from rng
    // changes every shape after it, and with them the counts the tests expect as a minimum.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> x(0, 300), y(0, 200), size(0.2f, 8), unit(0, 1);
    auto pick = [&]() -> CutSetting * { return unit(rng) < 0.05f ? &env.hidden : &env.cut; };
    auto curve = [&](float cx, float cy, float s) {
        auto *p = new PathShape;
        QVector<Vert> v(2);
        v[0].pos = Point2(cx, cy);
        // The handles lie s above and s below the start, farther out than the curve itself ever
        // goes. Its control points therefore need more room than its outline, which is why the
        // tests unite Bounds with ControlBounds.
        v[0].out = Point2(cx + s * unit(rng), cy + s);
        v[1].pos = Point2(cx + s, cy + s * (unit(rng) - 0.5f));
        v[1].in = Point2(cx + s * unit(rng), cy - s);
        v[0].in = v[1].out = Point2(1, 0);
        p->verts = v;
        p->prims = QVector<Prim>{Prim{PRIM_CUBIC, 0, 1}};
        // The vertices and primitives were assigned directly rather than through AddLine, so the
        // shape has to be told that whatever it derived from them is stale.
        p->InvalidateAll();
        return p;
    };
    for (int i = 0; i < count; ++i) {
        float cx = x(rng), cy = y(rng);
        if (i % 3 == 0) { // clusters around a few centres
            cx = 100 + 5 * unit(rng);
            cy = 80 + 5 * unit(rng);
        }
        // With 3000 shapes this gives six of size 400, at i = 7, 507, 1007 and so on to 2507. All
        // of these have i % 4 == 3, so the shapes that span everything are groups.
        const float s = i % 500 == 7 ? 400.0f : size(rng);
        Shape *shape;
        switch (i % 4) {
        case 0: shape = CanvasEnvironment::Square(cx, cy, s); break;
        case 1: {
            auto *p = new PathShape;
            p->AddLine(Point2(cx, cy), Point2(cx + s, cy + s * (unit(rng) - 0.5f)));
            shape = p;
            break;
        }
        case 2: shape = curve(cx, cy, s); break;
        default: {
            auto *g = new GroupShape;
            for (int k = 0; k < 2; ++k) {
                Shape *member = k ? static_cast<Shape *>(curve(cx + 2, cy, s))
                                  : CanvasEnvironment::Square(cx, cy, s);
                // Each member draws its own setting, and the group gets another one below, so a
                // visible group can hold a hidden member and the other way round.
                member->cutSetting = pick();
                g->AddChild(member, false);
            }
            g->InvalidateAll();
            shape = g;
            break;
        }
        }
        if (unit(rng) < 0.05f)
            shape->SetLocked(true);
        env.Add(shape, pick());
    }
}

struct Snapped
{
    Point2 p;
    SnapResult r;
};

// Snaps one point with or without the index. The point is taken by value because SnapPoint moves
// it; the moved copy is returned with the result so that both can be compared. The flag goes back
// to false before returning, or later calls would no longer test the index.
Snapped SnapWalk(bool literal, Point2 p, int options, bool skipSelected)
{
    LiteralShapeWalk = literal;
    SnapResult r;
    UITool::SnapPoint(p, true, true, nullptr, -1, -1, &r, options, skipSelected);
    LiteralShapeWalk = false;
    return {p, r};
}

// Compares what was hit and where, but not the distance; the guide comparison checks that on its
// own.
void ExpectSame(const SnapResult &a, const SnapResult &b)
{
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.shape, b.shape);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.target, b.target);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.subIndex, b.subIndex);
}

class IndexAgainstWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two scales are reciprocals (0.05 * 20 = 1) and have to be changed together.
        MmPerPixel = 0.05f;
        PixelsPerMm = 20.0f;
        Generate(env, 3000, 29);
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> x(-5, 305), y(-5, 205);
        for (int i = 0; i < 400; ++i)
            probes.push_back(Point2(x(rng), y(rng)));
        // And probes next to vertices of the cluster, where candidates crowd.
        int k = 0;
        // These up to 200 probes follow the 400 random ones, and the trim test counts on that when
        // it starts at probes[400]. The offsets repeat every 35 shapes, and at k = 0, 35, 70 they
        // are zero, which puts the probe exactly on a corner of the bounds.
        for (MinNode *n = env.project->shapes.head; n && k < 200; n = n->next, ++k) {
            const Rect2 &b = static_cast<Shape *>(n)->Bounds();
            probes.push_back(Point2(b.x + 0.02f * (k % 5), b.y - 0.01f * (k % 7)));
        }
    }
    void TearDown() override { SetToolModifiersOverride(false); }

    CanvasEnvironment env;
    std::vector<Point2> probes;
};

} // namespace

TEST_F(IndexAgainstWalk, QueriesFindEveryRectangleThatMeetsTheBox)
{
    // The size check comes first because the expected lists below are made from the index's own
    // entries: a shape missing from the index would be missing from both sides and go unnoticed.
    const ShapeIndex &index = DocumentShapeIndex();
    ASSERT_EQ(index.Size(), 3000);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> x(-20, 320), y(-20, 220), w(0, 60);
    std::vector<int> got;
    for (int i = 0; i < 300; ++i) {
        // Every tenth box has no height, so a box that is only a line must still meet the
        // rectangles it touches.
        const Rect2 r(x(rng), y(rng), w(rng), w(rng) * (i % 10 == 0 ? 0 : 1));
        index.Query(r, got);
        std::vector<int> expected;
        for (int k = 0; k < index.Size(); ++k) {
            Rect2 b = index.At(k)->Bounds();
            Rect2::Unite(b, index.At(k)->ControlBounds());
            if (Rect2::Intersects(b, r))
                expected.push_back(k);
        }
        // The vectors are compared whole, so Query must give positions in ascending order, without
        // duplicates, and must drop what the last query left in got.
        ASSERT_EQ(got, expected) << i;
    }
}

// The trim tool's cutting shapes, found through the index, are those of the walk over the
// whole document, in the same order: boxes of every size, thin ones and ones on the
// vertices of the cluster included.
TEST_F(IndexAgainstWalk, TrimCuttersAreThoseOfTheWholeWalk)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-20, 320), y(-20, 220), w(0, 40);
    std::vector<Rect2> areas;
    for (int i = 0; i < 200; ++i)
        areas.push_back(Rect2(x(rng), y(rng), w(rng), w(rng) * (i % 10 == 0 ? 0 : 1)));
    // Small boxes of 0.4 mm centred on the first hundred corner probes, where many shapes of the
    // cluster lie close together.
    for (size_t i = 0; i < 100; ++i)
        areas.push_back(Rect2(probes[400 + i].x - 0.2f, probes[400 + i].y - 0.2f, 0.4f, 0.4f));
    int found = 0;
    for (size_t i = 0; i < areas.size(); ++i) {
        std::vector<Shape *> expected, got;
        env.project->CollectShapesInOrCrossingRect(areas[i], expected, false);
        CollectTrimCutters(areas[i], got);
        ASSERT_EQ(got, expected) << i;
        found += int(got.size());
    }
    // Two empty lists are equal too, so this makes sure that the boxes really found shapes.
    EXPECT_GT(found, 500);
}

TEST_F(IndexAgainstWalk, SnapsAndGuidesAreThoseOfTheWholeWalk)
{
    std::vector<Shape *> selected;
    int k = 0;
    for (MinNode *n = env.project->shapes.head; n; n = n->next)
        if (k++ % 5 == 0)
            selected.push_back(static_cast<Shape *>(n));
    env.core.SetSelection(QVector<Shape *>(selected.begin(), selected.end()));
    int objectSnaps = 0, crossings = 0;
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(i);
        // The different divisors mix the cases: probe 0 has both options, Alt and skipped
        // selection, while probe 1 has none of them. Since i % 4 == 0 implies an even i, the grid
        // is off only where the selection is skipped.
        const int options = (i % 3 == 0 ? SnapOpt_SkipLocked : 0) | (i % 4 == 0 ? SnapOpt_NoGrid : 0);
        // The override is set for every probe, also to no modifier, so neither the last probe's
        // Alt nor a key held on the machine affects the result.
        SetToolModifiersOverride(true, i % 5 == 0 ? Qt::AltModifier : Qt::NoModifier);
        const bool skip = i % 2 == 0;
        const Snapped a = SnapWalk(false, probes[i], options, skip);
        const Snapped b = SnapWalk(true, probes[i], options, skip);
        // Positions are compared exactly, without a tolerance: the index may only narrow down the
        // candidates, not alter the arithmetic done on them.
        EXPECT_EQ(a.p, b.p);
        ExpectSame(a.r, b.r);
        objectSnaps += a.r.shape != nullptr;
        crossings += a.r.type == SnapResult::Crossing;

        SnapResult ga, gb;
        UIToolWithGuides::FindGuides(skip, probes[i], ga);
        LiteralShapeWalk = true;
        UIToolWithGuides::FindGuides(skip, probes[i], gb);
        LiteralShapeWalk = false;
        ExpectSame(ga, gb);
        EXPECT_EQ(ga.distance, gb.distance);
    }
    // The probes met the cases that matter.
    EXPECT_GT(objectSnaps, 100);
    EXPECT_GT(crossings, 5);
}

TEST_F(IndexAgainstWalk, HitTestsAreThoseOfTheWholeSelection)
{
    // Every third shape, in a shuffled order: ties go to the earlier shape of the selection.
    QVector<Shape *> selected;
    int k = 0;
    for (MinNode *n = env.project->shapes.head; n; n = n->next)
        if (k++ % 3 == 0)
            selected.append(static_cast<Shape *>(n));
    // The shuffle makes the order of the selection differ from that of the document, so a search
    // that settles ties by document order fails here.
    std::shuffle(selected.begin(), selected.end(), std::mt19937(11));
    env.core.SetSelection(selected);
    int hits = 0;
    for (size_t i = 0; i < probes.size(); ++i) {
        SCOPED_TRACE(i);
        SelectedNode na, nb;
        SegmentHit sa, sb;
        QVector<SelectedNode> ra, rb;
        // The box is off centre on purpose of the comparison: it reaches 2 mm to either side, 2
        // down and 1 up in y.
        const Rect2 box(probes[i].x - 2, probes[i].y - 2, 4, 3);
        const float dna = FindNearestNode(probes[i], na, 40, true);
        // The two flags depend on i % 2 and i % 3, so six probes in a row go through all four
        // combinations.
        const float dsa = FindNearestSegment(probes[i], sa, 40, i % 2, i % 3 == 0);
        CollectNodesInRect(box, ra);
        LiteralShapeWalk = true;
        const float dnb = FindNearestNode(probes[i], nb, 40, true);
        const float dsb = FindNearestSegment(probes[i], sb, 40, i % 2, i % 3 == 0);
        CollectNodesInRect(box, rb);
        LiteralShapeWalk = false;
        EXPECT_EQ(dna, dnb);
        EXPECT_TRUE(na == nb);
        EXPECT_EQ(dsa, dsb);
        EXPECT_EQ(sa.shape, sb.shape);
        EXPECT_EQ(sa.primitive, sb.primitive);
        EXPECT_EQ(ra, rb);
        hits += na.shape != nullptr;
    }
    EXPECT_GT(hits, 50);
}

TEST_F(IndexAgainstWalk, TheCanvasDrawsWhatTheWholeWalkDraws)
{
    for (bool filled : {false, true}) {
        env.prefs.FilledView = filled;
        EditWindow &canvas = env.Canvas();
        // The view covers x 90 to 115 and y 70 to 95, around the cluster centres at 100 to 105 and
        // 80 to 85, so many shapes are in sight while most of the design is not.
        canvas.ZoomToRect(Point2(90, 70), Point2(115, 95));
        const QImage indexed = canvas.grab().toImage();
        // Copied at once, because the second grab counts anew into the same field.
        const int drawn = canvas.shapesDrawn;
        LiteralShapeWalk = true;
        const QImage walked = canvas.grab().toImage();
        LiteralShapeWalk = false;
        EXPECT_EQ(indexed, walked);
        EXPECT_EQ(drawn, canvas.shapesDrawn);
        EXPECT_GT(drawn, 100);
    }
}

// Pointer moves use the index built before; only a change of the design rebuilds it, and a
// moved shape is then found at its new place.
TEST_F(IndexAgainstWalk, PointerMovesDoNotWalkEveryShape)
{
    EditWindow &canvas = env.Canvas();
    canvas.SetTool(7); // snaps on every move while the button is held
    canvas.grab();
    // Taken as a copy after the first drawing, so what was needed to build the index for this
    // design is already counted.
    const int builds = DocumentShapeIndex().builds;
    MousePress(&canvas, Qt::LeftButton, QPoint(300, 300));
    for (int i = 0; i < 50; ++i)
        MouseMove(&canvas, QPoint(300 + i, 300 + i / 2), Qt::LeftButton);
    MouseRelease(&canvas, Qt::LeftButton, QPoint(350, 325));
    EXPECT_EQ(DocumentShapeIndex().builds, builds);
    EXPECT_GE(env.host.moves.size(), 2u);

    Shape *far = CanvasEnvironment::Square(1000, 1000, 1);
    env.Add(far, &env.cut);
    // The square goes from 1000 to 500 before anything asks for the index. The box at 499 must
    // then find it and the one at 999 must not, and adding and moving together cost a single
    // build.
    far->Translate(Point2(-500, -500));
    std::vector<Shape *> near;
    DocumentShapesNear(Rect2(499, 499, 3, 3), near);
    EXPECT_NE(std::find(near.begin(), near.end(), far), near.end());
    DocumentShapesNear(Rect2(999, 999, 3, 3), near);
    EXPECT_EQ(std::find(near.begin(), near.end(), far), near.end());
    EXPECT_EQ(DocumentShapeIndex().builds, builds + 1);
}

// A move of a few shapes takes only those out of their cells: queries and guide edges are
// still those of the whole walk, with shapes moved far outside the design, back again and
// onto each other; a move of most of the design builds the index anew.
TEST_F(IndexAgainstWalk, MovedShapesAreFoundWithoutABuild)
{
    std::vector<Shape *> all;
    for (MinNode *n = env.project->shapes.head; n; n = n->next)
        all.push_back(static_cast<Shape *>(n));
    const ShapeIndex &first = DocumentShapeIndex();
    const int builds = first.builds;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> x(-20, 320), y(-20, 220), w(0, 60);
    // Compares the index with a walk as it stands after a step. An ASSERT in here leaves only the
    // lambda, so the remaining steps still run after a failure; the label tells which step it was.
    auto expectWalk = [&](const char *what) {
        const ShapeIndex &index = DocumentShapeIndex();
        std::vector<int> got;
        for (int i = 0; i < 100; ++i) {
            // The first box takes in everything from -1000 to 2000, including the shapes moved far
            // out, so none can be lost from the index without being noticed.
            const Rect2 r = i == 0 ? Rect2(-1000, -1000, 3000, 3000) : Rect2(x(rng), y(rng), w(rng), w(rng));
            index.Query(r, got);
            std::vector<int> expected;
            for (int k = 0; k < index.Size(); ++k) {
                Rect2 b = index.At(k)->Bounds();
                Rect2::Unite(b, index.At(k)->ControlBounds());
                if (Rect2::Intersects(b, r))
                    expected.push_back(k);
            }
            ASSERT_EQ(got, expected) << what << " " << i;
        }
        std::vector<int> guides;
        const Rect2 b = all[3]->Bounds();
        index.QueryX(b.x, 0.01f, guides);
        // Position 3 in the index must be all[3], the fourth shape of the list. It is the one sent
        // far out and brought back, so its left edge has to be found at each place.
        EXPECT_NE(std::find(guides.begin(), guides.end(), 3), guides.end()) << what;
    };
    // The steps build on each other and must stay in this order: "back again" undoes the move that
    // "far out" gave all[3].
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"a few moved", [&] { for (int i = 0; i < 20; ++i) all[size_t(i * 7)]->Translate(Point2(3, -2)); }},
        {"far out", [&] { all[3]->Translate(Point2(900, 700)); all[7]->Translate(Point2(-800, 0)); }},
        {"spanning one", [&] { all[507]->Translate(Point2(50, 50)); }},
        {"back again", [&] { all[3]->Translate(Point2(-900, -700)); }},
        {"onto another", [&] {
             const Rect2 a = all[10]->Bounds(), b = all[11]->Bounds();
             all[10]->Translate(Point2(b.x - a.x, b.y - a.y));
         }},
        {"turned", [&] { all[12]->SetXForm(XForm(0, 1, -1, 0, 150, 100)); }},
    };
    for (const auto &step : steps) {
        step.second();
        expectWalk(step.first);
        EXPECT_EQ(DocumentShapeIndex().builds, builds) << step.first;
    }
    EXPECT_GT(DocumentShapeIndex().moves, 20);
    // Moving all 3000 shapes is the case where one new build is expected instead of single moves.
    for (Shape *s : all)
        s->Translate(Point2(1, 1));
    expectWalk("all moved");
    EXPECT_EQ(DocumentShapeIndex().builds, builds + 1);
}

// The canvas's list of the document's shapes after an edit, before the index is made again:
// the project's own shapes in their order, whether the edit turned every shape, relinked some
// or put a new project where the last one was.
TEST_F(IndexAgainstWalk, TheShapesToDrawAfterAnEditAreTheListsOwn)
{
    const Rect2 everywhere(-10000, -10000, 20000, 20000);
    // Asks for CurrentProject() on each call rather than keeping a pointer, so it also works after
    // the project has been replaced at the end.
    const auto literal = [] {
        std::vector<Shape *> shapes;
        for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
            shapes.push_back(static_cast<Shape *>(n));
        return shapes;
    };
    std::vector<Shape *> got;
    DocumentShapesToDraw(everywhere, got);
    EXPECT_EQ(got, literal());
    Project *project = env.project.get();
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"all turned",
         [&] {
             for (MinNode *n = project->shapes.head; n; n = n->next)
                 static_cast<Shape *>(n)->SetXForm(XForm(0, 1, -1, 0, 150, 100));
         }},
        {"one taken out",
         [&] {
             Shape *s = static_cast<Shape *>(project->shapes.tail);
             // RemoveShape only unlinks, so a shape taken for good is deleted here, while the next
             // step puts the same shape back in.
             project->RemoveShape(s, false);
             delete s;
         }},
        {"one to the front",
         [&] {
             Shape *s = static_cast<Shape *>(project->shapes.head->next->next);
             project->RemoveShape(s, false);
             project->InsertShape(s, false, nullptr);
         }},
        {"one added", [&] { project->AddShape(CanvasEnvironment::Square(10, 10, 5), false); }},
        {"all moved", [&] {
             for (MinNode *n = project->shapes.head; n; n = n->next)
                 static_cast<Shape *>(n)->Translate(Point2(1, 1));
         }},
        {"a few added", [&] {
             for (int i = 0; i < 3; ++i)
                 project->AddShape(CanvasEnvironment::Square(float(20 + i), 10, 5), false);
         }},
        {"one added, one of the middle taken out",
         [&] {
             // One in and one out leaves the number of shapes as it was, so the count alone cannot
             // show that the list has changed.
             project->AddShape(CanvasEnvironment::Square(30, 10, 5), false);
             Shape *s = static_cast<Shape *>(project->shapes.head->next->next->next);
             project->RemoveShape(s, false);
             delete s;
         }},
    };
    for (const auto &step : steps) {
        step.second();
        DocumentShapesToDraw(everywhere, got);
        EXPECT_EQ(got, literal()) << step.first;
    }
    // A project in the place of the last, of as many shapes linked as often.
    const int count = project->shapes.count;
    // The old project is freed before the new one is made, so the new one may get the same
    // address. The count was read beforehand, since the raw project pointer is dangling from here
    // on.
    env.project.reset();
    env.project = std::make_unique<Project>();
    env.core.project = env.project.get();
    CurrentProject() = env.project.get();
    for (int i = 0; i < count; ++i)
        env.project->AddShape(CanvasEnvironment::Square(float(i % 50), float(i / 50), 1), false);
    DocumentShapesToDraw(everywhere, got);
    EXPECT_EQ(got, literal()) << "new project";
}
