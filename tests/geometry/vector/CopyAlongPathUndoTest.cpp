/*
 * Checks how CopyAlongPath moves from a built preview to an undoable command in a project. Build
 * makes the copies, AddPreviewToProject shows them, and Commit turns them into one step on the
 * stack. Without a commit, the project must save to the same bytes as before once the
 * CopyAlongPath object is gone.
 */
#include "OperationUndoFixture.h"

#include "core/undo/UndoAddShapes.h"
#include "geometry/vector/CopyAlongPath.h"

namespace {

using CopyAlongUndoTest = OperationUndoTest;

} // namespace

TEST_F(CopyAlongUndoTest, AcceptingImportsTheCopiesAsOneCommand)
{
    PathShape *source = Square(0, 0);
    // The rail is 60 + 30 = 90 long, so four places on an open path lie 30 apart.
    PathShape *rail = Add(pathtest::Polyline({{0, 20}, {60, 20}, {60, 50}}, false));
    const QByteArray before = SavedBytes();

    CopyAlongPath copy;
    copy.project = project.get();
    copy.source = source;
    copy.path = rail;
    copy.count = 4;
    ASSERT_TRUE(copy.Build());
    copy.AddPreviewToProject();
    ASSERT_TRUE(copy.Commit(Stack()));
    // Commit empties the list, as the copies now belong to the committed step.
    EXPECT_TRUE(copy.results.empty());
    EXPECT_EQ(TopLevel().size(), 5); // three copies; the source stands for the fourth
    // One import command, not a group around it.
    EXPECT_NE(dynamic_cast<UndoImportShape *>(Stack().undoList.head), nullptr);
    ExpectStep(before, QStringLiteral("Copy along path"), 0);
}

TEST_F(CopyAlongUndoTest, BadInputAndDroppedPreviewsLeaveTheProjectAlone)
{
    PathShape *source = Square(0, 0);
    PathShape *rail = Add(pathtest::Polyline({{0, 20}, {60, 20}}, false));
    PathShape *point = Add(pathtest::Polyline({{5, 5}}, false));
    // Two coincident points give a path that has a segment but no length, unlike the single point
    // above.
    PathShape *dot = Add(pathtest::Polyline({{5, 5}, {5, 5}}, false));
    const QByteArray before = SavedBytes();
    struct Case
    {
        const char *name;
        Shape *source, *path;
        bool byCount;
        int count;
        float spacing;
        bool built;
    };
    const Case cases[] = {
        {"no source", nullptr, rail, true, 3, 10, false},
        {"a single point as the path", source, point, true, 3, 10, false},
        {"a path without length", source, dot, true, 3, 10, false},
        {"no copies", source, rail, true, 0, 10, false},
        {"no spacing", source, rail, false, 3, 0, false},
        {"preview dropped", source, rail, true, 3, 10, true},
    };
    for (const Case &c : cases) {
        {
            // The inner scope destroys copy before the project is compared, which is what drops
            // the preview in the last case.
            CopyAlongPath copy;
            copy.project = project.get();
            copy.source = c.source;
            copy.path = c.path;
            copy.byCount = c.byCount;
            copy.count = c.count;
            copy.spacing = c.spacing;
            EXPECT_EQ(copy.Build(), c.built) << c.name;
            EXPECT_EQ(copy.error.isEmpty(), c.built) << c.name;
            // Called after a failed Build too, where it must add nothing.
            copy.AddPreviewToProject();
            if (!c.built) {
                EXPECT_FALSE(copy.Commit(Stack())) << c.name;
            }
        }
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }
}
