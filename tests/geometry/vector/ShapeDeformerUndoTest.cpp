/*
 * Commits deformations to a project and checks that the results replace their sources as a single
 * undo step. Each test records the saved bytes and the undo count first, then calls Run and
 * Commit, and hands those records to ExpectStep or compares them directly. Commit empties results,
 * so pointers to the new shapes have to be taken before it. When Run produced nothing, Commit
 * returns false and both stack and project stay as they were.
 */
#include "OperationUndoFixture.h"

#include "geometry/vector/ResultCommit.h"
#include "geometry/vector/ShapeDeformer.h"

#include <QImage>

#include <cmath>

namespace {

class ShapeDeformerUndo : public OperationUndoTest
{
protected:
    // The bitmap is added to the project here and returned only for the test to refer to, so
    // callers must not delete it. Its setting is assigned before it is added.
    BitmapShape *Bitmap(float x, float y)
    {
        auto *b = new BitmapShape;
        QImage img(8, 8, QImage::Format_ARGB32);
        img.fill(qRgba(40, 80, 120, 255));
        b->SetImage(img, false, true, false);
        b->cutSetting = CutSettingForLayer(0, false);
        b->Translate({x, y});
        project->AddShape(b, true);
        return b;
    }

    // A patch over (0, 0)-(14, 4) with its lower edge pulled down.
    static ShapeDeformer Bent()
    {
        // Only y of the second point in the bottom row is changed; its x keeps the value Reset
        // gave it, so the call must come first.
        ShapeDeformer d;
        d.sourceArea = Rect2(0, 0, 14, 4);
        d.Reset();
        d.P(1, 0).y = -3;
        return d;
    }
};

} // namespace

TEST_F(ShapeDeformerUndo, CommitReplacesWhatItDeformedAsOneStep)
{
    PathShape *a = Square(0, 0);
    PathShape *b = Square(10, 0, 1);
    BitmapShape *bitmap = Bitmap(20, 0);
    PathShape *other = Square(40, 0);
    window.Selection().SetShapes({a, b, bitmap});
    const QByteArray before = SavedBytes();
    // Steps are counted relative to this value, so whatever setting up the shapes left on the
    // stack does not matter.
    const int steps = UndoCount();

    ShapeDeformer d = Bent();
    d.sources = {a, b, bitmap};
    ASSERT_TRUE(d.Run(false)); // the bitmap is not resampled: it gives nothing and stays
    ASSERT_EQ(d.results.size(), 2u);
    // Raw pointers are copied now because the commit empties results; the new shapes live on in
    // the project and must become the selection in this same order.
    const QVector<Shape *> made = RawShapes(d.results);
    ASSERT_TRUE(d.Commit()); // the program's stack
    EXPECT_TRUE(d.results.empty());
    EXPECT_EQ(window.Selection().Shapes(), made);
    EXPECT_FALSE(project->ContainsShape(a));
    EXPECT_FALSE(project->ContainsShape(b));
    EXPECT_TRUE(project->ContainsShape(bitmap));
    EXPECT_TRUE(project->ContainsShape(other));
    // Results follow the order of the sources, with the skipped bitmap leaving no gap, so entry 1
    // comes from b and must keep b's setting.
    EXPECT_EQ(made[1]->cutSetting, b->cutSetting);
    ExpectStep(before, QStringLiteral("Deform shapes"), steps);

    // With resampling the bitmap is replaced too.
    ShapeDeformer withBitmaps = Bent();
    // The bitmap lies at x = 20, outside the patch that ends at 14, and is still deformed. The
    // expected count is one higher because the first commit's step is already on the stack.
    withBitmaps.sources = {bitmap};
    ASSERT_TRUE(withBitmaps.Run(true));
    ASSERT_EQ(withBitmaps.results.size(), 1u);
    const QByteArray second = SavedBytes();
    ASSERT_TRUE(withBitmaps.Commit(Stack()));
    EXPECT_FALSE(project->ContainsShape(bitmap));
    ExpectStep(second, QStringLiteral("Deform shapes"), steps + 1);
}

