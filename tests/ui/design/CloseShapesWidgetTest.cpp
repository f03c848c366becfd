// The close shapes dialog: the threshold slider, both ways of closing, one applied undo step
// at a time, and Cancel (or Escape) putting the open paths back.
#include "core/base/DisplayUnits.h"
#include "tests/geometry/vector/OperationUndoFixture.h"
#include "tests/geometry/vector/VectorTestSupport.h"
#include "ui/design/CloseShapesWidget.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

// Moves the dialog's slider by key presses and checks the labels, the project and the undo stack
// after it settles. The slider position sets the largest gap that is closed, growing with the
// square of the position. A closed result takes the place of the open path in the project as one
// undo step, and a change of threshold or mode replaces that step instead of adding another. The
// open paths are built with a known gap, so a test can choose positions just below and just above
// it.
class CloseShapesWidgetTest : public OperationUndoTest
{
protected:
    // Three sides of a 10 mm square and most of the fourth: the ends lie gap apart.
    PathShape *OpenSquare(float x, float gap)
    {
        // Five points make four lines; the missing piece runs from (x, gap) back to (x, 0).
        return Add(vectortest::Poly({{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, gap}}));
    }
    static void SlideTo(QSlider *slider, int value)
    {
        // Home goes to the minimum and each Right key moves one step, so the dialog also passes
        // through the positions in between. A single undo step at the end means those were
        // replaced on the way.
        QTest::keyClick(slider, Qt::Key_Home);
        for (int i = 0; i < value; ++i)
            QTest::keyClick(slider, Qt::Key_Right);
    }
    static QString Results(int found, int closed)
    {
        return QStringLiteral("Found %1 open shapes, closed %2 shapes, %3 remain")
            .arg(found)
            .arg(closed)
            .arg(found - closed);
    }
};

} // namespace

TEST_F(CloseShapesWidgetTest, ThresholdClosesFromItsSquare)
{
    PathShape *open = OpenSquare(0, 0.5f);
    PathShape *far = OpenSquare(20, 3.0f);
    // The threshold is (value / 20) squared, in mm. Position 14 gives 0.49, just short of the 0.5
    // gap, and 15 gives 0.5625, which closes it; the 3 mm gap is still open at 1.0 and closes at
    // 4.0.
    const struct
    {
        int value;
        const char *label;
        int closed;
    } cases[] = {{0, "0.000 mm", 0}, {10, "0.250 mm", 0}, {14, "0.490 mm", 0},
                 {15, "0.563 mm", 1}, {20, "1.000 mm", 1}, {40, "4.000 mm", 2}};
    CloseShapesWidget dialog(nullptr, {open, far});
    dialog.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        SlideTo(dialog.hsTolerance, c.value);
        EXPECT_EQ(dialog.lblTolerance->text(), QLatin1String(c.label));
        EXPECT_EQ(dialog.lblResults->text(), Results(2, c.closed));
        EXPECT_EQ(UndoCount(), c.closed ? 1 : 0);
        // Closing puts a new shape in place of the open one, so the original leaves the project as
        // soon as its gap is within the threshold.
        EXPECT_EQ(project->ContainsShape(open), c.closed == 0);
        EXPECT_EQ(project->ContainsShape(far), c.closed < 2);
    }
    EXPECT_EQ(Stack().UndoName(), QStringLiteral("Close Shapes"));
    SetDisplayUnits(2);
    // Moved again under the new unit before the label is read: 1 mm / 25.4 = 0.03937 in.
    SlideTo(dialog.hsTolerance, 20);
    EXPECT_EQ(dialog.lblTolerance->text(), QStringLiteral("0.03937 in"));
    // The display unit is global, so it is set back for later tests.
    SetDisplayUnits(0);
    dialog.accept();
}

// Switching the way of closing replaces the result: welded ends keep the line count, a
// bridge adds one line; the stack still holds one step, and OK keeps it.
TEST_F(CloseShapesWidgetTest, SwitchingModeReplacesTheOneStep)
{
    PathShape *open = OpenSquare(0, 0.5f);
    const QByteArray before = SavedBytes();
    {
        CloseShapesWidget dialog(nullptr, {open});
        dialog.show();
        SlideTo(dialog.hsTolerance, 20);
        // An ASSERT, because the next line reads element 0.
        ASSERT_EQ(dialog.closer.results.size(), 1);
        auto *welded = static_cast<PathShape *>(dialog.closer.results[0]);
        EXPECT_EQ(welded->prims.size(), 4);
        EXPECT_TRUE(welded->IsClosed());
        QTest::mouseClick(dialog.rbJoinWithLine, Qt::LeftButton);
        EXPECT_TRUE(dialog.rbJoinWithLine->isChecked());
        ASSERT_EQ(dialog.closer.results.size(), 1);
        // Fetched anew from the results, since the switch of mode replaces the welded shape and
        // the earlier pointer may no longer be valid.
        auto *bridged = static_cast<PathShape *>(dialog.closer.results[0]);
        EXPECT_EQ(bridged->prims.size(), 5);
        EXPECT_TRUE(project->ContainsShape(bridged));
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_FALSE(Stack().CanRedo());
        QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }
    ExpectStep(before, QStringLiteral("Close Shapes"), 0);
}

TEST_F(CloseShapesWidgetTest, CancelAndEscapeRestoreTheOpenPaths)
{
    PathShape *open = OpenSquare(0, 0.5f);
    window.SetSelection({open});
    const QByteArray before = SavedBytes();
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape);
        {
            CloseShapesWidget dialog(nullptr, window.Selection().Shapes());
            dialog.show();
            // Position 30 means 2.25 mm, well above the 0.5 mm gap, so there is a result to take
            // back.
            SlideTo(dialog.hsTolerance, 30);
            EXPECT_FALSE(project->ContainsShape(open));
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            EXPECT_FALSE(dialog.isVisible());
        }
        EXPECT_EQ(UndoCount(), 0);
        EXPECT_TRUE(project->ContainsShape(open));
        // The same object must come back still open: closing may not have altered the original
        // path.
        EXPECT_FALSE(open->IsClosed());
        EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
    }
}

TEST_F(CloseShapesWidgetTest, ClosedShapesOnlyFindNothing)
{
    PathShape *square = Square(0, 0);
    CloseShapesWidget dialog(nullptr, {square});
    dialog.show();
    // Even at a large threshold a closed square is not counted as found, so the label reads 0, 0
    // and 0 and no step is pushed.
    SlideTo(dialog.hsTolerance, 100);
    EXPECT_EQ(dialog.lblResults->text(), Results(0, 0));
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(project->ContainsShape(square));
}
