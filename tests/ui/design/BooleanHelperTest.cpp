// The boolean assistant: each button replaces the one applied "Weld shapes" group, hovering
// previews small shapes only, rejecting restores A, B and their selection, and the dialog's
// place is kept between openings.
#include "core/platform/DesktopServices.h"
#include "geometry/vector/BooleanBuilder.h"
#include "tests/geometry/vector/OperationUndoFixture.h"
#include "tests/geometry/vector/VectorTestSupport.h"
#include "ui/design/BooleanHelper.h"
#include "ui/widgets/HoverPushButton.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace {

// Runs the boolean dialog against the real builder, with two overlapping squares in a project and
// the fixture's undo stack. A button press goes through the callback from Combine(), which works
// on whatever the window has selected at that moment; the result then becomes the selection, where
// ResultBounds() finds it. Replacing a result therefore depends on the undo bringing back both the
// sources and their selection before the next operation runs. The tests compare the dialog's own
// state (current, applied, the checked button) with the project, the stack and the saved bytes.
class BooleanHelperTest : public OperationUndoTest
{
protected:
    void SetUp() override
    {
        // The base part comes first, since Add and window belong to it. The squares overlap from 5
        // to 10 on both axes, which gives the four operations four different bounds.
        OperationUndoTest::SetUp();
        a = Add(vectortest::Rect(0, 0, 10, 10));
        b = Add(vectortest::Rect(5, 5, 15, 15));
        window.SetSelection({a, b});
    }
    // The boolean command as the window runs it, on the window part's selection.
    std::function<bool(int)> Combine()
    {
        // The selection is read when the callback runs, not when it is made. The returned bool
        // tells the dialog whether there was a result.
        return [this](int code) {
            BooleanBuilder builder;
            return builder.CombineSelection(Stack(), window.Selection().Shapes(), code);
        };
    }
    Rect2 ResultBounds()
    {
        // Anything but exactly one selected shape gives a default rectangle, so a leftover source
        // in the selection shows up as wrong bounds.
        const QVector<Shape *> shown = window.Selection().Shapes();
        return shown.size() == 1 ? shown[0]->Bounds() : Rect2();
    }
    static void Click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The pointer enters the button and stays there for ms.
    static void Rest(HoverPushButton *button, int ms)
    {
        // Does not demand a trigger, because some tests rest for less than the delay and expect
        // nothing to happen.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(button, &enter);
        QTest::qWait(ms);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(button, &leave);
    }

    PathShape *a = nullptr;
    PathShape *b = nullptr;
};

bool Near(float x, float y) { return std::fabs(x - y) < 0.01f; }

} // namespace

