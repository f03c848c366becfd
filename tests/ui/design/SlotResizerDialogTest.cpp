// The slot resizer dialog on real shapes: remembered thicknesses, the report of what it
// cannot resize, and each Apply one "Resize Slots" step that the next one builds on.
#include "core/base/DisplayUnits.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/RectShape.h"
#include "core/undo/UndoStack.h"
#include "tests/geometry/vector/VectorTestSupport.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/SlotResizerDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A 20 x 20 square with a notch 3 wide and `depth` deep in its top edge.
PathShape *Notched(float depth)
{
    // The notch spans x 8.5 to 11.5 and its floor lies at y 20 - depth, so Notched(2) has its
    // floor at 18. A depth of 2 is also the old size SlotRig sets, so the dialog finds this slot
    // without any input.
    return vectortest::Poly({{0, 0}, {20, 0}, {20, 20}, {11.5f, 20}, {11.5f, 20 - depth},
                             {8.5f, 20 - depth}, {8.5f, 20}, {0, 20}},
                            true)
        .release();
}

float NotchBottom(Shape *s)
{
    // The lowest vertex above the bottom edge is the notch's floor.
    auto *p = static_cast<PathShape *>(s);
    const XForm t = p->FullTransform();
    // Starting from the top edge makes a shape without a notch return 20. The 1e-3 limit below
    // skips the vertices of the bottom edge even when mapping leaves them slightly off zero.
    float low = 20;
    for (const Vert &v : p->verts)
        if (t.Map(v.pos).y > 1e-3f)
            low = std::min(low, t.Map(v.pos).y);
    return low;
}

struct SlotRig
{
    SlotRig()
    {
        // These values are static and outlive each dialog, so they are set afresh here. Otherwise
        // a test would start from the sizes that an earlier one typed.
        SlotResizerDialog::rememberedTolerance = 0.1f;
        SlotResizerDialog::rememberedNewSize = 3.0f;
        SlotResizerDialog::rememberedOldSize = 2.0f;
        ProgramUndoStack().Clear();
    }
    // The destructor body runs before the members are destroyed, so the undo steps go while the
    // project they worked on still exists.
    ~SlotRig() { ProgramUndoStack().Clear(); }
    Shape *Add(Shape *s)
    {
        project.AddShape(s, false);
        return s;
    }
    // Members are built in this order and destroyed in reverse. Each scope object therefore ends
    // before the object it points to, and the project lives wholly inside the preferences scope.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
};

} // namespace

TEST(SlotResizerDialog, ValuesOfTheLastUseComeBack)
{
    SlotRig rig;
    {
        SlotResizerDialog dialog(nullptr);
        // 0.1f widened to double is about 0.1000000015. The exact comparison with 0.1 holds
        // because the spin box rounds its value to its number of decimals.
        EXPECT_DOUBLE_EQ(dialog.sbTolerance->value(), 0.1);
        EXPECT_DOUBLE_EQ(dialog.sbNewSize->value(), 3.0);
        EXPECT_DOUBLE_EQ(dialog.sbOldSize->value(), 2.0);
        EXPECT_EQ(dialog.lblOldUnits->text(), QStringLiteral("mm"));
        dialog.sbTolerance->setValue(0.25);
        dialog.sbNewSize->setValue(6);
        dialog.sbOldSize->setValue(4.5);
    }
    SlotResizerDialog again(nullptr);
    EXPECT_DOUBLE_EQ(again.sbTolerance->value(), 0.25);
    EXPECT_DOUBLE_EQ(again.sbNewSize->value(), 6.0);
    EXPECT_DOUBLE_EQ(again.sbOldSize->value(), 4.5);
    // The remembered size must reach the resizer as well as the spin box, without an edit by the
    // user.
    EXPECT_FLOAT_EQ(again.resizer.oldSize, 4.5f);
}

TEST(SlotResizerDialog, InchesShowFiveDecimalsAndTravelInMillimetres)
{
    SlotRig rig;
    // The display unit is global, so it is set before the dialog is built and put back to 0 below,
    // where other tests expect millimetres.
    SetDisplayUnits(2);
    {
        SlotResizerDialog dialog(nullptr);
        EXPECT_EQ(dialog.sbNewSize->decimals(), 5);
        EXPECT_EQ(dialog.lblTolUnits->text(), DistanceUnitLabel);
        // 3 mm is 0.11811 inches at five decimals, hence the tolerance of one unit in the last
        // place.
        EXPECT_NEAR(dialog.sbNewSize->value(), 3 / 25.4, 1e-5);
        EXPECT_NEAR(dialog.sbOldSize->maximum(), 200 / 25.4, 1e-4);
        dialog.sbNewSize->setValue(0.2);
        // The box holds inches but the resizer gets millimetres: 0.2 x 25.4 = 5.08.
        EXPECT_NEAR(dialog.resizer.newSize, 5.08f, 1e-3);
    }
    SetDisplayUnits(0);
    EXPECT_NEAR(SlotResizerDialog::rememberedNewSize, 5.08f, 1e-3);
}

