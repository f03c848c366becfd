// Docking, joining and outlining the selection of the real window, checked on the document.
#include "ui/mainwindow/ArrangeController.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/WorkArea.h"
#include "core/state/AppState.h"
#include "core/document/CurrentProject.h"
#include "core/document/LayerTables.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeList.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoClock.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "tests/ui/mainwindow/WindowRig.h"
#include "ui/mainwindow/SelectionFieldsController.h"
#include "ui/machine/Core_MachineControl.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/MachineDocksController.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/FileChoiceController.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

// A polyline through the points, closed when asked, added to the project.
PathShape *AddPolyline(std::initializer_list<Point2> points, bool closed)
{
    // Each point becomes one vertex, in the order given, and the primitives below refer to those
    // vertices by index, so the vertices have to go in first and stay in this order.
    auto *path = new PathShape;
    for (const Point2 &c : points) {
        Vert v;
        v.pos = c;
        path->verts.append(v);
    }
    // The loop links neighbours, giving n - 1 lines for n points. Four corners give 0-1, 1-2 and
    // 2-3, and closing adds 3-0. A closed path needs at least one point, since for an empty list
    // the closing line would start at vertex -1.
    const int n = int(points.size());
    for (int i = 0; i + 1 < n; ++i)
        path->prims.append(Prim{PRIM_LINE, i, i + 1});
    if (closed)
        path->prims.append(Prim{PRIM_LINE, n - 1, 0});
    path->cutSetting = CurrentCutSetting(false);
    // Adding goes through the undo stack, so each shape a test makes is itself an undo step. Tests
    // that count steps therefore read their starting count after the shapes are made.
    ProgramUndoStack().Push(new UndoAddNewShapes(path, nullptr));
    return path;
}

// A window on a 400 by 400 work area for the tests that do not depend on the undo clock. Shapes
// are made through the undo stack and read back from the project's own list, so a test sees what
// an action did to the document.
struct ArrangeRig : WindowRig
{
    ArrangeRig() { ProgramWorkArea().SetSizeB(Point2(400, 400)); }

    PathShape *Add(std::initializer_list<Point2> points, bool closed = false)
    {
        return AddPolyline(points, closed);
    }
    // The corners run from (x, y) along the bottom, up the right side and back along the top. The
    // path is closed, which the join test relies on when it uses a square as the shape that must
    // not be joined.
    PathShape *Square(float x, float y, float size)
    {
        return Add({Point2(x, y), Point2(x + size, y), Point2(x + size, y + size), Point2(x, y + size)}, true);
    }
    // Follows the next links from the head of the project's list and does not descend into groups,
    // so a group counts as one entry. The pointers are the live shapes, which lets tests compare
    // them by identity.
    QVector<Shape *> TopLevel() const
    {
        QVector<Shape *> all;
        for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
            all.push_back(static_cast<Shape *>(n));
        return all;
    }
    // Tests compare this before and after an action: the same count means the action recorded
    // nothing, one more means all its changes went into a single step.
    int UndoSteps() const { return ProgramUndoStack().undoList.count; }
};

} // namespace

TEST(Arrange, DockingSlidesTheSelectionToTheEdgeOrTheNextShape)
{
    ArrangeRig rig;
    Shape *wall = rig.Square(10, 100, 20);   // x 10..30
    Shape *block = rig.Square(200, 100, 20); // same band, further right
    Shape *free = rig.Square(200, 300, 20);  // nothing to its left
    // With separate moves the two shapes travel different distances, block 170 to the left and
    // free 200. One shift shared by both could not meet both expectations below.
    rig.prefs.DockMoveAsGroup = false; // each shape on its own
    rig.window->Host().Core().SetSelection({block, free});
    // Counted after the three squares, whose creation is also on the undo stack.
    const int before = rig.UndoSteps();
    rig.window->Form().actionDock_Left->trigger();
    EXPECT_EQ(rig.UndoSteps(), before + 1);
    // The wall is not selected but still stops the block: its right edge is 10 + 20 = 30, and both
    // lie in the band y 100 to 120.
    EXPECT_NEAR(block->Bounds().x, 30, 1e-3);
    // This shape spans y 300 to 320, which the wall does not reach, so it slides on to the edge of
    // the work area at 0.
    EXPECT_NEAR(free->Bounds().x, 0, 1e-3);
    EXPECT_NEAR(wall->Bounds().x, 10, 1e-3);
    // Both shapes moved in one step, so this single undo also puts free back at 200 before the
    // mirrored part of the test.
    rig.window->Form().actionUndo->trigger();
    EXPECT_NEAR(block->Bounds().x, 200, 1e-3);

    // Mirrored output swaps left and right.
    rig.prefs.MirrorX = true;
    // Block is left out here, so the result depends on free and the work area alone.
    rig.window->Host().Core().SetSelection({free});
    rig.window->Form().actionDock_Left->trigger();
    // The same Dock Left command now ends at the right side of the 400 wide area. The shape is 20
    // wide, so its x becomes 380.
    EXPECT_NEAR(free->Bounds().x + free->Bounds().width, 400, 1e-3);
}

