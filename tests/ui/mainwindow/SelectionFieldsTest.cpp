// The numeric edit bar of the real window: typed values move, scale and rotate the selection.
#include "core/document/CurrentProject.h"
#include "core/geometry/Rect2.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoStack.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/EditController.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QTest>

namespace {

// 50 x 20 mm.
const char kBarSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path d=\"M10 10 L60 10 L60 30 L10 30 Z\" fill=\"none\" stroke=\"#ff0000\"/></svg>";
const char kUprightSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<path d=\"M10 10 L10 60\" fill=\"none\" stroke=\"#ff0000\"/></svg>";

// Puts the import, the typing and the measuring in one place, so the tests can state their numbers
// against one known drawing. The accessors dereference what the edit bar returns, so the window
// must already have built its controls.
struct BarRig : WindowRig
{
    // Imports the drawing centred at (100, 100) and selects it.
    void Load(const char *svg)
    {
        // A failed assertion leaves this helper but not the test that called it, so the later
        // expectations still run, on a window with nothing loaded.
        ASSERT_TRUE(window->Host().Edits().ImportFile(Write("drawing.svg", svg), Point2(100, 100), true, false))
            << gNotices.join('\n').toStdString();
        window->Form().actionSelect_All->trigger();
        // The import and the selection must not count: the tests expect zero steps right after
        // loading.
        ProgramUndoStack().Clear();
    }
    // Enters a value the way a user does, through key events, so the box's own validation and
    // signals take part. Setting the value in code would skip the keyboard path.
    static void Type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        // Selecting the old text first makes the typed digits replace it instead of being inserted
        // into it.
        box->selectAll();
        QTest::keyClicks(box, text);
        // Return ends the edit, and the spin box then emits editingFinished. The tests read the
        // result straight after this call.
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Measures whatever is selected at the moment of the call, so the shapes under test must stay
    // selected.
    Rect2 Bounds() const { return ShapesBounds(window->Host().Core().Selection().Shapes()); }
    int UndoSteps() const { return ProgramUndoStack().undoList.count; }
    QXYControl &Size() { return *window->Host().EditBar().SizeControl(); }
    QXYControl &Position() { return *window->Host().EditBar().PositionControl(); }
    QXYControl &Scale() { return *window->Host().EditBar().ScaleControl(); }
};

// Compares within 0.001, which leaves room for float rounding. The y axis points up, so x and y
// are the lower left corner: the bar centred at (100, 100) is 75, 90, 50, 20.
void ExpectRect(const Rect2 &r, float x, float y, float w, float h)
{
    EXPECT_NEAR(r.x, x, 1e-3);
    EXPECT_NEAR(r.y, y, 1e-3);
    EXPECT_NEAR(r.width, w, 1e-3);
    EXPECT_NEAR(r.height, h, 1e-3);
}

} // namespace

TEST(SelectionFields, ShowTheSelectionAndAreEnabledOnlyWithOne)
{
    BarRig rig;
    // Nothing has been imported yet, so this is the state of a fresh window with no selection.
    EXPECT_FALSE(rig.Size().isEnabled());
    EXPECT_FALSE(rig.window->Form().actionLock_Aspect->isEnabled());
    rig.Load(kBarSvg);
    EXPECT_TRUE(rig.Size().isEnabled());
    EXPECT_TRUE(rig.window->Host().EditBar().RotateField()->isEnabled());
    EXPECT_TRUE(rig.window->Form().actionLock_Aspect->isEnabled());
    // The fields show the size in millimetres as drawn: 60 - 10 = 50 wide and 30 - 10 = 20 high.
    EXPECT_NEAR(rig.Size().FirstEntry()->value(), 50, 1e-3);
    EXPECT_NEAR(rig.Size().SecondEntry()->value(), 20, 1e-3);
    // Scale is a percentage of the present size, so it rests at 100 for a newly selected shape of
    // whatever size.
    EXPECT_NEAR(rig.Scale().FirstEntry()->value(), 100, 1e-3);
    // The edit origin starts at the centre.
    EXPECT_NEAR(rig.Position().FirstEntry()->value(), 100, 1e-3);
    EXPECT_NEAR(rig.Position().SecondEntry()->value(), 100, 1e-3);
    // Moving the origin changes which point the position fields describe, not the drawing: the
    // lower left corner is 100 - 25 = 75 and 100 - 10 = 90. The button is looked up by object
    // name, so a rename would make this lookup return null.
    rig.window->Host().EditBar().EditOriginWidget()->findChild<QAbstractButton *>("rb_BL")->click();
    EXPECT_NEAR(rig.Position().FirstEntry()->value(), 75, 1e-3);
    EXPECT_NEAR(rig.Position().SecondEntry()->value(), 90, 1e-3);
    rig.window->Host().Core().SetSelection({});
    EXPECT_FALSE(rig.Size().isEnabled());
    EXPECT_FALSE(rig.window->Host().EditBar().EditOriginWidget()->isEnabled());
    EXPECT_NEAR(rig.Size().FirstEntry()->value(), 50, 1e-3); // keeps its last values
}

