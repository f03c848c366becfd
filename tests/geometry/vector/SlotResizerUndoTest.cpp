/*
 * Checks that committing a slot resize swaps the changed shapes for their copies in the project,
 * the selection and any array built on them, as a single undo step. WidthResizer prepares a
 * resizer up to its search, and Commit then does the replacing. The second test covers inputs that
 * leave the project and the undo stack as they were, with an error only when a match was found but
 * could not be replaced.
 */
#include "OperationUndoFixture.h"

#include "geometry/vector/SlotResizer.h"

namespace {

// A 20 x 20 square at (x, 0) with a 3 wide, 10 deep notch in its top edge.
std::unique_ptr<PathShape> Notched(float x, bool closed = true)
{
    return pathtest::Polyline({{x, 0}, {x + 20, 0}, {x + 20, 20}, {x + 11.5f, 20},
                               {x + 11.5f, 10}, {x + 8.5f, 10}, {x + 8.5f, 20}, {x, 20}},
                              closed);
}

void WidthResizer(SlotResizer &r, const QVector<Shape *> &shapes)
{
    r.SetShapes(shapes);
    r.mode = Slot_Width;
    r.oldSize = 3;
    r.newSize = 4;
    r.SetTolerance(0.1f);
    // Update runs last because it searches with the values set above. Its result is not checked,
    // so inputs without a match pass through to Commit as well.
    r.Update();
}

using SlotUndoTest = OperationUndoTest;

} // namespace

TEST_F(SlotUndoTest, ApplyReplacesTheResizedShapesAsOneStep)
{
    PathShape *free = Add(Notched(0));
    PathShape *plain = Add(pathtest::Polyline({{0, 30}, {5, 30}, {5, 35}, {0, 35}}, true));
    PathShape *source = Add(Notched(40));
    auto *array = new ArrayShape;
    array->builder.columns = 2;
    array->AddSources({source});
    project->AddShape(array, true);
    window.SetSelection({free, plain, source});
    const QByteArray before = SavedBytes();

    SlotResizer r;
    WidthResizer(r, {free, plain, source});
    // The two notched outlines match; the 5 x 5 square has nothing 3 wide and must keep its place
    // in the selection.
    ASSERT_EQ(r.matches.size(), 2u);
    ASSERT_TRUE(r.Commit(Stack()));
    EXPECT_TRUE(r.error.isEmpty());
    // The copies stand in for the notched shapes everywhere: project, selection, array.
    const QVector<Shape *> now = window.Selection().Shapes();
    ASSERT_EQ(now.size(), 3);
    EXPECT_NE(now[0], free);
    EXPECT_EQ(now[1], plain);
    EXPECT_NE(now[2], source);
    // The resizer now lists the copies, so a further run would work on the shapes that are in the
    // project.
    EXPECT_EQ(r.shapes, now);
    EXPECT_FALSE(project->ContainsShape(free));
    // The link has to be moved at both ends: the copy names the array, and the array lists the
    // copy.
    EXPECT_EQ(now[2]->arrayUser, array);
    EXPECT_TRUE(array->sources.contains(now[2]));
    EXPECT_FLOAT_EQ(now[0]->Bounds().width, 20); // the notch widened inside the outline
    ExpectStep(before, QStringLiteral("Resize Slots"), 0);
}

TEST_F(SlotUndoTest, NothingToReplacePushesNothing)
{
    PathShape *open = Add(Notched(0, false));
    // The upright sides at X 0 and 3 are exactly the wanted width apart, so it is the crossing of
    // the outline that must rule this shape out.
    PathShape *bowTie = Add(pathtest::Polyline({{0, 40}, {3, 43}, {3, 40}, {0, 43}}, true));
    PathShape *locked = Add(Notched(40));
    locked->SetLocked(true);
    auto *group = new GroupShape;
    PathShape *member = Notched(80).release();
    member->cutSetting = CutSettingForLayer(0, false);
    group->AddChild(member, false);
    project->AddShape(group, true);
    struct Case
    {
        const char *name;
        QVector<Shape *> shapes;
        bool refused; // matched, but not replaceable
    };
    const Case cases[] = {
        {"empty selection", {}, false},
        {"open outline", {open}, false},
        {"self-intersecting outline", {bowTie}, false},
        {"locked shape", {locked}, true},
        {"shape inside a group", {member}, true},
    };
    const QByteArray before = SavedBytes();
    for (const Case &c : cases) {
        SlotResizer r;
        WidthResizer(r, c.shapes);
        EXPECT_FALSE(r.Commit(Stack())) << c.name;
        // An error is owed for the locked shape and the group member, where a slot was found. The
        // other rows fail silently, since there was nothing to resize.
        EXPECT_EQ(r.error.isEmpty(), !c.refused) << c.name;
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }
}