TEST(Arrange, AutoJoinMakesOnePathOfTouchingOpenPathsAsOneStep)
{
    ArrangeRig rig;
    Shape *a = rig.Add({Point2(0, 0), Point2(50, 0)});
    // This end is 0.02 away from the end of the first path at (50, 0). The two do not coincide, so
    // the join has to accept a small gap.
    Shape *b = rig.Add({Point2(50.02f, 0), Point2(50, 50)});
    Shape *closed = rig.Square(100, 100, 10);
    // Guards the test's own premise: if the square were not closed, the check that nothing happens
    // below would say nothing about closed paths.
    ASSERT_TRUE(closed->IsClosed());
    rig.window->Host().Core().SetSelection({closed});
    const int before = rig.UndoSteps();
    rig.window->Form().actionAuto_Join_selected_shapes->trigger();
    EXPECT_EQ(rig.UndoSteps(), before); // only closed paths: nothing
    // The closed square is selected along with the open paths to show that it is passed over and
    // not merged or replaced.
    rig.window->Host().Core().SetSelection({a, b, closed});
    rig.window->Form().actionAuto_Join_selected_shapes->trigger();
    EXPECT_EQ(rig.UndoSteps(), before + 1);
    const QVector<Shape *> shapes = rig.TopLevel();
    // Three shapes become two: the untouched square and the one path made of a and b.
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_TRUE(shapes.contains(closed));
    // The position of the new path in the list is not assumed. The square is known by its pointer,
    // so the other entry must be the joined one.
    Shape *joined = shapes[0] == closed ? shapes[1] : shapes[0];
    EXPECT_FALSE(joined->IsClosed());
    // The tolerance is wider than for the height because the gap may be closed at either end: the
    // width can come out as 50 or 50.02, and both are accepted.
    EXPECT_NEAR(joined->Bounds().width, 50, 0.03);
    EXPECT_NEAR(joined->Bounds().height, 50, 1e-3);
    // One undo has to take away the joined path and bring back both open ones, which makes three
    // shapes again.
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(rig.TopLevel().size(), 3);
}

TEST(Arrange, RubberBandOutlineIsOneClosedPathAroundTheSelection)
{
    ArrangeRig rig;
    Shape *a = rig.Square(0, 0, 10);
    Shape *b = rig.Square(100, 50, 10);
    rig.window->Form().actionRubber_band_outline_from_selection->trigger();
    EXPECT_EQ(rig.TopLevel().size(), 2); // nothing selected: nothing made
    rig.window->Host().Core().SetSelection({a, b});
    rig.window->Form().actionRubber_band_outline_from_selection->trigger();
    const QVector<Shape *> shapes = rig.TopLevel();
    ASSERT_EQ(shapes.size(), 3);
    // The new outline is expected to be the selection afterwards. value(0) gives a null pointer
    // for an empty selection, so a missing outline fails the assertion below and does not crash
    // the test.
    Shape *outline = rig.window->Host().Core().Selection().Shapes().value(0);
    ASSERT_TRUE(outline && outline != a && outline != b);
    EXPECT_TRUE(outline->IsClosed());
    const Rect2 r = outline->Bounds();
    EXPECT_NEAR(r.x, 0, 1e-3);
    EXPECT_NEAR(r.y, 0, 1e-3);
    // The squares reach from (0, 0) to (10, 10) and from (100, 50) to (110, 60), so an outline
    // tight around both measures 110 by 60 from the origin.
    EXPECT_NEAR(r.width, 110, 1e-3);
    EXPECT_NEAR(r.height, 60, 1e-3);
    // Takes away the outline alone; the two squares it was made from remain.
    rig.window->Form().actionUndo->trigger();
    EXPECT_EQ(rig.TopLevel().size(), 2);
}