// The selection's action states reach the window's actions by name: across selections, and
// an action made again under the name of one that is gone.
TEST(SelectionFields, ActionStatesFollowTheSelectionAndReachAnActionMadeAgain)
{
    BarRig rig;
    QAction *duplicate = rig.window->Form().actionDuplicate;
    EditController &edits = rig.window->Host().Edits();
    // No selection has been made yet, so the states are refreshed by hand before the first check.
    edits.UpdateClipboardActions();
    EXPECT_FALSE(duplicate->isEnabled());
    rig.Load(kBarSvg);
    EXPECT_TRUE(duplicate->isEnabled());
    rig.window->Host().Core().SetSelection({});
    EXPECT_FALSE(duplicate->isEnabled());

    QAction *group = rig.window->Form().actionGroup;
    // The name and the parent have to be read before the delete, as the replacement needs both.
    const QString name = group->objectName();
    QWidget *parent = group->parentWidget();
    delete group;
    // Clears the form's pointer so that it does not dangle. The replacement is deliberately not
    // stored here, which leaves its name as the way to find it.
    rig.window->Form().actionGroup = nullptr;
    // The parent owns the new action and deletes it with the window.
    auto *again = new QAction(parent);
    again->setObjectName(name);
    // A new QAction starts out enabled, so finding it disabled afterwards proves that the refresh
    // reached it.
    edits.UpdateClipboardActions();
    EXPECT_FALSE(again->isEnabled()); // nothing selected
    // Placed away from the first drawing and added to it, so that selecting all gives two shapes.
    ASSERT_TRUE(edits.ImportFile(rig.Write("second.svg", kUprightSvg), Point2(150, 150), true, false));
    rig.window->Form().actionSelect_All->trigger();
    ASSERT_EQ(rig.window->Host().Core().Selection().Shapes().size(), 2);
    EXPECT_TRUE(again->isEnabled());
    EXPECT_TRUE(duplicate->isEnabled());
}

// Resizing keeps the anchor fixed, and each edit that changes something adds one step, however
// many shapes or axes it touches.
TEST(SelectionFields, SizeAndScaleAboutTheAnchorAsOneUndoStep)
{
    BarRig rig;
    rig.Load(kBarSvg);
    rig.window->Form().actionLock_Aspect->setChecked(true);
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(2, 2); // lower right: (125, 90)

    // Typing the width the bar already has must not leave an empty step in the history.
    BarRig::Type(rig.Size().FirstEntry(), "50");
    EXPECT_EQ(rig.UndoSteps(), 0);

    // Doubling the width with the aspect locked takes the height from 20 to 40. The right edge
    // stays at 125, so x becomes 125 - 100 = 25, and the bottom stays at 90.
    BarRig::Type(rig.Size().FirstEntry(), "100");
    EXPECT_EQ(rig.UndoSteps(), 1);
    ExpectRect(rig.Bounds(), 25, 90, 100, 40);
    EXPECT_NEAR(rig.Size().SecondEntry()->value(), 40, 1e-3);
    // The new size is now the reference, so the scale still reads 100 and not 200.
    EXPECT_NEAR(rig.Scale().FirstEntry()->value(), 100, 1e-3);

    // With the lock off, 50 percent on the second entry halves the height alone, from 40 to 20.
    rig.window->Form().actionLock_Aspect->setChecked(false);
    BarRig::Type(rig.Scale().SecondEntry(), "50");
    EXPECT_EQ(rig.UndoSteps(), 2);
    ExpectRect(rig.Bounds(), 25, 90, 100, 20);
    EXPECT_NEAR(rig.Scale().SecondEntry()->value(), 100, 1e-3); // back to 100 after the edit

    // One undo for the scale and one for the size lead back to the imported rectangle, and the
    // fields follow.
    rig.window->Form().actionUndo->trigger();
    rig.window->Form().actionUndo->trigger();
    ExpectRect(rig.Bounds(), 75, 90, 50, 20);
    EXPECT_NEAR(rig.Size().FirstEntry()->value(), 50, 1e-3);
}

// No factor can turn a width of 0 into 30, so that entry has to be dropped without a step and
// without a division by zero reaching the shape.
TEST(SelectionFields, AZeroWidthIgnoresANewWidthButTakesANewHeight)
{
    BarRig rig;
    rig.Load(kUprightSvg);
    // Unlocked, so that the height can change without needing a matching factor for the width.
    rig.window->Form().actionLock_Aspect->setChecked(false);
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 2); // bottom left
    ExpectRect(rig.Bounds(), 100, 75, 0, 50);
    BarRig::Type(rig.Size().FirstEntry(), "30");
    EXPECT_EQ(rig.UndoSteps(), 0);
    ExpectRect(rig.Bounds(), 100, 75, 0, 50);
    EXPECT_NEAR(rig.Size().FirstEntry()->value(), 0, 1e-3); // the ignored value is not left on show
    // The height has a usable factor, 80 / 50 = 1.6. The anchor is at the bottom, so y stays at 75
    // and the top moves from 125 to 155.
    BarRig::Type(rig.Size().SecondEntry(), "80");
    EXPECT_EQ(rig.UndoSteps(), 1);
    ExpectRect(rig.Bounds(), 100, 75, 0, 80);
}