TEST_F(BooleanHelperTest, EachButtonReplacesTheAppliedResult)
{
    const QByteArray before = SavedBytes();
    const struct
    {
        // A pointer to member, because the table is built before the dialog whose buttons it
        // names.
        HoverPushButton *BooleanHelper::*button;
        int current;
        float x0, y0, x1, y1;
    } cases[] = {{&BooleanHelper::pbUnion, 1, 0, 0, 15, 15},
                 {&BooleanHelper::pbIntersection, 2, 5, 5, 10, 10},
                 {&BooleanHelper::pbDiff1, 3, 0, 0, 10, 10},
                 {&BooleanHelper::pbDiff2, 4, 5, 5, 15, 15}};
    {
        // The block ends the dialog before the final checks, so they see what remains after it is
        // gone.
        BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
        dialog.show();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.current);
            Click(dialog.*c.button);
            EXPECT_EQ(dialog.current, c.current);
            EXPECT_TRUE(dialog.applied);
            // Compares each of the four buttons, so a button left checked from the previous
            // operation fails too.
            for (HoverPushButton *other : {dialog.pbUnion, dialog.pbIntersection, dialog.pbDiff1, dialog.pbDiff2})
                EXPECT_EQ(other->isChecked(), other == dialog.*c.button);
            const Rect2 r = ResultBounds();
            EXPECT_TRUE(Near(r.x, c.x0) && Near(r.y, c.y0) && Near(r.x + r.width, c.x1) &&
                        Near(r.y + r.height, c.y1))
                << r.x << " " << r.y << " " << r.width << " " << r.height;
            EXPECT_EQ(UndoCount(), 1);
            // The replaced result must not stay behind as a step that could be redone.
            EXPECT_FALSE(Stack().CanRedo());
            EXPECT_FALSE(project->ContainsShape(a) || project->ContainsShape(b));
        }
        // Pressing the checked button again: no undo and redo cycle, the result stays.
        Shape *shown = window.Selection().Shapes().value(0);
        // The click alone could uncheck a checkable button; the dialog has to keep it checked
        // while its result is still applied.
        Click(dialog.pbDiff2);
        EXPECT_TRUE(dialog.pbDiff2->isChecked());
        EXPECT_EQ(window.Selection().Shapes().value(0), shown);
        EXPECT_TRUE(project->ContainsShape(shown));
        // Back to union, then Reset, then intersection and OK.
        Click(dialog.pbUnion);
        // Reset leaves no operation chosen (current 0) and no step on the stack, yet the dialog
        // stays usable for the next two clicks.
        Click(dialog.pbReset);
        EXPECT_EQ(dialog.current, 0);
        EXPECT_FALSE(dialog.pbUnion->isChecked());
        EXPECT_EQ(UndoCount(), 0);
        EXPECT_TRUE(project->ContainsShape(a) && project->ContainsShape(b));
        Click(dialog.pbUnion);
        Click(dialog.pbIntersection);
        Click(dialog.buttonBox->button(QDialogButtonBox::Ok));
    }
    ExpectStep(before, QStringLiteral("Weld shapes"), 0);
    // The intersection spans 5 to 10, so x is 5 and the width is 5; the union taken back before it
    // would give 0 and 15.
    const Rect2 r = ResultBounds();
    EXPECT_TRUE(Near(r.x, 5) && Near(r.width, 5));
}

// No result (disjoint shapes intersected): the sources stay, no button is checked, and the
// same button can be tried again.
TEST_F(BooleanHelperTest, OperationWithoutResultLeavesTheSources)
{
    // Moves b to 45..55 in x, clear of a at 0..10.
    b->Translate(Point2(40, 0));
    BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
    dialog.show();
    Click(dialog.pbIntersection);
    EXPECT_EQ(dialog.current, 0);
    EXPECT_FALSE(dialog.applied);
    EXPECT_FALSE(dialog.pbIntersection->isChecked());
    EXPECT_EQ(UndoCount(), 0);
    // A union of disjoint shapes does succeed, so the failing intersection now follows an applied
    // result. That result is still taken back, with nothing put in its place: current falls from 1
    // to 0 and the stack is empty.
    Click(dialog.pbUnion);
    EXPECT_EQ(dialog.current, 1);
    Click(dialog.pbIntersection);
    EXPECT_EQ(dialog.current, 0);
    EXPECT_EQ(UndoCount(), 0);
    EXPECT_TRUE(project->ContainsShape(a) && project->ContainsShape(b));
}

TEST_F(BooleanHelperTest, EscapeRestoresShapesAndSelection)
{
    const QByteArray before = SavedBytes();
    // Both passes use the same two shapes, so the second one also depends on the first having
    // restored the selection it opens with.
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape);
        {
            BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
            dialog.show();
            Click(dialog.pbDiff2);
            EXPECT_EQ(UndoCount(), 1);
            if (escape)
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                Click(dialog.buttonBox->button(QDialogButtonBox::Cancel));
        }
        EXPECT_EQ(UndoCount(), 0);
        // Vector equality compares pointers and order: the original objects must return, a before
        // b, not copies of them.
        EXPECT_EQ(window.Selection().Shapes(), (QVector<Shape *>{a, b}));
        EXPECT_TRUE(SavedBytes() == before) << FirstDifference(SavedBytes(), before);
    }
}

