// The optimise dialog: each control change replaces the one applied undo group, OK keeps it,
// Cancel restores the project, and the counts and labels follow the controls.
#include "core/base/DisplayUnits.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoSelection.h"
#include "tests/geometry/vector/OperationUndoFixture.h"
#include "tests/geometry/vector/VectorTestSupport.h"
#include "ui/design/OptimizeShapesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <cmath>

namespace {

// Drives the optimise dialog with mouse clicks and key presses on a polygon, and checks the
// labels, the undo stack and the saved project. The dialog applies its result as soon as it opens
// and again on each change, so one undo entry stands while it is up. Cancel takes that entry back
// and OK leaves it. Tests save the project's bytes before the dialog opens and compare after it is
// destroyed, so that its destructor is covered too.
class OptimizeShapesDialogTest : public OperationUndoTest
{
protected:
    // A circle of radius 20 drawn as 72 straight lines.
    PathShape *Polygon72()
    {
        auto p = std::make_unique<PathShape>();
        for (int i = 0; i < 72; ++i) {
            // One corner every 5 degrees around (30, 30). The circle bulges 20 * (1 - cos 2.5°),
            // about 0.019 mm, beyond each line, which sets the tolerance at which arcs can replace
            // them.
            const double a = i * 2.0 * M_PI / 72.0;
            p->verts.append(vectortest::V(Point2(float(30 + 20 * std::cos(a)), float(30 + 20 * std::sin(a)))));
        }
        // The modulo closes the outline: the last line runs from corner 71 back to corner 0.
        for (int i = 0; i < 72; ++i)
            p->prims.append({PRIM_LINE, i, (i + 1) % 72});
        return Add(std::move(p));
    }
    void Click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Moves a slider with the keyboard, as the user would.
    void Step(QSlider *slider, Qt::Key key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(slider, key);
    }
};

} // namespace

