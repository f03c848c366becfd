// The align tools helper on real shapes: each try replaces the previous one on the undo
// stack, Cancel leaves the shapes as they were, and hovering applies after the delay.
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTransform.h"
#include "geometry/vector/ShapeArrange.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/AlignToolsHelper.h"
#include "ui/widgets/HoverPushButton.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the align dialog with simulated hovers, clicks and keys on two squares, then reads back
// the shapes and the undo stack. The dialog hands a chosen alignment to a callback, which the
// tests route to the rig; the rig runs the real arrange code on the same stack the dialog was
// given, so the dialog can take a try back. The rig has to exist before the dialog and outlive it,
// because the callback and the stack reference point into it. The last test checks the hover delay
// on a button alone.
struct AlignRig
{
    AlignRig()
    {
        for (PathShape *s : {a, b})
            project.AddShape(s, false);
    }
    ~AlignRig()
    {
        // Goes before the deletes, because undo steps such as the move pushed in a test are built
        // on pointers to these shapes.
        stack.Clear();
        for (PathShape *s : {a, b})
            project.RemoveShape(s, false), delete s;
    }
    // The left and top edges only: enough to tell the alignments apart.
    void Align(int code)
    {
        // Counts calls, not moves, so a test can tell that a repeated hover or click did not reach
        // the callback.
        ++calls;
        const QVector<Shape *> sel{a, b};
        if (code == AlignToolsHelper::Left)
            ShapeArrange::AlignShapesX(stack, sel, 0, QStringLiteral("lefts"));
        else if (code == AlignToolsHelper::Top)
            ShapeArrange::AlignShapesY(stack, sel, 2, QStringLiteral("tops"));
        else
            ShapeArrange::AlignShapeCenters(stack, sel);
    }
    // Member order matters: prefs and project exist before the scopes that point at them, and
    // those scopes end before their targets are destroyed.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    UndoStack stack;
    PathShape *a = kxtest::Square(nullptr, 0, 0, 10);
    PathShape *b = kxtest::Square(nullptr, 40, 30, 20); // the reference: selected last
    int calls = 0;
};

int UndoDepth(const UndoStack &stack)
{
    int n = 0;
    for (MinNode *node = stack.undoList.head; node; node = node->next)
        ++n;
    return n;
}

void Hover(HoverPushButton *button)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(button, &enter);
    // The spy is attached after the enter event, which works because the trigger comes with a
    // delay. wait() runs the event loop until then, for 2 s at most.
    QSignalSpy trigger(button, &HoverPushButton::HoverTrigger);
    ASSERT_TRUE(trigger.wait(2000));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
}

} // namespace

TEST(AlignToolsHelper, LaterTryReplacesEarlierAndOkKeepsIt)
{
    AlignRig rig;
    AlignToolsHelper dialog(nullptr, [&](int c) { rig.Align(c); }, rig.stack);
    dialog.show();
    Hover(dialog.pbAlignLeft);
    EXPECT_NEAR(rig.a->Bounds().x, 40, 1e-3);
    Hover(dialog.pbAlignLeft); // the same button again applies nothing new
    QTest::mouseClick(dialog.pbAlignLeft, Qt::LeftButton);
    EXPECT_EQ(rig.calls, 1);
    // Top first takes Left back, so x of a goes 0, 40, 0 and a single step remains.
    Hover(dialog.pbAlignTop);
    dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.LastAlignment(), AlignToolsHelper::Top);
    EXPECT_NEAR(rig.a->Bounds().x, 0, 1e-3); // left taken back
    EXPECT_NEAR(rig.a->Bounds().Top(), rig.b->Bounds().Top(), 1e-3);
    EXPECT_EQ(UndoDepth(rig.stack), 1);
}

TEST(AlignToolsHelper, CancelAndEscapeTakeTheTryBackOkWithoutTryChangesNothing)
{
    // Ways 0 and 1 make a center try and end it with Cancel or Escape; way 2 accepts without a
    // try.
    for (int way = 0; way < 3; ++way) {
        AlignRig rig;
        AlignToolsHelper dialog(nullptr, [&](int c) { rig.Align(c); }, rig.stack);
        dialog.show();
        if (way < 2)
            QTest::mouseClick(dialog.pbAlignCenter, Qt::LeftButton);
        if (way == 0)
            dialog.buttonBox->button(QDialogButtonBox::Cancel)->click();
        else if (way == 1)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_NEAR(rig.a->Bounds().x, 0, 1e-3) << way;
        EXPECT_NEAR(rig.a->Bounds().y, 0, 1e-3) << way;
        EXPECT_EQ(UndoDepth(rig.stack), 0) << way;
    }
}

TEST(AlignToolsHelper, TryThatMovesNothingNeverUndoesAnEarlierStep)
{
    AlignRig rig;
    rig.stack.Push(new UndoMoveShapes(rig.a, Point2(5, 0))); // the user's own earlier step
    // Locked after the first move, so that both tries find nothing to move. A dialog that undid
    // one step per try regardless would remove the user's move, and x would drop from 5 to 0.
    rig.a->SetLocked(true);
    rig.b->SetLocked(true);
    AlignToolsHelper dialog(nullptr, [&](int c) { rig.Align(c); }, rig.stack);
    dialog.show();
    QTest::mouseClick(dialog.pbAlignLeft, Qt::LeftButton);
    QTest::mouseClick(dialog.pbAlignTop, Qt::LeftButton);
    dialog.reject();
    EXPECT_EQ(UndoDepth(rig.stack), 1);
    EXPECT_NEAR(rig.a->Bounds().x, 5, 1e-3);
}

TEST(HoverPushButton, ShortStayEmitsNoTrigger)
{
    HoverPushButton button;
    button.show();
    QSignalSpy enter(&button, &HoverPushButton::HoverEnter), leave(&button, &HoverPushButton::HoverLeave),
        trigger(&button, &HoverPushButton::HoverTrigger);
    QEvent in(QEvent::Enter), out(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &in);
    QCoreApplication::sendEvent(&button, &out);
    // Waits past the full delay, so a timer that survived the leave event would have fired before
    // the count.
    QTest::qWait(HoverPushButton::kHoverDelayMs + 150);
    EXPECT_EQ(enter.count(), 1);
    EXPECT_EQ(leave.count(), 1);
    EXPECT_EQ(trigger.count(), 0);
}