// Small shapes preview on a rest of 200 ms (not on a shorter one); 1600 segments do not.
TEST_F(BooleanHelperTest, HoverPreviewsOnlyBelowTheLimit)
{
    {
        BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
        dialog.show();
        EXPECT_TRUE(dialog.hoverPreview);
        Rest(dialog.pbIntersection, 50);
        // Waits out the whole delay after the pointer has left, so that a late preview would still
        // be caught.
        QTest::qWait(HoverPushButton::kHoverDelayMs + 50);
        EXPECT_EQ(dialog.current, 0);
        Rest(dialog.pbIntersection, HoverPushButton::kHoverDelayMs + 100);
        EXPECT_EQ(dialog.current, 2);
        EXPECT_EQ(UndoCount(), 1);
        dialog.reject();
    }
    EXPECT_EQ(UndoCount(), 0);

    // Two polygons of 800 lines each.
    auto polygon = [](float cx) {
        auto p = std::make_unique<PathShape>();
        for (int i = 0; i < 800; ++i) {
            const double t = i * 2.0 * M_PI / 800.0;
            p->verts.append(vectortest::V(Point2(float(cx + 10 * std::cos(t)), float(10 * std::sin(t)))));
            p->prims.append({PRIM_LINE, i, (i + 1) % 800});
        }
        return p;
    };
    PathShape *big1 = Add(polygon(0));
    PathShape *big2 = Add(polygon(5));
    // Replaces the selection of a and b, so that just the two large polygons count towards the
    // limit.
    window.SetSelection({big1, big2});
    BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
    dialog.show();
    EXPECT_FALSE(dialog.hoverPreview);
    Rest(dialog.pbUnion, HoverPushButton::kHoverDelayMs + 100);
    EXPECT_EQ(dialog.current, 0);
    EXPECT_EQ(UndoCount(), 0);
    // The limit concerns hovering alone; a click still runs the operation on shapes of this size.
    Click(dialog.pbUnion);
    EXPECT_EQ(dialog.current, 1);
    EXPECT_EQ(UndoCount(), 1);
    dialog.reject();
}

TEST_F(BooleanHelperTest, PositionIsSavedAndRestoredUnlessShiftIsHeld)
{
    {
        BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
        dialog.show();
        dialog.move(140, 90);
        dialog.accept();
    }
    EXPECT_FLOAT_EQ(prefs.BoolHelpPosX, 140);
    EXPECT_FLOAT_EQ(prefs.BoolHelpPosY, 90);
    {
        BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
        dialog.show();
        EXPECT_EQ(dialog.pos(), QPoint(140, 90));
        dialog.reject();
    }
    // Changes the stored x, so the place to be avoided, (60, 90), is one that no earlier dialog
    // had.
    prefs.BoolHelpPosX = 60;
    QWidget keyboard;
    keyboard.show();
    // Shift has to be down before the dialog is built, so the key press goes to a separate window.
    QTest::keyPress(&keyboard, Qt::Key_Shift, Qt::ShiftModifier);
    {
        BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
        dialog.show();
        EXPECT_NE(dialog.pos(), QPoint(60, 90));
        dialog.reject();
    }
    // Releases the key, or the held modifier could reach the tests that run afterwards.
    QTest::keyRelease(&keyboard, Qt::Key_Shift);
}

TEST_F(BooleanHelperTest, F1OpensTheHelpPage)
{
    QList<QUrl> opened;
    // Collects the URLs instead of handing them to the desktop, and keeps the opener that was set
    // before.
    const DesktopOpener previous = SetDesktopOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    BooleanHelper dialog(nullptr, window.Selection().Shapes(), Combine());
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_F1);
    // Restored ahead of the ASSERT, which returns from the test when it fails; the replacement
    // refers to the local list and must not outlive it.
    SetDesktopOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(BooleanHelper::HelpUrl()));
    EXPECT_TRUE(dialog.isVisible());
}