TEST(Arrange, ALockedShapeAloneIsCopiedAndUnlockedButNotMoved)
{
    ArrangeRig rig;
    Shape *square = rig.Square(10, 10, 20);
    // The lock is set before the shape is selected, because the enabled states checked below are
    // read after the selection is set.
    square->SetLocked(true);
    rig.window->Host().Core().SetSelection({square});
    const Ui_MainWindow &f = rig.window->Form();
    EXPECT_TRUE(f.actionCopy->isEnabled());
    EXPECT_TRUE(f.actionDelete->isEnabled());
    // Copying and deleting stay on for a locked shape, while whatever would move or resize it is
    // off: the docking action and the position and size fields.
    EXPECT_FALSE(f.actionDock_Left->isEnabled());
    EXPECT_FALSE(rig.window->Host().EditBar().PositionControl()->isEnabled());
    EXPECT_FALSE(rig.window->Host().EditBar().SizeControl()->isEnabled());
    // The lock is changed on the shape itself, so the selection is set again to have the actions
    // and fields worked out afresh.
    square->SetLocked(false);
    rig.window->Host().Core().SetSelection({square});
    EXPECT_TRUE(f.actionDock_Left->isEnabled());
    EXPECT_TRUE(rig.window->Host().EditBar().PositionControl()->isEnabled());
}

namespace {

// Milliseconds as the undo stack sees them while a PageRig exists. Time stands still unless a test
// advances it, so whether two moves merge does not depend on how fast the test runs. The value
// carries on from one test to the next, as just the differences matter.
qint32 gClock = 0;
qint32 TestClock() { return gClock; }

// A GRBL whose head position the test gives; it answers only while the test says so.
class ReportingGrbl : public Protocol_GRBL
{
public:
    // While the device is silent the outputs are left untouched and false is returned, which lets
    // a test reach the path where no head position is known. When it answers, z and u are reported
    // as 0.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        if (!answers)
            return false;
        x = reported.x;
        y = reported.y;
        z = u = 0;
        return true;
    }
    // Off at first, so each test starts without a head position until it switches this on.
    bool answers = false;
    Point2 reported;
};

// The window with its laser moves recorded and the device's answer given by the test.
class LaserWindow : public MainWindow
{
public:
    // Requests to move the laser end in laserMoves, where a test can compare their targets and
    // their order. The lambda holds this, so it is valid just as long as the window itself.
    LaserWindow() { Host().MachineDocks().moveLaserTo = [this](const Point2 &p) { laserMoves.push_back(p); }; }
    QVector<Point2> laserMoves;
};

// The window with a clock, a device and modifier keys that the test controls. Box and Run each
// advance the clock by a second, so what follows starts a new undo step; a test that wants two
// moves to merge triggers the actions directly.
struct PageRig
{
    PageRig()
    {
        // Installed before the window is made, so that everything the window does runs on the
        // test's clock.
        SetUndoClockSource(&TestClock);
        window = std::make_unique<LaserWindow>();
        SetAskYesNoHandler(RecordNotice);
        // The question about saving is answered at once with discard, so no dialog waits for a
        // user.
        window->Host().FileChoice().askSave = [](const QString &, const QString &, const QString &) {
            return WindowFileChoice::AnswerDiscard;
        };
        App().CurrentProtocol = &grbl;
        // Read anew each time the window asks for the keys, so changing the modifiers field takes
        // effect with the next action.
        window->Host().keyboardModifiers = [this] { return modifiers; };
        // The area is 400 wide and 300 high. Having unequal sides, it lets a mix-up of width and
        // height show in the page moves.
        ProgramWorkArea().SetSizeB(Point2(400, 300));
        window->show();
    }
    ~PageRig()
    {
        // The application holds a plain pointer to the grbl member, so it is cleared before the
        // member goes.
        App().CurrentProtocol = nullptr;
        // Destroyed by hand because members die in reverse order: grbl and modifiers, which the
        // window's hooks can reach, would otherwise go before the window does.
        window.reset();
        // Put back last, so the window is still taken down on the test's clock.
        SetUndoClockSource(nullptr);
    }
    PathShape *Box(float x0, float y0, float x1, float y1, bool locked = false)
    {
        PathShape *path = AddPolyline({Point2(x0, y0), Point2(x1, y0), Point2(x1, y1), Point2(x0, y1)}, true);
        // Locked after it has been added, so the adding itself is the same for locked and unlocked
        // boxes.
        path->SetLocked(locked);
        // A second is well beyond the 300 ms in which moves are merged, so the next command cannot
        // join this step.
        gClock += 1000;
        return path;
    }
    void Run(QAction *action)
    {
        // The clock moves after the command, not before, so the next command sees a full second of
        // distance.
        action->trigger();
        gClock += 1000;
    }
    int UndoSteps() const { return ProgramUndoStack().undoList.count; }
    Ui_MainWindow &F() { return window->Form(); }