TEST(SelectionFields, PositionMovesTheAnchorAndConsecutiveMovesMerge)
{
    BarRig rig;
    rig.Load(kBarSvg);
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 0); // upper left: (75, 110)
    // The anchor is already at x = 75, so nothing moves and no step is made.
    BarRig::Type(rig.Position().FirstEntry(), "75");
    EXPECT_EQ(rig.UndoSteps(), 0);
    // The two edits move the anchor from (75, 110) to (10, 110) and then to (10, 200). The bottom
    // lies 20 below the anchor, hence y = 180, and both moves share one step.
    BarRig::Type(rig.Position().FirstEntry(), "10");
    BarRig::Type(rig.Position().SecondEntry(), "200");
    ExpectRect(rig.Bounds(), 10, 180, 50, 20);
    EXPECT_EQ(rig.UndoSteps(), 1);
    // A single undo must take back the x and the y move together.
    rig.window->Form().actionUndo->trigger();
    ExpectRect(rig.Bounds(), 75, 90, 50, 20);
}

TEST(SelectionFields, MirroredOutputSwapsTheAnchorAndTheTurn)
{
    BarRig rig;
    rig.Load(kBarSvg);
    // The preference is written directly, so the bar is refreshed below before its fields are
    // read.
    rig.prefs.MirrorX = true;
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 1); // left edge, middle
    rig.window->Host().EditBar().UpdateSelectionInfo();
    EXPECT_NEAR(rig.Position().FirstEntry()->value(), 125, 1e-3); // the right edge

    QDoubleSpinBox *rotate = rig.window->Host().EditBar().RotateField()->SpinBox();
    // A turn of zero is no edit and leaves no step.
    BarRig::Type(rotate, "0");
    EXPECT_EQ(rig.UndoSteps(), 0);
    BarRig::Type(rotate, "90");
    EXPECT_EQ(rig.UndoSteps(), 1);
    // The field holds a turn relative to the present state, so it returns to 0 once the turn is
    // applied.
    EXPECT_NEAR(rotate->value(), 0, 1e-9);
    // Kept for the comparison below. The quarter turn stands the bar upright across x = 125, so x
    // is 125 - 10 = 115 either way. The direction shows in y alone: the bar hangs below y = 100 or
    // rises above it.
    const Rect2 mirrored = rig.Bounds();
    EXPECT_NEAR(mirrored.x, 115, 1e-3); // turned a quarter about (125, 100)
    EXPECT_NEAR(mirrored.width, 20, 1e-3);
    EXPECT_NEAR(mirrored.height, 50, 1e-3);
    rig.window->Form().actionUndo->trigger();

    // The same turn unmirrored is -90 about the right edge.
    rig.prefs.MirrorX = false;
    // Without mirroring, the right edge is picked directly, which gives the same pivot (125, 100)
    // as before.
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(2, 1);
    for (const char *angle : {"90", "-90"}) {
        BarRig::Type(rotate, angle);
        const Rect2 turned = rig.Bounds();
        // Checks both directions at once: -90 must land where the mirrored turn did, and 90 must
        // not.
        EXPECT_EQ(turned.y == mirrored.y, angle[0] == '-') << angle;
        // The rectangle's own y is passed in, so this line checks x and the size and leaves y to
        // the line above.
        ExpectRect(turned, 115, turned.y, 20, 50);
        // Restores the flat bar, so the second angle does not add to the first.
        rig.window->Form().actionUndo->trigger();
    }
}

TEST(SelectionFields, InchEntriesShowAndTakeInches)
{
    BarRig rig;
    rig.Load(kBarSvg);
    rig.window->Form().actionLock_Aspect->setChecked(false);
    rig.window->Host().EditBar().EditOriginWidget()->SetOrigin(0, 2);
    // Switches the size entries to inches, while the document stays in millimetres.
    rig.Size().SetUnits(1);
    rig.window->Host().EditBar().UpdateSelectionInfo();
    EXPECT_NEAR(rig.Size().FirstEntry()->value(), 50 / 25.4, 1e-4);
    // SetValues takes millimetres whatever unit is shown: 25.4 is displayed as 1.
    rig.Size().SetValues(25.4f, 25.4f, 0);
    EXPECT_NEAR(rig.Size().FirstEntry()->value(), 1, 1e-6);
    // Puts the real size back in the fields, which the call above had overwritten without touching
    // the shape.
    rig.window->Host().EditBar().UpdateSelectionInfo();
    // 4 inches are 4 * 25.4 = 101.6 mm. The lower left anchor and the open lock keep x, y and the
    // height as they were.
    BarRig::Type(rig.Size().FirstEntry(), "4");
    ExpectRect(rig.Bounds(), 75, 90, 101.6f, 20);
}