TEST_F(ShapeDeformerUndo, NothingToDeformPushesNothing)
{
    PathShape *a = Square(0, 0);
    ArrayShape *array = AddArray({a});
    BitmapShape *bitmap = Bitmap(20, 0);
    PathShape *broken = Square(30, 0);
    // One bad coordinate fails the whole run: the valid square a, listed before it, must not leave
    // a partial result.
    broken->verts.Writable()[2].pos.x = std::nanf("");
    PathShape *locked = Square(40, 0);
    locked->SetLocked(true);

    struct Case
    {
        const char *name;
        std::vector<Shape *> sources;
        // Separates two ways of getting no results: a run that succeeds with nothing to do and
        // sets no error, and one that fails with an error. Neither may be committed.
        bool runs;
    };
    const Case cases[] = {
        {"empty selection", {}, true},
        {"array only", {array}, true},
        {"bitmap without resampling", {bitmap}, true},
        {"locked shape (it could not be replaced)", {locked}, true},
        {"not a number", {a, broken}, false},
    };
    for (const Case &c : cases) {
        // Taken anew for each case, so a case is compared only with the state directly before it.
        const QByteArray before = SavedBytes();
        const int steps = UndoCount();
        ShapeDeformer d = Bent();
        d.sources = c.sources;
        EXPECT_EQ(d.Run(false), c.runs) << c.name;
        EXPECT_EQ(d.error.isEmpty(), c.runs) << c.name;
        EXPECT_TRUE(d.results.empty()) << c.name;
        EXPECT_FALSE(d.Commit(Stack())) << c.name;
        EXPECT_EQ(UndoCount(), steps) << c.name;
        EXPECT_EQ(SavedBytes(), before) << c.name;
    }
}

// Sources inside a group stand for the top-level group: the group's deformed copy replaces the
// group, once, and nothing of it stays behind as a duplicate.
TEST_F(ShapeDeformerUndo, GroupedSourcesReplaceTheirTopLevelGroup)
{
    struct Case
    {
        const char *name;
        int sources; // bit 0: the group, bit 1: its first square, bit 2: the nested square
    };
    const Case cases[] = {
        {"the group", 1},
        {"a square in the group", 2},
        {"the group and a square in it", 3},
        {"a square in a nested group", 4},
    };
    // Each case undoes its step, leaving its shapes for the next one to ignore.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto group = std::make_unique<GroupShape>();
        // Only the outer group goes into the project through Add; both squares reach it as
        // descendants of that group.
        PathShape *first = Square(0, 0, 0, false);
        group->AddChild(first, false);
        auto nested = std::make_unique<GroupShape>();
        PathShape *inner = Square(6, 0, 1, false);
        nested->AddChild(inner, false);
        group->AddChild(nested.release(), false);
        GroupShape *g = Add(std::move(group));
        // A loose square that is not a source: it must survive the commit and keep its place
        // before the new group.
        Square(20, 0);
        window.Selection().SetShapes({g});
        const QByteArray before = SavedBytes();
        const int steps = UndoCount();

        ShapeDeformer d = Bent();
        // The value 3 sets bits 0 and 1, so both the group and its first square are listed. They
        // still stand for one top-level group, hence the single result expected below.
        for (int bit = 0; bit < 3; ++bit)
            if (c.sources & (1 << bit))
                d.sources.push_back(bit == 0 ? static_cast<Shape *>(g) : bit == 1 ? first : inner);
        ASSERT_TRUE(d.Run(false));
        ASSERT_EQ(d.results.size(), 1u);
        Shape *made = d.results[0].get();
        // Built before the commit, while g is still at the top level: the old group drops out and
        // its copy goes to the end, not into the vacated place.
        QVector<Shape *> expected = TopLevel();
        expected.removeAll(g);
        expected.append(made);
        ASSERT_TRUE(d.Commit(Stack()));
        EXPECT_EQ(TopLevel(), expected);
        ASSERT_TRUE(made->IsGroup());
        auto *madeGroup = static_cast<GroupShape *>(made);
        ASSERT_TRUE(madeGroup->FirstChild());
        // The nested group must come second, as in the source, with its square's setting intact.
        // This holds even when only one of the squares was listed, so the whole group is copied.
        Shape *second = GroupShape::NextSibling(madeGroup->FirstChild());
        ASSERT_TRUE(second && second->IsGroup());
        EXPECT_EQ(static_cast<GroupShape *>(second)->FirstChild()->cutSetting, inner->cutSetting);
        ExpectStep(before, QStringLiteral("Deform shapes"), steps);
        Stack().Undo();
    }
}