    // The order of these members matters: the preferences come before the scope that points at
    // them, and both before the window, so they outlive it.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<LaserWindow> window;
    ReportingGrbl grbl;
    // Short names for the fields of grbl, so a test can write rig.device = true to make the device
    // answer.
    bool &device = grbl.answers;
    Point2 &reported = grbl.reported;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Compares the lower left corner of the bounds and not their size, so a test that expects a new
// size checks it separately.
void ExpectBox(Shape *s, float x, float y)
{
    EXPECT_NEAR(s->Bounds().x, x, 1e-3);
    EXPECT_NEAR(s->Bounds().y, y, 1e-3);
}

} // namespace

TEST(Arrange, AlignSlotsFollowTheMirroredView)
{
    PageRig rig;
    Shape *a = rig.Box(0, 0, 10, 10), *ref = rig.Box(50, 40, 70, 60);
    // The reference comes last in the selection, and a is the shape that moves to it.
    rig.window->Host().Core().SetSelection({a, ref});
    rig.Run(rig.F().actionAlign_Left);
    // The left edge goes to that of ref at 50, while y stays at 0 because this command works on
    // one axis.
    ExpectBox(a, 50, 0);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Align lefts"));
    rig.prefs.MirrorX = true;
    rig.Run(rig.F().actionAlign_Left);
    // Ref ends at x 70 and a is 10 wide, so a starts at 60. In the mirrored view this is the side
    // that appears on the left.
    ExpectBox(a, 60, 0); // right edges meet
    rig.prefs.MirrorY = true;
    rig.Run(rig.F().actionAlign_Top);
    ExpectBox(a, 60, 40); // bottom edges meet
    rig.Run(rig.F().actionAlign_Centers);
    // The centre of ref is (60, 50). A box of 10 by 10 centred there starts at (55, 45).
    ExpectBox(a, 55, 45);

    // Shift makes the same width proportional.
    rig.modifiers = Qt::ShiftModifier;
    // The width grows from 10 to the 20 of ref. The height is checked because Shift has to double
    // it as well.
    rig.Run(rig.F().actionMake_same_width);
    EXPECT_NEAR(a->Bounds().height, 20, 1e-3);
}

