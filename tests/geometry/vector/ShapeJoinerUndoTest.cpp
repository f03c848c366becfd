/*
 * Joins pieces inside a project with undo left on, and checks the document, the selection and the
 * stack. A successful run replaces the pieces with the joined path, selects it and adds one step,
 * whose effect is checked against the bytes saved before the run. Runs with nothing to join, a
 * refused tolerance or a cancel must add no step and change no byte. The tests reach the new path
 * through the window's selection, because the joiner replaces the shapes they created.
 */
#include "OperationUndoFixture.h"
#include "VectorTestSupport.h"

#include "core/shapes/ArrayShape.h"
#include "geometry/vector/ShapeJoiner.h"

#include <gtest/gtest.h>

using namespace vectortest;

namespace {

using ShapeJoinerUndo = OperationUndoTest;

} // namespace

// The selected pieces of a square join into one closed path as one step that selects it;
// an unselected shape beside them stays.
TEST_F(ShapeJoinerUndo, SquareOfFourLinesIsOneStep)
{
    PathShape *other = Add(Rect(50, 50, 60, 60));
    QVector<Shape *> pieces = {Add(Line({0, 0}, {10, 0})), Add(Line({10, 10}, {10, 0})),
                               Add(Line({10, 10}, {0, 10})), Add(Line({0, 10}, {0, 0}))};
    window.SetSelection(pieces);
    const QByteArray before = SavedBytes();

    ShapeJoiner j;
    j.tolerance = 0.05f;
    j.SetShapes(pieces + pieces); // listed twice: taken once
    ASSERT_TRUE(j.Run());
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_EQ(TopLevel().size(), 2);
    const QVector<Shape *> chosen = window.Selection().Shapes();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_NE(chosen[0], other);
    EXPECT_TRUE(chosen[0]->IsClosed());
    EXPECT_TRUE(project->ContainsShape(chosen[0]));
    // Four although eight entries were passed, since each piece counts once.
    EXPECT_EQ(j.joinedCount, 4);
    ExpectStep(before, QStringLiteral("Join shapes"));
}

// Pieces serving one array give their joined path to that array; pieces of two arrays give
// it to none.
TEST_F(ShapeJoinerUndo, JoinedPathGoesToTheOneArrayItsPiecesServe)
{
    for (bool twoArrays : {false, true}) {
        SCOPED_TRACE(twoArrays ? "two arrays" : "one array");
        PathShape *a = Add(Line({0, 0}, {10, 0}));
        PathShape *b = Add(Line({10, 0}, {20, 0}));
        // With one array, first holds both pieces and the second array stays empty. With two, each
        // holds one piece, so no single array could take over the joined path.
        ArrayShape *first = AddArray(twoArrays ? QVector<Shape *>{a} : QVector<Shape *>{a, b});
        AddArray(twoArrays ? QVector<Shape *>{b} : QVector<Shape *>{});
        const QByteArray before = SavedBytes();

        ShapeJoiner j;
        j.tolerance = 0.05f;
        // Only this round's two pieces are handed over, so shapes from the round before take no
        // part.
        j.SetShapes({a, b});
        ASSERT_TRUE(j.Run());
        EXPECT_EQ(j.arrayOwner, twoArrays ? nullptr : first);
        ASSERT_EQ(window.Selection().Shapes().size(), 1);
        Shape *joined = window.Selection().Shapes()[0];
        EXPECT_EQ(joined->arrayUser, twoArrays ? nullptr : first);
        EXPECT_EQ(first->sources.contains(joined), !twoArrays);
        // Holds in both rounds: the consumed piece leaves its array even when the joined path goes
        // to none.
        EXPECT_FALSE(first->sources.contains(a));
        ExpectStep(before, QStringLiteral("Join shapes"));
    }
}

// Nothing to join, a cancel or a refusal pushes nothing and leaves the document as it was.
TEST_F(ShapeJoinerUndo, NothingJoinedPushesNothing)
{
    PathShape *far = Add(Line({0, 0}, {10, 0}));
    PathShape *apart = Add(Line({10.5f, 0}, {20, 0}));
    auto dotPath = Poly({{3, 3}});
    dotPath->prims.append({PRIM_LINE, 0, 0}); // a single point
    PathShape *dot = Add(std::move(dotPath));
    PathShape *locked = Add(Line({20, 0}, {30, 0}));
    locked->SetLocked(true);
    PathShape *touching = Add(Line({30, 0}, {40, 0}));
    PathShape *closed = Add(Rect(0, 0, 5, 5));
    CancelledSink cancel;
    struct Case
    {
        const char *name;
        QVector<Shape *> shapes;
        float tolerance;
        ProgressSink *progress;
        bool ok;
    };
    // Far and apart are 0.5 from each other, ten times the tolerance of 0.05. The closed path and
    // the locked piece do touch their partners, at (0, 0) and (30, 0), so it is being closed or
    // locked that prevents the join. The cancelled case uses a tolerance of 1, which the 0.5 gap
    // fits, so there is work to interrupt.
    const Case cases[] = {
        {"empty selection", {}, 0.05f, nullptr, true},
        {"a single point", {dot}, 0.05f, nullptr, true},
        {"ends too far apart", {far, apart}, 0.05f, nullptr, true},
        {"a closed path", {closed, far}, 0.05f, nullptr, true},
        {"a locked piece stays as it is", {locked, touching}, 0.05f, nullptr, true},
        {"bad tolerance", {far, apart}, -1.0f, nullptr, false},
        {"cancelled", {apart, locked, touching, far}, 1.0f, &cancel, false},
    };
    const QByteArray before = SavedBytes();
    for (const Case &c : cases) {
        ShapeJoiner j;
        j.tolerance = c.tolerance;
        j.progress = c.progress;
        j.SetShapes(c.shapes);
        EXPECT_EQ(j.Run(), c.ok) << c.name;
        // A cancel counts as a failure here too, so it must leave an error text like the bad
        // tolerance does.
        EXPECT_EQ(c.ok, j.error.isEmpty()) << c.name;
        // The cases share one document and one stack, so a step pushed by any of them would show
        // in the later ones as well.
        EXPECT_EQ(UndoCount(), 0) << c.name;
        EXPECT_TRUE(SavedBytes() == before) << c.name;
    }
}

// Far outside the work area the pieces still join exactly, as one step.
TEST_F(ShapeJoinerUndo, PiecesFarOutsideTheWorkAreaJoin)
{
    // Near 1e6 neighbouring floats are 0.0625 apart, more than the tolerance of 0.05, so the ends
    // only meet because both are exactly the same value.
    QVector<Shape *> pieces = {Add(Line({1e6f, -1e6f}, {1e6f + 10, -1e6f})),
                               Add(Line({1e6f + 10, -1e6f}, {1e6f + 10, -1e6f + 10}))};
    const QByteArray before = SavedBytes();
    ShapeJoiner j;
    j.tolerance = 0.05f;
    j.SetShapes(pieces);
    ASSERT_TRUE(j.Run());
    ASSERT_EQ(window.Selection().Shapes().size(), 1);
    EXPECT_EQ(static_cast<PathShape *>(window.Selection().Shapes()[0])->prims.size(), 2);
    ExpectStep(before, QStringLiteral("Join shapes"));
}
