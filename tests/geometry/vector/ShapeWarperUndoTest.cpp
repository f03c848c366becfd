/*
 * Runs a four-corner warp on shapes in a live project and checks that the document can be brought
 * back to its saved bytes. Rebuild turns the sources into results. From there Commit puts a step
 * on the undo stack, while PreviewStep hands the caller a step that is already applied but not on
 * the stack. The project is saved to bytes before a warp, so that state is what an undo must
 * restore. A table without a project checks SetTaper, which works out the corners from two
 * diameters and a length.
 */
#include "OperationUndoFixture.h"

#include "core/undo/UndoNode.h"
#include "geometry/vector/ResultCommit.h"
#include "geometry/vector/ShapeWarper.h"

#include <cmath>
#include <limits>

namespace {

class ShapeWarperUndo : public OperationUndoTest
{
protected:
    // The far right corner of (0, 0)-(20, 10) pulled in.
    static ShapeWarper Pinched()
    {
        // The first digit of a corner name is the X end and the second the Y end, so corner01 is
        // low X, high Y. Three corners stay on the source area and corner11 moves from (20, 10) to
        // (12, 10). The caller still has to set the sources.
        ShapeWarper w;
        w.sourceArea = Rect2(0, 0, 20, 10);
        w.corner00 = {0, 0};
        w.corner01 = {0, 10};
        w.corner10 = {20, 0};
        w.corner11 = {12, 10};
        return w;
    }
};

} // namespace

TEST_F(ShapeWarperUndo, CommitKeepsWhatGaveNothingAndUndoesExactly)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 4, 1);
    ArrayShape *array = AddArray({a});
    window.Selection().SetShapes({b, array});
    // Bytes and step count are taken once the shapes, the array and the selection are in place, so
    // they describe the state just before the commit.
    const QByteArray before = SavedBytes();
    const int steps = UndoCount();

    ShapeWarper w = Pinched();
    w.sources = {b, array};
    ASSERT_TRUE(w.Rebuild(true));
    ASSERT_EQ(w.results.size(), 1u);
    // Two sources give one result, because the array yields none. The raw pointer is taken before
    // Commit so that the same object can be looked for in the selection afterwards.
    Shape *made = w.results[0].get();
    ASSERT_TRUE(w.Commit(Stack()));
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{made});
    EXPECT_FALSE(project->ContainsShape(b));
    EXPECT_TRUE(project->ContainsShape(array)); // an array has no warped copy and stays
    // b has left the project by now but is still read here, so it has to stay alive for the undo.
    EXPECT_EQ(made->cutSetting, b->cutSetting);
    ExpectStep(before, QStringLiteral("Warp shapes"), steps);
}

TEST_F(ShapeWarperUndo, TaperPreviewIsKeptOrCancelledWithoutTrace)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0);
    window.Selection().SetShapes({a, b});
    const QByteArray before = SavedBytes();
    const int steps = UndoCount();
    // The taper area is the union of both squares' bounds; Unite grows box in place.
    Rect2 box = a->Bounds();
    Rect2::Unite(box, b->Bounds());

    // Several value changes, each undoing the previous preview, then cancel.
    std::unique_ptr<UndoNode> preview;
    // The three values stand for a user changing a field. The sources are out of the project while
    // a preview is applied, so the old preview is undone before the next warp is built. After the
    // loop the preview for 80 is still applied.
    for (float top : {100.0f, 120.0f, 80.0f}) {
        if (preview) {
            preview->Undo();
            preview.reset();
        }
        ShapeWarper w;
        ASSERT_TRUE(w.SetTaper(box, ShapeWarper::Taper_Top, top, 90, 150, false, false));
        w.sources = {a, b};
        ASSERT_TRUE(w.Rebuild(true));
        // The caller owns the returned step, and its effect is already in the project: a is gone
        // from it although nothing was pushed.
        preview = w.PreviewStep();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->Name(), QStringLiteral("Warp shapes"));
        EXPECT_FALSE(project->ContainsShape(a));
    }
    EXPECT_EQ(UndoCount(), steps);
    // Saved with the taper of 80 showing. The same taper is built again below and must give these
    // bytes.
    const QByteArray applied = SavedBytes();
    preview->Undo();
    preview.reset();
    EXPECT_EQ(SavedBytes(), before) << FirstDifference(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), steps);

    // OK: the opener pushes the step.
    ShapeWarper w;
    ASSERT_TRUE(w.SetTaper(box, ShapeWarper::Taper_Top, 80, 90, 150, false, false));
    w.sources = {a, b};
    ASSERT_TRUE(w.Rebuild(true));
    preview = w.PreviewStep();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(SavedBytes(), applied); // every warp starts again from the sources
    // The step is applied already, so it is handed over as it is; release gives its ownership to
    // the stack.
    Stack().Push(preview.release());
    ExpectStep(before, QStringLiteral("Warp shapes"), steps);

    // Nothing warped: no step.
    ShapeWarper none;
    // Without sources the taper and the rebuild still succeed, and the missing step is what tells
    // the caller that there is nothing to push.
    ASSERT_TRUE(none.SetTaper(box, ShapeWarper::Taper_Top, 80, 90, 150, false, false));
    ASSERT_TRUE(none.Rebuild(true));
    EXPECT_EQ(none.PreviewStep(), nullptr);
}