TEST_F(OptimizeShapesDialogTest, SliderMovesKeepOneGroupAndCancelRestores)
{
    PathShape *circle = Polygon72();
    window.SetSelection({circle});
    // Taken after the selection is set and before the dialog opens, as the state Cancel has to
    // bring back.
    const QByteArray before = SavedBytes();
    {
        OptimizeShapesDialog dialog(nullptr, window.Selection().Shapes());
        dialog.show();
        // The opening values already apply.
        EXPECT_TRUE(dialog.applied);
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_EQ(Stack().UndoName(), QStringLiteral("Smooth / Optimize shapes"));
        // The polygon is replaced and not edited in place, so its pointer leaves the project until
        // an undo puts the same object back.
        EXPECT_FALSE(project->ContainsShape(circle));
        // The count after fitting is read from the dialog's own statistics, as it depends on the
        // fit; only the source count of 72 is fixed.
        EXPECT_EQ(dialog.lblResults->text(), QStringLiteral("72 points  -=>  %1 points").arg(dialog.resultStats.points));
        // The first 25 characters are the source half of the label, up to the two spaces after the
        // arrow.
        EXPECT_EQ(dialog.lblResults_stats->text().left(25), QStringLiteral("72 lines / 0 curves -=>  "));

        Step(dialog.hsArcFit, Qt::Key_PageUp, 5); // 50 x 0.002 mm
        EXPECT_EQ(dialog.lblArcTolerance->text(), QStringLiteral("0.100 mm"));
        // At 0.1 mm the tolerance is well above the polygon's 0.019 mm deviation, so runs of lines
        // merge into curves and points drop out.
        EXPECT_GT(dialog.resultStats.curves, 0);
        EXPECT_LT(dialog.resultStats.points, 72);
        Click(dialog.cbSmoothShapes);
        // Each step is 0.025 mm, so three make 0.075. The box is ticked first because smoothing
        // starts switched off.
        Step(dialog.hsSmoothDist, Qt::Key_Right, 3);
        EXPECT_EQ(dialog.lblSmoothDistance->text(), QStringLiteral("0.075 mm"));
        Step(dialog.hsLineFit, Qt::Key_Right, 2);
        EXPECT_EQ(dialog.lblLineTolerance->text(), QStringLiteral("0.004 mm"));
        // One entry however often the controls moved; the undone ones were cleared.
        EXPECT_EQ(UndoCount(), 1);
        EXPECT_FALSE(Stack().CanRedo());
        Click(dialog.buttonBox->button(QDialogButtonBox::Cancel));
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
    // The selection must hold the very same shape again, not an equal copy.
    EXPECT_EQ(window.Selection().Shapes(), QVector<Shape *>{circle});
}

TEST_F(OptimizeShapesDialogTest, OkKeepsOneStepThatUndoes)
{
    PathShape *circle = Polygon72();
    const QByteArray before = SavedBytes();
    {
        // The inner scope destroys the dialog before the checks, so the step must survive its
        // destructor as well as OK.
        OptimizeShapesDialog dialog(nullptr, {circle});
        dialog.show();
        Step(dialog.hsArcFit, Qt::Key_PageUp, 3);
        Click(dialog.buttonBox->button(QDialogButtonBox::Ok));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_FALSE(project->ContainsShape(circle));
    ExpectStep(before, QStringLiteral("Smooth / Optimize shapes"), 0);
}

// Every box off: the paths are still replaced (no smoothing, no fitting), and the counts
// are those after that pass.
TEST_F(OptimizeShapesDialogTest, AllBoxesOffStillReplaces)
{
    PathShape *circle = Polygon72();
    OptimizeShapesDialog dialog(nullptr, {circle});
    dialog.show();
    // Line and arc fitting start switched on, so one click each turns them off; smoothing is off
    // from the start.
    Click(dialog.cbLineFit);
    Click(dialog.cbArcFit);
    EXPECT_FALSE(dialog.cbSmoothShapes->isChecked());
    EXPECT_TRUE(dialog.applied);
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_FALSE(project->ContainsShape(circle));
    EXPECT_EQ(dialog.lblLineTolerance->text(), QStringLiteral("0.000 mm"));
    // With arc fitting off no curve can appear, so only the number of lines is left to the
    // statistics.
    EXPECT_EQ(dialog.lblResults_stats->text(),
              QStringLiteral("72 lines / 0 curves -=>  %1 lines / 0 curves").arg(dialog.resultStats.lines));
    EXPECT_GT(dialog.resultStats.lines, 0);
}

TEST_F(OptimizeShapesDialogTest, DistanceLabelsInMillimetresAndInches)
{
    PathShape *circle = Polygon72();
    for (int units : {0, 2}) {
        // The unit is set before the dialog is built, so that its labels are written in that unit
        // from the start.
        SetDisplayUnits(units);
        OptimizeShapesDialog dialog(nullptr, {circle});
        dialog.show();
        Click(dialog.cbSmoothShapes);
        QTest::keyClick(dialog.hsSmoothDist, Qt::Key_End);
        // End jumps to the slider's maximum: 200 * 0.025 = 5 mm, and 5 / 25.4 = 0.19685 in.
        EXPECT_EQ(dialog.hsSmoothDist->value(), 200);
        EXPECT_EQ(dialog.lblSmoothDistance->text(),
                  units == 0 ? QStringLiteral("5.000 mm") : QStringLiteral("0.19685 in"));
    }
    // The loop ends in inches and the unit is shared, so later tests need it back in millimetres.
    SetDisplayUnits(0);
}

// Texts and rectangles are no sources: zero counts, nothing pushed, nothing undone.
TEST_F(OptimizeShapesDialogTest, SelectionWithoutPathsChangesNothing)
{
    auto rect = std::make_unique<RectShape>();
    rect->halfWidth = rect->halfHeight = 5;
    RectShape *r = Add(std::move(rect));
    // A further shape that is not handed to the dialog and must come through unchanged.
    Square(20, 20);
    // Puts an entry on the stack that is not the dialog's. Were Cancel to undo without having
    // applied anything, it would take this one and the count would fall to 0.
    Stack().Push(new UndoChangeSelection(QVector<Shape *>{r}));
    const QByteArray before = SavedBytes();
    {
        OptimizeShapesDialog dialog(nullptr, {r});
        dialog.show();
        // A moved slider must not push a step either when there is no path to work on.
        Step(dialog.hsArcFit, Qt::Key_PageUp);
        EXPECT_FALSE(dialog.applied);
        EXPECT_EQ(dialog.lblResults->text(), QStringLiteral("0 points  -=>  0 points"));
        EXPECT_EQ(dialog.lblResults_stats->text(), QStringLiteral("0 lines / 0 curves -=>  0 lines / 0 curves"));
        dialog.reject();
    }
    // The selection step pushed before the dialog is still there.
    EXPECT_EQ(UndoCount(), 1);
    EXPECT_TRUE(SavedBytes() == before);
}