TEST(SlotResizerDialog, UnsupportedShapesAreNamedAndLeftOut)
{
    SlotRig rig;
    auto *group = new GroupShape;
    // The child alone would match the old size of 2. Leaving no match for the group shows that the
    // dialog does not look inside it.
    group->AddChild(Notched(2), false);
    rig.Add(group);
    auto *ellipse = static_cast<EllipseShape *>(rig.Add(new EllipseShape));
    ellipse->radiusX = ellipse->radiusY = 5;
    auto *locked = static_cast<RectShape *>(rig.Add(new RectShape));
    locked->halfWidth = locked->halfHeight = 1;
    // An unlocked rectangle would be a supported shape, so the lock alone puts this one in the
    // report.
    locked->SetLocked(true);
    Shape *open = rig.Add(vectortest::Poly({{0, 0}, {10, 0}}).release());
    const QString head = QStringLiteral("Your selection contains the following unsupported items:\n");
    struct Case
    {
        QVector<Shape *> selection;
        QString status;
        // The number of shapes the dialog holds after SetSelection. The open path is reported and
        // yet kept, so its count is 1, but it gives no match.
        int kept;
    } cases[] = {
        {{group, ellipse}, head + "- Grouped shapes\n- Shapes that are not paths or rectangles\n", 0},
        {{locked}, head + "- Shapes that are not paths or rectangles\n", 0},
        {{open}, head + "- Shapes that are not closed\n", 1},
    };
    for (const Case &c : cases) {
        SlotResizerDialog dialog(nullptr);
        dialog.SetSelection(c.selection);
        dialog.show();
        EXPECT_EQ(dialog.lblStatus->text(), c.status);
        EXPECT_EQ(dialog.shapes.size(), c.kept);
        EXPECT_TRUE(dialog.resizer.matches.empty());
        EXPECT_TRUE(dialog.ApplyResize().isEmpty());
    }
    EXPECT_FALSE(ProgramUndoStack().CanUndo());
}

TEST(SlotResizerDialog, EachApplyIsOneStepOnTheShapesOfTheLast)
{
    SlotRig rig;
    Shape *part = rig.Add(Notched(2));
    SlotResizerDialog dialog(nullptr);
    dialog.SetSelection({part});
    dialog.show();
    EXPECT_EQ(dialog.lblStatus->text(), QString());
    ASSERT_EQ(dialog.resizer.matches.size(), 1u);
    QTest::mouseClick(dialog.pbApply, Qt::LeftButton);
    ASSERT_EQ(dialog.shapes.size(), 1);
    Shape *first = dialog.shapes[0];
    EXPECT_NE(first, part);
    // The old depth of 2 became the new size of 3, so the floor moved from 18 to 20 - 3 = 17.
    EXPECT_NEAR(NotchBottom(first), 17, 1e-3);

    // The second step resizes the 3 mm slot the first made.
    dialog.sbOldSize->setValue(3);
    dialog.sbNewSize->setValue(5);
    // Editing the sizes is enough to recompute the matches. The new slot is found on the replaced
    // shape the dialog now holds, without a new SetSelection.
    ASSERT_EQ(dialog.resizer.matches.size(), 1u);
    QTest::mouseClick(dialog.pbApply, Qt::LeftButton);
    ASSERT_EQ(dialog.shapes.size(), 1);
    EXPECT_NEAR(NotchBottom(dialog.shapes[0]), 15, 1e-3);
    // Each step replaces the shape in the project instead of adding one beside it.
    EXPECT_EQ(rig.project.ShapeCount(), 1);

    UndoStack &stack = ProgramUndoStack();
    EXPECT_EQ(stack.undoList.count, 2);
    EXPECT_EQ(stack.UndoName(), QStringLiteral("Resize Slots"));
    stack.Undo();
    EXPECT_EQ(stack.UndoName(), QStringLiteral("Resize Slots"));
    stack.Undo();
    // Comparing pointers shows that undo brings back the original object itself and not an equal
    // copy, so a step has to keep the shape it replaced.
    EXPECT_EQ(rig.project.shapes.head, part);

    // Nothing left to match: Apply pushes nothing and keeps its shapes.
    dialog.SetSelection({part});
    // The notch is 2 deep again after both undos, far from 7 with a tolerance of 0.1.
    dialog.sbOldSize->setValue(7);
    QTest::mouseClick(dialog.pbApply, Qt::LeftButton);
    EXPECT_EQ(dialog.shapes, QVector<Shape *>{part});
    EXPECT_FALSE(stack.CanUndo());
}

TEST(SlotResizerDialog, ModeButtonsRecomputeOnlyOnAChange)
{
    SlotRig rig;
    Shape *part = rig.Add(Notched(2));
    SlotResizerDialog dialog(nullptr);
    int recomputed = 0;
    // Set before the selection, so that a recompute caused by SetSelection would be counted too.
    dialog.matchesChanged = [&] { ++recomputed; };
    dialog.SetSelection({part});
    dialog.show();
    EXPECT_EQ(recomputed, 1); // the first showing
    EXPECT_EQ(dialog.resizer.matches.size(), 1u);
    dialog.rbTabHeight->click();
    EXPECT_EQ(recomputed, 2);
    EXPECT_EQ(dialog.resizer.mode, int(Slot_TabHeight));
    EXPECT_TRUE(dialog.resizer.matches.empty());
    dialog.rbSlotDepth->click();
    EXPECT_EQ(recomputed, 3);
    EXPECT_EQ(dialog.resizer.matches.size(), 1u);
    // This button is already checked, so the mode does not change and the count stays at 3.
    dialog.rbSlotDepth->click();
    EXPECT_EQ(recomputed, 3);
}