TEST(ShapeWarperTaper, CorrectionAndTheEdgeItScales)
{
    // The box spans X 10 to 50 and Y 20 to 95, so a scaled edge stays centred on X 30 or Y 57.5.
    const Rect2 box(10, 20, 40, 75);
    struct Case
    {
        const char *name;
        int side;
        bool mirrorX, mirrorY;
        float top;
        float correction;
        // Corners 00, 01, 10, 11 after the taper.
        Point2 c00, c01, c10, c11;
    };
    // Along Y the design is 75 long: (100 / 90 - 1) * 75 / 150 + 1 = 1.0555556. Half of the scaled
    // width 40 is then 21.11, which puts the top corners at X 8.89 and 51.11. For 95 along X, (95
    // / 90 - 1) * 40 / 150 + 1 = 1.0148148. A mirror flag moves the scaling to the opposite edge.
    const float c = 1.0555556f, wide = 40 * c / 2, tall = 75 * 1.0148148f / 2;
    const Case cases[] = {
        {"equal diameters", 0, false, false, 90, 1.0f, {10, 20}, {10, 95}, {50, 20}, {50, 95}},
        {"top", 0, false, false, 100, c, {30 - wide, 20}, {10, 95}, {30 + wide, 20}, {50, 95}},
        {"top, Y mirrored", 0, false, true, 100, c, {10, 20}, {30 - wide, 95}, {50, 20},
         {30 + wide, 95}},
        // Along X the design is 40 long: (100 / 90 - 1) * 40 / 150 + 1.
        {"left", 1, false, false, 100, 1.0296296f, {10, 20}, {10, 95},
         {50, 57.5f - 75 * 1.0296296f / 2}, {50, 57.5f + 75 * 1.0296296f / 2}},
        {"left, X mirrored", 1, true, false, 100, 1.0296296f, {10, 57.5f - 75 * 1.0296296f / 2},
         {10, 57.5f + 75 * 1.0296296f / 2}, {50, 20}, {50, 95}},
        {"right", 2, false, false, 95, 1.0148148f, {10, 57.5f - tall}, {10, 57.5f + tall},
         {50, 20}, {50, 95}},
        {"right, X mirrored", 2, true, false, 95, 1.0148148f, {10, 20}, {10, 95},
         {50, 57.5f - tall}, {50, 57.5f + tall}},
    };
    for (const Case &k : cases) {
        ShapeWarper w;
        float got = 0;
        ASSERT_TRUE(w.SetTaper(box, k.side, k.top, 90, 150, k.mirrorX, k.mirrorY, &got)) << k.name;
        EXPECT_NEAR(got, k.correction, 1e-6f) << k.name;
        // The warper starts empty, so this shows that SetTaper stores the box as the source area
        // along with the corners.
        EXPECT_EQ(w.sourceArea.width, box.width) << k.name;
        const Point2 want[4] = {k.c00, k.c01, k.c10, k.c11};
        const Point2 have[4] = {w.corner00, w.corner01, w.corner10, w.corner11};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(have[i].x, want[i].x, 1e-4f) << k.name << " corner " << i;
            EXPECT_NEAR(have[i].y, want[i].y, 1e-4f) << k.name << " corner " << i;
        }
    }

    // Sizes that are not positive, a side that does not exist, a taper that folds the edge.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Bad
    {
        const char *name;
        Rect2 box;
        int side;
        float top, bottom, length;
    };
    // NaN compares false with everything, so a test written as length <= 0 would let it through.
    // The last row gives (0.25 / 300 - 1) * 75 / 0.25 + 1 = -298.75, a negative factor that would
    // swap the ends of the edge.
    const Bad bad[] = {
        {"zero bottom", box, 0, 100, 0, 150},
        {"negative top", box, 0, -1, 90, 150},
        {"zero length", box, 0, 100, 90, 0},
        {"NaN length", box, 0, 100, 90, nan},
        {"no side", box, 3, 100, 90, 150},
        {"flat box", Rect2(0, 0, 40, 0), 1, 100, 90, 150},
        {"folds over", box, 0, 0.25f, 300, 0.25f},
    };
    for (const Bad &k : bad) {
        ShapeWarper w;
        // A marker value: a refused taper must leave the corners as the caller set them, not half
        // written.
        w.corner11 = {7, 7};
        EXPECT_FALSE(w.SetTaper(k.box, k.side, k.top, k.bottom, k.length, false, false)) << k.name;
        EXPECT_FALSE(w.error.isEmpty()) << k.name;
        EXPECT_EQ(w.corner11.x, 7) << k.name; // unchanged
    }
}

// A square inside a group stands for the group: the warped group replaces it, leaving no
// unwarped copy behind.
TEST_F(ShapeWarperUndo, SourceInAGroupReplacesTheGroup)
{
    auto group = std::make_unique<GroupShape>();
    PathShape *a = Square(0, 0, 0, false);
    group->AddChild(a, false);
    group->AddChild(Square(10, 4, 1, false), false);
    GroupShape *g = Add(std::move(group));
    // This square is not a source. It has to survive the commit, and it comes first afterwards
    // because the new group goes in at the end.
    PathShape *loose = Square(30, 0);
    window.Selection().SetShapes({g});
    const QByteArray before = SavedBytes();
    const int steps = UndoCount();

    ShapeWarper w = Pinched();
    // Just one of the two children is named as a source, yet the result must be a group holding at
    // least two shapes.
    w.sources = {a};
    ASSERT_TRUE(w.Rebuild(true));
    ASSERT_EQ(w.results.size(), 1u);
    Shape *made = w.results[0].get();
    ASSERT_TRUE(w.Commit(Stack()));
    EXPECT_EQ(TopLevel(), (QVector<Shape *>{loose, made}));
    ASSERT_TRUE(made->IsGroup());
    // The cast relies on the IsGroup assertion above, which ends the test for any other kind of
    // shape.
    auto *madeGroup = static_cast<GroupShape *>(made);
    ASSERT_TRUE(madeGroup->FirstChild());
    EXPECT_TRUE(GroupShape::NextSibling(madeGroup->FirstChild()));
    ExpectStep(before, QStringLiteral("Warp shapes"), steps);
}