// The flip and rotate slots turn about the centre of the selection as it is now, though the
// selection read its bounds before a shape of it moved.
TEST(Arrange, FlipAndRotateTurnAboutTheSelectionAsItIsNow)
{
    PageRig rig;
    Shape *a = rig.Box(0, 0, 10, 10), *b = rig.Box(50, 40, 70, 60);
    rig.window->Host().Core().SetSelection({a, b});
    const XForm a0 = a->xform, b0 = b->xform;
    Rect2 seen;
    // Reads the bounds while a is still at x 0, which gives the selection the chance to remember a
    // box that the next line makes stale.
    ASSERT_TRUE(rig.window->Host().Core().Selection().Bounds(seen));
    ProgramUndoStack().Push(new UndoMoveShapes(a, {20, 0})); // the selection: x 20 to 70
    // The box now spans x 20 to 70, so the mirror line is at 45 and x becomes 90 - x: a goes from
    // 20..30 to 60..70 and b from 50..70 to 20..40. With the old box of 0 to 70 a would land at
    // 40.
    rig.Run(rig.F().actionFlip_Horizontal);
    ExpectBox(a, 60, 0);
    ExpectBox(b, 20, 40);
    ProgramUndoStack().Push(new UndoMoveShapes(b, {0, 40})); // centre (45, 50)
    rig.Run(rig.F().actionRotate_90_Clockwise);
    // Relative to the centre (45, 50), a spans 15..25 across and -50..-40 up. A clockwise quarter
    // turn takes (dx, dy) to (dy, -dx), which gives x -5..5 and y 25..35.
    ExpectBox(a, -5, 25);
    // Four steps were pushed since the transforms were saved: a move, the flip, another move and
    // the rotation.
    for (int i = 0; i < 4; ++i)
        ProgramUndoStack().Undo();
    // The whole transform is compared, because the bounds of a square look the same even if a flip
    // or a quarter turn were left in it.
    EXPECT_EQ(a->xform, a0);
    EXPECT_EQ(b->xform, b0);
    ExpectBox(a, 0, 0);
    ExpectBox(b, 50, 40);
}

TEST(Arrange, PopUpMenusOfferTheirCommandsInOrder)
{
    PageRig rig;
    QStringList shown;
    QString pick;
    // Stands in for showing the menu, which would wait for a click. The names are all collected
    // before anything is triggered, then the entry named by pick is run as if chosen. If the menu
    // does not hold that entry, it is listed and nothing else happens.
    rig.window->Host().Arranging().runPopup = [&](QMenu &menu) {
        shown.clear();
        for (QAction *a : menu.actions())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        for (QAction *a : menu.actions())
            if (a->objectName() == pick)
                a->trigger();
    };
    Shape *a = rig.Box(0, 0, 10, 10), *ref = rig.Box(30, 30, 40, 50);
    rig.window->Host().Core().SetSelection({a, ref});
    pick = QStringLiteral("actionAlign_Bottom");
    rig.Run(rig.F().actionAlign_Horizontally);
    EXPECT_EQ(shown, (QStringList{"actionAlign_Top", "actionAlign_Horizontal_Centers", "actionAlign_Bottom"}));
    // Ref has its bottom at 30, so a moves up from 0 to 30 and keeps its x.
    ExpectBox(a, 0, 30);
    // The pick is still Align Bottom, which this menu and the two distribute menus do not contain,
    // so they are opened and listed without moving anything.
    rig.Run(rig.F().actionAlign_Vertically);
    EXPECT_EQ(shown, (QStringList{"actionAlign_Left", "actionAlign_Vertical_Centers", "actionAlign_Right"}));
    rig.Run(rig.F().actionDistribute_Horizontally);
    EXPECT_EQ(shown, (QStringList{"actionDistribute_Horizontal_Spaced", "actionDistribute_Horizontal_Centered"}));
    rig.Run(rig.F().actionDistribute_Vertically);
    EXPECT_EQ(shown, (QStringList{"actionDistribute_Vertical_Spaced", "actionDistribute_Vertical_Centered"}));
    pick = QStringLiteral("actionMove_to_Lower_Left");
    rig.Run(rig.F().actionMove_Selection);
    // The separator counts as an entry, so the 20 names include the "-" expected at index 10.
    ASSERT_EQ(shown.size(), 20);
    EXPECT_EQ(shown.first(), QStringLiteral("actionMove_to_Page_Center"));
    EXPECT_EQ(shown[10], QStringLiteral("-"));
    EXPECT_EQ(shown.last(), QStringLiteral("actionMove_Laser_to_Right_of_Selection"));
    // The selection box runs from (0, 30) to (40, 50), so going to the lower left shifts both
    // shapes down by 30 and a ends at the origin.
    ExpectBox(a, 0, 0);
}

