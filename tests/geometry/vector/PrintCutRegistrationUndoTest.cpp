/*
 * Runs a whole registration, with set, validate, reset by a moved target and clear, and compares
 * the saved document and the undo count around it.
 */
#include "OperationUndoFixture.h"

#include "geometry/vector/PrintCutRegistration.h"

namespace {

using PrintCutRegistrationUndo = OperationUndoTest;

} // namespace

// Registration only reads the design: it leaves the document and the undo history alone.
TEST_F(PrintCutRegistrationUndo, LeavesTheDocumentAndTheHistoryAlone)
{
    PathShape *first = Square(0, 0);
    PathShape *second = Square(90, 0);
    window.Selection().SetShapes({first});
    const QByteArray before = SavedBytes();
    const int steps = UndoCount();
    auto at = [](float x) {
        return [x](Point2 &p) {
            p = Point2(x, 0);
            return true;
        };
    };

    PrintCutRegistration r;
    r.SetFirstTarget(first, at(0), nullptr);
    r.SetSecondTarget(second, at(90), nullptr);
    ASSERT_TRUE(r.firstValid && r.secondValid);
    EXPECT_FALSE(r.Validate(project.get()));
    second->Translate({1, 0});
    // The test itself moved the shape, so a new snapshot is needed to tell that move from anything
    // Validate or Clear might write.
    const QByteArray moved = SavedBytes();
    EXPECT_TRUE(r.Validate(project.get()));
    r.Clear();
    EXPECT_EQ(SavedBytes(), moved);
    // Moving the target back must give the first snapshot again, byte for byte.
    second->Translate({-1, 0});
    EXPECT_EQ(SavedBytes(), before) << FirstDifference(SavedBytes(), before);
    EXPECT_EQ(UndoCount(), steps);
}