TEST(Arrange, GroupUngroupAndBreakApartSlotsLeaveLockedShapesAlone)
{
    PageRig rig;
    Shape *a = rig.Box(0, 0, 10, 10), *locked = rig.Box(20, 0, 30, 10, true);
    rig.window->Host().Core().SetSelection({a, locked});
    const int steps = rig.UndoSteps();
    rig.Run(rig.F().actionGroup);
    EXPECT_EQ(rig.UndoSteps(), steps) << "one unlocked shape: no group";
    rig.Run(rig.F().actionBreak_apart);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Break apart"));
    // The box was a closed path of four lines and comes apart into four pieces, which become the
    // selection. The locked box is not among them.
    EXPECT_EQ(rig.window->Host().Core().Selection().Count(), 4);
    EXPECT_TRUE(CurrentProject()->shapes.Contains(locked));

    // Ungroup takes the unlocked groups only; their children become the selection.
    Shape *p1 = rig.Box(100, 0, 110, 10), *p2 = rig.Box(120, 0, 130, 10), *p3 = rig.Box(140, 0, 150, 10),
          *p4 = rig.Box(160, 0, 170, 10), *path = rig.Box(180, 0, 190, 10);
    ProgramUndoStack().Push(new UndoGroupShapes({p1, p2}));
    // Pushing the group step leaves the new group selected, which is how the test gets hold of it.
    Shape *g1 = rig.window->Host().Core().Selection().Shapes().value(0);
    ProgramUndoStack().Push(new UndoGroupShapes({p3, p4}));
    Shape *g2 = rig.window->Host().Core().Selection().Shapes().value(0);
    ASSERT_TRUE(g1 && g2 && g1->IsGroup() && g2->IsGroup() && g1 != g2);
    // Locked after grouping, so p3 and p4 are already inside when the group becomes one that
    // Ungroup must skip.
    g2->SetLocked(true);
    rig.window->Host().Core().SetSelection({g1, path, g2});
    rig.Run(rig.F().actionUngroup);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Ungroup shapes"));
    // The plain path and the locked group drop out of the selection although they were in it, and
    // both stay in the project.
    EXPECT_EQ(rig.window->Host().Core().Selection().Shapes(), (QVector<Shape *>{p1, p2}));
    EXPECT_TRUE(CurrentProject()->shapes.Contains(g2));
    EXPECT_TRUE(CurrentProject()->shapes.Contains(path));
}

TEST(Arrange, PageMovesPlaceTheSelectionBoxAndMergeWithin300ms)
{
    PageRig rig;
    Shape *a = rig.Box(100, 100, 110, 120), *locked = rig.Box(150, 80, 160, 90, true);
    rig.window->Host().Core().SetSelection({a, locked});
    const int steps = rig.UndoSteps();
    rig.Run(rig.F().actionMove_to_Upper_Left);
    // The box (100..160 x 80..120) goes to x 0 and its top to 300; the locked shape stays.
    ExpectBox(a, 0, 280);
    ExpectBox(locked, 150, 80);
    EXPECT_EQ(ProgramUndoStack().UndoName(), QStringLiteral("Move selection"));

    // From here a is alone, so the selection box is its own 10 by 20 and the expected corners
    // follow from its size.
    rig.window->Host().Core().SetSelection({a});
    rig.prefs.MirrorX = true;
    rig.Run(rig.F().actionMove_to_Upper_Left);
    // Its right edge meets the right side of the area: 400 - 10 = 390. The y remains 300 - 20 =
    // 280.
    ExpectBox(a, 390, 280); // the mirrored view's upper left
    rig.prefs.MirrorX = false;
    rig.Run(rig.F().actionMove_to_Left);
    // Moves to a single side change one axis: Left keeps y at 280, and Bottom then keeps x at 0.
    ExpectBox(a, 0, 280);
    rig.Run(rig.F().actionMove_to_Bottom);
    ExpectBox(a, 0, 0);
    rig.Run(rig.F().actionMove_to_Page_Center);
    // The page centre is (200, 150). Half the box is 5 by 10, so its corner is at (195, 140).
    ExpectBox(a, 195, 140);
    // Five page moves have run since the count was taken, each a second apart and so each a step
    // of its own.
    EXPECT_EQ(rig.UndoSteps(), steps + 5);

    // Two moves less than 300 ms apart are one step.
    rig.F().actionMove_to_Right->trigger();
    gClock += 100;
    rig.F().actionMove_to_Top->trigger();
    EXPECT_EQ(rig.UndoSteps(), steps + 6);
    ExpectBox(a, 390, 280);
    // Undoing the merged step goes back past both moves to the page centre, not to the place
    // between them.
    rig.F().actionUndo->trigger();
    ExpectBox(a, 195, 140);
    EXPECT_TRUE(rig.window->laserMoves.isEmpty());
}

TEST(Arrange, LaserMovesGoToThePointOfTheSelection)
{
    PageRig rig;
    Shape *a = rig.Box(100, 100, 120, 140);
    rig.window->Host().Core().SetSelection({a});
    const int steps = rig.UndoSteps();
    // The box spans x 100 to 120 and y 100 to 140, so its upper left is (100, 140), the first
    // target recorded.
    rig.Run(rig.F().actionMove_Laser_to_Upper_Left_of_Selection);
    // With Ctrl held the page move commands send the laser to that point of the selection and
    // leave the shapes where they are.
    rig.modifiers = Qt::ControlModifier;
    rig.Run(rig.F().actionMove_to_Lower_Right);
    rig.Run(rig.F().actionMove_to_Left);
    rig.modifiers = Qt::NoModifier;
    // The device does not answer yet, so the move to an edge aims at its middle: x is (100 + 120)
    // / 2 = 110.
    rig.Run(rig.F().actionMove_Laser_to_Top_of_Selection);
    rig.device = true;
    // Once the head position is known, an edge move keeps the other coordinate of the head: x
    // stays 12 and y goes to the top at 140.
    rig.reported = Point2(12, 30);
    rig.Run(rig.F().actionMove_Laser_to_Top_of_Selection);
    EXPECT_EQ(rig.window->laserMoves,
              (QVector<Point2>{Point2(100, 140), Point2(120, 100), Point2(100, 120), Point2(110, 140),
                               Point2(12, 140)}));
    EXPECT_EQ(rig.UndoSteps(), steps) << "the shapes stay";
    // The head read for the edge move is the machine control's and the move dock's too.
    EXPECT_EQ(rig.window->Host().Canvas().LaserPosition(), Point2(12, 30));
    EXPECT_EQ(rig.window->Host().MachineDocks().MachineControl()->LastHeadPosition(), Point2(12, 30));
    EXPECT_EQ(rig.window->Host().MachineDocks().MovePanel()->lblXPos->text(), QStringLiteral("X: 12.00"));
    EXPECT_EQ(rig.window->Host().MachineDocks().MovePanel()->lblYPos->text(), QStringLiteral("Y: 30.00"));
}

TEST(Arrange, MoveToLaserPositionUsesTheJobOriginCorner)
{
    PageRig rig;
    Shape *a = rig.Box(100, 100, 120, 140);
    rig.window->Host().Core().SetSelection({a});
    // The first value is the horizontal and the second the vertical place of the origin, so 1 and
    // 1 mean the centre. The device is silent here, and the middle of the work area takes the
    // place of the head position.
    rig.F().owJobOrigin->SetOrigin(1, 1);
    rig.Run(rig.F().actionMove_to_Laser_Position);
    ExpectBox(a, 190, 130); // its centre on the work area's centre (200, 150)

    rig.device = true;
    rig.reported = Point2(50, 40);
    rig.F().owJobOrigin->SetOrigin(0, 2); // bottom left: h 0, v 2
    rig.Run(rig.F().actionMove_to_Laser_Position);
    // The lower left corner of the box goes exactly to the reported head position, with no offset
    // for its size, because the job origin is that corner.
    ExpectBox(a, 50, 40);
    // One answer from the device has to reach the machine control, the labels of the move dock and
    // the canvas alike, so that they agree on where the head is.
    EXPECT_EQ(rig.window->Host().MachineDocks().MachineControl()->LastHeadPosition(), Point2(50, 40));
    EXPECT_EQ(rig.window->Host().MachineDocks().MovePanel()->lblXPos->text(), QStringLiteral("X: 50.00"));
    EXPECT_EQ(rig.window->Host().MachineDocks().MovePanel()->lblYPos->text(), QStringLiteral("Y: 40.00"));
    EXPECT_EQ(rig.window->Host().Canvas().LaserPosition(), Point2(50, 40));
}
